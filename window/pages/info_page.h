// The "Info" tab: the player's notes, kept in the settings file.
#pragma once

#include <QGroupBox>

class QPlainTextEdit;

namespace corvane::ui {

class InfoPage : public QGroupBox
{
    Q_OBJECT
public:
    explicit InfoPage(QWidget *parent);

    QPlainTextEdit *Memo1;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The notes are in a typewriter face a point larger than the page's.
    void fit_notes();
};

} // namespace corvane::ui

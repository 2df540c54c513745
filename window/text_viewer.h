// A plain-text viewer of the program's own, for a file (the game's log) on a desktop that has
// no program to show text files.
#pragma once

#include <QDialog>

class QPlainTextEdit;

class TextViewer : public QDialog
{
    Q_OBJECT
public:
    // Shows the end of `path` (the last MB, where a log's newest lines are) as plain text.
    TextViewer(const QString &path, QWidget *parent);
    QPlainTextEdit *view() const { return view_; }

private:
    QPlainTextEdit *view_;
};

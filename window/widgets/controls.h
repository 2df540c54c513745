// The window's controls with the event rules the handlers rely on: a change made from code
// calls the handler directly (never through a Qt signal) exactly when the rule says it
// raises the event; a change made by the user reaches the handler through run_guarded.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <functional>

namespace corvane::ui {

using Handler = std::function<void()>;

// Runs a user-initiated handler; an exception that escapes it is shown in an error box and
// the window goes on with the next event.
void run_guarded(const Handler &handler);

// Check box: setting the state from code runs OnClick when, and only when, the state changes.
class TCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TCheckBox(const QString &caption, QWidget *parent);
    void setState(bool ticked);
    Handler OnClick;
};

// Radio button: ticking from code clears the others of its group box and runs OnClick;
// clearing from code runs nothing. OnMouseUp runs when any mouse button is released over it.
class TRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit TRadioButton(const QString &caption, QWidget *parent);
    void setState(bool ticked);
    Handler OnClick;
    Handler OnMouseUp;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool wasChecked_ = false;
};

// Edit field: a change of text, from code too, runs OnChange when the text really changes.
class TEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent);
    void setTextFromCode(const QString &text);
    Handler OnChange;
};

// Combo box: the program reads and writes only the selected index; selecting from code
// raises nothing. OnChange runs on the user's choice and on typing, where text that spells
// no item leaves no item selected.
class TComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent);
    void setItemIndex(int index);
    int itemIndex() const { return currentIndex(); }
    Handler OnChange;
};

// Track bar: a position set from code is pulled into range and raises nothing; OnChange runs
// on the user's moves.
class TTrackBar : public QSlider
{
    Q_OBJECT
public:
    TTrackBar(Qt::Orientation orientation, int min, int max, QWidget *parent);
    void setPositionFromCode(int position);
    Handler OnChange;
};

// Spin edit 0..666: the value is the text read as an integer (0 when it is none); on leaving
// the field a value outside the range is pulled to the nearer bound.
class TSpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    TSpinEdit(int min, int max, QWidget *parent);
    int Value() const;
    void setValueFromCode(int value);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};

// Readout label beside a stepper: white (or silver while greyed), centred text.
class TReadout : public QLabel
{
    Q_OBJECT
public:
    explicit TReadout(const QString &text, QWidget *parent);
    // The background colour: white while its stepper is active, silver while greyed.
    void setColor(const QColor &color);
    QColor color() const { return color_; }

private:
    QColor color_;
};

} // namespace corvane::ui

/*
 * Implements the window's controls on top of Qt widgets. A user's action reaches a handler through
 * a Qt signal and run_guarded. A setter called from code blocks the control's signals with
 * QSignalBlocker and then, where the control's rule says so, calls the handler itself. Such a call
 * is bare, so an exception from it reaches the code that set the value. Radio buttons share one
 * QButtonGroup per parent box, which groupOf makes on first use and later finds by its object
 * name.
 */
#include "window/widgets/controls.h"

#include "window/seams.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <exception>

namespace corvane::ui {

void run_guarded(const Handler &handler)
{
    // An empty handler is passed over. A std::exception shows its what() text, any other throw a
    // fixed text, and nothing is rethrown.
    if (!handler)
        return;
    try {
        handler();
    } catch (const std::exception &e) {
        seams::error(QString::fromStdString(e.what()));
    } catch (...) {
        seams::error(QStringLiteral("Unexpected error"));
    }
}

TCheckBox::TCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent)
{
    connect(this, &QCheckBox::clicked, this, [this] { run_guarded(OnClick); });
}

void TCheckBox::setState(bool ticked)
{
    // An equal state returns before OnClick, so OnClick runs only on a real change.
    if (isChecked() == ticked)
        return;
    {
        const QSignalBlocker block(this);
        setChecked(ticked);
    }
    if (OnClick)
        OnClick();
}

namespace {

// The radio buttons of one box tick one at a time. Qt's own rule would count the buttons of a
// box nested inside too, and could then untick the only ticked button of a pair; a group per
// box keeps exactly the box's own buttons together.
QButtonGroup *groupOf(QWidget *box)
{
    static const QString name = QStringLiteral("radio_group");
    if (!box)
        return nullptr;
    // Only direct children are searched, so a box nested inside is never given its outer box's
    // group.
    if (auto *group = box->findChild<QButtonGroup *>(name, Qt::FindDirectChildrenOnly))
        return group;
    auto *group = new QButtonGroup(box);
    group->setObjectName(name);
    return group;
}

} // namespace

TRadioButton::TRadioButton(const QString &caption, QWidget *parent) : QRadioButton(caption, parent)
{
    if (QButtonGroup *group = groupOf(parent))
        group->addButton(this);
    // A click on the button that is already ticked changes nothing and raises nothing.
    connect(this, &QRadioButton::pressed, this, [this] { wasChecked_ = isChecked(); });
    connect(this, &QRadioButton::clicked, this, [this] {
        if (isChecked() && !wasChecked_)
            run_guarded(OnClick);
    });
}

void TRadioButton::setState(bool ticked)
{
    if (isChecked() == ticked)
        return;
    const QSignalBlocker block(this);
    // An exclusive group refuses to untick its only ticked button. Exclusivity is lifted just for
    // this call, which leaves the group with no ticked button.
    if (!ticked) {
        QButtonGroup *const own = group();
        if (own)
            own->setExclusive(false);
        setChecked(false);
        if (own)
            own->setExclusive(true);
        return;
    }
    setChecked(true);
    if (OnClick)
        OnClick();
}

void TRadioButton::mouseReleaseEvent(QMouseEvent *event)
{
    QRadioButton::mouseReleaseEvent(event);
    // A release outside the button, after a drag off it, runs nothing, and neither does a disabled
    // button.
    if (isEnabled() && rect().contains(event->position().toPoint()))
        run_guarded(OnMouseUp);
}

TEdit::TEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { run_guarded(OnChange); });
}

void TEdit::setTextFromCode(const QString &text)
{
    if (this->text() == text)
        return;
    {
        const QSignalBlocker block(this);
        setText(text);
    }
    if (OnChange)
        OnChange();
}

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would select an item while the user is still typing.
    setCompleter(nullptr);
    connect(this, &QComboBox::activated, this, [this] { run_guarded(OnChange); });
    // Typed text is never read: it selects the item it spells, or none.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        // The match must be exact and case-sensitive. With items "base1" and "base2", typing
        // "base" finds -1. Index -1 empties the edit line, so the typed text and cursor are put
        // back.
        const int match = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (match != currentIndex()) {
            const int cursor = lineEdit()->cursorPosition();
            {
                const QSignalBlocker block(this);
                setCurrentIndex(match);
            }
            if (match < 0) {
                lineEdit()->setText(text);
                lineEdit()->setCursorPosition(cursor);
            }
        }
        // Runs on every keystroke, whether or not the selection changed.
        run_guarded(OnChange);
    });
}

void TComboBox::setItemIndex(int index)
{
    const QSignalBlocker block(this);
    // For example, index 5 with three items gives -1 and leaves nothing selected.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

TTrackBar::TTrackBar(Qt::Orientation orientation, int min, int max, QWidget *parent)
    : QSlider(orientation, parent)
{
    setRange(min, max);
    setSingleStep(1);
    // A page step of 1 makes Page Up and Page Down move one notch, like the arrow keys.
    setPageStep(1);
    setTickInterval(1);
    setTickPosition(orientation == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
    connect(this, &QSlider::valueChanged, this, [this] { run_guarded(OnChange); });
}

void TTrackBar::setPositionFromCode(int position)
{
    const QSignalBlocker block(this);
    setValue(qBound(minimum(), position, maximum()));
}

TSpinEdit::TSpinEdit(int min, int max, QWidget *parent) : QSpinBox(parent)
{
    setRange(min, max);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

int TSpinEdit::Value() const
{
    bool ok = false;
    // Reads the text rather than value(), so a number typed but not yet fixed up already counts.
    const int v = cleanText().trimmed().toInt(&ok);
    return ok ? v : 0;
}

void TSpinEdit::setValueFromCode(int value)
{
    const QSignalBlocker block(this);
    setValue(qBound(minimum(), value, maximum()));
}

QValidator::State TSpinEdit::validate(QString &input, int &) const
{
    const QString t = input.trimmed();
    // An empty field or a bare sign stays Intermediate so that typing can go on.
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+"))
        return QValidator::Intermediate;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok)
        return QValidator::Invalid;
    // With range 0..666, "700" is Intermediate rather than Invalid. It stays in the field until
    // fixup pulls it to 666.
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void TSpinEdit::fixup(QString &input) const
{
    bool ok = false;
    const qlonglong v = input.trimmed().toLongLong(&ok);
    // Text that is no number falls to the minimum.
    input = QString::number(ok ? std::clamp<qlonglong>(v, minimum(), maximum()) : minimum());
}

TReadout::TReadout(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setAlignment(Qt::AlignCenter);
    // Without auto-fill a QLabel does not paint its Window colour, so setColor would show nothing.
    setAutoFillBackground(true);
    setColor(Qt::white);
}

void TReadout::setColor(const QColor &color)
{
    color_ = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    // The text stays black whatever the background.
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
}

} // namespace corvane::ui

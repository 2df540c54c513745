/*
 * Builds the notes page: one plain-text field filling a vertical layout, grey text on white,
 * started with 28 empty lines so it opens as a blank sheet. Its typewriter font is rebuilt from
 * the page's font on every font change, so the two stay one point apart.
 */
#include "window/pages/info_page.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace corvane::ui {

InfoPage::InfoPage(QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("Frame_Info"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(8, 12, 8, 12);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Notes"));
    page->addWidget(Memo1);
    // The font is set before the palette and text, so the field has its typewriter face from the
    // start; later changes come through changeEvent.
    fit_notes();
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, QColor(0x80, 0x80, 0x80));
    Memo1->setPalette(pal);
    Memo1->setPlainText(QString(28, QLatin1Char('\n')));
}

void InfoPage::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit_notes();
}

void InfoPage::fit_notes()
{
    QFont mono;
    mono.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Monospace")});
    mono.setStyleHint(QFont::TypeWriter);
    // A font sized in pixels reports a point size of -1, so the notes then fall back to 9 points;
    // a 10-point page gives 11.
    mono.setPointSizeF(font().pointSizeF() > 0 ? font().pointSizeF() + 1 : 9);
    Memo1->setFont(mono);
}

} // namespace corvane::ui

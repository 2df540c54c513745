// Apart from the rest of local_text.h: it needs Qt's markup test, from Qt Gui, and the command
// line links no Qt Gui.
#include "window/local_text.h"

#include <QTextDocument>

namespace corvane::ui {

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace corvane::ui

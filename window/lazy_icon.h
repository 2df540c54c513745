// An icon made only when something first draws or measures it. Making an icon decodes images
// and may search the desktop's icon theme; an icon that start-up never shows (a page not open
// yet, a window icon the platform does not use) then costs nothing.
#pragma once

#include <QIcon>
#include <functional>

namespace corvane::ui {

// `make` runs at most once, on the first use of the icon or of any copy of it.
QIcon lazyIcon(std::function<QIcon()> make);

} // namespace corvane::ui

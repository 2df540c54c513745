// The start-up and settings baseline: the same window, every control at its place, size and
// font, written the plainest Qt way, with no settings read, no game searched, no picture
// drawn and no handler connected.
#pragma once

#include <QMainWindow>

namespace bench {

// Each control that holds a stored setting is named after its key ("Main/path" is the line
// edit named "path"); the menu's checkable actions too.
class PlainWindow : public QMainWindow
{
public:
    PlainWindow();
};

} // namespace bench

// The game's configuration file and the game's location on the window: the writer's
// snapshot of the controls, and the dialog loop that finds the executable.
#include "ui/TForm_Zov.h"

QString TForm_Zov::BoolToStr(bool value) const { return value ? QStringLiteral("1") : QStringLiteral("0"); }
void TForm_Zov::browseMouseDown() { Find_Quake2(); }
void TForm_Zov::Find_Quake2() {}
void TForm_Zov::Set_Quake2_Path() {}
void TForm_Zov::write_q2config() {}

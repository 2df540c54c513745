// The game on the window: the configuration writer's snapshot, run_q and the launch, the
// Command Line menu and locating the game's executable.
#include "ui/TForm_Zov.h"

QString TForm_Zov::BoolToStr(bool value) const { return value ? QStringLiteral("1") : QStringLiteral("0"); }
void TForm_Zov::run_q() {}
void TForm_Zov::Save_q2config_cfgClick() { run_q(); }
void TForm_Zov::CreateProcessSimple(const QString &, const QStringList &, const QString &) {}
QString TForm_Zov::Space_Delete(const QString &text) const { return text; }
void TForm_Zov::Menu_ComLn_NewClick() {}
void TForm_Zov::Menu_ComLn_d1Click() {}
void TForm_Zov::Menu_ComLn_d2Click() {}
void TForm_Zov::browseMouseDown() { Find_Quake2(); }
void TForm_Zov::Find_Quake2() {}
void TForm_Zov::Set_Quake2_Path() {}
void TForm_Zov::update_launch_tooltip() {}

// The launch on the window: run_q, starting the game, and the Command Line menu.
#include "ui/TForm_Zov.h"

void TForm_Zov::run_q() {}
void TForm_Zov::Save_q2config_cfgClick() { run_q(); }
void TForm_Zov::CreateProcessSimple(const QString &, const QStringList &, const QString &) {}
QString TForm_Zov::Space_Delete(const QString &text) const { return text; }
void TForm_Zov::Menu_ComLn_NewClick() {}
void TForm_Zov::Menu_ComLn_d1Click() {}
void TForm_Zov::Menu_ComLn_d2Click() {}
void TForm_Zov::update_launch_tooltip() {}

// The settings file on the window: saving and loading every control, and the File and
// Settings menu commands.
#include "ui/TForm_Zov.h"

void TForm_Zov::loadsettings(const QString &) {}
void TForm_Zov::savesettings(const QString &) {}
void TForm_Zov::Menu_File_SaveClick() {}
void TForm_Zov::Menu_File_SaveasClick() {}
void TForm_Zov::Menu_File_LoadClick() {}
void TForm_Zov::Menu_Config_ResetClick() {}
void TForm_Zov::FormDestroy() {}
void TForm_Zov::save_setClick() {}

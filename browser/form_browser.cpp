// The "Game, map, demo" tab on the window: the file and directory lists, mod switching,
// recording and deleting.
#include "ui/TForm_Zov.h"

void TForm_Zov::map_ListBoxClick() {}
void TForm_Zov::map_ListBoxDblClick() {}
void TForm_Zov::map_FileListBoxClick() {}
void TForm_Zov::map_FileListBoxDblClick() {}
void TForm_Zov::map2_FileListBoxClick() {}
void TForm_Zov::map2_FileListBoxDblClick() {}
void TForm_Zov::demo_FileListBoxClick() {}
void TForm_Zov::demo_FileListBoxDblClick() {}
void TForm_Zov::demo2_FileListBoxClick() {}
void TForm_Zov::demo2_FileListBoxDblClick() {}
void TForm_Zov::mapClick() {}
void TForm_Zov::set_gameClick() {}
void TForm_Zov::Game_DirectoryChange() {}
QString TForm_Zov::game_name(const QString &dir) const { return dir; }
void TForm_Zov::demo_recClick() {}
void TForm_Zov::demo_rec_nameChange() {}
void TForm_Zov::refresh_listClick() {}
void TForm_Zov::Delete_fileClick() {}
QString TForm_Zov::Space_Replace(const QString &text) const { return text; }

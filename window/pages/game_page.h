// The "Game, map, demo" tab: the standard maps and the game folders, the map and demo files of
// the base game and of a mod, recording and the timedemo. The window's browser decides what the
// lists show and how they interlock; the page shows them.
#pragma once

#include "window/widgets/controls.h"
#include "window/widgets/filelists.h"

#include <QGroupBox>

class QGridLayout;
class QLabel;
class QPushButton;
class QSpacerItem;

namespace corvane {
class StoredSettings;
}

namespace corvane::ui {

class ListPair;

class GamePage : public QGroupBox
{
    Q_OBJECT
public:
    explicit GamePage(QWidget *parent = nullptr);

    TCheckBox *map;
    TListBox *map_ListBox;
    TCheckBox *set_game;
    TDirectoryListBox *Game_Directory;
    TFileListBox *map_FileListBox, *map2_FileListBox, *demo_FileListBox, *demo2_FileListBox;
    QGroupBox *Frame_rec_demo;
    TCheckBox *demo_rec;
    TEdit *demo_rec_name;
    TCheckBox *Timedemo;
    QPushButton *refresh_list, *Delete_file;

    // The standard maps, none chosen.
    void fill_lists();
    // The stored "+set game", recording and timedemo choices; the lists and the game folder
    // follow the game path, which the window loads first.
    void load(const corvane::StoredSettings &s);
    // The mod's map and demo lists shown below the base game's, sharing their columns, or
    // hidden with the base game's lists taking the whole columns.
    void show_mod_lists(bool shown);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Margins, heights and faces that follow the page's font.
    void fit_to_font();
    // The record box lies over its frame's top edge, as wide as its text.
    void place_recorder();

    ListPair *maps_, *demos_;
    QLabel *demoCaption_;
    QGridLayout *demoColumn_;
    QSpacerItem *buttonsEnd_;
};

} // namespace corvane::ui

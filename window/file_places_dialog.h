// A dialog that tells where every file of the game and of Corvane goes, each folder with a
// button that opens it in the desktop's file manager; and the box that says the game's data
// is not where the engine looks, with the ways to it.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class FilePlacesDialog : public QDialog
{
    Q_OBJECT
public:
    struct Place
    {
        QString what;   // "Game data", "config.cfg", ...
        QString folder; // absolute
    };
    FilePlacesDialog(const QString &title, const std::vector<Place> &places, QWidget *parent);
};

class GameDataDialog : public QDialog
{
    Q_OBJECT
public:
    // The dialog's result: the button pressed; closing it is Cancel.
    enum Choice { Cancel = 0, FindGameData, ChooseFolder, StartAnyway };
    // `text` is shown as it stands; "Start anyway" only when the player asked for a start.
    GameDataDialog(const QString &text, bool launching, QWidget *parent);
};

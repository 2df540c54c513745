// A dialog that tells where every file of the game and of Corvane goes, each folder with a
// button that opens it in the desktop's file manager.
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

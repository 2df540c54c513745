// The first run's box: what was found (the engine, its version, its path and whether that is a
// launcher script) and whether the engine will find the game's data, with the ways on.
#pragma once

#include "core/first_run/found_game.h"

#include <QDialog>

class QLabel;

class FirstRunBox : public QDialog
{
    Q_OBJECT
public:
    enum Choice { Cancel = 0, UseIt, ChooseAnother, FindGameData };
    FirstRunBox(const corvane::FoundGame &game, const corvane::GameDataState &data, QWidget *parent);
    Choice choice() const { return choice_; }

    // The two lines as shown (and as their labels' accessible names say them).
    static QString engineText(const corvane::FoundGame &game);
    static QString dataText(const corvane::GameDataState &data, const QString &engineName);

private:
    Choice choice_ = Cancel;
};

// The "dmflags" tab: deathmatch, CTF, the limits, the skill and the nineteen flags.
#pragma once

#include "window/widgets/controls.h"

#include <QGroupBox>
#include <array>

class QGridLayout;

namespace corvane::ui {

class DmflagsPage : public QGroupBox
{
    Q_OBJECT
public:
    explicit DmflagsPage(QWidget *parent);

    TCheckBox *skill_death, *CTF;
    TSpinEdit *Fraglimit, *Timelimit;
    QGroupBox *Skill_frame;
    TRadioButton *skill_easy, *skill_normal, *skill_hard;
    TCheckBox *DF_NO_HEALTH, *DF_NO_ITEMS, *DF_WEAPONS_STAY, *DF_NO_FALLING, *DF_INSTANT_ITEMS,
        *DF_SAME_LEVEL, *DF_SKINTEAMS, *DF_MODELTEAMS, *DF_NO_FRIENDLY_FIRE, *DF_SPAWN_FARTHEST,
        *DF_FORCE_RESPAWN, *DF_NO_ARMOR, *DF_ALLOW_EXIT, *DF_INFINITE_AMMO, *DF_QUAD_DROP,
        *DF_FIXED_FOV, *DF_CTF_FORCEJOIN, *DF_ARMOR_PROTECT, *DF_CTF_NO_TECH;
    // The nineteen flag boxes in their column order.
    std::array<TCheckBox *, 19> dmflagBoxes() const;

    // The limits can be set only for a deathmatch.
    void skill_deathClick();

protected:
    void changeEvent(QEvent *event) override;

private:
    // The flags' explanations are a point smaller than the page's face.
    void fit_explanations();
    QGridLayout *grid_ = nullptr;
};

} // namespace corvane::ui

/*
 * Builds the dmflags tab as a group box with two parts. The top grid holds the deathmatch and CTF
 * boxes, the two limit spin boxes and a skill frame of three radio buttons. Below it, a grid of
 * nineteen flag boxes each sits beside a navy explanation label, which is named after its box with
 * "_label" appended. The limits start disabled, and skill_deathClick makes them follow the
 * deathmatch box. fit_explanations gives the labels a smaller face and every flag row one step; it
 * runs at construction and again on each font change, finding the labels by those object names.
 */
#include "window/pages/dmflags_page.h"
#include "window/pages/page_kit.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace corvane::ui {

namespace {

using page_kit::named;
using page_kit::setTextColor;

} // namespace

DmflagsPage::DmflagsPage(QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("Frame_dmflags"));
    auto *page = new QVBoxLayout(this);
    // The group box's own frame adds a few pixels to these.
    page->setContentsMargins(5, 0, 5, 2);
    page->setSpacing(0);

    // Deathmatch and CTF, the two limits, the skill: one row of columns.
    auto *top = new QGridLayout;
    top->setSpacing(0);
    top->setColumnMinimumWidth(0, 104);
    top->setColumnMinimumWidth(1, 58);
    top->setColumnMinimumWidth(2, 6);
    top->setColumnMinimumWidth(3, 60);
    top->setColumnMinimumWidth(4, 8);
    top->setColumnMinimumWidth(5, 183);
    // Only the gap column 4 stretches, so any extra width opens between the limit spin boxes and
    // the skill frame, which keeps to the right.
    top->setColumnStretch(4, 1);
    top->setRowMinimumHeight(0, 22);
    top->setRowMinimumHeight(1, 22);
    page->addLayout(top);

    skill_death = named(new TCheckBox(QStringLiteral("Deathmatch"), this), "skill_death");
    CTF = named(new TCheckBox(QStringLiteral("CTF"), this), "CTF");
    top->addWidget(skill_death, 0, 0, Qt::AlignLeft);
    top->addWidget(CTF, 1, 0, Qt::AlignLeft);
    // Puts a right-aligned caption in column 1 and a 0..666 spin box in column 3 of the given row.
    // The caption doubles as the spin box's accessible name, and the spin box stays disabled until
    // skill_deathClick enables it.
    auto limit = [&](const QString &caption, const char *name, int row) {
        auto *l = new QLabel(caption, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        top->addWidget(l, row, 1);
        auto *spin = named(new TSpinEdit(0, 666, this), name);
        spin->setAccessibleName(caption);
        spin->setEnabled(false);
        top->addWidget(spin, row, 3);
        return spin;
    };
    Fraglimit = limit(QStringLiteral("Fraglimit"), "Fraglimit", 0);
    Timelimit = limit(QStringLiteral("Timelimit"), "Timelimit", 1);

    Skill_frame = named(new QGroupBox(QStringLiteral("Skill"), this), "Skill_frame");
    // Spans both rows of column 5, beside the deathmatch and CTF rows.
    top->addWidget(Skill_frame, 0, 5, 2, 1);
    auto *skills = new QHBoxLayout(Skill_frame);
    skills->setContentsMargins(5, 0, 2, 2);
    skills->setSpacing(2);
    skill_easy = named(new TRadioButton(QStringLiteral("Easy"), Skill_frame), "skill_easy");
    skill_normal = named(new TRadioButton(QStringLiteral("Normal"), Skill_frame), "skill_normal");
    skill_hard = named(new TRadioButton(QStringLiteral("Hard"), Skill_frame), "skill_hard");
    // Normal is the checked skill until something else sets one.
    skill_normal->setChecked(true);
    for (QWidget *w : {skill_easy, skill_normal, skill_hard})
        skills->addWidget(w);
    skills->addStretch(1);

    page->addSpacing(28);

    // A flag row: the member that receives the new box, its object name (also its caption), and
    // its explanation.
    struct F
    {
        TCheckBox **field;
        const char *name;
        const char *text;
    };
    // Table order is the grid's row order, and dmflagBoxes lists the same members in the same
    // order.
    const F flags[] = {
        {&DF_NO_HEALTH, "DF_NO_HEALTH", "no health"},
        {&DF_NO_ITEMS, "DF_NO_ITEMS", " no items "},
        {&DF_WEAPONS_STAY, "DF_WEAPONS_STAY", "weapons stay after picking them up"},
        {&DF_NO_FALLING, "DF_NO_FALLING", "no damage when falling from great heights"},
        {&DF_INSTANT_ITEMS, "DF_INSTANT_ITEMS", " powerups are activated instantly "},
        {&DF_SAME_LEVEL, "DF_SAME_LEVEL", "stay on the same level"},
        {&DF_SKINTEAMS, "DF_SKINTEAMS", "teamplay based on skin"},
        {&DF_MODELTEAMS, "DF_MODELTEAMS", "teamplay based on model"},
        {&DF_NO_FRIENDLY_FIRE, "DF_NO_FRIENDLY_FIRE", "no friendly fire"},
        {&DF_SPAWN_FARTHEST, "DF_SPAWN_FARTHEST", "spawn as far away as possible from the last death location"},
        {&DF_FORCE_RESPAWN, "DF_FORCE_RESPAWN", "force respawn, players can't stay dead"},
        {&DF_NO_ARMOR, "DF_NO_ARMOR", "no armor"},
        {&DF_ALLOW_EXIT, "DF_ALLOW_EXIT", "allow players to exit a level"},
        {&DF_INFINITE_AMMO, "DF_INFINITE_AMMO", "infinite ammo"},
        {&DF_QUAD_DROP, "DF_QUAD_DROP", "quad damage is dropped when a player using quad dies"},
        {&DF_FIXED_FOV, "DF_FIXED_FOV", "fixed field of vision"},
        {&DF_CTF_FORCEJOIN, "DF_CTF_FORCEJOIN", "automatically assigned to a team"},
        {&DF_ARMOR_PROTECT, "DF_ARMOR_PROTECT", "attacks won't harm teammates' armor"},
        {&DF_CTF_NO_TECH, "DF_CTF_NO_TECH", "no Tech Powerups"},
    };
    // Kept as a member so fit_explanations can reset the row heights on later font changes.
    grid_ = new QGridLayout;
    auto *grid = grid_;
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    grid->setColumnMinimumWidth(0, 152);
    grid->setColumnStretch(1, 1);
    const QColor navy(0x00, 0x00, 0x80);
    int row = 0;
    for (const F &f : flags) {
        *f.field = named(new TCheckBox(QString::fromLatin1(f.name), this), f.name);
        auto *l = new QLabel(QString::fromLatin1(f.text), this);
        // fit_explanations finds the label by this exact name, so renaming a box or its label
        // breaks the font fit.
        l->setObjectName(QString::fromLatin1(f.name) + QStringLiteral("_label"));
        setTextColor(l, navy);
        // Every row as high as the face needs, and no higher, so the nineteen rows keep
        // an even step (see fit_explanations).
        for (QWidget *w : {static_cast<QWidget *>(*f.field), static_cast<QWidget *>(l)})
            w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        grid->addWidget(*f.field, row, 0);
        grid->addWidget(l, row, 1);
        ++row;
    }
    page->addLayout(grid);
    page->addStretch(1);
    fit_explanations();
}

std::array<TCheckBox *, 19> DmflagsPage::dmflagBoxes() const
{
    return {DF_NO_HEALTH, DF_NO_ITEMS, DF_WEAPONS_STAY, DF_NO_FALLING, DF_INSTANT_ITEMS,
            DF_SAME_LEVEL, DF_SKINTEAMS, DF_MODELTEAMS, DF_NO_FRIENDLY_FIRE, DF_SPAWN_FARTHEST,
            DF_FORCE_RESPAWN, DF_NO_ARMOR, DF_ALLOW_EXIT, DF_INFINITE_AMMO, DF_QUAD_DROP,
            DF_FIXED_FOV, DF_CTF_FORCEJOIN, DF_ARMOR_PROTECT, DF_CTF_NO_TECH};
}

void DmflagsPage::skill_deathClick()
{
    // Both spin boxes take the deathmatch box's current state, whatever it was before.
    for (QWidget *c : {static_cast<QWidget *>(Fraglimit), static_cast<QWidget *>(Timelimit)})
        c->setEnabled(skill_death->isChecked());
}

void DmflagsPage::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    // A new page font changes both the explanation face and the row step, so both are recomputed.
    if (event->type() == QEvent::FontChange)
        fit_explanations();
}

void DmflagsPage::fit_explanations()
{
    // The long explanations fit beside their boxes in a slightly smaller face.
    QFont small = font();
    // The floor keeps the size at least 1 point: a 9 pt page gives 8 pt labels, and a 1.5 pt page
    // gives 1 pt.
    small.setPointSizeF(std::max(1.0, small.pointSizeF() - 1));
    for (TCheckBox *box : dmflagBoxes())
        if (auto *l = findChild<QLabel *>(box->objectName() + QStringLiteral("_label")))
            l->setFont(small);
    // The step comes from the page's full-size font, so the boxes fit too. For example, a line
    // height of 13 gives 16 (the floor), and 18 gives 19.
    const int step = std::max(16, fontMetrics().height() + 1);
    // The rows ignore their vertical size hints, so these minimums alone set the even step.
    for (int row = 0; row < grid_->rowCount(); ++row)
        grid_->setRowMinimumHeight(row, step);
}

} // namespace corvane::ui

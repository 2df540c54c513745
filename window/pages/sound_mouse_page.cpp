/*
 * Builds the Sound and Mouse tab: a sound group and a mouse group, each headed by a master check
 * box, plus a lone "Always run" box beneath them. The constructor creates and lays out the
 * controls, gives the pictures their drawers, and wires each control's OnClick to a handler. The
 * two master boxes belong to the page rather than their groups, so place_masters sets their
 * position by hand; it runs whenever the page's font or style changes and whenever either group
 * moves or resizes. load applies the stored values in an order that lets each master's handler
 * grey out its dependants before they take their own values.
 */
#include "window/pages/sound_mouse_page.h"

#include "core/common/readout.h"
#include "window/pages/page_kit.h"
#include "window/pictures.h"
#include "window/settings_binding.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

namespace corvane::ui {

using page_kit::caption;
using page_kit::named;

namespace {

using page_kit::colour;
using page_kit::enable;
using page_kit::readout;

// Every tick box and radio button on the page goes through here, so each gets its object name and
// starting tick in one call.
template <typename B>
B *box(const char *name, const QString &text, QWidget *parent, bool ticked)
{
    auto *b = named(new B(text, parent), name);
    b->setChecked(ticked);
    return b;
}

// Pictures are a fixed 32 by 32 pixels whatever the font; `frames` is the number of states the
// picture can show, and the handlers below choose among them with setFrame.
TPicture *picture(const char *name, int frames, QWidget *parent)
{
    auto *p = named(new TPicture(frames, parent), name);
    p->setFixedSize(32, 32);
    return p;
}

// Every stepper runs from 0 to 100; only its width varies (15 for mixahead, 14 for the mouse
// speeds). The readout beside it turns the position into the shown value.
TUpDown *stepper(const char *name, int pos, QWidget *parent, int width)
{
    auto *s = named(new TUpDown(0, 100, pos, parent), name);
    s->setFixedSize(width, 20);
    return s;
}

// The readout keeps at least `width` by 16 pixels but widens when a larger font needs more room.
TReadout *readoutLabel(const char *name, const QString &text, QWidget *parent, int width)
{
    auto *r = named(new TReadout(text, parent), name);
    page_kit::atLeast(r, width, 16);
    return r;
}

} // namespace

SoundMousePage::SoundMousePage(QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("Frame_sound_mouse"));

    // ---- Sound ----
    Frame_Sound = named(new QGroupBox(this), "Frame_Sound");
    // Parented to the page, not to Frame_Sound, so it can sit across the group's top edge; the
    // filled background paints over the frame line behind its text.
    sound_on = box<TCheckBox>("sound_on", QStringLiteral("Sound"), this, true);
    sound_on->setAutoFillBackground(true);
    QLabel *volume = caption(QStringLiteral("Volume"), Frame_Sound);
    s_volume = named(new TTrackBar(Qt::Horizontal, 0, 10, Frame_Sound), "s_volume");
    s_volume->setFixedSize(150, 26);
    // The volume track bar runs from 0 to 10 and starts at 7.
    s_volume->setPositionFromCode(7);
    Frame_quality = named(new QGroupBox(QStringLiteral("Quality"), Frame_Sound), "Frame_quality");
    sound_8bit = box<TRadioButton>("sound_8bit", QStringLiteral("8 bit"), Frame_quality, true);
    sound_16bit = box<TRadioButton>("sound_16bit", QStringLiteral("16 bit"), Frame_quality, false);
    frame_freq = named(new QGroupBox(Frame_quality), "frame_freq");
    sound_11kHz = box<TRadioButton>("sound_11kHz", QStringLiteral("11 kHz"), frame_freq, true);
    sound_22kHz = box<TRadioButton>("sound_22kHz", QStringLiteral("22 kHz"), frame_freq, false);
    sound_grunt = picture("sound_grunt", 3, Frame_quality);
    QLabel *mixahead = caption(QStringLiteral("Mixahead"), Frame_Sound);
    s_mixahead = stepper("s_mixahead", 20, Frame_Sound, 15);
    // The starting text matches what s_mixaheadClick shows for position 20: 20 divided by 100, at
    // two decimals, is 0.20.
    s_mixahead_txt = readoutLabel("s_mixahead_txt", QStringLiteral("0.20"), Frame_Sound, 34);
    cd = box<TCheckBox>("cd", QStringLiteral("CD music"), Frame_Sound, false);
    footstep = box<TCheckBox>("footstep", QStringLiteral("Footstep sounds"), Frame_Sound, true);
    s_primary = box<TCheckBox>("s_primary", QStringLiteral("DirectSound primary buffer"), Frame_Sound, true);
    sound_img = picture("sound_img", 2, Frame_Sound);
    cd_img = picture("cd_img", 2, Frame_Sound);
    step_img = picture("step_img", 2, Frame_Sound);
    {
        // The frequency pair is stacked inside its own frame within Quality, beside the bit-depth
        // pair, with the grunt picture pushed to the right by the stretch.
        auto *freq = new QVBoxLayout(frame_freq);
        freq->setContentsMargins(5, 0, 2, 0);
        freq->setSpacing(1);
        freq->addWidget(sound_11kHz);
        freq->addWidget(sound_22kHz);

        auto *bits = new QVBoxLayout;
        bits->setSpacing(1);
        bits->addWidget(sound_8bit);
        bits->addWidget(sound_16bit);
        auto *quality = new QHBoxLayout(Frame_quality);
        quality->setContentsMargins(5, 0, 10, 2);
        quality->setSpacing(6);
        quality->addLayout(bits);
        quality->addWidget(frame_freq);
        quality->addStretch(1);
        quality->addWidget(sound_grunt, 0, Qt::AlignVCenter);

        auto *mix = new QHBoxLayout;
        mix->setSpacing(2);
        mix->addWidget(mixahead);
        page_kit::atLeast(mixahead, 60, 0);
        mix->addWidget(s_mixahead);
        mix->addSpacing(1);
        mix->addWidget(s_mixahead_txt);
        mix->addStretch(1);

        auto *left = new QVBoxLayout;
        left->setSpacing(0);
        left->addSpacing(4);
        page_kit::atLeast(volume, 0, 14);
        left->addWidget(volume);
        left->addWidget(s_volume);
        left->addSpacing(8);
        left->addLayout(mix);
        left->addStretch(1);

        auto *checks = new QVBoxLayout;
        checks->setSpacing(1);
        for (QWidget *c : {static_cast<QWidget *>(cd), static_cast<QWidget *>(footstep),
                           static_cast<QWidget *>(s_primary)})
            checks->addWidget(c);

        auto *pictures = new QHBoxLayout;
        pictures->setSpacing(18);
        pictures->addWidget(sound_img);
        pictures->addWidget(cd_img);
        pictures->addWidget(step_img);

        // Row 0 holds the volume and mixahead column with Quality to its right across columns 1
        // and 2. Row 1 holds the three check boxes across columns 0 and 1, with the pictures in
        // column 2. Column 1's minimum width stops the check boxes crowding the pictures, and
        // column 2 takes any extra width.
        auto *grid = new QGridLayout(Frame_Sound);
        grid->setContentsMargins(5, 10, 7, 6);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(8);
        grid->addLayout(left, 0, 0);
        grid->addWidget(Frame_quality, 0, 1, 1, 2, Qt::AlignTop);
        grid->addLayout(checks, 1, 0, 1, 2);
        grid->addLayout(pictures, 1, 2, Qt::AlignLeft | Qt::AlignTop);
        grid->setColumnMinimumWidth(1, 58);
        grid->setColumnStretch(2, 1);
    }

    // ---- Mouse ----
    Frame_mouse = named(new QGroupBox(this), "Frame_mouse");
    // A second master box, placed like sound_on across the mouse group's top edge.
    mouse_on = box<TCheckBox>("mouse_on", QStringLiteral("Mouse"), this, true);
    mouse_on->setAutoFillBackground(true);
    QLabel *sense = caption(QStringLiteral("sensitivity"), Frame_mouse);
    sensitivity = named(new TTrackBar(Qt::Horizontal, 0, 15, Frame_mouse), "sensitivity");
    sensitivity->setFixedSize(180, 26);
    sensitivity->setPositionFromCode(3);
    freelook = box<TCheckBox>("freelook", QStringLiteral("freelook"), Frame_mouse, false);
    m_filter = box<TCheckBox>("m_filter", QStringLiteral("m_filter"), Frame_mouse, false);
    Joystick = box<TCheckBox>("Joystick", QStringLiteral("Joystick"), Frame_mouse, false);
    mouse_img = picture("mouse_img", 2, Frame_mouse);
    auto *speeds = new QGridLayout;
    speeds->setHorizontalSpacing(4);
    speeds->setVerticalSpacing(6);
    speeds->setContentsMargins(0, 4, 0, 0);
    {
        // Each row is a stepper's starting position and the rule for its readout. The divisor,
        // width and decimals must match the ones in that stepper's Click handler, or the readout
        // will change format on the first click. For example, m_pitch at 22 over 1000 with three
        // decimals starts as 0.022.
        struct S { TUpDown **ud; TReadout **txt; const char *name; const char *txt_n; int pos; int divisor; int width; int decimals; };
        const S ss[] = {
            {&m_forward, &m_forward_txt, "m_forward", "m_forward_txt", 10, 10, 2, 1},
            {&m_side, &m_side_txt, "m_side", "m_side_txt", 8, 10, 2, 1},
            {&m_pitch, &m_pitch_txt, "m_pitch", "m_pitch_txt", 22, 1000, 2, 3},
            {&m_yaw, &m_yaw_txt, "m_yaw", "m_yaw_txt", 22, 1000, 2, 3},
        };
        int row = 0;
        for (const S &s : ss) {
            QLabel *l = caption(QString::fromLatin1(s.name), Frame_mouse, Qt::AlignRight | Qt::AlignVCenter);
            // The captions share a minimum width of 70, so the four steppers line up in one
            // column.
            page_kit::atLeast(l, 70, 0);
            *s.ud = stepper(s.name, s.pos, Frame_mouse, 14);
            *s.txt = readoutLabel(s.txt_n, readout(s.pos, s.divisor, s.width, s.decimals), Frame_mouse, 40);
            speeds->addWidget(l, row, 0);
            speeds->addWidget(*s.ud, row, 1);
            speeds->addWidget(*s.txt, row, 2);
            ++row;
        }
    }
    {
        auto *checks = new QVBoxLayout;
        checks->setSpacing(1);
        // Giving the three boxes one minimum width keeps the mouse picture at a fixed distance
        // from them.
        for (TCheckBox *c : {freelook, m_filter, Joystick})
            page_kit::atLeast(c, 120, 0);
        checks->addWidget(freelook);
        checks->addWidget(m_filter);
        checks->addWidget(Joystick);
        auto *lower = new QHBoxLayout;
        lower->setSpacing(12);
        lower->addLayout(checks);
        lower->addWidget(mouse_img, 0, Qt::AlignVCenter);
        lower->addStretch(1);

        auto *left = new QVBoxLayout;
        left->setSpacing(0);
        page_kit::atLeast(sense, 0, 14);
        left->addWidget(sense);
        left->addWidget(sensitivity);
        left->addSpacing(10);
        left->addLayout(lower);
        left->addStretch(1);

        auto *mouseRow = new QHBoxLayout(Frame_mouse);
        mouseRow->setContentsMargins(5, 14, 38, 8);
        mouseRow->addLayout(left, 1);
        mouseRow->addLayout(speeds);
        // Rows 0 to 3 hold the four speed rows; the stretch on the empty row 4 keeps them packed
        // at the top of the group.
        speeds->setRowStretch(4, 1);
    }
    always_run = box<TCheckBox>("always_run", QStringLiteral("Always run"), this, false);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(5, 6, 5, 8);
    page->setSpacing(0);
    page->addWidget(Frame_Sound);
    page->addSpacing(18);
    page->addWidget(Frame_mouse);
    page->addSpacing(12);
    auto *run = new QHBoxLayout;
    run->addSpacing(8);
    run->addWidget(always_run);
    run->addStretch(1);
    page->addLayout(run);
    page->addStretch(1);

    namespace pic = corvane::pictures;
    sound_img->setDrawer(pic::sound);
    cd_img->setDrawer(pic::cd);
    step_img->setDrawer(pic::footsteps);
    sound_grunt->setDrawer(pic::grunt);
    mouse_img->setDrawer(pic::mouse);

    // These controls have no caption text of their own, so accessibility tools get a name from
    // this list instead.
    const std::pair<QWidget *, const char *> names[] = {
        {s_volume, "Volume"},
        {sensitivity, "Mouse sensitivity"},
        {sound_img, "Sound on or off"},
        {cd_img, "CD music on or off"},
        {step_img, "Footstep sounds on or off"},
        {sound_grunt, "Play the sound sample"},
        {mouse_img, "Mouse on or off"},
    };
    for (const auto &[widget, name] : names)
        widget->setAccessibleName(QString::fromLatin1(name));
    const std::pair<TUpDown *, const char *> steppers[] = {
        {s_mixahead, "Mixahead"}, {m_forward, "m_forward"}, {m_side, "m_side"},
        {m_pitch, "m_pitch"},     {m_yaw, "m_yaw"},
    };
    for (const auto &[s, name] : steppers)
        s->setName(QString::fromLatin1(name));

    // A picture's click toggles its check box, and the check box's click redraws the picture, so
    // the two stay in step from either side.
    s_mixahead->OnClick = [this] { s_mixaheadClick(); };
    m_forward->OnClick = [this] { m_forwardClick(); };
    m_side->OnClick = [this] { m_sideClick(); };
    m_pitch->OnClick = [this] { m_pitchClick(); };
    m_yaw->OnClick = [this] { m_yawClick(); };
    mouse_on->OnClick = [this] { mouse(); };
    mouse_img->OnClick = [this] { mouse_imgClick(); };
    sound_on->OnClick = [this] { sound(); };
    cd->OnClick = [this] { cd_ximg(); };
    footstep->OnClick = [this] { footstep_img(); };
    step_img->OnClick = [this] { step_imgClick(); };
    sound_img->OnClick = [this] { sound_imgClick(); };
    cd_img->OnClick = [this] { cd_imgClick(); };

    // The master boxes are not inside these groups' layouts, so the page watches the groups' moves
    // and resizes to keep the masters on their edges.
    Frame_Sound->installEventFilter(this);
    Frame_mouse->installEventFilter(this);
}

bool SoundMousePage::event(QEvent *event)
{
    // The base class handles the change first, so the masters' size hints already reflect the new
    // font or style when they are placed.
    const bool done = QGroupBox::event(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        place_masters();
    return done;
}

bool SoundMousePage::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Frame_Sound || watched == Frame_mouse)
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place_masters();
    // The event is only observed here, never consumed; the groups still handle their own moves and
    // resizes.
    return QGroupBox::eventFilter(watched, event);
}

void SoundMousePage::place_masters()
{
    // Each master straddles its group's top edge 8 pixels in from the left. For a hint height of
    // 20, the box is 20 tall and its top is at the group's top minus 8, so the frame line runs
    // just below the middle of its text. The extra 4 pixels of width keep the text from clipping.
    for (auto [master, group] : {std::pair{sound_on, Frame_Sound}, std::pair{mouse_on, Frame_mouse}}) {
        const QSize hint = master->sizeHint();
        const int height = std::max(16, hint.height());
        master->setGeometry(group->x() + 8, group->y() - height / 2 + 2, hint.width() + 4, height);
    }
}

// Each master's handler runs just after the master's value is applied, so the dependent controls
// are greyed or enabled before their own values arrive. Each picture's frame is likewise updated
// right after its box.
void SoundMousePage::load(const corvane::StoredSettings &s)
{
    // Sound
    apply_stored(*this, s, "sound_on");
    sound();
    apply_stored(*this, s, "cd");
    cd_ximg();
    apply_stored(*this, s, "footstep");
    footstep_img();
    apply_stored(*this, s, "s_primary");
    (s.boolean("sound_8bit") ? sound_16bit : sound_8bit)->setState(true);
    (s.boolean("sound_11kHz") ? sound_22kHz : sound_11kHz)->setState(true);
    apply_stored(*this, s, {"s_volume", "s_mixahead"});

    // Mouse
    apply_stored(*this, s, "mouse_on");
    mouse();
    apply_stored(*this, s,
                 {"freelook", "m_filter", "Joystick", "sensitivity", "m_forward", "m_side", "m_pitch", "m_yaw"});
}

void SoundMousePage::s_mixaheadClick()
{
    // For example, position 35 reads as 0.35: the divisor 100 with two decimals, the same rule as
    // the constructor's starting text.
    s_mixahead_txt->setText(readout(s_mixahead->position(), 100, 3, 2));
}

void SoundMousePage::m_forwardClick()
{
    m_forward_txt->setText(readout(m_forward->position(), 10, 2, 1));
}

void SoundMousePage::m_sideClick()
{
    m_side_txt->setText(readout(m_side->position(), 10, 2, 1));
}

void SoundMousePage::m_pitchClick()
{
    m_pitch_txt->setText(readout(m_pitch->position(), 1000, 2, 3));
}

void SoundMousePage::m_yawClick()
{
    m_yaw_txt->setText(readout(m_yaw->position(), 1000, 2, 3));
}

void SoundMousePage::mouse()
{
    const bool on = mouse_on->isChecked();
    // Frame 1 shows the mouse on and frame 2 shows it off. mouse_img is not in the disabled list,
    // so a click on it can still turn the mouse back on.
    mouse_img->setFrame(on ? 1 : 2);
    enable({sensitivity, freelook, m_filter, m_forward, m_pitch, m_side, m_yaw}, on);
    // Only the readouts change colour; their steppers are greyed by the enable call above.
    colour({m_forward_txt, m_side_txt, m_pitch_txt, m_yaw_txt}, on);
}

void SoundMousePage::mouse_imgClick()
{
    mouse_on->setState(!mouse_on->isChecked());
}

void SoundMousePage::sound()
{
    const bool on = sound_on->isChecked();
    // sound_img stays enabled when sound is off, so clicking it can turn sound back on, while
    // cd_img and step_img grey out with the rest.
    sound_img->setFrame(on ? 1 : 2);
    enable({step_img, cd_img, s_volume, sound_8bit, sound_16bit, sound_11kHz, sound_22kHz, s_primary,
            s_mixahead},
           on);
    colour({s_mixahead_txt}, on);
    enable({footstep, cd, sound_grunt}, on);
}

void SoundMousePage::cd_ximg()
{
    // Here a ticked box shows frame 2, the reverse of the other pictures' handlers.
    cd_img->setFrame(cd->isChecked() ? 2 : 1);
}

void SoundMousePage::footstep_img()
{
    step_img->setFrame(footstep->isChecked() ? 1 : 2);
}

void SoundMousePage::step_imgClick()
{
    // Toggling through setState moves the tick; the picture's frame is set by footstep_img, which
    // is wired to the box's OnClick.
    footstep->setState(!footstep->isChecked());
}

void SoundMousePage::sound_imgClick()
{
    sound_on->setState(!sound_on->isChecked());
}

void SoundMousePage::cd_imgClick()
{
    cd->setState(!cd->isChecked());
}

} // namespace corvane::ui

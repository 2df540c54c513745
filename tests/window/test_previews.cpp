// The pictures that mirror the settings, the animation timer, the sound samples and the
// master boxes, through the real window offscreen. Also leaves a sheet of every picture's
// frames, enlarged, for review.
#include "support/harness.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QtTest>
#include <set>

// QtTest runs each private slot as a test function in declaration order; a slot ending in _data is
// not a test of its own but supplies the rows for the slot of the same name, which then runs once
// per row.
class PreviewsTest : public QObject
{
    Q_OBJECT
private slots:
    void mipmapPictureFollowsItsStepper_data();
    void mipmapPictureFollowsItsStepper();
    void playerPictureMovesWithinTheGroupOfItsPosition();
    void lightmapFollowsItsChoiceAndDynamicLight();
    void masterBoxEnablesAndGreys_data();
    void masterBoxEnablesAndGreys();
    void pictureClicksToggleTheirBox();
    void gunViewFollowsHandCrosshairAndSliders();
    void gunHeightMovesAsDrawn_data();
    void gunHeightMovesAsDrawn();
    void qualityButtonsPlayTheChosenSample();
    void grunterShoutsTwiceAfterASampleThenRests();
    void missingSampleDoesNothing();
    void sampleThatCannotPlayIsReported();
    void samplesHaveTheQualityTheirNamesSay_data();
    void samplesHaveTheQualityTheirNamesSay();
    void everyFrameOfEveryPictureDrawsItsOwnImage();
};

namespace {

// Members are built in declaration order, so the start folder and the seams exist before makeForm
// creates the window, and they are destroyed in reverse, so the form goes first.
struct Window
{
    testing::StartFolder start;
    testing::Seams seams;
    std::unique_ptr<TForm_Zov> form = testing::makeForm();

    // The timer's draws would interleave with the test's own calls of the timer handler;
    // what start-up asked (the game's location, on a first run) is not this test's business.
    Window()
    {
        // Clearing the recorded boxes and dialogs after construction makes later size checks count
        // only what the test itself caused; tests compare these sizes to exact values such as 1.
        form->Timer->stop();
        seams.boxes.clear();
        seams.dialogs.clear();
    }
    // Returns null when no child has that name and type, so callers check the pointer with QVERIFY
    // before using it.
    template <typename T> T *find(const QString &name) const { return form->findChild<T *>(name); }
    void showTab(int tab)
    {
        // The index is set and then TabControlChange is called directly, so the tab-change handler
        // runs; tests do this before clicking controls on that page.
        form->TabControl->setTabIndex(tab);
        form->TabControlChange();
    }
};

// Runs the timer handler `ticks` times and returns the frame `picture` shows after each.
QList<int> tick(TForm_Zov &form, TPicture *picture, int ticks)
{
    // One handler call per iteration, with the frame read after each call, so the list has exactly
    // `ticks` entries and is empty for zero.
    QList<int> frames;
    for (int i = 0; i < ticks; ++i) {
        form.Random_pict();
        frames << picture->frame();
    }
    return frames;
}

std::set<int> distinct(const QList<int> &frames)
{
    // Drops order and repeats, so a run such as 1, 2, 1, 3 compares equal to {1, 2, 3}.
    return std::set<int>(frames.begin(), frames.end());
}

// A click as the user makes it, on the box or button itself rather than its caption's end.
void click(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
{
    // The x position is the smaller of 8 and half the width: a 100-pixel box is hit at x 8, near
    // its indicator, while a 10-pixel widget is hit at x 5. The y position is always the vertical
    // middle.
    QTest::mouseClick(w, button, Qt::NoModifier, QPoint(std::min(8, w->width() / 2), w->height() / 2));
}

void writeSamples(const testing::StartFolder &start, const QStringList &names)
{
    // Each file holds only the four bytes "RIFF", enough for it to exist; the tests check only
    // which path was recorded, never the sound.
    for (const QString &n : names)
        testing::writeFile(start.file(n), QByteArray("RIFF"));
}

QString canonical(const QString &path)
{
    // Resolving both sides to canonical paths lets two spellings of the same file compare equal.
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

void PreviewsTest::mipmapPictureFollowsItsStepper_data()
{
    // The readout is the position divided by 10 with one decimal. The frame is 1 below 8, 2 from 8
    // to 17 and 3 from 18 up; the rows sit on both sides of each boundary, so 17 gives "1.7" and
    // frame 2 while 18 gives "1.8" and frame 3.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("readout");
    QTest::newRow("7") << 7 << 1 << "0.7";
    QTest::newRow("8") << 8 << 2 << "0.8";
    QTest::newRow("17") << 17 << 2 << "1.7";
    QTest::newRow("18") << 18 << 3 << "1.8";
    QTest::newRow("40") << 40 << 3 << "4.0";
}

void PreviewsTest::mipmapPictureFollowsItsStepper()
{
    QFETCH(int, position);
    QFETCH(int, frame);
    QFETCH(QString, readout);
    Window w;
    struct Row
    {
        TUpDown *stepper;
        TReadout *text;
        TPicture *picture;
    };
    // The texture and sky steppers share the same thresholds, so every data row is checked on
    // both.
    const Row rows[] = {
        {w.form->openglPage->mipmap_texture_updown, w.form->openglPage->mipmap_texture_txt, w.form->openglPage->mipmap_texture_img},
        {w.form->openglPage->mipmap_sky_updown, w.form->openglPage->mipmap_sky_txt, w.form->openglPage->mipmap_sky_img}};
    for (const Row &r : rows) {
        // Reach the position by an arrow press, as the user does.
        r.stepper->setPosition(position - 1);
        // Setting one below and pressing the up arrow lands on the row's position: for row 8 the
        // stepper is set to 7 and one press takes it to 8.
        r.stepper->press(+1);
        QCOMPARE(r.text->text(), readout);
        QCOMPARE(r.picture->frame(), frame);
    }
    // The settings loader calls the pictures' helpers after setting positions from code.
    w.form->openglPage->mipmap_texture_updown->setPosition(0);
    w.form->openglPage->mipmap_sky_updown->setPosition(0);
    // With both positions at 0, the helpers must bring each picture back to frame 1 and the sky
    // readout to "0.0".
    w.form->openglPage->change_pict();
    w.form->openglPage->mipmap_sky_change();
    QCOMPARE(w.form->openglPage->mipmap_texture_img->frame(), 1);
    QCOMPARE(w.form->openglPage->mipmap_sky_img->frame(), 1);
    QCOMPARE(w.form->openglPage->mipmap_sky_txt->text(), QStringLiteral("0.0"));
}

void PreviewsTest::playerPictureMovesWithinTheGroupOfItsPosition()
{
    Window w;
    TPicture *player = w.form->openglPage->mipmap_player_img;
    struct Step
    {
        int position;
        std::set<int> group;
    };
    // Positions 0 to 7 cycle frames 1 to 3, 8 to 17 cycle 4 to 6, and 18 up cycle 7 to 9. The
    // order jumps between groups, for example 0 then 18, skipping the middle group, so no step can
    // pass by working through neighbouring groups.
    const Step steps[] = {{0, {1, 2, 3}},  {18, {7, 8, 9}}, {8, {4, 5, 6}},
                          {17, {4, 5, 6}}, {40, {7, 8, 9}}, {7, {1, 2, 3}}};
    QList<int> all;
    for (const Step &s : steps) {
        const int before = player->frame();
        w.form->openglPage->mipmap_pl_updown->setPosition(s.position);
        // 300 ticks per step must be enough for every frame of the group to appear, since the set
        // of frames shown is compared with the whole group.
        const QList<int> frames = tick(*w.form, player, 300);
        all << frames;
        // The old frame stays until the timer's next hit; from then on only the group shows.
        const auto first =
            std::find_if(frames.begin(), frames.end(), [&](int f) { return s.group.count(f); });
        // If the frame before the change is already in the new group, the first match is at index
        // 0 and the check on older frames passes on an empty range.
        QVERIFY2(first != frames.end(), qPrintable(QStringLiteral("position %1").arg(s.position)));
        QVERIFY(std::all_of(frames.begin(), first, [&](int f) { return f == before; }));
        // For example, going from frame 2 to position 18 might give 2, 2, 8, 7, 9 and so on: the
        // leading 2s equal `before`, and from the 8 on only 7, 8 and 9 may appear.
        QCOMPARE(distinct(QList<int>(first, frames.end())), s.group);
    }

    // The generator starts from the same state in every run.
    Window again;
    QList<int> repeat;
    for (const Step &s : steps) {
        again.form->openglPage->mipmap_pl_updown->setPosition(s.position);
        repeat << tick(*again.form, again.form->openglPage->mipmap_player_img, 300);
    }
    QCOMPARE(repeat, all);
}

void PreviewsTest::lightmapFollowsItsChoiceAndDynamicLight()
{
    Window w;
    TForm_Zov &f = *w.form;
    // Dynamic light starts ticked, and in that state the picture cycles through frames 1 to 3.
    QVERIFY(f.openglPage->gl_dynamic->isChecked());
    QCOMPARE(distinct(tick(f, f.openglPage->litemap_img, 60)), (std::set<int>{1, 2, 3}));

    f.openglPage->lightmap_color->setState(true);
    // The coloured choice switches to frame 4 at once, before any tick, and then cycles 4 to 6.
    QCOMPARE(f.openglPage->litemap_img->frame(), 4);
    QCOMPARE(distinct(tick(f, f.openglPage->litemap_img, 60)), (std::set<int>{4, 5, 6}));

    f.openglPage->gl_dynamic->setState(false);
    // With dynamic light off the picture freezes on whatever frame it showed, so 60 ticks yield
    // that single frame.
    const int held = f.openglPage->litemap_img->frame();
    QCOMPARE(distinct(tick(f, f.openglPage->litemap_img, 60)), std::set<int>{held});

    f.openglPage->gl_dynamic->setState(true);
    f.openglPage->lightmap_1->setState(true);
    // Lightmap 1 hides the picture; choosing mono shows it again and resets it to frame 1.
    QVERIFY(f.openglPage->litemap_img->isHidden());
    f.openglPage->lightmap_mono->setState(true);
    QVERIFY(!f.openglPage->litemap_img->isHidden());
    QCOMPARE(f.openglPage->litemap_img->frame(), 1);
}

void PreviewsTest::masterBoxEnablesAndGreys_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("picture"); // shows frame 1 while ticked, 2 while not
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<QStringList>("readouts");
    // clang-format off
    QTest::newRow("Mouse") << 1 << "mouse_on" << "mouse_img"
        << QStringList{"sensitivity", "freelook", "m_filter", "m_forward", "m_pitch", "m_side", "m_yaw"}
        << QStringList{"m_forward_txt", "m_side_txt", "m_pitch_txt", "m_yaw_txt"};
    QTest::newRow("Sound") << 1 << "sound_on" << "sound_img"
        << QStringList{"step_img", "cd_img", "s_volume", "sound_8bit", "sound_16bit", "sound_11kHz",
                       "sound_22kHz", "s_primary", "s_mixahead", "footstep", "cd", "sound_grunt"}
        << QStringList{"s_mixahead_txt"};
    QTest::newRow("cl_particles") << 0 << "cl_particles" << ""
        << QStringList{"gl_particle_att_a", "gl_particle_att_b", "gl_particle_att_c", "gl_particle_max_size",
                       "gl_particle_min_size", "gl_particle_size"}
        << QStringList{"gl_particle_att_a_txt", "gl_particle_att_b_txt", "gl_particle_att_c_txt",
                       "gl_particle_max_size_txt", "gl_particle_min_size_txt", "gl_particle_size_txt"};
    QTest::newRow("Gun") << 2 << "cl_gun" << ""
        << QStringList{"hand", "crosshair", "gun_z", "gun_x", "gun_y"} << QStringList{};
    QTest::newRow("Deathmatch") << 4 << "skill_death" << ""
        << QStringList{"Fraglimit", "Timelimit"} << QStringList{};
    // clang-format on
}

void PreviewsTest::masterBoxEnablesAndGreys()
{
    QFETCH(int, tab);
    QFETCH(QString, box);
    QFETCH(QString, picture);
    QFETCH(QStringList, controls);
    QFETCH(QStringList, readouts);
    Window w;
    w.form->show();
    w.showTab(tab);
    auto *master = w.find<TCheckBox>(box);
    QVERIFY(master);
    // Whatever is not governed by the box: its values and these controls stay as they were.
    const QStringList bystanders{"Joystick", "always_run", "CTF", "gl_dynamic"};

    // Two clicks flip the box twice, so both the ticked and unticked states are checked whatever
    // the starting state.
    for (int round = 0; round < 2; ++round) {
        const bool wasTicked = master->isChecked();
        click(master);
        const bool on = master->isChecked();
        QCOMPARE(on, !wasTicked);
        for (const QString &name : controls) {
            auto *c = w.find<QWidget>(name);
            QVERIFY2(c, qPrintable(name));
            QVERIFY2(c->isEnabled() == on, qPrintable(name));
        }
        for (const QString &name : readouts) {
            auto *r = w.find<TReadout>(name);
            QVERIFY2(r, qPrintable(name));
            // Readouts are white while their box is ticked and light grey while it is not.
            QCOMPARE(r->color(), on ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xC0, 0xC0, 0xC0));
        }
        if (!picture.isEmpty())
            QCOMPARE(w.find<TPicture>(picture)->frame(), on ? 1 : 2);
        for (const QString &name : bystanders)
            QVERIFY2(w.find<QWidget>(name)->isEnabled(), qPrintable(name));
    }
}

void PreviewsTest::pictureClicksToggleTheirBox()
{
    Window w;
    TForm_Zov &f = *w.form;
    // Only the 8-bit 11 kHz sample exists; it is the one the grunt click at the end records.
    writeSamples(w.start, {"sound8_11.wav"});
    f.show();
    w.showTab(1);

    click(f.soundPage->cd_img);
    QVERIFY(f.soundPage->cd->isChecked());
    // The CD picture shows frame 2 while its box is ticked and frame 1 while it is not, the
    // reverse of the master pictures, where frame 1 means ticked.
    QCOMPARE(f.soundPage->cd_img->frame(), 2);
    click(f.soundPage->cd_img);
    QVERIFY(!f.soundPage->cd->isChecked());
    QCOMPARE(f.soundPage->cd_img->frame(), 1);

    click(f.soundPage->step_img);
    // The footstep box starts ticked, so one click on its picture unticks it and shows frame 2.
    QVERIFY(!f.soundPage->footstep->isChecked());
    QCOMPARE(f.soundPage->step_img->frame(), 2);

    click(f.soundPage->mouse_img);
    QVERIFY(!f.soundPage->mouse_on->isChecked());
    QCOMPARE(f.soundPage->mouse_img->frame(), 2);
    // The mouse picture toggles the mouse master box, which greys m_yaw; the second click restores
    // it so the later sound checks start from a ticked mouse box.
    QVERIFY(!f.soundPage->m_yaw->isEnabled());
    click(f.soundPage->mouse_img);
    QVERIFY(f.soundPage->mouse_on->isChecked());

    // With "Sound" off the CD, footstep and grunt pictures and the quality buttons ignore
    // clicks, so no sample can start; the sound picture itself always answers.
    click(f.soundPage->sound_img);
    QVERIFY(!f.soundPage->sound_on->isChecked());
    QCOMPARE(f.soundPage->sound_img->frame(), 2);
    click(f.soundPage->step_img);
    click(f.soundPage->cd_img);
    click(f.soundPage->sound_grunt);
    click(f.soundPage->sound_8bit);
    QVERIFY(!f.soundPage->footstep->isChecked());
    QVERIFY(!f.soundPage->cd->isChecked());
    // Nothing was recorded although four clicks went to sound controls, because the sound master
    // box was off.
    QVERIFY(w.seams.samples.empty());

    click(f.soundPage->sound_img);
    QVERIFY(f.soundPage->sound_on->isChecked());
    QCOMPARE(f.soundPage->sound_img->frame(), 1);
    click(f.soundPage->step_img);
    QVERIFY(f.soundPage->footstep->isChecked());
    QCOMPARE(f.soundPage->step_img->frame(), 1);
    click(f.soundPage->sound_grunt);
    // Once sound is back on, the grunt click records exactly one sample.
    QCOMPARE(w.seams.samples.size(), size_t(1));
}

void PreviewsTest::gunViewFollowsHandCrosshairAndSliders()
{
    Window w;
    TForm_Zov &f = *w.form;
    // Index 0 shows only the right gun, 1 only the left, 2 neither. An index of -1, meaning no
    // selection, behaves like 1 and shows the left gun.
    const struct
    {
        int index;
        bool right, left;
    } hands[] = {{0, true, false}, {1, false, true}, {2, false, false}, {-1, false, true}};
    for (const auto &h : hands) {
        f.gunPage->hand->setItemIndex(h.index);
        f.gunPage->hand->OnChange();
        QVERIFY2(f.gunPage->gun_img_right->isHidden() != h.right, qPrintable(QString::number(h.index)));
        QVERIFY2(f.gunPage->gun_img_left->isHidden() != h.left, qPrintable(QString::number(h.index)));
    }
    const struct
    {
        int index;
        TPicture *shown;
    } crosses[] = {{0, nullptr}, {1, f.gunPage->cross_img_cr}, {2, f.gunPage->cross_img_d}, {3, f.gunPage->cross_img_a}, {-1, nullptr}};
    for (const auto &c : crosses) {
        f.gunPage->crosshair->setItemIndex(c.index);
        f.gunPage->crosshair->OnChange();
        for (TPicture *p : {f.gunPage->cross_img_cr, f.gunPage->cross_img_d, f.gunPage->cross_img_a})
            QVERIFY2(p->isHidden() != (p == c.shown), qPrintable(QString::number(c.index)));
    }

    // The sliders' ends, reached with the keys Home and End as the user does.
    f.show();
    w.showTab(2);
    const struct
    {
        TTrackBar *slider;
        Qt::Key key;
        QPoint right, left;
    } moves[] = {
        {f.gunPage->gun_x, Qt::Key_Home, {36, 112}, {-136, 112}},
        {f.gunPage->gun_z, Qt::Key_End, {36, 212}, {-136, 212}},
        {f.gunPage->gun_x, Qt::Key_End, {236, 212}, {64, 212}},
        {f.gunPage->gun_z, Qt::Key_Home, {236, 12}, {64, 12}},
    };
    for (const auto &m : moves) {
        QTest::keyClick(m.slider, m.key);
        QCOMPARE(f.gunPage->gun_img_right->pos(), m.right);
        QCOMPARE(f.gunPage->gun_img_left->pos(), m.left);
    }
    // A position set from code moves no picture: the settings loader places them itself.
    f.gunPage->gun_x->setPositionFromCode(0);
    QCOMPARE(f.gunPage->gun_img_right->pos(), QPoint(236, 12));
}

void PreviewsTest::gunHeightMovesAsDrawn_data()
{
    QTest::addColumn<int>("key");   // 0 for a turn of the wheel
    QTest::addColumn<int>("notch"); // the wheel's turn: 1 away from the user, -1 towards
    QTest::addColumn<bool>("up");   // the thumb is to move up on the screen
    // Key rows leave notch at 0 and wheel rows leave key at 0, which is how the test tells the two
    // kinds of input apart.
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << false;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << true;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << false;
    QTest::newRow("wheel away") << 0 << 1 << true;
    QTest::newRow("wheel towards") << 0 << -1 << false;
}

// The gun's height slider is drawn with its lowest value at the top: a key or a turn of the
// wheel moves the thumb the way its arrow or turn points, and the gun pictures with it.
void PreviewsTest::gunHeightMovesAsDrawn()
{
    QFETCH(int, key);
    QFETCH(int, notch);
    QFETCH(bool, up);
    Window w;
    TForm_Zov &f = *w.form;
    f.show();
    w.showTab(2);
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    TTrackBar *slider = f.gunPage->gun_z;
    // Where the style draws the thumb, from the slider's state as its own paint reads it.
    auto thumbY = [slider] {
        QStyleOptionSlider opt;
        opt.initFrom(slider);
        opt.orientation = slider->orientation();
        opt.minimum = slider->minimum();
        opt.maximum = slider->maximum();
        opt.sliderPosition = slider->sliderPosition();
        opt.sliderValue = slider->value();
        opt.singleStep = slider->singleStep();
        opt.pageStep = slider->pageStep();
        opt.tickPosition = slider->tickPosition();
        opt.tickInterval = slider->tickInterval();
        opt.upsideDown = !slider->invertedAppearance();
        opt.subControls = QStyle::SC_All;
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider)
            .center()
            .y();
    };
    // The slider starts at 0, so any move gives a nonzero value whose sign gives the direction.
    QCOMPARE(slider->value(), 0);
    const int before = thumbY();
    slider->setFocus();
    if (key) {
        QTest::keyClick(slider, Qt::Key(key));
    } else {
        const QPoint at = slider->rect().center();
        // An angle delta of 120 is one wheel notch in Qt's units of eighths of a degree; a
        // positive value is a turn away from the user.
        QWheelEvent turn(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120 * notch), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &turn);
    }
    const int position = slider->value();
    QVERIFY(position != 0);
    // Moving up on the screen must lower the value, since the slider's lowest value is drawn at
    // the top.
    QCOMPARE(position < 0, up);
    QVERIFY(thumbY() != before);
    QCOMPARE(thumbY() < before, up);
    // The pictures' top is 10 times the position plus 112: up on the screen with the thumb.
    QCOMPARE(f.gunPage->gun_img_right->y(), 112 + 10 * position);
}

void PreviewsTest::qualityButtonsPlayTheChosenSample()
{
    Window w;
    TForm_Zov &f = *w.form;
    writeSamples(w.start, {"sound8_11.wav", "sound8_22.wav", "sound16_11.wav", "sound16_22.wav"});
    f.show();
    w.showTab(1);
    // Playing must leave the current directory unchanged; this is checked after all the clicks.
    const QString cwd = QDir::currentPath();

    // A left click ticks the button before the release plays; another button plays the
    // quality already ticked.
    const struct
    {
        QWidget *target;
        Qt::MouseButton button;
        const char *sample;
    } clicks[] = {
        {f.soundPage->sound_16bit, Qt::LeftButton, "sound16_11.wav"},  {f.soundPage->sound_22kHz, Qt::LeftButton, "sound16_22.wav"},
        {f.soundPage->sound_8bit, Qt::RightButton, "sound16_22.wav"},  {f.soundPage->sound_8bit, Qt::LeftButton, "sound8_22.wav"},
        {f.soundPage->sound_11kHz, Qt::MiddleButton, "sound8_22.wav"}, {f.soundPage->sound_11kHz, Qt::LeftButton, "sound8_11.wav"},
        {f.soundPage->sound_grunt, Qt::LeftButton, "sound8_11.wav"},
    };
    for (const auto &c : clicks) {
        w.seams.samples.clear();
        // Resetting the counter before each click shows that every click that plays sets it back
        // to 2.
        f.GruntTicks = -1;
        click(c.target, c.button);
        QCOMPARE(w.seams.samples.size(), size_t(1));
        QCOMPARE(canonical(w.seams.samples.front()), canonical(w.start.file(QLatin1String(c.sample))));
        QCOMPARE(f.GruntTicks, 2);
    }
    QCOMPARE(QDir::currentPath(), cwd);
    // No message box appeared while playing any of the four samples.
    QVERIFY(w.seams.boxes.empty());

    // Choosing with the keyboard plays nothing.
    w.seams.samples.clear();
    f.soundPage->sound_16bit->setFocus();
    // Space ticks the 16-bit button but records no sample, since only mouse clicks play.
    QTest::keyClick(f.soundPage->sound_16bit, Qt::Key_Space);
    QVERIFY(f.soundPage->sound_16bit->isChecked());
    QVERIFY(w.seams.samples.empty());
}

void PreviewsTest::grunterShoutsTwiceAfterASampleThenRests()
{
    Window w;
    TForm_Zov &f = *w.form;
    writeSamples(w.start, {"sound8_11.wav"});
    // The click handler is called directly, without a click, and must start the grunt by setting
    // the counter to 2.
    f.GruntTicks = -1;
    f.sound_gruntClick();
    QCOMPARE(f.GruntTicks, 2);

    QList<int> shown{f.soundPage->sound_grunt->frame()};
    // Only changes of frame are kept, and the loop stops once the counter drops below zero, with
    // 200 ticks as an upper bound.
    for (int i = 0; i < 200 && f.GruntTicks >= 0; ++i) {
        f.Random_pict();
        if (f.soundPage->sound_grunt->frame() != shown.back())
            shown << f.soundPage->sound_grunt->frame();
    }
    // The grunt shows frames 2 and 3 once each and returns to 1, as the counter falls from 2 to
    // -1.
    QCOMPARE(shown, (QList<int>{1, 2, 3, 1}));
    QCOMPARE(f.GruntTicks, -1);
    // At rest, further ticks keep frame 1 and leave the counter at -1.
    QCOMPARE(distinct(tick(f, f.soundPage->sound_grunt, 50)), std::set<int>{1});
    QCOMPARE(f.GruntTicks, -1);

    // The window's own timer settles the grunt after start-up.
    Window running;
    running.form->Timer->start();
    QCOMPARE(running.form->GruntTicks, 0);
    QTRY_COMPARE(running.form->GruntTicks, -1);
}

void PreviewsTest::missingSampleDoesNothing()
{
    Window w;
    TForm_Zov &f = *w.form;
    writeSamples(w.start, {"sound8_11.wav", "sound8_22.wav", "sound16_11.wav"});
    // The trailing slash makes mkpath create a folder where the 16-bit 22 kHz sample would be.
    QFile::remove(w.start.file("sound16_22.wav")); // the program's own, put there at its start
    QDir().mkpath(w.start.file("sound16_22.wav/")); // a folder of that name is no sample
    f.show();
    w.showTab(1);
    // Choosing 22 kHz first plays the existing 8-bit sample; clearing the samples and saving the
    // box count afterwards makes the later checks cover only the 16-bit click.
    click(f.soundPage->sound_22kHz);
    w.seams.samples.clear();
    f.GruntTicks = -1;
    const size_t boxes = w.seams.boxes.size();

    // The missing sample still leaves the button ticked, but records no sample, starts no grunt
    // and shows no box.
    click(f.soundPage->sound_16bit);
    QVERIFY(f.soundPage->sound_16bit->isChecked());
    QVERIFY(w.seams.samples.empty());
    QCOMPARE(f.GruntTicks, -1);
    QCOMPARE(w.seams.boxes.size(), boxes);
}

void PreviewsTest::sampleThatCannotPlayIsReported()
{
    Window w;
    TForm_Zov &f = *w.form;
    writeSamples(w.start, {"sound8_11.wav"});
    f.show();
    w.showTab(1);
    f.GruntTicks = -1;
    // With an error set, the seams report the play as failed, and exactly one error box must name
    // both the reason and the file.
    w.seams.sampleError = QStringLiteral("no audio output");
    click(f.soundPage->sound_grunt);
    QCOMPARE(w.seams.boxes.size(), size_t(1));
    QCOMPARE(w.seams.boxes.front().kind, corvane::seams::BoxKind::Error);
    QVERIFY(w.seams.boxes.front().text.contains(QStringLiteral("no audio output")));
    QVERIFY(w.seams.boxes.front().text.contains(QStringLiteral("sound8_11.wav")));
    // The grunt still runs through its frames, and the window goes on.
    QCOMPARE(f.GruntTicks, 2);
    w.seams.sampleError.reset();
    click(f.soundPage->sound_grunt);
    // The count is 2 because the failed attempt was recorded as well; clearing the error stops any
    // further box.
    QCOMPARE(w.seams.samples.size(), size_t(2));
    QCOMPARE(w.seams.boxes.size(), size_t(1));
}

void PreviewsTest::samplesHaveTheQualityTheirNamesSay_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    // Each row's name is the sample's file name, read back through currentDataTag.
    QTest::newRow("sound8_11.wav") << 8 << 11025;
    QTest::newRow("sound8_22.wav") << 8 << 22050;
    QTest::newRow("sound16_11.wav") << 16 << 11025;
    QTest::newRow("sound16_22.wav") << 16 << 22050;
}

void PreviewsTest::samplesHaveTheQualityTheirNamesSay()
{
    QFETCH(int, bits);
    QFETCH(int, rate);
    // QFINDTESTDATA returns an empty string when the file cannot be found, and that is reported
    // with the file name.
    const QString path =
        QFINDTESTDATA(QStringLiteral("../../assets/samples/") + QLatin1String(QTest::currentDataTag()));
    QVERIFY2(!path.isEmpty(), QTest::currentDataTag());
    const QByteArray wav = testing::readFile(path);
    // The plain 44-byte header of a PCM file: RIFF, WAVE, then "fmt " and "data".
    auto u16 = [&](int at) { return int(quint8(wav[at])) | int(quint8(wav[at + 1])) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    QVERIFY(wav.size() > 44);
    QCOMPARE(wav.mid(0, 4), QByteArray("RIFF"));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    // Standard offsets in the 44-byte header: format tag at 20, channels at 22, sample rate at 24,
    // bits per sample at 34, the "data" id at 36 and the data length at 40.
    QCOMPARE(u16(20), 1); // PCM
    QCOMPARE(u16(22), 1); // mono
    QCOMPARE(u32(24), rate);
    QCOMPARE(u16(34), bits);
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    // In mono, frames are bytes divided by bytes per sample, and the sample must last between a
    // tenth of a second and one second. For example, 22050 bytes at 16 bits and 22050 Hz is 11025
    // frames, half a second.
    const int frames = u32(40) / (bits / 8);
    QVERIFY(frames > rate / 10 && frames < rate);
    // The data must end exactly at the end of the file, with no further chunks.
    QCOMPARE(u32(40) + 44, int(wav.size()));
}

void PreviewsTest::everyFrameOfEveryPictureDrawsItsOwnImage()
{
    Window w;
    const QList<TPicture *> pictures = w.form->findChildren<TPicture *>();
    // The window must hold exactly 16 pictures, so a picture added or lost fails here.
    QCOMPARE(pictures.size(), 16);

    // Each frame rendered through the picture's own painting, enlarged to about 128 pixels.
    auto render = [](TPicture *p, int frame, qreal scale) {
        // The picture's own frame is restored after rendering, so drawing the sheet changes
        // nothing the later gun-panel views show.
        const int old = p->frame();
        p->setFrame(frame);
        QImage image((p->size() * scale).expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(scale, scale);
        p->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        p->setFrame(old);
        return image;
    };
    QStringList problems;
    struct Row
    {
        QString name;
        QList<QImage> frames;
    };
    QList<Row> rows;
    for (TPicture *p : pictures) {
        // Scale is 128 divided by the longer side, clamped to 2 through 32: a 32-pixel picture is
        // drawn 4 times as large, a 300-pixel one 2 times, and a 3-pixel one 32 times.
        const qreal scale = std::clamp(128.0 / std::max(p->width(), p->height()), 2.0, 32.0);
        Row row{p->objectName(), {}};
        for (int frame = 1; frame <= p->frameCount(); ++frame) {
            const QImage image = render(p, frame, scale);
            std::set<QRgb> colours;
            // Sampling every second pixel is enough to find two colours; fewer than two means a
            // blank frame, except for pictures at most 2 pixels wide.
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    colours.insert(image.pixel(x, y));
            if (colours.size() < 2 && p->width() > 2)
                problems << QStringLiteral("%1 frame %2 draws nothing").arg(row.name).arg(frame);
            // Each frame is compared pixel for pixel with the picture's earlier frames, so two
            // identical frames are reported by number.
            for (int other = 0; other < row.frames.size(); ++other)
                if (row.frames[other] == image)
                    problems << QStringLiteral("%1 frames %2 and %3 look the same")
                                    .arg(row.name)
                                    .arg(other + 1)
                                    .arg(frame);
            row.frames << image;
        }
        rows << row;
    }

    // The sheet: one row per picture, then the gun panel as the window shows it, twice size.
    const int labelWidth = 150, gap = 10;
    int width = 0, height = gap;
    for (const Row &r : rows) {
        int rowWidth = labelWidth;
        for (const QImage &i : r.frames)
            rowWidth += i.width() + gap;
        width = std::max(width, rowWidth);
        height += r.frames.front().height() + gap;
    }
    QWidget *panel = w.form->gunPage->frame_gun_img;
    height += panel->height() * 2 + gap;
    QImage sheet(width + gap, height, QImage::Format_ARGB32_Premultiplied);
    // Every picture's row is drawn on a plain grey background, with labels in the first 150
    // pixels.
    sheet.fill(QColor(0xd4, 0xd0, 0xc8));
    QPainter painter(&sheet);
    int y = gap;
    for (const Row &r : rows) {
        painter.drawText(QRect(gap, y, labelWidth - gap, 20), Qt::AlignLeft, r.name);
        int x = labelWidth;
        for (const QImage &i : r.frames) {
            painter.drawImage(x, y, i);
            painter.setPen(QColor(0x90, 0x8c, 0x84));
            // A one-pixel grey outline just outside each frame shows its true bounds even where
            // the frame is transparent.
            painter.drawRect(QRect(QPoint(x - 1, y - 1), i.size() + QSize(1, 1)));
            painter.setPen(Qt::black);
            x += i.width() + gap;
        }
        y += r.frames.front().height() + gap;
    }
    // The panel goes below the last row, drawn at twice size together with its window background
    // and children.
    painter.translate(labelWidth, y);
    painter.scale(2, 2);
    panel->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    QVERIFY(sheet.save(testing::outputFolder() + QStringLiteral("/pictures.png")));

    // The gun panel at its true size, enlarged pixel for pixel, in four states of the gun tab.
    TForm_Zov &f = *w.form;
    const struct
    {
        int hand, crosshair, x, z;
    } states[] = {{0, 1, 0, 0}, {1, 2, 0, 0}, {0, 3, -10, -10}, {1, 1, 10, 5}};
    // Four panels side by side with 10-pixel gaps between them, which are the extra 30 pixels of
    // width.
    QImage views(panel->width() * 4 + 30, panel->height(), QImage::Format_ARGB32_Premultiplied);
    views.fill(Qt::white);
    QPainter viewPainter(&views);
    for (int i = 0; i < 4; ++i) {
        f.gunPage->hand->setItemIndex(states[i].hand);
        f.gunPage->hand_weapon();
        f.gunPage->crosshair->setItemIndex(states[i].crosshair);
        f.gunPage->crosshair_weapon();
        f.gunPage->gun_x->setValue(states[i].x);
        f.gunPage->gun_z->setValue(states[i].z);
        // grab renders the panel in its current state, so each view shows the hand, crosshair and
        // slider values set just above.
        viewPainter.drawImage(i * (panel->width() + 10), 0, panel->grab().toImage());
    }
    viewPainter.end();
    QVERIFY(views.scaled(views.size() * 2).save(testing::outputFolder() + QStringLiteral("/gun_panel.png")));

    // Problems are gathered rather than failed on at once, so every picture is checked and both
    // images are saved before the test fails.
    if (!problems.isEmpty())
        QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(PreviewsTest)
#include "test_previews.moc"

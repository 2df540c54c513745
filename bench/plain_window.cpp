/*
 * Builds the launcher's main window by hand with absolute geometry and no layouts. The constructor
 * makes a tab widget and has one function fill each tab's frame, then adds the button strip under
 * the tabs and the menu bar, and finally fixes the window's size. Each control comes from a few
 * helpers that create it under a parent, give it an object name when one is passed and set its
 * rectangle in the parent's coordinates. Settings code looks controls up by those names, so a
 * control created with a null name cannot be found that way. Nothing here reads settings, draws
 * pictures or connects signals.
 */
#include "bench/plain_window.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>

namespace bench {

namespace {

// Each entry is a map's file name padded to a fixed column, then its quoted title; the game tab
// lists them in this order, one text line each.
const char *const StandardMaps[] = {
    "q2dm1    \"The Edge\"",
    "q2dm2    \"Tokay`s Towers\"",
    "q2dm3    \"The Frag Pipe\"",
    "q2dm4    \"Lost Hallways\"",
    "q2dm5    \"The Pits\"",
    "q2dm6    \"Lava Tomb\"",
    "q2dm7    \"The Slimy Place\"",
    "q2dm8    \"WareHouse\"",
    "match1   \"Reckless Abandon\"",
    "q2ctf1   \"McKinley Revival\"",
    "q2ctf2   \"Stronghold Opposition\"",
    "q2ctf3   \"The Smelter\"",
    "q2ctf4   \"Outlands\"",
    "q2ctf5   \"Capture Showdown\"",
    "base1    \"Outer Base\"",
    "base2    \"Installation\"",
    "base3    \"Comm Center\"",
    "train    \"Lost Station\"",
    "bunk1    \"Ammo Depot\"",
    "ware1    \"Supply Station\"",
    "ware2    \"Warehouse\"",
    "jail1    \"Main Gate\"",
    "jail2    \"Detention Center\"",
    "jail3    \"Security Complex\"",
    "jail4    \"Torture Chambers\"",
    "jail5    \"Guard House\"",
    "security \"Grid Control\"",
    "mintro   \"Mine Entrance\"",
    "mine1    \"Upper Mines\"",
    "mine2    \"Bore Hole\"",
    "mine3    \"Drilling Area\"",
    "mine4    \"Lower Mines\"",
    "fact1    \"Receiving Center\"",
    "fact2    \"Processing Plant\"",
    "fact3    \"Sudden Death\"",
    "power1   \"Power Plant\"",
    "power2   \"The Reactor\"",
    "cool1    \"Cooling Facility\"",
    "waste1   \"Toxic Waste Dump\"",
    "waste2   \"Pumping Station 1\"",
    "waste3   \"Pumping Station 2\"",
    "biggun   \"Big Gun\"",
    "hangar1  \"Outer Hangar\"",
    "hangar2  \"Inner Hangar\"",
    "lab      \"Research Lab\"",
    "command  \"Launch Command\"",
    "strike   \"Outlands\"",
    "space    \"Comm Satellite\"",
    "city1    \"Outer Courts\"",
    "city2    \"Lower Palace\"",
    "city3    \"Upper Palace\"",
    "boss1    \"Inner Chamber\"",
    "boss2    \"Final Showdown\"",
};

// Returns the same pointer with its own type, so callers can chain setters on it. A null name
// leaves objectName empty. Geometry is absolute within the parent, so moving a control means
// editing its numbers here and in every sibling it lines up with.
template <typename W> W *place(W *w, const char *name, int x, int y, int width, int height)
{
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// Labels are never named. With right set, the text hugs the right edge and is centred vertically,
// so a caption ends just before the control on its right.
QLabel *label(const char *text, QWidget *parent, int x, int y, int w, int h, bool right = false)
{
    auto *l = place(new QLabel(QString::fromLatin1(text), parent), nullptr, x, y, w, h);
    if (right)
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Callers that pass a width of 0 resize the box to its sizeHint width afterwards. The height
// defaults to 16 and is 22 on rows that line up with 22-high edits and combos.
QCheckBox *check(const char *name, const char *text, QWidget *parent, int x, int y, int w, bool ticked,
                 int h = 16)
{
    auto *c = place(new QCheckBox(QString::fromLatin1(text), parent), name, x, y, w, h);
    c->setChecked(ticked);
    return c;
}

// Radio buttons are exclusive within their parent, so each set of choices gets its own frame.
// Often only one button of a pair is named, and its checked state alone records the choice.
QRadioButton *radio(const char *name, const char *text, QWidget *parent, int x, int y, int w, bool ticked)
{
    auto *r = place(new QRadioButton(QString::fromLatin1(text), parent), name, x, y, w, 16);
    r->setChecked(ticked);
    return r;
}

// A stepper with its readout is one spin box over the place of both.
QDoubleSpinBox *spin(const char *name, QWidget *parent, int x, int y, int w, int h, double max, int decimals,
                     double value)
{
    // Decimals must be set first, because QDoubleSpinBox rounds range and value to the current
    // decimals. Under the default two decimals, m_pitch's 0.022 would become 0.02 before
    // setDecimals(3) ran. The range always starts at 0.
    auto *s = place(new QDoubleSpinBox(parent), name, x, y, w, h);
    s->setDecimals(decimals);
    s->setRange(0, max);
    // The step is one unit of the last shown decimal: 0 decimals steps by 1, 2 decimals by 0.01, 3
    // decimals by 0.001.
    s->setSingleStep(decimals == 0 ? 1 : 1 / std::pow(10.0, decimals));
    s->setValue(value);
    return s;
}

// A picture's place: drawing it is the program's own business.
QLabel *picture(const char *name, QWidget *parent, int x, int y, int w, int h)
{
    return place(new QLabel(parent), name, x, y, w, h);
}

// Frames are unnamed. An empty title is used where a check box is laid over the frame's top edge
// instead.
QGroupBox *group(const char *title, QWidget *parent, int x, int y, int w, int h)
{
    return place(new QGroupBox(QString::fromLatin1(title), parent), nullptr, x, y, w, h);
}

QComboBox *combo(const char *name, QWidget *parent, int x, int y, int w,
                 std::initializer_list<const char *> items, int index)
{
    auto *c = place(new QComboBox(parent), name, x, y, w, 22);
    for (const char *item : items)
        c->addItem(QString::fromLatin1(item));
    // The index is set after every item is added; e.g. the resolution combo's index 3 selects "640
    // X 480".
    c->setCurrentIndex(index);
    return c;
}

QSlider *slider(const char *name, Qt::Orientation o, int min, int max, int value, QWidget *parent, int x,
                int y, int w, int h)
{
    auto *s = place(new QSlider(o, parent), name, x, y, w, h);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

QListWidget *list(const char *name, QWidget *parent, int x, int y, int w, int h)
{
    return place(new QListWidget(parent), name, x, y, w, h);
}

// Sets both text roles, so the same call colours a label's text and a button's caption.
void color(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::ButtonText, c);
    w->setPalette(pal);
}

// Works on a copy, leaving the control's own font untouched: 7 points against the window's 8.
QFont smaller(const QFont &f)
{
    QFont small = f;
    small.setPointSizeF(7);
    return small;
}

// A tab page holds one frame, as the pages of the program do.
QGroupBox *page(QTabWidget *tabs, const char *tab, const char *title)
{
    // The page itself is a bare widget. The frame returned, at (4, 2) and 441 by 409, is the
    // parent every tab function places into, so their coordinates are relative to that frame, not
    // to the page.
    auto *p = new QWidget;
    tabs->addTab(p, QString::fromLatin1(tab));
    return group(title, p, 4, 2, 441, 409);
}

void opengl(QGroupBox *p)
{
    // The frame gets silver window and button colours with a white base. Autofill makes the silver
    // actually paint behind its children.
    const QColor silver(0xC0, 0xC0, 0xC0), green(0x00, 0x80, 0x00), olive(0x80, 0x80, 0x00), red(0xFF, 0, 0);
    QPalette pal(silver, silver);
    pal.setColor(QPalette::Base, Qt::white);
    p->setPalette(pal);
    p->setAutoFillBackground(true);

    struct Box
    {
        const char *name;
        bool ticked;
        QColor color;
    };
    // Each check box's name and caption are the same console variable. An invalid default QColor
    // keeps the palette's text colour.
    const Box boxes[] = {
        {"gl_3dlabs_broken", true, {}},
        {"gl_allow_software", false, {}},
        {"gl_bitdepth", false, {}},
        {"gl_clear", false, {}},
        {"gl_cull", false, green},
        {"gl_ext_compiled_vertex_array", false, green},
        {"gl_ext_multitexture", true, {}},
        {"gl_ext_palettedtexture", false, {}},
        {"gl_ext_point_parameters", true, green},
        {"gl_ext_swapinterval", true, {}},
        {"gl_finish", false, {}},
        {"gl_flashblend", false, green},
        {"gl_lightmap", false, olive},
        {"gl_lockpvs", false, olive},
        {"gl_log", false, olive},
        {"gl_nobind", false, olive},
        {"gl_nosubimage", false, {}},
        {"gl_polyblend", true, {}},
        {"gl_round_down", false, {}},
        {"gl_saturatelighting", false, olive},
        {"gl_shadows", false, red},
        {"gl_showtris", false, olive},
        {"gl_vertex_arrays", false, red},
        {"gl_ztrick", false, {}},
    };
    // Rows are 16 apart starting at 18, so the 24 boxes end at 18 + 23 × 16 + 16 = 402, inside the
    // frame's 409.
    int y = 18;
    for (const Box &b : boxes) {
        QCheckBox *c = check(b.name, b.name, p, 8, y, 0, b.ticked);
        // Width 0 was passed, so each box is sized to its own text.
        c->resize(c->sizeHint().width(), 16);
        if (b.color.isValid())
            color(c, b.color);
        y += 16;
    }

    // The right column spans x 200 to right = 433, the edge that later rows align to.
    const int rx = 200, rw = 233, right = rx + rw;
    QGroupBox *mipmap = group("Mipmap level", p, rx, 12, rw, 54);
    int x = 4;
    for (const char *name : {"mipmap_pl_updown", "mipmap_texture_updown", "mipmap_sky_updown"}) {
        // The caption follows from x, which steps by 76: 4 is Player, 80 is Texture and 156 is
        // Sky.
        label(x == 4 ? "Player" : x == 80 ? "Texture" : "Sky", mipmap, x, 17, 40, 14);
        spin(name, mipmap, x, 32, 40, 18, 4, 1, 0);
        picture(nullptr, mipmap, x + 43, 18, 32, 32);
        x += 76;
    }

    QGroupBox *lightmap = group("Lightmap", p, rx, 68, rw, 52);
    radio("lightmap_mono", "mono", lightmap, 8, 16, 58, true);
    radio("lightmap_color", "color", lightmap, 70, 16, 56, false);
    color(radio(nullptr, "1", lightmap, 130, 16, 34, false), olive);
    check("gl_dynamic", "gl_dynamic", lightmap, 8, 32, 100, true);
    picture(nullptr, lightmap, rw - 40, 16, 32, 32);

    QGroupBox *particles = group("", p, rx, 130, rw, 120);
    // The particles frame has no title. This box sits on the page at y 122, straddling the frame's
    // top edge at 130, and autofill paints its background over the frame line.
    QCheckBox *master = check("cl_particles", "cl_particles", p, rx + 8, 122, 0, true);
    master->resize(master->sizeHint().width(), 16);
    master->setAutoFillBackground(true);
    color(master, red);
    struct S
    {
        const char *name;
        double max;
        int decimals;
        double value;
    };
    // Each label and spin box share the name. The maximum is 0.99 with two decimals or 99 with
    // none.
    const S steppers[] = {
        {"gl_particle_att_a", 0.99, 2, 0.01}, {"gl_particle_att_b", 0.99, 2, 0},
        {"gl_particle_att_c", 0.99, 2, 0.01}, {"gl_particle_max_size", 99, 0, 40},
        {"gl_particle_min_size", 99, 0, 2},   {"gl_particle_size", 99, 0, 40},
    };
    int yy = 15;
    for (const S &s : steppers) {
        label(s.name, particles, 12, yy, 150, 17);
        spin(s.name, particles, rw - 54, yy, 46, 17, s.max, s.decimals, s.value);
        yy += 17;
    }

    // colA = 236 and colB = 433 − 44 = 389 are the spin boxes' left edges. Each caption is
    // right-aligned in the 88 pixels ending 4 pixels before its box.
    const int wx = 146, colA = wx + 90, colB = right - 44;
    struct V
    {
        const char *name, *caption;
        double value;
        int x, y;
    };
    // The name is the settings key and the caption the text shown. They differ only for
    // Brightness, captioned vid_gamma.
    const V video[] = {
        {"intensity", "intensity", 2.0, colA, 256},
        {"gl_modulate", "gl_modulate", 1.0, colB, 256},
        {"gl_swapinterval", "gl_swapinterval", 1.0, colA, 279},
        {"Brightness", "vid_gamma", 1.0, colB, 279},
    };
    for (const V &v : video) {
        label(v.caption, p, v.x - 92, v.y, 88, 20, true);
        // All four share a range of 0 to 10 with one decimal.
        spin(v.name, p, v.x, v.y, 44, 20, 10, 1, v.value);
    }

    label("gl_mode", p, wx, 303, 86, 22, true);
    // The combo holds ten modes and starts on the fourth, "640 X 480". The hidden fields below
    // share its rectangle.
    combo("resolution", p, colA, 303, 106,
          {"320 X 200", "400 X 300", "512 X 384", "640 X 480", "800 X 600", "960 X 720", "1024 X 768",
           "1152 X 864", "1280 X 960", "1600 X 1200"},
          3);
    // The size typed or chosen beyond the ten modes, the settings left to the engine and the
    // game data's folder: text the window keeps beside its controls, held here in hidden fields.
    place(new QLineEdit(p), "resolution_size", colA, 303, 106, 22)->hide();
    place(new QLineEdit(p), "left_to_engine", colA, 303, 106, 22)->hide();
    place(new QLineEdit(p), "datadir", colA, 303, 106, 22)->hide();
    // Made 22 high to match the combo on the same row.
    QCheckBox *full = check("Full_screen", "Full screen", p, colA + 112, 303, 0, true, 22);
    full->resize(full->sizeHint().width(), 22);

    // ww = 433 − 146 = 287 and half = (287 − 6) / 2 = 140, so the two lower combos sit at 146 and
    // 293 with a 7-pixel gap.
    const int ww = right - wx, half = (ww - 6) / 2;
    label("gl_texturemode", p, wx, 330, ww, 14);
    combo("Texture_mode", p, wx, 344, ww,
          {"GL_NEAREST", "GL_LINEAR", "GL_NEAREST_MIPMAP_NEAREST", "GL_LINEAR_MIPMAP_NEAREST",
           "GL_NEAREST_MIPMAP_LINEAR", "GL_LINEAR_MIPMAP_LINEAR"},
          2);
    label("gl_texturealphamode", p, wx, 368, half, 14);
    combo("Texturealphamode", p, wx, 382, half,
          {"default", "GL_RGBA", "GL_RGBA2", "GL_RGBA4", "GL_RGBA8", "GL_RGB5_A1"}, 0);
    label("gl_texturesolidmode", p, right - half, 368, half, 14);
    combo("Texturesolidmode", p, right - half, 382, half,
          {"default", "GL_RGB", "GL_RGB2", "GL_RGB4", "GL_RGB5", "GL_RGB8", "GL_R3_G3_B2"}, 0);
}

void sound_mouse(QGroupBox *p)
{
    QGroupBox *sound = group("", p, 8, 12, 425, 166);
    // As with particles, the Sound and Mouse boxes are placed on the page over the top edges of
    // their untitled frames and painted opaque.
    QCheckBox *on = check("sound_on", "Sound", p, 16, 6, 60, true);
    on->setAutoFillBackground(true);
    label("Volume", sound, 8, 20, 60, 14);
    // Volume runs 0 to 10 and starts at 7.
    slider("s_volume", Qt::Horizontal, 0, 10, 7, sound, 8, 34, 150, 26);
    QGroupBox *quality = group("Quality", sound, 170, 16, 245, 64);
    radio("sound_8bit", "8 bit", quality, 8, 18, 60, true);
    radio(nullptr, "16 bit", quality, 8, 38, 60, false);
    // The nested frame makes 11 kHz and 22 kHz exclusive separately from 8 bit and 16 bit, because
    // exclusivity is per parent. Only the first of each pair is named.
    QGroupBox *freq = group("", quality, 74, 12, 90, 46);
    radio("sound_11kHz", "11 kHz", freq, 8, 6, 76, true);
    radio(nullptr, "22 kHz", freq, 8, 26, 76, false);
    picture(nullptr, quality, 200, 20, 32, 32);
    label("Mixahead", sound, 8, 68, 60, 20);
    spin("s_mixahead", sound, 70, 68, 52, 20, 1, 2, 0.2);
    check("cd", "CD music", sound, 8, 96, 150, false);
    check("footstep", "Footstep sounds", sound, 8, 116, 150, true);
    check("s_primary", "DirectSound primary buffer", sound, 8, 136, 200, true);
    for (int x : {240, 290, 340})
        picture(nullptr, sound, x, 96, 32, 32);

    QGroupBox *mouse = group("", p, 8, 194, 425, 140);
    QCheckBox *mouseOn = check("mouse_on", "Mouse", p, 16, 188, 64, true);
    mouseOn->setAutoFillBackground(true);
    label("sensitivity", mouse, 8, 20, 80, 14);
    // The label and slider share the name sensitivity; the slider runs 0 to 15 and starts at 3.
    slider("sensitivity", Qt::Horizontal, 0, 15, 3, mouse, 8, 34, 180, 26);
    check("freelook", "freelook", mouse, 8, 70, 120, false);
    check("m_filter", "m_filter", mouse, 8, 90, 120, false);
    check("Joystick", "Joystick", mouse, 8, 110, 120, false);
    picture(nullptr, mouse, 140, 80, 32, 32);
    struct S
    {
        const char *name;
        double max;
        int decimals;
        double value;
    };
    // m_pitch and m_yaw take three decimals and a maximum of 0.1, so their 0.022 survives.
    const S steppers[] = {{"m_forward", 10, 1, 1.0},
                          {"m_side", 10, 1, 0.8},
                          {"m_pitch", 0.1, 3, 0.022},
                          {"m_yaw", 0.1, 3, 0.022}};
    // Rows are 26 apart starting at 24, so the fourth sits at 102, inside the 140-high frame.
    int yy = 24;
    for (const S &s : steppers) {
        label(s.name, mouse, 250, yy, 70, 20, true);
        spin(s.name, mouse, 326, yy, 58, 20, s.max, s.decimals, s.value);
        yy += 26;
    }
    // Placed on the page below the mouse frame, which ends at 194 + 140 = 334.
    check("always_run", "Always run", p, 16, 346, 120, false);
}

void gun(QGroupBox *p)
{
    // The Gun box sits at the frame's corner, over its title. It is four pixels wider than its
    // text and painted opaque, so the title stays hidden behind it.
    QCheckBox *on = check("cl_gun", "Gun", p, 0, 0, 0, true);
    on->resize(on->sizeHint().width() + 4, 16);
    on->setAutoFillBackground(true);
    color(on, Qt::red);
    // gx and gy are the preview's top-left corner. The sliders and their captions are placed from
    // them, so moving the preview means changing only these two.
    const int gx = 88, gy = 82;
    label("Hand", p, 24, 28, 160, 14);
    combo("hand", p, 24, 42, 180, {"Gun on the right", "Gun on the left", "No gun"}, 0);
    label("Crosshair", p, 224, 28, 160, 14);
    combo("crosshair", p, 224, 42, 193,
          {"crosshair disabled", "X crosshair enabled", "Dot crosshair enabled", "Angle crosshair enabled"},
          1);
    // A plain widget with a white background under the pictures.
    auto *frame = place(new QWidget(p), nullptr, gx, gy, 241, 217);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, Qt::white);
    frame->setPalette(pal);
    // Of these pictures only gun_img is named, and three start hidden.
    picture(nullptr, frame, 0, 0, 241, 217);
    picture("gun_img", frame, 136, 112, 140, 115);
    picture(nullptr, frame, -36, 112, 140, 114)->hide();
    picture(nullptr, frame, 117, 105, 8, 8);
    picture(nullptr, frame, 120, 108, 2, 2)->hide();
    picture(nullptr, frame, 117, 105, 8, 8)->hide();
    picture(nullptr, frame, 61, 194, 119, 23);
    label("gun_z", p, gx + 246, gy - 16, 48, 14);
    // Inverted so the vertical slider's higher values sit lower. Like gun_x and gun_y, it runs
    // from −10 to 10 and starts at 0.
    slider("gun_z", Qt::Vertical, -10, 10, 0, p, gx + 246, gy, 30, 217)->setInvertedAppearance(true);
    label("gun_x", p, gx - 56, gy + 222, 50, 26, true);
    slider("gun_x", Qt::Horizontal, -10, 10, 0, p, gx, gy + 222, 241, 26);
    // Back and Forward caption the two ends of gun_y.
    label("Back", p, gx - 56, gy + 256, 50, 26, true);
    slider("gun_y", Qt::Horizontal, -10, 10, 0, p, gx, gy + 256, 241, 26);
    label("Forward", p, gx + 246, gy + 256, 60, 26);
}

void game(QGroupBox *p)
{
    // Left edges of the three columns: standard maps and game folders, map files, demos.
    const int c1 = 6, c2 = 187, c3 = 321;
    check("map", "+map", p, c1 + 2, 6, 60, false);
    label("Standart map", p, c1, 24, 170, 14);
    QListWidget *maps = list("map_ListBox", p, c1, 38, 176, 226);
    // The standard map list uses the 7-point font.
    maps->setFont(smaller(maps->font()));
    for (const char *m : StandardMaps)
        maps->addItem(QString::fromLatin1(m));
    check("set_game", "+set game", p, c1 + 2, 268, 100, false);
    list("Game_Directory", p, c1, 286, 176, 116);
    label("Map", p, c2, 6, 60, 16);
    list("map_FileListBox", p, c2, 22, 129, 337);
    // Hidden, over the lower part of map_FileListBox, just as demo2_FileListBox sits over
    // demo_FileListBox.
    list("map2_FileListBox", p, c2, 214, 129, 145)->hide();
    QGroupBox *record = group("", p, c3, 10, 113, 40);
    // Disabled at start and laid over the record frame's edge, like the other frame check boxes.
    QCheckBox *rec = check("demo_rec", "record demo", p, c3 + 6, 2, 0, false);
    rec->resize(rec->sizeHint().width(), 16);
    rec->setEnabled(false);
    rec->setAutoFillBackground(true);
    place(new QLineEdit(record), "demo_rec_name", 6, 12, 101, 22);
    label("Demo", p, c3, 52, 34, 16);
    check("Timedemo", "Timedemo", p, c3 + 35, 52, 80, false);
    list("demo_FileListBox", p, c3, 70, 113, 289);
    list("demo2_FileListBox", p, c3, 214, 113, 145)->hide();
    // Both buttons span from c2 to c3 + 113, i.e. 247 pixels, under the map and demo lists.
    place(new QPushButton(QStringLiteral("Refresh"), p), nullptr, c2, 362, c3 + 113 - c2, 20);
    color(place(new QPushButton(QStringLiteral("Delete"), p), nullptr, c2, 383, c3 + 113 - c2, 20), Qt::red);
}

void dmflags(QGroupBox *p)
{
    check("skill_death", "Deathmatch", p, 8, 10, 100, false);
    check("CTF", "CTF", p, 8, 32, 100, false);
    label("Fraglimit", p, 112, 8, 58, 20, true);
    // Both limits run from 0 to 666 and start disabled.
    auto *frags = place(new QSpinBox(p), "fraglimit", 176, 8, 60, 20);
    frags->setRange(0, 666);
    frags->setEnabled(false);
    label("Timelimit", p, 112, 30, 58, 20, true);
    auto *time = place(new QSpinBox(p), "timelimit", 176, 30, 60, 20);
    time->setRange(0, 666);
    time->setEnabled(false);
    // Of the three skill buttons only the first and third are named. With the unnamed middle one
    // checked, both named ones read false.
    QGroupBox *skill = group("Skill", p, 250, 4, 183, 48);
    radio("skill_easy", "Easy", skill, 8, 22, 52, false);
    radio(nullptr, "Normal", skill, 62, 22, 64, true);
    radio("skill_normal", "Hard", skill, 128, 22, 50, false);
    // Each flag becomes a check box named and captioned with its identifier, with a coloured
    // 7-point description beside it. 19 rows 16 apart from 80 end at 384.
    const std::pair<const char *, const char *> flags[] = {
        {"DF_NO_HEALTH", "no health"},
        {"DF_NO_ITEMS", " no items "},
        {"DF_WEAPONS_STAY", "weapons stay after picking them up"},
        {"DF_NO_FALLING", "no damage when falling from from great heights"},
        {"DF_INSTANT_ITEMS", " powerups are activated instantly "},
        {"DF_SAME_LEVEL", "stay on the same level"},
        {"DF_SKINTEAMS", "teamplay based on skin"},
        {"DF_MODELTEAMS", "teamplay based on model"},
        {"DF_NO_FRIENDLY_FIRE", "no friendly fire"},
        {"DF_SPAWN_FARTHEST", "spawn as far away as possible from the last death location"},
        {"DF_FORCE_RESPAWN", "force respawn, players can't stay dead"},
        {"DF_NO_ARMOR", "no armor"},
        {"DF_ALLOW_EXIT", "allow players to exit a level"},
        {"DF_INFINITE_AMMO", "infinite ammo"},
        {"DF_QUAD_DROP", "quad damage is dropped when a player using quad dies"},
        {"DF_FIXED_FOV", "fixed field of vision"},
        {"DF_CTF_FORCEJOIN", "automatically assigned to a team"},
        {"DF_ARMOR_PROTECT", "attacks won't harm teammates' armor"},
        {"DF_CTF_NO_TECH", "no Tech Powerups"},
    };
    const QFont small = smaller(p->font());
    int yy = 80;
    for (const auto &[name, text] : flags) {
        check(name, name, p, 8, yy, 152, false);
        QLabel *l = label(text, p, 162, yy, 271, 16);
        l->setFont(small);
        color(l, QColor(0x00, 0x00, 0x80));
        yy += 16;
    }
}

void info(QGroupBox *p)
{
    auto *memo = place(new QPlainTextEdit(p), "Memo1", 8, 12, 425, 385);
    QFont mono;
    // The families are tried in order; if neither is found, the TypeWriter hint asks for a
    // fixed-pitch face.
    mono.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Monospace")});
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(9);
    memo->setFont(mono);
    QPalette pal = memo->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, QColor(0x80, 0x80, 0x80));
    memo->setPalette(pal);
    // The memo starts as 28 empty lines.
    memo->setPlainText(QString(28, QLatin1Char('\n')));
}

void strip(QWidget *client)
{
    // The save button spans the client's full 457-pixel width at y 440, directly under the tab
    // widget.
    auto *save = place(new QPushButton(QStringLiteral("Save Q2config.cfg and run QUAKE II"), client), nullptr,
                       0, 440, 457, 25);
    QGroupBox *more = group("", client, 0, 464, 457, 57);
    check("run", "Run Quake II", more, 8, 8, 94, true, 22);
    // The path edit starts as "quake2" and disabled, as does the command edit beside its check
    // box.
    auto *path = place(new QLineEdit(QStringLiteral("quake2"), more), "path", 104, 8, 320, 22);
    path->setEnabled(false);
    place(new QPushButton(QStringLiteral("..."), more), nullptr, 424, 8, 25, 23);
    QCheckBox *commandLine = check("command_line", "Add to command line", more, 8, 32, 120, false, 22);
    commandLine->setFont(smaller(commandLine->font()));
    place(new QLineEdit(more), "command", 128, 32, 321, 22)->setEnabled(false);
    // Made the default button and given focus only after every other control exists.
    save->setDefault(true);
    save->setFocus();
}

void menu(QMenuBar *bar)
{
    // Only actions made through this helper, plus the engine group, get names. The plain commands
    // stay unnamed and hold no setting.
    auto checkable = [](QMenu *m, const char *name, const char *caption, bool checked) {
        QAction *a = m->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(checked);
    };
    QMenu *file = bar->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Save"));
    file->addAction(QStringLiteral("Save as..."));
    file->addAction(QStringLiteral("Load..."));
    file->addSeparator();
    file->addAction(QStringLiteral("Exit"));
    QMenu *commandLine = bar->addMenu(QStringLiteral("Command Line"));
    commandLine->addAction(QStringLiteral("New game"));
    commandLine->addSeparator();
    commandLine->addAction(QStringLiteral("test demo1"));
    commandLine->addAction(QStringLiteral("test demo2"));
    commandLine->addSeparator();
    // The engine's choice is one group of four exclusive items; the group holds the setting.
    QMenu *engine = commandLine->addMenu(QStringLiteral("Engine"));
    // A QActionGroup is exclusive by default, so checking one engine unchecks the others. Each
    // action is also added to the menu, because belonging to a group does not put it in one.
    auto *engines = new QActionGroup(engine);
    engines->setObjectName(QStringLiteral("engine"));
    for (const char *caption : {"Automatic", "Quake II", "Yamagi Quake II", "Q2PRO"}) {
        QAction *a = engines->addAction(QString::fromLatin1(caption));
        a->setCheckable(true);
        engine->addAction(a);
    }
    // The first action starts checked, so one choice is set from the start.
    engines->actions().constFirst()->setChecked(true);
    checkable(bar->addMenu(QStringLiteral("View")), "Showcommandline1", "Show command line", true);
    QMenu *settings = bar->addMenu(QStringLiteral("Settings"));
    checkable(settings, "save_set", "Autosave settings", true);
    checkable(settings, "close", "Close before run Quake II", false);
    settings->addAction(QStringLiteral("Reset all"));
    bar->addAction(QStringLiteral("About"));
}

} // namespace

PlainWindow::PlainWindow()
{
    // Every control inherits this 8-point font unless it is given its own.
    QFont windowFont(QStringLiteral("Sans Serif"));
    windowFont.setPointSize(8);
    setFont(windowFont);
    setWindowTitle(QStringLiteral("Corvane   v1.0"));

    auto *client = new QWidget(this);
    setCentralWidget(client);
    // The tab widget takes 457 by 441 of the client. Each page call below adds a tab in order and
    // hands its frame to the function that fills it.
    auto *tabs = place(new QTabWidget(client), "TabControl", 0, 0, 457, 441);
    opengl(page(tabs, "OpenGL", "Video"));
    sound_mouse(page(tabs, "Sound, mouse", ""));
    gun(page(tabs, "Gun", "Gun"));
    game(page(tabs, "Game, map, demo", ""));
    dmflags(page(tabs, "dmflags", ""));
    info(page(tabs, "Info", ""));
    strip(client);
    menu(menuBar());

    client->setFixedSize(457, 520);
    // The client is fixed at 520 high and the menu bar sits above the central widget, so the
    // window's fixed height is the menu bar's size hint plus 520.
    setFixedSize(457, menuBar()->sizeHint().height() + 520);
    move(251, 0);
}

} // namespace bench

// Builds every control of the window at its value at creation and binds the handlers.
#include "window/TForm_Zov.h"
#include "window/pages/dmflags_page.h"
#include "window/pages/game_page.h"
#include "window/pages/info_page.h"

#include "core/common/readout.h"
#include "window/pages/gun_page.h"
#include "window/pages/sound_mouse_page.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// Names every control after its field, so tests and accessibility tools find it.
template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel *label(const QString &text, QWidget *parent, int x, int y, int w, int h,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    l->setAlignment(align);
    return l;
}

// A disabled control keeps the desktop's greyed text, as it does without a colour of its own.
void paintText(QWidget *w, const QColor &color)
{
    QPalette pal = w->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, color);
        pal.setColor(group, QPalette::ButtonText, color);
    }
    w->setPalette(pal);
}

// A control's own text colour. On a background that follows the desktop it stays as designed
// while it reads there, and turns lighter on a dark desktop palette where it would not.
void setTextColor(QWidget *w, const QColor &color)
{
    w->setProperty("designedTextColor", color);
    paintText(w, color);
}

double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour that reads on a dark background: black gives way to the desktop's own text
// colour, a hue keeps its hue and turns lighter.
QColor readableOn(const QColor &designed, const QColor &background, const QColor &desktopText)
{
    if (luminance(background) >= 0.18 || contrast(designed, background) >= 4.5)
        return designed;
    if (designed.hslSaturationF() < 0.05)
        return desktopText;
    QColor c = designed;
    for (float l = designed.lightnessF(); l <= 1.0f && contrast(c, background) < 4.5; l += 0.05f)
        c = QColor::fromHslF(designed.hslHueF(), designed.hslSaturationF(), std::min(l, 1.0f));
    return c;
}

void applyTextColors(QWidget *root)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        const QVariant designed = w->property("designedTextColor");
        if (!designed.isValid())
            continue;
        const QPalette &around = w->parentWidget()->palette();
        const bool button = qobject_cast<QPushButton *>(w) != nullptr;
        const QColor background = around.color(button ? QPalette::Button : QPalette::Window);
        const QColor text = around.color(button ? QPalette::ButtonText : QPalette::WindowText);
        paintText(w, readableOn(designed.value<QColor>(), background, text));
    }
}

// Keeps the text colours readable when the desktop switches between light and dark. The
// window hears of the change before all its controls have taken the new palette, so the
// colours are worked out again once the change has gone through.
class TextColorKeeper : public QObject
{
public:
    explicit TextColorKeeper(QWidget *window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        applyTextColors(window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::PaletteChange && !pending_) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                applyTextColors(window_);
            });
        }
        return false;
    }

private:
    QWidget *window_;
    bool pending_ = false;
};

class StripFaceKeeper : public QObject
{
public:
    StripFaceKeeper(QWidget *window, QWidget *caption, QWidget *dots)
        : QObject(window), window_(window), caption_(caption), dots_(dots)
    {
        window->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::FontChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        QFont small = window_->font();
        if (small.pointSizeF() > 1)
            small.setPointSizeF(small.pointSizeF() - 1);
        caption_->setFont(small);
        dots_->setFixedWidth(std::max(25, dots_->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16));
    }
    QWidget *window_, *caption_, *dots_;
};

QGroupBox *group(const char *name, const QString &title, QWidget *parent, int x, int y, int w, int h)
{
    auto *g = named(new QGroupBox(title, parent), name);
    g->setGeometry(x, y, w, h);
    return g;
}

} // namespace

#define CHECK(field, caption, parent, x, y, w, ticked)                                         \
    do {                                                                                       \
        field = named(new TCheckBox(caption, parent), #field);                                 \
        field->setGeometry(x, y, w, 16);                                                       \
        field->setChecked(ticked);                                                             \
    } while (0)

#define RADIO(field, caption, parent, x, y, w, ticked)                                         \
    do {                                                                                       \
        field = named(new TRadioButton(caption, parent), #field);                              \
        field->setGeometry(x, y, w, 16);                                                       \
        field->setChecked(ticked);                                                             \
    } while (0)

// A stepper with its readout label: the label's text is the readout rule applied to the
// position at creation.
#define STEPPER(field, min, max, pos, divisor, width, decimals, parent, x, y)                  \
    do {                                                                                       \
        field = named(new TUpDown(min, max, pos, parent), #field);                             \
        field->setGeometry(x, y, 15, 20);                                                      \
    } while (0)

#define READOUT(field, text, parent, x, y, w)                                                  \
    do {                                                                                       \
        field = named(new TReadout(text, parent), #field);                                     \
        field->setGeometry(x, y + 2, w, 16);                                                   \
    } while (0)

#define PICTURE(field, frames, parent, x, y, w, h)                                             \
    do {                                                                                       \
        field = named(new TPicture(frames, parent), #field);                                   \
        field->setGeometry(x, y, w, h);                                                        \
    } while (0)

void TForm_Zov::build_controls()
{
    // The client area is a column: the tab control takes what room the window gives, the main
    // button and the bottom strip their own height.
    auto *client = named(new QWidget(this), "client");
    setCentralWidget(client);
    auto *shell = new QVBoxLayout(client);
    shell->setContentsMargins(0, 0, 0, 0);
    shell->setSpacing(0);

    // ---- Tab control and its six pages ------------------------------------------------
    TabControl = named(new TTabControl({QStringLiteral("OpenGL"), QStringLiteral("Sound, mouse"),
                                        QStringLiteral("Gun"), QStringLiteral("Game, map, demo"),
                                        QStringLiteral("dmflags"), QStringLiteral("Info")},
                                       client),
                       "TabControl");
    shell->addWidget(TabControl, 1);
    Frame_Video = group("Frame_Video", QStringLiteral("Video"), TabControl, 8, 24, 441, 409);
    Frame_Video->setMinimumSize(441, 409);
    {
        // The "Video" page and everything on it keep a light silver palette of their own, text
        // and fields included, so the page reads the same under a dark desktop palette.
        const QColor silver(0xC0, 0xC0, 0xC0);
        QPalette pal(silver, silver);
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::AlternateBase, QColor(0xE8, 0xE8, 0xE8));
        pal.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
        pal.setColor(QPalette::ToolTipText, Qt::black);
        pal.setColor(QPalette::PlaceholderText, QColor(0x60, 0x60, 0x60));
        pal.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
        pal.setColor(QPalette::HighlightedText, Qt::white);
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
        Frame_Video->setPalette(pal);
        Frame_Video->setAutoFillBackground(true);
    }

    // ---- Tab "OpenGL" -----------------------------------------------------------------
    QWidget *p = Frame_Video;
    const QColor green(0x00, 0x80, 0x00), olive(0x80, 0x80, 0x00), red(0xFF, 0x00, 0x00);
    struct Box { TCheckBox **field; const char *name; bool ticked; QColor color; };
    const Box boxes[] = {
        {&gl_3dlabs_broken, "gl_3dlabs_broken", true, {}},
        {&gl_allow_software, "gl_allow_software", false, {}},
        {&gl_bitdepth, "gl_bitdepth", false, {}},
        {&gl_clear, "gl_clear", false, {}},
        {&gl_cull, "gl_cull", false, green},
        {&gl_ext_compiled_vertex_array, "gl_ext_compiled_vertex_array", false, green},
        {&gl_ext_multitexture, "gl_ext_multitexture", true, {}},
        {&gl_ext_palettedtexture, "gl_ext_palettedtexture", false, {}},
        {&gl_ext_point_parameters, "gl_ext_point_parameters", true, green},
        {&gl_ext_swapinterval, "gl_ext_swapinterval", true, {}},
        {&gl_finish, "gl_finish", false, {}},
        {&gl_flashblend, "gl_flashblend", false, green},
        {&gl_lightmap, "gl_lightmap", false, olive},
        {&gl_lockpvs, "gl_lockpvs", false, olive},
        {&gl_log, "gl_log", false, olive},
        {&gl_nobind, "gl_nobind", false, olive},
        {&gl_nosubimage, "gl_nosubimage", false, {}},
        {&gl_polyblend, "gl_polyblend", true, {}},
        {&gl_round_down, "gl_round_down", false, {}},
        {&gl_saturatelighting, "gl_saturatelighting", false, olive},
        {&gl_shadows, "gl_shadows", false, red},
        {&gl_showtris, "gl_showtris", false, olive},
        {&gl_vertex_arrays, "gl_vertex_arrays", false, red},
        {&gl_ztrick, "gl_ztrick", false, {}},
    };
    int y = 18;
    for (const Box &b : boxes) {
        *b.field = named(new TCheckBox(QString::fromLatin1(b.name), p), b.name);
        (*b.field)->setGeometry(8, y, (*b.field)->sizeHint().width(), 16);
        (*b.field)->setChecked(b.ticked);
        if (b.color.isValid())
            setTextColor(*b.field, b.color);
        y += 16;
    }

    // Right of the column: the three groups in a column of their own, then, below the short
    // names at the column's foot, the four steppers and the combo boxes on the full width.
    const int rx = 200, rw = 233, right = rx + rw;
    Frame_Mipmap = group("Frame_Mipmap", QStringLiteral("Mipmap level"), p, rx, 12, rw, 54);
    {
        struct M { TUpDown **ud; TReadout **txt; TPicture **img; int frames; const char *ud_n; const char *txt_n; const char *img_n; const char *caption; };
        const M ms[] = {
            {&mipmap_pl_updown, &mipmap_pl_txt, &mipmap_player_img, 9, "mipmap_pl_updown", "mipmap_pl_txt", "mipmap_player_img", "Player"},
            {&mipmap_texture_updown, &mipmap_texture_txt, &mipmap_texture_img, 3, "mipmap_texture_updown", "mipmap_texture_txt", "mipmap_texture_img", "Texture"},
            {&mipmap_sky_updown, &mipmap_sky_txt, &mipmap_sky_img, 3, "mipmap_sky_updown", "mipmap_sky_txt", "mipmap_sky_img", "Sky"},
        };
        int x = 4;
        for (const M &m : ms) {
            // Each picture stands right of its stepper.
            label(QString::fromLatin1(m.caption), Frame_Mipmap, x, 17, 40, 14);
            *m.ud = named(new TUpDown(0, 40, 0, Frame_Mipmap), m.ud_n);
            (*m.ud)->setGeometry(x, 32, 13, 18);
            *m.txt = named(new TReadout(QStringLiteral("0.0"), Frame_Mipmap), m.txt_n);
            (*m.txt)->setGeometry(x + 14, 33, 22, 16);
            *m.img = named(new TPicture(m.frames, Frame_Mipmap), m.img_n);
            (*m.img)->setGeometry(x + 43, 18, 32, 32);
            x += 76;
        }
    }

    // What the names' colours mean, on the page's top edge beside its caption: three words in
    // their colours, small so that they fit above the first group.
    {
        const struct
        {
            const char *name, *text;
            QColor color;
        } words[] = {{"colour_legend", "green: faster", green},
                     {"colour_legend_olive", "olive: for testing", olive},
                     {"colour_legend_red", "red: slower", red}};
        int x = rx + rw - 4;
        for (int i = 2; i >= 0; --i) {
            auto *word = named(new QLabel(QString::fromLatin1(words[i].text), p), words[i].name);
            QFont small = word->font();
            small.setPointSize(7);
            word->setFont(small);
            setTextColor(word, words[i].color);
            word->setToolTip(QStringLiteral("Green names make the game faster; olive ones are for testing and "
                                            "change the look; red ones slow it down or do not work on every card."));
            const QSize size = word->sizeHint();
            x -= size.width();
            word->setGeometry(x, 0, size.width(), std::min(size.height(), 12));
            x -= 8;
        }
        findChild<QLabel *>(QStringLiteral("colour_legend"))
            ->setAccessibleName(QStringLiteral("Name colours: green, faster; olive, for testing, changes the look; "
                                               "red, slower or not safe on every card"));
    }

    Frame_Lightmap = group("Frame_Lightmap", QStringLiteral("Lightmap"), p, rx, 68, rw, 52);
    RADIO(lightmap_mono, QStringLiteral("mono"), Frame_Lightmap, 8, 16, 58, true);
    RADIO(lightmap_color, QStringLiteral("color"), Frame_Lightmap, 70, 16, 56, false);
    RADIO(lightmap_1, QStringLiteral("1"), Frame_Lightmap, 130, 16, 34, false);
    setTextColor(lightmap_1, olive);
    CHECK(gl_dynamic, QStringLiteral("gl_dynamic"), Frame_Lightmap, 8, 32, 100, true);
    PICTURE(litemap_img, 6, Frame_Lightmap, rw - 40, 16, 32, 32);

    // The master box sits on the group's top edge and hides the frame line behind it.
    frame_particle = group("frame_particle", QString(), p, rx, 130, rw, 120);
    cl_particles = named(new TCheckBox(QStringLiteral("cl_particles"), p), "cl_particles");
    cl_particles->setGeometry(rx + 8, 122, cl_particles->sizeHint().width(), 16);
    cl_particles->setChecked(true);
    cl_particles->setAutoFillBackground(true);
    setTextColor(cl_particles, red);
    {
        struct S { TUpDown **ud; TReadout **txt; const char *name; const char *txt_n; int pos; QString text; };
        const S ss[] = {
            {&gl_particle_att_a, &gl_particle_att_a_txt, "gl_particle_att_a", "gl_particle_att_a_txt", 1, QStringLiteral("0.01")},
            {&gl_particle_att_b, &gl_particle_att_b_txt, "gl_particle_att_b", "gl_particle_att_b_txt", 0, QStringLiteral("0.00")},
            {&gl_particle_att_c, &gl_particle_att_c_txt, "gl_particle_att_c", "gl_particle_att_c_txt", 1, QStringLiteral("0.01")},
            {&gl_particle_max_size, &gl_particle_max_size_txt, "gl_particle_max_size", "gl_particle_max_size_txt", 40, QStringLiteral("40")},
            {&gl_particle_min_size, &gl_particle_min_size_txt, "gl_particle_min_size", "gl_particle_min_size_txt", 2, QStringLiteral("2")},
            {&gl_particle_size, &gl_particle_size_txt, "gl_particle_size", "gl_particle_size_txt", 40, QStringLiteral("40")},
        };
        int yy = 15;
        for (const S &s : ss) {
            label(QString::fromLatin1(s.name), frame_particle, 12, yy, 150, 17);
            *s.ud = named(new TUpDown(0, 99, s.pos, frame_particle), s.name);
            (*s.ud)->setGeometry(rw - 54, yy, 14, 17);
            *s.txt = named(new TReadout(s.text, frame_particle), s.txt_n);
            (*s.txt)->setGeometry(rw - 38, yy + 1, 30, 15);
            yy += 17;
        }
    }

    // Two columns of steppers; the gl_mode row shares the first column's edge.
    const int wx = 146, colA = wx + 90, colB = right - 44;
    {
        struct S { TUpDown **ud; TReadout **txt; const char *name; const char *txt_n; const char *caption; int pos; QString text; int x; int y; };
        const S ss[] = {
            {&intensity, &intensity_txt, "intensity", "intensity_txt", "intensity", 20, QStringLiteral("2.0"), colA, 256},
            {&gl_modulate, &gl_modulate_txt, "gl_modulate", "gl_modulate_txt", "gl_modulate", 10, QStringLiteral("1.0"), colB, 256},
            {&gl_swapinterval, &gl_swapinterval_txt, "gl_swapinterval", "gl_swapinterval_txt", "gl_swapinterval", 10, QStringLiteral("1.0"), colA, 279},
            {&Brightness, &Brightness_txt, "Brightness", "Brightness_txt", "vid_gamma", 10, QStringLiteral("1.0"), colB, 279},
        };
        for (const S &s : ss) {
            label(QString::fromLatin1(s.caption), p, s.x - 92, s.y, 88, 20, Qt::AlignRight | Qt::AlignVCenter);
            *s.ud = named(new TUpDown(0, 100, s.pos, p), s.name);
            (*s.ud)->setGeometry(s.x, s.y, 14, 20);
            *s.txt = named(new TReadout(s.text, p), s.txt_n);
            (*s.txt)->setGeometry(s.x + 16, s.y + 2, 28, 16);
        }
    }

    label(QStringLiteral("gl_mode"), p, wx, 303, 86, 22, Qt::AlignRight | Qt::AlignVCenter);
    resolution = named(new TComboBox(p), "resolution");
    resolution->setGeometry(colA, 303, 106, 22);
    Full_screen = named(new TCheckBox(QStringLiteral("Full screen"), p), "Full_screen");
    Full_screen->setGeometry(colA + 112, 303, Full_screen->sizeHint().width(), 22);
    Full_screen->setChecked(true);

    const int ww = right - wx, half = (ww - 6) / 2;
    label(QStringLiteral("gl_texturemode"), p, wx, 330, ww, 14);
    Texture_mode = named(new TComboBox(p), "Texture_mode");
    Texture_mode->setGeometry(wx, 344, ww, 22);
    label(QStringLiteral("gl_texturealphamode"), p, wx, 368, half, 14);
    Texturealphamode = named(new TComboBox(p), "Texturealphamode");
    Texturealphamode->setGeometry(wx, 382, half, 22);
    label(QStringLiteral("gl_texturesolidmode"), p, right - half, 368, half, 14);
    Texturesolidmode = named(new TComboBox(p), "Texturesolidmode");
    Texturesolidmode->setGeometry(right - half, 382, half, 22);

    // ---- Tab "Game, map, demo" --------------------------------------------------------
    gamePage = new corvane::ui::GamePage(TabControl);

    // The tabs "Sound, mouse", "Gun", "dmflags" and "Info" are made when first reached.
    TabControl->addPage(Frame_Video);
    TabControl->addPage();
    TabControl->addPage();
    TabControl->addPage(gamePage);
    TabControl->addPage();
    TabControl->addPage();
    setup_pages();
    TabControl->installEventFilter(this);

    // ---- Main button and bottom strip -------------------------------------------------
    Save_q2config_cfg = named(new QPushButton(QStringLiteral("Save Q2config.cfg"), client), "Save_q2config_cfg");
    setTextColor(Save_q2config_cfg, Qt::black);
    shell->addWidget(Save_q2config_cfg);
    Frame_more = named(new QGroupBox(QString(), client), "Frame_more");
    shell->addWidget(Frame_more);
    auto *more = new QVBoxLayout(Frame_more);
    // The group box's own frame adds a few pixels to these.
    more->setContentsMargins(5, 0, 5, 0);
    more->setSpacing(2);
    auto *gameRow = new QHBoxLayout;
    gameRow->setSpacing(0);
    more->addLayout(gameRow);
    auto *commandRow = new QHBoxLayout;
    commandRow->setSpacing(0);
    more->addLayout(commandRow);
    CHECK(run, QStringLiteral("Run Quake II"), Frame_more, 8, 8, 94, true);
    run->setMinimumSize(94, 22);
    gameRow->addWidget(run);
    gameRow->addSpacing(2);
    path = named(new TEdit(Frame_more), "path");
    path->setMinimumHeight(22);
    gameRow->addWidget(path, 1);
#ifdef _WIN32
    path->setText(QStringLiteral("quake2.exe"));
#else
    path->setText(QStringLiteral("quake2"));
#endif
    path->setEnabled(false);
    browse = named(new TMouseDownButton(QStringLiteral("..."), Frame_more), "browse");
    browse->setMinimumHeight(23);
    gameRow->addWidget(browse);
    CHECK(command_line, QStringLiteral("Add to command line"), Frame_more, 8, 32, 120, false);
    command_line->setMinimumSize(120, 22);
    commandRow->addWidget(command_line);
    command = named(new TEdit(Frame_more), "command");
    command->setMinimumHeight(22);
    commandRow->addWidget(command, 1);
    command->setEnabled(false);
    // The caption is a point smaller than the window's face, as the place left of the command
    // field is narrow; the browse button is as narrow as its three dots allow.
    new StripFaceKeeper(this, command_line, browse);

    Timer = named(new QTimer(this), "Timer");
    Timer->setInterval(100);

    // ---- Menu -------------------------------------------------------------------------
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    auto action = [this](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    Menu_File = named(bar->addMenu(QStringLiteral("File")), "Menu_File");
    Menu_File_Save = action(Menu_File, "Menu_File_Save", QStringLiteral("Save"));
    Menu_File_Saveas = action(Menu_File, "Menu_File_Saveas", QStringLiteral("Save as..."));
    Menu_File_Load = action(Menu_File, "Menu_File_Load", QStringLiteral("Load..."));
    N1 = named(Menu_File->addSeparator(), "N1");
    Menu_File_Exit = action(Menu_File, "Menu_File_Exit", QStringLiteral("Exit"));
    Menu_ComLn = named(bar->addMenu(QStringLiteral("Command Line")), "Menu_ComLn");
    Menu_ComLn_New = action(Menu_ComLn, "Menu_ComLn_New", QStringLiteral("New game"));
    N2 = named(Menu_ComLn->addSeparator(), "N2");
    Menu_ComLn_d1 = action(Menu_ComLn, "Menu_ComLn_d1", QStringLiteral("test demo1"));
    Menu_ComLn_d2 = action(Menu_ComLn, "Menu_ComLn_d2", QStringLiteral("test demo2"));
    Menu_ComLn_Servers = action(Menu_ComLn, "Menu_ComLn_Servers", QStringLiteral("Servers..."));
    Menu_ComLn->addSeparator();
    Menu_Engine = named(Menu_ComLn->addMenu(QStringLiteral("Engine")), "Menu_Engine");
    auto *engines = new QActionGroup(this);
    for (QAction **a : {&Menu_Engine_Auto, &Menu_Engine_Original, &Menu_Engine_Yamagi, &Menu_Engine_Q2pro}) {
        *a = engines->addAction(QString());
        (*a)->setCheckable(true);
        Menu_Engine->addAction(*a);
    }
    Menu_Engine_Auto->setObjectName(QStringLiteral("Menu_Engine_Auto"));
    Menu_Engine_Original->setObjectName(QStringLiteral("Menu_Engine_Original"));
    Menu_Engine_Original->setText(QString::fromUtf8(corvane::engine_name(corvane::Engine::Original)));
    Menu_Engine_Yamagi->setObjectName(QStringLiteral("Menu_Engine_Yamagi"));
    Menu_Engine_Yamagi->setText(QString::fromUtf8(corvane::engine_name(corvane::Engine::Yamagi)));
    Menu_Engine_Q2pro->setObjectName(QStringLiteral("Menu_Engine_Q2pro"));
    Menu_Engine_Q2pro->setText(QString::fromUtf8(corvane::engine_name(corvane::Engine::Q2pro)));
    Menu_Engine_Auto->setChecked(true);
    Menu_FindGameData = action(Menu_ComLn, "Menu_FindGameData", QStringLiteral("Find game data"));
    Menu_FilePlaces = action(Menu_ComLn, "Menu_FilePlaces", QStringLiteral("Where files go..."));
    view = named(bar->addMenu(QStringLiteral("View")), "view");
    Showcommandline1 = action(view, "Showcommandline1", QStringLiteral("Show command line"));
    Showcommandline1->setCheckable(true);
    Showcommandline1->setChecked(true);
    Menu_View_GameLog = action(view, "Menu_View_GameLog", QStringLiteral("Last game log"));
    Menu_Config = named(bar->addMenu(QStringLiteral("Settings")), "Menu_Config");
    save_set = action(Menu_Config, "save_set", QStringLiteral("Autosave settings"));
    save_set->setCheckable(true);
    save_set->setChecked(true);
    close = action(Menu_Config, "close", QStringLiteral("Close before run Quake II"));
    close->setCheckable(true);
    close->setChecked(false);
    Menu_Config_Take = action(Menu_Config, "Menu_Config_Take", QStringLiteral("Take the game's settings"));
    Menu_Config_Reset = action(Menu_Config, "Menu_Config_Reset", QStringLiteral("Reset all"));
    Menu_info_About = bar->addAction(QStringLiteral("About"));
    Menu_info_About->setObjectName(QStringLiteral("Menu_info_About"));

    new TextColorKeeper(this);
}

void TForm_Zov::bind_handlers()
{
    using corvane::ui::run_guarded;
    // A checkable menu item has turned its check over by the time Qt reports it; the handler
    // turns it over itself, so the check goes back first.
    auto bindAction = [this](QAction *a, void (TForm_Zov::*handler)()) {
        connect(a, &QAction::triggered, this, [this, a, handler] {
            if (a->isCheckable()) {
                const QSignalBlocker block(a);
                a->setChecked(!a->isChecked());
            }
            run_guarded([this, handler] { (this->*handler)(); });
        });
    };
#define ON(control, event, handler) control->event = [this] { handler(); }

    ON(mipmap_pl_updown, OnClick, mipmap_pl_updownClick);
    ON(mipmap_texture_updown, OnClick, mipmap_texture_updownClick);
    ON(mipmap_sky_updown, OnClick, mipmap_sky_updownClick);
    ON(intensity, OnClick, intensityClick);
    ON(gl_modulate, OnClick, gl_modulateClick);
    ON(gl_swapinterval, OnClick, gl_swapintervalClick);
    ON(Brightness, OnClick, BrightnessClick);
    ON(gl_particle_att_a, OnClick, gl_particle_att_aClick);
    ON(gl_particle_att_b, OnClick, gl_particle_att_bClick);
    ON(gl_particle_att_c, OnClick, gl_particle_att_cClick);
    ON(gl_particle_max_size, OnClick, gl_particle_max_sizeClick);
    ON(gl_particle_min_size, OnClick, gl_particle_min_sizeClick);
    ON(gl_particle_size, OnClick, gl_particle_sizeClick);

    ON(TabControl, OnChange, TabControlChange);
    ON(run, OnClick, runClick);
    ON(command_line, OnClick, command_lineClick);
    bindAction(Showcommandline1, &TForm_Zov::Showcommandline1Click);
    bindAction(Menu_File_Exit, &TForm_Zov::Menu_File_ExitClick);
    bindAction(Menu_info_About, &TForm_Zov::Menu_info_AboutClick);
    bindAction(Menu_View_GameLog, &TForm_Zov::Menu_View_GameLogClick);
    bindAction(close, &TForm_Zov::closeClick);

    bindAction(Menu_File_Save, &TForm_Zov::Menu_File_SaveClick);
    bindAction(Menu_File_Saveas, &TForm_Zov::Menu_File_SaveasClick);
    bindAction(Menu_File_Load, &TForm_Zov::Menu_File_LoadClick);
    bindAction(Menu_Config_Take, &TForm_Zov::Menu_Config_TakeClick);
    bindAction(Menu_Config_Reset, &TForm_Zov::Menu_Config_ResetClick);
    bindAction(save_set, &TForm_Zov::save_setClick);

    connect(Save_q2config_cfg, &QPushButton::clicked, this, [this] { run_guarded([this] { Save_q2config_cfgClick(); }); });
    update_launch_tooltip();
    bindAction(Menu_ComLn_New, &TForm_Zov::Menu_ComLn_NewClick);
    bindAction(Menu_ComLn_d1, &TForm_Zov::Menu_ComLn_d1Click);
    bindAction(Menu_ComLn_d2, &TForm_Zov::Menu_ComLn_d2Click);
    bindAction(Menu_FindGameData, &TForm_Zov::Menu_FindGameDataClick);
    bindAction(Menu_FilePlaces, &TForm_Zov::Menu_FilePlacesClick);
    bindAction(Menu_ComLn_Servers, &TForm_Zov::Menu_ComLn_ServersClick);
    const std::pair<QAction *, corvane::EngineChoice> engineItems[] = {
        {Menu_Engine_Auto, corvane::EngineChoice::Automatic},
        {Menu_Engine_Original, corvane::EngineChoice::Original},
        {Menu_Engine_Yamagi, corvane::EngineChoice::Yamagi},
        {Menu_Engine_Q2pro, corvane::EngineChoice::Q2pro}};
    for (const auto &[item, choice] : engineItems)
        connect(item, &QAction::triggered, this,
                [this, choice] { run_guarded([this, choice] { set_engine_choice(choice); }); });
    // The menu names the engine of the path as it is when the menu opens.
    connect(Menu_ComLn, &QMenu::aboutToShow, this,
            [this] { run_guarded([this] { update_engine_display(); }); });
    update_engine_display();
    ON(browse, OnMouseDown, browseMouseDown);

    ON(gamePage->map_ListBox, OnClick, map_ListBoxClick);
    ON(gamePage->map_ListBox, OnDblClick, map_ListBoxDblClick);
    ON(gamePage->map_FileListBox, OnClick, map_FileListBoxClick);
    ON(gamePage->map_FileListBox, OnDblClick, map_FileListBoxDblClick);
    ON(gamePage->map2_FileListBox, OnClick, map2_FileListBoxClick);
    ON(gamePage->map2_FileListBox, OnDblClick, map2_FileListBoxDblClick);
    ON(gamePage->demo_FileListBox, OnClick, demo_FileListBoxClick);
    ON(gamePage->demo_FileListBox, OnDblClick, demo_FileListBoxDblClick);
    ON(gamePage->demo2_FileListBox, OnClick, demo2_FileListBoxClick);
    ON(gamePage->demo2_FileListBox, OnDblClick, demo2_FileListBoxDblClick);
    ON(gamePage->map, OnClick, mapClick);
    ON(gamePage->set_game, OnClick, set_gameClick);
    ON(gamePage->Game_Directory, OnChange, Game_DirectoryChange);
    gamePage->Game_Directory->MoreFolders = [this](const QString &shown) { return player_game_folders(shown); };
    ON(gamePage->demo_rec, OnClick, demo_recClick);
    ON(gamePage->demo_rec_name, OnChange, demo_rec_nameChange);
    connect(gamePage->refresh_list, &QPushButton::clicked, this, [this] { run_guarded([this] { reread_game_folders(); }); });
    connect(gamePage->Delete_file, &QPushButton::clicked, this, [this] { run_guarded([this] { Delete_fileClick(); }); });

    connect(Timer, &QTimer::timeout, this, [this] { run_guarded([this] { Random_pict(); }); });
    ON(lightmap_mono, OnClick, lightmap_monoClick);
    ON(lightmap_color, OnClick, lightmap_colorClick);
    ON(lightmap_1, OnClick, lightmap_1Click);
    ON(cl_particles, OnClick, cl_particlesClick);
#undef ON
    connect(resolution->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { run_guarded([this] { resolutionEditingFinished(); }); });
    connect(resolution, &QComboBox::activated, this, [this] { keep_resolution(); });
    watch_left_settings(*this);
}

void TForm_Zov::setup_pages()
{
    using namespace corvane::ui;
    soundPage.setup([this] { return new SoundMousePage(TabControl); },
                    [this](SoundMousePage *p) {
                        TabControl->setPage(1, p);
                        p->sound_8bit->OnMouseUp = [this] { sound_8bitMouseUp(); };
                        p->sound_16bit->OnMouseUp = [this] { sound_16bitMouseUp(); };
                        p->sound_11kHz->OnMouseUp = [this] { sound_11kHzMouseUp(); };
                        p->sound_22kHz->OnMouseUp = [this] { sound_22kHzMouseUp(); };
                        p->sound_grunt->OnClick = [this] { sound_gruntClick(); };
                        page_made(p);
                    });
    gunPage.setup([this] { return new GunPage(TabControl); },
                  [this](GunPage *p) {
                      TabControl->setPage(2, p);
                      if (lists_filled_)
                          p->fill_lists();
                      page_made(p);
                  });
    dmflagsPage.setup([this] { return new DmflagsPage(TabControl); },
                      [this](DmflagsPage *p) {
                          TabControl->setPage(4, p);
                          p->skill_death->OnClick = [p] { p->skill_deathClick(); };
                          page_made(p);
                      });
    infoPage.setup([this] { return new InfoPage(TabControl); },
                   [this](InfoPage *p) {
                       TabControl->setPage(5, p);
                       page_made(p);
                   });
}

void TForm_Zov::page_made(QWidget *page)
{
    if (pending_tabs_)
        load_page(page, *pending_tabs_);
    if (pending_notes_ && page == infoPage.built())
        load_notes(*pending_notes_);
    name_combo_fields(*page);
    watch_left_settings(*page);
    applyTextColors(page);
    update_engine_display();
}

void TForm_Zov::build_page(int index) const
{
    switch (index) {
    case 1:
        soundPage.get();
        break;
    case 2:
        gunPage.get();
        break;
    case 4:
        dmflagsPage.get();
        break;
    case 5:
        infoPage.get();
        break;
    default:
        break;
    }
}

bool TForm_Zov::page_made_at(int index) const
{
    switch (index) {
    case 1:
        return soundPage.built();
    case 2:
        return gunPage.built();
    case 4:
        return dmflagsPage.built();
    case 5:
        return infoPage.built();
    default:
        return true;
    }
}

void TForm_Zov::build_pages() const
{
    for (int index = 0; index < 6; ++index)
        build_page(index);
}

bool TForm_Zov::eventFilter(QObject *watched, QEvent *event)
{
    // Once the tabs are first drawn, the pages not yet made are made while nothing else waits.
    if (watched == TabControl && event->type() == QEvent::Paint && !idle_building_) {
        idle_building_ = true;
        TabControl->removeEventFilter(this);
        build_pages_when_idle();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm_Zov::build_pages_when_idle()
{
    // A zero timer fires once the events waiting have been handled: one page each time.
    auto *idle = new QTimer(this);
    idle->setInterval(0);
    connect(idle, &QTimer::timeout, this, [this, idle] {
        for (int index = 0; index < 6; ++index)
            if (!page_made_at(index)) {
                corvane::ui::run_guarded([this, index] { build_page(index); });
                return;
            }
        idle->deleteLater();
        idle->stop();
    });
    idle->start();
}

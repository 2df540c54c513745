// Builds every control of the window at its value at creation and binds the handlers.
#include "window/TForm_Zov.h"
#include "window/pages/dmflags_page.h"
#include "window/pages/info_page.h"

#include "window/pages/gun_page.h"
#include "window/pages/opengl_page.h"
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
    openglPage = new corvane::ui::OpenGLPage(TabControl);
    soundPage = new corvane::ui::SoundMousePage(TabControl);
    gunPage = new corvane::ui::GunPage(TabControl);
    game_frame = group("game_frame", QString(), TabControl, 8, 24, 441, 409);
    game_frame->setMinimumSize(441, 409);

    // ---- Tab "Game, map, demo" --------------------------------------------------------
    // Three columns: standard maps and game folders, map files, demo files.
    QWidget *p = game_frame;
    const int c1 = 6, c2 = 187, c3 = 321;
    CHECK(map, QStringLiteral("+map"), p, c1 + 2, 6, 60, false);
    label(QStringLiteral("Standard map"), p, c1, 24, 170, 14);
    map_ListBox = named(new TListBox(p), "map_ListBox");
    map_ListBox->setGeometry(c1, 38, 176, 226);
    {
        // The titles are long for the column; a point smaller keeps every one whole.
        QFont small = font();
        small.setPointSizeF(7);
        map_ListBox->setFont(small);
    }
    CHECK(set_game, QStringLiteral("+set game"), p, c1 + 2, 268, 100, false);
    Game_Directory = named(new TDirectoryListBox(p), "Game_Directory");
    Game_Directory->setGeometry(c1, 286, 176, 116);
    label(QStringLiteral("Map"), p, c2, 6, 60, 16);
    map_FileListBox = named(new TFileListBox(QStringLiteral("*.bsp"), p), "map_FileListBox");
    map_FileListBox->setGeometry(c2, 22, 129, 337);
    map2_FileListBox = named(new TFileListBox(QStringLiteral("*.bsp"), p), "map2_FileListBox");
    map2_FileListBox->setGeometry(c2, 214, 129, 145);
    map2_FileListBox->hide();
    Frame_rec_demo = group("Frame_rec_demo", QString(), p, c3, 10, 113, 40);
    demo_rec = named(new TCheckBox(QStringLiteral("record demo"), p), "demo_rec");
    demo_rec->setGeometry(c3 + 6, 2, demo_rec->sizeHint().width(), 16);
    demo_rec->setEnabled(false);
    demo_rec->setAutoFillBackground(true);
    demo_rec_name = named(new TEdit(Frame_rec_demo), "demo_rec_name");
    demo_rec_name->setGeometry(6, 12, 101, 22);
    label(QStringLiteral("Demo"), p, c3, 52, 34, 16);
    CHECK(Timedemo, QStringLiteral("Timedemo"), p, c3 + 35, 52, 80, false);
    demo_FileListBox = named(new TFileListBox(QStringLiteral("*.dm2"), p), "demo_FileListBox");
    demo_FileListBox->setGeometry(c3, 70, 113, 289);
    demo2_FileListBox = named(new TFileListBox(QStringLiteral("*.dm2"), p), "demo2_FileListBox");
    demo2_FileListBox->setGeometry(c3, 214, 113, 145);
    demo2_FileListBox->hide();
    refresh_list = named(new QPushButton(QStringLiteral("Refresh"), p), "refresh_list");
    refresh_list->setGeometry(c2, 362, c3 + 113 - c2, 20);
    Delete_file = named(new QPushButton(QStringLiteral("Delete"), p), "Delete_file");
    Delete_file->setGeometry(c2, 383, c3 + 113 - c2, 20);
    setTextColor(Delete_file, QColor(0xFF, 0x00, 0x00));

    // ---- Tab "dmflags" ----------------------------------------------------------------
    dmflagsPage = new corvane::ui::DmflagsPage(TabControl);

    // ---- Tab "Info" -------------------------------------------------------------------
    infoPage = new corvane::ui::InfoPage(TabControl);
    for (QWidget *page : {static_cast<QWidget *>(openglPage), static_cast<QWidget *>(soundPage),
                          static_cast<QWidget *>(gunPage), static_cast<QWidget *>(game_frame),
                          static_cast<QWidget *>(dmflagsPage), static_cast<QWidget *>(infoPage)})
        TabControl->addPage(page);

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

    ON(map_ListBox, OnClick, map_ListBoxClick);
    ON(map_ListBox, OnDblClick, map_ListBoxDblClick);
    ON(map_FileListBox, OnClick, map_FileListBoxClick);
    ON(map_FileListBox, OnDblClick, map_FileListBoxDblClick);
    ON(map2_FileListBox, OnClick, map2_FileListBoxClick);
    ON(map2_FileListBox, OnDblClick, map2_FileListBoxDblClick);
    ON(demo_FileListBox, OnClick, demo_FileListBoxClick);
    ON(demo_FileListBox, OnDblClick, demo_FileListBoxDblClick);
    ON(demo2_FileListBox, OnClick, demo2_FileListBoxClick);
    ON(demo2_FileListBox, OnDblClick, demo2_FileListBoxDblClick);
    ON(map, OnClick, mapClick);
    ON(set_game, OnClick, set_gameClick);
    ON(Game_Directory, OnChange, Game_DirectoryChange);
    Game_Directory->MoreFolders = [this](const QString &shown) { return player_game_folders(shown); };
    ON(demo_rec, OnClick, demo_recClick);
    ON(demo_rec_name, OnChange, demo_rec_nameChange);
    connect(refresh_list, &QPushButton::clicked, this, [this] { run_guarded([this] { reread_game_folders(); }); });
    connect(Delete_file, &QPushButton::clicked, this, [this] { run_guarded([this] { Delete_fileClick(); }); });

    connect(Timer, &QTimer::timeout, this, [this] { run_guarded([this] { Random_pict(); }); });
    dmflagsPage->skill_death->OnClick = [this] { dmflagsPage->skill_deathClick(); };
    ON(soundPage->sound_8bit, OnMouseUp, sound_8bitMouseUp);
    ON(soundPage->sound_16bit, OnMouseUp, sound_16bitMouseUp);
    ON(soundPage->sound_11kHz, OnMouseUp, sound_11kHzMouseUp);
    ON(soundPage->sound_22kHz, OnMouseUp, sound_22kHzMouseUp);
    ON(soundPage->sound_grunt, OnClick, sound_gruntClick);
#undef ON
    connect(openglPage->resolution->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { run_guarded([this] { resolutionEditingFinished(); }); });
    watch_left_settings();
}

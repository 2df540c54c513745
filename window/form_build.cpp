// Builds every control of the window at its value at creation and binds the handlers.
#include "window/TForm_Zov.h"
#include "window/pages/dmflags_page.h"
#include "window/pages/game_page.h"
#include "window/pages/info_page.h"

#include "window/pages/gun_page.h"
#include "window/pages/opengl_page.h"
#include "window/pages/page_kit.h"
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

using corvane::ui::page_kit::named;
using corvane::ui::page_kit::paintText;
using corvane::ui::page_kit::setTextColor;

double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Contrast ratio from 1 for equal luminance to 21 for black on white, 1.05 / 0.05; the order of a
// and b does not matter.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour that reads on a dark background: black gives way to the desktop's own text
// colour, a hue keeps its hue and turns lighter.
QColor readableOn(const QColor &designed, const QColor &background, const QColor &desktopText)
{
    // Backgrounds of luminance 0.18 and above count as light and keep the designed colour, as does
    // any colour already reaching a ratio of 4.5.
    if (luminance(background) >= 0.18 || contrast(designed, background) >= 4.5)
        return designed;
    // A saturation under 0.05 is grey or black, with no hue worth lightening.
    if (designed.hslSaturationF() < 0.05)
        return desktopText;
    QColor c = designed;
    // Lightness rises in steps of 0.05 until the ratio reaches 4.5 or lightness passes 1; the
    // first pass rebuilds the colour at its own lightness. A hue at lightness 0.3 is tried at 0.3,
    // 0.35, 0.4 and on; if even full lightness falls short, the lightest colour tried is returned.
    for (float l = designed.lightnessF(); l <= 1.0f && contrast(c, background) < 4.5; l += 0.05f)
        c = QColor::fromHslF(designed.hslHueF(), designed.hslSaturationF(), std::min(l, 1.0f));
    return c;
}

// Recolours each descendant widget that has a valid designedTextColor property; others are left
// alone. Background and text colours come from the parent's palette, with the button roles for
// push buttons and the window roles otherwise.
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
    // Installs itself on the window and applies the colours once straight away.
    explicit TextColorKeeper(QWidget *window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        applyTextColors(window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // pending_ folds palette changes arriving together into one pass; the zero-delay timer
        // runs it after the events already queued, by which time the children carry the new
        // palette.
        if (watched == window_ && event->type() == QEvent::PaletteChange && !pending_) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                applyTextColors(window_);
            });
        }
        // Returning false lets the window handle the event as usual.
        return false;
    }

private:
    QWidget *window_;
    bool pending_ = false;
};

// Keeps command_line's caption one point smaller than the window font and the browse button's
// width fitted to its dots, redoing both whenever the window's font changes.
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
        // Only a size above 1 point is shrunk; a font set in pixels reports -1 and keeps its size.
        if (small.pointSizeF() > 1)
            small.setPointSizeF(small.pointSizeF() - 1);
        caption_->setFont(small);
        // The width is the text width of three dots plus 16 pixels, never under 25: dots 12 pixels
        // wide give 28.
        dots_->setFixedWidth(std::max(25, dots_->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16));
    }
    QWidget *window_, *caption_, *dots_;
};

} // namespace

// Only gamePage is made here; setup_pages registers makers for the other five. Below the tab
// control come the Save button and Frame_more with its game row and command row, then the menus.
// The colour keeper is made last.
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
    // ---- Tab "Game, map, demo" --------------------------------------------------------
    gamePage = new corvane::ui::GamePage(TabControl);

    // Every tab but "Game, map, demo" is made when first reached.
    TabControl->addPage();
    TabControl->addPage();
    TabControl->addPage();
    TabControl->addPage(gamePage);
    TabControl->addPage();
    TabControl->addPage();
    setup_pages();
    // The tab control's first paint starts building the other pages, see eventFilter.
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
    run = named(new TCheckBox(QStringLiteral("Run Quake II"), Frame_more), "run");
    run->setChecked(true);
    run->setMinimumSize(94, 22);
    gameRow->addWidget(run);
    gameRow->addSpacing(2);
    path = named(new TEdit(Frame_more), "path");
    path->setMinimumHeight(22);
    gameRow->addWidget(path, 1);
#ifdef _WIN32
    // The default executable name differs by platform; the field starts disabled.
    path->setText(QStringLiteral("quake2.exe"));
#else
    path->setText(QStringLiteral("quake2"));
#endif
    path->setEnabled(false);
    browse = named(new TMouseDownButton(QStringLiteral("..."), Frame_more), "browse");
    browse->setMinimumHeight(23);
    gameRow->addWidget(browse);
    command_line = named(new TCheckBox(QStringLiteral("Add to command line"), Frame_more), "command_line");
    command_line->setMinimumSize(120, 22);
    commandRow->addWidget(command_line);
    command = named(new TEdit(Frame_more), "command");
    command->setMinimumHeight(22);
    commandRow->addWidget(command, 1);
    command->setEnabled(false);
    // The caption is a point smaller than the window's face, as the place left of the command
    // field is narrow; the browse button is as narrow as its three dots allow.
    new StripFaceKeeper(this, command_line, browse);

    // Timeouts every 100 ms call Random_pict, bound in bind_handlers; the timer is not started
    // here.
    Timer = named(new QTimer(this), "Timer");
    Timer->setInterval(100);

    // ---- Menu -------------------------------------------------------------------------
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    // Each menu item gets an object name equal to the name of the member that holds it.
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
    // The four engine items share one QActionGroup, exclusive by default, so ticking one unticks
    // the others; Auto starts ticked and its text is left empty here.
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

    // Made last, so its first pass sees every control built above.
    new TextColorKeeper(this);
}

// Handlers of menu items and buttons run inside run_guarded; ON assigns a lambda to the control's
// own callback member.
void TForm_Zov::bind_handlers()
{
    using corvane::ui::run_guarded;
    // A checkable menu item has turned its check over by the time Qt reports it; the handler
    // turns it over itself, so the check goes back first.
    auto bindAction = [this](QAction *a, void (TForm_Zov::*handler)()) {
        connect(a, &QAction::triggered, this, [this, a, handler] {
            if (a->isCheckable()) {
                // The blocker keeps the flip back from emitting signals of its own.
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
    // Engine items call set_engine_choice straight away, without the check flip that bindAction
    // makes.
    for (const auto &[item, choice] : engineItems)
        connect(item, &QAction::triggered, this,
                [this, choice] { run_guarded([this, choice] { set_engine_choice(choice); }); });
    // The menu names the engine of the path as it is when the menu opens.
    connect(Menu_ComLn, &QMenu::aboutToShow, this,
            [this] { run_guarded([this] { update_engine_display(); }); });
    // Run once now as well, so the menu is right before it first opens.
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
    // Lets the directory list ask for the player's game folders whenever it shows a folder.
    gamePage->Game_Directory->MoreFolders = [this](const QString &shown) { return player_game_folders(shown); };
    ON(gamePage->demo_rec, OnClick, demo_recClick);
    ON(gamePage->demo_rec_name, OnChange, demo_rec_nameChange);
    connect(gamePage->refresh_list, &QPushButton::clicked, this, [this] { run_guarded([this] { reread_game_folders(); }); });
    connect(gamePage->Delete_file, &QPushButton::clicked, this, [this] { run_guarded([this] { Delete_fileClick(); }); });

    connect(Timer, &QTimer::timeout, this, [this] { run_guarded([this] { Random_pict(); }); });
#undef ON
    // Pages made later get the same watch in page_made.
    watch_left_settings(*this);
}

// Registers, for each of the five late pages, a maker and a hook run once the page exists: the
// hook puts it at its tab index, wires its own handlers and ends with page_made. The gun page
// fills its lists only when lists_filled_ is already set.
void TForm_Zov::setup_pages()
{
    using namespace corvane::ui;
    openglPage.setup([this] { return new OpenGLPage(TabControl); },
                     [this](OpenGLPage *p) {
                         TabControl->setPage(0, p);
                         connect(p->resolution->lineEdit(), &QLineEdit::editingFinished, this,
                                 [this] { run_guarded([this] { resolutionEditingFinished(); }); });
                         page_made(p);
                     });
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

// Brings a page made late up to the window's state: pending tab values and, for the info page,
// pending notes are loaded, then combo fields are named, settings watched, colours fitted and the
// engine display refreshed.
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

const corvane::ui::AnyPageSlot *TForm_Zov::page_slot(int index) const
{
    // The game's page is made with the window: no slot.
    const corvane::ui::AnyPageSlot *const pages[] = {&openglPage, &soundPage, &gunPage, nullptr, &dmflagsPage, &infoPage};
    // Indexes outside 0 to 5 also give nullptr.
    return index >= 0 && index < 6 ? pages[index] : nullptr;
}

void TForm_Zov::build_page(int index) const
{
    if (const corvane::ui::AnyPageSlot *slot = page_slot(index))
        slot->make();
}

bool TForm_Zov::page_made_at(int index) const
{
    const corvane::ui::AnyPageSlot *slot = page_slot(index);
    // No slot counts as made, so index 3 and bad indexes never hold up the idle build.
    return !slot || slot->made();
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
        // The flag and the removed filter make this happen on the first paint only.
        idle_building_ = true;
        TabControl->removeEventFilter(this);
        build_pages_when_idle();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Each timeout makes the first page not yet made and returns, so the event loop runs between
// pages; a page already made by a visit to its tab is skipped. Once all six report made, the timer
// is stopped and deleted.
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
        // deleteLater waits for the event loop, so the timer is not destroyed inside its own
        // timeout.
        idle->deleteLater();
        idle->stop();
    });
    idle->start();
}

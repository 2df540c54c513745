#include "window/pages/game_page.h"

#include "window/pages/page_kit.h"
#include "window/settings_binding.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>

namespace corvane::ui {

using page_kit::caption;
using page_kit::named;

// One column of the browser: the base game's list alone, or above the mod's list. The two
// share their border row, so they read as one list with a line across it. The mod's list keeps
// its height of design and takes half of any room the column gains.
class ListPair : public QWidget
{
public:
    ListPair(int alone, int mod, QWidget *parent) : QWidget(parent), alone_(alone), mod_(mod)
    {
        setMinimumHeight(alone);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setLists(QWidget *base, QWidget *mod)
    {
        base_ = base;
        modList_ = mod;
        arrange();
    }
    void setShared(bool shared)
    {
        modList_->setVisible(shared);
        arrange();
    }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(); }

private:
    void arrange()
    {
        const int w = width(), h = height();
        if (modList_->isHidden()) {
            base_->setGeometry(0, 0, w, h);
            return;
        }
        const int mod = std::max(mod_ + (h - alone_) / 2, 1);
        const int base = h - mod + 1;
        base_->setGeometry(0, 0, w, base);
        modList_->setGeometry(0, base - 1, w, mod);
    }
    int alone_, mod_;
    QWidget *base_ = nullptr, *modList_ = nullptr;
};

namespace {

const char *const StandardMaps[] = {
    "q2dm1    \"The Edge\"", "q2dm2    \"Tokay's Towers\"", "q2dm3    \"The Frag Pipe\"",
    "q2dm4    \"Lost Hallways\"", "q2dm5    \"The Pits\"", "q2dm6    \"Lava Tomb\"",
    "q2dm7    \"The Slimy Place\"", "q2dm8    \"WareHouse\"", "match1   \"Reckless Abandon\"",
    "q2ctf1   \"McKinley Revival\"", "q2ctf2   \"Stronghold Opposition\"", "q2ctf3   \"The Smelter\"",
    "q2ctf4   \"Outlands\"", "q2ctf5   \"Capture Showdown\"", "base1    \"Outer Base\"",
    "base2    \"Installation\"", "base3    \"Comm Center\"", "train    \"Lost Station\"",
    "bunk1    \"Ammo Depot\"", "ware1    \"Supply Station\"", "ware2    \"Warehouse\"",
    "jail1    \"Main Gate\"", "jail2    \"Detention Center\"", "jail3    \"Security Complex\"",
    "jail4    \"Torture Chambers\"", "jail5    \"Guard House\"", "security \"Grid Control\"",
    "mintro   \"Mine Entrance\"", "mine1    \"Upper Mines\"", "mine2    \"Bore Hole\"",
    "mine3    \"Drilling Area\"", "mine4    \"Lower Mines\"", "fact1    \"Receiving Center\"",
    "fact2    \"Processing Plant\"", "fact3    \"Sudden Death\"", "power1   \"Power Plant\"",
    "power2   \"The Reactor\"", "cool1    \"Cooling Facility\"", "waste1   \"Toxic Waste Dump\"",
    "waste2   \"Pumping Station 1\"", "waste3   \"Pumping Station 2\"", "biggun   \"Big Gun\"",
    "hangar1  \"Outer Hangar\"", "hangar2  \"Inner Hangar\"", "lab      \"Research Lab\"",
    "command  \"Launch Command\"", "strike   \"Outlands\"", "space    \"Comm Satellite\"",
    "city1    \"Outer Courts\"", "city2    \"Lower Palace\"", "city3    \"Upper Palace\"",
    "boss1    \"Inner Chamber\"", "boss2    \"Final Showdown\"",
};

// The mod's lists at their height of design; the base game's lists alone fill their columns.
constexpr int ModLists = 145, MapsAlone = 337, DemosAlone = 289;

// A check box on a row of its own, two pixels in from its column's edge.
QHBoxLayout *indented(QWidget *box)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addSpacing(2);
    row->addWidget(box);
    row->addStretch(1);
    return row;
}

} // namespace

GamePage::GamePage(QWidget *parent) : QGroupBox(QString(), parent)
{
    setObjectName(QStringLiteral("game_frame"));

    // Left column: the standard maps, then the game folders.
    map = named(new TCheckBox(QStringLiteral("+map"), this), "map");
    map->setMinimumWidth(60);
    QLabel *standard = caption(QStringLiteral("Standard map"), this);
    page_kit::atLeast(standard, 170, 14);
    map_ListBox = named(new TListBox(this), "map_ListBox");
    map_ListBox->setMinimumSize(176, 226);
    set_game = named(new TCheckBox(QStringLiteral("+set game"), this), "set_game");
    set_game->setMinimumWidth(100);
    Game_Directory = named(new TDirectoryListBox(this), "Game_Directory");
    Game_Directory->setMinimumSize(176, 116);
    for (QWidget *list : std::initializer_list<QWidget *>{map_ListBox, Game_Directory})
        list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addLayout(indented(map));
    left->addSpacing(2);
    left->addWidget(standard);
    left->addWidget(map_ListBox, 226);
    left->addSpacing(4);
    left->addLayout(indented(set_game));
    left->addSpacing(2);
    left->addWidget(Game_Directory, 116);
    left->addSpacing(1);

    // Middle column: the map files.
    QLabel *mapCaption = caption(QStringLiteral("Map"), this);
    page_kit::atLeast(mapCaption, 60, 16);
    maps_ = new ListPair(MapsAlone, ModLists, this);
    maps_->setMinimumWidth(120);
    map_FileListBox = named(new TFileListBox(QStringLiteral("*.bsp"), maps_), "map_FileListBox");
    map2_FileListBox = named(new TFileListBox(QStringLiteral("*.bsp"), maps_), "map2_FileListBox");
    map2_FileListBox->hide();
    maps_->setLists(map_FileListBox, map2_FileListBox);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(mapCaption);
    middle->addWidget(maps_, 1);

    // Right column: recording, then the demo files.
    Frame_rec_demo = named(new QGroupBox(QString(), this), "Frame_rec_demo");
    Frame_rec_demo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    demo_rec = named(new TCheckBox(QStringLiteral("record demo"), this), "demo_rec");
    demo_rec->setEnabled(false);
    demo_rec->setAutoFillBackground(true);
    demo_rec_name = named(new TEdit(Frame_rec_demo), "demo_rec_name");
    demo_rec_name->setMinimumSize(101, 22);
    auto *recording = new QVBoxLayout(Frame_rec_demo);
    recording->addWidget(demo_rec_name);
    demoCaption_ = caption(QStringLiteral("Demo"), this);
    Timedemo = named(new TCheckBox(QStringLiteral("Timedemo"), this), "Timedemo");
    demos_ = new ListPair(DemosAlone, ModLists, this);
    demos_->setMinimumWidth(113);
    demo_FileListBox = named(new TFileListBox(QStringLiteral("*.dm2"), demos_), "demo_FileListBox");
    demo2_FileListBox = named(new TFileListBox(QStringLiteral("*.dm2"), demos_), "demo2_FileListBox");
    demo2_FileListBox->hide();
    demos_->setLists(demo_FileListBox, demo2_FileListBox);
    auto *demoRow = new QHBoxLayout;
    demoRow->setSpacing(0);
    // The caption keeps to its width of design where the column leaves room for the box.
    demoRow->addWidget(demoCaption_, 1);
    demoRow->addWidget(Timedemo);
    demoRow->addStretch(1);
    // The column's second one is the page's right margin, which the demo row may reach into
    // as designed.
    auto *right = demoColumn_ = new QGridLayout;
    right->setSpacing(0);
    right->addWidget(Frame_rec_demo, 1, 0);
    right->setRowMinimumHeight(2, 2);
    right->addLayout(demoRow, 3, 0, 1, 2);
    right->setRowMinimumHeight(4, 2);
    right->addWidget(demos_, 5, 0);
    right->setRowStretch(5, 1);
    right->setColumnStretch(0, 1);

    // Under the map and demo columns, the buttons that act on their files.
    refresh_list = named(new QPushButton(QStringLiteral("Refresh"), this), "refresh_list");
    Delete_file = named(new QPushButton(QStringLiteral("Delete"), this), "Delete_file");
    page_kit::setTextColor(Delete_file, QColor(0xFF, 0x00, 0x00));
    auto *files = new QHBoxLayout;
    files->setSpacing(5);
    // The demo column is as wide as its row of captions needs; the map column takes the rest.
    files->addLayout(middle, 1);
    files->addLayout(right, 0);
    auto *filesAndButtons = new QVBoxLayout;
    filesAndButtons->setSpacing(0);
    filesAndButtons->addLayout(files, 1);
    filesAndButtons->addSpacing(3);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(refresh_list);
    buttons->addSpacing(1);
    buttons->addWidget(Delete_file);
    auto *buttonsRow = new QHBoxLayout;
    buttonsRow->setSpacing(0);
    buttonsRow->addLayout(buttons, 1);
    buttonsEnd_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    buttonsRow->addSpacerItem(buttonsEnd_);
    filesAndButtons->addLayout(buttonsRow);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(5);
    columns->addLayout(left, 176);
    columns->addLayout(filesAndButtons, 253);
    // The window at its start size gives the page two pixels more than it needs: they stay
    // below the columns, and the lists take only what the window gains beyond them.
    auto *page = new QVBoxLayout(this);
    page->setSpacing(0);
    page->addLayout(columns, 1);
    page->addSpacerItem(new QSpacerItem(0, 2, QSizePolicy::Minimum, QSizePolicy::Preferred));

    const std::pair<QWidget *, const char *> names[] = {
        {map_ListBox, "Standard map"},
        {Game_Directory, "Game directory"},
        {map_FileListBox, "Map"},
        {map2_FileListBox, "Map of the game directory"},
        {demo_FileListBox, "Demo"},
        {demo2_FileListBox, "Demo of the game directory"},
        {demo_rec_name, "Demo name"},
    };
    for (const auto &[widget, name] : names)
        widget->setAccessibleName(QString::fromLatin1(name));

    Frame_rec_demo->installEventFilter(this);
    fit_to_font();
}

bool GamePage::event(QEvent *event)
{
    const bool done = QGroupBox::event(event);
    // The page's own layout is the last thing its constructor makes.
    if (layout() && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fit_to_font();
    return done;
}

bool GamePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Frame_rec_demo && layout() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place_recorder();
    return QGroupBox::eventFilter(watched, event);
}

void GamePage::fit_to_font()
{
    // A group box keeps its frame's width inside its edges; the margins of design are counted
    // from the edges, so the layouts take the frame's part off them.
    auto inside = [](QGroupBox *box, QMargins design) {
        const QMargins frame = box->contentsMargins();
        box->layout()->setContentsMargins(std::max(0, design.left() - frame.left()),
                                          std::max(0, design.top() - frame.top()),
                                          std::max(0, design.right() - frame.right()),
                                          std::max(0, design.bottom() - frame.bottom()));
    };
    inside(this, QMargins(6, 6, 7, 6));
    inside(Frame_rec_demo, QMargins(6, 12, 6, 6));
    // The right margin lies inside the columns, where the demo row may use it.
    const int end = layout()->contentsMargins().right();
    layout()->setContentsMargins(layout()->contentsMargins() - QMargins(0, 0, end, 0));
    demoColumn_->setColumnMinimumWidth(1, end);
    buttonsEnd_->changeSize(end, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);

    // Check boxes and buttons as high as their text needs, and no lower than designed.
    const int line = fontMetrics().height();
    for (TCheckBox *box : {map, set_game, Timedemo})
        box->setFixedHeight(std::max(16, line + 3));
    for (QPushButton *button : {refresh_list, Delete_file})
        button->setFixedHeight(std::max(20, line + 6));
    demoCaption_->setMinimumWidth(demoCaption_->sizeHint().width());
    demoCaption_->setMaximumWidth(std::max(34, demoCaption_->sizeHint().width()));

    // The standard maps' titles are long for their column: a point smaller keeps them whole.
    QFont small = font();
    if (small.pointSizeF() > 1)
        small.setPointSizeF(small.pointSizeF() - 1);
    map_ListBox->setFont(small);

    place_recorder();
}

void GamePage::place_recorder()
{
    const int height = std::max(16, demo_rec->fontMetrics().height() + 3);
    // The frame comes down far enough for the box to sit centred on its top edge, two pixels
    // below the page's.
    const int top = std::max(0, 2 + height / 2 - (contentsMargins().top() + layout()->contentsMargins().top()));
    if (demoColumn_->rowMinimumHeight(0) != top)
        demoColumn_->setRowMinimumHeight(0, top);
    demo_rec->setGeometry(Frame_rec_demo->x() + 6, Frame_rec_demo->y() - height / 2,
                          demo_rec->sizeHint().width(), height);
}

void GamePage::fill_lists()
{
    map_ListBox->clear();
    for (const char *m : StandardMaps)
        map_ListBox->addItem(QString::fromLatin1(m));
    map_ListBox->setItemIndex(-1);
}

void GamePage::load(const corvane::StoredSettings &s)
{
    // The name comes before the record box, whose handler looks at it.
    apply_stored(*this, s, "set_game");
    set_game->setEnabled(s.boolean("set_game_enabled"));
    apply_stored(*this, s, {"Timedemo", "map", "demo_rec_name", "demo_rec"});
}

void GamePage::show_mod_lists(bool shown)
{
    maps_->setShared(shown);
    demos_->setShared(shown);
}

} // namespace corvane::ui

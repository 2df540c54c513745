/*
 * Builds the server browser window and drives its scans. refreshClick turns the checked sources
 * and the saved lists into a ScanRequest, starts ServerQuery and points ServerTableModel at the
 * query's scan. ServerFilterModel sits between that model and the table to filter and sort it. The
 * query's change signals start a 100 ms single-shot timer. When it fires, showRows updates the
 * rows, the column widths, the selection, the progress and the detail pane. Masters and favourites
 * are read from settingsPath_ once, at construction, and written back after each edit. Nothing is
 * asked until the window is first shown.
 */
#include "window/servers/server_list_window.h"

#include "window/seams.h"
#include "window/servers/server_model.h"
#include "window/servers/server_query.h"

#include "core/servers/report.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QHostInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace corvane::ui {

namespace {

// Sets the object name and the accessible name and hands the widget back, so a widget can be
// created and named in one expression.
template <class T>
T *named(T *widget, const char *name, const QString &accessible)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessible);
    return widget;
}

QStringList toQt(const std::vector<std::string> &list)
{
    QStringList out;
    for (const std::string &s : list)
        out << QString::fromStdString(s);
    return out;
}

// Splits on newlines, trims each line and drops lines left blank; " a:1\n\n b " gives {"a:1",
// "b"}.
std::vector<std::string> fromLines(const QString &text)
{
    std::vector<std::string> out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString entry = line.trimmed();
        if (!entry.isEmpty())
            out.push_back(entry.toStdString());
    }
    return out;
}

// "1 server", "2 servers", "0 servers".
QString counted(std::size_t n, const char *one, const char *many)
{
    // Only exactly 1 takes the singular; 0 and 2 both take the plural.
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

// For an answered master, the text gives the number of servers that master returned. The empty
// string after the switch covers a value outside the four states.
QString stateText(const servers::MasterEntry &m)
{
    switch (m.state) {
    case servers::ReplyState::Waiting:
        return QStringLiteral("asking");
    case servers::ReplyState::Answered:
        return counted(m.servers, "server", "servers");
    case servers::ReplyState::NoReply:
        return QStringLiteral("no answer");
    case servers::ReplyState::Garbage:
        return QStringLiteral("not a server list");
    }
    return {};
}

} // namespace

// lists_ is built from settingsPath_ in the initializer list, which works only because
// settingsPath_ is declared before lists_ in the class.
ServerListWindow::ServerListWindow(QString settingsPath, std::function<void(const JoinRequest &)> join, QWidget *parent)
    : QWidget(parent, Qt::Window), settingsPath_(std::move(settingsPath)), join_(std::move(join)),
      lists_(servers::read_server_lists(settingsPath_.toStdString())), query_(new ServerQuery(this)),
      model_(new ServerTableModel(this)), filter_(new ServerFilterModel(this))
{
    setObjectName(QStringLiteral("ServerListWindow"));
    setWindowTitle(QStringLiteral("Servers"));
    setAccessibleName(QStringLiteral("Servers"));
    // A starting size; fitScreen shrinks it to the screen on the first show.
    resize(900, 560);

    auto *top = new QHBoxLayout;
    useMasters_ = named(new QCheckBox(QStringLiteral("Master &lists"), this), "useMasters", QStringLiteral("Ask the master lists"));
    useFavourites_ = named(new QCheckBox(QStringLiteral("Fa&vourites"), this), "useFavourites", QStringLiteral("Ask the favourite servers"));
    useLocal_ = named(new QCheckBox(QStringLiteral("Local &network"), this), "useLocal", QStringLiteral("Ask the local network"));
    // All three sources start checked. Toggling one only rewrites the destinations line; nothing
    // is asked again until Refresh.
    for (QCheckBox *box : {useMasters_, useFavourites_, useLocal_}) {
        box->setChecked(true);
        top->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &ServerListWindow::showDestinations);
    }
    top->addStretch();
    refresh_ = named(new QPushButton(QStringLiteral("&Refresh"), this), "refresh", QStringLiteral("Refresh the server list"));
    stop_ = named(new QPushButton(QStringLiteral("S&top"), this), "stop", QStringLiteral("Stop asking"));
    masters_ = named(new QPushButton(QStringLiteral("&Masters..."), this), "masters", QStringLiteral("Edit the master lists"));
    addFavourite_ = named(new QPushButton(QStringLiteral("&Add favourite..."), this), "addFavourite", QStringLiteral("Add a favourite server"));
    removeFavourite_ = named(new QPushButton(QStringLiteral("R&emove favourite"), this), "removeFavourite",
                             QStringLiteral("Remove the selected server from the favourites"));
    top->addWidget(refresh_);
    top->addWidget(stop_);

    destinations_ = named(new QLabel(this), "destinations", QStringLiteral("Where the queries go"));
    destinations_->setWordWrap(true);
    // Master names come from the settings file: shown as written.
    destinations_->setTextFormat(Qt::PlainText);
    destinations_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *filters = new QHBoxLayout;
    hideEmpty_ = named(new QCheckBox(QStringLiteral("Hide empt&y"), this), "hideEmpty", QStringLiteral("Hide empty servers"));
    hideFull_ = named(new QCheckBox(QStringLiteral("Hide f&ull"), this), "hideFull", QStringLiteral("Hide full servers"));
    hidePassword_ = named(new QCheckBox(QStringLiteral("Hide &password"), this), "hidePassword",
                          QStringLiteral("Hide servers that need a password"));
    mod_ = named(new QLineEdit(this), "modFilter", QStringLiteral("Show only this mod"));
    mod_->setPlaceholderText(QStringLiteral("Mod"));
    search_ = named(new QLineEdit(this), "search", QStringLiteral("Search host name, map or address"));
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setClearButtonEnabled(true);
    auto *modLabel = new QLabel(QStringLiteral("Mo&d:"), this);
    modLabel->setBuddy(mod_);
    auto *searchLabel = new QLabel(QStringLiteral("&Search:"), this);
    searchLabel->setBuddy(search_);
    for (QWidget *w : std::initializer_list<QWidget *>{hideEmpty_, hideFull_, hidePassword_, modLabel, mod_,
                                                        searchLabel, search_})
        filters->addWidget(w);
    // The filter settings reach the proxy as they change, with no Refresh needed.
    connect(hideEmpty_, &QCheckBox::toggled, filter_, &ServerFilterModel::setHideEmpty);
    connect(hideFull_, &QCheckBox::toggled, filter_, &ServerFilterModel::setHideFull);
    connect(hidePassword_, &QCheckBox::toggled, filter_, &ServerFilterModel::setHidePassword);
    connect(mod_, &QLineEdit::textChanged, filter_, &ServerFilterModel::setMod);
    connect(search_, &QLineEdit::textChanged, filter_, &ServerFilterModel::setText);

    filter_->setSourceModel(model_);
    view_ = named(new QTableView(this), "servers", QStringLiteral("Servers"));
    view_->setModel(filter_);
    view_->setSortingEnabled(true);
    // The first sort is by ping. ServerFilterModel::lessThan still keeps answered servers above
    // the rest.
    view_->sortByColumn(ServerTableModel::Ping, Qt::AscendingOrder);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    // Tab leaves the table for the next control; the arrows move from row to row.
    view_->setTabKeyNavigation(false);
    view_->horizontalHeader()->setStretchLastSection(true);
    // The window filters key presses on these two widgets: Enter on the table joins, and Down in
    // the search field moves into the table (see eventFilter).
    view_->installEventFilter(this);
    search_->installEventFilter(this);
    connect(view_, &QTableView::doubleClicked, this, &ServerListWindow::joinClick);
    // selectionModel() belongs to the model set above, so this connection has to come after
    // setModel.
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ServerListWindow::showDetails);

    info_ = named(new QPlainTextEdit(this), "serverInfo", QStringLiteral("Server information"));
    info_->setReadOnly(true);
    // Three columns, matching the three cells that showDetails writes for each player.
    players_ = named(new QTableWidget(0, 3, this), "players", QStringLiteral("Players"));
    players_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Frags"), QStringLiteral("Ping")});
    players_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    players_->verticalHeader()->hide();
    auto *details = new QSplitter(Qt::Vertical, this);
    details->addWidget(info_);
    details->addWidget(players_);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(view_);
    split->addWidget(details);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto *bottom = new QHBoxLayout;
    progress_ = named(new QProgressBar(this), "progress", QStringLiteral("Servers asked"));
    progress_->setRange(0, 0);
    progress_->setValue(0);
    progress_->setFormat(QStringLiteral("%v of %m"));
    status_ = named(new QLabel(this), "status", QStringLiteral("Status"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    join_button_ = named(new QPushButton(QStringLiteral("&Join"), this), "join", QStringLiteral("Join the selected server"));
    bottom->addWidget(progress_);
    bottom->addWidget(status_, 1);
    // The lists' buttons sit here rather than at the top, so that the window fits a small screen.
    for (QPushButton *b : {masters_, addFavourite_, removeFavourite_, join_button_})
        bottom->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(destinations_);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    connect(refresh_, &QPushButton::clicked, this, &ServerListWindow::refreshClick);
    connect(stop_, &QPushButton::clicked, this, &ServerListWindow::stopClick);
    connect(join_button_, &QPushButton::clicked, this, &ServerListWindow::joinClick);
    connect(addFavourite_, &QPushButton::clicked, this, &ServerListWindow::addFavouriteClick);
    connect(removeFavourite_, &QPushButton::clicked, this, &ServerListWindow::removeFavouriteClick);
    connect(masters_, &QPushButton::clicked, this, &ServerListWindow::mastersClick);
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    // The timer is started only when it is idle, not restarted. A burst of replies is therefore
    // drawn 100 ms after its first signal, and a steady stream cannot hold the redraw off forever.
    repaint_ = new QTimer(this);
    repaint_->setSingleShot(true);
    repaint_->setInterval(100);
    connect(repaint_, &QTimer::timeout, this, &ServerListWindow::showRows);
    connect(query_, &ServerQuery::serversChanged, this, [this] {
        if (!repaint_->isActive())
            repaint_->start();
    });
    connect(query_, &ServerQuery::mastersChanged, this, [this] {
        if (!repaint_->isActive())
            repaint_->start();
    });
    // The end of a scan skips the timer so the final state shows at once; showRows stops any timer
    // still pending.
    connect(query_, &ServerQuery::finished, this, &ServerListWindow::showRows);
    // Fills the destinations line and the status before anything is asked, so the window says
    // where queries would go.
    showDestinations();
    showProgress();
}

ServerListWindow::~ServerListWindow() = default;

void ServerListWindow::showRows()
{
    // Stops a pending timeout so the same changes are not drawn a second time.
    repaint_->stop();
    // Counted before the refresh, so the move from no visible rows to some can be seen.
    const bool first = filter_->rowCount() == 0;
    model_->refresh();
    // The columns fit what they show: when the first rows come and when the scan ends.
    if ((first && filter_->rowCount() > 0) || !query_->running())
        fitColumns();
    // Picks the first visible row when nothing is current, so the detail pane and Join have a
    // server to act on.
    if (!view_->currentIndex().isValid() && filter_->rowCount() > 0)
        view_->setCurrentIndex(filter_->index(0, ServerTableModel::Address));
    showProgress();
    showDetails();
}

// Sizes every column to its contents, then caps the host name column at 40 widths of 'x'. If 'x'
// is 7 px wide, a host column of 500 px becomes 280 px.
void ServerListWindow::fitColumns()
{
    view_->resizeColumnsToContents();
    // A host name may be a line long; its tooltip shows it whole.
    const int hostWidth = view_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40;
    if (view_->columnWidth(ServerTableModel::Host) > hostWidth)
        view_->setColumnWidth(ServerTableModel::Host, hostWidth);
    // Resizing can leave the table scrolled sideways, so it goes back to the first column.
    view_->horizontalScrollBar()->setValue(0);
}

void ServerListWindow::markFavourites()
{
    // Favourites given as names are marked once their names are looked up.
    const int generation = ++favouriteLookups_;
    std::set<servers::Endpoint> marked;
    for (const std::string &f : lists_.favourites) {
        // ServerPort is given as the port to use when an entry names none. Entries that do not
        // parse at all are left unmarked.
        const auto address = servers::parse_address(f, servers::ServerPort);
        if (!address)
            continue;
        // A numeric address is marked at once. Anything else is treated as a name and looked up
        // below.
        if (const auto e = servers::parse_endpoint(address->host, address->port)) {
            marked.insert(*e);
            continue;
        }
        const quint16 port = address->port;
        // Passing this as the context means Qt does not call the lambda after the window is gone.
        QHostInfo::lookupHost(QString::fromStdString(address->host), this, [this, generation, port](const QHostInfo &info) {
            if (generation != favouriteLookups_)
                return;
            // Starts from the set the model holds when the answer arrives, so the names resolved
            // so far are kept.
            std::set<servers::Endpoint> more = model_->favourites();
            for (const QHostAddress &a : info.addresses()) {
                bool ok = false;
                // Only IPv4 addresses are kept, each with the port written in the favourite.
                const quint32 ip = a.toIPv4Address(&ok);
                if (ok)
                    more.insert({ip, port});
            }
            model_->setFavourites(std::move(more));
        });
    }
    model_->setFavourites(std::move(marked));
}

// Focus moves to the search field on every show. Fitting to the screen and the first scan happen
// only on the first show; later shows keep the rows already found.
void ServerListWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keyboard starts at the search field.
    search_->setFocus(Qt::OtherFocusReason);
    // The first opening asks; nothing is sent before.
    if (!opened_) {
        opened_ = true;
        fitScreen();
        refreshClick();
    }
}

// Frame margins are measured when the window already has a frame (its frame geometry differs from
// its size). Before that, 8, 32, 8, 8 is assumed.
void ServerListWindow::fitScreen()
{
    const QScreen *on = parentWidget() ? parentWidget()->screen() : screen();
    if (!on)
        return;
    // The size it likes, within the screen's free area less room for the frame, centred over
    // the main window and moved wholly onto the screen.
    const QRect area = on->availableGeometry();
    const QMargins frame = frameGeometry().size() != size()
                               ? QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                                          frameGeometry().right() - geometry().right(),
                                          frameGeometry().bottom() - geometry().bottom())
                               : QMargins(8, 32, 8, 8);
    const QSize room = area.size().shrunkBy(frame);
    resize(QSize(900, 560).boundedTo(room));
    QRect placed(QPoint(), size().grownBy(frame));
    placed.moveCenter(parentWidget() ? parentWidget()->frameGeometry().center() : area.center());
    // The upper bound is the last left edge that keeps the whole frame on screen. With an area
    // from 0 to 1919 and a frame 916 wide, that is 1919 − 916 + 1 = 1004, so a centred left edge
    // of 1500 becomes 1004. std::max keeps the bound at or above area.left() when the window is
    // wider than the area, since std::clamp needs lo ≤ hi.
    placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width() + 1)));
    placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - placed.height() + 1)));
    move(placed.topLeft());
}

bool ServerListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter and Return are consumed here, so the table does not also act on them.
        if (watched == view_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            joinClick();
            return true;
        }
        // Down from the search field goes on to the rows found.
        if (watched == search_ && key == Qt::Key_Down && filter_->rowCount() > 0) {
            view_->setFocus(Qt::TabFocusReason);
            if (!view_->currentIndex().isValid())
                view_->setCurrentIndex(filter_->index(0, ServerTableModel::Address));
            return true;
        }
    }
    // Every other key and event goes on to normal handling.
    return QWidget::eventFilter(watched, event);
}

void ServerListWindow::refreshClick()
{
    // An unchecked source leaves its part of the request empty; the local network is a flag.
    ScanRequest request;
    if (useMasters_->isChecked())
        request.masters = toQt(lists_.masters);
    if (useFavourites_->isChecked())
        request.servers = toQt(lists_.favourites);
    request.localNetwork = useLocal_->isChecked();
    // The favourite marks are rebuilt on each refresh, which also looks the names up again.
    markFavourites();
    // The model is emptied before start and pointed at the scan after it, so no view reads the
    // scan while start sets it up.
    model_->reset(nullptr);
    query_->start(request);
    model_->reset(&query_->scan());
    // Clears the detail pane and resets the progress for the new, still empty scan.
    showDetails();
    showProgress();
}

void ServerListWindow::stopClick()
{
    query_->stop();
    // Draws the rows at once rather than waiting for the timer; showRows also re-enables nothing
    // but updates Stop through showProgress.
    showRows();
}

// Maps the view's current row through the proxy to the model's row; −1 when nothing is current,
// for which entry() returns null.
int ServerListWindow::selectedRow() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? filter_->mapToSource(current).row() : -1;
}

void ServerListWindow::joinClick()
{
    const servers::ServerEntry *e = model_->entry(selectedRow());
    if (!e)
        return;
    JoinRequest request;
    request.address = QString::fromStdString(servers::endpoint_text(e->endpoint));
    request.host = QString::fromStdString(e->summary.host);
    request.mod = QString::fromStdString(e->summary.mod);
    request.needsPassword = e->summary.needs_password;
    // Its questions (a missing mod, a password) and boxes come over this window.
    const seams::DialogOwner owner(this);
    // The join callback may be empty, in which case Join builds the request and does nothing with
    // it.
    if (join_)
        join_(request);
}

void ServerListWindow::addFavouriteClick()
{
    QString proposed;
    // Offers the selected server's address as the starting text, so the selected row can be added
    // with one confirmation.
    if (const servers::ServerEntry *e = model_->entry(selectedRow()))
        proposed = QString::fromStdString(servers::endpoint_text(e->endpoint));
    const seams::DialogOwner owner(this);
    const auto text = seams::askText({seams::TextKind::Line, QStringLiteral("Add favourite"),
                                      QStringLiteral("Server address (host or host:port):"), proposed});
    // Cancel and blank input both leave the list unchanged.
    if (!text || text->trimmed().isEmpty())
        return;
    if (const auto problem = servers::address_problem(text->trimmed().toStdString())) {
        // address_problem's text is shown in the status line, and nothing is added.
        status_->setText(QStringLiteral("Not a server address: %1").arg(QString::fromStdString(*problem)));
        return;
    }
    lists_.favourites.push_back(text->trimmed().toStdString());
    saveLists();
    markFavourites();
    showDestinations();
}

void ServerListWindow::removeFavouriteClick()
{
    const servers::ServerEntry *e = model_->entry(selectedRow());
    if (!e)
        return;
    const std::string address = servers::endpoint_text(e->endpoint);
    // Removes entries written exactly as the server's address, and entries whose parsed host:port
    // matches it. For example, an entry with no port matches once ServerPort is filled in.
    std::erase_if(lists_.favourites, [&](const std::string &f) {
        const auto a = servers::parse_address(f, servers::ServerPort);
        return f == address || (a && a->host + ':' + std::to_string(a->port) == address);
    });
    saveLists();
    markFavourites();
    showDestinations();
}

void ServerListWindow::mastersClick()
{
    const seams::DialogOwner owner(this);
    const auto text = seams::askText({seams::TextKind::Lines, QStringLiteral("Master lists"),
                                      QStringLiteral("One master a line: host:port (UDP) or an http:// address:"),
                                      toQt(lists_.masters).join(QLatin1Char('\n'))});
    if (!text)
        return;
    // The dialog edits the whole list as text, one master a line. The result replaces
    // lists_.masters, without blank lines. Cancel keeps the old list. The new masters are asked
    // only on the next Refresh.
    lists_.masters = fromLines(*text);
    saveLists();
    showDestinations();
}

void ServerListWindow::saveLists()
{
    // A write that fails is reported in the status line. lists_ in memory keeps the edit, so the
    // session goes on with it.
    try {
        servers::write_server_lists(settingsPath_.toStdString(), lists_);
    } catch (const std::runtime_error &e) {
        status_->setText(QString::fromLocal8Bit(e.what()));
    }
}

void ServerListWindow::showDestinations()
{
    QStringList where;
    if (useMasters_->isChecked())
        for (const std::string &m : lists_.masters)
            where << QString::fromStdString(m);
    if (useFavourites_->isChecked() && !lists_.favourites.empty())
        where << counted(lists_.favourites.size(), "favourite server", "favourite servers");
    if (useLocal_->isChecked())
        where << QStringLiteral("the local network (broadcast on every network and to every address, ports %1-%2)").arg(servers::FirstLanPort).arg(servers::LastLanPort);
    // For example: "Queries go to: m1, 3 favourite servers, and to every server listed." With no
    // source checked, it says "nowhere".
    destinations_->setText(QStringLiteral("Queries go to: %1, and to every server listed.")
                               .arg(where.isEmpty() ? QStringLiteral("nowhere") : where.join(QStringLiteral(", "))));
}

void ServerListWindow::showProgress()
{
    const servers::ServerScan &scan = query_->scan();
    const int total = static_cast<int>(scan.servers().size());
    // A range of 0 to 0 would turn the bar into a busy indicator. An empty scan therefore gets a
    // range of 0 to 1 with the value 0, which draws an empty bar.
    progress_->setRange(0, std::max(total, 1));
    progress_->setValue(total == 0 ? 0 : static_cast<int>(scan.settled()));
    // The bar's own "%v of %m" would say "0 of 1" when there is nothing to ask.
    progress_->setFormat(QStringLiteral("%1 of %2").arg(scan.settled()).arg(total));
    QStringList parts, masterNames;
    // Master names that could not be found are reported as "not found" rather than by their reply
    // state. Unresolved names that are not in the scan's master list are appended after the loop.
    for (const servers::MasterEntry &m : scan.masters()) {
        const QString name = QString::fromStdString(m.name);
        masterNames << name;
        // A master whose name was not found is said once, as not found.
        parts << QStringLiteral("%1: %2").arg(name, query_->unresolved().contains(name) ? QStringLiteral("not found")
                                                                                        : stateText(m));
    }
    for (const QString &name : query_->unresolved())
        if (!masterNames.contains(name))
            parts << QStringLiteral("%1: not found").arg(name);
    // A broadcast failure is reported only when its text is non-empty.
    if (const QString failure = query_->broadcastFailure(); !failure.isEmpty())
        parts << QStringLiteral("local network: no broadcast could be sent (%1)").arg(failure);
    int answered = 0;
    // Counts the answered servers; each server adds 1 or 0.
    for (const servers::ServerEntry &e : scan.servers())
        answered += e.state == servers::ReplyState::Answered;
    parts << QStringLiteral("%1 of %2 answered%3")
                 .arg(answered)
                 .arg(counted(static_cast<std::size_t>(total), "server", "servers"))
                 .arg(query_->running() ? QStringLiteral(", asking") : QString());
    status_->setText(parts.join(QStringLiteral("; ")));
    // Stop is enabled only while a query is running.
    stop_->setEnabled(query_->running());
}

void ServerListWindow::showDetails()
{
    const servers::ServerEntry *e = model_->entry(selectedRow());
    QString text;
    if (e) {
        text = QString::fromStdString(servers::endpoint_text(e->endpoint)) + QLatin1Char('\n');
        for (const auto &[key, value] : e->status.info)
            text += QString::fromStdString(key) + QStringLiteral(": ") + QString::fromStdString(value) + QLatin1Char('\n');
    }
    // The text is replaced only when it differs, so redraws every 100 ms do not reset the pane's
    // scroll position or selection.
    if (info_->toPlainText() != text)
        info_->setPlainText(text);
    const int count = e ? static_cast<int>(e->status.players.size()) : 0;
    // setRowCount drops the rows beyond the new count. Existing items are reused and only new
    // cells get a new item.
    players_->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const servers::Player &p = e->status.players[static_cast<std::size_t>(i)];
        const QString cells[] = {QString::fromStdString(p.name), QString::number(p.frags), QString::number(p.ping)};
        for (int c = 0; c < 3; ++c) {
            auto *item = players_->item(i, c);
            if (!item)
                players_->setItem(i, c, item = new QTableWidgetItem);
            item->setText(cells[c]);
        }
    }
}

} // namespace corvane::ui

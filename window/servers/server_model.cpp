/*
 * Presents a server scan to Qt views, and filters and sorts it. ServerTableModel holds a pointer
 * to a ServerScan it does not own, plus rows_, the number of rows the views have been told about.
 * refresh reports changed and added rows up to the scan's current size. ServerFilterModel reads
 * entries back through entry() to filter on reply state, players, mod and text. It sorts on
 * SortRole values and keeps answered servers above the rest.
 */
#include "window/servers/server_model.h"
#include "window/local_text.h"

#include "core/servers/report.h"

namespace corvane::ui {

namespace {

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

} // namespace

ServerTableModel::ServerTableModel(QObject *parent) : QAbstractTableModel(parent) {}

// A null scan empties the model. Otherwise the row count is taken from the scan at this moment.
void ServerTableModel::reset(const servers::ServerScan *scan)
{
    beginResetModel();
    scan_ = scan;
    rows_ = scan ? static_cast<int>(scan->servers().size()) : 0;
    endResetModel();
}

// Replies update rows in place, so every known row is reported changed. Rows past rows_ are then
// inserted at the end; with rows_ 10 and 14 servers, rows 10 to 13 are inserted.
void ServerTableModel::refresh()
{
    if (!scan_)
        return;
    const int now = static_cast<int>(scan_->servers().size());
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
    if (now > rows_) {
        beginInsertRows({}, rows_, now - 1);
        rows_ = now;
        endInsertRows();
    }
}

const servers::ServerEntry *ServerTableModel::entry(int row) const
{
    // Bounded by rows_ rather than the scan's size, so a row the views have not been told about is
    // never handed out.
    if (!scan_ || row < 0 || row >= rows_)
        return nullptr;
    return &scan_->servers()[static_cast<std::size_t>(row)];
}

void ServerTableModel::setFavourites(std::set<servers::Endpoint> favourites)
{
    // An unchanged set sends no signal. A changed set touches only the Favourite column.
    if (favourites == favourites_)
        return;
    favourites_ = std::move(favourites);
    if (rows_ > 0)
        emit dataChanged(index(0, Favourite), index(rows_ - 1, Favourite));
}

int ServerTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int ServerTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ServerTableModel::data(const QModelIndex &index, int role) const
{
    const servers::ServerEntry *e = entry(index.row());
    if (!e)
        return {};
    const auto &s = e->summary;
    const bool answered = e->state == servers::ReplyState::Answered;
    const int column = index.column();
    // The Favourite column shows a star, sorts as 1 or 0 and names itself in its tooltip.
    if (column == Favourite) {
        const bool favourite = favourites_.count(e->endpoint) > 0;
        if (role == Qt::DisplayRole)
            return favourite ? QStringLiteral("\u2605") : QString();
        if (role == SortRole)
            return favourite ? 1 : 0;
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return favourite ? QStringLiteral("Favourite") : QString();
        return role == Qt::TextAlignmentRole ? QVariant(Qt::AlignCenter) : QVariant();
    }
    // The whole host name, which the column may cut: as its characters, never as markup.
    if (role == Qt::ToolTipRole && column == Host && answered)
        return plainToolTip(text(s.host));
    // Past the tooltip, only the display, sort and alignment roles are served.
    if (role != Qt::DisplayRole && role != SortRole && role != Qt::TextAlignmentRole)
        return {};
    if (role == Qt::TextAlignmentRole)
        return (column == Players || column == Ping) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (column == Address) {
        if (role == SortRole) // by number, not as text
            return (qulonglong(e->endpoint.ip) << 16) | e->endpoint.port;
        return text(servers::endpoint_text(e->endpoint));
    }
    // A server with no answer shows only its address and, in the Host column, whether it is still
    // being asked.
    if (!answered) {
        if (column == Host)
            return e->state == servers::ReplyState::Waiting ? QStringLiteral("(asking)") : QStringLiteral("(no reply)");
        return {};
    }
    switch (column) {
    case Host:
        return text(s.host);
    case Map:
        return text(s.map);
    case Players:
        if (role == SortRole)
            return s.players;
        return QStringLiteral("%1/%2").arg(s.players).arg(s.max_players);
    case Ping:
        // The ping number serves both display and sorting.
        return e->ping_ms;
    case Mod:
        return text(s.mod);
    case Password:
        if (role == SortRole)
            return s.needs_password ? 1 : 0;
        return s.needs_password ? QStringLiteral("yes") : QString();
    case Version:
        return text(s.version);
    default:
        return {};
    }
}

QVariant ServerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (section == Favourite && (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole))
        return QStringLiteral("Favourite");
    if (role != Qt::DisplayRole)
        return {};
    // The titles are indexed by section, so their order follows the column numbers.
    static const char *const Titles[] = {"\u2605", "Address", "Ping", "Players", "Map", "Mod", "Password", "Version", "Host name"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(Titles[section]) : QVariant();
}

ServerFilterModel::ServerFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Sorting uses the model's SortRole values. The dynamic sort places new and updated rows
    // without a manual re-sort.
    setSortRole(ServerTableModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
}

void ServerFilterModel::setHideEmpty(bool on)
{
    hideEmpty_ = on;
    // Each setter re-runs the filter over every row at once.
    invalidateFilter();
}

void ServerFilterModel::setHideFull(bool on)
{
    hideFull_ = on;
    invalidateFilter();
}

void ServerFilterModel::setHidePassword(bool on)
{
    hidePassword_ = on;
    invalidateFilter();
}

void ServerFilterModel::setMod(const QString &text)
{
    mod_ = text.trimmed();
    invalidateFilter();
}

void ServerFilterModel::setText(const QString &text)
{
    text_ = text.trimmed();
    invalidateFilter();
}

bool ServerFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const auto *model = static_cast<const ServerTableModel *>(sourceModel());
    const servers::ServerEntry *e = model->entry(sourceRow);
    if (!e)
        return false;
    const auto &s = e->summary;
    const bool answered = e->state == servers::ReplyState::Answered;
    // Any filter on answered fields hides servers without an answer, since their fields hold
    // nothing to test. The text search alone still keeps them, because it also matches the
    // address.
    if (!answered && (hideEmpty_ || hideFull_ || hidePassword_ || !mod_.isEmpty()))
        return false;
    if (hideEmpty_ && s.players == 0)
        return false;
    // A server reporting 0 maximum players is never counted as full.
    if (hideFull_ && s.max_players > 0 && s.players >= s.max_players)
        return false;
    if (hidePassword_ && s.needs_password)
        return false;
    if (!mod_.isEmpty() && !QString::fromStdString(servers::shown_mod(s)).contains(mod_, Qt::CaseInsensitive))
        return false;
    if (!text_.isEmpty()) {
        const QString haystack = QString::fromStdString(servers::endpoint_text(e->endpoint) + ' ' + s.host + ' ' + s.map);
        if (!haystack.contains(text_, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool ServerFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = static_cast<const ServerTableModel *>(sourceModel());
    const servers::ServerEntry *a = model->entry(left.row());
    const servers::ServerEntry *b = model->entry(right.row());
    const bool aAnswered = a && a->state == servers::ReplyState::Answered;
    const bool bAnswered = b && b->state == servers::ReplyState::Answered;
    // This keeps unanswered servers at the bottom in both sort directions.
    if (aAnswered != bAnswered) // a descending sort reads "less" the other way round
        return sortOrder() == Qt::AscendingOrder ? aAnswered : bAnswered;
    // Unanswered rows have empty data columns, so they are ordered by endpoint in the sort's
    // direction.
    if (!aAnswered && a && b && left.column() != ServerTableModel::Address && left.column() != ServerTableModel::Favourite)
        return sortOrder() == Qt::AscendingOrder ? a->endpoint < b->endpoint : b->endpoint < a->endpoint;
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace corvane::ui

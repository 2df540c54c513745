#include "window/servers/server_model.h"

namespace corvane::ui {

namespace {

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

} // namespace

ServerTableModel::ServerTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void ServerTableModel::reset(const servers::ServerScan *scan)
{
    beginResetModel();
    scan_ = scan;
    rows_ = scan ? static_cast<int>(scan->servers().size()) : 0;
    endResetModel();
}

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
    if (!scan_ || row < 0 || row >= rows_)
        return nullptr;
    return &scan_->servers()[static_cast<std::size_t>(row)];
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
    if (!e || (role != Qt::DisplayRole && role != SortRole && role != Qt::TextAlignmentRole))
        return {};
    const auto &s = e->summary;
    const bool answered = e->state == servers::ReplyState::Answered;
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return (column == Players || column == Ping) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (column == Address)
        return text(servers::endpoint_text(e->endpoint));
    if (!answered) {
        if (column == Host)
            return e->state == servers::ReplyState::Waiting ? QStringLiteral("(asking)") : QStringLiteral("(no reply)");
        // Servers that did not answer sort after every one that did.
        if (role == SortRole && (column == Ping || column == Players))
            return column == Ping ? 100000 : -1;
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
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const Titles[] = {"Address", "Host name", "Map", "Players", "Ping", "Mod", "Password", "Version"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(Titles[section]) : QVariant();
}

ServerFilterModel::ServerFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(ServerTableModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
}

void ServerFilterModel::setHideEmpty(bool on)
{
    hideEmpty_ = on;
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
    if (answered) {
        if (hideEmpty_ && s.players == 0)
            return false;
        if (hideFull_ && s.max_players > 0 && s.players >= s.max_players)
            return false;
        if (hidePassword_ && s.needs_password)
            return false;
    }
    if (!mod_.isEmpty() && !QString::fromStdString(s.mod).contains(mod_, Qt::CaseInsensitive))
        return false;
    if (!text_.isEmpty()) {
        const QString haystack = QString::fromStdString(servers::endpoint_text(e->endpoint) + ' ' + s.host + ' ' + s.map);
        if (!haystack.contains(text_, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

} // namespace corvane::ui

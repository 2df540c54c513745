// The server list's rows (one per server the scan knows) and the filter the player sets on them.
#pragma once

#include "core/servers/scan.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <set>

namespace corvane::ui {

class ServerTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Favourite, Address, Ping, Players, Map, Mod, Password, Version, Host, ColumnCount };
    // What sorting and the filter read: numbers as numbers.
    static constexpr int SortRole = Qt::UserRole;

    explicit ServerTableModel(QObject *parent = nullptr);

    // Shows `scan`'s servers; reset() when it is another scan than before, refresh() when the
    // same one has grown or changed.
    void reset(const servers::ServerScan *scan);
    void refresh();
    const servers::ServerEntry *entry(int row) const;
    // The servers marked as the player's favourites.
    void setFavourites(std::set<servers::Endpoint> favourites);
    const std::set<servers::Endpoint> &favourites() const { return favourites_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const servers::ServerScan *scan_ = nullptr;
    int rows_ = 0;
    std::set<servers::Endpoint> favourites_;
};

class ServerFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ServerFilterModel(QObject *parent = nullptr);

    void setHideEmpty(bool on);
    void setHideFull(bool on);
    void setHidePassword(bool on);
    // Only servers whose game folder holds this text; empty for all.
    void setMod(const QString &text);
    // Only servers whose address, host name or map holds this text; empty for all.
    void setText(const QString &text);

protected:
    // A server that has not answered is hidden by every filter: nothing is known of it.
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    // Servers that have not answered come last, whichever the column and the order.
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool hideEmpty_ = false, hideFull_ = false, hidePassword_ = false;
    QString mod_, text_;
};

} // namespace corvane::ui

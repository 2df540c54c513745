// The server list's rows (one per server the scan knows) and the filter the player sets on them.
#pragma once

#include "core/servers/scan.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace corvane::ui {

class ServerTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Address, Host, Map, Players, Ping, Mod, Password, Version, ColumnCount };
    // What sorting and the filter read: numbers as numbers.
    static constexpr int SortRole = Qt::UserRole;

    explicit ServerTableModel(QObject *parent = nullptr);

    // Shows `scan`'s servers; reset() when it is another scan than before, refresh() when the
    // same one has grown or changed.
    void reset(const servers::ServerScan *scan);
    void refresh();
    const servers::ServerEntry *entry(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const servers::ServerScan *scan_ = nullptr;
    int rows_ = 0;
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
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool hideEmpty_ = false, hideFull_ = false, hidePassword_ = false;
    QString mod_, text_;
};

} // namespace corvane::ui

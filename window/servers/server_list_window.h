// The server list: servers from the master lists, the favourites and the local network, with
// their details, filters and Join. It sends nothing until it is opened, and says where its
// queries go.
#pragma once

#include "core/servers/lists.h"

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;

namespace corvane::ui {

class ServerFilterModel;
class ServerQuery;
class ServerTableModel;

// What Join hands to the launch.
struct JoinRequest
{
    QString address; // "a.b.c.d:port"
    QString host;    // the server's name, for what is said to the player
    QString mod;     // the game folder the server runs; empty for baseq2
    bool needsPassword = false;
};

class ServerListWindow : public QWidget
{
    Q_OBJECT
public:
    // `settingsPath` holds the masters and favourites; `join` launches the game.
    ServerListWindow(QString settingsPath, std::function<void(const JoinRequest &)> join, QWidget *parent = nullptr);
    ~ServerListWindow() override;

    // Asks every source checked again.
    void refreshClick();
    void stopClick();
    void joinClick();
    void addFavouriteClick();
    void removeFavouriteClick();
    void mastersClick();

    ServerQuery *query() const { return query_; }
    const servers::ServerLists &lists() const { return lists_; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitScreen();
    void fitColumns();
    void markFavourites();
    void showDetails();
    void showProgress();
    void showDestinations();
    void saveLists();
    int selectedRow() const;

    QString settingsPath_;
    std::function<void(const JoinRequest &)> join_;
    servers::ServerLists lists_;
    ServerQuery *query_;
    ServerTableModel *model_;
    ServerFilterModel *filter_;
    bool opened_ = false;
    int favouriteLookups_ = 0;
    // Replies come by the hundred a second: the rows are shown anew at most this often.
    QTimer *repaint_;
    void showRows();

    QCheckBox *useMasters_, *useFavourites_, *useLocal_;
    QCheckBox *hideEmpty_, *hideFull_, *hidePassword_;
    QLineEdit *mod_, *search_;
    QLabel *destinations_, *status_;
    QTableView *view_;
    QPlainTextEdit *info_;
    QTableWidget *players_;
    QProgressBar *progress_;
    QPushButton *refresh_, *stop_, *join_button_, *addFavourite_, *removeFavourite_, *masters_;
};

} // namespace corvane::ui

// The lists of the "Game, map, demo" tab: the list of fixed items (the standard maps), the file
// list (one folder's files matching a mask) and the directory list (the path from the root
// down, then the folder's sub-folders). None moves the process's current directory.
#pragma once

#include "core/engines/engine.h"
#include "window/widgets/controls.h"
#include "window/widgets/picklist.h"

#include <QIcon>
#include <QListView>
#include <QListWidget>

#include <memory>

namespace corvane {
struct ListRead;
struct ListRequest;
}

namespace corvane::ui {
class FileNameModel;
}

namespace corvane::ui {

// List box of fixed items: the selected row, -1 for none; selecting from code raises nothing.
class TListBox : public TPickList<QListWidget>
{
    Q_OBJECT
public:
    explicit TListBox(QWidget *parent);
    int itemIndex() const;
    void setItemIndex(int index);
};

class TFileListBox : public TPickList<QListView>
{
    Q_OBJECT
public:
    TFileListBox(const QString &mask, QWidget *parent);

    QString mask() const { return mask_; }
    QString directory() const { return directory_; }
    // Pointing the list at the folder it shows, or at an empty path, does nothing; another
    // folder is read anew and the selected row cleared (a special demo value names no row and
    // stays: the window's refresh decides whether it outlives the re-read). A folder that
    // cannot be entered throws std::runtime_error and leaves the list as it was.
    void setDirectory(const QString &dir);
    // Reads `dir` anew even when the list shows it already: files added or removed since show,
    // and the selected row is cleared as by setDirectory. Throws like setDirectory.
    void readDirectory(const QString &dir);
    // Shows the folder `other` (a list of the same mask) has just read, as setDirectory on that
    // folder would, without reading it a second time.
    void showListOf(const TFileListBox &other);
    // Folders the game reads ahead of the list's folder (the player's own): the next read lists
    // their files too, each name once, from the folder the game would load it from.
    void setFoldersAhead(const QStringList &folders) { ahead_ = folders; }
    QStringList foldersAhead() const { return ahead_; }
    // A map list also shows the maps inside the archives this engine loads from the game
    // folder above each of its folders, from the next read on; each row shows the level's
    // title beside its name, and a demo row tells what the demo holds in its tooltip. Both are
    // read off the window's thread when a row is first shown (the row shows its name alone
    // until then), and kept until the list is read again.
    void setArchiveEngine(corvane::Engine engine) { engine_ = engine; }
    corvane::Engine archiveEngine() const { return engine_; }
    // What the next read of the list reads: its mask, folders ahead and engine.
    corvane::ListRequest request() const;
    // A read made elsewhere (on a reading thread): the list begins reading when the read is
    // asked for, which clears the selected row at once (a special demo value stays), and shows
    // its rows when it arrives, in one go. A row the user picks meanwhile stays picked when
    // the new rows hold the same file.
    void beginRead();
    void showRead(std::shared_ptr<const corvane::ListRead> read);
    // A read was asked for and has not arrived yet.
    bool reading() const { return reading_; }
    // The archive the row's file lies in; empty for a file of its own.
    QString archiveOf(int row) const;
    // What the row's file holds has been read (always, for a list of other files).
    bool rowRead(int row) const;

    QStringList items() const;
    int count() const;
    // The selected row, -1 for none; the Command Line menu may also leave -2 or -3, which
    // show no row and give way to a row the user picks. Setting it from code raises nothing.
    int itemIndex() const;
    void setItemIndex(int index);
    // The selected row, or -1 when no file is selected (the special values count as none).
    int selectedRow() const;
    // Full path of the selected file, in whichever folder it lies; empty when no file is
    // selected.
    QString fileName() const;

protected:
    void picked() override;

private:
    QString mask_;
    QString directory_;
    QStringList ahead_;
    int special_ = -1;
    bool reading_ = false;
    corvane::Engine engine_ = corvane::Engine::Original;
    FileNameModel *model_;
};

class TDirectoryListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget *parent);

    QString directory() const { return directory_; }
    // Moves the list and runs OnChange whenever the path differs from the folder shown. A path
    // naming a file moves to the folder holding it, always as a change. An empty path or the
    // folder shown does nothing; a folder that cannot be entered throws std::runtime_error.
    void setDirectory(const QString &path);
    // Opens the entry at `row` as a double click does.
    void openEntry(int row);
    // Lists the folder shown anew (folders made or removed since), raising nothing.
    void reread();
    // The game's folder: while set, the list is a picker of the game's folders (the root, then
    // its sub-folders and MoreFolders), one click opening one, instead of the path from "/" down.
    void setRoot(const QString &root);
    QString root() const { return root_; }

    Handler OnChange;
    // Folders to list among the sub-folders of the folder shown, though they lie elsewhere
    // (opening one goes there); asked whenever the entries are built.
    std::function<QStringList(const QString &shown)> MoreFolders;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void rebuildGameFolders();
    QString directory_;
    QString root_;
    QIcon openIcon_, closedIcon_;
};

} // namespace corvane::ui

#include "window/widgets/filelists.h"

#include "core/archives/archive.h"
#include "core/common/file_read.h"
#include "core/common/text.h"
#include "core/demos/demo.h"
#include "core/listings/list_read.h"
#include "core/listings/listing.h"
#include "core/location/locate.h"
#include "core/maps/bsp.h"
#include "core/maps/engine_maps.h"
#include "window/lazy_icon.h"
#include "window/local_text.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QHash>
#include <QKeyEvent>
#include <QMutex>
#include <QSet>
#include <QSignalBlocker>
#include <QAbstractListModel>
#include <QStyle>
#include <QThreadPool>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace corvane::ui {

namespace {

QString cleanDir(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// A name as shown: control characters such as a newline would break the row, so they show as
// "?" (as ls does), and bytes that are no text as the replacement character; the name itself
// stays exact for everything that uses it.
QString shown(const QString &name)
{
    QString text = shownText(name);
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i).unicode() < 0x20 || text.at(i).unicode() == 0x7f)
            text[i] = QLatin1Char('?');
    return text;
}

} // namespace

namespace {

struct Description
{
    QString title, tip;
};

// What the engine a map list is for reads about its maps beyond the files: its game folders,
// first first, and the titles of the maps.lst it reads there, read once for the whole list by
// the reading thread.
struct MapsContext
{
    corvane::Engine engine = corvane::Engine::Original;
    std::vector<std::string> games;
    QMutex mutex;
    std::optional<std::map<std::string, std::string, std::less<>>> listed;

    std::optional<bool> entityFiles;

    std::optional<std::string> listedTitle(const std::string &stem)
    {
        const QMutexLocker lock(&mutex);
        if (!listed)
            listed = corvane::engine_maps_list(engine, games);
        const auto it = listed->find(corvane::ascii_lower(stem));
        return it == listed->end() ? std::nullopt : std::optional(it->second);
    }
    bool readsEntityFiles()
    {
        const QMutexLocker lock(&mutex);
        if (!entityFiles)
            entityFiles = corvane::reads_entity_files(engine, games);
        return *entityFiles;
    }
};

// What a row's file holds: the title the engine gives a map (from its maps.lst, an entity file
// standing in for the map's entities, or the level's own), or a demo's map, player and length.
// Reads the files, so it runs off the window's thread; the readers keep to their own limits
// whatever the file holds.
Description describeFile(bool map, const QString &name, const QString &folder, const QString &archive,
                         MapsContext *maps)
{
    Description d;
    const std::string file = local(name);
    if (map) {
        const std::string stem = file.size() > 4 ? file.substr(0, file.size() - 4) : file;
        const std::optional<std::string> entities =
            corvane::read_map_entities(local(folder), local(archive), file);
        std::optional<std::string> title = maps ? maps->listedTitle(stem) : std::nullopt;
        if (!title && maps && entities && maps->readsEntityFiles())
            title = corvane::entity_file_title(maps->engine, maps->games, stem, *entities);
        if (!title && entities)
            title = corvane::worldspawn_message(*entities);
        d.title = title ? fromLocal(*title) : QString();
        d.tip = d.title.isEmpty() ? shown(name) : shown(name) + QStringLiteral(" \u2014 ") + shown(d.title);
        if (maps) {
            const std::string header = corvane::read_map_header(local(folder), local(archive), file);
            // A map of a format another engine loads; a file that is no map at all says so by
            // having no title.
            if (corvane::bsp_entity_lump(header) && !corvane::engine_loads_map(maps->engine, header))
                d.tip += QStringLiteral("\n%1 cannot load this map: it is in the %2 format.")
                             .arg(QString::fromUtf8(corvane::engine_name(maps->engine)),
                                  shown(QString::fromLatin1(header.substr(0, 4))));
        }
        if (!archive.isEmpty())
            d.tip += QStringLiteral("\nIn %1; it cannot be deleted on its own.")
                         .arg(shown(archive.mid(archive.lastIndexOf(QLatin1Char('/')) + 1)));
        return d;
    }
    std::string why;
    const auto demo = corvane::read_demo_summary(join_path(local(folder), file), why);
    if (!demo) {
        d.tip = QStringLiteral("Cannot read this demo: %1.").arg(QString::fromStdString(why));
        return d;
    }
    d.tip = QStringLiteral("Map: %1").arg(QString::fromStdString(demo->map));
    if (!demo->title.empty())
        d.tip += QStringLiteral(" (%1)").arg(QString::fromStdString(demo->title));
    d.tip += demo->player.empty() ? QStringLiteral("\nRecorded by the server")
                                  : QStringLiteral("\nPlayer: %1").arg(QString::fromStdString(demo->player));
    const QString length = QStringLiteral("%1%2:%3")
                               .arg(demo->whole ? QString() : QStringLiteral("at least "))
                               .arg(demo->seconds / 60)
                               .arg(demo->seconds % 60, 2, 10, QLatin1Char('0'));
    d.tip += QStringLiteral("\nLength: ") + length;
    // Shown beside the name as well: a screen reader never reads a tooltip.
    d.title = QStringLiteral("%1, %2, %3")
                  .arg(QString::fromStdString(demo->map),
                       demo->player.empty() ? QStringLiteral("server") : QString::fromStdString(demo->player),
                       length);
    return d;
}

} // namespace

// The rows' names, and what each file holds, read when a row is first shown: on a thread of
// its own, so that no file, however large or strange, holds up the window; the row shows its
// name alone until then. The rows stay as the read gave them, shared with the reading thread
// and with a list showing the same read: a row's text is made when the row is shown.
class FileNameModel : public QAbstractListModel
{
public:
    enum class Kind { Other, Maps, Demos };
    FileNameModel(Kind kind, QObject *parent) : QAbstractListModel(parent), kind_(kind)
    {
        readers_.setMaxThreadCount(1);
    }
    ~FileNameModel() override
    {
        readers_.clear();
        readers_.waitForDone();
    }

    // The rows of a read, in one reset.
    void setRead(std::shared_ptr<const corvane::ListRead> read)
    {
        beginResetModel();
        read_ = std::move(read);
        described_.clear();
        maps_ = std::make_shared<MapsContext>();
        if (read_) {
            maps_->engine = read_->request.engine;
            maps_->games = read_->games;
        }
        startOver();
        endResetModel();
    }
    void copyRows(const FileNameModel &other)
    {
        beginResetModel();
        read_ = other.read_;
        described_ = other.described_;
        maps_ = other.maps_;
        startOver();
        endResetModel();
    }
    const corvane::ListRead *read() const { return read_.get(); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !read_ ? 0 : static_cast<int>(read_->rows.names.size());
    }
    const std::string &fileName(int row) const { return read_->rows.names[static_cast<std::size_t>(row)]; }
    QString name(int row) const { return fromLocal(fileName(row)); }
    const corvane::RowPlace &place(int row) const
    {
        return read_->rows.places[read_->rows.place_of[static_cast<std::size_t>(row)]];
    }
    QString archive(int row) const { return fromLocal(place(row).archive); }
    QString folder(int row) const { return fromLocal(place(row).folder); }
    bool described(int row) const { return kind_ == Kind::Other || described_.contains(row); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const int row = index.row();
        if (role == Qt::DisplayRole) {
            QString text = shown(name(row));
            // A map's title, a demo's map, player and length: beside the name, not only in the tooltip.
            if (kind_ != Kind::Other)
                if (const Description *d = describe(row); d && !d->title.isEmpty())
                    text += QStringLiteral("  \u2014 ") + shown(d->title);
            return text;
        }
        if (role == Qt::EditRole)
            return name(row);
        // The row may be cut at the list's edge: the tooltip and what a screen reader says
        // hold all of it.
        if ((role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) && kind_ != Kind::Other) {
            QString tip = shown(name(row));
            if (const Description *d = describe(row))
                tip = d->tip;
            return role == Qt::ToolTipRole ? plainToolTip(tip) : tip;
        }
        if (role == Qt::FontRole && !place(row).archive.empty()) {
            QFont font;
            font.setItalic(true); // a file inside an archive: no file of its own to delete
            return font;
        }
        return {};
    }

private:
    // Rows asked for before a new list came are read no more, and their answers dropped.
    void startOver()
    {
        readers_.clear();
        pending_.clear();
        ++generation_;
    }

    // The row's description once read; the first ask starts reading it.
    const Description *describe(int row) const
    {
        const auto found = described_.constFind(row);
        if (found != described_.constEnd())
            return &*found;
        if (pending_.contains(row) || row < 0 || row >= rowCount())
            return nullptr;
        pending_.insert(row);
        const QString name = this->name(row);
        const QString archive = this->archive(row);
        const QString folder = this->folder(row);
        const bool map = kind_ == Kind::Maps;
        std::shared_ptr<MapsContext> maps = map ? maps_ : nullptr;
        auto *self = const_cast<FileNameModel *>(this);
        const int generation = generation_;
        readers_.start([self, generation, row, map, name, folder, archive, maps] {
            const Description d = describeFile(map, name, folder, archive, maps.get());
            QMetaObject::invokeMethod(
                self, [self, generation, row, d] { self->take(generation, row, d); }, Qt::QueuedConnection);
        });
        return nullptr;
    }

    void take(int generation, int row, const Description &d)
    {
        if (generation != generation_ || row >= rowCount())
            return;
        pending_.remove(row);
        described_.insert(row, d);
        const QModelIndex at = index(row);
        emit dataChanged(at, at, {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
    }

    Kind kind_;
    std::shared_ptr<const corvane::ListRead> read_;
    mutable QHash<int, Description> described_;
    mutable QSet<int> pending_;
    std::shared_ptr<MapsContext> maps_;
    int generation_ = 0;
    mutable QThreadPool readers_;
};

TListBox::TListBox(QWidget *parent) : TPickList<QListWidget>(parent) {}

int TListBox::itemIndex() const
{
    const auto items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

void TListBox::setItemIndex(int index)
{
    const FromCode fromCode(*this);
    if (index >= 0 && index < count()) {
        setCurrentRow(index);
    } else {
        clearSelection();
        setCurrentRow(-1);
    }
}

namespace {

FileNameModel::Kind kindOf(const QString &mask)
{
    if (mask.compare(QLatin1String("*.bsp"), Qt::CaseInsensitive) == 0)
        return FileNameModel::Kind::Maps;
    if (mask.compare(QLatin1String("*.dm2"), Qt::CaseInsensitive) == 0)
        return FileNameModel::Kind::Demos;
    return FileNameModel::Kind::Other;
}

} // namespace

TFileListBox::TFileListBox(const QString &mask, QWidget *parent)
    : TPickList<QListView>(parent), mask_(mask), model_(new FileNameModel(kindOf(mask), this))
{
    setModel(model_);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TFileListBox::picked()
{
    special_ = -1;
}

void TFileListBox::setDirectory(const QString &dir)
{
    if (dir.isEmpty())
        return;
    if (!directory_.isEmpty() && same_directory(local(dir), local(directory_)))
        return;
    readDirectory(dir);
}

corvane::ListRequest TFileListBox::request() const
{
    corvane::ListRequest request;
    request.mask = local(mask_);
    for (const QString &folder : ahead_)
        request.ahead.push_back(local(folder));
    request.engine = engine_;
    return request;
}

void TFileListBox::readDirectory(const QString &dir)
{
    if (dir.isEmpty())
        return;
    showRead(std::make_shared<const corvane::ListRead>(corvane::read_list(local(dir), request())));
}

void TFileListBox::beginRead()
{
    const FromCode fromCode(*this);
    selectionModel()->clear();
    reading_ = true;
}

void TFileListBox::showRead(std::shared_ptr<const corvane::ListRead> read)
{
    // A row picked while the list was being read: the same file in the new rows stays picked.
    std::optional<std::pair<std::string, corvane::RowPlace>> picked;
    if (const int row = selectedRow(); row >= 0)
        picked.emplace(model_->fileName(row), model_->place(row));
    directory_ = read ? fromLocal(read->folder) : QString();
    reading_ = false;
    const FromCode fromCode(*this);
    model_->setRead(std::move(read));
    if (!picked || !model_->read())
        return;
    const auto &names = model_->read()->rows.names;
    const auto at = std::lower_bound(names.begin(), names.end(), picked->first, corvane::list_order_less);
    if (at != names.end() && *at == picked->first) {
        const int row = static_cast<int>(at - names.begin());
        if (model_->place(row) == picked->second)
            selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::ClearAndSelect);
    }
}

void TFileListBox::showListOf(const TFileListBox &other)
{
    directory_ = other.directory_;
    reading_ = false;
    const FromCode fromCode(*this);
    model_->copyRows(*other.model_);
}

bool TFileListBox::rowRead(int row) const
{
    return row >= 0 && row < count() && model_->described(row);
}

QString TFileListBox::archiveOf(int row) const
{
    return row >= 0 && row < count() ? model_->archive(row) : QString();
}

QStringList TFileListBox::items() const
{
    QStringList names;
    names.reserve(count());
    for (int row = 0; row < count(); ++row)
        names.push_back(model_->name(row));
    return names;
}

int TFileListBox::count() const
{
    return model_->rowCount();
}

int TFileListBox::itemIndex() const
{
    const int row = selectedRow();
    return row >= 0 ? row : special_;
}

int TFileListBox::selectedRow() const
{
    const auto rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TFileListBox::setItemIndex(int index)
{
    const FromCode fromCode(*this);
    special_ = (index == -2 || index == -3) ? index : -1;
    if (index >= 0 && index < count())
        selectionModel()->setCurrentIndex(model_->index(index), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
}

QString TFileListBox::fileName() const
{
    const int row = selectedRow();
    if (row < 0)
        return {};
    QString dir = model_->folder(row);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + model_->name(row);
}

TDirectoryListBox::TDirectoryListBox(QWidget *parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { openEntry(row(item)); });
    // A game folder is picked with one click; its rows stay where they are, so the second
    // click of a double click opens the same one again, which does nothing.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (!root_.isEmpty())
            openEntry(row(item));
    });
}

void TDirectoryListBox::setRoot(const QString &root)
{
    const QString clean = root.isEmpty() ? QString() : cleanDir(root);
    if (clean == root_)
        return;
    root_ = clean;
    if (!directory_.isEmpty())
        rebuild();
}

void TDirectoryListBox::setDirectory(const QString &path)
{
    if (path.isEmpty())
        return;
    // Through the file system's bytes: Qt's file calls would encode a name that is not UTF-8 anew.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(local(path), ec);
    if (ec)
        absolute = local(path);
    const bool file = file_exists(absolute.string());
    if (file)
        absolute = absolute.parent_path();
    const QString target = cleanDir(fromLocal(absolute.string()));
    if (!file && !directory_.isEmpty() && same_directory(local(target), local(directory_)))
        return;
    if (!can_enter_directory(local(target)))
        throw std::runtime_error("Cannot open folder \"" + shownText(target).toStdString() + "\"");
    directory_ = target;
    rebuild();
    if (OnChange)
        OnChange();
}

void TDirectoryListBox::openEntry(int r)
{
    QListWidgetItem *it = item(r);
    if (!it)
        return;
    const QString target = it->data(Qt::UserRole).toString();
    run_guarded([this, target] { setDirectory(target); });
}

void TDirectoryListBox::reread()
{
    if (!directory_.isEmpty())
        rebuild();
}

void TDirectoryListBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0)
        openEntry(currentRow());
    else
        QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::rebuild()
{
    if (!root_.isEmpty()) {
        rebuildGameFolders();
        return;
    }
    const QSignalBlocker block(this);
    clear();
    // The style makes an icon anew on every request, decoding its images and searching the
    // icon theme: ask once, and only when the list is first drawn.
    if (openIcon_.isNull() || closedIcon_.isNull()) {
        openIcon_ = lazyIcon([] { return QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon); });
        closedIcon_ = lazyIcon([] { return QApplication::style()->standardIcon(QStyle::SP_DirIcon); });
    }
    auto add = [this](const QString &text, const QString &target, int depth, bool open) {
        auto *it = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + shown(text), this);
        it->setData(Qt::UserRole, target);
        it->setIcon(open ? openIcon_ : closedIcon_);
    };
    auto below = [](const QString &dir, const QString &name) {
        return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
    };
    // The path from the root down ("/" or a drive such as "C:/"), each folder one step further in.
    QStringList parts = directory_.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix = QStringLiteral("/");
    if (!directory_.startsWith(QLatin1Char('/')) && !parts.isEmpty())
        prefix = parts.takeFirst() + QLatin1Char('/');
    int depth = 0;
    add(prefix, prefix, depth++, true);
    for (const QString &part : parts) {
        prefix = below(prefix, part);
        add(part, prefix, depth++, true);
    }
    setCurrentRow(count() - 1);
    std::vector<std::string> subs;
    try {
        subs = list_subdirectories(local(directory_));
    } catch (const std::exception &) {
        // The folder was entered a moment ago; one that vanished since just shows no children.
    }
    for (const auto &s : subs) {
        const QString name = fromLocal(s);
        add(name, below(directory_, name), depth, false);
    }
    if (MoreFolders)
        for (const QString &target : MoreFolders(directory_))
            add(target.mid(target.lastIndexOf(QLatin1Char('/')) + 1), target, depth, false);
    scrollToItem(currentItem(), QAbstractItemView::PositionAtTop);
}

void TDirectoryListBox::rebuildGameFolders()
{
    const QSignalBlocker block(this);
    clear();
    if (openIcon_.isNull() || closedIcon_.isNull()) {
        openIcon_ = lazyIcon([] { return QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon); });
        closedIcon_ = lazyIcon([] { return QApplication::style()->standardIcon(QStyle::SP_DirIcon); });
    }
    // The folder shown is the game folder it lies in, or the root.
    auto holds = [this](const QString &target) {
        return directory_ == target || directory_.startsWith(target.endsWith(QLatin1Char('/')) ? target : target + QLatin1Char('/'));
    };
    int current = 0;
    auto add = [&](const QString &text, const QString &target, int depth) {
        auto *it = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + shown(text), this);
        it->setData(Qt::UserRole, target);
        const bool open = depth == 0 || holds(target);
        it->setIcon(open ? openIcon_ : closedIcon_);
        if (depth > 0 && open)
            current = count() - 1;
    };
    add(root_, root_, 0);
    std::vector<std::string> subs;
    try {
        subs = list_subdirectories(local(root_));
    } catch (const std::exception &) {
    }
    const QString base = root_.endsWith(QLatin1Char('/')) ? root_ : root_ + QLatin1Char('/');
    for (const auto &s : subs) {
        const QString name = fromLocal(s);
        add(name, base + name, 1);
    }
    if (MoreFolders)
        for (const QString &target : MoreFolders(root_))
            add(target.mid(target.lastIndexOf(QLatin1Char('/')) + 1), target, 1);
    setCurrentRow(current);
    scrollToItem(currentItem());
}

} // namespace corvane::ui

#include "window/widgets/filelists.h"

#include "core/listings/listing.h"
#include "core/location/locate.h"
#include "window/lazy_icon.h"
#include "window/local_text.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyle>
#include <filesystem>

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

class FileNameModel : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return shown(QStringListModel::data(index, role).toString());
        return QStringListModel::data(index, role);
    }
};

} // namespace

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

TFileListBox::TFileListBox(const QString &mask, QWidget *parent)
    : TPickList<QListView>(parent), mask_(mask), model_(new FileNameModel(this))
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

void TFileListBox::readDirectory(const QString &dir)
{
    if (dir.isEmpty())
        return;
    QStringList list, folders;
    if (ahead_.isEmpty()) {
        const auto names = list_matching_files(local(dir), local(mask_));
        list.reserve(static_cast<qsizetype>(names.size()));
        for (const auto &n : names)
            list.push_back(fromLocal(n));
    } else {
        std::vector<std::string> ahead;
        for (const QString &folder : ahead_)
            ahead.push_back(local(folder));
        for (const ListedFile &f : list_matching_files(local(dir), ahead, local(mask_))) {
            list.push_back(fromLocal(f.name));
            folders.push_back(fromLocal(f.folder));
        }
    }
    directory_ = dir;
    rowFolders_ = folders;
    const FromCode fromCode(*this);
    model_->setStringList(list);
}

void TFileListBox::showListOf(const TFileListBox &other)
{
    directory_ = other.directory_;
    rowFolders_ = other.rowFolders_;
    const FromCode fromCode(*this);
    model_->setStringList(other.model_->stringList());
}

QStringList TFileListBox::items() const
{
    return model_->stringList();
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
    QString dir = rowFolders_.isEmpty() ? directory_ : rowFolders_.at(row);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + model_->stringList().at(row);
}

TDirectoryListBox::TDirectoryListBox(QWidget *parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { openEntry(row(item)); });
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

void TDirectoryListBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0)
        openEntry(currentRow());
    else
        QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::rebuild()
{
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

} // namespace corvane::ui

/*
 * Reads at most the last megabyte of a file, replaces control characters, and shows the result
 * read-only in a dialog that opens scrolled to the end. The file is read once, in the constructor;
 * a later change to the file does not reach the dialog.
 */
#include "window/text_viewer.h"

#include "window/local_text.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// 1 << 20 is 1,048,576 bytes, the most text read.
constexpr qint64 ShownBytes = 1 << 20;

QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read %1: %2").arg(corvane::ui::shownText(path), file.errorString());
    const qint64 size = file.size();
    QString prefix;
    if (size > ShownBytes) {
        // For example, a 1,500,000-byte file seeks to byte 451,424 and the note counts those
        // 451,424 bytes as not shown.
        file.seek(size - ShownBytes);
        prefix = QStringLiteral("[the first %1 bytes are not shown]\n").arg(size - ShownBytes);
    }
    QByteArray bytes = file.read(ShownBytes);
    if (!prefix.isEmpty()) {
        // The seek may land mid-line, so everything up to the first newline is dropped. Without
        // any newline nothing is dropped.
        const qsizetype cut = bytes.indexOf('\n');
        bytes.remove(0, cut < 0 ? 0 : cut + 1); // a line cut in the middle
    }
    // Control characters other than tabs and line ends show as the replacement character.
    QString text = QString::fromUtf8(bytes);
    for (QChar &c : text)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) || c.unicode() == 0x7f)
            c = QChar(0xfffd);
    return prefix + text;
}

} // namespace

TextViewer::TextViewer(const QString &path, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TextViewer"));
    const QString shown = corvane::ui::shownText(QDir::toNativeSeparators(path));
    setWindowTitle(shown);
    auto *layout = new QVBoxLayout(this);
    view_ = new QPlainTextEdit(this);
    view_->setObjectName(QStringLiteral("text"));
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view_->setAccessibleName(QStringLiteral("Contents of ") + shown);
    view_->setPlainText(fileText(path));
    view_->moveCursor(QTextCursor::End); // the newest lines
    layout->addWidget(view_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 480);
}

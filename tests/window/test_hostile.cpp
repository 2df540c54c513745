// Names and texts that come from files or from the user reach the game as plain, whole
// arguments through the program's own process start: blanks, ;, |, backticks and non-ASCII
// letters split nothing and start nothing, and a name the game's console would read as more
// (a quote, a line end) starts no game at all.
#include "support/harness.h"

#include "core/listings/content.h"
#include "window/local_text.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtTest>

#include <cstdio>
#include <filesystem>

using corvane::ui::fromLocal;
using corvane::ui::local;

class HostileTest : public QObject
{
    Q_OBJECT
private slots:
    void nameReachesTheGameWhole_data();
    void nameReachesTheGameWhole();
    void commandTextIsSplitNotRun();
    void nameInAnotherEncoding_data();
    void nameInAnotherEncoding();
    void deleteInAnotherEncoding();
    void startFolderInAnotherEncoding();
};

namespace {

// What a shell would run, were there one, leaves a file named CANARY... behind.
const QString ShellWords = QStringLiteral("x; touch CANARY1 `touch CANARY3` | touch CANARY4 && touch CANARY5 'q' "
                                          "> CANARY6 caf\u00e9 \u540d");
const QString Expansion = QStringLiteral("$(touch CANARY2) \"d\" ${IFS}");
const QString OddCharacters = QStringLiteral("two\nlines\tand tab ${IFS} * ? [a] ~ caf\u00e9 \u540d\u524d");

// The window with the game found in <start folder>/<parent>/game; processes start through the
// program's own seam.
struct Located : testing::LocatedGame
{
    explicit Located(const QString &parent = QStringLiteral("games"))
        : LocatedGame(parent + QStringLiteral("/game"))
    {
        corvane::seams::setProcessScript(nullptr);
    }

    void choose(TFileListBox *list, const QString &name, void (TForm_Zov::*click)())
    {
        list->setItemIndex(list->items().indexOf(name));
        QVERIFY2(list->itemIndex() >= 0, qPrintable(name));
        (form.get()->*click)();
    }
};

// Every file below `dir` whose name starts with CANARY.
QStringList canaries(const QString &dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().startsWith(QStringLiteral("CANARY")))
            found << it.filePath();
    }
    return found;
}

QString replaced(const QString &name)
{
    return QString::fromStdString(corvane::space_replace(name.toStdString()));
}

} // namespace

void HostileTest::nameReachesTheGameWhole_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("whole"); // false: the game's console would not read it as one name
    for (const char *place : {"base demo", "mod map", "mod demo", "recording", "game folder"}) {
        // The game's own folder is never console text: any name there does.
        const bool path = QByteArray(place) == "game folder";
        QTest::addRow("%s, shell words", place) << place << ShellWords << true;
        QTest::addRow("%s, odd characters", place) << place << OddCharacters << path;
        QTest::addRow("%s, quotes and expansion", place) << place << Expansion << path;
    }
}

void HostileTest::nameReachesTheGameWhole()
{
    QFETCH(QString, place);
    QFETCH(QString, name);
    QFETCH(bool, whole);
    const bool inRoot = place == "game folder";
    Located g(inRoot ? name : QStringLiteral("games"));
    TForm_Zov *f = g.form.get();
    QStringList expected{"+set", "in_initjoy", "0"};
    // Blanks and ";" stay inside one word of the game's console text only within quotes.
    auto quoted = [](const QString &word) { return QLatin1Char('"') + word + QLatin1Char('"'); };

    if (place == "base demo") {
        testing::writeFile(g.root + "/baseq2/demos/" + name + ".dm2", "");
        f->refresh_listClick();
        g.choose(f->gamePage->demo_FileListBox, name + ".dm2", &TForm_Zov::demo_FileListBoxClick);
        expected << "+map" << quoted(name + ".dm2");
    } else if (place.startsWith("mod")) {
        const bool map = place == "mod map";
        const QString mod = g.root + "/" + name;
        testing::writeFile(mod + (map ? "/maps/" + name + ".bsp" : "/demos/" + name + ".dm2"), "");
        f->gamePage->Game_Directory->setDirectory(mod);
        QCOMPARE(f->GameName, name);
        if (map)
            g.choose(f->gamePage->map2_FileListBox, name + ".bsp", &TForm_Zov::map2_FileListBoxClick);
        else
            g.choose(f->gamePage->demo2_FileListBox, name + ".dm2", &TForm_Zov::demo2_FileListBoxClick);
        expected << "+map" << quoted(map ? name : name + ".dm2") << "+set"
                 << "game" << quoted(name);
    } else if (place == "recording") {
        f->gamePage->map_ListBox->setItemIndex(0);
        f->map_ListBoxClick();
        f->gamePage->demo_rec_name->setTextFromCode(name);
        f->gamePage->demo_rec->setState(true);
        QCOMPARE(f->gamePage->demo_rec_name->text(), replaced(name));
        expected << "+map"
                 << "q2dm1"
                 << "+record" << quoted(replaced(name));
    }

    f->Save_q2config_cfg->click();

    if (whole) {
        QVERIFY2(g.seams.boxes.empty(), qPrintable(g.seams.boxTexts().join('\n')));
        const auto game = testing::waitForGame(g.exe);
        QVERIFY(game);
        QCOMPARE(game->arguments, expected);
        QCOMPARE(game->workingDirectory, QFileInfo(g.root).canonicalFilePath());
    } else {
        const QStringList errors = g.boxes(corvane::seams::BoxKind::Error);
        QVERIFY2(errors.size() == 1 && errors.first().contains(QStringLiteral("Nothing was started")),
                 qPrintable(g.seams.boxTexts().join('\n')));
        QVERIFY(!testing::waitForGame(g.exe, 500));
        // The main button's tooltip says it before the press.
        f->update_launch_tooltip();
        QVERIFY2(f->Save_q2config_cfg->toolTip().contains(QStringLiteral("Nothing was started")),
                 qPrintable(f->Save_q2config_cfg->toolTip()));
    }
    QCOMPARE(canaries(g.start.path()), QStringList{});
}

// The extra command text is split into words at blanks outside double quotes, every character
// kept, and nothing in it is expanded or run; line ends part words like blanks do.
void HostileTest::commandTextIsSplitNotRun()
{
    Located g;
    TForm_Zov *f = g.form.get();
    const QString canary = g.start.file(QStringLiteral("CANARY"));
    f->command_line->setState(true);
    f->command->setTextFromCode("+set a \"$(touch " + canary + "1)\" ; touch " + canary + "2 | `touch " +
                                canary + "3`\n+set b 'x y'\t+set caf\u00e9 \u540d && touch " + canary +
                                "4 $HOME ~ * $((1+1))");

    f->Save_q2config_cfg->click();

    QVERIFY2(g.seams.boxes.empty(), qPrintable(g.seams.boxTexts().join('\n')));
    const auto game = testing::waitForGame(g.exe);
    QVERIFY(game);
    const QStringList expected{
        "+set",   "in_initjoy", "0",          "+set",       "a",      "\"$(touch " + canary + "1)\"",
        ";",      "touch",      canary + "2", "|",          "`touch", canary + "3`",
        "+set",   "b",          "'x",         "y'",         "+set",   "caf\u00e9",
        "\u540d", "&&",         "touch",      canary + "4", "$HOME",  "~",
        "*",      "$((1+1))"};
    QCOMPARE(game->arguments, expected);
    QCOMPARE(canaries(g.start.path()), QStringList{});
}

namespace {

// Files and folders under names given as bytes, as another system may have written them. Qt
// cannot name them to remove them with the temporary folder: they go first.
struct ByteNames
{
    std::vector<std::filesystem::path> made;
    ~ByteNames()
    {
        std::error_code ec;
        for (const auto &p : made)
            std::filesystem::remove_all(p, ec);
    }
    void file(const QByteArray &path)
    {
        made.emplace_back(path.toStdString());
        std::FILE *created = std::fopen(path.constData(), "w");
        QVERIFY2(created, path.constData());
        std::fclose(created);
    }
    void folder(const QByteArray &path)
    {
        made.emplace_back(path.toStdString());
        QVERIFY2(std::filesystem::create_directories(made.back()), path.constData());
    }
};

// The game's arguments as the bytes it got.
QList<QByteArray> gameWords(const QString &exe)
{
    QList<QByteArray> words = testing::readFile(exe + QStringLiteral(".record")).split('\0');
    return words.mid(1, words.size() - 2);
}

QString shownRow(const QAbstractItemView *list, int row)
{
    return list->model()->index(row, 0).data().toString().trimmed();
}

} // namespace

// Names that are not UTF-8 (written on another system) reach the game byte for byte, a mod
// folder's name too, and show with the replacement character in place of each stray byte.
void HostileTest::nameInAnotherEncoding_data()
{
    QTest::addColumn<QByteArray>("mod");
    QTest::newRow("base game map") << QByteArray();
    QTest::newRow("map of a mod folder entered from the list") << QByteArray("mod\xe9");
}

void HostileTest::nameInAnotherEncoding()
{
    QFETCH(QByteArray, mod);
    Located g;
    ByteNames made;
    TForm_Zov *f = g.form.get();
    const QByteArray root = QByteArray::fromStdString(local(g.root));
    const QByteArray name = "caf\xe9 \xff\xfe";
    TFileListBox *list = f->gamePage->map_FileListBox;
    // The game's console reads bytes above 127 as blanks outside quotes.
    QList<QByteArray> expected{"+set", "in_initjoy", "0", "+map", '"' + name + '"'};
    if (mod.isEmpty()) {
        made.file(root + "/baseq2/maps/" + name + ".bsp");
        f->refresh_listClick();
    } else {
        made.folder(root + "/" + mod);
        made.folder(root + "/" + mod + "/maps");
        made.file(root + "/" + mod + "/maps/" + name + ".bsp");
        // Away and back, so that the list shows the new folder.
        f->gamePage->Game_Directory->setDirectory(g.baseq2(QString()));
        f->gamePage->Game_Directory->setDirectory(g.root);
        const QAbstractItemView *dirs = f->gamePage->Game_Directory;
        int row = 0;
        while (row < f->gamePage->Game_Directory->count() && shownRow(dirs, row) != QStringLiteral("mod\ufffd"))
            ++row;
        f->gamePage->Game_Directory->openEntry(row);
        QCOMPARE(f->GameName, fromLocal(mod.toStdString()));
        list = f->gamePage->map2_FileListBox;
        expected << "+set"
                 << "game" << '"' + mod + '"';
    }
    QCOMPARE(list->count(), 1);
    QCOMPARE(shownRow(list, 0), QStringLiteral("caf\ufffd \ufffd\ufffd.bsp"));
    list->setItemIndex(0);
    (f->*(mod.isEmpty() ? &TForm_Zov::map_FileListBoxClick : &TForm_Zov::map2_FileListBoxClick))();

    f->Save_q2config_cfg->click();

    QVERIFY2(g.seams.boxes.empty(), qPrintable(g.seams.boxTexts().join('\n')));
    QVERIFY(testing::waitForGame(g.exe));
    QCOMPARE(gameWords(g.exe), expected);
}

// Delete removes the file shown, not the one a lossy conversion of its name would point at.
void HostileTest::deleteInAnotherEncoding()
{
    Located g;
    ByteNames made;
    TForm_Zov *f = g.form.get();
    const QByteArray demos = QByteArray::fromStdString(local(g.root)) + "/baseq2/demos/";
    const QByteArray latin1 = "caf\xe9.dm2", lossy = "caf\xef\xbf\xbd.dm2";
    made.file(demos + latin1);
    made.file(demos + lossy);
    f->refresh_listClick();
    f->gamePage->demo_FileListBox->setItemIndex(f->gamePage->demo_FileListBox->items().indexOf(fromLocal(latin1.toStdString())));
    QVERIFY(f->gamePage->demo_FileListBox->selectedRow() >= 0);
    g.seams.answers.push_back(corvane::seams::Answer::Yes);

    f->Delete_fileClick();

    QCOMPARE(g.seams.boxTexts(),
             QStringList{"Delete \"" + g.root + QStringLiteral("/baseq2/demos/caf\ufffd.dm2\"?")});
    QVERIFY(!std::filesystem::exists((demos + latin1).toStdString()));
    QVERIFY(std::filesystem::exists((demos + lossy).toStdString()));
    QCOMPARE(f->gamePage->demo_FileListBox->items(), QStringList{QStringLiteral("caf\ufffd.dm2")});
}

// With its own folder under a name that is not UTF-8, the program keeps its settings file there.
void HostileTest::startFolderInAnotherEncoding()
{
    testing::StartFolder start; // puts XDG_CONFIG_HOME back at its end
    testing::Seams seams;
    ByteNames made;
    const QByteArray dir = QByteArray::fromStdString(local(start.path())) + "/caf\xe9";
    made.folder(dir);
    qputenv("XDG_CONFIG_HOME", dir);

    const auto form = testing::makeForm();

    QCOMPARE(QByteArray::fromStdString(local(form->StartDir)), dir + "/corvane");
    QCOMPARE(seams.boxTexts(), QStringList{QStringLiteral("You must have Quake2!")});
    QVERIFY(std::filesystem::exists((dir + "/corvane/crvx.ini").toStdString()));
}

QTEST_MAIN(HostileTest)
#include "test_hostile.moc"

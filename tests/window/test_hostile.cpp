// Names and texts that come from files or from the user reach the game as plain, whole
// arguments through the program's own process start: blanks, quotes, ;, |, $(...), backticks,
// newlines, tabs and non-ASCII letters split nothing and start nothing.
#include "support/harness.h"

#include "browser/content.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtTest>

#include <cstdio>

class HostileTest : public QObject
{
    Q_OBJECT
private slots:
    void nameReachesTheGameWhole_data();
    void nameReachesTheGameWhole();
    void commandTextIsSplitNotRun();
    void nameInAnotherEncoding();
};

namespace {

// What a shell would run, were there one, leaves a file named CANARY... behind.
const QString ShellWords = QStringLiteral("x; touch CANARY1 $(touch CANARY2) `touch CANARY3` | touch CANARY4 "
                                          "&& touch CANARY5 'q' \"d\" \\ > CANARY6");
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
    for (const char *place : {"base demo", "mod map", "mod demo", "recording", "game folder"}) {
        QTest::addRow("%s, shell words", place) << place << ShellWords;
        QTest::addRow("%s, odd characters", place) << place << OddCharacters;
    }
}

void HostileTest::nameReachesTheGameWhole()
{
    QFETCH(QString, place);
    QFETCH(QString, name);
    const bool inRoot = place == "game folder";
    Located g(inRoot ? name : QStringLiteral("games"));
    TForm_Zov *f = g.form.get();
    QStringList expected{"+set", "in_initjoy", "0"};

    if (place == "base demo") {
        testing::writeFile(g.root + "/baseq2/demos/" + name + ".dm2", "");
        f->refresh_listClick();
        g.choose(f->demo_FileListBox, name + ".dm2", &TForm_Zov::demo_FileListBoxClick);
        expected << "+map" << name + ".dm2";
    } else if (place.startsWith("mod")) {
        const bool map = place == "mod map";
        const QString mod = g.root + "/" + name;
        testing::writeFile(mod + (map ? "/maps/" + name + ".bsp" : "/demos/" + name + ".dm2"), "");
        f->Game_Directory->setDirectory(mod);
        QCOMPARE(f->GameName, name);
        if (map)
            g.choose(f->map2_FileListBox, name + ".bsp", &TForm_Zov::map2_FileListBoxClick);
        else
            g.choose(f->demo2_FileListBox, name + ".dm2", &TForm_Zov::demo2_FileListBoxClick);
        expected << "+map" << (map ? name : name + ".dm2") << "+set"
                 << "game" << name;
    } else if (place == "recording") {
        f->map_ListBox->setItemIndex(0);
        f->map_ListBoxClick();
        f->demo_rec_name->setTextFromCode(name);
        f->demo_rec->setState(true);
        QCOMPARE(f->demo_rec_name->text(), replaced(name));
        expected << "+map"
                 << "q2dm1"
                 << "+record" << replaced(name);
    }

    f->Save_q2config_cfg->click();

    QVERIFY2(g.seams.boxes.empty(), qPrintable(g.seams.boxTexts().join('\n')));
    const auto game = testing::waitForGame(g.exe);
    QVERIFY(game);
    QCOMPARE(game->arguments, expected);
    QCOMPARE(game->workingDirectory, QFileInfo(g.root).canonicalFilePath());
    QCOMPARE(canaries(g.start.path()), QStringList{});
}

// The extra command text is split into words as a shell splits them, quotes grouping, and
// nothing in it is expanded or run; lines become words like blanks do.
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
        "+set",    "in_initjoy", "0",          "+set",  "a",         "$(touch " + canary + "1)",
        ";",       "touch",      canary + "2", "|",     "`touch",    canary + "3`",
        "+set",    "b",          "x y",        "+set",  "caf\u00e9", "\u540d",
        "&&",      "touch",      canary + "4", "$HOME", "~",         "*",
        "$((1+1))"};
    QCOMPARE(game->arguments, expected);
    QCOMPARE(canaries(g.start.path()), QStringList{});
}

// A name that is not UTF-8 (written on another system) should reach the game byte for byte.
void HostileTest::nameInAnotherEncoding()
{
    Located g;
    TForm_Zov *f = g.form.get();
    const QByteArray name = "caf\xe9 \xff\xfe";
    const QByteArray file = QFile::encodeName(g.root) + "/baseq2/maps/" + name + ".bsp";
    std::FILE *created = std::fopen(file.constData(), "w");
    QVERIFY(created);
    std::fclose(created);
    f->refresh_listClick();
    QCOMPARE(f->map_FileListBox->items().size(), 1);
    f->map_FileListBox->setItemIndex(0);
    f->map_FileListBoxClick();

    f->Save_q2config_cfg->click();

    QVERIFY(testing::waitForGame(g.exe));
    const QList<QByteArray> got = testing::readFile(g.exe + QStringLiteral(".record")).split('\0');
    QCOMPARE(got.value(4), QByteArray("+map"));
    QEXPECT_FAIL("", "File names and arguments pass through UTF-16 text on their way to the game", Continue);
    QCOMPARE(got.value(5), name);
    // The temporary folder cannot remove what it cannot name either.
    QCOMPARE(std::remove(file.constData()), 0);
}

QTEST_MAIN(HostileTest)
#include "test_hostile.moc"

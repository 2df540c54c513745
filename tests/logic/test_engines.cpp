// Which engine a game path runs, where its data lies and where it reads its scripts first,
// on real files, links and folders in a temporary tree.
#include "core/engines/engine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(corvane::Engine)
Q_DECLARE_METATYPE(corvane::YamagiHome)
Q_DECLARE_METATYPE(corvane::Sandbox)

using corvane::Engine;
using corvane::YamagiHome;

// Data-driven Qt test whose private slots QTest runs in declaration order, each *_data slot
// feeding the slot after it. The helpers build real files, symlinks, FIFOs and folders under a
// per-run temporary directory, hand their paths to the corvane functions as local 8-bit strings,
// and compare the results with paths built the same way.
class EnginesTest : public QObject
{
    Q_OBJECT
private slots:
    // Gives each test function a new temporary tree, so files left by one run never affect the
    // next.
    void init();
    // Each row names the path the player chose and what inspect_game_path should report for it;
    // every path except the absolute ones is relative to the tree.
    void detection_data();
    void detection();
    // Puts a Yamagi mark past the first 8 MiB of a file and expects it to go unseen.
    void scanReadsOnlyTheStart();
    void debian_launcher_without_launch_file();
    // Rows of launch files that are oversized, deeply nested, name an unusable base folder or
    // belong to another user.
    void hostile_launch_file_data();
    void hostile_launch_file();
    void environment_without_full_paths();
    void choice();
    void config_roots_data();
    void config_roots();
    void autoexec_searches();
    void unwritable_config_folders();
    void config_folders_join_the_game();
    void make_folder();

private:
    // Replaced in init(); the QTemporaryDir that is dropped deletes its folder, since auto-removal
    // is on by default.
    std::unique_ptr<QTemporaryDir> tree_;
    // Absolute path of a tree-relative name; the empty name and "." give the tree itself.
    QString at(const QString &relative) const { return tree_->filePath(relative); }
    // The corvane API takes and returns std::string in local file-name encoding, so expected
    // values must be encoded the same way or a non-ASCII temporary path would fail the comparison.
    std::string local(const QString &relative) const { return QFile::encodeName(at(relative)).toStdString(); }
    // Creates any missing parent folders and then writes the bytes exactly. A failed QVERIFY here
    // returns only from the helper, so the test body carries on after it.
    void write(const QString &relative, const QByteArray &bytes)
    {
        QVERIFY(QDir().mkpath(QFileInfo(at(relative)).absolutePath()));
        QFile f(at(relative));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // Makes a symlink at the tree-relative path pointing at target, which callers pass already
    // absolute through at().
    void link(const QString &target, const QString &relative)
    {
        QVERIFY(QDir().mkpath(QFileInfo(at(relative)).absolutePath()));
        QVERIFY(QFile::link(target, at(relative)));
    }
    // A program's bytes: an ELF header, filler, the texts it holds, one of them split across
    // the reading's 64 KiB pieces.
    static QByteArray binary(const QByteArray &marks)
    {
        // Four magic bytes plus 65536 - 7 - 4 = 65525 filler bytes place the marks at offset
        // 65529, seven bytes before the 64 KiB boundary. Any mark longer than seven bytes is
        // therefore cut by that boundary.
        QByteArray bytes("\177ELF");
        bytes += QByteArray(65536 - 7 - 4, '\x01');
        bytes += marks;
        // Trailing zeros keep the marks off the end of the file, so the scan must find them
        // mid-file.
        bytes += QByteArray(1000, '\0');
        return bytes;
    }
};

void EnginesTest::init()
{
    // A fresh QTemporaryDir is created before each test, and isValid() confirms the folder was
    // made.
    tree_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tree_->isValid());
}

void EnginesTest::detection_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<QString>("dataRoot");   // relative to the tree
    QTest::addColumn<QString>("working");    // relative to the tree
    QTest::addColumn<QString>("executable"); // relative to the tree; empty: none
    // Which per-user home layout a Yamagi build is expected to use; Unknown for anything that is
    // not Yamagi.
    QTest::addColumn<YamagiHome>("yamagiHome");
    QTest::addColumn<bool>("q2proSystemWide");
    QTest::addColumn<corvane::Sandbox>("sandbox");

    // clang-format off
    const auto none = corvane::Sandbox::None;
    // Layout of Debian's packages: shared data under usr/share/games, the Yamagi client under
    // usr/lib.
    const QString debianData = "usr/share/games/quake2", debianEngine = "usr/lib/yamagi-quake2/quake2";
    // The link leads to gdp-launcher; its launch file lists an absent engine first, so the Yamagi
    // client second in the list becomes the executable and base_directories supplies the data
    // root.
    QTest::newRow("Debian launcher link")
        << "usr/games/quake2" << Engine::Yamagi << true << debianData << debianData << debianEngine
        << YamagiHome::Classic << false << none;
    // With no launcher involved, the data root comes from the SYSTEMDIR path embedded in the
    // binary, while work starts in the engine's own folder.
    QTest::newRow("Debian's 8.20 engine chosen itself: its SYSTEMDIR")
        << debianEngine << Engine::Yamagi << true << debianData << "usr/lib/yamagi-quake2" << debianEngine
        << YamagiHome::Classic << false << none;
    // The mark carries no XDG line, so the home layout is Classic.
    QTest::newRow("Yamagi 8.20 built by hand: no XDG line, ~/.yq2")
        << "yq2/quake2" << Engine::Yamagi << true << "yq2" << "yq2" << "yq2/quake2" << YamagiHome::Classic
        << false << none;
    // "+ XDG directory support" gives Xdg; the next row's "- XDG directory support" gives Classic.
    QTest::newRow("Yamagi 8.70 with XDG")
        << "yq2-xdg/quake2" << Engine::Yamagi << true << "yq2-xdg" << "yq2-xdg" << "yq2-xdg/quake2"
        << YamagiHome::Xdg << false << none;
    QTest::newRow("Yamagi 8.70 without XDG") << "yq2-noxdg/yquake2" << Engine::Yamagi << true << "yq2-noxdg"
                                             << "yq2-noxdg" << "yq2-noxdg/yquake2" << YamagiHome::Classic
                                             << false << none;
    // The data root follows the link to the engine's folder, which has baseq2, but work starts in
    // the folder the player chose.
    QTest::newRow("link to Yamagi: data beside the engine, started where chosen")
        << "bin/quake2" << Engine::Yamagi << true << "yq2" << "bin" << "yq2/quake2" << YamagiHome::Classic
        << false << none;
    // The engine's own folder has no baseq2 and the chosen folder does, so the chosen folder
    // supplies both data root and working folder.
    QTest::newRow("link in the data folder to an engine elsewhere: started there, its data")
        << "games/q2/quake2" << Engine::Yamagi << true << "games/q2" << "games/q2" << "engines/yq2/quake2"
        << YamagiHome::Classic << false << none;
    // The engine is taken from the absolute exec line. The "Yamagi" comment and the cd "$HOME" in
    // the script change neither the engine nor the working folder.
    QTest::newRow("#! wrapper: the engine it runs") << "wrap/quake2" << Engine::Yamagi << true << "yq2"
                                                     << "wrap" << "yq2/quake2" << YamagiHome::Classic << false
                                                     << none;
    // As distributions ship them: "cd /opt/yamagi && exec ./quake2 "$@"".
    QTest::newRow("wrapper entering the engine's folder: started there")
        << "cdwrap/quake2" << Engine::Yamagi << true << "opt/yamagi" << "opt/yamagi" << "opt/yamagi/quake2"
        << YamagiHome::Classic << false << none;
    // A plain Q2PRO mark with no embedded folders counts as portable, so everything is the
    // engine's folder.
    QTest::newRow("Q2PRO portable: its working folder") << "q2pro/q2pro" << Engine::Q2pro << true << "q2pro"
                                                        << "q2pro" << "q2pro/q2pro" << YamagiHome::Unknown
                                                        << false << none;
    // Of the two embedded paths only the share one holds baseq2, and it becomes the data root;
    // q2pro_system_wide is set.
    QTest::newRow("Q2PRO system-wide: its DATADIR")
        << "q2pro-sys/q2pro" << Engine::Q2pro << true << "usr/local/share/q2pro" << "q2pro-sys"
        << "q2pro-sys/q2pro" << YamagiHome::Unknown << true << none;
    // A link to a script that runs flatpak: the engine and data root come from the application's
    // metadata command and files/bin, while work stays in the exports folder.
    QTest::newRow("Flatpak export") << "flatpak/exports/bin/org.yamagi.YamagiQ2" << Engine::Yamagi << true
                                    << "flatpak/app/org.yamagi.YamagiQ2/current/active/files/bin"
                                    << "flatpak/exports/bin"
                                    << "flatpak/app/org.yamagi.YamagiQ2/current/active/files/bin/yquake2"
                                    << YamagiHome::Xdg << false << corvane::Sandbox::Flatpak;
    // A link to the snap program: snap.yaml's command leads to the engine inside the snap's
    // current revision.
    QTest::newRow("Snap command") << "snap/bin/yquake2" << Engine::Yamagi << true
                                  << "snap/yquake2/current/usr/bin" << "snap/bin"
                                  << "snap/yquake2/current/usr/bin/yquake2" << YamagiHome::Classic << false
                                  << corvane::Sandbox::Snap;
    // An ELF file without a known mark is reported as Original and not recognised.
    QTest::newRow("original") << "id/quake2" << Engine::Original << false << "id"
                              << "id" << "id/quake2" << YamagiHome::Unknown << false << none;
    // Two scripts that exec each other must end the search and fall back to the chosen file.
    QTest::newRow("wrappers running each other end")
        << "loop/quake2" << Engine::Original << false << "loop" << "loop" << "loop/quake2"
        << YamagiHome::Unknown << false << none;
    // The exec target /opt/quake2/quake2 is never created, so nothing beyond the script is found.
    QTest::newRow("script running no engine") << "script/quake2" << Engine::Original << false << "script"
                                              << "script" << "script/quake2" << YamagiHome::Unknown << false
                                              << none;
    // Neither ELF nor #!: names in plain text do not make it an engine.
    QTest::newRow("text that names Yamagi is not Yamagi")
        << "notes/quake2" << Engine::Original << false << "notes" << "notes" << "notes/quake2"
        << YamagiHome::Unknown << false << none;
    // The executable resolves through the link, but the data root and working folder stay where
    // the link was chosen.
    QTest::newRow("link to the original: its folder as chosen")
        << "idlink/quake2" << Engine::Original << false << "idlink" << "idlink" << "id/quake2"
        << YamagiHome::Unknown << false << none;
    // When there is nothing to run, executable is empty while the folders still fall back to the
    // chosen file's folder.
    QTest::newRow("missing file") << "gone/quake2" << Engine::Original << false << "gone" << "gone"
                                  << QString() << YamagiHome::Unknown << false << none;
    // A folder and a FIFO that carry the chosen name are treated like a missing file.
    QTest::newRow("a folder") << "folder/quake2" << Engine::Original << false << "folder" << "folder"
                              << QString() << YamagiHome::Unknown << false << none;
    QTest::newRow("FIFO") << "fifo/quake2" << Engine::Original << false << "fifo" << "fifo" << QString()
                          << YamagiHome::Unknown << false << none;
    // clang-format on
}

// Every fixture is built for every row, so each row's engine must be picked out from among all the
// other decoys.
void EnginesTest::detection()
{
    QFETCH(QString, chosen);
    QFETCH(Engine, engine);
    QFETCH(bool, recognised);
    QFETCH(QString, dataRoot);
    QFETCH(QString, working);
    QFETCH(QString, executable);
    QFETCH(YamagiHome, yamagiHome);
    QFETCH(bool, q2proSystemWide);
    QFETCH(corvane::Sandbox, sandbox);

    // Debian: /usr/games/quake2 -> the launcher, its launch file naming the base folder and
    // the engines it tries, the first of which is not installed.
    write("usr/share/games/game-data-packager-runtime/gdp-launcher", "#!/usr/bin/python3\nimport sys\n");
    // The link is what the player chooses; the launcher's real folder is where launch-quake2.json
    // is found.
    link(at("usr/share/games/game-data-packager-runtime/gdp-launcher"), "usr/games/quake2");
    write("usr/share/games/game-data-packager-runtime/launch-quake2.json",
          QStringLiteral(R"({"library": "quake2", "argv": [1, "x"], "nested": {"a": [{}, []]},
 "base_directories": ["%1"],
 "engines": ["%2", "%3", "yquake2"], "copyright": "\u00a9 1997 \"id\""})")
              .arg(at("usr/share/games/quake2"), at("usr/lib/quake2/quake2-engine"),
                   at("usr/lib/yamagi-quake2/quake2"))
              .toUtf8());
    QVERIFY(QDir().mkpath(at("usr/share/games/quake2/baseq2")));
    // Debian's engine folder has its own baseq2, yet the SYSTEMDIR row still expects the shared
    // folder as data root.
    QVERIFY(QDir().mkpath(at("usr/lib/yamagi-quake2/baseq2"))); // Debian's game.so lives there
    // Debian's 8.20 client: no XDG line (that came with 8.70), built system-wide with its
    // SYSTEMDIR among its strings.
    write("usr/lib/yamagi-quake2/quake2",
          binary(QByteArrayLiteral("/proc/%d/exe\0yq2.cfg\0") +
                 QFile::encodeName(at("usr/share/games/quake2")) +
                 QByteArrayLiteral("\0Yamagi Quake II v%s\0 + Systemwide installation\n\0")));

    // A "- Systemwide installation" line and no XDG line: the row for it expects the Classic home
    // and the engine's folder as data root.
    write("yq2/quake2",
          binary(QByteArrayLiteral("Product:      Yamagi Quake II\n\0 - Systemwide installation\n")));
    QVERIFY(QDir().mkpath(at("yq2/baseq2")));
    write("yq2-xdg/quake2", binary(QByteArrayLiteral("Yamagi Quake II v%s\0 + XDG directory support")));
    write("yq2-noxdg/yquake2", binary(QByteArrayLiteral("Yamagi Quake II v%s\0 - XDG directory support")));
    link(at("yq2/quake2"), "bin/quake2");
    write("engines/yq2/quake2", binary(QByteArrayLiteral("Yamagi Quake II v%s\0")));
    // Only games/q2 gets baseq2; engines/yq2 has none, so the data root follows the chosen link.
    QVERIFY(QDir().mkpath(at("games/q2/baseq2")));
    link(at("engines/yq2/quake2"), "games/q2/quake2");
    // The script has a comment naming Yamagi and a cd to $HOME before its exec line.
    write("wrap/quake2", "#!/bin/sh\n# Yamagi Quake II, installed by hand\ncd \"$HOME\" || exit 1\nexec \"" +
                             QFile::encodeName(at("yq2/quake2")) + "\" \"$@\"\n");
    write("opt/yamagi/quake2", binary(QByteArrayLiteral("Yamagi Quake II v%s\0")));
    QVERIFY(QDir().mkpath(at("opt/yamagi/baseq2")));
    // Only this script's cd is followed by a relative ./quake2, so the cd folder becomes both
    // where the engine is found and where it starts.
    write("cdwrap/quake2",
          "#!/bin/sh\ncd " + QFile::encodeName(at("opt/yamagi")) + " && exec ./quake2 \"$@\"\n");
    write("q2pro/q2pro", binary(QByteArrayLiteral("====== Q2PRO initialized ======")));
    // Only the share path receives baseq2; the lib path embedded next to it does not exist.
    QVERIFY(QDir().mkpath(at("usr/local/share/q2pro/baseq2")));
    write("q2pro-sys/q2pro", binary(QByteArrayLiteral("====== Q2PRO initialized ======\0~/.q2pro\0") +
                                    QFile::encodeName(at("usr/local/lib/q2pro")) + '\0' +
                                    QFile::encodeName(at("usr/local/share/q2pro")) + '\0'));
    // A Flatpak export: a link to the application's launcher script, which runs flatpak.
    const QString app = "flatpak/app/org.yamagi.YamagiQ2/current/active/";
    // The launcher script runs /usr/bin/flatpak, which is absent from the tree, so the engine can
    // only be found through the metadata.
    write(app + "export/bin/org.yamagi.YamagiQ2",
          "#!/bin/sh\nexec /usr/bin/flatpak run --branch=stable --arch=x86_64 org.yamagi.YamagiQ2 \"$@\"\n");
    link(at(app + "export/bin/org.yamagi.YamagiQ2"), "flatpak/exports/bin/org.yamagi.YamagiQ2");
    // The command= line names the program that files/bin must contain.
    write(app + "metadata", "[Application]\nname=org.yamagi.YamagiQ2\nruntime=org.freedesktop.Platform\n"
                            "command=yquake2\n\n[Context]\nshared=network;\n");
    write(app + "files/bin/yquake2",
          binary(QByteArrayLiteral("Yamagi Quake II v%s\0 + XDG directory support")));
    // A Snap command: a link to the snap program; the engine inside the snap.
    write("usr/bin/snap", binary(QByteArrayLiteral("snapd")));
    link(at("usr/bin/snap"), "snap/bin/yquake2");
    // The command path in snap.yaml is relative to the snap's current folder.
    write("snap/yquake2/current/meta/snap.yaml",
          "name: yquake2\nversion: '8.20'\napps:\n  yquake2:\n    command: usr/bin/yquake2\n"
          "    plugs: [home]\n");
    write("snap/yquake2/current/usr/bin/yquake2", binary(QByteArrayLiteral("Yamagi Quake II v%s\0")));
    write("id/quake2", binary(QByteArrayLiteral("Quake 2 3.21")));
    // Link to a bare original engine, used by the "link to the original" row.
    link(at("id/quake2"), "idlink/quake2");
    write("script/quake2", "#!/bin/sh\nexec /opt/quake2/quake2 \"$@\"\n");
    // loop/quake2 and loop/other each exec the other.
    write("loop/quake2", "#!/bin/sh\nexec " + QFile::encodeName(at("loop/other")) + "\n");
    write("loop/other", "#!/bin/sh\nexec " + QFile::encodeName(at("loop/quake2")) + "\n");
    write("notes/quake2", "Yamagi Quake II and Q2PRO both read ~/.q2pro? No.\n");
    QVERIFY(QDir().mkpath(at("folder/quake2")));
    QVERIFY(QDir().mkpath(at("fifo")));
    // Mode 0600 FIFO with no writer; the FIFO row still expects a result rather than a wait.
    QCOMPARE(::mkfifo(QFile::encodeName(at("fifo/quake2")).constData(), 0600), 0);

    // Only the chosen path is inspected; everything else in the tree is there as a decoy.
    const corvane::GameInstall install = corvane::inspect_game_path(local(chosen));
    QCOMPARE(install.detected, engine);
    QCOMPARE(install.recognised, recognised);
    QCOMPARE(install.data_root, local(dataRoot));
    QCOMPARE(install.working_folder, local(working));
    // An empty column stands for no executable found.
    QCOMPARE(install.executable, executable.isEmpty() ? std::string() : local(executable));
    QCOMPARE(install.yamagi_home, yamagiHome);
    QCOMPARE(install.q2pro_system_wide, q2proSystemWide);
    QCOMPARE(install.sandbox, sandbox);
}

void EnginesTest::scanReadsOnlyTheStart()
{
    // A mark beyond the first MBs is not read: a huge file chosen by mistake costs no more.
    QByteArray bytes = binary(QByteArray());
    // 8 << 20 = 8388608 zero bytes put the mark at about 8.06 MiB into the file.
    bytes += QByteArray(8 << 20, '\0');
    bytes += "Yamagi Quake II";
    write("big/quake2", bytes);
    // Reported as Original, so the scan stops before the mark.
    QCOMPARE(corvane::inspect_game_path(local("big/quake2")).detected, Engine::Original);
}

// The launcher is known by its name gdp-launcher, even though no launch-quake2.json sits beside
// it.
void EnginesTest::debian_launcher_without_launch_file()
{
    // Still Debian's Yamagi: the data root stays where the path was chosen, nothing to read.
    write("runtime/gdp-launcher", "#!/usr/bin/python3\n");
    link(at("runtime/gdp-launcher"), "games/quake2");
    const corvane::GameInstall install = corvane::inspect_game_path(local("games/quake2"));
    QCOMPARE(install.detected, Engine::Yamagi);
    // With no launch file, the data root is the folder of the chosen link, no engine is named and
    // the home layout stays Unknown.
    QCOMPARE(install.data_root, local("games"));
    QCOMPARE(install.executable, std::string());
    QCOMPARE(install.yamagi_home, YamagiHome::Unknown);
}

void EnginesTest::hostile_launch_file_data()
{
    // The word "theirs" is a sentinel for the row that changes the file's owner instead of writing
    // it as given.
    QTest::addColumn<QByteArray>("json"); // empty: a sparse file of 100 MB
    QTest::newRow("100 MB") << QByteArray();
    // One million opening brackets then one million closing ones: valid JSON whose depth would
    // overflow a recursive parser.
    QTest::newRow("nested a million deep") << QByteArray(1000000, '[') + QByteArray(1000000, ']');
    // A usable base_directories key comes after 100000 levels of nesting; because the file is read
    // whole or not at all, it is not used either.
    QTest::newRow("nested inside the object")
        << QByteArray("{\"x\": ") + QByteArray(100000, '[') + QByteArray(100000, ']') +
               ", \"base_directories\": [\"/usr\"]}";
    // The root, even spelled "//", is never taken as a base folder.
    QTest::newRow("the root as base") << QByteArray(R"({"base_directories": ["/", "//"]})");
    // Relative and empty entries are rejected instead of being resolved against some current
    // folder.
    QTest::newRow("relative base") << QByteArray(R"({"base_directories": ["games", "./games", ""]})");
    // Names an existing base folder, but belongs to another user: not the player's to take.
    QTest::newRow("another user's") << QByteArray("theirs");
}

// A launch file that is huge, nested without end or names no full base folder: read at once or
// not at all, and the data root stays where the game path was chosen, never empty or relative.
void EnginesTest::hostile_launch_file()
{
    QFETCH(QByteArray, json);
    write("runtime/gdp-launcher", "#!/usr/bin/python3\n");
    link(at("runtime/gdp-launcher"), "games/quake2");
    // An empty column writes "{}" and extends the file to 100 << 20 = 104857600 bytes, with no
    // real data past the first two.
    if (json.isEmpty()) {
        write("runtime/launch-quake2.json", "{}");
        QVERIFY(QFile::resize(at("runtime/launch-quake2.json"), 100 << 20));
    } else if (json == "theirs") {
        // Only root may give a file away with chown, so the row is skipped for other users.
        if (::geteuid() != 0)
            QSKIP("needs root to make a file of another user");
        QVERIFY(QDir().mkpath(at("their-base/baseq2")));
        write("runtime/launch-quake2.json", QByteArray(R"({"base_directories": [")") +
                                                QFile::encodeName(at("their-base")) + QByteArray(R"("]})"));
        // The base folder and baseq2 exist and the JSON is valid; only the owner differs, and the
        // expected data root still does not follow it.
        QCOMPARE(::chown(QFile::encodeName(at("runtime/launch-quake2.json")).constData(), 65533, 65533), 0);
    } else {
        write("runtime/launch-quake2.json", json);
    }
    QDir(at(".")).mkpath(QStringLiteral("games"));
    const corvane::GameInstall install = corvane::inspect_game_path(local("games/quake2"));
    // Whatever the launch file holds, the launcher itself still marks Debian's Yamagi.
    QCOMPARE(install.detected, Engine::Yamagi);
    QCOMPARE(install.data_root, local("games"));
}

// HOME or XDG_DATA_HOME that is no full path counts as unset: the engines' folders are never
// built on it.
void EnginesTest::environment_without_full_paths()
{
    // HOME and XDG_DATA_HOME are saved so later tests see the environment as it was.
    const QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
    // Tells unset apart from set but empty, so the restore at the end can unset again.
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    // A relative word, the empty string and a ./ path: none of them start with "/".
    for (const char *value : {"games", "", "./x"}) {
        qputenv("HOME", value);
        qputenv("XDG_DATA_HOME", value);
        const corvane::UserEnvironment env = corvane::process_environment();
        QCOMPARE(env.home, std::string());
        QCOMPARE(env.xdg_data_home, std::string());
    }
    qunsetenv("HOME");
    // An unset HOME also yields an empty home.
    QCOMPARE(corvane::process_environment().home, std::string());
    qputenv("HOME", "/");
    // "/" is absolute and kept as given, unlike the base folders in the launch file.
    QCOMPARE(corvane::process_environment().home, std::string("/"));
    qputenv("HOME", home);
    if (hadData)
        qputenv("XDG_DATA_HOME", data);
    else
        qunsetenv("XDG_DATA_HOME");
}

// Automatic follows the detected engine; any explicit choice wins over it.
void EnginesTest::choice()
{
    corvane::GameInstall install;
    install.detected = Engine::Q2pro;
    QCOMPARE(corvane::choose_engine(install, corvane::EngineChoice::Automatic), Engine::Q2pro);
    QCOMPARE(corvane::choose_engine(install, corvane::EngineChoice::Original), Engine::Original);
    QCOMPARE(corvane::choose_engine(install, corvane::EngineChoice::Yamagi), Engine::Yamagi);
    QCOMPARE(corvane::choose_engine(install, corvane::EngineChoice::Q2pro), Engine::Q2pro);
    QCOMPARE(corvane::engine_choice_from_number(0), corvane::EngineChoice::Automatic);
    QCOMPARE(corvane::engine_choice_from_number(3), corvane::EngineChoice::Q2pro);
    // Numbers outside 0..3, here 4 and -1, fall back to Automatic instead of failing.
    QCOMPARE(corvane::engine_choice_from_number(4), corvane::EngineChoice::Automatic);
    QCOMPARE(corvane::engine_choice_from_number(-1), corvane::EngineChoice::Automatic);
    QCOMPARE(corvane::engine_name(Engine::Yamagi), std::string_view("Yamagi Quake II"));
    QCOMPARE(corvane::engine_name(Engine::Q2pro), std::string_view("Q2PRO"));
    QCOMPARE(corvane::engine_name(Engine::Original), std::string_view("Quake II"));
}

void EnginesTest::config_roots_data()
{
    QTest::addColumn<Engine>("engine");
    // The engine to run and the executable's detected engine can differ; rows test both matching
    // and mismatched pairs.
    QTest::addColumn<Engine>("detected"); // what the executable is
    QTest::addColumn<YamagiHome>("yamagiHome");
    QTest::addColumn<bool>("q2proSystemWide");
    QTest::addColumn<corvane::Sandbox>("sandbox");
    QTest::addColumn<QString>("dataRoot");     // "data" in the tree, or an absolute path
    // Folders created under home before the call, which the lookup may prefer over a build's
    // default.
    QTest::addColumn<QStringList>("existing"); // folders under the home folder
    QTest::addColumn<bool>("xdgSet");          // XDG_DATA_HOME points at home/xdg
    // "data" stands for the install's data root; any other entry is made into a path under home.
    QTest::addColumn<QStringList>("roots");    // "data" is the data root, others under home

    // clang-format off
    const QStringList none;
    // One-letter aliases keep the rows short.
    const auto Y = Engine::Yamagi, P = Engine::Q2pro, O = Engine::Original;
    const auto no = corvane::Sandbox::None;
    QTest::newRow("original") << O << O << YamagiHome::Unknown << false << no << "data" << none << false
                              << QStringList{"data"};
    // The original reads only its data root, whatever per-user folders exist.
    QTest::newRow("original ignores the per-user folders")
        << O << O << YamagiHome::Xdg << false << no << "data" << QStringList{".yq2", ".q2pro"} << false
        << QStringList{"data"};

    // An existing ~/.yq2 wins even for an XDG build and even with the XDG folder also present.
    QTest::newRow("Yamagi: ~/.yq2 exists, any build")
        << Y << Y << YamagiHome::Xdg << false << no << "data" << QStringList{".yq2", ".local/share/YamagiQ2"}
        << false << QStringList{".yq2"};
    QTest::newRow("Yamagi: classic build, nothing yet")
        << Y << Y << YamagiHome::Classic << false << no << "data" << none << false << QStringList{".yq2"};
    // A Classic build is not moved to the XDG folder of a newer build.
    QTest::newRow("Yamagi: classic build (8.20) beside a newer build's folder")
        << Y << Y << YamagiHome::Classic << false << no << "data" << QStringList{".local/share/YamagiQ2"}
        << false << QStringList{".yq2"};
    QTest::newRow("Yamagi: XDG build, nothing yet") << Y << Y << YamagiHome::Xdg << false << no << "data"
                                                    << none << false << QStringList{".local/share/YamagiQ2"};
    // With XDG_DATA_HOME set, the root is YamagiQ2 under it and not under ~/.local/share.
    QTest::newRow("Yamagi: XDG build, XDG_DATA_HOME set")
        << Y << Y << YamagiHome::Xdg << false << no << "data" << none << true << QStringList{"xdg/YamagiQ2"};
    // With the build unknown, an existing XDG folder is taken.
    QTest::newRow("Yamagi chosen for another program, a newer build's folder exists")
        << Y << P << YamagiHome::Unknown << false << no << "data" << QStringList{".local/share/YamagiQ2"}
        << false << QStringList{".local/share/YamagiQ2"};
    QTest::newRow("Yamagi chosen for another program, nothing yet: ~/.yq2, which every build reads")
        << Y << O << YamagiHome::Unknown << false << no << "data" << none << false << QStringList{".yq2"};
    // The home is replaced by the snap's per-revision home, built from sandbox_name.
    QTest::newRow("Yamagi in a Snap: the snap's home")
        << Y << Y << YamagiHome::Classic << false << corvane::Sandbox::Snap << "data" << QStringList{".yq2"}
        << false << QStringList{"snap/yquake2/current/.yq2"};
    // Inside Flatpak the application's own data folder under ~/.var/app is used, not the host's
    // XDG_DATA_HOME.
    QTest::newRow("Yamagi in a Flatpak: the application's XDG_DATA_HOME")
        << Y << Y << YamagiHome::Xdg << false << corvane::Sandbox::Flatpak << "data" << none << true
        << QStringList{".var/app/yquake2/data/YamagiQ2"};

    // A portable Q2PRO keeps settings beside itself, even when ~/.q2pro exists.
    QTest::newRow("Q2PRO: portable build: only its data folder")
        << P << P << YamagiHome::Unknown << false << no << "data" << QStringList{".q2pro"} << false
        << QStringList{"data"};
    QTest::newRow("Q2PRO: system-wide build")
        << P << P << YamagiHome::Unknown << true << no << "data" << none << false << QStringList{".q2pro"};
    // The build is unknown, so both folders are listed, the per-user one first.
    QTest::newRow("Q2PRO chosen for another program: either build")
        << P << O << YamagiHome::Unknown << false << no << "data" << none << false
        << QStringList{".q2pro", "data"};
    // A package's absolute data root is never offered to another engine for writing.
    QTest::newRow("Q2PRO chosen for Debian's Yamagi: nothing into the package's folder")
        << P << Y << YamagiHome::Classic << false << no << "/usr/share/games/quake2" << none << false
        << QStringList{".q2pro"};
    // The original has no per-user folder and the package folder is out of bounds, leaving an
    // empty list.
    QTest::newRow("the original chosen for Debian's Yamagi: nothing at all")
        << O << Y << YamagiHome::Classic << false << no << "/usr/share/games/quake2" << none << false
        << QStringList{};
    // clang-format on
}

void EnginesTest::config_roots()
{
    QFETCH(Engine, engine);
    QFETCH(Engine, detected);
    QFETCH(YamagiHome, yamagiHome);
    QFETCH(bool, q2proSystemWide);
    QFETCH(corvane::Sandbox, sandbox);
    QFETCH(QString, dataRoot);
    QFETCH(QStringList, existing);
    QFETCH(bool, xdgSet);
    QFETCH(QStringList, roots);

    // The "existing" folders are made under home/ before the call.
    for (const QString &folder : existing)
        QVERIFY(QDir().mkpath(at("home/" + folder)));
    corvane::GameInstall install;
    install.detected = detected;
    // Recognition is derived from the detected engine, as inspect_game_path would report it.
    install.recognised = detected != Engine::Original;
    // Absolute data roots such as Debian's are used as given; only tree-relative ones are encoded.
    install.data_root = dataRoot.startsWith('/') ? dataRoot.toStdString() : local(dataRoot);
    install.yamagi_home = yamagiHome;
    install.q2pro_system_wide = q2proSystemWide;
    install.sandbox = sandbox;
    // Used by the Snap and Flatpak rows to build the sandboxed home paths.
    install.sandbox_name = "yquake2";
    // XDG_DATA_HOME is either unset or home/xdg, so every expected path lies inside the tree.
    corvane::UserEnvironment env{local("home"), xdgSet ? local("home/xdg") : std::string()};

    std::vector<std::string> expected;
    // Turns the row's short names into the exact strings config_roots must return, in order.
    for (const QString &root : roots)
        expected.push_back(root == "data" ? install.data_root : local("home/" + root));
    // A recursive, sorted listing of home including hidden entries, so the snapshot before and
    // after does not depend on directory order.
    const auto tree = [this] {
        QStringList found;
        QDirIterator it(at("home"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        found.sort();
        return found;
    };
    const QStringList before = tree();
    QCOMPARE(corvane::config_roots(install, engine, env), expected);
    // Asking creates nothing: a folder made here would change what the engine reads.
    QCOMPARE(tree(), before);
}

// Where each engine looks for autoexec.cfg, the first found being the one it runs.
void EnginesTest::autoexec_searches()
{
    // A Classic Yamagi whose engine folder, working folder and shared data folder all differ.
    corvane::GameInstall yamagi;
    yamagi.detected = Engine::Yamagi;
    yamagi.recognised = true;
    yamagi.yamagi_home = YamagiHome::Classic;
    yamagi.executable = local("engine/quake2");
    yamagi.working_folder = local("work");
    yamagi.system_data = local("share");
    yamagi.data_root = yamagi.system_data;
    const corvane::UserEnvironment env{local("home"), {}};
    using Searches = std::vector<std::vector<std::string>>;
    // One search list: the per-user folder, the engine's folder, the working folder, then the
    // system data folder.
    QCOMPARE(corvane::autoexec_searches(yamagi, Engine::Yamagi, env, "baseq2"),
             (Searches{{local("home/.yq2/baseq2"), local("engine/baseq2"), local("work/baseq2"),
                        local("share/baseq2")}}));
    // A mod's folders first, then the base game's.
    yamagi.working_folder = local("engine");
    // With the working folder now equal to the engine's, it appears only once; the mod's
    // four-to-three folders come first, then the same roots for baseq2.
    QCOMPARE(corvane::autoexec_searches(yamagi, Engine::Yamagi, env, "ctf"),
             (Searches{{local("home/.yq2/ctf"), local("engine/ctf"), local("share/ctf"),
                        local("home/.yq2/baseq2"), local("engine/baseq2"), local("share/baseq2")}}));

    // Told -datadir, it reads that folder where it read the one it starts in.
    yamagi.working_folder = local("work");
    // The data root now differs from both the working folder and system_data.
    yamagi.data_root = local("steam");
    // The data root takes the place of the working folder in the order, and work/ drops out.
    QCOMPARE(corvane::search_roots(yamagi, Engine::Yamagi, env),
             (std::vector<std::string>{local("home/.yq2"), local("engine"), local("steam"), local("share")}));
    QCOMPARE(corvane::autoexec_searches(yamagi, Engine::Yamagi, env, "ctf"),
             (Searches{{local("home/.yq2/ctf"), local("engine/ctf"), local("steam/ctf"), local("share/ctf"),
                        local("home/.yq2/baseq2"), local("engine/baseq2"), local("steam/baseq2"),
                        local("share/baseq2")}}));

    corvane::GameInstall q2pro;
    q2pro.detected = Engine::Q2pro;
    q2pro.recognised = true;
    // System-wide Q2PRO: the per-user folder first, then the data root.
    q2pro.q2pro_system_wide = true;
    q2pro.data_root = local("share");
    QCOMPARE(corvane::search_roots(q2pro, Engine::Q2pro, env),
             (std::vector<std::string>{local("home/.q2pro"), local("share")}));
    QCOMPARE(corvane::autoexec_searches(q2pro, Engine::Q2pro, env, "ctf"),
             (Searches{{local("home/.q2pro/ctf"), local("share/ctf")}}));
    // Either build may run: each reads its own first.
    q2pro.detected = Engine::Original;
    // With the executable not recognised, the Q2PRO choice may meet either build.
    q2pro.recognised = false;
    // Two search lists, one per possible build: the system-wide build reads ~/.q2pro first, the
    // portable one only the data folder.
    QCOMPARE(corvane::autoexec_searches(q2pro, Engine::Q2pro, env, "baseq2"),
             (Searches{{local("home/.q2pro/baseq2"), local("share/baseq2")}, {local("share/baseq2")}}));
    // The original engine searches only the data root's mod folder, with no fallback to baseq2.
    QCOMPARE(corvane::autoexec_searches(q2pro, Engine::Original, env, "ctf"),
             (Searches{{local("share/ctf")}}));
}

// Where the launch cannot write the settings' files, found before the start.
void EnginesTest::unwritable_config_folders()
{
    const corvane::UserEnvironment env{local("home"), {}};
    // Debian's install with the original engine chosen: it reads only the package's folder.
    corvane::GameInstall debian;
    // A Debian install whose data root is the system package folder.
    debian.detected = Engine::Yamagi;
    debian.recognised = true;
    debian.data_root = "/usr/share/games/quake2";
    debian.working_folder = debian.data_root;
    // Exactly one unwritable folder is found, the package's baseq2, and it is flagged as belonging
    // to the package.
    auto found = corvane::unwritable_config_folders(debian, Engine::Original, env, "baseq2");
    QCOMPARE(found.size(), std::size_t(1));
    QCOMPARE(found[0].folder, std::string("/usr/share/games/quake2/baseq2"));
    QVERIFY(found[0].package);
    // Yamagi itself writes in the player's folder, made when needed.
    QVERIFY(corvane::unwritable_config_folders(debian, Engine::Yamagi, env, "baseq2").empty());

    // The original's folder gone: nothing can be made there.
    corvane::GameInstall gone;
    // A data root that was never created; the check must not create it either.
    gone.data_root = local("gone");
    found = corvane::unwritable_config_folders(gone, Engine::Original, env, "ctf");
    QCOMPARE(found.size(), std::size_t(1));
    QCOMPARE(found[0].folder, local("gone/ctf"));
    // The folder is not a package's, and a reason is given for the player.
    QVERIFY(!found[0].package && !found[0].why.empty());
    QVERIFY(!QFileInfo::exists(at("gone")));

    // A file where a folder must be.
    write("blocked/baseq2", "");
    // baseq2 is a plain file, so the folder cannot be created and one entry is returned.
    gone.data_root = local("blocked");
    QCOMPARE(corvane::unwritable_config_folders(gone, Engine::Original, env, "baseq2").size(),
             std::size_t(1));
    QVERIFY(QDir().mkpath(at("fine/baseq2")));
    gone.data_root = local("fine");
    // A missing ctf under an existing, writable data root is fine: it can still be made.
    QVERIFY(corvane::unwritable_config_folders(gone, Engine::Original, env, "ctf").empty());
}

void EnginesTest::config_folders_join_the_game()
{
    corvane::GameInstall install;
    install.data_root = local("data");
    const corvane::UserEnvironment env{local("home"), {}};
    // Q2PRO: the mod folder under ~/.q2pro first, then under the data root.
    QCOMPARE(corvane::config_folders(install, Engine::Q2pro, env, "ctf"),
             (std::vector<std::string>{local("home/.q2pro/ctf"), local("data/ctf")}));
    // The original reads only the data root's folder.
    QCOMPARE(corvane::config_folders(install, Engine::Original, env, "baseq2"),
             (std::vector<std::string>{local("data/baseq2")}));
    // No home folder: the engines read their data folder.
    QCOMPARE(corvane::config_folders(install, Engine::Yamagi, {}, "baseq2"),
             (std::vector<std::string>{local("data/baseq2")}));
}

void EnginesTest::make_folder()
{
    // Intermediate folders are created as well; success is an empty string.
    QCOMPARE(corvane::make_folder(local("home/.yq2/baseq2")), std::string());
    QVERIFY(QFileInfo(at("home/.yq2/baseq2")).isDir());
    // Calling again on an existing folder also succeeds with an empty string.
    QCOMPARE(corvane::make_folder(local("home/.yq2/baseq2")), std::string());
    // A path through a regular file cannot become a folder, even for root.
    write("plain", "x");
    // A path through a regular file fails, and so does the file itself, each with a non-empty
    // message.
    QVERIFY(!corvane::make_folder(local("plain/baseq2")).empty());
    QVERIFY(!corvane::make_folder(local("plain")).empty());

    // A per-user root is made with its game folder; a data root that is gone is not.
    corvane::GameInstall install;
    // The data root does not exist yet.
    install.data_root = local("gone");
    // The per-user root is created together with its game folder.
    QCOMPARE(corvane::make_config_folder(install, local("home/.q2pro"), "ctf"), std::string());
    QVERIFY(QFileInfo(at("home/.q2pro/ctf")).isDir());
    // A data root that is gone is not created; an error is returned and the check below confirms
    // it.
    QVERIFY(!corvane::make_config_folder(install, install.data_root, "baseq2").empty());
    QVERIFY(!QFileInfo::exists(at("gone")));
    QVERIFY(QDir().mkpath(at("gone")));
    // Once the data root exists, only its game folder is made.
    QCOMPARE(corvane::make_config_folder(install, install.data_root, "baseq2"), std::string());
    QVERIFY(QFileInfo(at("gone/baseq2")).isDir());
}

// No QApplication is constructed; the generated main runs every private slot in order.
QTEST_APPLESS_MAIN(EnginesTest)
#include "test_engines.moc"

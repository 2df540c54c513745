// Which engine a game path runs, where its data lies and where it reads its scripts first,
// on real files, links and folders in a temporary tree.
#include "core/engines/engine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(corvane::Engine)
Q_DECLARE_METATYPE(corvane::YamagiHome)

using corvane::Engine;
using corvane::YamagiHome;

class EnginesTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void detection_data();
    void detection();
    void debian_launcher_without_launch_file();
    void choice();
    void config_roots_data();
    void config_roots();
    void config_folders_join_the_game();
    void make_folder();

private:
    std::unique_ptr<QTemporaryDir> tree_;
    QString at(const QString &relative) const { return tree_->filePath(relative); }
    std::string local(const QString &relative) const { return QFile::encodeName(at(relative)).toStdString(); }
    void write(const QString &relative, const QByteArray &bytes)
    {
        QVERIFY(QDir().mkpath(QFileInfo(at(relative)).absolutePath()));
        QFile f(at(relative));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    void link(const QString &target, const QString &relative)
    {
        QVERIFY(QDir().mkpath(QFileInfo(at(relative)).absolutePath()));
        QVERIFY(QFile::link(target, at(relative)));
    }
    // An executable's bytes: filler around the texts it prints, one of them split across the
    // reading's 64 KiB pieces.
    static QByteArray binary(const QByteArray &marks)
    {
        QByteArray bytes(65536 - 7, '\x7f');
        bytes += marks;
        bytes += QByteArray(1000, '\0');
        return bytes;
    }
};

void EnginesTest::init()
{
    tree_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tree_->isValid());
}

void EnginesTest::detection_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("dataRoot");   // relative to the tree
    QTest::addColumn<QString>("executable"); // relative to the tree; empty: none
    QTest::addColumn<YamagiHome>("yamagiHome");
    QTest::addColumn<bool>("q2proSystemWide");

    QTest::newRow("Debian launcher link") << "usr/games/quake2" << Engine::Yamagi << "usr/share/games/quake2"
                                          << "usr/lib/yamagi-quake2/quake2" << YamagiHome::Classic << false;
    QTest::newRow("Yamagi 8.60") << "yq2/quake2" << Engine::Yamagi << "yq2"
                                 << "yq2/quake2" << YamagiHome::Unknown << false;
    QTest::newRow("Yamagi 8.70 with XDG") << "yq2-xdg/quake2" << Engine::Yamagi << "yq2-xdg"
                                          << "yq2-xdg/quake2" << YamagiHome::Xdg << false;
    QTest::newRow("Yamagi 8.70 without XDG") << "yq2-noxdg/yquake2" << Engine::Yamagi << "yq2-noxdg"
                                             << "yq2-noxdg/yquake2" << YamagiHome::Classic << false;
    QTest::newRow("link to Yamagi: data beside the engine") << "bin/quake2" << Engine::Yamagi << "yq2"
                                                            << "yq2/quake2" << YamagiHome::Unknown << false;
    QTest::newRow("Q2PRO portable") << "q2pro/q2pro" << Engine::Q2pro << "q2pro"
                                    << "q2pro/q2pro" << YamagiHome::Unknown << false;
    QTest::newRow("Q2PRO system-wide") << "q2pro-sys/q2pro" << Engine::Q2pro << "q2pro-sys"
                                       << "q2pro-sys/q2pro" << YamagiHome::Unknown << true;
    QTest::newRow("original") << "id/quake2" << Engine::Original << "id"
                              << "id/quake2" << YamagiHome::Unknown << false;
    QTest::newRow("shell script") << "script/quake2" << Engine::Original << "script"
                                  << "script/quake2" << YamagiHome::Unknown << false;
    QTest::newRow("link to the original: its folder as chosen")
        << "idlink/quake2" << Engine::Original << "idlink"
        << "id/quake2" << YamagiHome::Unknown << false;
    QTest::newRow("missing file") << "gone/quake2" << Engine::Original << "gone" << QString()
                                  << YamagiHome::Unknown << false;
    QTest::newRow("a folder") << "folder/quake2" << Engine::Original << "folder" << QString()
                              << YamagiHome::Unknown << false;
    QTest::newRow("FIFO") << "fifo/quake2" << Engine::Original << "fifo" << QString() << YamagiHome::Unknown
                          << false;
}

void EnginesTest::detection()
{
    QFETCH(QString, chosen);
    QFETCH(Engine, engine);
    QFETCH(QString, dataRoot);
    QFETCH(QString, executable);
    QFETCH(YamagiHome, yamagiHome);
    QFETCH(bool, q2proSystemWide);

    // Debian: /usr/games/quake2 -> the launcher, its launch file naming the base folder and
    // the engines it tries, the first of which is not installed.
    write("usr/share/games/game-data-packager-runtime/gdp-launcher", "#!/usr/bin/python3\nimport sys\n");
    link(at("usr/share/games/game-data-packager-runtime/gdp-launcher"), "usr/games/quake2");
    write("usr/share/games/game-data-packager-runtime/launch-quake2.json",
          QStringLiteral(R"({"library": "quake2", "argv": [1, "x"], "nested": {"a": [{}, []]},
 "base_directories": ["%1"],
 "engines": ["%2", "%3", "yquake2"], "copyright": "\u00a9 1997 \"id\""})")
              .arg(at("usr/share/games/quake2"), at("usr/lib/quake2/quake2-engine"),
                   at("usr/lib/yamagi-quake2/quake2"))
              .toUtf8());
    QVERIFY(QDir().mkpath(at("usr/share/games/quake2/baseq2")));
    write("usr/lib/yamagi-quake2/quake2",
          binary(QByteArrayLiteral("Yamagi Quake II v%s\0 - XDG directory support")));

    write("yq2/quake2", binary(QByteArrayLiteral("Product:      Yamagi Quake II\n")));
    write("yq2-xdg/quake2", binary(QByteArrayLiteral("Yamagi Quake II v%s\0 + XDG directory support")));
    write("yq2-noxdg/yquake2", binary(QByteArrayLiteral("Yamagi Quake II v%s\0 - XDG directory support")));
    link(at("yq2/quake2"), "bin/quake2");
    write("q2pro/q2pro", binary(QByteArrayLiteral("====== Q2PRO initialized ======")));
    write("q2pro-sys/q2pro",
          binary(QByteArrayLiteral("====== Q2PRO initialized ======\0~/.q2pro\0/usr/local/share/q2pro")));
    write("id/quake2", binary(QByteArrayLiteral("Quake 2 3.21")));
    link(at("id/quake2"), "idlink/quake2");
    write("script/quake2", "#!/bin/sh\nexec /opt/quake2/quake2 \"$@\"\n");
    QVERIFY(QDir().mkpath(at("folder/quake2")));
    QVERIFY(QDir().mkpath(at("fifo")));
    QCOMPARE(::mkfifo(QFile::encodeName(at("fifo/quake2")).constData(), 0600), 0);

    const corvane::GameInstall install = corvane::inspect_game_path(local(chosen));
    QCOMPARE(install.detected, engine);
    QCOMPARE(install.data_root, local(dataRoot));
    QCOMPARE(install.executable, executable.isEmpty() ? std::string() : local(executable));
    QCOMPARE(install.yamagi_home, yamagiHome);
    QCOMPARE(install.q2pro_system_wide, q2proSystemWide);
}

void EnginesTest::debian_launcher_without_launch_file()
{
    // Still Debian's Yamagi: the data root stays where the path was chosen, nothing to read.
    write("runtime/gdp-launcher", "#!/usr/bin/python3\n");
    link(at("runtime/gdp-launcher"), "games/quake2");
    const corvane::GameInstall install = corvane::inspect_game_path(local("games/quake2"));
    QCOMPARE(install.detected, Engine::Yamagi);
    QCOMPARE(install.data_root, local("games"));
    QCOMPARE(install.executable, std::string());
    QCOMPARE(install.yamagi_home, YamagiHome::Unknown);
}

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
    QCOMPARE(corvane::engine_choice_from_number(4), corvane::EngineChoice::Automatic);
    QCOMPARE(corvane::engine_choice_from_number(-1), corvane::EngineChoice::Automatic);
    QCOMPARE(corvane::engine_name(Engine::Yamagi), std::string_view("Yamagi Quake II"));
    QCOMPARE(corvane::engine_name(Engine::Q2pro), std::string_view("Q2PRO"));
    QCOMPARE(corvane::engine_name(Engine::Original), std::string_view("Quake II"));
}

void EnginesTest::config_roots_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<YamagiHome>("yamagiHome");
    QTest::addColumn<bool>("q2proSystemWide");
    QTest::addColumn<QStringList>("existing"); // folders under the home folder
    QTest::addColumn<bool>("xdgSet");          // XDG_DATA_HOME points at home/xdg
    QTest::addColumn<QStringList>("roots");    // "data" is the data root, others under home

    const QStringList none;
    QTest::newRow("original") << Engine::Original << YamagiHome::Unknown << false << none << false
                              << QStringList{"data"};
    QTest::newRow("original ignores the per-user folders")
        << Engine::Original << YamagiHome::Xdg << false << QStringList{".yq2", ".q2pro"} << false
        << QStringList{"data"};

    QTest::newRow("Yamagi: ~/.yq2 exists, any build")
        << Engine::Yamagi << YamagiHome::Xdg << false << QStringList{".yq2", ".local/share/YamagiQ2"} << false
        << QStringList{".yq2"};
    QTest::newRow("Yamagi: classic build, nothing yet")
        << Engine::Yamagi << YamagiHome::Classic << false << none << false << QStringList{".yq2"};
    QTest::newRow("Yamagi: classic build beside a newer build's folder")
        << Engine::Yamagi << YamagiHome::Classic << false << QStringList{".local/share/YamagiQ2"} << false
        << QStringList{".yq2"};
    QTest::newRow("Yamagi: XDG build, nothing yet") << Engine::Yamagi << YamagiHome::Xdg << false << none
                                                    << false << QStringList{".local/share/YamagiQ2"};
    QTest::newRow("Yamagi: XDG build, XDG_DATA_HOME set")
        << Engine::Yamagi << YamagiHome::Xdg << false << none << true << QStringList{"xdg/YamagiQ2"};
    QTest::newRow("Yamagi: unknown build, a newer build's folder exists")
        << Engine::Yamagi << YamagiHome::Unknown << false << QStringList{".local/share/YamagiQ2"} << false
        << QStringList{".local/share/YamagiQ2"};
    QTest::newRow("Yamagi: unknown build, XDG_DATA_HOME's folder exists")
        << Engine::Yamagi << YamagiHome::Unknown << false << QStringList{"xdg/YamagiQ2"} << true
        << QStringList{"xdg/YamagiQ2"};
    QTest::newRow("Yamagi: unknown build, nothing yet: ~/.yq2, which every build reads")
        << Engine::Yamagi << YamagiHome::Unknown << false << none << false << QStringList{".yq2"};

    QTest::newRow("Q2PRO: cannot tell: both")
        << Engine::Q2pro << YamagiHome::Unknown << false << none << false << QStringList{".q2pro", "data"};
    QTest::newRow("Q2PRO: system-wide build")
        << Engine::Q2pro << YamagiHome::Unknown << true << none << false << QStringList{".q2pro"};
}

void EnginesTest::config_roots()
{
    QFETCH(Engine, engine);
    QFETCH(YamagiHome, yamagiHome);
    QFETCH(bool, q2proSystemWide);
    QFETCH(QStringList, existing);
    QFETCH(bool, xdgSet);
    QFETCH(QStringList, roots);

    for (const QString &folder : existing)
        QVERIFY(QDir().mkpath(at("home/" + folder)));
    corvane::GameInstall install;
    install.detected = engine;
    install.data_root = local("data");
    install.yamagi_home = yamagiHome;
    install.q2pro_system_wide = q2proSystemWide;
    corvane::UserEnvironment env{local("home"), xdgSet ? local("home/xdg") : std::string()};

    std::vector<std::string> expected;
    for (const QString &root : roots)
        expected.push_back(root == "data" ? install.data_root : local("home/" + root));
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

void EnginesTest::config_folders_join_the_game()
{
    corvane::GameInstall install;
    install.data_root = local("data");
    const corvane::UserEnvironment env{local("home"), {}};
    QCOMPARE(corvane::config_folders(install, Engine::Q2pro, env, "ctf"),
             (std::vector<std::string>{local("home/.q2pro/ctf"), local("data/ctf")}));
    QCOMPARE(corvane::config_folders(install, Engine::Original, env, "baseq2"),
             (std::vector<std::string>{local("data/baseq2")}));
    // No home folder: the engines read their data folder.
    QCOMPARE(corvane::config_folders(install, Engine::Yamagi, {}, "baseq2"),
             (std::vector<std::string>{local("data/baseq2")}));
}

void EnginesTest::make_folder()
{
    QCOMPARE(corvane::make_folder(local("home/.yq2/baseq2")), std::string());
    QVERIFY(QFileInfo(at("home/.yq2/baseq2")).isDir());
    QCOMPARE(corvane::make_folder(local("home/.yq2/baseq2")), std::string());
    // A path through a regular file cannot become a folder, even for root.
    write("plain", "x");
    QVERIFY(!corvane::make_folder(local("plain/baseq2")).empty());
    QVERIFY(!corvane::make_folder(local("plain")).empty());

    // A per-user root is made with its game folder; a data root that is gone is not.
    corvane::GameInstall install;
    install.data_root = local("gone");
    QCOMPARE(corvane::make_config_folder(install, local("home/.q2pro"), "ctf"), std::string());
    QVERIFY(QFileInfo(at("home/.q2pro/ctf")).isDir());
    QVERIFY(!corvane::make_config_folder(install, install.data_root, "baseq2").empty());
    QVERIFY(!QFileInfo::exists(at("gone")));
    QVERIFY(QDir().mkpath(at("gone")));
    QCOMPARE(corvane::make_config_folder(install, install.data_root, "baseq2"), std::string());
    QVERIFY(QFileInfo(at("gone/baseq2")).isDir());
}

QTEST_APPLESS_MAIN(EnginesTest)
#include "test_engines.moc"

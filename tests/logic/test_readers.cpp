// The readers of the player's content: archive directories and which archives each engine
// loads, map titles from the entity lump or maps.lst, and demo summaries, over bytes the
// tests make, good and broken.
#include "core/archives/archive.h"
#include "core/demos/demo.h"
#include "core/gamedata/gamedata.h"
#include "core/maps/bsp.h"
#include "core/maps/engine_maps.h"
#include "support/game_content.h"
#include "support/thread_io.h"
#include "support/qt_lists.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

using namespace testing;

// Each private slot is one Qt Test function, and each `_data` slot fills the rows of the slot with
// the same name without the suffix; QtTest runs them in declaration order within one object.
class ReadersTest : public QObject
{
    Q_OBJECT
private slots:
    void pakDirectory_data();
    void pakDirectory();
    void zipDirectoryAndMember();
    void archiveOrder_data();
    void archiveOrder();
    void mapTitle_data();
    void mapTitle();
    void mapsList_data();
    void mapsList();
    void engineMapsList_data();
    void engineMapsList();
    void entityFiles_data();
    void entityFiles();
    void demoSummary_data();
    void demoSummary();
    void largeArchiveReadOnce_data();
    void largeArchiveReadOnce();
    void inflatedMapStaysBounded();
    void sparseDemoReadInPart();
    void steamListBounded();

private:
    // Shared by every test function; each row writes to the same file name in it, so a later row's
    // bytes replace the earlier row's file before it is read.
    QTemporaryDir dir_;
};

using testing::qlist;

namespace {

// Gives a file path inside the test's temporary directory as a std::string for the readers, which
// take standard paths.
std::string path(const QTemporaryDir &dir, const char *name)
{
    return dir.filePath(QString::fromUtf8(name)).toStdString();
}

// The process's peak memory since the last reset, in KiB; resetting needs Linux 4.0.
std::uint64_t peakKiB(bool reset)
{
    // If clear_refs cannot be opened the reset is skipped, and the value read below is then the
    // peak since the process began, so growth measured against it can only come out smaller.
    if (reset) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    // Returns 0 when the status file is unreadable; callers subtract two such values, so an
    // unreadable file makes the growth 0 rather than failing.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A status line reads like "VmHWM:     12345 kB": mid(6) drops the label, trimmed drops the
    // padding, and the first space-separated word, 12345, is the KiB count.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toULongLong();
    return 0;
}

// A map whose entity lump lies `gap` bytes after its header, as map compilers write it last.
std::string mapWithGap(const std::string &title, std::size_t gap)
{
    // One worldspawn entity whose only key is the message, so the title read back is exactly
    // `title`.
    const std::string entities = "{ \"message\" \"" + title + "\" }";
    // Keeps only the 160-byte header: the magic, the version and a directory of 8-byte lump
    // entries, the first of which is the entity lump.
    std::string b = minimalBsp(title).substr(0, 160);
    // Bytes 8 to 15 are the entity lump's offset and length; for a 40 MiB gap the offset becomes
    // 160 + 41,943,040.
    b.replace(8, 8, le32(static_cast<int>(160 + gap)) + le32(static_cast<int>(entities.size())));
    // The gap is all zero bytes, which a zip member compresses to almost nothing.
    return b + std::string(gap, '\0') + entities;
}

} // namespace

// An expected list of {"unreadable"} means the directory read must fail with an error, while an
// empty list means it succeeds with no maps.
void ReadersTest::pakDirectory_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("maps"); // empty and "unreadable": no directory at all
    const std::string map = minimalBsp("Outer Base");
    // Six entries, of which only two are expected: deep.bsp is in a subfolder, the pcx is no map,
    // the second base1.bsp repeats a name, and ".bsp" has an empty base name.
    const std::string good = pakArchive({{"maps/base1.bsp", map},
                                         {"MAPS/Fact1.BSP", map},
                                         {"maps/sub/deep.bsp", map},
                                         {"pics/colormap.pcx", "x"},
                                         {"maps/base1.bsp", "again"},
                                         {"maps/.bsp", map}});
    // Fact1.BSP keeps its case and passes as a map although both folder and extension are upper
    // case.
    QTest::newRow("maps directly in maps/, each once, any case") << QByteArray::fromStdString(good)
                                                                  << QStringList{"base1.bsp", "Fact1.BSP"};
    std::string beyond = good;
    // The second entry's length now runs past the file's end: it is left out.
    const std::size_t second = beyond.size() - 6 * 64 + 64 + 60;
    // A length of 1 GiB on MAPS/Fact1.BSP runs past the file, so only that entry is dropped while
    // the rest of the directory stays readable.
    beyond.replace(second, 4, le32(1 << 30));
    QTest::newRow("entry beyond the end dropped") << QByteArray::fromStdString(beyond) << QStringList{"base1.bsp"};
    std::string wrongMagic = good;
    // Changes the first of the four magic bytes, so the header no longer reads PACK.
    wrongMagic[0] = 'J';
    QTest::newRow("no PACK magic") << QByteArray::fromStdString(wrongMagic) << QStringList{"unreadable"};
    // Six bytes cannot hold the twelve-byte header of magic, directory offset and directory
    // length.
    QTest::newRow("header cut") << QByteArray("PACK\x0c\x00", 6) << QStringList{"unreadable"};
    std::string directoryBeyond = good;
    // Bytes 8 to 11 are the directory length; 1 MiB from the stored offset reaches past the end,
    // and the whole archive is rejected rather than read in part.
    directoryBeyond.replace(8, 4, le32(1 << 20));
    QTest::newRow("directory beyond the end") << QByteArray::fromStdString(directoryBeyond)
                                              << QStringList{"unreadable"};
    // A negative directory offset must fail outright, not be read as a huge unsigned position.
    QTest::newRow("negative offset") << QByteArray::fromStdString("PACK" + le32(-12) + le32(64))
                                     << QStringList{"unreadable"};
    // A valid header with no entries is readable and yields no maps, which keeps it apart from the
    // unreadable rows.
    QTest::newRow("empty directory") << QByteArray::fromStdString(pakArchive({})) << QStringList{};
}

void ReadersTest::pakDirectory()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, maps);
    const std::string file = path(dir_, "pak0.pak");
    QVERIFY(writeBytes(file, bytes.toStdString()));
    std::string error;
    const auto entries = corvane::read_archive_directory(file, error);
    // The unreadable rows must return no directory and also leave an error text for the caller.
    if (maps == QStringList{"unreadable"}) {
        QVERIFY(!entries);
        QVERIFY(!error.empty());
        return;
    }
    QVERIFY2(entries, error.c_str());
    QCOMPARE(qlist(corvane::maps_in_directory(*entries)), maps);
    // The title is read through the archive by map name; in the good row base1.bsp appears twice
    // and the expected "Outer Base" shows the first entry's bytes are read, not the later "again".
    if (!maps.isEmpty())
        QCOMPARE(corvane::read_archived_map_title(file, maps.first().toStdString()).value_or("<none>"),
                 std::string("Outer Base"));
}

void ReadersTest::zipDirectoryAndMember()
{
    const std::string file = path(dir_, "maps.pk3");
    // The "maps/" entry is a folder with no bytes and readme.txt is outside maps/, so neither may
    // be listed.
    QVERIFY(writeZipArchive(file, {{"maps/", ""}, {"maps/q2dm1.bsp", minimalBsp("The Edge")},
                                   {"maps/untitled.bsp", minimalBsp("")}, {"readme.txt", "hello"}}));
    std::string error;
    const auto entries = corvane::read_archive_directory(file, error);
    QVERIFY2(entries, error.c_str());
    QCOMPARE(qlist(corvane::maps_in_directory(*entries)), (QStringList{"q2dm1.bsp", "untitled.bsp"}));
    // The lookup name differs in case from the stored q2dm1.bsp and is still found.
    QCOMPARE(corvane::read_archived_map_title(file, "Q2DM1.bsp").value_or("<none>"), std::string("The Edge"));
    // A map without a message gives an empty title, not an absent one.
    QCOMPARE(corvane::read_archived_map_title(file, "untitled.bsp").value_or("<none>"), std::string());
    // Only a name with no member in the archive gives no value at all.
    QVERIFY(!corvane::read_archived_map_title(file, "missing.bsp"));
    // The third argument caps how many bytes are read: three of "hello" give "hel".
    QCOMPARE(corvane::read_archive_member(file, "readme.txt", 3).value_or(""), std::string("hel"));

    // A pk3 that is no zip file, and one cut in its central directory.
    const std::string garbage = path(dir_, "garbage.pk3");
    // Begins with a zip local-header signature but has no central directory after it.
    QVERIFY(writeBytes(garbage, "PK\x03\x04 no zip at all"));
    QVERIFY(!corvane::read_archive_directory(garbage, error));
    QFile whole(QString::fromStdString(file));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const std::string cut = path(dir_, "cut.pk3");
    // Cutting 30 bytes removes the end-of-central-directory record, at least 22 bytes, and the
    // tail of the directory before it.
    QVERIFY(writeBytes(cut, bytes.left(bytes.size() - 30).toStdString()));
    QVERIFY(!corvane::read_archive_directory(cut, error));
    // The in-memory parser must reject the same cut bytes that the file reader rejects.
    QVERIFY(!corvane::parse_zip_directory(bytes.left(bytes.size() - 30).toStdString()));
    // All four members are counted, the "maps/" folder entry among them, even though only two are
    // maps.
    QCOMPARE(corvane::parse_zip_directory(bytes.toStdString())->size(), std::size_t(4));
}

void ReadersTest::archiveOrder_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QStringList>("folder");
    QTest::addColumn<QStringList>("loaded");
    // Names are out of order and mixed in case and extension, so each engine's filter and sort
    // both show in its expected list.
    const QStringList folder{"zz.pak", "pak10.pak", "pak2.pak", "PAK1.pak", "pak0.pak", "maps.pk3",
                             "a.pkz", "pak0.pk3", "b.zip", "c.pk2", "notes.txt", "pak100.pak", "pak9.pak"};
    // Only lower-case pak0 to pak9 are kept: PAK1.pak, pak10.pak and pak100.pak are left out, and
    // the missing pak1 does not stop pak2 and pak9.
    QTest::newRow("original: pak0 to pak9") << int(corvane::Engine::Original) << folder
                                            << QStringList{"pak0.pak", "pak2.pak", "pak9.pak"};
    // As expected here, pak10 counts as numbered but pak100 does not; the rest follow by type
    // (pak, pk2, pk3, pkz, zip) and keep the folder's order within a type, so zz.pak comes before
    // pak100.pak.
    QTest::newRow("yamagi: numbered per type, then the rest per type in folder order")
        << int(corvane::Engine::Yamagi) << folder
        << QStringList{"pak0.pak", "pak2.pak", "pak9.pak", "pak10.pak", "pak0.pk3", "zz.pak", "pak100.pak",
                       "c.pk2", "maps.pk3", "a.pkz", "b.zip"};
    // PAK1.pak and pak100.pak are kept as numbered paks, the rest follow sorted by name (a.pkz
    // before zz.pak), and pk2, pk3 and zip files are dropped.
    QTest::newRow("q2pro: pak by number, then by name; .pak and .pkz only")
        << int(corvane::Engine::Q2pro) << folder
        << QStringList{"pak0.pak", "PAK1.pak", "pak2.pak", "pak9.pak", "pak10.pak", "pak100.pak", "a.pkz",
                       "zz.pak"};
}

void ReadersTest::archiveOrder()
{
    QFETCH(int, engine);
    QFETCH(QStringList, folder);
    QFETCH(QStringList, loaded);
    std::vector<std::string> names;
    for (const QString &n : folder)
        names.push_back(n.toStdString());
    // The engine travels through the row as an int because the test table holds plain types, and
    // is cast back here.
    QCOMPARE(qlist(corvane::loaded_archives(names, static_cast<corvane::Engine>(engine))), loaded);
}

void ReadersTest::mapTitle_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title"); // "<none>": not a map
    const std::string map = minimalBsp("Outer Base");
    QTest::newRow("message of worldspawn") << QByteArray::fromStdString(map) << "Outer Base";
    QTest::newRow("no message") << QByteArray::fromStdString(minimalBsp("")) << "";
    std::string qbsp = map;
    // Replaces the four magic bytes; the engine's alternative magic is still read as a map.
    qbsp.replace(0, 4, "QBSP");
    QTest::newRow("Q2PRO's QBSP") << QByteArray::fromStdString(qbsp) << "Outer Base";
    std::string v29 = map;
    // Bytes 4 to 7 are the version; version 29 belongs to another format and gives no title.
    v29.replace(4, 4, le32(29));
    QTest::newRow("Quake's version 29") << QByteArray::fromStdString(v29) << "<none>";
    // 100 bytes are fewer than the 160-byte header, so there is no lump directory to read.
    QTest::newRow("header cut") << QByteArray::fromStdString(map.substr(0, 100)) << "<none>";
    std::string lumpBeyond = map;
    // Bytes 12 to 15 are the entity lump's length; 1 MiB from offset 160 reaches past the file.
    lumpBeyond.replace(12, 4, le32(1 << 20));
    QTest::newRow("entity lump beyond the end") << QByteArray::fromStdString(lumpBeyond) << "<none>";
    // Entity texts: comments, a message after other keys, a second entity's message, line breaks.
    auto withEntities = [&](const std::string &entities) {
        // Rebuilds the map with the given entity text right after the header at offset 160, with
        // its exact length.
        std::string b = map.substr(0, 160);
        b.replace(8, 8, le32(160) + le32(static_cast<int>(entities.size())));
        return QByteArray::fromStdString(b + entities);
    };
    QTest::newRow("comment and keys first")
        << withEntities("// made by hand\n{ \"sky\" \"unit1_\" \"message\" \"The\\nEdge\" }") << "The\\nEdge";
    // A real newline inside the quotes becomes a space and the trailing space is trimmed:
    // "Two\nLines " gives "Two Lines".
    QTest::newRow("line break in title") << withEntities("{ \"message\" \"Two\nLines \" }") << "Two Lines";
    // Only the first entity is searched; a message in a later entity does not give the title.
    QTest::newRow("only a later entity has one")
        << withEntities("{ \"classname\" \"worldspawn\" }\n{ \"message\" \"not the level\" }") << "";
    // A quote that never closes gives the text up to the end of the lump.
    QTest::newRow("unterminated quote") << withEntities("{ \"message\" \"Open") << "Open";
    // An empty lump still counts as a map, so the title is empty rather than absent.
    QTest::newRow("no entity at all") << withEntities("") << "";
}

void ReadersTest::mapTitle()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    const std::string file = path(dir_, "map.bsp");
    QVERIFY(writeBytes(file, bytes.toStdString()));
    // The file reader and the in-memory parser must agree on every row, the sentinel included.
    const auto read = corvane::read_map_title(file);
    QCOMPARE(read ? QString::fromStdString(*read) : QStringLiteral("<none>"), title);
    const auto parsed = corvane::bsp_title(bytes.toStdString());
    QCOMPARE(parsed ? QString::fromStdString(*parsed) : QStringLiteral("<none>"), title);
}

void ReadersTest::mapsList_data()
{
    QTest::addColumn<QByteArray>("text");
    // Each pair is written "file=title" so a whole parse compares as one list.
    QTest::addColumn<QStringList>("pairs"); // "file=title"
    // CR LF endings, blank lines and leading spaces are all whitespace between words.
    QTest::newRow("one pair a line, CR LF, blank lines")
        << QByteArray("base1 \"Outer Base\"\r\n\n  q2dm1   \"The Edge\"\n")
        << QStringList{"base1=Outer Base", "q2dm1=The Edge"};
    // Yamagi's menu (src/client/menu/menu.c, MapsInLst) reads word after word with COM_Parse.
    QTest::newRow("words pair across lines")
        << QByteArray("q2dm1 \"The Edge\" extra\n// a comment line\nlone\nbase1\n\"Outer Base\"\n")
        << QStringList{"q2dm1=The Edge", "extra=lone", "base1=Outer Base"};
    // "lone" ends the text with no word after it, so it forms no pair and is dropped.
    QTest::newRow("a name alone at the end has no title")
        << QByteArray("base1 Outer\nlone\n") << QStringList{"base1=Outer"};
    // The empty quoted title stops parsing, so even base1 is not kept and q2dm1 Edge is never
    // reached.
    QTest::newRow("an empty word ends the list") << QByteArray("base1 \"\" q2dm1 Edge\n") << QStringList{};
    // The 64-character name is skipped alone, so base1 still pairs with its own title instead of
    // being taken as the title.
    QTest::newRow("a name too long is skipped alone")
        << QByteArray(QByteArray(64, 'm') + " base1 \"Outer Base\"") << QStringList{"base1=Outer Base"};
    // A 70-character title comes back as its first 63 characters.
    QTest::newRow("a title is cut as the engine cuts it")
        << QByteArray("base1 \"" + QByteArray(70, 't') + "\"") << QStringList{"base1=" + QString(63, 't')};
}

void ReadersTest::mapsList()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, pairs);
    QStringList got;
    // Pairs are compared in the order the parser returns them, which must follow the text.
    for (const auto &[file, title] : corvane::parse_maps_list(text.toStdString()))
        got << QString::fromStdString(file + "=" + title);
    QCOMPARE(got, pairs);
}

void ReadersTest::engineMapsList_data()
{
    // A mod "ctf" over baseq2; each file holds "q2dm1 <where it is>".
    QTest::addColumn<int>("engine");
    // Each name marks one place that gets a maps.lst: loose in a folder or inside that folder's
    // pak0.pak.
    QTest::addColumn<QStringList>("files"); // modLoose, modPak, baseLoose, basePak
    QTest::addColumn<QString>("title");
    using corvane::Engine;
    const QStringList all = {"modLoose", "modPak", "baseLoose", "basePak"};
    // With all four present, Yamagi's pick is the mod's pak rather than its loose file.
    QTest::newRow("Yamagi: the mod's pak before its loose file") << int(Engine::Yamagi) << all << "modPak";
    QTest::newRow("Yamagi: the mod's loose file")
        << int(Engine::Yamagi) << QStringList{"modLoose", "baseLoose"} << "modLoose";
    // With the mod holding none, Yamagi takes the base game's pak over its loose file.
    QTest::newRow("Yamagi: the base game's pak when the mod has none")
        << int(Engine::Yamagi) << QStringList{"baseLoose", "basePak"} << "basePak";
    QTest::newRow("original: the mod's loose file first") << int(Engine::Original) << all << "modLoose";
    // Without loose files, the original engine takes the mod's pak over the base game's.
    QTest::newRow("original: else as any game file")
        << int(Engine::Original) << QStringList{"modPak", "basePak"} << "modPak";
    // Q2PRO reads no maps.lst, so q2dm1 has no entry and the title stays empty.
    QTest::newRow("Q2PRO reads none") << int(Engine::Q2pro) << all << "";
}

void ReadersTest::engineMapsList()
{
    QFETCH(int, engine);
    QFETCH(QStringList, files);
    QFETCH(QString, title);
    // A fresh directory per row, so files from one row cannot decide another.
    QTemporaryDir dir;
    const std::string mod = dir.filePath("ctf").toStdString(), base = dir.filePath("baseq2").toStdString();
    for (const QString &f : files) {
        // Each list gives q2dm1 the name of its own source as the title, so the title read back
        // shows which file won.
        const std::string list = "q2dm1 \"" + f.toStdString() + "\"\n";
        const std::string folder = f.startsWith("mod") ? mod : base;
        // A file ending in "Pak" goes into that folder's pak0.pak as a maps.lst member; the others
        // are written loose.
        QVERIFY(f.endsWith("Pak")
                    ? testing::writeBytes(folder + "/pak0.pak", testing::pakArchive({{"maps.lst", list}}))
                    : testing::writeBytes(folder + "/maps.lst", list));
    }
    // The mod comes first in the search paths and the base game after it.
    const auto titles = corvane::engine_maps_list(static_cast<corvane::Engine>(engine), {mod, base});
    const auto it = titles.find("q2dm1");
    QCOMPARE(it == titles.end() ? QString() : QString::fromStdString(it->second), title);
}

void ReadersTest::entityFiles_data()
{
    // maps/x@29b1.ent and maps/x.ent; 0x29b1 is the CRC-16 (0x1021 from 0xffff) of "123456789".
    QTest::addColumn<int>("engine");
    QTest::addColumn<QByteArray>("entities"); // the map's own, ending in its closing byte
    QTest::addColumn<bool>("withCrc");        // the file named by the CRC is there
    QTest::addColumn<QString>("title");       // "-": none
    using corvane::Engine;
    // Ten bytes: the nine digits and a trailing byte, so the CRC named in the file name is taken
    // over the text without its last byte.
    const QByteArray matching("123456789\0", 10);
    QTest::newRow("Yamagi: the file named by the map's CRC first")
        << int(Engine::Yamagi) << matching << true << "By CRC";
    // Nine bytes give a CRC over "12345678", which names no file present, so the plain .ent is
    // used.
    QTest::newRow("Yamagi: another map's CRC")
        << int(Engine::Yamagi) << QByteArray("12345678\0", 9) << true << "Plain";
    // Without the CRC-named file the plain name is used even though the CRC would match.
    QTest::newRow("Yamagi: the plain name") << int(Engine::Yamagi) << matching << false << "Plain";
    // The original engine reads no .ent file even with both present.
    QTest::newRow("original: none") << int(Engine::Original) << matching << true << "-";
    QTest::newRow("Q2PRO: none") << int(Engine::Q2pro) << matching << true << "-";
}

void ReadersTest::entityFiles()
{
    QFETCH(int, engine);
    QFETCH(QByteArray, entities);
    QFETCH(bool, withCrc);
    QFETCH(QString, title);
    QTemporaryDir dir;
    const std::string base = dir.filePath("baseq2").toStdString();
    // Builds a worldspawn entity whose message identifies which .ent file was read.
    auto worldspawn = [](const std::string &message) {
        return "{\n\"classname\" \"worldspawn\"\n\"message\" \"" + message + "\"\n}\n";
    };
    // The plain file is written in every row; only the CRC-named file depends on the row.
    QVERIFY(testing::writeBytes(base + "/maps/x.ent", worldspawn("Plain")));
    if (withCrc)
        QVERIFY(testing::writeBytes(base + "/maps/x@29b1.ent", worldspawn("By CRC")));
    // The map is named by its base name "x", and the CRC is taken over the given entity bytes.
    const auto got = corvane::entity_file_title(static_cast<corvane::Engine>(engine), {base}, "x",
                                                std::string_view(entities.constData(), entities.size()));
    QCOMPARE(got ? QString::fromStdString(*got) : QStringLiteral("-"), title);
}

void ReadersTest::demoSummary_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The four fields are joined with "|" so one string covers map, title, player and seconds.
    QTest::addColumn<QString>("summary"); // map|title|player|seconds, or "unreadable"
    // The map comes from the config string path without maps/ and .bsp, and the player is the text
    // before the backslash in the slot the third serverData argument picks: 1312 for 0, 1314 for
    // 2.
    const std::string start =
        demoBlock(serverData(34, "baseq2", 0, "Outer Base") + configString(33, "maps/base1.bsp") +
                  configString(1312, "Ranger\\male/grunt"));
    std::string frames;
    // Six frames numbered 100 to 350; the expected 25 seconds is (350 − 100) / 10, so frame
    // numbers run in tenths of a second.
    for (int f = 100; f <= 350; f += 50)
        frames += demoBlock(frame(f));
    QTest::newRow("client demo") << QByteArray::fromStdString(start + frames + demoEnd())
                                 << "base1|Outer Base|Ranger|25";
    // A third argument of −1 leaves the player empty, and the missing end mark still allows a
    // summary.
    QTest::newRow("server demo: no player, no end mark")
        << QByteArray::fromStdString(demoBlock(serverData(34, "ctf", -1, "The Edge") +
                                               configString(33, "maps/q2dm1.bsp")) +
                                     frames)
        << "q2dm1|The Edge||25";
    // Config strings after the first block are still used; a single frame 7 gives 0 seconds.
    QTest::newRow("config strings in a second block")
        << QByteArray::fromStdString(demoBlock(serverData(34, "baseq2", 2, "X")) +
                                     demoBlock(configString(33, "maps/x.bsp") + configString(1314, "Bob\\f/a")) +
                                     demoBlock(frame(7)) + demoEnd())
        << "x|X|Bob|0";
    // Protocol 26 with an empty game folder and no map config string still gives the title.
    QTest::newRow("older protocol 26") << QByteArray::fromStdString(demoBlock(serverData(26, "", 0, "Old")))
                                       << "|Old||0";
    // The cut falls five bytes into the first frame block, so that block's length runs past the
    // end.
    QTest::newRow("cut in a block") << QByteArray::fromStdString((start + frames).substr(0, start.size() + 5))
                                    << "unreadable";
    // After the first block only two of a length field's four bytes remain.
    QTest::newRow("cut in a length") << QByteArray::fromStdString(start + "\x05\x00") << "unreadable";
    QTest::newRow("garbage") << QByteArray("this is no demo at all, only text") << "unreadable";
    QTest::newRow("empty") << QByteArray() << "unreadable";
    // Protocol 36 is refused rather than read as protocol 34.
    QTest::newRow("Q2PRO's extended protocol")
        << QByteArray::fromStdString(demoBlock(serverData(36, "baseq2", 0, "X"))) << "unreadable";
    // A negative block length is refused although seven bytes follow it.
    QTest::newRow("negative length") << QByteArray::fromStdString(le32(-7) + "xxxxxxx") << "unreadable";
    // A demo whose first block holds no server data is refused.
    QTest::newRow("first block no server data") << QByteArray::fromStdString(demoBlock(frame(1)))
                                                << "unreadable";
}

void ReadersTest::demoSummary()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, summary);
    const std::string file = path(dir_, "demo.dm2");
    QVERIFY(writeBytes(file, bytes.toStdString()));
    std::string why;
    // why must hold a reason whenever no summary is returned.
    const auto demo = corvane::read_demo_summary(file, why);
    if (summary == QLatin1String("unreadable")) {
        QVERIFY(!demo);
        QVERIFY(!why.empty());
        return;
    }
    QVERIFY2(demo, why.c_str());
    QCOMPARE(QString::fromStdString(demo->map + "|" + demo->title + "|" + demo->player + "|" +
                                    std::to_string(demo->seconds)),
             summary);
}

void ReadersTest::largeArchiveReadOnce_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("maps");
    // Every entry is a map, so all 160,000 are listed.
    QTest::newRow("PAK of 160,000 maps") << "pak0.pak" << 160000 << 160000;
    // 983,000 entries of 64 bytes make a directory of 62,912,000 bytes, about 60 MB, of which only
    // 20 name maps.
    QTest::newRow("PAK with a 60 MB directory") << "pak0.pak" << 983000 << 20;
    // A zip of 160,000 members in which only the first 20 carry map bytes.
    QTest::newRow("pk3 of 160,000 maps") << "many.pk3" << 160000 << 160000;
}

// However many entries an archive has, listing its maps and titling the rows shown reads its
// directory once, not once or twice more for each row.
void ReadersTest::largeArchiveReadOnce()
{
    QFETCH(QString, archive);
    QFETCH(int, entries);
    QFETCH(int, maps);
    QTemporaryDir game;
    const std::string base = game.filePath(QStringLiteral("baseq2")).toStdString();
    const std::string file = base + "/" + archive.toStdString();
    const std::string map = minimalBsp("Outer Base");
    // Index i below `maps` names a map, the rest a picture; six digits hold every index up to
    // 983,000.
    auto nameOf = [&](int i) {
        char name[40];
        std::snprintf(name, sizeof name, i < maps ? "maps/m%06d.bsp" : "pics/p%06d.pcx", i);
        return std::string(name);
    };
    if (archive.endsWith(QLatin1String(".pak"))) {
        // Every entry shares the one map's bytes.
        std::string pak = "PACK" + le32(12 + static_cast<int>(map.size())) + le32(entries * 64) + map;
        // Reserving first keeps the append loop from reallocating a string of up to 60 MB over and
        // over.
        pak.reserve(pak.size() + std::size_t(entries) * 64);
        for (int i = 0; i < entries; ++i) {
            std::string name = nameOf(i);
            // Names fill the 56-byte name field, padded with zeros.
            name.resize(56, '\0');
            // Every entry points at the one map at offset 12, so each map in the listing has the
            // same title.
            pak += name + le32(12) + le32(static_cast<int>(map.size()));
        }
        QVERIFY(writeBytes(file, pak));
    } else {
        Members members;
        for (int i = 0; i < entries; ++i)
            members.push_back({nameOf(i), i < 20 ? map : std::string()});
        QVERIFY(writeZipArchive(file, members));
    }
    // Listing goes through base/maps, so the folder is created next to the archive.
    QVERIFY(std::filesystem::create_directories(base + "/maps"));
    // The directory's size is the file less the pak's one map copy; for the pk3 the whole file is
    // counted.
    const std::uint64_t directory =
        std::filesystem::file_size(file) - (archive.endsWith(".pak") ? map.size() : 0);

    // Bytes read are measured as the difference of testing::bytesRead() around all the listing and
    // titling calls.
    const std::uint64_t before = testing::bytesRead();
    const auto listed = corvane::list_maps(base + "/maps", {}, corvane::Engine::Yamagi);
    QCOMPARE(listed.size(), std::size_t(maps));
    // Titles the first 20 rows the way a view would show them, each by its listed name.
    for (int row = 0; row < 20; ++row)
        QCOMPARE(corvane::read_archived_map_title(file, listed[std::size_t(row)].name).value_or("<none>"),
                 std::string("Outer Base"));
    // A second refresh of an archive that did not change reads nothing of it.
    QCOMPARE(corvane::list_maps(base + "/maps", {}, corvane::Engine::Yamagi).size(), std::size_t(maps));
    const std::uint64_t read = testing::bytesRead() - before;
    // Allows one and a half directories plus 1 MiB: about 95 MB for the 60 MB directory, less than
    // reading it twice.
    QVERIFY2(read < directory + directory / 2 + (1u << 20),
             qPrintable(QStringLiteral("%1 bytes read for a directory of %2").arg(read).arg(directory)));
}

// A pk3 whose map claims its entity lump 40 MB in (its bytes are zeros that deflate to next to
// nothing) is not inflated that far, nor held in memory; a real map's title, however far in
// its lump lies within the limit, is read.
void ReadersTest::inflatedMapStaysBounded()
{
    const std::string file = path(dir_, "bomb.pk3");
    // The entity lump claims to lie 40 MiB in, behind zeros that compress to almost nothing.
    std::string bomb = mapWithGap("Never Read", 40u << 20);
    QVERIFY(
        writeZipArchive(file, {{"maps/bomb.bsp", bomb}, {"maps/real.bsp", mapWithGap("Far In", 6u << 20)}}));
    // Frees the 40 MiB of zeros so the memory measured next does not include them.
    bomb = std::string();
    bomb.shrink_to_fit();
    // The zeros compress so far that the whole archive stays under 1 MiB.
    QVERIFY(std::filesystem::file_size(file) < (1u << 20));

    // Resets the peak and takes the baseline that the growth is measured from.
    const std::uint64_t peak = peakKiB(true);
    QVERIFY(!corvane::read_archived_map_title(file, "bomb.bsp"));
    // The min keeps the unsigned difference from wrapping when the later reading comes out lower.
    const std::uint64_t grown = peakKiB(false) - std::min(peak, peakKiB(false));
    // Inflating the whole 40 MiB would raise the peak by about 40,960 KiB, five times the 8,192
    // KiB allowed.
    QVERIFY2(grown < 8 * 1024, qPrintable(QStringLiteral("memory grew by %1 KiB").arg(grown)));
    QCOMPARE(corvane::read_archived_map_title(file, "real.bsp").value_or("<none>"), std::string("Far In"));
}

// A demo of 1 GB, nearly all of it a hole, is read in part: its beginning, then block lengths
// until a limit, not the whole gigabyte.
void ReadersTest::sparseDemoReadInPart()
{
    const std::string file = path(dir_, "sparse.dm2");
    std::string demo =
        demoBlock(serverData(34, "baseq2", 0, "Outer Base") + configString(33, "maps/base1.bsp"));
    // Sixty-one frames numbered 10 to 610, which the summary turns into (610 − 10) / 10 = 60
    // seconds.
    for (int f = 10; f <= 610; f += 10)
        demo += demoBlock(frame(f));
    QVERIFY(writeBytes(file, demo));
    // Extends the file to 1 GiB with zero bytes after the frames, which the reader must not read
    // through.
    std::filesystem::resize_file(file, 1ull << 30);

    const std::uint64_t before = testing::bytesRead();
    std::string why;
    const auto summary = corvane::read_demo_summary(file, why);
    const std::uint64_t read = testing::bytesRead() - before;
    // Allows 32 MiB of a 1 GiB file.
    QVERIFY2(read < (32u << 20), qPrintable(QStringLiteral("%1 bytes read").arg(read)));
    QVERIFY2(summary, why.c_str());
    QCOMPARE(summary->map, std::string("base1"));
    QCOMPARE(summary->seconds, 60);
    // Removes the gigabyte file now rather than leaving it for the temporary directory.
    std::filesystem::remove(file);
}

// A 1 MB libraryfolders.vdf listing 59,000 libraries gives a player's handful, not all of them.
void ReadersTest::steamListBounded()
{
    std::string vdf = "\"libraryfolders\"\n{\n";
    // Appends numbered libraries until the text is just under 1 MiB, tens of thousands of entries.
    for (int i = 0; vdf.size() < (1u << 20) - 40; ++i)
        vdf += "\"" + std::to_string(i) + "\" { \"path\" \"/l/" + std::to_string(i) + "\" }\n";
    vdf += "}\n";
    const auto libraries = corvane::parse_steam_libraries(vdf);
    // Exactly the limit is kept, however many are listed.
    QCOMPARE(libraries.size(), corvane::SteamLibraryLimit);
    // The libraries kept are from the start of the file, in its order.
    QCOMPARE(libraries.front(), std::string("/l/0"));
}

// Runs the tests without a GUI application, since only files and memory are used.
QTEST_GUILESS_MAIN(ReadersTest)
#include "test_readers.moc"

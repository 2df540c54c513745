// The settings file's profile rules: what a read returns, what a write keeps, and how a write
// fails without touching the file.
#include "core/settings/keys.h"
#include "core/settings/profile.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using corvane::ProfileEntry;
using corvane::ProfileReader;

// Covers reading values from text, integer parsing, writing text and files, and the settings key
// table.
class ProfileTest : public QObject
{
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void integers_data();
    void integers();
    void hugeFileReadsWhatItNeeds();
    void anyTextKeepsTheRules();
    void writeKeepsWhatItDoesNotOwn();
    void firstWriteThenSecondIsByteIdentical();
    void writeFailuresLeaveTheFile();
    void writesThroughSymlink();
    void readingTheFile();
    void keyTableAndDefaults();
};

namespace {

// Reads one key of `text` (the key asked for is the only one wanted).
std::optional<std::string> read(const std::string &text, const std::string &section, const std::string &key)
{
    return ProfileReader(text, {{section, key}}).value(section, key);
}

std::string slurp(const std::string &path)
{
    // Binary mode keeps CR bytes as stored, and a file that cannot be opened yields an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const std::string &path, const std::string &text)
{
    // Binary mode writes "\n" untranslated, replacing any previous content.
    std::ofstream(path, std::ios::binary) << text;
}

std::string repeat(const std::string &piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

void ProfileTest::reads_data()
{
    // QByteArray columns let rows carry NUL bytes and a byte-order mark.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("plain") << QByteArray("[Main]\r\nrun=1\r\n") << QByteArray("Main") << QByteArray("run")
                           << true << QByteArray("1");
    // Both section and key names are matched without regard to case.
    QTest::newRow("names ignore case") << QByteArray("[MAIN]\nRUN=0\n") << QByteArray("main")
                                       << QByteArray("Run") << true << QByteArray("0");
    // Spaces and tabs are trimmed around the key and the value; blanks inside the value stay.
    QTest::newRow("blanks around") << QByteArray("[Main]\n  command \t=  +set x 1 \t\n") << QByteArray("Main")
                                   << QByteArray("command") << true << QByteArray("+set x 1");
    // After trimming, one matching pair of outer quotes is removed, and the blanks inside it are
    // kept.
    QTest::newRow("double quotes") << QByteArray("[Info]\nline 0=\"  hi  \"\n") << QByteArray("Info")
                                   << QByteArray("line 0") << true << QByteArray("  hi  ");
    QTest::newRow("single quotes") << QByteArray("[Info]\nline 0='hi'\n") << QByteArray("Info")
                                   << QByteArray("line 0") << true << QByteArray("hi");
    // Only the outermost pair goes, so ""hi"" reads as "hi".
    QTest::newRow("one pair only") << QByteArray("[Info]\nline 0=\"\"hi\"\"\n") << QByteArray("Info")
                                   << QByteArray("line 0") << true << QByteArray("\"hi\"");
    // A quote with no partner, or a single quote character alone, stays in the value.
    QTest::newRow("unmatched quote kept") << QByteArray("[Info]\nline 0=\"hi\n") << QByteArray("Info")
                                          << QByteArray("line 0") << true << QByteArray("\"hi");
    QTest::newRow("lone quote kept") << QByteArray("[Info]\nline 0=\"\n") << QByteArray("Info")
                                     << QByteArray("line 0") << true << QByteArray("\"");
    // The line is split at its first '=', so later ones belong to the value.
    QTest::newRow("equals in value") << QByteArray("[Main]\ncommand=+set a=b\n") << QByteArray("Main")
                                     << QByteArray("command") << true << QByteArray("+set a=b");
    QTest::newRow("empty value") << QByteArray("[Main]\npath=\n") << QByteArray("Main") << QByteArray("path")
                                 << true << QByteArray("");
    // The earliest matching line wins; the second run and the later [main] section are not
    // consulted.
    QTest::newRow("first line counts") << QByteArray("[Main]\nrun=1\nrun=0\n[main]\nrun=2\n")
                                       << QByteArray("Main") << QByteArray("run") << true << QByteArray("1");
    // Repeated sections are merged: run is absent from the first [Main] but is found in the later
    // [MAIN].
    QTest::newRow("repeated section") << QByteArray("[Main]\na=1\n[Gun]\n[MAIN]\nrun=5\n")
                                      << QByteArray("Main") << QByteArray("run") << true << QByteArray("5");
    QTest::newRow("other section") << QByteArray("[Gun]\nrun=1\n") << QByteArray("Main") << QByteArray("run")
                                   << false << QByteArray();
    // A key line before any header belongs to no section.
    QTest::newRow("before any section")
        << QByteArray("run=1\n[Main]\n") << QByteArray("Main") << QByteArray("run") << false << QByteArray();
    // Lines starting with ';' or '#' are comments, even when they contain '='.
    QTest::newRow("comment") << QByteArray("[Main]\n;run=1\n# run=1\n") << QByteArray("Main")
                             << QByteArray("run") << false << QByteArray();
    QTest::newRow("no equals") << QByteArray("[Main]\nrun\n") << QByteArray("Main") << QByteArray("run")
                               << false << QByteArray();
    // Blanks inside the brackets and a trailing comment still make a header, and a last line
    // without a newline is still read.
    QTest::newRow("blanks in header") << QByteArray("  [ Main ]  ; note\nrun=1") << QByteArray("Main")
                                      << QByteArray("run") << true << QByteArray("1");
    // A UTF-8 byte-order mark at the start is skipped, and CRLF line ends are removed.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[Main]\r\nrun=7\r\n") << QByteArray("Main")
                                     << QByteArray("run") << true << QByteArray("7");
    // A CR not followed by LF does not end the line and stays in the value.
    QTest::newRow("bare CR stays in line") << QByteArray("[Main]\nrun=1\rx\n") << QByteArray("Main")
                                           << QByteArray("run") << true << QByteArray("1\rx");
    // The explicit 14-byte length keeps the embedded NUL, which the reader also keeps.
    QTest::newRow("NUL bytes") << QByteArray("[Main]\nrun=a\0b\n", 14) << QByteArray("Main")
                               << QByteArray("run") << true << QByteArray("a\0b", 3);
    // Values are cut to 1023 characters.
    QTest::newRow("cut at 1023") << QByteArray("[Info]\nline 0=" + QByteArray(2000, 'x'))
                                 << QByteArray("Info") << QByteArray("line 0") << true
                                 << QByteArray(1023, 'x');
    // The cut comes after quote removal: the 1025-byte quoted text yields its 1023 inner bytes.
    QTest::newRow("cut after quotes")
        << QByteArray("[Info]\nline 0=\"" + QByteArray(1023, 'x') + "\"") << QByteArray("Info")
        << QByteArray("line 0") << true << QByteArray(1023, 'x');
    // The cut counts UTF-8 characters, not bytes: 1500 two-byte characters become 1023 characters,
    // or 2046 bytes.
    QTest::newRow("cut counts characters")
        << QByteArray("[Info]\nline 0=" + QByteArray::fromStdString(repeat("\xC3\xA9", 1500)))
        << QByteArray("Info") << QByteArray("line 0") << true
        << QByteArray::fromStdString(repeat("\xC3\xA9", 1023));
}

void ProfileTest::reads()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(bool, found);
    QFETCH(QByteArray, value);
    const auto got = read(text.toStdString(), section.toStdString(), key.toStdString());
    QCOMPARE(got.has_value(), found);
    if (found)
        QCOMPARE(QByteArray::fromStdString(*got), value);
}

// Each row is stored as Gun's hand; anything that is not a whole integer in range gives the
// default 77.
void ProfileTest::integers_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected"); // with default 77

    QTest::newRow("decimal") << QByteArray("12") << 12;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    QTest::newRow("minus") << QByteArray("-7") << -7;
    QTest::newRow("plus") << QByteArray("+7") << 7;
    QTest::newRow("blanks and quotes around") << QByteArray("  \"15\"  ") << 15;
    // Hexadecimal is marked by 0x, 0X or $, with digits in either case.
    QTest::newRow("0x") << QByteArray("0x1F") << 31;
    QTest::newRow("0X") << QByteArray("0X1f") << 31;
    QTest::newRow("dollar") << QByteArray("$ff") << 255;
    // Hexadecimal fills 32 bits and wraps into int, so $FFFFFFFF gives -1.
    QTest::newRow("hex all ones") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1);
    // One above the int maximum is out of range for decimal and falls back to the default.
    QTest::newRow("too large") << QByteArray("2147483648") << 77;
    // Hexadecimal wider than 32 bits also falls back.
    QTest::newRow("hex too large") << QByteArray("0x100000000") << 77;
    QTest::newRow("0x alone") << QByteArray("0x") << 77;
    QTest::newRow("dollar alone") << QByteArray("$") << 77;
    QTest::newRow("sign alone") << QByteArray("-") << 77;
    QTest::newRow("empty") << QByteArray("") << 77;
    QTest::newRow("fraction") << QByteArray("1.5") << 77;
    QTest::newRow("trailing text") << QByteArray("12abc") << 77;
    QTest::newRow("bad hex digit") << QByteArray("0x1G") << 77;
    QTest::newRow("inner blank") << QByteArray("1 2") << 77;
    // A sign is accepted only on decimal numbers.
    QTest::newRow("sign before hex") << QByteArray("-0x10") << 77;
}

void ProfileTest::integers()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    // The row's value is embedded in CRLF text under [Gun].
    const std::string text = "[Gun]\r\nhand=" + stored.toStdString() + "\r\n";
    // missing is requested but absent from the text, so its read returns the default.
    const ProfileReader reader(text, {{"Gun", "hand"}, {"Gun", "missing"}});
    QCOMPARE(reader.read_integer("Gun", "hand", 77), expected);
    QCOMPARE(reader.read_integer("Gun", "missing", 77), 77);
    // A boolean is the same integer, true for anything but 0.
    QCOMPARE(reader.read_boolean("Gun", "hand", true), expected != 0);
}

void ProfileTest::hugeFileReadsWhatItNeeds()
{
    // A 16 MB line without "=", a 16 MB value, a quarter of a million tiny lines, then the key.
    std::string text = "[Main]\n";
    // 16u << 20 is 16 MiB of '[' bytes, a line that is neither a valid header nor a key line.
    text.append(16u << 20, '[');
    text += "\ncommand=";
    text.append(16u << 20, 'y');
    text += "\n";
    // 1 << 18 gives 262144 lines of k=v ahead of the wanted key.
    text += repeat("k=v\n", 1 << 18);
    text += "run=0\n";
    const ProfileReader reader(text, {{"Main", "run"}, {"Main", "command"}});
    QCOMPARE(reader.read_integer("Main", "run", 1), 0);
    // The 16 MiB value is cut to its first 1023 bytes.
    QCOMPARE(reader.read_string("Main", "command", {}), std::string(1023, 'y'));

    // The written text has every LF turned into CRLF and run's one-byte value replaced by another
    // one-byte value, so it grows by exactly one byte per newline.
    const std::string written = corvane::write_profile_text(text, {{"Main", "run", "1"}});
    QCOMPARE(written.size(), text.size() + std::count(text.begin(), text.end(), '\n'));
    QCOMPARE(ProfileReader(written, {{"Main", "run"}}).read_integer("Main", "run", 0), 1);
}

void ProfileTest::anyTextKeepsTheRules()
{
    // Texts made of the profile syntax in random order: after a write every entry reads back,
    // and writing again changes no byte.
    const char *const pieces[] = {"[",   "]",   "=",    "\r", "\n",           "\r\n", " ",
                                  "\t",  "\"",  "'",    ";",  "Main",         "MAIN", "Gun",
                                  "run", "Run", "hand", "x",  "\xEF\xBB\xBF", "\0"};
    const std::vector<ProfileEntry> entries = {
        {"Main", "run", "v1"}, {"Gun", "hand", "v2"}, {"Main", "new", "v3"}, {"Info", "line 0", " v4 "}};
    // A fixed seed of 7 makes every run build the same 3000 texts.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Each text has from 0 to 59 pieces.
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) {
            const char *piece = pieces[random() % std::size(pieces)];
            // The "\0" piece has strlen 0, so it is appended as one NUL byte.
            text.append(piece, *piece ? std::strlen(piece) : 1);
        }
        const std::string once = corvane::write_profile_text(text, entries);
        // Writing the same entries a second time must return the text unchanged.
        QCOMPARE(corvane::write_profile_text(once, entries), once);
        const ProfileReader reader(once,
                                   {{"Main", "run"}, {"Gun", "hand"}, {"Main", "new"}, {"Info", "line 0"}});
        QCOMPARE(reader.value("Main", "run"), std::optional<std::string>("v1"));
        QCOMPARE(reader.value("Gun", "hand"), std::optional<std::string>("v2"));
        QCOMPARE(reader.value("Main", "new"), std::optional<std::string>("v3"));
        // The entry " v4 " reads back without its outer blanks.
        QCOMPARE(reader.value("Info", "line 0"), std::optional<std::string>("v4"));
    }
}

void ProfileTest::writeKeepsWhatItDoesNotOwn()
{
    const std::string before = "; my own notes\n"
                               "[Other]\n"
                               "foo = bar\n"
                               "[MAIN]\n"
                               "  Run = \"1\"\n"
                               "x=$10\n"
                               "; trailing comment\n"
                               "\n"
                               "[Gun]\n"
                               "hand=0x2";
    // Main's new appears twice and the later value 6 is the one written; Sound and Info are absent
    // from the text, so they are appended in entry order.
    const std::vector<ProfileEntry> entries = {
        {"Main", "run", "0"},       {"Main", "new", "5"}, {"Gun", "hand", "1"},
        {"Sound", "s_volume", "3"}, {"Main", "new", "6"}, {"Info", "line 0", "two\r\nlines"},
    };
    // Every line ends in CRLF; the existing key keeps its case as Run but loses indentation,
    // blanks and quotes; new=6 follows the section's last key line, before its comment; and the
    // value's CRLF becomes two spaces.
    const std::string expected = "; my own notes\r\n"
                                 "[Other]\r\n"
                                 "foo = bar\r\n"
                                 "[MAIN]\r\n"
                                 "Run=0\r\n"
                                 "x=$10\r\n"
                                 "new=6\r\n"
                                 "; trailing comment\r\n"
                                 "\r\n"
                                 "[Gun]\r\n"
                                 "hand=1\r\n"
                                 "\r\n"
                                 "[Sound]\r\n"
                                 "s_volume=3\r\n"
                                 "\r\n"
                                 "[Info]\r\n"
                                 "line 0=two  lines\r\n";
    const std::string after = corvane::write_profile_text(before, entries);
    QCOMPARE(QByteArray::fromStdString(after), QByteArray::fromStdString(expected));
    // Names in the wanted list are matched without regard to case too, and $10 reads as 16.
    QCOMPARE(ProfileReader(after, {{"main", "X"}}).read_integer("Main", "x", 0), 16);
}

void ProfileTest::firstWriteThenSecondIsByteIdentical()
{
    std::vector<ProfileEntry> entries;
    // Every key in the table gets a value built from its own name.
    for (const corvane::SettingKey &k : corvane::settings_keys())
        entries.push_back({std::string(k.section), std::string(k.key), "v " + std::string(k.key)});
    // Writing into empty text lays the sections out in table order.
    const std::string first = corvane::write_profile_text({}, entries);
    QVERIFY(first.starts_with("[Main]\r\nTabControl=v TabControl\r\n"));
    QVERIFY(first.ends_with("line 28=v line 28\r\n\r\n[Screen]\r\nresolution_size=v resolution_size\r\n\r\n"
                            "[Engine]\r\nleft_to_engine=v left_to_engine\r\n"));
    // Rewriting that output with the same entries must give the same bytes.
    QCOMPARE(corvane::write_profile_text(first, entries), first);

    // Sections come in the order of the table, each once, with a blank line before all but the first.
    std::vector<std::string> headers;
    std::string::size_type pos = 0;
    // Each "\r\n[" marks a header that is not at the start; the check below requires the two bytes
    // before it to be another CRLF, which makes a blank line.
    while ((pos = first.find("\r\n[", pos)) != std::string::npos) {
        QCOMPARE(first.substr(pos - 2, 2), std::string("\r\n"));
        // Steps past "\r\n[" to reach the section name.
        pos += 3;
        headers.push_back(first.substr(pos, first.find(']', pos) - pos));
    }
    // Main is absent from the list because it opens the text with no CRLF before it.
    QCOMPARE(headers, (std::vector<std::string>{"DMFlags", "OpenGL", "Gun", "Sound", "Mouse", "Skill", "Etc.",
                                                "Info", "Screen", "Engine"}));
}

void ProfileTest::writeFailuresLeaveTheFile()
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const std::vector<ProfileEntry> entries = {{"Main", "run", "0"}};
    // Returns the runtime_error text as "Unable to write to <path>: <reason>", or "no error" when
    // the write succeeds.
    auto message = [&](const std::string &path) -> std::string {
        try {
            corvane::write_profile_file(path, entries);
        } catch (const std::runtime_error &e) {
            return e.what();
        }
        return "no error";
    };

    // A path through a regular file: nothing can be made there, and the file stays as it was.
    const std::string regular = base + "/regular";
    spit(regular, "[Main]\r\nrun=1\r\n");
    // The reason is the system's text for a path that passes through a regular file.
    QCOMPARE(message(regular + "/crvx.ini"), "Unable to write to " + regular + "/crvx.ini: Not a directory");
    QCOMPARE(slurp(regular), std::string("[Main]\r\nrun=1\r\n"));

    // No write permission bit: refused even for root, the old content kept.
    const std::string readonly = base + "/readonly.cvx";
    spit(readonly, "; keep me\n[Main]\nrun=1\n");
    ::chmod(readonly.c_str(), 0444);
    QCOMPARE(message(readonly), "Unable to write to " + readonly +
                                    (::geteuid() == 0 ? ": the file is read-only" : ": Permission denied"));
    QCOMPARE(slurp(readonly), std::string("; keep me\n[Main]\nrun=1\n"));

    // A folder of that name cannot be read, so it is not written over either.
    const std::string folder = base + "/crvx.ini";
    std::filesystem::create_directory(folder);
    // A folder at the target path is refused with its own reason and is left in place.
    QCOMPARE(message(folder), "Unable to write to " + folder + ": it is a folder");
    QVERIFY(std::filesystem::is_directory(folder));

    // No temporary file is left behind by any of them.
    int files = 0;
    // Names starting with '.' count 100 each, so only the three entries made above can total 3.
    for (const auto &e : std::filesystem::directory_iterator(base))
        files += e.path().filename().string().starts_with(".") ? 100 : 1;
    QCOMPARE(files, 3);
}

void ProfileTest::writesThroughSymlink()
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const std::string target = base + "/real.ini";
    const std::string link = base + "/crvx.ini";
    spit(target, "[Main]\nrun=1\n");
    ::chmod(target.c_str(), 0640);
    // The relative target resolves against the link's folder.
    std::filesystem::create_symlink("real.ini", link);

    corvane::write_profile_file(link, {{"Main", "run", "0"}});
    // The link stays a link; the target gets the new CRLF text and keeps its 0640 mode.
    QVERIFY(std::filesystem::is_symlink(link));
    QCOMPARE(slurp(target), std::string("[Main]\r\nrun=0\r\n"));
    struct stat st;
    QCOMPARE(::stat(target.c_str(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0640u);
}

void ProfileTest::readingTheFile()
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    std::string text, error;
    // read_profile_file reports a status and fills text on success or error on failure.
    QCOMPARE(corvane::read_profile_file(base + "/none.ini", text, error), corvane::ProfileFile::Missing);
    spit(base + "/file", "x");
    // A path through a regular file counts as Missing, not Unreadable.
    QCOMPARE(corvane::read_profile_file(base + "/file/none.ini", text, error), corvane::ProfileFile::Missing);
    std::filesystem::create_directory(base + "/folder.ini");
    // A folder counts as Unreadable and fills the error text.
    QCOMPARE(corvane::read_profile_file(base + "/folder.ini", text, error), corvane::ProfileFile::Unreadable);
    QVERIFY(!error.empty());
    spit(base + "/crvx.ini", "[Main]\nrun=0\n");
    QCOMPARE(corvane::read_profile_file(base + "/crvx.ini", text, error), corvane::ProfileFile::Read);
    QCOMPARE(text, std::string("[Main]\nrun=0\n"));
}

void ProfileTest::keyTableAndDefaults()
{
    // Loading finds keys by name alone, so no name may stand in two sections.
    std::set<std::string_view> names;
    for (const corvane::SettingKey &k : corvane::settings_keys())
        QVERIFY2(names.insert(k.key).second, std::string(k.key).c_str());
    // The table holds 150 distinct names.
    QCOMPARE(names.size(), 150u);

    // An empty file: every boolean true, integers 0, list selections none, strings empty.
    const corvane::StoredSettings empty("");
    QCOMPARE(empty.boolean("close"), true);
    QCOMPARE(empty.boolean("set_game_enabled"), true);
    QCOMPARE(empty.integer("TabControl"), 0);
    QCOMPARE(empty.integer("engine"), 0); // found from the game path
    QCOMPARE(empty.integer("Texture_mode"), 0);
    // List selections default to -1, meaning nothing is selected.
    QCOMPARE(empty.integer("map_ListBox"), -1);
    QCOMPARE(empty.integer("demo2_FileListBox"), -1);
    // This text read falls back to the given default when the key is absent.
    QCOMPARE(empty.text("Game_Directory", "/start"), std::string("/start"));
    QCOMPARE(empty.text(corvane::memo_line_key(28)), std::string());

    // [etc.] matches Etc. and MAP_LISTBOX matches map_ListBox, because names ignore case; 0x0A
    // reads as 10, and 0 reads as false.
    const corvane::StoredSettings stored("[etc.]\nMAP_LISTBOX=0x0A\n[Skill]\nskill_easy=0\n");
    QCOMPARE(stored.integer("map_ListBox"), 10);
    QCOMPARE(stored.boolean("skill_easy"), false);
}

QTEST_MAIN(ProfileTest)
#include "test_profile.moc"

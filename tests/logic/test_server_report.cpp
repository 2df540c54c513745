// What `corvane --servers` prints: filters, sort orders, the text lines, JSON a script reads back,
// and the addresses refused with their reason.
#include "core/servers/report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace corvane::servers;

namespace {

// Builds an answered entry at 127.0.0.last:27910 from info keys shaped like a real status reply. A
// gamedir is added only for a non-empty mod, and needpass 1 only for a password. Player i gets
// score 10 × i, ping 30 + i and the name player i. The summary comes from summarize, so filters
// see what a parsed reply would give.
ServerEntry answered(std::uint32_t last, const char *host, const char *map, int players, int max, int ping,
                     const char *mod = "", bool password = false)
{
    ServerEntry e;
    e.endpoint = {0x7f000000u | last, 27910};
    e.state = ReplyState::Answered;
    e.ping_ms = ping;
    e.status.info = {{"hostname", host}, {"mapname", map}, {"maxclients", std::to_string(max)}};
    if (*mod)
        e.status.info.emplace_back("gamedir", mod);
    if (password)
        e.status.info.emplace_back("needpass", "1");
    e.status.info.emplace_back("version", "8.20");
    for (int i = 0; i < players; ++i)
        e.status.players.push_back({10 * i, 30 + i, "player" + std::to_string(i)});
    e.summary = summarize(e.status);
    return e;
}

// An entry at 127.0.0.last:27910 that never answered, with no status or summary.
ServerEntry silent(std::uint32_t last)
{
    ServerEntry e;
    e.endpoint = {0x7f000000u | last, 27910};
    e.state = ReplyState::NoReply;
    return e;
}

// Five servers answered and two did not, in no useful order.
std::vector<ServerEntry> sample()
{
    // Addresses 9 and 1 are silent. The other five differ in ping, players, map case, host case
    // and mod (ctf, CTF, baseq2, none), so each sort and filter gives a distinct order.
    return {silent(9),
            answered(5, "echo", "q2dm1", 2, 8, 40),
            answered(2, "Bravo", "base1", 8, 8, 10, "ctf"),
            silent(1),
            answered(3, "alpha", "q2dm8", 0, 8, 25, "", true),
            answered(4, "Delta", "base1", 3, 16, 25, "CTF"),
            answered(6, "charlie", "city1", 1, 4, 5, "baseq2")};
}

// Runs select_servers over sample() and returns the last address byte of each selected entry in
// order, e.g. "6 2 3 4 5 1 9" for ping.
QStringList order(const ReportOptions &options)
{
    const std::vector<ServerEntry> servers = sample();
    QStringList out;
    for (const ServerEntry *e : select_servers(servers, options))
        out << QString::number(e->endpoint.ip & 255);
    return out;
}

} // namespace

class ServerReportTest : public QObject
{
    Q_OBJECT
private slots:
    void selection_data();
    void selection();
    void textLines();
    void jsonReadsBack();
    void addresses_data();
    void addresses();
};

// Trace for ping: 6 (5 ms), 2 (10), then 3 and 4 tie at 25 and go by address, then 5 (40), then
// the silent 1 and 9. For host, the case-blind order alpha, Bravo, charlie, Delta, echo gives 3 2
// 6 4 5.
void ServerReportTest::selection_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("expected"); // the last byte of each address, in order

    // Servers that did not answer come last, by address, whatever the sort; ties by address.
    QTest::newRow("ping") << "ping" << "" << "6 2 3 4 5 1 9";
    QTest::newRow("players, most first") << "players" << "" << "2 4 5 6 3 1 9";
    QTest::newRow("map, ignoring case") << "map" << "" << "2 4 6 5 3 1 9";
    QTest::newRow("host, ignoring case") << "host" << "" << "3 2 6 4 5 1 9";
    QTest::newRow("address") << "address" << "" << "2 3 4 5 6 1 9";
    // Any filter hides the servers that did not answer.
    QTest::newRow("not empty") << "address" << "not-empty" << "2 4 5 6";
    // Server 2 is full at 8/8, so only 3 4 5 6 remain.
    QTest::newRow("not full") << "address" << "not-full" << "3 4 5 6";
    QTest::newRow("no password") << "address" << "no-password" << "2 4 5 6";
    // Both "ctf" on 2 and "CTF" on 4 match.
    QTest::newRow("mod, ignoring case") << "address" << "mod=ctf" << "2 4";
    // An explicit baseq2 on 6 and no mod on 3 and 5 all match; by ping that is 6 3 5.
    QTest::newRow("mod baseq2 is the game's own") << "ping" << "mod=baseq2" << "6 3 5";
    // not-empty drops 3, the password also drops 3, and mod=baseq2 drops 2 and 4. Of 5 (2 players)
    // and 6 (1 player), most players first gives 5 6.
    QTest::newRow("all filters") << "players" << "not-empty not-full no-password mod=baseq2" << "5 6";
    QTest::newRow("nothing passes") << "ping" << "mod=rocketarena" << "";
}

// The sort must parse; filter words are OR'd into the flags, and the text after "mod=" becomes the
// mod.
void ServerReportTest::selection()
{
    QFETCH(QString, sort);
    QFETCH(QString, filters);
    QFETCH(QString, expected);
    ReportOptions options;
    const auto key = parse_sort_key(sort.toStdString());
    QVERIFY(key);
    options.sort = *key;
    for (const QString &f : filters.split(' ', Qt::SkipEmptyParts)) {
        options.not_empty |= f == "not-empty";
        options.not_full |= f == "not-full";
        options.no_password |= f == "no-password";
        if (f.startsWith("mod="))
            options.mod = f.mid(4).toStdString();
    }
    QCOMPARE(order(options).join(' '), expected);
}

// parse_sort_key is case-sensitive and knows no "frags". text_server with players prints the
// server line and then one line per player as score frags and ping ms. simplified() collapses the
// column padding so only the values are compared.
void ServerReportTest::textLines()
{
    QVERIFY(!parse_sort_key("Ping"));
    QVERIFY(!parse_sort_key("frags"));

    const ServerEntry bravo = answered(2, "Bravo Base", "base1", 2, 8, 10, "ctf", true);
    const QStringList lines = QString::fromStdString(text_server(bravo, true)).split('\n');
    QCOMPARE(lines.size(), 4); // the server, two players, and the newline's empty end
    QCOMPARE(lines[0].simplified(), QStringLiteral("127.0.0.2:27910 10 ms 2/8 base1 ctf yes Bravo Base"));
    QCOMPARE(lines[1].simplified(), QStringLiteral("0 frags 30 ms player0"));
    QCOMPARE(lines[2].simplified(), QStringLiteral("10 frags 31 ms player1"));
    QCOMPARE(QString::fromStdString(text_server(bravo, false)).count('\n'), 1);
    QCOMPARE(QString::fromStdString(text_server(silent(1), true)).simplified(), QStringLiteral("127.0.0.1:27910 no reply"));
    // The columns line up under the heading.
    const QString heading = QString::fromStdString(text_heading());
    QCOMPARE(heading.simplified(), QStringLiteral("ADDRESS PING PLAYERS MAP MOD PASS HOST"));
    // Comparing start offsets with the heading checks that host and map columns line up, not just
    // their text.
    QCOMPARE(lines[0].indexOf("Bravo"), heading.indexOf("HOST"));
    QCOMPARE(lines[0].indexOf("base1"), heading.indexOf("MAP"));

    const std::vector<ServerEntry> servers = sample();
    ReportOptions options;
    options.not_empty = true;
    const QStringList report = QString::fromStdString(format_report(servers, options)).split('\n', Qt::SkipEmptyParts);
    // With not-empty, servers 2, 4, 5 and 6 remain, so the heading and four lines make 5.
    QCOMPARE(report.size(), 5);
    QVERIFY(report[0].startsWith("ADDRESS"));
}

// Quotes, backslashes, a tab, a control byte and HTML in a name must survive a JSON round trip. A
// second hostname key that differs only in case must leave the first value and no "HOSTNAME" key.
void ServerReportTest::jsonReadsBack()
{
    // Text that a careless writer would let out of its string.
    ServerEntry odd = answered(7, "a \"quoted\" \\ host", "q2dm1", 1, 8, 12, "ctf", true);
    odd.status.info.emplace_back("motd", std::string("tab\there\x01"));
    odd.status.info.emplace_back("HOSTNAME", "a second hostname counts once");
    odd.status.players[0].name = "<b>\"Visitor\"</b>";
    std::vector<ServerEntry> servers{odd, silent(8)};

    ReportOptions options;
    options.json = true;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(format_report(servers, options)), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(doc.isArray());
    const QJsonArray list = doc.array();
    QCOMPARE(list.size(), 2);
    const QJsonObject s = list[0].toObject();
    QCOMPARE(s["address"].toString(), QStringLiteral("127.0.0.7:27910"));
    QCOMPARE(s["ping"].toInt(), 12);
    QCOMPARE(s["players"].toInt(), 1);
    QCOMPARE(s["max_players"].toInt(), 8);
    QCOMPARE(s["map"].toString(), QStringLiteral("q2dm1"));
    QCOMPARE(s["host"].toString(), QStringLiteral("a \"quoted\" \\ host"));
    QCOMPARE(s["mod"].toString(), QStringLiteral("ctf"));
    QCOMPARE(s["password"].toBool(), true);
    QCOMPARE(s["version"].toString(), QStringLiteral("8.20"));
    const QJsonArray players = s["player_list"].toArray();
    QCOMPARE(players.size(), 1);
    QCOMPARE(players[0].toObject()["name"].toString(), QStringLiteral("<b>\"Visitor\"</b>"));
    QCOMPARE(players[0].toObject()["score"].toInt(), 0);
    QCOMPARE(players[0].toObject()["ping"].toInt(), 30);
    const QJsonObject info = s["info"].toObject();
    QCOMPARE(info["motd"].toString(), QStringLiteral("tab\there\x01"));
    QCOMPARE(info["hostname"].toString(), QStringLiteral("a \"quoted\" \\ host"));
    QVERIFY(!info.contains("HOSTNAME"));
    QCOMPARE(info["needpass"].toString(), QStringLiteral("1"));
    // A server that did not answer is written with only its address and answered false.
    QCOMPARE(list[1].toObject(), (QJsonObject{{"address", "127.0.0.8:27910"}, {"answered", false}}));

    // One server alone, as it is printed the moment it answers, is the same object.
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(json_server(odd))).object(), s);
    // Nothing shown is still an array.
    options.mod = "nothing";
    // A filter that nothing passes still yields a JSON array, here of size 0.
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(format_report(servers, options))).array().size(), 0);
}

// Each bad row gives a word the reason must contain; good rows give none.
void ServerReportTest::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("problem"); // a word of the reason; empty when the address is good

    QTest::newRow("dotted") << "127.0.0.1" << "";
    QTest::newRow("dotted with port") << "127.0.0.1:27910" << "";
    QTest::newRow("name with port") << "q2.example.org:27911" << "";
    QTest::newRow("port a word") << "foo:bar" << "port must be a number from 1 to 65535";
    QTest::newRow("port too large") << "127.0.0.1:99999" << "port must be a number from 1 to 65535";
    QTest::newRow("port zero") << "127.0.0.1:0" << "port must be a number from 1 to 65535";
    QTest::newRow("port empty") << "127.0.0.1:" << "port must be a number from 1 to 65535";
    QTest::newRow("port huge") << "127.0.0.1:99999999999999999999" << "port must be a number from 1 to 65535";
    QTest::newRow("IPv6 with port") << "[::1]:27910" << "IPv6";
    QTest::newRow("IPv6 bare") << "::1" << "IPv6";
    QTest::newRow("IPv6 full") << "fe80::1:2" << "IPv6";
    QTest::newRow("no host") << ":27910" << "no host";
    QTest::newRow("blank inside") << "a b" << "not a host name";
    QTest::newRow("semicolon") << "a;b" << "not a host name";
    QTest::newRow("empty") << "" << "empty";
}

// address_problem returns a reason only for a bad address. That reason must contain the row's word
// and, unless the input is empty, the text that was given.
void ServerReportTest::addresses()
{
    QFETCH(QString, address);
    QFETCH(QString, problem);
    const auto found = address_problem(address.toStdString());
    if (problem.isEmpty()) {
        QVERIFY2(!found, found ? found->c_str() : "");
        return;
    }
    QVERIFY(found);
    QVERIFY2(QString::fromStdString(*found).contains(problem), found->c_str());
    // The reason names what was given.
    if (!address.isEmpty())
        QVERIFY2(QString::fromStdString(*found).contains(address), found->c_str());
}

// Runs the report tests without a GUI; the moc include below is needed for the Q_OBJECT class
// declared in this file.
QTEST_GUILESS_MAIN(ServerReportTest)
#include "test_server_report.moc"

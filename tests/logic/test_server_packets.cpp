// The server list's packets: real replies of the engines read right, hostile ones refused or
// cut down, and a scan that paces itself by the replies, retries, times out, takes replies only
// from where it asked and stays within its bounds whatever a master sends.
#include "core/servers/lists.h"
#include "core/servers/packets.h"
#include "core/servers/scan.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <queue>

using namespace corvane::servers;

// Registers std::string as a test data type so the rows below can carry raw packets, with NUL and
// high bytes, through QFETCH without converting them to QString text.
Q_DECLARE_METATYPE(std::string)

class ServerPacketsTest : public QObject
{
    Q_OBJECT
private slots:
    void statusReplies_data();
    void statusReplies();
    void hostileReplies_data();
    void hostileReplies();
    void infoReplies_data();
    void infoReplies();
    void masterReplies_data();
    void masterReplies();
    void addresses_data();
    void addresses();
    void scanWindowAndRetries();
    void scanOverASimulatedNetwork_data();
    void scanOverASimulatedNetwork();
    void scanTakesOnlyWhatItAsked();
    void scanMastersAndBroadcast();
    void listableAddresses_data();
    void listableAddresses();
    void scanBoundsWhatAMasterSends();
    void scanRateOnARealNetwork();
    void listsInTheSettingsFile();
};

namespace {

// The four 0xff bytes that begin every well-formed reply in these rows; the "three header bytes"
// and "no header" rows show that a shorter or missing prefix is refused.
const std::string FF("\xff\xff\xff\xff", 4);

// Appends each value as one char, so bytes above 127 and control bytes can be written as numbers;
// for example, {0xE1, 'b'} gives a two-byte string.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (const int b : list)
        s += static_cast<char>(b);
    return s;
}

// What Yamagi Quake II 8.20's q2ded sent, with two players added as the engine prints them.
const std::string YamagiStatus =
    FF + "print\n\\cheats\\0\\coop\\0\\deathmatch\\1\\dmflags\\16\\fraglimit\\0\\gamedate\\Jan  8 2023"
         "\\gamename\\baseq2\\hostname\\Test One\\mapname\\q2dm1\\maxclients\\8\\maxspectators\\4"
         "\\needpass\\0\\protocol\\34\\singleplayer\\0\\timelimit\\0\\version\\8.20 x86_64 Jan  8 2023 Linux\n"
         "3 48 \"Grunt\"\n-1 999 \"with \"quotes\" inside\"\n";

} // namespace

// Each row is a raw status packet and the summary expected from it. The mod comes from gamedir or
// game, and a baseq2 value in any case counts as no mod. Only needpass 1 means a password. Player
// counts come from the quoted lines after the info line, so a row with no such lines expects zero
// players and an empty first name.
void ServerPacketsTest::statusReplies_data()
{
    QTest::addColumn<std::string>("packet");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("mod");
    QTest::addColumn<bool>("password");
    QTest::addColumn<QString>("firstPlayer");

    // Two player lines give 2 players. The second name holds inner quotes, yet the line still
    // counts. No gamedir or game key means an empty mod.
    QTest::newRow("Yamagi Quake II") << YamagiStatus << "Test One" << "q2dm1" << 2 << 8 << "" << false << "Grunt";
    QTest::newRow("Q2PRO names the mod gamedir, needpass 1")
        << FF + "print\n\\hostname\\Pro\\mapname\\q2ctf1\\maxclients\\16\\gamedir\\ctf\\needpass\\1\\version\\q2pro r2000\n"
        << "Pro" << "q2ctf1" << 0 << 16 << "ctf" << true << "";
    QTest::newRow("Yamagi names the mod game; spectator password only")
        << FF + "print\n\\hostname\\Y\\mapname\\m\\maxclients\\4\\game\\rocketarena\\needpass\\2\n"
        << "Y" << "m" << 0 << 4 << "rocketarena" << false << "";
    QTest::newRow("baseq2 named is no mod") << FF + "print\n\\hostname\\B\\game\\BaseQ2\n" << "B" << "" << 0 << 0 << ""
                                            << false << "";
    // The expected "Grx" and "ab" show high-bit bytes becoming plain letters and the escape and
    // bell bytes being dropped, in both the info text and a player name.
    QTest::newRow("coloured and control characters shown plain")
        << FF + "print\n\\hostname\\" + bytes({0xC7, 0xF2, 0x1B, 'x', 0x07}) + "\n0 0 \"" + bytes({0xE1, 'b'}) + "\"\n"
        << "Grx" << "" << 1 << 0 << "" << false << "ab";
    // The unfinished last player line is not counted, but the info before it is still read, so the
    // host and maxclients survive the cut.
    QTest::newRow("truncated inside the player list") << FF + "print\n\\hostname\\T\\maxclients\\2\n5 20 \"Jo"
                                                      << "T" << "" << 0 << 2 << "" << false << "";
    // The key made of bytes 0xff, 0x7f, 0x01 is dropped together with its value "junk", and
    // hostname after it is still read; the loop in statusReplies also checks that no empty key is
    // left behind.
    QTest::newRow("a key of unprintable bytes is dropped with its value")
        << FF + "print\n\\" + bytes({0xff, 0x7f, 0x01}) + "\\junk\\hostname\\H\n" << "H" << "" << 0 << 0 << "" << false << "";
    // A trailing key with no value leaves the map empty instead of refusing the whole reply.
    QTest::newRow("a key with no value") << FF + "print\n\\hostname\\H\\mapname" << "H" << "" << 0 << 0 << "" << false
                                         << "";
    // Only "7 8 \"ok\"" counts. "abc" has no numbers, "noquotes" has no quoted name, "1 \"x\"" has
    // one number, and 99999999999 does not fit an int. That gives 1 player, named ok.
    QTest::newRow("player lines that are not players are skipped")
        << FF + "print\n\\hostname\\H\nabc\n1 2 noquotes\n1 \"x\"\n99999999999 1 \"big\"\n7 8 \"ok\"\n"
        << "H" << "" << 1 << 0 << "" << false << "ok";
}

// Parses each packet, checks that no info key is empty, then compares the summary derived by
// summarize with the row.
void ServerPacketsTest::statusReplies()
{
    QFETCH(std::string, packet);
    QFETCH(QString, host);
    QFETCH(QString, map);
    QFETCH(int, players);
    QFETCH(int, max);
    QFETCH(QString, mod);
    QFETCH(bool, password);
    QFETCH(QString, firstPlayer);
    const auto status = parse_status_reply(packet);
    // Every row here, even a truncated one, must still parse; the refusals are kept in
    // hostileReplies.
    QVERIFY(status);
    for (const auto &pair : status->info)
        QVERIFY(!pair.first.empty());
    const ServerSummary s = summarize(*status);
    QCOMPARE(QString::fromStdString(s.host), host);
    QCOMPARE(QString::fromStdString(s.map), map);
    QCOMPARE(s.players, players);
    QCOMPARE(s.max_players, max);
    QCOMPARE(QString::fromStdString(s.mod), mod);
    QCOMPARE(s.needs_password, password);
    // The first name is checked only when the row gives one, because front() on an empty player
    // list would be undefined.
    if (!firstPlayer.isEmpty())
        QCOMPARE(QString::fromStdString(status->players.front().name), firstPlayer);
}

// Packets that none of the three parsers may accept. They cover missing or short headers, another
// command, a print without a backslash info line, a reply past ServerReplyLimit, and NUL bytes in
// place of the header.
void ServerPacketsTest::hostileReplies_data()
{
    QTest::addColumn<std::string>("packet");
    QTest::newRow("empty") << std::string();
    QTest::newRow("header only") << FF;
    QTest::newRow("three header bytes") << std::string("\xff\xff\xffprint\n\\hostname\\x\n");
    QTest::newRow("no header") << std::string("print\n\\hostname\\x\n");
    QTest::newRow("another command") << FF + "challenge 1234 p=34";
    QTest::newRow("print without info") << FF + "print\nYou are banned\n";
    QTest::newRow("print, nothing after") << FF + "print\n";
    QTest::newRow("oversized") << FF + "print\n\\hostname\\" + std::string(ServerReplyLimit, 'a') + "\n";
    // The explicit length is needed because the literal starts with NUL bytes, which would
    // otherwise end the string at once.
    QTest::newRow("NUL bytes in the header") << std::string("\0\0\0\0print\n\\a\\b\n", 14);
}

// The same bytes go through the status, info and master parsers, so a packet refused by one cannot
// slip in through another.
void ServerPacketsTest::hostileReplies()
{
    QFETCH(std::string, packet);
    QVERIFY(!parse_status_reply(packet));
    QVERIFY(!parse_info_reply(packet));
    QVERIFY(!parse_master_reply(packet));
}

// An info reply is one line of host, map and players/max. Rows with no count, only a count, or a
// negative count are refused.
void ServerPacketsTest::infoReplies_data()
{
    QTest::addColumn<std::string>("packet");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("max");
    // The leading blanks of the padded line do not reach the host, and "0/ 8" with a blank after
    // the slash still reads as 0 of 8.
    QTest::newRow("Yamagi, padded") << FF + "info\n          noname  foo.cin  0/ 8\n" << true << "noname" << "foo.cin" << 0 << 8;
    // The expected split shows the map taken as the word before the count and everything before
    // that as the host, blanks included.
    QTest::newRow("host with blanks") << FF + "info\nMy Big Server    q2dm1 12/16\n" << true << "My Big Server" << "q2dm1"
                                      << 12 << 16;
    QTest::newRow("wrong version") << FF + "info\nnoname: wrong version\n" << false << "" << "" << 0 << 0;
    QTest::newRow("no map") << FF + "info\n1/2\n" << false << "" << "" << 0 << 0;
    QTest::newRow("negative count") << FF + "info\nh m -1/2\n" << false << "" << "" << 0 << 0;
}

// The host, map and count columns are fetched only when the reply parsed, so invalid rows need
// only zeros there.
void ServerPacketsTest::infoReplies()
{
    QFETCH(std::string, packet);
    QFETCH(bool, valid);
    const auto info = parse_info_reply(packet);
    QCOMPARE(bool(info), valid);
    if (!info)
        return;
    QFETCH(QString, host);
    QFETCH(QString, map);
    QFETCH(int, players);
    QFETCH(int, max);
    QCOMPARE(QString::fromStdString(info->host), host);
    QCOMPARE(QString::fromStdString(info->map), map);
    QCOMPARE(info->players, players);
    QCOMPARE(info->max_players, max);
}

// A master record is six bytes: four address bytes, high first, then the port, high byte first.
// For example, 0x6d 0x06 is 109 × 256 + 6 = 27910, and 0x6d 0x07 is 27911.
void ServerPacketsTest::masterReplies_data()
{
    QTest::addColumn<std::string>("packet");
    QTest::addColumn<bool>("http"); // as an HTTP body rather than a UDP reply
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("servers");
    const std::string two = bytes({127, 0, 0, 2, 0x6d, 0x06, 10, 1, 2, 3, 0x6d, 0x07});
    QTest::newRow("UDP, blank after servers") << FF + "servers " + two << false << true
                                              << QStringList{"127.0.0.2:27910", "10.1.2.3:27911"};
    QTest::newRow("UDP, line end after servers") << FF + "servers\n" + two << false << true
                                                 << QStringList{"127.0.0.2:27910", "10.1.2.3:27911"};
    // Nine bytes keep the first record whole and three bytes of the second, which is dropped while
    // the first is kept.
    QTest::newRow("UDP, truncated record dropped") << FF + "servers " + two.substr(0, 9) << false << true
                                                   << QStringList{"127.0.0.2:27910"};
    QTest::newRow("UDP, address 0, broadcast and port 0 dropped")
        << FF + "servers " + bytes({0, 0, 0, 0, 1, 1, 255, 255, 255, 255, 1, 1, 1, 2, 3, 4, 0, 0}) << false << true
        << QStringList{};
    QTest::newRow("UDP, not a list") << FF + "print\nhello" << false << false << QStringList{};
    // In a text body, CRLF ends and blank lines are skipped, a line that is not an address is
    // skipped, and a bare address gets port 27910.
    QTest::newRow("HTTP, lines") << std::string("127.0.0.2:27910\r\n\r\n10.1.2.3:27911\nnot an address\n1.2.3.4\n")
                                 << true << true << QStringList{"127.0.0.2:27910", "10.1.2.3:27911", "1.2.3.4:27910"};
    QTest::newRow("HTTP, records") << two << true << true << QStringList{"127.0.0.2:27910", "10.1.2.3:27911"};
    // A body that is only a line end is a valid empty list, while the HTML page below is refused.
    QTest::newRow("HTTP, empty list") << std::string("\n") << true << true << QStringList{};
    QTest::newRow("HTTP, an HTML page") << std::string("<html><body>Not found</body></html>\n") << true << false
                                        << QStringList{};
    // Six bytes past MasterListLimit must be refused whatever the content.
    QTest::newRow("HTTP, oversized") << std::string(MasterListLimit + 6, 'x') << true << false << QStringList{};
}

// The http column picks the text-body parser or the UDP parser. Endpoints are compared as text
// from endpoint_text, and an invalid reply must match an empty expected list.
void ServerPacketsTest::masterReplies()
{
    QFETCH(std::string, packet);
    QFETCH(bool, http);
    QFETCH(bool, valid);
    QFETCH(QStringList, servers);
    const auto list = http ? parse_master_list(packet) : parse_master_reply(packet);
    QCOMPARE(bool(list), valid);
    QStringList got;
    if (list)
        for (const Endpoint e : *list)
            got << QString::fromStdString(endpoint_text(e));
    QCOMPARE(got, servers);
}

// A row with an empty host column must be refused, and its port is then never read.
void ServerPacketsTest::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::addColumn<int>("port");
    // With no port written, parse_address uses the default passed in, ServerPort, which this row
    // expects to be 27910.
    QTest::newRow("name alone") << "q2.example.org" << "q2.example.org" << 27910;
    // Blanks around the text are trimmed before the host and port are split.
    QTest::newRow("with port") << " 127.0.0.3:27912 " << "127.0.0.3" << 27912;
    QTest::newRow("port 0") << "a:0" << "" << 0;
    QTest::newRow("port too large") << "a:65536" << "" << 0;
    QTest::newRow("empty host") << ":27910" << "" << 0;
    QTest::newRow("shell syntax") << "a;rm -rf ~" << "" << 0;
    QTest::newRow("path") << "../etc/passwd" << "" << 0;
}

// parse_address covers host names; the parse_endpoint checks after it take only dotted quads. They
// refuse three or five parts and an octet of 256, and they use the given default when no port is
// written. Those checks run once per row.
void ServerPacketsTest::addresses()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    const auto a = parse_address(text.toStdString(), ServerPort);
    QCOMPARE(bool(a), !host.isEmpty());
    if (a) {
        QCOMPARE(QString::fromStdString(a->host), host);
        QCOMPARE(int(a->port), port);
    }
    QVERIFY(!parse_endpoint("1.2.3", 1));
    QVERIFY(!parse_endpoint("1.2.3.4.5", 1));
    QVERIFY(!parse_endpoint("256.1.1.1", 1));
    QCOMPARE(parse_endpoint("1.2.3.4", 7)->port, 7);
}

namespace {

// Builds a ScanTiming that changes only the timeout and the number of attempts, leaving the other
// fields at the ScanTiming defaults.
ScanTiming loopbackTiming(int timeout, int attempts)
{
    ScanTiming t;
    t.timeout_ms = timeout;
    t.attempts = attempts;
    return t;
}

} // namespace

// Trace with a window of 4 that can grow to 6. Ports 2001 to 2004 go at 0 and are due back at 100.
// The reply from 2001 at 37 gives a ping of 37, widens the window to 5 and frees one slot, so 2005
// and 2006 go at 37. At 100, the three lost queries shrink the window to its floor of 4. Only two
// are in flight, so two of the three are retried.
void ServerPacketsTest::scanWindowAndRetries()
{
    ScanTiming timing = loopbackTiming(100, 2);
    timing.first_window = 4;
    timing.max_window = 6;
    ServerScan scan(timing);
    for (std::uint16_t port = 2001; port <= 2010; ++port)
        scan.add_server({0x7f000001, port});
    // The duplicate 2002 is not added again, which keeps the count at 10.
    scan.add_server({0x7f000001, 2002}); // a duplicate is asked once
    QCOMPARE(scan.servers().size(), std::size_t(10));

    // As many as the window holds go at once; the next only when one comes back.
    QCOMPARE(scan.poll(0).size(), std::size_t(4));
    // The window is full, so nothing new goes until a reply or a timeout frees a slot.
    QVERIFY(scan.poll(1).empty());
    // The next deadline is the first round's send time 0 plus the 100 ms timeout.
    QCOMPARE(*scan.next_due(), std::int64_t(100));
    QCOMPARE(scan.receive({0x7f000001, 2001}, YamagiStatus, 37).size(), std::size_t(1));
    QCOMPARE(scan.servers()[0].ping_ms, 37);
    // The answer let one more out and widened the window by one: two go.
    QCOMPARE(scan.window(), std::size_t(5));
    QCOMPARE(scan.poll(37).size(), std::size_t(2));
    QCOMPARE(scan.in_flight(), std::size_t(5));

    // The three others of the first round are lost: the window halves once for all of them,
    // never below four, and they are asked again before anything new.
    const auto retries = scan.poll(100);
    // After the loss the window sits at its floor, first_window, and not at half of 5.
    QCOMPARE(scan.window(), std::size_t(4));
    QCOMPARE(retries.size(), std::size_t(2));
    // The retries go only to ports 2002 to 2004, the lost ones, before any server not yet asked.
    for (const Datagram &d : retries)
        QVERIFY(d.to.port >= 2002 && d.to.port <= 2004);
    // Only 2005 ever answers, to its retry; the rest give up after theirs.
    std::int64_t now = 100;
    // The loop steps 10 ms at a time and is capped at 5000 ms so that a scan that never ends fails
    // the checks below instead of hanging.
    while (!scan.finished() && now < 5000) {
        // 2005 was first sent at 37 outside this loop, so the only datagram to it seen here is its
        // retry, which gets the answer.
        for (const Datagram &d : scan.poll(now))
            if (d.to.port == 2005)
                scan.receive(d.to, YamagiStatus, now + 3);
        now += 10;
    }
    // With 2 attempts, every silent server is given up once its retry times out, so nothing
    // remains due.
    QVERIFY(scan.finished());
    QVERIFY(!scan.next_due());
    QCOMPARE(scan.servers()[4].state, ReplyState::Answered);
    QCOMPARE(scan.servers()[9].state, ReplyState::NoReply);
    // Answered and given-up servers both count as settled: 1 + 1 answered and 8 without reply make
    // 10.
    QCOMPARE(scan.settled(), std::size_t(10));
}

namespace {

// A server of the simulated network: how long its answer takes, whether nothing listens on
// its port, and whether its first query is lost on the way.
struct Behaviour
{
    // The one-way-and-back delay of this server's reply, in ms; each reply takes at least 1 ms in
    // the simulation.
    int delay_ms;
    // The network answers with a refusal instead of a reply.
    bool closed = false;
    // The first query to this server gets neither a reply nor a refusal; only its retry is
    // answered.
    bool first_lost = false;
};

} // namespace

// Each row gives a network size, a longest delay, and how often ports are closed or first queries
// lost.
void ServerPacketsTest::scanOverASimulatedNetwork_data()
{
    QTest::addColumn<int>("servers");
    QTest::addColumn<int>("delay");      // the longest; each server's is drawn up to it
    QTest::addColumn<int>("closedEvery"); // every n-th has no server on its port; 0: none
    QTest::addColumn<int>("lostEvery");   // every n-th loses its first query; 0: none
    // With delay 0, every reply comes after the 1 ms floor, so the scan is paced only by its
    // window and rate.
    QTest::newRow("2,000 at once") << 2000 << 0 << 0 << 0;
    QTest::newRow("500 far away") << 500 << 300 << 0 << 0;
    QTest::newRow("closed ports") << 300 << 40 << 3 << 0;
    // Losses hit servers with i % 5 == 1 and closures those with i % 7 == 0; a closed server is
    // never also marked lost.
    QTest::newRow("losses and closed ports") << 1000 << 120 << 7 << 5;
}

void ServerPacketsTest::scanOverASimulatedNetwork()
{
    QFETCH(int, servers);
    QFETCH(int, delay);
    QFETCH(int, closedEvery);
    QFETCH(int, lostEvery);
    QRandomGenerator random(42);
    std::map<Endpoint, Behaviour> network;
    std::map<Endpoint, std::size_t> indexOf;
    ServerScan scan; // the program's own timing, on a real network
    for (int i = 0; i < servers; ++i) {
        const Endpoint e{0x0a000000u + static_cast<std::uint32_t>(i / 16), static_cast<std::uint16_t>(27910 + i % 16)};
        const bool closed = closedEvery && i % closedEvery == 0;
        // Delays are drawn from 0 to delay inclusive. first_lost needs an open port, so a closed
        // server's query count stays 1 in the checks below.
        network[e] = {delay ? static_cast<int>(random.bounded(delay + 1)) : 0, closed,
                      !closed && lostEvery && i % lostEvery == 1};
        // indexOf keeps the index add_server returned, so the refusal checks can find the entry in
        // servers().
        indexOf[e] = scan.add_server(e);
    }
    // One pending arrival: when it comes, from which server, and whether it is a refusal instead
    // of a status reply.
    struct Event
    {
        std::int64_t at;
        Endpoint from;
        bool refused;
        // Ordered for std::greater, so the priority queue yields the earliest arrival first.
        bool operator>(const Event &o) const { return at > o.at; }
    };
    std::priority_queue<Event, std::vector<Event>, std::greater<Event>> events;
    // emplace keeps an existing key, so this holds the time of the first query, not of a retry.
    std::map<Endpoint, std::int64_t> firstSent;
    // Counts every query sent to each server, retries included, for the checks after the loop.
    std::map<Endpoint, int> queries;
    std::int64_t now = 0;
    while (!scan.finished()) {
        for (const Datagram &d : scan.poll(now)) {
            const Behaviour &b = network.at(d.to);
            firstSent.emplace(d.to, now);
            // The first query of a lossy server produces no event, so only the scan's timeout can
            // bring its retry.
            if (++queries[d.to] == 1 && b.first_lost)
                continue;
            // The arrival is at least 1 ms after sending, so no reply lands at the instant of its
            // query and every ping is at least 1.
            events.push({now + std::max(b.delay_ms, 1), d.to, b.closed});
        }
        // The number of queries in flight must never exceed the current window at any step.
        QVERIFY2(scan.in_flight() <= scan.window(), qPrintable(QString::number(scan.in_flight())));
        // The next moment anything happens is the earliest arrival or scan deadline; if there were
        // neither, the scan could not finish, so 374 fails instead of spinning.
        const std::int64_t next = std::min(events.empty() ? INT64_MAX : events.top().at, scan.next_due().value_or(INT64_MAX));
        QVERIFY(next != INT64_MAX);
        // Taking the max keeps time from going back when a deadline is already past.
        now = std::max(now, next);
        // Every arrival due by now is handed over with its own time e.at, not now, so pings come
        // out exact.
        while (!events.empty() && events.top().at <= now) {
            const Event e = events.top();
            events.pop();
            if (!e.refused) {
                scan.receive(e.from, YamagiStatus, e.at);
                continue;
            }
            // A closed port is down the moment the network says so: one round trip after the
            // first query, with no retry.
            scan.unreachable(e.from, e.at);
            QCOMPARE(scan.servers()[indexOf.at(e.from)].state, ReplyState::NoReply);
            // The refusal came one delay after the first query, which shows the closed port was
            // not retried first.
            QCOMPARE(e.at - firstSent.at(e.from), std::int64_t(std::max(network.at(e.from).delay_ms, 1)));
        }
    }
    // Every server is settled: the closed ones without reply, the rest answered.
    QCOMPARE(scan.settled(), std::size_t(servers));
    for (const ServerEntry &s : scan.servers()) {
        const Behaviour &b = network.at(s.endpoint);
        QCOMPARE(s.state, b.closed ? ReplyState::NoReply : ReplyState::Answered);
        // Closed ports are asked once, lossy servers twice (the lost query and its retry), and the
        // rest once.
        QCOMPARE(queries.at(s.endpoint), b.closed ? 1 : b.first_lost ? 2 : 1);
        // Lossy servers are left out of the ping check because their ping depends on when the
        // retry went.
        if (!b.first_lost && !b.closed)
            QCOMPARE(s.ping_ms, std::max(b.delay_ms, 1));
    }
    // The scan took about what the replies took, and the rate allowed: the window opened
    // within a few round trips.
    const std::int64_t paced = std::int64_t(servers) * 1000 / ScanTiming{}.real_rate;
    // Each loss costs one timeout before the retry, plus that retry's round trip of at most delay.
    const std::int64_t retry = lostEvery ? ScanTiming{}.timeout_ms + delay : 0;
    // The allowance is the paced sending time, four round trips for the window to open, one retry
    // and 100 ms slack. For the 500-server row with delay 300, that is paced + 1204 + 0 + 100 ms.
    QVERIFY2(now <= paced + 4 * (delay + 1) + retry + 100, qPrintable(QString::number(now)));
}

// One server asked once with a one-second timeout, then fed spoofed, malformed, off-topic and
// duplicate replies; only the real reply at 6 ms may settle it.
void ServerPacketsTest::scanTakesOnlyWhatItAsked()
{
    ServerScan scan(loopbackTiming(1000, 1));
    scan.add_server({0x7f000002, 27910});
    QCOMPARE(scan.poll(0).size(), std::size_t(1));
    // Spoofed: the right reply from another port or address.
    QVERIFY(scan.receive({0x7f000002, 27911}, YamagiStatus, 5).empty());
    QVERIFY(scan.receive({0x7f000003, 27910}, YamagiStatus, 5).empty());
    // Garbage from the right address leaves it waiting.
    QVERIFY(scan.receive({0x7f000002, 27910}, FF + "print\nbanned", 5).empty());
    QCOMPARE(scan.servers()[0].state, ReplyState::Waiting);
    // A master list from a server adds nothing.
    QVERIFY(scan.receive({0x7f000002, 27910}, FF + "servers " + bytes({1, 2, 3, 4, 0, 1}), 5).empty());
    QVERIFY(scan.receive({0x7f000002, 27910}, YamagiStatus, 6).size() == 1);
    // The duplicate changes nothing, not even the ping.
    QVERIFY(scan.receive({0x7f000002, 27910}, FF + "print\n\\hostname\\Other\n", 50).empty());
    QCOMPARE(scan.servers()[0].summary.host, std::string("Test One"));
    QCOMPARE(scan.servers()[0].ping_ms, 6);
    QCOMPARE(scan.servers().size(), std::size_t(1));
    QVERIFY(scan.finished());
}

// One UDP master on the loopback and one HTTP master whose body arrives later through master_list;
// the index returned by add_pending_master is what master_list is given.
void ServerPacketsTest::scanMastersAndBroadcast()
{
    ServerScan scan(loopbackTiming(100, 2));
    const Endpoint master{0x7f000009, MasterPort};
    scan.add_master("m", master);
    const std::size_t http = scan.add_pending_master("http://x/", true);
    auto sent = scan.poll(0);
    // Only the UDP master sends at 0; the HTTP one waits for its body and sends nothing.
    QCOMPARE(sent.size(), std::size_t(1));
    // The explicit length 7 keeps the NUL that ends the first query.
    QCOMPARE(sent[0].bytes, std::string("query\n\0", 7));
    // No answer: the retry asks the other way.
    sent = scan.poll(100);
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(sent[0].bytes, FF + "getservers");
    // The list in two packets, one address in both.
    const std::string a = bytes({127, 0, 0, 2, 0x6d, 0x06}), b = bytes({127, 0, 0, 3, 0x6d, 0x06});
    // Each packet returns one new server: a, then only b, since a is already listed.
    QCOMPARE(scan.receive(master, FF + "servers " + a, 110).size(), std::size_t(1));
    QCOMPARE(scan.receive(master, FF + "servers " + a + b, 111).size(), std::size_t(1));
    QCOMPARE(scan.masters()[0].state, ReplyState::Answered);
    // The master's count adds up records across packets, 1 + 2 = 3, while the scan lists each
    // address once, giving 2 servers.
    QCOMPARE(scan.masters()[0].servers, std::size_t(3));
    QCOMPARE(scan.servers().size(), std::size_t(2));
    // The HTTP master keeps the scan open until its body comes, and garbage is said as such.
    QVERIFY(!scan.finished());
    scan.master_list(http, "<html>");
    QCOMPARE(scan.masters()[1].state, ReplyState::Garbage);

    // The broadcast goes to every usual port; a server answering from anywhere joins.
    scan.add_broadcast(0xffffffffu);
    // Besides the five broadcast datagrams, this poll also sends queries to the two servers from
    // the master, since no poll ran after they were added.
    sent = scan.poll(200);
    QCOMPARE(sent.size(), std::size_t(2 + 5));
    QCOMPARE(sent.back().to.port, LastLanPort);
    QCOMPARE(sent.back().bytes, FF + "info 34");
    // A broadcast answer is taken from an address and port never asked directly, and its info
    // reply adds a third server.
    QCOMPARE(scan.receive({0x0a000005, 27913}, FF + "info\nlan m 1/8\n", 210).size(), std::size_t(1));
    QCOMPARE(scan.servers().size(), std::size_t(3));
    // Once the broadcast has timed out, a late answer is a stranger.
    scan.poll(300);
    QVERIFY(scan.receive({0x0a000006, 27910}, FF + "info\nlan m 1/8\n", 310).empty());
}

// Ports below 1024 and the listed service ports are refused. So are 0.x, multicast, reserved and
// broadcast addresses. Loopback addresses are listable only when the master that named them is
// itself on the loopback.
void ServerPacketsTest::listableAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("fromLoopback"); // listed by a master on this machine
    QTest::addColumn<bool>("listable");
    QTest::newRow("a server") << "198.51.100.7:27910" << false << true;
    QTest::newRow("highest port") << "198.51.100.7:65535" << false << true;
    QTest::newRow("port 1024") << "198.51.100.7:1024" << false << true;
    QTest::newRow("echo") << "198.51.100.7:7" << false << false;
    QTest::newRow("ssh") << "198.51.100.7:22" << false << false;
    QTest::newRow("dns") << "198.51.100.7:53" << false << false;
    QTest::newRow("port 1023") << "198.51.100.7:1023" << false << false;
    QTest::newRow("ssdp") << "198.51.100.7:1900" << false << false;
    QTest::newRow("mdns") << "198.51.100.7:5353" << false << false;
    QTest::newRow("unspecified") << "0.0.0.0:27910" << false << false;
    QTest::newRow("this network") << "0.1.2.3:27910" << false << false;
    QTest::newRow("multicast") << "224.0.0.251:27910" << false << false;
    QTest::newRow("ssdp multicast") << "239.255.255.250:27910" << false << false;
    QTest::newRow("reserved") << "240.0.0.1:27910" << false << false;
    QTest::newRow("broadcast") << "255.255.255.255:27910" << false << false;
    QTest::newRow("loopback from afar") << "127.0.0.1:27910" << false << false;
    QTest::newRow("loopback from the loopback") << "127.0.0.1:27910" << true << true;
    QTest::newRow("low port from the loopback") << "127.0.0.1:53" << true << false;
}

// Each row is checked twice: directly with listable, and as a record in a master's reply. The
// second check shows the scan applies the same rule, with the master placed on or off the loopback
// to match fromLoopback.
void ServerPacketsTest::listableAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, fromLoopback);
    QFETCH(bool, listable);
    // The default port 1 is never used, since every row writes its port.
    const auto e = parse_endpoint(address.toStdString(), 1);
    QVERIFY(e);
    QCOMPARE(corvane::servers::listable(*e, fromLoopback), listable);

    // The same through a master's reply: a listed address the scan must not ask is dropped.
    ScanTiming timing = loopbackTiming(100, 1);
    ServerScan scan(timing);
    const Endpoint master{fromLoopback ? 0x7f000009u : 0xc6336409u, MasterPort};
    scan.add_master("m", master);
    // The master must be asked first, or its reply would be taken as a stranger's.
    scan.poll(0);
    // Encodes the endpoint as one master record: address bytes high first, then the port; for
    // example, port 27910 becomes 0x6d 0x06.
    const std::string record = bytes({int(e->ip >> 24), int(e->ip >> 16 & 255), int(e->ip >> 8 & 255),
                                      int(e->ip & 255), e->port >> 8, e->port & 255});
    scan.receive(master, FF + "servers " + record, 1);
    QCOMPARE(scan.servers().size(), std::size_t(listable ? 1 : 0));
}

// Limits of 1000 servers and 5000 ms, a 500 ms timeout and 2 attempts. A master floods replies and
// nobody answers, so only those limits can end the scan.
void ServerPacketsTest::scanBoundsWhatAMasterSends()
{
    ScanTiming timing = loopbackTiming(500, 2);
    timing.server_limit = 1000;
    timing.scan_limit_ms = 5000;
    ServerScan scan(timing);
    const Endpoint master{0x7f000009, MasterPort};
    scan.add_master("m", master);
    QCOMPARE(scan.poll(0).size(), std::size_t(1));
    // A master that never stops: 200 records a packet, a packet every millisecond, addresses
    // repeating. Only its own address counts, only for a while after it was asked, and never
    // more servers than the limit.
    const auto packet = [](std::uint32_t first) {
        std::string p = FF + "servers ";
        for (std::uint32_t i = 0; i < 200; ++i) {
            const std::uint32_t ip = 0x7f010000u + (first + i) % 5000;
            p += bytes({127, int(ip >> 16 & 255), int(ip >> 8 & 255), int(ip & 255), 0x6d, 0x06});
        }
        return p;
    };
    ServerScan late(timing);
    late.add_master("m", master);
    late.poll(0);
    // A second scan shows that a reply arriving master_reply_ms + 1 after the query is ignored.
    QVERIFY(late.receive(master, packet(0), timing.master_reply_ms + 1).empty());
    // A reply from a neighbouring address or from another port of the master's host adds nothing.
    QVERIFY(scan.receive({0x7f000008, MasterPort}, packet(0), 1).empty()); // not the master
    QVERIFY(scan.receive({0x7f000009, 27901}, packet(0), 1).empty());
    QCOMPARE(scan.receive(master, packet(0), 1).size(), std::size_t(200));
    // packet(100) repeats 100 to 199 from the first packet, so only 200 to 299 are new: 100.
    QCOMPARE(scan.receive(master, packet(100), 2).size(), std::size_t(100)); // each address once
    std::int64_t now = 2;
    std::size_t sent = 0;
    // A new packet every millisecond while the scan polls; the scan must end by scan_limit_ms
    // however long the master keeps sending.
    for (std::uint32_t n = 2; !scan.finished(); ++n, ++now) {
        scan.receive(master, packet(n * 200), now);
        sent += scan.poll(now).size();
        QVERIFY(now <= timing.scan_limit_ms);
    }
    QCOMPARE(scan.servers().size(), timing.server_limit);
    QCOMPARE(scan.settled(), timing.server_limit);
    // At most two attempts per listed server, plus the master's own two queries.
    QVERIFY(sent <= 2 * timing.server_limit + 2);
    QVERIFY(scan.timed_out()); // nobody answered: the time limit ended it
    QVERIFY(scan.poll(now + 1).empty());
    QVERIFY(!scan.next_due());
    // A list fetched over HTTP adds nothing past the limit either, nor after the end.
    const std::size_t http = scan.add_pending_master("http://h/", true, true);
    scan.master_list(http, "127.0.0.1:27999\n");
    QCOMPARE(scan.servers().size(), timing.server_limit);
}

// 600 remote and 600 loopback servers with a window of 1024 and a real rate of 1000 per second.
// Over 201 ms, remote sends may not exceed one per millisecond plus 33, and must reach at least
// 190.
void ServerPacketsTest::scanRateOnARealNetwork()
{
    // Beyond this machine no more than the rate allows, however wide the window; on the
    // loopback the window alone holds the pace.
    ScanTiming timing;
    timing.real_rate = 1000;
    timing.first_window = 1024;
    ServerScan scan(timing);
    for (std::uint32_t i = 0; i < 600; ++i) {
        scan.add_server({0x0a000000u + i, 27910});
        scan.add_server({0x7f000000u + i + 1, 27910});
    }
    std::size_t real = 0;
    for (std::int64_t now = 0; now <= 200; ++now)
        for (const Datagram &d : scan.poll(now))
            if (!is_loopback(d.to.ip))
                QVERIFY(++real <= std::size_t(now) + 32 + 1);
    QVERIFY2(real >= 190, qPrintable(QString::number(real)));

    // Loopback servers alone are held only by the window: all 600 fit within 1024 and go in the
    // first poll.
    ServerScan local(timing);
    for (std::uint32_t i = 0; i < 600; ++i)
        local.add_server({0x7f000000u + i + 1, 27910});
    QCOMPARE(local.poll(0).size(), std::size_t(600));
}

// With no file yet, reading returns the default masters. Writing the lists then keeps an existing
// section's lines byte for byte, CRLF ends included.
void ServerPacketsTest::listsInTheSettingsFile()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("crvx.ini")).toStdString();
    QCOMPARE(read_server_lists(path).masters, default_masters());
    {
        QFile f(QString::fromStdString(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Main]\r\nmy_line=kept\r\n");
    }
    // The first list is the masters and the second the favourites, as the read back after it
    // shows.
    write_server_lists(path, {{"m1:27900", "http://h/list"}, {"127.0.0.2:27911"}});
    ServerLists lists = read_server_lists(path);
    QCOMPARE(lists.masters, (std::vector<std::string>{"m1:27900", "http://h/list"}));
    QCOMPARE(lists.favourites, (std::vector<std::string>{"127.0.0.2:27911"}));
    // A shorter list leaves no old entry behind, and an empty one stays empty.
    write_server_lists(path, {{}, {"a"}});
    lists = read_server_lists(path);
    QVERIFY(lists.masters.empty());
    QCOMPARE(lists.favourites, std::vector<std::string>{"a"});
    QFile f(QString::fromStdString(path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The original [Main] section and its line are still at the start after two writes.
    QVERIFY(f.readAll().startsWith("[Main]\r\nmy_line=kept\r\n"));
}

QTEST_GUILESS_MAIN(ServerPacketsTest)
#include "test_server_packets.moc"

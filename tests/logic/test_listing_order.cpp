// The listing sorts by a number made of each name's first eight folded bytes and falls back to
// the whole names only on a tie: names alike that far must still come out in the lists' order.
#include "core/listings/listing.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>

class ListingOrderTest : public QObject
{
    Q_OBJECT
private slots:
    void namesAlikeInTheirFirstEightBytes();
};

void ListingOrderTest::namesAlikeInTheirFirstEightBytes()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const std::string dir = tmp.path().toStdString();
    // Shorter than eight, exactly eight, and longer names that differ only after the eighth
    // byte, in letter case alone, or in a byte above 127.
    const std::vector<std::string> expected = {
        "long.bsp",      "LONGNAME.bsp",  "longname.bsp",         "longnameA.bsp", "longnamea.bsp",
        "LongNameB.bsp", "longnamez.bsp", "longname\xc3\xa9.bsp", "longnamf.bsp",  "LONGNAMG.bsp",
    };
    std::vector<std::string> shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    for (const std::string &name : shuffled)
        QVERIFY(std::ofstream(dir + "/" + name).good());

    const std::vector<std::string> listed = corvane::list_matching_files(dir, "*.bsp");
    QCOMPARE(listed, expected);
    QVERIFY(std::is_sorted(listed.begin(), listed.end(), corvane::list_order_less));
}

QTEST_MAIN(ListingOrderTest)
#include "test_listing_order.moc"

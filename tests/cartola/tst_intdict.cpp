/*
 * Checks the walk order, lookup and ownership rules of IntDict, a hash table from quint32 keys to
 * pointers. A key belongs to bucket key % size; buckets are walked from 0 upwards, and within a
 * bucket the newest entry comes first. Duplicate keys are kept side by side. Probes count their
 * own destruction, which shows whether the table or the caller deleted them.
 */
#include <QtTest>

#include "IntDict.h"

namespace {

struct Probe
{
    // Several probes may share one counter, which must outlive them all; without a counter the
    // destruction goes unrecorded.
    explicit Probe(QString n, int *deaths = nullptr) : name(std::move(n)), deaths(deaths) {}
    ~Probe()
    {
        if (deaths)
            ++*deaths;
    }
    QString name;
    int *deaths;
};

QList<quint32> keysOf(const IntDict<Probe> &dict)
{
    QList<quint32> keys;
    for (const auto &e : dict)
        keys.append(e.first);
    return keys;
}

} // namespace

class TestIntDict : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void walkOrder_data()
    {
        QTest::addColumn<int>("buckets");
        QTest::addColumn<QList<quint32>>("inserted");
        QTest::addColumn<QList<quint32>>("walked");

        // 17 and 34 both fall in bucket 0, where the later 34 leads; 5000 % 17 is 2, so it comes
        // last.
        QTest::newRow("regions 17, 5000, 34")
            << 17 << QList<quint32>{17, 5000, 34} << QList<quint32>{34, 17, 5000};
        // A reload inserts in walk order, which flips order within a bucket.
        QTest::newRow("reloaded")
            << 17 << QList<quint32>{34, 17, 5000} << QList<quint32>{17, 34, 5000};
        QList<quint32> ascending;
        for (quint32 id = 5000; id <= 5016; ++id)
            ascending.append(id);
        // 5015 is 17 * 295 and opens bucket 0, 5016 takes bucket 1, and 5000 starts at bucket 2.
        QTest::newRow("ids 5000..5016")
            << 17 << ascending
            << QList<quint32>{5015, 5016, 5000, 5001, 5002, 5003, 5004, 5005, 5006,
                              5007, 5008, 5009, 5010, 5011, 5012, 5013, 5014};
        // With 4000 buckets 8999 lands in 999 and 5001 in 1001, so the larger key is walked first.
        QTest::newRow("supply buckets")
            << 4000 << QList<quint32>{5001, 8999} << QList<quint32>{8999, 5001};
        // 0xFFFFFFFF (the key -1 of a record without an id) % 17 == 0.
        QTest::newRow("key 0xFFFFFFFF shares bucket 0")
            << 17 << QList<quint32>{3, 0xFFFFFFFFu, 17}
            << QList<quint32>{17, 0xFFFFFFFFu, 3};
        // 24 % 17 is 7, so all three entries share one bucket and come out in reverse order of
        // insertion.
        QTest::newRow("duplicates newest first")
            << 17 << QList<quint32>{7, 24, 7} << QList<quint32>{7, 24, 7};
    }

    void walkOrder()
    {
        QFETCH(int, buckets);
        QFETCH(QList<quint32>, inserted);
        QFETCH(QList<quint32>, walked);

        IntDict<Probe> dict(buckets, IntDict<Probe>::Owning);
        for (quint32 key : inserted)
            dict.insert(key, new Probe(QString::number(key)));
        QCOMPARE(dict.count(), inserted.size());
        QCOMPARE(keysOf(dict), walked);

        // entries() has to give the same order as the iterators.
        QList<quint32> viaEntries;
        for (const auto &e : dict.entries())
            viaEntries.append(e.first);
        QCOMPARE(viaEntries, walked);
    }

    void duplicatesFindNewestAndTakeHandsBack()
    {
        // Declared outside the block so that it can still be read after the dictionary's
        // destructor has run.
        int deaths = 0;
        {
            IntDict<Probe> dict(17, IntDict<Probe>::Owning);
            dict.insert(7, new Probe(QStringLiteral("A"), &deaths));
            dict.insert(7, new Probe(QStringLiteral("B"), &deaths));
            QCOMPARE(dict.find(7)->name, QStringLiteral("B"));

            // Written B, A; reading back inserts B then A, so A is found.
            IntDict<Probe> reloaded(17, IntDict<Probe>::NotOwning);
            for (const auto &e : dict)
                reloaded.insert(e.first, e.second);
            QCOMPARE(reloaded.find(7)->name, QStringLiteral("A"));

            // take unlinks the newest entry without deleting it, which uncovers the older A under
            // the same key.
            Probe *b = dict.take(7);
            QCOMPARE(b->name, QStringLiteral("B"));
            QCOMPARE(deaths, 0);
            QCOMPARE(dict.find(7)->name, QStringLiteral("A"));

            // Re-keying: the same object lives on under its new key only.
            dict.insert(99, b);
            QCOMPARE(dict.find(99), b);
            QCOMPARE(dict.count(), 2);
            QVERIFY(!dict.take(12345));
        }
        // The owning table deleted A and the re-keyed B once each; the non-owning copy deleted
        // neither.
        QCOMPARE(deaths, 2);
    }

    void removeByIdentityAndOwnership()
    {
        int deaths = 0;
        IntDict<Probe> dict(17, IntDict<Probe>::Owning);
        auto *first = new Probe(QStringLiteral("first"), &deaths);
        auto *second = new Probe(QStringLiteral("second"), &deaths);
        dict.insert(5, first);
        dict.insert(5, second);

        QVERIFY(dict.removeItem(first)); // the older one, not the newest
        QCOMPARE(deaths, 1);
        QCOMPARE(dict.find(5), second);
        // The first probe is already destroyed, so its pointer serves only as an address that no
        // longer matches an entry.
        QVERIFY(!dict.removeItem(first));

        QVERIFY(dict.remove(5));
        QCOMPARE(deaths, 2);
        QVERIFY(dict.isEmpty());
        QVERIFY(!dict.contains(5));

        IntDict<Probe> borrowed(17, IntDict<Probe>::NotOwning);
        // This probe lives on the stack, so the table holding it must not own it.
        Probe kept(QStringLiteral("kept"), &deaths);
        borrowed.insert(1, &kept);
        // A null value still counts as an entry, so contains goes by the key and not by the
        // pointer.
        borrowed.insert(2, nullptr);
        QVERIFY(borrowed.contains(2));
        QVERIFY(borrowed.remove(1));
        borrowed.clear();
        // Still 2: neither remove nor clear destroyed the borrowed probe.
        QCOMPARE(deaths, 2);
    }
};

QTEST_GUILESS_MAIN(TestIntDict)
#include "tst_intdict.moc"

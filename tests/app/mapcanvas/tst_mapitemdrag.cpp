/*
 * Pins down the text format in which map items travel through the clipboard. Each entry becomes
 * four colon-terminated fields, id, x, y and rotation, and one zero byte ends the whole list. The
 * encoding rows compare exact bytes, the decoding rows feed good and malformed bytes to decode(),
 * and the clipboard slots run both directions through a real QMimeData. Two rules run through the
 * rows: decoding is all or nothing, and positions are bounded by 1e7 either way while ids must fit
 * 32 bits.
 */
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QtTest>

#include "Coordinates.h"
#include "MapItemDrag.h"

using Entries = QList<MapItemDragObject>;
// QFETCH and addColumn carry values through QVariant, so the element type has to be a known
// metatype; Qt then handles the QList of it by itself.
Q_DECLARE_METATYPE(MapItemDragObject)

static MapItemDragObject entry(quint32 id, double x, double y, double r)
{
    MapItemDragObject e;
    e.templateId = id;
    e.x = x;
    e.y = y;
    e.rotation = r;
    return e;
}

class TestMapItemDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesExactBytes_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QByteArray>("bytes");
        // The length is passed because the final zero byte belongs to the expected value: 14
        // characters for the first group, 15 for the second and the zero byte make 30. Without it
        // the constructor would stop at that byte.
        QTest::newRow("two templates")
            << Entries{entry(5012, 130, 80, 0), entry(5012, 230, 80, 90)}
            << QByteArray("5012:130:80:0:5012:230:80:90:\0", 30);
        // 123.4567 has seven significant digits and is rounded to 123.457, while 112.5 is written
        // without padding zeros.
        QTest::newRow("six significant digits")
            << Entries{entry(7, 123.4567, 112.5, 270)} << QByteArray("7:123.457:112.5:270:\0", 21);
        // With six digits, 1e6 already switches to exponent form, and negative zero must come out
        // as a plain 0. The id is the largest 32-bit unsigned value, so a signed conversion would
        // show here.
        QTest::newRow("large and tiny values")
            << Entries{entry(4294967295u, 1e6, -0.0, 1e-5)}
            << QByteArray("4294967295:1e+06:0:1e-05:\0", 26);
        QTest::newRow("negative position") << Entries{entry(1, -13, -7.25, 359.5)}
                                           << QByteArray("1:-13:-7.25:359.5:\0", 19);
    }

    void encodesExactBytes()
    {
        QFETCH(Entries, entries);
        QFETCH(QByteArray, bytes);
        QCOMPARE(MapItemDrag::encode(entries), bytes);

        MapItemDrag drag(nullptr, QStringLiteral("map item drag"));
        drag.addEntries(entries);
        // Comparing the whole list also proves that no second format, such as plain text, is
        // offered beside this one.
        QCOMPARE(drag.formats(), QStringList{QStringLiteral("application/zelm_template")});
        QCOMPARE(drag.data(MapItemDrag::MimeType), bytes);
        QCOMPARE(drag.objectName(), QStringLiteral("map item drag"));
    }

    // An empty selection must leave the drag without any format, so that canDecode() refuses it
    // instead of offering a paste of nothing.
    void emptyListWritesNothing()
    {
        MapItemDrag drag;
        drag.addEntries({});
        QVERIFY(drag.formats().isEmpty());
        QVERIFY(!MapItemDrag::canDecode(&drag));
    }

    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<Entries>("expected");

        QTest::newRow("one group") << QByteArray("5012:130:80:0:\0", 15) << true
                                   << Entries{entry(5012, 130, 80, 0)};
        QTest::newRow("two groups")
            << QByteArray("5012:130:80:0:5012:230:80:90:\0", 30) << true
            << Entries{entry(5012, 130, 80, 0), entry(5012, 230, 80, 90)};
        // The terminator is optional on input: the end of the bytes closes the list as well.
        QTest::newRow("no zero byte") << QByteArray("5:1:2:3:") << true
                                      << Entries{entry(5, 1, 2, 3)};
        QTest::newRow("text after the zero byte ignored")
            << QByteArray("5:1:2:3:\0garbage:", 17) << true << Entries{entry(5, 1, 2, 3)};
        // Empty pieces are skipped, so 5::1:2::3 yields the four pieces 5, 1, 2 and 3; the last
        // one needs no colon after it.
        QTest::newRow("doubled colons count once") << QByteArray("5::1:2::3\0", 10) << true
                                                   << Entries{entry(5, 1, 2, 3)};
        // Zero pieces form zero complete groups, which is a success with an empty list. Only input
        // of no bytes at all, the "empty" row below, is refused.
        QTest::newRow("no pieces") << QByteArray(":::\0", 4) << true << Entries{};
        QTest::newRow("only the zero byte") << QByteArray("\0", 1) << true << Entries{};
        QTest::newRow("largest id") << QByteArray("4294967295:0:0:0:") << true
                                    << Entries{entry(4294967295u, 0, 0, 0)};
        QTest::newRow("negative position at the limit")
            << QByteArray("1:-1e+07:10000000:720:") << true
            << Entries{entry(1, -1e7, 1e7, 720)};
        // A loaded map clamps its places to the same limit, so whatever a
        // copy writes pastes again.
        QTest::newRow("copy of the farthest place a map holds")
            << MapItemDrag::encode({entry(1, Coordinates::Limit, -Coordinates::Limit, 0)})
            << true << Entries{entry(1, 1e7, -1e7, 0)};
        // 2500000 is written as 2.5e+06, which loses nothing, so the decoder has to accept
        // exponent form for positions.
        QTest::newRow("copy of a place beyond a million")
            << MapItemDrag::encode({entry(1, 2500000, 130, 0)}) << true
            << Entries{entry(1, 2.5e6, 130, 0)};

        QTest::newRow("empty") << QByteArray() << false << Entries{};
        QTest::newRow("truncated group") << QByteArray("5012:130:80:\0", 13) << false
                                         << Entries{};
        // Six pieces are one full group and half of another; the complete first group is not kept.
        QTest::newRow("truncated second group")
            << QByteArray("5012:130:80:0:5012:230\0", 23) << false << Entries{};
        QTest::newRow("word for a number") << QByteArray("5012:130:eighty:0:\0", 19) << false
                                           << Entries{};
        // The first group is valid, yet the list must end up empty: a caller never sees part of a
        // rejected paste.
        QTest::newRow("bad second group keeps nothing")
            << QByteArray("5012:130:80:0:x:1:2:3:") << false << Entries{};
        // 4294967296 is one more than the largest id accepted above, so it must be refused and not
        // wrap round to 0.
        QTest::newRow("id beyond 32 bits") << QByteArray("4294967296:130:80:0:") << false
                                           << Entries{};
        QTest::newRow("negative id") << QByteArray("-1:130:80:0:") << false << Entries{};
        QTest::newRow("hex id") << QByteArray("0x10:130:80:0:") << false << Entries{};
        QTest::newRow("fractional id") << QByteArray("12.5:130:80:0:") << false << Entries{};
        QTest::newRow("nan x") << QByteArray("1:nan:80:0:") << false << Entries{};
        QTest::newRow("inf y") << QByteArray("1:130:inf:0:") << false << Entries{};
        QTest::newRow("-inf y") << QByteArray("1:130:-INF:0:") << false << Entries{};
        QTest::newRow("nan rotation") << QByteArray("1:130:80:nan:") << false << Entries{};
        QTest::newRow("inf rotation") << QByteArray("1:130:80:inf:") << false << Entries{};
        QTest::newRow("overflowing double") << QByteArray("1:1e400:80:0:") << false << Entries{};
        QTest::newRow("huge x") << QByteArray("1:1e+300:80:0:") << false << Entries{};
        QTest::newRow("huge negative y") << QByteArray("1:0:-2e9:0:") << false << Entries{};
        QTest::newRow("just beyond the limit") << QByteArray("1:10000000.5:0:0:") << false
                                               << Entries{};
        // -1.00001e+07 is the first value past the limit that six significant digits can express.
        QTest::newRow("y just beyond the limit") << QByteArray("1:0:-1.00001e+07:0:") << false
                                                 << Entries{};
        QTest::newRow("comma decimal") << QByteArray("1:1,5:0:0:") << false << Entries{};
        // Byte 0xB2 is a superscript two in Latin-1; it must not be taken for a digit.
        QTest::newRow("latin-1 byte in a number") << QByteArray("1:1\xb2:0:0:") << false << Entries{};
    }

    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(Entries, expected);

        // Starting with an entry makes the rejected rows meaningful: an untouched list would
        // differ from the expected empty one.
        Entries list{entry(99, 9, 9, 9)}; // cleared by every decode
        QCOMPARE(MapItemDrag::decode(bytes, list), ok);
        QCOMPARE(list, expected);
        // The group count is compared only for accepted input; for malformed bytes these rows
        // leave its result open.
        if (ok)
            QCOMPARE(MapItemDrag::groupCount(bytes), qsizetype(expected.size()));
    }

    void roundTripsThroughTheClipboard()
    {
        const Entries entries{entry(5012, 123.4567, 80, 270), entry(5013, 30, 30, 0)};
        // Allocated on the heap and not deleted here, because setMimeData() hands ownership to the
        // clipboard.
        auto *drag = new MapItemDrag(nullptr, QStringLiteral("map item drag"));
        drag->addEntries(entries);
        QGuiApplication::clipboard()->setMimeData(drag);

        const QMimeData *md = QGuiApplication::clipboard()->mimeData();
        QVERIFY(MapItemDrag::canDecode(md));
        Entries back;
        QVERIFY(MapItemDrag::decode(md, back));
        // Written with six significant digits, read back as written.
        QCOMPARE(back, (Entries{entry(5012, 123.457, 80, 270), entry(5013, 30, 30, 0)}));
    }

    void plainTextIsNotOurs()
    {
        // The text is a well-formed group on purpose: the refusal has to come from the missing
        // format, not from the content.
        QGuiApplication::clipboard()->setText(QStringLiteral("5012:130:80:0:"));
        const QMimeData *md = QGuiApplication::clipboard()->mimeData();
        QVERIFY(!MapItemDrag::canDecode(md));
        Entries list{entry(1, 1, 1, 1)};
        QVERIFY(!MapItemDrag::decode(md, list));
        QVERIFY(list.isEmpty());
        QVERIFY(!MapItemDrag::canDecode(nullptr));
    }
};

QTEST_MAIN(TestMapItemDrag)
#include "tst_mapitemdrag.moc"

// The text of a supply drag, read alike by the map and both template canvases.

#include <QMimeData>
#include <QtTest>

#include "FixtureCanvasView.h"
#include "MapCanvasView.h"
#include "SupplyContainer.h"
#include "SupplyDropText.h"

// Feeds one table of texts through parseSupplyDropText and through the decoders of the fixture
// view and the map view, and requires the same verdict from all three. table_data() gives each
// text with its expected verdict and serial number, and table() runs once per row, first on the
// bare string and then on the same string packed as a drag. noText() covers what a string table
// cannot express: a drag without text and a null pointer.
class TestSupplyDropText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Accepted is a hexadecimal number of at most 32 bits, with blanks around it and one plus
    // directly before the digits. Refused rows carry serial 0, which table() does not use.
    void table_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<quint32>("serial");
        QTest::newRow("lower case") << "1a2b" << true << 0x1a2bu;
        QTest::newRow("upper case") << "1A2B" << true << 0x1a2bu;
        QTest::newRow("mixed case") << "aBcD" << true << 0xabcdu;
        QTest::newRow("blanks around") << " 1a2b " << true << 0x1a2bu;
        QTest::newRow("tab and line break") << "\t1a2b\r\n" << true << 0x1a2bu;
        QTest::newRow("plus") << "+1a2b" << true << 0x1a2bu;
        QTest::newRow("blank, plus") << "  +ff " << true << 0xffu;
        QTest::newRow("one digit") << "0" << true << 0u;
        QTest::newRow("largest") << "ffffffff" << true << 0xffffffffu;
        // Twenty digits, yet the value fits: the limit is on the value, not on the length of the
        // text.
        QTest::newRow("leading zeros") << "000000000000ffffffff" << true << 0xffffffffu;
        QTest::newRow("0x prefix") << "0x1a2b" << false << 0u;
        QTest::newRow("0X prefix") << "0X1a" << false << 0u;
        QTest::newRow("plus, prefix") << "+0x1a" << false << 0u;
        QTest::newRow("33 bits") << "100000000" << false << 0u;
        // This and the next row catch a parser that reads a wider number and cuts it to 32 bits,
        // or that misses an overflow beyond 64 bits.
        QTest::newRow("64 bits") << "ffffffffffffffff" << false << 0u;
        QTest::newRow("far beyond") << "1ffffffffffffffffffff" << false << 0u;
        // An unsigned conversion that accepts a sign would wrap this to ffffffff, which is a valid
        // serial number.
        QTest::newRow("minus") << "-1" << false << 0u;
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("blanks only") << "   " << false << 0u;
        QTest::newRow("plus alone") << "+" << false << 0u;
        QTest::newRow("two plus") << "++1a" << false << 0u;
        QTest::newRow("blank after plus") << "+ 1a" << false << 0u;
        QTest::newRow("inner blank") << "1a 2b" << false << 0u;
        QTest::newRow("word") << "North" << false << 0u;
        QTest::newRow("g") << "12g" << false << 0u;
        QTest::newRow("h suffix") << "1a2bh" << false << 0u;
        // Unicode counts this and the next character as decimal digits, so a test by
        // QChar::isDigit() would let them through.
        QTest::newRow("full-width digit") << QString::fromUtf8("\xef\xbc\x91") << false << 0u;
        QTest::newRow("arabic-indic digit") << QString::fromUtf8("\xd9\xa1") << false << 0u;
        // The octal escape ends after three digits, so the text is 1, a, NUL, 2, b. The explicit
        // length 5 keeps the part behind the NUL, where a C string would end and read as 1a.
        QTest::newRow("embedded nul") << QString::fromLatin1("1a\0002b", 5) << false << 0u;
    }

    // The parser, and the two drag decoders of the views, which must agree
    // with it on every text.
    void table()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(quint32, serial);

        // A pattern no row expects as a serial number, so a write on refusal shows up in the
        // second comparison.
        quint32 got = 0x5a5a5a5au;
        QCOMPARE(parseSupplyDropText(text, got), ok);
        QCOMPARE(got, ok ? serial : 0x5a5a5a5au); // untouched when refused

        // setText() stores the string as text/plain, the form in which both views receive it.
        QMimeData md;
        md.setText(text);
        quint32 fromFixtureView = 0, fromMap = 0;
        QCOMPARE(FixtureCanvasView::decodeSupplyDrag(&md, fromFixtureView), ok);
        QCOMPARE(MapCanvasView::supplySerialFromMime(&md, fromMap), ok);
        if (ok) {
            QCOMPARE(fromFixtureView, serial);
            QCOMPARE(fromMap, serial);
        }
    }

    // A drag without text is no supply drag, whatever else it carries.
    void noText()
    {
        // The bytes would be a valid serial number as text, so the refusal must come from the
        // missing text format and not from the content.
        QMimeData md;
        md.setData(QStringLiteral("application/octet-stream"), "1a2b");
        quint32 s = 0;
        QVERIFY(!FixtureCanvasView::decodeSupplyDrag(&md, s));
        QVERIFY(!MapCanvasView::supplySerialFromMime(&md, s));
        QVERIFY(!FixtureCanvasView::decodeSupplyDrag(nullptr, s));
        QVERIFY(!MapCanvasView::supplySerialFromMime(nullptr, s));
    }
};

QTEST_MAIN(TestSupplyDropText)
#include "tst_supplydroptext.moc"

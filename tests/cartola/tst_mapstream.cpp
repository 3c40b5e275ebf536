/*
 * Checks that cleaning map XML piece by piece through VellXmlCleanDevice gives the same result as
 * cleaning it whole with VellXmlInput. wholeCleaned() and streamCleaned() supply the two outputs,
 * compared at many chunk sizes for fixed and random inputs. For complete loads parseWhole() is the
 * reference, and its region counts and error text are compared with what loadBytes() leaves in a
 * model. The device may refuse an input by failing to open, and such an input must still load with
 * the same result. Only chunkBoundariesInFiles() has its expected names written out; elsewhere a
 * change to the whole-buffer path shifts what is expected.
 */
#include "MapTestSupport.h"
#include "VellMapParser.h"
#include "VellXmlInput.h"

#include <QBuffer>
#include <QtTest>

#include <random>

using namespace MapTest;

namespace {

// What the reader gets when the whole input is cleaned at once.
QByteArray wholeCleaned(const QByteArray &input, bool *isText)
{
    const VellXmlInput whole(input);
    *isText = whole.isText();
    // Decoded text is turned back into UTF-8 so that it can be compared with the bytes the device
    // delivers.
    return whole.isText() ? whole.text().toUtf8() : whole.bytes();
}

// What the reader gets from the streaming cleaner reading chunk bytes at a
// time; false when it leaves the input to the whole-buffer path.
bool streamCleaned(const QByteArray &input, qsizetype chunk, QByteArray *out, bool *isText)
{
    QBuffer source;
    source.setData(input);
    source.open(QIODevice::ReadOnly);
    VellXmlCleanDevice device(&source, chunk);
    // A refusal shows at open(), before any output has been read, so a caller can still turn to
    // the whole buffer.
    if (!device.open(QIODevice::ReadOnly))
        return false;
    *isText = device.isText();
    out->clear();
    // Read sizes run from 1 to 5 and so fit buf: with full reads they are 1, 2, 4, 3, 1 as out
    // grows to 1, 3, 7, 10, 11.
    char buf[5];
    // Reads of odd sizes, so that the reader's own pieces cut anywhere too.
    for (qint64 n; (n = device.read(buf, qint64(1 + out->size() % 5))) > 0;)
        out->append(buf, n);
    return true;
}

class EmptyEntities : public QXmlStreamEntityResolver
{
public:
    // The entity gets no replacement text, so no characters for it reach the parser.
    QString resolveUndeclaredEntity(const QString &) override { return QString(); }
};

// The parse as it was done from one buffer cleaned whole.
bool parseWhole(VellMapParser &parser, const QByteArray &data)
{
    const VellXmlInput input(data);
    QXmlStreamReader reader;
    EmptyEntities resolver;
    // With namespace processing off, a prefix stays part of the name and needs no declaration.
    reader.setNamespaceProcessing(false);
    reader.setEntityResolver(&resolver);
    if (input.isText())
        reader.addData(input.text());
    else
        reader.addData(input.bytes());
    // atEnd() also turns true on a reader error, such as a file cut short, so hasError() after the
    // loop tells failure from a proper end. A refusal by the parser returns at once and leaves the
    // model as filled so far.
    while (!reader.atEnd()) {
        bool ok = true;
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ok = parser.startElement(reader.qualifiedName());
            break;
        case QXmlStreamReader::EndElement:
            ok = parser.endElement(reader.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            ok = parser.characters(reader.text());
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    return !reader.hasError();
}

QByteArray utf16le(const QString &text, bool bom)
{
    QByteArray bytes = bom ? QByteArray("\xff\xfe") : QByteArray();
    // Going through the QChars one by one writes lone surrogates as they are, low byte first:
    // U+D83D becomes 3d d8.
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

class TestMapStream : public QObject
{
    Q_OBJECT

private slots:
    void sameAsWholeCleaning_data();
    void sameAsWholeCleaning();
    void randomInputsSameAsWholeCleaning();
    void leftToWholeCleaning_data();
    void leftToWholeCleaning();
    void chunkBoundariesInFiles_data();
    void chunkBoundariesInFiles();
    void errorsSameAsWholeParse_data();
    void errorsSameAsWholeParse();
};

void TestMapStream::sameAsWholeCleaning_data()
{
    QTest::addColumn<QByteArray>("input");
    const QByteArray head = "<vellmap><region><name>";
    const QByteArray tail = "</name></region></vellmap>";
    QTest::newRow("clean utf-8 passes untouched") << head + "B\xc3\xbchne \xf0\x9f\x98\x80" + tail;
    QTest::newRow("clean with declaration") << "<?xml version='1.0' encoding='UTF-8'?>" + head + "x" + tail;
    // The literals are split because a \x escape swallows every hex digit after it: \xc3B would be
    // read as one escape.
    QTest::newRow("invalid utf-8 everywhere")
        << "\xff" + head + "A\xff\xfe\xc3" "B\xe2\x82" "C\xf0\x9f\x98" + tail + "\xe2\x82";
    QTest::newRow("utf-8 cut at the end") << head + tail + "\xf0\x9f";
    QTest::newRow("control characters") << "\x01<vellmap>\x02<region><name>a\x01" "b\x1f" + tail + "\x7f";
    QTest::newRow("byte order mark") << "\xef\xbb\xbf" + head + "\xc3\xa9\x01" + tail;
    QTest::newRow("two byte order marks") << "\xef\xbb\xbf\xef\xbb\xbf" + head + "\xef\xbb\xbf\x02" + tail;
    QTest::newRow("byte order mark inside text") << head + "a\xef\xbb\xbf" "b\x01" + tail;
    // Leading zeros do not alter a reference: the long decimal one is 65, the allowed letter A,
    // and the long hex one is 1, which XML 1.0 forbids.
    QTest::newRow("forbidden references")
        << head + "a&#1;b&#xFFFE;c&#0;&#x110000;&#00000000000000000000000000065;&#x0000000000000000001;" + tail;
    QTest::newRow("references that are not") << head + "&#;&#x;&#12a;&#&#1;&&#x1g;&" + tail + "&#";
    // Both numbers lie far above 0x10FFFF, the last code point, and above what 32 bits hold, so a
    // value that wrapped could pass for an allowed character.
    QTest::newRow("long saturated references")
        << head + "&#99999999999999999999999999999999999;&#0000000000000000000000000000012345678901234;" + tail;
    // In a comment, CDATA section or processing instruction &#1; is plain text, not a reference.
    // The last opener, <!-->, opens a comment without closing it, so the &#1; behind it is still
    // inside.
    QTest::newRow("references in comment, cdata and pi")
        << head + "<!--&#1;-->&#1;<![CDATA[&#1;]]>&#2;<?pi &#1;?>&#3;<!-->&#1;-->" + tail;
    // Once the \x01 is dropped, <! and -- meet and form a comment opener before the reference.
    QTest::newRow("opener broken by a control character") << head + "<!\x01--&#1;-->" + tail;
    QTest::newRow("openers that are not") << head + "<!<!-- &#1; -->x<![CD<![CDATA[&#1;]]>" + tail;
    QTest::newRow("unterminated comment") << head + "<!-- &#1;" + tail;
    QTest::newRow("unterminated cdata at end") << head + "<![CDA";
    QTest::newRow("version 1.1") << "<?xml version=\"1.1\"?>" + head + "ok" + tail;
    QTest::newRow("declaration with bad reference") << "<?xml version='1.0'?>" + head + "&#1;" + tail;
    QTest::newRow("stylesheet instruction first") << "<?xml-stylesheet href='a'?>" + head + "\x01" + tail;
    QTest::newRow("latin-1 declared") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + head + "B\xfchne\x01" + tail;
    QTest::newRow("windows-1252 declared") << "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + head + "\x80\x81" + tail;
    QTest::newRow("shift_jis declared") << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + head + "\x93\xfa\x96\x7b" + tail;
    QTest::newRow("unknown encoding declared") << "<?xml version=\"1.0\" encoding=\"x-nothing\"?>" + head + "\xff" + tail;
    QTest::newRow("utf-16 declared over bytes") << "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + head + "ok" + tail;
    QTest::newRow("byte order mark outweighs declaration")
        << "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + head + "\xc3\xa9" + tail;
    // Holds a surrogate pair, a high surrogate with no low one after it, a low one with no high
    // one before it, a control character and a forbidden reference.
    const QString text = QString::fromUtf8(head) + QStringLiteral("B\u00fchne") + QChar(0xD83D) + QChar(0xDE00)
                         + QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00) + QChar(0x01) + QStringLiteral("&#1;")
                         + QString::fromUtf8(tail);
    QTest::newRow("utf-16 with byte order mark") << utf16le(text, true);
    QTest::newRow("utf-16 without byte order mark") << utf16le(text, false);
    QTest::newRow("utf-16 cut at odd byte") << utf16le(text, true) + "<";
    QTest::newRow("empty") << QByteArray();
    // The explicit QByteArray matters: QtTest stores a bare literal as a QString, which does not
    // fit this column.
    QTest::newRow("one byte") << QByteArray("<");
}

// Every input comes out byte for byte as the whole-buffer cleaning gives
// it, wherever the pieces are cut.
void TestMapStream::sameAsWholeCleaning()
{
    QFETCH(QByteArray, input);
    bool wholeText = false;
    const QByteArray expected = wholeCleaned(input, &wholeText);
    // A chunk of 1 cuts between any two bytes, while 4096 takes each of these inputs in one piece.
    for (const qsizetype chunk : {1, 2, 3, 4, 5, 7, 13, 4096}) {
        QByteArray out;
        bool text = false;
        QVERIFY2(streamCleaned(input, chunk, &out, &text), qPrintable(QString::number(chunk)));
        QCOMPARE(out, expected);
        QCOMPARE(text, wholeText);
    }
}

// Inputs made of the pieces the cleaning looks at, in random order.
void TestMapStream::randomInputsSameAsWholeCleaning()
{
    // Whole tokens stand beside their fragments and valid sequences beside cut ones, so that
    // neighbours can join into something new: <, ! and -- make a comment opener.
    static const char *const pieces[] = {
        "<", ">", "!", "-", "--", "-->", "<!--", "<![CDATA[", "]]>", "]", "<?", "?>", "?", "<?xml ", "&", "#",
        "&#", "&#x", "x", "1", "0", ";", "f", "A", " ", "\n", "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xc3", "\xa9",
        "\xe2\x82\xac", "\xe2\x82", "\xf0\x9f\x98\x80", "\xf0\x9f", "\xef\xbb\xbf", "\xef\xbf\xbe", "\xed\xa0\x80",
        "\xff", "\x80", "<vellmap>", "</vellmap>", "<a>", "</a>", "version='1.0'", "encoding='latin1'"};
    // The fixed seed and the plain % on the generator's output give the same inputs on every run,
    // so a reported failure can be repeated.
    std::mt19937 rng(20261219);
    int compared = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray input;
        if (rng() % 4 == 0)
            input = "\xef\xbb\xbf";
        if (rng() % 3 == 0)
            input += "<?xml version='1.0'?>";
        const int n = int(rng() % 24);
        for (int i = 0; i < n; ++i)
            input += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        bool wholeText = false;
        const QByteArray expected = wholeCleaned(input, &wholeText);
        const qsizetype chunk = qsizetype(1 + rng() % 9);
        QByteArray out;
        bool text = false;
        if (!streamCleaned(input, chunk, &out, &text))
            continue; // left to the whole-buffer path, checked below
        ++compared;
        if (out != expected || text != wholeText)
            QFAIL(qPrintable(QStringLiteral("input %1, chunk %2: got %3, want %4")
                                 .arg(QString::fromLatin1(input.toHex(' '))).arg(chunk)
                                 .arg(QString::fromLatin1(out.toHex(' ')), QString::fromLatin1(expected.toHex(' ')))));
    }
    // At most 499 of the 4000 rounds may be refused; without this bound a device that refused
    // everything would pass.
    QVERIFY(compared > 3500);
}

void TestMapStream::leftToWholeCleaning_data()
{
    QTest::addColumn<QByteArray>("input");
    // \xe9 is é in ISO-8859-1 but invalid on its own in UTF-8, so the loaded name shows which
    // encoding was used.
    const QByteArray body = "<vellmap><region><name>\xe9\x01</name></region></vellmap>";
    // Once the first declaration is dropped, the second starts the text; the
    // reader reads it with the encoding locked to UTF-8.
    QTest::newRow("second declaration") << "<?xml version='1.0'?><?xml version='1.0' encoding='ISO-8859-1'?>" + body;
    QTest::newRow("declaration after a byte order mark left in the text")
        << "\xef\xbb\xbf\xef\xbb\xbf\xef\xbb\xbf<?xml version='1.0' encoding='ISO-8859-1'?>" + body;
    // The blanks alone exceed the device's limit by 100000 bytes, whatever the limit is set to.
    QTest::newRow("declaration longer than any real one")
        << "<?xml version='1.0'" + QByteArray(VellXmlCleanDevice::MaxDeclarationSize + 100000, ' ') + "?>" + body;
    QTest::newRow("declaration without end") << "<?xml version='1.0' " + body;
}

// The few inputs the streaming cleaner does not take read as before.
void TestMapStream::leftToWholeCleaning()
{
    QFETCH(QByteArray, input);
    QByteArray out;
    bool text = false;
    QVERIFY(!streamCleaned(input, VellXmlCleanDevice::DefaultChunkSize, &out, &text));
    VellMapModel whole;
    VellMapParser wholeParser(&whole);
    const bool wholeOk = parseWhole(wholeParser, input);
    VellMapModel m;
    QCOMPARE(loadBytes(m, input), wholeOk);
    if (!wholeOk)
        QCOMPARE(m.getLastError(), QStringLiteral("Unable to parse file: ") + wholeParser.errorString());
    QCOMPARE(m.regions.count(), whole.regions.count());
    // The region has no number element and so keeps number 0, the key it is found under.
    if (!m.regions.isEmpty())
        QCOMPARE(m.regions.find(0)->name, whole.regions.find(0)->name);
}

void TestMapStream::chunkBoundariesInFiles_data()
{
    QTest::addColumn<QByteArray>("across");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asText");
    QTest::newRow("two-byte utf-8") << QByteArray("\xc3\xa9") << QStringLiteral("\u00e9") << false;
    QTest::newRow("four-byte utf-8") << QByteArray("\xf0\x9f\x98\x80") << QString::fromUcs4(U"\U0001F600") << false;
    QTest::newRow("four-byte utf-8 in a file needing cleaning")
        << QByteArray("\xf0\x9f\x98\x80\x01") << QString::fromUcs4(U"\U0001F600") << true;
    QTest::newRow("control character") << QByteArray("a\x01\x02" "b") << QStringLiteral("ab") << true;
    QTest::newRow("forbidden reference") << QByteArray("a&#x0001;b") << QStringLiteral("ab") << true;
    QTest::newRow("allowed reference") << QByteArray("a&#x00e9;b") << QStringLiteral("a\u00e9b") << false;
    QTest::newRow("entity") << QByteArray("a&amp;b") << QStringLiteral("a&b") << false;
    QTest::newRow("undeclared entity") << QByteArray("a&nothing;b") << QStringLiteral("ab") << false;
    QTest::newRow("invalid utf-8") << QByteArray("a\xe2\x82" "b") << QString::fromUtf8("a\xe2\x82" "b") << true;
}

// A map file whose interesting bytes straddle the pieces the file is read
// in (and the reader's own smaller pieces) loads as a small one does.
void TestMapStream::chunkBoundariesInFiles()
{
    QFETCH(QByteArray, across);
    QFETCH(QString, name);
    QFETCH(bool, asText);
    const QByteArray head = "<vellmap><region><number>7</number><name>";
    const QByteArray tail = "</name></region><region><number>8</number></region></vellmap>";
    for (const qsizetype boundary : {qsizetype(8192), VellXmlCleanDevice::DefaultChunkSize, 3 * VellXmlCleanDevice::DefaultChunkSize}) {
        // Tries every split inside across: a four-byte character is cut after 1, 2 and 3 bytes.
        for (qsizetype shift = 1; shift < across.size(); ++shift) {
            // Blanks before the region push `across` over the boundary.
            const qsizetype pad = boundary - shift - qsizetype(strlen("<vellmap>")) - (head.size() - 9);
            // For boundary 8192 and shift 1 the pad is 8192 - 1 - 9 - 32 = 8150 blanks; 9 + 8150 +
            // 32 puts the start of across at 8191, one byte before the boundary.
            QByteArray input = "<vellmap>" + QByteArray(pad, ' ') + head.mid(9) + across + tail;
            QCOMPARE(input.indexOf(across), boundary - shift);
            QBuffer source;
            source.setData(input);
            source.open(QIODevice::ReadOnly);
            VellXmlCleanDevice device(&source);
            QVERIFY(device.open(QIODevice::ReadOnly));
            // Asked before the first read, isText() already has to take account of bytes as far in
            // as three default chunks.
            QCOMPARE(device.isText(), asText);

            VellMapModel m;
            QVERIFY2(loadBytes(m, input), qPrintable(m.getLastError()));
            QCOMPARE(m.regions.count(), 2);
            QCOMPARE(m.regions.find(7)->name, name);
        }
    }
}

void TestMapStream::errorsSameAsWholeParse_data()
{
    QTest::addColumn<QByteArray>("input");
    // Moves the fault some 70000 bytes into the file; only the wrong root is met right at the
    // start.
    const QByteArray pad(70000, ' ');
    QTest::newRow("unknown top element far in") << "<vellmap>" + pad + "<region><number>1</number></region><bogus/>";
    QTest::newRow("bad value far in") << "<vellmap>" + pad + "<region><number>x1</number></region></vellmap>";
    QTest::newRow("cut in a tag far in") << "<vellmap>" + pad + "<region><number>1</number></reg";
    QTest::newRow("cut in text far in, needing cleaning") << "\x01<vellmap>" + pad + "<region><name>abc";
    QTest::newRow("syntax error far in") << "<vellmap>" + pad + "<region><number>1</number></region><a b></vellmap>";
    QTest::newRow("wrong root") << "<other>" + pad + "</other>";
    // Past its first digits an unterminated reference is only kept as far
    // as the reader needs to fail at its '&'.
    QTest::newRow("unterminated long reference")
        << "<vellmap>" + pad + "<region><number>1</number><name>a&#123456789012345678901234567890x</name></region>\x01";
    // The \x01 at the end makes the file need cleaning, so the reference is not simply passed
    // through as bytes.
    QTest::newRow("unterminated long reference in an attribute")
        << "<vellmap>" + pad + "<region a='&#x123456789012345678901234567890'><number>1</number></region>\x01";
}

// Failures far into a file report the same text and keep the same records
// as when the file is parsed from one buffer.
void TestMapStream::errorsSameAsWholeParse()
{
    QFETCH(QByteArray, input);
    VellMapModel whole;
    VellMapParser wholeParser(&whole);
    const bool wholeOk = parseWhole(wholeParser, input);

    VellMapModel streamed;
    const bool streamedOk = loadBytes(streamed, input);
    QCOMPARE(streamedOk, wholeOk);
    // Every row must fail; equal results alone would also hold if both ways accepted the file.
    QVERIFY(!streamedOk);
    // The expected text comes from the parser even for a syntax error; the reader's own message
    // plays no part.
    QCOMPARE(streamed.getLastError(), QStringLiteral("Unable to parse file: ") + wholeParser.errorString());
    QCOMPARE(streamed.regions.count(), whole.regions.count());
}

QTEST_GUILESS_MAIN(TestMapStream)
#include "tst_mapstream.moc"

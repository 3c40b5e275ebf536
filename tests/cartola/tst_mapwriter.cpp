/*
 * Fixes the text format of saved maps and checks that what is written can be read back. Many tests
 * put a record or two into a model and look at the text from toXml() or the bytes from
 * saveBytes(). The expected text comes from literals, from small-map.vlp, which has to match
 * fillSmallModel(), or from a QDomDocument built next to the model. Record order is part of the
 * format: it follows the model's dictionaries, whose buckets keep the newest record first. The
 * last tests take save() through streams that fail and through QSaveFile.
 */
#include "MapTestSupport.h"

#include <QBuffer>
#include <QDomDocument>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace MapTest;

class TestMapWriter : public QObject
{
    Q_OBJECT

private slots:
    void freshModel();
    void smallModelMatchesGoldenFile();
    void domSerialisationMatches();
    void reals_data();
    void reals();
    void integersAndTexts();
    void emptyContainers();
    void escapingRoundTrip_data();
    void escapingRoundTrip();
    void forbiddenCharactersDropped();
    void writesUtf8();
    void dictionaryOrder();
    void duplicateKeysBothWritten();
    void versionBecomesTwoOnSave();
    void saveReportsStreamFailure();
    void saveThroughSaveFile();
};

void TestMapWriter::freshModel()
{
    // Dictionaries without records leave no trace in the file, not even an empty element. Flags
    // are written as 0 or 1, and each level is indented by one space.
    VellMapModel m;
    QCOMPARE(QString::fromUtf8(saveBytes(m)),
             QStringLiteral("<vellmap>\n"
                            " <mapfileversion>2</mapfileversion>\n"
                            " <geometry>\n"
                            "  <vminx>0</vminx>\n"
                            "  <vminy>0</vminy>\n"
                            "  <vmaxx>0</vmaxx>\n"
                            "  <vmaxy>0</vmaxy>\n"
                            "  <scalexfit>1</scalexfit>\n"
                            "  <scaleyfit>1</scaleyfit>\n"
                            "  <xoffset>0</xoffset>\n"
                            "  <yoffset>0</yoffset>\n"
                            "  <xscale>1</xscale>\n"
                            "  <yscale>1</yscale>\n"
                            " </geometry>\n"
                            "</vellmap>\n"));
}

void TestMapWriter::smallModelMatchesGoldenFile()
{
    const QByteArray golden = readFile(dataPath(QStringLiteral("small-map.vlp")));
    QVERIFY(!golden.isEmpty());

    VellMapModel m;
    fillSmallModel(m);
    QCOMPARE(saveBytes(m), golden);

    // Read back and written again: identical.
    VellMapModel reread;
    QVERIFY2(reread.loadFromFile(dataPath(QStringLiteral("small-map.vlp"))),
             qPrintable(reread.getLastError()));
    // This holds only while no bucket of the small map has two different records, since a reload
    // flips their order, as dictionaryOrder() shows.
    QCOMPARE(saveBytes(reread), golden);
}

// The records' DOM save and the text writer give the same document, so the
// file format is what the DOM serializer at an indentation of 1 produces.
void TestMapWriter::domSerialisationMatches()
{
    VellMapModel m;
    fillSmallModel(m);
    auto *odd = new VellRegion;
    odd->number = 7;
    // Covers the escaping rules at once: &, <, ]]> and the carriage return are escaped, while the
    // lone >, the quotes and the tab stay.
    odd->name = QStringLiteral("a & b < c > d ]]> e\rf \"q\" 'a'\tz");
    m.regions.insert(odd->number, odd);
    auto *bare = new VellFixtureTemplate;
    bare->uid = 1;
    m.fixtureTemplates.insert(bare->uid, bare);
    auto *noOutputs = new VellInterfaceTemplate;
    noOutputs->uid = 2;
    // Despite the variable's name there is one output; it has no fixtures, and that is the empty
    // case compared here.
    noOutputs->outputs.append(new VellInterfaceOutput);
    m.interfaceTemplates.insert(noOutputs->uid, noOutputs);

    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("vellmap"));
    doc.appendChild(root);
    auto text = [&doc](QDomElement &parent, const char *name, const QString &value) {
        QDomElement e = doc.createElement(QString::fromLatin1(name));
        e.appendChild(doc.createTextNode(value));
        parent.appendChild(e);
    };
    text(root, "mapfileversion", QStringLiteral("2"));
    QDomElement geometry = doc.createElement(QStringLiteral("geometry"));
    root.appendChild(geometry);
    const char *names[] = {"vminx", "vminy", "vmaxx", "vmaxy", "scalexfit",
                           "scaleyfit", "xoffset", "yoffset", "xscale", "yscale"};
    // 720 and 480 are the extents set by fillSmallModel(), so a change there has to be repeated
    // here.
    const char *values[] = {"0", "0", "720", "480", "1", "1", "0", "0", "1", "1"};
    for (int i = 0; i < 10; ++i)
        text(geometry, names[i], QString::fromLatin1(values[i]));
    // The loops follow the writer's order of sections: fixture templates, interface templates,
    // interfaces, regions. Each goes through its dictionary in iteration order, so the records
    // line up too.
    for (const auto &e : m.fixtureTemplates)
        QVERIFY(e.second->save(doc, root));
    for (const auto &e : m.interfaceTemplates)
        QVERIFY(e.second->save(doc, root));
    for (const auto &e : m.interfaces)
        QVERIFY(e.second->save(doc, root));
    for (const auto &e : m.regions)
        QVERIFY(e.second->save(doc, root));

    QCOMPARE(m.toXml(), doc.toString(1));
}

void TestMapWriter::reals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("720") << 720.0 << "720";
    QTest::newRow("12.5") << 12.5 << "12.5";
    // Six significant digits are kept, so a value with more of them changes on a save and reload.
    QTest::newRow("six digits") << 1234.5678 << "1234.57";
    // Scientific notation starts below 0.0001 and at a million: this value has exponent -5, while
    // 0.0001, with -4, stays plain.
    QTest::newRow("small") << 0.000012345 << "1.2345e-05";
    QTest::newRow("0.0001") << 0.0001 << "0.0001";
    QTest::newRow("million and more") << 1234567.0 << "1.23457e+06";
    // Six digits cannot hold 999999.5; rounding gives 1000000, which reaches the exponent at which
    // the notation changes.
    QTest::newRow("rounds up to a million") << 999999.5 << "1e+06";
    QTest::newRow("100000") << 100000.0 << "100000";
    QTest::newRow("-2") << -2.0 << "-2";
    QTest::newRow("third") << 1.0 / 3.0 << "0.333333";
}

void TestMapWriter::reals()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    VellMapModel m;
    auto *in = new VellInterface;
    in->theta = value;
    m.interfaces.insert(in->uid, in);
    const QString xml = m.toXml();
    // Matching the whole line, tags included, keeps a wanted 0 from matching the start of
    // 0.333333.
    QVERIFY2(xml.contains(QStringLiteral("  <theta>") + text + QStringLiteral("</theta>\n")),
             qPrintable(xml));
}

void TestMapWriter::integersAndTexts()
{
    VellMapModel m;
    auto *in = new VellInterface; // defaults, plus a few set fields
    // 0xab shows whether flags are written in hex, 65535 is the largest ver, and 4000000000 is
    // beyond a signed 32-bit integer, so uni must be written as unsigned.
    in->flags = 0xab;
    in->ver = 65535;
    in->uni = 4000000000u;
    m.interfaces.insert(in->uid, in);
    auto *r = new VellRegion;
    r->number = 666;
    m.regions.insert(r->number, r);

    const QString xml = m.toXml();
    // uid, templateid, flags and sn are hex without a prefix, while region, ver and uni are
    // decimal. An empty text keeps its tag pair, as in <vers></vers>.
    const QString expectedInterface = QStringLiteral(" <interface>\n"
                                                     "  <uid>ffffffff</uid>\n"
                                                     "  <templateid>ffffffff</templateid>\n"
                                                     "  <region>666</region>\n"
                                                     "  <name>Interface</name>\n"
                                                     "  <x>0</x>\n"
                                                     "  <y>0</y>\n"
                                                     "  <theta>0</theta>\n"
                                                     "  <ip>0.0.0.0</ip>\n"
                                                     "  <mac>BC:BC:DE:AD:BE:EF</mac>\n"
                                                     "  <flags>ab</flags>\n"
                                                     "  <sn>ffffffff</sn>\n"
                                                     "  <ver>65535</ver>\n"
                                                     "  <uni>4000000000</uni>\n"
                                                     "  <vers></vers>\n"
                                                     "  <id>Interface ID String</id>\n"
                                                     " </interface>\n"
                                                     " <region>\n"
                                                     "  <number>666</number>\n"
                                                     "  <name>New Region</name>\n"
                                                     "  <color>#ff0000</color>\n"
                                                     " </region>\n"
                                                     "</vellmap>\n");
    QVERIFY2(xml.endsWith(expectedInterface), qPrintable(xml));
}

void TestMapWriter::emptyContainers()
{
    VellMapModel m;
    auto *ft = new VellFixtureTemplate;
    m.fixtureTemplates.insert(ft->uid, ft);
    auto *it = new VellInterfaceTemplate;
    it->uid = 3;
    m.interfaceTemplates.insert(it->uid, it);
    auto *it2 = new VellInterfaceTemplate;
    it2->uid = 4;
    it2->outputs.append(new VellInterfaceOutput);
    m.interfaceTemplates.insert(it2->uid, it2);

    const QString xml = m.toXml();
    // Emptiness is written in three ways: no nodes gives <nodelist/>, no outputs gives no element
    // at all, and an output without fixtures ends after its porttype.
    QVERIFY(xml.contains(QStringLiteral("  <yoffset>0</yoffset>\n  <nodelist/>\n </fixturetemplate>\n")));
    QVERIFY(xml.contains(QStringLiteral("  <uid>3</uid>\n"
                                        "  <name>Interface Template</name>\n"
                                        "  <locked>1</locked>\n"
                                        "  <xoffset>0</xoffset>\n"
                                        "  <yoffset>0</yoffset>\n"
                                        " </interfacetemplate>\n")));
    QVERIFY(xml.contains(QStringLiteral("  <output>\n"
                                        "   <portnum>1</portnum>\n"
                                        "   <porttype>0</porttype>\n"
                                        "  </output>\n")));
}

void TestMapWriter::escapingRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("ampersand") << "Stage & Front" << "Stage &amp; Front";
    QTest::newRow("less-than") << "a<b" << "a&lt;b";
    // > is escaped only as part of ]]>, which XML does not allow in text; a lone one stays, as the
    // next row shows.
    QTest::newRow("cdata end") << "x]]>y" << "x]]&gt;y";
    QTest::newRow("plain greater-than") << "a>b" << "a>b";
    // An XML reader turns a bare carriage return into a newline, so it needs a character reference
    // to come back unchanged.
    QTest::newRow("carriage return") << "a\rb" << "a&#xd;b";
    QTest::newRow("quotes and tab") << "\"a\"\t'b'" << "\"a\"\t'b'";
    // The & of a literal &amp; is escaped again; left as it is, the name would come back as a bare
    // &.
    QTest::newRow("entity lookalike") << "&amp;" << "&amp;amp;";
    QTest::newRow("inner blanks kept") << "a  b" << "a  b";
}

void TestMapWriter::escapingRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    VellMapModel m;
    auto *r = new VellRegion;
    r->name = name;
    m.regions.insert(r->number, r);
    const QByteArray bytes = saveBytes(m);
    QVERIFY2(bytes.contains("  <name>" + written.toUtf8() + "</name>\n"), bytes.constData());

    VellMapModel back;
    QVERIFY2(loadBytes(back, bytes), qPrintable(back.getLastError()));
    QCOMPARE(back.regions.count(), 1);
    QCOMPARE(back.regions.find(0)->name, name);
}

void TestMapWriter::forbiddenCharactersDropped()
{
    VellMapModel m;
    auto *in = new VellInterface;
    // XML 1.0 does not allow U+0001, U+001F and U+FFFE even as references, so they are dropped and
    // not escaped.
    in->id = QStringLiteral("ab") + QChar(0x01) + QChar(0x1f) + QStringLiteral("c") + QChar(0xFFFE);
    // The 1 after U+D800 is no low surrogate, so the high one stands alone and is dropped, unlike
    // the valid pair in name.
    in->vers = QStringLiteral("v") + QChar(0xD800) + QStringLiteral("1") + QChar(0x0B);
    in->name = QStringLiteral("keep ") + QString::fromUcs4(U"\U0001F600");
    m.interfaces.insert(in->uid, in);

    const QByteArray bytes = saveBytes(m);
    QVERIFY(bytes.contains("<id>abc</id>"));
    QVERIFY(bytes.contains("<vers>v1</vers>"));
    QVERIFY(bytes.contains("<name>keep \xf0\x9f\x98\x80</name>"));

    VellMapModel back;
    QVERIFY2(loadBytes(back, bytes), qPrintable(back.getLastError()));
    // The default uid is written as ffffffff and has to come back as the same key.
    const VellInterface *read = back.interfaces.find(0xFFFFFFFF);
    QVERIFY(read);
    QCOMPARE(read->id, QStringLiteral("abc"));
    QCOMPARE(read->vers, QStringLiteral("v1"));
    QCOMPARE(read->name, in->name);
}

void TestMapWriter::writesUtf8()
{
    VellMapModel m;
    auto *r = new VellRegion;
    r->name = QStringLiteral("B\u00fchne");
    m.regions.insert(r->number, r);

    // Even over a stream set to another encoding.
    QByteArray bytes;
    QTextStream stream(&bytes, QIODevice::WriteOnly);
    stream.setEncoding(QStringConverter::Latin1);
    // The test reads bytes without flushing the stream, so save() must leave nothing in its
    // buffer. In Latin-1 the ü would be the single byte fc.
    QVERIFY(m.save(stream));
    QVERIFY(bytes.contains("<name>B\xc3\xbchne</name>"));
    QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
}

void TestMapWriter::dictionaryOrder()
{
    // 17 and 34 share bucket 0, 5000 lies in bucket 2.
    VellMapModel m;
    // The bucket is key % 17: 5000 = 17 * 294 + 2. Within a bucket the newest record comes first,
    // so 34 precedes 17.
    for (quint32 number : {17u, 5000u, 34u}) {
        auto *r = new VellRegion;
        r->number = number;
        m.regions.insert(number, r);
    }
    auto numbersIn = [](const QByteArray &xml) {
        QList<quint32> numbers;
        qsizetype at = 0;
        while ((at = xml.indexOf("<number>", at)) >= 0) {
            at += 8;
            numbers.append(xml.mid(at, xml.indexOf('<', at) - at).toUInt());
        }
        return numbers;
    };
    const QByteArray first = saveBytes(m);
    QCOMPARE(numbersIn(first), (QList<quint32>{34, 17, 5000}));

    // A reload inserts in file order, which flips the order within a bucket.
    VellMapModel reloaded;
    QVERIFY(loadBytes(reloaded, first));
    QCOMPARE(numbersIn(saveBytes(reloaded)), (QList<quint32>{17, 34, 5000}));

    VellMapModel ids;
    // 17 consecutive ids fill each of the 17 buckets once. 5015 is 17 * 295 and lands in bucket 0,
    // 5016 in bucket 1 and 5000 in bucket 2, so the two highest ids come first.
    for (quint32 id = 5000; id <= 5016; ++id) {
        auto *ft = new VellFixtureTemplate;
        ft->uid = id;
        ids.fixtureTemplates.insert(id, ft);
    }
    QList<quint32> expected{5015, 5016};
    for (quint32 id = 5000; id <= 5014; ++id)
        expected.append(id);
    QCOMPARE(keysOf(ids.fixtureTemplates), expected);
    // The uids are written in hex: 0x1397 is 5015 and 0x1388 is 5000.
    QVERIFY(ids.toXml().indexOf(QStringLiteral("<uid>1397</uid>"))
            < ids.toXml().indexOf(QStringLiteral("<uid>1388</uid>")));
}

void TestMapWriter::duplicateKeysBothWritten()
{
    VellMapModel m;
    for (const char *name : {"A", "B"}) {
        auto *in = new VellInterface;
        in->uid = 7;
        in->name = QString::fromLatin1(name);
        m.interfaces.insert(7, in);
    }
    const QString xml = m.toXml();
    const qsizetype b = xml.indexOf(QStringLiteral("<name>B</name>"));
    const qsizetype a = xml.indexOf(QStringLiteral("<name>A</name>"));
    QVERIFY(b > 0 && a > b);

    VellMapModel back;
    QVERIFY(loadBytes(back, xml.toUtf8()));
    QCOMPARE(back.interfaces.count(), 2);
    // B stands first in the file and is inserted first, so after the reload A is the newest and
    // find(7) changes from B to A.
    QCOMPARE(back.interfaces.find(7)->name, QStringLiteral("A"));
}

void TestMapWriter::versionBecomesTwoOnSave()
{
    VellMapModel m;
    QVERIFY(loadBytes(m, "<vellmap/>"));
    // A file without a mapfileversion counts as version 1, unlike a new model, which starts at 2.
    QCOMPARE(m.getMapFileVersion(), 1u);
    QVERIFY(saveBytes(m).contains("<mapfileversion>2</mapfileversion>"));
    QCOMPARE(m.getMapFileVersion(), 2u);
}

void TestMapWriter::saveReportsStreamFailure()
{
    VellMapModel m;
    fillSmallModel(m);

    QFile full(QStringLiteral("/dev/full"));
    // On Linux /dev/full opens normally but fails writes for lack of space; where it cannot be
    // opened, the block is skipped. The failure appears only when buffered text reaches the
    // device, so save() has to flush before it answers.
    if (full.open(QIODevice::WriteOnly)) {
        QTextStream stream(&full);
        QVERIFY(!m.save(stream));
    }

    QBuffer readOnly;
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    QTextStream stream(&readOnly);
    QVERIFY(!m.save(stream));

    QTextStream unset; // no device at all
    QVERIFY(!m.save(unset));
}

void TestMapWriter::saveThroughSaveFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.vlp"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous");
    }
    VellMapModel m;
    fillSmallModel(m);

    // A failed save leaves the previous file alone.
    {
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QTextStream stream(&file);
        QVERIFY(m.save(stream));
        // save() has succeeded by now; cancelling is what keeps the new contents from replacing
        // the old file at commit().
        file.cancelWriting();
        QVERIFY(!file.commit());
    }
    QCOMPARE(readFile(path), QByteArray("previous"));

    {
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QTextStream stream(&file);
        QVERIFY(m.save(stream));
        // commit() runs while stream is still alive, so text left in its buffer would miss the
        // file; save() must have flushed it.
        QVERIFY(file.commit());
    }
    QCOMPARE(readFile(path), readFile(dataPath(QStringLiteral("small-map.vlp"))));
}

QTEST_GUILESS_MAIN(TestMapWriter)
#include "tst_mapwriter.moc"

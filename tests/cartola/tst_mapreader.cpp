/*
 * Checks how maps of the current layout, with the root <vellmap>, are read into VellMapModel:
 * field values, error texts, file access and text encodings. Tables of small documents drive most
 * of it; each row is loaded into a fresh model and compared through fieldText() or counts(), which
 * turn the model into short strings. The last two tests call VellMapParser directly, to pin down
 * what it does between events and with event sequences no well-formed file yields. Throughout, a
 * record reaches the model only when its element closes, so a failed load keeps the records
 * finished before the error.
 */
#include "MapTestSupport.h"
#include "VellMapParser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QtTest>

#include <sys/stat.h>

using namespace MapTest;

namespace {

// One field of the first record of a kind, as text, so that a table can
// check fields of every type.
QString fieldText(const VellMapModel &m, const QString &field)
{
    // The field is split at its first dot, so "ftemplate.uid" asks for uid of the first fixture
    // template. An unknown name or a kind without records falls through to the marker text at the
    // end.
    const QString kind = field.section(QLatin1Char('.'), 0, 0);
    const QString name = field.section(QLatin1Char('.'), 1);
    // The g format with ten digits drops trailing zeros, so 1e3 reads as "1000" and the tables can
    // use plain numbers.
    auto num = [](double v) { return QString::number(v, 'g', 10); };
    if (kind == QLatin1String("model")) {
        if (name == QLatin1String("version"))
            return QString::number(m.mapfileversion);
        if (name == QLatin1String("vmaxx"))
            return num(m.vmaxx);
        if (name == QLatin1String("scalexfit"))
            return QString::number(m.scalexfit);
        if (name == QLatin1String("yscale"))
            return num(m.yscale);
    }
    if (kind == QLatin1String("region") && !m.regions.isEmpty()) {
        const VellRegion *r = m.regions.values().first();
        if (name == QLatin1String("number"))
            return QString::number(r->number);
        if (name == QLatin1String("name"))
            return r->name;
        // An invalid QColor returns "#000000" from name(), which would pass for black, so that
        // case gets a word of its own.
        if (name == QLatin1String("color"))
            return r->color.isValid() ? r->color.name() : QStringLiteral("invalid");
    }
    if (kind == QLatin1String("ftemplate") && !m.fixtureTemplates.isEmpty()) {
        const VellFixtureTemplate *t = m.fixtureTemplates.values().first();
        if (name == QLatin1String("uid"))
            return QString::number(t->uid);
        if (name == QLatin1String("name"))
            return t->name;
        // The bool turns into 1 or 0, which shows that any other number in the file has been
        // reduced to a flag.
        if (name == QLatin1String("locked"))
            return QString::number(t->locked);
        if (name == QLatin1String("nodes")) {
            QStringList nodes;
            // Nodes are written as x/y/addr in list order, parted by spaces.
            for (const VellNode *n : t->nodelist)
                nodes << QStringLiteral("%1/%2/%3").arg(n->x).arg(n->y).arg(n->addr);
            return nodes.join(QLatin1Char(' '));
        }
    }
    if (kind == QLatin1String("itemplate") && !m.interfaceTemplates.isEmpty()) {
        const VellInterfaceTemplate *t = m.interfaceTemplates.values().first();
        if (name == QLatin1String("name"))
            return t->name;
        if (name == QLatin1String("outputs")) {
            QStringList outs;
            // Each output reads as number:type:count of fixtures, so "2:0:2" is the second output,
            // of type 0, with two fixtures.
            for (const VellInterfaceOutput *o : t->outputs)
                outs << QStringLiteral("%1:%2:%3").arg(o->portnum).arg(o->porttype).arg(o->fixtures.count());
            return outs.join(QLatin1Char(' '));
        }
        if (name == QLatin1String("fixture") && t->outputs.first() && t->outputs.first()->fixtures.first()) {
            const VellFixture *f = t->outputs.first()->fixtures.first();
            // The parts are template id, name, x, y and theta joined by commas, then the base
            // address. The id is printed in decimal although the file gives it in hexadecimal.
            return QStringLiteral("%1 %2 %3,%4,%5 %6").arg(f->templateid).arg(f->name).arg(f->x).arg(f->y).arg(f->theta).arg(f->baseaddr);
        }
    }
    if (kind == QLatin1String("interface") && !m.interfaces.isEmpty()) {
        const VellInterface *i = m.interfaces.values().first();
        if (name == QLatin1String("uid"))
            return QString::number(i->uid);
        if (name == QLatin1String("name"))
            return i->name;
        if (name == QLatin1String("region"))
            return QString::number(i->region);
        if (name == QLatin1String("flags"))
            return QString::number(i->flags);
        if (name == QLatin1String("sn"))
            return QString::number(i->sn);
        if (name == QLatin1String("ver"))
            return QString::number(i->ver);
        if (name == QLatin1String("uni"))
            return QString::number(i->uni);
        if (name == QLatin1String("x"))
            return num(i->x);
        if (name == QLatin1String("id"))
            return i->id;
        if (name == QLatin1String("vers"))
            return i->vers;
    }
    // No row expects this text, so a misspelt field or a missing record shows up as a failed
    // comparison.
    return QStringLiteral("<no such field>");
}

QString counts(const VellMapModel &m)
{
    // The order is regions, fixture templates, interface templates, interfaces: "0 0 0 2" means
    // that only two interfaces were loaded.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(m.regions.count())
        .arg(m.fixtureTemplates.count())
        .arg(m.interfaceTemplates.count())
        .arg(m.interfaces.count());
}

} // namespace

// Slots ending in _data fill the table for the test they are named after. Every test starts from
// models of its own, which matters because loading adds to a model and does not clear it.
class TestMapReader : public QObject
{
    Q_OBJECT

private slots:
    void goldenFileRecords();
    void values_data();
    void values();
    void brokenFiles_data();
    void brokenFiles();
    void missingFile();
    void unreadablePaths();
    void pipesAndHugeFiles();
    void versionOnlyFromFile();
    void lastErrorKeptAfterSuccess();
    void loadingTwiceDoublesRecords();
    void toleratedInput_data();
    void toleratedInput();
    void eventsDrivenDirectly();
    void unpairedEventsDoNotLeak();
};

void TestMapReader::goldenFileRecords()
{
    VellMapModel m;
    QVERIFY2(m.loadFromFile(dataPath(QStringLiteral("small-map.vlp"))), qPrintable(m.getLastError()));
    QCOMPARE(m.mapfileversion, 2u);
    QCOMPARE(m.vmaxx, 720.0);
    QCOMPARE(m.vmaxy, 480.0);
    QCOMPARE(counts(m), QStringLiteral("1 1 1 1"));

    // find() goes by uid, and the check for null has to come before the pointer is used.
    const VellFixtureTemplate *ft = m.fixtureTemplates.find(5000);
    QVERIFY(ft);
    QCOMPARE(ft->name, QStringLiteral("Strip 2"));
    // Templates of this layout can be unlocked, unlike the one the older layout produces.
    QVERIFY(!ft->locked);
    QCOMPARE(ft->nodelist.count(), 2);
    QCOMPARE(ft->nodelist.at(1)->x, 12.5);
    QCOMPARE(ft->nodelist.at(1)->addr, 3);

    const VellInterfaceTemplate *it = m.interfaceTemplates.find(5001);
    QVERIFY(it);
    QCOMPARE(it->yoffset, -2.5);
    QCOMPARE(it->outputs.count(), 1);
    QCOMPARE(it->outputs.first()->fixtures.first()->theta, 90.0);

    const VellInterface *in = m.interfaces.find(5003);
    QVERIFY(in);
    QCOMPARE(in->sn, 5003u);
    // The interface refers to its region by number, the same 5002 under which the region is found
    // below.
    QCOMPARE(in->region, 5002u);
    // QCOMPARE allows a small relative difference between doubles, so a value without an exact
    // binary form can be written as it stands.
    QCOMPARE(in->y, 1234.57);
    QCOMPARE(in->uni, 12u);
    QCOMPARE(in->vers, QStringLiteral("QRX-517304-00 R:00"));

    const VellRegion *r = m.regions.find(5002);
    QVERIFY(r);
    // The file has to write the ampersand as an entity; the record holds the decoded character.
    QCOMPARE(r->name, QStringLiteral("Stage & Front"));
    QCOMPARE(r->color, QColor(0, 255, 128));
}

void TestMapReader::values_data()
{
    QTest::addColumn<QByteArray>("inner");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    const QByteArray ft = "<fixturetemplate>%1</fixturetemplate>";
    // replace() changes the array in place, so it works on a copy and the pattern stays intact for
    // the next row.
    auto inFt = [&ft](const char *s) { return QByteArray(ft).replace("%1", s); };
    auto inIf = [](const char *s) { return "<interface>" + QByteArray(s) + "</interface>"; };
    auto inRegion = [](const char *s) { return "<region>" + QByteArray(s) + "</region>"; };

    // Without the element the version is 1.
    QTest::newRow("no version element") << QByteArray() << "model.version" << "1";
    QTest::newRow("version element") << QByteArray("<mapfileversion>7</mapfileversion>") << "model.version" << "7";
    // Blanks around a number are stripped before it is converted, and an exponent is accepted.
    QTest::newRow("geometry real") << QByteArray("<geometry><vmaxx> 1e3 </vmaxx></geometry>") << "model.vmaxx" << "1000";
    QTest::newRow("fit flag off") << QByteArray("<geometry><scalexfit>0</scalexfit></geometry>") << "model.scalexfit" << "0";
    // Uids are hexadecimal without a prefix, up to the largest 32-bit value.
    QTest::newRow("uid ffffffff") << inFt("<uid>ffffffff</uid>") << "ftemplate.uid" << "4294967295";
    QTest::newRow("uid 1388") << inFt("<uid>1388</uid>") << "ftemplate.uid" << "5000";
    // 1A2B is 4096 + 2560 + 32 + 11, which makes 6699; upper and lower case digits are both
    // accepted.
    QTest::newRow("uid upper case") << inFt("<uid>1A2B</uid>") << "ftemplate.uid" << "6699";
    // Any number other than 0 counts as locked, negative ones included.
    QTest::newRow("locked 2") << inFt("<locked>2</locked>") << "ftemplate.locked" << "1";
    QTest::newRow("locked -1") << inFt("<locked>-1</locked>") << "ftemplate.locked" << "1";
    QTest::newRow("locked 0") << inFt("<locked>0</locked>") << "ftemplate.locked" << "0";
    QTest::newRow("blanks stripped") << inFt("<name>  Strip \n</name>") << "ftemplate.name" << "Strip";
    // Without any text inside the element no value is stored, so the default of a new record
    // remains.
    QTest::newRow("empty name keeps default") << inFt("<name></name>") << "ftemplate.name" << "Fixture Template";
    QTest::newRow("blank name keeps default") << inIf("<name>   </name>") << "interface.name" << "Interface";
    // The comment splits the text into two events, and each replaces the value set by the one
    // before.
    QTest::newRow("name split by comment") << inIf("<name>Old<!-- c -->New</name>") << "interface.name" << "New";
    // A piece made only of blanks is ignored, so it does not wipe out "Old".
    QTest::newRow("blank piece after comment") << inIf("<name>Old<!-- c -->  </name>") << "interface.name" << "Old";
    // The text arrives as "A", "&B" and "c", and again the last piece wins.
    QTest::newRow("name split by cdata") << inIf("<name>A<![CDATA[&B]]>c</name>") << "interface.name" << "c";
    // Entities and character references do not split the text. Were they to do so, only the last
    // piece would be left.
    QTest::newRow("entities") << inIf("<name>x &amp; y &#65;&#x42;C</name>") << "interface.name" << "x & y ABC";
    // The unknown entity vanishes and the blanks on either side of it remain, hence two in a row.
    QTest::newRow("undeclared entity skipped") << inIf("<name>x &foo; y</name>") << "interface.name" << "x  y";
    // Flags are hexadecimal and keep 8 bits: 1ff is 511, of which ff, or 255, is left.
    QTest::newRow("flags low byte") << inIf("<flags>1ff</flags>") << "interface.flags" << "255";
    // ver is decimal and keeps 16 bits: 65537 is 65536 + 1, which leaves 1.
    QTest::newRow("ver low 16 bits") << inIf("<ver>65537</ver>") << "interface.ver" << "1";
    // In 16 bits, -1 wraps to 65535.
    QTest::newRow("ver negative") << inIf("<ver>-1</ver>") << "interface.ver" << "65535";
    QTest::newRow("sn") << inIf("<sn>deadbeef</sn>") << "interface.sn" << "3735928559";
    // uni is decimal, unlike sn above it; read as hexadecimal, 12 would give 18.
    QTest::newRow("uni decimal") << inIf("<uni>12</uni>") << "interface.uni" << "12";
    // Inside an interface the tag region is a plain number, while under the root it opens a region
    // record. The enclosing element decides.
    QTest::newRow("region value") << inIf("<region>5002</region>") << "interface.region" << "5002";
    QTest::newRow("unknown element skipped") << inIf("<extra>text</extra><name>N</name>") << "interface.name" << "N";
    // QColor::name() writes lower case digits whatever the file used.
    QTest::newRow("colour name") << inRegion("<color>#FF00aa</color>") << "region.color" << "#ff00aa";
    // An unknown colour name is not an error; the region loads with an invalid colour.
    QTest::newRow("colour unknown") << inRegion("<color>bogus</color>") << "region.color" << "invalid";
    // Region numbers are decimal, and this is the largest that fits 32 bits.
    QTest::newRow("region number") << inRegion("<number>4294967295</number>") << "region.number" << "4294967295";
    QTest::newRow("region blank name") << inRegion("<name> </name>") << "region.name" << "New Region";
    // The empty node still counts as a node, with zeros in all three places.
    QTest::newRow("nodes") << inFt("<nodelist><node><x>1.5</x><y>-2</y><addr>3</addr></node><node/></nodelist>")
                           << "ftemplate.nodes" << "1.5/-2/3 0/0/0";
    // The numbers in the file are read but not used: the output that claims port 7 and type 3
    // becomes number 1 of type 0, and the others follow by position.
    QTest::newRow("outputs numbered in file order")
        << QByteArray("<interfacetemplate><output><portnum>7</portnum><porttype>3</porttype></output>"
                      "<output><fixture/><fixture/></output><output/></interfacetemplate>")
        << "itemplate.outputs" << "1:0:0 2:0:2 3:0:0";
    // 1388 is hexadecimal for 5000, while baseaddr is a signed decimal number.
    QTest::newRow("fixture fields")
        << QByteArray("<interfacetemplate><output><fixture><templateid>1388</templateid><name>F</name>"
                      "<x>1</x><y>2</y><theta>45</theta><baseaddr>-6</baseaddr></fixture></output></interfacetemplate>")
        << "itemplate.fixture" << "5000 F 1,2,45 -6";
}

void TestMapReader::values()
{
    QFETCH(QByteArray, inner);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    VellMapModel m;
    QVERIFY2(loadBytes(m, wrap(inner)), qPrintable(m.getLastError()));
    QCOMPARE(fieldText(m, field), expected);
}

// The error column is the text after the fixed prefix, normally the last event the parser was
// given. The loaded column has the form of counts(), and an empty one marks a row that must load.
void TestMapReader::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("loaded"); // regions, fixture templates, supply templates, interfaces

    const QByteArray region = "<region><number>1</number></region>";
    const QByteArray iface = "<interface><uid>1</uid></interface>";

    // In this row and the next two no element ever starts, so no event is recorded and nothing
    // follows the prefix.
    QTest::newRow("empty file") << QByteArray() << "" << "0 0 0 0";
    QTest::newRow("not xml") << QByteArray("hello") << "" << "0 0 0 0";
    QTest::newRow("only a comment") << QByteArray("<!-- x -->") << "" << "0 0 0 0";
    // The region inside the foreign root is never reached, so the counts stay at zero.
    QTest::newRow("other root") << QByteArray("<foo><region/></foo>")
                                << "startElement: fooUnable to parse map start tag.0" << "0 0 0 0";
    // Elements that hold a value may contain text only. The closed region stays, while the one
    // being read is dropped.
    QTest::newRow("element in value") << wrap(region + "<region><name>a<b/></name></region>")
                                      << "startElement: b" << "1 0 0 0";
    // An unknown element is skipped only as long as it holds no further element; the older layout
    // is more lenient here.
    QTest::newRow("element in skipped element") << wrap("<extra><inner/></extra>")
                                                << "startElement: inner" << "0 0 0 0";
    QTest::newRow("portnum holding an element")
        << wrap("<interfacetemplate><output><portnum><x/></portnum></output></interfacetemplate>")
        << "startElement: x" << "0 0 0 0";
    // The message about the unknown element is set although parsing goes on. What makes the load
    // fail is the missing end.
    QTest::newRow("unknown element then cut off") << QByteArray("<vellmap><extra>")
                                                  << "startElement: extraUnable to parse data." << "0 0 0 0";
    QTest::newRow("bad number") << wrap(region + "<region><number>x1</number></region>")
                                << "characters: x1" << "1 0 0 0";
    // Region numbers are unsigned, so a minus sign is refused and does not wrap round.
    QTest::newRow("negative region number") << wrap("<region><number>-1</number></region>")
                                            << "characters: -1" << "0 0 0 0";
    QTest::newRow("locked yes") << wrap("<fixturetemplate><locked>yes</locked></fixturetemplate>")
                                << "characters: yes" << "0 0 0 0";
    // The value is 2 to the power 32, one too many for a uid. The interface closed before it
    // remains.
    QTest::newRow("uid beyond 32 bits") << wrap(iface + "<interface><uid>100000000</uid></interface>")
                                        << "characters: 100000000" << "0 0 0 1";
    // Only a value that fits 32 bits is cut to its low byte; 1ff gives 255, but this one is
    // refused.
    QTest::newRow("flags beyond 32 bits") << wrap("<interface><flags>1ffffffff</flags></interface>")
                                          << "characters: 1ffffffff" << "0 0 0 0";
    // One more than the largest number accepted in the values table.
    QTest::newRow("region number beyond 32 bits") << wrap("<region><number>4294967296</number></region>")
                                                  << "characters: 4294967296" << "0 0 0 0";
    QTest::newRow("ver not a number") << wrap(region + "<interface><ver>abc</ver></interface>")
                                      << "characters: abc" << "1 0 0 0";
    // A comma is never taken as a decimal sign, whatever the locale.
    QTest::newRow("real with comma") << wrap("<geometry><vmaxx>1,5</vmaxx></geometry>")
                                     << "characters: 1,5" << "0 0 0 0";
    // A double ends near 1.8e308, so the value is refused and not stored as infinity.
    QTest::newRow("real out of range") << wrap("<geometry><vmaxx>1e400</vmaxx></geometry>")
                                       << "characters: 1e400" << "0 0 0 0";
    QTest::newRow("version not a number") << wrap("<mapfileversion>two</mapfileversion>")
                                          << "characters: two" << "0 0 0 0";
    // The XML reader notices the wrong tag and the parser gets no event for it, so the message
    // still shows the text before it.
    QTest::newRow("mismatched end tag") << wrap("<region><number>7</numbr></region>")
                                        << "characters: 7" << "0 0 0 0";
    // The load fails although everything inside the root was read, and the region is kept.
    QTest::newRow("content after the root") << wrap(region) + "<x/>" << "endElement: vellmap" << "1 0 0 0";
    // Text at the point where the input breaks off is not delivered, so "Fro" is missing from the
    // message.
    QTest::newRow("cut off in a value") << QByteArray("<vellmap>" + region + "<region><name>Fro")
                                        << "startElement: name" << "1 0 0 0";
    QTest::newRow("cut off after a value") << QByteArray("<vellmap><region><number>7</number>")
                                           << "endElement: number" << "0 0 0 0";
    // The two finished interfaces stay although they share uid 1; equal keys do not replace each
    // other.
    QTest::newRow("cut off in the third interface")
        << QByteArray("<vellmap>" + iface + iface + "<interface><uid>3</uid><name>Thi")
        << "startElement: name" << "0 0 0 2";
    // The node was complete, but it belongs to a template that never closed, so nothing reaches
    // the model.
    QTest::newRow("cut off in a template")
        << QByteArray("<vellmap><fixturetemplate><nodelist><node><x>1</x></node>")
        << "endElement: node" << "0 0 0 0";
    // A reader that processed namespaces would reject the undeclared prefix.
    QTest::newRow("undefined namespace prefix is just a name")
        << wrap("<a:region>1</a:region>") << "" << "";
}

void TestMapReader::brokenFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(QString, loaded);
    VellMapModel m;
    if (loaded.isEmpty()) {
        // Prefixed names are compared whole: an unknown element, skipped.
        QVERIFY2(loadBytes(m, content), qPrintable(m.getLastError()));
        QCOMPARE(counts(m), QStringLiteral("0 0 0 0"));
        return;
    }
    // The row must fail, and the two comparisons after it show where it stopped and what was kept.
    QVERIFY(!loadBytes(m, content));
    QCOMPARE(m.getLastError(), QStringLiteral("Unable to parse file: ") + error);
    QCOMPARE(counts(m), loaded);
}

void TestMapReader::missingFile()
{
    VellMapModel m;
    // A value that differs from the default of 1 shows whether the failed load touches the
    // version.
    m.mapfileversion = 5;
    QVERIFY(!m.loadFromFile(QStringLiteral("/nonexistent/zelm/map.vlp")));
    // A missing file has a message of its own, without the prefix that the other failures carry.
    QCOMPARE(m.getLastError(), QStringLiteral("File does not exist."));
    QCOMPARE(m.mapfileversion, 5u);
}

void TestMapReader::unreadablePaths()
{
    QTemporaryDir dir;
    VellMapModel m;
    // A directory exists, so it gets past the check for a missing file and fails as unreadable. No
    // event took place, so nothing follows the prefix.
    QVERIFY(!m.loadFromFile(dir.path()));
    QCOMPARE(m.getLastError(), QStringLiteral("Unable to parse file: "));
    QCOMPARE(m.mapfileversion, 1u);

    const QString locked = dir.filePath(QStringLiteral("locked.vlp"));
    QFile f(locked);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<vellmap/>");
    f.close();
    // An empty set of permissions takes the right to read away from the owner too.
    QVERIFY(f.setPermissions(QFileDevice::Permissions()));
    // A user such as root can still open the file, and then the case below cannot be set up.
    if (QFile(locked).open(QIODevice::ReadOnly))
        QSKIP("running with rights that ignore file permissions");
    VellMapModel n;
    QVERIFY(!n.loadFromFile(locked));
    QCOMPARE(n.getLastError(), QStringLiteral("Unable to parse file: "));
}

void TestMapReader::pipesAndHugeFiles()
{
    QTemporaryDir dir;

    // Reading a pipe would wait for a writer forever.
    const QString fifo = dir.filePath(QStringLiteral("pipe.vlp"));
    // The pipe is readable and writable for its owner, so permissions cannot be the reason it is
    // refused. encodeName() gives the path in the bytes the system call expects.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    VellMapModel m;
    QVERIFY(!m.loadFromFile(fifo));
    QCOMPARE(m.getLastError(), QStringLiteral("Unable to parse file: "));

    // A sparse file beyond the size limit is not read, even though its
    // content would load once the zero bytes were dropped.
    const QString huge = dir.filePath(QStringLiteral("huge.vlp"));
    QFile f(huge);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<vellmap/>");
    // Growing the file by resize() fills it with zero bytes that take no disk space on file
    // systems with sparse files. The size is one byte past the limit.
    QVERIFY(f.resize(VellMapModel::MaxFileSize + 1));
    f.close();
    QElapsedTimer timer;
    timer.start();
    VellMapModel n;
    QVERIFY(!n.loadFromFile(huge));
    QCOMPARE(n.getLastError(), QStringLiteral("Unable to parse file: "));
    QCOMPARE(n.mapfileversion, 1u);
    QVERIFY(timer.elapsed() < 5000);
}

void TestMapReader::versionOnlyFromFile()
{
    VellMapModel m;
    // An empty root is a complete map without records.
    QVERIFY(loadBytes(m, "<vellmap/>"));
    QCOMPARE(m.getMapFileVersion(), 1u);
    QCOMPARE(counts(m), QStringLiteral("0 0 0 0"));
    // The error text of a model that has never failed is null, not merely empty.
    QVERIFY(m.getLastError().isNull());
}

void TestMapReader::lastErrorKeptAfterSuccess()
{
    VellMapModel m;
    QVERIFY(!loadBytes(m, "<foo/>"));
    QVERIFY(loadBytes(m, "<vellmap/>"));
    // A successful load does not clear the message, so only the return value tells whether the
    // last load worked.
    QCOMPARE(m.getLastError(), QStringLiteral("Unable to parse file: startElement: fooUnable to parse map start tag.0"));
}

void TestMapReader::loadingTwiceDoublesRecords()
{
    VellMapModel m;
    const QString path = dataPath(QStringLiteral("small-map.vlp"));
    QVERIFY(m.loadFromFile(path));
    QVERIFY(m.loadFromFile(path));
    // A second load adds to the first, and records with equal keys are kept side by side. To
    // replace a map, load into a new model.
    QCOMPARE(counts(m), QStringLiteral("2 2 2 2"));
}

void TestMapReader::toleratedInput_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");

    const QByteArray head = "<vellmap><region><name>";
    const QByteArray tail = "</name></region></vellmap>";
    // Each byte that is invalid in UTF-8 becomes one replacement character. The literal is split
    // before B because B is a hexadecimal digit and would be taken into the escape.
    QTest::newRow("invalid utf-8") << head + "A\xff\xfe" "B" + tail << QStringLiteral("A\uFFFD\uFFFDB");
    // 0xFC is a u with diaeresis in Latin-1 but is not valid UTF-8. Without a declaration UTF-8 is
    // assumed.
    QTest::newRow("latin-1 without declaration") << head + "B\xfchne" + tail << QStringLiteral("B\uFFFDhne");
    // Control characters that XML forbids are dropped, not replaced.
    QTest::newRow("raw control characters") << head + "a\x01" "b\x1f" + tail << QStringLiteral("ab");
    // The same holds between elements, where no value is being read.
    QTest::newRow("control character in blanks") << "<vellmap>\x02<region><name>n" + tail << QStringLiteral("n");
    QTest::newRow("utf-8") << head + "B\xc3\xbchne" + tail << QStringLiteral("B\u00fchne");
    QTest::newRow("utf-8 byte order mark") << "\xef\xbb\xbf" + head + "\xc3\xa9" + tail << QStringLiteral("\u00e9");
    // The declared encoding is used for 0xFC, and the control character is dropped here too.
    QTest::newRow("latin-1 declared") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + head + "B\xfchne\x01" + tail
                                      << QStringLiteral("B\u00fchne");
    QTest::newRow("utf-8 declared") << "<?xml version='1.0' encoding='UTF-8'?>" + head + "\xc3\xa9" + tail
                                    << QStringLiteral("\u00e9");
    // 0x80 is the euro sign in windows-1252 but a control character in Latin-1, so the two must
    // not be treated alike.
    QTest::newRow("windows-1252 declared") << "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + head + "\x80" + tail
                                           << QStringLiteral("\u20ac");
    // Read as Latin-1, the bytes C3 A9 would give two characters; the mark makes them one.
    QTest::newRow("byte order mark outweighs declaration")
        << "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + head + "\xc3\xa9" + tail
        << QStringLiteral("\u00e9");
    // A declaration that names no known encoding does not make the load fail.
    QTest::newRow("unknown encoding declared") << "<?xml version=\"1.0\" encoding=\"x-nothing\"?>" + head + "ok" + tail
                                               << QStringLiteral("ok");
    // The forbidden references disappear without splitting the text; otherwise only the piece
    // after the last of them would remain.
    QTest::newRow("forbidden character references") << head + "a&#1;b&#xFFFE;c&#0;&#x110000;" + tail
                                                    << QStringLiteral("abc");
    // Within CDATA an ampersand has no special meaning, so dropping references must leave this
    // text alone.
    QTest::newRow("character reference in cdata is text") << head + "<![CDATA[&#1;]]>" + tail
                                                          << QStringLiteral("&#1;");
    // U+1F600 lies above FFFF and takes two UTF-16 units, which have to stay together.
    QTest::newRow("allowed character reference kept") << head + "&#233;&#x1F600;" + tail
                                                      << QStringLiteral("\u00e9") + QString::fromUcs4(U"\U0001F600");
    QTest::newRow("version 1.1 declared") << "<?xml version=\"1.1\"?>" + head + "ok" + tail << QStringLiteral("ok");
    QByteArray utf16("\xff\xfe");
    const QString text = QString::fromUtf8(head + "B\xc3\xbchne" + tail);
    // FF FE marks little-endian UTF-16. append() counts bytes, so the number of 16-bit units is
    // doubled.
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::newRow("utf-16 with byte order mark") << utf16 << QStringLiteral("B\u00fchne");
    // Entities declared in the document's own doctype are replaced by their text.
    QTest::newRow("doctype with internal entity")
        << QByteArray("<!DOCTYPE vellmap [<!ENTITY who \"Front\">]>") + head + "&who;" + tail << QStringLiteral("Front");
}

// Files that older readers accepted still load.
void TestMapReader::toleratedInput()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    VellMapModel m;
    QVERIFY2(loadBytes(m, content), qPrintable(m.getLastError()));
    QCOMPARE(m.regions.count(), 1);
    // The region carries no number, so it is filed under 0. The count checked before ensures that
    // there is a record to find.
    QCOMPARE(m.regions.find(0)->name, name);
}

void TestMapReader::eventsDrivenDirectly()
{
    VellMapModel m;
    // The parser writes into the model through this pointer, so the model must outlive it.
    VellMapParser p(&m);
    QVERIFY(p.errorString().isNull());
    QVERIFY(p.startElement(u"vellmap"));
    QVERIFY(p.startElement(u"region"));
    QVERIFY(p.startElement(u"name"));
    QVERIFY(p.characters(u"  First  "));
    // errorString() follows every event, successful ones too, and shows the text already stripped
    // of blanks.
    QCOMPARE(p.errorString(), QStringLiteral("characters: First"));
    QVERIFY(p.characters(u"   "));
    QVERIFY(p.characters(QStringView()));
    QCOMPARE(p.errorString(), QStringLiteral("characters: First")); // blank text changes nothing
    // A second piece of text replaces the first, as it does in files with a comment inside a
    // value.
    QVERIFY(p.characters(u"Second"));
    QVERIFY(p.endElement(u"name"));
    QCOMPARE(p.errorString(), QStringLiteral("endElement: name"));
    QVERIFY(m.regions.isEmpty()); // inserted only when it closes
    QVERIFY(p.endElement(u"region"));
    QCOMPARE(m.regions.count(), 1);
    QCOMPARE(m.regions.find(0)->name, QStringLiteral("Second"));

    QVERIFY(p.startElement(u"junk"));
    // The call returned true although the message speaks of failure, so the text alone is no sign
    // of an error.
    QCOMPARE(p.errorString(), QStringLiteral("startElement: junkUnable to parse data."));
    QVERIFY(p.characters(u"ignored"));
    QCOMPARE(p.errorString(), QStringLiteral("characters: ignored"));
    // One level of unknown element is tolerated, and an element within it is refused.
    QVERIFY(!p.startElement(u"inner"));
    QCOMPARE(p.errorString(), QStringLiteral("startElement: inner"));
}

void TestMapReader::unpairedEventsDoNotLeak()
{
    // Events that a well-formed document never produces must not crash or
    // leak (the sanitizer build checks the latter).
    VellMapModel m;
    {
        VellMapParser p(&m);
        // An end tag with nothing open is refused.
        QVERIFY(!p.endElement(u"vellmap"));
        QVERIFY(p.startElement(u"vellmap"));
        QVERIFY(p.startElement(u"interfacetemplate"));
        QVERIFY(p.startElement(u"output"));
        QVERIFY(p.startElement(u"fixture"));
        QVERIFY(p.endElement(u"other")); // pops the fixture state, nothing handed on
        // Starting another fixture works only because the stray end tag led back to the output.
        QVERIFY(p.startElement(u"fixture"));
        QVERIFY(p.startElement(u"name"));
        // The parser goes out of scope with an output, a fixture and a name still open, so its
        // destructor has to release the unfinished records.
        QVERIFY(p.characters(u"F"));
    }
    QVERIFY(m.interfaceTemplates.isEmpty());
    {
        // A new parser starts outside the root even though the model is the same.
        VellMapParser p(&m);
        QVERIFY(p.startElement(u"vellmap"));
        QVERIFY(p.startElement(u"region"));
        // The name does not match the open region, so that region is discarded and the parser is
        // back under the root.
        QVERIFY(p.endElement(u"x"));
        QVERIFY(p.startElement(u"region"));
        QVERIFY(p.endElement(u"region"));
    }
    // Only the second region, closed under its own name, was handed to the model.
    QCOMPARE(m.regions.count(), 1);
}

// Supplies main() without needing a display; the moc file below belongs to the test class defined
// in this source.
QTEST_GUILESS_MAIN(TestMapReader)
#include "tst_mapreader.moc"

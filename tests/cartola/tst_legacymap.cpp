/*
 * Loads maps of the older layout, whose root is <map> and which holds controllers and lights, and
 * checks the records that VellMapModel ends up with. Most tests build the file as bytes, load it
 * into a fresh model and compare records, error text or the XML written back; one feeds
 * VellMapParser its events by hand. A controller becomes an interface, an interface template and a
 * fixture template, and a light becomes a node of the fixture template whose controller it names.
 * Controllers therefore have to come before their lights.
 */
#include "MapTestSupport.h"
#include "VellMapParser.h"

#include <QElapsedTimer>
#include <QSet>
#include <QtTest>

#include <memory>

using namespace MapTest;

namespace {

// A null self leaves the <self> element out altogether, which is how a controller without an id is
// made. The arguments go in unescaped, so they must not contain markup.
QByteArray controller(const char *self, const char *name = "C", const char *ip = "10.0.0.1")
{
    QByteArray c = "<controller>";
    if (self)
        c += "<self>" + QByteArray(self) + "</self>";
    c += "<name>" + QByteArray(name) + "</name><ipaddress>" + QByteArray(ip) + "</ipaddress></controller>";
    return c;
}

// Numbers are passed as text so that a row can send values that must be refused, such as "12.5" or
// "x". A null ctrl leaves the reference to a controller out.
QByteArray light(const char *x, const char *y, const char *ch, const char *ctrl)
{
    QByteArray l = "<light><x>" + QByteArray(x) + "</x><y>" + QByteArray(y) + "</y><channel>"
        + QByteArray(ch) + "</channel>";
    if (ctrl)
        l += "<controller>" + QByteArray(ctrl) + "</controller>";
    return l + "</light>";
}

QByteArray map(const QByteArray &inner)
{
    return "<map>" + inner + "</map>";
}

// Gives each node as x/y/addr in list order, for example "10/-3/0 20/4/3", and an empty string for
// a template without nodes. The template pointer is not checked here.
QString nodesOf(const VellFixtureTemplate *t)
{
    QStringList nodes;
    for (const VellNode *n : t->nodelist)
        nodes << QStringLiteral("%1/%2/%3").arg(n->x).arg(n->y).arg(n->addr);
    return nodes.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a test from the slot of the same
// name ending in _data. The tests make their own models, so nothing carries over from one to the
// next.
class TestLegacyMap : public QObject
{
    Q_OBJECT

private slots:
    void smallFile();
    void shortFormsReadAlike();
    void failures_data();
    void failures();
    void lightWithoutControllerElement();
    void skippedElements();
    void nestingDepth_data();
    void nestingDepth();
    void sameControllerIdTwice();
    void controllersGetDistinctSerials();
    void failureKeepsOwnedRecordsIntact();
    void templateTakenBetweenLights();
    void largeFilesLoadInLinearTime_data();
    void largeFilesLoadInLinearTime();
    void savedAsCurrentLayout();
};

void TestLegacyMap::smallFile()
{
    VellMapModel m;
    QVERIFY2(m.loadFromFile(dataPath(QStringLiteral("small-legacy.map"))), qPrintable(m.getLastError()));
    QCOMPARE(m.getMapFileVersion(), 1u);
    QCOMPARE(m.interfaces.count(), 1);
    QCOMPARE(m.interfaceTemplates.count(), 1);
    QCOMPARE(m.fixtureTemplates.count(), 1);
    QVERIFY(m.regions.isEmpty());

    // Controller ids are hexadecimal, so 1a is found under 26. The same number keys the interface,
    // its template and the fixture template.
    const VellInterface *in = m.interfaces.find(0x1a);
    QVERIFY(in);
    QCOMPARE(in->uid, 0x1au);
    QCOMPARE(in->templateid, 0x1au);
    QCOMPARE(in->name, QStringLiteral("Left Wall"));
    QCOMPARE(in->ip, QStringLiteral("10.1.2.3"));
    QCOMPARE(in->mac, QStringLiteral("BC:BC:DE:AD:BE:EF"));
    QCOMPARE(in->id, QStringLiteral("Interface ID String"));
    // isNull() is stricter than isEmpty(): an empty string that had been assigned would fail here.
    QVERIFY(in->vers.isNull());
    QCOMPARE(in->ver, quint16(0));
    // Fields the older layout lacks have defined values.
    QCOMPARE(in->region, 666u);
    QCOMPARE(in->uni, 0u);
    // Its serial number is the controller id (as in maps of the current
    // layout, where sn equals uid).
    QCOMPARE(in->sn, 0x1au);

    const VellInterfaceTemplate *it = m.interfaceTemplates.find(0x1a);
    QVERIFY(it);
    QCOMPARE(it->name, QStringLiteral("Left Wall"));
    QVERIFY(it->locked);
    QCOMPARE(it->outputs.count(), 1);
    // QCOMPARE leaves the function on a mismatch, so the count check above keeps first() from
    // running on an empty list.
    const VellInterfaceOutput *out = it->outputs.first();
    QCOMPARE(out->portnum, quint8(1));
    QCOMPARE(out->porttype, quint8(0));
    QCOMPARE(out->fixtures.count(), 1);
    const VellFixture *f = out->fixtures.first();
    // This closes the chain from the interface by templateid to its template, on to the output's
    // fixture, and by that templateid to the nodes.
    QCOMPARE(f->templateid, 0x1au);
    QCOMPARE(f->name, QStringLiteral("Left Wall"));
    QCOMPARE(f->x, 0.0);
    QCOMPARE(f->baseaddr, 0);

    const VellFixtureTemplate *ft = m.fixtureTemplates.find(0x1a);
    QVERIFY(ft);
    QCOMPARE(ft->name, QStringLiteral("Fixture Template"));
    QVERIFY(ft->locked);
    // The two lights appear in file order, with the channel stored as the node's addr.
    QCOMPARE(nodesOf(ft), QStringLiteral("10/-3/0 20/4/3"));
}

// The tag c has two meanings here: directly under the root it is a controller, inside l it is the
// reference to one. The parser has to tell them apart by the enclosing element.
void TestLegacyMap::shortFormsReadAlike()
{
    VellMapModel m;
    QVERIFY2(loadBytes(m, "<map><c><s>1a</s><n>Left Wall</n><ip>10.1.2.3</ip></c>"
                          "<l><x>10</x><y>-3</y><ch>0</ch><c>1a</c></l>"
                          "<l><x>20</x><y>4</y><ch>3</ch><c>1a</c></l></map>"),
             qPrintable(m.getLastError()));
    VellMapModel longForm;
    QVERIFY(longForm.loadFromFile(dataPath(QStringLiteral("small-legacy.map"))));
    // Comparing the XML covers every field that saving writes without listing them one by one.
    QCOMPARE(m.toXml(), longForm.toXml());
}

// The error column holds what follows the fixed prefix, which is the last event the parser was
// given. Controllers closed before the failure stay in the model, and the last column counts them.
void TestLegacyMap::failures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("controllers"); // records that stay loaded

    // With no controller loaded yet, the id itself is refused. Once a controller exists, as in the
    // next row, an id that matches nothing is only noticed when the light closes.
    QTest::newRow("light before its controller") << map(light("1", "1", "0", "1a") + controller("1a"))
                                                 << "characters: 1a" << 0;
    QTest::newRow("light naming an unknown controller") << map(controller("1a") + light("1", "1", "0", "2b"))
                                                        << "endElement: light" << 1;
    // The message carries the tag as the file writes it, so the short form reports l.
    QTest::newRow("short light naming an unknown controller")
        << map(controller("1a") + "<l><x>1</x><c>2b</c></l>") << "endElement: l" << 1;
    // A light without a reference looks for the id 0xFFFFFFFF, and only 1a is present.
    QTest::newRow("light without controller, none without id") << map(controller("1a") + light("1", "1", "0", nullptr))
                                                               << "endElement: light" << 1;
    // Positions are whole numbers in this layout, while nodes of the current layout take
    // fractions.
    QTest::newRow("fractional position") << map(controller("1a") + light("12.5", "1", "0", "1a"))
                                         << "characters: 12.5" << 1;
    QTest::newRow("channel not a number") << map(controller("1a") + light("1", "1", "x", "1a"))
                                          << "characters: x" << 1;
    QTest::newRow("element inside x") << map(controller("1a") + "<light><x><b/></x></light>")
                                      << "startElement: b" << 1;
    QTest::newRow("element inside self") << map("<controller><self><b/></self></controller>")
                                         << "startElement: b" << 0;
    // Hexadecimal 100000000 is one more than ffffffff, the largest 32-bit value. It is refused,
    // not cut down to 0.
    QTest::newRow("id beyond 32 bits") << map(controller("1a") + "<controller><self>100000000</self></controller>")
                                       << "characters: 100000000" << 1;
    // The B is never delivered as text because the input ends before the reader knows the text is
    // complete, so the last event is the start of name.
    QTest::newRow("cut off in a controller") << QByteArray("<map>" + controller("1a") + "<controller><name>B")
                                             << "startElement: name" << 1;
}

void TestLegacyMap::failures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(int, controllers);
    VellMapModel m;
    QVERIFY(!loadBytes(m, content));
    QCOMPARE(m.getLastError(), QStringLiteral("Unable to parse file: ") + error);
    // The three counts are equal because a controller's records are added together when it closes,
    // or not at all.
    QCOMPARE(m.interfaces.count(), controllers);
    QCOMPARE(m.interfaceTemplates.count(), controllers);
    QCOMPARE(m.fixtureTemplates.count(), controllers);
}

void TestLegacyMap::lightWithoutControllerElement()
{
    VellMapModel m;
    QVERIFY2(loadBytes(m, map(controller(nullptr, "Anon") + light("5", "6", "9", nullptr))),
             qPrintable(m.getLastError()));
    // A controller without <self> is filed under 0xFFFFFFFF, and a light without <controller>
    // looks there, so the two find each other.
    const VellFixtureTemplate *ft = m.fixtureTemplates.find(0xFFFFFFFF);
    QVERIFY(ft);
    QCOMPARE(nodesOf(ft), QStringLiteral("5/6/9"));
}

// Unknown elements may nest in this layout, under the root, in a controller and in a light. The
// fields after them must still be read: x arrives as -3, while y and channel, which the light
// lacks, stay 0.
void TestLegacyMap::skippedElements()
{
    VellMapModel m;
    QVERIFY2(loadBytes(m, "<map><extra><deep><deeper>t</deeper></deep></extra>"
                          "<controller><self>1</self><info><a><b/></a></info></controller>"
                          "<light><note><n/></note><x>-3</x><controller>1</controller></light></map>"),
             qPrintable(m.getLastError()));
    QCOMPARE(m.interfaces.count(), 1);
    QCOMPARE(nodesOf(m.fixtureTemplates.find(1)), QStringLiteral("-3/0/0"));
}

void TestLegacyMap::nestingDepth_data()
{
    QTest::addColumn<int>("depth"); // elements open at the innermost one, the root included
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("loads");
    QTest::newRow("at the limit") << VellMapParser::MaxDepth << true << true;
    QTest::newRow("one beyond") << VellMapParser::MaxDepth + 1 << true << false;
    // The tags are never closed, so the parser has to stop at its limit and not follow a million
    // levels down.
    QTest::newRow("start tags only") << 1000000 << false << false;
}

void TestLegacyMap::nestingDepth()
{
    QFETCH(int, depth);
    QFETCH(bool, closed);
    QFETCH(bool, loads);
    QByteArray content = "<map><c><s>1</s></c>";
    // Counting starts at 1 because the root is already open: a depth of 3 means <map><x><x>. The
    // controller before it is closed again and adds nothing.
    for (int i = 1; i < depth; ++i)
        content += "<x>";
    if (closed) {
        for (int i = 1; i < depth; ++i)
            content += "</x>";
        content += "</map>";
    }
    VellMapModel m;
    QCOMPARE(loadBytes(m, content), loads);
    if (!loads)
        QCOMPARE(m.getLastError(), QStringLiteral("Unable to parse file: startElement: x"));
    // The controller closed before the nesting began, so it is kept whether or not the load
    // succeeds.
    QCOMPARE(m.interfaces.count(), 1);
}

void TestLegacyMap::sameControllerIdTwice()
{
    VellMapModel m;
    QVERIFY(loadBytes(m, map(controller("1a", "First") + controller("1a", "Second")
                             + light("1", "2", "3", "1a"))));
    QCOMPARE(m.interfaces.count(), 2);
    QCOMPARE(m.interfaceTemplates.count(), 2);
    QCOMPARE(m.fixtureTemplates.count(), 2);
    // Later lights attach to the template of the second.
    const QList<VellFixtureTemplate *> templates = m.fixtureTemplates.values();
    // values() lists the newer of two equal keys first, so index 0 is the template of "Second".
    QCOMPARE(nodesOf(templates.at(0)), QStringLiteral("1/2/3"));
    QCOMPARE(nodesOf(templates.at(1)), QString());
    QCOMPARE(m.interfaces.find(0x1a)->name, QStringLiteral("Second"));
}

void TestLegacyMap::controllersGetDistinctSerials()
{
    // The document keys supplies by serial number: every controller gets a
    // serial of its own, its id where that is free, else the next free
    // number above it, and never 0xFFFFFFFF.
    VellMapModel m;
    auto *present = new VellInterface;
    // Occupies 0x30 before the load, so the file's controller 30 has to move on to 0x31.
    present->uid = present->sn = 0x30;
    m.interfaces.insert(present->sn, present);

    // In file order the serials are 0x10, then 0x11 because 0x10 is taken, then 0x12 for the same
    // reason. Both controllers without an id start from 0xFFFFFFFF, wrap round and get 0 and 1.
    // Controller 30 gets 0x31 and ffffffff gets 2.
    QVERIFY(loadBytes(m, map(controller("10") + controller("10") + controller("11")
                             + controller(nullptr) + controller(nullptr) + controller("30")
                             + controller("ffffffff"))));
    QList<quint32> serials;
    for (const auto &e : m.interfaces)
        if (e.second != present)
            serials.append(e.second->sn);
    std::sort(serials.begin(), serials.end());
    QCOMPARE(serials, (QList<quint32>{0, 1, 2, 0x10, 0x11, 0x12, 0x31}));
}

void TestLegacyMap::failureKeepsOwnedRecordsIntact()
{
    // A parse that fails after a controller closed must not free the output
    // and fixture it handed to the model (the sanitizer build catches a
    // double free here).
    for (const QByteArray &tail : {QByteArray("<light><x>bad</x></light></map>"),
                                   QByteArray("<controller><self>zz</self></controller></map>"),
                                   QByteArray("<controller><self>2"),
                                   QByteArray("<light><x>1</x>")}) {
        // The model is destroyed at the end of each pass, which is when a record freed twice would
        // show.
        VellMapModel m;
        QVERIFY(!loadBytes(m, "<map>" + controller("1a", "Kept") + tail));
        QCOMPARE(m.interfaceTemplates.count(), 1);
        const VellInterfaceTemplate *it = m.interfaceTemplates.find(0x1a);
        QVERIFY(it);
        QCOMPARE(it->outputs.count(), 1);
        // Reads through the kept output and fixture, which would touch freed memory if the failing
        // parser had deleted them.
        QCOMPARE(it->outputs.first()->fixtures.first()->name, QStringLiteral("Kept"));
    }
}

void TestLegacyMap::templateTakenBetweenLights()
{
    VellMapModel m;
    VellMapParser p(&m);
    // Sends one whole light; the && chain stops at the first event the parser refuses and returns
    // false.
    auto light = [&p](const char16_t *controller) {
        return p.startElement(u"l") && p.startElement(u"c") && p.characters(controller)
            && p.endElement(u"c") && p.endElement(u"l");
    };
    QVERIFY(p.startElement(u"map"));
    QVERIFY(p.startElement(u"c") && p.startElement(u"s") && p.characters(u"1") && p.endElement(u"s")
            && p.endElement(u"c"));
    QVERIFY(light(u"1"));
    // take() removes the template from the model and leaves the test as its owner, hence the
    // unique_ptr.
    std::unique_ptr<VellFixtureTemplate> taken(m.fixtureTemplates.take(1));
    QVERIFY(taken);
    QCOMPARE(taken->nodelist.count(), 1);
    QVERIFY(!light(u"1")); // no template under 1 any more
    // The parser must look the template up again for every light. A pointer remembered from the
    // first light would have added a second node here.
    QCOMPARE(taken->nodelist.count(), 1);
}

void TestLegacyMap::largeFilesLoadInLinearTime_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("controllers");
    QTest::addColumn<int>("nodesOfFirst"); // nodes of the oldest template

    // Every controller with one id: each needs a serial of its own.
    QByteArray sameId = "<map>";
    // The serials become 1, 2, 3 and so on. Searching upwards from 1 for every controller would
    // take about 800 million steps in total.
    for (int i = 0; i < 40000; ++i)
        sameId += "<c><s>1</s></c>";
    QTest::newRow("one id repeated") << sameId + "</map>" << 40000 << 0;

    // Ids that all share one bucket, and lights naming the oldest of them.
    QByteArray crowded = "<map>";
    // The ids are multiples of 17: 0, 11, 22 and so on in hexadecimal.
    for (int i = 0; i < 30000; ++i)
        crowded += "<c><s>" + QByteArray::number(i * 17, 16) + "</s></c>";
    // Walking past the 29999 newer entries for every light would come to about 900 million steps.
    for (int i = 0; i < 30000; ++i)
        crowded += "<l><x>1</x><c>0</c></l>";
    QTest::newRow("lights of a crowded bucket") << crowded + "</map>" << 30000 << 30000;
}

// Hostile but well-formed files must not take minutes.
void TestLegacyMap::largeFilesLoadInLinearTime()
{
    QFETCH(QByteArray, content);
    QFETCH(int, controllers);
    QFETCH(int, nodesOfFirst);
    QElapsedTimer timer;
    timer.start();
    VellMapModel m;
    QVERIFY2(loadBytes(m, content), qPrintable(m.getLastError()));
    // The limit is wall-clock time in milliseconds, and the elapsed value is printed on failure.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(m.interfaces.count(), controllers);

    QSet<quint32> serials;
    for (const auto &e : m.interfaces)
        serials.insert(e.second->sn);
    // The set drops duplicates, so equal sizes prove that no two controllers share a serial.
    QCOMPARE(int(serials.size()), controllers);
    // values() ends with the oldest template, which is the one for id 0 in the crowded file.
    QCOMPARE(m.fixtureTemplates.values().last()->nodelist.count(), nodesOfFirst);
}

void TestLegacyMap::savedAsCurrentLayout()
{
    VellMapModel m;
    QVERIFY(m.loadFromFile(dataPath(QStringLiteral("small-legacy.map"))));
    const QByteArray saved = saveBytes(m);
    // The comparison is byte for byte, so a change in the writer's formatting or element order
    // fails here as well.
    QCOMPARE(saved, readFile(dataPath(QStringLiteral("small-legacy-saved.vlp"))));

    VellMapModel back;
    QVERIFY2(loadBytes(back, saved), qPrintable(back.getLastError()));
    // The saved bytes are in the current layout, so this reload takes the other reading path and
    // must lose nothing.
    QCOMPARE(back.toXml(), m.toXml());
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLegacyMap)
#include "tst_legacymap.moc"

// The library against the fakesupply program: discovery, scans, programming
// and both blocking queries over real round trips, as in a manual run.

#include "ParluxTestUtil.h"
#include "Parluxkit.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

// The tests share one running program and run in the order declared. setID renames the first
// supply, so it must stay behind discovery, which expects the name Alpha.
class TestFakeSupplyProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { m_recorder->events.clear(); }

    void discovery();
    void scans();
    void queries();
    void setID();

private:
    QProcess m_program;
    Parlux *m_parlux = nullptr;
    ParluxRecorder *m_recorder = nullptr;
};

void TestFakeSupplyProgram::initTestCase()
{
    // FAKESUPPLY_PROGRAM comes from the build and must be a plain string literal, since
    // QStringLiteral works on literals only.
    m_program.setProgram(QStringLiteral(FAKESUPPLY_PROGRAM));
    // These values return in the expected strings: sn=0x1234 as 00001234, the 170 of port 2 as
    // 000000aa, and the pair 7=4242 in queries.
    m_program.setArguments({
        QStringLiteral("--supply"),
        QStringLiteral("ip=127.0.0.2,sn=0x1234,proto=2,uni=3,ver=V2,id=Alpha,"
                       "mac=00:50:C2:00:00:02,ports=1:1:2+2:3:170"),
        QStringLiteral("--supply"),
        QStringLiteral("ip=127.0.0.3,sn=0x1235,proto=1,ver=V1,id=Beta,mac=00:50:C2:00:00:03,ports=1:1:3"),
        QStringLiteral("--value"), QStringLiteral("7=4242"),
        QStringLiteral("--quiet"),
    });
    // The program's error output appears in the test log, while its standard output stays readable
    // for the ready line.
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start();
    QVERIFY(m_program.waitForStarted());
    // Nothing is sent before the program has reported its port, because a datagram sent to a port
    // nobody listens on would be lost.
    QVERIFY(m_program.waitForReadyRead(10000));
    QCOMPARE(m_program.readLine().trimmed(), QByteArray("ready port=6038 supplies=2"));
    m_parlux = new Parlux;
    m_recorder = new ParluxRecorder(m_parlux);
}

void TestFakeSupplyProgram::cleanupTestCase()
{
    delete m_recorder;
    delete m_parlux;
    // Waiting after the kill makes sure that the process has ended before its QProcess is
    // destroyed.
    m_program.kill();
    m_program.waitForFinished();
}

void TestFakeSupplyProgram::discovery()
{
    QCOMPARE(m_parlux->sendDiscover("10.134.134.134"), 1);
    // Replies are signalled by the library's poll, so the wait has to keep the event loop running,
    // which QTRY_COMPARE does.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->events.size(), 2, 3000);
    // The list is compared in order: the supply given first answers first. The second was given no
    // uni and reports 0.
    QCOMPARE(m_recorder->events,
             QStringList({QStringLiteral("discover mac=0050c2000002 ip=7f000002 sn=00001234 ver=2 "
                                         "uni=00000003 verstring='V2' idstring='Alpha'"),
                          QStringLiteral("discover mac=0050c2000003 ip=7f000003 sn=00001235 ver=1 "
                                         "uni=00000000 verstring='V1' idstring='Beta'")}));
}

void TestFakeSupplyProgram::scans()
{
    QCOMPARE(m_parlux->sendDiscoverPorts("127.0.0.2"), 1);
    QCOMPARE(m_parlux->sendBlinkScan2("127.0.0.2"), 1);
    QCOMPARE(m_parlux->sendBlinkScan("127.0.0.3"), 1);
    // One line for the ports, three for the second kind of scan (a list for each of two ports,
    // then the summary) and three for the plain scan make 7. The requests go out together, and
    // their replies must come in the same order.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->events.size(), 7, 3000);
    // Scan serials are built from the supply's sn: 0x1234 gives 00123410 and 00123411 on a port
    // with a count of 2.
    QCOMPARE(m_recorder->events,
             QStringList({QStringLiteral("ports ip=7f000002 count=2 1:1 2:3"),
                          QStringLiteral("bs2sn ip=7f000002 port=1 n=2 00123410 00123411"),
                          QStringLiteral("bs2zr ip=7f000002 port=2 n=1 000000aa"),
                          QStringLiteral("bs2 ip=7f000002 count=2 more=0 [1:1 n=2 00123410 00123411]"
                                         "[2:2 n=1 000000aa]"),
                          QStringLiteral("blink ip=7f000003 sn=00123510"),
                          QStringLiteral("blink ip=7f000003 sn=00123511"),
                          QStringLiteral("blink ip=7f000003 sn=00123512")}));
}

void TestFakeSupplyProgram::queries()
{
    unsigned long value = 0;
    QCOMPARE(m_parlux->getValue("127.0.0.2", 7, &value), 1);
    QCOMPARE(value, 4242ul);
    unsigned char byte = 0;
    QCOMPARE(m_parlux->getBlinkEERead("127.0.0.3", 0x99, 0x4D, &byte), 1);
    // The byte expected is the same number as the EEPROM address asked for.
    QCOMPARE(int(byte), 0x4D);
    // A key the supply does not know: no reply, about a second of waiting.
    QElapsedTimer t;
    t.start();
    QCOMPARE(m_parlux->getValue("127.0.0.2", 8, &value), 0);
    QVERIFY(t.elapsed() >= 1000);
}

void TestFakeSupplyProgram::setID()
{
    QCOMPARE(m_parlux->sendSetID("127.0.0.2", "Renamed"), 1);
    // Gives the program time to take the new name before the discovery asks for it.
    QTest::qWait(50);
    QCOMPARE(m_parlux->sendDiscover("10.134.134.134"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->events.size(), 2, 3000);
    // Only the first line is checked, since the renamed supply answers first, as in discovery.
    QVERIFY(m_recorder->events.constFirst().endsWith(QStringLiteral("idstring='Renamed'")));
}

QTEST_GUILESS_MAIN(TestFakeSupplyProgram)
#include "tst_fakesupplyprogram.moc"

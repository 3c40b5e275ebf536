// The client against the fake central manager, in a private network
// namespace: discovery, registration in both encodings with its retry,
// heartbeat, hold, remote and local close, and the deadlines.
#include <QtTest>

#include <QProcess>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <memory>

#include "FakeManager.h"
#include "ManagerLink.h"
#include "TestSupport.h"

using TestSupport::SignalLog;

namespace {

// 3165301692 in decimal, the form in which it appears in the discover request and in message
// headers. It lies above the range of a signed 32-bit integer.
constexpr unsigned long ClientID = 0xBCAAABBCUL;
const QString ClientName = QStringLiteral("Zelm Tool");

quint32 address(const char *dotted) { return QHostAddress(QString::fromLatin1(dotted)).toIPv4Address(); }

} // namespace

// The tests read connectionState() as a number: 3 before the first attempt and after the manager
// has closed the connection, 0 while looking for a manager, 1 once a reply has named one, and 2
// once registered. A missed deadline does not change the state.
class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test function, and again for each data
    // row, so no state passes from one case to the next.
    void init();
    void cleanup();

    void initialState();
    void discoverRequest_data();
    void discoverRequest();
    void defaultHostLookupAdvertisesLoopback();
    void fakeAnswersAdvertisedPort();
    void noHostAddress();
    void portScan();
    void portScanExhausted();
    void discoverReplies_data();
    void discoverReplies();
    void oversizedDiscoverReply();
    void multipleReplies();
    void discoveryDeadline();
    void staleDiscoveryDeadline();
    void localHostMode();
    void localHostModeRefusesForeignReply();
    void registerUnicode();
    void registerRetryAs8Bit();
    void failedRegistrationThenLateReply();
    void staleRegistrationDeadline();
    void managerSpeaks8Bit();
    void newConnectionStartsUnicode();
    void heartbeat();
    void hold();
    void releaseStopsHoldInAnyState();
    void reconnectWhileHolding();
    void remoteClose();
    void connectionRefused();
    void versionQuery();
    void reconnectFromMessageSlot();
    void mainProgramUse();

private:
    // Connects the client and waits for connected().
    bool connectClient(unsigned long registrationMs = 2000);

    // Members are destroyed in reverse order, so even without cleanup() the log would go before
    // the client it watches, and the client before the manager.
    std::unique_ptr<FakeManager> m_fake;
    std::unique_ptr<ManagerLink> m_client;
    std::unique_ptr<SignalLog> m_log;
};

void TestConnection::init()
{
    m_fake = std::make_unique<FakeManager>();
    QVERIFY2(m_fake->start(), qPrintable(m_fake->lastError()));
    m_client = std::make_unique<ManagerLink>(ClientID, ClientName);
    // A fixed loopback address makes the advertised address independent of the machine. Tests that
    // care about the lookup replace it.
    m_client->setHostAddressLookup([] { return address("127.0.0.1"); });
    // The log is attached before any connection attempt, so it also holds the signals emitted
    // directly inside connectToCentralManager().
    m_log = std::make_unique<SignalLog>(m_client.get());
}

void TestConnection::cleanup()
{
    // The log goes first and the client before the manager, so the manager's shutdown cannot cause
    // signals in a client still being watched.
    m_log.reset();
    m_client.reset();
    m_fake.reset();
    // Objects released with deleteLater() are destroyed now, instead of living on into the next
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TestConnection::connectClient(unsigned long registrationMs)
{
    m_client->connectToCentralManager(ConnectionType(3), 3000, registrationMs, true);
    // The spy can be made after the call, since connected() depends on network answers that are
    // read in the event loop, and that runs only in wait(). On a timeout the result is false, so
    // callers wrap it in QVERIFY.
    QSignalSpy connected(m_client.get(), &ManagerLink::connected);
    return connected.wait(3000) || connected.count() > 0;
}

void TestConnection::initialState()
{
    QCOMPARE(m_client->connectionState(), 3);
    QCOMPARE(m_client->getCentralManagerIP(), QString());
    // QCOMPARE treats a null and an empty string as equal, so being empty but not null needs a
    // check of its own.
    QVERIFY(!m_client->getCentralManagerIP().isNull());
    // Before registration the sending calls report failure through their result; the last check
    // shows that they emit nothing either.
    QVERIFY(!m_client->holdCentralManager(true));
    QVERIFY(!m_client->sendGetVersionMessage(0, 1));
    QVERIFY(!m_client->sendHoldMessage());
    QCOMPARE(m_client->getVersion(), QStringLiteral("ManagerLink v1.8.0 [Build 2]"));
    QCOMPARE(m_client->holdInterval(), 15000);
    // -1 stands for no bound discover port.
    QCOMPARE(m_client->discoverBindPort(), -1);
    QVERIFY(m_log->entries.isEmpty());
}

void TestConnection::discoverRequest_data()
{
    QTest::addColumn<bool>("broadcast");
    QTest::addColumn<QString>("status");
    // The %1 stays in the column and is filled with the packet text in the test.
    QTest::newRow("broadcast") << true << "Sending broadcast discover packet: %1";
    QTest::newRow("local host") << false << "Sending localhost discover packet: %1";
}

void TestConnection::discoverRequest()
{
    QFETCH(bool, broadcast);
    QFETCH(QString, status);
    // Without a reply the client stays in discovery, so state 0 and a log with a single entry can
    // be checked.
    m_fake->setAutoDiscoverReply(false);
    m_client->setHostAddressLookup([] { return address("10.0.0.5"); });
    m_client->connectToCentralManager(ConnectionType(3), 5000, 5000, broadcast);
    QTRY_COMPARE(m_fake->discoverRequests().size(), 1);
    // The fields are the client ID in decimal, the command code 1, the address from the lookup and
    // the port the client listens on for replies. 8081 is the first port tried by default.
    const QByteArray expected = "3165301692:1:10.0.0.5:8081\n";
    QCOMPARE(m_fake->discoverRequests().first().data, expected);
    QCOMPARE(m_client->discoverBindPort(), 8081);
    QCOMPARE(m_client->connectionState(), 0);
    // The status text contains the packet as sent, with its final newline.
    QCOMPARE(m_log->entries,
             QStringList{QStringLiteral("statusMessage(\"%1\")").arg(status.arg(QString::fromLatin1(expected)))});
    QTest::qWait(100);
    QCOMPARE(m_fake->discoverRequests().size(), 1);  // sent once, never repeated
}

void TestConnection::defaultHostLookupAdvertisesLoopback()
{
    m_fake->setAutoDiscoverReply(false);
    // An empty function brings back the client's own lookup in place of the one set in init().
    m_client->setHostAddressLookup({});
    m_client->connectToCentralManager(ConnectionType(3), 5000, 5000, true);
    QTRY_COMPARE(m_fake->discoverRequests().size(), 1);
    const QList<QByteArray> fields = m_fake->discoverRequests().first().data.split(':');
    QCOMPARE(fields.size(), 4);
    // Only the loopback range is required, because the host name may resolve to another address in
    // it, such as 127.0.1.1.
    QVERIFY2(fields.at(2).startsWith("127."), fields.at(2).constData());
}

// The fake answers where the request says, not where it came from, so a
// client that names the wrong port is never found.
void TestConnection::fakeAnswersAdvertisedPort()
{
    QUdpSocket from;
    QUdpSocket named;
    // Port 0 lets the system choose, so the two sockets get different free ports. The request is
    // sent from one and names the other.
    QVERIFY(from.bind(QHostAddress::AnyIPv4, 0));
    QVERIFY(named.bind(QHostAddress::AnyIPv4, 0));
    const QByteArray request = "5:1:127.0.0.1:" + QByteArray::number(named.localPort()) + '\n';
    QCOMPARE(from.writeDatagram(request, QHostAddress::LocalHost, FakeManager::DiscoverPort), qint64(request.size()));
    QTRY_VERIFY(named.hasPendingDatagrams());
    QCOMPARE(named.receiveDatagram().data(), m_fake->standardDiscoverReply());
    QVERIFY(!from.hasPendingDatagrams());

    const QByteArray malformed = "5:1:127.0.0.1\n";
    QCOMPARE(from.writeDatagram(malformed, QHostAddress::LocalHost, FakeManager::DiscoverPort),
             qint64(malformed.size()));
    // The malformed request has no port field. It is still recorded, as the second one, but gets
    // no answer; the short wait gives a wrong answer time to arrive.
    QTRY_COMPARE(m_fake->discoverRequests().size(), 2);
    QTest::qWait(50);
    QVERIFY(!from.hasPendingDatagrams() && !named.hasPendingDatagrams());
}

void TestConnection::noHostAddress()
{
    m_fake->setAutoDiscoverReply(false);
    // Zero from the lookup means that the host has no address.
    m_client->setHostAddressLookup([] { return quint32(0); });
    m_client->connectToCentralManager(ConnectionType(3), 5000, 5000, true);
    // No event loop has run yet, so the error must come from within the call itself. The wait that
    // follows shows that no request goes out later either.
    QVERIFY(m_log->contains(QStringLiteral("errorMessage(\"Cannot find an IP address for this host\")")));
    QTest::qWait(100);
    QVERIFY(m_fake->discoverRequests().isEmpty());
}

void TestConnection::portScan()
{
    QUdpSocket taken1;
    QUdpSocket taken2;
    QVERIFY(taken1.bind(QHostAddress::AnyIPv4, 8081));
    QVERIFY(taken2.bind(QHostAddress::AnyIPv4, 8082));
    m_fake->setAutoDiscoverReply(false);
    m_client->connectToCentralManager(ConnectionType(3), 5000, 5000, true);
    // 8081 and 8082 are taken, so the scan stops at 8083, and the request must name that port or
    // the reply would go elsewhere.
    QCOMPARE(m_client->discoverBindPort(), 8083);
    QTRY_COMPARE(m_fake->discoverRequests().size(), 1);
    QVERIFY(m_fake->discoverRequests().first().data.endsWith(":8083\n"));

    // A new attempt frees its port at once and binds the first free one again.
    taken1.close();
    m_client->connectToCentralManager(ConnectionType(3), 5000, 5000, true);
    // The scan starts again at 8081 rather than staying on 8083, which the previous attempt used.
    // 8082 is still taken here.
    QCOMPARE(m_client->discoverBindPort(), 8081);
}

void TestConnection::portScanExhausted()
{
    m_client->setDiscoverStartPort(9000);
    std::vector<std::unique_ptr<QUdpSocket>> taken;
    // Both ends are included, which makes 101 ports. With all of them taken the scan gives up
    // without trying 9101.
    for (int port = 9000; port <= 9100; ++port) {
        taken.push_back(std::make_unique<QUdpSocket>());
        QVERIFY(taken.back()->bind(QHostAddress::AnyIPv4, quint16(port)));
    }
    m_client->connectToCentralManager(ConnectionType(3), 100, 5000, true);
    QCOMPARE(m_client->discoverBindPort(), -1);
    QCOMPARE(m_log->entries, QStringList{QStringLiteral("errorMessage(\"Failed to initialize discover socket\")")});
    QSignalSpy failed(m_client.get(), &ManagerLink::failedDiscover);
    // The discovery deadline runs even though no socket could be bound, so a caller waiting for
    // failedDiscover() still hears of the failure after 100 ms.
    QVERIFY(failed.wait(2000));
    QCOMPARE(m_log->entries.mid(1), (QStringList{QStringLiteral("errorMessage(\"Failed to discover central manager\")"),
                                                 QStringLiteral("failedDiscover()")}));
    QCOMPARE(m_client->connectionState(), 0);

    // Port 9101 is the 101st above the start: one more free port is enough.
    taken.pop_back();
    m_client->connectToCentralManager(ConnectionType(3), 5000, 5000, true);
    QCOMPARE(m_client->discoverBindPort(), 9100);
}

void TestConnection::discoverReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");
    // Takes the text as the client reports it, which is not always the raw datagram: newlines are
    // removed and everything from a zero byte on is cut off.
    const auto read = [](const char *text) { return QStringLiteral("statusMessage(\"Read Discover Reply: %1\")").arg(QString::fromLatin1(text)); };
    // An accepted reply adds these two entries, the signal first and then the status with the
    // address and port taken from the reply.
    const auto connecting = [](const char *a, int p) {
        return QStringList{QStringLiteral("discoveredCentralManager()"),
                           QStringLiteral("statusMessage(\"Command Connection: %1, %2\")").arg(QString::fromLatin1(a)).arg(p)};
    };
    QTest::newRow("valid") << QByteArray("7:2:10.0.0.9:5000\n")
                           << (QStringList{read("7:2:10.0.0.9:5000")} + connecting("10.0.0.9", 5000));
    // Splitting gives five fields, one of them empty. Without the empty one four are left and the
    // command code 2 is in second place again.
    QTest::newRow("empty field dropped") << QByteArray("7::2:10.0.0.9:5000\n")
                                         << (QStringList{read("7::2:10.0.0.9:5000")} + connecting("10.0.0.9", 5000));
    QTest::newRow("newlines inside") << QByteArray("7:2:10.0.\n0.9:12\n")
                                     << (QStringList{read("7:2:10.0.0.9:12")} + connecting("10.0.0.9", 12));
    // A port that is not a number becomes 0, and the reply still counts as valid.
    QTest::newRow("port no number") << QByteArray("7:2:10.0.0.9:abc")
                                    << (QStringList{read("7:2:10.0.0.9:abc")} + connecting("10.0.0.9", 0));
    // The length is given because construction from a plain C string would stop at the zero byte.
    // The 23 bytes include the literal's own terminator. The fields after the zero must not count,
    // or the reply would have too many.
    QTest::newRow("text ends at zero byte") << QByteArray("7:2:10.0.0.9:5000\0:9:9", 23)
                                            << (QStringList{read("7:2:10.0.0.9:5000")} + connecting("10.0.0.9", 5000));
    QTest::newRow("three fields") << QByteArray("7:2:10.0.0.9\n")
                                  << QStringList{read("7:2:10.0.0.9"),
                                                 QStringLiteral("errorMessage(\"Invalid discover reply packet discarded\")")};
    QTest::newRow("five fields") << QByteArray("7:2:a:1:2")
                                 << QStringList{read("7:2:a:1:2"),
                                                QStringLiteral("errorMessage(\"Invalid discover reply packet discarded\")")};
    // All fields are empty and dropped, so none are left and the count is wrong.
    QTest::newRow("only colons") << QByteArray(":::")
                                 << QStringList{read(":::"),
                                                QStringLiteral("errorMessage(\"Invalid discover reply packet discarded\")")};
    QTest::newRow("command code 3") << QByteArray("7:3:10.0.0.9:5000")
                                    << QStringList{read("7:3:10.0.0.9:5000"),
                                                   QStringLiteral("errorMessage(\"Invalid discover reply packet command code: 3\")")};
    // The code appears in the error as received, not as a converted number.
    QTest::newRow("command code text") << QByteArray("7:two:10.0.0.9:5000")
                                       << QStringList{read("7:two:10.0.0.9:5000"),
                                                      QStringLiteral("errorMessage(\"Invalid discover reply packet command code: two\")")};
    // With nothing to read there is no "Read Discover Reply" status, just the error.
    QTest::newRow("empty datagram") << QByteArray()
                                    << QStringList{QStringLiteral("errorMessage(\"Error reading discover reply packet\")")};
}

void TestConnection::discoverReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);
    m_fake->setAutoDiscoverReply(false);
    m_client->connectToCentralManager(ConnectionType(3), 5000, 5000, true);
    // Drops the status of the outgoing request, so that the entries start with what the reply
    // causes.
    m_log->entries.clear();
    QVERIFY(m_fake->sendDiscoverReply(reply, quint16(m_client->discoverBindPort())));
    QTRY_VERIFY(m_log->entries.size() >= expected.size());
    // A connection attempt may report later; what the reply gives comes first.
    QCOMPARE(m_log->entries.mid(0, expected.size()), expected);
    // The size of the list tells the cases apart: an accepted reply expects three entries and
    // moves to state 1, a refused one expects one or two and leaves discovery running.
    QCOMPARE(m_client->connectionState(), expected.size() > 2 ? 1 : 0);
}

void TestConnection::oversizedDiscoverReply()
{
    m_fake->setAutoDiscoverReply(false);
    m_client->connectToCentralManager(ConnectionType(3), 5000, 5000, true);
    m_log->entries.clear();
    QVERIFY(m_fake->sendDiscoverReply(QByteArray(1500, 'a'), quint16(m_client->discoverBindPort())));
    QTRY_COMPARE(m_log->entries.size(), 2);
    // Of the 1500 bytes sent, 1024 are read and reported. The second entry is only counted.
    QCOMPARE(m_log->entries.at(0),
             QStringLiteral("statusMessage(\"Read Discover Reply: %1\")").arg(QString(1024, QLatin1Char('a'))));
}

void TestConnection::multipleReplies()
{
    QVERIFY(connectClient());
    m_log->entries.clear();
    // The discover socket is still bound after registration, so a second manager's reply arrives.
    // It is reported with its address and port, but the existing connection stays as it is.
    QVERIFY(m_fake->sendDiscoverReply("9:2:127.0.0.3:4242\n", quint16(m_client->discoverBindPort())));
    QTRY_VERIFY(m_log->contains(QStringLiteral("multipleDiscoverReplies(\"127.0.0.3\", 4242)")));
    QCOMPARE(m_log->entries,
             (QStringList{QStringLiteral("statusMessage(\"Read Discover Reply: 9:2:127.0.0.3:4242\")"),
                          QStringLiteral("errorMessage(\"Received multiple discover replies.  This one: 9:2:127.0.0.3:4242\")"),
                          QStringLiteral("multipleDiscoverReplies(\"127.0.0.3\", 4242)")}));
    QCOMPARE(m_client->connectionState(), 2);
    QCOMPARE(m_fake->connectionCount(), 1);
}

void TestConnection::discoveryDeadline()
{
    m_fake->setAutoDiscoverReply(false);
    QElapsedTimer clock;
    clock.start();
    m_client->connectToCentralManager(ConnectionType(3), 200, 2000, true);
    QSignalSpy failed(m_client.get(), &ManagerLink::failedDiscover);
    QVERIFY(failed.wait(3000));
    // Five percent of 200 ms is 10 ms, so 180 leaves some room below the earliest expiry at 190.
    QVERIFY(clock.elapsed() >= 180);  // coarse timers may fire 5 % early
    QCOMPARE(m_log->only({QStringLiteral("errorMessage"), QStringLiteral("failedDiscover")}),
             (QStringList{QStringLiteral("errorMessage(\"Failed to discover central manager\")"),
                          QStringLiteral("failedDiscover()")}));
    QCOMPARE(m_client->connectionState(), 0);

    // The socket stays open: a late reply still connects and registers.
    QSignalSpy connected(m_client.get(), &ManagerLink::connected);
    QVERIFY(m_fake->sendDiscoverReply(m_fake->standardDiscoverReply(), quint16(m_client->discoverBindPort())));
    QVERIFY(connected.wait(3000));
    QCOMPARE(m_client->connectionState(), 2);
}

void TestConnection::staleDiscoveryDeadline()
{
    m_fake->setAutoDiscoverReply(false);
    m_client->connectToCentralManager(ConnectionType(3), 150, 5000, true);
    // The first attempt's deadline would expire 100 ms after the second call. The 300 ms wait
    // below passes that point but stays far from the new deadline of 5000 ms.
    QTest::qWait(50);
    m_client->connectToCentralManager(ConnectionType(3), 5000, 5000, true);
    QTest::qWait(300);
    QVERIFY(!m_log->contains(QStringLiteral("failedDiscover()")));
    QVERIFY(!m_log->contains(QStringLiteral("errorMessage(\"Failed to discover central manager\")")));
}

void TestConnection::localHostMode()
{
    // The last argument false selects the local host instead of a broadcast; the rest of the
    // handshake is the same.
    m_client->connectToCentralManager(ConnectionType(3), 3000, 3000, false);
    QSignalSpy connected(m_client.get(), &ManagerLink::connected);
    QVERIFY(connected.wait(3000));
    QCOMPARE(m_fake->discoverRequests().size(), 1);
}

void TestConnection::localHostModeRefusesForeignReply()
{
    // An address that is this host's only while the reply is sent.
    const auto ip = [](const QStringList &args) { return QProcess::execute(QStringLiteral("ip"), args) == 0; };
    if (!ip({QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.9.8.7/32"), QStringLiteral("dev"),
             QStringLiteral("lo")}))
        QSKIP("cannot add an address inside the namespace");
    m_fake->setAutoDiscoverReply(false);
    m_client->connectToCentralManager(ConnectionType(3), 5000, 5000, false);
    QUdpSocket foreign;
    QVERIFY(foreign.bind(QHostAddress(QStringLiteral("10.9.8.7")), 0));
    const QByteArray reply = m_fake->standardDiscoverReply();
    QCOMPARE(foreign.writeDatagram(reply, QHostAddress::LocalHost, quint16(m_client->discoverBindPort())),
             qint64(reply.size()));
    foreign.close();
    // The address has to go before the client reads the datagram, since the sender is checked
    // against the host's addresses at that time. Running the command blocks without this thread's
    // event loop, so the datagram waits in the socket until QTRY_COMPARE below.
    QVERIFY(ip({QStringLiteral("addr"), QStringLiteral("del"), QStringLiteral("10.9.8.7/32"), QStringLiteral("dev"),
                QStringLiteral("lo")}));
    m_log->entries.clear();
    QTRY_COMPARE(m_log->entries.size(), 1);
    QCOMPARE(m_log->entries.first(),
             QStringLiteral("errorMessage(\"Discover reply from non-local address 10.9.8.7 discarded\")"));
    QCOMPARE(m_client->connectionState(), 0);

    // The same reply from the local host is taken.
    QSignalSpy connected(m_client.get(), &ManagerLink::connected);
    // The refused reply has not used up the attempt: the socket is still open and state 0 still
    // accepts a valid reply.
    QVERIFY(m_fake->sendDiscoverReply(reply, quint16(m_client->discoverBindPort())));
    QVERIFY(connected.wait(3000));
}

void TestConnection::registerUnicode()
{
    QVERIFY(connectClient());
    QCOMPARE(m_client->connectionState(), 2);
    QCOMPARE(m_client->getCentralManagerIP(), QStringLiteral("127.0.0.2"));
    const QString commandConnection =
        QStringLiteral("statusMessage(\"Command Connection: 127.0.0.2, %1\")").arg(m_fake->tcpPort());
    // Leaving out the status messages and comparing the rest as a whole fixes the order and also
    // excludes any error.
    QCOMPARE(m_log->without({QStringLiteral("statusMessage")}).join(QLatin1Char(';')),
             QStringLiteral("discoveredCentralManager();registered();connected()"));
    // indexOf gives -1 for a missing entry, which would pass the order check below, so presence is
    // checked first.
    QVERIFY(m_log->entries.indexOf(commandConnection) >= 0);
    QVERIFY(m_log->entries.indexOf(commandConnection)
            < m_log->entries.indexOf(QStringLiteral("statusMessage(\"Command Socket Connection Accepted\")")));

    const QList<FakeManager::Message> registers = m_fake->receivedCommand(3);
    QCOMPARE(registers.size(), 1);
    const FakeManager::Message &r = registers.first();
    QVERIFY(r.unicode);
    // 508 bytes are 254 units of two bytes. The 8-bit form of the same message has 255 bytes, one
    // for each of the 254 characters and a final zero byte.
    QCOMPARE(r.body.size(), 508);
    QCOMPARE(TestSupport::describe(r.doc), QStringLiteral("3165301692/0/0/3|ID=3165301692|Name=Zelm Tool|Type=3"));
}

void TestConnection::registerRetryAs8Bit()
{
    // The manager leaves the first register message unanswered, so the 300 ms deadline passes and
    // the client registers again in 8-bit text.
    m_fake->setIgnoredRegisters(1);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(connectClient(300));
    // 270 ms allows for a coarse timer that fires a little before 300.
    QVERIFY(clock.elapsed() >= 270);
    const QList<FakeManager::Message> registers = m_fake->receivedCommand(3);
    QCOMPARE(registers.size(), 2);
    QVERIFY(registers.at(0).unicode);
    QVERIFY(!registers.at(1).unicode);
    QCOMPARE(registers.at(1).body.size(), 255);
    QVERIFY(registers.at(1).body.endsWith('\0'));
    // Only the encoding may change between the two attempts, not the content.
    QCOMPARE(TestSupport::describe(registers.at(1).doc), TestSupport::describe(registers.at(0).doc));
    // The first missed deadline gives an error message but no failedRegistration(), which is kept
    // for the case where the retry goes unanswered too.
    QCOMPARE(m_log->only({QStringLiteral("errorMessage"), QStringLiteral("failedRegistration")}),
             QStringList{QStringLiteral("errorMessage(\"Failed to register with central manager\")")});
    QCOMPARE(m_log->entries.count(QStringLiteral("statusMessage(\"Command Socket Connection Accepted\")")), 2);

    // The manager answered in 8-bit text, so the client goes on in it.
    QVERIFY(m_client->sendGetVersionMessage(0, 1));
    QVERIFY(m_fake->waitForCommand(13));
    QVERIFY(!m_fake->receivedCommand(13).first().unicode);
    // 183 characters and the final zero byte; versionQuery() sees the same request as 366 bytes in
    // two-byte text.
    QCOMPARE(m_fake->receivedCommand(13).first().body.size(), 184);
}

void TestConnection::failedRegistrationThenLateReply()
{
    m_fake->setAutoRegisterReply(false);
    QElapsedTimer clock;
    clock.start();
    m_client->connectToCentralManager(ConnectionType(3), 3000, 150, true);
    QSignalSpy failed(m_client.get(), &ManagerLink::failedRegistration);
    QVERIFY(failed.wait(3000));
    // Two deadlines of 150 ms, one for each encoding, make 300 ms, less the timer allowance.
    QVERIFY(clock.elapsed() >= 270);
    QCOMPARE(m_fake->receivedCommand(3).size(), 2);
    // The connection stays open after the failure, which is why the late reply below can still
    // complete the registration.
    QCOMPARE(m_client->connectionState(), 1);
    QTest::qWait(400);
    QCOMPARE(failed.count(), 1);  // nothing retries after that
    QCOMPARE(m_fake->receivedCommand(3).size(), 2);

    QSignalSpy connected(m_client.get(), &ManagerLink::connected);
    QVERIFY(m_fake->sendRegisterReply(quint32(ClientID)));
    QVERIFY(connected.wait(3000));
    QCOMPARE(m_client->connectionState(), 2);
}

void TestConnection::staleRegistrationDeadline()
{
    m_fake->setAutoRegisterReply(false);
    m_client->connectToCentralManager(ConnectionType(3), 3000, 200, true);
    QVERIFY(m_fake->waitForCommand(3));
    m_client->connectToCentralManager(ConnectionType(3), 3000, 5000, true);
    // The count covers both connections, so the second register message belongs to the new
    // attempt.
    QVERIFY(m_fake->waitForCommand(3, 2));
    // Passes the first attempt's 200 ms deadline. If that were still active, it would add an error
    // and a third register message.
    QTest::qWait(400);
    QVERIFY(!m_log->contains(QStringLiteral("errorMessage(\"Failed to register with central manager\")")));
    QCOMPARE(m_fake->receivedCommand(3).size(), 2);
}

void TestConnection::managerSpeaks8Bit()
{
    m_fake->setEncoding(FakeManager::Encoding::Ascii);
    QVERIFY(connectClient());
    // The client cannot know the manager's encoding yet, so its first message is in two-byte text.
    // After that it follows the encoding of what it receives.
    QVERIFY(m_fake->receivedCommand(3).first().unicode);
    QVERIFY(m_fake->sendHeartbeat(quint32(ClientID)));
    QVERIFY(m_fake->waitForCommand(7));
    QVERIFY(!m_fake->receivedCommand(7).first().unicode);
    // And back when the manager changes its encoding.
    QVERIFY(m_fake->sendHeartbeat(quint32(ClientID), FakeManager::Encoding::Unicode));
    QVERIFY(m_fake->waitForCommand(7, 2));
    QVERIFY(m_fake->receivedCommand(7).at(1).unicode);
}

void TestConnection::newConnectionStartsUnicode()
{
    m_fake->setEncoding(FakeManager::Encoding::Ascii);
    QVERIFY(connectClient());
    // This message shows that the client has switched to 8-bit text before the new connection is
    // made.
    QVERIFY(m_client->sendStopMessage());
    QVERIFY(m_fake->waitForCommand(111));
    QVERIFY(!m_fake->receivedCommand(111).first().unicode);
    QVERIFY(connectClient());
    QCOMPARE(m_fake->connectionCount(), 2);
    // Received messages add up across connections, so the last register message is the one from
    // the second connection.
    QVERIFY(m_fake->receivedCommand(3).last().unicode);
}

void TestConnection::heartbeat()
{
    QVERIFY(connectClient());
    QVERIFY(m_fake->sendEnvelope(quint32(ClientID), 77, 6, QString(), FakeManager::Encoding::Auto, 12345));
    QVERIFY(m_fake->waitForCommand(7));
    // Gives a surplus second reply time to arrive before the replies are counted.
    QTest::qWait(50);
    const QList<FakeManager::Message> replies = m_fake->receivedCommand(7);
    QCOMPARE(replies.size(), 1);
    // Target and request are 0 in the reply; the 77 sent with the heartbeat is not returned.
    QCOMPARE(TestSupport::describe(replies.first().doc), QStringLiteral("3165301692/0/0/7"));
    QCOMPARE(replies.first().body.size(), 364);
}

void TestConnection::hold()
{
    m_client->setHoldInterval(300);
    QVERIFY(connectClient());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_client->holdCentralManager(true));
    QVERIFY(m_fake->waitForCommand(113));
    QVERIFY(clock.elapsed() < 250);  // the first goes out at once, not at the first tick
    // The first hold goes out at once and the next two at 300 and 600 ms, so the third cannot
    // arrive much before 600.
    QVERIFY(m_fake->waitForCommand(113, 3, 5000));
    // Two intervals at least: the hold timer is precise.
    QVERIFY2(clock.elapsed() >= 595, qPrintable(QString::number(clock.elapsed())));
    const QList<FakeManager::Message> holds = m_fake->receivedCommand(113);
    QCOMPARE(TestSupport::describe(holds.first().doc), QStringLiteral("3165301692/0/0/113"));

    QVERIFY(m_client->holdCentralManager(false));
    const int count = m_fake->receivedCommand(113).size();
    QTest::qWait(100);
    QVERIFY(m_fake->receivedCommand(113).size() <= count + 1);  // one may be in flight
    const int settled = m_fake->receivedCommand(113).size();
    // Longer than the 300 ms interval, so a timer still running would send at least one more hold.
    QTest::qWait(400);
    QCOMPARE(m_fake->receivedCommand(113).size(), settled);
}

void TestConnection::releaseStopsHoldInAnyState()
{
    m_client->setHoldInterval(100);
    QVERIFY(connectClient());
    QVERIFY(m_client->holdCentralManager(true));
    m_fake->setAutoRegisterReply(false);
    m_client->connectToCentralManager(ConnectionType(3), 3000, 3000, true);
    QVERIFY(!m_client->holdCentralManager(false));  // not registered, but the timer stops
    // Holds go out over a new connection even before registration, as reconnectWhileHolding()
    // shows. So once this connection is up, 350 ms without a hold, over three intervals, means
    // that the timer has stopped.
    QVERIFY(m_fake->waitForCommand(3, 2));
    const int holds = m_fake->receivedCommand(113).size();
    QTest::qWait(350);
    QCOMPARE(m_fake->receivedCommand(113).size(), holds);
}

void TestConnection::reconnectWhileHolding()
{
    m_client->setHoldInterval(100);
    QVERIFY(connectClient());
    QVERIFY(m_client->holdCentralManager(true));
    QVERIFY(m_fake->waitForCommand(113));
    // Without a register reply the new connection stays in state 1, so the holds counted below are
    // sent before registration.
    m_fake->setAutoRegisterReply(false);
    m_client->connectToCentralManager(ConnectionType(3), 3000, 3000, true);
    QCOMPARE(m_client->connectionState(), 0);
    QVERIFY(!m_client->sendHoldMessage());
    // The hold timer keeps running and holds go out over the new connection.
    QTRY_COMPARE(m_fake->connectionCount(), 2);
    const int before = m_fake->receivedCommand(113).size();
    // Two more holds than before show a running timer, not a single message left over from the old
    // connection.
    QVERIFY(m_fake->waitForCommand(113, before + 2, 3000));
    QCOMPARE(m_client->connectionState(), 1);
    // Replacing the connection from this side is not reported as a close; that signal is for the
    // manager going away. A slot that reconnects on it would otherwise start yet another attempt.
    QVERIFY(!m_log->contains(QStringLiteral("connectionClosed()")));
}

void TestConnection::remoteClose()
{
    m_client->setHoldInterval(100);
    QVERIFY(connectClient());
    QVERIFY(m_client->holdCentralManager(true));
    m_log->entries.clear();
    QSignalSpy closed(m_client.get(), &ManagerLink::connectionClosed);
    m_fake->closeClient();
    QVERIFY(closed.wait(3000));
    QCOMPARE(m_log->entries, (QStringList{QStringLiteral("statusMessage(\"Command Socket closed by remote host\")"),
                                          QStringLiteral("connectionClosed()")}));
    QCOMPARE(m_client->connectionState(), 3);
    QCOMPARE(m_client->getCentralManagerIP(), QString());
    QVERIFY(!m_client->sendGetVersionMessage(0, 1));
    QVERIFY(!m_client->holdCentralManager(true));
    // More than two hold intervals, enough for a timer that survived the close to show itself in
    // the log.
    QTest::qWait(250);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(m_log->entries.size(), 2);  // no holds attempted, nothing else reported
}

void TestConnection::connectionRefused()
{
    m_fake->setAutoDiscoverReply(false);
    m_client->connectToCentralManager(ConnectionType(3), 3000, 3000, true);
    // Nothing is expected to listen on port 1, so the connection is refused at once. The state
    // remains 1, and connectionClosed() is not emitted because no connection was ever open.
    QVERIFY(m_fake->sendDiscoverReply("1:2:127.0.0.2:1\n", quint16(m_client->discoverBindPort())));
    QTRY_VERIFY(m_log->contains(QStringLiteral("errorMessage(\"Connection Error: Connection Refused\")")));
    QCOMPARE(m_client->connectionState(), 1);
    QVERIFY(!m_log->contains(QStringLiteral("connectionClosed()")));
}

void TestConnection::versionQuery()
{
    QVERIFY(connectClient());
    m_fake->setVersionReply(QString());
    QVERIFY(m_client->sendGetVersionMessage(0, 1));
    QVERIFY(m_fake->waitForCommand(13));
    const FakeManager::Message request = m_fake->receivedCommand(13).first();
    // The two arguments of the call are the target and the request in the header, after the
    // client's own ID.
    QCOMPARE(TestSupport::describe(request.doc), QStringLiteral("3165301692/0/1/13"));
    // Two bytes more than the heartbeat reply's 364, because command 13 takes one character more
    // than command 7.
    QCOMPARE(request.body.size(), 366);
    QSignalSpy version(m_client.get(), &ManagerLink::version);
    m_fake->setVersionReply(QStringLiteral("4.2 (b7)"));
    QVERIFY(m_client->sendGetVersionMessage(0, 1));
    QVERIFY(version.wait(3000));
    // The first two arguments match the 0 and 1 of the request, so a caller can tell which query
    // an answer belongs to.
    QCOMPARE(version.first().at(0).value<unsigned long>(), 0UL);
    QCOMPARE(version.first().at(1).value<unsigned long>(), 1UL);
    QCOMPARE(version.first().at(2).toString(), QStringLiteral("4.2 (b7)"));
}

// A slot that starts a new attempt while a message is delivered must not
// pull the socket from under the delivery.
void TestConnection::reconnectFromMessageSlot()
{
    QVERIFY(connectClient());
    int calls = 0;
    connect(m_client.get(), &ManagerLink::hold, m_client.get(), [&] {
        ++calls;
        m_client->connectToCentralManager(ConnectionType(3), 3000, 3000, true);
    });
    // Two frames in one write: the second must not be delivered any more.
    const QString hold = FakeManager::envelopeText(0, quint32(ClientID), 0, 113, QString());
    QVERIFY(m_fake->sendRaw(FakeManager::frame(hold, true) + FakeManager::frame(hold, true)));
    // The second connection shows that the attempt started inside the slot went through, and state
    // 2 below that it also registered.
    QTRY_COMPARE(m_fake->connectionCount(), 2);
    QCOMPARE(calls, 1);
    QTRY_COMPARE(m_client->connectionState(), 2);
    QVERIFY(!m_log->contains(QStringLiteral("connectionClosed()")));
}

// What the main window does: connect with its arguments, hold and ask the
// version once connected, start again when the manager goes away.
void TestConnection::mainProgramUse()
{
    // Uses the client's own address lookup, as a program that sets none would.
    m_client->setHostAddressLookup({});
    QStringList versions;
    int connections = 0;
    connect(m_client.get(), &ManagerLink::connected, this, [&] {
        ++connections;
        // The client already counts as registered when connected() is emitted, so both messages
        // can be sent from inside the slot.
        m_client->holdCentralManager(true);
        m_client->sendGetVersionMessage(0, 1);
    });
    connect(m_client.get(), &ManagerLink::version, this,
            [&](unsigned long, unsigned long, QString text) { versions << text; });
    connect(m_client.get(), &ManagerLink::connectionClosed, this,
            [&] { m_client->connectToCentralManager(ConnectionType(3), 5000, 5000, true); });
    m_client->connectToCentralManager(ConnectionType(3), 5000, 5000, true);
    QTRY_COMPARE(versions, QStringList{QStringLiteral("FakeManager 1.0")});
    // The hold was sent before the version query on the same connection, so it has arrived by the
    // time the version is back. The next one is due only after the default 15000 ms, hence exactly
    // one.
    QCOMPARE(m_fake->receivedCommand(113).size(), 1);
    m_fake->closeClient();
    QTRY_COMPARE(connections, 2);
    QTRY_COMPARE(versions.size(), 2);
    QCOMPARE(m_fake->connectionCount(), 2);
    // Each attempt makes its own discovery; the address of the earlier connection is not used
    // again.
    QCOMPARE(m_fake->discoverRequests().size(), 2);
}

// Runs the tests with a QCoreApplication, which provides the event loop for sockets and timers
// without needing a display.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"

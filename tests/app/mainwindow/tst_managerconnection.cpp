// The connection label, driven by the fake central manager in the test's
// own network namespace: discovery, registration, the hold and the
// version question, the version text shown as plain text, and a closed
// connection followed at once by a new discovery.

#include "MainWindowRig.h"

#include <QLabel>

#include "FakeManager.h"
#include "ManagerLink.h"

namespace {
constexpr quint32 Register = 3;
constexpr quint32 GetVersion = 13;
constexpr quint32 Hold = 113;
}

class TestManagerConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { Rig::clearSettings(); }
    void labelFollowsTheConnection();
    void noManagerStaysNotConnected();
};

// A loaded machine (the sanitizer suite runs side by side) may take seconds
// per step; the steps themselves are immediate.
constexpr int Patience = 20000;

void TestManagerConnection::labelFollowsTheConnection()
{
    FakeManager fake;
    QVERIFY2(fake.start(), qPrintable(fake.lastError()));
    // Markup from a peer must show as the characters it is made of.
    const QString peerVersion = QStringLiteral("<b>2.3</b> & <i>more</i>");
    fake.setVersionReply(peerVersion);
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    QCOMPARE(w->connectionLabel()->text(), QStringLiteral(" Not Connected "));

    QVERIFY(fake.waitForCommand(Register, 1, Patience));
    const FakeManager::Message reg = fake.receivedCommand(Register).first();
    QCOMPARE(reg.sender, quint32(ZelmMainWindow::ManagerSenderID));
    QCOMPARE(reg.field(QStringLiteral("Name")), QStringLiteral("Zelm Tool"));
    QCOMPARE(reg.field(QStringLiteral("Type")), QStringLiteral("3"));

    // Registered: the hold and the version question, then " Connected ".
    QVERIFY(fake.waitForCommand(GetVersion, 1, Patience));
    QCOMPARE(fake.receivedCommand(GetVersion).first().target, 0u);
    QCOMPARE(fake.receivedCommand(GetVersion).first().request, 1u);
    QVERIFY(fake.waitForCommand(Hold, 1, Patience));
    QTRY_COMPARE_WITH_TIMEOUT(w->connectionLabel()->text(),
                 QStringLiteral(" Connected (%1) ").arg(peerVersion), Patience);
    QCOMPARE(w->centralManagerVersion(), peerVersion);
    QCOMPARE(w->connectionLabel()->textFormat(), Qt::PlainText);

    // The manager goes away: the label drops back and a new discovery
    // starts at once, which the fake answers.
    const int requests = int(fake.discoverRequests().size());
    const int connections = fake.connectionCount();
    fake.setVersionReply(QString());
    fake.closeClient();
    QTRY_COMPARE_WITH_TIMEOUT(w->connectionLabel()->text(), QStringLiteral(" Not Connected "), Patience);
    QVERIFY(w->centralManagerVersion().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(int(fake.discoverRequests().size()) > requests, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(fake.connectionCount() > connections, Patience);
    QVERIFY(fake.waitForCommand(Register, 2, Patience));
    // No version answer this time: the plain " Connected ".
    QTRY_COMPARE_WITH_TIMEOUT(w->connectionLabel()->text(), QStringLiteral(" Connected "), Patience);
    QCOMPARE(w->managerLink()->connectionState(), int(ManagerLink::StateRegistered));
}

void TestManagerConnection::noManagerStaysNotConnected()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    QTest::qWait(300);
    QCOMPARE(w->connectionLabel()->text(), QStringLiteral(" Not Connected "));
    QVERIFY(seam.messages.isEmpty());
}

QTEST_MAIN(TestManagerConnection)
#include "tst_managerconnection.moc"

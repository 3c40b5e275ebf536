// A discover socket whose descriptor flags cannot be set: the line is
// printed and the set-up fails, and the process lives on. The flag calls
// are made to fail by a fcntl of this program, which the library's calls
// bind to before the C library's.
#include <QtTest>

#include <QTemporaryFile>

#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ManagerLink.h"
#include "TestSupport.h"

namespace {
int g_failCommand = -1;
}

extern "C" int fcntl(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    const long arg = va_arg(args, long);
    va_end(args);
    if (cmd == g_failCommand)
        return -1;
    return int(syscall(SYS_fcntl, fd, cmd, arg));
}

class TestDiscoverFlags : public QObject
{
    Q_OBJECT
private slots:
    void flagFailure_data();
    void flagFailure();
};

void TestDiscoverFlags::flagFailure_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("line");
    QTest::newRow("F_GETFL") << int(F_GETFL) << "FCNTL F_GETFL FAILED!!!";
    QTest::newRow("F_SETFL") << int(F_SETFL) << "FCNTL F_SETFL FAILED!!!";
    QTest::newRow("F_GETFD") << int(F_GETFD) << "FCNTL F_GETFD FAILED!!!";
    QTest::newRow("F_SETFD") << int(F_SETFD) << "FCNTL F_SETFD FAILED!!!";
}

void TestDiscoverFlags::flagFailure()
{
    QFETCH(int, command);
    QFETCH(QString, line);
    ManagerLink client(7, QStringLiteral("flags"));
    client.setHostAddressLookup([] { return quint32(0x7F000001); });
    TestSupport::SignalLog log(&client);

    // Standard output goes to a file while the socket is set up.
    QTemporaryFile out;
    QVERIFY(out.open());
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(out.handle(), STDOUT_FILENO);
    g_failCommand = command;
    client.connectToCentralManager(ConnectionType(3), 100, 100, true);
    g_failCommand = -1;
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    ::close(saved);

    out.seek(0);
    QCOMPARE(QString::fromLatin1(out.readAll()), line + QLatin1Char('\n'));
    QCOMPARE(log.entries, QStringList{QStringLiteral("errorMessage(\"Failed to initialize discover socket\")")});
    QSignalSpy failed(&client, &ManagerLink::failedDiscover);
    QVERIFY(failed.wait(2000));
    QCOMPARE(client.connectionState(), 0);

    // The next attempt works.
    client.connectToCentralManager(ConnectionType(3), 100, 100, true);
    QCOMPARE(client.discoverBindPort(), 8081);
}

QTEST_GUILESS_MAIN(TestDiscoverFlags)
#include "tst_discoverflags.moc"

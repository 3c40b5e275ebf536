// Command-line fake central manager, for manual runs inside a private
// network namespace only:  tests/support/netns-run fakemanager [options]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "FakeManager.h"

// Sets up the fake from the options, then prints each event as the signals report it. Settings
// that shape the answers are applied before the event loop starts, so the first client already
// meets them.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake central manager (UDP 6775 discovery, TCP commands)."));
    parser.addHelpOption();
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("TCP address (127.0.0.2)."),
                                     QStringLiteral("address"), QStringLiteral("127.0.0.2"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port (0: any)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption heartbeat(QStringLiteral("heartbeat"),
                                       QStringLiteral("Heartbeat interval in ms (0: none)."),
                                       QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption ascii(QStringLiteral("ascii"), QStringLiteral("Always send 8-bit text."));
    const QCommandLineOption noRegister(QStringLiteral("no-register-reply"),
                                        QStringLiteral("Leave Register unanswered."));
    parser.addOptions({address, port, heartbeat, ascii, noRegister});
    parser.process(app);

    // Declared before the manager and so destroyed after it, which keeps the reference in the
    // lambdas below valid for as long as the manager exists.
    QTextStream out(stdout);
    FakeManager manager;
    manager.setAutoRegisterReply(!parser.isSet(noRegister));
    if (parser.isSet(ascii))
        manager.setEncoding(FakeManager::Encoding::Ascii);
    // A port that is not a number parses as 0 and so means any free port.
    if (!manager.start(QHostAddress(parser.value(address)), quint16(parser.value(port).toUInt()))) {
        out << "fakemanager: " << manager.lastError() << Qt::endl;
        return 1;
    }
    manager.setHeartbeatInterval(parser.value(heartbeat).toInt());
    // Prints the port from the server rather than the option, since with 0 the system has chosen
    // it.
    out << "fakemanager: commands on " << manager.tcpAddress().toString() << ':' << manager.tcpPort()
        << ", discovery on UDP " << FakeManager::DiscoverPort << Qt::endl;
    // Connecting after start loses nothing, as no socket event is delivered before exec. The
    // request is appended before the signal, so last() is the one reported.
    QObject::connect(&manager, &FakeManager::discoverRequestReceived, &manager, [&] {
        out << "discover: " << QString::fromLatin1(manager.discoverRequests().last().data).trimmed()
            << Qt::endl;
    });
    QObject::connect(&manager, &FakeManager::clientConnected, &manager,
                     [&] { out << "client connected" << Qt::endl; });
    QObject::connect(&manager, &FakeManager::clientDisconnected, &manager,
                     [&] { out << "client disconnected" << Qt::endl; });
    // Any automatic answer has already been handed to the socket when this prints. Qt::endl
    // flushes, so output shows at once in a pipe too.
    QObject::connect(&manager, &FakeManager::messageReceived, &manager, [&](const FakeManager::Message &m) {
        out << "message " << m.command << " from " << m.sender << " to " << m.target << " request " << m.request
            << (m.unicode ? " (UTF-16LE)" : " (8-bit)") << '\n'
            << m.text << Qt::endl;
    });
    return app.exec();
}

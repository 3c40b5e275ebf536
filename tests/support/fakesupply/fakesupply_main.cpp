// fakesupply: poses as supplies on the lighting network, for manual runs of
// the program inside a private network namespace:
//
//   tests/support/netns-run sh -c 'fakesupply --count 3 & exec ZelmTool'
//
// Never run it outside such a namespace: it answers broadcasts.

#include "FakeSupply.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QMap>
#include <QTextStream>
#include <QTimer>
#include <QtEndian>

#include <cstdio>

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// Accepts decimal or 0x-prefixed hex. The base is explicit, so "010" is 10 and not octal. Text
// that is empty, malformed or too big for 32 bits fails and leaves *value untouched.
bool parseNumber(const QString &text, quint32 *value)
{
    bool ok = false;
    const uint v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                       ? text.mid(2).toUInt(&ok, 16)
                       : text.toUInt(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

// NUM:TYPE:COUNT joined by '+': a type 3 port gets one fixture of COUNT
// nodes, any other type COUNT fixtures with serials made from the supply's.
bool parsePorts(const QString &text, quint32 serial, QList<FakeSupply::PortProfile> *ports)
{
    // Replaces what the list held. On a bad entry the ports parsed before it stay in the list, so
    // callers must drop the result on false.
    ports->clear();
    for (const QString &entry : text.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(QLatin1Char(':'));
        quint32 number = 0, type = 0, count = 0;
        // The count may be left out and then stays 0, which gives a port without fixtures. The
        // size test comes first because the later terms index into f.
        if (f.size() < 2 || f.size() > 3 || !parseNumber(f[0], &number) || number > 255
            || !parseNumber(f[1], &type) || type > 255
            || (f.size() == 3 && !parseNumber(f[2], &count)))
            return false;
        FakeSupply::PortProfile p;
        p.number = quint8(number);
        p.type = quint8(type);
        // Serial 0x1000 with "1:1:4" gives port 1 the fixture serials 0x100010 to 0x100013;
        // "2:3:170" gives port 2 a single size of 170.
        if (type == 3 && count > 0)
            p.sizes.append(count);
        else
            for (quint32 k = 0; k < count; ++k)
                p.serials.append((serial << 8) + (number << 4) + k);
        ports->append(p);
    }
    return true;
}

// *mac is written only after all six parts have parsed, so a failure leaves the earlier value in
// place.
bool parseMac(const QString &text, QByteArray *mac)
{
    const QStringList f = text.split(QLatin1Char(':'));
    if (f.size() != 6)
        return false;
    QByteArray m;
    for (const QString &b : f) {
        bool ok = false;
        const uint v = b.toUInt(&ok, 16);
        if (!ok || v > 255)
            return false;
        m.append(char(v));
    }
    *mac = m;
    return true;
}

// ip=..,sn=..,proto=..,uni=..,ver=..,id=..,mac=..,ports=..
bool parseSupply(const QString &description, FakeSupply::SupplyProfile *s, QString *error)
{
    // Held back until the loop ends, because fixture serials are made from the supply's serial and
    // "sn" may come after "ports" in the description.
    QString ports;
    // Fields left out keep the defaults of SupplyProfile. A comma always ends a field, so the
    // version and ID texts cannot contain one.
    for (const QString &field : description.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int eq = field.indexOf(QLatin1Char('='));
        // Without a '=' eq is -1 and left() returns the whole field, so a bare "id" counts as a
        // key with an empty value.
        const QString key = field.left(eq);
        const QString value = eq < 0 ? QString() : field.mid(eq + 1);
        // The numeric keys parse inside their conditions, so "sn=abc" or "proto=70000" matches no
        // branch and ends up in the last one as a bad field.
        quint32 n = 0;
        if (key == QLatin1String("ip")) {
            QHostAddress a;
            if (!a.setAddress(value) || a.protocol() != QHostAddress::IPv4Protocol) {
                *error = QStringLiteral("bad address: ") + value;
                return false;
            }
            s->address = a.toIPv4Address();
        } else if (key == QLatin1String("sn") && parseNumber(value, &n)) {
            s->serial = n;
        } else if (key == QLatin1String("proto") && parseNumber(value, &n) && n <= 0xFFFF) {
            s->protocol = quint16(n);
        } else if (key == QLatin1String("uni") && parseNumber(value, &n)) {
            s->universe = n;
        } else if (key == QLatin1String("ver")) {
            s->version = value.toLatin1();
        } else if (key == QLatin1String("id")) {
            s->id = value.toLatin1();
        } else if (key == QLatin1String("mac")) {
            if (!parseMac(value, &s->mac)) {
                *error = QStringLiteral("bad MAC: ") + value;
                return false;
            }
        } else if (key == QLatin1String("ports")) {
            ports = value;
        } else {
            *error = QStringLiteral("bad field: ") + field;
            return false;
        }
    }
    if (!ports.isEmpty() && !parsePorts(ports, s->serial, &s->ports)) {
        *error = QStringLiteral("bad ports: ") + ports;
        return false;
    }
    return true;
}

QString dotted(quint32 a)
{
    return QHostAddress(a).toString();
}

} // namespace

// Checks all the supply, count and value options before opening the socket, then scripts the
// supplies and runs the event loop. Exits with 2 for a bad option value and 1 when the port cannot
// be bound.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Poses as supplies on UDP port 6038 (inside a private network namespace only).\n"
        "SUPPLY: ip=A,sn=N,proto=1|2,uni=N,ver=TEXT,id=TEXT,mac=AA:BB:CC:DD:EE:FF,ports=PORTS\n"
        "PORTS: NUM:TYPE:COUNT joined by '+' (type 3: one fixture of COUNT nodes;\n"
        "       else COUNT fixtures). EEPROM reads are answered with the low byte\n"
        "       of the EEPROM address."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("UDP port."),
                                        QStringLiteral("port"), QStringLiteral("6038"));
    const QCommandLineOption supplyOption(QStringLiteral("supply"),
                                          QStringLiteral("One supply (repeatable)."),
                                          QStringLiteral("supply"));
    const QCommandLineOption countOption(QStringLiteral("count"),
                                         QStringLiteral("N supplies at 127.0.0.2 upwards."),
                                         QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption firstSerialOption(QStringLiteral("first-serial"),
                                               QStringLiteral("Serial of the first of --count."),
                                               QStringLiteral("n"), QStringLiteral("0x1000"));
    const QCommandLineOption protocolOption(QStringLiteral("protocol"),
                                            QStringLiteral("Protocol version for --count."),
                                            QStringLiteral("n"), QStringLiteral("2"));
    const QCommandLineOption portsOption(QStringLiteral("ports"),
                                         QStringLiteral("PORTS for --count."),
                                         QStringLiteral("ports"), QStringLiteral("1:1:4+2:3:170"));
    const QCommandLineOption valueOption(QStringLiteral("value"),
                                         QStringLiteral("Answer value queries (repeatable)."),
                                         QStringLiteral("key=value"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"),
                                         QStringLiteral("Do not list the datagrams."));
    const QCommandLineOption quitOption(QStringLiteral("quit-after"),
                                        QStringLiteral("Quit after this many milliseconds."),
                                        QStringLiteral("ms"));
    parser.addOptions({portOption, supplyOption, countOption, firstSerialOption, protocolOption,
                       portsOption, valueOption, quietOption, quitOption});
    // Handles --help and unknown options itself by ending the process, so the code below sees only
    // options declared above.
    parser.process(app);

    QList<FakeSupply::SupplyProfile> supplies;
    QString error;
    for (const QString &description : parser.values(supplyOption)) {
        FakeSupply::SupplyProfile s;
        if (!parseSupply(description, &s, &error)) {
            std::fprintf(stderr, "fakesupply: %s\n", qPrintable(error));
            return 2;
        }
        supplies.append(s);
    }
    quint32 count = 0, serial = 0, protocol = 0, port = 0;
    if (!parseNumber(parser.value(countOption), &count) || count > 250
        || !parseNumber(parser.value(firstSerialOption), &serial)
        || !parseNumber(parser.value(protocolOption), &protocol)
        || !parseNumber(parser.value(portOption), &port) || port == 0 || port > 0xFFFF) {
        std::fprintf(stderr, "fakesupply: bad number\n");
        return 2;
    }
    for (quint32 i = 0; i < count; ++i) {
        FakeSupply::SupplyProfile s;
        s.address = 0x7F000002u + i;
        s.serial = serial + i;
        s.protocol = quint16(protocol);
        s.mac[5] = char(2 + i);
        s.id = QByteArray("Fake ") + QByteArray::number(i + 1);
        // Parsed anew for each supply because the fixture serials depend on its serial: on port 1
        // they start at 0x100010 for serial 0x1000 and at 0x100110 for 0x1001.
        if (!parsePorts(parser.value(portsOption), s.serial, &s.ports)) {
            std::fprintf(stderr, "fakesupply: bad ports\n");
            return 2;
        }
        supplies.append(s);
    }
    // A key given more than once keeps its last value.
    QMap<quint16, quint32> values;
    for (const QString &kv : parser.values(valueOption)) {
        const QStringList f = kv.split(QLatin1Char('='));
        quint32 key = 0, value = 0;
        if (f.size() != 2 || !parseNumber(f[0], &key) || key > 0xFFFF || !parseNumber(f[1], &value)) {
            std::fprintf(stderr, "fakesupply: bad value %s\n", qPrintable(kv));
            return 2;
        }
        values.insert(quint16(key), value);
    }

    // Declared after supplies and values, which the lambdas below capture by reference, so it is
    // destroyed before them.
    FakeSupply fake;
    if (!fake.start(quint16(port))) {
        std::fprintf(stderr, "fakesupply: cannot bind UDP port %u\n", port);
        return 1;
    }
    // Rebuilds the scripted replies from the current profiles. It runs once at startup and again
    // after an ID change; clearing first keeps replies made from the old profiles from lingering
    // beside the new ones.
    auto script = [&] {
        fake.clearReplies();
        for (const FakeSupply::SupplyProfile &s : std::as_const(supplies))
            fake.addSupply(s);
    };
    script();

    // Dynamic answers: value queries, EEPROM reads, and a new ID text.
    fake.setResponder([&](const FakeSupply::Datagram &d) {
        // Stays empty for the types not handled here, so those requests get only their scripted
        // replies.
        QList<QByteArray> replies;
        const QByteArray &b = d.data;
        // The key follows the 12-byte header, hence at least 14 bytes. A key not given with
        // --value gets no reply from here.
        if (d.type() == 0x0105 && b.size() >= 14) {
            const quint16 key = qFromLittleEndian<quint16>(b.constData() + 12);
            if (values.contains(key))
                replies.append(FakeSupplyReplies::valueReply(d.identity, key, values.value(key)));
        } else if (d.type() == 0x0203 && b.size() >= 18) {
            // The serial is at offset 12 and the EEPROM address at 16, hence the 18 bytes. The
            // serial is echoed back, and the data byte is predictable: address 0x0123 reads as
            // 0x23.
            const quint32 sn = qFromLittleEndian<quint32>(b.constData() + 12);
            const quint16 ee = qFromLittleEndian<quint16>(b.constData() + 16);
            replies.append(FakeSupplyReplies::eeReadReply(d.identity, sn, ee, quint8(ee)));
        } else if (d.type() == 0x0006 && b.size() >= 17) {
            // Stores the new text in the profile itself, so later discover replies carry it. The
            // text starts at offset 16 and ends at a NUL or at the end of the datagram, whichever
            // comes first; the bounded length keeps an unterminated text from being read past the
            // buffer.
            for (FakeSupply::SupplyProfile &s : supplies) {
                if (s.address == d.identity)
                    s.id = QByteArray(b.constData() + 16, int(qstrnlen(b.constData() + 16, b.size() - 16)));
            }
            // Waits for the next pass of the event loop, since this responder is called while the
            // fake is still answering a datagram and the script clears the replies it answers
            // from. Until then the old ID is still the scripted one.
            QTimer::singleShot(0, &fake, script);
        }
        return replies;
    });

    if (!parser.isSet(quietOption)) {
        // Prints one line for each datagram, with the type as four hex digits, such as 0x0105.
        // Qt::endl flushes, so the lines appear at once even when the output goes to a pipe or
        // file.
        QObject::connect(&fake, &FakeSupply::datagramReceived, [](const FakeSupply::Datagram &d) {
            out() << QStringLiteral("recv type=0x%1 len=%2 from %3:%4 to %5 supply %6")
                         .arg(d.type(), 4, 16, QLatin1Char('0'))
                         .arg(d.data.size())
                         .arg(d.source.toString())
                         .arg(d.sourcePort)
                         .arg(d.destination.toString(), dotted(d.identity))
                  << Qt::endl;
        });
    }
    // The time counts from here, but the quit takes effect only once the event loop below is
    // running.
    if (parser.isSet(quitOption))
        QTimer::singleShot(parser.value(quitOption).toInt(), &app, &QCoreApplication::quit);

    // Printed after the port is bound, so a script can wait for this line before it starts the
    // program under test. It appears even with --quiet.
    out() << "ready port=" << port << " supplies=" << supplies.size() << Qt::endl;
    return app.exec();
}

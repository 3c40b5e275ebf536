// The command connection's framing, against a raw TCP peer: both
// encodings, split and joined frames, bad headers, oversized frames, error
// texts and the masking of secrets in them.
#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

#include "ConnectionSocket.h"
#include "FakeManager.h"
#include "MessageConstructor.h"
#include "TestSupport.h"

namespace {

// Default body for tests in which the content doesn't matter. The element text that init() records
// for it is "14".
const QString Doc = QStringLiteral("<Envelope><Header><Command>14</Command></Header></Envelope>");

QByteArray utf16Frame(const QString &xml = Doc) { return FakeManager::frame(xml, true); }
QByteArray asciiFrame(const QString &xml = Doc) { return FakeManager::frame(xml, false); }

} // namespace

// Plays the remote side of a ConnectionSocket with a plain TCP socket, so that a test decides
// which bytes arrive and in which pieces. What the socket reports lands in m_errors and m_docs,
// and the tests compare these lists. Qt Test runs init() and cleanup() around every test function
// and, for functions with a _data slot, around every row, so no connection or list content is
// carried from one case to the next.
class TestFraming : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void deliversBothEncodings_data();
    void deliversBothEncodings();
    void skipsBytesBeforeHeader();
    void splitHeader();
    void frameSplitAcrossReads();
    void severalFramesInOneRead();
    void manyFramesInOneWrite();
    void badHeaders_data();
    void badHeaders();
    void unparsableBody();
    void hostileBodies_data();
    void hostileBodies();
    void secretsMaskedInErrors_data();
    void secretsMaskedInErrors();
    void secretsMaskedOutOfStep_data();
    void secretsMaskedOutOfStep();
    void secretLengthLineMasked();
    void oversizedFrameDiscarded();
    void junkEatenInBoundedPasses();
    void overlongHeaderLine();
    void sendFrames();
    void sendWithoutConnection();
    void remoteCloseIsSilent();
    void connectionRefusedText();

private:
    void write(const QByteArray &bytes);
    // Writes a good frame and waits for it: everything sent before it has
    // then been handled.
    void sync();

    QTcpServer m_server;
    std::unique_ptr<ConnectionSocket> m_socket;
    // Taken from m_server in init() and deleted by cleanup(); null between tests.
    QTcpSocket *m_peer = nullptr;
    QStringList m_errors;
    // Holds the text of the root element of each delivered document, in order of arrival, not the
    // XML itself. The documents of sync() are removed again.
    QStringList m_docs;
};

void TestFraming::init()
{
    m_errors.clear();
    m_docs.clear();
    // No port is given, so the system picks a free one; serverPort() hands it to the client below.
    QVERIFY(m_server.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
    m_socket = std::make_unique<ConnectionSocket>(nullptr, "command socket");
    // Both signals are connected before connectToHost(), so reports made while connecting are
    // recorded too.
    connect(m_socket.get(), &ConnectionSocket::errorMessage, this, [this](const QString &m) { m_errors << m; });
    // The slot takes the document by non-const reference, which a queued connection could not
    // carry; the direct connection runs it inside the emit, while the reference is still valid.
    connect(m_socket.get(), &ConnectionSocket::readDocument, this,
            [this](QDomDocument &doc) { m_docs << doc.documentElement().text(); }, Qt::DirectConnection);
    m_socket->connectToHost(QStringLiteral("127.0.0.2"), m_server.serverPort());
    QVERIFY(m_server.waitForNewConnection(3000));
    m_peer = m_server.nextPendingConnection();
    // The server can accept before the client side has noticed. Polling runs the event loop until
    // the socket sees itself as connected, so the tests start with both ends ready.
    QTRY_COMPARE(m_socket->state(), QAbstractSocket::ConnectedState);
}

void TestFraming::cleanup()
{
    // The socket goes before its peer, so it is no longer there to see the connection drop and add
    // reports.
    m_socket.reset();
    delete m_peer;
    m_peer = nullptr;
    m_server.close();
}

void TestFraming::write(const QByteArray &bytes)
{
    // The reader runs in this thread: let the event loop drain the peer.
    QCOMPARE(m_peer->write(bytes), qint64(bytes.size()));
    // An empty send buffer means that the system has taken the bytes, not that the reader has
    // handled them. For that, follow up with sync() or a polled check.
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->bytesToWrite(), qint64(0), 10000);
}

void TestFraming::sync()
{
    // The count is taken before sending and must grow by exactly one. If an earlier frame yields a
    // document late, either the count or the comparison with "sync" fails, so a body that should
    // have been refused cannot slip through. Removing the entry lets callers compare m_docs with
    // their own documents only. The frame is UTF-16LE, which also leaves the socket in Unicode
    // mode.
    const int before = int(m_docs.size());
    write(utf16Frame(QStringLiteral("<s>sync</s>")));
    QTRY_COMPARE(m_docs.size(), before + 1);
    QCOMPARE(m_docs.last(), QStringLiteral("sync"));
    m_docs.removeLast();
}

void TestFraming::deliversBothEncodings_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("unicode");
    QTest::newRow("UTF-16LE") << utf16Frame() << true;
    QTest::newRow("8-bit") << asciiFrame() << false;
    QTest::newRow("8-bit Latin-1") << asciiFrame(QStringLiteral("<a>B\u00fchne</a>")) << false;
    QTest::newRow("UTF-16LE beyond Latin-1") << utf16Frame(QStringLiteral("<a>\u20ac</a>")) << true;
    // The explicit size is needed because the literal contains zero bytes, at which a plain
    // conversion would stop: 22 bytes of header and 10 of body make 32. The body is "<a/>" and a
    // space, five characters of two bytes.
    QTest::newRow("length 10") << QByteArray("Content-Length: 10\r\n\r\n<\0a\0/\0>\0 \0", 32) << true;
}

void TestFraming::deliversBothEncodings()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, unicode);
    // Starts from the opposite setting, so the last check passes only if receiving the frame has
    // switched the mode.
    m_socket->setUsingUnicode(!unicode);
    write(frame);
    QTRY_COMPARE(m_docs.size(), 1);
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_socket->usingUnicode(), unicode);
}

void TestFraming::skipsBytesBeforeHeader()
{
    // Three stray bytes give three reports. The 0xff must appear as 255, so the byte has to be
    // reported unsigned and not as -1.
    write(QByteArray("x\xff\n", 3) + utf16Frame());
    QTRY_COMPARE(m_docs.size(), 1);
    QCOMPARE(m_errors, (QStringList{QStringLiteral("Ate char: 120"), QStringLiteral("Ate char: 255"),
                                    QStringLiteral("Ate char: 10")}));
}

void TestFraming::splitHeader()
{
    const QByteArray frame = utf16Frame();
    write(frame.left(4));
    // Waiting for this report proves that the reader has looked at the four bytes "Cont" by
    // themselves. They must stay buffered, since the rest alone would not be a valid header, and
    // the completed frame must add no second report.
    QTRY_COMPARE(m_errors, QStringList{QStringLiteral("No \\r\\n delimited length line found (4 bytes available)")});
    QVERIFY(m_docs.isEmpty());
    write(frame.mid(4));
    QTRY_COMPARE(m_docs.size(), 1);
    QCOMPARE(m_errors.size(), 1);
}

void TestFraming::frameSplitAcrossReads()
{
    const QByteArray frame = asciiFrame();
    // Doc has 59 characters, so its length takes two digits and the header is 16 + 2 + 4 = 22
    // bytes. The cuts therefore fall right behind the header, inside the body and before the last
    // byte.
    for (int cut : {22, 40, int(frame.size()) - 1}) {
        m_docs.clear();
        write(frame.left(cut));
        // That nothing arrives cannot be polled for, so the reader gets a short time in which it
        // could wrongly deliver the partial frame.
        QTest::qWait(30);
        QVERIFY(m_docs.isEmpty());
        write(frame.mid(cut));
        QTRY_COMPARE(m_docs.size(), 1);
    }
    QCOMPARE(m_errors, QStringList());
}

void TestFraming::severalFramesInOneRead()
{
    write(utf16Frame(QStringLiteral("<a>1</a>")) + asciiFrame(QStringLiteral("<a>2</a>"))
          + utf16Frame(QStringLiteral("<a>3</a>")));
    QTRY_COMPARE(m_docs.size(), 3);
    QCOMPARE(m_docs, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(m_errors, QStringList());
    // The mode follows the latest frame, and the third one is UTF-16LE again.
    QVERIFY(m_socket->usingUnicode());
}

// Far more than one read's worth: the buffer is refilled and moved under
// frames that straddle the reads.
void TestFraming::manyFramesInOneWrite()
{
    QByteArray all;
    const QString pad(200, QLatin1Char('p'));
    for (int n = 0; n < 3000; ++n) {
        const QString xml = QStringLiteral("<a p=\"%1\">%2</a>").arg(pad).arg(n);
        // Even numbers go out as UTF-16LE, odd ones as 8-bit. With a little over 200 characters
        // per document this adds up to about 1 MB, and the two kinds differ in size, so read
        // boundaries fall at varying places within frames.
        all += n % 2 ? asciiFrame(xml) : utf16Frame(xml);
    }
    write(all);
    QTRY_COMPARE(m_docs.size(), 3000);
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_docs.first(), QStringLiteral("0"));
    QCOMPARE(m_docs.last(), QStringLiteral("2999"));
}

void TestFraming::badHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("errors");
    // When the length line is refused, the blank line behind it is still in the stream and is
    // eaten as two stray bytes, 13 and 10. The bar only separates the expected texts and is split
    // away below.
    const QString eatBlank = QStringLiteral("Ate char: 13|Ate char: 10");
    QTest::newRow("length 0") << QByteArray("Content-Length: 0\r\n\r\n")
                              << (QStringLiteral("Invalid length: 0|") + eatBlank).split(QLatin1Char('|'));
    QTest::newRow("negative") << QByteArray("Content-Length: -5\r\n\r\n")
                              << (QStringLiteral("Invalid length: -5|") + eatBlank).split(QLatin1Char('|'));
    QTest::newRow("no number") << QByteArray("Content-Length: abc\r\n\r\n")
                               << (QStringLiteral("Invalid length value:  abc\r\n|") + eatBlank).split(QLatin1Char('|'));
    // This is 2^32 + 10. Cut to 32 bits it would pass as a length of 10, so it has to be refused
    // as a value and not wrapped.
    QTest::newRow("beyond 32 bits") << QByteArray("Content-Length: 4294967306\r\n\r\n")
                                    << (QStringLiteral("Invalid length value:  4294967306\r\n|") + eatBlank)
                                           .split(QLatin1Char('|'));
    QTest::newRow("no number before a second colon")
        << QByteArray("Content-Length: x:1\r\n\r\n")
        << (QStringLiteral("Invalid length value:  x|") + eatBlank).split(QLatin1Char('|'));
    QTest::newRow("other header") << QByteArray("Content-Type: xml\r\n")
                                  << QStringList{QStringLiteral("Malformed Content-Length line: Content-Type: xml\r\n")};
    // Without the blank line the announced three bytes are not taken as a body; all five letters
    // are eaten singly, up to the C of the next frame's header.
    QTest::newRow("no blank line") << QByteArray("Content-Length: 3\r\nabcde")
                                   << QStringList{QStringLiteral("No blank line after Content-Length"),
                                                  QStringLiteral("Ate char: 97"), QStringLiteral("Ate char: 98"),
                                                  QStringLiteral("Ate char: 99"), QStringLiteral("Ate char: 100"),
                                                  QStringLiteral("Ate char: 101")};
    // The value ends at the second colon, so the length is 2 and "<>" is the body. Read as one
    // UTF-16LE unit, its bytes 3C 3E become U+3E3C, the character expected in the first text.
    QTest::newRow("length before a second colon")
        << QByteArray("Content-Length: 2:99\r\n\r\n<>") << QStringList{QStringLiteral("XML: \u3e3c"),
                                                                      QStringLiteral("Error parsing XML: ")};
}

// After each bad header the stream stays in step: the next frame arrives.
void TestFraming::badHeaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, errors);
    write(bytes);
    // Waits for at least the expected number; the exact comparison after sync() then catches
    // surplus reports. The texts are compared as prefixes, so a row may leave out a variable
    // ending.
    QTRY_VERIFY(m_errors.size() >= errors.size());
    sync();
    QCOMPARE(m_docs, QStringList());
    QCOMPARE(m_errors.size(), errors.size());
    for (int n = 0; n < errors.size(); ++n)
        QVERIFY2(m_errors.at(n).startsWith(errors.at(n)), qPrintable(m_errors.at(n)));
}

void TestFraming::unparsableBody()
{
    write(asciiFrame(QStringLiteral("<a><b></a>")));
    sync();
    // A body that fails to parse gives two reports: the text as received, then the parser's reason
    // with its position.
    QCOMPARE(m_errors.size(), 2);
    QVERIFY(m_errors.at(0).startsWith(QStringLiteral("XML: ")));
    QVERIFY2(m_errors.at(1).startsWith(QStringLiteral("Error parsing XML: ")), qPrintable(m_errors.at(1)));
    QVERIFY(m_errors.at(1).contains(QStringLiteral(" at line 1, column ")));
}

void TestFraming::hostileBodies_data()
{
    QTest::addColumn<QByteArray>("frame");
    // Compared as a prefix, so an empty reason accepts any parser text.
    QTest::addColumn<QString>("reason");  // of the 8-bit attempt
    const QString deep = QStringLiteral("<a>").repeated(100000) + QStringLiteral("</a>").repeated(100000);
    QTest::newRow("deep nesting, 8-bit") << asciiFrame(deep) << "Elements nested too deeply";
    // The second text names the 8-bit attempt's fault, which for UTF-16LE is its zero bytes.
    QTest::newRow("deep nesting, UTF-16LE") << utf16Frame(deep) << "";
    // The names b0, b1 and so on all differ, so the element is not refused for a repeated
    // attribute instead.
    QString attributes = QStringLiteral("<a");
    for (int n = 0; n < 100000; ++n)
        attributes += QStringLiteral(" b%1=''").arg(n);
    QTest::newRow("many attributes") << asciiFrame(attributes + QStringLiteral("/>")) << "Too many attributes";
    // Expanded, this would be 100000 references of 4000 characters each, 400 million characters
    // from a body of about 300 KB.
    QTest::newRow("entity expansion")
        << asciiFrame(QStringLiteral("<!DOCTYPE d [<!ENTITY e \"%1\">]><a>%2</a>")
                          .arg(QString(4000, QLatin1Char('x')), QStringLiteral("&e;").repeated(100000)))
        << "Internal DTD subsets are not accepted";
    // Well-formed, but 16 MiB of empty elements: four million nodes.
    const QString tiny = QStringLiteral("<a/>").repeated(4 * 1024 * 1024 - 64);
    // The elements take 256 bytes less than 16 MiB, which leaves room for the enclosing tags.
    QTest::newRow("16 MiB of empty elements, 8-bit")
        << asciiFrame(QStringLiteral("<r>%1</r>").arg(tiny)) << "Too many nodes";
    // Each element is four characters long, so cutting at a multiple of four, here and in the row
    // below, leaves whole elements.
    QTest::newRow("16 MiB of empty elements with a header, 8-bit")
        << asciiFrame(QStringLiteral("<Envelope><Header><Command>6</Command></Header>%1</Envelope>").arg(tiny.left(4000000 * 4)))
        << "Too many nodes";
    // As UTF-16LE the body's zero bytes make the 8-bit attempt fail at once.
    QTest::newRow("list reply of 2 million empty elements, UTF-16LE")
        << utf16Frame(QStringLiteral("<Envelope><Header><SenderID>0</SenderID><TargetID>7</TargetID>"
                                     "<RequestID>1</RequestID><Command>53</Command></Header><Body>%1</Body>"
                                     "</Envelope>")
                          .arg(tiny.left(2000000 * 4)))
        << "";
}

// Bodies that would take the reader unbounded time, memory or stack are
// refused in both encodings, and reading goes on with the next frame.
void TestFraming::hostileBodies()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, reason);
    write(frame);
    sync();
    QCOMPARE(m_docs, QStringList());
    QCOMPARE(m_errors.size(), 2);
    QVERIFY(m_errors.at(0).startsWith(QStringLiteral("XML: ")));
    QVERIFY2(m_errors.at(1).startsWith(QStringLiteral("Error parsing XML: ") + reason), qPrintable(m_errors.at(1)));
}

void TestFraming::secretsMaskedInErrors_data()
{
    QTest::addColumn<bool>("unicode");
    QTest::newRow("8-bit") << false;
    QTest::newRow("UTF-16LE") << true;
}

void TestFraming::secretsMaskedInErrors()
{
    QFETCH(bool, unicode);
    // The unclosed x element makes parsing fail, which is what brings the body into the error
    // texts.
    write(FakeManager::frame(QStringLiteral("<Body><FtpUser>u</FtpUser><FtpPassword>secret</FtpPassword><x></Body>"),
                             unicode));
    sync();
    QCOMPARE(m_errors.size(), 2);
    for (const QString &e : std::as_const(m_errors)) {
        // An 8-bit body shown as UTF-16 packs two letters into one character, where a plain text
        // search would miss the password. Writing the text back as little-endian bytes makes it
        // searchable at odd and even offsets alike; the pattern with zero bytes covers a UTF-16LE
        // body.
        QByteArray utf16(e.size() * 2, Qt::Uninitialized);
        qToLittleEndian<quint16>(e.constData(), e.size(), utf16.data());
        QVERIFY2(!e.contains(QStringLiteral("secre")) && !utf16.contains("secre")
                     && !utf16.contains(QByteArray("s\0e\0c\0r\0e", 9)),
                 qPrintable(e));
    }
}

void TestFraming::secretsMaskedOutOfStep_data()
{
    QTest::addColumn<bool>("unicode");
    QTest::newRow("8-bit") << false;
    QTest::newRow("UTF-16LE") << true;
}

// A frame without its blank line puts the stream out of step: its body is
// then eaten byte by byte, and a password in it must not show in the texts.
void TestFraming::secretsMaskedOutOfStep()
{
    QFETCH(bool, unicode);
    const QByteArray frame =
        FakeManager::frame(QStringLiteral("<x><FtpPassword>seCret</FtpPassword><FtpPath>/p</FtpPath></x>"), unicode);
    // Works on a copy, because replace() changes the array in place and frame is const.
    write(QByteArray(frame).replace("\r\n\r\n", "\r\n") + "zz");
    QTRY_VERIFY(m_errors.size() > 10);
    write("\n");  // ends the line that starts at the password's C
    sync();
    QByteArray reported;
    for (const QString &e : std::as_const(m_errors)) {
        // Turns the reports back into the bytes they reveal: the number behind the ten characters
        // of "Ate char: " becomes one byte, other texts are added whole. A password spread over
        // many single-byte reports is thus found as well.
        if (e.startsWith(QStringLiteral("Ate char: ")))
            reported.append(char(e.mid(10).toInt()));
        else
            reported.append(e.toLatin1());
    }
    // With the zero bytes gone, the same searches serve both encodings. They look for "se" and
    // "ret" separately because the C starts a header line and so splits the password between two
    // kinds of report.
    reported.replace('\0', "");
    QVERIFY2(!reported.contains("se") && !reported.contains("ret"), reported.constData());
    QVERIFY2(reported.contains("/p"), reported.constData());  // what follows is reported as before
}

// A password that itself looks like a length header, met out of step.
void TestFraming::secretLengthLineMasked()
{
    write("zz<FtpPassword>Content-Length:topsecret\r\n");
    sync();
    QVERIFY(!m_errors.isEmpty());
    // sync() adds no errors, so the last one belongs to the line that starts inside the password.
    QVERIFY2(m_errors.last().startsWith(QStringLiteral("Invalid length value: ")), qPrintable(m_errors.last()));
    for (const QString &e : std::as_const(m_errors))
        QVERIFY2(!e.contains(QStringLiteral("secret")), qPrintable(e));
}

// A length that is no int, then bytes without end: each byte is reported
// as eaten, in order, but a bounded amount per pass of the event loop, so
// that timers and other sockets are served in between; a frame behind the
// junk is still read.
void TestFraming::junkEatenInBoundedPasses()
{
    constexpr int Junk = 256 * 1024;
    int passesSeen = 0;
    int reportsAtFirstPass = -1;
    QTimer ticker;
    // A zero interval fires on each pass of the event loop, so the ticks count passes.
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        // The first error is the refused length; more than one means that eating has begun. If all
        // the junk went in a single pass, the first tick to get here would already see Junk + 1 =
        // 262145 errors.
        if (m_errors.size() > 1 && passesSeen++ == 0)
            reportsAtFirstPass = int(m_errors.size());
    });
    ticker.start();
    // Written to the peer directly, since write() would wait for the buffer to drain; here sync()
    // sends its frame right behind the junk. The header line is 16 + 10 + 2 = 28 bytes.
    QCOMPARE(m_peer->write("Content-Length: 4294967296\r\n" + QByteArray(Junk, 'x')), qint64(Junk + 28));
    sync();
    ticker.stop();
    QCOMPARE(m_errors.size(), Junk + 1);
    QCOMPARE(m_errors.first(), QStringLiteral("Invalid length value:  4294967296\r\n"));
    QCOMPARE(m_errors.last(), QStringLiteral("Ate char: 120"));
    QCOMPARE(m_errors.count(QStringLiteral("Ate char: 120")), Junk);
    // The loop ran while the junk was being eaten, not only after it.
    QVERIFY2(passesSeen > 1 && reportsAtFirstPass < Junk, qPrintable(QString::number(reportsAtFirstPass)));
}

void TestFraming::oversizedFrameDiscarded()
{
    // One byte over the limit; the body would otherwise be read as frames.
    const int length = ConnectionSocket::MaxBodyLength + 1;
    QByteArray body(length, 'C');
    // The body opens with a complete frame of the same size as the bytes it replaces, so the
    // length stays right. A reader that went on parsing after refusing the length would deliver
    // that document and fail the check on m_docs.
    body.replace(0, int(utf16Frame().size()), utf16Frame());
    write("Content-Length: " + QByteArray::number(length) + "\r\n\r\n");
    // Sends 1 MiB at a time and lets each piece drain before the next; mid() shortens the last
    // one. The frame of sync() arrives only if exactly the announced number of bytes is skipped.
    for (qsizetype at = 0; at < body.size(); at += 1 << 20)
        write(body.mid(at, 1 << 20));
    sync();
    QCOMPARE(m_docs, QStringList());
    QCOMPARE(m_errors, QStringList{QStringLiteral("Invalid length: %1").arg(length)});
    QVERIFY(m_socket->bytesAvailable() == 0);
}

void TestFraming::overlongHeaderLine()
{
    // No line end follows, so the reader has to give up at the limit. The C and the y's are 101
    // bytes more than MaxHeaderLineLength: the limit's worth is reported as one malformed line,
    // the remaining 101 one by one.
    write("C" + QByteArray(ConnectionSocket::MaxHeaderLineLength + 100, 'y'));
    sync();
    QVERIFY(!m_errors.isEmpty());
    QVERIFY(m_errors.first().startsWith(QStringLiteral("Malformed Content-Length line: Cyyy")));
    QCOMPARE(m_errors.first().size(),
             QStringLiteral("Malformed Content-Length line: ").size() + ConnectionSocket::MaxHeaderLineLength);
    QCOMPARE(m_errors.size(), 1 + 101);  // the rest is eaten byte by byte
}

void TestFraming::sendFrames()
{
    QDomDocument doc = Message::createGetVersion(3165301692UL, 0, 1);
    const QString text = doc.toString();
    QVERIFY(m_socket->sendUnicodeMessage(doc));
    // The document has 183 characters. UTF-16LE takes 2 * 183 = 366 bytes without a terminator,
    // while the 8-bit form below ends in a zero byte that counts towards its length: 183 + 1 =
    // 184.
    QByteArray expected = "Content-Length: 366\r\n\r\n";
    for (QChar c : text)
        expected.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QVERIFY(m_socket->sendAsciiMessage(doc));
    expected += "Content-Length: 184\r\n\r\n" + text.toLatin1() + '\0';
    // sendMessage() picks the encoding by this setting, so the third frame must equal the second.
    m_socket->setUsingUnicode(false);
    QVERIFY(m_socket->sendMessage(doc));
    expected += "Content-Length: 184\r\n\r\n" + text.toLatin1() + '\0';
    QByteArray got;
    // The macro evaluates its condition repeatedly, and each time appends what has arrived since.
    // Using >= lets surplus bytes through to the exact comparison that follows.
    QTRY_VERIFY((got += m_peer->readAll()).size() >= expected.size());
    QCOMPARE(got, expected);
}

void TestFraming::sendWithoutConnection()
{
    ConnectionSocket idle;
    QDomDocument doc = Message::createHold(7);
    QVERIFY(!idle.sendMessage(doc));
    // A socket that has not received anything starts in Unicode mode.
    QCOMPARE(idle.usingUnicode(), true);
}

void TestFraming::remoteCloseIsSilent()
{
    // The spy has to exist before the peer disconnects, or the signal could be missed.
    QSignalSpy closed(m_socket.get(), &ConnectionSocket::connectionClosed);
    m_peer->disconnectFromHost();
    QVERIFY(closed.wait(3000));
    QCOMPARE(m_errors, QStringList());
}

void TestFraming::connectionRefusedText()
{
    ConnectionSocket refused;
    QStringList errors;
    connect(&refused, &ConnectionSocket::errorMessage, this, [&](const QString &m) { errors << m; });
    refused.connectToHost(QStringLiteral("127.0.0.2"), 1);
    // Compares the whole list, so a refused connection must be reported exactly once.
    QTRY_COMPARE(errors, QStringList{QStringLiteral("Connection Error: Connection Refused")});
    QDomDocument doc = Message::createHold(7);
    // Sending after the failed attempt returns false and also adds an error text of its own.
    QVERIFY(!refused.sendMessage(doc));
    QCOMPARE(errors.last(), QStringLiteral("Error writing block"));
}

// Runs with a QCoreApplication, which supplies the event loop the sockets need without requiring a
// display. The moc include below is necessary because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestFraming)
#include "tst_framing.moc"

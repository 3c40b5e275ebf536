#include "ConnectionSocket.h"

#include <QScopeGuard>
#include <QtEndian>

#include <cstring>

#include "MessageConstructor.h"
#include "MessageReader_p.h"

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
// Reading yields to the event loop after about this many bytes (frames, or
// bytes eaten out of step with one report each) and goes on in the next
// pass, so that a peer streaming junk cannot hold the loop.
constexpr qsizetype MaxBytesPerPass = 32 * 1024;
const QByteArray LengthHeader("Content-Length:");

// Overwrites the text of every FtpPassword element, in either encoding, so
// that a report quoting the body cannot leak it.
QByteArray maskBody(QByteArray body)
{
    const auto maskRange = [&body](const QByteArray &open, const QByteArray &close, int step) {
        qsizetype from = 0;
        while ((from = body.indexOf(open, from)) >= 0) {
            qsizetype start = body.indexOf(step == 1 ? QByteArray(">") : QByteArray(">\0", 2), from);
            if (start < 0)
                break;
            start += step;
            qsizetype end = body.indexOf(close, start);
            if (end < 0)
                end = body.size();
            for (qsizetype n = start; n + step - 1 < end; n += step) {
                body[n] = '*';
                if (step == 2)
                    body[n + 1] = '\0';
            }
            from = end;
        }
    };
    maskRange(QByteArray("<FtpPassword"), QByteArray("</FtpPassword"), 1);
    const auto utf16 = [](const char *s) {
        QByteArray out;
        for (; *s; ++s)
            out.append(*s).append('\0');
        return out;
    };
    maskRange(utf16("<FtpPassword"), utf16("</FtpPassword"), 2);
    return body;
}

// A UTF-16LE document starts, after blanks (and byte order marks), with '<'.
// Anything else, such as an 8-bit body read as UTF-16LE, is none, and is not
// handed to the reader, which takes long to refuse megabytes of it.
bool mayBeUtf16Document(const QByteArray &body)
{
    for (qsizetype n = 0; n + 1 < body.size(); n += 2) {
        const char16_t c = qFromLittleEndian<quint16>(body.constData() + n);
        if (c == u'<')
            return true;
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != 0xFEFF)
            return false;
    }
    return false;
}

QString decodeUtf16(const QByteArray &body)
{
    QString text(body.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(body.constData(), text.size(), text.data());
    return text;
}

} // namespace

ConnectionSocket::ConnectionSocket(QObject *parent, const char *name) : QTcpSocket(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Qt's own buffer stays small; frames are gathered in m_in.
    setReadBufferSize(4 * ChunkSize);
    connect(this, &QIODevice::readyRead, this, &ConnectionSocket::handleReadyRead);
    connect(this, &QAbstractSocket::errorOccurred, this, &ConnectionSocket::handleError);
    connect(this, &QAbstractSocket::disconnected, this, &ConnectionSocket::connectionClosed);
    // The system's buffer stays small too: what has arrived is taken within
    // a few passes, so a frame behind a stream of junk is not kept waiting
    // behind megabytes of it (the peer holds what it could not send yet).
    connect(this, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::ConnectedState)
            setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(2 * ChunkSize));
    });
}

ConnectionSocket::~ConnectionSocket()
{
    // The base destructor still closes the socket and would report it.
    disconnect(this, nullptr, this, nullptr);
}

bool ConnectionSocket::sendMessage(QDomDocument &doc)
{
    return m_usingUnicode ? sendUnicodeMessage(doc) : sendAsciiMessage(doc);
}

bool ConnectionSocket::sendUnicodeMessage(QDomDocument &doc)
{
    const QString text = doc.toString();
    QByteArray body(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.constData(), text.size(), body.data());
    return writeFrame(body);
}

bool ConnectionSocket::sendAsciiMessage(QDomDocument &doc)
{
    QByteArray body = doc.toString().toLatin1();
    body.append('\0');
    return writeFrame(body);
}

bool ConnectionSocket::writeFrame(const QByteArray &body)
{
    QByteArray frame = "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    frame += body;
    if (!isWritable() || write(frame) != frame.size()) {
        emit errorMessage(tr("Error writing block"));
        return false;
    }
    flush();
    return true;
}

bool ConnectionSocket::pull()
{
    const qint64 n = qMin<qint64>(bytesAvailable(), ChunkSize);
    if (n <= 0)
        return false;
    if (m_pos == m_in.size()) {
        m_in.clear();
        m_pos = 0;
    } else if (m_pos > ChunkSize && m_pos > m_in.size() / 2) {
        m_in.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype old = m_in.size();
    m_in.resize(old + n);
    const qint64 got = read(m_in.data() + old, n);
    m_in.resize(old + qMax<qint64>(got, 0));
    return got > 0;
}

// Drops what is left of an oversized frame as it arrives, storing none of it.
bool ConnectionSocket::discardPending()
{
    while (m_skipLine) {
        const qsizetype lf = m_in.indexOf('\n', m_pos);
        if (lf >= 0) {
            m_pos = lf + 1;
            m_skipLine = false;
        } else {
            m_pos = m_in.size();
            if (!pull())
                return false;
        }
    }
    while (m_discard > 0) {
        const qint64 take = qMin<qint64>(m_discard, available());
        m_pos += take;
        m_discard -= take;
        if (m_discard == 0)
            break;
        const qint64 skipped = skip(qMin<qint64>(m_discard, bytesAvailable()));
        if (skipped <= 0)
            return false;
        m_discard -= skipped;
    }
    return true;
}

void ConnectionSocket::continueLater()
{
    if (m_continuePending)
        return;
    m_continuePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_continuePending = false;
            handleReadyRead();
        },
        Qt::QueuedConnection);
}

const QString &ConnectionSocket::ateCharText(uchar byte)
{
    // One report per byte eaten: each byte value's text is made once per
    // connection.
    if (m_ateCharTexts.isEmpty())
        m_ateCharTexts.resize(256);
    QString &text = m_ateCharTexts[byte];
    if (text.isNull())
        text = tr("Ate char: %1").arg(byte);
    return text;
}

void ConnectionSocket::handleReadyRead()
{
    if (m_reading)
        return;
    m_reading = true;
    const auto done = qScopeGuard([this] { m_reading = false; });
    qsizetype budget = MaxBytesPerPass;

    for (;;) {
        // A slot may close the connection while a document is delivered.
        if (!isOpen())
            return;
        if ((m_skipLine || m_discard > 0) && !discardPending())
            return;
        if (budget <= 0) {
            continueLater();
            return;
        }
        if (available() == 0 && !pull())
            return;

        // Skip to the C of the next header.
        for (;;) {
            const char *bytes = m_in.constData();
            while (m_pos < m_in.size() && bytes[m_pos] != 'C') {
                if (budget-- <= 0) {
                    continueLater();
                    return;
                }
                emit errorMessage(ateCharText(uchar(m_reportFilter.pass(bytes[m_pos]))));
                ++m_pos;
            }
            if (m_pos < m_in.size())
                break;
            if (!pull())
                return;
        }

        qsizetype lf = m_in.indexOf('\n', m_pos);
        while (lf < 0 && available() <= MaxHeaderLineLength && pull())
            lf = m_in.indexOf('\n', m_pos);
        if (lf < 0 || lf - m_pos + 1 > MaxHeaderLineLength) {
            if (available() <= MaxHeaderLineLength && lf < 0) {
                emit errorMessage(tr("No \\r\\n delimited length line found (%1 bytes available)")
                                      .arg(available() + bytesAvailable()));
                return;
            }
            // No header is that long: report its start and go on behind it.
            emit errorMessage(
                tr("Malformed Content-Length line: %1")
                    .arg(QString::fromLatin1(m_reportFilter.pass(m_in.mid(m_pos, MaxHeaderLineLength)))));
            m_pos += MaxHeaderLineLength;
            budget -= MaxHeaderLineLength;
            continue;
        }

        // Offsets from m_pos only: pull() may move the buffer's contents.
        const qsizetype headerLength = lf + 1 - m_pos;
        budget -= headerLength;
        const QByteArray line = m_in.mid(m_pos, headerLength);
        if (!line.startsWith(LengthHeader)) {
            emit errorMessage(
                tr("Malformed Content-Length line: %1").arg(QString::fromLatin1(m_reportFilter.pass(line))));
            m_pos += headerLength;
            continue;
        }
        const QString lengthText = QString::fromLatin1(line).section(QLatin1Char(':'), 1, 1);
        bool ok = false;
        const int length = lengthText.trimmed().toInt(&ok, 10);
        if (!ok) {
            // Out of step, the line may lie inside a password.
            const QString shown = QString::fromLatin1(m_reportFilter.pass(line)).section(QLatin1Char(':'), 1, 1);
            emit errorMessage(tr("Invalid length value: %1").arg(shown));
            m_pos += headerLength;
            continue;
        }
        if (length < 1 || length > MaxBodyLength) {
            emit errorMessage(tr("Invalid length: %1").arg(length));
            m_pos += headerLength;
            if (length > MaxBodyLength) {
                m_skipLine = true;
                m_discard = length;
            }
            continue;
        }

        // Wait for the whole frame; the header stays for the next call.
        const qsizetype needed = headerLength + qsizetype(length) + 2;
        while (available() < needed && pull()) {
        }
        if (available() < needed)
            return;

        m_pos += headerLength;
        const qsizetype blankEnd = m_in.indexOf('\n', m_pos);
        if (blankEnd < 0) {
            emit errorMessage(tr("No blank line after Content-Length"));
            continue;
        }
        m_pos = blankEnd + 1;
        while (available() < length && pull()) {
        }
        const qsizetype got = qMin<qsizetype>(available(), length);
        QByteArray body = m_in.mid(m_pos, got);
        m_pos += got;
        budget -= got;
        if (got < length) {
            emit errorMessage(tr("Expected %1 bytes of xml, read %2").arg(length).arg(got));
            continue;
        }
        deliver(std::move(body));
    }
}

void ConnectionSocket::deliver(QByteArray body)
{
    m_reportFilter.reset();
    QDomDocument doc;
    if (mayBeUtf16Document(body)) {
        // Freed before the second attempt: a body may be 16 MiB.
        const QString unicodeText = decodeUtf16(body);
        if (Message::parseDocument(unicodeText, doc)) {
            m_usingUnicode = true;
            emit readDocument(doc);
            return;
        }
    }
    QString msg;
    int line = 0;
    int column = 0;
    if (MessageReader::parseLatin1Document(QByteArrayView(body.constData(), qstrnlen(body.constData(), body.size())),
                                           doc, &msg, &line, &column)) {
        m_usingUnicode = false;
        emit readDocument(doc);
        return;
    }
    // One copy of the body at a time while its report is made.
    QString quoted = decodeUtf16(maskBody(std::move(body)));
    quoted = Message::maskSecrets(quoted);
    const QString report = tr("XML: %1").arg(quoted);
    quoted.clear();
    emit errorMessage(report);
    emit errorMessage(tr("Error parsing XML: %1 at line %2, column %3").arg(msg).arg(line).arg(column));
}

char ConnectionSocket::SecretFilter::pass(char byte)
{
    static constexpr char open[] = "<FtpPassword";
    constexpr int openSize = int(sizeof(open)) - 1;
    static_assert(openSize == int(sizeof(m_tail)), "the tail holds one open tag");
    if (byte == '\0')
        return byte;  // the high half of a UTF-16LE code unit
    if (m_secret) {
        if (byte != '<')
            return '*';
        m_secret = false;
    }
    if (m_openTag && byte == '>')
        m_secret = true;
    // The tail is a ring of the last bytes; it can only end in the open tag
    // when this byte is the tag's last.
    m_tail[m_tailNext] = byte;
    m_tailNext = (m_tailNext + 1) % openSize;
    if (m_tailSize < openSize)
        ++m_tailSize;
    bool tagEnds = byte == open[openSize - 1] && m_tailSize == openSize;
    for (int k = 0; tagEnds && k < openSize; ++k)
        tagEnds = m_tail[(m_tailNext + k) % openSize] == open[k];
    if (tagEnds)
        m_openTag = true;
    else if (byte == '<')
        m_openTag = false;
    return byte;
}

QByteArray ConnectionSocket::SecretFilter::pass(const QByteArray &bytes)
{
    QByteArray out(bytes);
    for (char &c : out)
        c = pass(c);
    return out;
}

void ConnectionSocket::handleError(QAbstractSocket::SocketError code)
{
    QString text;
    switch (code) {
    case QAbstractSocket::RemoteHostClosedError:
        return; // the close itself is reported by the client
    case QAbstractSocket::ConnectionRefusedError:
        text = tr("Connection Refused");
        break;
    case QAbstractSocket::HostNotFoundError:
        text = tr("Host Not Found");
        break;
    case QAbstractSocket::NetworkError:
        text = tr("Socket Read Error");
        break;
    default:
        text = tr("Unknown Error");
        break;
    }
    emit errorMessage(tr("Connection Error: %1").arg(text));
}

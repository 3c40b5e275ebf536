#ifndef CARTOLA_VELLXMLINPUT_H
#define CARTOLA_VELLXMLINPUT_H

#include <QByteArray>
#include <QString>

// A map file's bytes made fit for QXmlStreamReader without refusing what
// older readers accepted: bytes that are not UTF-8 read as U+FFFD, and
// characters XML 1.0 forbids (raw control characters) are dropped. A clean
// UTF-8 file is passed on untouched; anything else is decoded here (byte
// order mark, then encoding declaration, else UTF-8) and passed on as text.
class VellXmlInput
{
public:
    explicit VellXmlInput(const QByteArray &data);

    bool isText() const { return m_isText; }
    const QByteArray &bytes() const { return m_bytes; }
    const QString &text() const { return m_text; }

    // The decoded text without the characters XML 1.0 forbids.
    static QString cleanText(QString text);

private:
    QByteArray m_bytes;
    QString m_text;
    bool m_isText = false;
};

#endif

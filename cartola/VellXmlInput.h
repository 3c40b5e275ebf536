#ifndef CARTOLA_VELLXMLINPUT_H
#define CARTOLA_VELLXMLINPUT_H

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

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

// The same cleaning done as the XML reader pulls, so that a large map is
// never held whole: opening it makes a first pass over the source (which must
// be seekable; it is read from its start) to choose between passing the bytes
// on untouched and decoding them as text, then reading hands out UTF-8 a
// piece at a time. Reading it gives exactly the bytes VellXmlInput's result
// would give the reader. open() fails for the few inputs whose reading
// depends on more than the start of the file can settle (a declaration far
// longer than any real one, or one left at the start once the first is
// dropped); those go through VellXmlInput.
class VellXmlCleanDevice : public QIODevice
{
public:
    static constexpr qsizetype DefaultChunkSize = 64 * 1024;
    // Beyond this a declaration is not looked into.
    static constexpr qsizetype MaxDeclarationSize = 1024 * 1024;

    explicit VellXmlCleanDevice(QIODevice *source, qsizetype chunkSize = DefaultChunkSize);
    ~VellXmlCleanDevice() override;

    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

    // Whether the source is decoded and cleaned as text (else passed on).
    bool isText() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    struct State;
    bool choose();
    bool produce();

    QIODevice *m_source;
    qsizetype m_chunkSize;
    std::unique_ptr<State> d;
};

#endif

/*
 * Holds a map in memory and moves it between a file and the dictionaries. loadFromFile() checks
 * the file, then lets a VellMapParser insert records straight into this model. save() builds the
 * whole document through toXml(), where the records write themselves to one text sink, and puts it
 * on the stream. Loading adds to what is present, so an id drawn from getUniqueID() before a load
 * is not checked against the records that load brings in.
 */
#include "VellMapModel.h"

#include "VellMapParser.h"
#include "VellXmlWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTextStream>
#include <QTime>

#include <cstdlib>

using namespace VellXml;

VellRegion::VellRegion() : name(QStringLiteral("New Region")), color(255, 0, 0) {}

VellRegion::~VellRegion() = default;

bool VellRegion::save(QDomDocument &doc, QDomElement &parent) const
{
    VellDomSink sink(doc, parent);
    write(sink);
    return true;
}

void VellRegion::write(VellXmlSink &sink) const
{
    sink.startElement(QLatin1String("region"));
    sink.textElement(QLatin1String("number"), decimal(number));
    sink.textElement(QLatin1String("name"), name);
    // name() gives the #rrggbb form, so the default red is written as #ff0000, which the parser
    // hands back to QColor.
    sink.textElement(QLatin1String("color"), color.name());
    sink.endElement();
}

VellMapModel::VellMapModel()
{
    // Other parts of the program draw region colours from this generator.
    std::srand(unsigned(QTime::currentTime().msec()));
}

VellMapModel::~VellMapModel() = default;

QString VellMapModel::getVersion() const
{
    return QStringLiteral("1.8.0");
}

int VellMapModel::getBuildNumber() const
{
    return 2;
}

quint32 VellMapModel::getLibraryMapFileVersion() const
{
    return 2;
}

quint32 VellMapModel::getMapFileVersion() const
{
    return mapfileversion;
}

const QString &VellMapModel::getLastError() const
{
    return lastError;
}

bool VellMapModel::loadFromFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        lastError = QStringLiteral("File does not exist.");
        return false;
    }
    // A file without a mapfileversion element, such as one with a map root, stays at 1; the parser
    // overwrites this when the element is present.
    mapfileversion = 1;

    // Anything but a readable regular file (a folder, a device, a pipe)
    // reads as an empty document, and so does a file far larger than any
    // map (a video picked by mistake). A map is read a piece at a time.
    VellMapParser parser(this);
    QFile file(path);
    QBuffer empty;
    QIODevice *source = &empty;
    // The size is asked again after opening, since the file behind the path can change between the
    // two checks. Exactly 256 MiB still passes.
    if (info.isFile() && info.size() <= MaxFileSize && file.open(QIODevice::ReadOnly)
        && file.size() <= MaxFileSize)
        source = &file;
    else
        empty.open(QIODevice::ReadOnly);
    // Records whose end tag came before the error are already in the model and stay there.
    if (!parser.parse(source)) {
        lastError = QStringLiteral("Unable to parse file: ") + parser.errorString();
        return false;
    }
    return true;
}

QString VellMapModel::toXml() const
{
    QString out;
    VellTextSink sink(&out);
    sink.startElement(QLatin1String("vellmap"));
    // Writes the library's version and not the loaded one: the layout below is the current one
    // even when the records came from a version 1 file.
    sink.textElement(QLatin1String("mapfileversion"), decimal(getLibraryMapFileVersion()));
    sink.startElement(QLatin1String("geometry"));
    sink.textElement(QLatin1String("vminx"), real(vminx));
    sink.textElement(QLatin1String("vminy"), real(vminy));
    sink.textElement(QLatin1String("vmaxx"), real(vmaxx));
    sink.textElement(QLatin1String("vmaxy"), real(vmaxy));
    sink.textElement(QLatin1String("scalexfit"), flag(scalexfit));
    sink.textElement(QLatin1String("scaleyfit"), flag(scaleyfit));
    sink.textElement(QLatin1String("xoffset"), real(xoffset));
    sink.textElement(QLatin1String("yoffset"), real(yoffset));
    sink.textElement(QLatin1String("xscale"), real(xscale));
    sink.textElement(QLatin1String("yscale"), real(yscale));
    sink.endElement();
    for (const auto &e : fixtureTemplates)
        e.second->write(sink);
    for (const auto &e : interfaceTemplates)
        e.second->write(sink);
    for (const auto &e : interfaces)
        e.second->write(sink);
    for (const auto &e : regions)
        e.second->write(sink);
    sink.endElement();
    return out;
}

bool VellMapModel::save(QTextStream &stream)
{
    mapfileversion = getLibraryMapFileVersion();
    if (!stream.device() && !stream.string())
        return false; // nothing would receive the text
    const QString text = toXml();
    // The reader takes a document without declaration as UTF-8.
    stream.setEncoding(QStringConverter::Utf8);
    stream << text;
    // Text may sit in the stream's buffer until now, so a write error can show in status() only
    // after the flush.
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

quint32 VellMapModel::getUniqueID() const
{
    // One counter for the whole process, shared by every model.
    static bool seeded = false;
    static quint32 counter = 0;
    if (!seeded) {
        counter = quint32(std::rand());
        seeded = true;
    }
    // Counts on until no template or supply has the number: with counter at 41 and 42 in use, the
    // result is 43. Regions are not looked at, as they are keyed by their own number.
    do {
        ++counter;
    } while (fixtureTemplates.contains(counter) || interfaceTemplates.contains(counter)
             || interfaces.contains(counter));
    return counter;
}

void VellMapModel::getBounds(double &, double &, double &, double &) const {}

bool VellMapModel::clear()
{
    return true;
}

#ifndef CARTOLA_VELLMAPMODEL_H
#define CARTOLA_VELLMAPMODEL_H

#include "IntDict.h"
#include "VellFixture.h"
#include "VellInterface.h"

#include <QColor>
#include <QString>

class QDomDocument;
class QDomElement;
class QTextStream;
class VellXmlSink;

// A coloured region, keyed by its number.
class VellRegion
{
public:
    VellRegion();
    ~VellRegion();

    bool save(QDomDocument &doc, QDomElement &parent) const;
    void write(VellXmlSink &sink) const;

    quint32 number = 0;
    QString name;
    QColor color;
};

// One map or template file in memory. The model owns every record in its
// four dictionaries; a record inserted by the caller belongs to the model
// from then on, and take() hands one back without destroying it.
class VellMapModel
{
public:
    VellMapModel();
    ~VellMapModel();

    VellMapModel(const VellMapModel &) = delete;
    VellMapModel &operator=(const VellMapModel &) = delete;

    QString getVersion() const;
    int getBuildNumber() const;
    quint32 getLibraryMapFileVersion() const;
    quint32 getMapFileVersion() const;

    // Reads a map or template file, adding its records to those already held.
    bool loadFromFile(const QString &path);
    // Larger files are not read (a map of millions of nodes stays far below).
    static constexpr qint64 MaxFileSize = qint64(256) * 1024 * 1024;
    // Writes the model as UTF-8 XML; false when the stream reports an error
    // after flushing, so callers can write through QSaveFile and keep the old
    // file on failure.
    bool save(QTextStream &stream);
    // The whole document as save() writes it.
    QString toXml() const;

    const QString &getLastError() const;
    quint32 getUniqueID() const;
    void getBounds(double &minx, double &miny, double &maxx, double &maxy) const;
    bool clear();

    quint32 mapfileversion = 2;
    double vminx = 0;
    double vminy = 0;
    double vmaxx = 0;
    double vmaxy = 0;
    bool scalexfit = true;
    bool scaleyfit = true;
    double xoffset = 0.0;
    double xscale = 1.0;
    double yoffset = 0.0;
    double yscale = 1.0;
    IntDict<VellRegion> regions{IntDict<VellRegion>::DefaultBuckets, IntDict<VellRegion>::Owning};
    IntDict<VellFixtureTemplate> fixtureTemplates{IntDict<VellFixtureTemplate>::DefaultBuckets,
                                                  IntDict<VellFixtureTemplate>::Owning};
    IntDict<VellInterfaceTemplate> interfaceTemplates{IntDict<VellInterfaceTemplate>::DefaultBuckets,
                                                      IntDict<VellInterfaceTemplate>::Owning};
    IntDict<VellInterface> interfaces{IntDict<VellInterface>::DefaultBuckets,
                                      IntDict<VellInterface>::Owning};
    QString lastError;
};

#endif

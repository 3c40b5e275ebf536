#ifndef ZELM_POWERSUPPLY_H
#define ZELM_POWERSUPPLY_H

#include <QColor>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTransform>

#include "IntDict.h"

class MapItem;
class RegionItem;
class SupplyMapItem;
class SupplyContainer;
class TemplateItem;
class VellInterface;
class VellMapModel;

// One output port of a supply.
class Port : public QObject
{
    Q_OBJECT
public:
    static constexpr int BufferSize = 512;
    static constexpr unsigned int DefaultNodeCount = 170;

    Port(int number, QObject *parent = nullptr, const QString &name = QStringLiteral("port"));

    int number() const { return m_number; }
    unsigned int nodeCount() const { return m_nodeCount; }
    void setNodeCount(unsigned int count) { m_nodeCount = count; }
    unsigned char portType() const { return m_portType; }
    void setPortType(unsigned char type) { m_portType = type; }

    // The last channel data sent to this port (protocol 1 only).
    unsigned char *buffer() { return m_buffer; }
    const unsigned char *buffer() const { return m_buffer; }
    int bufferSize() const { return m_bufferSize; }

private:
    int m_bufferSize = BufferSize;
    unsigned char m_buffer[BufferSize] = {};
    int m_number;
    unsigned int m_nodeCount = DefaultNodeCount;
    unsigned char m_portType = 0;
};

// A power/data supply of the installation: found on the lighting network
// ("in the world") or a placeholder that carries a placed supply template.
// Owns its ports and its map item; the registry owns the supply.
class PowerSupply : public QObject
{
    Q_OBJECT
public:
    static constexpr int FrameLength = 513; // 171 nodes of red, green, blue
    // Firmware whose frames carry 512 trailing zero bytes.
    static inline const QString PaddedFirmware = QStringLiteral("QRX-517304-00 R:00");

    explicit PowerSupply(SupplyContainer *container, const QString &name = QString());
    ~PowerSupply() override;

    // Identity.
    unsigned long serialNumber() const { return m_serial; }
    void setSerialNumber(unsigned long serial);
    QHostAddress IP() const { return m_ip; }
    void setIP(const QHostAddress &address);
    // The address as dotted-quad text, as every protocol request takes it.
    const char *addressText() const { return m_addressText; }
    QString MAC() const { return m_macText; }
    void setMAC(const QString &mac);
    void setMACValue(const char *six);
    void macValue(char *six) const;
    unsigned short protocolVersion() const { return m_protocolVersion; }
    void setProtocolVersion(unsigned short version);
    unsigned long universe() const { return m_universe; }
    void setUniverse(unsigned long universe);
    // The firmware part of the version text, as the user sees it.
    QString versionString() const;
    QString rawVersionString() const { return m_versionText; }
    void setVersionString(const QString &text);
    bool paddedFrames() const { return m_paddedFrames; }
    QString IDString() const { return m_idText; }
    void setIDString(const QString &text);
    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    bool inWorld() const { return m_inWorld; }
    void setInWorld(bool inWorld);
    bool discovered() const { return m_discovered; }
    void setDiscovered(bool discovered);
    bool discoveredLights() const { return m_lightsDiscovered; }
    bool selected() const { return m_selected; }
    void setSelected(bool select, bool force = false);
    void sendUpdated();
    SupplyContainer *container() const { return m_container; }
    QColor selectionColor() const;

    // Ports.
    Port *createPort(int n);
    Port *port(int n) const { return m_ports.find(quint32(n)); }
    QList<int> ports() const;
    QList<int> blinkScanablePorts() const;
    unsigned char portType(int n) const;
    void setPortType(int n, unsigned char type);
    unsigned int nodeCount(int n) const;
    void setNodeCount(int n, int count);
    void clearTeshFixtureList(int n);
    void insertTeshFixture(int n, unsigned long serial);

    // Network.
    void discoverPorts();
    void discoverLights();
    int sendFrame(int port, const unsigned char *data, int length);
    int turnOn(const QColor &color);
    bool programIP(const QHostAddress &address);
    bool programIDString(const QString &text);
    // The colour frame last built by turnOn().
    const unsigned char *frameBuffer() const { return m_frame; }

    // Placement.
    bool setTemplate(TemplateItem *item);
    TemplateItem *templateItem() const;
    // The map item as the canvas knows it; defined beside MapItem, so that
    // the document itself stays free of canvas classes.
    MapItem *mapItem() const;
    // The same item through the interface the document uses.
    SupplyMapItem *placedItem() const { return m_mapItem; }
    bool inMap() const;
    bool removeTemplateReference(TemplateItem *item);
    void setRegion(RegionItem *region);
    RegionItem *region() const;
    void setLocation(double x, double y);
    void location(double &x, double &y) const;
    void rotate(double degrees);
    void setRotation(double degrees);
    double rotation() const;
    void setGridSize(double size);
    void setDisplayMapItemStructure(bool on);
    void setPaintMapItemStructure(bool on);
    void updateSupplyXForm();
    void supplyXForm(QTransform &t) const { t = m_supplyXForm; }
    void imageXForm(QTransform &t) const { t = m_imageXForm; }

    // Records.
    bool loadSupply(VellInterface &record);
    bool saveSupply(VellInterface &record) const;
    bool saveSupplyAndChildren(VellMapModel &model) const;

public Q_SLOTS:
    void handleTemplateChanged();
    void handleRegionValuesChanged();

Q_SIGNALS:
    void updated(unsigned long serial);
    void supplySelected(unsigned long serial);

private:
    void deletePorts();
    void deleteMapItem();
    int sendFrameV1(int port, const unsigned char *data, int length);
    void renewAddressText();

    SupplyContainer *m_container;
    quint32 m_serial = 0;
    QHostAddress m_ip;
    char m_addressText[256];
    QString m_macText = QStringLiteral("00:00:00:00:00:00");
    unsigned char m_macBytes[6] = {};
    unsigned short m_protocolVersion = 0;
    quint32 m_universe = 0;
    QString m_versionText = QStringLiteral("Fake supply version string");
    QString m_idText = QStringLiteral("Fake supply");
    bool m_locked = false;
    bool m_inWorld = false;
    bool m_selected = false;
    bool m_discovered = false;
    bool m_lightsDiscovered = false;
    bool m_paddedFrames = false;
    IntDict<Port> m_ports{IntDict<Port>::DefaultBuckets, IntDict<Port>::Owning};
    // Guarded: a template or region that goes away never leaves a dangling
    // pointer behind, whoever removes it.
    QPointer<TemplateItem> m_template;
    SupplyMapItem *m_mapItem = nullptr;
    QPointer<RegionItem> m_region;
    // The one connection from each, dropped by handle: dropping by sender
    // and receiver walks every connection of a template or region that
    // thousands of supplies share.
    QMetaObject::Connection m_templateConnection;
    QMetaObject::Connection m_regionConnection;
    double m_rotation = 0.0;
    QTransform m_supplyXForm;
    QTransform m_imageXForm;
    int m_frameLength = FrameLength;
    unsigned char m_frame[FrameLength] = {};
};

#endif

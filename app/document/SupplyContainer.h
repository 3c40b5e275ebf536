#ifndef ZELM_SUPPLYCONTAINER_H
#define ZELM_SUPPLYCONTAINER_H

#include <QColor>
#include <QHash>
#include <QSet>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QRect>
#include <QStringList>

#include "AssociateOptions.h"
#include "IntDict.h"
#include "SortedSupplyList.h"

class CanvasContainer;
class CanvasItem;
class ContainerManager;
class Parlux;
class PowerSupply;
class RegionContainer;
class RegionItem;
class TemplateContainer;
class TemplateItem;
class VellMapModel;

using CanvasItemList = QList<CanvasItem *>;

// The registry of supplies, keyed by serial number (one supply per serial
// number), and the owner of the program's one protocol object. Keeps the
// registry in step with the discover, port and fixture replies.
class SupplyContainer : public QObject
{
    Q_OBJECT
public:
    static inline const char *const DiscoverAddress = "10.134.134.134";

    SupplyContainer(ContainerManager *manager, QObject *parent = nullptr,
                    const QString &name = QString());
    ~SupplyContainer() override;

    void clear(bool keepPlaced);
    int discoverSupplies();
    Parlux *parluxkit() const { return m_parlux; }
    ContainerManager *manager() const { return m_manager; }

    PowerSupply *supply(unsigned long serial) const;
    // The first supply in dictionary order with this address, or null.
    PowerSupply *findSupplyByIP(const QHostAddress &address) const;
    int count() const { return m_supplies.count(); }
    // Every supply in dictionary order.
    QList<PowerSupply *> supplies() const { return m_supplies.values(); }

    void listSupplies(QStringList &names, SortedSupplyList &list, int filter) const;
    PowerSupply *createNewSupply();
    void deleteSupply(PowerSupply *supply);
    bool saveSupplies(VellMapModel &model) const;
    bool loadSupplies(VellMapModel &model);

    int setIDString(const QHostAddress &address, const QString &text);
    int setIPAddress(const char *mac, const QHostAddress &address);

    CanvasItemList allMapItems() const;
    CanvasItemList selectedMapItems() const;
    QRect getMapBoundingRect() const;
    void setGridSize(double size);
    void setDisplayMapItemStructure(bool on);
    void setPaintMapItemStructure(bool on);
    // Follows the template library and the regions: connects their
    // announcements of removals to the two operations below. Call once the
    // manager holds both containers.
    void attachContainers();
    void removeTemplateReferences(TemplateItem *item);
    void removeRegionReferences(RegionItem *region);
    // Every supply in region goes to replacement (null: no region).
    void moveRegionReferences(RegionItem *region, RegionItem *replacement);

    QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor &color) { m_selectionColor = color; }

    CanvasContainer *canvasContainer() const;
    TemplateContainer *templateContainer() const;
    RegionContainer *regionContainer() const;

    // Association (SupplyAssociation.cpp).
    bool associate(unsigned long from, unsigned long to);
    PowerSupply *unassociate(PowerSupply *supply);
    void smartAssociate(AssociateDirection direction, RowOrder rowOrder, ColOrder colOrder,
                        bool skip, TemplateSelection templateSelection,
                        SupplySelection supplySelection, unsigned long regionId,
                        const QHostAddress &start, const QHostAddress &end);

    // Called by a listed supply whose address changed, to keep the address
    // index in step.
    void supplyAddressChanged(PowerSupply *supply, quint32 oldAddress);
    // Called by a supply whose template, protocol version or presence on
    // the network changed, to keep the version index in step.
    void supplyPlacementChanged(PowerSupply *supply);
    // Called when a template's id changes: the version index is rebuilt
    // when next needed. (A template that goes leaves entries that the
    // index finds stale and drops as it meets them.)
    void templateIdentityChanged() { m_versionIndexStale = true; }

    // "a.b.c.d", four decimal groups each at most 255; null otherwise.
    static QHostAddress parseIPv4(const QString &text);

Q_SIGNALS:
    void updatedList();
    void supplyUpdated(unsigned long serial);
    void supplySelected(unsigned long serial);
    void dirty();

private Q_SLOTS:
    void handleDiscoverInterfaceResponse(const char *mac, unsigned long ip, unsigned long sn,
                                         unsigned short ver, unsigned long uni,
                                         const char *verstring, const char *idstring);
    void handleDiscoverFixtureResponse(unsigned long ip, unsigned long sn);
    void handleDiscoverFixtureResponse(unsigned long ip, unsigned char output1Count,
                                       unsigned char output2Count);
    void handleDiscoverPortsResponse(unsigned long ip, unsigned char portcount,
                                     const unsigned char *portnums,
                                     const unsigned char *porttypes);
    void handleDiscoverFixtureSNResponse(unsigned long ip, unsigned char portNum,
                                         unsigned char snCount, const unsigned long *snArray);
    void handleDiscoverFixtureZRResponse(unsigned long ip, unsigned char portNum,
                                         unsigned char fixtureCount,
                                         const unsigned long *fixtureSizeArray);

private:
    void connectSupply(PowerSupply *supply);
    void insertSupply(PowerSupply *supply);
    void takeSupply(PowerSupply *supply);
    // The supply a port or fixture reply from this address is meant for:
    // one present on the network before any placeholder sharing the address.
    PowerSupply *replyTarget(quint32 address) const;
    // Dictionary order: lower bucket first, then the newer insertion.
    bool comesBefore(const PowerSupply *a, const PowerSupply *b) const;
    // Whether a supply on the network other than a is placed with a's
    // template and speaks another protocol version than version.
    bool versionConflict(const PowerSupply *a, unsigned short version);
    void countPlacement(PowerSupply *supply);
    void uncountPlacement(const PowerSupply *supply);
    void rebuildVersionIndex();

    Parlux *m_parlux = nullptr;
    ContainerManager *m_manager;
    IntDict<PowerSupply> m_supplies{IntDict<PowerSupply>::SupplyBuckets};
    QColor m_selectionColor = QColor(Qt::red);

    // Address index: the listed supplies by IPv4 number, and for each
    // listed supply the sequence number of its insertion, so that "first
    // in dictionary order" is found without walking the registry.
    QHash<quint32, QList<PowerSupply *>> m_byAddress;
    QHash<const PowerSupply *, quint64> m_insertion;
    QHash<const PowerSupply *, quint32> m_indexedAddress;
    quint64 m_insertions = 0;

    // Version index: for each template id, the listed supplies on the
    // network placed with it, by protocol version; and under which key each
    // counted supply is counted. Saves association a walk over the
    // registry for every pair.
    struct PlacementKey
    {
        quint32 templateId;
        unsigned short version;
    };
    QHash<quint32, QHash<unsigned short, QSet<PowerSupply *>>> m_versionCounts;
    QHash<const PowerSupply *, PlacementKey> m_counted;
    bool m_versionIndexStale = false;
};

#endif

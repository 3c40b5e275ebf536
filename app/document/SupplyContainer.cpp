/*
 * Keeps the registry of power supplies, both real ones and placeholders, filled by network
 * replies, by records of a map model and by requests for new placeholders. insertSupply() and
 * takeSupply() keep the table by serial number, the address index, the insertion numbers and the
 * version counts in step. A listed supply is taken out before it is renumbered or deleted; address
 * and placement changes are followed by supplyAddressChanged() and supplyPlacementChanged(). Other
 * containers' removal signals reach it once attachContainers() has run.
 */
#include "SupplyContainer.h"

#include "CanvasContainer.h"
#include "ContainerManager.h"
#include "Parluxkit.h"
#include "PowerSupply.h"
#include "RegionContainer.h"
#include "RegionItem.h"
#include "SupplyMapItem.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"
#include "VellMapModel.h"

#include <QSet>

#include <climits>
#include <new>

SupplyContainer::SupplyContainer(ContainerManager *manager, QObject *parent,
                                 const QString &name)
    : QObject(parent), m_manager(manager)
{
    setObjectName(name);
    m_parlux = new (std::nothrow) Parlux;
    // Without a Parlux object the container still works as a registry; discovery and the
    // programming calls then return 0.
    if (!m_parlux) {
        qWarning("NULL != m_parluxkit");
    } else {
        connect(m_parlux, &Parlux::signalDiscoverResponse, this,
                &SupplyContainer::handleDiscoverInterfaceResponse);
        connect(m_parlux, &Parlux::signalBlinkScanResponse, this,
                qOverload<unsigned long, unsigned long>(
                    &SupplyContainer::handleDiscoverFixtureResponse));
        connect(m_parlux, &Parlux::signalZRScanResponse, this,
                qOverload<unsigned long, unsigned char, unsigned char>(
                    &SupplyContainer::handleDiscoverFixtureResponse));
        connect(m_parlux, &Parlux::signalDiscoverPortsResponse, this,
                &SupplyContainer::handleDiscoverPortsResponse);
        connect(m_parlux, &Parlux::signalBlinkScan2SNResponse, this,
                &SupplyContainer::handleDiscoverFixtureSNResponse);
        connect(m_parlux, &Parlux::signalBlinkScan2ZRResponse, this,
                &SupplyContainer::handleDiscoverFixtureZRResponse);
    }
    // Sent only after the reply signals are connected, so that the first answers find their
    // handlers.
    discoverSupplies();
}

SupplyContainer::~SupplyContainer()
{
    // Goes first, so that no further reply signal can reach the handlers while the supplies are
    // being deleted.
    delete m_parlux;
    m_parlux = nullptr;
    // The supplies go with their parent; they must not report address
    // changes to a registry being torn down.
    const QList<PowerSupply *> list = m_supplies.values();
    // With these maps empty, supplyAddressChanged(), supplyPlacementChanged() and takeSupply()
    // return at their first lookup if called during the deletes.
    m_supplies.clear();
    m_byAddress.clear();
    m_insertion.clear();
    m_indexedAddress.clear();
    qDeleteAll(list);
}

// ------------------------------------------------------------ the registry

PowerSupply *SupplyContainer::supply(unsigned long serial) const
{
    // Where unsigned long has 64 bits, the cast below would fold large values: 0x100000005 would
    // find supply 5.
    if (serial > 0xFFFFFFFFul)
        return nullptr;
    return m_supplies.find(quint32(serial));
}

// Gives supplies that share an address a definite order: the lower bucket first, and within one
// bucket the supply inserted last. With 17 buckets, serial 20 (bucket 3) comes before serial 5
// (bucket 5). The result depends on the current bucket count, so it may change when that does.
bool SupplyContainer::comesBefore(const PowerSupply *a, const PowerSupply *b) const
{
    const quint32 ba = quint32(a->serialNumber()) % quint32(m_supplies.bucketCount());
    const quint32 bb = quint32(b->serialNumber()) % quint32(m_supplies.bucketCount());
    if (ba != bb)
        return ba < bb;
    return m_insertion.value(a) > m_insertion.value(b);
}

PowerSupply *SupplyContainer::findSupplyByIP(const QHostAddress &address) const
{
    // An address with no IPv4 form becomes 0 here, so entry 0 can mix different addresses; the
    // full comparison in the loop tells them apart.
    const auto it = m_byAddress.constFind(address.toIPv4Address());
    if (it == m_byAddress.constEnd())
        return nullptr;
    PowerSupply *first = nullptr;
    for (PowerSupply *s : it.value()) {
        // The index holds IPv4 numbers; an IPv6 address never matches.
        if (s->IP() != address && !(s->IP().isNull() && address.isNull()))
            continue;
        if (!first || comesBefore(s, first))
            first = s;
    }
    return first;
}

PowerSupply *SupplyContainer::replyTarget(quint32 address) const
{
    const auto it = m_byAddress.constFind(address);
    if (it == m_byAddress.constEnd())
        return nullptr;
    PowerSupply *first = nullptr;
    for (PowerSupply *s : it.value()) {
        if (!first || (s->inWorld() && !first->inWorld())
            || (s->inWorld() == first->inWorld() && comesBefore(s, first)))
            first = s;
    }
    return first;
}

void SupplyContainer::connectSupply(PowerSupply *s)
{
    connect(s, &PowerSupply::updated, this, &SupplyContainer::supplyUpdated);
    connect(s, &PowerSupply::supplySelected, this, &SupplyContainer::supplySelected);
}

// The serial number and IP address must be set beforehand, since both serve as keys. The address
// is also stored per supply, so that its index entry can be found after the IP has changed. An
// entry in m_insertion is what marks a supply as listed.
void SupplyContainer::insertSupply(PowerSupply *s)
{
    const quint32 address = s->IP().toIPv4Address();
    m_supplies.insert(quint32(s->serialNumber()), s);
    m_insertion.insert(s, ++m_insertions);
    m_indexedAddress.insert(s, address);
    m_byAddress[address].append(s);
    countPlacement(s);
}

void SupplyContainer::supplyPlacementChanged(PowerSupply *s)
{
    if (!m_insertion.contains(s))
        return; // not listed: counted when it is
    // Removed under the old key before being counted under the new one; s already carries its new
    // values here.
    uncountPlacement(s);
    countPlacement(s);
}

// Counts a supply under its template and protocol version if it is both real and on the map. While
// the index is stale nothing is counted, because rebuildVersionIndex() will count the whole table.
void SupplyContainer::countPlacement(PowerSupply *s)
{
    if (m_versionIndexStale || !s->inWorld() || !s->inMap())
        return;
    const PlacementKey key{quint32(s->templateItem()->id()), s->protocolVersion()};
    m_versionCounts[key.templateId][key.version].insert(s);
    m_counted.insert(s, key);
}

// Works from the key saved when s was counted, not from its present values: a supply counted under
// template 7 may have no template by now. Sets and maps that become empty are erased with it.
void SupplyContainer::uncountPlacement(const PowerSupply *s)
{
    const auto it = m_counted.constFind(s);
    if (it == m_counted.cend())
        return;
    const PlacementKey key = it.value();
    m_counted.erase(it);
    auto byTemplate = m_versionCounts.find(key.templateId);
    if (byTemplate == m_versionCounts.end())
        return;
    auto byVersion = byTemplate->find(key.version);
    if (byVersion != byTemplate->end()) {
        byVersion->remove(const_cast<PowerSupply *>(s));
        if (byVersion->isEmpty())
            byTemplate->erase(byVersion);
    }
    if (byTemplate->isEmpty())
        m_versionCounts.erase(byTemplate);
}

void SupplyContainer::rebuildVersionIndex()
{
    // Cleared first, because countPlacement() does nothing while the flag is set.
    m_versionIndexStale = false;
    m_versionCounts.clear();
    m_counted.clear();
    m_supplies.forEach([this](quint32, PowerSupply *s) { countPlacement(s); });
}

// Tells whether a real supply other than a shares a's template with a protocol version different
// from the given one. a must be on the map. If the template holds a with version 1 and another
// supply with version 2, asking for version 2 finds no conflict; a third supply with version 1
// would make it one.
bool SupplyContainer::versionConflict(const PowerSupply *a, unsigned short version)
{
    if (m_versionIndexStale)
        rebuildVersionIndex();
    const quint32 templateId = quint32(a->templateItem()->id());
    // An entry whose template went since it was counted is stale: it is
    // counted again (or not) and the look goes on.
    for (;;) {
        const auto byTemplate = m_versionCounts.constFind(templateId);
        if (byTemplate == m_versionCounts.cend())
            return false;
        PowerSupply *stale = nullptr;
        for (auto byVersion = byTemplate->cbegin(); byVersion != byTemplate->cend() && !stale; ++byVersion) {
            if (byVersion.key() == version)
                continue;
            for (PowerSupply *s : byVersion.value()) {
                const bool valid = s->inWorld() && s->inMap() && s->protocolVersion() == byVersion.key()
                                   && quint32(s->templateItem()->id()) == templateId;
                if (!valid) {
                    stale = s;
                    break;
                }
                if (s != a)
                    return true;
            }
        }
        if (!stale)
            return false;
        // Done outside the loops, because changing the maps would invalidate their iterators; the
        // search then starts over. It ends because a recounted entry either matches its key or is
        // gone, so each round leaves one stale entry fewer.
        uncountPlacement(stale);
        countPlacement(stale);
    }
}

// Removes s from the table and the indexes without deleting it; the caller then deletes it or
// lists it again. A supply that is not listed is ignored.
void SupplyContainer::takeSupply(PowerSupply *s)
{
    if (!m_insertion.contains(s))
        return;
    // Taken by number only if the table finds s itself under it; otherwise the removal goes by
    // identity, so that another supply with that number is not lost.
    if (m_supplies.find(quint32(s->serialNumber())) == s)
        m_supplies.take(quint32(s->serialNumber()));
    else
        m_supplies.takeItem(s);
    m_insertion.remove(s);
    uncountPlacement(s);
    const quint32 address = m_indexedAddress.take(s);
    auto it = m_byAddress.find(address);
    if (it != m_byAddress.end()) {
        it.value().removeOne(s);
        if (it.value().isEmpty())
            m_byAddress.erase(it);
    }
}

// Moves s to the index entry of its present address. The old address comes from m_indexedAddress,
// not from the argument. Supplies not yet listed are ignored, so an address may be set before
// insertSupply().
void SupplyContainer::supplyAddressChanged(PowerSupply *s, quint32)
{
    auto indexed = m_indexedAddress.find(s);
    if (indexed == m_indexedAddress.end())
        return;
    const quint32 now = s->IP().toIPv4Address();
    if (indexed.value() == now)
        return;
    auto it = m_byAddress.find(indexed.value());
    if (it != m_byAddress.end()) {
        it.value().removeOne(s);
        if (it.value().isEmpty())
            m_byAddress.erase(it);
    }
    indexed.value() = now;
    m_byAddress[now].append(s);
}

int SupplyContainer::discoverSupplies()
{
    return m_parlux ? m_parlux->sendDiscover(DiscoverAddress) : 0;
}

void SupplyContainer::clear(bool keepPlaced)
{
    // The numbers are collected first, because the loop below removes entries from the table being
    // walked.
    QList<quint32> serials;
    m_supplies.forEach([&serials, keepPlaced](quint32 key, PowerSupply *s) {
        if (!keepPlaced || !s->inMap())
            serials.append(key);
    });
    for (quint32 serial : serials) {
        PowerSupply *s = m_supplies.find(serial);
        if (!s)
            continue;
        s->setTemplate(nullptr);
        takeSupply(s);
        delete s;
    }
    // Asks the network again, so that real supplies dropped above can return through their
    // replies.
    discoverSupplies();
    emit updatedList();
    if (CanvasContainer *canvas = canvasContainer())
        canvas->updateCanvas();
}

// Makes a placeholder, puts it in the current region and lists it. Returns null when memory or
// free numbers run out, so callers must check the result.
PowerSupply *SupplyContainer::createNewSupply()
{
    auto *s = new (std::nothrow) PowerSupply(this, QStringLiteral("created supply"));
    if (!s) {
        qWarning("NULL != supply");
        return nullptr;
    }
    // A drawn id may already be listed (a supply of the network keyed by a
    // serial number in the id range): draw until the number is free.
    quint32 serial = 0;
    if (m_manager) {
        // Drawing 0xFFFFFFFF ends the loop even when that number is taken, so it cannot spin
        // there; the check that follows then gives up.
        do {
            serial = quint32(m_manager->getUniqueID());
        } while (m_supplies.contains(serial) && serial != 0xFFFFFFFFu);
        if (m_supplies.contains(serial)) {
            qWarning("SupplyContainer: no free serial number for a placeholder");
            delete s;
            return nullptr;
        }
    }
    s->setSerialNumber(serial);
    if (RegionContainer *regions = regionContainer())
        s->setRegion(regions->currentRegion());
    connectSupply(s);
    insertSupply(s);
    emit updatedList();
    return s;
}

// Takes s off the map and out of its region, but deletes it only when it is a placeholder; a real
// supply stays listed. Callers must not use s afterwards unless they know it is real.
void SupplyContainer::deleteSupply(PowerSupply *s)
{
    if (!s)
        return;
    s->setTemplate(nullptr);
    s->setRegion(nullptr);
    if (!s->inWorld()) {
        takeSupply(s);
        delete s;
    }
    emit updatedList();
}

// Fills both lists so that names entry i belongs to list entry i. The order is the sort type the
// caller has set on the list beforehand, and a filter value not named in the switch lets every
// supply pass.
void SupplyContainer::listSupplies(QStringList &names, SortedSupplyList &list, int filter) const
{
    names.clear();
    list.clear();
    m_supplies.forEach([&list, filter](quint32, PowerSupply *s) {
        bool pass = true;
        switch (filter) {
        case FilterOnMap:
            pass = s->inMap();
            break;
        case FilterNotOnMap:
            pass = !s->inMap();
            break;
        case FilterNotInWorld:
            pass = !s->inWorld();
            break;
        case FilterInWorld:
            pass = s->inWorld();
            break;
        default:
            break;
        }
        if (pass)
            list.append(s);
    });
    if (list.sortType() != Unsorted)
        list.sort();
    // Built after the sort, or the names would not match the rows.
    for (PowerSupply *s : list)
        names.append(s->IDString());
}

// ---------------------------------------------------------------- replies

void SupplyContainer::handleDiscoverInterfaceResponse(const char *mac, unsigned long ip,
                                                      unsigned long sn, unsigned short ver,
                                                      unsigned long uni, const char *verstring,
                                                      const char *idstring)
{
    const QHostAddress address{quint32(ip)};
    const quint32 serial = quint32(sn);
    bool added = false;
    bool created = false;

    // The serial number is tried first and the address second; a new supply is kept only when
    // neither leads to one that can take the reply.
    PowerSupply *s = m_supplies.find(serial);
    if (!s) {
        s = new (std::nothrow) PowerSupply(this, QStringLiteral("discovered supply"));
        if (!s) {
            qWarning("NULL != supply");
            return;
        }
        connectSupply(s);
        added = true;
        created = true;
    }

    // A placeholder or loaded supply at this address becomes the supply
    // that answers, unless the one known by serial number is on the map.
    PowerSupply *other = findSupplyByIP(address);
    if (other && !other->inWorld() && !s->inMap()) {
        if (created) {
            delete s;
        } else if (other != s) {
            // One supply per serial number: the unplaced one listed under it
            // gives way to the one that keeps a place on the map.
            takeSupply(s);
            delete s;
        }
        s = other;
        // Its key is about to change, so it leaves the table now and insertSupply() lists it under
        // the new number below.
        takeSupply(other);
        added = true;
    }

    s->setIP(address);
    char macBytes[6] = {};
    QString macText;
    if (mac) {
        // "02:4F:0A:12:34:FF": two upper-case hexadecimal digits a byte.
        std::copy(mac, mac + 6, macBytes);
        static const char digits[] = "0123456789ABCDEF";
        // Six pairs of digits and five colons make 17 characters with no terminating zero, which
        // is why the length is passed to fromLatin1().
        char text[17];
        for (int i = 0; i < 6; ++i) {
            // Unsigned, because a byte such as 0xFF may be negative as a char and its shift would
            // then index before the digits.
            const auto b = static_cast<unsigned char>(mac[i]);
            text[3 * i] = digits[b >> 4];
            text[3 * i + 1] = digits[b & 0xF];
            if (i < 5)
                text[3 * i + 2] = ':';
        }
        macText = QString::fromLatin1(text, 17);
    }
    s->setMACValue(macBytes);
    s->setMAC(macText);
    s->setSerialNumber(serial);
    s->setProtocolVersion(ver);
    s->setUniverse(uni);
    s->setVersionString(verstring ? QString::fromLatin1(verstring) : QString());
    s->setIDString(idstring ? QString::fromLatin1(idstring) : QString());
    s->setInWorld(true);
    s->setDiscovered(true);
    // Listed only now, when the serial number, address, version and real state that the indexes
    // read are all set.
    if (added) {
        insertSupply(s);
        emit updatedList();
    }
    s->discoverPorts();
}

// The reply names one fixture and no port, so the fixture goes to port 1. Replies from an address
// without a supply are ignored.
void SupplyContainer::handleDiscoverFixtureResponse(unsigned long ip, unsigned long sn)
{
    PowerSupply *s = replyTarget(quint32(ip));
    if (!s)
        return;
    s->setPortType(1, 1);
    s->insertTeshFixture(1, sn);
}

void SupplyContainer::handleDiscoverFixtureResponse(unsigned long ip, unsigned char output1Count,
                                                    unsigned char output2Count)
{
    PowerSupply *s = replyTarget(quint32(ip));
    if (!s)
        return;
    s->setPortType(1, 3);
    s->setNodeCount(1, output1Count);
    s->setPortType(2, 3);
    s->setNodeCount(2, output2Count);
}

// The arrays may be null only when portcount is 0; a reply with a count but without data is
// dropped whole.
void SupplyContainer::handleDiscoverPortsResponse(unsigned long ip, unsigned char portcount,
                                                  const unsigned char *portnums,
                                                  const unsigned char *porttypes)
{
    PowerSupply *s = replyTarget(quint32(ip));
    if (!s || (portcount && (!portnums || !porttypes)))
        return;
    for (int i = 0; i < portcount; ++i)
        s->setPortType(portnums[i], porttypes[i]);
}

// A reply with a count of 0 still sets the type of the port. A count without an array is dropped
// before anything changes.
void SupplyContainer::handleDiscoverFixtureSNResponse(unsigned long ip, unsigned char portNum,
                                                      unsigned char snCount,
                                                      const unsigned long *snArray)
{
    PowerSupply *s = replyTarget(quint32(ip));
    if (!s || (snCount && !snArray))
        return;
    s->setPortType(portNum, 1);
    for (int i = 0; i < snCount; ++i)
        s->insertTeshFixture(portNum, snArray[i]);
}

void SupplyContainer::handleDiscoverFixtureZRResponse(unsigned long ip, unsigned char portNum,
                                                      unsigned char fixtureCount,
                                                      const unsigned long *fixtureSizeArray)
{
    PowerSupply *s = replyTarget(quint32(ip));
    if (!s || (fixtureCount && !fixtureSizeArray))
        return;
    // Summed wide and pinned: 255 sizes of 32 bits each overflow an int.
    quint64 sum = 0;
    for (int i = 0; i < fixtureCount; ++i)
        sum += quint32(fixtureSizeArray[i]);
    s->setPortType(portNum, 3);
    // The node count of the port is the total over its fixtures: sizes 50, 50 and 20 give 120.
    s->setNodeCount(portNum, sum > quint64(INT_MAX) ? INT_MAX : int(sum));
}

// ----------------------------------------------------------------- records

bool SupplyContainer::saveSupplies(VellMapModel &model) const
{
    const QList<PowerSupply *> list = m_supplies.values();
    // Supplies without a place on the map are not saved. The first failure stops the loop, and
    // records written before it stay in the model.
    for (PowerSupply *s : list) {
        if (s->inMap() && !s->saveSupplyAndChildren(model))
            return false;
    }
    return true;
}

// Lists a supply for each record, next to those already known. A record that cannot be read ends
// the load with false; supplies listed before it remain.
bool SupplyContainer::loadSupplies(VellMapModel &model)
{
    // Serial numbers taken by records of this model: a second record with
    // the same number gets a fresh one instead of replacing the first.
    QSet<quint32> loaded;
    const auto records = model.interfaces.entries();
    for (const auto &entry : records) {
        auto *s = new (std::nothrow) PowerSupply(this, QStringLiteral("loaded supply"));
        if (!s) {
            qWarning("NULL != supply");
            return false;
        }
        if (!s->loadSupply(*entry.second)) {
            delete s;
            return false;
        }
        connectSupply(s);
        // If two records carry number 12, the first keeps it and the second draws a new one, which
        // must be free in the table as well, or it would push out a listed supply. Without a
        // manager the second replaces the first.
        if (loaded.contains(quint32(s->serialNumber())) && m_manager) {
            quint32 fresh;
            do {
                fresh = quint32(m_manager->getUniqueID());
            } while ((m_supplies.contains(fresh) || loaded.contains(fresh))
                     && fresh != 0xFFFFFFFFu);
            s->setSerialNumber(fresh);
        }
        const quint32 serial = quint32(s->serialNumber());
        loaded.insert(serial);

        bool inWorld = false;
        // A supply already listed under this number, for instance one discovered before the load,
        // gives way to the record. Its real state is carried over, so the loaded supply still
        // counts as present on the network.
        if (PowerSupply *old = m_supplies.find(serial)) {
            old->setTemplate(nullptr);
            inWorld = old->inWorld();
            takeSupply(old);
            delete old;
        }
        s->setInWorld(inWorld);
        insertSupply(s);
        if (!inWorld && m_manager)
            m_manager->bumpUniqueID(serial);
    }
    emit updatedList();
    return true;
}

// --------------------------------------------------------- programming

int SupplyContainer::setIDString(const QHostAddress &address, const QString &text)
{
    if (!m_parlux)
        return 0;
    // The byte arrays are named locals because constData() points into them and they must outlive
    // the call.
    const QByteArray ip = address.toString().toLatin1();
    const QByteArray bytes = text.toLatin1();
    return m_parlux->sendSetID(ip.constData(), bytes.constData());
}

int SupplyContainer::setIPAddress(const char *mac, const QHostAddress &address)
{
    if (!m_parlux || !mac)
        return 0;
    // The supply is addressed by its MAC bytes, since its IP address is the value being replaced.
    const QByteArray ip = address.toString().toLatin1();
    return m_parlux->sendSetIP(mac, ip.constData());
}

// -------------------------------------------------------------- the map

CanvasItemList SupplyContainer::allMapItems() const
{
    CanvasItemList items;
    m_supplies.forEach([&items](quint32, PowerSupply *s) {
        if (SupplyMapItem *item = s->placedItem())
            items.append(item->canvasItem());
    });
    return items;
}

CanvasItemList SupplyContainer::selectedMapItems() const
{
    CanvasItemList items;
    m_supplies.forEach([&items](quint32, PowerSupply *s) {
        SupplyMapItem *item = s->placedItem();
        if (item && s->selected())
            items.append(item->canvasItem());
    });
    return items;
}

QRect SupplyContainer::getMapBoundingRect() const
{
    // Uniting a null rectangle with another gives the other one, so the result covers just the
    // placed items and stays null when there are none.
    QRect r;
    m_supplies.forEach([&r](quint32, PowerSupply *s) {
        if (SupplyMapItem *item = s->placedItem())
            r |= item->itemBoundingRect();
    });
    return r;
}

void SupplyContainer::setGridSize(double size)
{
    m_supplies.forEach([size](quint32, PowerSupply *s) { s->setGridSize(size); });
}

void SupplyContainer::setDisplayMapItemStructure(bool on)
{
    m_supplies.forEach([on](quint32, PowerSupply *s) { s->setDisplayMapItemStructure(on); });
}

void SupplyContainer::setPaintMapItemStructure(bool on)
{
    m_supplies.forEach([on](quint32, PowerSupply *s) { s->setPaintMapItemStructure(on); });
}

void SupplyContainer::removeTemplateReferences(TemplateItem *item)
{
    // deleteSupply() changes the table, so the affected numbers are gathered first. Of these
    // supplies the placeholders are deleted, while the real ones stay listed without a template or
    // region.
    QList<quint32> serials;
    m_supplies.forEach([&serials, item](quint32 key, PowerSupply *s) {
        if (s->removeTemplateReference(item))
            serials.append(key);
    });
    for (quint32 serial : serials)
        deleteSupply(m_supplies.find(serial));
}

void SupplyContainer::removeRegionReferences(RegionItem *region)
{
    RegionContainer *regions = regionContainer();
    moveRegionReferences(region, regions ? regions->currentRegion() : nullptr);
}

// Compares by pointer, so regions with equal numbers are not confused. A null replacement leaves
// the supplies with no region.
void SupplyContainer::moveRegionReferences(RegionItem *region, RegionItem *replacement)
{
    if (!region)
        return;
    const QList<PowerSupply *> list = m_supplies.values();
    for (PowerSupply *s : list) {
        if (s->region() == region)
            s->setRegion(replacement);
    }
}

void SupplyContainer::attachContainers()
{
    // Disconnecting first lets this run repeatedly without a removal being handled twice. A
    // container the manager does not have yet is passed over, so call this again once it exists.
    if (TemplateContainer *templates = templateContainer()) {
        disconnect(templates, &TemplateContainer::templateAboutToBeRemoved, this, nullptr);
        connect(templates, &TemplateContainer::templateAboutToBeRemoved, this,
                &SupplyContainer::removeTemplateReferences);
    }
    if (RegionContainer *regions = regionContainer()) {
        disconnect(regions, &RegionContainer::regionAboutToBeRemoved, this, nullptr);
        connect(regions, &RegionContainer::regionAboutToBeRemoved, this,
                &SupplyContainer::moveRegionReferences);
    }
}

CanvasContainer *SupplyContainer::canvasContainer() const
{
    return m_manager ? m_manager->canvasContainer() : nullptr;
}

TemplateContainer *SupplyContainer::templateContainer() const
{
    return m_manager ? m_manager->templateContainer() : nullptr;
}

RegionContainer *SupplyContainer::regionContainer() const
{
    return m_manager ? m_manager->regionContainer() : nullptr;
}

// Accepts exactly four groups of one to three decimal digits, each at most 255, and returns a null
// address for anything else. Signs and spaces fail the digit check; leading zeros are allowed and
// read as decimal, so "010" is 10.
QHostAddress SupplyContainer::parseIPv4(const QString &text)
{
    const QStringList groups = text.split(QLatin1Char('.'));
    if (groups.size() != 4)
        return QHostAddress();
    quint32 value = 0;
    for (const QString &g : groups) {
        if (g.isEmpty() || g.size() > 3)
            return QHostAddress();
        for (QChar c : g)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QHostAddress();
        const uint n = g.toUInt();
        if (n > 255)
            return QHostAddress();
        value = (value << 8) | n;
    }
    return QHostAddress(value);
}

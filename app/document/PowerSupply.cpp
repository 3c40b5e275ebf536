/*
 * Keeps the state of one supply and turns it into lighting frames, a placed item on the canvas and
 * file records. Changes of address, protocol version and placement go to the container, and
 * updated() with the serial tells other listeners. Colours run from turnOn() through sendFrame(),
 * which picks the sending path by protocol version. The position lives in the map item, which
 * setTemplate() makes when there is a canvas, while the angle is kept here. A template must
 * therefore be set before a location can take effect.
 */
#include "PowerSupply.h"

#include "CanvasContainer.h"
#include "Coordinates.h"
#include "Parluxkit.h"
#include "RegionContainer.h"
#include "RegionItem.h"
#include "SupplyContainer.h"
#include "SupplyMapItem.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"
#include "VellInterface.h"
#include "VellMapModel.h"

#include <QDebug>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

SupplyMapItem::~SupplyMapItem() = default;

// A new port counts 170 nodes and has type 0, so blinkScanablePorts() passes over it until
// setPortType() gives it type 1 or 3.
Port::Port(int number, QObject *parent, const QString &name)
    : QObject(parent), m_number(number)
{
    setObjectName(name);
}

// The container may be null: the setters then skip their notice to it, and sending a frame returns
// 0.
PowerSupply::PowerSupply(SupplyContainer *container, const QString &name)
    : QObject(container), m_container(container), m_ip(QStringLiteral("127.0.0.1"))
{
    setObjectName(name);
    // m_addressText has no initial value, so it is built here before a request or a save can read
    // it.
    renewAddressText();
}

PowerSupply::~PowerSupply()
{
    // Both connections go before the map item, so a template or region signal cannot reach a
    // supply that is half taken down.
    disconnect(m_templateConnection);
    disconnect(m_regionConnection);
    deleteMapItem();
}

// ---------------------------------------------------------------- identity

void PowerSupply::setSerialNumber(unsigned long serial)
{
    if (m_serial == quint32(serial))
        return;
    m_serial = quint32(serial);
    emit updated(m_serial);
}

void PowerSupply::renewAddressText()
{
    // A null address (an unreadable one from a file) still talks and saves
    // as 0.0.0.0, as the old toolkit's default address did.
    // Dotted decimal, as QHostAddress writes an IPv4 address, without
    // building the text through it (every discovered supply does this).
    // Written by hand: snprintf costs more than the rest of a discover reply.
    const quint32 a = quint32(m_ip.toIPv4Address());
    char *at = m_addressText;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned int octet = (a >> shift) & 0xFFu;
        if (octet >= 100)
            *at++ = char('0' + octet / 100);
        if (octet >= 10)
            *at++ = char('0' + octet / 10 % 10);
        *at++ = char('0' + octet % 10);
        *at++ = shift ? '.' : '\0';
    }
}

void PowerSupply::setIP(const QHostAddress &address)
{
    if (m_ip == address)
        return;
    // Read before m_ip changes: the container is given the old IPv4 number together with a supply
    // that already holds the new address and text.
    const quint32 old = m_ip.toIPv4Address();
    m_ip = address;
    renewAddressText();
    if (m_container)
        m_container->supplyAddressChanged(this, old);
    emit updated(m_serial);
}

void PowerSupply::setMAC(const QString &mac)
{
    if (m_macText == mac)
        return;
    m_macText = mac;
    emit updated(m_serial);
}

// Expects exactly six raw bytes and ignores a null pointer. The bytes are kept apart from the text
// of setMAC(); neither updates the other, and programIP() uses the bytes.
void PowerSupply::setMACValue(const char *six)
{
    if (six)
        std::memcpy(m_macBytes, six, sizeof(m_macBytes));
}

void PowerSupply::macValue(char *six) const
{
    if (six)
        std::memcpy(six, m_macBytes, sizeof(m_macBytes));
}

void PowerSupply::setProtocolVersion(unsigned short version)
{
    if (m_protocolVersion == version)
        return;
    m_protocolVersion = version;
    if (m_container)
        m_container->supplyPlacementChanged(this);
    emit updated(m_serial);
}

// Tells the container only; unlike setProtocolVersion(), it emits no updated().
void PowerSupply::setInWorld(bool inWorld)
{
    if (m_inWorld == inWorld)
        return;
    m_inWorld = inWorld;
    if (m_container)
        m_container->supplyPlacementChanged(this);
}

void PowerSupply::setUniverse(unsigned long universe)
{
    if (m_universe == quint32(universe))
        return;
    m_universe = quint32(universe);
    emit updated(m_serial);
}

QString PowerSupply::versionString() const
{
    // The firmware reports "<build> #<c><part number>"; the user sees the
    // part number after the "#" and the one character that follows it.
    const QString text = m_versionText.trimmed();
    const int pos = int(text.indexOf(QLatin1Char('#')));
    if (pos < 0)
        return tr("unknown");
    // Cuts everything through the character after the "#". In "12 #AQRX-517304-00 R:00" the "#" is
    // at 3 of 23 characters, so the last 23 - 3 - 2 = 18 remain: "QRX-517304-00 R:00".
    QString part = text.right(text.length() - pos - 2);
    part.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return part;
}

void PowerSupply::setVersionString(const QString &text)
{
    if (m_versionText == text)
        return;
    m_versionText = text;
    // Worked out once here, since sendFrameV1() asks for every frame. It compares the shortened
    // text, so m_versionText must be stored first.
    m_paddedFrames = versionString() == PaddedFirmware;
    emit updated(m_serial);
}

void PowerSupply::setIDString(const QString &text)
{
    if (m_idText == text)
        return;
    m_idText = text;
    emit updated(m_serial);
}

void PowerSupply::setDiscovered(bool discovered)
{
    if (m_discovered == discovered)
        return;
    m_discovered = discovered;
    // The lock follows each change of the discovered state and overrides an earlier setLocked(); a
    // call that changes nothing leaves the lock alone.
    m_locked = discovered;
}

// A change updates the map item, then the lights, and emits supplySelected() only when selecting.
// With force the colour is sent again even if the state was already right, for instance to lights
// that have since shown something else.
void PowerSupply::setSelected(bool select, bool force)
{
    if (select != m_selected) {
        // Stored first: the map item calls back, and must find nothing to do.
        m_selected = select;
        if (m_mapItem)
            m_mapItem->setItemSelected(select);
        turnOn(select ? selectionColor() : QColor(Qt::black));
        if (select)
            emit supplySelected(m_serial);
    }
    if (force)
        turnOn(m_selected ? selectionColor() : QColor(Qt::black));
}

void PowerSupply::sendUpdated()
{
    emit updated(m_serial);
}

QColor PowerSupply::selectionColor() const
{
    return m_container ? m_container->selectionColor() : QColor(Qt::red);
}

// ------------------------------------------------------------------- ports

Port *PowerSupply::createPort(int n)
{
    // An entry already under n goes first, so a number stands for one port. The replacement starts
    // with type 0 and an empty buffer, so earlier settings are not carried over.
    m_ports.remove(quint32(n));
    Port *p = new Port(n, this);
    // A port that a reply creates while the lights are being counted starts
    // from 0, or the counts of the scan replies would add to 170.
    if (m_lightsDiscovered)
        p->setNodeCount(0);
    m_ports.insert(quint32(n), p);
    return p;
}

QList<int> PowerSupply::ports() const
{
    QList<int> numbers;
    numbers.reserve(m_ports.count());
    m_ports.forEach([&numbers](quint32, Port *p) { numbers.append(p->number()); });
    // The dictionary does not hand out ports in numeric order, so the numbers are sorted here.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Lists ports of type 1 or 3 in ascending order. sendFrameV1() lays out its frame by this list, so
// a change of filter or order moves the channels of the ports behind it.
QList<int> PowerSupply::blinkScanablePorts() const
{
    QList<int> numbers;
    m_ports.forEach([&numbers](quint32, Port *p) {
        if (p->portType() == 1 || p->portType() == 3)
            numbers.append(p->number());
    });
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

unsigned char PowerSupply::portType(int n) const
{
    const Port *p = port(n);
    return p ? p->portType() : 0;
}

// Creates the port if needed but emits nothing; a caller that wants listeners to know uses
// sendUpdated().
void PowerSupply::setPortType(int n, unsigned char type)
{
    Port *p = port(n);
    if (!p)
        p = createPort(n);
    p->setPortType(type);
}

unsigned int PowerSupply::nodeCount(int n) const
{
    const Port *p = port(n);
    return p ? p->nodeCount() : 0;
}

// Creates a missing port and treats a negative count as 0. updated() is emitted even when the
// count stays the same.
void PowerSupply::setNodeCount(int n, int count)
{
    Port *p = port(n);
    if (!p)
        p = createPort(n);
    p->setNodeCount(unsigned(qMax(count, 0)));
    emit updated(m_serial);
}

void PowerSupply::clearTeshFixtureList(int n)
{
    setNodeCount(n, 0);
}

// The serial is not kept: each call simply adds one to the port's count.
void PowerSupply::insertTeshFixture(int n, unsigned long)
{
    // Saturates: a flood of replies must not wrap the count.
    const unsigned int c = nodeCount(n);
    setNodeCount(n, c >= unsigned(INT_MAX) ? INT_MAX : int(c) + 1);
}

void PowerSupply::deletePorts()
{
    m_ports.clear();
}

// ----------------------------------------------------------------- network

void PowerSupply::discoverPorts()
{
    deletePorts();
    // Cleared before any port is made, so that ports created from here on start with 170 nodes
    // rather than 0.
    m_lightsDiscovered = false;
    if (Parlux *parlux = m_container ? m_container->parluxkit() : nullptr)
        parlux->sendDiscoverPorts(m_addressText);
    // Protocol 1 gets port 1 at once, without waiting for a reply. Type 3 puts it among the
    // scannable ports, so sendFrameV1() includes it.
    if (m_protocolVersion == 1) {
        setNodeCount(1, 170);
        setPortType(1, 3);
    }
}

void PowerSupply::discoverLights()
{
    Parlux *parlux = m_container ? m_container->parluxkit() : nullptr;
    if (!parlux)
        return;
    // Set before the scan request goes out, so a port first created by a reply also starts at 0.
    // Without a toolkit the method has already returned and the old counts stand.
    m_lightsDiscovered = true;
    for (int n : ports())
        setNodeCount(n, 0);
    if (m_protocolVersion == 1)
        parlux->sendBlinkScan(m_addressText);
    else if (m_protocolVersion == 2)
        parlux->sendBlinkScan2(m_addressText);
}

// Returns 0 when nothing was sent: no toolkit, a negative length, missing data or a protocol
// version other than 1 and 2. Version 1 goes through the port buffers, while version 2 sends the
// data for the single port directly.
int PowerSupply::sendFrame(int port, const unsigned char *data, int length)
{
    Parlux *parlux = m_container ? m_container->parluxkit() : nullptr;
    if (!parlux || length < 0 || (length > 0 && !data))
        return 0;
    if (m_protocolVersion == 1)
        return sendFrameV1(port, data, length);
    if (m_protocolVersion != 2)
        return 0;
    const unsigned int word = portType(port) == 3 ? 0xFFF0u : 0u;
    return parlux->sendPortOut(m_addressText, 0ul, static_cast<unsigned char>(port & 0xFF), 0u,
                               unsigned(length), word, data);
}

// Call it through sendFrame() only, which has checked the container, the toolkit and the data; the
// container is used below without a test.
int PowerSupply::sendFrameV1(int portNumber, const unsigned char *data, int length)
{
    Port *p = port(portNumber);
    if (!p) {
        qDebug().noquote() << tr("sendFrame: unknown v1 port: %1").arg(portNumber);
        return 0;
    }
    // Keeps at most 512 bytes, so the last byte of the 513-byte frame from turnOn() is dropped. A
    // shorter frame leaves the rest of the buffer as it was.
    if (length > 0) // an empty frame may come without data
        std::memcpy(p->buffer(), data, size_t(qMin(length, p->bufferSize())));

    // One DMX frame carries every port with lights, in port order.
    QByteArray frame;
    const QList<int> scannable = blinkScanablePorts();
    frame.reserve(int(scannable.size()) * Port::BufferSize + (m_paddedFrames ? 512 : 0));
    for (int n : scannable) {
        const Port *q = port(n);
        // The cap of 170 nodes gives at most 510 bytes, which stays inside the 512-byte buffer
        // whatever count was set. Ports with 170 and 50 nodes give 510 + 150 = 660 bytes, or 1172
        // with the padding.
        const int bytes = 3 * int(qMin(q->nodeCount(), 170u));
        frame.append(reinterpret_cast<const char *>(q->buffer()), bytes);
    }
    if (m_paddedFrames)
        frame.append(512, '\0');
    // Parlux refuses a frame longer than one datagram holds; the caller
    // reports the port.
    return m_container->parluxkit()->sendDMXFrame(
        m_addressText, static_cast<unsigned char>(0), static_cast<unsigned short>(0),
        reinterpret_cast<const unsigned char *>(frame.constData()), int(frame.size()));
}

int PowerSupply::turnOn(const QColor &color)
{
    // Read once: each QColor getter is a call, and the frame has hundreds of nodes.
    const auto r = static_cast<unsigned char>(color.red());
    const auto g = static_cast<unsigned char>(color.green());
    const auto b = static_cast<unsigned char>(color.blue());
    // Writes three bytes a round, so the frame length must stay a multiple of 3; 513 gives 171
    // rounds, the last ending at index 512.
    for (int i = 0; i < m_frameLength; i += 3) {
        m_frame[i] = r;
        m_frame[i + 1] = g;
        m_frame[i + 2] = b;
    }
    int result = 0;
    // Dictionary order, as the ports are kept.
    const QList<Port *> list = m_ports.values();
    // Stops at the first port that fails, and returns 0 for a supply without ports. Under protocol
    // 1 each round sends the channels of all scannable ports, so the first datagram still carries
    // the previous data of ports not yet reached.
    for (Port *p : list) {
        result = sendFrame(p->number(), m_frame, m_frameLength);
        if (!result) {
            qDebug().noquote() << tr("Failed to send port number %1").arg(p->number());
            break;
        }
    }
    return result;
}

// Works only for a discovered supply, which is named to the container by its MAC bytes. m_ip is
// not changed here.
bool PowerSupply::programIP(const QHostAddress &address)
{
    if (!m_discovered || !m_container)
        return false;
    return m_container->setIPAddress(reinterpret_cast<const char *>(m_macBytes), address) != 0;
}

bool PowerSupply::programIDString(const QString &text)
{
    if (!m_discovered || !m_container)
        return false;
    return m_container->setIDString(m_ip, text) != 0;
}

// --------------------------------------------------------------- placement

TemplateItem *PowerSupply::templateItem() const
{
    return m_template.data();
}

// Tells whether a template is set, not whether a map item exists; without a canvas a supply can be
// in the map and have no item.
bool PowerSupply::inMap() const
{
    return !m_template.isNull();
}

RegionItem *PowerSupply::region() const
{
    return m_region.data();
}

void PowerSupply::deleteMapItem()
{
    if (!m_mapItem)
        return;
    SupplyMapItem *item = m_mapItem;
    // Cleared before the delete, so code that calls back while the item is being destroyed finds
    // none.
    m_mapItem = nullptr;
    delete item;
}

// Replaces the template and rebuilds the map item at the same place. A null item only clears the
// placement. The connection is dropped first, so setting the same template twice does not make
// handleTemplateChanged() run twice.
bool PowerSupply::setTemplate(TemplateItem *item)
{
    double x = -1, y = -1;
    // Must come before deleteMapItem(), because the position is stored in the item; a supply
    // without one starts at -1, -1.
    location(x, y);
    disconnect(m_templateConnection);
    deleteMapItem();
    m_template = item;
    if (m_container)
        m_container->supplyPlacementChanged(this);
    if (!item)
        return true;
    m_templateConnection =
        connect(item, &TemplateItem::templateChanged, this, &PowerSupply::handleTemplateChanged);

    CanvasContainer *canvas = m_container ? m_container->canvasContainer() : nullptr;
    if (canvas) {
        m_mapItem = canvas->createMapItem(this);
        if (m_mapItem) {
            m_mapItem->setTemplate(item);
            m_mapItem->moveItemTo(x, y);
            m_mapItem->refreshSize();
            if (m_region)
                m_mapItem->setColor(m_region->color());
            m_mapItem->setDisplayStructure(canvas->displayMapItemStructure());
            m_mapItem->setPaintStructure(canvas->paintMapItemStructure());
            m_mapItem->showItem();
        }
    }
    return true;
}

// Matches by pointer or by id and removes the map item, but leaves m_template set: on true the
// caller has to clear it.
bool PowerSupply::removeTemplateReference(TemplateItem *item)
{
    // Also true for a supply without a map item (no canvas): the registry
    // then takes the template away, so no supply keeps pointing at it.
    if (!item || !m_template || (m_template != item && m_template->id() != item->id()))
        return false;
    if (m_mapItem) {
        SupplyMapItem *mapItem = m_mapItem;
        mapItem->repaintCanvas();
        deleteMapItem();
    }
    return true;
}

// With a null region the map item keeps its last colour. updated() is emitted even when the region
// is the same.
void PowerSupply::setRegion(RegionItem *region)
{
    disconnect(m_regionConnection);
    m_region = region;
    if (region) {
        m_regionConnection = connect(region, &RegionItem::updatedValues, this,
                                     &PowerSupply::handleRegionValuesChanged);
        if (m_mapItem)
            m_mapItem->setColor(region->color());
    }
    emit updated(m_serial);
}

// Has no effect without a map item, and the position is not remembered for a later one.
void PowerSupply::setLocation(double x, double y)
{
    if (!m_mapItem)
        return;
    m_mapItem->moveItemTo(x, y);
    m_mapItem->refreshSize();
}

void PowerSupply::location(double &x, double &y) const
{
    if (m_mapItem) {
        x = m_mapItem->itemX();
        y = m_mapItem->itemY();
    } else {
        x = -1;
        y = -1;
    }
}

void PowerSupply::rotate(double degrees)
{
    if (!m_mapItem)
        return;
    // One turn is added or taken off, which keeps the angle from 0 up to 360 for steps smaller
    // than a full turn: 350 + 20 gives 10, and 10 - 30 gives 340.
    m_rotation += degrees;
    if (m_rotation >= 360)
        m_rotation -= 360;
    if (m_rotation < 0)
        m_rotation += 360;
    m_mapItem->refreshSize();
}

// Stores the angle as given, without wrapping it, and keeps it even when there is no map item yet.
void PowerSupply::setRotation(double degrees)
{
    m_rotation = degrees;
    if (m_mapItem)
        m_mapItem->refreshSize();
}

// Reads 0 without a map item although m_rotation may hold an angle; saveSupply() writes m_rotation
// itself, so that angle is not lost.
double PowerSupply::rotation() const
{
    return m_mapItem ? m_rotation : 0.0;
}

void PowerSupply::setGridSize(double size)
{
    if (m_mapItem)
        m_mapItem->setGridSize(size);
}

void PowerSupply::setDisplayMapItemStructure(bool on)
{
    if (m_mapItem)
        m_mapItem->setDisplayStructure(on);
}

void PowerSupply::setPaintMapItemStructure(bool on)
{
    if (m_mapItem)
        m_mapItem->setPaintStructure(on);
}

// supplyXForm() and imageXForm() return what the last call here computed, so call it after a move
// or a turn and before reading them.
void PowerSupply::updateSupplyXForm()
{
    double x = -1, y = -1;
    location(x, y);
    const double r = rotation();
    m_supplyXForm = QTransform();
    m_supplyXForm.translate(x, y);
    // The call order means a point is turned first and then moved: with a place of 100, 50 and 90
    // degrees, the point 10, 0 becomes 0, 10 and ends at 100, 60.
    m_supplyXForm.rotate(r);

    CanvasContainer *canvas = m_container ? m_container->canvasContainer() : nullptr;
    double ix = 0, iy = 0;
    if (canvas) {
        // The same place measured from the video frame's offset on the canvas, and truncated.
        // Without a canvas the image transform only turns.
        ix = double(Coordinates::trunc(x - canvas->getVideoXOffset()));
        iy = double(Coordinates::trunc(y - canvas->getVideoYOffset()));
    }
    m_imageXForm = QTransform();
    m_imageXForm.translate(ix, iy);
    m_imageXForm.rotate(r);
}

void PowerSupply::handleTemplateChanged()
{
    if (m_mapItem)
        m_mapItem->refreshSize();
}

void PowerSupply::handleRegionValuesChanged()
{
    if (m_mapItem && m_region) {
        m_mapItem->setColor(m_region->color());
        emit updated(m_serial);
    }
}

// ----------------------------------------------------------------- records

bool PowerSupply::saveSupply(VellInterface &record) const
{
    // A supply without a template has no place to save, so the record is left untouched.
    if (!m_template)
        return false;
    double x = -1, y = -1;
    location(x, y);
    record.uid = m_serial;
    record.templateid = quint32(m_template->id());
    record.name = m_idText;
    // loadSupply() adds the same 30 back, so both must change together: 130 is stored as 100 and
    // read as 130. Without a map item -1 is stored as -31.
    record.x = x - 30;
    record.y = y - 30;
    record.theta = m_rotation;
    record.ip = QString::fromLatin1(m_addressText);
    record.mac = m_macText;
    record.sn = m_serial;
    record.ver = m_protocolVersion;
    record.uni = m_universe;
    record.vers = m_versionText;
    record.id = m_idText;
    record.region = m_region ? quint32(m_region->id()) : VellInterface::NoRegion;
    return true;
}

bool PowerSupply::saveSupplyAndChildren(VellMapModel &model) const
{
    // Supplies can share a template, so it is saved only if the model does not hold its id yet.
    if (m_template && !model.interfaceTemplates.find(quint32(m_template->id()))) {
        if (!m_template->saveTemplateAndChildren(model))
            return false;
    }
    auto *record = new VellInterface;
    if (!saveSupply(*record)) {
        delete record;
        return false;
    }
    // Filed under the serial, and only once the record is filled; a refused one was deleted above.
    model.interfaces.insert(m_serial, record);
    return true;
}

bool PowerSupply::loadSupply(VellInterface &record)
{
    setMAC(record.mac);
    // Strict dotted quad: an unreadable address leaves the parse's default,
    // 0.0.0.0, which shows, sorts and matches replies as that address.
    QHostAddress address = SupplyContainer::parseIPv4(record.ip);
    if (address.isNull())
        address = QHostAddress(quint32(0));
    setIP(address);
    setSerialNumber(record.sn);
    setIDString(record.id);
    setProtocolVersion(record.ver);
    setVersionString(record.vers);
    setUniverse(record.uni);

    RegionItem *region = nullptr;
    if (m_container && m_container->regionContainer()) {
        RegionContainer *regions = m_container->regionContainer();
        // An unknown region id falls back to the current region, which may be null as well.
        region = regions->getRegionItem(record.region);
        if (!region)
            region = regions->currentRegion();
    }
    setRegion(region);

    TemplateContainer *templates = m_container ? m_container->templateContainer() : nullptr;
    // An unknown template id is not an error: the supply loads unplaced and the method still
    // returns true.
    if (TemplateItem *item = templates ? templates->getTemplateItem(record.templateid) : nullptr) {
        if (!setTemplate(item))
            return false;
    }
    // A file may hold "nan" or "1e300"; such a place is made usable, as
    // the templates' own positions are.
    setRotation(std::isfinite(record.theta) ? record.theta : 0.0);
    // Comes after setTemplate(), since the location needs the map item made there.
    setLocation(Coordinates::sane(record.x + 30), Coordinates::sane(record.y + 30));
    return true;
}

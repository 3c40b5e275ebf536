/*
 * Holds the ordered slot records of one output and writes them out as a Vell output record.
 * Lookups accept any index and answer null, false or 0 outside the chain, so callers need not
 * check ranges first. Records given to replaceFixtureRef belong to the output until takeFixtureRef
 * hands them back, while canvas items are mostly left to the caller, who also renumbers them after
 * a removal.
 */
#include "TemplateOutputItem.h"

#include "DocumentCanvas.h"
#include "FixtureItem.h"
#include "FixtureRef.h"
#include "VellInterface.h"

TemplateOutputItem::TemplateOutputItem(int output, quint8 portType, QObject *parent,
                                       const QString &name)
    : QObject(parent), m_output(output), m_portType(portType)
{
    setObjectName(name);
}

TemplateOutputItem::~TemplateOutputItem()
{
    qDeleteAll(m_slots);
}

FixtureRef *TemplateOutputItem::fixtureRef(int i) const
{
    return (i >= 0 && i < m_slots.size()) ? m_slots.at(i) : nullptr;
}

FixtureItem *TemplateOutputItem::fixture(int i) const
{
    const FixtureRef *ref = fixtureRef(i);
    return ref ? ref->fixture : nullptr;
}

SlotItem *TemplateOutputItem::templateCanvasItem(int i) const
{
    const FixtureRef *ref = fixtureRef(i);
    return ref ? ref->canvasItem : nullptr;
}

bool TemplateOutputItem::fixtureLocation(double &x, double &y, int i) const
{
    const SlotItem *item = templateCanvasItem(i);
    if (!item)
        return false;
    x = item->slotX();
    y = item->slotY();
    return true;
}

double TemplateOutputItem::fixtureRotation(int i) const
{
    const FixtureRef *ref = fixtureRef(i);
    return ref ? ref->rotation : 0.0;
}

// Lists a fixture once per slot that holds it, so ids can repeat; empty slots are left out.
QList<quint32> TemplateOutputItem::fixtureIds() const
{
    QList<quint32> ids;
    for (const FixtureRef *ref : m_slots)
        if (ref->fixture)
            ids.append(ref->fixture->id());
    return ids;
}

// A null argument matches an empty slot, so callers test for null first if that is not meant.
bool TemplateOutputItem::holds(const FixtureItem *fixture) const
{
    for (const FixtureRef *ref : m_slots)
        if (ref->fixture == fixture)
            return true;
    return false;
}

bool TemplateOutputItem::removeFixtureReference(quint32 id)
{
    bool removed = false;
    // Goes backwards so that removing a slot does not shift those still to be visited; going
    // forwards, the second of two neighbouring matches would be skipped.
    for (int i = int(m_slots.size()) - 1; i >= 0; --i) {
        FixtureRef *ref = m_slots.at(i);
        if (ref->fixture && ref->fixture->id() == id) {
            m_slots.removeAt(i);
            delete ref->canvasItem;
            delete ref;
            removed = true;
        }
    }
    return removed;
}

// Takes over ref. The old record's canvas item is not deleted, so the caller deals with it
// beforehand. A negative i appends too, and putting the same record back changes nothing.
bool TemplateOutputItem::replaceFixtureRef(int i, FixtureRef *ref)
{
    if (!ref)
        return false;
    if (i < 0 || i >= m_slots.size()) {
        m_slots.append(ref);
    } else if (m_slots.at(i) != ref) {
        delete m_slots.at(i);
        m_slots[i] = ref;
    }
    return true;
}

// The caller now owns the record and has to see to its canvas item as well.
FixtureRef *TemplateOutputItem::takeFixtureRef(int i)
{
    if (i < 0 || i >= m_slots.size())
        return nullptr;
    return m_slots.takeAt(i);
}

bool TemplateOutputItem::save(VellInterfaceOutput &record, double originX, double originY) const
{
    // The record keeps the number in 8 bits, so output numbers need to stay within 0 to 255.
    record.portnum = quint8(m_output);
    record.porttype = m_portType;
    int nodes = 0;
    for (const FixtureRef *ref : m_slots) {
        if (!ref->fixture)
            continue;
        auto *f = new VellFixture;
        f->templateid = ref->fixture->id();
        f->name = ref->fixture->name();
        if (ref->canvasItem) {
            f->x = ref->canvasItem->slotX() - originX;
            f->y = ref->canvasItem->slotY() - originY;
        }
        f->theta = ref->rotation;
        // Each fixture starts after the nodes of those before it, three addresses per node: with
        // 4, 10 and 5 nodes the bases are 0, 12 and 42. Empty slots take no addresses.
        f->baseaddr = 3 * nodes;
        record.fixtures.append(f);
        nodes += ref->fixture->nodeCount();
    }
    return true;
}

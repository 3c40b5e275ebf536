/*
 * Keeps one supply template in memory: edits its outputs and their chains of fixture slots,
 * measures and draws them, and converts them to and from Vell records. Edits pass through to the
 * output objects, which hold the slot records; a slot's position lives in its canvas item, its
 * rotation in its record. Moving, turning or replacing a fixture marks the bounding rectangle
 * stale, and the next getBoundingRect renews both that rectangle and the slot transforms. Drawing
 * reads those transforms as they stand, so getBoundingRect has to run between such a change and
 * drawTemplate or fixtureXForm.
 */
#include "TemplateItem.h"

#include "SupplyContainer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Coordinates.h"
#include "DocumentCanvas.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "FixtureRef.h"
#include "TemplateContainer.h"
#include "TemplateOutputItem.h"
#include "VellInterface.h"
#include "VellMapModel.h"

TemplateItem::TemplateItem(TemplateContainer *container, const QString &name)
    : QObject(container), m_container(container), m_name(tr("New Template"))
{
    // The argument names only the QObject; the template's own name stays "New Template" until
    // setName runs.
    setObjectName(name);
}

TemplateItem::~TemplateItem()
{
    // Canvas items go first, while the slot records pointing to them still exist: an output's
    // destructor frees its records but not their canvas items.
    deleteAllCanvasItems();
    const QList<TemplateOutputItem *> outs = m_outputs.values();
    // Emptied before the outputs are destroyed, so a lookup made meanwhile cannot return a deleted
    // one.
    m_outputs.clear();
    qDeleteAll(outs);
}

void TemplateItem::setId(quint32 id)
{
    if (m_locked || m_id == id)
        return;
    m_id = id;
    // The supplies' version index counts placements by template id.
    if (SupplyContainer *supplies = m_container ? m_container->supplyContainer() : nullptr)
        supplies->templateIdentityChanged();
}

void TemplateItem::setName(const QString &name)
{
    if (m_locked)
        return;
    m_name = name;
    emit valuesChanged();
}

void TemplateItem::setLocked(bool locked)
{
    m_locked = locked;
}

QList<unsigned int> TemplateItem::outputList() const
{
    QList<unsigned int> list;
    for (const auto &e : m_outputs)
        list.append(e.first);
    std::sort(list.begin(), list.end());
    return list;
}

// Output numbers need not be consecutive: with outputs 2, 5 and 9, n = 1 gives 5. Past the end the
// result is 0, and only ok tells that from a real output 0.
unsigned int TemplateItem::nthOutput(unsigned int n, bool &ok) const
{
    const QList<unsigned int> list = outputList();
    ok = n < unsigned(list.size());
    return ok ? list.at(n) : 0;
}

TemplateOutputItem *TemplateItem::outputItem(unsigned int output) const
{
    return m_outputs.find(output);
}

quint8 TemplateItem::portType(unsigned int output) const
{
    const TemplateOutputItem *out = outputItem(output);
    return out ? out->portType() : 0;
}

// The fixtures are noted before the output goes and unfollowed after it has left m_outputs,
// because unfollowIfUnused searches m_outputs for remaining uses. A fixture noted twice does no
// harm: the second disconnect finds nothing. Callers check the lock.
void TemplateItem::deleteOutput(TemplateOutputItem *out)
{
    QList<FixtureItem *> fixtures;
    for (int i = 0; i < out->fixtureCount(); ++i) {
        FixtureRef *ref = out->fixtureRef(i);
        delete ref->canvasItem;
        ref->canvasItem = nullptr;
        if (ref->fixture)
            fixtures.append(ref->fixture);
    }
    m_outputs.takeItem(out);
    delete out;
    for (FixtureItem *f : std::as_const(fixtures))
        unfollowIfUnused(f);
}

bool TemplateItem::insertOutput(unsigned int output, quint8 portType)
{
    if (m_locked)
        return false;
    // The output it replaces takes its canvas items with it.
    if (TemplateOutputItem *old = outputItem(output))
        deleteOutput(old);
    // The new output starts without slots, even when it replaces one that had some, and is a
    // QObject child of this template.
    m_outputs.insert(output, new TemplateOutputItem(int(output), portType, this,
                                                    QStringLiteral("output item")));
    return true;
}

bool TemplateItem::removeOutput(unsigned int output)
{
    TemplateOutputItem *out = outputItem(output);
    if (m_locked || !out)
        return false;
    deleteOutput(out);
    m_boundingRectStale = true;
    emit templateChanged();
    requestMapRepaint();
    return true;
}

int TemplateItem::fixtureCount(unsigned int output) const
{
    const TemplateOutputItem *out = outputItem(output);
    return out ? out->fixtureCount() : 0;
}

FixtureItem *TemplateItem::fixture(unsigned int output, int i) const
{
    const TemplateOutputItem *out = outputItem(output);
    return out ? out->fixture(i) : nullptr;
}

SlotItem *TemplateItem::templateCanvasItem(unsigned int output, int i) const
{
    const TemplateOutputItem *out = outputItem(output);
    return out ? out->templateCanvasItem(i) : nullptr;
}

bool TemplateItem::fixtureLocation(double &x, double &y, unsigned int output, int i) const
{
    const TemplateOutputItem *out = outputItem(output);
    return out && out->fixtureLocation(x, y, i);
}

// Does nothing for a slot without a canvas item, as there is nowhere else to keep the position.
void TemplateItem::setFixtureLocation(double x, double y, unsigned int output, int i)
{
    SlotItem *item = templateCanvasItem(output, i);
    if (!item)
        return;
    item->moveSlotTo(x, y);
    m_boundingRectStale = true;
    emit templateChanged();
}

double TemplateItem::fixtureRotation(unsigned int output, int i) const
{
    const TemplateOutputItem *out = outputItem(output);
    return out ? out->fixtureRotation(i) : 0.0;
}

// Stores the angle as given, without wrapping it at 360. It also works for a slot that has no
// canvas item.
void TemplateItem::setFixtureRotation(double degrees, unsigned int output, int i)
{
    const TemplateOutputItem *out = outputItem(output);
    FixtureRef *ref = out ? out->fixtureRef(i) : nullptr;
    if (!ref)
        return;
    ref->rotation = degrees;
    m_boundingRectStale = true;
    if (ref->canvasItem)
        ref->canvasItem->updateLocation();
}

void TemplateItem::rotateFixture(unsigned int output, int i, double degrees)
{
    const TemplateOutputItem *out = outputItem(output);
    FixtureRef *ref = out ? out->fixtureRef(i) : nullptr;
    if (!ref)
        return;
    // Wraps by one turn at most: 350 + 20 gives 370 and becomes 10, 10 - 30 gives -20 and becomes
    // 340. That is enough while the stored angle lies between 0 and 360 and the step is no more
    // than a full turn either way.
    double r = ref->rotation + degrees;
    if (r >= 360.0)
        r -= 360.0;
    else if (r < 0.0)
        r += 360.0;
    ref->rotation = r;
    m_boundingRectStale = true;
    if (ref->canvasItem)
        ref->canvasItem->updateLocation();
}

bool TemplateItem::usesFixture(const FixtureItem *fixture) const
{
    for (const auto &e : m_outputs)
        if (e.second->holds(fixture))
            return true;
    return false;
}

// The unique connection keeps one link per fixture however many slots hold it; otherwise each node
// change would run the handler once per slot.
void TemplateItem::follow(FixtureItem *fixture)
{
    if (fixture)
        connect(fixture, &FixtureItem::nodeLocationChanged, this,
                &TemplateItem::handleFixtureNodesChanged, Qt::UniqueConnection);
}

// Call this only after the slot has let go of the fixture, as a slot still holding it counts as a
// use and keeps the connection.
void TemplateItem::unfollowIfUnused(FixtureItem *fixture)
{
    if (fixture && !usesFixture(fixture))
        disconnect(fixture, &FixtureItem::nodeLocationChanged, this,
                   &TemplateItem::handleFixtureNodesChanged);
}

// Each canvas item remembers its slot index, so it must be told the new one when earlier slots go:
// after slot 1 is removed, the item of old slot 2 belongs to slot 1.
void TemplateItem::renumberSlots(TemplateOutputItem *out)
{
    for (int j = 0; j < out->fixtureCount(); ++j) {
        FixtureRef *ref = out->fixtureRef(j);
        if (ref->canvasItem)
            ref->canvasItem->setReferences(this, ref, unsigned(out->output()), unsigned(j));
    }
}

// Where a slot goes that has no position of its own: slot 0 at (10, 10),
// slot 1 beside slot 0 (below a wide fixture, right of a tall one), later
// slots continuing the line of the two before. Slots without a canvas item
// have no position; the rule then starts again from the last one that has.
QPointF TemplateItem::layoutPosition(TemplateOutputItem *out, int i) const
{
    auto position = [out](int j, QPointF &p) {
        const SlotItem *item = out->templateCanvasItem(j);
        if (!item)
            return false;
        p = QPointF(item->slotX(), item->slotY());
        return true;
    };
    auto beside = [out](int j, const QPointF &p) {
        // A slot without a fixture counts as 10 by 10. QRect's right and bottom are the last
        // pixels inside, hence the + 1. From (10, 10), a fixture 30 wide and 10 high puts the next
        // slot at (10, 20), one 10 wide and 30 high at (20, 10); a square one also goes to the
        // right.
        double w = 10, h = 10;
        if (FixtureItem *f = out->fixture(j)) {
            QRect r;
            f->getBoundingRect(r, FixtureItem::NodeSize);
            w = r.right() - r.left() + 1;
            h = r.bottom() - r.top() + 1;
        }
        return h < w ? QPointF(p.x(), p.y() + h) : QPointF(p.x() + w, p.y());
    };
    if (i <= 0)
        return QPointF(10, 10);
    QPointF a, b;
    // Repeats the last step: slots at (10, 10) and (10, 20) put the next at (10, 30).
    if (i >= 2 && position(i - 2, a) && position(i - 1, b))
        return QPointF(2 * b.x() - a.x(), 2 * b.y() - a.y());
    if (position(i - 1, b))
        return beside(i - 1, b);
    // Slot 0 has no position here, so it is taken to be at (10, 10), where it would have been laid
    // out.
    if (i == 1)
        return beside(0, QPointF(10, 10));
    return QPointF(10, 10);
}

// Puts a fixture into slot i, or appends when i is past the end. A slot that had a canvas item
// passes its position and rotation on to the new record; one without gets a laid-out position, and
// an appended one starts at (0, 0). With a null item the slot holds the fixture but has no
// position, so it is neither measured nor drawn.
bool TemplateItem::setFixture(unsigned int output, int i, FixtureItem *fixture, SlotItem *item)
{
    TemplateOutputItem *out = outputItem(output);
    if (m_locked || !out || i < 0)
        return false;
    auto *ref = new FixtureRef;
    ref->fixture = fixture;
    ref->canvasItem = item;
    follow(fixture);

    QPointF p(0, 0);
    FixtureItem *oldFixture = nullptr;
    if (FixtureRef *old = out->fixtureRef(i)) {
        oldFixture = old->fixture;
        if (old->canvasItem) {
            p = QPointF(old->canvasItem->slotX(), old->canvasItem->slotY());
            ref->rotation = old->rotation;
            // The caller may pass the slot's present item again, which must then survive the swap.
            if (old->canvasItem != item)
                delete old->canvasItem;
            old->canvasItem = nullptr;
        } else {
            p = layoutPosition(out, i);
        }
    }
    out->replaceFixtureRef(i, ref); // destroys the old record
    // Runs after the swap so that the search sees the new record: putting the same fixture back
    // keeps its connection.
    unfollowIfUnused(oldFixture);

    if (item) {
        // An i beyond the chain was appended: i = 7 with three slots present ends up at index 3,
        // and the item must be given that number.
        const int index = out->fixtureRef(i) == ref ? i : out->fixtureCount() - 1;
        // The item learns its template and slot before it is moved, since a moving item reports to
        // its template.
        item->setReferences(this, ref, output, unsigned(index));
        item->moveSlotTo(p.x(), p.y());
        item->updateLocation();
    }
    m_boundingRectStale = true;
    emit templateChanged();
    return true;
}

// Puts a new record at slot i without shifting later slots: a slot already there is replaced, and
// an i outside the chain appends. Unlike setFixture it carries over neither position nor rotation
// and does not move the item. Null for both pointers makes an empty slot, which load and clone
// then fill through setFixture.
bool TemplateItem::insertFixture(unsigned int output, int i, FixtureItem *fixture, SlotItem *item)
{
    TemplateOutputItem *out = outputItem(output);
    if (m_locked || !out)
        return false;
    auto *ref = new FixtureRef;
    ref->fixture = fixture;
    ref->canvasItem = item;
    follow(fixture);
    FixtureItem *oldFixture = out->fixture(i);
    if (FixtureRef *old = out->fixtureRef(i)) {
        if (old->canvasItem != item)
            delete old->canvasItem; // the replaced slot's item would be orphaned
        old->canvasItem = nullptr;
    }
    out->replaceFixtureRef(i, ref);
    unfollowIfUnused(oldFixture);
    if (item) {
        const int index = out->fixtureRef(i) == ref ? i : out->fixtureCount() - 1;
        item->setReferences(this, ref, output, unsigned(index));
    }
    m_boundingRectStale = true;
    emit templateChanged();
    return true;
}

bool TemplateItem::removeFixture(unsigned int output, int i)
{
    TemplateOutputItem *out = outputItem(output);
    if (m_locked || !out || !out->fixtureRef(i))
        return false;
    FixtureRef *ref = out->takeFixtureRef(i);
    // Read before the record is deleted; the fixture itself is not owned here and lives on.
    FixtureItem *f = ref->fixture;
    delete ref->canvasItem;
    delete ref;
    unfollowIfUnused(f);
    renumberSlots(out);
    m_boundingRectStale = true;
    emit templateChanged();
    requestMapRepaint();
    return true;
}

// Empties the template of a fixture, in whatever outputs and slots it appears. Slots are matched
// by the fixture's id and removed whole, so later ones move up and need renumbering. The lock is
// not consulted, unlike in removeFixture.
void TemplateItem::removeFixtureReferences(FixtureItem *fixture)
{
    if (!fixture)
        return;
    bool any = false;
    for (const auto &e : m_outputs) {
        if (e.second->removeFixtureReference(fixture->id())) {
            renumberSlots(e.second);
            any = true;
        }
    }
    unfollowIfUnused(fixture);
    if (any) {
        m_boundingRectStale = true;
        emit templateChanged();
    }
}

// Calls visit(ref) for every placed fixture of outputs (one with its
// fixture template and its slot on the template canvas), output by output.
template <class Outputs, class Visit>
static void forEachPlacedFixture(const Outputs &outputs, Visit visit)
{
    for (const auto &e : outputs) {
        const TemplateOutputItem *out = e.second;
        for (int i = 0; i < out->fixtureCount(); ++i) {
            const FixtureRef *ref = out->fixtureRef(i);
            if (ref->fixture && ref->canvasItem)
                visit(ref);
        }
    }
}

bool TemplateItem::getBoundingRect(QRect &rect, double size)
{
    // The cache does not record the size it was computed for, so callers need to agree on one
    // size; until the next change a different one has no effect. A negative result is cached too.
    if (!m_boundingRectStale) {
        if (m_boundingRectResult)
            rect = m_boundingRect;
        return m_boundingRectResult;
    }
    bool any = false;
    QRect result;
    forEachPlacedFixture(m_outputs, [&](const FixtureRef *ref) {
        QRect fr;
        ref->fixture->getBoundingRect(fr, size);
        QRect turned = Coordinates::turnedRect(fr.right() - fr.left(), fr.bottom() - fr.top(),
                                               ref->rotation);
        turned.translate(Coordinates::trunc(ref->canvasItem->slotX()),
                         Coordinates::trunc(ref->canvasItem->slotY()));
        result = any ? result.united(turned) : turned;
        any = true;
    });
    // Transforms are relative to the top left of the union, so the drawing starts at the origin
    // wherever the slots lie on the canvas.
    const int left = any ? result.left() : 0;
    const int top = any ? result.top() : 0;
    // This pass also covers slots that have a canvas item but no fixture, which the union leaves
    // out.
    for (const auto &e : m_outputs) {
        const TemplateOutputItem *out = e.second;
        for (int i = 0; i < out->fixtureCount(); ++i) {
            FixtureRef *ref = out->fixtureRef(i);
            if (!ref->canvasItem)
                continue;
            QTransform t;
            // Translate before rotate makes Qt turn a point about the slot's own origin first and
            // move it afterwards. With the union's corner at (40, 25), a slot at (50, 30) is moved
            // by (10, 5).
            t.translate(ref->canvasItem->slotX() - left, ref->canvasItem->slotY() - top);
            t.rotate(ref->rotation);
            ref->transform = t;
        }
    }
    m_boundingRect = result;
    m_boundingRectResult = any;
    m_boundingRectStale = false;
    if (any)
        rect = result;
    return any;
}

// Leaves m as passed in when the slot is missing or has no canvas item.
void TemplateItem::fixtureXForm(QTransform &m, unsigned int output, int i) const
{
    const TemplateOutputItem *out = outputItem(output);
    const FixtureRef *ref = out ? out->fixtureRef(i) : nullptr;
    if (ref && ref->canvasItem)
        m = ref->transform;
}

void TemplateItem::drawTemplate(QPainter &p, double size, bool drawStructure, bool paintColours,
                                const QTransform &imageXForm)
{
    // A fixture's drawing changes nothing but the transform set here (its
    // pen changes are undone inside), so only the transform is put back.
    const QTransform before = p.worldTransform();
    forEachPlacedFixture(m_outputs, [&](const FixtureRef *ref) {
        // Qt applies the left factor first: the slot's transform takes a point from the fixture to
        // the template, then the painter's earlier transform takes it on.
        p.setWorldTransform(ref->transform * before);
        ref->fixture->drawFixture(p, size, drawStructure, paintColours,
                                  ref->transform * imageXForm);
    });
    p.setWorldTransform(before);
}

// Only the width and height of the rectangle are used, because the slot transforms have already
// moved the union's corner to the origin.
void TemplateItem::drawBoundingBox(QPainter &p, double size)
{
    QRect r;
    if (!getBoundingRect(r, size))
        return;
    const int w = r.right() - r.left() + 1;
    const int h = r.bottom() - r.top() + 1;
    p.drawRect(1, 1, w - 1, h - 1); // covers w by h pixels, as the old canvas drew it
}

// The signal does not say which fixture changed, so the canvas items of all slots are refreshed.
void TemplateItem::handleFixtureNodesChanged()
{
    bool any = false;
    for (const auto &e : m_outputs) {
        const TemplateOutputItem *out = e.second;
        for (int i = 0; i < out->fixtureCount(); ++i) {
            if (SlotItem *item = out->templateCanvasItem(i)) {
                item->updateLocation();
                any = true;
            }
        }
    }
    // Slots without canvas items add nothing to the bounding rectangle, so if none has one there
    // is nothing to renew or announce.
    if (!any)
        return;
    m_boundingRectStale = true;
    emit templateChanged();
    requestMapRepaint();
}

void TemplateItem::showCanvasItems(bool on)
{
    for (const auto &e : m_outputs) {
        for (int i = 0; i < e.second->fixtureCount(); ++i)
            if (SlotItem *item = e.second->templateCanvasItem(i))
                item->setShown(on);
    }
}

// The slots keep their fixtures and rotations but lose their positions, which go with the items.
// Clearing the pointers keeps later deletions and lookups from touching a deleted item.
void TemplateItem::deleteAllCanvasItems()
{
    for (const auto &e : m_outputs) {
        for (int i = 0; i < e.second->fixtureCount(); ++i) {
            FixtureRef *ref = e.second->fixtureRef(i);
            delete ref->canvasItem;
            ref->canvasItem = nullptr;
        }
    }
    m_boundingRectStale = true;
}

void TemplateItem::canvasItemMoved()
{
    m_boundingRectStale = true;
    emit templateChanged();
    requestMapRepaint();
}

void TemplateItem::requestMapRepaint()
{
    if (m_container)
        m_container->itemRequestsMapRepaint();
}

QColor TemplateItem::selectionColor() const
{
    return m_container ? m_container->selectionColor() : QColor(Qt::red);
}

QColor TemplateItem::structureColor() const
{
    return m_container ? m_container->nodeColor() : QColor(Qt::green);
}

QColor TemplateItem::boundingRectColor() const
{
    return QColor(Qt::blue);
}

// Two templates match when id, name, output numbers and slot counts agree and each fixture here
// has an equal one in the same slot, with the same rotation and position. Angles and positions are
// compared exactly, without a tolerance.
bool TemplateItem::compare(TemplateItem &other)
{
    if (m_id != other.m_id || m_name != other.m_name || outputList() != other.outputList())
        return false;
    for (const auto &e : m_outputs) {
        const TemplateOutputItem *a = e.second;
        const TemplateOutputItem *b = other.outputItem(e.first);
        if (!b || a->fixtureCount() != b->fixtureCount())
            return false;
        for (int i = 0; i < a->fixtureCount(); ++i) {
            FixtureItem *fa = a->fixture(i);
            if (!fa)
                continue;
            if (a->fixtureRotation(i) != b->fixtureRotation(i))
                return false;
            // fixtureLocation leaves its arguments alone for a slot without a canvas item, so
            // starting at 0 makes two unplaced slots compare equal.
            double ax = 0, ay = 0, bx = 0, by = 0;
            const bool ha = a->fixtureLocation(ax, ay, i);
            const bool hb = b->fixtureLocation(bx, by, i);
            if (ha != hb || ax != bx || ay != by)
                return false;
            FixtureItem *fb = b->fixture(i);
            if (!fb || !fa->compare(*fb))
                return false;
        }
    }
    return true;
}

// Null when there is no container or it has no template canvas; callers have to cope with that.
SlotItem *TemplateItem::newSlotItem() const
{
    Canvas *canvas = m_container ? m_container->templateCanvas() : nullptr;
    return canvas ? DocumentCanvas::createSlotItem(canvas) : nullptr;
}

// Copies outputs, fixtures, rotations and positions, but neither the id nor the lock. Outputs
// already here whose numbers the source does not use stay.
void TemplateItem::clone(TemplateItem *from)
{
    if (!from || from == this)
        return;
    setName(tr("Copy of ") + from->name());
    FixtureContainer *library = m_container ? m_container->fixtureContainer() : nullptr;
    for (unsigned int output : from->outputList()) {
        const TemplateOutputItem *src = from->outputItem(output);
        insertOutput(output, src->portType());
        for (int i = 0; i < src->fixtureCount(); ++i) {
            FixtureItem *f = src->fixture(i);
            // Takes over only a fixture that this template's own library lists, as the same
            // object, under its id. Anything else leaves the slot out.
            if (!f || !library || library->getFixtureItem(f->id()) != f)
                continue;
            SlotItem *item = newSlotItem();
            if (!item)
                continue;
            // Fills in for slots skipped so far, so that the fixture keeps its index: if source
            // slots 0 and 1 were empty, two empty slots are added before slot 2. Empty slots at
            // the end of the chain are not copied.
            while (fixtureCount(output) < i)
                insertFixture(output, fixtureCount(output), nullptr, nullptr);
            insertFixture(output, i, nullptr, nullptr);
            setFixture(output, i, f, item);
            // Rotation and position have to follow setFixture, which installs a fresh record and
            // places the item itself.
            setFixtureRotation(src->fixtureRotation(i), output, i);
            double x = 0, y = 0;
            src->fixtureLocation(x, y, i);
            setFixtureLocation(x, y, output, i);
        }
    }
}

bool TemplateItem::save(VellInterfaceTemplate &record)
{
    QRect r;
    getBoundingRect(r, FixtureItem::NodeSize);
    // Fixture positions are saved relative to this corner, and load adds it back: with the left
    // edge at 40, a slot at x = 55 is written as 15 and read as 40 + 15. With nothing placed the
    // rectangle stays default and both offsets are 0.
    record.xoffset = r.left();
    record.yoffset = r.top();
    record.locked = m_locked;
    record.name = m_name;
    record.uid = m_id;
    for (unsigned int output : outputList()) {
        auto *out = new VellInterfaceOutput;
        outputItem(output)->save(*out, r.left(), r.top());
        record.outputs.append(out);
    }
    return true;
}

// Expects an unlocked template, since the setters and insertions used here refuse to change a
// locked one.
bool TemplateItem::load(const VellInterfaceTemplate &record)
{
    setId(record.uid);
    setName(record.name);
    FixtureContainer *library = m_container ? m_container->fixtureContainer() : nullptr;
    for (const VellInterfaceOutput *out : record.outputs) {
        // If a record repeats a port number, the later output replaces the earlier one.
        insertOutput(out->portnum, out->porttype);
        int j = 0;
        for (const VellFixture *f : out->fixtures) {
            FixtureItem *fixture = library ? library->getFixtureItem(f->templateid) : nullptr;
            // Ends the load halfway: outputs and slots read so far stay, and the record's lock is
            // not taken over. The canvas item is created only after this check, so none is left
            // behind.
            if (!fixture)
                return false;
            SlotItem *item = newSlotItem();
            insertFixture(out->portnum, j, nullptr, nullptr);
            setFixture(out->portnum, j, fixture, item);
            setFixtureRotation(Coordinates::saneAngle(f->theta), out->portnum, j);
            setFixtureLocation(Coordinates::sane(record.xoffset + f->x),
                               Coordinates::sane(record.yoffset + f->y), out->portnum, j);
            ++j;
        }
    }
    // Comes last because a lock set earlier would block every insertion above.
    m_locked = record.locked;
    m_boundingRectStale = true;
    return true;
}

// Writes the fixtures before the template that refers to them by id. One whose id the model
// already has is skipped, so templates can share a fixture.
bool TemplateItem::saveTemplateAndChildren(VellMapModel &model)
{
    for (const auto &e : m_outputs) {
        const TemplateOutputItem *out = e.second;
        for (int i = 0; i < out->fixtureCount(); ++i) {
            FixtureItem *f = out->fixture(i);
            if (f && !model.fixtureTemplates.contains(f->id()))
                f->saveFixtureAndChildren(model);
        }
    }
    // Allocated on the heap because the model keeps the pointer, filed under the template's id.
    auto *record = new VellInterfaceTemplate;
    save(*record);
    model.interfaceTemplates.insert(record->uid, record);
    return true;
}

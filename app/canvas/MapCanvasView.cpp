/*
 * Shows the map's items and works on the supplies behind them: the selection is read from the
 * supply container, and the menu commands and supply drags act on what it returns.
 * setSupplyContainer() gives the container to the view and to its selection object; without one,
 * both item lists are empty. While a supply is dragged, the item under the pointer is selected to
 * mark the target, and the drop queues associateDroppedSupply() for later.
 */
#include "MapCanvasView.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include "CanvasContainer.h"
#include "DialogSeam.h"
#include "MapItem.h"
#include "PowerSupply.h"
#include "SupplyContainer.h"
#include "SupplyDropText.h"

// ---------------------------------------------------------------------------
// MapSelectedItems

MapSelectedItems::MapSelectedItems(Canvas *canvas, QObject *parent, const QString &name)
    : SelectedItems(canvas, parent, name)
{
}

void MapSelectedItems::setSupplyContainer(SupplyContainer *supplies)
{
    m_supplies = supplies;
}

CanvasItemList MapSelectedItems::selectedItems() const
{
    // Asked for afresh on each call; nothing is stored here, so the list follows the supplies as
    // they come and go.
    return m_supplies ? m_supplies->selectedMapItems() : CanvasItemList();
}

CanvasItemList MapSelectedItems::allItems() const
{
    return m_supplies ? m_supplies->allMapItems() : CanvasItemList();
}

// ---------------------------------------------------------------------------
// MapCanvasView

MapCanvasView::MapCanvasView(Canvas *canvas, QWidget *parent, const QString &name,
                             Qt::WindowFlags f)
    : CanvasView(canvas, parent, name, f)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The base constructor could only make the base selection object.
    resetSelectionObject();
    buildContextMenu();
}

MapCanvasView::~MapCanvasView() = default;

SelectedItems *MapCanvasView::createSelectionObject()
{
    auto *selection = new MapSelectedItems(canvas(), this, QStringLiteral("selected items"));
    // A selection object made after setSupplyContainer() gets the container here; one made earlier
    // is given it by that method.
    selection->setSupplyContainer(m_supplies);
    return selection;
}

void MapCanvasView::setSupplyContainer(SupplyContainer *supplies)
{
    m_supplies = supplies;
    if (auto *selection = qobject_cast<MapSelectedItems *>(this->selection()))
        selection->setSupplyContainer(supplies);
}

void MapCanvasView::buildContextMenu()
{
    // The actions are kept in members because contextMenuEvent() switches them one by one.
    m_contextMenu = createContextMenu();
    m_deleteAction = m_contextMenu->addAction(tr("Delete Selection"), this,
                                              &MapCanvasView::handleDeleteSelection);
    m_contextMenu->addSeparator();
    m_rotateCWAction = m_contextMenu->addAction(tr("Rotate Selection CW"), this,
                                                &MapCanvasView::handleRotateSelectionCW);
    m_rotateCCWAction = m_contextMenu->addAction(tr("Rotate Selection CCW"), this,
                                                 &MapCanvasView::handleRotateSelectionCCW);
    m_contextMenu->addSeparator();
    m_changeTemplatesAction = m_contextMenu->addAction(
        tr("Change Selected Templates"), this, &MapCanvasView::handleChangeSelectionTemplates);
    m_changeRegionsAction = m_contextMenu->addAction(
        tr("Change Selected Regions"), this, &MapCanvasView::handleChangeSelectionRegion);
}

void MapCanvasView::contextMenuEvent(QContextMenuEvent *e)
{
    const bool any = !selection()->isEmpty();
    m_deleteAction->setEnabled(any);
    m_rotateCWAction->setEnabled(any);
    m_rotateCCWAction->setEnabled(any);
    m_changeTemplatesAction->setEnabled(any);
    m_contextMenu->popup(e->globalPos());
    e->accept();
}

void MapCanvasView::handleDeleteSelection()
{
    // Deleting is left to the canvas container, reached through the supplies; if either is absent,
    // the command does nothing.
    CanvasContainer *controller = m_supplies ? m_supplies->canvasContainer() : nullptr;
    if (controller)
        controller->deleteSelection();
}

// The rtti() test has to come before the static_cast, which checks nothing itself.
void MapCanvasView::rotateItem(CanvasItem *item, double degrees)
{
    // Each placed template also turns about its own position.
    if (item && item->rtti() == CanvasRtti::MapItem)
        static_cast<MapItem *>(item)->rotate(degrees);
}

void MapCanvasView::rotateSelectionBy(double degrees)
{
    double cx = 0, cy = 0;
    // With nothing selected this returns before dirty(), so an empty command does not mark the
    // document as changed.
    if (!getSelectionCenter(cx, cy))
        return;
    rotateSelection(cx, cy, degrees);
    emit dirty();
}

void MapCanvasView::handleRotateSelectionCW()
{
    rotateSelectionBy(90.0);
}

void MapCanvasView::handleRotateSelectionCCW()
{
    rotateSelectionBy(-90.0);
}

// The supplies of the selected map items, taken before anything changes:
// giving a supply a new template deletes its old item.
static QList<QPointer<PowerSupply>> selectedSupplies(const CanvasItemList &items)
{
    // A QPointer turns null when its supply is deleted, so the loops over this list can skip a
    // supply that goes while they run.
    QList<QPointer<PowerSupply>> list;
    for (CanvasItem *item : items) {
        if (item && item->rtti() == CanvasRtti::MapItem) {
            if (PowerSupply *s = static_cast<MapItem *>(item)->supply())
                list.append(s);
        }
    }
    return list;
}

void MapCanvasView::handleChangeSelectionTemplates()
{
    if (selection()->isEmpty() || !m_supplies || !m_supplies->templateContainer())
        return;
    TemplateItem *chosen = DialogSeam::current()->getTemplate(this, m_supplies->templateContainer());
    if (!chosen)
        return;
    // Taken after the dialog, so it holds the selection at the time of the answer, and before the
    // loop, which deselects supplies as it goes.
    const auto supplies = selectedSupplies(selectedItems());
    for (const QPointer<PowerSupply> &s : supplies) {
        if (!s)
            continue;
        // The new item starts unselected, so the supply is deselected (and
        // turned dark) first: item and supply must agree.
        if (MapItem *old = s->mapItem())
            selection()->removeItem(old);
        // Outside the if above, so a supply without an item is deselected too.
        s->setSelected(false);
        s->setTemplate(chosen);
        emit dirty();
    }
}

void MapCanvasView::handleChangeSelectionRegion()
{
    RegionContainer *regions = m_supplies ? m_supplies->regionContainer() : nullptr;
    if (selection()->isEmpty() || !regions)
        return;
    RegionItem *chosen = DialogSeam::current()->getRegion(this, regions);
    if (!chosen)
        return;
    const auto supplies = selectedSupplies(selectedItems());
    for (const QPointer<PowerSupply> &s : supplies) {
        if (!s)
            continue;
        // This loop deselects nothing itself, unlike the one for templates. dirty() follows each
        // supply changed, so three supplies give three signals.
        s->setRegion(chosen);
        emit dirty();
    }
}

// ---------------------------------------------------------------------------
// The supply drag

bool MapCanvasView::supplySerialFromMime(const QMimeData *mime, quint32 &serial)
{
    // The same test as FixtureCanvasView::decodeSupplyDrag(), so both views take the same drags.
    return mime && mime->hasText() && parseSupplyDropText(mime->text(), serial);
}

MapItem *MapCanvasView::mapItemAt(const QPoint &canvasPoint) const
{
    // Only the topmost hit counts: an item of another kind lying over a map item gives null.
    CanvasItem *item = itemAt(canvasPoint, CanvasZ::MinHitZ);
    if (!item || item->rtti() != CanvasRtti::MapItem)
        return nullptr;
    return static_cast<MapItem *>(item);
}

void MapCanvasView::dragEnterEvent(QDragEnterEvent *e)
{
    // Taken so that the moves follow; each move decides on its own.
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

void MapCanvasView::dragMoveEvent(QDragMoveEvent *e)
{
    const QPoint p = mapToCanvas(e->position().toPoint());
    // Scrolls when the pointer comes within 50 pixels of the viewport's edge, so a drag can reach
    // parts of the map out of view. p was worked out before this and still names the point the
    // event was sent for.
    ensureVisible(QRectF(p, QSizeF(1, 1)), 50, 50);

    quint32 serial = 0;
    MapItem *item = mapItemAt(p);
    if (item && supplySerialFromMime(e->mimeData(), serial)) {
        // Qt may hold back further moves while the pointer stays inside the accepted rectangle, so
        // it is kept to this one item; otherwise a neighbour could be passed over unnoticed.
        e->setDropAction(Qt::CopyAction);
        // The answer rectangle is in the viewport's coordinates.
        e->accept(viewportTransform().mapRect(item->hitRect()).toAlignedRect());
        // Together these two calls leave the item as the only one selected, whether or not it was
        // selected before.
        selection()->clearAllBut(item);
        selection()->addItem(item);
        return;
    }
    e->ignore();
    // Takes the mark off the item the pointer has just left.
    clearSelection();
}

void MapCanvasView::dragLeaveEvent(QDragLeaveEvent *e)
{
    clearSelection();
    e->accept();
}

void MapCanvasView::dropEvent(QDropEvent *e)
{
    const QPoint p = mapToCanvas(e->position().toPoint());
    quint32 dropped = 0;
    // Item and text are tested again, as the place of the drop decides, not the answer to the last
    // move.
    MapItem *item = mapItemAt(p);
    if (!item || !supplySerialFromMime(e->mimeData(), dropped)) {
        e->ignore();
        return;
    }
    PowerSupply *placed = item->supply();
    if (!placed || !placed->container()) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The association may ask questions (a message box); it runs once the
    // drag, and its own event loop, are over.
    const quint32 placedSerial = quint32(placed->serialNumber());
    // The placed supply may be gone when the timer fires, so the lambda takes its serial number
    // instead of a pointer. The registry test drops the request if the container was deleted or
    // exchanged meanwhile, and passing this as context cancels it if the view goes.
    QPointer<SupplyContainer> registry = placed->container();
    QTimer::singleShot(0, this, [this, registry, placedSerial, dropped] {
        if (registry && registry == m_supplies)
            associateDroppedSupply(placedSerial, dropped);
    });
}

void MapCanvasView::associateDroppedSupply(quint32 placedSerial, quint32 droppedSerial)
{
    if (!m_supplies)
        return;
    // Deselected first: the placed supply may stay listed without a place
    // (a supply of the network), and must not stay lit.
    clearSelection();
    m_supplies->associate(placedSerial, droppedSerial);
    // Cleared again, so that nothing selected during associate() stays selected beside the item
    // added below.
    clearSelection();
    // Looked up only now, because the association decides whether the dropped supply has an item;
    // without one the selection stays empty.
    if (PowerSupply *s = m_supplies->supply(droppedSerial)) {
        if (MapItem *item = s->mapItem())
            selection()->addItem(item);
    }
}

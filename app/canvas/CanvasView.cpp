/*
 * Turns mouse input on a canvas into selecting, dragging and rubber-band picking, and offers zoom,
 * rotation and grid snapping of the selection. A press chooses the mode, moves act on that mode,
 * and the release ends it, snapping and reporting what was dragged. The selection is no stored
 * list: each item carries its own flag, and SelectedItems collects the flagged ones by walking the
 * canvas whenever it is asked. Mouse positions are converted to canvas coordinates before any of
 * this logic sees them.
 */
#include "CanvasView.h"

#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QtMath>
#include <cmath>
#include <utility>

#include "CanvasItem.h"

// ---------------------------------------------------------------------------
// SelectedItems

SelectedItems::SelectedItems(Canvas *canvas, QObject *parent, const QString &name)
    : QObject(parent), m_canvas(canvas)
{
    setObjectName(name);
}

SelectedItems::~SelectedItems() = default;

Canvas *SelectedItems::canvas() const
{
    return m_canvas.data();
}

// Walks all items of the canvas on each call, so callers that need the result more than once
// should keep the list.
CanvasItemList SelectedItems::selectedItems() const
{
    CanvasItemList result;
    const CanvasItemList all = allItems();
    for (CanvasItem *item : all) {
        if (item && item->selected())
            result.append(item);
    }
    return result;
}

CanvasItemList SelectedItems::allItems() const
{
    return m_canvas ? m_canvas->allItems() : CanvasItemList();
}

void SelectedItems::addItem(CanvasItem *item)
{
    if (!item)
        return;
    item->setSelected(true);
    emit selectionChange();
}

void SelectedItems::removeItem(CanvasItem *item)
{
    if (!item)
        return;
    item->setSelected(false);
    emit selectionChange();
}

// The signal goes out even when nothing was selected, so listeners must cope with a change that
// changes nothing.
void SelectedItems::clear()
{
    const CanvasItemList selected = selectedItems();
    for (CanvasItem *item : selected)
        item->setSelected(false);
    emit selectionChange();
}

// Leaves the state of keep as it was: an unselected keep does not become selected here.
void SelectedItems::clearAllBut(CanvasItem *keep)
{
    const CanvasItemList selected = selectedItems();
    for (CanvasItem *item : selected) {
        if (item != keep)
            item->setSelected(false);
    }
    emit selectionChange();
}

void SelectedItems::setList(const CanvasItemList &list)
{
    // Only items whose state changes are touched: the band calls this on
    // every mouse move, over canvases of many thousand items.
    const QSet<CanvasItem *> wanted(list.cbegin(), list.cend());
    const CanvasItemList selectedNow = selectedItems();
    const QSet<CanvasItem *> current(selectedNow.cbegin(), selectedNow.cend());
    const CanvasItemList all = allItems();
    // The loop runs over the canvas, not over the given list. Entries of the list that are not on
    // this canvas are therefore only compared as pointers and otherwise ignored.
    for (CanvasItem *item : all) {
        if (!item)
            continue;
        const bool want = wanted.contains(item);
        if (want != current.contains(item))
            item->setSelected(want);
    }
    emit selectionChange();
}

bool SelectedItems::isEmpty() const
{
    return selectedItems().isEmpty();
}

// Emits nothing; the view's callers announce the move where they need to.
void SelectedItems::moveBy(double dx, double dy)
{
    const CanvasItemList selected = selectedItems();
    for (CanvasItem *item : selected)
        item->moveBy(dx, dy);
}

// With a spacing of 10, 14 gives 10 and 15 gives 20. A negative value has a negative remainder,
// which is below half, so it goes toward zero: -17 gives -10.
int SelectedItems::snapCoordinate(double value, int spacing)
{
    const int v = int(value); // toward zero
    // This also keeps a spacing of 0 away from the modulo below.
    if (spacing <= 1)
        return v;
    const int rem = v % spacing; // sign of v
    const int half = spacing / 2;
    return rem < half ? v - rem : v + spacing - rem;
}

void SelectedItems::snapToGrid(int gx, int gy)
{
    const CanvasItemList selected = selectedItems();
    for (CanvasItem *item : selected) {
        const int nx = snapCoordinate(item->x(), gx);
        const int ny = snapCoordinate(item->y(), gy);
        // Each axis moves on its own, so moveBy() sees one direction at a time. The second call
        // reads x() again and so keeps whatever x the item's own moveBy() settled on.
        item->move(nx, item->y());
        item->move(item->x(), ny);
    }
}

// Only adds to the selection: items below minZ keep the state they have.
void SelectedItems::selectAll(int minZ)
{
    const CanvasItemList all = allItems();
    for (CanvasItem *item : all) {
        if (item && item->zValue() >= minZ)
            item->setSelected(true);
    }
    emit selectionChange();
}

// ---------------------------------------------------------------------------
// CanvasView

CanvasView::CanvasView(Canvas *canvas, QWidget *parent, const QString &name,
                       Qt::WindowFlags f)
    : QGraphicsView(canvas, parent)
{
    setObjectName(name);
    if (f)
        setWindowFlags(f);
    // As the old canvas view: contents start at the top-left corner, and a
    // zoom keeps the scroll position rather than the view's centre.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setDragMode(QGraphicsView::NoDrag);
    // Inside this constructor the call reaches this class's createSelectionObject(). A subclass
    // with its own version has to call resetSelectionObject() again from its own constructor.
    resetSelectionObject();
}

CanvasView::~CanvasView()
{
    // The band is ours; the canvas only shows it.
    m_band.reset();
}

Canvas *CanvasView::canvas() const
{
    return qobject_cast<Canvas *>(scene());
}

SelectedItems *CanvasView::createSelectionObject()
{
    return new SelectedItems(canvas(), this, QStringLiteral("selected items"));
}

void CanvasView::resetSelectionObject()
{
    // Pointers to the old object are dead after this, but the selection survives, since the flags
    // live in the items.
    delete m_selection;
    m_selection = createSelectionObject();
    // Whatever parent the new object was created with, the view takes it over and so owns its
    // lifetime.
    if (m_selection->parent() != this)
        m_selection->setParent(this);
    if (m_selection->objectName().isEmpty())
        m_selection->setObjectName(QStringLiteral("selected items"));
    connect(m_selection, &SelectedItems::selectionChange, this, &CanvasView::selectionChanged);
}

CanvasItem *CanvasView::itemAt(const QPoint &p, int minZ) const
{
    Canvas *c = canvas();
    if (!c)
        return nullptr;
    // Candidates by bounding rectangle, then the exact rule: the pixel p
    // lies inside the item's area (near edges included, far edges not).
    const QRectF probe(p.x() - 1, p.y() - 1, 3, 3);
    // The probe is one unit larger than the pixel on each side, because this search only gathers
    // candidates. Descending order puts the topmost item first, so the first one to pass the test
    // below is the answer.
    const QList<QGraphicsItem *> candidates =
        c->items(probe, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder);
    for (QGraphicsItem *g : candidates) {
        auto *item = dynamic_cast<CanvasItem *>(g);
        // The cast drops graphics items that are not CanvasItems. The band needs its own test
        // because its z of 6 would pass minZ.
        if (!item || item == m_band.get() || !item->isVisible() || item->zValue() < minZ)
            continue;
        const QRectF a = item->hitRect();
        // An item at x 10 with width 20 is hit from 10 to 29, not at 30, so two adjoining items
        // never both claim a pixel.
        if (a.left() <= p.x() && p.x() < a.right() && a.top() <= p.y() && p.y() < a.bottom())
            return item;
    }
    return nullptr;
}

CanvasItemList CanvasView::itemsAt(const QRect &r, int minZ) const
{
    CanvasItemList result;
    Canvas *c = canvas();
    // The corners are inclusive: turned the right way round, the rectangle
    // still covers both of them. (QRect::normalized() drops one pixel at
    // each end.) A rectangle of no width or height stays empty.
    int x1 = r.left(), x2 = r.right(), y1 = r.top(), y2 = r.bottom();
    // QRect stores a width of 0 as right = left - 1, so exactly that case is not swapped and stays
    // empty. Corners 50 and 19 are swapped and cover 19 to 50.
    if (x2 < x1 - 1)
        std::swap(x1, x2);
    if (y2 < y1 - 1)
        std::swap(y1, y2);
    const QRect n(QPoint(x1, y1), QPoint(x2, y2));
    if (!c || n.isEmpty())
        return result;
    // n covers the pixels n.left() to n.right() inclusive.
    const QRectF area(n.left(), n.top(), n.width(), n.height());
    const QList<QGraphicsItem *> candidates = c->items(
        area.adjusted(-1, -1, 1, 1), Qt::IntersectsItemBoundingRect, Qt::DescendingOrder);
    for (QGraphicsItem *g : candidates) {
        auto *item = dynamic_cast<CanvasItem *>(g);
        if (!item || item == m_band.get() || !item->isVisible() || item->zValue() < minZ)
            continue;
        const QRectF a = item->hitRect();
        // The comparisons are strict, so an item that merely touches the area is left out: one
        // starting at x 10 is not in an area whose right edge is 10.
        if (a.left() < area.right() && area.left() < a.right() && a.top() < area.bottom()
            && area.top() < a.bottom())
            result.append(item);
    }
    return result;
}

void CanvasView::handleSelectionChanged()
{
    emit selectionChanged();
}

void CanvasView::setLastMousePosition(const QPoint &p)
{
    m_lastMousePosition = p;
}

void CanvasView::setStickySelection(bool on)
{
    // Without tracking, the viewport gets move events only while a button is down, and a sticky
    // selection has to follow the pointer with none pressed.
    viewport()->setMouseTracking(on);
    m_stickySelection = on;
}

QPoint CanvasView::mapToCanvas(const QPoint &viewportPos) const
{
    // Rounds to the nearest canvas unit, so when zoomed in several viewport pixels share one
    // canvas point.
    return mapToScene(viewportPos).toPoint();
}

QPoint CanvasView::mapGlobalPoint(const QPoint &global) const
{
    return mapToCanvas(viewport()->mapFromGlobal(global));
}

void CanvasView::moveSelectionBy(double dx, double dy)
{
    m_selection->moveBy(dx, dy);
}

void CanvasView::setGridSpacing(int spacing)
{
    m_gridSpacing = spacing;
}

void CanvasView::setSnapToGrid(bool on)
{
    m_snapToGrid = on;
}

void CanvasView::selectAllItems()
{
    m_selection->selectAll(CanvasZ::MinHitZ);
}

CanvasItemList CanvasView::selectedItems() const
{
    return m_selection->selectedItems();
}

void CanvasView::clearSelection()
{
    m_selection->clear();
}

void CanvasView::unselectItem(CanvasItem *item)
{
    m_selection->removeItem(item);
}

void CanvasView::snapSelectionToGrid()
{
    // With snapping off, contentsMoved() is not emitted here either, which is why the mouse
    // handlers emit it themselves.
    if (!m_snapToGrid)
        return;
    m_selection->snapToGrid(m_gridSpacing, m_gridSpacing);
    emit contentsMoved();
}

// The centre is the middle of the outermost item positions, not an average and not based on item
// sizes: x values of 0, 10 and 100 give 50. With nothing selected it returns false and sets both
// outputs to 0.
bool CanvasView::getSelectionCenter(double &cx, double &cy) const
{
    // Bounds start from the first item, so positions anywhere (negative
    // ones included) give their true centre.
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    const CanvasItemList selected = selectedItems();
    for (CanvasItem *item : selected) {
        if (!item)
            continue;
        const double x = item->x(), y = item->y();
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
            continue;
        }
        minX = qMin(minX, x);
        maxX = qMax(maxX, x);
        minY = qMin(minY, y);
        maxY = qMax(maxY, y);
    }
    cx = minX + (maxX - minX) * 0.5;
    cy = minY + (maxY - minY) * 0.5;
    return any;
}

// Nearest integer, halves up. (Rounding negative values always down, as
// the old code did, put a point computed as -1e-15 at -1.)
static double roundHalfUp(double v)
{
    // 2.5 gives 3 and -2.5 gives -2.
    return std::floor(v + 0.5);
}

void CanvasView::rotateSelection(double cx, double cy, double degrees)
{
    const double pi = 3.141592653589793;
    const CanvasItemList selected = selectedItems();
    for (CanvasItem *item : selected) {
        if (!item)
            continue;
        const double dx = item->x() - cx;
        const double dy = item->y() - cy;
        const double r = std::sqrt(dx * dx + dy * dy);
        // Canvas y grows downward, so positive degrees turn clockwise on screen: around (0, 0), an
        // item at (10, 0) turned by 90 lands at (0, 10).
        const double a = std::atan2(dy, dx) + (degrees / 180.0) * pi;
        double nx = roundHalfUp(r * std::cos(a) + cx);
        double ny = roundHalfUp(r * std::sin(a) + cy);
        // Snapping follows rounding, because snapCoordinate() cuts off fractions: a computed
        // 19.9999 would otherwise count as 19.
        if (m_snapToGrid) {
            nx = SelectedItems::snapCoordinate(nx, m_gridSpacing);
            ny = SelectedItems::snapCoordinate(ny, m_gridSpacing);
        }
        item->move(nx, item->y());
        item->move(item->x(), ny);
        rotateItem(item, degrees);
    }
}

// By default only positions turn; the item's own orientation is left alone.
void CanvasView::rotateItem(CanvasItem *, double)
{
}

double CanvasView::zoomFactor() const
{
    // Reads the horizontal scale, which stands for both axes as long as zoomBy() alone changes the
    // transform.
    return transform().m11();
}

void CanvasView::zoomIn()
{
    zoomBy(2.0);
}

void CanvasView::zoomOut()
{
    zoomBy(0.5);
}

void CanvasView::zoomBy(double factor)
{
    QTransform t = transform();
    t.scale(factor, factor);
    const double sx = std::abs(t.m11()), sy = std::abs(t.m22());
    // A step that would pass a limit is refused as a whole, not cut down to the limit, so the zoom
    // stays where it was.
    if (!t.isInvertible() || sx < MinZoom || sx > MaxZoom || sy < MinZoom || sy > MaxZoom)
        return;
    setTransform(t);
}

void CanvasView::ensureCanvasPointVisible(const QPoint &p)
{
    ensureVisible(QRectF(p, QSizeF(1, 1)), 50, 50);
}

void CanvasView::moveSelectionTo(const QPoint &p)
{
    ensureCanvasPointVisible(p);
    // The step is relative to the previous pointer position: from (100, 100) to (103, 98) moves
    // the selection by (3, -2). No snapping happens here, since rounding each small step to the
    // grid could hold the items in place; it waits for the end of the drag.
    const QPoint d = p - m_lastMousePosition;
    m_selection->moveBy(d.x(), d.y());
    m_lastMousePosition = p;
    emit contentsMoved();
    emit dirty();
}

void CanvasView::endRubberBand()
{
    m_rubberBanding = false;
    m_band.reset(); // leaves the canvas, which repaints the area it covered
}

void CanvasView::mousePressEvent(QMouseEvent *e)
{
    pressAt(mapToCanvas(e->position().toPoint()), e->modifiers());
    e->accept();
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The old toolkit delivered a double click as a second press.
    mousePressEvent(e);
}

// The checks run in a fixed order: leftover band, sticky mode, empty canvas, Ctrl, Shift, plain
// press. Since the modifiers come last, they have no effect on a press that ends sticky mode or
// lands on empty canvas.
void CanvasView::pressAt(const QPoint &p, Qt::KeyboardModifiers modifiers)
{
    // A band whose release never came (a context menu took it) ends here.
    if (m_rubberBanding)
        endRubberBand();

    if (m_stickySelection) {
        // The mode is switched off before the signals go out, so their receivers already see it
        // ended. The selection itself stays as it is.
        setStickySelection(false);
        snapSelectionToGrid();
        emit contentsMoved();
        emit contentsDoneMoving();
        m_press = Press::EndedSticky;
        return;
    }

    CanvasItem *item = itemAt(p, CanvasZ::MinHitZ);
    if (!item) {
        m_selection->clear();
        m_rubberBanding = true;
        // The band's position stays at the pressed point for the whole drag and serves as its
        // fixed corner; only the size changes.
        m_band = std::make_unique<CanvasRectangle>(p.x(), p.y(), 0, 0, canvas());
        m_band->setZValue(CanvasZ::RubberBand);
        m_band->show();
        m_press = Press::None;
        return;
    }

    if (modifiers & Qt::ControlModifier) {
        // Nothing at all, and the drag that may follow moves nothing.
        m_press = Press::Ignored;
        return;
    }

    if (modifiers & Qt::ShiftModifier) {
        // After Shift has removed the pressed item, a drag still moves the items that remain
        // selected.
        if (item->selected())
            m_selection->removeItem(item);
        else
            m_selection->addItem(item);
    } else if (!item->selected()) {
        // Reached only for an unselected item. Pressing one that is already selected keeps the
        // whole group, so it can be dragged together.
        m_selection->clear();
        m_selection->addItem(item);
    }
    // The first drag step is measured from here; a stale position would make the selection jump.
    m_lastMousePosition = p;
    m_press = Press::OnItem;
}

void CanvasView::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
    const QPoint p = mapToCanvas(e->position().toPoint());

    // Should a drag with a button held also reach the last branch in this same event, its step is
    // zero, because the position has just been stored.
    if (m_stickySelection)
        moveSelectionTo(p);

    // Without a button only the sticky selection follows the pointer: Qt
    // switches mouse tracking on by itself for hover and cursors.
    if (e->buttons() == Qt::NoButton)
        return;

    if (m_rubberBanding && m_band) {
        ensureCanvasPointVisible(p);
        const int bx = int(m_band->x());
        const int by = int(m_band->y());
        // The size turns negative when dragging left or up, which CanvasRectangle allows.
        m_band->setSize(p.x() - bx, p.y() - by);
        // QRect corners are inclusive, hence the -1: from 10 to 30 the band is 20 wide and covers
        // 10 to 29. Back at the starting point the rectangle is empty, and so is the selection.
        m_selection->setList(itemsAt(QRect(QPoint(bx, by), QPoint(p.x() - 1, p.y() - 1)),
                                     CanvasZ::MinHitZ));
        return;
    }

    // The press that ended sticky mode still drags what it dropped.
    if ((m_press == Press::OnItem || m_press == Press::EndedSticky) && !m_selection->isEmpty())
        moveSelectionTo(p);
}

void CanvasView::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    // The state is copied and cleared first, so code run by the signals below already finds no
    // press in progress.
    const Press press = m_press;
    m_press = Press::None;

    if (m_rubberBanding) {
        endRubberBand();
        return;
    }
    if (press == Press::None || press == Press::Ignored)
        return;
    // A click without any drag gets here too, so contentsDoneMoving() does not prove that a
    // position changed.
    if (!m_selection->isEmpty()) {
        snapSelectionToGrid();
        emit contentsMoved();
        emit contentsDoneMoving();
    }
}

QMenu *CanvasView::createContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Context Menu"));
    // QMenu normally hides separators at its ends or next to each other; this keeps the single one
    // added here visible.
    menu->setSeparatorsCollapsible(false);
    menu->addSeparator();
    return menu;
}

void CanvasView::enableForSelection(QMenu *menu) const
{
    // Asked once for the whole menu, since each check walks all canvas items. The result is a
    // snapshot, so call this just before the menu is shown.
    const bool any = !selection()->isEmpty();
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            a->setEnabled(any);
}

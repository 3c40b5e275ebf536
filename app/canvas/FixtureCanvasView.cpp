/*
 * Turns, mirrors and scales the selected squares from a context menu, and passes on the serial
 * number of a dropped supply. Each command first gets a centre or bounding rectangle and stops
 * when there is none, then moves the items and ends in finishChange(), which announces the change.
 * Drag enter, move and drop all go through acceptSupplyDrag(), so one test decides all three.
 */
#include "FixtureCanvasView.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <cmath>

#include "CanvasItem.h"
#include "Coordinates.h"
#include "DialogSeam.h"
#include "SupplyDropText.h"

FixtureCanvasView::FixtureCanvasView(Canvas *canvas, QWidget *parent, const QString &name,
                                     Qt::WindowFlags f)
    : CanvasView(canvas, parent, name, f)
{
    setAcceptDrops(true);
    // The viewport is the widget under the pointer during a drag, so it has to accept drops as
    // well as the view.
    viewport()->setAcceptDrops(true);
    m_contextMenu = createContextMenu();
    m_contextMenu->addAction(tr("Rotate Selection CW"), this,
                             &FixtureCanvasView::handleRotateSelectionCW);
    m_contextMenu->addAction(tr("Rotate Selection CCW"), this,
                             &FixtureCanvasView::handleRotateSelectionCCW);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(tr("Mirror Selection Horizontally"), this,
                             &FixtureCanvasView::handleMirrorSelectionHoriz);
    m_contextMenu->addAction(tr("Mirror Selection Vertically"), this,
                             &FixtureCanvasView::handleMirrorSelectionVert);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(tr("Scale Selection"), this,
                             &FixtureCanvasView::handleScaleSelection);
}

bool FixtureCanvasView::decodeSupplyDrag(const QMimeData *data, quint32 &serial)
{
    return data && data->hasText() && parseSupplyDropText(data->text(), serial);
}

bool FixtureCanvasView::acceptSupplyDrag(QDropEvent *e, quint32 &serial)
{
    if (!decodeSupplyDrag(e->mimeData(), serial)) {
        e->ignore();
        return false;
    }
    e->acceptProposedAction();
    return true;
}

void FixtureCanvasView::updateContextMenu()
{
    enableForSelection(m_contextMenu);
}

void FixtureCanvasView::contextMenuEvent(QContextMenuEvent *e)
{
    updateContextMenu();
    m_contextMenu->popup(e->globalPos());
    e->accept();
}

void FixtureCanvasView::dragEnterEvent(QDragEnterEvent *e)
{
    quint32 serial;
    acceptSupplyDrag(e, serial);
}

void FixtureCanvasView::dragMoveEvent(QDragMoveEvent *e)
{
    // Needed only as an out parameter: a move just answers the drag, and dropEvent() is where the
    // number is used.
    quint32 serial;
    acceptSupplyDrag(e, serial);
}

void FixtureCanvasView::dropEvent(QDropEvent *e)
{
    quint32 serial;
    if (acceptSupplyDrag(e, serial))
        emit supplyDrop(serial);
}

void FixtureCanvasView::finishChange()
{
    emit contentsMoved();
    emit dirty();
}

void FixtureCanvasView::rotateBy(double degrees)
{
    double cx, cy;
    if (!getSelectionCenter(cx, cy))
        return;
    rotateSelection(cx, cy, degrees);
    finishChange();
}

void FixtureCanvasView::handleRotateSelectionCW()
{
    rotateBy(90.0);
}

void FixtureCanvasView::handleRotateSelectionCCW()
{
    rotateBy(-90.0);
}

void FixtureCanvasView::getSelectionBoundingRect(QRect &r) const
{
    r = QRect();
    const CanvasItemList selected = selectedItems();
    for (const CanvasItem *item : selected) {
        if (!item)
            continue;
        const int x = Coordinates::trunc(item->x()), y = Coordinates::trunc(item->y());
        // QRect corners are inclusive, so ten pixels starting at x end at x + 9.
        const QRect square(QPoint(x, y), QPoint(x + 9, y + 9));
        r = r.isNull() ? square : r.united(square);
    }
}

void FixtureCanvasView::mirror(bool horizontally)
{
    QRect b;
    getSelectionBoundingRect(b);
    if (!b.isValid())
        return;
    // The rectangle is measured once, before anything moves, so each square is mirrored in the
    // same bounds.
    const CanvasItemList selected = selectedItems();
    for (CanvasItem *item : selected) {
        // b.right() - 9 is the left edge of the rightmost square. Squares at x = 20 and 50 give
        // left 20 and right 59, so 20 goes to 20 + 50 - 20 = 50, and 50 goes to 20.
        if (horizontally)
            item->move(b.left() + (b.right() - 9) - Coordinates::trunc(item->x()), item->y());
        else
            item->move(item->x(), b.top() + (b.bottom() - 9) - Coordinates::trunc(item->y()));
    }
    snapSelectionToGrid();
    finishChange();
}

void FixtureCanvasView::handleMirrorSelectionHoriz()
{
    mirror(true);
}

void FixtureCanvasView::handleMirrorSelectionVert()
{
    mirror(false);
}

void FixtureCanvasView::handleScaleSelection()
{
    if (selection()->isEmpty())
        return;
    double h = 0, v = 0;
    if (!DialogSeam::current()->getScale(this, h, v))
        return;
    // A factor of 0 (or no number) would collapse the selection; a huge
    // one would leave the int range.
    if (!(h > 0) || !(v > 0) || !std::isfinite(h) || !std::isfinite(v))
        return;
    QRect b;
    getSelectionBoundingRect(b);
    if (!b.isValid())
        return;
    // The top left corner of the bounds is the fixed point, and only positions are scaled, not the
    // squares. With left = 20 and h = 2, a square at 20 stays and one at 50 goes to 2 * 30 + 20 =
    // 80.
    const double left = b.left(), top = b.top();
    const CanvasItemList selected = selectedItems();
    for (CanvasItem *item : selected) {
        // Read before the first move, so the horizontal factor applies to the starting x.
        const double x0 = item->x();
        // Clamped: repeated scaling must not leave the range positions are
        // truncated in.
        const double ny = Coordinates::trunc(v * (item->y() - top) + top);
        item->move(x0, ny);
        const double nx = Coordinates::trunc(h * (x0 - left) + left);
        item->move(nx, ny);
    }
    snapSelectionToGrid();
    finishChange();
}

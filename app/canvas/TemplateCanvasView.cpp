/*
 * Turns the selected slots of a supply template about their centre and reports a dropped supply by
 * its serial. Both menu actions end in rotateBy, which passes centre and angle to the common
 * view's rotateSelection, while rotateItem supplies the turn of a single slot rectangle. The three
 * drag handlers share FixtureCanvasView's acceptance test, and of these only the drop passes the
 * serial on.
 */
#include "TemplateCanvasView.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>

#include "FixtureCanvasView.h"
#include "TemplateCanvasItem.h"

TemplateCanvasView::TemplateCanvasView(Canvas *canvas, QWidget *parent, const QString &name,
                                       Qt::WindowFlags f)
    : CanvasView(canvas, parent, name, f)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    m_contextMenu = createContextMenu();
    m_contextMenu->addAction(tr("Rotate Selection CW"), this,
                             &TemplateCanvasView::handleRotateSelectionCW);
    m_contextMenu->addAction(tr("Rotate Selection CCW"), this,
                             &TemplateCanvasView::handleRotateSelectionCCW);
}

void TemplateCanvasView::updateContextMenu()
{
    enableForSelection(m_contextMenu);
}

void TemplateCanvasView::contextMenuEvent(QContextMenuEvent *e)
{
    updateContextMenu();
    m_contextMenu->popup(e->globalPos());
    e->accept();
}

void TemplateCanvasView::dragEnterEvent(QDragEnterEvent *e)
{
    // Needed only as an out-argument: during the drag the accept decision counts, and dropEvent
    // reads the serial anew.
    quint32 serial;
    FixtureCanvasView::acceptSupplyDrag(e, serial);
}

void TemplateCanvasView::dragMoveEvent(QDragMoveEvent *e)
{
    quint32 serial;
    FixtureCanvasView::acceptSupplyDrag(e, serial);
}

void TemplateCanvasView::dropEvent(QDropEvent *e)
{
    quint32 serial;
    if (FixtureCanvasView::acceptSupplyDrag(e, serial))
        emit supplyDrop(serial);
}

void TemplateCanvasView::rotateItem(CanvasItem *item, double degrees)
{
    // The rtti check is what makes the cast valid; null and other kinds of items stay unturned.
    if (item && item->rtti() == CanvasRtti::TemplateCanvasItem)
        static_cast<TemplateCanvasItem *>(item)->rotate(degrees);
}

void TemplateCanvasView::rotateBy(double degrees)
{
    double cx, cy;
    // Without a centre nothing turns, so the document must not be reported dirty either.
    if (!getSelectionCenter(cx, cy))
        return;
    rotateSelection(cx, cy, degrees);
    emit contentsMoved();
    emit dirty();
}

void TemplateCanvasView::handleRotateSelectionCW()
{
    rotateBy(90.0);
}

void TemplateCanvasView::handleRotateSelectionCCW()
{
    rotateBy(-90.0);
}

#include "CanvasViewToolTip.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "CanvasItem.h"
#include "CanvasItemTypes.h"
#include "FixtureCanvasItem.h"
#include "TemplateCanvasItem.h"

CanvasTipItem::~CanvasTipItem() = default;

CanvasViewToolTip::CanvasViewToolTip(QGraphicsView *view, QObject *parent)
    : QObject(parent ? parent : view), m_view(view)
{
    if (m_view)
        m_view->viewport()->installEventFilter(this);
}

CanvasViewToolTip::~CanvasViewToolTip()
{
    if (m_tipShown) {
        qApp->removeEventFilter(this);
        QToolTip::hideText();
    }
    if (m_view)
        m_view->viewport()->removeEventFilter(this);
}

bool CanvasViewToolTip::tipFor(const QPoint &canvasPoint, QString &tip, QString &status,
                               QRect &viewportRect) const
{
    QGraphicsScene *scene = m_view ? m_view->scene() : nullptr;
    if (!scene)
        return false;
    // The topmost visible item under the point, of any depth.
    const QList<QGraphicsItem *> under =
        scene->items(QPointF(canvasPoint), Qt::IntersectsItemShape, Qt::DescendingOrder);
    if (under.isEmpty())
        return false;
    auto *item = dynamic_cast<CanvasItem *>(under.first());
    if (!item)
        return false;
    const int rtti = item->rtti();
    if (rtti != CanvasRtti::MapItem && rtti != CanvasRtti::FixtureCanvasItem
        && rtti != CanvasRtti::TemplateCanvasItem)
        return false;
    // Only the map's items carry a status text.
    status.clear();
    if (auto *source = dynamic_cast<CanvasTipItem *>(item)) {
        tip = source->toolTip();
        if (rtti == CanvasRtti::MapItem)
            status = source->statusTip();
    } else if (auto *square = dynamic_cast<FixtureCanvasItem *>(item)) {
        tip = square->toolTip();
    } else if (auto *slot = dynamic_cast<TemplateCanvasItem *>(item)) {
        tip = slot->toolTip();
    } else {
        return false;
    }
    if (tip.isEmpty())
        return false;

    // The item's area: from its truncated position over its signed size,
    // normalised, so items turned by 90, 180 or 270 degrees (negative
    // sizes) get the area they cover; then through the view's zoom and
    // scroll into the viewport.
    QRectF area = item->hitRect();
    if (auto *rect = dynamic_cast<CanvasRectangle *>(item)) {
        area = QRectF(int(rect->x()), int(rect->y()), rect->width(), rect->height()).normalized();
    }
    viewportRect = m_view->viewportTransform().mapRect(area).toAlignedRect();
    return true;
}

bool CanvasViewToolTip::maybeTip(const QPoint &pos, const QPoint &globalPos)
{
    if (!m_view)
        return false;
    QString tip, status;
    QRect rect;
    const QPoint p = m_view->mapToScene(pos).toPoint();
    if (!tipFor(p, tip, status, rect)) {
        removeTip();
        return false;
    }
    m_tipRect = rect;
    if (!m_tipShown) {
        // Moves without a button reach the viewport only while it tracks
        // the mouse; the application sees them all.
        qApp->installEventFilter(this);
        m_tipShown = true;
    }
    QToolTip::showText(globalPos, tip, m_view->viewport(), rect);
    emit statusTipShown(status);
    return true;
}

void CanvasViewToolTip::removeTip()
{
    if (!m_tipShown)
        return;
    m_tipShown = false;
    m_tipRect = QRect();
    qApp->removeEventFilter(this);
    QToolTip::hideText();
    emit statusTipRemoved();
}

bool CanvasViewToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_view)
        return QObject::eventFilter(watched, event);
    QWidget *viewport = m_view->viewport();
    switch (event->type()) {
    case QEvent::ToolTip:
        if (watched == viewport) {
            auto *help = static_cast<QHelpEvent *>(event);
            maybeTip(help->pos(), help->globalPos());
            // Answered here: the view's own tool tip must not replace ours.
            return true;
        }
        break;
    case QEvent::Leave:
        if (watched == viewport)
            removeTip();
        break;
    case QEvent::MouseMove:
        if (m_tipShown && watched->isWidgetType()) {
            auto *move = static_cast<QMouseEvent *>(event);
            const QPoint p = watched == viewport
                ? move->position().toPoint()
                : viewport->mapFromGlobal(move->globalPosition().toPoint());
            if (!m_tipRect.contains(p))
                removeTip();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

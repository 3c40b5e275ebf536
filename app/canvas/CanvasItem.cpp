/*
 * Keeps each item's selection flag and its link to the canvas, and draws the rectangle and line
 * items built on that base. Position changes made after construction run from move() into the
 * virtual moveBy(), which is where subclasses hook in. The setters return early when nothing
 * changes, and those that affect an item's extent announce it to the scene before they store the
 * new value.
 */
#include "CanvasItem.h"

#include <QPainter>

#include "Canvas.h"

namespace {
// One counter serves every canvas, so the numbers also order items of different canvases. It is a
// plain integer, so items have to be created on one thread.
quint64 g_nextCreationOrder = 0;
}

CanvasItem::CanvasItem(Canvas *canvas) : m_creationOrder(g_nextCreationOrder++)
{
    setVisible(false);
    if (canvas)
        canvas->addItem(this);
}

CanvasItem::~CanvasItem() = default;

Canvas *CanvasItem::canvas() const
{
    // Null while the item is on no scene, or on a scene that is not a Canvas.
    return qobject_cast<Canvas *>(scene());
}

void CanvasItem::setSelected(bool on)
{
    if (m_selected == on)
        return;
    m_selected = on;
    update();
}

void CanvasItem::moveBy(double dx, double dy)
{
    if (dx != 0.0 || dy != 0.0)
        setPos(x() + dx, y() + dy);
}

void CanvasItem::move(double x, double y)
{
    // From (10, 20), move(15, 20) becomes moveBy(5, 0).
    moveBy(x - this->x(), y - this->y());
}

int CanvasItem::rtti() const
{
    return CanvasRtti::Item;
}

int CanvasItem::type() const
{
    return UserType + rtti();
}

QRectF CanvasItem::hitRect() const
{
    return sceneBoundingRect();
}

// ---------------------------------------------------------------------------

CanvasRectangle::CanvasRectangle(Canvas *canvas)
    : CanvasItem(canvas), m_pen(Qt::black, 0)
{
}

CanvasRectangle::CanvasRectangle(int x, int y, int width, int height, Canvas *canvas)
    : CanvasItem(canvas), m_width(width), m_height(height), m_pen(Qt::black, 0)
{
    setPos(x, y);
}

CanvasRectangle::CanvasRectangle(const QRect &rect, Canvas *canvas)
    : CanvasRectangle(rect.x(), rect.y(), rect.width(), rect.height(), canvas)
{
}

void CanvasRectangle::setSize(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    // The scene still needs the old bounding rectangle here to find and repaint the area being
    // left, so this comes before the new size is stored.
    prepareGeometryChange();
    m_width = width;
    m_height = height;
}

QRect CanvasRectangle::rect() const
{
    return QRect(int(x()), int(y()), m_width, m_height);
}

void CanvasRectangle::setPen(const QPen &pen)
{
    if (pen == m_pen)
        return;
    prepareGeometryChange();
    m_pen = pen;
    update();
}

void CanvasRectangle::setBrush(const QBrush &brush)
{
    if (brush == m_brush)
        return;
    m_brush = brush;
    update();
}

int CanvasRectangle::rtti() const
{
    return CanvasRtti::Rectangle;
}

QRectF CanvasRectangle::localRect() const
{
    // A width of -50 and a height of 20 give the rectangle from (-50, 0) to (0, 20).
    return QRectF(0, 0, m_width, m_height).normalized();
}

QRectF CanvasRectangle::hitRect() const
{
    // Leaves out the pen margin of boundingRect(), so the edge of a thick outline does not widen
    // the hit area. Adding pos() gives canvas coordinates only for an item without parent or
    // transform.
    return localRect().translated(pos());
}

QRectF CanvasRectangle::boundingRect() const
{
    // A pen of width 0 still draws one pixel wide, hence the minimum of 1.
    const qreal margin = m_pen.style() == Qt::NoPen ? 0.0 : qMax<qreal>(1.0, m_pen.widthF());
    return localRect().adjusted(-margin, -margin, margin, margin);
}

QPainterPath CanvasRectangle::shape() const
{
    QPainterPath path;
    path.addRect(localRect());
    return path;
}

void CanvasRectangle::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    drawShape(*painter);
}

void CanvasRectangle::drawShape(QPainter &p)
{
    const QRectF r = localRect();
    p.setPen(m_pen);
    p.setBrush(m_brush);
    // A stroked rectangle of Qt 6 reaches one pixel further than the old
    // canvas drew it; shrink it so the item covers exactly its size.
    if (m_pen.style() == Qt::NoPen)
        p.drawRect(r);
    else
        p.drawRect(r.adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------

CanvasLine::CanvasLine(Canvas *canvas) : CanvasItem(canvas), m_pen(Qt::black, 0)
{
}

void CanvasLine::setPoints(int x1, int y1, int x2, int y2)
{
    const QPoint start(x1, y1), end(x2, y2);
    if (start == m_start && end == m_end)
        return;
    prepareGeometryChange();
    m_start = start;
    m_end = end;
}

void CanvasLine::setPen(const QPen &pen)
{
    if (pen == m_pen)
        return;
    prepareGeometryChange();
    m_pen = pen;
    update();
}

int CanvasLine::rtti() const
{
    return CanvasRtti::Line;
}

QRectF CanvasLine::boundingRect() const
{
    const qreal margin = qMax<qreal>(1.0, m_pen.widthF());
    // The end may lie left of or above the start, so the rectangle is normalised first. The margin
    // gives a level line some height: (0, 0) to (10, 0) yields (-1, -1) to (11, 1).
    return QRectF(QPointF(m_start), QPointF(m_end)).normalized()
        .adjusted(-margin, -margin, margin, margin);
}

void CanvasLine::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(m_pen);
    painter->drawLine(m_start, m_end);
}

#ifndef ZELM_CANVASITEM_H
#define ZELM_CANVASITEM_H

#include <QBrush>
#include <QGraphicsItem>
#include <QPen>
#include <QPoint>
#include <QRect>

#include "CanvasItemTypes.h"

class Canvas;

// Base of every item that takes part in selection and moves.
//
// setSelected(bool) and moveBy(double, double) hide QGraphicsItem's
// non-virtual functions of the same signature; Qt's own selection stays
// unused (items are never ItemIsSelectable).
//
// Selection is this class's own flag behind a virtual setSelected(), not
// Qt's ItemIsSelectable machinery, and moves go through the virtual
// moveBy(): move() and the views call it, so an item class hooks its model
// updates there. Anything that repositions an item should call move() or
// moveBy() on a CanvasItem pointer, not QGraphicsItem::setPos().
//
// A new item is hidden, as items of the old canvas were; show() it.
class CanvasItem : public QGraphicsItem
{
public:
    explicit CanvasItem(Canvas *canvas);
    ~CanvasItem() override;

    Canvas *canvas() const;

    bool selected() const { return m_selected; }
    // Stores the flag and repaints the item; subclasses also set their z.
    virtual void setSelected(bool on);

    virtual void moveBy(double dx, double dy);
    // Moves to (x, y) through moveBy(), so the item's own hook runs.
    void move(double x, double y);

    virtual int rtti() const;
    int type() const override;

    // The area, in canvas coordinates, that hit tests and the rubber band
    // look at. Defaults to the bounding rectangle.
    virtual QRectF hitRect() const;

    // Grows with every item made: the order items were put on a canvas,
    // which the scene's own index does not keep.
    quint64 creationOrder() const { return m_creationOrder; }

private:
    bool m_selected = false;
    quint64 m_creationOrder;
};

// A rectangle item. The size is signed, as the old canvas allowed: an item
// with width -50 covers the 50 units left of its position.
// drawShape() paints in item coordinates (the item's position is the
// painter's origin); the default outlines and fills the rectangle so that it
// covers exactly width by height pixels.
class CanvasRectangle : public CanvasItem
{
public:
    explicit CanvasRectangle(Canvas *canvas); // 32 by 32 at (0, 0)
    CanvasRectangle(int x, int y, int width, int height, Canvas *canvas);
    CanvasRectangle(const QRect &rect, Canvas *canvas);

    int width() const { return m_width; }
    int height() const { return m_height; }
    QSize size() const { return QSize(m_width, m_height); }
    void setSize(int width, int height);
    // Position truncated to int and the signed size.
    QRect rect() const;

    QPen pen() const { return m_pen; }
    void setPen(const QPen &pen);
    QBrush brush() const { return m_brush; }
    void setBrush(const QBrush &brush);

    int rtti() const override;
    QRectF hitRect() const override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;

protected:
    // The item's rectangle in item coordinates, normalised.
    QRectF localRect() const;
    virtual void drawShape(QPainter &p);

private:
    int m_width = 32;
    int m_height = 32;
    QPen m_pen;     // black, width 0 (cosmetic), like the old default pen
    QBrush m_brush; // no fill
};

// A line item between two points given relative to the item's position.
class CanvasLine : public CanvasItem
{
public:
    explicit CanvasLine(Canvas *canvas);

    void setPoints(int x1, int y1, int x2, int y2);
    QPoint startPoint() const { return m_start; }
    QPoint endPoint() const { return m_end; }

    QPen pen() const { return m_pen; }
    void setPen(const QPen &pen);

    int rtti() const override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;

private:
    QPoint m_start;
    QPoint m_end;
    QPen m_pen;
};

#endif

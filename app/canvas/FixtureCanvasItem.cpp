/*
 * Draws one node square and reports its moves to the fixture, if it has one; selection sets both
 * its depth and its colour.
 */
#include "FixtureCanvasItem.h"

#include <QPainter>

#include "FixtureItem.h"

FixtureCanvasItem::FixtureCanvasItem(Canvas *canvas, FixtureItem *fixture)
    : CanvasRectangle(10, 10, 10, 10, canvas), m_fixture(fixture)
{
    setZValue(CanvasZ::Item);
}

QString FixtureCanvasItem::toolTip() const
{
    // Node numbers count from 0 inside and from 1 on the screen.
    return QString::number(m_nodeNumber + 1);
}

int FixtureCanvasItem::rtti() const
{
    return CanvasRtti::FixtureCanvasItem;
}

void FixtureCanvasItem::setSelected(bool on)
{
    CanvasRectangle::setSelected(on);
    setZValue(on ? CanvasZ::Selected : CanvasZ::Item);
}

void FixtureCanvasItem::moveBy(double dx, double dy)
{
    CanvasRectangle::moveBy(dx, dy);
    // Told after the move, so the square's position is already the new one.
    if (m_fixture)
        m_fixture->canvasItemMoved();
}

void FixtureCanvasItem::moveNodeTo(double x, double y)
{
    // One axis at a time; the second call reads x() back and so keeps the x the first one gave.
    move(x, this->y());
    move(this->x(), y);
}

void FixtureCanvasItem::setNodeNumber(int n)
{
    if (n == m_nodeNumber)
        return;
    m_nodeNumber = n;
    update();
}

void FixtureCanvasItem::drawShape(QPainter &p)
{
    QColor fill;
    // The first match wins: selection hides the end colours, and the single node of a one-node
    // fixture gets the first colour, not the last.
    if (selected())
        fill = m_fixture ? m_fixture->selectionColor() : QColor(Qt::red);
    else if (m_nodeNumber == 0)
        fill = m_fixture ? m_fixture->firstNodeColor() : QColor(Qt::magenta);
    else if (m_fixture && m_nodeNumber == m_fixture->nodeCount() - 1)
        fill = m_fixture->lastNodeColor();
    else
        fill = m_fixture ? m_fixture->nodeColor() : QColor(Qt::green);
    p.save();
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(fill);
    // Covers exactly the square's 10 by 10 pixels (Qt strokes one further).
    p.drawRect(localRect().adjusted(0, 0, -1, -1));
    p.restore();
}

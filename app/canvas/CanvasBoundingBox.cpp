/*
 * Frames one fixture in blue. The bounds are read only when updateBox() runs, so call it again
 * after the fixture changes.
 */
#include "CanvasBoundingBox.h"

#include "FixtureItem.h"

CanvasBoundingBox::CanvasBoundingBox(Canvas *canvas) : CanvasRectangle(-100, -100, 32, 32, canvas)
{
    setZValue(CanvasZ::Outline);
    setPen(QPen(Qt::blue, 1));
    setBrush(Qt::NoBrush);
}

void CanvasBoundingBox::setFixture(FixtureItem *fixture)
{
    m_fixture = fixture;
    updateBox();
}

void CanvasBoundingBox::updateBox()
{
    if (!m_fixture) {
        move(-100, -100);
        hide();
        return;
    }
    QRect r;
    m_fixture->getBoundingRect(r, FixtureItem::NodeSize);
    move(r.left(), r.top());
    // QRect's right() is left() + width() - 1, hence the + 1.
    setSize(r.right() - r.left() + 1, r.bottom() - r.top() + 1);
}

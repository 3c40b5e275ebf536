/*
 * Shows a supply's template on the map. The template gives the shape and the supply gives the
 * rotation: refreshSize() turns the template's box into a signed size and a paint area,
 * boundingRect() joins the two for repainting, and drawShape() makes the same turn with the
 * painter. Moves, turns and size changes end in the supply's updateSupplyXForm(), so its
 * transforms keep up with the item.
 */
#include "MapItem.h"

#include "Canvas.h"
#include "CanvasContainer.h"
#include "PowerSupply.h"
#include "RegionContainer.h"
#include "RegionItem.h"
#include "TemplateItem.h"

#include <QPainter>
#include <QPointF>
#include <QTransform>

#include <algorithm>
#include <cmath>

// Declared by PowerSupply; defined here so that the document needs no
// canvas header to hold its item.
MapItem *PowerSupply::mapItem() const
{
    return static_cast<MapItem *>(m_mapItem);
}

// Without a container the item starts on no canvas. It has no template yet, so drawShape() paints
// nothing before setTemplate() is called.
MapItem::MapItem(PowerSupply *supply, CanvasContainer *container)
    : CanvasRectangle(container ? container->canvas() : nullptr),
      m_container(container),
      m_supply(supply)
{
    setZValue(CanvasZ::Item);
    setPen(QPen(m_color, 0));
}

MapItem::~MapItem() = default;

int MapItem::rtti() const
{
    return CanvasRtti::MapItem;
}

TemplateItem *MapItem::getTemplate() const
{
    return m_template.data();
}

void MapItem::setTemplate(TemplateItem *item)
{
    m_template = item;
    refreshSize();
}

void MapItem::refreshSize()
{
    if (!m_template || !m_supply)
        return;
    QRect r;
    // The same 10.0 goes to the template in drawShape(); if the two differed, the measured box
    // could disagree with the painted one.
    if (!m_template->getBoundingRect(r, 10.0))
        return;
    const double w = r.right() - r.left();
    const double h = r.bottom() - r.top();
    // The turned corners, each rounded, give the far edges the old matrix
    // gave; QTransform::mapRect(QRect) would take them one unit short.
    QTransform t;
    t.rotate(m_supply->rotation());
    const QPointF corners[4] = {t.map(QPointF(0, 0)), t.map(QPointF(w, 0)),
                                t.map(QPointF(w, h)), t.map(QPointF(0, h))};
    int left = qRound(corners[0].x()), right = left;
    int top = qRound(corners[0].y()), bottom = top;
    for (const QPointF &c : corners) {
        left = std::min(left, qRound(c.x()));
        right = std::max(right, qRound(c.x()));
        top = std::min(top, qRound(c.y()));
        bottom = std::max(bottom, qRound(c.y()));
    }
    setPaintArea(QRect(QPoint(left, top), QPoint(right, bottom)));
    // An edge at the pivot is 0, so the opposite edge then gives the signed extent, widened by 2
    // away from the position. A box of 20 by 10 turned by 90 degrees spans x -10 to 0 and y 0 to
    // 20, giving a size of -12 by 22. At 30 degrees x runs from -5 to 17 and only 17 counts; the
    // paint area keeps the -5.
    const int W = right != 0 ? right : left;
    const int H = top != 0 ? top : bottom;
    setSize(W >= 0 ? W + 2 : W - 2, H >= 0 ? H + 2 : H - 2);
    // The supply's transforms carry the rotation as well as the place.
    m_supply->updateSupplyXForm();
    update();
}

void MapItem::setColor(const QColor &color)
{
    if (!color.isValid())
        return;
    m_color = color;
    m_structureColor = color.darker(200);
    setPen(QPen(m_color, 0));
    update();
}

void MapItem::setPaintStructure(bool on)
{
    m_paintStructure = on;
    update();
}

void MapItem::setDisplayStructure(bool on)
{
    m_displayStructure = on;
    update();
}

// The argument is not used; the call only measures the template again.
void MapItem::setGridSize(double)
{
    refreshSize();
}

void MapItem::rotate(double degrees)
{
    if (!m_supply)
        return;
    m_supply->rotate(degrees);
    m_supply->updateSupplyXForm();
}

void MapItem::moveBy(double dx, double dy)
{
    CanvasRectangle::moveBy(dx, dy);
    if (m_supply)
        m_supply->updateSupplyXForm();
}

void MapItem::moveItemTo(double x, double y)
{
    moveBy(x - this->x(), 0);
    moveBy(0, y - this->y());
}

void MapItem::setSelected(bool on)
{
    CanvasRectangle::setSelected(on);
    if (!m_supply)
        return;
    m_supply->setSelected(on, false);
    if (on) {
        setZValue(CanvasZ::Selected);
        return;
    }
    // A deselected item drops back to the CurrentRegion layer when its supply's region has the
    // same id as the container's current region, otherwise to Item, also when either region is
    // missing.
    RegionItem *current = m_container ? m_container->currentRegion() : nullptr;
    RegionItem *own = m_supply->region();
    setZValue(current && own && own->id() == current->id() ? CanvasZ::CurrentRegion
                                                           : CanvasZ::Item);
}

QString MapItem::toolTip() const
{
    return m_template ? m_template->name() : QString();
}

QString MapItem::statusTip() const
{
    if (!m_supply)
        return QString();
    return QObject::tr("%1 (%2)").arg(m_supply->IDString(), m_supply->IP().toString());
}

// Covers the item's rectangle, not the turned paint area. Normalising handles negative sizes: x
// 100 with width -12 gives the edges 88 and 100. Building from two points makes right() equal left
// plus width, so QRect::width() reports one more.
QRect MapItem::itemBoundingRect() const
{
    const QRectF r = QRectF(x(), y(), width(), height()).normalized();
    const int left = int(r.left()), top = int(r.top());
    return QRect(QPoint(left, top), QPoint(left + int(r.width()), top + int(r.height())));
}

void MapItem::repaintCanvas()
{
    if (m_container)
        m_container->updateCanvas();
}

// ---------------------------------------------------------------------------
// Drawing

void MapItem::setPaintArea(const QRect &turned)
{
    const QRectF area(QPointF(turned.topLeft()), QPointF(turned.bottomRight()));
    if (area == m_paintArea)
        return;
    // Qt must be told while boundingRect() still returns the old area, so this comes before the
    // assignment.
    prepareGeometryChange();
    m_paintArea = area;
}

QRectF MapItem::boundingRect() const
{
    // Node squares reach a little past the extent; cosmetic pens one more.
    const qreal margin = 2.0;
    return CanvasRectangle::boundingRect().united(
        m_paintArea.adjusted(-margin, -margin, margin, margin));
}

void MapItem::drawShape(QPainter &p)
{
    if (!m_supply || !m_template)
        return;
    if (m_container)
        m_container->installColourSampler();
    QTransform imageXForm;
    m_supply->imageXForm(imageXForm);

    QPen structurePen(m_structureColor, 0);
    QPen boxPen(m_color, 0);
    if (selected()) {
        structurePen.setColor(m_supply->selectionColor());
        boxPen.setColor(m_supply->selectionColor());
    }

    // Only the transform, pen and brush change here, so only they are put
    // back (cheaper than a whole save and restore, for thousands of items).
    const QTransform before = p.worldTransform();
    const QPen penBefore = p.pen();
    const QBrush brushBefore = p.brush();
    // The painter already stands at the item's position (the supply's
    // location); only the turn remains.
    const double rotation = m_supply->rotation();
    if (rotation != 0.0) {
        QTransform turn;
        turn.rotate(rotation);
        p.setWorldTransform(turn, true);
    }
    p.setBrush(Qt::NoBrush);
    if (m_displayStructure || m_paintStructure) {
        p.setPen(structurePen);
        m_template->drawTemplate(p, 10.0, m_displayStructure, m_paintStructure, imageXForm);
    }
    // The box is drawn last, over the nodes, and even when both structure flags are off.
    p.setPen(boxPen);
    m_template->drawBoundingBox(p, 10.0);
    p.setWorldTransform(before);
    p.setPen(penBefore);
    p.setBrush(brushBefore);
}

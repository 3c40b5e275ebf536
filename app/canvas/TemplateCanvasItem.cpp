/*
 * Shows one fixture of a template, known by its output and index, as a canvas rectangle.
 * setReferences() binds the item and sizes it through updateLocation(); from then on the drawing,
 * the size and the tool tip read the fixture through m_ref. Moves and turns are reported to the
 * template with canvasItemMoved().
 */
#include "TemplateCanvasItem.h"

#include <QObject>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "Coordinates.h"
#include "FixtureItem.h"
#include "FixtureRef.h"
#include "TemplateItem.h"

TemplateCanvasItem::TemplateCanvasItem(Canvas *canvas)
    : CanvasRectangle(-500, -500, 10, 10, canvas)
{
    setZValue(CanvasZ::Item);
}

int TemplateCanvasItem::rtti() const
{
    return CanvasRtti::TemplateCanvasItem;
}

void TemplateCanvasItem::setSelected(bool on)
{
    CanvasRectangle::setSelected(on);
    setZValue(on ? CanvasZ::Selected : CanvasZ::Item);
}

void TemplateCanvasItem::moveBy(double dx, double dy)
{
    CanvasRectangle::moveBy(dx, dy);
    if (m_template)
        m_template->canvasItemMoved();
}

// Moves one axis at a time. The second call reads x() back, so it keeps whatever x the first one
// reached.
void TemplateCanvasItem::moveSlotTo(double x, double y)
{
    move(x, this->y());
    move(this->x(), y);
}

void TemplateCanvasItem::setReferences(TemplateItem *t, FixtureRef *ref, unsigned int output,
                                       unsigned int index)
{
    m_template = t;
    m_ref = ref;
    m_output = output;
    m_fixtureIndex = index;
    updateLocation();
}

// The size is signed: the width follows the right edge unless that is 0, the height follows the
// top edge unless that is 0, and each grows by 2 away from zero. Edges of -10 to 0 across and 0 to
// 20 down give -12 by 22.
QSize TemplateCanvasItem::turnedSize(int w, int h, double degrees)
{
    const QRect R = Coordinates::turnedRect(w, h, degrees);
    const int left = R.left(), right = R.right(), top = R.top(), bottom = R.bottom();
    const int W = right != 0 ? right : left;
    const int H = top != 0 ? top : bottom;
    return QSize(W >= 0 ? W + 2 : W - 2, H >= 0 ? H + 2 : H - 2);
}

// Sets the size only and leaves the position alone. Without a fixture the last size stays.
void TemplateCanvasItem::updateLocation()
{
    if (!m_ref || !m_ref->fixture)
        return;
    QRect r;
    m_ref->fixture->getBoundingRect(r, FixtureItem::NodeSize);
    const QSize s = turnedSize(r.right() - r.left(), r.bottom() - r.top(), m_ref->rotation);
    setSize(s.width(), s.height());
    update();
}

void TemplateCanvasItem::rotate(double degrees)
{
    if (!m_template)
        return;
    m_template->rotateFixture(m_output, int(m_fixtureIndex), degrees);
    // The turn changes the template's shape like a move does; without this
    // the map would keep drawing the slot at its old rotation.
    m_template->canvasItemMoved();
}

// The index counts from 0 but is shown from 1: output 2 with index 0 reads "Output 2, Fixture 1".
QString TemplateCanvasItem::toolTip() const
{
    const QString line = QObject::tr("Output %1, Fixture %2").arg(m_output).arg(m_fixtureIndex + 1);
    if (m_ref && m_ref->fixture && !m_ref->fixture->name().isEmpty())
        return m_ref->fixture->name() + QLatin1Char('\n') + line;
    return line;
}

QRectF TemplateCanvasItem::boundingRect() const
{
    // The fixture is drawn turned about the position; at angles that are
    // not right angles it leaves the item's rectangle, so paint over the
    // whole turned extent.
    QRectF r = CanvasRectangle::boundingRect();
    if (m_ref && m_ref->fixture) {
        const double d = std::max(std::abs(width()), std::abs(height())) + 2.0;
        r = r.united(QRectF(-d, -d, 2 * d, 2 * d));
    }
    return r;
}

void TemplateCanvasItem::drawShape(QPainter &p)
{
    if (!m_ref || !m_ref->fixture)
        return;
    QColor structure, box;
    // Without a template fixed colours are used: red for both when selected, otherwise green and
    // blue.
    if (selected()) {
        structure = box = m_template ? m_template->selectionColor() : QColor(Qt::red);
    } else {
        structure = m_template ? m_template->structureColor() : QColor(Qt::green);
        box = m_template ? m_template->boundingRectColor() : QColor(Qt::blue);
    }
    p.save();
    p.rotate(m_ref->rotation);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(structure, 0));
    m_ref->fixture->drawFixture(p, FixtureItem::NodeSize);
    p.setPen(QPen(box, 0));
    m_ref->fixture->drawBoundingBox(p, FixtureItem::NodeSize);
    p.restore();
}

/*
 * Holds one fixture template whose node positions live in canvas squares, not in the item itself.
 * Drawing works from two caches built on demand, the truncated coordinate arrays and the bounding
 * rectangle, and markStale has to run after any change to the squares so that both are rebuilt.
 * Listeners learn of changes through nodeLocationChanged and valuesChanged. A locked template
 * ignores a new id, name or node position, which is why load sets the lock last.
 */
#include "FixtureItem.h"

#include <QPainter>
#include <cmath>

#include "Coordinates.h"
#include "DocumentCanvas.h"
#include "FixtureContainer.h"
#include "VellFixture.h"
#include "VellMapModel.h"

FixtureItem::FixtureItem(FixtureContainer *container, const QString &name)
    : QObject(container), m_container(container), m_name(tr("New Fixture")),
      m_pen(Qt::black, 0) // cosmetic, one pixel at any zoom
{
    setObjectName(name);
}

FixtureItem::~FixtureItem()
{
    deleteCanvasItems();
}

void FixtureItem::setId(quint32 id)
{
    if (!m_locked)
        m_id = id;
}

void FixtureItem::setName(const QString &name)
{
    if (m_locked)
        return;
    m_name = name;
    emit valuesChanged();
}

void FixtureItem::setLocked(bool locked)
{
    // Not guarded by the lock itself, or a locked template could never be unlocked.
    m_locked = locked;
}

void FixtureItem::markStale()
{
    m_boundingRectStale = true;
    m_locationsStale = true;
}

void FixtureItem::setNodeCount(int count)
{
    // A negative count empties the template.
    count = qMax(0, count);
    const int d = count - nodeCount();
    if (d == 0) {
        markStale();
        return;
    }
    if (d < 0) {
        while (nodeCount() > count) {
            // Squares go from the end, so the remaining nodes keep their numbers, and each leaves
            // the list before it is deleted.
            NodeSquare *square = m_nodes.takeLast();
            square->setShown(false);
            delete square;
        }
    } else {
        Canvas *canvas = m_container ? m_container->fixtureCanvas() : nullptr;
        if (!canvas) {
            markStale();
            return;
        }
        for (int i = nodeCount(); i < count; ++i) {
            NodeSquare *square = DocumentCanvas::createNodeSquare(canvas, this);
            // Appended before it is placed, because setNodeLocation rejects an index not yet below
            // nodeCount().
            m_nodes.append(square);
            square->setNodeNumber(i);
            double x = 10, y = 10;
            // New nodes continue the line of the last two. An empty template starts at (10, 10),
            // then (10, 20), and the third lands at (2 * 10 - 10, 2 * 20 - 10) = (10, 30). Nodes
            // at (0, 0) and (5, 3) are followed by (10, 6).
            if (i == 1) {
                x = m_nodes.at(0)->nodeX();
                y = m_nodes.at(0)->nodeY() + 10;
            } else if (i >= 2) {
                const NodeSquare *a = m_nodes.at(i - 2);
                const NodeSquare *b = m_nodes.at(i - 1);
                x = 2 * b->nodeX() - a->nodeX();
                y = 2 * b->nodeY() - a->nodeY();
            }
            setNodeLocation(i, x, y);
            square->setShown(true);
        }
    }
    // The last node's colour moved to another square.
    if (m_container)
        DocumentCanvas::repaintAll(m_container->fixtureCanvas());
    // Stale before anyone is told: the templates that follow this fixture
    // read its extent while handling the signal.
    markStale();
    emit nodeLocationChanged();
    emit valuesChanged();
}

bool FixtureItem::getNodeLocation(int i, double &x, double &y) const
{
    if (i < 0 || i >= nodeCount())
        return false;
    x = m_nodes.at(i)->nodeX();
    y = m_nodes.at(i)->nodeY();
    return true;
}

void FixtureItem::setNodeLocation(int i, double x, double y)
{
    if (m_locked || i < 0 || i >= nodeCount())
        return;
    // The square reports its moves back to the fixture; canvasItemMoved is where the caches are
    // marked stale, not here.
    m_nodes.at(i)->moveNodeTo(x, y);
    emit nodeLocationChanged();
}

NodeSquare *FixtureItem::nodeSquare(int i) const
{
    return (i >= 0 && i < nodeCount()) ? m_nodes.at(i) : nullptr;
}

void FixtureItem::canvasItemMoved()
{
    markStale();
    emit nodeLocationChanged();
}

void FixtureItem::showCanvasItems(bool on)
{
    for (NodeSquare *square : std::as_const(m_nodes))
        square->setShown(on);
}

bool FixtureItem::nodeSelected(int i) const
{
    return i >= 0 && i < nodeCount() && m_nodes.at(i)->nodeSelected();
}

void FixtureItem::deleteCanvasItems()
{
    // The list is emptied first, so code that runs while the squares are deleted finds no nodes
    // rather than dead pointers. A second call, as from the destructor after removeFixture, finds
    // nothing to delete.
    const QList<NodeSquare *> nodes = std::exchange(m_nodes, {});
    qDeleteAll(nodes);
    markStale();
}

void FixtureItem::rebuildLocationArrays()
{
    const int n = nodeCount();
    m_xs.resize(size_t(n));
    m_ys.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Truncation goes toward zero: 12.9 becomes 12 and -3.7 becomes -3.
        m_xs[size_t(i)] = Coordinates::trunc(m_nodes.at(i)->nodeX());
        m_ys[size_t(i)] = Coordinates::trunc(m_nodes.at(i)->nodeY());
    }
    m_locationsStale = false;
}

void FixtureItem::getLocationArrays(const int **xs, const int **ys)
{
    // The pointers handed out lead into the vectors, so callers must not keep them past the next
    // rebuild, which may reallocate.
    if (m_locationsStale)
        rebuildLocationArrays();
    *xs = m_xs.data();
    *ys = m_ys.data();
}

bool FixtureItem::getBoundingRect(QRect &rect, double size)
{
    if (!m_boundingRectStale) {
        rect = m_boundingRect;
        return true;
    }
    const int n = nodeCount();
    if (n == 0) {
        rect.setCoords(0, 0, 0, 0);
    } else {
        const int *xs = nullptr, *ys = nullptr;
        getLocationArrays(&xs, &ys);
        // The start values equal Coordinates::Limit, which truncated coordinates never exceed, so
        // the nodes always determine the result.
        double minX = 1e7, minY = 1e7, maxX = -1e7, maxY = -1e7;
        for (int i = 0; i < n; ++i) {
            minX = qMin(minX, double(xs[i]));
            minY = qMin(minY, double(ys[i]));
            // Nodes at (10, 10) and (10, 40) with size 8 give left 10, top 10, right 18 and bottom
            // 48: an extent of 8 by 38, where QRect::width() would say 9.
            maxX = qMax(maxX, xs[i] + size);
            maxY = qMax(maxY, ys[i] + size);
        }
        // Right and bottom are stored as they are: the extent is right - left.
        rect.setCoords(int(minX), int(minY), int(maxX), int(maxY));
    }
    m_boundingRect = rect;
    m_boundingRectStale = false;
    return true;
}

void FixtureItem::drawFixture(QPainter &p, double size)
{
    drawFixture(p, size, true, false, QTransform());
}

// A node covers size by size pixels from (px + 1, py + 1). Qt strokes
// drawRect(x, y, w, h) over w + 1 pixels, hence the - 1.
static inline void strokeNode(QPainter &p, int px, int py, int s)
{
    // For px = 0 and s = 8 this is a width of 7 from 1, stroked over pixels 1 to 8.
    p.drawRect(px + 1, py + 1, s - 1, s - 1);
}

void FixtureItem::drawFixture(QPainter &p, double size, bool drawStructure, bool paintColours,
                              const QTransform &imageXForm)
{
    QRect r;
    getBoundingRect(r, size);
    const int *xs = nullptr, *ys = nullptr;
    getLocationArrays(&xs, &ys);
    const ColourSampler *sampler = m_container ? m_container->colourSampler() : nullptr;
    const int s = int(size);
    const int n = nodeCount();
    for (int i = 0; i < n; ++i) {
        // Relative to the bounding rectangle, so the drawing starts at the painter's origin
        // wherever the nodes lie on the canvas.
        const int px = xs[i] - r.left();
        const int py = ys[i] - r.top();
        if (paintColours && sampler) {
            const QPoint v = imageXForm.map(QPoint(px, py));
            QRgb rgb;
            // A point outside the image yields no colour and leaves the node unfilled.
            if (sampler->colorAtPoint(v.x(), v.y(), rgb))
                p.fillRect(px + 1, py + 1, s, s, QColor(rgb));
        }
        if (!drawStructure)
            continue;
        // Nodes in between use whatever pen the caller set. A single node is both first and last
        // and takes the first colour.
        if (i == 0 || i == n - 1) {
            // Only the pen changes, so only the pen is put back: a whole
            // save and restore per node costs more than the node.
            const QPen before = p.pen();
            QPen pen = m_pen;
            pen.setColor(i == 0 ? firstNodeColor() : lastNodeColor());
            p.setPen(pen);
            strokeNode(p, px, py, s);
            p.setPen(before);
        } else {
            strokeNode(p, px, py, s);
        }
    }
}

void FixtureItem::drawBoundingBox(QPainter &p, double size)
{
    QRect r;
    getBoundingRect(r, size);
    // The edges 10 and 18 give w = 9, and drawRect with w - 1 strokes pixels 1 to 9.
    const int w = r.right() - r.left() + 1;
    const int h = r.bottom() - r.top() + 1;
    p.drawRect(1, 1, w - 1, h - 1);
}

QColor FixtureItem::firstNodeColor() const
{
    // The fixed colour serves a template without a container, as in the three methods below.
    return m_container ? m_container->firstNodeColor() : QColor(Qt::magenta);
}

QColor FixtureItem::lastNodeColor() const
{
    return m_container ? m_container->lastNodeColor() : QColor(Qt::blue);
}

QColor FixtureItem::nodeColor() const
{
    return m_container ? m_container->nodeColor() : QColor(Qt::green);
}

QColor FixtureItem::selectionColor() const
{
    return m_container ? m_container->selectionColor() : QColor(Qt::red);
}

bool FixtureItem::compare(const FixtureItem &other) const
{
    if (m_id != other.m_id || m_name != other.m_name || nodeCount() != other.nodeCount())
        return false;
    for (int i = 0; i < nodeCount(); ++i) {
        // Positions are compared exactly and in node order, so the same points in another order
        // count as different. The lock state is not compared.
        if (m_nodes.at(i)->nodeX() != other.m_nodes.at(i)->nodeX()
            || m_nodes.at(i)->nodeY() != other.m_nodes.at(i)->nodeY())
            return false;
    }
    return true;
}

void FixtureItem::clone(const FixtureItem *from)
{
    if (!from || from == this)
        return;
    setName(tr("Copy of ") + from->name());
    // The nodes must exist before the loop can place them; the positions they get here are
    // overwritten.
    setNodeCount(from->nodeCount());
    for (int i = 0; i < from->nodeCount(); ++i) {
        double x, y;
        from->getNodeLocation(i, x, y);
        setNodeLocation(i, x, y);
    }
}

bool FixtureItem::save(VellFixtureTemplate &record)
{
    QRect r;
    getBoundingRect(r, NodeSize);
    // The offsets are whole numbers and the nodes keep the fraction: a node at 12.5 with left 12
    // is stored as 0.5, and load adds the two back to 12.5.
    const double left = r.left(), top = r.top();
    record.locked = m_locked;
    record.name = m_name;
    record.uid = m_id;
    record.xoffset = left;
    record.yoffset = top;
    for (int i = 0; i < nodeCount(); ++i) {
        auto *node = new VellNode;
        node->x = m_nodes.at(i)->nodeX() - left;
        node->y = m_nodes.at(i)->nodeY() - top;
        // Addresses step by three in node order: 0, 3, 6.
        node->addr = 3 * i;
        record.nodelist.append(node);
    }
    return true;
}

bool FixtureItem::load(const VellFixtureTemplate &record)
{
    setId(record.uid);
    setName(record.name);
    setNodeCount(record.nodelist.count());
    int i = 0;
    for (const VellNode *node : record.nodelist) {
        // The sum is made sane, not its parts, so an offset of NaN puts the node at 0 and a sum of
        // 1e300 at 1e7.
        setNodeLocation(i, Coordinates::sane(record.xoffset + node->x),
                        Coordinates::sane(record.yoffset + node->y));
        ++i;
    }
    // Only now, because the setters above do nothing on a locked template and the record's values
    // would be lost.
    m_locked = record.locked;
    markStale();
    return true;
}

bool FixtureItem::saveFixtureAndChildren(VellMapModel &model)
{
    auto *record = new VellFixtureTemplate;
    save(*record);
    model.fixtureTemplates.insert(m_id, record);
    return true;
}

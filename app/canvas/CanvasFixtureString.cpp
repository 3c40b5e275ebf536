/*
 * Keeps one line for each pair of neighbouring nodes of a fixture. updateString() first matches
 * the number of lines to the node count, then sets the end points of them all, so it must run
 * again after nodes are moved, added or removed.
 */
#include "CanvasFixtureString.h"

#include "Canvas.h"
#include "CanvasItem.h"
#include "Coordinates.h"
#include "FixtureItem.h"

CanvasFixtureString::CanvasFixtureString(QObject *parent, Canvas *canvas)
    : QObject(parent), m_canvas(canvas)
{
    setObjectName(QStringLiteral("canvas fixture string"));
}

CanvasFixtureString::~CanvasFixtureString() = default;

CanvasLine *CanvasFixtureString::line(int i) const
{
    return (i >= 0 && i < lineCount()) ? m_lines[size_t(i)].get() : nullptr;
}

void CanvasFixtureString::setVisible(bool on)
{
    m_visible = on;
    for (const auto &l : m_lines)
        l->setVisible(on);
}

void CanvasFixtureString::setFixture(FixtureItem *fixture)
{
    m_fixture = fixture;
    updateString();
}

void CanvasFixtureString::updateString()
{
    if (!m_fixture) {
        // This also clears m_visible, so a fixture set later stays without visible lines until
        // setVisible(true).
        setVisible(false);
        return;
    }
    // Five nodes need four lines; with no nodes, qMax turns -1 into 0.
    const int wanted = qMax(0, m_fixture->nodeCount() - 1);
    while (lineCount() < wanted) {
        auto l = std::make_unique<CanvasLine>(m_canvas);
        l->setZValue(2.0);
        // A new line takes on the visibility the others already have.
        l->setVisible(m_visible);
        m_lines.push_back(std::move(l));
    }
    while (lineCount() > wanted) {
        m_lines.back()->hide();
        m_lines.pop_back();
    }
    for (int i = 0; i < wanted; ++i) {
        double x0, y0, x1, y1;
        m_fixture->getNodeLocation(i, x0, y0);
        m_fixture->getNodeLocation(i + 1, x1, y1);
        // Lines keep their own position at (0, 0): the points are canvas
        // coordinates.
        m_lines[size_t(i)]->setPoints(Coordinates::trunc(x0 + 5), Coordinates::trunc(y0 + 5),
                                      Coordinates::trunc(x1 + 5), Coordinates::trunc(y1 + 5));
    }
}

#ifndef ZELM_FIXTUREITEM_H
#define ZELM_FIXTUREITEM_H

#include <QColor>
#include <QList>
#include <QObject>
#include <QPen>
#include <QRect>
#include <QString>
#include <QTransform>
#include <vector>

class FixtureContainer;
class NodeSquare;
class QPainter;
class VellFixtureTemplate;
class VellMapModel;

// One fixture template: a named, ordered chain of light nodes. The nodes
// are squares on the fixture template canvas, owned by this item; node i is
// square i and its position is the square's position.
class FixtureItem : public QObject
{
    Q_OBJECT
public:
    static constexpr double NodeSize = 10.0;

    explicit FixtureItem(FixtureContainer *container, const QString &name = QString());
    ~FixtureItem() override;

    FixtureContainer *container() const { return m_container; }
    quint32 id() const { return m_id; }
    QString name() const { return m_name; }
    bool locked() const { return m_locked; }
    int nodeCount() const { return int(m_nodes.size()); }

    void setId(quint32 id);
    void setName(const QString &name);
    void setLocked(bool locked);
    void setNodeCount(int count);

    bool getNodeLocation(int i, double &x, double &y) const;
    void setNodeLocation(int i, double x, double y);
    NodeSquare *nodeSquare(int i) const;

    // Called by a node square whenever it moves.
    void canvasItemMoved();
    void showCanvasItems(bool on);
    bool nodeSelected(int i) const;
    void deleteCanvasItems();

    // Node positions truncated toward zero, one entry per node.
    void getLocationArrays(const int **xs, const int **ys);
    // left/top = smallest node x/y, right/bottom = largest x/y + size, all
    // truncated. Always true.
    bool getBoundingRect(QRect &rect, double size);

    // Draws the nodes in the template's own coordinates (origin at the
    // bounding rectangle's top-left). imageXForm maps those coordinates to
    // the video frame, where the container's colour sampler is read.
    void drawFixture(QPainter &p, double size, bool drawStructure, bool paintColours,
                     const QTransform &imageXForm);
    void drawFixture(QPainter &p, double size);
    void drawBoundingBox(QPainter &p, double size);

    QColor firstNodeColor() const;
    QColor lastNodeColor() const;
    QColor nodeColor() const;
    QColor selectionColor() const;

    // Same id, name, node count and node positions (exactly).
    bool compare(const FixtureItem &other) const;
    void clone(const FixtureItem *from);

    bool save(VellFixtureTemplate &record);
    bool load(const VellFixtureTemplate &record);
    bool saveFixtureAndChildren(VellMapModel &model);

Q_SIGNALS:
    void nodeLocationChanged();
    void valuesChanged();

private:
    void markStale();
    void rebuildLocationArrays();

    FixtureContainer *m_container;
    quint32 m_id = 0;
    QString m_name;
    bool m_locked = false;
    QList<NodeSquare *> m_nodes;
    QRect m_boundingRect;
    bool m_boundingRectStale = true;
    bool m_locationsStale = true;
    std::vector<int> m_xs;
    std::vector<int> m_ys;
    QPen m_pen;
};

#endif

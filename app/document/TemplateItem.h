#ifndef ZELM_TEMPLATEITEM_H
#define ZELM_TEMPLATEITEM_H

#include <QColor>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTransform>

#include "IntDict.h"

class FixtureItem;
class QPainter;
class SlotItem;
class TemplateContainer;
class TemplateOutputItem;
class VellInterfaceTemplate;
class VellMapModel;
struct FixtureRef;

// One supply template: numbered outputs, each an ordered chain of fixture
// slots placed at positions and rotations. Owns its outputs (and through
// them the slot records) and the slots' canvas items.
class TemplateItem : public QObject
{
    Q_OBJECT
public:
    explicit TemplateItem(TemplateContainer *container, const QString &name = QString());
    ~TemplateItem() override;

    TemplateContainer *container() const { return m_container; }
    quint32 id() const { return m_id; }
    QString name() const { return m_name; }
    bool locked() const { return m_locked; }
    void setId(quint32 id);
    void setName(const QString &name);
    void setLocked(bool locked);

    // Output numbers in ascending order.
    QList<unsigned int> outputList() const;
    unsigned int nthOutput(unsigned int n, bool &ok) const;
    quint8 portType(unsigned int output) const;
    TemplateOutputItem *outputItem(unsigned int output) const;
    bool insertOutput(unsigned int output, quint8 portType);
    bool removeOutput(unsigned int output);

    int fixtureCount(unsigned int output) const;
    FixtureItem *fixture(unsigned int output, int i) const;
    SlotItem *templateCanvasItem(unsigned int output, int i) const;
    bool fixtureLocation(double &x, double &y, unsigned int output, int i) const;
    void setFixtureLocation(double x, double y, unsigned int output, int i);
    double fixtureRotation(unsigned int output, int i) const;
    void setFixtureRotation(double degrees, unsigned int output, int i);
    void rotateFixture(unsigned int output, int i, double degrees);

    bool setFixture(unsigned int output, int i, FixtureItem *fixture, SlotItem *item);
    bool insertFixture(unsigned int output, int i, FixtureItem *fixture, SlotItem *item);
    bool removeFixture(unsigned int output, int i);
    void removeFixtureReferences(FixtureItem *fixture);
    // True when some slot holds this fixture.
    bool usesFixture(const FixtureItem *fixture) const;

    // The union of the turned fixtures' rectangles (size 10), and renews
    // every slot's transform. False while no slot holds a fixture with a
    // canvas item; rect is then left as passed in.
    bool getBoundingRect(QRect &rect, double size);
    void fixtureXForm(QTransform &m, unsigned int output, int i) const;
    void drawTemplate(QPainter &p, double size, bool drawStructure, bool paintColours,
                      const QTransform &imageXForm);
    void drawBoundingBox(QPainter &p, double size);

    void showCanvasItems(bool on);
    void deleteAllCanvasItems();
    // Called by a slot's canvas item whenever it moves.
    void canvasItemMoved();

    QColor selectionColor() const;
    QColor structureColor() const;
    QColor boundingRectColor() const;

    bool compare(TemplateItem &other);
    void clone(TemplateItem *from);
    bool save(VellInterfaceTemplate &record);
    // False when a fixture of the record is not in the fixture library.
    bool load(const VellInterfaceTemplate &record);
    bool saveTemplateAndChildren(VellMapModel &model);

public Q_SLOTS:
    void handleFixtureNodesChanged();

Q_SIGNALS:
    void valuesChanged();
    void templateChanged();

private:
    void follow(FixtureItem *fixture);
    void unfollowIfUnused(FixtureItem *fixture);
    void renumberSlots(TemplateOutputItem *out);
    void deleteOutput(TemplateOutputItem *out);
    QPointF layoutPosition(TemplateOutputItem *out, int i) const;
    void requestMapRepaint();
    SlotItem *newSlotItem() const;

    TemplateContainer *m_container;
    quint32 m_id = 0;
    QString m_name;
    bool m_locked = false;
    IntDict<TemplateOutputItem> m_outputs;
    QRect m_boundingRect;
    bool m_boundingRectResult = false;
    bool m_boundingRectStale = true;
};

#endif

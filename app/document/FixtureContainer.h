#ifndef ZELM_FIXTURECONTAINER_H
#define ZELM_FIXTURECONTAINER_H

#include <QColor>
#include <QObject>
#include <QStringList>

#include "IntDict.h"
#include "TemplateLibrary.h"

class Canvas;
class CanvasContainer;
class ColourSampler;
class ContainerManager;
class FixtureItem;
class SortedFixtureList;
class SupplyContainer;
class VellMapModel;

// The library of all fixture templates. It owns them (as QObject children,
// keyed by id), the fixture template canvas their squares live on and the
// four node colours, and merges the fixture templates of a loaded file
// into those already present.
class FixtureContainer : public QObject
{
    Q_OBJECT
public:
    explicit FixtureContainer(ContainerManager *manager, QObject *parent = nullptr,
                              const QString &name = QString());
    // Destroys the templates (and their squares) before the canvas.
    ~FixtureContainer() override;

    ContainerManager *manager() const { return m_manager; }
    Canvas *fixtureCanvas() const { return m_canvas; }
    FixtureItem *getFixtureItem(quint32 id) const;
    int count() const { return m_fixtures.count(); }

    FixtureItem *createNewFixture();
    FixtureItem *cloneFixture(FixtureItem *from);
    void removeFixture(quint32 id);
    void listFixtures(QStringList &names, SortedFixtureList &list) const;

    bool saveAllFixtureTemplates(VellMapModel &model) const;
    bool loadFixtureTemplates(VellMapModel &model);
    // Points every fixture of the model's supply templates whose template
    // id is a key of redirect at that template's new id (each one once).
    static void updateMapTemplates(VellMapModel &model, const IntDict<FixtureItem> &redirect);

    void setFirstColor(const QColor &c);
    void setLastColor(const QColor &c);
    void setNodeColor(const QColor &c);
    void setSelectionColor(const QColor &c);
    QColor firstNodeColor() const { return m_firstColor; }
    QColor lastNodeColor() const { return m_lastColor; }
    QColor nodeColor() const { return m_nodeColor; }
    QColor selectionColor() const { return m_selectionColor; }

    // The colours the templates are filled with when they are drawn with
    // the video frame's colours; null until the map canvas sets it.
    const ColourSampler *colourSampler() const { return m_sampler; }
    void setColourSampler(const ColourSampler *sampler) { m_sampler = sampler; }

    void setSnapToGrid(bool on);

    CanvasContainer *canvasContainer() const;
    SupplyContainer *supplyContainer() const;

    // Walk-order snapshot of the templates.
    QList<FixtureItem *> fixtures() const { return m_fixtures.values(); }

Q_SIGNALS:
    void updatedList();
    void snapToGrid(bool on);
    void dirty();

private:
    void addFixture(FixtureItem *item);
    void repaintCanvas();

    ContainerManager *m_manager;
    Canvas *m_canvas = nullptr;
    IntDict<FixtureItem> m_fixtures;
    QColor m_firstColor;
    QColor m_lastColor;
    QColor m_nodeColor;
    QColor m_selectionColor;
    const ColourSampler *m_sampler = nullptr;
};

#endif

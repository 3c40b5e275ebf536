#ifndef ZELM_TEMPLATECONTAINER_H
#define ZELM_TEMPLATECONTAINER_H

#include <QColor>
#include <QObject>
#include <QStringList>

#include "IntDict.h"

class Canvas;
class CanvasContainer;
class ContainerManager;
class FixtureContainer;
class FixtureItem;
class SortedTemplateList;
class SupplyContainer;
class TemplateItem;
class VellMapModel;

// The library of all supply templates: owns them by id (as QObject
// children), the supply template canvas their slots live on and its two
// colours, and merges the supply templates of a loaded file.
class TemplateContainer : public QObject
{
    Q_OBJECT
public:
    explicit TemplateContainer(ContainerManager *manager, QObject *parent = nullptr,
                               const QString &name = QString());
    // Destroys the templates (and their slot items) before the canvas.
    ~TemplateContainer() override;

    ContainerManager *manager() const { return m_manager; }
    Canvas *templateCanvas() const { return m_canvas; }
    TemplateItem *getTemplateItem(quint32 id) const;
    int count() const { return m_templates.count(); }
    QList<TemplateItem *> templates() const { return m_templates.values(); }

    TemplateItem *createNewTemplate();
    TemplateItem *cloneTemplate(TemplateItem *from);
    void removeTemplate(quint32 id);
    void removeFixtureReferences(FixtureItem *fixture);
    void listTemplates(QStringList &names, SortedTemplateList &list) const;

    bool saveAllTemplates(VellMapModel &model) const;
    // False when a template names a fixture template the library lacks;
    // the templates merged before it stay.
    bool loadTemplates(VellMapModel &model);
    // Points every supply of the model whose template id is a key of
    // redirect at that template's new id (each one once).
    static void updateMapInterfaces(VellMapModel &model, const IntDict<TemplateItem> &redirect);

    void updateCanvas();
    bool allowRepaints() const { return m_allowRepaints; }
    void setAllowRepaints(bool on);
    void itemRequestsMapRepaint();

    void setSelectionColor(const QColor &c);
    void setNodeColor(const QColor &c);
    QColor selectionColor() const { return m_selectionColor; }
    QColor nodeColor() const { return m_nodeColor; }
    void setSnapToGrid(bool on);

    FixtureContainer *fixtureContainer() const;
    CanvasContainer *canvasContainer() const;
    SupplyContainer *supplyContainer() const;

Q_SIGNALS:
    void updatedList();
    void snapToGrid(bool on);
    void dirty();
    // A template change asks for the map to be repainted (only while
    // repaints are allowed); the map canvas controller connects to it.
    void mapRepaintRequested();
    // Emitted before a template is destroyed by removeTemplate(), so the
    // supplies placed with it can be taken off the map.
    void templateAboutToBeRemoved(TemplateItem *item);

private:
    void addTemplate(TemplateItem *item);

    ContainerManager *m_manager;
    IntDict<TemplateItem> m_templates;
    Canvas *m_canvas = nullptr;
    QColor m_selectionColor;
    QColor m_nodeColor;
    bool m_allowRepaints = true;
};

#endif

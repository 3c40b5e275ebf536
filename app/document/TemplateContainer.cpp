/*
 * Keeps the template library in memory and merges the templates of a loaded model into it. New,
 * cloned and loaded templates all enter through addTemplate(), which files them by id and passes
 * on their value changes as updatedList(). Loading settles id clashes by giving the incoming
 * template a fresh id, then points the model's supplies at it, so the supplies must be read from
 * the model after this merge. The colour setters and repaint requests pass through here to the
 * template canvas and the map.
 */
#include "TemplateContainer.h"

#include <QSet>

#include "ContainerManager.h"
#include "DocumentCanvas.h"
#include "FixtureContainer.h"
#include "SortedLists.h"
#include "TemplateLibrary.h"
#include "TemplateItem.h"
#include "VellMapModel.h"

TemplateContainer::TemplateContainer(ContainerManager *manager, QObject *parent,
                                     const QString &name)
    : QObject(parent), m_manager(manager)
{
    setObjectName(name);
    m_canvas = DocumentCanvas::createCanvas(this, QStringLiteral("canvas"), 1000, 1000);
}

TemplateContainer::~TemplateContainer()
{
    // QObject would delete the child templates only after this body has run, when the canvas their
    // items lie on is already gone.
    TemplateLibrary::deleteAll(m_templates);
    DocumentCanvas::destroyCanvas(m_canvas);
    m_canvas = nullptr;
}

TemplateItem *TemplateContainer::getTemplateItem(quint32 id) const
{
    return m_templates.find(id);
}

void TemplateContainer::addTemplate(TemplateItem *item)
{
    // The id is read once, as the key, so it must be set before this call. Connecting only now
    // also keeps changes made while a template is being filled from announcing a list update.
    m_templates.insert(item->id(), item);
    connect(item, &TemplateItem::valuesChanged, this, &TemplateContainer::updatedList);
}

TemplateItem *TemplateContainer::createNewTemplate()
{
    auto *item = new TemplateItem(this, QStringLiteral("template item"));
    item->setId(m_manager->getUniqueID());
    addTemplate(item);
    emit updatedList();
    return item;
}

TemplateItem *TemplateContainer::cloneTemplate(TemplateItem *from)
{
    auto *item = new TemplateItem(this, QStringLiteral("cloned template item"));
    item->setId(m_manager->getUniqueID());
    item->clone(from);
    addTemplate(item);
    emit updatedList();
    return item;
}

void TemplateContainer::removeTemplate(quint32 id)
{
    TemplateItem *item = m_templates.find(id);
    // An unknown id or a locked template leaves the library untouched, and no signal is sent.
    if (!item || item->locked())
        return;
    // Listeners need the template intact, so this comes before its canvas items go. It then leaves
    // the dictionary before the delete, so that updatedList() finds no dangling entry.
    emit templateAboutToBeRemoved(item);
    item->deleteAllCanvasItems();
    m_templates.takeItem(item);
    delete item;
    emit updatedList();
}

void TemplateContainer::removeFixtureReferences(FixtureItem *fixture)
{
    for (const auto &e : m_templates)
        e.second->removeFixtureReferences(fixture);
}

void TemplateContainer::listTemplates(QStringList &names, SortedTemplateList &list) const
{
    TemplateLibrary::listSorted(m_templates, names, list);
}

bool TemplateContainer::saveAllTemplates(VellMapModel &model) const
{
    for (const auto &e : m_templates) {
        auto *record = new VellInterfaceTemplate;
        e.second->save(*record);
        model.interfaceTemplates.insert(e.second->id(), record);
    }
    return true;
}

bool TemplateContainer::loadTemplates(VellMapModel &model)
{
    // Ids a fresh id must avoid: those of the file's templates (still to be
    // merged or not) and those its supplies name.
    QSet<quint32> fileIds;
    // Collected before the loop, because rekeying below changes the ids in the model.
    for (const auto &e : model.interfaceTemplates)
        fileIds.insert(e.first);
    for (const auto &e : model.interfaces)
        fileIds.insert(e.second->templateid);

    IntDict<TemplateItem> redirect;
    bool ok = true;
    // The loop walks a copied list, since rekey() alters the dictionary the records come from.
    const QList<VellInterfaceTemplate *> records = model.interfaceTemplates.values();
    for (VellInterfaceTemplate *record : records) {
        auto *loaded = new TemplateItem(this, QStringLiteral("loaded template item"));
        if (!loaded->load(*record)) {
            // Not added: it goes with the canvas items it made so far.
            loaded->deleteAllCanvasItems();
            delete loaded;
            ok = false;
            break;
        }
        const quint32 oldId = loaded->id();
        TemplateItem *existing = m_templates.find(oldId);
        if (!existing) {
            addTemplate(loaded);
            m_manager->bumpUniqueID(oldId);
            continue;
        }
        // Same id and same content: the library's template serves, and the supplies already name
        // the right id.
        if (existing->compare(*loaded)) {
            loaded->deleteAllCanvasItems();
            delete loaded;
            continue;
        }
        // Same id but different content: both are kept. If the library holds 5 and the fresh id is
        // 9, the loaded template and its record become 9, and the file's supplies naming 5 are
        // later moved to 9.
        const quint32 freshId = TemplateLibrary::freshId(m_manager, fileIds, m_templates);
        TemplateLibrary::makeNewVersion(loaded, freshId);
        addTemplate(loaded);
        m_manager->bumpUniqueID(freshId);
        TemplateLibrary::rekey(model.interfaceTemplates, record, freshId);
        // With two records under one id, the references follow the first
        // one redirected, as redirecting at once would leave them.
        if (!redirect.contains(oldId))
            redirect.insert(oldId, loaded);
        emit dirty();
    }
    // Also after a failure: the templates merged so far keep their fresh
    // ids, so the file's supplies must name those.
    updateMapInterfaces(model, redirect);
    if (ok)
        emit updatedList();
    return ok;
}

void TemplateContainer::updateMapInterfaces(VellMapModel &model,
                                            const IntDict<TemplateItem> &redirect)
{
    if (redirect.isEmpty())
        return;
    for (const auto &e : model.interfaces) {
        // Looked up once per supply, so an id just written is not redirected again.
        if (const TemplateItem *to = redirect.find(e.second->templateid))
            e.second->templateid = to->id();
    }
}

void TemplateContainer::updateCanvas()
{
    DocumentCanvas::repaintAll(m_canvas);
}

void TemplateContainer::setAllowRepaints(bool on)
{
    m_allowRepaints = on;
}

void TemplateContainer::itemRequestsMapRepaint()
{
    // A request made while repaints are off is dropped, not queued; turning them on again does not
    // send it.
    if (m_allowRepaints)
        emit mapRepaintRequested();
}

void TemplateContainer::setSelectionColor(const QColor &c)
{
    m_selectionColor = c;
    updateCanvas();
}

void TemplateContainer::setNodeColor(const QColor &c)
{
    m_nodeColor = c;
    updateCanvas();
}

void TemplateContainer::setSnapToGrid(bool on)
{
    emit snapToGrid(on);
}

FixtureContainer *TemplateContainer::fixtureContainer() const
{
    return m_manager ? m_manager->fixtureContainer() : nullptr;
}

CanvasContainer *TemplateContainer::canvasContainer() const
{
    return m_manager ? m_manager->canvasContainer() : nullptr;
}

SupplyContainer *TemplateContainer::supplyContainer() const
{
    return m_manager ? m_manager->supplyContainer() : nullptr;
}

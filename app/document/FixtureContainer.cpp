/*
 * Keeps the fixture templates by id, creates, copies and removes them, and merges those of a
 * loaded model into the library. On loading, a record with an unknown id is added, one equal to
 * the template under its id is dropped, and a differing one becomes a new version under a fresh
 * id, to which the model's supply templates are then redirected. List changes are announced by
 * updatedList, which addFixture also ties to each template's valuesChanged.
 */
#include "FixtureContainer.h"

#include <QRegularExpression>
#include <QSet>

#include "ContainerManager.h"
#include "DocumentCanvas.h"
#include "FixtureItem.h"
#include "SortedLists.h"
#include "TemplateContainer.h"
#include "VellMapModel.h"

QString nextVersionName(const QString &name)
{
    // Anchored at the very end of the whole text: "$" would also match
    // before a final line break.
    static const QRegularExpression re(QStringLiteral("\\A(.*) v([0-9]+)\\z"),
                                       QRegularExpression::DotMatchesEverythingOption);
    // The first group is greedy, so only the last version counts: "Arch v2 v3" becomes "Arch v2
    // v4", while plain "Arch" becomes "Arch v2".
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch())
        return name + QStringLiteral(" v2");
    bool ok = false;
    // Kept in 64 bits so that adding 1 to the largest int cannot overflow. Digits too large for an
    // int fail the conversion and start again at v1.
    qint64 n = m.captured(2).toInt(&ok);
    if (!ok)
        n = 0;
    return m.captured(1) + QObject::tr(" v%1").arg(n + 1);
}

FixtureContainer::FixtureContainer(ContainerManager *manager, QObject *parent,
                                   const QString &name)
    : QObject(parent), m_manager(manager)
{
    setObjectName(name);
    m_canvas = DocumentCanvas::createCanvas(this, QStringLiteral("canvas"), 1000, 1000);
}

FixtureContainer::~FixtureContainer()
{
    // Templates delete their squares; do that while the canvas still exists.
    TemplateLibrary::deleteAll(m_fixtures);
    DocumentCanvas::destroyCanvas(m_canvas);
    m_canvas = nullptr;
}

FixtureItem *FixtureContainer::getFixtureItem(quint32 id) const
{
    return m_fixtures.find(id);
}

void FixtureContainer::addFixture(FixtureItem *item)
{
    // The id must be set before this call, since it is the key here and setId does not touch the
    // dictionary.
    m_fixtures.insert(item->id(), item);
    connect(item, &FixtureItem::valuesChanged, this, &FixtureContainer::updatedList);
}

FixtureItem *FixtureContainer::createNewFixture()
{
    auto *item = new FixtureItem(this, QStringLiteral("fixture item"));
    item->setId(m_manager->getUniqueID());
    // Done before addFixture connects valuesChanged, so listeners get the single updatedList
    // below, with the template already listed.
    item->setNodeCount(50);
    addFixture(item);
    emit updatedList();
    return item;
}

FixtureItem *FixtureContainer::cloneFixture(FixtureItem *from)
{
    auto *item = new FixtureItem(this, QStringLiteral("fixture item"));
    item->setId(m_manager->getUniqueID());
    // Copies name and nodes but neither id nor lock, so the fresh id stays and a copy of a locked
    // template can be edited.
    item->clone(from);
    item->showCanvasItems(true);
    addFixture(item);
    emit updatedList();
    return item;
}

void FixtureContainer::removeFixture(quint32 id)
{
    FixtureItem *item = m_fixtures.find(id);
    if (!item || item->locked())
        return;
    // The supply templates let go of the fixture while it still exists; after the delete their
    // references would dangle.
    if (TemplateContainer *templates = m_manager->templateContainer())
        templates->removeFixtureReferences(item);
    item->deleteCanvasItems();
    // Out of the dictionary before the delete, so that no lookup can return a deleted template.
    m_fixtures.takeItem(item);
    delete item;
    emit updatedList();
}

void FixtureContainer::listFixtures(QStringList &names, SortedFixtureList &list) const
{
    TemplateLibrary::listSorted(m_fixtures, names, list);
}

bool FixtureContainer::saveAllFixtureTemplates(VellMapModel &model) const
{
    for (const auto &e : m_fixtures)
        e.second->saveFixtureAndChildren(model);
    return true;
}

bool FixtureContainer::loadFixtureTemplates(VellMapModel &model)
{
    // Ids a fresh id must avoid: every id of the file (records still to be
    // merged keep theirs, and the file's supply templates may name ids that
    // nothing in the file carries).
    QSet<quint32> fileIds;
    for (const auto &e : model.fixtureTemplates)
        fileIds.insert(e.first);
    for (const auto &e : model.interfaceTemplates)
        for (const VellInterfaceOutput *out : e.second->outputs)
            for (const VellFixture *f : out->fixtures)
                fileIds.insert(f->templateid);

    // Old id -> the loaded template that replaces it; the references are
    // rewritten once at the end, so a redirected reference is never
    // redirected again by a later template.
    IntDict<FixtureItem> redirect;

    // A snapshot, because rekey changes model.fixtureTemplates while the loop runs.
    const QList<VellFixtureTemplate *> records = model.fixtureTemplates.values();
    for (VellFixtureTemplate *record : records) {
        auto *loaded = new FixtureItem(this, QStringLiteral("loaded fixture item"));
        loaded->load(*record);
        const quint32 oldId = loaded->id();
        // Records merged earlier in this loop are found too, so a second record with the same id
        // is compared with the first.
        FixtureItem *existing = m_fixtures.find(oldId);
        if (!existing) {
            addFixture(loaded);
            loaded->showCanvasItems(false);
            m_manager->bumpUniqueID(oldId);
            continue;
        }
        // An equal template needs no redirect: references by this id already reach the existing
        // one.
        if (existing->compare(*loaded)) {
            loaded->setNodeCount(0);
            delete loaded;
            continue;
        }
        const quint32 freshId = TemplateLibrary::freshId(m_manager, fileIds, m_fixtures);
        TemplateLibrary::makeNewVersion(loaded, freshId);
        addFixture(loaded);
        // setNodeCount shows each square it makes, so a loaded template has to be hidden
        // explicitly.
        loaded->showCanvasItems(false);
        TemplateLibrary::rekey(model.fixtureTemplates, record, freshId);
        // With two records under one id, the references follow the first
        // one redirected, as redirecting at once would leave them.
        if (!redirect.contains(oldId))
            redirect.insert(oldId, loaded);
        // The merged ids now differ from those in the file.
        emit dirty();
    }
    updateMapTemplates(model, redirect);
    emit updatedList();
    return true;
}

void FixtureContainer::updateMapTemplates(VellMapModel &model, const IntDict<FixtureItem> &redirect)
{
    if (redirect.isEmpty())
        return;
    for (const auto &e : model.interfaceTemplates) {
        for (VellInterfaceOutput *out : e.second->outputs) {
            for (VellFixture *f : out->fixtures) {
                // If id 12 was redirected to a template that now has id 5003, a fixture naming 12
                // names 5003 afterwards; ids without an entry stay as they are.
                if (const FixtureItem *to = redirect.find(f->templateid))
                    f->templateid = to->id();
            }
        }
    }
}

void FixtureContainer::repaintCanvas()
{
    DocumentCanvas::repaintAll(m_canvas);
}

void FixtureContainer::setFirstColor(const QColor &c)
{
    m_firstColor = c;
    // Templates ask the container for their colours when they draw, so a repaint is enough to show
    // the new one.
    repaintCanvas();
}

void FixtureContainer::setLastColor(const QColor &c)
{
    m_lastColor = c;
    repaintCanvas();
}

void FixtureContainer::setNodeColor(const QColor &c)
{
    m_nodeColor = c;
    repaintCanvas();
}

void FixtureContainer::setSelectionColor(const QColor &c)
{
    m_selectionColor = c;
    repaintCanvas();
}

void FixtureContainer::setSnapToGrid(bool on)
{
    emit snapToGrid(on);
}

CanvasContainer *FixtureContainer::canvasContainer() const
{
    return m_manager ? m_manager->canvasContainer() : nullptr;
}

SupplyContainer *FixtureContainer::supplyContainer() const
{
    return m_manager ? m_manager->supplyContainer() : nullptr;
}

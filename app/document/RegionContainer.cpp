/*
 * Keeps the regions in a table keyed by number, with separate pointers to the base region and the
 * current region. New and loaded regions enter through addRegion(), which ties their change signal
 * to the list and repaint signals. Single removals and clear() go through destroyRegion(), which
 * announces the removal while the region still exists, so that its supplies can be moved first.
 * After clear() both pointers are null until loadRegions() fills the table and picks a base again.
 */
#include "RegionContainer.h"

#include <cstdlib>

#include "ContainerManager.h"
#include "RegionItem.h"
#include "VellMapModel.h"

RegionContainer::RegionContainer(ContainerManager *manager, QObject *parent, const QString &name,
                                 const QColor &baseColor)
    : QObject(parent), m_manager(manager)
{
    setObjectName(name);
    RegionItem *base = createNewRegion();
    m_base = base;
    base->setColor(baseColor);
    base->setName(tr("Base Region"));
    base->setLocked(true);
    m_current = base;
}

RegionContainer::~RegionContainer()
{
    // The table and both pointers are emptied before the deletes, so a lookup made meanwhile finds
    // no half-destroyed region. No regionAboutToBeRemoved is emitted on this path.
    const QList<RegionItem *> all = m_regions.values();
    m_regions.clear();
    m_current = nullptr;
    m_base = nullptr;
    qDeleteAll(all);
}

QColor RegionContainer::randomColor()
{
    // setHsv() refuses hues outside 0..359.
    QColor c;
    c.setHsv(std::rand() % 360, 255, 255);
    return c;
}

void RegionContainer::addRegion(RegionItem *region)
{
    m_regions.insert(region->id(), region);
    connect(region, &RegionItem::updatedValues, this, &RegionContainer::regionValuesChanged);
}

RegionItem *RegionContainer::createNewRegion()
{
    auto *region = new RegionItem(this, QStringLiteral("region"));
    region->setID(m_manager->getUniqueID());
    region->setName(tr("New Region"));
    region->setColor(randomColor());
    region->setLocked(false);
    // Listed only after its values are set: updatedValues is not connected until now, so the
    // single updatedList below announces the finished region.
    addRegion(region);
    emit updatedList();
    return region;
}

void RegionContainer::destroyRegion(RegionItem *region)
{
    // Must precede the delete: supplies hold plain region pointers, and
    // SupplyContainer::moveRegionReferences() switches them to the replacement on this signal.
    emit regionAboutToBeRemoved(region, m_current);
    m_regions.takeItem(region); // by identity: a duplicate number may name another
    delete region;
}

bool RegionContainer::removeRegion(RegionItem *region)
{
    // The base region is refused even when someone unlocked it: the
    // container keeps a pointer to it.
    if (!region || region->locked() || region == m_base || !m_regions.values().contains(region))
        return false;
    // Has to happen before destroyRegion(), which passes m_current as the replacement; otherwise
    // the supplies would be moved into the very region being deleted.
    if (region == m_current)
        m_current = baseRegion();
    destroyRegion(region);
    emit updatedList();
    return true;
}

void RegionContainer::clear()
{
    RegionItem *base = baseRegion();
    // A copy, because destroyRegion() changes m_regions during the loop.
    const QList<RegionItem *> all = m_regions.values();
    for (RegionItem *region : all) {
        if (region == base)
            continue;
        if (region == m_current)
            m_current = base;
        destroyRegion(region);
        emit updatedList();
    }
    if (base) {
        // With no current region the replacement is null, so supplies gathered in the base region
        // by the loop above end up with no region.
        m_current = nullptr;
        m_base = nullptr;
        destroyRegion(base);
    }
    m_current = nullptr;
}

bool RegionContainer::loadRegions(VellMapModel &model)
{
    for (const auto &e : model.regions) {
        const VellRegion *record = e.second;
        m_manager->bumpUniqueID(record->number);
        // A file with two regions of one number: the later one is skipped,
        // so every listed region can be found by its id.
        if (m_regions.contains(record->number))
            continue;
        auto *region = new RegionItem(this, QStringLiteral("loaded region"));
        region->setID(record->number);
        region->setName(record->name);
        region->setColor(record->color);
        region->setLocked(false);
        addRegion(region);
        // After clear() the first record becomes the base region. If a base region still exists,
        // it stays and the records join as ordinary regions.
        if (!m_base) {
            m_base = region;
            region->setLocked(true);
        }
    }
    // A model without regions still yields a base region, with a fresh number and the random
    // colour from createNewRegion().
    if (m_regions.isEmpty()) {
        RegionItem *base = createNewRegion();
        m_base = base;
        base->setName(tr("Base Region"));
        base->setLocked(true);
    }
    m_current = baseRegion();
    emit updatedList();
    return true;
}

bool RegionContainer::saveRegions(VellMapModel &model) const
{
    // The locked flag is not written; loadRegions() locks the region it picks as base instead.
    for (const auto &e : m_regions) {
        auto *record = new VellRegion;
        record->number = e.second->id();
        record->name = e.second->name();
        record->color = e.second->color();
        model.regions.insert(record->number, record);
    }
    return true;
}

void RegionContainer::setBaseRegionColor(const QColor &color)
{
    if (RegionItem *base = baseRegion()) {
        base->setColor(color);
        emit updatedList();
    }
}

void RegionContainer::setCurrentRegion(RegionItem *region)
{
    m_current = region;
}

RegionItem *RegionContainer::getRegionItem(quint32 id) const
{
    return m_regions.find(id);
}

RegionItem *RegionContainer::baseRegion() const
{
    return m_base;
}

quint32 RegionContainer::baseRegionId() const
{
    return m_base ? m_base->id() : 0;
}

void RegionContainer::listRegions(QStringList &names, QList<RegionItem *> &list) const
{
    names.clear();
    list.clear();
    for (const auto &e : m_regions) {
        list.append(e.second);
        names.append(e.second->name());
    }
}

void RegionContainer::regionValuesChanged()
{
    emit updatedList();
    emit mapRepaintRequested();
}

CanvasContainer *RegionContainer::canvasContainer() const
{
    return m_manager ? m_manager->canvasContainer() : nullptr;
}

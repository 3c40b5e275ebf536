/*
 * Draws the document's ids from one counter. Once the counter sits at NoId, getUniqueID turns to
 * freeId, which walks the id space for an id no container lists, and bumpUniqueID keeps the
 * counter above ids that are already taken.
 */
#include "ContainerManager.h"

#include "FixtureContainer.h"
#include "RegionContainer.h"
#include "SupplyContainer.h"
#include "TemplateContainer.h"

#include <QDebug>

ContainerManager::ContainerManager(QObject *parent, const QString &name) : QObject(parent)
{
    setObjectName(name);
}

quint32 ContainerManager::getUniqueID()
{
    if (m_nextId == NoId)
        return freeId();
    return m_nextId++;
}

// Ids below the first one are searched last; 666, which stands for no
// region, and NoId are never given.
quint32 ContainerManager::freeId()
{
    // Counted in 64 bits: a 32-bit counter could never exceed NoId, so the loop would not end with
    // every id taken.
    for (quint64 tried = 0; tried <= quint64(NoId); ++tried) {
        const quint32 id = m_freeCursor;
        m_freeCursor = m_freeCursor == NoId - 1 ? 0 : m_freeCursor + 1;
        if (id != NoId && id != 666 && !isListed(id))
            return id;
    }
    qWarning("ContainerManager: the id space is exhausted");
    return NoId;
}

bool ContainerManager::isListed(quint32 id) const
{
    return (m_fixtureContainer && m_fixtureContainer->getFixtureItem(id))
        || (m_templateContainer && m_templateContainer->getTemplateItem(id))
        || (m_regionContainer && m_regionContainer->getRegionItem(id))
        || (m_supplyContainer && m_supplyContainer->supply(id));
}

void ContainerManager::bumpUniqueID(quint32 id)
{
    if (id == NoId)
        return;
    // With the counter at 5000, id 7000 raises it to 7001 and id 4000 changes nothing.
    if (m_nextId <= id)
        m_nextId = id + 1; // id < NoId, so this cannot wrap
}

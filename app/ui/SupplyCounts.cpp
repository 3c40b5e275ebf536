/*
 * Keeps totals of interfaces and nodes on the map and announces them through counted(). Each
 * updatedList signal only starts a zero-interval timer, so a burst of updates leads to one recount
 * when the event loop runs again.
 */
#include "SupplyCounts.h"

#include "CanvasItemTypes.h"
#include "FixtureItem.h"
#include "MapItem.h"
#include "SupplyContainer.h"
#include "TemplateItem.h"

SupplyCounts::SupplyCounts(SupplyContainer *supplies, QObject *parent)
    : QObject(parent), m_supplies(supplies)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SupplyCounts::recount);
    if (supplies)
        connect(supplies, &SupplyContainer::updatedList, this, &SupplyCounts::schedule);
}

SupplyCounts::Counts SupplyCounts::count(const SupplyContainer &supplies)
{
    Counts c;
    const CanvasItemList items = supplies.allMapItems();
    // Counts every entry of the list, including those the loop below skips.
    c.interfaces = int(items.size());
    for (CanvasItem *item : items) {
        if (!item || item->rtti() != CanvasRtti::MapItem)
            continue;
        const TemplateItem *t = static_cast<MapItem *>(item)->getTemplate();
        if (!t)
            continue;
        // Sums over outputs and their fixtures: fixtures of 50 and 30 nodes add 80, and an empty
        // fixture slot adds nothing.
        for (unsigned int output : t->outputList()) {
            const int fixtures = t->fixtureCount(output);
            for (int i = 0; i < fixtures; ++i) {
                if (const FixtureItem *f = t->fixture(output, i))
                    c.nodes += f->nodeCount();
            }
        }
    }
    return c;
}

void SupplyCounts::schedule()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void SupplyCounts::recount()
{
    // Drops a run still pending, since this count already covers it.
    m_timer.stop();
    if (!m_supplies)
        return;
    m_counts = count(*m_supplies);
    ++m_recounts;
    emit counted(m_counts.interfaces, m_counts.nodes);
}

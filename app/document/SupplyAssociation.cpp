// Association of supplies with placed supply templates.

#include "SupplyContainer.h"

#include "AssociateProgress.h"
#include "CanvasContainer.h"
#include "DialogSeam.h"
#include "PowerSupply.h"
#include "RegionContainer.h"
#include "RegionItem.h"
#include "TemplateItem.h"

#include <QCoreApplication>

// Frees s from its place by letting a new placeholder take over the template, location and region.
// s itself stays listed. Returns the placeholder, or null with s unchanged when s is not placed or
// no placeholder can be made.
PowerSupply *SupplyContainer::unassociate(PowerSupply *s)
{
    if (!s || !s->inMap())
        return nullptr;
    PowerSupply *p = createNewSupply();
    if (!p)
        return nullptr;
    double x, y;
    s->location(x, y);
    p->setTemplate(s->templateItem());
    p->setLocation(x, y);
    p->setRegion(s->region());
    // The rotation stays behind: the placeholder starts at 0 degrees.
    s->setTemplate(nullptr);
    s->setRegion(nullptr);
    return p;
}

// Puts supply "to" in the place held by supply "from". A placeholder "from" is deleted by
// deleteSupply(), while a real one only loses its place and stays listed.
bool SupplyContainer::associate(unsigned long from, unsigned long to)
{
    // a must be on the map, since versionConflict() reads its template. a itself never counts as a
    // conflict, because it is about to leave.
    PowerSupply *a = supply(from);
    PowerSupply *b = supply(to);
    if (!a || !b || a == b || !a->inMap())
        return false;

    // All real supplies placed with one supply template share one protocol
    // version.
    if (versionConflict(a, b->protocolVersion())) {
        DialogSeam::current()->critical(
            nullptr, tr("Associate Error"),
            tr("Unable to associate with a template that is associated\n"
               "with a supply of a different version"));
        return false;
    }

    // If b already has a place, a placeholder keeps it; if b has none, this does nothing.
    unassociate(b);
    // Read from a before deleteSupply(), which clears its template and may free it.
    double x, y;
    a->location(x, y);
    b->setTemplate(a->templateItem());
    b->setLocation(x, y);
    b->setRegion(a->region());
    a->setRegion(nullptr);
    deleteSupply(a);
    b->discoverPorts();
    b->discoverLights();
    emit updatedList();
    emit dirty();
    return true;
}

// Pairs placements in position order with candidate supplies in address order. With skip, places
// held by real supplies are left alone and only unplaced supplies are candidates; without it, real
// supplies first give up their places and all real supplies are candidates.
void SupplyContainer::smartAssociate(AssociateDirection direction, RowOrder rowOrder,
                                     ColOrder colOrder, bool skip,
                                     TemplateSelection templateSelection,
                                     SupplySelection supplySelection, unsigned long regionId,
                                     const QHostAddress &start, const QHostAddress &end)
{
    // 1. The template holders.
    QList<PowerSupply *> holders;
    QStringList names;
    if (templateSelection == AllTemplates || templateSelection == TemplatesInRegion) {
        SortedSupplyList all;
        all.setSort(Unsorted);
        listSupplies(names, all, FilterAll);
        holders = all;
    } else if (templateSelection == SelectedTemplates) {
        if (CanvasContainer *canvas = canvasContainer())
            holders = canvas->selectedSupplies();
    }

    // 2. The placements; a real supply among them gives its place to a
    // placeholder first (only without skip).
    SortedSupplyList placements;
    // Placeholders made by unassociate() join the registry but not this list, so the loop does not
    // visit them.
    for (PowerSupply *s : holders) {
        if (!s->inMap() || (skip && s->inWorld()))
            continue;
        if (templateSelection == TemplatesInRegion
            && (!s->region() || quint32(s->region()->id()) != quint32(regionId)))
            continue;
        PowerSupply *placement = s;
        if (s->inWorld())
            placement = unassociate(s);
        if (placement)
            placements.append(placement);
    }

    // 3. In position order.
    placements.setExtendedSort(direction, rowOrder, colOrder);
    placements.sort();

    // 4. The candidates, by address.
    SortedSupplyList candidates;
    candidates.setSort(SortByIP);
    listSupplies(names, candidates, skip ? FilterNotOnMap : FilterInWorld);
    if (supplySelection == SuppliesInRange) {
        const quint32 low = start.toIPv4Address();
        const quint32 high = end.toIPv4Address();
        SortedSupplyList inRange;
        for (PowerSupply *s : candidates) {
            const quint32 a = s->IP().toIPv4Address();
            if (a >= low && a <= high)
                inRange.append(s);
        }
        candidates.swap(inRange);
    }

    // Serial numbers, not pointers: the replies handled between pairs may
    // create and delete supplies.
    QList<quint32> placementSerials, candidateSerials;
    for (PowerSupply *s : placements)
        placementSerials.append(quint32(s->serialNumber()));
    for (PowerSupply *s : candidates)
        candidateSerials.append(quint32(s->serialNumber()));

    // 5. and 6.
    const int total = int(placementSerials.size());
    std::unique_ptr<AssociateProgress> progress = AssociateProgress::create();
    progress->start(tr("Smart Associate"), tr("Associating supplies..."), tr("Stop"), total);
    // The shorter list sets the number of pairs: 5 placements and 3 candidates give 3
    // associations, and the other 2 placements stay as they are.
    for (int step = 0; step < placementSerials.size() && step < candidateSerials.size();
         ++step) {
        progress->setProgress(step);
        // Lets the Stop button and arriving replies be handled between pairs.
        QCoreApplication::processEvents();
        if (progress->wasCanceled())
            break;
        // A serial number that has vanished since, or a version conflict, makes associate() return
        // false; the loop then goes on with the next pair.
        associate(placementSerials.at(step), candidateSerials.at(step));
    }
    // 7.
    progress->setProgress(total);
}

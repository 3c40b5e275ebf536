#include "CanvasContainer.h"

#include "Canvas.h"
#include "CanvasView.h"
#include "ContainerManager.h"
#include "MapItem.h"
#include "PowerSupply.h"
#include "RegionContainer.h"
#include "SupplyContainer.h"

CanvasContainer::CanvasContainer(ContainerManager *manager, Canvas *canvas, CanvasView *view,
                                 QObject *parent, const QString &name)
    : QObject(parent), m_manager(manager), m_canvas(canvas), m_view(view)
{
    setObjectName(name);
    if (m_canvas)
        m_canvas->resize(1000, 1000);
    setSnapToGrid(true);
}

CanvasContainer::~CanvasContainer() = default;

void CanvasContainer::updateCanvas()
{
    // Items repaint their own areas as they change; the scene draws them at
    // the next turn of the event loop, so nothing is forced here.
}

void CanvasContainer::setGridSpacing(int spacing)
{
    m_gridSpacing = spacing;
    if (m_view)
        m_view->setGridSpacing(spacing);
    if (SupplyContainer *supplies = m_manager ? m_manager->supplyContainer() : nullptr)
        supplies->setGridSize(double(spacing));
}

void CanvasContainer::setSnapToGrid(bool on)
{
    m_snapToGrid = on;
    if (m_view)
        m_view->setSnapToGrid(on);
}

void CanvasContainer::setDisplayMapItemStructure(bool on)
{
    m_displayMapItemStructure = on;
    if (SupplyContainer *supplies = m_manager ? m_manager->supplyContainer() : nullptr)
        supplies->setDisplayMapItemStructure(on);
}

void CanvasContainer::setPaintMapItemStructure(bool on)
{
    m_paintMapItemStructure = on;
    if (SupplyContainer *supplies = m_manager ? m_manager->supplyContainer() : nullptr)
        supplies->setPaintMapItemStructure(on);
}

QList<CanvasItem *> CanvasContainer::selectedItems() const
{
    return m_view ? m_view->selectedItems() : QList<CanvasItem *>();
}

QList<PowerSupply *> CanvasContainer::selectedSupplies() const
{
    QList<PowerSupply *> list;
    for (CanvasItem *item : selectedItems()) {
        if (item && item->rtti() == CanvasRtti::MapItem) {
            if (PowerSupply *s = static_cast<MapItem *>(item)->supply())
                list.append(s);
        }
    }
    return list;
}

RegionItem *CanvasContainer::currentRegion() const
{
    RegionContainer *regions = m_manager ? m_manager->regionContainer() : nullptr;
    return regions ? regions->currentRegion() : nullptr;
}

void CanvasContainer::currentRegionChanged()
{
    RegionItem *current = currentRegion();
    SupplyContainer *supplies = m_manager ? m_manager->supplyContainer() : nullptr;
    if (!current || !supplies)
        return;
    for (CanvasItem *item : supplies->allMapItems()) {
        if (!item || item->rtti() != CanvasRtti::MapItem)
            continue;
        PowerSupply *s = static_cast<MapItem *>(item)->supply();
        RegionItem *own = s ? s->region() : nullptr;
        if (!own)
            continue;
        item->setZValue(own->id() == current->id() ? CanvasZ::CurrentRegion : CanvasZ::Item);
        if (item->selected())
            item->setZValue(CanvasZ::Selected);
    }
    updateCanvas();
}

void CanvasContainer::deleteSelection()
{
    SupplyContainer *supplies = m_manager ? m_manager->supplyContainer() : nullptr;
    if (!supplies)
        return;
    for (PowerSupply *s : selectedSupplies())
        supplies->deleteSupply(s);
    updateCanvas();
}

SupplyMapItem *CanvasContainer::createMapItem(PowerSupply *supply)
{
    return m_canvas ? new MapItem(supply, this) : nullptr;
}

#ifndef ZELM_SUPPLYMAPITEM_H
#define ZELM_SUPPLYMAPITEM_H

#include <QRect>

class CanvasItem;
class QColor;
class TemplateItem;

// What a supply needs of its item on the map canvas. The map item
// (app/canvas/MapItem) implements it; the document sees the canvas only
// through this interface and through CanvasContainer's widget-free header.
class SupplyMapItem
{
public:
    virtual ~SupplyMapItem();

    virtual CanvasItem *canvasItem() = 0;
    virtual void setTemplate(TemplateItem *item) = 0;
    virtual void refreshSize() = 0;
    virtual void setColor(const QColor &color) = 0;
    virtual void setGridSize(double size) = 0;
    virtual void setDisplayStructure(bool on) = 0;
    virtual void setPaintStructure(bool on) = 0;
    // The item's own selection, which calls back PowerSupply::setSelected.
    virtual void setItemSelected(bool on) = 0;
    virtual bool itemSelected() const = 0;
    virtual double itemX() const = 0;
    virtual double itemY() const = 0;
    // Moves through the item's own move hook (x first, then y).
    virtual void moveItemTo(double x, double y) = 0;
    virtual void showItem() = 0;
    // The item's rectangle with its far edges at position plus size.
    virtual QRect itemBoundingRect() const = 0;
    // Repaints the canvas the item lies on.
    virtual void repaintCanvas() = 0;
};

#endif

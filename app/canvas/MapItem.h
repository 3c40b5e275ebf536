#ifndef ZELM_MAPITEM_H
#define ZELM_MAPITEM_H

#include <QColor>
#include <QPointer>
#include <QString>

#include "CanvasItem.h"
#include "CanvasTipItem.h"
#include "SupplyMapItem.h"

class CanvasContainer;
class PowerSupply;
class TemplateItem;

// One supply template placed on the map for one supply. Its position is
// the supply's location and the point about which the template turns; its
// signed size follows the turned template. The supply makes, owns and
// deletes it.
class MapItem : public CanvasRectangle, public SupplyMapItem, public CanvasTipItem
{
public:
    MapItem(PowerSupply *supply, CanvasContainer *container);
    ~MapItem() override;

    int rtti() const override;
    PowerSupply *supply() const { return m_supply; }
    TemplateItem *getTemplate() const;
    CanvasContainer *container() const { return m_container; }

    void setTemplate(TemplateItem *item) override;
    void refreshSize() override;
    void setColor(const QColor &color) override;
    QColor color() const { return m_color; }
    QColor structureColor() const { return m_structureColor; }
    void setPaintStructure(bool on) override;
    void setDisplayStructure(bool on) override;
    bool paintStructure() const { return m_paintStructure; }
    bool displayStructure() const { return m_displayStructure; }
    void setGridSize(double size) override;
    void rotate(double degrees);

    void moveBy(double dx, double dy) override;
    void setSelected(bool on) override;

    QString toolTip() const override;
    QString statusTip() const override;

    // SupplyMapItem
    CanvasItem *canvasItem() override { return this; }
    void setItemSelected(bool on) override { setSelected(on); }
    bool itemSelected() const override { return selected(); }
    double itemX() const override { return x(); }
    double itemY() const override { return y(); }
    void moveItemTo(double x, double y) override;
    void showItem() override { show(); }
    QRect itemBoundingRect() const override;
    void repaintCanvas() override;

    // Drawing: the template turned by the supply's rotation, nodes filled
    // with the picture's colours. At angles other than multiples of 90 the
    // turned template reaches beyond the item's rectangle, so the painted
    // area is the rectangle joined with the turned template.
    QRectF boundingRect() const override;

protected:
    void drawShape(QPainter &p) override;

private:
    // The turned template's extent, relative to the position.
    void setPaintArea(const QRect &turned);
    QRectF m_paintArea;

    CanvasContainer *m_container;
    PowerSupply *m_supply;
    QPointer<TemplateItem> m_template; // guarded: the library may remove it
    bool m_paintStructure = true;
    bool m_displayStructure = true;
    QColor m_structureColor = QColor(Qt::green).darker(200);
    QColor m_color = QColor(Qt::green);
};

#endif

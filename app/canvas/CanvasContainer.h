#ifndef ZELM_CANVASCONTAINER_H
#define ZELM_CANVASCONTAINER_H

// The controller of the map canvas. This header names the canvas classes
// only by declaration, so the document may include it.

#include <QList>
#include <QObject>
#include <QString>

class Canvas;
class CanvasItem;
class CanvasView;
class ContainerManager;
class PowerSupply;
class RegionItem;
class SupplyMapItem;

class CanvasContainer : public QObject
{
    Q_OBJECT
public:
    // The video frame lies this far inside the canvas on the left and top.
    static constexpr int VideoOffset = 30;

    CanvasContainer(ContainerManager *manager, Canvas *canvas, CanvasView *view,
                    QObject *parent = nullptr, const QString &name = QString());
    ~CanvasContainer() override;

    ContainerManager *manager() const { return m_manager; }
    Canvas *canvas() const { return m_canvas; }
    CanvasView *view() const { return m_view; }

    void updateCanvas();
    int getVideoXOffset() const { return VideoOffset; }
    int getVideoYOffset() const { return VideoOffset; }

    double aspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(double ratio) { m_aspectRatio = ratio; }
    int gridSpacing() const { return m_gridSpacing; }
    void setGridSpacing(int spacing);
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool on);

    bool displayMapItemStructure() const { return m_displayMapItemStructure; }
    void setDisplayMapItemStructure(bool on);
    bool paintMapItemStructure() const { return m_paintMapItemStructure; }
    void setPaintMapItemStructure(bool on);

    // The view's selected items; on the map, the items of the selected supplies.
    QList<CanvasItem *> selectedItems() const;
    // The supplies of the selected map items, in the selection's order.
    QList<PowerSupply *> selectedSupplies() const;
    RegionItem *currentRegion() const;
    void currentRegionChanged();
    void deleteSelection();

    // A new map item for supply on this canvas (hidden until shown).
    SupplyMapItem *createMapItem(PowerSupply *supply);

private:
    ContainerManager *m_manager;
    Canvas *m_canvas;
    CanvasView *m_view;
    double m_aspectRatio = 1.5;
    int m_gridSpacing = 10;
    bool m_displayingGrid = false;
    bool m_snapToGrid = true;
    bool m_displayMapItemStructure = true;
    bool m_paintMapItemStructure = true;
};

#endif

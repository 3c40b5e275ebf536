#ifndef ZELM_CANVASCONTAINER_H
#define ZELM_CANVASCONTAINER_H

// The controller of the map canvas. This header names the canvas classes
// only by declaration, so the document may include it.

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "DocumentCanvas.h"

class Canvas;
class CanvasImage;
class CanvasItem;
class CanvasLine;
class FixtureContainer;
class TemplateItem;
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
    // A paste of more templates than this is refused with a message: every
    // one places and lights a supply, so a million would take minutes.
    static constexpr qsizetype MaxPasteTemplates = 20000;

    CanvasContainer(ContainerManager *manager, Canvas *canvas, CanvasView *view,
                    QObject *parent = nullptr, const QString &name = QString());
    ~CanvasContainer() override;

    ContainerManager *manager() const { return m_manager; }
    Canvas *canvas() const { return m_canvas; }
    CanvasView *view() const { return m_view; }

    void updateCanvas();
    // Connects the repaint requests of the supply templates and regions
    // (once all containers are set on the manager; calling it again is
    // harmless).
    void attachContainers();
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

    // The image layer under the map items, and the colour sampling of the
    // picture it shows, which the nodes of placed fixtures are painted with.
    CanvasImage *canvasImage() const { return m_canvasImage; }
    const ColourSampler *colourSampler() const;
    // Hands the sampler to the fixture templates (once they exist).
    void installColourSampler();

    // The canvas is the video frame plus the offset on each side, at least
    // MinCanvasSize by MinCanvasSize. Sizes below 0 are refused, and so
    // are frames that would need more than MaxImageTiles tiles of the image
    // layer (a broken file, or templates placed absurdly far apart): about
    // 131072 by 131072, far beyond any frame the program sets itself.
    static constexpr int MinCanvasSize = 1000;
    static constexpr qint64 MaxImageTiles = qint64(1) << 20;
    static bool videoSizeFits(int w, int h);
    void setVideoSize(int w, int h);
    void videoSize(int &w, int &h) const;
    void setVideoWidth(int w, bool keepAspect);
    void setVideoHeight(int h, bool keepAspect);
    // Fits the video frame to the placed templates and moves them into it.
    // Does nothing while no template is placed.
    void autoResizeImage(bool keepAspect);

    bool displayingGrid() const { return m_displayingGrid; }
    void setDisplayingGrid(bool on);
    void showGrid(bool show);
    int gridLineCount() const { return int(m_gridLines.size()); }

    void copy();
    void paste();
    // Places t under the pointer; the new item follows the mouse until the
    // next click.
    void addTemplate(TemplateItem *t);
    // The same at a given canvas position (the pointer's, for a caller
    // that knows it better than QCursor does).
    void addTemplateAt(TemplateItem *t, const QPoint &canvasPos);
    void addMultipleTemplates(TemplateItem *t, int across, int down, bool sizeToFit,
                              bool preserveAspectRatio);
    void selectAllInRegion();

Q_SIGNALS:
    void videoSizeChanged(int width, int height);
    void dirty();

private:
    void repaintMapItems();
    void createImageLayer();
    void releaseColourSampler();
    void selectMapItem(PowerSupply *supply);

    // The image layer's colours in the form the fixtures read them.
    class ImageSampler : public ColourSampler
    {
    public:
        bool colorAtPoint(int x, int y, QRgb &rgb) const override;
        CanvasImage *image = nullptr;
    };

    CanvasImage *m_canvasImage = nullptr;
    ImageSampler m_sampler;
    QPointer<FixtureContainer> m_samplerUser;
    std::vector<std::unique_ptr<CanvasLine>> m_gridLines;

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

/*
 * Ties the map canvas to its view and to the containers reached through the manager, which are
 * looked up afresh on each use and may be null. It owns the image layer, the grid lines and the
 * colour sampler lent to the fixtures. Editing calls create supplies, give them a template and a
 * location, select their map items through the view and then emit dirty(). Changes of frame size
 * end in setVideoSize(), which keeps canvas and image layer in step.
 */
#include "CanvasContainer.h"

#include "DialogSeam.h"

#include "Canvas.h"
#include "CanvasView.h"
#include "ContainerManager.h"
#include "MapItem.h"
#include "PowerSupply.h"
#include "RegionContainer.h"
#include "RegionItem.h"
#include "SupplyContainer.h"

#include "CanvasImage.h"
#include "FixtureContainer.h"
#include "MapItemDrag.h"
#include "RegionItem.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>

#include <climits>
#include <cmath>

CanvasContainer::CanvasContainer(ContainerManager *manager, Canvas *canvas, CanvasView *view,
                                 QObject *parent, const QString &name)
    : QObject(parent), m_manager(manager), m_canvas(canvas), m_view(view)
{
    setObjectName(name);
    // The canvas gets its starting size before any layer is put on it.
    if (m_canvas)
        m_canvas->resize(1000, 1000);
    createImageLayer();
    // The member already starts as true; the call is there to pass the setting on to the view.
    setSnapToGrid(true);
}

CanvasContainer::~CanvasContainer()
{
    // The sampler is a member of this object, so the fixtures must let go of its address before it
    // disappears.
    releaseColourSampler();
}

void CanvasContainer::updateCanvas()
{
    // Items repaint their own areas as they change; the scene draws them at
    // the next turn of the event loop, so nothing is forced here.
}

void CanvasContainer::attachContainers()
{
    if (TemplateContainer *templates = m_manager ? m_manager->templateContainer() : nullptr) {
        // Disconnecting first keeps a repeated call from connecting twice, which would run the
        // slot twice for each signal.
        disconnect(templates, &TemplateContainer::mapRepaintRequested, this, nullptr);
        connect(templates, &TemplateContainer::mapRepaintRequested, this,
                &CanvasContainer::repaintMapItems);
    }
    if (RegionContainer *regions = m_manager ? m_manager->regionContainer() : nullptr) {
        disconnect(regions, &RegionContainer::mapRepaintRequested, this, nullptr);
        connect(regions, &RegionContainer::mapRepaintRequested, this,
                &CanvasContainer::repaintMapItems);
    }
}

void CanvasContainer::repaintMapItems()
{
    // A region colour or a template change alters how the map items look
    // without moving them. Such changes are rare, so the whole scene is
    // redrawn once (repeated requests in one turn coalesce).
    if (m_canvas)
        m_canvas->update();
}

void CanvasContainer::setGridSpacing(int spacing)
{
    m_gridSpacing = spacing;
    if (m_view)
        m_view->setGridSpacing(spacing);
    if (SupplyContainer *supplies = m_manager ? m_manager->supplyContainer() : nullptr)
        supplies->setGridSize(double(spacing));
    // The lines follow the new spacing.
    if (m_displayingGrid) {
        // showGrid(true) only adds lines, so the old set has to go first. With a spacing below 1
        // no lines are drawn, but m_displayingGrid stays on and the next usable spacing brings
        // them back.
        showGrid(false);
        showGrid(true);
    }
    updateCanvas();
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
        // The rtti check is what makes the static_cast valid; other kinds of item are passed over.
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

// Restacks the map items so that those of the current region lie on their own level. Items whose
// supply has no region keep the level they have, and without a current region nothing changes.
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
        // Set after the region's level, so that being selected wins over belonging to a region.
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
    // selectedSupplies() returns a list of its own, so taking items out of the selection does not
    // disturb the loop. It is empty without a view, which is why m_view needs no check here.
    for (PowerSupply *s : selectedSupplies()) {
        // Deselected first, which turns it dark: a supply of the network
        // stays listed without a place and must not stay selected and lit.
        m_view->selection()->removeItem(s->mapItem());
        supplies->deleteSupply(s);
    }
    updateCanvas();
}

SupplyMapItem *CanvasContainer::createMapItem(PowerSupply *supply)
{
    return m_canvas ? new MapItem(supply, this) : nullptr;
}

// ---------------------------------------------------------------------------
// The image layer and its colours

void CanvasContainer::createImageLayer()
{
    if (!m_canvas)
        return;
    // The image is a QObject child of this container and is deleted with it.
    m_canvasImage = new CanvasImage(m_canvas, this);
    m_canvasImage->setObjectName(QStringLiteral("canvas image"));
    m_canvasImage->setVideoOffset(VideoOffset, VideoOffset);
    m_canvasImage->setVisible(true);
    // The sampler must point at the image before it is handed out, since the fixtures may read
    // colours from then on.
    m_sampler.image = m_canvasImage;
    installColourSampler();
    updateCanvas();
}

bool CanvasContainer::ImageSampler::colorAtPoint(int x, int y, QRgb &rgb) const
{
    // Read into a local first, so that rgb keeps its old value when there is no colour at the
    // point.
    unsigned int value = 0;
    if (!image || !image->colorAtPoint(x, y, value))
        return false;
    rgb = value;
    return true;
}

const ColourSampler *CanvasContainer::colourSampler() const
{
    return m_canvasImage ? &m_sampler : nullptr;
}

void CanvasContainer::installColourSampler()
{
    FixtureContainer *fixtures = m_manager ? m_manager->fixtureContainer() : nullptr;
    // Nothing to do if the fixtures already use this sampler, so calling this repeatedly is
    // harmless.
    if (!fixtures || !m_canvasImage || fixtures->colourSampler() == &m_sampler)
        return;
    releaseColourSampler();
    fixtures->setColourSampler(&m_sampler);
    m_samplerUser = fixtures;
}

void CanvasContainer::releaseColourSampler()
{
    // The fixtures may have been given another sampler since; only our own is taken back.
    // m_samplerUser is a QPointer and turns null by itself if the fixture container is deleted
    // first.
    if (m_samplerUser && m_samplerUser->colourSampler() == &m_sampler)
        m_samplerUser->setColourSampler(nullptr);
    m_samplerUser = nullptr;
}

// ---------------------------------------------------------------------------
// The video frame

void CanvasContainer::videoSize(int &w, int &h) const
{
    // Without an image layer w and h are left as they were, so callers set them beforehand.
    if (!m_canvasImage)
        return;
    w = m_canvasImage->width();
    h = m_canvasImage->height();
}

bool CanvasContainer::videoSizeFits(int w, int h)
{
    if (w < 0 || h < 0)
        return false;
    const qint64 tile = CanvasImage::TileSize;
    // Both sides are rounded up to whole tiles: one pixel more than a tile's side already needs
    // two. The sums and the product are 64-bit because sides near INT_MAX would overflow an int.
    return ((qint64(w) + tile - 1) / tile) * ((qint64(h) + tile - 1) / tile) <= MaxImageTiles;
}

void CanvasContainer::setVideoSize(int w, int h)
{
    if (!m_canvas || !m_canvasImage || !videoSizeFits(w, h))
        return;
    // The canvas size must stay an int.
    w = qMin(w, INT_MAX - 2 * VideoOffset);
    h = qMin(h, INT_MAX - 2 * VideoOffset);
    int cw = 0, ch = 0;
    videoSize(cw, ch);
    // An unchanged size stops here, so videoSizeChanged is sent only for a real change.
    if (cw == w && ch == h)
        return;
    // A frame 1200 wide gives a canvas of 1200 + 2 * 30 = 1260; one 900 wide would give 960 and is
    // raised to 1000.
    m_canvas->resize(qMax(w + 2 * VideoOffset, MinCanvasSize),
                     qMax(h + 2 * VideoOffset, MinCanvasSize));
    m_canvasImage->setX(VideoOffset);
    m_canvasImage->setY(VideoOffset);
    // setSize() lays out new tiles from the stored position, so the position is set before it.
    m_canvasImage->setSize(w, h);
    emit videoSizeChanged(w, h);
}

// A computed side as a size: truncated toward zero; a value that is not a
// number or lies outside int (a ratio of 0 or infinity) gives 0.
static int sizeFrom(double v)
{
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. Writing the finite test first also catches NaN.
    if (!std::isfinite(v) || v < 0.0 || v >= double(INT_MAX))
        return 0;
    return int(v);
}

void CanvasContainer::setVideoWidth(int w, bool keepAspect)
{
    if (!m_canvasImage)
        return;
    int width = 0, height = 0;
    videoSize(width, height);
    // At a ratio of 1.5 a width of 100 gives a height of 66. The ratio itself is not recomputed
    // from the truncated size, so repeated changes do not make it drift.
    if (keepAspect)
        height = sizeFrom(w / m_aspectRatio);
    else
        m_aspectRatio = double(w) / double(height);
    setVideoSize(w, height);
}

void CanvasContainer::setVideoHeight(int h, bool keepAspect)
{
    if (!m_canvasImage)
        return;
    int width = 0, height = 0;
    videoSize(width, height);
    // The mirror of setVideoWidth(): at a ratio of 1.5 a height of 400 gives a width of 600.
    // Without keepAspect the width stays and the ratio follows the new sides.
    if (keepAspect)
        width = sizeFrom(m_aspectRatio * h);
    else
        m_aspectRatio = double(width) / double(h);
    setVideoSize(width, h);
}

void CanvasContainer::autoResizeImage(bool keepAspect)
{
    SupplyContainer *supplies = m_manager ? m_manager->supplyContainer() : nullptr;
    if (!supplies || !m_view)
        return;
    const QRect r = supplies->getMapBoundingRect();
    // Nothing placed: there is nothing to fit the frame to.
    if (r.isNull())
        return;
    const int w = r.right() - r.left();
    const int h = r.bottom() - r.top();
    int newW = w, newH = h;
    if (keepAspect) {
        // The side that is too short for the ratio grows; the other stays. Templates spanning 200
        // by 100 at a ratio of 1.5 need a height of 133, so newH becomes 133 and newW stays 200.
        if (h <= w / m_aspectRatio)
            newH = sizeFrom(w / m_aspectRatio);
        else
            newW = sizeFrom(h * m_aspectRatio);
    }
    // A frame too large to show: nothing is fitted and nothing moves.
    if (!videoSizeFits(newW, newH))
        return;
    setVideoSize(newW, newH);
    // Half of the added space goes before the templates, which centres them in the frame. In the
    // 200 by 133 example their top edge moves to 30 + 16.5 and their left edge to 30.
    const double dx = VideoOffset + (newW - w) * 0.5 - r.left();
    const double dy = VideoOffset + (newH - h) * 0.5 - r.top();
    // The move works through the view's selection, so whatever was selected before is lost and
    // nothing is selected afterwards.
    m_view->selectAllItems();
    m_view->moveSelectionBy(dx, dy);
    m_view->snapSelectionToGrid();
    m_view->clearSelection();
    updateCanvas();
}

// ---------------------------------------------------------------------------
// The grid

void CanvasContainer::setDisplayingGrid(bool on)
{
    m_displayingGrid = on;
    showGrid(on);
}

// Draws or removes the lines without touching m_displayingGrid, so callers can rebuild them and
// keep the user's setting.
void CanvasContainer::showGrid(bool show)
{
    if (!show) {
        // The lines are held by unique_ptr, so clearing the vector deletes them.
        m_gridLines.clear();
        updateCanvas();
        return;
    }
    if (!m_canvas || m_gridSpacing < 1)
        return;
    // A pen of width 0 is cosmetic in Qt: one pixel wide at any zoom.
    const QPen pen(Qt::lightGray, 0, Qt::SolidLine);
    const int g = m_gridSpacing;
    const int cw = m_canvas->width(), ch = m_canvas->height();
    auto addLine = [this, &pen](int x1, int y1, int x2, int y2) {
        auto line = std::make_unique<CanvasLine>(m_canvas);
        line->setPoints(x1, y1, x2, y2);
        line->setPen(pen);
        line->setZValue(CanvasZ::Grid);
        line->show();
        m_gridLines.push_back(std::move(line));
    };
    // The counter is 64-bit so that adding the spacing near INT_MAX cannot overflow. A canvas of
    // 1000 by 1000 with a spacing of 10 gets 101 vertical lines, the right edge included, and 100
    // horizontal ones, the bottom edge left out.
    for (qint64 x = 0; x <= cw; x += g)
        addLine(int(x), 0, int(x), ch);
    for (qint64 y = 0; y < ch; y += g)
        addLine(0, int(y), cw, int(y));
    updateCanvas();
}

// ---------------------------------------------------------------------------
// Copy, paste and adding templates

void CanvasContainer::selectMapItem(PowerSupply *supply)
{
    if (m_view && supply && supply->mapItem())
        m_view->selection()->addItem(supply->mapItem());
}

void CanvasContainer::copy()
{
    if (!m_view)
        return;
    QList<MapItem *> items;
    for (CanvasItem *item : m_view->selectedItems()) {
        if (item && item->rtti() == CanvasRtti::MapItem)
            items.append(static_cast<MapItem *>(item));
    }
    // With no map item selected the clipboard keeps what it held.
    if (items.isEmpty())
        return;
    auto *drag = new MapItemDrag(m_view, QStringLiteral("map item drag"));
    drag->addMapItems(items);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(drag);
}

void CanvasContainer::paste()
{
    if (!m_view)
        return;
    // The selection goes even if nothing can be pasted, and at the end it holds only the new
    // items.
    m_view->clearSelection();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!MapItemDrag::canDecode(mime))
        return;
    // Any program may put this type on the clipboard. Each template pasted
    // places a supply and lights it, so a foreign text of a million groups
    // would hold the window for minutes: such a paste is refused at once.
    const QByteArray data = mime->data(MapItemDrag::MimeType);
    // The groups are counted in the raw text, before decode() builds an object for each of them.
    const qsizetype groups = MapItemDrag::groupCount(data);
    if (groups > MaxPasteTemplates) {
        DialogSeam::current()->warning(
            m_view, tr("Paste"),
            tr("The clipboard holds %1 templates. At most %2 can be pasted at once.")
                .arg(groups)
                .arg(MaxPasteTemplates));
        return;
    }
    QList<MapItemDragObject> entries;
    if (!MapItemDrag::decode(data, entries))
        return;
    SupplyContainer *supplies = m_manager ? m_manager->supplyContainer() : nullptr;
    TemplateContainer *templates = m_manager ? m_manager->templateContainer() : nullptr;
    if (!supplies)
        return;
    for (const MapItemDragObject &e : entries) {
        PowerSupply *s = supplies->createNewSupply();
        if (!s)
            continue;
        TemplateItem *t = templates ? templates->getTemplateItem(e.templateId) : nullptr;
        if (!t)
            continue; // stays a placeholder without a place
        s->setTemplate(t);
        selectMapItem(s);
        s->setLocation(e.x, e.y);
        // Decoded positions are finite and within int.
        m_view->setLastMousePosition(QPoint(int(e.x), int(e.y)));
        // Into [0, 360): outside text may carry any finite angle, and our
        // own six digits write 359.99999 as 360.
        double rotation = std::fmod(e.rotation, 360.0);
        // fmod keeps the sign of its first argument: 725 becomes 5, but -90 stays -90 and needs
        // the turn added to become 270.
        if (rotation < 0.0)
            rotation += 360.0;
        s->setRotation(rotation);
        s->updateSupplyXForm();
        s->sendUpdated();
    }
    m_view->setStickySelection(true);
    // Each pasted item marks its own area, and a thousand of them leave the
    // view a region of hundreds of rectangles: clipping every stroke to it
    // costs the raster engine far more than drawing the view once whole.
    if (m_canvas && !entries.isEmpty())
        m_canvas->update();
    updateCanvas();
    // Sent once for the whole paste, not for each supply.
    emit dirty();
}

void CanvasContainer::addTemplate(TemplateItem *t)
{
    if (!m_view)
        return;
    addTemplateAt(t, m_view->mapGlobalPoint(QCursor::pos()));
}

void CanvasContainer::addTemplateAt(TemplateItem *t, const QPoint &canvasPos)
{
    SupplyContainer *supplies = m_manager ? m_manager->supplyContainer() : nullptr;
    if (!t || !supplies || !m_view)
        return;
    PowerSupply *s = supplies->createNewSupply();
    if (!s)
        return;
    s->setTemplate(t);
    // The remembered mouse position and the new item's location are the same point, as the item is
    // to follow the mouse from there.
    m_view->setLastMousePosition(canvasPos);
    s->setLocation(canvasPos.x(), canvasPos.y());
    updateCanvas();
    s->sendUpdated();
    // Cleared before the new item is added, so that it alone is selected and follows the mouse.
    m_view->clearSelection();
    m_view->setStickySelection(true);
    selectMapItem(s);
    emit dirty();
}

// The grid rule for the origin of an array: the C remainder, so negative
// values go toward zero; the fraction survives.
static double snapOrigin(double v, int g)
{
    // The comparison is negated so that NaN also returns unchanged; the limit keeps the cast to
    // int below within range.
    if (g < 1 || !(std::fabs(v) < double(INT_MAX)))
        return v;
    const int rem = int(v) % g;
    // With a spacing of 10, 32.5 has remainder 2 and becomes 30.5, while 37 has remainder 7 and
    // becomes 40. A negative remainder is below g / 2, so -37 becomes -30.
    return rem < g / 2 ? v - rem : v + g - rem;
}

void CanvasContainer::addMultipleTemplates(TemplateItem *t, int across, int down, bool sizeToFit,
                                           bool preserveAspectRatio)
{
    if (!m_view)
        return;
    m_view->clearSelection();
    if (!t)
        return;
    SupplyContainer *supplies = m_manager ? m_manager->supplyContainer() : nullptr;
    double x0 = VideoOffset, y0 = VideoOffset;
    QRect r;
    if (supplies && across > 0 && down > 0 && t->getBoundingRect(r, 10.0)) {
        const int sx = r.right() - r.left();
        const int sy = r.bottom() - r.top();
        if (sizeToFit) {
            // The frame needed for the whole array: a template whose edges are 99 apart takes 100,
            // so four across need 400.
            double W = double(sx + 1) * across;
            double H = double(sy + 1) * down;
            if (preserveAspectRatio) {
                int vw = 0, vh = 0;
                videoSize(vw, vh);
                // The factors by which each side of the present frame would have to change; the
                // larger one is applied to both. For an array of 400 by 100 in a frame of 600 by
                // 400, a is 0.667 and b is 0.25, so H grows to 266.67 and y0 moves down by 83.33
                // to centre the array.
                const double a = W / vw, b = H / vh;
                if (a > b) {
                    const double grown = a * vh;
                    y0 += (grown - H) * 0.5;
                    H = grown;
                } else if (b > a) {
                    const double grown = b * vw;
                    x0 += (grown - W) * 0.5;
                    W = grown;
                }
            }
            setVideoSize(sizeFrom(W), sizeFrom(H));
            // A new frame can change the canvas size, and the grid lines run the full length of
            // the canvas.
            if (m_displayingGrid) {
                showGrid(false);
                showGrid(true);
            }
        }
        // Only the origin is rounded here; the copies are then placed at offsets from it.
        x0 = snapOrigin(x0, m_gridSpacing);
        y0 = snapOrigin(y0, m_gridSpacing);

        PowerSupply *last = nullptr;
        for (int row = 0; row < down; ++row) {
            const double y = y0 + double(row) * sy;
            for (int col = 0; col < across; ++col) {
                PowerSupply *s = supplies->createNewSupply();
                if (!s)
                    continue;
                s->setTemplate(t);
                s->setLocation(x0 + double(col) * sx, y);
                selectMapItem(s);
                last = s;
            }
        }
        // One notice stands for the whole array instead of one for each copy.
        if (last)
            last->sendUpdated();
    }
    m_view->snapSelectionToGrid();
    updateCanvas();
    emit dirty();
}

// ---------------------------------------------------------------------------
// Regions

void CanvasContainer::selectAllInRegion()
{
    if (!m_view)
        return;
    // Without a current region this leaves the selection empty.
    m_view->clearSelection();
    RegionItem *current = currentRegion();
    SupplyContainer *supplies = m_manager ? m_manager->supplyContainer() : nullptr;
    if (current && supplies) {
        for (CanvasItem *item : supplies->allMapItems()) {
            if (!item || item->rtti() != CanvasRtti::MapItem)
                continue;
            PowerSupply *s = static_cast<MapItem *>(item)->supply();
            RegionItem *own = s ? s->region() : nullptr;
            // Regions are compared by id, as in currentRegionChanged().
            if (own && own->id() == current->id())
                m_view->selection()->addItem(item);
        }
    }
    updateCanvas();
}

// The map canvas: a full repaint, one drag step of 100 selected templates,
// a select-all, a rubber band over half the map and a paste of 1,000
// templates, on maps of 1,000, 5,000 and 20,000 placed templates of 40
// nodes each over a background picture. Each is set against a bare
// QGraphicsScene of plain items drawing the same primitives (40 filled and
// outlined squares in colours read from the same picture, and a box), run
// through the same view or render in the same run.
//
// The supply registry opens its socket and broadcasts a discover request,
// so run it inside the private network namespace:
//   QT_QPA_PLATFORM=offscreen tests/support/netns-run build/bin/bench_mapcanvas [SIZE...]

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "Canvas.h"
#include "CanvasContainer.h"
#include "CanvasImage.h"
#include "ContainerManager.h"
#include "DocumentCanvas.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "MapCanvasView.h"
#include "MapItem.h"
#include "MapItemDrag.h"
#include "PowerSupply.h"
#include "RegionContainer.h"
#include "SupplyContainer.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"

namespace {

constexpr int NodesAcross = 8, NodesDown = 5; // 40 nodes, 80 by 50
// A template is 80 by 50, so this pitch leaves a gap of 10 between neighbours both ways.
constexpr int CellW = 90, CellH = 60;
constexpr int ViewW = 1600, ViewH = 1000;

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// The smallest of the runs is kept, since outside disturbance only adds time. The huge start value
// is replaced by the first run, so runs has to be at least 1.
double bestOf(int runs, const std::function<double()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = qMin(best, work());
    return best;
}

// A ratio above 1 means the map canvas is slower than the plain scene. The last column divides our
// time by n: 20 ms for 5,000 templates prints 4.000 us/item.
void report(int n, const char *what, double ours, double bare, const char *extra = "")
{
    std::printf("%6d  %-26s %10.3f ms  bare %10.3f ms  ratio %6.2f  %8.3f us/item %s\n", n,
                what, ours, bare, ours / bare, ours * 1000.0 / n, extra);
}

// The area the viewport repainted, in pixels, while it is watched.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(QWidget *w) { w->installEventFilter(this); }
    qint64 area = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
                area += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// Runs the event loop until the view has painted what is pending.
void flush()
{
    // The second call picks up work the first may leave queued, such as a viewport repaint asked
    // for while scene changes were being delivered.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Places run row by row from a margin of 30: with 3 columns, index 7 is column 1 of row 2, at
// (120, 150). The background position and the 60 added to the scene size rely on the same margin.
QPoint cell(int i, int cols)
{
    return QPoint(30 + (i % cols) * CellW, 30 + (i / cols) * CellH);
}

// ------------------------------------------------------------------ bare

// One placed template as a plain item: the same squares and box.
class BareTemplate : public QGraphicsItem
{
public:
    BareTemplate(const QImage *picture, double sx, double sy) : m_picture(picture), m_sx(sx), m_sy(sy) {}
    // The last square is filled from 71 to 81 across and from 41 to 51 down, so these bounds,
    // which end at 83 and 53, enclose all that paint() draws. Drawing beyond them would leave
    // traces when an item moves.
    QRectF boundingRect() const override { return QRectF(-1, -1, 84, 54); }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QColor line = selected ? Qt::red : QColor(0, 127, 0);
        p->setPen(QPen(line, 0));
        for (int j = 0; j < NodesDown; ++j) {
            for (int i = 0; i < NodesAcross; ++i) {
                const int px = i * 10, py = j * 10;
                // Taking off the margin of 30 gives the place on the background, which the scale
                // turns into a picture pixel. With 1,000 templates the background is 2880 wide and
                // the picture 1920, so the second node of the second template, at 100, reads
                // column 66. qBound keeps items moved past an edge from reading outside the
                // picture.
                const int vx = int(pos().x()) - 30 + px, vy = int(pos().y()) - 30 + py;
                const QRgb c = m_picture->pixel(qBound(0, int(vx * m_sx), m_picture->width() - 1),
                                                qBound(0, int(vy * m_sy), m_picture->height() - 1));
                p->fillRect(px + 1, py + 1, 10, 10, QColor(c));
                // A one-pixel outline of a 9 by 9 rectangle covers 10 by 10 pixels, so at normal
                // scale it lies just on the rim of the filled square.
                p->drawRect(px + 1, py + 1, 9, 9);
            }
        }
        p->setPen(QPen(selected ? Qt::red : Qt::green, 0));
        p->drawRect(1, 1, 79, 49);
    }
    // A plain flag, apart from the selection QGraphicsItem keeps. Setting it repaints nothing: the
    // caller has to call update() or render the scene itself.
    bool selected = false;

private:
    const QImage *m_picture;
    double m_sx, m_sy;
};

// The scene owns the items, and the vector only points at them. The view is declared last, so it
// is destroyed before the scene it shows. The items also keep a pointer to the picture, which has
// to outlive them.
struct Bare
{
    Bare(int n, int cols, const QImage &picture, int videoW, int videoH)
        : scene(0, 0, videoW + 60, videoH + 60)
    {
        background = scene.addPixmap(QPixmap::fromImage(picture.scaled(videoW, videoH)));
        background->setPos(30, 30);
        const double sx = double(picture.width()) / videoW, sy = double(picture.height()) / videoH;
        for (int i = 0; i < n; ++i) {
            auto *t = new BareTemplate(&picture, sx, sy);
            t->setPos(cell(i, cols));
            // The background stays at the default height of 0. The rubber band run later tells
            // templates from the background by a height of at least 3 before it casts them.
            t->setZValue(3);
            scene.addItem(t);
            items.push_back(t);
        }
        view = std::make_unique<QGraphicsView>(&scene);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->resize(ViewW, ViewH);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            std::printf("view not exposed\n");
        flush();
    }

    QGraphicsScene scene;
    QGraphicsPixmapItem *background = nullptr;
    std::vector<BareTemplate *> items;
    std::unique_ptr<QGraphicsView> view;
};

// ------------------------------------------------------------------ ours

struct Map
{
    Map(int n, int cols, const QImage &picture, int videoW, int videoH)
    {
        // The canvas and view come first because the controller is handed bare pointers to both.
        // The manager has been given each container, the registry included, before
        // attachContainers() runs.
        canvas = std::make_unique<Canvas>();
        view = std::make_unique<MapCanvasView>(canvas.get());
        templates = std::make_unique<TemplateContainer>(&manager);
        fixtures = std::make_unique<FixtureContainer>(&manager);
        regions = std::make_unique<RegionContainer>(&manager);
        manager.setTemplateContainer(templates.get());
        manager.setFixtureContainer(fixtures.get());
        manager.setRegionContainer(regions.get());
        controller = std::make_unique<CanvasContainer>(&manager, canvas.get(), view.get());
        manager.setCanvasContainer(controller.get());
        registry = std::make_unique<SupplyContainer>(&manager);
        manager.setSupplyContainer(registry.get());
        registry->attachContainers();
        view->setSupplyContainer(registry.get());
        controller->setVideoSize(videoW, videoH);
        controller->installColourSampler();
        controller->canvasImage()->setImage(picture);

        FixtureItem *f = fixtures->createNewFixture();
        f->setNodeCount(NodesAcross * NodesDown);
        // Node numbers run in a serpentine, with odd rows counted from right to left: node 7 lies
        // at (70, 0), node 8 right below it at (70, 10), and node 15 at (0, 10).
        for (int j = 0; j < NodesDown; ++j)
            for (int i = 0; i < NodesAcross; ++i)
                f->setNodeLocation(j * NodesAcross + (j % 2 ? NodesAcross - 1 - i : i), i * 10,
                                   j * 10);
        // One template is shared by all the supplies: n varies the number of placed items, not of
        // templates. The pointer is kept because the paste run needs its id.
        t = templates->createNewTemplate();
        t->insertOutput(1, 1);
        t->insertFixture(1, 0, nullptr, nullptr);
        t->setFixture(1, 0, f, DocumentCanvas::createSlotItem(templates->templateCanvas()));
        for (int i = 0; i < n; ++i) {
            PowerSupply *s = registry->createNewSupply();
            s->setTemplate(t);
            const QPoint p = cell(i, cols);
            s->setLocation(p.x(), p.y());
            supplies.push_back(s);
        }
        view->resize(ViewW, ViewH);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            std::printf("view not exposed\n");
        flush();
    }
    // Left to the member order, the templates, fixtures and regions would be destroyed before the
    // view and canvas. The explicit resets take the view and canvas down first, while those
    // containers still exist.
    ~Map()
    {
        registry.reset();
        controller.reset();
        view.reset();
        canvas.reset();
    }

    ContainerManager manager;
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<MapCanvasView> view;
    std::unique_ptr<TemplateContainer> templates;
    std::unique_ptr<FixtureContainer> fixtures;
    std::unique_ptr<RegionContainer> regions;
    std::unique_ptr<CanvasContainer> controller;
    std::unique_ptr<SupplyContainer> registry;
    TemplateItem *t = nullptr;
    std::vector<PowerSupply *> supplies;
};

// Only one top-level view is painted at a time on the offscreen platform.
void only(QGraphicsView *shown, QGraphicsView *hidden)
{
    hidden->hide();
    shown->show();
    if (!QTest::qWaitForWindowExposed(shown))
        std::printf("view not exposed\n");
    flush();
}

// Renders the scene without a view, so templates outside the window are drawn too. The scene is
// scaled to fit with its proportions kept: 2940 by 1980 for 1,000 templates comes out at about
// 0.505.
void renderWhole(QGraphicsScene &scene, QImage &target)
{
    QPainter p(&target);
    scene.render(&p, QRectF(target.rect()), scene.sceneRect());
}

void run(int n, const QImage &picture)
{
    // The grid is as near square as whole rows allow: 1,000 templates give 32 columns and 32 rows,
    // a map of 2880 by 1920 with 24 cells left empty.
    const int cols = int(std::ceil(std::sqrt(double(n))));
    const int rows = (n + cols - 1) / cols;
    const int videoW = cols * CellW, videoH = rows * CellH;
    Map map(n, cols, picture, videoW, videoH);
    Bare bare(n, cols, picture, videoW, videoH);

    // Full repaint: the whole map into one picture of the view's size.
    QImage target(ViewW, ViewH, QImage::Format_RGB32);
    const double oursFull = bestOf(3, [&] {
        QElapsedTimer t;
        t.start();
        renderWhole(*map.canvas, target);
        return msSince(t);
    });
    const double bareFull = bestOf(3, [&] {
        QElapsedTimer t;
        t.start();
        renderWhole(bare.scene, target);
        return msSince(t);
    });
    report(n, "full repaint", oursFull, bareFull);

    // One drag step of 100 selected templates in view, with the repaint.
    for (int i = 0; i < 100; ++i)
        map.view->selection()->addItem(map.supplies[size_t(i)]->mapItem());
    for (int i = 0; i < 100; ++i)
        bare.items[size_t(i)]->selected = true;
    // The repaint caused by the new selection is dealt with here, before the watchers are
    // installed and the first step is timed.
    flush();
    PaintWatcher oursPaint(map.view->viewport()), barePaint(bare.view->viewport());
    QImage viewImage(ViewW, ViewH, QImage::Format_RGB32);
    // What the view shows, drawn straight from the plain scene.
    auto renderView = [&] {
        QPainter p(&viewImage);
        // The area is worked out from the view's current transform at each call, so the same
        // lambda serves the select-all at normal scale and the zoomed rubber band.
        const QRectF shown = bare.view->mapToScene(bare.view->viewport()->rect()).boundingRect();
        bare.scene.render(&p, QRectF(viewImage.rect()), shown);
    };
    // The counter runs on through both drag tests and alternates the direction, so the items never
    // drift. Our five steps sum to +1 and the plain scene's five, which begin at an odd count, to
    // -1.
    int step = 0;
    only(map.view.get(), bare.view.get());
    const double oursDrag = bestOf(5, [&] {
        // Setting this to zero in each run makes the printed share that of the last step alone,
        // not the sum of five.
        oursPaint.area = 0;
        const double d = (step++ % 2) ? -1.0 : 1.0;
        QElapsedTimer t;
        t.start();
        map.view->moveSelectionBy(d, d);
        flush();
        return msSince(t);
    });
    only(bare.view.get(), map.view.get());
    const double bareDrag = bestOf(5, [&] {
        barePaint.area = 0;
        const double d = (step++ % 2) ? -1.0 : 1.0;
        QElapsedTimer t;
        t.start();
        // The plain view is told exactly what changed: the old and the
        // new places of the moved items, painted at once.
        QRegion dirty;
        // Each item's rectangle is added before and after the move, as both places need painting.
        // The region merges overlaps: a step of one unit turns two 84 by 54 rectangles into a
        // shape within 85 by 55, not twice the area.
        for (int i = 0; i < 100; ++i) {
            BareTemplate *b = bare.items[size_t(i)];
            dirty += b->sceneBoundingRect().toAlignedRect();
            b->moveBy(d, d);
            dirty += b->sceneBoundingRect().toAlignedRect();
        }
        barePaint.area = 0;
        {
            QPainter p(&viewImage);
            for (const QRect &r : dirty) {
                // render() draws whole items that touch the rectangle, so the clip keeps them from
                // painting over parts outside it.
                p.setClipRect(r);
                bare.scene.render(&p, QRectF(r), QRectF(r));
                // The scene is rendered into an image here, which sends the viewport no paint
                // event, so the area is added by hand.
                barePaint.area += qint64(r.width()) * r.height();
            }
        }
        return msSince(t);
    });
    char paintNote[96];
    // The share is taken of the 1,600,000 pixels of the view size, so a repaint of 160,000 prints
    // 10.0%. The leading 100.0 makes the division a floating-point one.
    std::snprintf(paintNote, sizeof paintNote, "(repainted %.1f%% of the view; bare %.1f%%)",
                  100.0 * oursPaint.area / (qint64(ViewW) * ViewH),
                  100.0 * barePaint.area / (qint64(ViewW) * ViewH));
    report(n, "drag step of 100", oursDrag, bareDrag, paintNote);
    map.view->clearSelection();
    for (BareTemplate *b : bare.items)
        b->selected = false;
    flush();

    // Select all, with the repaint of the view.
    only(map.view.get(), bare.view.get());
    const double oursAll = bestOf(3, [&] {
        // Clearing and its repaint are finished before the clock starts, so each run goes from
        // nothing selected to everything selected.
        map.view->clearSelection();
        flush();
        QElapsedTimer t;
        t.start();
        map.view->selectAllItems();
        flush();
        return msSince(t);
    });
    only(bare.view.get(), map.view.get());
    const double bareAll = bestOf(3, [&] {
        for (BareTemplate *b : bare.items) {
            b->selected = false;
            b->update();
        }
        flush();
        QElapsedTimer t;
        t.start();
        // No update() is needed in this loop, since renderView() draws the whole shown area
        // whatever is marked dirty.
        for (BareTemplate *b : bare.items)
            b->selected = true;
        renderView();
        return msSince(t);
    });
    report(n, "select all", oursAll, bareAll);
    map.view->clearSelection();
    flush();

    // A rubber band over the left half of the map: one move of the band,
    // which selects what it touches.
    const double zoom = qMin(1.0, qMin(double(ViewW) / (videoW + 60), double(ViewH) / (videoH + 60)));
    map.view->setTransform(QTransform::fromScale(zoom, zoom));
    bare.view->setTransform(QTransform::fromScale(zoom, zoom));
    flush();
    // The mapping uses the view's transform, so it has to come after the zoom is set. For 1,000
    // templates the band ends at scene point (1470, 1950), the middle of the map across and its
    // lower edge.
    const QPoint bandEnd = map.view->mapFromScene(QPointF(30 + videoW / 2.0, 30 + videoH));
    only(map.view.get(), bare.view.get());
    const double oursBand = bestOf(3, [&] {
        // The press is not timed. With the view at the scene's top left corner, (1, 1) lies in the
        // empty margin, still over 3 pixels wide at 20,000 templates, so the band starts beside
        // the templates and not on one.
        QTest::mousePress(map.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        flush();
        // A move has no button that caused it, hence NoButton, but the left button is passed as
        // held down so that it reads as a drag. The release comes after the time is taken and ends
        // the band before the next run.
        QMouseEvent move(QEvent::MouseMove, QPointF(bandEnd), QPointF(map.view->viewport()->mapToGlobal(bandEnd)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QElapsedTimer t;
        t.start();
        QCoreApplication::sendEvent(map.view->viewport(), &move);
        flush();
        const double ms = msSince(t);
        QTest::mouseRelease(map.view->viewport(), Qt::LeftButton, Qt::NoModifier, bandEnd);
        return ms;
    });
    const QRectF half(30, 30, videoW / 2.0, videoH);
    only(bare.view.get(), map.view.get());
    const double bareBand = bestOf(3, [&] {
        for (BareTemplate *b : bare.items) {
            if (b->selected) {
                b->selected = false;
                b->update();
            }
        }
        flush();
        QElapsedTimer t;
        t.start();
        const QList<QGraphicsItem *> hit = bare.scene.items(half, Qt::IntersectsItemBoundingRect);
        for (QGraphicsItem *g : hit) {
            // The background picture also intersects the band and is in the list. The height test
            // leaves it out, which is what makes the cast valid.
            if (g->zValue() >= 3)
                static_cast<BareTemplate *>(g)->selected = true;
        }
        renderView();
        return msSince(t);
    });
    report(n, "rubber band over half", oursBand, bareBand);
    map.view->clearSelection();
    map.view->resetTransform();
    bare.view->resetTransform();
    flush();

    // A paste of 1,000 templates, with the repaint.
    QList<MapItemDragObject> entries;
    // The count stays 1,000 for each map size. Each copy sits 5 units right and down of a grid
    // place, so on these maps it overlaps the template already there.
    for (int i = 0; i < 1000; ++i) {
        const QPoint p = cell(i, cols);
        entries.append({map.t->id(), double(p.x() + 5), double(p.y() + 5), 0.0});
    }
    auto *drag = new MapItemDrag;
    drag->addEntries(entries);
    // The clipboard takes ownership of the object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(drag);
    only(map.view.get(), bare.view.get());
    // This is timed once, not as the best of several runs, because each paste would leave the map
    // 1,000 templates larger for the next.
    QElapsedTimer tp;
    tp.start();
    map.controller->paste();
    flush();
    const double oursPaste = msSince(tp);
    map.view->setStickySelection(false);
    only(bare.view.get(), map.view.get());
    // The clock restarts only after the views have been swapped, so hiding and showing windows is
    // not counted.
    tp.restart();
    std::vector<std::unique_ptr<BareTemplate>> pasted;
    const double sx = double(picture.width()) / videoW, sy = double(picture.height()) / videoH;
    for (const MapItemDragObject &e : entries) {
        auto b = std::make_unique<BareTemplate>(&picture, sx, sy);
        b->setPos(e.x, e.y);
        b->setZValue(5);
        b->selected = true;
        bare.scene.addItem(b.get());
        pasted.push_back(std::move(b));
    }
    renderView();
    const double barePaste = msSince(tp);
    // The count passed is the number pasted, not n, so the per-item figure is per pasted template
    // and the first column reads 1000 on each map size.
    report(1000, "paste of 1000", oursPaste, barePaste);
    // removeItem() hands ownership back from the scene, leaving the unique_ptrs as the only owners
    // when they delete the items.
    for (auto &b : pasted)
        bare.scene.removeItem(b.get());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QImage picture(1920, 1080, QImage::Format_ARGB32);
    // The pattern wraps every 256 pixels, so neighbouring nodes read different colours and each
    // run sees the same picture: pixel (300, 10) has red 44, green 10 and blue 38.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x ^ y) & 0xff));
    std::printf("templates  operation                        ours            bare        ratio      per item\n");
    // Sizes may be given on the command line (e.g. one size under a profiler).
    std::vector<int> sizes;
    // atoi() gives 0 for text that is no number, so such arguments are skipped, and with none left
    // the default sizes are used.
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0)
            sizes.push_back(n);
    if (sizes.empty())
        sizes = {1000, 5000, 20000};
    for (int n : sizes) {
        run(n, picture);
        // Output sent to a pipe or file is buffered, so flushing here shows each size's results as
        // soon as they are ready.
        std::fflush(stdout);
    }
    return 0;
}

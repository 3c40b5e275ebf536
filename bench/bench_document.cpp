// Editor canvases at scale: a fixture template of 10,000 nodes and a supply
// template of 500 fixtures. Select-all, a rotation of the selection and a
// full repaint are each timed against a bare QGraphicsScene holding the same
// number of plain rectangle items doing the same work, measured in the same
// run; the ratio is ours / bare.
//
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench_document

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchTiming.h"
#include "Canvas.h"
#include "ContainerManager.h"
#include "FixtureCanvasView.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "TemplateCanvasItem.h"
#include "TemplateCanvasView.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"

namespace {

// A bare time of 0 would make the division meaningless, so the ratio is then printed as 0.00.
void report(const char *what, double ours, double bare)
{
    std::printf("  %-12s ours %9.2f ms   bare scene %9.2f ms   ratio %6.2f\n", what, ours, bare,
                bare > 0 ? ours / bare : 0.0);
}

// Paints the whole scene rectangle at one pixel per scene unit, with no view or scrolling
// involved: the bare scene of 1000 by 1000 becomes an image of 1000 by 1000 pixels, and all items
// inside it are drawn.
QImage renderScene(QGraphicsScene *scene)
{
    const QRectF area = scene->sceneRect();
    QImage img(area.size().toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    scene->render(&p, QRectF(QPointF(0, 0), area.size()), area);
    return img;
}

// The bare counterpart: plain rectangles, Qt's own selection, the same
// rotation arithmetic applied through setPos().
struct BareScene
{
    QGraphicsScene scene;
    std::vector<QGraphicsRectItem *> items;

    BareScene(const std::vector<QRectF> &rects)
    {
        scene.setSceneRect(0, 0, 1000, 1000);
        scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        for (const QRectF &r : rects) {
            // The rectangle starts at the item's own origin and setPos() places it. rotate() reads
            // x() and y(), which would be 0 for each item if the coordinates were put into the
            // rectangle.
            auto *item = scene.addRect(QRectF(QPointF(0, 0), r.size()), QPen(Qt::black, 0),
                                       QBrush(Qt::green));
            item->setPos(r.topLeft());
            item->setFlag(QGraphicsItem::ItemIsSelectable);
            items.push_back(item);
        }
    }
    void selectAll()
    {
        for (QGraphicsRectItem *item : items) {
            item->setSelected(true);
            item->setZValue(5);
        }
    }
    void clear()
    {
        for (QGraphicsRectItem *item : items) {
            item->setSelected(false);
            item->setZValue(3);
        }
    }
    void rotate(double degrees)
    {
        // Works on the selection, so selectAll() has to come first. The centre is that of the item
        // positions, their top left corners; sizes play no part.
        const QList<QGraphicsItem *> selected = scene.selectedItems();
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        for (const QGraphicsItem *i : selected) {
            minX = std::min(minX, i->x());
            maxX = std::max(maxX, i->x());
            minY = std::min(minY, i->y());
            maxY = std::max(maxY, i->y());
        }
        const double cx = minX + (maxX - minX) * 0.5, cy = minY + (maxY - minY) * 0.5;
        for (QGraphicsItem *i : selected) {
            const double dx = i->x() - cx, dy = i->y() - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Each position is turned in polar form about the centre. With centre (50, 50), an
            // item at (60, 50) has r = 10 and angle 0; 90 degrees more puts it at (50, 60),
            // clockwise on screen because y grows downwards. Adding 0.5 before floor() rounds to
            // whole units.
            const double a = std::atan2(dy, dx) + degrees / 180.0 * M_PI;
            i->setPos(std::floor(r * std::cos(a) + cx + 0.5), std::floor(r * std::sin(a) + cy + 0.5));
        }
    }
};

// Select all, rotate and repaint in an editor view against the bare scene
// of the same rectangles.
template <class View>
void measureEditor(View &view, Canvas *canvas, BareScene &bare)
{
    // The first callable undoes the selection; without it a repeat would select items that are
    // already selected.
    report("select all", best([&] { view.clearSelection(); }, [&] { view.selectAllItems(); }),
           best([&] { bare.clear(); }, [&] { bare.selectAll(); }));
    // Rotation acts on what is selected, so both sides are brought to the same state first.
    // Nothing is deselected or turned back afterwards: rotations add up, and the repaint draws
    // selected, rotated items.
    view.selectAllItems();
    bare.selectAll();
    report("rotate", best([] {}, [&] { view.handleRotateSelectionCW(); }),
           best([] {}, [&] { bare.rotate(90.0); }));
    report("repaint", best([] {}, [&] { renderScene(canvas); }),
           best([] {}, [&] { renderScene(&bare.scene); }));
}

void benchFixture()
{
    constexpr int Nodes = 10000;
    ContainerManager manager;
    auto *fixtures = new FixtureContainer(&manager, &manager);
    auto *templates = new TemplateContainer(&manager, &manager);
    manager.setFixtureContainer(fixtures);
    manager.setTemplateContainer(templates);
    fixtures->setFirstColor(Qt::magenta);
    fixtures->setLastColor(Qt::blue);
    fixtures->setNodeColor(Qt::green);
    fixtures->setSelectionColor(Qt::red);

    FixtureItem *f = fixtures->createNewFixture();
    f->setNodeCount(Nodes);
    std::vector<QRectF> rects;
    for (int i = 0; i < Nodes; ++i) {
        // 100 columns and 100 rows at a pitch of 9.8: i = 250 lies in column 50, row 2, at (500,
        // 29.6). The last node starts at 980.2, so its square of 10 still fits the bare scene's
        // 1000.
        const double x = 10 + 9.8 * (i % 100), y = 10 + 9.8 * (i / 100);
        f->setNodeLocation(i, x, y);
        rects.emplace_back(x, y, 10, 10);
    }
    f->showCanvasItems(true);
    FixtureCanvasView view(fixtures->fixtureCanvas());
    view.setSnapToGrid(false);
    BareScene bare(rects);

    std::printf("Fixture template, %d nodes:\n", Nodes);
    measureEditor(view, fixtures->fixtureCanvas(), bare);
}

void benchTemplate()
{
    constexpr int Fixtures = 500;
    ContainerManager manager;
    auto *fixtures = new FixtureContainer(&manager, &manager);
    auto *templates = new TemplateContainer(&manager, &manager);
    manager.setFixtureContainer(fixtures);
    manager.setTemplateContainer(templates);
    templates->setNodeColor(Qt::green);
    templates->setSelectionColor(Qt::red);

    FixtureItem *f = fixtures->createNewFixture();
    f->setNodeCount(3); // a column of three nodes: 11 by 31
    f->showCanvasItems(false);
    TemplateItem *t = templates->createNewTemplate();
    std::vector<QRectF> rects;
    for (unsigned int output = 1; output <= 5; ++output) {
        t->insertOutput(output, 1);
        for (int i = 0; i < Fixtures / 5; ++i) {
            // k numbers the fixtures across outputs, which count from 1: output 3 and i = 7 give
            // 207, column 7 of row 8, placed at (286, 404).
            const int k = int(output - 1) * (Fixtures / 5) + i;
            const double x = 20 + 38 * (k % 25), y = 20 + 48 * (k / 25);
            // The slot is inserted empty before it is filled and placed. All 500 slots share the
            // one fixture f, each with a canvas item of its own.
            t->insertFixture(output, i, nullptr, nullptr);
            t->setFixture(output, i, f, new TemplateCanvasItem(templates->templateCanvas()));
            t->setFixtureLocation(x, y, output, i);
            rects.emplace_back(x, y, 22, 32);
        }
    }
    t->showCanvasItems(true);
    TemplateCanvasView view(templates->templateCanvas());
    view.setSnapToGrid(false);
    BareScene bare(rects);

    std::printf("Supply template, %d fixtures:\n", Fixtures);
    measureEditor(view, templates->templateCanvas(), bare);
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so the default has to be in the
    // environment before; a value set by the caller is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchFixture();
    benchTemplate();
    return 0;
}

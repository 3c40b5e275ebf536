/*
 * Drives the map canvas controller through a complete small map and checks what it does to the
 * video frame, the grid, the placed supplies, the clipboard and the painted picture. Each test
 * runs in a world of its own, built before it and torn down after it, so no test sees the supplies
 * or settings of another. Most tests make a template, place supplies of it, call the controller
 * and then read the result back from the registry, the view or a rendered image. Two offsets run
 * through the numbers: the video starts at (30, 30) on the canvas, and placed items snap to the
 * grid spacing, 10 unless a test sets another.
 */
#include <climits>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

#include "CanvasImage.h"
#include "CanvasViewToolTip.h"
#include "MapItemDrag.h"
#include "MapWorld.h"
#include "../support/ScriptedDialogSeam.h"

namespace {

// Returns the place of a supply as one value so that it can be compared in one line. An output
// that location() left unwritten would read as -1 rather than as a chance value.
QPointF posOf(PowerSupply *s)
{
    double x = -1, y = -1;
    s->location(x, y);
    return QPointF(x, y);
}

// Starts from -1 for the same reason as posOf(); a real side of 0 stays distinguishable, which the
// test with an aspect ratio of 0 needs.
QSize videoSize(CanvasContainer *c)
{
    int w = -1, h = -1;
    c->videoSize(w, h);
    return QSize(w, h);
}

// Filters on inMap() because the registry also holds supplies that are not placed, such as the one
// paste() makes for an unknown template. The list keeps the registry's order, so callers that
// compare places sort it first.
QList<PowerSupply *> placedSupplies(SupplyContainer *registry)
{
    QList<PowerSupply *> list;
    for (PowerSupply *s : registry->supplies())
        if (s->inMap())
            list.append(s);
    return list;
}

} // namespace

// A failing check returns from its test function at once, so teardown belongs in cleanup() and not
// at the end of a test.
class TestCanvasContainer : public QObject
{
    Q_OBJECT

    std::unique_ptr<MapWorld> w;

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so a row
    // starts at the default 720 by 480 video whatever the row before it did.
    void init()
    {
        w = std::make_unique<MapWorld>();
        // When this fails, Qt Test skips the test function itself, so no test runs against a fake
        // supply that did not start.
        QVERIFY(w->fakeStarted);
    }

    // Runs after failed tests too. Resetting an empty pointer does nothing, so a test may drop the
    // world itself, as teardownInTheWindowsOrder() does.
    void cleanup() { w.reset(); }

    void videoSizeSetsTheCanvas()
    {
        CanvasContainer *c = w->controller;
        QCOMPARE(c->getVideoXOffset(), 30);
        QCOMPARE(c->getVideoYOffset(), 30);
        QCOMPARE(videoSize(c), QSize(720, 480));
        // The canvas is the video plus 30 on both sides, but at least 1000 each way: 720 + 60 =
        // 780 gives 1000 here, while 1200 + 60 gives 1260 further down and 900 + 60 = 960 stays at
        // 1000.
        QCOMPARE(w->canvas->width(), 1000);
        QCOMPARE(w->canvas->height(), 1000);
        QCOMPARE(c->canvasImage()->x(), 30.0);
        QCOMPARE(c->canvasImage()->y(), 30.0);

        QSignalSpy changed(c, &CanvasContainer::videoSizeChanged);
        // Setting the size it already has must emit nothing, so listeners of videoSizeChanged are
        // called for real changes only.
        c->setVideoSize(720, 480);
        QCOMPARE(changed.size(), 0);
        c->setVideoSize(1200, 900);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0), (QVariantList{1200, 900}));
        QCOMPARE(w->canvas->width(), 1260);
        QCOMPARE(w->canvas->height(), 1000);
        QCOMPARE(videoSize(c), QSize(1200, 900));
        c->setVideoSize(-5, 100); // refused
        QCOMPARE(changed.size(), 1);
        QCOMPARE(videoSize(c), QSize(1200, 900));
    }

    // The rows bracket the limit from both sides. A very long side alone is accepted at 1000000 by
    // 100, and a large area at 20000 by 20000, so neither length nor area is refused merely for
    // being big.
    void framesTooLargeToShowAreRefused_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("taken");
        QTest::newRow("wide and low") << QSize(1000000, 100) << true;
        QTest::newRow("large") << QSize(20000, 20000) << true;
        QTest::newRow("too many tiles") << QSize(200000, 200000) << false;
        QTest::newRow("huge") << QSize(INT_MAX, INT_MAX) << false;
        QTest::newRow("long and thin") << QSize(INT_MAX, 1) << false;
    }

    void framesTooLargeToShowAreRefused()
    {
        QFETCH(QSize, size);
        QFETCH(bool, taken);
        CanvasContainer *c = w->controller;
        QSignalSpy changed(c, &CanvasContainer::videoSizeChanged);
        c->setVideoSize(size.width(), size.height());
        QCOMPARE(changed.size(), taken ? 1 : 0);
        QCOMPARE(videoSize(c), taken ? size : QSize(720, 480));
        // Holds for refused sizes as well: the picture keeps the tiles of its former size and is
        // not emptied by the attempt.
        QCOMPARE(c->canvasImage()->tiles().size() > 0, true);
    }

    void autoResizeToAFrameTooLargeToShowDoesNothing()
    {
        // Places as a broken file may give them, about ten million apart.
        TemplateItem *t = w->makeTemplate(100, 50);
        // The frame around both items would be 5000000 + 102 + 5000000 = 10000102 wide, far beyond
        // the 200000 that is refused above. The resize must then give up before it moves anything,
        // or the items would be shifted for a frame that never came.
        PowerSupply *a = w->place(t, -5000000, -5000000);
        PowerSupply *b = w->place(t, 5000000, 5000000);
        QSignalSpy changed(w->controller, &CanvasContainer::videoSizeChanged);
        w->controller->autoResizeImage(false);
        w->controller->autoResizeImage(true);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(videoSize(w->controller), QSize(720, 480));
        QCOMPARE(posOf(a), QPointF(-5000000, -5000000));
        QCOMPARE(posOf(b), QPointF(5000000, 5000000));
    }

    void sidesWithAndWithoutTheAspectRatio()
    {
        CanvasContainer *c = w->controller;
        QCOMPARE(c->aspectRatio(), 1.5);
        c->setVideoWidth(1000, true);
        // The other side is the width divided by the ratio and cut down, not rounded: 1000 / 1.5 =
        // 666.67 gives 666.
        QCOMPARE(videoSize(c), QSize(1000, 666));
        c->setVideoSize(720, 480);
        c->setVideoWidth(800, false);
        // Without keeping the ratio the other side stays and the ratio is taken anew from the
        // result. That new ratio of 800 / 480 is what turns a height of 300 into a width of 500 in
        // the next step.
        QCOMPARE(videoSize(c), QSize(800, 480));
        QCOMPARE(c->aspectRatio(), 800.0 / 480.0);
        c->setVideoHeight(300, true);
        QCOMPARE(videoSize(c), QSize(500, 300));
        c->setVideoHeight(400, false);
        QCOMPARE(videoSize(c), QSize(500, 400));
        QCOMPARE(c->aspectRatio(), 1.25);
        // A ratio of 0 gives a side of 0, never an undefined conversion.
        c->setAspectRatio(0.0);
        c->setVideoWidth(640, true);
        QCOMPARE(videoSize(c), QSize(640, 0));
    }

    void gridLines()
    {
        CanvasContainer *c = w->controller;
        c->setDisplayingGrid(true);
        QVERIFY(c->displayingGrid());
        // At spacing 10 on a canvas of 1000 there are 101 vertical lines, from 0 to 1000 with both
        // ends, but only 100 horizontal ones, from 0 to 990. At spacing 20 the same rule gives 51
        // and 50.
        QCOMPARE(c->gridLineCount(), 101 + 100);
        c->setGridSpacing(20);
        QCOMPARE(c->gridLineCount(), 51 + 50);
        QCOMPARE(w->view->gridSpacing(), 20);
        int vertical = 0;
        // The scene holds other items too, so the cast picks out the grid lines. Height 1 keeps
        // them below the placed supplies, which start at 3.
        for (QGraphicsItem *g : w->canvas->items()) {
            auto *line = dynamic_cast<CanvasLine *>(g);
            if (!line)
                continue;
            QCOMPARE(line->zValue(), 1.0);
            QCOMPARE(line->pen().color(), QColor(Qt::lightGray));
            // In Qt a pen of width 0 is cosmetic: it draws one pixel wide at any zoom of the view.
            QCOMPARE(line->pen().widthF(), 0.0);
            const QPoint a = line->startPoint(), b = line->endPoint();
            if (a.x() == b.x()) {
                ++vertical;
                QCOMPARE(a.x() % 20, 0);
                QCOMPARE(b.y(), 1000);
            } else {
                QCOMPARE(a.y() % 20, 0);
                QVERIFY(a.y() < 1000);
            }
        }
        QCOMPARE(vertical, 51);
        c->setDisplayingGrid(false);
        QCOMPARE(c->gridLineCount(), 0);
        // Hidden, a new spacing lays out nothing.
        c->setGridSpacing(10);
        QCOMPARE(c->gridLineCount(), 0);
    }

    // The sizes are signed. The 100 by 50 template has a box of 102 by 52, and a negative side
    // says that the box reaches left of or above the item's position: turned by 90 degrees it runs
    // 52 to the left and 102 down.
    void mapItemSizesFollowTheRotation_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QSize>("size");
        QTest::newRow("0") << 0.0 << QSize(102, 52);
        QTest::newRow("90") << 90.0 << QSize(-52, 102);
        QTest::newRow("180") << 180.0 << QSize(-102, -52);
        QTest::newRow("270") << 270.0 << QSize(52, -102);
        QTest::newRow("45") << 45.0 << QSize(73, 108);
    }

    void mapItemSizesFollowTheRotation()
    {
        QFETCH(double, rotation);
        QFETCH(QSize, size);
        PowerSupply *s = w->place(w->makeTemplate(100, 50), 200, 200);
        s->setRotation(rotation);
        QCOMPARE(s->mapItem()->size(), size);
        QCOMPARE(s->mapItem()->rtti(), 6601);
        // The painted area covers the turned template.
        const QRectF painted = s->mapItem()->boundingRect();
        QTransform turn;
        turn.rotate(rotation);
        const QRectF turned = turn.mapRect(QRectF(0, 0, 100, 50));
        QVERIFY2(painted.contains(turned), qPrintable(QStringLiteral("%1").arg(rotation)));
    }

    // Three heights decide what lies on top: 3 for an ordinary item, 4 for one in the current
    // region and 5 for a selected one. Selection wins over region, and deselecting falls back to
    // what the region gives at that moment.
    void depthFollowsRegionAndSelection()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *a = w->place(t, 100, 100);
        PowerSupply *b = w->place(t, 300, 100);
        RegionItem *north = w->regions->createNewRegion();
        b->setRegion(north);
        w->regions->setCurrentRegion(north);
        w->controller->currentRegionChanged();
        QCOMPARE(a->mapItem()->zValue(), 3.0);
        QCOMPARE(b->mapItem()->zValue(), 4.0);
        b->mapItem()->setSelected(true);
        QCOMPARE(b->mapItem()->zValue(), 5.0);
        b->mapItem()->setSelected(false);
        QCOMPARE(b->mapItem()->zValue(), 4.0);

        w->controller->selectAllInRegion();
        QVERIFY(b->selected());
        QVERIFY(!a->selected());

        w->regions->setCurrentRegion(nullptr);
        w->controller->currentRegionChanged(); // no current region: no change
        QCOMPARE(a->mapItem()->zValue(), 3.0);
        // Still 5 because the item is selected. Only the deselection that follows works the height
        // out again, and with no current region it then gives 3 and not the former 4.
        QCOMPARE(b->mapItem()->zValue(), 5.0);
        b->mapItem()->setSelected(false);
        QCOMPARE(b->mapItem()->zValue(), 3.0);
        w->controller->selectAllInRegion();
        QVERIFY(w->view->selectedItems().isEmpty());
    }

    void addMultipleTemplates_data()
    {
        QTest::addColumn<bool>("sizeToFit");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QSize>("video");
        QTest::addColumn<QList<QPointF>>("cells");
        // The fitted video allows one unit more than the template for each cell: 3 * 101 = 303 and
        // 2 * 51 = 102. Keeping the ratio of 1.5 raises the height to 303 / 1.5 = 202, and half of
        // the 100 gained moves the rows down by 50, from 30 to 80.
        QTest::newRow("size to fit, keep aspect")
            << true << true << 10 << QSize(303, 202)
            << QList<QPointF>{{30, 80}, {130, 80}, {230, 80}, {30, 130}, {130, 130}, {230, 130}};
        QTest::newRow("size to fit") << true << false << 10 << QSize(303, 102)
                                     << QList<QPointF>{{30, 30}, {130, 30}, {230, 30},
                                                       {30, 80}, {130, 80}, {230, 80}};
        QTest::newRow("plain") << false << false << 10 << QSize(720, 480)
                               << QList<QPointF>{{30, 30}, {130, 30}, {230, 30},
                                                 {30, 80}, {130, 80}, {230, 80}};
        // The origin rounds down to 28 at spacing 7 and up to 32 at 8; the
        // cells are then snapped one by one.
        QTest::newRow("spacing 7") << false << false << 7 << QSize(720, 480)
                                   << QList<QPointF>{{28, 28}, {126, 28}, {231, 28},
                                                     {28, 77}, {126, 77}, {231, 77}};
        // Snapping cell by cell makes the gaps uneven: the columns stand at 32, 136 and 232, which
        // is 104 and then 96 apart. Snapping only the origin would give other places.
        QTest::newRow("spacing 8") << false << false << 8 << QSize(720, 480)
                                   << QList<QPointF>{{32, 32}, {136, 32}, {232, 32},
                                                     {32, 80}, {136, 80}, {232, 80}};
    }

    void addMultipleTemplates()
    {
        QFETCH(bool, sizeToFit);
        QFETCH(bool, keepAspect);
        QFETCH(int, spacing);
        QFETCH(QSize, video);
        QFETCH(QList<QPointF>, cells);
        // Has to come before the placing, since the spacing in force at that moment decides where
        // the cells snap.
        w->controller->setGridSpacing(spacing);
        TemplateItem *t = w->makeTemplate(100, 50);
        QSignalSpy dirty(w->controller, &CanvasContainer::dirty);
        w->controller->addMultipleTemplates(t, 3, 2, sizeToFit, keepAspect);
        // One signal for the whole block of six, not one for each supply.
        QCOMPARE(dirty.size(), 1);
        QCOMPARE(videoSize(w->controller), video);
        QList<QPointF> got;
        for (PowerSupply *s : placedSupplies(w->registry)) {
            QVERIFY(s->selected());
            QCOMPARE(s->templateItem(), t);
            got.append(posOf(s));
        }
        // Sorts row by row, then from left to right, to match the order in which the expected
        // cells are written.
        std::sort(got.begin(), got.end(), [](const QPointF &a, const QPointF &b) {
            return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
        });
        QCOMPARE(got, cells);
    }

    void addMultipleWithoutFixturesPlacesNothing()
    {
        TemplateItem *empty = w->templates->createNewTemplate();
        QSignalSpy dirty(w->controller, &CanvasContainer::dirty);
        w->controller->addMultipleTemplates(empty, 3, 2, true, true);
        // The signal comes even though nothing was placed, and the video keeps its size although a
        // fit was asked for.
        QCOMPARE(dirty.size(), 1);
        QVERIFY(placedSupplies(w->registry).isEmpty());
        QCOMPARE(videoSize(w->controller), QSize(720, 480));
    }

    void autoResize_data()
    {
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<QSize>("video");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");
        // The group moves by (-170, -70) so that its corner (200, 100) lands on the video's corner
        // (30, 30). The second item goes from (398, 198) to (228, 128) and then snaps to (230,
        // 130).
        QTest::newRow("free") << false << QSize(300, 150) << QPointF(30, 30) << QPointF(230, 130);
        // 300 by 150 grows to 300 by 200; the items are centred downward.
        QTest::newRow("keep aspect") << true << QSize(300, 200) << QPointF(30, 60)
                                     << QPointF(230, 150);
    }

    void autoResize()
    {
        QFETCH(bool, keepAspect);
        QFETCH(QSize, video);
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        TemplateItem *t = w->makeTemplate(100, 50); // items of 102 by 52
        // Together they run from (200, 100) to (500, 250).
        PowerSupply *a = w->place(t, 200, 100);
        PowerSupply *b = w->place(t, 398, 198);
        // The two-point form of QRect is used because its width() would be 301: Qt counts the
        // right edge in. The expected video of 300 by 150 is the plain difference of the corners.
        QCOMPARE(w->registry->getMapBoundingRect(), QRect(QPoint(200, 100), QPoint(500, 250)));
        // With the ratio kept, the height grows from 150 to 300 / 1.5 = 200 and half of the extra
        // 50 is added to each y. The first item comes to 55 and snaps to 60, the second comes to
        // 128 + 25 = 153 and snaps to 150.
        w->controller->autoResizeImage(keepAspect);
        QCOMPARE(videoSize(w->controller), video);
        QCOMPARE(posOf(a), first);
        QCOMPARE(posOf(b), second);
        QVERIFY(!a->selected() && !b->selected());
    }

    // With no items there is no area to fit, so both forms must leave the size alone rather than
    // shrink the video to nothing.
    void autoResizeWithNothingPlacedDoesNothing()
    {
        QSignalSpy changed(w->controller, &CanvasContainer::videoSizeChanged);
        w->controller->autoResizeImage(false);
        w->controller->autoResizeImage(true);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(videoSize(w->controller), QSize(720, 480));
    }

    void copyWritesTheClipboard()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *a = w->place(t, 130, 80);
        PowerSupply *b = w->place(t, 230, 80);
        b->rotate(90);
        // Known text goes in first, so that a copy() with an empty selection which cleared or
        // replaced the clipboard would show.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        w->controller->copy(); // nothing selected: the clipboard stays
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

        a->setSelected(true);
        b->setSelected(true);
        w->controller->copy();
        const QMimeData *md = QGuiApplication::clipboard()->mimeData();
        QVERIFY(MapItemDrag::canDecode(md));
        const QByteArray id = QByteArray::number(t->id());
        // Each supply is written as template id, x, y and rotation, each followed by a colon, and
        // one zero byte closes the text. Positions are those on the canvas, with the video offset
        // of 30 still in them.
        QCOMPARE(md->data(MapItemDrag::MimeType),
                 id + ":130:80:0:" + id + ":230:80:90:" + QByteArray(1, '\0'));
    }

    void pastePlacesNewPlaceholdersThatFollowTheMouse()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *old = w->place(t, 500, 500);
        old->setSelected(true);
        auto *drag = new MapItemDrag;
        // The three entries each test one thing: a fraction with four decimals, a rotation beyond
        // a full turn (450 becomes 90) and an id that no template has.
        drag->addEntries({{t->id(), 123.4567, 80, 270}, {t->id(), 230, 80, 450},
                          {t->id() + 1000, 10, 10, 0}});
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(drag);
        const int before = w->registry->count();
        QSignalSpy dirty(w->controller, &CanvasContainer::dirty);

        w->controller->paste();
        QCOMPARE(dirty.size(), 1);
        QVERIFY(!old->selected());
        // An entry with an unknown id still adds a supply to the registry but leaves it off the
        // map, so the count grows by three while only two are placed.
        QCOMPARE(w->registry->count(), before + 3); // the unknown id: unplaced
        QList<PowerSupply *> pasted;
        for (PowerSupply *s : placedSupplies(w->registry))
            if (s != old)
                pasted.append(s);
        QCOMPARE(pasted.size(), 2);
        std::sort(pasted.begin(), pasted.end(),
                  [](PowerSupply *x, PowerSupply *y) { return posOf(x).x() < posOf(y).x(); });
        QCOMPARE(posOf(pasted[0]), QPointF(123.457, 80));
        QCOMPARE(pasted[0]->rotation(), 270.0);
        QCOMPARE(posOf(pasted[1]), QPointF(230, 80));
        QCOMPARE(pasted[1]->rotation(), 90.0); // wrapped
        QVERIFY(pasted[0]->selected() && pasted[1]->selected());
        QVERIFY(w->view->stickySelection());
        // The remembered pointer position is the place of the second item. The first mouse move is
        // measured from it, so moving to (242, 87) shifts that item by exactly (12, 7) and puts it
        // under the pointer.
        QCOMPARE(w->view->lastMousePosition(), QPoint(230, 80));

        // They follow the pointer; the next click snaps them and ends it.
        w->view->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->view));
        QMouseEvent move(QEvent::MouseMove, QPointF(242, 87),
                         w->view->viewport()->mapToGlobal(QPointF(242, 87)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->view->viewport(), &move);
        QCOMPARE(posOf(pasted[1]), QPointF(242, 87));
        QTest::mouseClick(w->view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(242, 87));
        QVERIFY(!w->view->stickySelection());
        // While following, the item is not snapped. The click rounds (242, 87) to the nearest
        // multiples of 10, which gives (240, 90).
        QCOMPARE(posOf(pasted[1]), QPointF(240, 90));
        QVERIFY(pasted[1]->selected());
    }

    void pasteOfForeignContentChangesNothing()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *old = w->place(t, 500, 500);
        old->setSelected(true);
        const int before = w->registry->count();
        QSignalSpy dirty(w->controller, &CanvasContainer::dirty);
        // The text has the shape of a copied entry but is plain text: the type of the clipboard
        // data decides, not how it looks.
        QGuiApplication::clipboard()->setText(QStringLiteral("5012:130:80:0:"));
        w->controller->paste();
        auto *bad = new QMimeData;
        // The right type alone is not enough either. A coordinate of nan has to be rejected, since
        // it would give an item with no usable place.
        bad->setData(MapItemDrag::MimeType, QByteArray("5012:nan:80:0:"));
        QGuiApplication::clipboard()->setMimeData(bad);
        w->controller->paste();
        QCOMPARE(w->registry->count(), before);
        QCOMPARE(dirty.size(), 0);
        QVERIFY(!old->selected()); // only the selection was cleared
        QVERIFY(!w->view->stickySelection());
    }

    // A foreign text of a million groups is refused at once with a message;
    // one at the limit still pastes.
    void pasteOfAMillionGroupsIsRefused()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *old = w->place(t, 500, 500);
        old->setSelected(true);
        const int before = w->registry->count();
        QSignalSpy dirty(w->controller, &CanvasContainer::dirty);
        const QByteArray group = QByteArray::number(t->id()) + ":130:80:0:";
        auto *huge = new QMimeData;
        huge->setData(MapItemDrag::MimeType, group.repeated(1000000) + QByteArray(1, '\0'));
        QGuiApplication::clipboard()->setMimeData(huge);
        // Collects the message boxes, so the test can read the warning and no dialog waits for a
        // click. It must exist before paste() is called.
        ScriptedDialogSeam seam;
        QElapsedTimer timer;
        timer.start();
        w->controller->paste();
        // A generous bound: it only tells refusing on the count from actually making a million
        // supplies.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages[0].kind, QStringLiteral("warning"));
        QCOMPARE(seam.messages[0].title, QStringLiteral("Paste"));
        QCOMPARE(seam.messages[0].text,
                 QStringLiteral("The clipboard holds 1000000 templates. At most 20000 can be pasted at once."));
        QCOMPARE(w->registry->count(), before);
        QCOMPARE(dirty.size(), 0);
        // Unlike foreign content, too large a content leaves the selection as it was: the refusal
        // comes before the deselecting.
        QVERIFY(!old->selected());

        auto *limit = new QMimeData;
        // The limit itself still counts as allowed. This text also lacks the closing zero byte, so
        // decoding must not depend on it.
        limit->setData(MapItemDrag::MimeType, group.repeated(CanvasContainer::MaxPasteTemplates));
        QGuiApplication::clipboard()->setMimeData(limit);
        w->controller->paste();
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(w->registry->count(), before + int(CanvasContainer::MaxPasteTemplates));
        QCOMPARE(dirty.size(), 1);
    }

    // Uses the same following state as paste(): the new supply is selected and the given point is
    // remembered as the pointer position, so the next mouse move is measured from there.
    void addTemplateFollowsTheMouse()
    {
        TemplateItem *t = w->makeTemplate();
        QSignalSpy dirty(w->controller, &CanvasContainer::dirty);
        w->controller->addTemplateAt(t, QPoint(140, 150));
        QCOMPARE(dirty.size(), 1);
        const QList<PowerSupply *> placed = placedSupplies(w->registry);
        QCOMPARE(placed.size(), 1);
        QCOMPARE(posOf(placed[0]), QPointF(140, 150));
        QVERIFY(placed[0]->selected());
        QVERIFY(w->view->stickySelection());
        QCOMPARE(w->view->lastMousePosition(), QPoint(140, 150));
        QCOMPARE(placed[0]->region(), w->regions->currentRegion());
    }

    void nodesShowThePictureUnderThem()
    {
        // A picture whose every pixel differs: red = x, green = y.
        QImage picture(720, 480, QImage::Format_RGB32);
        // The remainder keeps each value within a colour byte. All points read below lie under 256
        // both ways, so the colour of a pixel names the video point it came from.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 720; ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, 77));
        w->controller->canvasImage()->setImage(picture);
        QRgb rgb = 0;
        // The sampler counts from the corner of the video, not of the canvas, and returns false
        // for points outside the picture.
        QVERIFY(w->controller->colourSampler()->colorAtPoint(10, 20, rgb));
        QCOMPARE(rgb, qRgb(10, 20, 77));
        QVERIFY(!w->controller->colourSampler()->colorAtPoint(-1, 0, rgb));

        TemplateItem *t = w->makeTemplate(100, 50);
        PowerSupply *s = w->place(t, 130, 80);
        QImage out(400, 300, QImage::Format_RGB32);
        out.fill(Qt::white);
        {
            // The painter lives in a block of its own so that it has finished before pixels of the
            // image are read.
            QPainter p(&out);
            w->canvas->render(&p, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
        }
        // The first node's square (canvas 131..140) takes the colour of the
        // video point under the template's corner, (100, 50).
        QCOMPARE(out.pixel(135, 85), qRgb(100, 50, 77));
        // The second node sits at (90, 40) in the template.
        QCOMPARE(out.pixel(225, 125), qRgb(190, 90, 77));
        // Beside the nodes the picture itself shows.
        QCOMPARE(out.pixel(180, 100), qRgb(150, 70, 77));

        // The box in the region's colour (the base region is blue), or the
        // selection colour when selected.
        QCOMPARE(QColor(out.pixel(180, 81)), QColor(Qt::blue));
        s->mapItem()->setSelected(true);
        out.fill(Qt::white);
        {
            QPainter p(&out);
            w->canvas->render(&p, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
        }
        QCOMPARE(QColor(out.pixel(180, 81)), QColor(Qt::red));
        QCOMPARE(out.pixel(135, 85), qRgb(100, 50, 77));
        s->mapItem()->setSelected(false);

        // Without painting, the node shows the picture under it.
        s->setPaintMapItemStructure(false);
        out.fill(Qt::white);
        {
            QPainter p(&out);
            w->canvas->render(&p, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
        }
        // Now the pixel shows its own video point: 135 - 30 = 105 and 85 - 30 = 55.
        QCOMPARE(out.pixel(135, 85), qRgb(105, 55, 77));
    }

    // Region colours and template changes alter how placed supplies look
    // without moving them: the map is redrawn for them (unless the
    // templates hold their repaints back).
    void mapRepaintsForRegionAndTemplateChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("repaints");
        QTest::newRow("region colour") << QStringLiteral("region colour") << true;
        QTest::newRow("region values") << QStringLiteral("region values") << true;
        QTest::newRow("template") << QStringLiteral("template") << true;
        QTest::newRow("template, repaints held") << QStringLiteral("template held") << false;
        QTest::newRow("attached twice") << QStringLiteral("attached twice") << true;
    }
    void mapRepaintsForRegionAndTemplateChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, repaints);
        RegionItem *region = w->regions->createNewRegion();
        QVERIFY(region);
        QSignalSpy changed(w->canvas, &QGraphicsScene::changed);
        // The scene gathers its updates and emits changed() later from the event loop. Those
        // caused by the setup are let through and dropped here, or they would be counted as the
        // effect of the change.
        QCoreApplication::processEvents();
        changed.clear();

        if (change == QLatin1String("region colour")) {
            region->setColor(Qt::magenta);
        } else if (change == QLatin1String("region values")) {
            w->regions->regionValuesChanged();
        } else if (change == QLatin1String("template")) {
            w->templates->itemRequestsMapRepaint();
        } else if (change == QLatin1String("template held")) {
            w->templates->setAllowRepaints(false);
            w->templates->itemRequestsMapRepaint();
        } else {
            // Connecting the containers a second time must leave the region colour still reaching
            // the map, with no extra signal to count.
            w->controller->attachContainers();
            region->setColor(Qt::magenta);
        }
        QCoreApplication::processEvents();
        QCOMPARE(!changed.isEmpty(), repaints);
        if (repaints) {
            // The whole map, once.
            QCOMPARE(changed.size(), 1);
            // The signal carries a list of changed areas. The first must cover the whole scene,
            // since a region or template change can affect supplies anywhere on the map.
            const auto rects = changed.first().first().value<QList<QRectF>>();
            QVERIFY(!rects.isEmpty());
            QVERIFY(rects.first().contains(w->canvas->sceneRect()));
        }
    }

    void teardownInTheWindowsOrder()
    {
        // As the main window makes them: the canvas first, so its children
        // go first, before the owners of the items on it.
        w.reset();
        // QObject deletes its children in the order they were added, so the order of these lines
        // is what the test is about. Moving one of them changes the teardown that is tested.
        auto *window = new QWidget;
        auto *manager = new ContainerManager(window);
        auto *canvas = new Canvas(window);
        auto *view = new MapCanvasView(canvas, window);
        auto *controller = new CanvasContainer(manager, canvas, view, window);
        auto *templates = new TemplateContainer(manager, window);
        auto *supplies = new SupplyContainer(manager, window);
        auto *fixtures = new FixtureContainer(manager, window);
        auto *regions = new RegionContainer(manager, window);
        manager->setCanvasContainer(controller);
        manager->setTemplateContainer(templates);
        manager->setSupplyContainer(supplies);
        manager->setFixtureContainer(fixtures);
        manager->setRegionContainer(regions);
        view->setSupplyContainer(supplies);
        controller->setVideoSize(720, 480);
        controller->setDisplayingGrid(true);
        controller->installColourSampler();

        // A template without fixtures places nothing, so one with two nodes is put into a slot
        // first. Only then are there twelve items on the canvas for the teardown to deal with.
        FixtureItem *f = fixtures->createNewFixture();
        f->setNodeCount(2);
        f->setNodeLocation(1, 50, 0);
        TemplateItem *t = templates->createNewTemplate();
        t->insertOutput(1, 1);
        t->insertFixture(1, 0, nullptr, nullptr);
        t->setFixture(1, 0, f, DocumentCanvas::createSlotItem(templates->templateCanvas()));
        controller->addMultipleTemplates(t, 4, 3, false, false);
        QCOMPARE(supplies->allMapItems().size(), 12);
        delete window; // sanitizers catch a double or late delete
    }

    void toolTipOfAPlacedTemplate()
    {
        w->view->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->view));
        CanvasViewToolTip tips(w->view);
        QSignalSpy shown(&tips, &CanvasViewToolTip::statusTipShown);
        PowerSupply *s = w->place(w->makeTemplate(100, 50, QStringLiteral("Strip 12")), 200, 200);
        s->setIDString(QStringLiteral("North wall"));
        s->setIP(QHostAddress(QStringLiteral("10.1.2.3")));
        s->rotate(90);
        // The box turned by 90 degrees covers x from 148 to 200 and y from 200 to 302, so the
        // pointer at (180, 250) hits it. Unturned, the box would begin at x = 200 and the pointer
        // would miss.
        QHelpEvent e(QEvent::ToolTip, QPoint(180, 250),
                     w->view->viewport()->mapToGlobal(QPoint(180, 250)));
        QCoreApplication::sendEvent(w->view->viewport(), &e);
        QCOMPARE(QToolTip::text(), QStringLiteral("Strip 12"));
        // value(0) gives an empty default when nothing was emitted, so a missing signal fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(shown.value(0).value(0).toString(), QStringLiteral("North wall (10.1.2.3)"));
        QCOMPARE(tips.tipRect(), QRect(148, 200, 52, 102));
        // The tool tip is shared by the whole application, so it is taken down here rather than
        // left to later code.
        QToolTip::hideText();
    }
};

// Makes a QApplication before the tests run, which the widgets, the clipboard and the tool tips
// need.
QTEST_MAIN(TestCanvasContainer)
#include "tst_canvascontainer.moc"

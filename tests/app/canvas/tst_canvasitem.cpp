/*
 * Checks how canvas items are drawn, listed, moved and destroyed. The drawing tests paint a canvas
 * into a white image at one pixel per canvas unit, then measure what is no longer white. The
 * lifetime tests destroy canvas, items and views in differing orders and read a live-object
 * counter or the canvas's own item list. Each test builds its own canvas, so nothing carries over
 * from one to the next.
 */
#include <QPainter>
#include <QtTest>

#include "Canvas.h"
#include "CanvasItem.h"
#include "CanvasView.h"

namespace {

QImage render(Canvas &canvas, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, and extent() counts whatever is not white, so the
    // fill has to come before painting.
    img.fill(Qt::white);
    QPainter p(&img);
    // Source and target rectangles are equal, so canvas point (x, y) lands on pixel (x, y) without
    // scaling.
    canvas.render(&p, QRectF(0, 0, w, h), QRectF(0, 0, w, h));
    return img;
}

// Columns/rows of img that hold a non-white pixel.
QPair<int, int> extent(const QImage &img, bool horizontal)
{
    // Both ends are inclusive. A blank image leaves them at {-1, -1}.
    int lo = -1, hi = -1;
    const int n = horizontal ? img.width() : img.height();
    const int m = horizontal ? img.height() : img.width();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            const QRgb c = horizontal ? img.pixel(i, j) : img.pixel(j, i);
            if (c != qRgb(255, 255, 255)) {
                if (lo < 0)
                    lo = i;
                hi = i;
                // One coloured pixel is enough for this column or row. lo keeps the first such
                // index while hi moves on to the last.
                break;
            }
        }
    }
    return {lo, hi};
}

// Counts live instances in an int owned by the test. That int is only borrowed, so it must outlive
// every Counted that points to it.
class Counted : public CanvasRectangle
{
public:
    Counted(Canvas *c, int *alive) : CanvasRectangle(c), m_alive(alive) { ++*m_alive; }
    ~Counted() override { --*m_alive; }

private:
    int *m_alive;
};

} // namespace

class TestCanvasItem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newItemsAreHiddenRectangles()
    {
        Canvas canvas(100, 100);
        CanvasRectangle r(&canvas);
        QVERIFY(!r.isVisible());
        QCOMPARE(r.size(), QSize(32, 32));
        QCOMPARE(r.rtti(), CanvasRtti::Rectangle);
        // UserType is where Qt's range for custom item types begins, so the sum cannot clash with
        // a built-in type.
        QCOMPARE(r.type(), int(QGraphicsItem::UserType) + CanvasRtti::Rectangle);
        QCOMPARE(r.canvas(), &canvas);
        // Width 0 is Qt's cosmetic pen: one device pixel wide at any zoom.
        QCOMPARE(r.pen().widthF(), 0.0);
        QCOMPARE(r.brush().style(), Qt::NoBrush);
        QVERIFY(!r.selected());
        QCOMPARE(canvas.allItems(), CanvasItemList{&r});
        QCOMPARE(canvas.sceneRect(), QRectF(0, 0, 100, 100));
        canvas.resize(40, 30);
        QCOMPARE(canvas.width(), 40);
        QCOMPARE(canvas.height(), 30);
    }

    void allItemsInInsertionOrder()
    {
        Canvas canvas(100, 100);
        CanvasRectangle a(&canvas);
        // The z values differ and only b is shown, so a list sorted by z or filtered by visibility
        // would fail the comparison.
        a.setZValue(5);
        auto b = std::make_unique<CanvasRectangle>(&canvas);
        b->show();
        CanvasLine c(&canvas);
        c.setZValue(-1);
        // This is not a CanvasItem, so allItems() must leave it out although the canvas holds it.
        auto *plain = new QGraphicsRectItem(0, 0, 5, 5);
        canvas.addItem(plain);
        CanvasRectangle d(&canvas);
        QCOMPARE(canvas.allItems(), (CanvasItemList{&a, b.get(), &c, &d}));
        b.reset();
        CanvasRectangle e(&canvas);
        QCOMPARE(canvas.allItems(), (CanvasItemList{&a, &c, &d, &e}));
        // Also once the scene has indexed its items and reuses a freed place.
        auto f = std::make_unique<CanvasRectangle>(&canvas);
        f->show();
        CanvasRectangle g(&canvas);
        g.show();
        QCoreApplication::processEvents();
        canvas.items(QRectF(0, 0, 50, 50)); // builds the index
        f.reset();
        QCoreApplication::processEvents();
        CanvasRectangle h(&canvas);
        h.show();
        QCoreApplication::processEvents();
        canvas.items(QRectF(0, 0, 50, 50));
        QCOMPARE(canvas.allItems(), (CanvasItemList{&a, &c, &d, &e, &g, &h}));
    }

    void moveGoesThroughMoveBy()
    {
        // move() takes an absolute position but has to pass the difference to the virtual
        // moveBy(), or subclasses that override it would miss the move.
        struct Probe : CanvasRectangle {
            using CanvasRectangle::CanvasRectangle;
            QList<QPointF> steps;
            void moveBy(double dx, double dy) override
            {
                steps.append({dx, dy});
                CanvasRectangle::moveBy(dx, dy);
            }
        };
        Canvas canvas(100, 100);
        Probe p(10, 20, 5, 5, &canvas);
        p.move(15, 20);
        p.move(15, 8);
        QCOMPARE(p.pos(), QPointF(15, 8));
        // From (10, 20) to (15, 20) is {5, 0}, and from there to (15, 8) is {0, -12}.
        QCOMPARE(p.steps, (QList<QPointF>{{5, 0}, {0, -12}}));
    }

    // Qt Test runs rectangleCoversExactlyItsSize() once for each row added here.
    void rectangleCoversExactlyItsSize_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<bool>("filled");
        QTest::newRow("outline") << 10 << 10 << false;
        QTest::newRow("filled") << 10 << 6 << true;
        QTest::newRow("negative size") << -10 << -6 << true;
    }
    void rectangleCoversExactlyItsSize()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(bool, filled);
        Canvas canvas(60, 60);
        CanvasRectangle r(20, 20, w, h, &canvas);
        if (filled)
            r.setBrush(Qt::red);
        r.show();
        const QImage img = render(canvas, 60, 60);
        // A negative size extends left and up from the position: width -10 at 20 covers columns 10
        // to 19.
        const int left = w > 0 ? 20 : 20 + w;
        const int top = h > 0 ? 20 : 20 + h;
        // The outline lies within the size: width 10 at 20 ends at column 29. A plain
        // QPainter::drawRect() with a thin pen would reach one pixel further.
        QCOMPARE(extent(img, true), qMakePair(left, left + qAbs(w) - 1));
        QCOMPARE(extent(img, false), qMakePair(top, top + qAbs(h) - 1));
        QCOMPARE(img.pixel(left, top), qRgb(0, 0, 0));
        if (filled)
            QCOMPARE(img.pixel(left + 3, top + 3), qRgb(255, 0, 0));
        QCOMPARE(r.hitRect(), QRectF(left, top, qAbs(w), qAbs(h)));
    }

    void lineKeepsItsPoints()
    {
        Canvas canvas(60, 60);
        CanvasLine line(&canvas);
        line.setPoints(5, 10, 40, 10);
        line.show();
        QCOMPARE(line.rtti(), CanvasRtti::Line);
        QCOMPARE(line.startPoint(), QPoint(5, 10));
        QCOMPARE(line.endPoint(), QPoint(40, 10));
        const QImage img = render(canvas, 60, 60);
        // Both end points are painted, and the white pixel in row 11 shows that the line does not
        // spread downward.
        QCOMPARE(img.pixel(5, 10), qRgb(0, 0, 0));
        QCOMPARE(img.pixel(40, 10), qRgb(0, 0, 0));
        QCOMPARE(img.pixel(20, 11), qRgb(255, 255, 255));
    }

    // Owners delete their items before or after the canvas; under
    // AddressSanitizer a double delete fails the run.
    void ownersDeleteAfterTheCanvas()
    {
        int alive = 0;
        auto canvas = std::make_unique<Canvas>(100, 100);
        auto a = std::make_unique<Counted>(canvas.get(), &alive);
        auto b = std::make_unique<Counted>(canvas.get(), &alive);
        auto *plain = new QGraphicsRectItem(0, 0, 5, 5);
        canvas->addItem(plain); // plain items stay the canvas's
        canvas.reset();
        // A QGraphicsScene normally deletes its items. The canvas must instead release its
        // CanvasItems, so both are still alive here and their owners can delete them.
        QCOMPARE(alive, 2);
        QCOMPARE(a->scene(), nullptr);
        a.reset();
        b.reset();
        QCOMPARE(alive, 0);
    }

    void ownersDeleteBeforeTheCanvas()
    {
        int alive = 0;
        Canvas canvas(100, 100);
        auto *a = new Counted(&canvas, &alive);
        delete a;
        QVERIFY(canvas.items().isEmpty());
        QCOMPARE(alive, 0);
    }

    void viewAndBandOutliveTheCanvas()
    {
        auto canvas = std::make_unique<Canvas>(200, 200);
        auto view = std::make_unique<CanvasView>(canvas.get());
        view->resize(200, 200);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The press on empty canvas starts a rubber band, so the canvas is destroyed while the
        // view is in the middle of one.
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(view->rubberBanding());
        canvas.reset();
        // With its canvas gone the view must answer with null or empty results. The release below
        // then ends a band that has lost its canvas.
        QCOMPARE(view->canvas(), nullptr);
        QVERIFY(view->selectedItems().isEmpty());
        QCOMPARE(view->itemAt(QPoint(50, 50), 3), nullptr);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
        view.reset();
    }

    void viewDiesWhileBanding()
    {
        Canvas canvas(200, 200);
        {
            CanvasView view(&canvas);
            view.resize(200, 200);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
            // The band is the only item. The view is destroyed at the end of this scope with the
            // button still down, and must take the band off the surviving canvas.
            QCOMPARE(canvas.items().size(), 1);
        }
        QVERIFY(canvas.items().isEmpty());
    }
};

QTEST_MAIN(TestCanvasItem)
#include "tst_canvasitem.moc"

/*
 * Exercises selecting and moving items with the mouse in a canvas view: picking, rubber band,
 * group drags, snapping, sticky mode, zoom, rotation and edge scrolling. Before each test init()
 * builds a fresh canvas and a visible view, and cleanup() destroys them together with the squares.
 * The tests place squares, send mouse events given in canvas coordinates, which helpers map to the
 * viewport, and compare positions, selection and signal counts. A press sets up the state that the
 * following drags and release act on, so the order of these calls is part of each scenario.
 */
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "Canvas.h"
#include "CanvasItem.h"
#include "CanvasView.h"

namespace {

// A node-like square: z follows the selection, moves are counted.
class Square : public CanvasRectangle
{
public:
    Square(Canvas *canvas, int x, int y) : CanvasRectangle(x, y, 10, 10, canvas)
    {
        setZValue(CanvasZ::Item);
        // Items start hidden and hidden items are never hit, so without this no press could pick
        // the square.
        show();
    }
    void setSelected(bool on) override
    {
        CanvasRectangle::setSelected(on);
        // A selected square rises above its unselected neighbours and so wins when a press hits
        // several.
        setZValue(on ? CanvasZ::Selected : CanvasZ::Item);
    }
    void moveBy(double dx, double dy) override
    {
        // move() arrives here as well, so tests that count only later steps reset the counter
        // after placing a square.
        ++moves;
        CanvasRectangle::moveBy(dx, dy);
    }
    int moves = 0;
};

// Records the rotateItem() calls made by rotateSelection() instead of turning anything, so a test
// can see how many items were turned and by what angle.
class TurningView : public CanvasView
{
public:
    using CanvasView::CanvasView;
    QList<QPair<CanvasItem *, double>> turns;

protected:
    void rotateItem(CanvasItem *item, double degrees) override { turns.append({item, degrees}); }
};

// A selection that only knows the items it was given, as the map's knows
// only the supplies' map items.
class ListedSelection : public SelectedItems
{
public:
    ListedSelection(Canvas *canvas, QObject *parent, CanvasItemList *listed)
        : SelectedItems(canvas, parent), m_listed(listed)
    {
    }
    // Read through the pointer on each call, so later changes to the test's list are seen. The
    // list must outlive the selection.
    CanvasItemList allItems() const override { return *m_listed; }

private:
    CanvasItemList *m_listed;
};

class ListedView : public CanvasView
{
public:
    ListedView(Canvas *canvas, CanvasItemList *listed) : CanvasView(canvas), m_listed(listed)
    {
        // While the CanvasView constructor runs, virtual calls do not yet reach this class. The
        // selection is therefore replaced here, once m_listed is set and the override below can be
        // called.
        resetSelectionObject();
    }

protected:
    SelectedItems *createSelectionObject() override
    {
        // The view is passed as the parent, as it is for the default selection, so Qt deletes the
        // object with the view.
        return new ListedSelection(canvas(), this, m_listed);
    }

private:
    CanvasItemList *m_listed;
};

QPointF pos(CanvasItem *item)
{
    return item->pos();
}

} // namespace

class TestCanvasView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Canvas> m_canvas;
    std::unique_ptr<TurningView> m_view;
    // Owns the squares, since the canvas does not delete CanvasItems. The raw pointers from add()
    // stay valid when the vector grows, because only the unique_ptrs are moved.
    std::vector<std::unique_ptr<Square>> m_items;

    Square *add(int x, int y)
    {
        m_items.push_back(std::make_unique<Square>(m_canvas.get(), x, y));
        return m_items.back().get();
    }
    QWidget *vp() const { return m_view->viewport(); }
    // Maps through the view's current scroll position and zoom, so tests can keep using canvas
    // coordinates after either has changed.
    QPoint at(int x, int y) const { return m_view->mapFromScene(QPointF(x, y)); }

    void press(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(vp(), Qt::LeftButton, mods, at(x, y));
    }
    void release(int x, int y)
    {
        QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, at(x, y));
    }
    // Delivers the event synchronously with an explicit button state. For a move, button is
    // NoButton and buttons tells what is held down, which is the difference between drag() and
    // hover().
    void send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPointF local = at(x, y);
        QMouseEvent e(type, local, vp()->mapToGlobal(local), button, buttons, mods);
        QCoreApplication::sendEvent(vp(), &e);
    }
    // A move with the left button held.
    void drag(int x, int y) { send(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton); }
    // A move without any button (hover, or sticky mode).
    void hover(int x, int y) { send(QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton); }

    CanvasItemList selected() const { return m_view->selectedItems(); }
    QSet<CanvasItem *> selectedSet() const
    {
        // Held in a variable so that both iterators come from the same list; two calls to
        // selected() would give iterators into two different temporaries.
        const CanvasItemList list = selected();
        return QSet<CanvasItem *>(list.cbegin(), list.cend());
    }

private Q_SLOTS:
    void init()
    {
        m_canvas = std::make_unique<Canvas>(1000, 1000);
        m_view = std::make_unique<TurningView>(m_canvas.get());
        // Smaller than the 1000 by 1000 canvas, so there is room to scroll.
        m_view->resize(500, 500);
        m_view->show();
        // The viewport gets its final geometry only once the window is up, and at() depends on
        // that geometry.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup()
    {
        // The view and the squares were built on the canvas, so they go first and the canvas last.
        m_view.reset();
        m_items.clear();
        m_canvas.reset();
    }

    void viewStartsAsTheOldOne()
    {
        QCOMPARE(m_view->gridSpacing(), 10);
        QVERIFY(m_view->snapToGrid());
        QVERIFY(!m_view->stickySelection());
        QVERIFY(!m_view->rubberBanding());
        QCOMPARE(m_view->lastMousePosition(), QPoint(0, 0));
        QCOMPARE(m_view->selection()->objectName(), QStringLiteral("selected items"));
        QCOMPARE(m_view->selection()->parent(), m_view.get());
        QCOMPARE(m_view->alignment(), Qt::AlignLeft | Qt::AlignTop);
        // Top-left alignment: canvas (0, 0) is the viewport's corner.
        QCOMPARE(m_view->mapToCanvas(QPoint(0, 0)), QPoint(0, 0));
    }

    void clickOnEmptyCanvasClearsAndBandGoes()
    {
        Square *a = add(100, 100);
        m_view->selection()->addItem(a);
        // Created after addItem(), so the single signal counted below comes from the press
        // clearing the selection.
        QSignalSpy changed(m_view.get(), &CanvasView::selectionChanged);
        press(300, 300);
        QVERIFY(m_view->rubberBanding());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!a->selected());
        // The band is on the canvas, at z 6, and is never hit itself.
        const auto bands = m_canvas->items();
        QVERIFY(std::any_of(bands.cbegin(), bands.cend(), [](QGraphicsItem *g) {
            return g->zValue() == CanvasZ::RubberBand && g->isVisible() && g->pos() == QPointF(300, 300);
        }));
        // Not found even with a minimum z of 0, so the band cannot hide the items below it from
        // picking.
        QCOMPARE(m_view->itemAt(QPoint(300, 300), 0), nullptr);
        release(300, 300);
        QVERIFY(!m_view->rubberBanding());
        QVERIFY(selected().isEmpty());
        const auto left = m_canvas->items();
        // Only the square is left: the release has taken the band off the canvas.
        QCOMPARE(left.size(), 1);
    }

    void rubberBandSelectsWhatItTouches()
    {
        Square *a = add(100, 100);
        Square *b = add(140, 100);
        Square *c = add(300, 300);
        QSignalSpy changed(m_view.get(), &CanvasView::selectionChanged);
        press(90, 90);
        // The band covers x 90 to 149 and y 90 to 114, which takes in a and b but not c.
        drag(150, 115);
        QCOMPARE(selectedSet(),
                 (QSet<CanvasItem *>{a, b}));
        QCOMPARE(a->zValue(), CanvasZ::Selected);
        QCOMPARE(c->zValue(), CanvasZ::Item);
        const int afterFirst = changed.count();
        // The exact number of signals is left open. Only a minimum is fixed here, and below that
        // shrinking the band signals again.
        QVERIFY(afterFirst >= 2);
        drag(95, 95); // back: covers nothing
        QVERIFY(selected().isEmpty());
        QVERIFY(changed.count() > afterFirst);
        // A band dragged up and to the left selects as well.
        drag(40, 40);
        QVERIFY(selected().isEmpty());
        release(40, 40);
        press(320, 320);
        // Dragged back from 320 to 295 the band covers 294 to 320, around c at 300 to 309.
        drag(295, 295);
        QCOMPARE(selected(), CanvasItemList{c});
        release(295, 295);
        // The selection outlives the band that made it.
        QCOMPARE(selected(), CanvasItemList{c});
        // Dragging a band must not move the items it has selected on the way.
        QCOMPARE(a->moves + b->moves + c->moves, 0);
    }

    void bandEdgesArePixels()
    {
        // The band from (bx, by) to the pointer covers bx .. p - 1.
        Square *a = add(100, 100); // pixels 100..109
        press(50, 50);
        // Pointer 100 covers pixels 50 to 99 and stops just short of the square. Pointer 101 adds
        // pixel 100 and so touches it.
        drag(100, 100);
        QVERIFY(selected().isEmpty());
        drag(101, 101);
        QCOMPARE(selected(), CanvasItemList{a});
        release(101, 101);
    }

    void bandDraggedBackCoversBothEnds()
    {
        // Dragged up and left from (200, 200) to (111, 111), the band covers
        // the pixels 110 .. 200: the press pixel and the one before the
        // pointer, as dragging the other way does.
        Square *a = add(101, 101); // pixels 101..110
        Square *b = add(200, 150); // x 200..209
        Square *c = add(100, 100); // pixels 100..109
        press(200, 200);
        drag(111, 111);
        // The last pixel of a is 110 and the first column of b is 200, exactly the two ends of the
        // band. c ends at 109 and is missed by one pixel.
        QCOMPARE(selectedSet(), (QSet<CanvasItem *>{a, b}));
        drag(112, 200); // on the press row: no height, nothing
        QVERIFY(selected().isEmpty());
        drag(200, 200); // back on the press point: nothing
        QVERIFY(selected().isEmpty());
        release(200, 200);
        QVERIFY(!c->selected());
    }

    void clickSelectsAndDragMovesTheGroup()
    {
        Square *a = add(100, 100);
        Square *b = add(200, 100);
        Square *c = add(300, 100);
        press(105, 105);
        // The press itself selects; the release is not needed for it.
        QCOMPARE(selected(), CanvasItemList{a});
        QCOMPARE(m_view->lastMousePosition(), QPoint(105, 105));
        release(105, 105);
        // Shift adds an unselected item to the selection instead of replacing it.
        press(205, 105, Qt::ShiftModifier);
        release(205, 105);
        QCOMPARE(selected().size(), 2);

        QSignalSpy moved(m_view.get(), &CanvasView::contentsMoved);
        QSignalSpy dirty(m_view.get(), &CanvasView::dirty);
        QSignalSpy done(m_view.get(), &CanvasView::contentsDoneMoving);
        // Pressing a selected member keeps the group and drags it.
        press(203, 103);
        QCOMPARE(selected().size(), 2);
        // From (203, 103) to (216, 111) is (13, 8), and both selected squares move by just that.
        // Snapping waits for the release.
        drag(216, 111);
        QCOMPARE(pos(a), QPointF(113, 108));
        QCOMPARE(pos(b), QPointF(213, 108));
        QCOMPARE(pos(c), QPointF(300, 100));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(dirty.count(), 1);
        QCOMPARE(done.count(), 0);
        release(216, 111);
        // Snapped: 113 -> 110, 108 -> 110, 213 -> 210.
        QCOMPARE(pos(a), QPointF(110, 110));
        QCOMPARE(pos(b), QPointF(210, 110));
        QCOMPARE(done.count(), 1);
        QCOMPARE(moved.count(), 3); // the move, the snap, the release
        // Clicking an unselected item makes it the only one.
        press(305, 105);
        release(305, 105);
        QCOMPARE(selected(), CanvasItemList{c});
    }

    void shiftClickRemovesThenDragMovesTheRest()
    {
        Square *a = add(100, 100);
        Square *b = add(200, 100);
        m_view->selection()->addItem(a);
        m_view->selection()->addItem(b);
        // Shift on a selected item takes it out of the selection, yet the same press still starts
        // a drag for the items that remain.
        press(105, 105, Qt::ShiftModifier);
        QCOMPARE(selected(), CanvasItemList{b});
        drag(125, 105);
        QCOMPARE(pos(a), QPointF(100, 100));
        QCOMPARE(pos(b), QPointF(220, 100));
        release(125, 105);
    }

    void controlPressChangesNothing()
    {
        Square *a = add(100, 100);
        Square *b = add(200, 100);
        m_view->selection()->addItem(a);
        // A position that none of the events below uses, so a press that stored its own would be
        // noticed.
        m_view->setLastMousePosition(QPoint(7, 7));
        QSignalSpy changed(m_view.get(), &CanvasView::selectionChanged);
        QSignalSpy moved(m_view.get(), &CanvasView::contentsMoved);
        QSignalSpy done(m_view.get(), &CanvasView::contentsDoneMoving);
        press(205, 105, Qt::ControlModifier);
        QCOMPARE(selected(), CanvasItemList{a});
        QCOMPARE(m_view->lastMousePosition(), QPoint(7, 7));
        // The drag that follows does not move the selection either.
        drag(260, 160);
        release(260, 160);
        QCOMPARE(pos(a), QPointF(100, 100));
        QCOMPARE(pos(b), QPointF(200, 100));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(done.count(), 0);
    }

    void hoverWithoutButtonMovesNothing()
    {
        Square *a = add(100, 100);
        press(105, 105);
        release(105, 105);
        // a is still selected, so it stays put only because the release has ended the drag and no
        // button is held.
        hover(150, 150);
        QCOMPARE(pos(a), QPointF(100, 100));
    }

    void pressPicksTheTopmost()
    {
        Square *under = add(100, 100);
        Square *middle = add(102, 102);
        middle->setZValue(CanvasZ::CurrentRegion);
        Square *top = add(104, 104);
        top->setSelected(true); // z 5
        // The last argument is the lowest z that counts. The squares cover 100 to 109, 102 to 111
        // and 104 to 113 on both axes, so (106, 106) lies in all three, (103, 103) in the first
        // two and (101, 101) only in under.
        QCOMPARE(m_view->itemAt(QPoint(106, 106), 3), top);
        QCOMPARE(m_view->itemAt(QPoint(103, 103), 3), middle);
        QCOMPARE(m_view->itemAt(QPoint(101, 101), 3), under);
        // Below z 3 nothing is hit; hidden items are never hit.
        under->setZValue(CanvasZ::Outline);
        QCOMPARE(m_view->itemAt(QPoint(101, 101), 3), nullptr);
        QCOMPARE(m_view->itemAt(QPoint(101, 101), 2), under);
        top->hide();
        QCOMPARE(m_view->itemAt(QPoint(106, 106), 3), middle);
        // The far edges are outside.
        QCOMPARE(m_view->itemAt(QPoint(111, 111), 3), middle);
        // middle ends at pixel 111, and top, which does cover 112, is hidden. Even a minimum z of
        // 0 finds nothing.
        QCOMPARE(m_view->itemAt(QPoint(112, 112), 0), nullptr);
    }

    void signedSizesAreHitOnTheirSide()
    {
        // Width -50 at x 200 covers 150 to 199. So x 160 is a hit, while 205, where a positive
        // width would lie, is not.
        auto *wide = new CanvasRectangle(200, 200, -50, 20, m_canvas.get());
        wide->setZValue(CanvasZ::Item);
        wide->show();
        QCOMPARE(m_view->itemAt(QPoint(160, 210), 3), wide);
        QCOMPARE(m_view->itemAt(QPoint(205, 210), 3), nullptr);
        // The area spans x 140 to 159 and y 190 to 209 and overlaps only a corner of the item,
        // which is enough.
        QCOMPARE(m_view->itemsAt(QRect(140, 190, 20, 20), 3), CanvasItemList{wide});
        // Not in m_items, so cleanup() would not delete it, and neither would the canvas.
        delete wide;
    }

    void zoomDoublesAndHalves()
    {
        Square *a = add(100, 100);
        m_view->zoomIn();
        m_view->zoomIn();
        // Each step doubles the scale, so two steps from 1 give 4.
        QCOMPARE(m_view->zoomFactor(), 4.0);
        QCOMPARE(m_view->transform().m22(), 4.0);
        // The viewport point over the item still hits it.
        QCOMPARE(m_view->mapToCanvas(QPoint(421, 421)), QPoint(105, 105));
        QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, at(105, 105));
        QCOMPARE(selected(), CanvasItemList{a});
        // The drag is 20 viewport pixels long at this zoom, but the item must move by the 5 canvas
        // units they stand for.
        drag(110, 105);
        QCOMPARE(pos(a), QPointF(105, 100));
        release(110, 105);
        m_view->zoomOut();
        QCOMPARE(m_view->zoomFactor(), 2.0);
    }

    void zoomStaysInRange()
    {
        // Without a lower limit, this many halvings would bring a double down to 0 and leave a
        // transform that cannot be inverted, so points could no longer be mapped back to the
        // canvas.
        for (int i = 0; i < 2000; ++i)
            m_view->zoomOut();
        QVERIFY(m_view->transform().isInvertible());
        QCOMPARE(m_view->zoomFactor(), CanvasView::MinZoom);
        for (int i = 0; i < 2000; ++i)
            m_view->zoomIn();
        QCOMPARE(m_view->zoomFactor(), CanvasView::MaxZoom);
        // Six halvings lead from the upper limit to exactly 1, so that limit is 64. Powers of two
        // are exact in a double, so no error builds up on the way.
        for (int i = 0; i < 6; ++i)
            m_view->zoomOut();
        QCOMPARE(m_view->zoomFactor(), 1.0);
    }

    void snapRule_data()
    {
        // Positive values go to the nearest multiple, with halves going up: 30 at spacing 7 gives
        // 28, which is 2 away, rather than 35, which is 5 away. Negative values are cut toward
        // zero instead, so -7 at spacing 10 gives 0 although -10 is nearer.
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("snapped");
        QTest::newRow("14.9 truncated first") << 14.9 << 10 << 10;
        QTest::newRow("15 half goes up") << 15.0 << 10 << 20;
        QTest::newRow("14 down") << 14.0 << 10 << 10;
        QTest::newRow("20 stays") << 20.0 << 10 << 20;
        QTest::newRow("-7 toward zero") << -7.0 << 10 << 0;
        QTest::newRow("-13 toward zero") << -13.0 << 10 << -10;
        QTest::newRow("30 at 7") << 30.0 << 7 << 28;
        QTest::newRow("30 at 8") << 30.0 << 8 << 32;
        QTest::newRow("spacing 1 keeps 17") << 17.0 << 1 << 17;
        QTest::newRow("spacing 1 keeps -3") << -3.0 << 1 << -3;
        QTest::newRow("spacing 2 keeps even") << 16.0 << 2 << 16;
        QTest::newRow("spacing 2 odd goes up") << 17.0 << 2 << 18;
    }
    void snapRule()
    {
        QFETCH(double, value);
        QFETCH(int, spacing);
        QFETCH(int, snapped);
        QCOMPARE(SelectedItems::snapCoordinate(value, spacing), snapped);
        // The same through the view, moving the item in two steps.
        Square *a = add(0, 0);
        a->move(value, value);
        // The move() above has already been counted; from here on only the steps made by snapping
        // should be.
        a->moves = 0;
        m_view->selection()->addItem(a);
        m_view->setGridSpacing(spacing);
        QSignalSpy moved(m_view.get(), &CanvasView::contentsMoved);
        m_view->snapSelectionToGrid();
        QCOMPARE(pos(a), QPointF(snapped, snapped));
        // One signal covers the whole snap, even when the item needs two steps.
        QCOMPARE(moved.count(), 1);
        QVERIFY(a->moves <= 2);
    }

    void snappingOffLeavesItems()
    {
        Square *a = add(13, 17);
        m_view->selection()->addItem(a);
        m_view->setSnapToGrid(false);
        QSignalSpy moved(m_view.get(), &CanvasView::contentsMoved);
        // With snapping off this must neither move the item nor emit contentsMoved.
        m_view->snapSelectionToGrid();
        QCOMPARE(pos(a), QPointF(13, 17));
        QCOMPARE(moved.count(), 0);
        press(15, 19);
        drag(18, 20);
        release(18, 20);
        // The drag moved the square by (3, 1), and the release leaves it off the grid.
        QCOMPARE(pos(a), QPointF(16, 18));
    }

    void snapAtSpacingOneKeepsDraggedItems()
    {
        Square *a = add(13, 17);
        m_view->setGridSpacing(1);
        // Each release snaps. A rule that rounded up at spacing 1 would push the square along by
        // one unit per click, and three clicks would add up to a visible drift.
        for (int i = 0; i < 3; ++i) {
            press(15, 19);
            release(15, 19);
        }
        QCOMPARE(pos(a), QPointF(13, 17));
    }

    void stickySelectionFollowsThePointer()
    {
        Square *a = add(100, 100);
        Square *b = add(130, 150);
        m_view->selection()->addItem(a);
        m_view->selection()->addItem(b);
        // Sticky moves are measured from this position, so it has to be set before the first
        // hover: going to (112, 107) then moves both items by (12, 7).
        m_view->setLastMousePosition(QPoint(100, 100));
        m_view->setStickySelection(true);
        // Qt delivers moves without a pressed button only to widgets with mouse tracking, and the
        // sticky mode depends on those.
        QVERIFY(vp()->hasMouseTracking());
        QSignalSpy moved(m_view.get(), &CanvasView::contentsMoved);
        QSignalSpy dirty(m_view.get(), &CanvasView::dirty);
        QSignalSpy done(m_view.get(), &CanvasView::contentsDoneMoving);
        QSignalSpy changed(m_view.get(), &CanvasView::selectionChanged);
        hover(112, 107);
        QCOMPARE(pos(a), QPointF(112, 107));
        QCOMPARE(pos(b), QPointF(142, 157));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(dirty.count(), 1);
        // The next press only ends the mode: snaps, nothing else.
        press(500, 500);
        QVERIFY(!m_view->stickySelection());
        QVERIFY(!vp()->hasMouseTracking());
        QVERIFY(!m_view->rubberBanding());
        // 112 goes to 110 and 107 to 110; for b, 142 goes to 140 and 157 to 160.
        QCOMPARE(pos(a), QPointF(110, 110));
        QCOMPARE(pos(b), QPointF(140, 160));
        QCOMPARE(done.count(), 1);
        // An ordinary press on an empty spot would clear the selection, but the one that ends
        // sticky mode must leave it alone.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(selected().size(), 2);
        release(500, 500);
    }

    void pressEndingStickyStillDrags()
    {
        // Pasted items follow the pointer; the press that drops them keeps
        // dragging them until the release, which snaps them again.
        Square *a = add(100, 100);
        m_view->selection()->addItem(a);
        m_view->setLastMousePosition(QPoint(100, 100));
        m_view->setStickySelection(true);
        hover(112, 107);
        press(112, 107);
        // The press snaps (112, 107) to (110, 110) before any further drag.
        QCOMPARE(pos(a), QPointF(110, 110));
        // Created after the press, which reports the end of a move itself, so only the release is
        // counted.
        QSignalSpy done(m_view.get(), &CanvasView::contentsDoneMoving);
        drag(125, 121);
        // The drag starts at the press point (112, 107), so (13, 14) is added to the snapped (110,
        // 110).
        QCOMPARE(pos(a), QPointF(123, 124));
        release(125, 121);
        QCOMPARE(pos(a), QPointF(120, 120));
        QCOMPARE(done.count(), 1);
        QCOMPARE(selected(), CanvasItemList{a});
    }

    void lostBandReleaseEndsAtNextPress()
    {
        Square *a = add(100, 100);
        // A right press starts a band; the context menu swallows the release.
        QTest::mousePress(vp(), Qt::RightButton, Qt::NoModifier, at(300, 300));
        QVERIFY(m_view->rubberBanding());
        // This press has to finish the leftover band first and then still act as a normal press on
        // a.
        press(105, 105);
        QVERIFY(!m_view->rubberBanding());
        QCOMPARE(selected(), CanvasItemList{a});
        const auto all = m_canvas->items();
        // Only the square is left, so the abandoned band is off the canvas too.
        QCOMPARE(all.size(), 1);
        drag(115, 105);
        QCOMPARE(pos(a), QPointF(110, 100));
        release(115, 105);
    }

    void doubleClickActsAsPress()
    {
        Square *a = add(100, 100);
        // Qt reports the second press of a quick pair as a double click instead of a press. A view
        // that ignored it would lose the second of two fast clicks.
        QTest::mouseDClick(vp(), Qt::LeftButton, Qt::NoModifier, at(105, 105));
        QCOMPARE(selected(), CanvasItemList{a});
    }

    void selectionObjectSignals()
    {
        Square *a = add(100, 100);
        Square *b = add(200, 100);
        Square *low = add(300, 100);
        low->setZValue(CanvasZ::Outline);
        SelectedItems *s = m_view->selection();
        QSignalSpy changed(m_view.get(), &CanvasView::selectionChanged);
        // Null items are ignored and emit no signal.
        s->addItem(nullptr);
        s->removeItem(nullptr);
        QCOMPARE(changed.count(), 0);
        m_view->selectAllItems();
        // The whole batch gives one signal. low is skipped because its z is below that of ordinary
        // items.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(selectedSet(),
                 (QSet<CanvasItem *>{a, b}));
        s->clearAllBut(b);
        QCOMPARE(selected(), CanvasItemList{b});
        // A list given explicitly is not filtered by z, so low can be selected this way.
        s->setList(CanvasItemList{a, low});
        QCOMPARE(selectedSet(),
                 (QSet<CanvasItem *>{a, low}));
        m_view->unselectItem(a);
        QCOMPARE(selected(), CanvasItemList{low});
        m_view->clearSelection();
        QVERIFY(s->isEmpty());
        // One signal for each of the five calls from selectAllItems() to clearSelection(), however
        // many items each one changed.
        QCOMPARE(changed.count(), 5);
        // Emits the signal again although the selection is the same as before.
        m_view->handleSelectionChanged();
        QCOMPARE(changed.count(), 6);
    }

    void moveSelectionByMovesSelectedOnly()
    {
        Square *a = add(100, 100);
        Square *b = add(200, 100);
        m_view->selection()->addItem(a);
        m_view->moveSelectionBy(-30.5, 12);
        // 100 - 30.5 is 69.5: the move keeps fractions and does not snap, although snapping is on.
        QCOMPARE(pos(a), QPointF(69.5, 112));
        QCOMPARE(pos(b), QPointF(200, 100));
    }

    void rotation_data()
    {
        QTest::addColumn<QList<QPoint>>("before");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QList<QPoint>>("after");
        // The positions, not the middles of the squares, turn about their common centre. For (10,
        // 10) and (30, 10) that is (20, 10); the offset (-10, 0) becomes (0, -10), which gives
        // (20, 0). As y grows downward, positive angles turn clockwise on screen.
        QTest::newRow("two squares clockwise")
            << QList<QPoint>{{10, 10}, {30, 10}} << 90.0 << true
            << QList<QPoint>{{20, 0}, {20, 20}};
        QTest::newRow("map templates clockwise")
            << QList<QPoint>{{100, 100}, {300, 100}} << 90.0 << true
            << QList<QPoint>{{200, 0}, {200, 200}};
        QTest::newRow("anticlockwise")
            << QList<QPoint>{{100, 100}, {300, 100}} << -90.0 << true
            << QList<QPoint>{{200, 200}, {200, 0}};
        // The centre comes from the items, wherever they lie.
        QTest::newRow("negative positions")
            << QList<QPoint>{{-100, -40}, {-60, -40}} << 90.0 << false
            << QList<QPoint>{{-80, -60}, {-80, -20}};
        QTest::newRow("far positions")
            << QList<QPoint>{{600000, 10}, {600040, 10}} << 180.0 << false
            << QList<QPoint>{{600040, 10}, {600000, 10}};
        // sin(-pi) is -1.2e-16: the result must still be 0, not -1.
        QTest::newRow("round near zero")
            << QList<QPoint>{{0, 10}, {0, -10}} << -90.0 << false
            << QList<QPoint>{{10, 0}, {-10, 0}};
        // A lone item is its own centre, so its position stays while the item itself is still
        // turned.
        QTest::newRow("single item stays")
            << QList<QPoint>{{40, 70}} << 90.0 << true << QList<QPoint>{{40, 70}};
    }
    void rotation()
    {
        QFETCH(QList<QPoint>, before);
        QFETCH(double, degrees);
        QFETCH(bool, snap);
        QFETCH(QList<QPoint>, after);
        QList<Square *> items;
        for (const QPoint &p : before) {
            items.append(add(0, 0));
            items.last()->move(p.x(), p.y());
            m_view->selection()->addItem(items.last());
        }
        m_view->setSnapToGrid(snap);
        double cx = 0, cy = 0;
        // cx and cy are filled in here and handed back to rotateSelection(), which turns the
        // positions about that point.
        QVERIFY(m_view->getSelectionCenter(cx, cy));
        m_view->rotateSelection(cx, cy, degrees);
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(items[i]->pos().toPoint(), after[i]);
        // Each selected item is turned once and by the full angle, apart from having its position
        // changed.
        QCOMPARE(m_view->turns.size(), items.size());
        for (const auto &turn : m_view->turns)
            QCOMPARE(turn.second, degrees);
    }

    void emptySelectionHasNoCentre()
    {
        // Starting from 1 shows that the call sets both values to 0 when it fails, rather than
        // leaving them untouched.
        double cx = 1, cy = 1;
        QVERIFY(!m_view->getSelectionCenter(cx, cy));
        QCOMPARE(cx, 0.0);
        QCOMPARE(cy, 0.0);
        m_view->rotateSelection(0, 0, 90);
        QVERIFY(m_view->turns.isEmpty());
    }

    void subclassSelectionReplacesTheBaseOne()
    {
        Square *a = add(100, 100);
        Square *b = add(200, 100);
        // Declared before the view, which keeps a pointer to it, and therefore destroyed after it.
        CanvasItemList listed{b};
        ListedView view(m_canvas.get(), &listed);
        QVERIFY(dynamic_cast<ListedSelection *>(view.selection()));
        // The selection made by the base constructor must be gone once it is replaced, or two
        // would be found here.
        QCOMPARE(view.findChildren<SelectedItems *>().size(), 1);
        QCOMPARE(view.selection()->objectName(), QStringLiteral("selected items"));
        QSignalSpy changed(&view, &CanvasView::selectionChanged);
        view.selectAllItems();
        // Signals of the replacement must still come out through the view, just as those of the
        // first selection did.
        QCOMPARE(changed.count(), 1);
        // a is on the canvas but not in the list, so selecting everything passes it by.
        QVERIFY(!a->selected());
        QVERIFY(b->selected());
        QCOMPARE(view.selectedItems(), CanvasItemList{b});
    }

    void dragNearTheEdgeScrolls()
    {
        Square *a = add(100, 100);
        QCOMPARE(m_view->horizontalScrollBar()->value(), 0);
        press(105, 105);
        const int edge = m_view->viewport()->width() - 5;
        drag(edge, 105);
        QVERIFY(m_view->horizontalScrollBar()->value() > 0);
        // The pointer moved by edge - 105 from the press, and 100 + edge - 105 is edge - 5. The
        // scrolling itself must add nothing to that.
        QCOMPARE(pos(a), QPointF(edge - 5, 100));
        // at() now maps with the new scroll position, so the release falls on the same canvas
        // point as the drag.
        release(edge, 105);
    }

    void mapGlobalPointGivesCanvasCoordinates()
    {
        m_view->zoomIn();
        const QPoint global = vp()->mapToGlobal(QPoint(40, 60));
        // At zoom 2 the viewport point (40, 60) is canvas point (20, 30).
        QCOMPARE(m_view->mapGlobalPoint(global), QPoint(20, 30));
    }
};

QTEST_MAIN(TestCanvasView)
#include "tst_canvasview.moc"

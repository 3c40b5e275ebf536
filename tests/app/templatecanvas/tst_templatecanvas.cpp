// The two template editor canvases: node squares of a fixture template and
// fixture slots of a supply template, driven by scripted mouse gestures.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include "Canvas.h"
#include "CanvasBoundingBox.h"
#include "CanvasFixtureString.h"
#include "ContainerManager.h"
#include "Coordinates.h"
#include "DialogSeam.h"
#include "FixtureCanvasItem.h"
#include "FixtureCanvasView.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "TemplateCanvasItem.h"
#include "TemplateCanvasView.h"
#include "TemplateContainer.h"
#include "TemplateOutputItem.h"
#include "FixtureRef.h"
#include "TemplateItem.h"

namespace {

// Answers the scale dialog as scripted.
class ScriptedSeam : public DialogSeam
{
public:
    bool accept = true;
    double h = 2.0;
    double v = 2.0;
    int scaleAsked = 0;

    // The factors go out unchecked, so the zero, negative and NaN rows of scaleNodes reach the
    // view and show that it refuses them itself.
    bool getScale(QWidget *, double &horizontal, double &vertical) override
    {
        ++scaleAsked;
        if (!accept)
            return false;
        horizontal = h;
        vertical = v;
        return true;
    }
    TemplateItem *getTemplate(QWidget *, TemplateContainer *) override { return nullptr; }
    RegionItem *getRegion(QWidget *, RegionContainer *) override { return nullptr; }
    void warning(QWidget *, const QString &, const QString &) override {}
    void critical(QWidget *, const QString &, const QString &) override {}
    Answer question(QWidget *, const QString &, const QString &, Buttons) override
    {
        return Answer::No;
    }
};

// The part of the document both editors need: fixtures and templates under one manager, with no
// region container. First, last, ordinary and selected nodes get four different colours, so that a
// single pixel tells which role was drawn.
struct Library
{
    ContainerManager manager;
    FixtureContainer *fixtures;
    TemplateContainer *templates;
    Library()
    {
        templates = new TemplateContainer(&manager, &manager);
        fixtures = new FixtureContainer(&manager, &manager);
        manager.setTemplateContainer(templates);
        manager.setFixtureContainer(fixtures);
        fixtures->setFirstColor(Qt::magenta);
        fixtures->setLastColor(Qt::blue);
        fixtures->setNodeColor(Qt::green);
        fixtures->setSelectionColor(Qt::red);
        templates->setNodeColor(Qt::green);
        templates->setSelectionColor(Qt::red);
    }
};

// Makes a fixture with one node per point and shows its squares. A point is the top-left corner of
// a 10 by 10 square: a node at (10, 10) is hit by a click at (15, 15).
FixtureItem *makeFixture(FixtureContainer *c, const QList<QPointF> &nodes)
{
    auto *f = c->createNewFixture();
    // The count comes first, so that every index exists when its location is set.
    f->setNodeCount(int(nodes.size()));
    for (int i = 0; i < nodes.size(); ++i)
        f->setNodeLocation(i, nodes[i].x(), nodes[i].y());
    f->showCanvasItems(true);
    return f;
}

// Reads the position from the fixture and not from its square, so a check on it shows that a
// gesture reached the data.
QPointF nodeAt(const FixtureItem *f, int i)
{
    double x = 0, y = 0;
    f->getNodeLocation(i, x, y);
    return QPointF(x, y);
}

// The cast is unchecked: i must be a node of f that has its square on the fixture canvas.
FixtureCanvasItem *square(const FixtureItem *f, int i)
{
    return static_cast<FixtureCanvasItem *>(f->nodeSquare(i));
}

// Mouse events in canvas coordinates, as a user gives them.
class Mouse
{
public:
    explicit Mouse(QGraphicsView *view) : m_view(view) {}
    void press(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    }
    // With held false the move carries no button at all, as when the pointer merely passes over
    // the canvas. That is what a sticky selection follows.
    void move(QPointF p, bool held = true)
    {
        send(QEvent::MouseMove, p, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton,
             Qt::NoModifier);
    }
    void release(QPointF p)
    {
        // Qt reports the button state after the event, so the released button is named as the
        // cause but is no longer among those held.
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    }
    void click(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(p, mods);
        release(p);
    }

private:
    // Turns a canvas point into a viewport position and sends the event to the viewport, where a
    // QGraphicsView receives its mouse input. sendEvent returns after the event is handled, so the
    // tests can check results on the next line without an event loop.
    void send(QEvent::Type type, QPointF scenePos, Qt::MouseButton button,
              Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
    {
        const QPointF local = m_view->mapFromScene(scenePos);
        QMouseEvent e(type, local, m_view->viewport()->mapToGlobal(local), button, buttons, mods);
        QApplication::sendEvent(m_view->viewport(), &e);
    }
    QGraphicsView *m_view;
};

// Draws an area of the canvas into an image of the same size, so one canvas unit is one pixel and
// the area's corner becomes pixel (0, 0). Antialiasing is off because the tests compare exact
// colours at edges.
QImage render(Canvas *canvas, const QRect &area)
{
    QImage img(area.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    canvas->render(&p, QRectF(0, 0, area.width(), area.height()), QRectF(area));
    // The painter must let go of the image before the image is returned.
    p.end();
    return img;
}

} // namespace

class TestTemplateCanvas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void clickAndModifiers();
    void dragMovesNodeAndSnaps();
    void rubberBandSelectsNodes();
    void stickySelectionFollowsPointer();
    void rotateNodes();
    void mirrorNodes_data();
    void mirrorNodes();
    void scaleNodes_data();
    void scaleNodes();
    void contextMenuFollowsSelection();
    void supplyDrop_data();
    void supplyDrop();
    void boundingBoxAndString();
    void fixtureCanvasPixels();

    void turnedSizes_data();
    void turnedSizes();
    void slotToolTips();
    void slotRotationSteps();
    void dragSlotMarksTemplateChanged();
    void rotateSlotsAsOnePiece();
    void templateCanvasPixels();
    void sampledColours();
    void drawingLeavesThePainterAsItFound();
    void canvasDiesBeforeView();

private:
    // Both are made anew for every test function and data row, so selections, colours and dialog
    // counts do not carry over.
    std::unique_ptr<Library> m_lib;
    std::unique_ptr<ScriptedSeam> m_seam;
};

void TestTemplateCanvas::init()
{
    m_lib = std::make_unique<Library>();
    m_seam = std::make_unique<ScriptedSeam>();
    DialogSeam::install(m_seam.get());
}

void TestTemplateCanvas::cleanup()
{
    // The seam is uninstalled before it is destroyed, or the installed pointer would dangle. The
    // library may already be gone, as after canvasDiesBeforeView; resetting an empty pointer does
    // nothing.
    DialogSeam::install(nullptr);
    m_lib.reset();
    m_seam.reset();
}

// The view is destroyed before the library in every test (declared after).
#define FIXTURE_VIEW(view)                                                         \
    FixtureCanvasView view(m_lib->fixtures->fixtureCanvas());                     \
    view.resize(600, 600);                                                         \
    view.show();                                                                   \
    Mouse mouse(&view)

void TestTemplateCanvas::clickAndModifiers()
{
    FixtureItem *f = makeFixture(m_lib->fixtures, {{10, 10}, {40, 10}, {70, 10}});
    FIXTURE_VIEW(view);
    QSignalSpy changed(&view, &CanvasView::selectionChanged);

    mouse.click({15, 15});
    QVERIFY(square(f, 0)->selected());
    // Selection raises a square from z 3 to z 5, above its neighbours.
    QCOMPARE(square(f, 0)->zValue(), 5.0);
    QCOMPARE(square(f, 1)->zValue(), 3.0);
    QVERIFY(changed.count() > 0);

    // Control: nothing at all, and the drag that follows moves nothing.
    changed.clear();
    mouse.press({45, 15}, Qt::ControlModifier);
    mouse.move({85, 45});
    mouse.release({85, 45});
    QCOMPARE(changed.count(), 0);
    QVERIFY(!square(f, 1)->selected());
    // Node 0 is still selected at this point, so a drag that got through would have moved it
    // although the press was on node 1. That is why both positions are checked.
    QCOMPARE(nodeAt(f, 0), QPointF(10, 10));
    QCOMPARE(nodeAt(f, 1), QPointF(40, 10));

    // Shift adds and removes.
    mouse.click({45, 15}, Qt::ShiftModifier);
    QVERIFY(square(f, 0)->selected() && square(f, 1)->selected());
    mouse.click({15, 15}, Qt::ShiftModifier);
    QVERIFY(!square(f, 0)->selected() && square(f, 1)->selected());

    // A plain click elsewhere on the canvas clears.
    mouse.click({300, 300});
    QVERIFY(view.selectedItems().isEmpty());
    // Tool tips count from 1: node 0 shows "1".
    QCOMPARE(square(f, 0)->toolTip(), QStringLiteral("1"));
}

void TestTemplateCanvas::dragMovesNodeAndSnaps()
{
    FixtureItem *f = makeFixture(m_lib->fixtures, {{10, 10}, {10, 20}, {10, 30}});
    FIXTURE_VIEW(view);
    QSignalSpy nodes(f, &FixtureItem::nodeLocationChanged);
    QSignalSpy dirty(&view, &CanvasView::dirty);
    QSignalSpy done(&view, &CanvasView::contentsDoneMoving);

    mouse.press({15, 25});
    mouse.move({27, 31});
    // The drag went by (12, 6), so the node is at (10 + 12, 20 + 6). It is not on the grid yet:
    // snapping waits for the release.
    QCOMPARE(nodeAt(f, 1), QPointF(22, 26));
    QVERIFY(nodes.count() > 0);
    // The view reports itself dirty on the first movement already, before the button is released.
    QCOMPARE(dirty.count(), 1);
    mouse.move({30, 38});
    mouse.release({30, 38});
    // (25, 33) snaps to (30, 30).
    QCOMPARE(nodeAt(f, 1), QPointF(30, 30));
    QCOMPARE(done.count(), 1);
    // Node 0 was not selected and must not be carried along.
    QCOMPARE(nodeAt(f, 0), QPointF(10, 10));

    QRect r;
    f->getBoundingRect(r, 10);
    // Nodes now at (10, 10), (30, 30) and (10, 30), each 10 wide, reach to 30 + 10 = 40. QRect
    // built from two corners includes both, so the width is 31.
    QCOMPARE(r, QRect(QPoint(10, 10), QPoint(40, 40)));

    // Snapping off: positions stay as dragged; spacing 1 leaves them too.
    view.setSnapToGrid(false);
    mouse.press({35, 35});
    mouse.move({38, 36});
    mouse.release({38, 36});
    QCOMPARE(nodeAt(f, 1), QPointF(33, 31));
    view.setSnapToGrid(true);
    view.setGridSpacing(1);
    // A press and release without a move still runs the snapping of the release. With spacing 1,
    // whole coordinates such as (33, 31) are already on the grid.
    mouse.press({35, 35});
    mouse.release({35, 35});
    QCOMPARE(nodeAt(f, 1), QPointF(33, 31));
}

void TestTemplateCanvas::rubberBandSelectsNodes()
{
    FixtureItem *f = makeFixture(m_lib->fixtures, {{10, 10}, {40, 10}, {70, 10}});
    FIXTURE_VIEW(view);
    QSignalSpy changed(&view, &CanvasView::selectionChanged);
    // (0, 0) lies on no square, so the press starts a band instead of a drag.
    mouse.press({0, 0});
    QVERIFY(view.rubberBanding());
    mouse.move({55, 25});
    // The band now spans x 0 to 55: it covers the squares from 10 and from 40, while the one from
    // 70 is out of reach.
    QVERIFY(square(f, 0)->selected() && square(f, 1)->selected());
    QVERIFY(!square(f, 2)->selected());
    QVERIFY(changed.count() > 0);
    changed.clear();
    mouse.move({5, 5});
    // The selection follows the band while it is being dragged: shrinking it drops the squares it
    // no longer touches.
    QVERIFY(!square(f, 0)->selected() && !square(f, 1)->selected());
    QVERIFY(changed.count() > 0);
    mouse.move({45, 45});
    mouse.release({45, 45});
    QVERIFY(!view.rubberBanding());
    // The band ends at x 45, in the middle of node 1's square (40 to 50). Touching a square is
    // enough to select it.
    QCOMPARE(view.selectedItems().size(), 2);
    // Only the squares (z 3 and up) take part: the box and lines do not.
    CanvasBoundingBox box(m_lib->fixtures->fixtureCanvas());
    box.setFixture(f);
    box.show();
    view.selectAllItems();
    // Three nodes, although the box is visible on the same canvas: it lies at z 2.
    QCOMPARE(view.selectedItems().size(), 3);
    QVERIFY(!box.selected());
}

void TestTemplateCanvas::stickySelectionFollowsPointer()
{
    FixtureItem *f = makeFixture(m_lib->fixtures, {{10, 10}, {40, 10}});
    FIXTURE_VIEW(view);
    mouse.click({15, 15});
    view.setStickySelection(true);
    // Gives the starting point from which the next move is measured: (112, 107) less (100, 100)
    // shifts node 0 by (12, 7), from (10, 10) to (22, 17), with no button held.
    view.setLastMousePosition(QPoint(100, 100));
    mouse.move({112, 107}, false);
    QCOMPARE(nodeAt(f, 0), QPointF(22, 17));
    QSignalSpy done(&view, &CanvasView::contentsDoneMoving);
    QSignalSpy changed(&view, &CanvasView::selectionChanged);
    mouse.press({300, 300});
    // The press drops the selection where it is and snaps it: 22 goes to 20 and 17 goes to 20.
    QCOMPARE(nodeAt(f, 0), QPointF(20, 20));
    QCOMPARE(done.count(), 1);
    mouse.release({300, 300});
    // A press on empty canvas would otherwise clear the selection. The one that ends sticky mode
    // must not, nor may its release.
    QCOMPARE(changed.count(), 0);
    QVERIFY(square(f, 0)->selected());
    QVERIFY(!view.stickySelection());
}

void TestTemplateCanvas::rotateNodes()
{
    FixtureItem *f = makeFixture(m_lib->fixtures, {{10, 10}, {30, 10}});
    FIXTURE_VIEW(view);
    view.selectAllItems();
    QSignalSpy dirty(&view, &CanvasView::dirty);
    view.handleRotateSelectionCW();
    // The turn is about the middle of the node positions, (20, 10). With y pointing down,
    // clockwise takes an offset (dx, dy) to (-dy, dx): node 0 at (-10, 0) goes to (0, -10), which
    // is (20, 0).
    QCOMPARE(nodeAt(f, 0), QPointF(20, 0));
    QCOMPARE(nodeAt(f, 1), QPointF(20, 20));
    QCOMPARE(dirty.count(), 1);
    view.handleRotateSelectionCCW();
    QCOMPARE(nodeAt(f, 0), QPointF(10, 10));
    QCOMPARE(nodeAt(f, 1), QPointF(30, 10));
    view.clearSelection();
    view.handleRotateSelectionCW(); // nothing selected: nothing
    // Still 2, one from each real rotation; the call without a selection adds none.
    QCOMPARE(dirty.count(), 2);
}

void TestTemplateCanvas::mirrorNodes_data()
{
    QTest::addColumn<QList<QPointF>>("nodes");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QList<QPointF>>("mirrored");
    // Mirroring replaces x by smallest + largest - x. Here that is 60 - x, so 10, 20 and 50 become
    // 50, 40 and 10.
    QTest::newRow("row") << QList<QPointF>{{10, 10}, {20, 10}, {50, 10}} << true
                         << QList<QPointF>{{50, 10}, {40, 10}, {10, 10}};
    // The same for y with 10 + 80 = 90: 10, 30 and 80 become 80, 60 and 10, while each x stays.
    QTest::newRow("column") << QList<QPointF>{{10, 10}, {10, 30}, {20, 80}} << false
                            << QList<QPointF>{{10, 80}, {10, 60}, {20, 10}};
    // One node is its own smallest and largest, so it stays where it is.
    QTest::newRow("single") << QList<QPointF>{{30, 40}} << true << QList<QPointF>{{30, 40}};
}

void TestTemplateCanvas::mirrorNodes()
{
    QFETCH(QList<QPointF>, nodes);
    QFETCH(bool, horizontal);
    QFETCH(QList<QPointF>, mirrored);
    FixtureItem *f = makeFixture(m_lib->fixtures, nodes);
    FIXTURE_VIEW(view);
    view.selectAllItems();
    auto mirror = [&] {
        if (horizontal)
            view.handleMirrorSelectionHoriz();
        else
            view.handleMirrorSelectionVert();
    };
    mirror();
    for (int i = 0; i < nodes.size(); ++i)
        QCOMPARE(nodeAt(f, i), mirrored[i]);
    // Mirroring is its own inverse: a second pass must give back the starting positions.
    mirror();
    for (int i = 0; i < nodes.size(); ++i)
        QCOMPARE(nodeAt(f, i), nodes[i]);
}

void TestTemplateCanvas::scaleNodes_data()
{
    QTest::addColumn<QList<QPointF>>("nodes");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("v");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<QList<QPointF>>("scaled");

    const QList<QPointF> three{{10, 10}, {20, 10}, {10, 30}};
    // Offsets from the top-left node are multiplied: x 20 is 10 away and goes to 10 + 2 * 10 = 30;
    // y 30 is 20 away and goes to 10 + 1.5 * 20 = 40.
    QTest::newRow("2 by 1.5") << three << true << 2.0 << 1.5 << false
                              << QList<QPointF>{{10, 10}, {30, 10}, {10, 40}};
    // 30 * 1.55 = 46.5 is cut to 46, which gives x 56; with the grid on, that snaps to 60. The
    // next row is the same without the grid.
    QTest::newRow("1.55 truncated, snapped") << QList<QPointF>{{10, 10}, {40, 10}} << true << 1.55
                                             << 1.0 << true
                                             << QList<QPointF>{{10, 10}, {60, 10}};
    QTest::newRow("1.55 truncated") << QList<QPointF>{{10, 10}, {40, 10}} << true << 1.55 << 1.0
                                    << false << QList<QPointF>{{10, 10}, {56, 10}};
    QTest::newRow("cancelled") << three << false << 2.0 << 2.0 << false << three;
    // From here on the dialog is accepted but a factor is unusable. One bad factor is enough to
    // leave both axes alone: the nodes are expected as they were.
    QTest::newRow("zero") << three << true << 0.0 << 2.0 << false << three;
    QTest::newRow("negative") << three << true << 2.0 << -1.0 << false << three;
    QTest::newRow("not a number") << three << true << qQNaN() << 2.0 << false << three;
}

void TestTemplateCanvas::scaleNodes()
{
    QFETCH(QList<QPointF>, nodes);
    QFETCH(bool, accept);
    QFETCH(double, h);
    QFETCH(double, v);
    QFETCH(bool, snap);
    QFETCH(QList<QPointF>, scaled);
    FixtureItem *f = makeFixture(m_lib->fixtures, nodes);
    FIXTURE_VIEW(view);
    view.setSnapToGrid(snap);
    m_seam->accept = accept;
    m_seam->h = h;
    m_seam->v = v;

    view.handleScaleSelection(); // nothing selected: no dialog
    QCOMPARE(m_seam->scaleAsked, 0);
    view.selectAllItems();
    QSignalSpy dirty(&view, &CanvasView::dirty);
    view.handleScaleSelection();
    // The dialog appears once even in the rows that change nothing, as the factors are known only
    // after it has answered.
    QCOMPARE(m_seam->scaleAsked, 1);
    for (int i = 0; i < nodes.size(); ++i)
        QCOMPARE(nodeAt(f, i), scaled[i]);
    // A cancelled or refused scaling must not mark the document as changed.
    QCOMPARE(dirty.count(), scaled == nodes ? 0 : 1);
}

void TestTemplateCanvas::contextMenuFollowsSelection()
{
    makeFixture(m_lib->fixtures, {{10, 10}, {40, 10}});
    FIXTURE_VIEW(view);
    // Collects the commands afresh at each call and skips separators, so the indexes below count
    // real entries only.
    auto entries = [&view] {
        QList<QAction *> list;
        for (QAction *a : view.contextMenu()->actions())
            if (!a->isSeparator())
                list.append(a);
        return list;
    };
    QCOMPARE(entries().size(), 5);
    QCOMPARE(entries().at(0)->text(), QStringLiteral("Rotate Selection CW"));
    QCOMPARE(entries().at(4)->text(), QStringLiteral("Scale Selection"));
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(300, 300), view.mapToGlobal(QPoint(300, 300)));
    QApplication::sendEvent(view.viewport(), &e);
    QVERIFY(e.isAccepted());
    // Nothing is selected, so every command is disabled by the time the menu has opened.
    for (QAction *a : entries())
        QVERIFY(!a->isEnabled());
    // The menu opens with its separator line, which Qt would fold away.
    QVERIFY(view.contextMenu()->isVisible());
    QVERIFY(view.contextMenu()->actions().first()->isSeparator());
    QVERIFY(view.contextMenu()->actionGeometry(view.contextMenu()->actions().first()).height() > 0);
    // Closed again before going on, so that the open popup does not stand in the way of later
    // events.
    view.contextMenu()->hide();
    view.selectAllItems();
    // Called directly here: it brings the entries in line with the new selection without opening
    // the menu.
    view.updateContextMenu();
    for (QAction *a : entries())
        QVERIFY(a->isEnabled());
    // The entries run the commands: rotate, then mirror horizontally.
    FixtureItem *f = m_lib->fixtures->fixtures().first();
    // About (25, 10) to (25, -5) and (25, 25), snapped to (30, 0), (30, 30).
    entries().at(0)->trigger();
    QCOMPARE(nodeAt(f, 0), QPointF(30, 0));
    QCOMPARE(nodeAt(f, 1), QPointF(30, 30));
    // Both nodes are at x 30, so 30 + 30 - 30 leaves them there.
    entries().at(2)->trigger(); // mirror horizontally: one column, unchanged
    QCOMPARE(nodeAt(f, 0), QPointF(30, 0));
    entries().at(4)->trigger(); // scale by the seam's 2 by 2, from the top-left
    QCOMPARE(nodeAt(f, 0), QPointF(30, 0));
    // The top-left node (30, 0) is the fixed point; node 1 is 30 below it and moves to 60 below.
    QCOMPARE(nodeAt(f, 1), QPointF(30, 60));

    TemplateCanvasView tview(m_lib->templates->templateCanvas());
    tview.updateContextMenu();
    int n = 0;
    for (QAction *a : tview.contextMenu()->actions()) {
        if (a->isSeparator())
            continue;
        QVERIFY(!a->isEnabled());
        ++n;
    }
    // The supply template's menu has two commands, against five for the fixture template.
    QCOMPARE(n, 2);
    QContextMenuEvent te(QContextMenuEvent::Mouse, QPoint(300, 300), tview.mapToGlobal(QPoint(300, 300)));
    QApplication::sendEvent(tview.viewport(), &te);
    QVERIFY(tview.contextMenu()->isVisible());
    QVERIFY(tview.contextMenu()->actionGeometry(tview.contextMenu()->actions().first()).height() > 0);
    tview.contextMenu()->hide();
}

void TestTemplateCanvas::supplyDrop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<quint32>("serial");
    // The dragged text is read as a hexadecimal serial number. Either case, surrounding blanks and
    // one leading plus are accepted.
    QTest::newRow("lower case") << "1a2b" << true << 0x1A2Bu;
    QTest::newRow("upper case, blanks, plus") << " +1A2B\n" << true << 0x1A2Bu;
    QTest::newRow("largest") << "ffffffff" << true << 0xFFFFFFFFu;
    QTest::newRow("0x prefix") << "0x1a2b" << false << 0u;
    QTest::newRow("words") << "plain words" << false << 0u;
    // One more than the largest 32-bit value, so it is refused rather than wrapped to 0.
    QTest::newRow("too large") << "100000000" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
    // Must not turn into 0xFFFFFFFF by unsigned wrap-around.
    QTest::newRow("minus") << "-1" << false << 0u;
    // Eleven digits, yet accepted: the limit is on the value, not on the length of the text.
    QTest::newRow("leading zeros") << "00000001a2b" << true << 0x1A2Bu;
    QTest::newRow("plus alone") << "+" << false << 0u;
    QTest::newRow("two plus") << "++1a" << false << 0u;
    // This still fits into 64 bits, so it catches a parser that reads a wider number and drops the
    // upper half.
    QTest::newRow("far too large") << "0123456789abcdef" << false << 0u;
}

void TestTemplateCanvas::supplyDrop()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(quint32, serial);
    FixtureCanvasView fview(m_lib->fixtures->fixtureCanvas());
    TemplateCanvasView tview(m_lib->templates->templateCanvas());
    fview.resize(300, 300);
    tview.resize(300, 300);
    fview.show();
    tview.show();
    QSignalSpy fdrop(&fview, &FixtureCanvasView::supplyDrop);
    QSignalSpy tdrop(&tview, &TemplateCanvasView::supplyDrop);
    QMimeData data;
    data.setText(text);
    // Both views must treat the same drag alike, so one loop runs enter, move and drop on each
    // viewport.
    for (QGraphicsView *v : {static_cast<QGraphicsView *>(&fview), static_cast<QGraphicsView *>(&tview)}) {
        QDragEnterEvent enter(QPoint(120, 80), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QDragMoveEvent move(QPoint(120, 80), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &move);
        QCOMPARE(move.isAccepted(), accepted);
        // The drop is sent even when enter and move were refused. Qt would not deliver it in a
        // real drag, but it shows that the view checks the text again before it emits.
        QDropEvent drop(QPointF(120, 80), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &drop);
    }
    QCOMPARE(fdrop.count(), accepted ? 1 : 0);
    QCOMPARE(tdrop.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(fdrop.at(0).at(0).toULongLong(), qulonglong(serial));
        QCOMPARE(tdrop.at(0).at(0).toULongLong(), qulonglong(serial));
    }
}

void TestTemplateCanvas::boundingBoxAndString()
{
    QList<QPointF> row;
    for (int i = 1; i <= 10; ++i)
        row.append(QPointF(10 * i, 10));
    FixtureItem *f = makeFixture(m_lib->fixtures, row);
    Canvas *canvas = m_lib->fixtures->fixtureCanvas();
    CanvasBoundingBox box(canvas);
    QCOMPARE(box.zValue(), 2.0);
    box.setFixture(f);
    QCOMPARE(box.pos(), QPointF(10, 10));
    // Ten squares of 10 in a row make 100 by 10; the frame adds one pixel each way, so its edges
    // fall on x 10 and 110 and on y 10 and 20.
    QCOMPARE(box.size(), QSize(101, 11));
    box.show();
    // The squares are hidden because the last one is filled with blue too and could pass for the
    // frame.
    f->showCanvasItems(false);
    const QImage img = render(canvas, QRect(0, 0, 130, 40));
    QCOMPARE(QColor(img.pixel(110, 15)), QColor(Qt::blue));
    QCOMPARE(QColor(img.pixel(111, 15)), QColor(Qt::white));
    QCOMPARE(QColor(img.pixel(60, 20)), QColor(Qt::blue));
    QCOMPARE(QColor(img.pixel(60, 21)), QColor(Qt::white));
    QCOMPARE(QColor(img.pixel(10, 15)), QColor(Qt::blue));
    box.setFixture(nullptr);
    // Without a fixture the box is hidden and also parked off the visible area.
    QCOMPARE(box.pos(), QPointF(-100, -100));
    QVERIFY(!box.isVisible());

    CanvasFixtureString chain(nullptr, canvas);
    QCOMPARE(chain.objectName(), QStringLiteral("canvas fixture string"));
    chain.setVisible(true);
    chain.setFixture(f);
    // One line joins each pair of neighbouring nodes, so ten nodes need nine lines.
    QCOMPARE(chain.lineCount(), 9);
    // Lines run between the centres of the squares: node 0 at (10, 10) gives (15, 15).
    QCOMPARE(chain.line(0)->startPoint(), QPoint(15, 15));
    QCOMPARE(chain.line(0)->endPoint(), QPoint(25, 15));
    QVERIFY(chain.line(8)->isVisible());
    // Below the squares at z 3, so the line ends are covered by them.
    QCOMPARE(chain.line(8)->zValue(), 2.0);

    FixtureItem *g = m_lib->fixtures->createNewFixture();
    chain.setFixture(g);
    // A new fixture starts with 50 nodes, hence 49 lines.
    QCOMPARE(chain.lineCount(), 49);
    g->setNodeCount(3);
    // The chain is brought up to the new node count by an explicit call, which must also remove
    // lines that are no longer needed.
    chain.updateString();
    QCOMPARE(chain.lineCount(), 2);
    g->setNodeCount(1);
    chain.updateString();
    // A single node has no neighbour: no lines, and not -1.
    QCOMPARE(chain.lineCount(), 0);
    chain.setFixture(nullptr);
    QVERIFY(!chain.isVisible());
}

void TestTemplateCanvas::fixtureCanvasPixels()
{
    // Three squares in a row: fill colours by node role, black outlines
    // covering exactly 10 by 10 pixels; a selected square in the selection
    // colour.
    FixtureItem *f = makeFixture(m_lib->fixtures, {{10, 10}, {20, 10}, {30, 10}});
    // The middle node is selected, so all three squares show different fills.
    square(f, 1)->setSelected(true);
    const QImage img = render(m_lib->fixtures->fixtureCanvas(), QRect(0, 0, 60, 40));
    auto at = [&img](int x, int y) { return QColor(img.pixel(x, y)); };
    QCOMPARE(at(15, 15), QColor(Qt::magenta));
    QCOMPARE(at(25, 15), QColor(Qt::red));
    QCOMPARE(at(35, 15), QColor(Qt::blue));
    QCOMPARE(at(10, 10), QColor(Qt::black));
    // A square at (10, 10) covers pixels 10 to 19. Pixel 20 already belongs to the next square in
    // the row, or is white below it.
    QCOMPARE(at(19, 19), QColor(Qt::black));
    QCOMPARE(at(39, 19), QColor(Qt::black));
    QCOMPARE(at(40, 15), QColor(Qt::white));
    QCOMPARE(at(15, 20), QColor(Qt::white));
    QCOMPARE(at(9, 15), QColor(Qt::white));

    // A colour change repaints in the new colour.
    m_lib->fixtures->setNodeColor(Qt::yellow);
    square(f, 1)->setSelected(false);
    QCOMPARE(QColor(render(m_lib->fixtures->fixtureCanvas(), QRect(0, 0, 60, 40)).pixel(25, 15)),
             QColor(Qt::yellow));
}

// ---------------------------------------------------------------------------

namespace {
// Makes a template with one output whose slots all hold the same fixture f, one for each place.
// Every slot gets a canvas item of its own on the template canvas, which slotItem and the views
// rely on.
TemplateItem *makeTemplate(Library &lib, FixtureItem *f, const QList<QPointF> &places,
                           unsigned int output = 1)
{
    TemplateItem *t = lib.templates->createNewTemplate();
    t->insertOutput(output, 0);
    for (int i = 0; i < places.size(); ++i) {
        // The slot is inserted empty first, since setFixture fills an existing one.
        t->insertFixture(output, i, nullptr, nullptr);
        t->setFixture(output, i, f, new TemplateCanvasItem(lib.templates->templateCanvas()));
        // Mind the argument order: here the position comes before output and index, while
        // setFixture takes output and index first.
        t->setFixtureLocation(places[i].x(), places[i].y(), output, i);
    }
    t->showCanvasItems(true);
    return t;
}

// The unchecked cast holds for templates from makeTemplate, which puts a TemplateCanvasItem into
// each slot.
TemplateCanvasItem *slotItem(TemplateItem *t, unsigned int output, int i)
{
    return static_cast<TemplateCanvasItem *>(t->templateCanvasItem(output, i));
}
}

void TestTemplateCanvas::turnedSizes_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QRect>("turned");
    QTest::addColumn<QSize>("size");
    // w' = 100, h' = 50.
    QTest::newRow("0") << 0.0 << QRect(QPoint(0, 0), QPoint(100, 50)) << QSize(102, 52);
    // A quarter turn clockwise takes (x, y) to (-y, x), so the 100 by 50 rectangle reaches from x
    // -50 to 0 and from y 0 to 100. The size is 2 larger than each extent, and its sign tells on
    // which side of the origin the item lies: -(50 + 2) and 100 + 2.
    QTest::newRow("90") << 90.0 << QRect(QPoint(-50, 0), QPoint(0, 100)) << QSize(-52, 102);
    QTest::newRow("180") << 180.0 << QRect(QPoint(-100, -50), QPoint(0, 0)) << QSize(-102, -52);
    QTest::newRow("270") << 270.0 << QRect(QPoint(0, -100), QPoint(50, 0)) << QSize(52, -102);
}

void TestTemplateCanvas::turnedSizes()
{
    QFETCH(double, degrees);
    QFETCH(QRect, turned);
    QFETCH(QSize, size);
    QCOMPARE(Coordinates::turnedRect(100, 50, degrees), turned);
    QCOMPARE(TemplateCanvasItem::turnedSize(100, 50, degrees), size);
}

void TestTemplateCanvas::slotToolTips()
{
    FixtureItem *f = m_lib->fixtures->createNewFixture();
    f->setName(QStringLiteral("Strip 12"));
    TemplateItem *t = makeTemplate(*m_lib, f, {{20, 20}, {200, 20}}, 2);
    // Output 2 is the output's own number, while the fixture is counted from 1 by its index in the
    // output.
    QCOMPARE(slotItem(t, 2, 0)->toolTip(), QStringLiteral("Strip 12\nOutput 2, Fixture 1"));
    QCOMPARE(slotItem(t, 2, 1)->rtti(), 6632);
    QCOMPARE(slotItem(t, 2, 1)->type(), QGraphicsItem::UserType + 6632);
    // The name is cleared after the slots were filled, so the tool tip must follow the fixture. An
    // empty name leaves no blank first line.
    f->setName(QString());
    QCOMPARE(slotItem(t, 2, 1)->toolTip(), QStringLiteral("Output 2, Fixture 2"));
}

void TestTemplateCanvas::slotRotationSteps()
{
    FixtureItem *f = m_lib->fixtures->createNewFixture();
    f->setNodeCount(4); // a column 11 wide, 41 high
    TemplateItem *t = makeTemplate(*m_lib, f, {{100, 100}});
    TemplateCanvasView view(m_lib->templates->templateCanvas());
    TemplateCanvasItem *item = slotItem(t, 1, 0);
    QCOMPARE(item->size(), QSize(12, 42));
    view.selectAllItems();
    // Each turn swaps width and height and flips the sign of the new width: (12, 42) becomes (-42,
    // 12), then (-12, -42), then (42, -12), and the fourth turn closes the circle.
    const QList<QSize> sizes{{-42, 12}, {-12, -42}, {42, -12}, {12, 42}};
    QSignalSpy changed(t, &TemplateItem::templateChanged);
    for (int step = 0; step < 4; ++step) {
        // Cleared at every step, so that each single turn has to announce its own change.
        changed.clear();
        view.handleRotateSelectionCW();
        // The turn renews the template (and so the map) after the rotation.
        QVERIFY(changed.count() > 0);
        QRect r;
        QVERIFY(t->getBoundingRect(r, 10));
        // Both sides are the bare extent: the item's size is 2 more than it, and the rectangle's
        // width 1 more. At the first step that is 43 - 1... equal to 42 - 2 = 40 once the
        // inclusive edge is taken off.
        QCOMPARE(r.width() - 1, std::abs(sizes[step].width()) - 2);
        QCOMPARE(t->fixtureRotation(1, 0), double((step + 1) % 4 * 90));
        // A single slot turns about its own location, so that stays put while the sign of the size
        // changes.
        QCOMPARE(item->pos(), QPointF(100, 100));
        QCOMPARE(item->size(), sizes[step]);
    }
    t->setFixtureRotation(270, 1, 0);
    view.handleRotateSelectionCW();
    // The angle stays within 0 to 270: a turn from 270 gives 0 and not 360, and the turn back
    // gives 270 and not -90.
    QCOMPARE(t->fixtureRotation(1, 0), 0.0);
    view.handleRotateSelectionCCW();
    QCOMPARE(t->fixtureRotation(1, 0), 270.0);
}

void TestTemplateCanvas::dragSlotMarksTemplateChanged()
{
    FixtureItem *f = m_lib->fixtures->createNewFixture();
    f->setNodeCount(3);
    TemplateItem *t = makeTemplate(*m_lib, f, {{20, 20}, {100, 20}});
    TemplateCanvasView view(m_lib->templates->templateCanvas());
    view.resize(600, 600);
    view.show();
    Mouse mouse(&view);
    QSignalSpy changed(t, &TemplateItem::templateChanged);
    QSignalSpy repaint(m_lib->templates, &TemplateContainer::mapRepaintRequested);
    mouse.press({105, 25});
    QVERIFY(slotItem(t, 1, 1)->selected());
    QCOMPARE(slotItem(t, 1, 1)->zValue(), 5.0);
    // The press was at (105, 25), so the slot moves by (13, 11) from (100, 20) to (113, 31).
    mouse.move({118, 36});
    mouse.release({118, 36});
    double x, y;
    t->fixtureLocation(x, y, 1, 1);
    QCOMPARE(QPointF(x, y), QPointF(110, 30)); // (113, 31) snapped
    QVERIFY(changed.count() > 0);
    QVERIFY(repaint.count() > 0);
    QRect r;
    QVERIFY(t->getBoundingRect(r, 10));
    // The moved slot holds a column of three nodes, 10 wide and 30 high, so it ends at (110 + 10,
    // 30 + 30); the other slot still sets the top-left corner.
    QCOMPARE(r, QRect(QPoint(20, 20), QPoint(120, 60)));
}

void TestTemplateCanvas::rotateSlotsAsOnePiece()
{
    FixtureItem *f = m_lib->fixtures->createNewFixture();
    f->setNodeCount(2);
    TemplateItem *t = makeTemplate(*m_lib, f, {{20, 20}, {60, 20}});
    TemplateCanvasView view(m_lib->templates->templateCanvas());
    view.selectAllItems();
    QSignalSpy dirty(&view, &CanvasView::dirty);
    view.handleRotateSelectionCW();
    double x, y;
    t->fixtureLocation(x, y, 1, 0);
    // The slots circle the middle of their locations, (40, 20): the left one at offset (-20, 0)
    // goes to (0, -20), which is (40, 0). Each slot also turns by 90 degrees itself, so the group
    // keeps its shape.
    QCOMPARE(QPointF(x, y), QPointF(40, 0));
    t->fixtureLocation(x, y, 1, 1);
    QCOMPARE(QPointF(x, y), QPointF(40, 40));
    QCOMPARE(t->fixtureRotation(1, 0), 90.0);
    QCOMPARE(t->fixtureRotation(1, 1), 90.0);
    // Two slots moved and turned, but it counts as one change.
    QCOMPARE(dirty.count(), 1);
}

void TestTemplateCanvas::templateCanvasPixels()
{
    // A three-node row in a slot at (50, 50): node outlines in the first,
    // structure and last colours, the fixture's box in blue round them.
    FixtureItem *f = makeFixture(m_lib->fixtures, {{10, 10}, {20, 10}, {30, 10}});
    f->showCanvasItems(false);
    // The end colours are changed so that the last node can be told from the box, which is blue as
    // well.
    m_lib->fixtures->setFirstColor(Qt::cyan);
    m_lib->fixtures->setLastColor(Qt::darkYellow);
    TemplateItem *t = makeTemplate(*m_lib, f, {{50, 50}});
    // Three nodes measure 30 by 10, and the item is 2 larger each way. The node at (10, 10) in the
    // fixture is drawn from the slot's corner at (50, 50).
    QCOMPARE(slotItem(t, 1, 0)->size(), QSize(32, 12));
    const QImage img = render(m_lib->templates->templateCanvas(), QRect(0, 0, 120, 100));
    auto at = [&img](int x, int y) { return QColor(img.pixel(x, y)); };
    QCOMPARE(at(55, 60), QColor(Qt::cyan));       // node 0, bottom edge
    QCOMPARE(at(51, 55), QColor(Qt::blue));       // box left edge over node 0's
    QCOMPARE(at(60, 55), QColor(Qt::cyan));       // node 0, right edge
    QCOMPARE(at(65, 60), QColor(Qt::green));      // node 1, bottom edge
    QCOMPARE(at(75, 60), QColor(Qt::darkYellow)); // node 2, bottom edge
    QCOMPARE(at(65, 55), QColor(Qt::white));      // no fill inside
    QCOMPARE(at(65, 61), QColor(Qt::blue));       // box bottom edge
    QCOMPARE(at(81, 55), QColor(Qt::blue));       // box right edge
    QCOMPARE(at(82, 55), QColor(Qt::white));
    QCOMPARE(at(65, 62), QColor(Qt::white));

    // Selection recolours the box and the ordinary nodes, but not the end nodes.
    slotItem(t, 1, 0)->setSelected(true);
    const QImage sel = render(m_lib->templates->templateCanvas(), QRect(0, 0, 120, 100));
    QCOMPARE(QColor(sel.pixel(81, 55)), QColor(Qt::red));
    QCOMPARE(QColor(sel.pixel(55, 60)), QColor(Qt::cyan)); // first and last keep theirs
    QCOMPARE(QColor(sel.pixel(65, 60)), QColor(Qt::red));
}

namespace {
// Colours of a made-up video frame: red left of x 100, blue from there.
class StripesSampler : public ColourSampler
{
public:
    // Points left of or above the frame have no colour: the result is false and rgb stays
    // untouched.
    bool colorAtPoint(int x, int y, QRgb &rgb) const override
    {
        if (x < 0 || y < 0)
            return false;
        rgb = x < 100 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        return true;
    }
};
}

void TestTemplateCanvas::sampledColours()
{
    // Two nodes 100 apart; the image transform shifts by 50, so node 0
    // samples at x 50 (red) and node 1 at x 150 (blue).
    FixtureItem *f = makeFixture(m_lib->fixtures, {{10, 10}, {110, 10}});
    StripesSampler sampler;
    m_lib->fixtures->setColourSampler(&sampler);
    TemplateItem *t = makeTemplate(*m_lib, f, {{0, 0}});
    QRect r;
    QVERIFY(t->getBoundingRect(r, 10));
    // Wide enough for both squares: the second begins 100 to the right of the first.
    QImage img(150, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The transform is used for looking up colours only; the squares themselves are drawn where
    // they would be without it.
    t->drawTemplate(p, 10, false, true, QTransform::fromTranslate(50, 0));
    p.end();
    QCOMPARE(QColor(img.pixel(5, 5)), QColor(Qt::red));
    QCOMPARE(QColor(img.pixel(1, 1)), QColor(Qt::red));   // fill covers (1,1)..(10,10)
    QCOMPARE(QColor(img.pixel(105, 5)), QColor(Qt::blue));
    QCOMPARE(QColor(img.pixel(0, 0)), QColor(Qt::white));
    QCOMPARE(QColor(img.pixel(11, 5)), QColor(Qt::white));

    // Without paintColours, or outside the frame, nothing is filled.
    img.fill(Qt::white);
    QPainter q(&img);
    // The shift of -500 puts both sample points at negative x, where the sampler has no colour.
    t->drawTemplate(q, 10, false, true, QTransform::fromTranslate(-500, 0));
    q.end();
    QCOMPARE(QColor(img.pixel(5, 5)), QColor(Qt::white));
    // The sampler is a local object and the fixture container outlives it, so the container must
    // let go of it here.
    m_lib->fixtures->setColourSampler(nullptr);
}

// Drawn with turned slots under a zoomed painter: the same pixels as a
// drawing that saves and restores the whole painter around every fixture,
// and the painter's pen and transform left as they were (the end nodes
// change the pen).
void TestTemplateCanvas::drawingLeavesThePainterAsItFound()
{
    FixtureItem *f = makeFixture(m_lib->fixtures, {{10, 10}, {40, 10}, {70, 25}});
    StripesSampler sampler;
    m_lib->fixtures->setColourSampler(&sampler);
    TemplateItem *t = makeTemplate(*m_lib, f, {{0, 0}, {120, 40}, {30, 120}});
    t->setFixtureRotation(90, 1, 1);
    // An angle that is no multiple of 90 makes rounding differences between the two ways of
    // drawing show up.
    t->setFixtureRotation(33, 1, 2);
    QRect r;
    QVERIFY(t->getBoundingRect(r, 10));
    const QTransform image = QTransform::fromTranslate(20, 0);
    const QPen pen(QColor(10, 200, 30), 0);
    // Gives both painters the same starting state. Neither the transform nor the pen is a default,
    // so drawing code that resets them instead of restoring them would be noticed.
    auto start = [&](QImage &img, QPainter &p) {
        img = QImage(400, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        p.begin(&img);
        p.scale(1.5, 1.5);
        p.translate(7, 3);
        p.setPen(pen);
    };
    QImage ours, reference;
    QPainter p, q;
    start(ours, p);
    const QTransform before = p.worldTransform();
    t->drawTemplate(p, 10, true, true, image);
    QCOMPARE(p.worldTransform(), before);
    QCOMPARE(p.pen(), pen);
    p.end();

    start(reference, q);
    for (unsigned int output : t->outputList()) {
        const TemplateOutputItem *out = t->outputItem(output);
        for (int i = 0; i < out->fixtureCount(); ++i) {
            const FixtureRef *ref = out->fixtureRef(i);
            q.save();
            // The true combines the slot's transform with the zoom already set; without it the
            // zoom would be replaced.
            q.setWorldTransform(ref->transform, true);
            // QTransform products apply the left factor first: from the fixture into the template,
            // then from there into the image.
            ref->fixture->drawFixture(q, 10, true, true, ref->transform * image);
            q.restore();
        }
    }
    q.end();
    QCOMPARE(ours, reference);
    m_lib->fixtures->setColourSampler(nullptr);
}

void TestTemplateCanvas::canvasDiesBeforeView()
{
    // Views, their band and the items' owners may outlive the canvas; the
    // canvas never deletes an item it does not own (AddressSanitizer).
    FixtureItem *f = makeFixture(m_lib->fixtures, {{10, 10}, {40, 10}});
    makeTemplate(*m_lib, f, {{20, 20}});
    // Everything that is to outlive the library is on the heap, so the test decides the order of
    // destruction instead of the scope.
    auto *fview = new FixtureCanvasView(m_lib->fixtures->fixtureCanvas());
    auto *tview = new TemplateCanvasView(m_lib->templates->templateCanvas());
    auto *box = new CanvasBoundingBox(m_lib->fixtures->fixtureCanvas());
    auto *chain = new CanvasFixtureString(nullptr, m_lib->fixtures->fixtureCanvas());
    box->setFixture(f);
    chain->setFixture(f);
    fview->resize(300, 300);
    fview->show();
    Mouse mouse(fview);
    // (200, 200) is empty canvas, so this starts a band. It is never released, which leaves the
    // view in the middle of a gesture when its canvas goes.
    mouse.press({200, 200}); // a band in progress
    mouse.move({220, 230});
    QVERIFY(fview->rubberBanding());
    // Destroys both canvases while the views, the box and the chain still exist; the deletes that
    // follow must cope with a canvas that is gone.
    m_lib.reset();
    delete chain;
    delete box;
    delete fview;
    delete tview;
}

int main(int argc, char **argv)
{
    // Set before QApplication is created, since Qt takes up the locale from the environment at
    // start. Together with the default QLocale this makes results independent of the machine's
    // language settings.
    qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    TestTemplateCanvas tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_templatecanvas.moc"

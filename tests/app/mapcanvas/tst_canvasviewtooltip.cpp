/*
 * Checks the tooltips of a canvas view by sending help, move and leave events to its viewport,
 * then comparing the shown text, the tip rectangle and the two status text signals. Items go onto
 * a fresh canvas through a small helper, and hovering delivers the event synchronously, so results
 * can be read straight after it. Expected rectangles are in viewport coordinates, which equal
 * canvas coordinates until a test zooms or scrolls. The fixture owns canvas, view, tip object and
 * items, and takes them down in a fixed order after each test.
 */
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

#include "Canvas.h"
#include "CanvasItem.h"
#include "CanvasView.h"
#include "CanvasViewToolTip.h"
#include "ContainerManager.h"
#include "FixtureCanvasItem.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"

namespace {

// A rectangle item of a chosen run-time type with chosen texts.
class TipItem : public CanvasRectangle, public CanvasTipItem
{
public:
    // The default depth of 3 lies below the depths 4, 5 and 6 that the overlap test passes to
    // stack items above one another.
    TipItem(Canvas *canvas, int rtti, QRect r, QString tip, QString status, double z = 3)
        : CanvasRectangle(r, canvas), m_rtti(rtti), m_tip(std::move(tip)),
          m_status(std::move(status))
    {
        setZValue(z);
        show();
    }
    // The type is plain data here, so one class can pose as 6601, 6608 or 6632, or as type 5, for
    // which no tip is expected.
    int rtti() const override { return m_rtti; }
    QString toolTip() const override { return m_tip; }
    QString statusTip() const override { return m_status; }

private:
    int m_rtti;
    QString m_tip, m_status;
};

} // namespace

class TestCanvasViewToolTip : public QObject
{
    Q_OBJECT

    std::unique_ptr<Canvas> m_canvas;
    std::unique_ptr<CanvasView> m_view;
    std::unique_ptr<CanvasViewToolTip> m_tips;
    // Holds base pointers, so a FixtureCanvasItem can be kept in the same list as the TipItem
    // objects.
    std::vector<std::unique_ptr<CanvasItem>> m_items;

    // The returned pointer is borrowed: the list keeps ownership, and the item lives until
    // cleanup() clears it. The downcast holds because the last element is the TipItem pushed just
    // before.
    TipItem *add(int rtti, QRect r, const QString &tip, const QString &status = QString(),
                 double z = 3)
    {
        m_items.push_back(std::make_unique<TipItem>(m_canvas.get(), rtti, r, tip, status, z));
        return static_cast<TipItem *>(m_items.back().get());
    }

    // Rests the pointer on canvas point p (no zoom, no scroll).
    bool hover(const QPoint &viewportPos)
    {
        QWidget *vp = m_view->viewport();
        // A help event carries the position twice, in widget and in screen coordinates. Sending it
        // directly avoids waiting for the tooltip delay of the platform.
        QHelpEvent e(QEvent::ToolTip, viewportPos, vp->mapToGlobal(viewportPos));
        QCoreApplication::sendEvent(vp, &e);
        return m_tips->tipShown();
    }

private Q_SLOTS:
    void init()
    {
        m_canvas = std::make_unique<Canvas>(1000, 1000);
        m_view = std::make_unique<CanvasView>(m_canvas.get());
        m_view->resize(600, 500);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_tips = std::make_unique<CanvasViewToolTip>(m_view.get());
        // The canvas is larger than the view, so it can scroll. At zero, viewport point (120, 120)
        // is canvas point (120, 120).
        m_view->horizontalScrollBar()->setValue(0);
        m_view->verticalScrollBar()->setValue(0);
    }

    void cleanup()
    {
        // The tip object goes first, while the view it was built on still exists, and the items go
        // before their canvas.
        m_tips.reset();
        m_items.clear();
        m_view.reset();
        m_canvas.reset();
        // The tooltip text is shared by the whole application, so a text left showing could be
        // read by the next test.
        QToolTip::hideText();
    }

    // The status column is the text expected in the signal, not the one given to the item, which
    // is the same in all three rows.
    void textsByItemType_data()
    {
        QTest::addColumn<int>("rtti");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("status");
        QTest::newRow("map item") << 6601 << "Strip 12" << "North wall (10.1.2.3)";
        QTest::newRow("node square") << 6608 << "3" << "";
        QTest::newRow("fixture slot") << 6632 << "Bar\nOutput 1, Fixture 2" << "";
    }

    void textsByItemType()
    {
        QFETCH(int, rtti);
        QFETCH(QString, tip);
        QFETCH(QString, status);
        // Node squares and slots carry no status text, whatever they hold.
        add(rtti, QRect(100, 100, 50, 40), tip, QStringLiteral("North wall (10.1.2.3)"));
        // A spy records only what is emitted after its construction, so it has to exist before the
        // hover.
        QSignalSpy shown(m_tips.get(), &CanvasViewToolTip::statusTipShown);

        QVERIFY(hover(QPoint(120, 120)));
        QCOMPARE(QToolTip::text(), tip);
        // The signal is expected once even where the status is empty, as for node squares and
        // slots.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).at(0).toString(), status);
        QCOMPARE(m_tips->tipRect(), QRect(100, 100, 50, 40));
    }

    void noTipForOtherItems()
    {
        add(5, QRect(100, 100, 50, 40), QStringLiteral("plain rectangle"));
        // A status text alone is not enough: with an empty tip neither a tooltip nor a status
        // signal may appear.
        add(6601, QRect(300, 100, 50, 40), QString(), QStringLiteral("no template"));
        auto line = std::make_unique<CanvasLine>(m_canvas.get());
        line->setPoints(0, 200, 1000, 200);
        line->setZValue(1);
        line->show();
        QSignalSpy shown(m_tips.get(), &CanvasViewToolTip::statusTipShown);

        QVERIFY(!hover(QPoint(120, 120)));  // another type
        QVERIFY(!hover(QPoint(320, 120)));  // map item with an empty tip
        QVERIFY(!hover(QPoint(500, 200)));  // grid line
        QVERIFY(!hover(QPoint(500, 400)));  // empty canvas
        QCOMPARE(shown.size(), 0);
    }

    void topmostItemWins()
    {
        add(6601, QRect(100, 100, 100, 100), QStringLiteral("below"), QStringLiteral("b"), 3);
        // The point (170, 170) lies in all three rectangles. The highest depth is added second, so
        // neither the first nor the last item added can win by order alone.
        add(6601, QRect(150, 150, 100, 100), QStringLiteral("selected"), QStringLiteral("s"), 5);
        add(6601, QRect(120, 120, 100, 100), QStringLiteral("region"), QStringLiteral("r"), 4);
        QVERIFY(hover(QPoint(170, 170)));
        QCOMPARE(QToolTip::text(), QStringLiteral("selected"));
        // Only the first item counts: a band over a template hides its tip.
        add(5, QRect(0, 0, 400, 400), QString(), QString(), 6);
        QVERIFY(!hover(QPoint(170, 170)));
    }

    void negativeSizesGiveTheCoveredArea_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("area");
        QTest::newRow("0 degrees") << QSize(102, 52) << QRect(200, 200, 102, 52);
        // A negative width extends to the left of the position: 200 - 52 = 148, while the height
        // still runs down from 200.
        QTest::newRow("90 degrees") << QSize(-52, 102) << QRect(148, 200, 52, 102);
        QTest::newRow("180 degrees") << QSize(-102, -52) << QRect(98, 148, 102, 52);
        QTest::newRow("270 degrees") << QSize(52, -102) << QRect(200, 98, 52, 102);
    }

    void negativeSizesGiveTheCoveredArea()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        auto *item = add(6601, QRect(200, 200, 10, 10), QStringLiteral("t"), QStringLiteral("s"));
        // Changes the size but leaves the position at (200, 200), from which the expected areas
        // are worked out.
        item->setSize(size.width(), size.height());
        QVERIFY(hover(area.center()));
        QCOMPARE(m_tips->tipRect(), area);
        // The tip stays inside the area and goes once the pointer leaves it.
        QSignalSpy removed(m_tips.get(), &CanvasViewToolTip::statusTipRemoved);
        QTest::mouseMove(m_view->viewport(), area.center() + QPoint(1, 1));
        QCOMPARE(removed.size(), 0);
        // QRect::right() is the last covered column, so for 0 degrees it is 301 and the pointer
        // lands at x 306, clearly outside.
        QMouseEvent out(QEvent::MouseMove, QPointF(area.right() + 5, area.bottom() + 5),
                        QPointF(m_view->viewport()->mapToGlobal(QPoint(area.right() + 5, area.bottom() + 5))),
                        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &out);
        QCOMPARE(removed.size(), 1);
        QVERIFY(!m_tips->tipShown());
    }

    void zoomAndScrollAreTakenIntoAccount()
    {
        add(6608, QRect(100, 100, 10, 10), QStringLiteral("1"));
        m_view->zoomIn();
        // Scrolling is set back after the zoom, so that only the factor of two counts: 100 becomes
        // 200 and the side 10 becomes 20.
        m_view->horizontalScrollBar()->setValue(0);
        m_view->verticalScrollBar()->setValue(0);
        QVERIFY(hover(QPoint(205, 205)));
        QCOMPARE(m_tips->tipRect(), QRect(200, 200, 20, 20));

        m_view->horizontalScrollBar()->setValue(50);
        m_view->verticalScrollBar()->setValue(30);
        // The same canvas spot as before, shifted by the scroll: 205 - 50 = 155 and 205 - 30 =
        // 175.
        QVERIFY(hover(QPoint(155, 175)));
        QCOMPARE(m_tips->tipRect(), QRect(150, 170, 20, 20));
    }

    void nodeSquareOfTheFixtureEditor()
    {
        ContainerManager manager;
        FixtureContainer fixtures(&manager);
        FixtureItem *f = fixtures.createNewFixture();
        auto *square = new FixtureCanvasItem(m_canvas.get(), f);
        // Hands the raw pointer to the list, which deletes the square in cleanup().
        m_items.emplace_back(square);
        // Node numbers count from zero but the tip counts from one, so node 2 shows as "3".
        square->setNodeNumber(2);
        square->move(300, 300);
        square->setZValue(3);
        square->show();
        QSignalSpy shown(m_tips.get(), &CanvasViewToolTip::statusTipShown);
        m_view->zoomIn();
        m_view->horizontalScrollBar()->setValue(0);
        m_view->verticalScrollBar()->setValue(0);
        QVERIFY(hover(QPoint(610, 610)));
        QCOMPARE(QToolTip::text(), QStringLiteral("3"));
        QCOMPARE(m_tips->tipRect(), QRect(600, 600, 20, 20));
        QCOMPARE(shown.value(0).value(0).toString(), QString());
    }

    void leavingTheViewRemovesTheStatusText()
    {
        add(6601, QRect(100, 100, 50, 40), QStringLiteral("t"), QStringLiteral("s"));
        QSignalSpy removed(m_tips.get(), &CanvasViewToolTip::statusTipRemoved);
        QVERIFY(hover(QPoint(110, 110)));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_view->viewport(), &leave);
        QCOMPARE(removed.size(), 1);
        // Leaving again with no tip shown says nothing more.
        QCoreApplication::sendEvent(m_view->viewport(), &leave);
        QCOMPARE(removed.size(), 1);
        // Resting on empty canvas after a tip removes it too.
        QVERIFY(hover(QPoint(110, 110)));
        QVERIFY(!hover(QPoint(500, 500)));
        QCOMPARE(removed.size(), 2);
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestCanvasViewToolTip)
#include "tst_canvasviewtooltip.moc"

/*
 * Drives a map view with mouse, drag, drop and context menu events and with direct calls to its
 * handlers, then checks that power supplies, their canvas items and the colours sent to them
 * agree. Every test gets a new MapWorld, which provides the view, registry, regions and discovered
 * supplies. Selection is tested in both directions, from item to supply and back. Where colours
 * are compared, givePorts() and settle() come before the step, so that the expected list holds
 * just the one colour which that step causes.
 */
#include <QMenu>
#include <QScrollBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include "MapWorld.h"
#include "../support/ScriptedDialogSeam.h"

namespace {

QPointF posOf(PowerSupply *s)
{
    // The position comes back through the two references. Starting at -1 makes an unfilled result
    // differ from the positions the tests expect, none of which is negative.
    double x = -1, y = -1;
    s->location(x, y);
    return QPointF(x, y);
}

// The caller owns the result, since drag and drop events merely point at their data. The tests
// hold it in a unique_ptr that outlives the events.
QMimeData *textDrag(const QString &text)
{
    auto *md = new QMimeData;
    md->setText(text);
    return md;
}

} // namespace

class TestMapCanvasView : public QObject
{
    Q_OBJECT

    std::unique_ptr<MapWorld> w;

    // A scroll area receives mouse, drag and context menu events on its viewport, so the tests
    // send them there and not to the view itself.
    QWidget *vp() const { return w->view->viewport(); }

    // Qt delivers moves and drops only to a widget that took the enter.
    void dragEnter(QMimeData *md, const QPoint &p)
    {
        QDragEnterEvent e(p, Qt::CopyAction, md, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp(), &e);
        // The enter is accepted for text that is no valid serial too, such as "0x1a2b". The
        // refusal comes with the move that follows.
        QVERIFY(e.isAccepted());
    }

    // Sends an enter before the move on each call, so calls can follow one another without a
    // leave. Both output pointers are optional, and the event's verdict is dropped when they are
    // null.
    void dragMove(QMimeData *md, const QPoint &p, bool *accepted = nullptr, QRect *answer = nullptr)
    {
        dragEnter(md, p);
        QDragMoveEvent e(p, Qt::CopyAction, md, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp(), &e);
        if (accepted)
            *accepted = e.isAccepted();
        if (answer)
            *answer = e.answerRect();
    }

    // Reports nothing about the drop. Its effect may come after the event has returned, so the
    // tests poll or wait for it.
    void drop(QMimeData *md, const QPoint &p)
    {
        dragEnter(md, p);
        QDropEvent e(p, Qt::CopyAction, md, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp(), &e);
    }

private Q_SLOTS:
    void init()
    {
        w = std::make_unique<MapWorld>();
        // Comes before the view is shown: when a check in init() fails, Qt Test does not run the
        // test function.
        QVERIFY(w->fakeStarted);
        w->view->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->view));
    }

    void cleanup() { w.reset(); }

    void selectionIsTheSupplies()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *a = w->place(t, 100, 100);
        PowerSupply *b = w->place(t, 300, 100);
        QSignalSpy changed(w->view, &CanvasView::selectionChanged);

        // A default template gives an item of 102 x 52, so the first supply covers x 100 to 201
        // and y 100 to 151, and (120, 120) is inside it.
        QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
        QVERIFY(a->selected());
        QVERIFY(!b->selected());
        QCOMPARE(w->view->selectedItems(), CanvasItemList{a->mapItem()});
        // A selected item is raised to depth 5, above the depth 4 it returns to once deselected.
        QCOMPARE(a->mapItem()->zValue(), 5.0);
        // One click may emit the signal more than once, so no exact count is asked for.
        QVERIFY(changed.size() >= 1);

        QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(320, 120));
        QVERIFY(!a->selected());
        QVERIFY(b->selected());
        // Deselected in the current (base) region: depth 4.
        QCOMPARE(a->mapItem()->zValue(), 4.0);

        // Shift adds, Control changes nothing.
        QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, QPoint(120, 120));
        QVERIFY(a->selected() && b->selected());
        QTest::mouseClick(vp(), Qt::LeftButton, Qt::ControlModifier, QPoint(120, 120));
        QVERIFY(a->selected() && b->selected());

        // A selected supply shows as a selected item, whoever selected it.
        QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 500));
        QVERIFY(!a->selected() && !b->selected());
        // Goes the other way round: the supply is selected directly, and its item and the view's
        // list have to follow.
        b->setSelected(true);
        QVERIFY(b->mapItem()->selected());
        QCOMPARE(w->view->selectedItems(), CanvasItemList{b->mapItem()});
    }

    void clicksLightTheSupply()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *placed = w->place(t, 100, 100);
        PowerSupply *real = w->discover("127.0.0.2", 0x1a2b);
        QVERIFY(real);
        // Ties the discovered supply to the placed template. From here on the discovered one has
        // the map item, and clicks at that place select it.
        QVERIFY(w->registry->associate(placed->serialNumber(), 0x1a2b));
        QVERIFY(real->mapItem());
        // Colours can be sent only once the ports of the supply are known, so this comes before
        // the first click.
        w->givePorts("127.0.0.2");
        w->settle();

        QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
        QVERIFY(real->selected());
        // The list must match exactly: selecting sends one red frame, and deselecting below sends
        // one black frame.
        QCOMPARE(w->framesTo("127.0.0.2"), QList<QColor>{QColor(Qt::red)});
        w->settle();
        QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 500));
        QVERIFY(!real->selected());
        QCOMPARE(w->framesTo("127.0.0.2"), QList<QColor>{QColor(Qt::black)});
    }

    void bandSelectsWhatItTouches()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *a = w->place(t, 100, 100);
        PowerSupply *b = w->place(t, 300, 100);
        PowerSupply *c = w->place(t, 500, 300);
        // The press is on empty canvas, which starts a band and not a drag. It ends at (450, 250),
        // past the first two items but short of the third, which starts at (500, 300).
        QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QTest::mouseMove(vp(), QPoint(250, 200));
        QTest::mouseMove(vp(), QPoint(450, 250));
        QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(450, 250));
        QVERIFY(a->selected());
        QVERIFY(b->selected());
        QVERIFY(!c->selected());
        QVERIFY(!w->view->rubberBanding());
    }

    void bandLightsTheSuppliesItTouches()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *placed = w->place(t, 100, 100);
        w->discover("127.0.0.2", 0x1a2b);
        QVERIFY(w->registry->associate(placed->serialNumber(), 0x1a2b));
        w->givePorts("127.0.0.2");
        w->settle();
        // Over the supply and back off it: lit, then dark.
        QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        // The band now reaches from 50 to 150 and covers just part of the item, which ends at 201.
        // Touching is enough, and the light comes on before the button is released.
        QTest::mouseMove(vp(), QPoint(150, 150));
        QCOMPARE(w->framesTo("127.0.0.2"), QList<QColor>{QColor(Qt::red)});
        w->settle();
        // Shrinks the band to end at 60, short of the item at 100, so the supply goes dark and is
        // not selected on release.
        QTest::mouseMove(vp(), QPoint(60, 60));
        QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
        QCOMPARE(w->framesTo("127.0.0.2"), QList<QColor>{QColor(Qt::black)});
        QVERIFY(!w->registry->supply(0x1a2b)->selected());
    }

    void dragMovesAndSnaps()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *a = w->place(t, 100, 100);
        PowerSupply *b = w->place(t, 300, 100);
        // Both are selected before the press, so dragging the first one takes the second along.
        a->setSelected(true);
        b->setSelected(true);
        QSignalSpy done(w->view, &CanvasView::contentsDoneMoving);
        QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(110, 110));
        QTest::mouseMove(vp(), QPoint(123, 117));
        // The pointer moved by (13, 7), so 100 becomes 113 and 107. There is no snapping while the
        // button is down.
        QCOMPARE(posOf(a), QPointF(113, 107));
        QCOMPARE(posOf(b), QPointF(313, 107));
        QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(123, 117));
        // The release rounds to tens: 113 goes down to 110 and 107 goes up to 110. The second
        // supply goes from 313 to 310.
        QCOMPARE(posOf(a), QPointF(110, 110));
        QCOMPARE(posOf(b), QPointF(310, 110));
        // One signal for the whole drag, although two supplies moved.
        QCOMPARE(done.size(), 1);
        // The item follows its supply.
        QCOMPARE(a->mapItem()->pos(), QPointF(110, 110));
    }

    void rotatesAboutTheCentre()
    {
        TemplateItem *t = w->makeTemplate(100, 50);
        PowerSupply *a = w->place(t, 100, 100);
        PowerSupply *b = w->place(t, 300, 100);
        a->setSelected(true);
        b->setSelected(true);
        QSignalSpy dirty(w->view, &CanvasView::dirty);
        w->view->handleRotateSelectionCW();
        // The centre is that of the two positions, (200, 100), not of the covered areas. The first
        // supply lies 100 to the left of it, and a clockwise quarter turn puts it 100 above, at
        // (200, 0).
        QCOMPARE(posOf(a), QPointF(200, 0));
        QCOMPARE(posOf(b), QPointF(200, 200));
        QCOMPARE(a->rotation(), 90.0);
        QCOMPARE(b->rotation(), 90.0);
        // Turned by 90 degrees, the item extends to the left of its position, which the negative
        // width expresses: 102 x 52 becomes -52 x 102.
        QCOMPARE(a->mapItem()->size(), QSize(-52, 102));
        QCOMPARE(dirty.size(), 1);
        w->view->handleRotateSelectionCCW();
        QCOMPARE(posOf(a), QPointF(100, 100));
        QCOMPARE(a->rotation(), 0.0);
        QCOMPARE(a->mapItem()->size(), QSize(102, 52));

        // Nothing selected: nothing turns, nothing is dirty.
        w->view->clearSelection();
        // Forgets the signals of the earlier turns, so that the next count starts at zero.
        dirty.clear();
        w->view->handleRotateSelectionCW();
        QCOMPARE(dirty.size(), 0);
        QCOMPARE(a->rotation(), 0.0);
    }

    // The text is a bare hexadecimal number. Outer blanks, one plus and either letter case are
    // allowed, while a prefix, a minus or a blank inside is refused. In the refused rows the
    // serial is a mere filler.
    void supplyDragText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<quint32>("serial");
        QTest::newRow("lower case") << "1a2b" << true << 0x1a2bu;
        QTest::newRow("upper case") << "1A2B" << true << 0x1a2bu;
        QTest::newRow("largest") << "ffffffff" << true << 0xffffffffu;
        QTest::newRow("blanks and plus") << " +10 " << true << 0x10u;
        QTest::newRow("prefix") << "0x1a2b" << false << 0u;
        QTest::newRow("upper prefix") << "0X1A2B" << false << 0u;
        // One more than the largest serial: ffffffff is the last value that fits 32 bits. The next
        // row does not fit 64 bits either, so overflow has to be refused at both widths.
        QTest::newRow("beyond 32 bits") << "100000000" << false << 0u;
        QTest::newRow("far beyond") << "1ffffffffffffffffffff" << false << 0u;
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("only plus") << "+" << false << 0u;
        QTest::newRow("minus") << "-1" << false << 0u;
        QTest::newRow("inner blank") << "1a 2b" << false << 0u;
        QTest::newRow("not hex") << "12g" << false << 0u;
    }

    void supplyDragText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(quint32, serial);
        quint32 got = 0;
        std::unique_ptr<QMimeData> md(textDrag(text));
        // The return value tells whether the text is valid and the serial comes back by reference.
        // It is compared only for valid text.
        QCOMPARE(MapCanvasView::supplySerialFromMime(md.get(), got), ok);
        if (ok)
            QCOMPARE(got, serial);
    }

    void dragOverTemplatesSelectsTheOneUnderThePointer()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *a = w->place(t, 100, 100);
        PowerSupply *b = w->place(t, 300, 100);
        // Selected beforehand, so that the move over the first template has to replace a selection
        // and not just make one.
        b->setSelected(true);
        std::unique_ptr<QMimeData> md(textDrag(QStringLiteral("1a2b")));
        // The enter is accepted even over empty canvas at (10, 10). Whether a drop is possible is
        // decided move by move.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, md.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(vp(), &enter);
        QVERIFY(enter.isAccepted());

        bool accepted = false;
        QRect answer;
        dragMove(md.get(), QPoint(120, 120), &accepted, &answer);
        QVERIFY(accepted);
        QVERIFY(a->selected());
        QVERIFY(!b->selected());
        // The answer rectangle is the item's area in the viewport.
        QCOMPARE(answer, QRect(100, 100, 102, 52));

        // Over empty canvas the move is refused and the selection made by the last move is
        // cleared.
        dragMove(md.get(), QPoint(600, 500), &accepted);
        QVERIFY(!accepted);
        QVERIFY(!a->selected() && !b->selected());

        // The same place accepted the bare number above, so this refusal can come only from the
        // text.
        std::unique_ptr<QMimeData> prefixed(textDrag(QStringLiteral("0x1a2b")));
        dragMove(prefixed.get(), QPoint(120, 120), &accepted);
        QVERIFY(!accepted);
        QVERIFY(!a->selected());

        dragMove(md.get(), QPoint(320, 120), &accepted);
        QVERIFY(b->selected());
        QDragLeaveEvent leave;
        // A leave without a drop takes back the selection that the drag made.
        QCoreApplication::sendEvent(vp(), &leave);
        QVERIFY(!b->selected());
    }

    void dragAnswerUsesViewCoordinatesWhenZoomed()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *a = w->place(t, 100, 100);
        w->view->zoomIn();
        w->view->horizontalScrollBar()->setValue(40);
        w->view->verticalScrollBar()->setValue(20);
        std::unique_ptr<QMimeData> md(textDrag(QStringLiteral("1a2b")));
        bool accepted = false;
        QRect answer;
        // Canvas (120, 120) is at viewport (240 - 40, 240 - 20).
        dragMove(md.get(), QPoint(200, 220), &accepted, &answer);
        QVERIFY(accepted);
        QVERIFY(a->selected());
        // The area is scaled first and then shifted by the scroll: 100 * 2 - 40 = 160 and 100 * 2
        // - 20 = 180, with the size doubled from 102 x 52.
        QCOMPARE(answer, QRect(160, 180, 204, 104));
    }

    void dragNearTheEdgeScrollsThePointIntoView()
    {
        w->place(w->makeTemplate(), 440, 340);
        w->view->zoomIn();
        w->view->horizontalScrollBar()->setValue(0);
        w->view->verticalScrollBar()->setValue(0);
        const QSize size = vp()->size();
        const QPoint at(size.width() - 3, size.height() - 3);
        // Taken before the drag, because the scrolling it causes changes which canvas point lies
        // under the same pixel.
        const QPointF canvasPoint = w->view->mapToScene(at);
        std::unique_ptr<QMimeData> md(textDrag(QStringLiteral("1a2b")));
        dragMove(md.get(), at);
        // The canvas point under the pointer now lies well inside the view.
        const QPoint now = w->view->mapFromScene(canvasPoint);
        // The point began 3 pixels from the right and bottom edges and must now be more than 40
        // away from both.
        QVERIFY2(now.x() < size.width() - 40 && now.y() < size.height() - 40,
                 qPrintable(QStringLiteral("%1,%2").arg(now.x()).arg(now.y())));
        QVERIFY(w->view->horizontalScrollBar()->value() > 0);
    }

    void dropAssociatesWithThePlacedTemplate()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *placed = w->place(t, 100, 100);
        // Copied now, because the placeholder is gone after the drop and its pointer must not be
        // used then.
        const unsigned long placedSerial = placed->serialNumber();
        PowerSupply *real = w->discover("127.0.0.2", 0x1a2b, "North wall");
        QVERIFY(real && !real->inMap());
        w->settle();

        std::unique_ptr<QMimeData> md(textDrag(QStringLiteral("1a2b")));
        // Moves over the template before dropping, as a real drag would, so the drop meets the
        // selection the move has made.
        dragMove(md.get(), QPoint(120, 120));
        drop(md.get(), QPoint(120, 120));
        // The association may be completed after the drop event has returned, so this polls and
        // does not check just once.
        QTRY_VERIFY(real->inMap());
        QCOMPARE(real->templateItem(), t);
        QCOMPARE(posOf(real), QPointF(100, 100));
        QVERIFY(!w->registry->supply(placedSerial)); // the placeholder is gone
        QVERIFY(real->selected());
        QVERIFY(real->mapItem()->selected());
        QCOMPARE(w->view->selectedItems(), CanvasItemList{real->mapItem()});
        QCOMPARE(real->mapItem()->statusTip(), QStringLiteral("North wall (127.0.0.2)"));
        // The association asked the supply for its ports again; once they are
        // known, clicking elsewhere turns it dark.
        w->givePorts("127.0.0.2");
        w->settle();
        QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 500));
        QVERIFY(!real->selected());
        QCOMPARE(w->framesTo("127.0.0.2"), QList<QColor>{QColor(Qt::black)});
    }

    void dropOfAPlacedSupplyOnItsOwnTemplateSelectsIt()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *placed = w->place(t, 100, 100);
        PowerSupply *other = w->place(t, 300, 100);
        other->setSelected(true);
        std::unique_ptr<QMimeData> md(
            textDrag(QString::number(placed->serialNumber(), 16)));
        drop(md.get(), QPoint(120, 120));
        QTRY_VERIFY(placed->selected());
        QVERIFY(!other->selected());
        QCOMPARE(posOf(placed), QPointF(100, 100));
        // The supply must still be registered: dropping it on its own template must not replace
        // and remove it as a placeholder.
        QCOMPARE(w->registry->supply(placed->serialNumber()), placed);
    }

    void dropOnEmptyCanvasOrOfOtherTextDoesNothing()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *placed = w->place(t, 100, 100);
        PowerSupply *real = w->discover("127.0.0.2", 0x1a2b);
        std::unique_ptr<QMimeData> md(textDrag(QStringLiteral("1a2b")));
        // A valid serial with no template under it, followed below by a template with invalid
        // text: either one alone must block the association.
        drop(md.get(), QPoint(600, 500));
        std::unique_ptr<QMimeData> prefixed(textDrag(QStringLiteral("0x1a2b")));
        drop(prefixed.get(), QPoint(120, 120));
        // Gives a delayed association time to happen, since checking at once could pass before it
        // took place.
        QTest::qWait(20);
        QVERIFY(!real->inMap());
        QVERIFY(placed->inMap());
        QCOMPARE(w->registry->supply(placed->serialNumber()), placed);
    }

    void contextMenuFollowsTheSelection()
    {
        QMenu *menu = w->view->contextMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("Context Menu"));
        const QList<QAction *> actions = menu->actions();
        QStringList texts;
        for (QAction *a : actions)
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // Compares the order and the separators too. The enabled lists below skip the separators
        // and so hold five entries in this order.
        QCOMPARE(texts, (QStringList{"-", "Delete Selection", "-", "Rotate Selection CW",
                                     "Rotate Selection CCW", "-", "Change Selected Templates",
                                     "Change Selected Regions"}));

        auto enabled = [&] {
            QList<bool> e;
            for (QAction *a : actions)
                if (!a->isSeparator())
                    e << a->isEnabled();
            return e;
        };
        QContextMenuEvent empty(QContextMenuEvent::Mouse, QPoint(600, 500),
                                vp()->mapToGlobal(QPoint(600, 500)));
        QCoreApplication::sendEvent(vp(), &empty);
        // The event updates the actions from the selection. With nothing selected, the region
        // action is the one that stays enabled.
        QCOMPARE(enabled(), (QList<bool>{false, false, false, false, true}));
        menu->hide();

        ScriptedDialogSeam seam;
        // The region action can be triggered without a selection, so its handler has to stop by
        // itself before it asks for a region.
        actions.last()->trigger(); // nothing selected: no dialog
        QCOMPARE(seam.regionAsked, 0);

        TemplateItem *t = w->makeTemplate();
        w->place(t, 100, 100)->setSelected(true);
        QContextMenuEvent on(QContextMenuEvent::Mouse, QPoint(120, 120),
                             vp()->mapToGlobal(QPoint(120, 120)));
        QCoreApplication::sendEvent(vp(), &on);
        QCOMPARE(enabled(), (QList<bool>{true, true, true, true, true}));
        menu->hide();
    }

    void changingTheTemplateKeepsItemAndSupplyInStep()
    {
        TemplateItem *t = w->makeTemplate(100, 50);
        TemplateItem *other = w->makeTemplate(60, 60);
        PowerSupply *placed = w->place(t, 100, 100);
        PowerSupply *real = w->discover("127.0.0.2", 0x1a2b);
        QVERIFY(w->registry->associate(placed->serialNumber(), 0x1a2b));
        w->givePorts("127.0.0.2");
        PowerSupply *second = w->place(t, 300, 100);
        // Selects through the items this time, so the supplies have to pick up the selection from
        // them.
        real->mapItem()->setSelected(true);
        second->mapItem()->setSelected(true);
        w->settle();

        ScriptedDialogSeam seam;
        // This is the answer the scripted dialog gives, and the template that both supplies must
        // end up with.
        seam.chosenTemplate = other;
        QSignalSpy dirty(w->view, &CanvasView::dirty);
        w->view->handleChangeSelectionTemplates();
        QCOMPARE(seam.templateAsked, 1);
        QCOMPARE(seam.lastParent, w->view);
        // One signal for each supply changed, unlike a rotation, which emits one for the whole
        // selection.
        QCOMPARE(dirty.size(), 2);
        for (PowerSupply *s : {real, second}) {
            QCOMPARE(s->templateItem(), other);
            // The item is two larger than its template in both directions: 60 becomes 62, as 100 x
            // 50 becomes 102 x 52.
            QCOMPARE(s->mapItem()->size(), QSize(62, 62));
            QVERIFY(!s->selected());
            QVERIFY(!s->mapItem()->selected());
        }
        QCOMPARE(posOf(real), QPointF(100, 100));
        QVERIFY(w->view->selectedItems().isEmpty());
        // The deselection turned the supply dark.
        QCOMPARE(w->framesTo("127.0.0.2"), QList<QColor>{QColor(Qt::black)});

        // Cancelled: nothing changes.
        second->mapItem()->setSelected(true);
        // A null template stands for a cancelled dialog. The selection must survive it, whereas a
        // completed change clears it.
        seam.chosenTemplate = nullptr;
        dirty.clear();
        w->view->handleChangeSelectionTemplates();
        QCOMPARE(dirty.size(), 0);
        QVERIFY(second->selected());
    }

    void changingTheRegion()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *a = w->place(t, 100, 100);
        PowerSupply *b = w->place(t, 300, 100);
        RegionItem *north = w->regions->createNewRegion();
        north->setColor(QColor(Qt::yellow));
        a->setSelected(true);
        ScriptedDialogSeam seam;
        seam.chosenRegion = north;
        QSignalSpy dirty(w->view, &CanvasView::dirty);
        w->view->handleChangeSelectionRegion();
        QCOMPARE(seam.regionAsked, 1);
        QCOMPARE(a->region(), north);
        // The second supply was not selected, so it has to stay in the base region.
        QCOMPARE(b->region(), w->regions->baseRegion());
        // The item must show the colour of its new region without a separate update.
        QCOMPARE(a->mapItem()->color(), QColor(Qt::yellow));
        QCOMPARE(dirty.size(), 1);
    }

    void deleteSelection()
    {
        TemplateItem *t = w->makeTemplate();
        PowerSupply *a = w->place(t, 100, 100);
        PowerSupply *b = w->place(t, 300, 100);
        // Copied before the deletion, as the supply it belongs to will no longer exist when the
        // registry is asked for it.
        const unsigned long serialA = a->serialNumber();
        PowerSupply *real = w->discover("127.0.0.2", 0x1a2b);
        // The selection now mixes both kinds: a placeholder that exists just on the map and a
        // discovered supply that took over the second template.
        QVERIFY(w->registry->associate(b->serialNumber(), 0x1a2b));
        w->givePorts("127.0.0.2");
        a->setSelected(true);
        real->setSelected(true);
        w->settle();
        QSignalSpy changed(w->view, &CanvasView::selectionChanged);
        w->view->handleDeleteSelection();
        QVERIFY(!w->registry->supply(serialA)); // a placeholder goes
        QCOMPARE(w->registry->supply(0x1a2b), real); // a supply of the network stays
        QVERIFY(!real->inMap());
        QVERIFY(w->registry->allMapItems().isEmpty());
        // Off the map it is no longer selected, and no longer lit.
        QVERIFY(!real->selected());
        QCOMPARE(w->framesTo("127.0.0.2"), QList<QColor>{QColor(Qt::black)});
        QVERIFY(!changed.isEmpty());
        // Placed again, its new item and the supply agree.
        PowerSupply *c = w->place(t, 500, 100);
        QVERIFY(w->registry->associate(c->serialNumber(), 0x1a2b));
        QVERIFY(real->mapItem());
        // The selection from before the deletion must not come back with the new item.
        QVERIFY(w->view->selectedItems().isEmpty());
    }
};

// Qt Test runs init() and cleanup() around every test function and every data row, so no selection
// or supply carries over from one to the next.
QTEST_MAIN(TestMapCanvasView)
#include "tst_mapcanvasview.moc"

// The fixture template editor on a document without supplies: the list and
// its commands, the enabling rules, the canvas overlays, the node count and
// the scale command of its canvas.

#include <QAction>
#include <QApplication>
#include <QGraphicsLineItem>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

#include "Canvas.h"
#include "CanvasBoundingBox.h"
#include "CanvasFixtureString.h"
#include "CanvasViewToolTip.h"
#include "EditorGridLines.h"
#include "FixtureEditorRig.h"
#include "ScaleDialog.h"
#include "../support/DocumentContainers.h"
#include "../support/ModalPump.h"
#include "../support/ScriptedDialogSeam.h"

namespace {

// Joins the two out-parameters into one value, so that a place can be checked with a single
// QCOMPARE.
QPointF nodeAt(const FixtureItem *f, int i)
{
    double x = 0, y = 0;
    f->getNodeLocation(i, x, y);
    return QPointF(x, y);
}

// Compares the full text of the action, including any mnemonic ampersand, and gives null when no
// entry has it. Callers verify the result before they trigger it.
QAction *menuEntry(FixtureCanvasView *view, const QString &text)
{
    for (QAction *a : view->contextMenu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// Each test function, and each data row, runs between its own init() and cleanup(), so no template
// or dialog passes from one to the next. The usual order within a test is to fill m_doc->fixtures,
// call open(), and then act through EditorWidgets or the view.
class TestFixtureDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fixes how numbers such as "0.5" are read, whatever the locale of the machine that runs the
    // tests.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Builds no dialog: the test has to put its templates into the document first and then call
    // open().
    void init()
    {
        m_doc = std::make_unique<Document>();
        m_seam = std::make_unique<ScriptedDialogSeam>();
    }
    void cleanup()
    {
        // The dialog was given a pointer to the document's fixtures, so it goes before the
        // document. A test may already have dropped the seam; resetting an empty pointer does
        // nothing.
        m_dialog.reset();
        m_seam.reset();
        m_doc.reset();
    }

    void emptyLibrary()
    {
        EditorWidgets w(open());
        QVERIFY(w.complete());
        QCOMPARE(w.list->count(), 0);
        QVERIFY(!w.deleteButton->isEnabled());
        QVERIFY(!w.renameButton->isEnabled());
        QVERIFY(!w.nodeSpin->isEnabled());
        QVERIFY(!w.frame->isEnabled());
        QVERIFY(!m_dialog->view()->isEnabled());
        QVERIFY(w.newButton->isEnabled());
        QVERIFY(w.cloneButton->isEnabled());
        // Clone stays enabled with nothing to copy, so the click itself has to be harmless: no
        // template appears, the current id stays 0 and no question is asked.
        w.cloneButton->click();
        QCOMPARE(m_doc->fixtures->count(), 0);
        QCOMPARE(m_dialog->currentId(), 0u);
        QVERIFY(m_seam->asked.isEmpty());
    }

    // The editor implements every slot of its form: no control reaches a
    // default body.
    void everySlotIsImplemented()
    {
        makeFixture(m_doc->fixtures, QStringLiteral("A"), 3);
        makeFixture(m_doc->fixtures, QStringLiteral("B"), 3);
        // The handler below must convert to a plain function pointer, so it cannot capture. Static
        // storage is how it reaches the list, and clear() drops what an earlier run in the same
        // process left there.
        static QStringList stubs;
        stubs.clear();
        // While this handler is installed it takes over every Qt message and passes none on. Only
        // those with the stub text are kept.
        const QtMessageHandler old = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &msg) {
                if (msg.contains(QLatin1String("Not implemented yet")))
                    stubs.append(msg);
            });
        {
            EditorWidgets w(open());
            // Row 1 rather than 0, so that the current row really changes and the slot for it
            // runs.
            w.list->setCurrentRow(1);
            w.nodeSpin->stepUp();
            w.gridBox->click();
            w.boundingBox->click();
            w.stringBox->click();
            w.newButton->click();
            w.cloneButton->click();
            w.renameButton->click();
            w.deleteButton->click();
        }
        // Put back before the check, because a failing QVERIFY2 returns at once and would leave
        // the handler installed for the following tests.
        qInstallMessageHandler(old);
        QVERIFY2(stubs.isEmpty(), qPrintable(stubs.join(QLatin1Char('\n'))));
    }

    // The editor's tips name the node under the pointer and give the status
    // bar nothing.
    void toolTipOfANode()
    {
        FixtureItem *f = makeFixture(m_doc->fixtures, QStringLiteral("Strip"), 3);
        open();
        m_dialog->resize(700, 600);
        m_dialog->show();
        // Viewport coordinates depend on the final layout, so the mapping below waits until the
        // window is up.
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        auto *tip = m_dialog->findChild<CanvasViewToolTip *>();
        QVERIFY(tip);
        QCOMPARE(tip->view(), static_cast<QGraphicsView *>(m_dialog->view()));
        QSignalSpy status(tip, &CanvasViewToolTip::statusTipShown);
        double x = 0, y = 0;
        f->getNodeLocation(1, x, y);
        // Node 1 lies at (20, 10), so this is scene point (25, 15), inside its square and clear of
        // its edges.
        const QPoint at = m_dialog->view()->mapFromScene(QPointF(x + 5, y + 5));
        QVERIFY(tip->maybeTip(at, m_dialog->view()->viewport()->mapToGlobal(at)));
        // The signal does come, once, but carries an empty text.
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toString(), QString());
    }

    // The templates are made in another order than they are listed, so creation order would fail
    // here. The sort keys are ALPHA, ALPHA2 and BETA, and the first row becomes current without a
    // click.
    void sortedByUpperCasedName()
    {
        makeFixture(m_doc->fixtures, QStringLiteral("beta"), 3);
        makeFixture(m_doc->fixtures, QStringLiteral("Alpha"), 3);
        makeFixture(m_doc->fixtures, QStringLiteral("alpha2"), 3);
        EditorWidgets w(open());
        QCOMPARE(w.rows(), (QStringList{"Alpha", "alpha2", "beta"}));
        QCOMPARE(w.list->currentRow(), 0);
        QCOMPARE(w.currentName(), QStringLiteral("Alpha"));
    }

    // Only the current template's squares are on show.
    void choosingARowShowsItsNodes()
    {
        FixtureItem *a = makeFixture(m_doc->fixtures, QStringLiteral("A"), 3);
        FixtureItem *b = makeFixture(m_doc->fixtures, QStringLiteral("B"), 4);
        EditorWidgets w(open());
        QCOMPARE(m_dialog->currentId(), a->id());
        QVERIFY(square(a, 0)->isVisible());
        QVERIFY(!square(b, 0)->isVisible());
        QCOMPARE(w.nodeSpin->value(), 3);
        selectNodes(*m_dialog, a, {0, 1});
        // Created after selectNodes(), so that only the signals of the row change are counted.
        QSignalSpy selection(m_dialog->view(), &CanvasView::selectionChanged);
        w.list->setCurrentRow(1);
        QCOMPARE(m_dialog->currentId(), b->id());
        QVERIFY(!square(a, 0)->isVisible());
        QVERIFY(square(b, 3)->isVisible());
        QCOMPARE(w.nodeSpin->value(), 4);
        QVERIFY(m_dialog->view()->selectedItems().isEmpty());
        // Two selected nodes are dropped with one signal, not one for each node.
        QCOMPARE(selection.count(), 1);
    }

    void newFixture()
    {
        makeFixture(m_doc->fixtures, QStringLiteral("Strip"), 3);
        EditorWidgets w(open());
        w.newButton->click();
        QCOMPARE(w.currentName(), QStringLiteral("New Fixture"));
        FixtureItem *f = m_doc->fixtures->getFixtureItem(m_dialog->currentId());
        QVERIFY(f);
        QCOMPARE(f->name(), QStringLiteral("New Fixture"));
        QCOMPARE(w.nodeSpin->value(), 50);
        // The default is a column of 50 nodes, ten apart: node i lies at (10, 10 + 10 * i), so
        // node 49 is at y = 500.
        QCOMPARE(nodeAt(f, 0), QPointF(10, 10));
        QCOMPARE(nodeAt(f, 1), QPointF(10, 20));
        QCOMPARE(nodeAt(f, 49), QPointF(10, 500));
        QVERIFY(square(f, 49)->isVisible());
        QVERIFY(w.deleteButton->isEnabled());
    }

    void cloneFixture()
    {
        makeFixture(m_doc->fixtures, QStringLiteral("Strip"), 3, true);
        makeFixture(m_doc->fixtures, QStringLiteral("Bar"), 2);
        EditorWidgets w(open());
        // Bar sorts before Strip, so the row is looked up by name instead of taken from the order
        // of creation.
        w.list->setCurrentRow(w.rowOf(QStringLiteral("Strip")));
        QVERIFY(w.cloneButton->isEnabled()); // a locked template can be cloned
        w.cloneButton->click();
        QCOMPARE(w.currentName(), QStringLiteral("Copy of Strip"));
        const FixtureItem *clone = m_doc->fixtures->getFixtureItem(m_dialog->currentId());
        QVERIFY(clone);
        // The lock is not copied. That is why the delete button and the node count are enabled for
        // the clone although its source is locked.
        QVERIFY(!clone->locked());
        QCOMPARE(clone->nodeCount(), 3);
        QVERIFY(w.deleteButton->isEnabled());
        QVERIFY(w.nodeSpin->isEnabled());
    }

    void deleteCurrentMakesRowZeroCurrent()
    {
        makeFixture(m_doc->fixtures, QStringLiteral("A"), 2);
        makeFixture(m_doc->fixtures, QStringLiteral("B"), 2);
        FixtureItem *c = makeFixture(m_doc->fixtures, QStringLiteral("C"), 2);
        EditorWidgets w(open());
        w.list->setCurrentRow(2);
        QCOMPARE(m_dialog->currentId(), c->id());
        // The template to be deleted still has selected squares, so the deletion also has to cope
        // with a selection that points at items about to go.
        selectNodes(*m_dialog, c, {0, 1});
        w.deleteButton->click();
        QCOMPARE(w.rows(), (QStringList{"A", "B"}));
        // Row 0 becomes current, not the neighbour B at row 1.
        QCOMPARE(w.list->currentRow(), 0);
        QCOMPARE(w.currentName(), QStringLiteral("A"));
        // The current id must already belong to a living template and not to the deleted one.
        QVERIFY(m_doc->fixtures->getFixtureItem(m_dialog->currentId()));
        QCOMPARE(m_doc->fixtures->count(), 2);

        // The last ones go too; then nothing is current.
        w.deleteButton->click();
        // The click before removed A and made B current, so this one removes B.
        w.deleteButton->click();
        QCOMPARE(w.list->count(), 0);
        QVERIFY(!w.deleteButton->isEnabled());
    }

    void lockedTemplate()
    {
        FixtureItem *locked = makeFixture(m_doc->fixtures, QStringLiteral("A locked"), 4, true);
        makeFixture(m_doc->fixtures, QStringLiteral("B open"), 4);
        EditorWidgets w(open());
        // "A locked" sorts first, so the dialog opens on it and the rules apply without any row
        // change.
        QCOMPARE(m_dialog->currentId(), locked->id());
        QVERIFY(!w.list->item(0)->icon().isNull());
        // QIcon never scales a pixmap up, so getting 15 by 15 back means that the icon holds at
        // least that size.
        QCOMPARE(w.list->item(0)->icon().pixmap(15, 15).size(), QSize(15, 15));
        QVERIFY(w.list->item(1)->icon().isNull());
        QVERIFY(!w.deleteButton->isEnabled());
        QVERIFY(!w.renameButton->isEnabled());
        QVERIFY(!w.nodeSpin->isEnabled());
        QVERIFY(!w.frame->isEnabled());
        QVERIFY(w.cloneButton->isEnabled());
        QVERIFY(w.newButton->isEnabled());

        // Refused if asked all the same: nothing changes, nothing is asked.
        QMetaObject::invokeMethod(m_dialog.get(), "deleteFixture");
        QVERIFY(m_doc->fixtures->getFixtureItem(locked->id()));
        // This script would accept a new name if it were asked, so the unchanged name below shows
        // that the slot refused.
        m_seam->onText = [](const QString &, const QString &, QString &text) {
            text = QStringLiteral("Renamed");
            return true;
        };
        QMetaObject::invokeMethod(m_dialog.get(), "renameFixture");
        QCOMPARE(locked->name(), QStringLiteral("A locked"));

        // The way back matters too: an unlocked row has to enable again what the locked one
        // disabled.
        w.list->setCurrentRow(1);
        QVERIFY(w.deleteButton->isEnabled());
        QVERIFY(w.renameButton->isEnabled());
        QVERIFY(w.nodeSpin->isEnabled());
        QVERIFY(w.frame->isEnabled());
    }

    void rename_data()
    {
        // The columns are what the name prompt returns, the text it hands back and the name the
        // template should then have. An accepted empty text counts as no change, while blanks at
        // either end are kept.
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << true << "Bar" << "Bar";
        QTest::newRow("blanks kept") << true << " Strip 12 " << " Strip 12 ";
        QTest::newRow("empty") << true << "" << "Strip";
        QTest::newRow("cancel") << false << "Other" << "Strip";
    }
    void rename()
    {
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        // Neighbours on both sides give the re-sort something to order the new name against.
        makeFixture(m_doc->fixtures, QStringLiteral("Alpha"), 2);
        FixtureItem *f = makeFixture(m_doc->fixtures, QStringLiteral("Strip"), 2);
        makeFixture(m_doc->fixtures, QStringLiteral("Zeta"), 2);
        EditorWidgets w(open());
        w.list->setCurrentRow(w.rowOf(QStringLiteral("Strip")));
        QString title, label, prefilled;
        // Captures this function's locals by reference, so it may run only while the test does. It
        // stores the offered text before overwriting it with the typed one.
        m_seam->onText = [&](const QString &t, const QString &l, QString &text) {
            title = t;
            label = l;
            prefilled = text;
            text = typed;
            return accept;
        };
        w.renameButton->click();
        // Exactly one prompt, also when the answer is cancelled or empty.
        QCOMPARE(m_seam->asked, QStringList{QStringLiteral("text")});
        QCOMPARE(m_seam->lastParent, static_cast<QWidget *>(m_dialog.get()));
        QCOMPARE(title, QStringLiteral("Rename Fixture"));
        QCOMPARE(label, QStringLiteral("Enter a new name for the fixture"));
        QCOMPARE(prefilled, QStringLiteral("Strip"));
        QCOMPARE(f->name(), name);
        // Re-sorted, and still the current one.
        QCOMPARE(m_dialog->currentId(), f->id());
        QCOMPARE(w.currentName(), name);
    }

    void gridLines()
    {
        makeFixture(m_doc->fixtures, QStringLiteral("Strip"), 3);
        EditorWidgets w(open());
        Canvas *canvas = m_doc->fixtures->fixtureCanvas();
        QCOMPARE(canvas->width(), 1000);
        QCOMPARE(canvas->height(), 1000);
        // The count without a grid, compared again with the grid on and after it is switched off.
        const int canvasItems = int(canvas->allItems().size());
        w.gridBox->click();
        int vertical = 0, horizontal = 0;
        QSet<int> xs, ys;
        for (QGraphicsItem *item : canvas->items()) {
            // Grid lines are told apart by their z value of 1. The squares of the template are in
            // the same scene and are skipped here.
            if (item->zValue() != 1.0)
                continue;
            auto *line = dynamic_cast<QGraphicsLineItem *>(item);
            QVERIFY(line);
            QVERIFY(line->isVisible());
            QCOMPARE(line->pen().color(), QColor(Qt::lightGray));
            // In Qt a width of 0 means a cosmetic pen, one pixel wide at any zoom.
            QCOMPARE(line->pen().widthF(), 0.0);
            QCOMPARE(line->pen().style(), Qt::SolidLine);
            const QLineF l = line->line();
            if (l.x1() == l.x2()) {
                ++vertical;
                xs.insert(int(l.x1()));
                QCOMPARE(l.y1(), 0.0);
                QCOMPARE(l.y2(), 1000.0);
            } else {
                ++horizontal;
                ys.insert(int(l.y1()));
                QCOMPARE(l.x1(), 0.0);
                QCOMPARE(l.x2(), 1000.0);
            }
        }
        // The two directions differ on purpose in this check. Lines ten apart from x = 0 to x =
        // 1000, both ends included, make 101; the horizontal ones stop at y = 990 and make 100.
        QCOMPARE(vertical, 101);
        QCOMPARE(horizontal, 100);
        QVERIFY(xs.contains(0) && xs.contains(1000));
        QVERIFY(ys.contains(0) && ys.contains(990) && !ys.contains(1000));
        // Grid lines are never hit or selected.
        QCOMPARE(int(canvas->allItems().size()), canvasItems);

        w.gridBox->click();
        QCOMPARE(EditorGridLines::count(canvas), 0);
        QCOMPARE(int(canvas->allItems().size()), canvasItems);
    }

    void overlaysFollowTheCurrentTemplate()
    {
        FixtureItem *a = makeFixture(m_doc->fixtures, QStringLiteral("A"), 3);
        FixtureItem *b = makeFixture(m_doc->fixtures, QStringLiteral("B"), 5);
        EditorWidgets w(open());
        auto *order = m_dialog->findChild<CanvasFixtureString *>();
        QVERIFY(order);
        // The overlay already knows its template while it is hidden, so ticking the box only has
        // to show it.
        QCOMPARE(order->fixture(), a);
        QVERIFY(!order->isVisible());
        w.stringBox->click();
        QVERIFY(order->isVisible());
        // One line between each pair of consecutive nodes: 3 nodes give 2 lines, and the 5 nodes
        // of B give 4 below.
        QCOMPARE(order->lineCount(), 2);
        // Switched on while A is current, so the box found further down must have moved to B with
        // the row change.
        w.boundingBox->click();
        w.list->setCurrentRow(1);
        QCOMPARE(order->fixture(), b);
        QCOMPARE(order->lineCount(), 4);
        QVERIFY(order->isVisible());
        // The box: blue, round the nodes of B (10..60 by 10..20).
        CanvasBoundingBox *box = nullptr;
        // The cast is assigned inside the condition, so box is null again after each item that
        // does not match and stays null if none does.
        for (CanvasItem *item : m_doc->fixtures->fixtureCanvas()->allItems())
            if ((box = dynamic_cast<CanvasBoundingBox *>(item)))
                break;
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->fixture(), b);
        // The position is the top left corner of node 0. The last of the five nodes starts at x =
        // 50 and its square is 10 wide, which gives the 60.
        QCOMPARE(box->pos(), QPointF(10, 10));
        w.boundingBox->click();
        QVERIFY(!box->isVisible());
    }

    // Typed digits reach the template once, on Enter: "20" over a chain of
    // 50 keeps the first 20 nodes where they are.
    void typedNodeCountKeepsTheChain()
    {
        FixtureItem *f = makeFixture(m_doc->fixtures, QStringLiteral("Strip"), 50);
        // Replaces the straight row by lines of seven, so node 8 lies at (110, 120). Laying the
        // nodes out afresh in a row or column would then be noticed.
        for (int i = 0; i < 50; ++i)
            f->setNodeLocation(i, 100 + 10 * (i % 7), 100 + 20 * (i / 7));
        EditorWidgets w(open());
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        QList<QPointF> before;
        for (int i = 0; i < 20; ++i)
            before.append(nodeAt(f, i));
        w.nodeSpin->setFocus();
        // Selects the shown 50, so that the typed digits replace it instead of adding to it.
        w.nodeSpin->selectAll();
        QTest::keyClicks(w.nodeSpin, QStringLiteral("20"));
        // Acting on each digit would have passed through a count of 2, and the nodes from index 2
        // on would have lost their places.
        QCOMPARE(f->nodeCount(), 50); // nothing yet
        QTest::keyClick(w.nodeSpin, Qt::Key_Return);
        QCOMPARE(f->nodeCount(), 20);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(nodeAt(f, i), before.at(i));
        // Enter pressed no button of the editor.
        QCOMPARE(m_doc->fixtures->count(), 1);
    }

    // Showing a template never edits it, also when its count lies outside
    // the spin box's range.
    void showingACountDoesNotEditIt_data()
    {
        QTest::addColumn<int>("nodes");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("shown");
        // The spin box holds 1 to 1000, so a count of 1200 shows as 1000 and a count of 0 as 1,
        // while the template keeps its own.
        QTest::newRow("1200 nodes") << 1200 << false << 1000;
        QTest::newRow("no nodes, locked") << 0 << true << 1;
        QTest::newRow("no nodes") << 0 << false << 1;
    }
    void showingACountDoesNotEditIt()
    {
        QFETCH(int, nodes);
        QFETCH(bool, locked);
        QFETCH(int, shown);
        makeFixture(m_doc->fixtures, QStringLiteral("A"), 2);
        FixtureItem *f = makeFixture(m_doc->fixtures, QStringLiteral("B"), nodes, locked);
        // Created after the templates are made, so that changes from the setup are not counted.
        QSignalSpy dirty(m_doc->fixtures, &FixtureContainer::dirty);
        EditorWidgets w(open());
        w.list->setCurrentRow(1);
        QCOMPARE(m_dialog->currentId(), f->id());
        QCOMPARE(w.nodeSpin->value(), shown);
        QCOMPARE(f->nodeCount(), nodes);
        // Leaving and coming back sets the spin box twice more. If its change signal were taken
        // for an edit, 1200 nodes would be cut to 1000.
        w.list->setCurrentRow(0);
        w.list->setCurrentRow(1);
        QCOMPARE(f->nodeCount(), nodes);
        QCOMPARE(dirty.count(), 0);
    }

    void enterPressesNoButton()
    {
        makeFixture(m_doc->fixtures, QStringLiteral("Strip"), 3);
        EditorWidgets w(open());
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        // In a QDialog an Enter key that the focused widget leaves unhandled clicks the default
        // button, so both widgets are tried with both keys.
        for (QWidget *target : {static_cast<QWidget *>(w.list), static_cast<QWidget *>(w.nodeSpin)}) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
            QTest::keyClick(target, Qt::Key_Enter);
        }
        // No template was added, no question was asked and the dialog did not close.
        QCOMPARE(m_doc->fixtures->count(), 1);
        QVERIFY(m_seam->asked.isEmpty());
        QVERIFY(m_dialog->isVisible());
    }

    // The canvas's Scale Selection runs the real scale dialog. Text that
    // reads as no factor (an empty edit, 0) cancels: the nodes stay where
    // they are and nothing is marked changed.
    void scaleThroughTheEditor_data()
    {
        QTest::addColumn<QString>("horizontal");
        QTest::addColumn<QString>("vertical");
        QTest::addColumn<bool>("pressOk");
        QTest::addColumn<QList<QPointF>>("after");
        const QList<QPointF> unchanged{{10, 10}, {20, 10}, {30, 20}};
        // The selection grows from its top left corner at (10, 10). Node 2 is 20 right of it and
        // 10 below, so doubling puts it at (10 + 40, 10 + 20) = (50, 30).
        QTest::newRow("2 by 2") << "2" << "2" << true << QList<QPointF>{{10, 10}, {30, 10}, {50, 30}};
        // Results land on steps of ten. Node 1 would come to x = 15 and ends at 20, while node 2
        // comes to exactly 10 + 0.5 * 20 = 20.
        QTest::newRow("0.5 by 1") << "0.5" << "1" << true << QList<QPointF>{{10, 10}, {20, 10}, {20, 20}};
        QTest::newRow("empty horizontal") << "" << "2" << true << unchanged;
        QTest::newRow("empty vertical") << "2" << "" << true << unchanged;
        QTest::newRow("zero") << "0" << "0" << true << unchanged;
        QTest::newRow("point") << "." << "2" << true << unchanged;
        QTest::newRow("cancel") << "3" << "3" << false << unchanged;
    }
    void scaleThroughTheEditor()
    {
        QFETCH(QString, horizontal);
        QFETCH(QString, vertical);
        QFETCH(bool, pressOk);
        QFETCH(QList<QPointF>, after);
        m_seam.reset(); // the program's own dialogs
        FixtureItem *f = makeFixture(m_doc->fixtures, QStringLiteral("Strip"), 3);
        // Moves node 2 out of the row, so that the vertical factor has something to act on.
        f->setNodeLocation(2, 30, 20);
        open();
        selectNodes(*m_dialog, f, {0, 1, 2});
        QSignalSpy dirty(m_doc->fixtures, &FixtureContainer::dirty);
        QAction *scale = menuEntry(m_dialog->view(), QStringLiteral("Scale Selection"));
        QVERIFY(scale);
        // Brings the enabled state up to date with the selection made above; the action is looked
        // up only once.
        m_dialog->view()->updateContextMenu();
        QVERIFY(scale->isEnabled());
        bool answered = false;
        // Has to be set up before trigger(), which does not return until the modal dialog is
        // closed. A failing QVERIFY in here leaves only the lambda, so answered tells the test
        // whether the script got as far as filling in the edits.
        whenModal([&](QWidget *w) {
            auto *d = qobject_cast<ScaleDialog *>(w);
            QVERIFY(d);
            d->m_horizontalEdit->setText(horizontal);
            d->m_verticalEdit->setText(vertical);
            answered = true;
            (pressOk ? d->buttonOk : d->buttonCancel)->click();
        });
        scale->trigger();
        QVERIFY(answered);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(nodeAt(f, i), after.at(i));
        // Node 2 moves in each row that scales, so its expected place tells the cases apart. One
        // scaling of three nodes reports one change; a cancelled one reports none.
        QCOMPARE(dirty.count(), after.at(2) == QPointF(30, 20) ? 0 : 1);
    }

    // The scale edits read numbers the C way whatever the user's locale: a
    // decimal comma cannot be typed, so it can never read as 0.
    void scaleEditRefusesADecimalComma()
    {
        // Set before the dialog is built, because a default locale is picked up when an object is
        // constructed.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ScaleDialog dialog;
        dialog.m_horizontalEdit->clear();
        QTest::keyClicks(dialog.m_horizontalEdit, QStringLiteral("2,5"));
        // Restored before the checks, since a failing QVERIFY returns at once and would leave the
        // German default to later tests.
        QLocale::setDefault(QLocale::c());
        QVERIFY(!dialog.m_horizontalEdit->text().contains(QLatin1Char(',')));
        QVERIFY(dialog.getHorizontalScale() > 0.0);
    }

private:
    // The dialog has no parent, so m_dialog is its only owner. A second call in the same test
    // would destroy the first dialog and leave an EditorWidgets on it dangling.
    FixtureDialog &open()
    {
        m_dialog = std::make_unique<FixtureDialog>(m_doc->fixtures, nullptr,
                                                   QStringLiteral("fixture dialog"));
        return *m_dialog;
    }

    // Members are destroyed from last to first, which gives the same order as cleanup(): dialog,
    // seam, document.
    std::unique_ptr<Document> m_doc;
    std::unique_ptr<ScriptedDialogSeam> m_seam;
    std::unique_ptr<FixtureDialog> m_dialog;
};

// Creates the application object before any test runs, which widgets need. The moc output is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFixtureDialog)
#include "tst_fixturedialog.moc"

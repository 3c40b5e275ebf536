// The main window: start-up state, caption and unsaved-changes rule, the
// status bar counts, the Edit menu's enabling, the commands (triggered by
// their actions' object names, dialogs answered by a scripted seam), the
// canvas toolbar, the stored settings, "Always on top" and closing.

#include "MainWindowRig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QFileOpenEvent>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

#include "AboutDialogBase.h"
#include "Canvas.h"
#include "CanvasImage.h"
#include "CanvasItem.h"
#include "FixtureDialog.h"
#include "MapCanvasView.h"
#include "MapItemDrag.h"
#include "MultiAddDialog.h"
#include "PrefsDialog.h"
#include "RegionDialog.h"
#include "RegionContainer.h"
#include "RegionItem.h"
#include "SmartAssociateDialog.h"
#include "SupplyCounts.h"
#include "SupplyDialog.h"
#include "SupplyMapItem.h"
#include "TemplateDialog.h"
#include "ToolTipSwitch.h"

using Answer = DialogSeam::Answer;

namespace {

// Finds a command by its action's object name, so the tests do not depend on menu wording. An
// unknown name ends the program with qFatal instead of returning null, because callers use the
// result at once and a QVERIFY cannot leave a function that returns a value.
QAction *action(ZelmMainWindow &w, const char *name)
{
    auto *a = w.findChild<QAction *>(QString::fromLatin1(name));
    if (!a)
        qFatal("no action %s", name);
    return a;
}

// Puts the expected window title together: the fixed program and build text, then the tail, so " -
// New Map" gives "Zelmcraft 1.2 [Build 20050808] - New Map". The tail is read as UTF-8 because one
// test passes a file name with accented letters.
QString caption(const char *tail)
{
    return QStringLiteral("Zelmcraft 1.2 [Build 20050808]") + QString::fromUtf8(tail);
}

// A small map the loader reads without complaint.
QByteArray smallMap()
{
    // Holds a geometry and one region but no interface, so a test that needs unsaved changes after
    // loading it must first place a supply.
    return QByteArrayLiteral("<vellmap>\n <mapfileversion>2</mapfileversion>\n <geometry>\n"
                             "  <vminx>0</vminx>\n  <vminy>0</vminy>\n"
                             "  <vmaxx>800</vmaxx>\n  <vmaxy>600</vmaxy>\n"
                             " </geometry>\n <region>\n  <number>9001</number>\n"
                             "  <name>Stage</name>\n  <color>#00ff00</color>\n </region>\n"
                             "</vellmap>\n");
}

// True only if the file opened and took every byte; a short write counts as failure. The file
// closes as the function returns, so its content is on disk before a loader reads it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Runs every question and warning as a real box does, in a nested event
// loop that delivers whatever arrives meanwhile; records the most boxes
// open at once and the caption each box was shown over.
class ModalSeam : public ScriptedDialogSeam
{
public:
    // Set by the test once the window exists, since the seam has to be made before it. While null,
    // an empty caption is recorded.
    QWidget *window = nullptr;
    int open = 0;
    // A value of 1 at the end means that no box was opened while another was still up.
    int deepest = 0;
    QStringList captions;
    QMap<QString, Answer> answers; // by title; the others get `answer`

    // The base class records the question first and its own answer is dropped. The answer is
    // looked up only after the nested loop has ended, as with a real box, which returns once the
    // user has pressed a button.
    Answer question(QWidget *parent, const QString &title, const QString &text,
                    Buttons buttons) override
    {
        ScriptedDialogSeam::question(parent, title, text, buttons);
        box();
        return answers.value(title, answer);
    }
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        ScriptedDialogSeam::warning(parent, title, text);
        box();
    }

private:
    // Counts itself before taking the maximum and leaves the count only after its loop has ended.
    // If an event delivered in that loop opens another box, that one sees open at 2 and deepest
    // keeps it. The caption is taken before the loop, so it shows the window as it was when the
    // box appeared.
    void box()
    {
        deepest = qMax(deepest, ++open);
        captions << (window ? window->windowTitle() : QString());
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        // Posted events are delivered here, file-open requests among them, so a load that could
        // start inside another one gets its chance to do so.
        loop.exec();
        --open;
    }
};

// Tells whether a tool tip request reached it.
class TipProbe : public QWidget
{
public:
    bool asked = false;

protected:
    // Qt runs event filters before event(), so a request swallowed by a filter leaves asked false.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip)
            asked = true;
        return QWidget::event(e);
    }
};

} // namespace

// Each test makes its own window on an emptied settings store, works it through actions, signals
// or direct calls, and reads the outcome from the window's containers, labels and dialogs. Where
// dialogs are scripted, the seam is declared before the window, so it is destroyed after it and
// can still answer while the window goes away. Status bar counts are brought up to date from the
// event loop, so tests wait for them with the QTRY macros instead of reading them straight after a
// command.
class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each test and each data row, so values stored for one row cannot
    // leak into the next.
    void init() { Rig::clearSettings(); }

    void startUp();
    void dirtyOnlyWhilePlaced();
    void countsFollowEachCommand();
    void countsCoalesceABurst();
    void editMenuEnablesOnShow();
    void mapTipsInTheStatusBar();
    void viewCommands();
    void changeGrid();
    void addSupplyTemplate();
    void addMultipleAndAutoResize();
    void smartAssociateAndPreferences();
    void aboutBox();
    void realModalDialogs();
    void canvasSizeSpins();
    void regionCombo();
    void settingsTable_data();
    void settingsTable();
    void coloursApplied();
    void maximizedRestore();
    void alwaysOnTopRoundTrip();
    void closeStoresStateAndEndsTheProgram();
    void closeWithUnsavedChanges_data();
    void closeWithUnsavedChanges();
    void openDocumentsInTurn();
    void smartAssociateAfterASupplyWentAway();
};

void TestMainWindow::startUp()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    QCOMPARE(w->windowTitle(), caption(" - New Map"));
    QCOMPARE(g_Zelm, w.get());

    // The permanent labels, left to right, with their tool tips.
    QList<QLabel *> labels;
    // Walks all labels under the status bar and keeps the three known ones. Reaching three proves
    // that each of them is a separate label living in the status bar, not merely that the window
    // returns pointers.
    for (QLabel *l : w->statusBar()->findChildren<QLabel *>())
        if (l == w->nodeCountLabel() || l == w->interfaceCountLabel() || l == w->connectionLabel())
            labels << l;
    QCOMPARE(labels.size(), 3);
    // Positions are only settled once the window is laid out and shown, so the left to right check
    // has to wait for that.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->nodeCountLabel()->x() < w->interfaceCountLabel()->x());
    QVERIFY(w->interfaceCountLabel()->x() < w->connectionLabel()->x());
    QCOMPARE(w->nodeCountLabel()->text(), QStringLiteral(" 0 nodes "));
    QCOMPARE(w->interfaceCountLabel()->text(), QStringLiteral(" 0 interfaces "));
    QCOMPARE(w->connectionLabel()->text(), QStringLiteral(" Not Connected "));
    QCOMPARE(w->nodeCountLabel()->toolTip(), QStringLiteral("Nodes in current map"));
    QCOMPARE(w->interfaceCountLabel()->toolTip(), QStringLiteral("Interfaces in current map"));
    QCOMPARE(w->connectionLabel()->toolTip(), QStringLiteral("Zorvan connection status"));
    for (QLabel *l : {w->nodeCountLabel(), w->interfaceCountLabel(), w->connectionLabel()})
        QCOMPARE(l->textFormat(), Qt::PlainText);

    // The document as the constructor wired it: the window's own objects,
    // named, the map view inside the central frame.
    for (const char *name : {"container manager", "canvas", "canvas container",
                             "template container", "supply container", "fixture container",
                             "region container", "ManagerLink"}) {
        // Searches direct children only: an object of the right name that hangs deeper in the tree
        // does not count, as these have to belong to the window itself.
        QObject *o = w->findChild<QObject *>(QString::fromLatin1(name),
                                             Qt::FindDirectChildrenOnly);
        QVERIFY2(o, name);
    }
    QCOMPARE(w->mapView()->objectName(), QStringLiteral("map view"));
    // The manager and the map view must hold the very same containers the window hands out, or
    // edits made through one would not show up in the other.
    QCOMPARE(w->containerManager()->canvasContainer(), w->canvasContainer());
    QCOMPARE(w->containerManager()->supplyContainer(), w->supplyContainer());
    QCOMPARE(w->containerManager()->regionContainer(), w->regionContainer());
    QCOMPARE(w->mapView()->supplyContainer(), w->supplyContainer());
    QCOMPARE(w->mapView()->parentWidget(), w->m_frame);
    QCOMPARE(w->canvasContainer()->gridSpacing(), 10);
    int vw = 0, vh = 0;
    w->canvasContainer()->videoSize(vw, vh);
    QCOMPARE(QSize(vw, vh), QSize(720, 480));
    QCOMPARE(w->m_imageWidthSpin->value(), 720);
    QCOMPARE(w->m_imageHeightSpin->value(), 480);
    QVERIFY(w->m_lockRatioCheck->isChecked());
    QVERIFY(w->autoSaveTimer()->isActive());
    // In milliseconds, so five minutes; the same value is expected when nothing usable is stored.
    QCOMPARE(w->autoSaveTimer()->interval(), 300000);
    QVERIFY(w->fixtureContainer()->colourSampler());

    // The template editors exist, hidden, as children ("Always on top").
    QVERIFY(w->fixtureDialog() && w->templateDialog());
    QVERIFY(w->fixtureDialog()->isHidden() && w->templateDialog()->isHidden());
    QCOMPARE(w->fixtureDialog()->parentWidget(), w.get());
    QCOMPARE(w->fixtureDialog()->objectName(), QStringLiteral("fixture dialog"));
    QCOMPARE(w->templateDialog()->objectName(), QStringLiteral("template dialog"));
    // Unlike the two editors above, the interface editor is not made at start;
    // alwaysOnTopRoundTrip gets it by triggering its Show action.
    QVERIFY(!w->supplyDialog());

    // These three stay off until the Edit menu is about to open, which is when selection and
    // clipboard are looked at.
    QVERIFY(!action(*w, "CopyAction")->isEnabled());
    QVERIFY(!action(*w, "PasteAction")->isEnabled());
    QVERIFY(!action(*w, "DeleteAction")->isEnabled());
    QVERIFY(!action(*w, "ShowGridAction")->isChecked());
    for (const char *on : {"SnapToGridAction", "DisplayItemAction", "PaintItemAction",
                           "AlwaysOnTopAction"})
        QVERIFY2(action(*w, on)->isChecked(), on);

    // The open-documents requests go to this window while it lives.
    QFileOpenEvent none{QString()};
    // An empty path opens nothing, but a result of true shows that the window's filter took the
    // event. The same event returns false below, once the window and its filter are gone.
    QVERIFY(QCoreApplication::sendEvent(qApp, &none));
    w.reset();
    // The global pointer must be cleared by the window's destruction, or later code would follow
    // it to a dead window.
    QVERIFY(!g_Zelm);
    QVERIFY(!QCoreApplication::sendEvent(qApp, &none));
}

void TestMainWindow::dirtyOnlyWhilePlaced()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    // makeTemplate only creates the template and its fixture; nothing lies on the map until place
    // is called.
    TemplateItem *t = Rig::makeTemplate(*w, QStringLiteral("T"), 2, 1);

    // Nothing placed: template edits never mark the map.
    emit w->templateContainer()->dirty();
    emit w->fixtureContainer()->dirty();
    // Even a direct request is refused while the map is empty, so the rule sits in setDirty itself
    // and not only in the signal handling.
    w->setDirty(true);
    QVERIFY(!w->dirty());
    QCOMPARE(w->windowTitle(), caption(" - New Map"));

    Rig::place(*w, t, 100, 100);
    // The same signal that had no effect above now marks the map, the placed supply being the only
    // difference.
    emit w->templateContainer()->dirty();
    QVERIFY(w->dirty());
    QCOMPARE(w->windowTitle(), caption(" - New Map*"));
    // The caption names the file only.
    w->setMapPath(QStringLiteral("/some/folder/show.vlp"));
    w->createCaption();
    QCOMPARE(w->windowTitle(), caption(" - show.vlp*"));
    // No createCaption call follows, so setDirty has to refresh the caption itself for the star to
    // go.
    w->setDirty(false);
    QCOMPARE(w->windowTitle(), caption(" - show.vlp"));
}

void TestMainWindow::countsFollowEachCommand()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    TemplateItem *t = Rig::makeTemplate(*w, QStringLiteral("T"), 3, 2); // 6 nodes

    // One placement: the registry lists the supply before it is placed.
    w->canvasContainer()->addTemplateAt(t, QPoint(100, 100));
    // The count is made later from the event loop, so the first label is waited for. The node
    // label is then read without waiting, which asks that both be up to date by then.
    QTRY_COMPARE(w->interfaceCountLabel()->text(), QStringLiteral(" 1 interfaces "));
    QCOMPARE(w->nodeCountLabel()->text(), QStringLiteral(" 6 nodes "));

    // An array of 3 by 2 in one command: all six counted, not five.
    w->canvasContainer()->addMultipleTemplates(t, 3, 2, false, false);
    // 3 by 2 adds six supplies to the one already there, giving 7, and 7 times 6 nodes gives 42.
    QTRY_COMPARE(w->interfaceCountLabel()->text(), QStringLiteral(" 7 interfaces "));
    QCOMPARE(w->nodeCountLabel()->text(), QStringLiteral(" 42 nodes "));

    // A supply listed but not placed does not count.
    w->supplyContainer()->createNewSupply();
    // The label already reads 7, so waiting for that text would pass before any recount had run.
    // Waiting until nothing is pending makes the next check see the new result.
    QTRY_VERIFY(!w->supplyCounts()->pending());
    QCOMPARE(w->interfaceCountLabel()->text(), QStringLiteral(" 7 interfaces "));

    // The map's "Change Selected Templates" gives the seven supplies new
    // map items: the nodes are counted again, though no supply was listed
    // or placed anew.
    seam.chosenTemplate = Rig::makeTemplate(*w, QStringLiteral("U"), 5, 1); // 5 nodes
    w->mapView()->selectAllItems();
    w->mapView()->handleChangeSelectionTemplates();
    // Seven supplies with a five-node template each: 7 times 5 is 35, down from 42.
    QTRY_COMPARE(w->nodeCountLabel()->text(), QStringLiteral(" 35 nodes "));
    QCOMPARE(w->interfaceCountLabel()->text(), QStringLiteral(" 7 interfaces "));
}

// Guards the cost of a large discovery: however many changes arrive before the event loop runs
// again, they must lead to one recount, not one for each supply.
void TestMainWindow::countsCoalesceABurst()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    TemplateItem *t = Rig::makeTemplate(*w, QStringLiteral("T"), 1, 1);
    // Lets any count still owed from start-up or from making the template finish, so that the
    // number taken next is a settled starting point.
    QTRY_VERIFY(!w->supplyCounts()->pending());
    const int before = w->supplyCounts()->recounts();
    // A discovery burst announces every supply on its own.
    for (int i = 0; i < 500; ++i) {
        // Lays the supplies out in rows of 20, ten units apart: i = 0 lands at (40, 40) and i =
        // 499 at (230, 280).
        Rig::place(*w, t, 40 + i % 20 * 10, 40 + i / 20 * 10);
        // Nothing in this loop returns to the event loop, so all the announcements pile up before
        // a recount can run.
        emit w->supplyContainer()->updatedList();
    }
    QTRY_VERIFY(!w->supplyCounts()->pending());
    // Exactly one more: none would mean that the burst was missed, and more would mean that it was
    // not gathered up.
    QCOMPARE(w->supplyCounts()->recounts(), before + 1);
    QCOMPARE(w->interfaceCountLabel()->text(), QStringLiteral(" 500 interfaces "));
    QCOMPARE(w->nodeCountLabel()->text(), QStringLiteral(" 500 nodes "));
}

void TestMainWindow::editMenuEnablesOnShow()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    TemplateItem *t = Rig::makeTemplate(*w, QStringLiteral("T"), 1, 1);
    Rig::place(*w, t, 100, 100);
    w->selectAllItems();
    QVERIFY(!w->canvasContainer()->selectedItems().isEmpty());
    // Only the menu's opening changes the three.
    QVERIFY(!action(*w, "CopyAction")->isEnabled());
    // Sending the signal by hand does what opening the menu would do, without a popup that would
    // wait for input.
    emit w->editMenu->aboutToShow();
    QVERIFY(action(*w, "CopyAction")->isEnabled());
    QVERIFY(action(*w, "DeleteAction")->isEnabled());
    QVERIFY(!action(*w, "PasteAction")->isEnabled());

    w->mapView()->clearSelection();
    // The selection is empty by now, yet Copy stays enabled until the menu is about to open again.
    QVERIFY(action(*w, "CopyAction")->isEnabled());

    auto *mime = new QMimeData;
    // The length of 9 takes in the literal's closing zero byte after its eight characters; without
    // it QByteArray would stop at the eighth.
    mime->setData(MapItemDrag::MimeType, QByteArray("1:2:3:0:", 9));
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    emit w->editMenu->aboutToShow();
    QVERIFY(!action(*w, "CopyAction")->isEnabled());
    QVERIFY(!action(*w, "DeleteAction")->isEnabled());
    QVERIFY(action(*w, "PasteAction")->isEnabled());
    // Replaces the whole clipboard content, so the map item format is gone and Paste has nothing
    // it can use.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    emit w->editMenu->aboutToShow();
    QVERIFY(!action(*w, "PasteAction")->isEnabled());
}

void TestMainWindow::mapTipsInTheStatusBar()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    TemplateItem *t = Rig::makeTemplate(*w, QStringLiteral("T"), 4, 2);
    PowerSupply *s = Rig::place(*w, t, 100, 100);
    s->setIDString(QStringLiteral("Left truss"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The centre of the item in scene coordinates, turned into viewport coordinates below because
    // the help event is delivered to the viewport and not to the view.
    const QRect item = s->placedItem()->itemBoundingRect();
    const QPoint onItem = w->mapView()->mapFromScene(QPointF(item.center()));
    QWidget *viewport = w->mapView()->viewport();
    QHelpEvent help(QEvent::ToolTip, onItem, viewport->mapToGlobal(onItem));
    // Sent directly, so the test does not depend on a real mouse or on the toolkit's hover delay.
    QCoreApplication::sendEvent(viewport, &help);
    QCOMPARE(w->statusBar()->currentMessage(),
             QStringLiteral("Left truss (%1)").arg(s->IP().toString()));
    // Off the item the tip goes, and the status text with it.
    QHelpEvent away(QEvent::ToolTip, QPoint(2, 2), viewport->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(viewport, &away);
    QVERIFY(w->statusBar()->currentMessage().isEmpty());
}

void TestMainWindow::viewCommands()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    TemplateItem *t = Rig::makeTemplate(*w, QStringLiteral("T"), 1, 1);
    PowerSupply *s = Rig::place(*w, t, 100, 100);

    // trigger() flips a checkable action. The grid starts off and the other three switches start
    // on, as startUp checks, so each one is expected to end up opposite to its start.
    action(*w, "ShowGridAction")->trigger();
    QVERIFY(w->canvasContainer()->displayingGrid());
    QVERIFY(w->canvasContainer()->gridLineCount() > 0);
    action(*w, "SnapToGridAction")->trigger();
    QVERIFY(!w->canvasContainer()->snapToGrid());
    action(*w, "DisplayItemAction")->trigger();
    QVERIFY(!w->canvasContainer()->displayMapItemStructure());
    action(*w, "PaintItemAction")->trigger();
    QVERIFY(!w->canvasContainer()->paintMapItemStructure());
    const double zoom = w->mapView()->zoomFactor();
    action(*w, "ZoomInAction")->trigger();
    QVERIFY(w->mapView()->zoomFactor() > zoom);
    action(*w, "ZoomOutAction")->trigger();
    // One step out has to undo one step in; QCOMPARE allows a small rounding difference between
    // doubles.
    QCOMPARE(w->mapView()->zoomFactor(), zoom);
    action(*w, "SelectAllAction")->trigger();
    QVERIFY(s->selected());
    // Delete goes through the action once the menu enabled it.
    emit w->editMenu->aboutToShow();
    // QAction::trigger does nothing on a disabled action, so without the menu signal before it the
    // supply would remain and the next check would fail.
    action(*w, "DeleteAction")->trigger();
    QVERIFY(w->supplyContainer()->allMapItems().isEmpty());
    // None of these asked anything.
    QVERIFY(seam.messages.isEmpty());
}

void TestMainWindow::changeGrid()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    TemplateItem *t = Rig::makeTemplate(*w, QStringLiteral("T"), 1, 1);
    // Needed for the dirty check further down: with nothing placed the map could not be marked at
    // all, and the check would pass for the wrong reason.
    Rig::place(*w, t, 100, 100);
    w->setDirty(false);
    QStringList asked;
    int answer = 25;
    // Called in place of showing the dialog; what it returns is taken as the dialog's result. A
    // dialog of another kind is turned down, which leaves the recorded list empty and fails the
    // comparison.
    seam.onExec = [&](QDialog *d) {
        auto *input = qobject_cast<QInputDialog *>(d);
        if (!input)
            return int(QDialog::Rejected);
        asked << input->objectName() << input->windowTitle() << input->labelText()
              << QStringLiteral("%1 %2..%3 step %4").arg(input->intValue())
                     .arg(input->intMinimum()).arg(input->intMaximum()).arg(input->intStep());
        // Adds an extra entry only when the dialog is set up wrongly, so the list comparison fails
        // and its output tells why.
        if (!input->isModal() || input->parentWidget() != w.get())
            asked << QStringLiteral("not modal on the window");
        input->setIntValue(answer);
        return int(QDialog::Accepted);
    };
    action(*w, "ChangeGridAction")->trigger();
    QCOMPARE(asked, (QStringList{"grid spacing dialog", "Change Grid Spacing",
                                 "Select a new grid spacing", "10 1..1024 step 1"}));
    QCOMPARE(w->canvasContainer()->gridSpacing(), 25);
    // Grid spacing is a matter of view and not part of the map's unsaved changes.
    QVERIFY(!w->dirty());
    seam.onExec = nullptr; // cancelled
    action(*w, "ChangeGridAction")->trigger();
    QCOMPARE(w->canvasContainer()->gridSpacing(), 25);
}

void TestMainWindow::addSupplyTemplate()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    QStringList offered;
    QString title;
    QString choice;
    // Plays the item box: it notes what was offered, puts the test's choice into chosen and
    // returns true for OK. With no handler set, the box counts as cancelled.
    seam.onItem = [&](const QString &tt, const QStringList &items, QString &chosen) {
        title = tt;
        offered = items;
        chosen = choice;
        return true;
    };
    // No templates (the shipped defaults taken away): an empty list, and OK
    // places nothing.
    QStringList names;
    SortedTemplateList loaded;
    w->templateContainer()->listTemplates(names, loaded);
    // Walks the local list filled above, so taking templates out of the container does not disturb
    // the loop.
    for (TemplateItem *t : loaded)
        w->templateContainer()->removeTemplate(t->id());
    action(*w, "AddTemplateAction")->trigger();
    QCOMPARE(title, QStringLiteral("Add Supply Template"));
    QVERIFY(offered.isEmpty());
    QCOMPARE(w->supplyContainer()->count(), 0);

    Rig::makeTemplate(*w, QStringLiteral("zeta"), 1, 1);
    TemplateItem *alpha = Rig::makeTemplate(*w, QStringLiteral("Alpha"), 1, 1);
    choice = QStringLiteral("Alpha");
    action(*w, "AddTemplateAction")->trigger();
    // Alpha was made second but comes first, so the list is ordered by name and not by creation.
    QCOMPARE(offered, (QStringList{"Alpha", "zeta"}));
    QCOMPARE(w->supplyContainer()->count(), 1);
    // The chosen text has to lead back to the template itself, not just to one supply of some
    // kind.
    QCOMPARE(w->supplyContainer()->supplies().first()->templateItem(), alpha);

    // A name not offered, and Cancel, place nothing.
    choice = QStringLiteral("missing");
    action(*w, "AddTemplateAction")->trigger();
    seam.onItem = nullptr;
    action(*w, "AddTemplateAction")->trigger();
    QCOMPARE(w->supplyContainer()->count(), 1);
}

void TestMainWindow::addMultipleAndAutoResize()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    // Auto-resize with nothing placed changes nothing and marks nothing.
    action(*w, "ResizeCanvasAction")->trigger();
    int vw = 0, vh = 0;
    w->canvasContainer()->videoSize(vw, vh);
    QCOMPARE(QSize(vw, vh), QSize(720, 480));
    QVERIFY(!w->dirty());

    // B is made before A, and the handler below picks no template. All the new supplies must still
    // use A, so the dialog has to start on the first template by name.
    Rig::makeTemplate(*w, QStringLiteral("B"), 1, 1);
    TemplateItem *a = Rig::makeTemplate(*w, QStringLiteral("A"), 1, 1);
    QDialog *shown = nullptr;
    seam.onExec = [&](QDialog *d) {
        shown = d;
        auto *dialog = qobject_cast<MultiAddDialog *>(d);
        // The spins are reached by object name, so renaming them in the dialog would leave a null
        // pointer here.
        dialog->findChild<QSpinBox *>(QStringLiteral("m_acrossSpin"))->setValue(4);
        dialog->findChild<QSpinBox *>(QStringLiteral("m_downSpin"))->setValue(3);
        return int(QDialog::Accepted);
    };
    action(*w, "AddMultipleTemplatesAction")->trigger();
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), QStringLiteral("multi add dialog"));
    // 4 across and 3 down make 12.
    QCOMPARE(w->supplyContainer()->count(), 12);
    for (PowerSupply *s : w->supplyContainer()->supplies())
        QCOMPARE(s->templateItem(), a);
    QVERIFY(w->dirty());
    QTRY_COMPARE(w->interfaceCountLabel()->text(), QStringLiteral(" 12 interfaces "));

    seam.onExec = nullptr; // rejected
    action(*w, "AddMultipleTemplatesAction")->trigger();
    QCOMPARE(w->supplyContainer()->count(), 12);

    // Clears the mark left by adding the supplies, so the next check shows that the resize marks
    // the map by itself now that there is something to fit.
    w->setDirty(false);
    action(*w, "ResizeCanvasAction")->trigger();
    QVERIFY(w->dirty());
}

void TestMainWindow::smartAssociateAndPreferences()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    QStringList names;
    seam.onExec = [&](QDialog *d) {
        // Notes which dialog came up, then rejects it, so the first part of the test can show that
        // a rejected dialog changes nothing.
        names << d->objectName();
        if (!d->isModal() || d->parentWidget() != w.get())
            names << QStringLiteral("not modal on the window");
        return int(QDialog::Rejected);
    };
    action(*w, "SmartAssociateAction")->trigger();
    QCOMPARE(names, QStringList{"multi add dialog"});

    // Preferences accepted: the stored colours and switches apply at once.
    action(*w, "PrefsAction")->trigger();
    QCOMPARE(names.last(), QStringLiteral("prefs dialog"));
    // The test writes the settings itself, since the scripted dialog closes without anyone editing
    // it. They are stored before a rejected run, so the red still found afterwards shows that only
    // an accepted dialog makes the window read them.
    Rig::store(ZelmSettings::SelColor, QStringLiteral("#123456"));
    Rig::store(ZelmSettings::EnableAutosave, false);
    action(*w, "PrefsAction")->trigger();
    QCOMPARE(w->supplyContainer()->selectionColor(), QColor(Qt::red)); // rejected
    QVERIFY(w->autoSaveTimer()->isActive());
    seam.onExec = [](QDialog *) { return int(QDialog::Accepted); };
    action(*w, "PrefsAction")->trigger();
    QCOMPARE(w->supplyContainer()->selectionColor(), QColor(0x12, 0x34, 0x56));
    // One stored selection colour feeds all three containers; leaving one out would show selected
    // items in different colours from editor to editor.
    QCOMPARE(w->fixtureContainer()->selectionColor(), QColor(0x12, 0x34, 0x56));
    QCOMPARE(w->templateContainer()->selectionColor(), QColor(0x12, 0x34, 0x56));
    QVERIFY(!w->autoSaveTimer()->isActive());
    Rig::store(ZelmSettings::EnableAutosave, true);
    Rig::store(ZelmSettings::AutosaveMS, 120000);
    action(*w, "PrefsAction")->trigger();
    // The timer was stopped just before, so accepting has to start it again as well as give it the
    // new interval of two minutes.
    QVERIFY(w->autoSaveTimer()->isActive());
    QCOMPARE(w->autoSaveTimer()->interval(), 120000);
}

void TestMainWindow::aboutBox()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    QStringList rows;
    QString title, version, build, name;
    // Everything needed is copied to local strings inside the handler, because the dialog is only
    // certain to exist while the handler runs.
    seam.onExec = [&](QDialog *d) {
        auto *about = qobject_cast<AboutDialogBase *>(d);
        name = about->objectName();
        title = about->windowTitle();
        version = about->m_versionLabel->text();
        build = about->m_buildLabel->text();
        for (int r = 0; r < about->m_effectTable->rowCount(); ++r)
            rows << about->m_effectTable->item(r, 0)->text();
        return int(QDialog::Accepted);
    };
    action(*w, "AboutAction")->trigger();
    QCOMPARE(name, QStringLiteral("About Dialog"));
    QCOMPARE(title, QStringLiteral("About Zelmcraft"));
    QCOMPARE(version, QStringLiteral("1.2"));
    QCOMPARE(build, QStringLiteral("20050808"));
    // The Qt row is built from the version found at run time, so the test does not tie itself to
    // one Qt release.
    QCOMPARE(rows, (QStringList{"ManagerLink v1.8.0 [Build 2]", "Vell Map Model v1.8.0 [Build 2]",
                                QStringLiteral("Qt v%1").arg(QLatin1String(qVersion()))}));
}

// End to end, without a seam: the real boxes, answered by a modal pump.
void TestMainWindow::realModalDialogs()
{
    auto w = Rig::makeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QStringList seen;
    QTimer pump;
    // Each command below blocks inside its dialog's own event loop, and this timer fires in that
    // loop. A tick finds the modal widget on top, notes it and answers it; a tick without one does
    // nothing.
    connect(&pump, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        seen << QStringLiteral("%1/%2").arg(modal->metaObject()->className(),
                                            modal->windowTitle());
        if (auto *about = qobject_cast<AboutDialogBase *>(modal)) {
            about->buttonOk->click();
        } else if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            // What the box offers, as the user reads it.
            if (input->inputMode() == QInputDialog::IntInput) {
                seen << QStringLiteral("%1 %2 %3..%4").arg(input->labelText())
                            .arg(input->intValue()).arg(input->intMinimum())
                            .arg(input->intMaximum());
                input->setIntValue(40);
            } else {
                // The shipped templates are offered too, in name order.
                const QStringList items = input->comboBoxItems();
                seen << QStringLiteral("%1 [%2..%3]").arg(input->labelText(), items.value(0),
                                                          items.value(items.size() - 1));
                // Takes the first name offered, which is why Alpha is the template expected at the
                // end.
                input->setTextValue(input->comboBoxItems().value(0));
            }
            input->accept();
        } else {
            // A box nobody planned for is closed, so the test fails on the list of boxes seen
            // instead of hanging.
            modal->close();
        }
    });
    Rig::makeTemplate(*w, QStringLiteral("zeta"), 1, 1);
    TemplateItem *alpha = Rig::makeTemplate(*w, QStringLiteral("Alpha"), 1, 1);
    // Has to run before the first trigger, as that call does not return until its box has been
    // answered.
    pump.start(10);
    action(*w, "AboutAction")->trigger();
    action(*w, "ChangeGridAction")->trigger();
    action(*w, "AddTemplateAction")->trigger();
    pump.stop();
    QCOMPARE(seen, (QStringList{"AboutDialogBase/About Zelmcraft",
                                "QInputDialog/Change Grid Spacing",
                                "Select a new grid spacing 10 1..1024",
                                "QInputDialog/Add Supply Template",
                                "Select a supply template: [Alpha..zeta]"}));
    QCOMPARE(w->canvasContainer()->gridSpacing(), 40);
    // The first name, as offered, was taken: Alpha waits at the mouse.
    QCOMPARE(w->supplyContainer()->count(), 1);
    QCOMPARE(w->supplyContainer()->supplies().first()->templateItem(), alpha);
}

void TestMainWindow::canvasSizeSpins()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    TemplateItem *t = Rig::makeTemplate(*w, QStringLiteral("T"), 1, 1);
    Rig::place(*w, t, 100, 100);
    w->setDirty(false);
    // Counts size changes from here on, so those made during construction do not matter.
    QSignalSpy sizes(w->canvasContainer(), &CanvasContainer::videoSizeChanged);

    // The aspect lock: the height follows, once, and its spin shows it.
    w->m_imageWidthSpin->setValue(900);
    int vw = 0, vh = 0;
    w->canvasContainer()->videoSize(vw, vh);
    // The start size of 720 by 480 has a ratio of 3 to 2, so a width of 900 gives a height of 600.
    QCOMPARE(QSize(vw, vh), QSize(900, 600));
    QCOMPARE(w->m_imageHeightSpin->value(), 600);
    // Moving the height spin to follow must not count as an edit of its own; otherwise a second
    // resize would be announced here.
    QCOMPARE(sizes.count(), 1);
    QVERIFY(!w->dirty());

    // With the lock off the height goes to 700 alone; with it on, the width would have had to
    // follow.
    w->m_lockRatioCheck->setChecked(false);
    w->m_imageHeightSpin->setValue(700);
    w->canvasContainer()->videoSize(vw, vh);
    QCOMPARE(QSize(vw, vh), QSize(900, 700));
    QCOMPARE(w->m_imageWidthSpin->value(), 900);

    // A size set by the program moves the spins without resizing again.
    sizes.clear();
    w->canvasContainer()->setVideoSize(1024, 768);
    // The two spins are set from the new size, but their own change signals must not send it back
    // to the canvas.
    QCOMPARE(sizes.count(), 1);
    QCOMPARE(w->m_imageWidthSpin->value(), 1024);
    QCOMPARE(w->m_imageHeightSpin->value(), 768);
}

void TestMainWindow::regionCombo()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    QCOMPARE(w->m_regionsCombo->count(), 1);
    QCOMPARE(w->m_regionsCombo->itemText(0), QStringLiteral("Base Region"));
    // Renders the entry's icon to an image so its colour can be read. The centre pixel is used,
    // clear of any border drawn round the swatch.
    const QImage swatch = w->m_regionsCombo->itemIcon(0).pixmap(10, 10).toImage();
    QCOMPARE(swatch.size(), QSize(10, 10));
    QCOMPARE(swatch.pixelColor(5, 5), QColor(0x00, 0x00, 0xff));

    RegionItem *red = w->regionContainer()->createNewRegion();
    red->setName(QStringLiteral("Stage"));
    red->setColor(Qt::red);
    w->regionContainer()->regionValuesChanged();
    QTRY_COMPARE(w->m_regionsCombo->count(), 2);
    // The row is looked up in regionList instead of being assumed, since the combo and that list
    // must keep the same order for an index to mean the same region in both.
    const int stage = int(w->regionList().indexOf(red));
    QVERIFY(stage >= 0);
    QCOMPARE(w->m_regionsCombo->itemText(stage), QStringLiteral("Stage"));
    QCOMPARE(w->m_regionsCombo->itemIcon(stage).pixmap(10, 10).toImage().pixelColor(5, 5),
             QColor(Qt::red));

    // Emitted by hand because setCurrentIndex does not send activated, the signal for a choice by
    // the user.
    emit w->m_regionsCombo->activated(stage);
    QCOMPARE(w->regionContainer()->currentRegion(), red);
    // Out of the list: no current region.
    w->regionSelected(7);
    QVERIFY(!w->regionContainer()->currentRegion());
    // A current region not listed shows the first entry.
    emit w->regionContainer()->updatedList();
    // The combo cannot show "no region", so after a refresh it falls back to the first entry even
    // though the container has no current region.
    QCOMPARE(w->m_regionsCombo->currentIndex(), 0);
}

// Values as a user may leave them in the settings file (text), and what
// the window makes of them at start.
void TestMainWindow::settingsTable_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("interval");  // -1: timer stopped
    QTest::addColumn<QPoint>("moved");  // (-1, -1): not moved
    QTest::addColumn<QSize>("resized"); // invalid: toolkit's size
    QTest::addColumn<bool>("toolTips");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<QColor>("selection");

    const QColor red(Qt::red);
    const QPoint none(-1, -1);
    // Fills in the results of an empty store as defaults, so a row names only what its stored
    // values change.
    auto row = [&](const char *name, const QVariantMap &m, int interval, QPoint moved = QPoint(-1, -1),
                   QSize resized = QSize(), bool tips = true, bool top = true,
                   QColor sel = QColor(Qt::red)) {
        QTest::newRow(name) << m << interval << moved << resized << tips << top << sel;
    };
    row("nothing stored", {}, 300000);
    row("interval 90000", {{"autosaveMS", "90000"}}, 90000);
    // Zero and negative intervals, like text that is not a number, fall back to five minutes and
    // do not stop the timer; only the separate autosave switch does that.
    row("interval 0", {{"autosaveMS", "0"}}, 300000);
    row("interval negative", {{"autosaveMS", "-5"}}, 300000);
    row("interval not a number", {{"autosaveMS", "abc"}}, 300000);
    row("autosave off", {{"enableAutosave", "false"}}, -1);
    row("autosave garbage is the default", {{"enableAutosave", "maybe"}}, 300000);
    // A position needs both halves. One alone is ignored, and the same goes for width and height.
    row("x without y", {{"appx", "40"}}, 300000, none);
    row("x and y", {{"appx", "40"}, {"appy", "50"}}, 300000, QPoint(40, 50));
    row("width without height", {{"appwidth", "800"}}, 300000, none, QSize());
    row("width and height", {{"appwidth", "800"}, {"appheight", "650"}}, 300000, none,
        QSize(800, 650));
    row("size not a number", {{"appwidth", "wide"}, {"appheight", "650"}}, 300000, none, QSize());
    row("tool tips off", {{"enableToolTips", "false"}}, 300000, none, QSize(), false);
    row("tool tips garbage", {{"enableToolTips", "nope"}}, 300000, none, QSize(), true);
    row("not on top", {{"ontop", "false"}}, 300000, none, QSize(), true, false);
    // Eight digits are read as alpha, red, green, blue, so the leading 80 is the transparency and
    // the colour is still pure red.
    row("colour with alpha", {{"selColor", "#80ff0000"}}, 300000, none, QSize(), true, true,
        QColor(255, 0, 0, 0x80));
    row("colour unknown", {{"selColor", "nosuch"}}, 300000, none, QSize(), true, true, red);
    // The colour name "green" means #008000, which Qt calls darkGreen; Qt::green is the brighter
    // #00ff00.
    row("colour by name", {{"selColor", "green"}}, 300000, none, QSize(), true, true,
        QColor(Qt::darkGreen));
}

void TestMainWindow::settingsTable()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, interval);
    QFETCH(QPoint, moved);
    QFETCH(QSize, resized);
    QFETCH(bool, toolTips);
    QFETCH(bool, onTop);
    QFETCH(QColor, selection);

    // The rows give keys without the leading slash, so "appx" is stored as "/appx". Values go in
    // as text, as in a settings file edited by hand, and all of it has to be in place before the
    // window is made.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        Rig::store(qPrintable(QLatin1Char('/') + it.key()), it.value().toString());
    ScriptedDialogSeam seam;
    // A bare form supplies the position and size expected when nothing usable is stored, so the
    // test need not write down numbers that depend on platform and style.
    const ZelmMainWindowBase probe;
    const QPoint defaultPos = probe.pos();
    const QSize defaultSize = probe.size();
    auto w = Rig::makeWindow();
    // A negative interval in the table stands for a stopped timer; the interval itself is then not
    // compared.
    if (interval < 0) {
        QVERIFY(!w->autoSaveTimer()->isActive());
    } else {
        QVERIFY(w->autoSaveTimer()->isActive());
        QCOMPARE(w->autoSaveTimer()->interval(), interval);
    }
    QCOMPARE(w->pos(), moved == QPoint(-1, -1) ? defaultPos : moved);
    QCOMPARE(w->size(), resized.isValid() ? resized : defaultSize);
    QCOMPARE(ToolTipSwitch::isEnabled(), toolTips);
    QCOMPARE(w->AlwaysOnTopAction->isChecked(), onTop);
    // "Always on top" works through parenthood: an editor parented to the window stays above it,
    // and one without a parent does not.
    QCOMPARE(w->fixtureDialog()->parentWidget(), onTop ? w.get() : nullptr);
    QCOMPARE(w->supplyContainer()->selectionColor(), selection);
    // The tool tip switch swallows the requests while off.
    TipProbe target;
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    // Goes through the application like a real request, so a filter installed there sees it before
    // the probe does.
    QCoreApplication::sendEvent(&target, &help);
    QCOMPARE(target.asked, toolTips);
    // The switch is static and outlives the window, so it is turned back on for whatever runs
    // next.
    ToolTipSwitch::setEnabled(true);
}

void TestMainWindow::coloursApplied()
{
    ScriptedDialogSeam seam;
    {
        // The defaults, with nothing stored.
        auto w = Rig::makeWindow();
        // Three different colours for first, last and ordinary nodes, so swapping two of them
        // would show.
        QCOMPARE(w->fixtureContainer()->firstNodeColor(), QColor(0xff, 0x00, 0xff));
        QCOMPARE(w->fixtureContainer()->lastNodeColor(), QColor(0x00, 0x00, 0xff));
        QCOMPARE(w->fixtureContainer()->nodeColor(), QColor(0x00, 0xff, 0x00));
        QCOMPARE(w->templateContainer()->nodeColor(), QColor(0x00, 0xff, 0x00));
        QCOMPARE(w->canvasContainer()->canvasImage()->color(), QColor(0xab, 0xab, 0xab));
        QCOMPARE(w->mapCanvas()->backgroundBrush().color(), QColor(0xff, 0xff, 0xff));
        QVERIFY(w->templateContainer()->allowRepaints());
    }
    // The first window has been destroyed by now, and the second reads these values as it is
    // built. Each key gets its own colour, so a value applied to the wrong place cannot go
    // unnoticed.
    Rig::store(ZelmSettings::FirstColor, QStringLiteral("#010203"));
    Rig::store(ZelmSettings::LastColor, QStringLiteral("#040506"));
    Rig::store(ZelmSettings::NodeColor, QStringLiteral("#070809"));
    Rig::store(ZelmSettings::RegionColor, QStringLiteral("#102030"));
    Rig::store(ZelmSettings::CanvasColor, QStringLiteral("#405060"));
    Rig::store(ZelmSettings::BackgroundColor, QStringLiteral("#708090"));
    Rig::store(ZelmSettings::RepaintMap, QStringLiteral("false"));
    auto w = Rig::makeWindow();
    QCOMPARE(w->fixtureContainer()->firstNodeColor(), QColor(0x01, 0x02, 0x03));
    QCOMPARE(w->fixtureContainer()->lastNodeColor(), QColor(0x04, 0x05, 0x06));
    // The node colour is one setting used by both the fixture and the template container.
    QCOMPARE(w->fixtureContainer()->nodeColor(), QColor(0x07, 0x08, 0x09));
    QCOMPARE(w->templateContainer()->nodeColor(), QColor(0x07, 0x08, 0x09));
    QCOMPARE(w->regionContainer()->baseRegion()->color(), QColor(0x10, 0x20, 0x30));
    QCOMPARE(w->canvasContainer()->canvasImage()->color(), QColor(0x40, 0x50, 0x60));
    QCOMPARE(w->mapCanvas()->backgroundBrush().color(), QColor(0x70, 0x80, 0x90));
    QVERIFY(!w->templateContainer()->allowRepaints());
}

void TestMainWindow::maximizedRestore()
{
    Rig::store(ZelmSettings::AppMaximized, QStringLiteral("true"));
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    // Construction must not show the window, not even to maximize it; the stored state waits for
    // show().
    QVERIFY(!w->isVisible());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->isMaximized());
    w->saveWindowState();
    // The store already held true, so this shows that saving does not write false over it for a
    // window that is maximized.
    QCOMPARE(ZelmSettings::open()->value(QStringLiteral("/appmaximized")).toBool(), true);
}

void TestMainWindow::alwaysOnTopRoundTrip()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Makes the interface editor and shows it, giving the test one visible editor to set against
    // the hidden template editor.
    action(*w, "ShowInterfacesAction")->trigger();
    QWidget *editor = w->supplyDialog();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->objectName(), QStringLiteral("supply dialog"));
    QCOMPARE(editor->parentWidget(), w.get());
    // Larger than the editor's minimum size, so the geometry is kept as set.
    const QRect placed(QPoint(140, 160), editor->minimumSizeHint().expandedTo(QSize(600, 500)));
    editor->setGeometry(placed);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QWidget *hidden = w->templateDialog();
    QVERIFY(hidden->isHidden());

    // As every file dialog does it: off and on again, five times.
    for (int i = 0; i < 5; ++i) {
        // Switching off takes the parent away from every open editor, and switching on gives it
        // back. The loop repeats this to catch geometry that drifts a little with each change of
        // parent.
        w->AlwaysOnTopAction->setChecked(false);
        QCOMPARE(editor->parentWidget(), nullptr);
        QCOMPARE(hidden->parentWidget(), nullptr);
        // Qt hides a widget when its parent is changed, so the window has to show the editor again
        // itself.
        QVERIFY(editor->isVisible());
        QVERIFY(editor->isWindow());
        // Without a parent the editor would otherwise count as a main window, and the program
        // would keep running after the real one had closed.
        QVERIFY(!editor->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(editor->geometry(), placed);
        w->AlwaysOnTopAction->setChecked(true);
        QCOMPARE(editor->parentWidget(), w.get());
        QVERIFY(editor->isVisible());
        // Given a parent without the window flag, the editor would become a panel inside the main
        // window instead of a window of its own.
        QVERIFY(editor->isWindow());
        QCOMPARE(editor->geometry(), placed);
        // Showing editors again must go by their earlier state, so one that was hidden has to stay
        // hidden.
        QVERIFY(hidden->isHidden());
        // Lets late move and resize events arrive before the next round, where they would show up
        // as a changed geometry.
        QCoreApplication::processEvents();
    }
    QCOMPARE(editor->geometry(), placed);

    // Editors made while off have no parent, and die with the window.
    w->AlwaysOnTopAction->setChecked(false);
    action(*w, "ShowRegionsAction")->trigger();
    // QPointer turns null when the widget is deleted, which is what makes the checks after the
    // window's end possible.
    const QPointer<QWidget> region = w->regionDialog();
    QVERIFY(region && !region->parentWidget());
    QCOMPARE(region->objectName(), QStringLiteral("region dialog"));
    const QPointer<QWidget> interfaces = editor;
    // With no parent to delete them, both editors have to be deleted by the window itself.
    w.reset();
    QVERIFY(!region);
    QVERIFY(!interfaces);
}

void TestMainWindow::closeStoresStateAndEndsTheProgram()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // An independent editor, visible, does not keep the program running.
    w->AlwaysOnTopAction->setChecked(false);
    action(*w, "ShowFixtureAction")->trigger();
    QVERIFY(w->fixtureDialog()->isVisible());
    QVERIFY(!w->fixtureDialog()->parentWidget());
    // Exit inside the program's event loop, which must then end by itself
    // (the watchdog's exit status says it did not).
    QTimer::singleShot(0, w.get(), [&w] { action(*w, "ExitAction")->trigger(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Exit status 7 can only come from here, so a loop that fails to end by itself shows as a
    // wrong number after five seconds and not as a test that hangs.
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    watchdog.start(5000);
    // Zero means the loop ended because the last window that counts was closed, although the
    // fixture editor was still open.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!w->isVisible());
    // The loop's own ending closes no window a second time: the close
    // sequence ran once (it shows at most one box when the store fails).
    int templateBoxes = 0;
    for (const auto &m : seam.messages)
        templateBoxes += m.title == QLatin1String("Template Error");
    QVERIFY(templateBoxes <= 1);

    const auto s = ZelmSettings::open();
    for (const char *k : {ZelmSettings::AppMaximized, ZelmSettings::AppX, ZelmSettings::AppY,
                          ZelmSettings::AppWidth, ZelmSettings::AppHeight, ZelmSettings::OnTop})
        QVERIFY2(s->contains(QString::fromLatin1(k)), k);
    // Switched off at the top of this test, so the stored value must be the current state and not
    // the default of on.
    QCOMPARE(s->value(QStringLiteral("/ontop")).toBool(), false);
    QCOMPARE(s->value(QStringLiteral("/appwidth")).toInt(), w->width());
}

void TestMainWindow::closeWithUnsavedChanges_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    // Rows hold the answer as a plain int, and the test body casts it back. Cancel must leave the
    // window open.
    QTest::newRow("cancel") << int(Answer::Cancel) << false;
    // Yes on an untitled map opens Save As, which the user cancels.
    QTest::newRow("yes, save as cancelled") << int(Answer::Yes) << false;
    // No throws the changes away and is the one answer here that lets the window close.
    QTest::newRow("no") << int(Answer::No) << true;
}

void TestMainWindow::closeWithUnsavedChanges()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    // Runs an event loop for the question, so the window is asked while events are still being
    // delivered, as with a real box.
    ModalSeam seam;
    seam.answer = Answer(answer);
    auto w = Rig::makeWindow();
    TemplateItem *t = Rig::makeTemplate(*w, QStringLiteral("T"), 1, 1);
    Rig::place(*w, t, 100, 100);
    w->setDirty(true);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    // close() returns whether the window accepted the request, so it must agree with the
    // visibility checked next.
    QCOMPARE(w->close(), closes);
    QCOMPARE(w->isVisible(), !closes);
    // One question for each close, in the Yes row as well, where the cancelled Save As must not
    // lead to a second one.
    QCOMPARE(seam.messages.size(), 1);
    QCOMPARE(seam.messages.first().title, QStringLiteral("Unsaved Changes"));
    QCOMPARE(seam.messages.first().text,
             QStringLiteral("Do you want to save changes to your current map?"));
    // True for all three answers: No closes without clearing the mark, and a cancelled save has
    // saved nothing.
    QCOMPARE(w->dirty(), true);
    // Asked after the templates and the window state were stored.
    const QString userTemplates = QDir::homePath() + QStringLiteral("/.myTemplates.tps");
    QVERIFY(QFile::exists(userTemplates));
    const auto s = ZelmSettings::open();
    QCOMPARE(s->value(QStringLiteral("/templatepath")).toString(), userTemplates);
    QVERIFY(s->contains(QStringLiteral("/appx")) && s->contains(QStringLiteral("/ontop")));
    // Taken away so that the next row cannot pass its exists check on a file left over from this
    // one.
    QFile::remove(userTemplates);
}

// The desktop asks for three files at once while the map has unsaved
// changes: each load runs to its end, boxes included, before the next one
// starts; the damaged file's box shows over the map loaded before it.
void TestMainWindow::openDocumentsInTurn()
{
    QTemporaryDir dir;
    const QString started = dir.filePath(QStringLiteral("B\u00fchne \u00e9t\u00e9.vlp"));
    const QString a = dir.filePath(QStringLiteral("a.vlp"));
    const QString damaged = dir.filePath(QStringLiteral("b.vlp"));
    const QString c = dir.filePath(QStringLiteral("c.vlp"));
    QVERIFY(writeFile(started, smallMap()) && writeFile(a, smallMap()) && writeFile(c, smallMap()));
    // Well-formed XML, but with a root other than vellmap, so the loader refuses it and shows its
    // error box.
    QVERIFY(writeFile(damaged, "<foo/>"));

    ModalSeam seam;
    seam.answer = Answer::No;
    // The map named on the command line opens last in construction.
    auto w = Rig::makeWindow(started);
    // From here on the seam can record captions; during construction the window did not exist for
    // the test yet.
    seam.window = w.get();
    QCOMPARE(w->windowTitle(), caption(" - B\u00fchne \u00e9t\u00e9.vlp"));
    QCOMPARE(w->mapPath(), started);
    TemplateItem *t = Rig::makeTemplate(*w, QStringLiteral("T"), 1, 1);
    Rig::place(*w, t, 100, 100);
    w->setDirty(true);
    QVERIFY(w->dirty());

    // Posted and not sent, so nothing runs before the wait below enters the event loop. The first
    // load's question then spins its own loop, in which the remaining requests arrive while that
    // load is unfinished.
    for (const QString &path : {a, damaged, c})
        QCoreApplication::postEvent(qApp, new QFileOpenEvent(path));
    QTRY_COMPARE(w->windowTitle(), caption(" - c.vlp"));
    // The caption alone does not prove that the boxes are closed, so this waits for the last one
    // to end before the totals are read.
    QTRY_COMPARE(seam.open, 0);
    QCOMPARE(seam.deepest, 1);
    // Asked once, for the first load; the later ones replace a clean map.
    QStringList titles;
    for (const auto &m : seam.messages)
        titles << m.title;
    QCOMPARE(titles, (QStringList{"Unsaved Changes", "Error loading file"}));
    // The first box shows over the starting map, still marked with a star. The second shows over
    // a.vlp, so the first load had finished and the damaged file had not replaced its map.
    QCOMPARE(seam.captions,
             (QStringList{caption(" - B\u00fchne \u00e9t\u00e9.vlp*"), caption(" - a.vlp")}));
    QCOMPARE(w->mapPath(), c);
    QVERIFY(!w->dirty());
}

// While the dialog is open its event loop runs: a discovery reply may drop
// a supply the dialog lists (one giving way to a placeholder at its new
// address). Accepting afterwards reads no freed supply: its row stands for
// the address it showed.
void TestMainWindow::smartAssociateAfterASupplyWentAway()
{
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    PowerSupply *gone = w->supplyContainer()->createNewSupply();
    gone->setInWorld(true);
    gone->setIP(QHostAddress(QStringLiteral("10.0.0.1")));
    PowerSupply *kept = w->supplyContainer()->createNewSupply();
    kept->setInWorld(true);
    kept->setIP(QHostAddress(QStringLiteral("10.0.0.2")));
    QList<QHostAddress> range;
    seam.onExec = [&](QDialog *d) {
        auto *dialog = qobject_cast<SmartAssociateDialog *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        auto *end = dialog->findChild<QComboBox *>(QStringLiteral("m_endCombo"));
        end->setCurrentIndex(1);
        // As the registry moves it and then drops it on such a reply.
        gone->setIP(QHostAddress(QStringLiteral("10.0.0.9")));
        gone->setInWorld(false);
        // The pointer is dead after this line, and the test does not use it again.
        w->supplyContainer()->deleteSupply(gone);
        range << dialog->options().start << dialog->options().end;
        return int(QDialog::Accepted);
    };
    action(*w, "SmartAssociateAction")->trigger();
    QCOMPARE(range, (QList<QHostAddress>{QHostAddress(QStringLiteral("10.0.0.1")),
                                         QHostAddress(QStringLiteral("10.0.0.2"))}));
    // Accepting the dialog must leave the other supply in the registry.
    QVERIFY(w->supplyContainer()->supplies().contains(kept));
}

// Creates the QApplication that the windows, the clipboard and the posted events need, then runs
// the test slots in the order in which the class declares them.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

// The main window's form on its own: the actions with their texts, states
// and menus, the canvas toolbar, and the slots that only warn.

#include <QtTest>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolBar>

#include "AboutDialogBase.h"
#include "ZelmMainWindowBase.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

// Builds the form and the about dialog as bare widgets and compares their properties with literal
// expectations, so a change to a text, range or default in the form needs the matching change
// here. Each test function creates its own window, so nothing carries over from one to the next.
// Two tests are table driven: their data functions fill the rows, and Qt Test then runs the test
// body once per row with that row's values. Warnings logged by the base slots serve as the
// evidence that a signal reached its slot.
class TestMainWindowForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a data function with its test by the _data suffix, so both names must change
    // together.
    void actions_data();
    void actions();
    void menus();
    void toolbar();
    void slotsOnlyWarn_data();
    void slotsOnlyWarn();
    void aboutBox();
};

// The row name is also the object name that actions() looks up, so renaming an action in the form
// means renaming its row.
void TestMainWindowForm::actions_data()
{
    QTest::addColumn<QString>("text");     // the menu entry
    QTest::addColumn<QString>("iconText"); // the action's own text
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<int>("kind"); // 0 plain, 1 toggle off, 2 toggle on, 3 disabled

    // Values are streamed in the order of the addColumn calls above and must match their types, so
    // a new column has to be added in both places.
    auto row = [](const char *name, const char *text, const char *iconText, const char *tip,
                  const char *shortcut, int kind) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(iconText)
                            << QString::fromUtf8(tip) << QString::fromUtf8(shortcut) << kind;
    };
    // Without an explicit icon text Qt derives one from the text and strips the dots and the
    // ampersand. "Load Image..." would then give "Load Image", so this row passes only if the form
    // sets the icon text itself.
    row("LoadImageAction", "Load Image...", "Load Image...", "", "", 0);
    row("ExitAction", "E&xit", "Exit", "Quit the application", "Ctrl+Q", 0);
    row("ShowGridAction", "Show Grid", "Show Grid", "", "", 1);
    row("SelectAllAction", "Select All", "Select All", "", "Ctrl+A", 0);
    row("ZoomOutAction", "Zoom Out", "Zoom Out", "", "Ctrl+-", 0);
    // Shortcuts are compared as key sequences, so Ctrl+= and Ctrl++ are different.
    row("ZoomInAction", "Zoom In", "Zoom In", "", "Ctrl+=", 0);
    row("ChangeGridAction", "Change Grid...", "Change Grid Spacing", "", "", 0);
    row("LoadMapAction", "&Open...", "&Open...", "Open a stored map", "Ctrl+O", 0);
    row("SaveMapAsAction", "Save &As...", "Save &As...", "Save the current map to a new file", "", 0);
    row("ShowInterfacesAction", "Interface Editor...", "Interface Editor", "", "", 0);
    row("ShowTemplatesAction", "Supply Template Editor...", "Supply Editor",
        "Display the supply template creation tool", "", 0);
    row("SaveTemplatesAction", "Export Templates...", "Export Templates...",
        "Save templates to an external file", "", 0);
    row("LoadTemplatesAction", "Import Templates...", "Import Templates...",
        "Load templates from an external file", "", 0);
    row("ShowFixtureAction", "Fixture Template Editor...", "Fixture Editor",
        "Display the fixture template editor", "", 0);
    row("AddTemplateAction", "Add Supply Template...", "Add Supply Template",
        "Add a supply template to the map", "", 0);
    row("AddMultipleTemplatesAction", "Add Multiple Supply Templates...",
        "Add Multiple Supply Templates...", "", "", 0);
    row("DisplayItemAction", "Display item structure", "Display item structure", "", "", 2);
    row("PaintItemAction", "Sample background", "Sample background", "", "", 2);
    // Kind 3 also demands that the action is neither checkable nor checked, because actions()
    // compares all three states for every row.
    row("DeleteAction", "Delete Selection", "Delete Selection", "", "", 3);
    row("ShowRegionsAction", "Region Editor...", "Region Editor", "Display the regions dialog", "", 0);
    row("SnapToGridAction", "Snap to Grid", "Snap to Grid",
        "Snap all movements to an underlying grid", "", 2);
    row("AlwaysOnTopAction", "Always on top", "Always on top",
        "Keep the dialog windows on top of the main window", "", 2);
    row("SmartAssociateAction", "Smart Associate...", "Smart Associate", "", "", 0);
    row("AboutAction", "&About Zelmcraft...", "&About Zelmcraft...", "", "", 0);
    row("NewMapAction", "&New", "&New", "Create a new map", "Ctrl+N", 0);
    row("SaveMapAction", "&Save", "&Save", "Save the current map", "Ctrl+S", 0);
    row("ResizeCanvasAction", "Auto-resize canvas", "Auto-resize canvas",
        "Resize the canvas to fit the templates", "", 0);
    row("CopyAction", "&Copy", "&Copy", "", "Ctrl+C", 3);
    row("PasteAction", "&Paste", "&Paste", "", "Ctrl+V", 3);
    row("PrefsAction", "Preferences...", "Preferences...", "", "", 0);
    row("RemoveImageAction", "Remove Image", "Remove Image", "Remove the background image", "", 0);
    row("SelectRegionAction", "Select All In Region", "Select All In Region",
        "Select all items in the current region", "", 0);
}

void TestMainWindowForm::actions()
{
    QFETCH(QString, text);
    QFETCH(QString, iconText);
    QFETCH(QString, toolTip);
    QFETCH(QString, shortcut);
    QFETCH(int, kind);

    ZelmMainWindowBase form;
    // The bound equals the number of rows in the table. Only direct children count, so actions
    // owned by a menu or the toolbar do not help to reach it, and additional actions in the form
    // are accepted.
    QCOMPARE(form.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly).size() >= 32,
             true);
    auto *a = form.findChild<QAction *>(QString::fromLatin1(QTest::currentDataTag()));
    // QVERIFY leaves the function on failure, which keeps the lines below from using a null
    // pointer.
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    QCOMPARE(a->iconText(), iconText);
    // An empty tip in the table leaves toolTip() unchecked, because Qt falls back to a tip made
    // from the action's text and would not return an empty string.
    if (!toolTip.isEmpty()) {
        QCOMPARE(a->toolTip(), toolTip);
        // Qt shows only an explicit status tip in the status bar.
        QCOMPARE(a->statusTip(), toolTip);
    } else {
        // The status tip has no such fallback, so here empty really means that none was set.
        QVERIFY(a->statusTip().isEmpty());
    }
    // An empty string gives an empty key sequence, which equals that of an action without a
    // shortcut.
    QCOMPARE(a->shortcut(), QKeySequence(shortcut));
    // Kind 1 expects checkable, unchecked and enabled; kind 2 differs only in being checked; kind
    // 0 expects just enabled.
    QCOMPARE(a->isCheckable(), kind == 1 || kind == 2);
    QCOMPARE(a->isChecked(), kind == 2);
    QCOMPARE(a->isEnabled(), kind != 3);
    // Every action is in a menu.
    bool inMenu = false;
    // The list also holds other widgets the action was added to, such as a toolbar. The cast gives
    // null for those, and one menu is enough.
    for (QObject *w : a->associatedObjects())
        inMenu = inMenu || qobject_cast<QMenu *>(w);
    QVERIFY(inMenu);
}

// Flattens a menu into strings so that order, grouping and texts are checked in one comparison. A
// separator becomes "|", and a submenu appears under the text of its own menu action, as "Recent
// &Files" does.
static QStringList entries(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

void TestMainWindowForm::menus()
{
    ZelmMainWindowBase form;
    QCOMPARE(form.objectName(), QStringLiteral("ZelmMainWindowBase"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Zelm"));
    // Qt may return a smaller pixmap than requested but does not scale up, and a null icon gives
    // an empty one. The full size therefore shows that the icon has a picture large enough.
    QCOMPARE(form.windowIcon().pixmap(32, 32).size(), QSize(32, 32));
    QVERIFY(!form.acceptDrops());
    QCOMPARE(form.centralWidget()->objectName(), QStringLiteral("qt_central_widget"));
    QCOMPARE(form.m_frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(form.m_frame->frameShadow(), QFrame::Raised);
    QVERIFY(form.size().width() >= 729 && form.size().height() >= 579);

    QStringList titles;
    for (QAction *a : form.MenuBarEditor->actions())
        titles << a->text();
    // Ampersands are part of the comparison, so the mnemonics are fixed too: "E&ditors" uses d, as
    // "&Edit" already takes e.
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "E&ditors", "&Help"}));
    QCOMPARE(entries(form.fileMenu),
             (QStringList{"&New", "&Open...", "|", "Load Image...", "Remove Image", "|", "&Save",
                          "Save &As...", "|", "Import Templates...", "Export Templates...", "|",
                          "Recent &Files", "|", "E&xit"}));
    QCOMPARE(entries(form.editMenu),
             (QStringList{"&Copy", "&Paste", "|", "Select All", "Select All In Region",
                          "Delete Selection", "|", "Smart Associate...", "Auto-resize canvas", "|",
                          "Add Supply Template...", "Add Multiple Supply Templates...", "|",
                          "Preferences..."}));
    QCOMPARE(entries(form.viewMenu),
             (QStringList{"Zoom In", "Zoom Out", "|", "Snap to Grid", "Show Grid",
                          "Change Grid...", "|", "Display item structure", "Sample background"}));
    QCOMPARE(entries(form.editorsMenu),
             (QStringList{"Fixture Template Editor...", "Supply Template Editor...", "|",
                          "Interface Editor...", "Region Editor...", "|", "Always on top"}));
    QCOMPARE(entries(form.helpMenu), QStringList{"&About Zelmcraft..."});
    // A submenu is represented in its parent by its menu action, so the tip is read from there.
    QCOMPARE(form.RecentFilesMenu->menuAction()->toolTip(),
             QStringLiteral("Recently accessed map files"));
    // Action groups are exclusive by default, so the form has to switch this off.
    QVERIFY(!form.RecentFilesAction->isExclusive());
}

void TestMainWindowForm::toolbar()
{
    ZelmMainWindowBase form;
    QCOMPARE(form.canvasToolbar->windowTitle(), QStringLiteral("Canvas Toolbar"));
    QCOMPARE(form.toolBarArea(form.canvasToolbar), Qt::TopToolBarArea);
    QStringList order;
    for (QAction *a : form.canvasToolbar->actions()) {
        QWidget *w = form.canvasToolbar->widgetForAction(a);
        // Labels are recorded by their text and other widgets by object name. Anything without a
        // name counts as a spacer, whatever its type.
        if (auto *label = qobject_cast<QLabel *>(w))
            order << label->text();
        else if (w && !w->objectName().isEmpty())
            order << w->objectName();
        else
            order << QStringLiteral("spacer");
    }
    // The blanks around the label texts are compared as well.
    QCOMPARE(order, (QStringList{"  Current Region  ", "m_regionsCombo", "spacer",
                                 "Canvas Width  ", "m_imageWidthSpin", "spacer",
                                 "Canvas Height  ", "m_imageHeightSpin", "spacer",
                                 "m_lockRatioCheck"}));
    QVERIFY(!form.m_regionsCombo->isEditable());
    QCOMPARE(form.m_regionsCombo->minimumWidth(), 125);
    for (QSpinBox *spin : {form.m_imageWidthSpin, form.m_imageHeightSpin}) {
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), 50000);
        // A typed number counts once, not once per digit.
        QVERIFY(!spin->keyboardTracking());
    }
    QCOMPARE(form.m_imageWidthSpin->value(), 640);
    QCOMPARE(form.m_imageHeightSpin->value(), 480);
    // The base slot only warns.
    QTest::ignoreMessage(QtWarningMsg, "ZelmMainWindowBase::changeImageWidth(int): Not implemented yet");
    // Each ignoreMessage call accounts for one message, and an expected message that never arrives
    // fails the test. The two calls match the two value changes below.
    QTest::ignoreMessage(QtWarningMsg, "ZelmMainWindowBase::changeImageWidth(int): Not implemented yet");
    // Out-of-range values are clamped: 0 becomes 1, and 50001 later becomes 50000. Both differ
    // from the value before, 640 and then 1, so each call emits one change signal.
    form.m_imageWidthSpin->setValue(0);
    QCOMPARE(form.m_imageWidthSpin->value(), 1);
    form.m_imageWidthSpin->setValue(50001);
    QCOMPARE(form.m_imageWidthSpin->value(), 50000);
    QCOMPARE(form.m_lockRatioCheck->text(), QStringLiteral("Preserve aspect ratio"));
    QVERIFY(form.m_lockRatioCheck->isChecked());
    // Tab order: the combo, then the width, then the height.
    QList<QWidget *> chain;
    // The focus chain is a ring, so the walk ends on returning to the combo. Widgets in between
    // are skipped, and only the relative order of the two spin boxes matters.
    for (QWidget *w = form.m_regionsCombo->nextInFocusChain(); w && w != form.m_regionsCombo;
         w = w->nextInFocusChain()) {
        if (w == form.m_imageWidthSpin || w == form.m_imageHeightSpin)
            chain << w;
    }
    QCOMPARE(chain, (QList<QWidget *>{form.m_imageWidthSpin, form.m_imageHeightSpin}));
}

// The first column can name an action, a spin box or a combo. The rows are a sample covering slots
// without an argument, with a bool and with an int; the signature must be spelled as the warning
// prints it.
void TestMainWindowForm::slotsOnlyWarn_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("signature");
    QTest::newRow("plain") << "LoadImageAction" << "loadImage()";
    QTest::newRow("toggle") << "ShowGridAction" << "showGrid(bool)";
    QTest::newRow("open") << "LoadMapAction" << "loadMap()";
    QTest::newRow("on top") << "AlwaysOnTopAction" << "toggleAlwaysOnTop(bool)";
    QTest::newRow("select region") << "SelectRegionAction" << "selectAllInRegion()";
    QTest::newRow("width spin") << "m_imageWidthSpin" << "changeImageWidth(int)";
    QTest::newRow("region combo") << "m_regionsCombo" << "regionSelected(int)";
}

void TestMainWindowForm::slotsOnlyWarn()
{
    QFETCH(QString, action);
    QFETCH(QString, signature);
    // Building the form fires no slot, also not through the initial states.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Not implemented yet")));
    // The form is built after the fail rule is set and before a warning is expected, so a slot
    // fired during construction fails the test and cannot use up the expected message.
    ZelmMainWindowBase form;
    // This accepts the warning once. If it never comes the test fails, and a second one meets the
    // fail rule above.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("ZelmMainWindowBase::%1: Not implemented yet")
                                        .arg(signature)));
    // The lookup matches type and name together, so a spin box or combo name yields null here and
    // falls through to the next branch.
    if (auto *a = form.findChild<QAction *>(action)) {
        a->trigger();
    } else if (auto *spin = form.findChild<QSpinBox *>(action)) {
        // The value must lie within the range and differ from the initial 640, since setting an
        // equal value emits no signal.
        spin->setValue(700);
    } else {
        auto *combo = form.findChild<QComboBox *>(action);
        QVERIFY(combo);
        combo->addItem(QStringLiteral("r"));
        // Qt emits activated only for a choice made by the user, not for changes made in code, so
        // the signal is emitted by hand.
        emit combo->activated(0);
    }
}

void TestMainWindowForm::aboutBox()
{
    AboutDialogBase about;
    QCOMPARE(about.objectName(), QStringLiteral("AboutDialogBase"));
    QCOMPARE(about.windowTitle(), QStringLiteral("About Zelmcraft"));
    QCOMPARE(about.textLabel1->text(), QStringLiteral("Arventis Zelmcraft"));
    QCOMPARE(about.textLabel2->text(), QStringLiteral("Version:"));
    QCOMPARE(about.textLabel3->text(), QStringLiteral("Build:"));
    QVERIFY(about.m_versionLabel->text().isEmpty());
    QVERIFY(about.m_buildLabel->text().isEmpty());
    QVERIFY(about.m_versionLabel->minimumWidth() >= 100);
    // Alignment is a set of flags, so this tests the horizontal part and leaves the vertical one
    // open.
    QVERIFY(about.m_versionLabel->alignment() & Qt::AlignRight);
    QCOMPARE(about.m_effectTable->columnCount(), 1);
    QCOMPARE(about.m_effectTable->rowCount(), 0);
    QCOMPARE(about.m_effectTable->horizontalHeaderItem(0)->text(), QStringLiteral("Library"));
    QVERIFY(about.m_effectTable->minimumHeight() >= 100);
    QVERIFY(!about.pixmapLabel2->pixmap().isNull());
    QCOMPARE(about.pixmapLabel2->pixmap().size(), QSize(179, 177));
    QVERIFY(about.buttonOk->isDefault());
    QCOMPARE(about.buttonOk->text(), QStringLiteral("&OK"));
    QVERIFY(!about.isSizeGripEnabled());
    QVERIFY(about.width() >= 463 && about.height() >= 460);
    // show() returns at once, whereas exec() would block until the dialog is closed.
    about.show();
    // The click is handled synchronously. A new dialog's result is Rejected, so Accepted below
    // shows that the button is wired to accept the dialog.
    about.buttonOk->click();
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

// Widgets need a QApplication, which this macro creates before running the tests. The moc output
// is included after it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestMainWindowForm)
#include "tst_mainwindowform.moc"

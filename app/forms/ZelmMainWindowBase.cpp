/*
 * Builds the main window's shell: a central frame, the actions, the canvas tool bar and the menus.
 * The actions are the shared centre: newAction() creates them, the menus show them,
 * languageChange() gives them texts, tips and shortcuts, and connectActions() ties them to virtual
 * slots. The constructor runs these steps in that order, so starting states are in place before
 * any slot can hear of them. The slots here just log a warning, and a subclass supplies the
 * behaviour. On a change of language changeEvent() runs languageChange() again.
 */
#include "ZelmMainWindowBase.h"

#include "FormResources.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Qt 3 actions had a text (tool bars, tool tips) and a menu text; here the
// menu text is the action's text and the other its icon text. Qt 6 shows
// no status tip unless one is set, so the tool tip doubles as one, as the
// status bar hints always did.
void setActionTexts(QAction *action, const QString &text, const QString &menuText,
                    const QString &toolTip = QString(), const QString &shortcut = QString())
{
    // An empty menuText means the two texts are the same, as for SelectRegionAction, which shows
    // "Select All In Region" in both places. For ExitAction they differ: the menu gets "E&xit"
    // with its mnemonic, the icon text is "Exit".
    action->setText(menuText.isEmpty() ? text : menuText);
    action->setIconText(text);
    // Without a tip of its own the action keeps the tool tip Qt derives from its text, and has no
    // status tip.
    if (!toolTip.isEmpty()) {
        action->setToolTip(toolTip);
        action->setStatusTip(toolTip);
    }
    // An empty string makes an empty key sequence, which leaves the action without a shortcut. The
    // strings come through tr(), so a translation has to remain something QKeySequence can parse,
    // such as "Ctrl+Q".
    action->setShortcut(QKeySequence(shortcut));
}

} // namespace

// The order of the steps matters: actions before the menus that list them, the tool bar before its
// spacers, all of these before languageChange(), and connectActions() after that. Everything
// created here ends up in the window's parent tree and is deleted with it.
ZelmMainWindowBase::ZelmMainWindowBase(QWidget *parent, const QString &name, Qt::WindowFlags fl)
    : QMainWindow(parent, fl)
{
    // Comes before the pixmap is loaded: a path starting with ":/" is looked up in Qt's resource
    // system, and one that is not registered there gives a null pixmap.
    initFormResources();
    const QPixmap icon(QStringLiteral(":/forms/images/zelm32.png"));
    // Called for its side effect: QMainWindow creates the status bar on the first request. The
    // actions' status tips appear there.
    statusBar();
    setObjectName(name.isEmpty() ? QStringLiteral("ZelmMainWindowBase") : name);
    setWindowIcon(QIcon(icon));
    setAcceptDrops(false);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("qt_central_widget"));
    // The window takes ownership of the central widget. The grid layout below is installed on that
    // widget, not on the window, which has a layout of its own for bars and docks.
    setCentralWidget(central);
    ZelmMainWindowBaseLayout = new QGridLayout(central);
    ZelmMainWindowBaseLayout->setObjectName(QStringLiteral("ZelmMainWindowBaseLayout"));
    ZelmMainWindowBaseLayout->setContentsMargins(11, 11, 11, 11);
    ZelmMainWindowBaseLayout->setSpacing(6);
    m_frame = new QFrame(central);
    m_frame->setObjectName(QStringLiteral("m_frame"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    m_frame->setAcceptDrops(false);
    // The frame is the one cell of the grid, so it grows with the window.
    ZelmMainWindowBaseLayout->addWidget(m_frame, 0, 0);

    // The string passed is the member's own name, which makes each action findable by object name.
    // An action added here also needs a place in a menu, its texts in languageChange() and a
    // connection in connectActions().
    LoadImageAction = newAction("LoadImageAction");
    ExitAction = newAction("ExitAction");
    // Checkable and off at the start, while the other checkable actions, DisplayItemAction,
    // PaintItemAction, SnapToGridAction and AlwaysOnTopAction, start on. No slot is told of these
    // starting states, so a subclass has to begin with matching settings or read isChecked().
    ShowGridAction = newAction("ShowGridAction", true, false);
    SelectAllAction = newAction("SelectAllAction");
    ZoomOutAction = newAction("ZoomOutAction");
    ZoomInAction = newAction("ZoomInAction");
    ChangeGridAction = newAction("ChangeGridAction");
    LoadMapAction = newAction("LoadMapAction");
    SaveMapAsAction = newAction("SaveMapAsAction");
    ShowInterfacesAction = newAction("ShowInterfacesAction");
    ShowTemplatesAction = newAction("ShowTemplatesAction");
    SaveTemplatesAction = newAction("SaveTemplatesAction");
    LoadTemplatesAction = newAction("LoadTemplatesAction");
    ShowFixtureAction = newAction("ShowFixtureAction");
    AddTemplateAction = newAction("AddTemplateAction");
    AddMultipleTemplatesAction = newAction("AddMultipleTemplatesAction");
    DisplayItemAction = newAction("DisplayItemAction", true, true);
    PaintItemAction = newAction("PaintItemAction", true, true);
    // Starts disabled, as do Copy and Paste below. A disabled action ignores its shortcut too, so
    // these three do nothing until something enables them.
    DeleteAction = newAction("DeleteAction", false, false, false);
    ShowRegionsAction = newAction("ShowRegionsAction");
    SnapToGridAction = newAction("SnapToGridAction", true, true);
    AlwaysOnTopAction = newAction("AlwaysOnTopAction", true, true);
    SmartAssociateAction = newAction("SmartAssociateAction");
    AboutAction = newAction("AboutAction");
    NewMapAction = newAction("NewMapAction");
    SaveMapAction = newAction("SaveMapAction");
    ResizeCanvasAction = newAction("ResizeCanvasAction");
    CopyAction = newAction("CopyAction", false, false, false);
    PasteAction = newAction("PasteAction", false, false, false);
    PrefsAction = newAction("PrefsAction");
    RemoveImageAction = newAction("RemoveImageAction");
    SelectRegionAction = newAction("SelectRegionAction");

    // Exclusive groups are the default; the recent entries are plain commands.
    RecentFilesAction = new QActionGroup(this);
    RecentFilesAction->setObjectName(QStringLiteral("RecentFilesAction"));
    // Belonging to the group does not put an action into a menu; an entry has to be added to both.
    RecentFilesAction->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);

    // Must exist before the first newSpacer() call, which uses it as the parent.
    canvasToolbar = new QToolBar(this);
    // QMainWindow's saveState() and restoreState() recognise a tool bar by its object name, so
    // changing the name would lose a stored position.
    canvasToolbar->setObjectName(QStringLiteral("canvasToolbar"));
    addToolBar(Qt::TopToolBarArea, canvasToolbar);
    textLabel6 = new QLabel(canvasToolbar);
    textLabel6->setObjectName(QStringLiteral("textLabel6"));
    canvasToolbar->addWidget(textLabel6);
    m_regionsCombo = new QComboBox(canvasToolbar);
    m_regionsCombo->setObjectName(QStringLiteral("m_regionsCombo"));
    // The user can pick from the list but not type a region name. The combo is empty at this
    // point.
    m_regionsCombo->setEditable(false);
    // Keeps the combo at a usable width while it has no items or short ones.
    m_regionsCombo->setMinimumWidth(125);
    canvasToolbar->addWidget(m_regionsCombo);
    canvasToolbar->addWidget(newSpacer(30, 20));
    textLabel7 = new QLabel(canvasToolbar);
    textLabel7->setObjectName(QStringLiteral("textLabel7"));
    canvasToolbar->addWidget(textLabel7);
    // Without keyboard tracking a typed number counts once, on Enter or when
    // the focus leaves, not as one canvas resize per digit.
    m_imageWidthSpin = new QSpinBox(canvasToolbar);
    m_imageWidthSpin->setObjectName(QStringLiteral("m_imageWidthSpin"));
    // The range has to be set before the value. A new QSpinBox runs from 0 to 99, so setting 640
    // first would be cut to 99. The lower limit of 1 rules out a canvas of zero width.
    m_imageWidthSpin->setRange(1, 50000);
    m_imageWidthSpin->setValue(640);
    m_imageWidthSpin->setKeyboardTracking(false);
    canvasToolbar->addWidget(m_imageWidthSpin);
    canvasToolbar->addWidget(newSpacer(20, 20));
    textLabel9 = new QLabel(canvasToolbar);
    textLabel9->setObjectName(QStringLiteral("textLabel9"));
    canvasToolbar->addWidget(textLabel9);
    m_imageHeightSpin = new QSpinBox(canvasToolbar);
    m_imageHeightSpin->setObjectName(QStringLiteral("m_imageHeightSpin"));
    // The same order as for the width: 480 would be cut to 99 under the default range.
    m_imageHeightSpin->setRange(1, 50000);
    m_imageHeightSpin->setValue(480);
    m_imageHeightSpin->setKeyboardTracking(false);
    canvasToolbar->addWidget(m_imageHeightSpin);
    canvasToolbar->addWidget(newSpacer(20, 20));
    m_lockRatioCheck = new QCheckBox(canvasToolbar);
    m_lockRatioCheck->setObjectName(QStringLiteral("m_lockRatioCheck"));
    // On from the start. No signal of this box is connected here, so code that resizes the canvas
    // has to read isChecked() at the time it needs it.
    m_lockRatioCheck->setChecked(true);
    canvasToolbar->addWidget(m_lockRatioCheck);

    MenuBarEditor = new QMenuBar(this);
    MenuBarEditor->setObjectName(QStringLiteral("MenuBarEditor"));
    // Installs this bar as the window's menu bar, which the window then owns.
    setMenuBar(MenuBarEditor);

    // Parented to the window because QMenuBar's addMenu() does not take ownership of a menu passed
    // to it. The other top-level menus are made the same way.
    fileMenu = new QMenu(this);
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    // A menu shows its entries in the order they are added. It holds a reference to the action,
    // not a copy, so a later change of text or enabled state shows up in the menu by itself.
    fileMenu->addAction(NewMapAction);
    fileMenu->addAction(LoadMapAction);
    fileMenu->addSeparator();
    fileMenu->addAction(LoadImageAction);
    fileMenu->addAction(RemoveImageAction);
    fileMenu->addSeparator();
    fileMenu->addAction(SaveMapAction);
    fileMenu->addAction(SaveMapAsAction);
    fileMenu->addSeparator();
    fileMenu->addAction(LoadTemplatesAction);
    fileMenu->addAction(SaveTemplatesAction);
    fileMenu->addSeparator();
    // This form of addMenu() creates the submenu and leaves fileMenu as its owner. The title is
    // empty here and is set through the submenu's action in languageChange().
    RecentFilesMenu = fileMenu->addMenu(QString());
    RecentFilesMenu->setObjectName(QStringLiteral("recentFilesMenu"));
    RecentFilesMenu->menuAction()->setObjectName(QStringLiteral("RecentFilesMenuAction"));
    fileMenu->addSeparator();
    fileMenu->addAction(ExitAction);
    // The menus are added to the bar while their titles are still empty; the bar picks the titles
    // up when languageChange() sets them.
    MenuBarEditor->addMenu(fileMenu);

    editMenu = new QMenu(this);
    editMenu->setObjectName(QStringLiteral("editMenu"));
    editMenu->addAction(CopyAction);
    editMenu->addAction(PasteAction);
    editMenu->addSeparator();
    editMenu->addAction(SelectAllAction);
    editMenu->addAction(SelectRegionAction);
    editMenu->addAction(DeleteAction);
    editMenu->addSeparator();
    editMenu->addAction(SmartAssociateAction);
    editMenu->addAction(ResizeCanvasAction);
    editMenu->addSeparator();
    editMenu->addAction(AddTemplateAction);
    editMenu->addAction(AddMultipleTemplatesAction);
    editMenu->addSeparator();
    editMenu->addAction(PrefsAction);
    MenuBarEditor->addMenu(editMenu);

    viewMenu = new QMenu(this);
    viewMenu->setObjectName(QStringLiteral("viewMenu"));
    viewMenu->addAction(ZoomInAction);
    viewMenu->addAction(ZoomOutAction);
    viewMenu->addSeparator();
    viewMenu->addAction(SnapToGridAction);
    viewMenu->addAction(ShowGridAction);
    viewMenu->addAction(ChangeGridAction);
    viewMenu->addSeparator();
    viewMenu->addAction(DisplayItemAction);
    viewMenu->addAction(PaintItemAction);
    MenuBarEditor->addMenu(viewMenu);

    editorsMenu = new QMenu(this);
    editorsMenu->setObjectName(QStringLiteral("editorsMenu"));
    editorsMenu->addAction(ShowFixtureAction);
    editorsMenu->addAction(ShowTemplatesAction);
    editorsMenu->addSeparator();
    editorsMenu->addAction(ShowInterfacesAction);
    editorsMenu->addAction(ShowRegionsAction);
    editorsMenu->addSeparator();
    editorsMenu->addAction(AlwaysOnTopAction);
    MenuBarEditor->addMenu(editorsMenu);

    helpMenu = new QMenu(this);
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpMenu->addAction(AboutAction);
    MenuBarEditor->addMenu(helpMenu);

    // Being called from a constructor, this runs the version of this class and not a subclass's
    // override. It needs the actions, tool bar widgets and menus to exist already.
    languageChange();
    // Takes the larger of the design size and the minimum in each dimension. With a minimum of 800
    // by 400, the window would open at 800 by 579.
    resize(QSize(729, 579).expandedTo(minimumSizeHint()));

    // After languageChange(), so the initial states fire no slot.
    connectActions();

    // The two calls share m_imageWidthSpin, which makes one chain: region, width, height.
    setTabOrder(m_regionsCombo, m_imageWidthSpin);
    setTabOrder(m_imageWidthSpin, m_imageHeightSpin);
}

ZelmMainWindowBase::~ZelmMainWindowBase() = default;

// Creates an action owned by the window, without a text. The checked argument has an effect only
// together with checkable, so plain commands can pass false for it to reach the enabled argument.
QAction *ZelmMainWindowBase::newAction(const char *name, bool checkable, bool checked,
                                       bool enabled)
{
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    // Has to come before setChecked(), as only a checkable action can be checked.
    action->setCheckable(checkable);
    if (checkable)
        action->setChecked(checked);
    action->setEnabled(enabled);
    return action;
}

// An empty widget used as a flexible gap in the tool bar. Its Expanding policy lets it take spare
// width, shared with the other spacers, and the minimum size keeps a gap when the bar is tight: 30
// pixels after the region combo, 20 after each spin box.
QWidget *ZelmMainWindowBase::newSpacer(int width, int height)
{
    auto *spacer = new QWidget(canvasToolbar);
    spacer->setMinimumSize(width, height);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    return spacer;
}

// Plain commands use triggered(), which comes from the user or a call to trigger(). Checkable
// actions use toggled(), which also follows setChecked() and passes the new state. Both end in
// virtual slots, so a subclass's override is what runs. The bool that triggered() carries is
// dropped for slots without parameters.
void ZelmMainWindowBase::connectActions()
{
    using B = ZelmMainWindowBase;
    connect(LoadImageAction, &QAction::triggered, this, &B::loadImage);
    // Goes to QWidget::close() and not to a slot of this form, so leaving by the menu takes the
    // same path as the window's close button: closeEvent() is called and may refuse.
    connect(ExitAction, &QAction::triggered, this, &QWidget::close);
    // With toggled(), calling setChecked() from code is enough to change both the check mark and
    // the behaviour; no separate call to showGrid() is needed.
    connect(ShowGridAction, &QAction::toggled, this, &B::showGrid);
    connect(SelectAllAction, &QAction::triggered, this, &B::selectAllItems);
    connect(ZoomOutAction, &QAction::triggered, this, &B::zoomOut);
    connect(ZoomInAction, &QAction::triggered, this, &B::zoomIn);
    connect(ChangeGridAction, &QAction::triggered, this, &B::changeGridSpacing);
    // loadMap() has more than one overload, so its bare address would be ambiguous. qOverload<>()
    // picks the one without parameters.
    connect(LoadMapAction, &QAction::triggered, this, qOverload<>(&B::loadMap));
    connect(SaveMapAsAction, &QAction::triggered, this, &B::saveMapAs);
    connect(ShowInterfacesAction, &QAction::triggered, this, &B::showInterfaceDialog);
    connect(ShowTemplatesAction, &QAction::triggered, this, &B::showTemplatesDialog);
    connect(SaveTemplatesAction, &QAction::triggered, this, &B::saveTemplates);
    connect(LoadTemplatesAction, &QAction::triggered, this, &B::loadTemplates);
    connect(ShowFixtureAction, &QAction::triggered, this, &B::showFixturesDialog);
    connect(AddTemplateAction, &QAction::triggered, this, &B::displayAddTemplateDialog);
    connect(AddMultipleTemplatesAction, &QAction::triggered, this, &B::addMultipleTemplates);
    connect(DisplayItemAction, &QAction::toggled, this, &B::displayStructure);
    connect(PaintItemAction, &QAction::toggled, this, &B::displayPainting);
    connect(DeleteAction, &QAction::triggered, this, &B::deleteSelection);
    connect(ShowRegionsAction, &QAction::triggered, this, &B::displayRegionEditDialog);
    connect(SnapToGridAction, &QAction::toggled, this, &B::snapToGrid);
    connect(AlwaysOnTopAction, &QAction::toggled, this, &B::toggleAlwaysOnTop);
    connect(SmartAssociateAction, &QAction::triggered, this, &B::displaySmartAssociateDialog);
    connect(AboutAction, &QAction::triggered, this, &B::handleAboutAction);
    connect(NewMapAction, &QAction::triggered, this, &B::newMap);
    connect(SaveMapAction, &QAction::triggered, this, &B::saveMap);
    connect(ResizeCanvasAction, &QAction::triggered, this, &B::autoResizeCanvas);
    connect(CopyAction, &QAction::triggered, this, &B::handleCopy);
    connect(PasteAction, &QAction::triggered, this, &B::handlePaste);
    connect(PrefsAction, &QAction::triggered, this, &B::handlePrefs);
    connect(RemoveImageAction, &QAction::triggered, this, &B::removeImage);
    connect(SelectRegionAction, &QAction::triggered, this, &B::selectAllInRegion);

    // Fires for setValue() from code as well as for user input, though not when the value stays
    // the same. If a width slot sets the height box, the height slot runs in turn, so slots that
    // adjust each other's box must keep from going back and forth.
    connect(m_imageWidthSpin, &QSpinBox::valueChanged, this, &B::changeImageWidth);
    connect(m_imageHeightSpin, &QSpinBox::valueChanged, this, &B::changeImageHeight);
    // Reports choices made by the user, including picking the current region again. Filling the
    // combo or setting its index from code does not reach regionSelected().
    connect(m_regionsCombo, &QComboBox::activated, this, &B::regionSelected);
}

// Sets texts, tips and shortcuts only; check marks, enabled states, spin box values and the region
// list keep what they hold. It can therefore run at any time after construction, and does so after
// each change of language.
void ZelmMainWindowBase::languageChange()
{
    setWindowTitle(tr("Zelm"));
    textLabel6->setText(tr("  Current Region  "));
    textLabel7->setText(tr("Canvas Width  "));
    textLabel9->setText(tr("Canvas Height  "));
    m_lockRatioCheck->setText(tr("Preserve aspect ratio"));
    // The tool bar's title is what Qt shows for it in the window's context menu of bars, and as
    // the caption when the bar floats.
    canvasToolbar->setWindowTitle(tr("Canvas Toolbar"));

    setActionTexts(LoadImageAction, tr("Load Image..."), tr("Load Image..."));
    setActionTexts(ExitAction, tr("Exit"), tr("E&xit"), tr("Quit the application"), tr("Ctrl+Q"));
    setActionTexts(ShowGridAction, tr("Show Grid"), tr("Show Grid"));
    setActionTexts(SelectAllAction, tr("Select All"), tr("Select All"), QString(), tr("Ctrl+A"));
    // The first plus sign separates the modifier from the key, so this is Ctrl with the minus key.
    // Zooming in uses Ctrl with the equals key.
    setActionTexts(ZoomOutAction, tr("Zoom Out"), tr("Zoom Out"), QString(), tr("Ctrl+-"));
    setActionTexts(ZoomInAction, tr("Zoom In"), tr("Zoom In"), QString(), tr("Ctrl+="));
    setActionTexts(ChangeGridAction, tr("Change Grid Spacing"), tr("Change Grid..."));
    setActionTexts(LoadMapAction, tr("&Open..."), tr("&Open..."), tr("Open a stored map"),
                   tr("Ctrl+O"));
    setActionTexts(SaveMapAsAction, tr("Save &As..."), tr("Save &As..."),
                   tr("Save the current map to a new file"));
    setActionTexts(ShowInterfacesAction, tr("Interface Editor"), tr("Interface Editor..."));
    // Here the icon text "Supply Editor" is shorter than the menu entry "Supply Template
    // Editor...".
    setActionTexts(ShowTemplatesAction, tr("Supply Editor"), tr("Supply Template Editor..."),
                   tr("Display the supply template creation tool"));
    setActionTexts(SaveTemplatesAction, tr("Export Templates..."), tr("Export Templates..."),
                   tr("Save templates to an external file"));
    setActionTexts(LoadTemplatesAction, tr("Import Templates..."), tr("Import Templates..."),
                   tr("Load templates from an external file"));
    setActionTexts(ShowFixtureAction, tr("Fixture Editor"), tr("Fixture Template Editor..."),
                   tr("Display the fixture template editor"));
    setActionTexts(AddTemplateAction, tr("Add Supply Template"), tr("Add Supply Template..."),
                   tr("Add a supply template to the map"));
    setActionTexts(AddMultipleTemplatesAction, tr("Add Multiple Supply Templates..."),
                   tr("Add Multiple Supply Templates..."));
    setActionTexts(DisplayItemAction, tr("Display item structure"),
                   tr("Display item structure"));
    setActionTexts(PaintItemAction, tr("Sample background"), tr("Sample background"));
    setActionTexts(DeleteAction, tr("Delete Selection"), tr("Delete Selection"));
    setActionTexts(ShowRegionsAction, tr("Region Editor"), tr("Region Editor..."),
                   tr("Display the regions dialog"));
    setActionTexts(SnapToGridAction, tr("Snap to Grid"), tr("Snap to Grid"),
                   tr("Snap all movements to an underlying grid"));
    setActionTexts(AlwaysOnTopAction, tr("Always on top"), tr("Always on top"),
                   tr("Keep the dialog windows on top of the main window"));
    setActionTexts(SmartAssociateAction, tr("Smart Associate"), tr("Smart Associate..."));
    setActionTexts(AboutAction, tr("&About Zelmcraft..."), tr("&About Zelmcraft..."));
    setActionTexts(NewMapAction, tr("&New"), tr("&New"), tr("Create a new map"), tr("Ctrl+N"));
    setActionTexts(SaveMapAction, tr("&Save"), tr("&Save"), tr("Save the current map"),
                   tr("Ctrl+S"));
    setActionTexts(ResizeCanvasAction, tr("Auto-resize canvas"), tr("Auto-resize canvas"),
                   tr("Resize the canvas to fit the templates"));
    setActionTexts(CopyAction, tr("&Copy"), tr("&Copy"), QString(), tr("Ctrl+C"));
    setActionTexts(PasteAction, tr("&Paste"), tr("&Paste"), QString(), tr("Ctrl+V"));
    setActionTexts(PrefsAction, tr("Preferences..."), tr("Preferences..."));
    setActionTexts(RemoveImageAction, tr("Remove Image"), tr("Remove Image"),
                   tr("Remove the background image"));
    // The empty menu text makes setActionTexts() use the first text for the menu entry as well.
    setActionTexts(SelectRegionAction, tr("Select All In Region"), QString(),
                   tr("Select all items in the current region"));

    // A submenu's title, tips and icon belong to the action that stands for it in the parent menu.
    // They are set directly because this action comes from addMenu() and not from newAction().
    QAction *recent = RecentFilesMenu->menuAction();
    recent->setText(tr("Recent &Files"));
    recent->setIconText(tr("Recent Files"));
    recent->setToolTip(tr("Recently accessed map files"));
    recent->setStatusTip(tr("Recently accessed map files"));

    // The ampersand marks the letter that opens the menu together with Alt. Editors uses its d
    // because Edit already has the E; two menus with the same letter would compete for the key.
    fileMenu->setTitle(tr("&File"));
    editMenu->setTitle(tr("&Edit"));
    viewMenu->setTitle(tr("&View"));
    editorsMenu->setTitle(tr("E&ditors"));
    helpMenu->setTitle(tr("&Help"));
}

void ZelmMainWindowBase::changeEvent(QEvent *e)
{
    // Here the virtual call does reach a subclass's languageChange(), unlike the one made in the
    // constructor.
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QMainWindow::changeEvent(e);
}

// The slots from here on log their name and do nothing else. They make the form usable by itself
// and are replaced one by one through overriding.
void ZelmMainWindowBase::loadImage() { qWarning("ZelmMainWindowBase::loadImage(): Not implemented yet"); }
// Receives the new check state, so an override can apply the argument directly instead of keeping
// a flag and flipping it.
void ZelmMainWindowBase::showGrid(bool) { qWarning("ZelmMainWindowBase::showGrid(bool): Not implemented yet"); }
void ZelmMainWindowBase::selectAllItems() { qWarning("ZelmMainWindowBase::selectAllItems(): Not implemented yet"); }
void ZelmMainWindowBase::zoomOut() { qWarning("ZelmMainWindowBase::zoomOut(): Not implemented yet"); }
void ZelmMainWindowBase::zoomIn() { qWarning("ZelmMainWindowBase::zoomIn(): Not implemented yet"); }
void ZelmMainWindowBase::changeGridSpacing() { qWarning("ZelmMainWindowBase::changeGridSpacing(): Not implemented yet"); }
// The overload for the menu entry, which has no file name to offer; it is the one chosen by
// qOverload<>() in connectActions().
void ZelmMainWindowBase::loadMap() { qWarning("ZelmMainWindowBase::loadMap(): Not implemented yet"); }
void ZelmMainWindowBase::saveMapAs() { qWarning("ZelmMainWindowBase::saveMapAs(): Not implemented yet"); }
void ZelmMainWindowBase::showInterfaceDialog() { qWarning("ZelmMainWindowBase::showInterfaceDialog(): Not implemented yet"); }
void ZelmMainWindowBase::showTemplatesDialog() { qWarning("ZelmMainWindowBase::showTemplatesDialog(): Not implemented yet"); }
void ZelmMainWindowBase::saveTemplates() { qWarning("ZelmMainWindowBase::saveTemplates(): Not implemented yet"); }
void ZelmMainWindowBase::loadTemplates() { qWarning("ZelmMainWindowBase::loadTemplates(): Not implemented yet"); }
void ZelmMainWindowBase::showFixturesDialog() { qWarning("ZelmMainWindowBase::showFixturesDialog(): Not implemented yet"); }
void ZelmMainWindowBase::displayAddTemplateDialog() { qWarning("ZelmMainWindowBase::displayAddTemplateDialog(): Not implemented yet"); }
void ZelmMainWindowBase::addMultipleTemplates() { qWarning("ZelmMainWindowBase::addMultipleTemplates(): Not implemented yet"); }
void ZelmMainWindowBase::displayStructure(bool) { qWarning("ZelmMainWindowBase::displayStructure(bool): Not implemented yet"); }
void ZelmMainWindowBase::displayPainting(bool) { qWarning("ZelmMainWindowBase::displayPainting(bool): Not implemented yet"); }
// Reached through an action that starts disabled, so the menu entry and any shortcut stay without
// effect until the action is enabled.
void ZelmMainWindowBase::deleteSelection() { qWarning("ZelmMainWindowBase::deleteSelection(): Not implemented yet"); }
void ZelmMainWindowBase::displayRegionEditDialog() { qWarning("ZelmMainWindowBase::displayRegionEditDialog(): Not implemented yet"); }
// The argument is the position in m_regionsCombo, so it has a meaning only against the combo's
// present contents.
void ZelmMainWindowBase::regionSelected(int) { qWarning("ZelmMainWindowBase::regionSelected(int): Not implemented yet"); }
void ZelmMainWindowBase::snapToGrid(bool) { qWarning("ZelmMainWindowBase::snapToGrid(bool): Not implemented yet"); }
// AlwaysOnTopAction starts checked, so the first call a user causes passes false.
void ZelmMainWindowBase::toggleAlwaysOnTop(bool) { qWarning("ZelmMainWindowBase::toggleAlwaysOnTop(bool): Not implemented yet"); }
void ZelmMainWindowBase::displaySmartAssociateDialog() { qWarning("ZelmMainWindowBase::displaySmartAssociateDialog(): Not implemented yet"); }
void ZelmMainWindowBase::handleAboutAction() { qWarning("ZelmMainWindowBase::handleAboutAction(): Not implemented yet"); }
void ZelmMainWindowBase::newMap() { qWarning("ZelmMainWindowBase::newMap(): Not implemented yet"); }
void ZelmMainWindowBase::saveMap() { qWarning("ZelmMainWindowBase::saveMap(): Not implemented yet"); }
void ZelmMainWindowBase::autoResizeCanvas() { qWarning("ZelmMainWindowBase::autoResizeCanvas(): Not implemented yet"); }
// The shortcut Ctrl+C belongs to the action and, like the menu entry, works only once CopyAction
// is enabled. Paste follows the same rule.
void ZelmMainWindowBase::handleCopy() { qWarning("ZelmMainWindowBase::handleCopy(): Not implemented yet"); }
void ZelmMainWindowBase::handlePaste() { qWarning("ZelmMainWindowBase::handlePaste(): Not implemented yet"); }
void ZelmMainWindowBase::handlePrefs() { qWarning("ZelmMainWindowBase::handlePrefs(): Not implemented yet"); }
void ZelmMainWindowBase::removeImage() { qWarning("ZelmMainWindowBase::removeImage(): Not implemented yet"); }
void ZelmMainWindowBase::selectAllInRegion() { qWarning("ZelmMainWindowBase::selectAllInRegion(): Not implemented yet"); }
// The argument lies within the spin box's range of 1 to 50000. Typing 1200 gives one call with
// 1200, when the entry is finished, while each step of the arrows gives a call of its own.
void ZelmMainWindowBase::changeImageWidth(int) { qWarning("ZelmMainWindowBase::changeImageWidth(int): Not implemented yet"); }
void ZelmMainWindowBase::changeImageHeight(int) { qWarning("ZelmMainWindowBase::changeImageHeight(int): Not implemented yet"); }

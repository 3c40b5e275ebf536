/*
 * Builds the main window of the map program and routes its actions, toolbar and signals to the
 * objects that do the work. The constructor makes the manager, the canvas with its view and the
 * containers, introduces them to one another, starts the central manager connection and restores
 * the stored state. Changes come back as dirty signals, which end in setDirty() and the caption.
 * File work goes to m_fileCommands, and the modal dialogs opened here run through
 * DialogSeam::current(). The editors have this window as parent or none, depending on
 * AlwaysOnTopAction, so the destructor deletes them itself, before the containers they show.
 */
#include "ZelmMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "AboutDialogBase.h"
#include "AssociateOptions.h"
#include "Canvas.h"
#include "CanvasContainer.h"
#include "CanvasImage.h"
#include "CanvasViewToolTip.h"
#include "ContainerManager.h"
#include "DialogSeam.h"
#include "DocumentOpenRouter.h"
#include "FixtureContainer.h"
#include "FixtureDialog.h"
#include "ManagerLink.h"
#include "MapCanvasView.h"
#include "MapFileCommands.h"
#include "MapItemDrag.h"
#include "MultiAddDialog.h"
#include "PrefsDialog.h"
#include "RegionContainer.h"
#include "RegionDialog.h"
#include "RegionItem.h"
#include "SmartAssociateDialog.h"
#include "SortedLists.h"
#include "SortedSupplyList.h"
#include "SupplyContainer.h"
#include "SupplyCounts.h"
#include "SupplyDialog.h"
#include "TemplateContainer.h"
#include "TemplateDialog.h"
#include "ToolTipSwitch.h"
#include "VellMapModel.h"
#include "ZelmSettings.h"

// Set at the start of the constructor, so code called while the window is still being built
// already sees it, with later members not yet made. The destructor resets it to null.
ZelmMainWindow *g_Zelm = nullptr;

namespace {

const char ProductName[] = "Zelmcraft";
const char ProductVersion[] = "1.2";
const char ProductBuild[] = "20050808";

// The central manager connection: type 3, 5000 ms for the discovery and as
// much for the registration, discovery by broadcast.
constexpr int ManagerConnectionType = 3;
constexpr unsigned long ManagerDiscoverMs = 5000;
constexpr unsigned long ManagerRegisterMs = 5000;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QColor colorSetting(const QSettings &s, const char *name, const char *def)
{
    return ZelmSettings::readColor(s, key(name), QColor::fromString(QLatin1String(def)));
}

} // namespace

ZelmMainWindow::ZelmMainWindow(const QString &mapPath, QWidget *parent, const QString &name,
                               Qt::WindowFlags fl)
    : ZelmMainWindowBase(parent, name, fl)
{
    // 2. The fields; the file commands work on this window as their host.
    g_Zelm = this;
    m_fileCommands = new MapFileCommands(this, this);

    // 3, 4. The status bar labels, left to right: nodes, interfaces, connection.
    m_connectionLabel = newStatusLabel(tr(" Not Connected "), tr("Zorvan connection status"));
    m_nodeCountLabel = newStatusLabel(tr(" 0 nodes "), tr("Nodes in current map"));
    m_interfaceCountLabel = newStatusLabel(tr(" 0 interfaces "), tr("Interfaces in current map"));
    statusBar()->addPermanentWidget(m_nodeCountLabel, 0);
    statusBar()->addPermanentWidget(m_interfaceCountLabel, 0);
    statusBar()->addPermanentWidget(m_connectionLabel, 0);

    // 5-7.
    createCaption();
    connect(editMenu, &QMenu::aboutToShow, this, &ZelmMainWindow::handleAboutToShowEditMenu);
    m_fileCommands->populateRecentMenu();

    // 8-11. The manager, the map canvas and its view with their tool tips.
    m_manager = new ContainerManager(this, QStringLiteral("container manager"));
    m_canvas = new Canvas(this);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_mapView = new MapCanvasView(m_canvas, m_frame, QStringLiteral("map view"));
    frameLayout->insertWidget(0, m_mapView);
    // qOverload<>() picks the setDirty() without arguments; the plain member name would be
    // ambiguous, because there is also a setDirty(bool).
    connect(m_mapView, &CanvasView::dirty, this, qOverload<>(&ZelmMainWindow::setDirty));
    m_mapToolTip = std::make_unique<CanvasViewToolTip>(m_mapView);
    connect(m_mapToolTip.get(), &CanvasViewToolTip::statusTipShown, statusBar(),
            [this](const QString &text) { statusBar()->showMessage(text); });
    connect(m_mapToolTip.get(), &CanvasViewToolTip::statusTipRemoved, statusBar(),
            &QStatusBar::clearMessage);

    // 12-16. The containers.
    m_canvasContainer = new CanvasContainer(m_manager, m_canvas, m_mapView, this,
                                            QStringLiteral("canvas container"));
    // Size changes made by the container come back to the two spin boxes, which
    // setVideoSizeSpins() updates without sending the values round again.
    connect(m_canvasContainer, &CanvasContainer::videoSizeChanged, this,
            &ZelmMainWindow::handleVideoSizeChanged);
    connect(m_canvasContainer, &CanvasContainer::dirty, this,
            qOverload<>(&ZelmMainWindow::setDirty));
    m_templateContainer = new TemplateContainer(m_manager, this,
                                                QStringLiteral("template container"));
    connect(m_templateContainer, &TemplateContainer::dirty, this,
            qOverload<>(&ZelmMainWindow::setDirty));
    m_supplyContainer = new SupplyContainer(m_manager, this, QStringLiteral("supply container"));
    connect(m_supplyContainer, &SupplyContainer::dirty, this,
            qOverload<>(&ZelmMainWindow::setDirty));
    m_supplyCounts = new SupplyCounts(m_supplyContainer, this);
    connect(m_supplyCounts, &SupplyCounts::counted, this, &ZelmMainWindow::supplyListUpdated);
    // The map's own commands (another template for the selected supplies)
    // remake map items without a registry announcement.
    connect(m_mapView, &CanvasView::dirty, m_supplyCounts, &SupplyCounts::schedule);
    m_fixtureContainer = new FixtureContainer(m_manager, this,
                                              QStringLiteral("fixture container"));
    connect(m_fixtureContainer, &FixtureContainer::dirty, this,
            qOverload<>(&ZelmMainWindow::setDirty));
    m_regionContainer = new RegionContainer(m_manager, this, QStringLiteral("region container"),
                                            QColor(Qt::blue));
    // Only the list signal is taken here. Changes made in the region editor reach setDirty()
    // through RegionDialog::dirty, connected when that dialog is made.
    connect(m_regionContainer, &RegionContainer::updatedList, this,
            &ZelmMainWindow::handleRegionListUpdated);

    // 17. The manager learns its containers; only then can the containers
    // follow one another.
    m_manager->setTemplateContainer(m_templateContainer);
    m_manager->setFixtureContainer(m_fixtureContainer);
    m_manager->setSupplyContainer(m_supplyContainer);
    m_manager->setCanvasContainer(m_canvasContainer);
    m_manager->setRegionContainer(m_regionContainer);
    m_mapView->setSupplyContainer(m_supplyContainer);
    m_supplyContainer->attachContainers();
    m_canvasContainer->attachContainers();
    m_canvasContainer->installColourSampler();

    // 18. The central manager.
    m_managerLink = new ManagerLink(ManagerSenderID, QStringLiteral("Zelm Tool"), this,
                                    "ManagerLink");
    // The handlers are connected before connectToCentralManager() is called, so a signal sent
    // during that call is not lost. The status label they write to was made at the start of the
    // constructor.
    connect(m_managerLink, &ManagerLink::connected, this,
            &ZelmMainWindow::handleManagerLinkConnected);
    connect(m_managerLink, &ManagerLink::connectionClosed, this,
            &ZelmMainWindow::handleManagerLinkConnectionClosed);
    connect(m_managerLink, &ManagerLink::version, this, &ZelmMainWindow::handleVersion);
    connectToCentralManager();

    // 19. Grid and video frame.
    m_canvasContainer->setGridSpacing(10);
    m_canvasContainer->setVideoSize(720, 480);
    setVideoSizeSpins(720, 480);

    // 20, 21. Autosave, then the stored state (which may change its interval).
    m_autoSaveTimer = new QTimer(this);
    m_autoSaveTimer->setSingleShot(false);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &ZelmMainWindow::doAutoSave);
    m_autoSaveTimer->start(DefaultAutosaveMS);
    // This ends in updateColors() and updatePerformance(). The first uses the template, fixture,
    // supply and region containers without a check, so all four must have been made above.
    restoreWindowState();

    // 22, 23.
    handleRegionListUpdated();
    m_fileCommands->loadDefaultTemplates();

    // 24. The template editors, hidden; their parent follows "Always on top".
    m_fixtureDialog = new FixtureDialog(m_fixtureContainer, editorParent(),
                                        QStringLiteral("fixture dialog"), false);
    prepareEditor(m_fixtureDialog);
    m_fixtureDialog->hide();
    // Like the fixture editor, this one is made after the stored AlwaysOnTopAction state is in
    // place, so editorParent() already gives the right parent. The supply and region editors wait
    // until they are first opened.
    m_templateDialog = new TemplateDialog(m_templateContainer, m_fixtureContainer, editorParent(),
                                          QStringLiteral("template dialog"), false);
    prepareEditor(m_templateDialog);
    m_templateDialog->hide();

    // 25, 26.
    m_openRouter = new DocumentOpenRouter(
        [this](const QString &path) { loadMap(path, false); }, this);
    m_openRouter->install();
    // The start-up map is loaded last, when the containers, the stored colours, the default
    // templates and the hidden editors are in place.
    if (!mapPath.isEmpty())
        loadMap(mapPath, false);
}

ZelmMainWindow::~ZelmMainWindow()
{
    // A window made later may have taken over the pointer; in that case it stays as it is.
    if (g_Zelm == this)
        g_Zelm = nullptr;
    // The router's callback captures this window and calls loadMap(), so it goes first, before
    // anything that loading needs is taken down.
    delete m_openRouter;
    m_openRouter = nullptr;
    // The editors first, parented or not: they show the containers. An
    // editor without a parent is no child and would otherwise outlive us.
    delete m_supplyDialog.data();
    delete m_templateDialog.data();
    delete m_fixtureDialog.data();
    delete m_regionDialog.data();
    m_mapToolTip.reset();
    // The list holds plain pointers to regions of the region container, so it is emptied before
    // that container goes.
    m_regionList.clear();
    delete m_fileCommands;
    m_fileCommands = nullptr;
    delete m_managerLink;
    m_managerLink = nullptr;
    // The registry (with the map items) before the canvas controller, the
    // libraries and the regions it refers to.
    delete m_supplyCounts;
    m_supplyCounts = nullptr;
    delete m_supplyContainer;
    // The null matters: setDirty(true) tests this pointer, so a late dirty signal from the
    // containers deleted below returns without listing supplies.
    m_supplyContainer = nullptr;
    delete m_canvasContainer;
    m_canvasContainer = nullptr;
    delete m_templateContainer;
    m_templateContainer = nullptr;
    delete m_fixtureContainer;
    m_fixtureContainer = nullptr;
    delete m_regionContainer;
    m_regionContainer = nullptr;
}

RegionDialog *ZelmMainWindow::regionDialog() { return m_regionDialog; }
FixtureDialog *ZelmMainWindow::fixtureDialog() const { return m_fixtureDialog; }
TemplateDialog *ZelmMainWindow::templateDialog() const { return m_templateDialog; }
SupplyDialog *ZelmMainWindow::supplyDialog() const { return m_supplyDialog; }

QLabel *ZelmMainWindow::newStatusLabel(const QString &text, const QString &toolTip)
{
    auto *label = new QLabel(this);
    // The version text comes from a peer: never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setToolTip(toolTip);
    return label;
}

// ---- caption, flag, status bar ----

void ZelmMainWindow::createCaption()
{
    // A map /maps/stage.map with unsaved changes gives a title ending in " - stage.map*"; an
    // unnamed, unchanged one ends in " - New Map". Only the file name is shown, not its folder.
    QString caption = QStringLiteral("%1 %2 [Build %3]")
                          .arg(QLatin1String(ProductName), QLatin1String(ProductVersion),
                               QLatin1String(ProductBuild));
    if (m_mapPath.isEmpty())
        caption += tr(" - New Map");
    else
        caption += tr(" - %1").arg(QFileInfo(m_mapPath).fileName());
    if (m_dirty)
        caption += QLatin1Char('*');
    setWindowTitle(caption);
}

void ZelmMainWindow::setDirty()
{
    setDirty(true);
}

void ZelmMainWindow::setDirty(bool value)
{
    if (value == m_dirty)
        return;
    // Clearing the flag skips this test, so a map can be marked as saved whatever is placed on it.
    if (value) {
        // A map on which nothing is placed never counts as changed.
        if (!m_supplyContainer)
            return;
        QStringList names;
        SortedSupplyList placed;
        m_supplyContainer->listSupplies(names, placed, FilterOnMap);
        if (placed.isEmpty())
            return;
    }
    m_dirty = value;
    createCaption();
}

void ZelmMainWindow::supplyListUpdated(int interfaces, qint64 nodes)
{
    m_interfaceCountLabel->setText(tr(" %1 interfaces ").arg(interfaces));
    m_nodeCountLabel->setText(tr(" %1 nodes ").arg(nodes));
}

void ZelmMainWindow::showStatusMessage(const QString &text, int timeoutMs)
{
    statusBar()->showMessage(text, timeoutMs);
}

void ZelmMainWindow::setAspectLocked(bool locked)
{
    m_lockRatioCheck->setChecked(locked);
}

void ZelmMainWindow::setVideoSizeSpins(int width, int height)
{
    // setValue() sends valueChanged at once, and changeImageWidth() and changeImageHeight() ignore
    // it while this flag is set. Without the flag the new width would go back to the container
    // before the height spin is up to date, and with a locked ratio that could alter the height.
    m_updatingSpins = true;
    m_imageWidthSpin->setValue(width);
    m_imageHeightSpin->setValue(height);
    m_updatingSpins = false;
}

// ---- closing ----

void ZelmMainWindow::closeEvent(QCloseEvent *e)
{
    // The templates and the window state are kept whatever the answer.
    m_fileCommands->storeUserTemplatesOnClose();
    saveWindowState();
    // Cancelled, or Yes and the save did not happen: the map stays open.
    if (m_dirty && !m_fileCommands->maybeSave()) {
        // Ignoring the event is what keeps the window open. For an unchanged map the condition
        // above stops at m_dirty, so maybeSave() is not called.
        e->ignore();
        return;
    }
    e->accept();
}

// ---- settings and window state ----

QString ZelmMainWindow::getFilePath() const
{
    return ZelmSettings::filePath();
}

void ZelmMainWindow::setFilePath(const QString &path)
{
    ZelmSettings::setFilePath(path);
}

void ZelmMainWindow::setImagePath(const QString &path)
{
    ZelmSettings::setImagePath(path);
}

QString ZelmMainWindow::getTemplateFilePath() const
{
    return ZelmSettings::templateFilePath();
}

void ZelmMainWindow::setTemplateFilePath(const QString &path)
{
    ZelmSettings::setTemplateFilePath(path);
}

void ZelmMainWindow::saveWindowState()
{
    const auto s = ZelmSettings::open();
    s->setValue(key(ZelmSettings::AppMaximized), isMaximized());
    // x() and y() include the window frame while width() and height() leave it out. move() and
    // resize() in restoreWindowState() use the same two conventions, so the pairs must not be
    // mixed with geometry().
    s->setValue(key(ZelmSettings::AppX), x());
    s->setValue(key(ZelmSettings::AppY), y());
    s->setValue(key(ZelmSettings::AppWidth), width());
    s->setValue(key(ZelmSettings::AppHeight), height());
    s->setValue(key(ZelmSettings::OnTop), AlwaysOnTopAction->isChecked());
}

void ZelmMainWindow::restoreWindowState()
{
    // The path is kept in a local so that the settings object of the inner block is gone before
    // setImage() runs.
    QString image;
    {
        const auto s = ZelmSettings::open();
        const bool maximized = ZelmSettings::readBool(*s, key(ZelmSettings::AppMaximized), false);
        // No editor exists yet: only the action changes, and the editors
        // made later take their parent from it.
        AlwaysOnTopAction->setChecked(ZelmSettings::readBool(*s, key(ZelmSettings::OnTop), true));
        // The flags tell a stored 0 from a missing value, for which the default passed in is 0 as
        // well. Position and size are each applied only as a pair: with AppX stored but not AppY,
        // the window is not moved.
        bool hasX = false, hasY = false, hasWidth = false, hasHeight = false;
        const int x = ZelmSettings::readInt(*s, key(ZelmSettings::AppX), 0, &hasX);
        const int y = ZelmSettings::readInt(*s, key(ZelmSettings::AppY), 0, &hasY);
        const int w = ZelmSettings::readInt(*s, key(ZelmSettings::AppWidth), 0, &hasWidth);
        const int h = ZelmSettings::readInt(*s, key(ZelmSettings::AppHeight), 0, &hasHeight);
        // Placed first, then maximized: a resize after maximizing can undo
        // it on some window managers.
        if (hasX && hasY)
            move(x, y);
        if (hasWidth && hasHeight)
            resize(w, h);
        if (maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        image = ZelmSettings::readString(*s, key(ZelmSettings::ImagePath), QString());
    }
    if (!image.isEmpty())
        m_fileCommands->setImage(image, true);
    updateColors();
    updatePerformance();
}

void ZelmMainWindow::updatePerformance()
{
    // Called at start-up and after the preferences dialog is accepted. All values are read from
    // the settings, so new ones have to be stored before the call.
    const auto s = ZelmSettings::open();
    if (m_templateContainer)
        m_templateContainer->setAllowRepaints(
            ZelmSettings::readBool(*s, key(ZelmSettings::RepaintMap), true));
    // start() on a running timer restarts it with the new interval, so accepting the preferences
    // begins a full autosave period anew.
    if (ZelmSettings::readBool(*s, key(ZelmSettings::EnableAutosave), true))
        m_autoSaveTimer->start(ZelmSettings::readAutosaveInterval(*s));
    else
        m_autoSaveTimer->stop();
    ToolTipSwitch::setEnabled(ZelmSettings::readBool(*s, key(ZelmSettings::EnableToolTips), true));
}

void ZelmMainWindow::updateColors()
{
    const auto s = ZelmSettings::open();
    const QColor selection = colorSetting(*s, ZelmSettings::SelColor, ZelmSettings::DefaultSelColor);
    const QColor first = colorSetting(*s, ZelmSettings::FirstColor, ZelmSettings::DefaultFirstColor);
    const QColor last = colorSetting(*s, ZelmSettings::LastColor, ZelmSettings::DefaultLastColor);
    const QColor node = colorSetting(*s, ZelmSettings::NodeColor, ZelmSettings::DefaultNodeColor);
    const QColor region = colorSetting(*s, ZelmSettings::RegionColor,
                                       ZelmSettings::DefaultRegionColor);
    const QColor canvas = colorSetting(*s, ZelmSettings::CanvasColor,
                                       ZelmSettings::DefaultCanvasColor);
    const QColor background = colorSetting(*s, ZelmSettings::BackgroundColor,
                                           ZelmSettings::DefaultBackgroundColor);
    m_templateContainer->setSelectionColor(selection);
    m_fixtureContainer->setSelectionColor(selection);
    m_supplyContainer->setSelectionColor(selection);
    m_fixtureContainer->setFirstColor(first);
    m_fixtureContainer->setLastColor(last);
    m_fixtureContainer->setNodeColor(node);
    m_templateContainer->setNodeColor(node);
    m_regionContainer->setBaseRegionColor(region);
    if (m_canvasContainer && m_canvasContainer->canvasImage())
        m_canvasContainer->canvasImage()->setColor(canvas);
    if (m_canvasContainer && m_canvasContainer->canvas())
        m_canvasContainer->canvas()->setBackgroundBrush(background);
}

// ---- file commands, forwarded ----

void ZelmMainWindow::loadImage() { m_fileCommands->loadImage(); }
void ZelmMainWindow::removeImage() { m_fileCommands->removeImage(); }
void ZelmMainWindow::newMap() { m_fileCommands->newMap(); }
void ZelmMainWindow::loadMap() { m_fileCommands->loadMap(); }
bool ZelmMainWindow::loadMap(const QString &s, bool autoSaveFile)
{
    return m_fileCommands->loadMap(s, autoSaveFile);
}
void ZelmMainWindow::saveMap() { m_fileCommands->saveMap(); }
void ZelmMainWindow::saveMapAs() { m_fileCommands->saveMapAs(); }
void ZelmMainWindow::saveTemplates() { m_fileCommands->saveTemplates(); }
void ZelmMainWindow::loadTemplates() { m_fileCommands->loadTemplates(); }
void ZelmMainWindow::doAutoSave() { m_fileCommands->doAutoSave(); }

// ---- Edit and View ----

void ZelmMainWindow::handleCopy() { m_canvasContainer->copy(); }
void ZelmMainWindow::handlePaste() { m_canvasContainer->paste(); }
void ZelmMainWindow::deleteSelection() { m_canvasContainer->deleteSelection(); }
void ZelmMainWindow::selectAllInRegion() { m_canvasContainer->selectAllInRegion(); }

void ZelmMainWindow::selectAllItems()
{
    m_mapView->selectAllItems();
    m_canvas->update();
}

void ZelmMainWindow::zoomIn() { m_mapView->zoomIn(); }
void ZelmMainWindow::zoomOut() { m_mapView->zoomOut(); }

void ZelmMainWindow::showGrid(bool on)
{
    m_canvasContainer->setDisplayingGrid(on);
    // update() comes after the new state is set, so the repaint it asks for draws with it. The
    // three switches below keep the same order.
    m_canvas->update();
}

void ZelmMainWindow::snapToGrid(bool on)
{
    // The map, fixture and template containers each take the snap setting separately, so the
    // switch has to reach all three.
    m_canvasContainer->setSnapToGrid(on);
    m_fixtureContainer->setSnapToGrid(on);
    m_templateContainer->setSnapToGrid(on);
    m_canvas->update();
}

void ZelmMainWindow::displayStructure(bool on)
{
    m_canvasContainer->setDisplayMapItemStructure(on);
    m_canvas->update();
}

void ZelmMainWindow::displayPainting(bool on)
{
    m_canvasContainer->setPaintMapItemStructure(on);
    m_canvas->update();
}

void ZelmMainWindow::autoResizeCanvas()
{
    // The lock box decides whether the resize keeps the aspect ratio. setDirty(true) is called
    // directly here, but still does nothing while no supply is on the map.
    m_canvasContainer->autoResizeImage(m_lockRatioCheck->isChecked());
    setDirty(true);
}

void ZelmMainWindow::handleAboutToShowEditMenu()
{
    if (m_canvasContainer) {
        const bool selection = !m_canvasContainer->selectedItems().isEmpty();
        CopyAction->setEnabled(selection);
        DeleteAction->setEnabled(selection);
    }
    // Only the format is asked for: reading the data could wait on a
    // clipboard owner that does not answer.
    if (const QClipboard *clipboard = QGuiApplication::clipboard())
        PasteAction->setEnabled(MapItemDrag::canDecode(clipboard->mimeData()));
}

void ZelmMainWindow::displayAddTemplateDialog()
{
    QStringList names;
    SortedTemplateList list;
    // names and list are filled by one call and in the same order, so an index found in names also
    // selects from list. The seam returns the chosen text, not its row: for the names A, B, B the
    // choice B gives index 1, the first B.
    list.setSort(SortByName);
    m_templateContainer->listTemplates(names, list);
    QString chosen;
    if (!DialogSeam::current()->getItem(this, tr("Add Supply Template"),
                                        tr("Select a supply template:"), names, 0, chosen))
        return;
    // The first of equal names, in name order.
    if (TemplateItem *t = list.entry(names.indexOf(chosen)))
        m_canvasContainer->addTemplate(t);
}

void ZelmMainWindow::addMultipleTemplates()
{
    QStringList names;
    SortedTemplateList list;
    list.setSort(SortByName);
    m_templateContainer->listTemplates(names, list);
    // Here the dialog gives back a row, so of several templates with the same name the one picked
    // is used. names and list must stay in step, as entry() takes that row as its index.
    MultiAddDialog dialog(names, this, QStringLiteral("multi add dialog"), true);
    if (DialogSeam::current()->exec(&dialog) != QDialog::Accepted)
        return;
    if (TemplateItem *t = list.entry(dialog.templateIndex()))
        m_canvasContainer->addMultipleTemplates(t, dialog.numberAcross(), dialog.numberDown(),
                                                dialog.sizeToFit(),
                                                dialog.preserveAspectRatio());
}

void ZelmMainWindow::displaySmartAssociateDialog()
{
    SmartAssociateDialog dialog(m_manager, this, QStringLiteral("multi add dialog"), true);
    if (DialogSeam::current()->exec(&dialog) == QDialog::Accepted)
        dialog.doAssociate();
}

void ZelmMainWindow::handlePrefs()
{
    PrefsDialog dialog(this, QStringLiteral("prefs dialog"), true);
    if (DialogSeam::current()->exec(&dialog) != QDialog::Accepted)
        return;
    // Both functions read the settings again, so PrefsDialog has to store its values before exec()
    // returns.
    updateColors();
    updatePerformance();
}

void ZelmMainWindow::changeGridSpacing()
{
    const int current = m_canvasContainer->gridSpacing();
    // Built here rather than through the static helper, which gives the
    // dialog no name.
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("grid spacing dialog"));
    dialog.setModal(true);
    dialog.setWindowTitle(tr("Change Grid Spacing"));
    dialog.setLabelText(tr("Select a new grid spacing"));
    dialog.setInputMode(QInputDialog::IntInput);
    // The range comes before the value because the spin box clamps to the range in force. With its
    // default upper end of 99, a current spacing of 200 set first would be shown as 99.
    dialog.setIntRange(1, 1024);
    dialog.setIntStep(1);
    dialog.setIntValue(current);
    if (DialogSeam::current()->exec(&dialog) != QDialog::Accepted)
        return;
    const int spacing = dialog.intValue();
    if (spacing != current)
        m_canvasContainer->setGridSpacing(spacing);
}

// ---- the editors ----

QWidget *ZelmMainWindow::editorParent()
{
    // A dialog window with a parent is kept above that parent, and one without is stacked freely.
    // The parent alone carries the "Always on top" choice.
    return AlwaysOnTopAction->isChecked() ? this : nullptr;
}

void ZelmMainWindow::prepareEditor(QWidget *editor)
{
    // An editor without a parent is a window of its own, which must not keep
    // the program running once the main window has closed.
    editor->setAttribute(Qt::WA_QuitOnClose, false);
}

void ZelmMainWindow::showFixturesDialog()
{
    if (!m_fixtureDialog) {
        m_fixtureDialog = new FixtureDialog(m_fixtureContainer, editorParent(),
                                            QStringLiteral("fixture dialog"), false);
        prepareEditor(m_fixtureDialog);
    }
    m_fixtureDialog->show();
    m_fixtureDialog->raise();
}

void ZelmMainWindow::showTemplatesDialog()
{
    if (!m_templateDialog) {
        m_templateDialog = new TemplateDialog(m_templateContainer, m_fixtureContainer,
                                              editorParent(), QStringLiteral("template dialog"),
                                              false);
        prepareEditor(m_templateDialog);
    }
    m_templateDialog->show();
    m_templateDialog->raise();
}

void ZelmMainWindow::showInterfaceDialog()
{
    if (!m_supplyDialog) {
        m_supplyDialog = new SupplyDialog(m_supplyContainer, editorParent(),
                                          QStringLiteral("supply dialog"), false);
        prepareEditor(m_supplyDialog);
    }
    m_supplyDialog->show();
    m_supplyDialog->raise();
}

void ZelmMainWindow::displayRegionEditDialog()
{
    if (!m_regionDialog) {
        m_regionDialog = new RegionDialog(m_regionContainer, editorParent(),
                                          QStringLiteral("region dialog"), false);
        prepareEditor(m_regionDialog);
        connect(m_regionDialog, &RegionDialog::dirty, this,
                qOverload<>(&ZelmMainWindow::setDirty));
    }
    m_regionDialog->show();
    m_regionDialog->raise();
}

void ZelmMainWindow::toggleAlwaysOnTop(bool on)
{
    // Only editors that exist are moved; one opened later gets its parent from editorParent().
    QWidget *parent = on ? this : nullptr;
    reparentEditor(m_supplyDialog, parent);
    reparentEditor(m_templateDialog, parent);
    reparentEditor(m_fixtureDialog, parent);
    reparentEditor(m_regionDialog, parent);
}

void ZelmMainWindow::reparentEditor(QWidget *editor, QWidget *newParent)
{
    // Matching parents must return early, since setParent() would hide the window for nothing.
    if (!editor || editor->parentWidget() == newParent)
        return;
    // setParent() hides the window and forgets where it was. Its client
    // geometry is put back as it was: moving by the frame's corner would
    // let it creep by the title bar's height on every switch. An editor
    // never shown keeps the toolkit's own first placement.
    const bool wasHidden = editor->isHidden();
    // There is a position to restore if the editor is visible, has been moved, or already exists
    // as a native window.
    const bool placed = !wasHidden || editor->testAttribute(Qt::WA_Moved)
                        || editor->testAttribute(Qt::WA_WState_Created);
    // Visibility and geometry must be read before setParent(), which changes both.
    const QRect geometry = editor->geometry();
    // The window type bits are replaced by Qt::Dialog and the other flags, such as the title bar
    // hints, are kept. Without a window type the editor would be embedded in the main window as a
    // child instead of staying a window of its own.
    editor->setParent(newParent, (editor->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    editor->setAttribute(Qt::WA_QuitOnClose, false);
    if (placed)
        editor->setGeometry(geometry);
    // setParent() has left the editor hidden, so it is shown again only if it was open before.
    if (!wasHidden)
        editor->show();
}

// ---- the canvas toolbar ----

void ZelmMainWindow::handleRegionListUpdated()
{
    if (!m_regionContainer)
        return;
    QStringList names;
    // Row i of the combo must stay entry i of m_regionList, since regionSelected() turns the row
    // back into a region through this list. Both are therefore rebuilt together.
    m_regionList.clear();
    m_regionContainer->listRegions(names, m_regionList);
    m_regionsCombo->clear();
    for (int i = 0; i < m_regionList.size(); ++i) {
        QPixmap swatch(10, 10);
        swatch.fill(m_regionList.at(i)->color());
        m_regionsCombo->addItem(QIcon(swatch), names.value(i));
    }
    // indexOf() gives -1 when the current region is not listed, and the combo then falls back to
    // row 0. With the current region third in the list, row 2 is selected.
    const int current = int(m_regionList.indexOf(m_regionContainer->currentRegion()));
    m_regionsCombo->setCurrentIndex(current < 0 ? 0 : current);
}

void ZelmMainWindow::regionSelected(int index)
{
    // An index without an entry, such as -1 for an empty combo, gives a null region. The region is
    // set before currentRegionChanged() is called, so the canvas container is told only when the
    // new one is in place.
    if (m_regionContainer)
        m_regionContainer->setCurrentRegion(m_regionList.value(index, nullptr));
    if (m_canvasContainer)
        m_canvasContainer->currentRegionChanged();
}

void ZelmMainWindow::handleVideoSizeChanged(int width, int height)
{
    setVideoSizeSpins(width, height);
}

void ZelmMainWindow::changeImageWidth(int value)
{
    // Both spin slots ignore the values that setVideoSizeSpins() writes, so only other changes go
    // on to the container. The state of the lock box goes along, and a size the container
    // announces comes back through handleVideoSizeChanged().
    if (m_updatingSpins || !m_canvasContainer)
        return;
    m_canvasContainer->setVideoWidth(value, m_lockRatioCheck->isChecked());
}

void ZelmMainWindow::changeImageHeight(int value)
{
    if (m_updatingSpins || !m_canvasContainer)
        return;
    m_canvasContainer->setVideoHeight(value, m_lockRatioCheck->isChecked());
}

// ---- About ----

void ZelmMainWindow::handleAboutAction()
{
    const VellMapModel model;
    AboutDialogBase about(this, QStringLiteral("About Dialog"), true);
    about.m_versionLabel->setText(QLatin1String(ProductVersion));
    about.m_buildLabel->setText(QLatin1String(ProductBuild));
    QTableWidget *table = about.m_effectTable;
    // The rows have to exist before setItem(), which places nothing outside the table. The table
    // takes ownership of the items.
    table->setRowCount(3);
    table->setItem(0, 0, new QTableWidgetItem(m_managerLink ? m_managerLink->getVersion()
                                                            : QString()));
    table->setItem(1, 0, new QTableWidgetItem(tr("Vell Map Model v%1 [Build %2]")
                                                  .arg(model.getVersion())
                                                  .arg(model.getBuildNumber())));
    // qVersion() gives the version of the Qt library running now, which can differ from the one
    // the program was built with.
    table->setItem(2, 0, new QTableWidgetItem(tr("Qt v%1").arg(QLatin1String(qVersion()))));
    table->resizeColumnToContents(0);
    DialogSeam::current()->exec(&about);
}

// ---- the central manager ----

void ZelmMainWindow::connectToCentralManager()
{
    m_managerLink->connectToCentralManager(ConnectionType(ManagerConnectionType),
                                           ManagerDiscoverMs, ManagerRegisterMs, true);
}

void ZelmMainWindow::handleManagerLinkConnected()
{
    if (m_managerLink) {
        m_managerLink->holdCentralManager(true);
        // handleVersion() takes the version when it arrives and adds it to the label, which until
        // then reads just "Connected".
        m_managerLink->sendGetVersionMessage(0, 1);
    }
    m_connectionLabel->setText(tr(" Connected "));
}

void ZelmMainWindow::handleVersion(unsigned long, unsigned long, QString version)
{
    // The two leading arguments are unused. The text can go into the label as it is, because
    // newStatusLabel() set the label to plain text.
    m_managerVersion = version;
    m_connectionLabel->setText(tr(" Connected (%1) ").arg(version));
}

void ZelmMainWindow::handleManagerLinkConnectionClosed()
{
    // A version belongs to one connection, so it is dropped here; handleManagerLinkConnected()
    // asks again after the next one. The new attempt starts at once, with the same timeouts as the
    // first.
    m_managerVersion.clear();
    if (m_managerLink)
        connectToCentralManager();
    m_connectionLabel->setText(tr(" Not Connected "));
}

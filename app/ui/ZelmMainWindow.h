/*
 * Declares a main window that serves two callers: menus and toolbar reach it through the slots it
 * overrides, while the file commands reach the same state through the MapFileHost overrides, which
 * hand out containers, path and dirty flag. The raw pointers behind those getters start null and
 * are shared by both sides. main() builds the window after the QApplication, shows it and enters
 * the event loop, from which Qt then delivers events and signals. ZelmMainWindowBase has to stay
 * the first base, because moc expects the QObject-derived class there.
 */
#ifndef ZELM_ZELMMAINWINDOW_H
#define ZELM_ZELMMAINWINDOW_H

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

#include "MapFileHost.h"
#include "ZelmMainWindowBase.h"

class Canvas;
class CanvasContainer;
class CanvasViewToolTip;
class ContainerManager;
class DocumentOpenRouter;
class FixtureContainer;
class FixtureDialog;
class ManagerLink;
class MapCanvasView;
class MapFileCommands;
class QLabel;
class QTimer;
class RegionContainer;
class RegionDialog;
class RegionItem;
class SupplyContainer;
class SupplyCounts;
class SupplyDialog;
class TemplateContainer;
class TemplateDialog;

// The program's one main window: it makes and wires the document's
// containers, the map canvas and view, the central manager link, the
// autosave timer and the editors, and runs the commands of its menus and
// toolbar. The file commands live in MapFileCommands.
class ZelmMainWindow : public ZelmMainWindowBase, public MapFileHost
{
    Q_OBJECT
public:
    // The link's identity towards the central manager.
    static constexpr unsigned long ManagerSenderID = 0xBCAAABBC;
    // 300000 / 1000 / 60 = 5 minutes.
    static constexpr int DefaultAutosaveMS = 300000;

    // main() keeps the window on its stack with no parent, so nothing in Qt may delete it: the
    // delete-on-close attribute, for one, would free stack memory. As a widget it needs a living
    // QApplication, which main() declares first and which is therefore destroyed last.
    ZelmMainWindow(const QString &mapPath, QWidget *parent = nullptr,
                   const QString &name = QString(), Qt::WindowFlags fl = Qt::WindowFlags());
    // Has to be defined where CanvasViewToolTip is a complete type, since destroying the
    // unique_ptr member deletes the object; a body written here would not compile.
    ~ZelmMainWindow() override;

    // MapFileHost
    QWidget *hostWidget() override { return this; }
    // Null until the member is assigned, so host code that runs during construction has to allow
    // for that. The caller borrows the pointer and must not delete it.
    CanvasContainer *canvasContainer() override { return m_canvasContainer; }
    SupplyContainer *supplyContainer() override { return m_supplyContainer; }
    RegionContainer *regionContainer() override { return m_regionContainer; }
    FixtureContainer *fixtureContainer() override { return m_fixtureContainer; }
    TemplateContainer *templateContainer() override { return m_templateContainer; }
    RegionDialog *regionDialog() override;
    QAction *alwaysOnTopAction() override { return AlwaysOnTopAction; }
    QActionGroup *recentFilesGroup() override { return RecentFilesAction; }
    QMenu *recentFilesMenu() override { return RecentFilesMenu; }
    QString mapPath() const override { return m_mapPath; }
    // Stores the path and nothing more: the caption and the dirty flag stay as they were, so a
    // caller that wants them to change calls createCaption() and setDirty() itself.
    void setMapPath(const QString &path) override { m_mapPath = path; }
    bool dirty() const override { return m_dirty; }
    void setDirty(bool value) override;
    void createCaption() override;
    void setAspectLocked(bool locked) override;
    void setVideoSizeSpins(int width, int height) override;
    void showStatusMessage(const QString &text, int timeoutMs) override;

    // Settings and window state.
    QString getFilePath() const;
    void setFilePath(const QString &path);
    void setImagePath(const QString &path);
    QString getTemplateFilePath() const;
    void setTemplateFilePath(const QString &path);
    void saveWindowState();
    void restoreWindowState();
    void updatePerformance();
    void updateColors();

    // What the window made, for the file commands' host and for tests.
    ContainerManager *containerManager() const { return m_manager; }
    Canvas *mapCanvas() const { return m_canvas; }
    MapCanvasView *mapView() const { return m_mapView; }
    ManagerLink *managerLink() const { return m_managerLink; }
    QTimer *autoSaveTimer() const { return m_autoSaveTimer; }
    MapFileCommands *fileCommands() const { return m_fileCommands; }
    SupplyCounts *supplyCounts() const { return m_supplyCounts; }
    QLabel *connectionLabel() const { return m_connectionLabel; }
    QLabel *nodeCountLabel() const { return m_nodeCountLabel; }
    QLabel *interfaceCountLabel() const { return m_interfaceCountLabel; }
    QString centralManagerVersion() const { return m_managerVersion; }
    FixtureDialog *fixtureDialog() const;
    TemplateDialog *templateDialog() const;
    SupplyDialog *supplyDialog() const;
    const QList<RegionItem *> &regionList() const { return m_regionList; }

public Q_SLOTS:
    // Overload of setDirty(bool) for signals that carry no value. With two overloads, a connect()
    // by member pointer has to say which one it means, for example with qOverload<>().
    void setDirty();

    // These override virtual functions, so a connection made to the base's slot lands here by
    // virtual dispatch. Connecting the same signal again to the override would run the command
    // twice.
    void loadImage() override;
    void showGrid(bool on) override;
    void selectAllItems() override;
    void zoomOut() override;
    void zoomIn() override;
    void changeGridSpacing() override;
    void loadMap() override;
    bool loadMap(const QString &s, bool autoSaveFile = false);
    void saveMapAs() override;
    void showInterfaceDialog() override;
    void showTemplatesDialog() override;
    void saveTemplates() override;
    void loadTemplates() override;
    void showFixturesDialog() override;
    void displayAddTemplateDialog() override;
    void addMultipleTemplates() override;
    void displayStructure(bool on) override;
    void displayPainting(bool on) override;
    void deleteSelection() override;
    void displayRegionEditDialog() override;
    void regionSelected(int index) override;
    void snapToGrid(bool on) override;
    void toggleAlwaysOnTop(bool on) override;
    void displaySmartAssociateDialog() override;
    void handleAboutAction() override;
    void newMap() override;
    void saveMap() override;
    void autoResizeCanvas() override;
    void handleCopy() override;
    void handlePaste() override;
    void handlePrefs() override;
    void removeImage() override;
    void selectAllInRegion() override;

protected Q_SLOTS:
    void changeImageWidth(int value) override;
    void changeImageHeight(int value) override;

protected:
    void closeEvent(QCloseEvent *e) override;

private Q_SLOTS:
    void handleVideoSizeChanged(int width, int height);
    void handleRegionListUpdated();
    void handleAboutToShowEditMenu();
    void handleManagerLinkConnected();
    void handleManagerLinkConnectionClosed();
    void handleVersion(unsigned long senderID, unsigned long requestID, QString version);
    void supplyListUpdated(int interfaces, qint64 nodes);
    void doAutoSave();

private:
    QLabel *newStatusLabel(const QString &text, const QString &toolTip);
    // Makes an editor a dialog window of the main window (or of none),
    // keeping its place and whether it was shown.
    void reparentEditor(QWidget *editor, QWidget *newParent);
    // The parent an editor gets now: the window while "Always on top" is on.
    QWidget *editorParent();
    void prepareEditor(QWidget *editor);
    void connectToCentralManager();

    ManagerLink *m_managerLink = nullptr;
    QString m_managerVersion;
    QTimer *m_autoSaveTimer = nullptr;
    QString m_mapPath;
    bool m_dirty = false;
    bool m_updatingSpins = false;
    ContainerManager *m_manager = nullptr;
    CanvasContainer *m_canvasContainer = nullptr;
    Canvas *m_canvas = nullptr;
    MapCanvasView *m_mapView = nullptr;
    // Freed with the members, before the QWidget base destructor deletes the remaining child
    // widgets. A view that is still the window's child therefore outlives its tool tip.
    std::unique_ptr<CanvasViewToolTip> m_mapToolTip;
    SupplyContainer *m_supplyContainer = nullptr;
    // QPointer turns null by itself when the dialog is destroyed elsewhere, so test it before each
    // use instead of keeping a raw copy. Its getter is not inline because converting to a plain
    // pointer needs the dialog's full type.
    QPointer<SupplyDialog> m_supplyDialog;
    TemplateContainer *m_templateContainer = nullptr;
    QPointer<TemplateDialog> m_templateDialog;
    FixtureContainer *m_fixtureContainer = nullptr;
    QPointer<FixtureDialog> m_fixtureDialog;
    RegionContainer *m_regionContainer = nullptr;
    QPointer<RegionDialog> m_regionDialog;
    // The list holds plain pointers, so clearing it deletes no item, and an item deleted elsewhere
    // leaves a dangling entry until the list is refreshed.
    QList<RegionItem *> m_regionList;
    QLabel *m_connectionLabel = nullptr;
    QLabel *m_nodeCountLabel = nullptr;
    QLabel *m_interfaceCountLabel = nullptr;

    MapFileCommands *m_fileCommands = nullptr;
    SupplyCounts *m_supplyCounts = nullptr;
    DocumentOpenRouter *m_openRouter = nullptr;
};

// The one main window, for the desktop's open-documents requests; null
// once it is gone.
extern ZelmMainWindow *g_Zelm;

#endif

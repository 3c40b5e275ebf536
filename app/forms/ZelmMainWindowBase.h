/*
 * Declares a QMainWindow subclass that a concrete window derives from. Its widgets, menus and
 * actions are public pointers, so derived and outside code can reach them directly. The handlers
 * are virtual slots, so a connection made to one at this level still runs the derived override.
 * Text renewal has its own slot, languageChange(), apart from the handlers of user commands.
 */
#ifndef ZELM_ZELMMAINWINDOWBASE_H
#define ZELM_ZELMMAINWINDOWBASE_H

#include <QMainWindow>

// Forward declarations suffice because the class holds only pointers; a source file that uses a
// member must include that type's header.
class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QMenuBar;
class QSpinBox;
class QToolBar;
class QWidget;

// The main window's form: the central frame, the canvas toolbar, the 32
// actions, the recent-files submenu and the five menus. The slots only
// warn; the main window overrides them.
class ZelmMainWindowBase : public QMainWindow
{
    Q_OBJECT
public:
    explicit ZelmMainWindowBase(QWidget *parent = nullptr, const QString &name = QString(),
                                Qt::WindowFlags fl = Qt::WindowFlags());
    ~ZelmMainWindowBase() override;

    // None of these pointers has a default initialiser, so each is indeterminate until the
    // constructor assigns it.
    QFrame *m_frame;
    QLabel *textLabel6;
    QComboBox *m_regionsCombo;
    QLabel *textLabel7;
    QSpinBox *m_imageWidthSpin;
    QLabel *textLabel9;
    QSpinBox *m_imageHeightSpin;
    QCheckBox *m_lockRatioCheck;
    QMenuBar *MenuBarEditor;
    QMenu *fileMenu;
    QMenu *editMenu;
    QMenu *viewMenu;
    QMenu *editorsMenu;
    QMenu *helpMenu;
    QToolBar *canvasToolbar;
    QAction *LoadImageAction;
    QAction *ExitAction;
    QAction *ShowGridAction;
    QAction *SelectAllAction;
    QAction *ZoomOutAction;
    QAction *ZoomInAction;
    QAction *ChangeGridAction;
    QAction *LoadMapAction;
    QAction *SaveMapAsAction;
    QAction *ShowInterfacesAction;
    QAction *ShowTemplatesAction;
    QAction *SaveTemplatesAction;
    QAction *LoadTemplatesAction;
    QAction *ShowFixtureAction;
    QAction *AddTemplateAction;
    QAction *AddMultipleTemplatesAction;
    QAction *DisplayItemAction;
    QAction *PaintItemAction;
    QAction *DeleteAction;
    QAction *ShowRegionsAction;
    QAction *SnapToGridAction;
    QAction *AlwaysOnTopAction;
    QAction *SmartAssociateAction;
    QAction *AboutAction;
    QAction *NewMapAction;
    QAction *SaveMapAction;
    QAction *ResizeCanvasAction;
    QAction *CopyAction;
    QAction *PasteAction;
    QAction *PrefsAction;
    QAction *RemoveImageAction;
    QAction *SelectRegionAction;
    // The recent files: a submenu of the File menu showing the actions of
    // a non-exclusive group, made at run time.
    QActionGroup *RecentFilesAction;
    // An action group has no visual of its own, so its actions must also be added to this menu to
    // appear.
    QMenu *RecentFilesMenu;

public Q_SLOTS:
    virtual void loadImage();
    virtual void showGrid(bool on);
    virtual void selectAllItems();
    virtual void zoomOut();
    virtual void zoomIn();
    virtual void changeGridSpacing();
    virtual void loadMap();
    virtual void saveMapAs();
    virtual void showInterfaceDialog();
    virtual void showTemplatesDialog();
    virtual void saveTemplates();
    virtual void loadTemplates();
    virtual void showFixturesDialog();
    virtual void displayAddTemplateDialog();
    virtual void addMultipleTemplates();
    virtual void displayStructure(bool on);
    virtual void displayPainting(bool on);
    virtual void deleteSelection();
    virtual void displayRegionEditDialog();
    // QComboBox reports -1 when no item is current, so an override fed by one must accept a
    // negative index.
    virtual void regionSelected(int index);
    virtual void snapToGrid(bool on);
    virtual void toggleAlwaysOnTop(bool on);
    virtual void displaySmartAssociateDialog();
    virtual void handleAboutAction();
    virtual void newMap();
    virtual void saveMap();
    virtual void autoResizeCanvas();
    virtual void handleCopy();
    virtual void handlePaste();
    virtual void handlePrefs();
    virtual void removeImage();
    virtual void selectAllInRegion();

protected Q_SLOTS:
    // Called from this class's constructor, it would run this version, not an override, since the
    // derived part does not exist yet.
    virtual void languageChange();
    // QSpinBox also signals changes made by setValue(), so an override that adjusts the other spin
    // box can trigger changeImageHeight() in turn.
    virtual void changeImageWidth(int value);
    virtual void changeImageHeight(int value);

protected:
    // Qt delivers QEvent::LanguageChange here when a translator is installed or removed.
    void changeEvent(QEvent *e) override;

private:
    // To start an action disabled, a caller must spell out the earlier flags too, as in (name,
    // false, false, false).
    QAction *newAction(const char *name, bool checkable = false, bool checked = false,
                       bool enabled = true);
    QWidget *newSpacer(int width, int height);
    void connectActions();

    QGridLayout *ZelmMainWindowBaseLayout;
};

#endif

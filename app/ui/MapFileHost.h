#ifndef ZELM_MAPFILEHOST_H
#define ZELM_MAPFILEHOST_H

#include <QString>

class CanvasContainer;
class FixtureContainer;
class QAction;
class QActionGroup;
class QMenu;
class QWidget;
class RegionContainer;
class RegionDialog;
class SupplyContainer;
class TemplateContainer;

// What the map and template file commands need of the main window: its
// containers, a few of its widgets and its document state. The window
// implements it; tests give a small host of their own.
class MapFileHost
{
public:
    virtual ~MapFileHost() = default;

    // Parent of every box and file dialog.
    virtual QWidget *hostWidget() = 0;

    virtual CanvasContainer *canvasContainer() = 0;
    virtual SupplyContainer *supplyContainer() = 0;
    virtual RegionContainer *regionContainer() = 0;
    virtual FixtureContainer *fixtureContainer() = 0;
    virtual TemplateContainer *templateContainer() = 0;
    // Null until the region editor was first shown.
    virtual RegionDialog *regionDialog() = 0;

    // The "Always on top" action, the recent-files group and the File menu's
    // recent submenu that shows the group.
    virtual QAction *alwaysOnTopAction() = 0;
    virtual QActionGroup *recentFilesGroup() = 0;
    virtual QMenu *recentFilesMenu() = 0;

    // The map path (empty for a new map) and the unsaved-changes flag.
    virtual QString mapPath() const = 0;
    virtual void setMapPath(const QString &path) = 0;
    virtual bool dirty() const = 0;
    // Under the window's rule: a set counts only while a supply is placed.
    virtual void setDirty(bool flag) = 0;
    virtual void createCaption() = 0;

    // The "Preserve aspect ratio" check box and the two canvas-size spins
    // (written under the window's spin-update guard).
    virtual void setAspectLocked(bool locked) = 0;
    virtual void setVideoSizeSpins(int width, int height) = 0;

    // A status bar message; timeout 0 keeps it until the next one.
    virtual void showStatusMessage(const QString &text, int timeoutMs) = 0;
};

#endif

/*
 * Joins the inherited map objects to a MapFileCommands under test and records what the commands do
 * to their host. The commands reach the document through the host overrides, and their effects
 * land in plain members that a test reads afterwards. Change signals from the containers all run
 * into setDirty(), which decides whether the map counts as changed and then rebuilds the caption
 * from path and flag. The free functions at the end read and write whole files for comparing
 * bytes.
 */
#ifndef TESTS_MAPFILEWORLD_H
#define TESTS_MAPFILEWORLD_H

// The file commands on the real document, canvas and supply registry, with
// a small host standing in for the main window: it keeps the map path, the
// unsaved-changes flag (under the window's rule), the caption, the size
// spins, the "Always on top" action, the recent submenu, the status bar
// messages and, once a test opens it, the region editor.

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QMenu>
#include <QStringList>
#include <QWidget>
#include <QtTest>

#include "../support/SupplyTestWorld.h"

#include "Canvas.h"
#include "CanvasContainer.h"
#include "MapCanvasView.h"
#include "MapFileCommands.h"
#include "MapFileHost.h"
#include "RegionDialog.h"
#include "RegionItem.h"
#include "SortedSupplyList.h"

struct MapFileWorld : SupplyMapWorld, MapFileHost
{
    MapFileWorld()
    {
        // Set before the connection below, so that onTopChanges starts empty and holds only
        // toggles made later.
        onTop.setCheckable(true);
        onTop.setChecked(true);
        QObject::connect(&onTop, &QAction::toggled, [this](bool on) { onTopChanges.append(on); });
        // These connections have no context object and last as long as their senders. Signals sent
        // during deleteMap() still find the members alive, since members are destroyed only after
        // the destructor's body.
        auto mark = [this] { setDirty(true); };
        QObject::connect(view, &MapCanvasView::dirty, mark);
        QObject::connect(controller, &CanvasContainer::dirty, mark);
        QObject::connect(templates, &TemplateContainer::dirty, mark);
        QObject::connect(registry, &SupplyContainer::dirty, mark);
        QObject::connect(fixtures, &FixtureContainer::dirty, mark);
        QObject::connect(controller, &CanvasContainer::videoSizeChanged,
                         [this](int w, int h) { setVideoSizeSpins(w, h); });
        commands = new MapFileCommands(this);
        createCaption();
    }

    ~MapFileWorld()
    {
        // The region editor works on the map's regions and the commands hold a pointer to this
        // host, so both go before the map. Deleting the editor is a no-op when no test opened one.
        delete regionEditor;
        delete commands;
        deleteMap();
    }

    // MapFileHost
    QWidget *hostWidget() override { return &window; }
    CanvasContainer *canvasContainer() override { return controller; }
    SupplyContainer *supplyContainer() override { return registry; }
    RegionContainer *regionContainer() override { return regions; }
    FixtureContainer *fixtureContainer() override { return fixtures; }
    TemplateContainer *templateContainer() override { return templates; }
    RegionDialog *regionDialog() override { return regionEditor; }
    QAction *alwaysOnTopAction() override { return &onTop; }
    QActionGroup *recentFilesGroup() override { return &recentGroup; }
    QMenu *recentFilesMenu() override { return &recentMenu; }
    QString mapPath() const override { return path; }
    // Only stores the path. The caption keeps the old name until createCaption() is called,
    // directly or by a setDirty() that changes the flag.
    void setMapPath(const QString &p) override { path = p; }
    bool dirty() const override { return dirtyFlag; }
    void setDirty(bool flag) override
    {
        if (flag == dirtyFlag)
            return;
        // Only the step to changed is conditional: with no supply listed the request is dropped
        // and flag and caption stay. Tests therefore call placeOne() before setDirty(true).
        // Clearing the flag always goes through.
        if (flag) {
            QStringList names;
            SortedSupplyList placed;
            registry->listSupplies(names, placed, 1);
            if (placed.isEmpty())
                return;
        }
        dirtyFlag = flag;
        createCaption();
    }
    void createCaption() override
    {
        // A changed map at /m/show.vlp ends in " - show.vlp*"; an empty path gives " - New Map",
        // with the star only if changed.
        caption = QStringLiteral("Zelmcraft 1.2 [Build 20050808]")
            + (path.isEmpty() ? QStringLiteral(" - New Map")
                              : QStringLiteral(" - %1").arg(QFileInfo(path).fileName()))
            + (dirtyFlag ? QStringLiteral("*") : QString());
    }
    void setAspectLocked(bool locked) override { aspectLocked = locked; }
    void setVideoSizeSpins(int w, int h) override
    {
        spinWidth = w;
        spinHeight = h;
    }
    void showStatusMessage(const QString &text, int) override { status.append(text); }

    // A placeholder supply placed with a small template, so the map can
    // count as changed.
    PowerSupply *placeOne(double x = 100, double y = 100)
    {
        // The template is made on the first call and shared by later ones, so repeated placing
        // adds supplies but no templates.
        if (!placedTemplate)
            placedTemplate = makeSizedTemplate(100, 50, QStringLiteral("Rack"));
        return place(placedTemplate, x, y);
    }

    // The texts of the recent submenu, separators as "|".
    QStringList recentTexts() const
    {
        QStringList texts;
        for (QAction *a : recentMenu.actions())
            texts.append(a->isSeparator() ? QStringLiteral("|") : a->text());
        return texts;
    }

    // Matches the text as the menu stores it, so a path containing "&" has to be passed with "&&".
    // Gives null when nothing matches. The pointer should not be kept across a rebuild of the
    // submenu.
    QAction *recentAction(const QString &text) const
    {
        for (QAction *a : recentMenu.actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }

    // Asks the canvas itself and not the recorded spins, so a test can check the two against each
    // other.
    int videoWidth() const
    {
        int w = 0, h = 0;
        controller->videoSize(w, h);
        return w;
    }
    int videoHeight() const
    {
        int w = 0, h = 0;
        controller->videoSize(w, h);
        return h;
    }

    MapFileCommands *commands = nullptr;
    TemplateItem *placedTemplate = nullptr;
    RegionDialog *regionEditor = nullptr; // set once a test opens it

    QWidget window;
    QAction onTop{QStringLiteral("Always on top")};
    QList<bool> onTopChanges;
    QActionGroup recentGroup{nullptr};
    QMenu recentMenu{QStringLiteral("Recent &Files")};
    QString path;
    bool dirtyFlag = false;
    QString caption;
    bool aspectLocked = false;
    int spinWidth = 640;
    int spinHeight = 480;
    QStringList status;
};

// A file that cannot be opened gives a marker text, which keeps it distinct from an existing empty
// file.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Replaces any old content and succeeds only if every byte was accepted; an empty array succeeds
// and leaves an empty file. A missing folder makes it fail, as open() creates none.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

#endif

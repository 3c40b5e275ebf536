/*
 * Carries out the file commands of the main window: maps, recent files, autosave, template
 * libraries and the background image. A load reads a file into a VellMapModel and hands that model
 * to the host's containers; a save has the containers fill a fresh model, which MapFileWriter puts
 * on disk. The host keeps the path, the dirty flag and the windows, while m_partialLoad records
 * here that the map on screen is incomplete. Commands that replace the map ask about unsaved
 * changes first, and those that open a file dialog bracket it with prepareWindowsBeforeSheet() and
 * restoreWindowsAfterSheet().
 */
#include "MapFileCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QSaveFile>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CanvasContainer.h"
#include "CanvasImage.h"
#include "DialogSeam.h"
#include "FixtureContainer.h"
#include "MapFileHost.h"
#include "MapFileWriter.h"
#include "ProgramResources.h"
#include "RegionContainer.h"
#include "RegionDialog.h"
#include "SupplyContainer.h"
#include "TemplateContainer.h"
#include "VellMapModel.h"
#include "ZelmSettings.h"

namespace {

constexpr int MaxRecentFiles = 5;
constexpr int AutoSaveMessageMs = 5000;
// The canvas-size spins' range; a map's geometry is held to it.
constexpr int MinVideoSide = 1;
constexpr int MaxVideoSide = 50000;
// 720 / 480 is 1.5, the aspect ratio newMap() sets; change the three together.
constexpr int DefaultVideoWidth = 720;
constexpr int DefaultVideoHeight = 480;

// A map file's video size. The geometry is outside input: a side that is
// not a finite number gives the default frame, and every side is held to
// the spins' range after truncation toward zero.
void videoSizeOf(const VellMapModel &model, int &width, int &height)
{
    // Infinite or NaN corners make the difference non-finite too, and one such side resets both,
    // so the frame never mixes a default side with a read one.
    const double w = model.vmaxx - model.vminx;
    const double h = model.vmaxy - model.vminy;
    if (!std::isfinite(w) || !std::isfinite(h)) {
        width = DefaultVideoWidth;
        height = DefaultVideoHeight;
        return;
    }
    auto side = [](double v) {
        // Clamped while still a double, because converting a value beyond int's range is
        // undefined. A side of 719.9 gives 719, an inverted box of -5 gives 1, and 60000 gives
        // 50000.
        return int(std::clamp(std::trunc(v), double(MinVideoSide), double(MaxVideoSide)));
    };
    width = side(w);
    height = side(h);
}

// A missing key and a stored empty list both read as an empty list; stored tells them apart for
// populateRecentMenu().
QStringList readRecentFiles(bool *stored = nullptr)
{
    const auto settings = ZelmSettings::open();
    const QString key = QString::fromLatin1(ZelmSettings::RecentFiles);
    if (stored)
        *stored = settings->contains(key);
    return settings->value(key).toStringList();
}

void writeRecentFiles(const QStringList &list)
{
    ZelmSettings::open()->setValue(QString::fromLatin1(ZelmSettings::RecentFiles), list);
}

// A path as an action's text: "&" would otherwise mark a mnemonic.
QString menuText(const QString &path)
{
    QString text = path;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

MapFileCommands::MapFileCommands(MapFileHost *host, QObject *parent)
    : QObject(parent), m_host(host)
{
}

MapFileCommands::~MapFileCommands() = default;

void MapFileCommands::warn(const QString &title, const QString &text)
{
    DialogSeam::current()->warning(m_host->hostWidget(), title, text);
}

void MapFileCommands::rememberFolder(const QString &path)
{
    // Keeps the folder alone, "/maps" for "/maps/show.vlp"; the next file dialog starts there.
    ZelmSettings::setFilePath(QFileInfo(path).path());
}

bool MapFileCommands::askOverwrite()
{
    // An answer other than Yes counts as a refusal, so the existing file is kept.
    return DialogSeam::current()->question(m_host->hostWidget(), tr("File Exists"),
                                           tr("File exists.  Overwrite?"),
                                           DialogSeam::Buttons::YesNo)
        == DialogSeam::Answer::Yes;
}

// ---------------------------------------------------------------------------
// The unsaved-changes questions

bool MapFileCommands::maybeSave()
{
    // True means the caller may go on. An unchanged map passes without a question.
    if (!m_host->dirty())
        return true;
    switch (DialogSeam::current()->question(m_host->hostWidget(), tr("Unsaved Changes"),
                                            tr("Do you want to save changes to your current map?"),
                                            DialogSeam::Buttons::YesNoCancel)) {
    case DialogSeam::Answer::Yes:
        // A Yes whose save fails, or whose file dialog is cancelled, yields false like Cancel, so
        // the unsaved map is not given up.
        return saveMapChecked();
    case DialogSeam::Answer::No:
        return true;
    case DialogSeam::Answer::Cancel:
        break;
    }
    return false;
}

// The question here has no Cancel, so the one way to get false is a Yes followed by a save that
// did not happen. Other answers let the caller discard the changes.
bool MapFileCommands::askToSaveBeforeReplacing()
{
    if (!m_host->dirty())
        return true;
    if (DialogSeam::current()->question(m_host->hostWidget(), tr("Unsaved Changes"),
                                        tr("Save changes to map?"), DialogSeam::Buttons::YesNo)
        != DialogSeam::Answer::Yes)
        return true;
    return saveMapChecked();
}

// ---------------------------------------------------------------------------
// New, Open, Save, Save As

void MapFileCommands::newMap()
{
    if (!askToSaveBeforeReplacing())
        return;
    // Reached after the question, since nothing from here on can be undone.
    m_host->supplyContainer()->clear(false);
    m_host->setMapPath(QString());
    CanvasContainer *canvas = m_host->canvasContainer();
    canvas->setAspectRatio(1.5);
    canvas->setVideoSize(DefaultVideoWidth, DefaultVideoHeight);
    m_host->setVideoSizeSpins(DefaultVideoWidth, DefaultVideoHeight);
    m_host->setAspectLocked(true);
    // The new map owes nothing to the file that loaded in part, so Save is no longer forced
    // through Save As by that load.
    m_partialLoad = false;
    m_host->setDirty(false);
    m_host->createCaption();
}

void MapFileCommands::loadMap()
{
    // Remembered across the dialog and the load, so that the error boxes load() may show also
    // appear while the window is off the top.
    const bool wasOnTop = prepareWindowsBeforeSheet();
    const QString path = DialogSeam::current()->getOpenFileName(
        m_host->hostWidget(), QStringLiteral("Select a vell map to open"),
        ZelmSettings::filePath(), QStringLiteral("Maps (*.vlp *.xml);; All Files (*)"));
    if (!path.isEmpty())
        loadMap(path, false);
    restoreWindowsAfterSheet(wasOnTop);
}

bool MapFileCommands::loadMap(const QString &path, bool autoSaveFile)
{
    // A map that loaded in part counts as false here; openRecentFile() calls load() itself because
    // it needs the finer result.
    return load(path, autoSaveFile) == LoadResult::Loaded;
}

// Stopped and NotRead leave the current map and its path in place, as nothing is replaced before
// the file has been parsed. Partial means the old map is gone and the new one is incomplete.
MapFileCommands::LoadResult MapFileCommands::load(const QString &path, bool autoSaveFile)
{
    if (!askToSaveBeforeReplacing())
        return LoadResult::Stopped;

    VellMapModel model;
    LoadResult result = LoadResult::Loaded;
    if (!model.loadFromFile(path)) {
        warn(tr("Error loading file"), tr("Failed to load map file\n%1").arg(model.getLastError()));
        result = LoadResult::NotRead;
    } else {
        // The autosave file must not turn up among the recent files or move the file dialogs to
        // the home folder.
        if (!autoSaveFile) {
            rememberFolder(path);
            addRecentFile(QFileInfo(path).absoluteFilePath());
        }
        m_host->setMapPath(path);
        m_host->setDirty(false);
        m_host->createCaption();

        int width = 0, height = 0;
        videoSizeOf(model, width, height);
        m_host->canvasContainer()->setVideoSize(width, height);
        m_host->setVideoSizeSpins(width, height);

        // Supplies go before the regions they refer to, the reverse of the loading order below.
        m_host->supplyContainer()->clear(false);
        m_host->regionContainer()->clear();

        // Strictly in this order: supplies refer to templates and regions,
        // supply templates to fixture templates.
        QString failure;
        // The chain stops at the first part that fails, because later parts refer to earlier ones.
        // If the fixture templates fail, for instance, regions are already loaded while interface
        // templates and supplies are not attempted.
        if (!m_host->regionContainer()->loadRegions(model))
            failure = tr("Failed to load regions");
        else if (!m_host->fixtureContainer()->loadFixtureTemplates(model))
            failure = tr("Failed to load fixture templates");
        else if (!m_host->templateContainer()->loadTemplates(model))
            failure = tr("Failed to load interface templates");
        else if (!m_host->supplyContainer()->loadSupplies(model))
            failure = tr("Failed to load supplies");

        if (failure.isEmpty()) {
            m_partialLoad = false;
            m_host->canvasContainer()->currentRegionChanged();
            m_host->canvasContainer()->updateCanvas();
        } else {
            // Set before the box: an autosave tick inside its loop may
            // already meet a Save.
            m_partialLoad = true;
            result = LoadResult::Partial;
            warn(tr("Load Error"), failure);
        }
    }
    // The regions the editor showed may have been replaced.
    if (RegionDialog *regions = m_host->regionDialog())
        regions->updateList();
    return result;
}

void MapFileCommands::saveMap()
{
    saveMapChecked();
}

bool MapFileCommands::saveMapChecked()
{
    // After a partial load a plain Save would replace the complete file with the incomplete map on
    // screen, so the user has to pick a name, just as for a map without a path.
    const QString path = m_host->mapPath();
    if (path.isEmpty() || m_partialLoad)
        return saveMapAsChecked();
    return writeMapFile(path, false);
}

void MapFileCommands::saveMapAs()
{
    saveMapAsChecked();
}

bool MapFileCommands::saveMapAsChecked()
{
    const bool wasOnTop = prepareWindowsBeforeSheet();
    QString path = DialogSeam::current()->getSaveFileName(
        m_host->hostWidget(), tr("Save Map As"), ZelmSettings::filePath(),
        tr("Maps (*.vlp *.xml);; All Files (*)"));
    bool written = false;
    if (!path.isEmpty()) {
        // The ending is added before the existence test, since the file dialog saw the name as
        // typed. "show" becomes "show.vlp" and "show.xml" becomes "show.xml.vlp", which may exist
        // even when the typed name did not.
        if (!path.endsWith(QLatin1String(".vlp")))
            path += QLatin1String(".vlp");
        if (!QFile::exists(path) || askOverwrite()) {
            written = writeMapFile(path, false);
            m_host->setMapPath(path);
            m_host->createCaption();
        }
    }
    restoreWindowsAfterSheet(wasOnTop);
    return written;
}

// An autosave shares the steps that build and write the model but touches neither the recent files
// nor the dirty flag: the user's own file is still out of date afterwards.
bool MapFileCommands::writeMapFile(const QString &path, bool autoSave)
{
    if (!autoSave) {
        rememberFolder(path);
        addRecentFile(QFileInfo(path).absoluteFilePath());
    }
    // Gives every failure the same exit. An autosave stays without a message box and leaves the
    // report to doAutoSave().
    auto fail = [&](const QString &text) {
        if (!autoSave)
            warn(tr("Save Error"), text);
        return false;
    };

    VellMapModel model;
    // Nothing reaches the disk until both containers have filled the model, so a failure here
    // leaves an existing file as it was.
    if (!m_host->regionContainer()->saveRegions(model))
        return fail(tr("Failed to save regions"));
    if (!m_host->supplyContainer()->saveSupplies(model))
        return fail(tr("Failed to save supplies"));

    // The frame is stored as a box from the origin, so videoSizeOf() gets the same size back: 720
    // by 480 is written as 0 to 720 and 0 to 480.
    int width = 0, height = 0;
    m_host->canvasContainer()->videoSize(width, height);
    model.vminx = 0;
    model.vminy = 0;
    model.vmaxx = width;
    model.vmaxy = height;
    model.scalexfit = true;
    model.scaleyfit = true;
    model.xoffset = 0;
    model.xscale = 1.0;
    model.yoffset = 0;
    model.yscale = 1.0;

    if (!MapFileWriter::save(model, path))
        return fail(tr("Failed to save map: %1").arg(path));
    if (!autoSave) {
        // The file now holds what is on screen, so later saves may go straight to the map's path.
        m_partialLoad = false;
        m_host->setDirty(false);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Recent files and autosave

QString MapFileCommands::autoSavePath()
{
    return QDir::homePath() + QStringLiteral("/.autosave.vlp");
}

void MapFileCommands::populateRecentMenu()
{
    // The menu is rebuilt from the stored list instead of being patched, so call this after each
    // change to that list or when the autosave file may have appeared.
    bool stored = false;
    const QStringList recent = readRecentFiles(&stored);
    const bool autoSaveExists = QFile::exists(autoSavePath());
    QActionGroup *group = m_host->recentFilesGroup();
    QMenu *menu = m_host->recentFilesMenu();
    const bool enabled = (stored && !recent.isEmpty()) || autoSaveExists;
    if (group)
        group->setEnabled(enabled);
    if (menu)
        menu->menuAction()->setEnabled(enabled);

    // The action that triggered this rebuild may be among them: taken out
    // at once, destroyed once its signal has returned.
    QList<QPointer<QAction>> old = m_recentActions;
    // Actions in the group are replaced along with the remembered ones, so do not put unrelated
    // actions there. One found in both lists comes up twice, which is harmless: removing it again
    // does nothing and deleteLater() may be repeated.
    if (group) {
        for (QAction *a : group->actions())
            old.append(a);
    }
    m_recentActions.clear();
    for (const QPointer<QAction> &a : old) {
        // The QPointer is null when the action has already been destroyed, for example together
        // with the menu that owned it.
        if (!a)
            continue;
        if (group)
            group->removeAction(a);
        if (menu)
            menu->removeAction(a);
        a->deleteLater();
    }

    // With neither menu nor group the actions have no parent; m_recentActions still lists them,
    // and the next rebuild deletes them.
    QObject *owner = menu ? static_cast<QObject *>(menu) : static_cast<QObject *>(group);
    auto add = [&](QAction *a) {
        if (group)
            group->addAction(a);
        if (menu)
            menu->addAction(a);
        m_recentActions.append(a);
    };
    for (const QString &path : recent) {
        auto *a = new QAction(menuText(path), owner);
        // The data keeps the real path, because the text has its ampersands doubled.
        a->setData(path);
        a->setVisible(true);
        connect(a, &QAction::triggered, this, [this, path] { openRecentFile(path); });
        add(a);
    }
    // The separator comes with the autosave entry, so the menu does not end in a bare line.
    if (autoSaveExists) {
        auto *separator = new QAction(owner);
        separator->setSeparator(true);
        add(separator);
        auto *a = new QAction(tr("Last AutoSave"), owner);
        a->setVisible(true);
        connect(a, &QAction::triggered, this, &MapFileCommands::openAutoSave);
        add(a);
    }
}

void MapFileCommands::addRecentFile(const QString &path)
{
    QStringList recent = readRecentFiles();
    // A known path keeps its position and the menu stays as it is; the list is ordered by first
    // entry, not by last use.
    if (recent.contains(path))
        return;
    recent.prepend(path);
    // With five entries stored, a new one makes six and the oldest, at the end, is dropped.
    while (recent.size() > MaxRecentFiles)
        recent.removeLast();
    writeRecentFiles(recent);
    populateRecentMenu();
}

void MapFileCommands::openRecentFile(const QString &path)
{
    // A load the user stopped (a save after Yes that did not happen) says
    // nothing about the file: its entry stays.
    const LoadResult result = load(path, false);
    if (result == LoadResult::Loaded || result == LoadResult::Stopped)
        return;
    // The list is read again because load() may itself have added the path. Both an unreadable
    // file and a partly loaded one lose their entry; load() has already told the user why.
    QStringList recent = readRecentFiles();
    recent.removeAll(path);
    writeRecentFiles(recent);
    populateRecentMenu();
}

void MapFileCommands::openAutoSave()
{
    if (!loadMap(autoSavePath(), true))
        return;
    // Without a path, Save asks for a name instead of writing into the autosave file, and the
    // dirty flag makes sure the recovered map is asked about before it is replaced.
    m_host->setMapPath(QString());
    m_host->setDirty(true);
    m_host->createCaption();
}

void MapFileCommands::doAutoSave()
{
    m_host->showStatusMessage(tr("Auto save..."), AutoSaveMessageMs);
    // Templates are stored on every tick, the map only when it has changes. Failures go to the
    // status line, as a box would interrupt the user's work.
    if (!storeUserTemplates())
        m_host->showStatusMessage(
            tr("Failed to auto save templates: %1").arg(ZelmSettings::templateFilePath()), 0);
    if (m_host->dirty()) {
        if (!writeMapFile(autoSavePath(), true))
            m_host->showStatusMessage(tr("Failed to auto save map: %1").arg(autoSavePath()), 0);
        // The first autosave creates the file, and this makes its menu entry appear.
        populateRecentMenu();
    }
}

// ---------------------------------------------------------------------------
// File dialogs

bool MapFileCommands::prepareWindowsBeforeSheet()
{
    QAction *onTop = m_host->alwaysOnTopAction();
    // trigger() toggles, so an unchecked action must be left alone or it would be switched on. The
    // result tells restoreWindowsAfterSheet() whether there is anything to undo; pass it on
    // unchanged.
    if (!onTop || !onTop->isChecked())
        return false;
    // trigger() reaches the window's handler whether it listens to
    // triggered() or to toggled().
    onTop->trigger();
    if (QWidget *w = m_host->hostWidget()) {
        w->activateWindow();
        w->raise();
    }
    return true;
}

void MapFileCommands::restoreWindowsAfterSheet(bool wasOnTop)
{
    QAction *onTop = m_host->alwaysOnTopAction();
    // The state is checked again because the user may have switched the action back on meanwhile,
    // and another trigger() would turn it off.
    if (wasOnTop && onTop && !onTop->isChecked())
        onTop->trigger();
}

// ---------------------------------------------------------------------------
// Template files

bool MapFileCommands::saveTemplatesToFile(const QString &path)
{
    VellMapModel model;
    // Both libraries must be collected before the file is written, so a failure leaves the old
    // file alone.
    if (!m_host->fixtureContainer()->saveAllFixtureTemplates(model)
        || !m_host->templateContainer()->saveAllTemplates(model))
        return false;
    return MapFileWriter::save(model, path);
}

bool MapFileCommands::loadTemplatesFromFile(const QString &path)
{
    VellMapModel model;
    if (!model.loadFromFile(path))
        return false;
    // Fixture templates come first because interface templates refer to them. When the second step
    // fails, the fixture templates already loaded stay.
    return m_host->fixtureContainer()->loadFixtureTemplates(model)
        && m_host->templateContainer()->loadTemplates(model);
}

void MapFileCommands::saveTemplates()
{
    const bool wasOnTop = prepareWindowsBeforeSheet();
    QString path = DialogSeam::current()->getSaveFileName(
        m_host->hostWidget(), tr("Save Templates As"), ZelmSettings::filePath(),
        tr("Templates (*.tps *.xml);; All Files (*)"));
    if (!path.isEmpty()) {
        if (!path.endsWith(QLatin1String(".tps")))
            path += QLatin1String(".tps");
        // Tested with the ending in place, as in saveMapAsChecked(), so the question concerns the
        // file that will really be written.
        if (!QFile::exists(path) || askOverwrite()) {
            rememberFolder(path);
            if (!saveTemplatesToFile(path))
                warn(tr("Save Error"), tr("Failed to save templates"));
        }
    }
    restoreWindowsAfterSheet(wasOnTop);
}

void MapFileCommands::loadTemplates()
{
    const bool wasOnTop = prepareWindowsBeforeSheet();
    const QString path = DialogSeam::current()->getOpenFileName(
        m_host->hostWidget(), QStringLiteral("Select a template file"), ZelmSettings::filePath(),
        QStringLiteral("Templates (*.tps *.xml);; All Files (*)"));
    if (!path.isEmpty()) {
        rememberFolder(path);
        if (!loadTemplatesFromFile(path))
            warn(tr("Load Error"), tr("Failed to load templates"));
    }
    restoreWindowsAfterSheet(wasOnTop);
}

QString MapFileCommands::defaultTemplateFile()
{
    const QString folder = ProgramResources::folder();
    // An empty result tells loadDefaultTemplates() that the program has no resource folder.
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + QLatin1String(ZelmSettings::DefaultTemplatePath);
}

QString MapFileCommands::homeTemplateFile()
{
    return QDir::homePath() + QStringLiteral("/.myTemplates.tps");
}

// The user's library failed to load and the next store will write the home
// template file, usually this very file: keep a copy of it first.
void MapFileCommands::backUpUserTemplates(const QString &path)
{
    QFile original(path);
    if (!original.exists())
        return;
    const QString backup = path + QStringLiteral(".bak");
    bool copied = false;
    if (original.open(QIODevice::ReadOnly)) {
        QSaveFile copy(backup);
        // The byte count catches a short read or write. Without commit() QSaveFile discards its
        // temporary file, so a failed copy leaves an earlier backup intact.
        copied = copy.open(QIODevice::WriteOnly) && copy.write(original.readAll()) == original.size()
            && copy.commit();
    }
    if (!copied)
        qWarning("Unable to copy the user template file to %s", qPrintable(backup));
}

void MapFileCommands::loadDefaultTemplates()
{
    const QString defaultText = QLatin1String(ZelmSettings::DefaultTemplatePath);
    const QString userPath = ZelmSettings::templateFilePath();
    // The setting holds either DefaultTemplatePath, which stands for the built-in library, or the
    // path of the user's own file.
    if (userPath != defaultText) {
        if (loadTemplatesFromFile(userPath))
            return;
        // Before the box: an autosave tick inside its loop stores templates.
        backUpUserTemplates(userPath);
        // With the setting back at the default, a store during the box goes to the home file
        // through storeUserTemplates().
        ZelmSettings::setTemplateFilePath(defaultText);
        warn(tr("Template Error"),
             tr("The user template file is corrupt.\nUnable to load file: %1").arg(userPath));
    }
    // Set again because such a store changes the setting to the home file.
    ZelmSettings::setTemplateFilePath(defaultText);

    const QString path = defaultTemplateFile();
    if (path.isEmpty()) {
        std::puts("Zelm NULL bundle");
        // Flushed by hand, as stdout may be buffered when it is not a terminal.
        std::fflush(stdout);
        return;
    }
    if (!loadTemplatesFromFile(path))
        warn(tr("Template Error"),
             tr("The default template file is corrupt.\nUnable to load file: %1").arg(path));
}

bool MapFileCommands::storeUserTemplates()
{
    QString path = ZelmSettings::templateFilePath();
    // The first store after the built-in library was loaded moves the setting to a file in the
    // home folder, so the program's own template file is not overwritten. Later stores reuse that
    // path.
    if (path == QLatin1String(ZelmSettings::DefaultTemplatePath)) {
        path = homeTemplateFile();
        ZelmSettings::setTemplateFilePath(path);
    }
    return saveTemplatesToFile(path);
}

bool MapFileCommands::storeUserTemplatesOnClose()
{
    if (storeUserTemplates())
        return true;
    // On closing, the failure gets a box rather than the status message doAutoSave() uses.
    warn(tr("Template Error"),
         tr("Failed to save default templates: %1").arg(ZelmSettings::templateFilePath()));
    return false;
}

// ---------------------------------------------------------------------------
// Background image

void MapFileCommands::loadImage()
{
    const bool wasOnTop = prepareWindowsBeforeSheet();
    const QString path = DialogSeam::current()->getOpenFileName(
        m_host->hostWidget(), QStringLiteral("Select a background image"), ZelmSettings::filePath(),
        QStringLiteral("Images (*.png *.xpm *.jpg *.bmp);; All Files (*)"));
    if (!path.isEmpty()) {
        rememberFolder(path);
        setImage(path, false);
    }
    restoreWindowsAfterSheet(wasOnTop);
}

void MapFileCommands::setImage(const QString &path, bool quiet)
{
    QImageReader reader(path);
    // The content decides, not the ending, so a PNG named "stage.jpg" still loads.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (!quiet)
            warn(tr("Error"), tr("Unable to load image"));
        // Forgets the path even when quiet, so the setting does not go on naming an image that
        // cannot be read. The picture on the canvas is left as it is.
        ZelmSettings::setImagePath(QString());
        return;
    }
    ZelmSettings::setImagePath(path);
    CanvasContainer *canvas = m_host->canvasContainer();
    if (canvas && canvas->canvasImage())
        canvas->canvasImage()->setImage(image);
}

void MapFileCommands::removeImage()
{
    CanvasContainer *canvas = m_host->canvasContainer();
    if (canvas && canvas->canvasImage())
        canvas->canvasImage()->removeImage();
    // The path goes too, or the setting would still name the removed image.
    ZelmSettings::setImagePath(QString());
}

#ifndef ZELM_MAPFILECOMMANDS_H
#define ZELM_MAPFILECOMMANDS_H

#include <QObject>
#include <QString>

class MapFileHost;

// The main window's file commands: map New, Open, Save, Save As, the
// recent-files submenu, autosave, template files (import, export, the
// default and user template files) and the background image. The window's
// slots of the same names forward here.
class MapFileCommands : public QObject
{
    Q_OBJECT
public:
    explicit MapFileCommands(MapFileHost *host, QObject *parent = nullptr);
    ~MapFileCommands() override;

    // Map files.
    void newMap();
    void loadMap(); // the open dialog
    bool loadMap(const QString &path, bool autoSaveFile = false);
    void saveMap();
    void saveMapAs();
    bool writeMapFile(const QString &path, bool autoSave);
    // The unsaved-changes question before close, New and Open. False when
    // the command must stop: the user chose to save and the save did not
    // happen (cancelled, declined or failed).
    bool maybeSave();

    // Recent files and autosave.
    void populateRecentMenu();
    void addRecentFile(const QString &path);
    void openRecentFile(const QString &path);
    void openAutoSave();
    void doAutoSave();
    static QString autoSavePath();

    // Around every file dialog: "Always on top" off, then back on.
    bool prepareWindowsBeforeSheet();
    void restoreWindowsAfterSheet(bool wasOnTop);

    // Template files.
    bool saveTemplatesToFile(const QString &path);
    bool loadTemplatesFromFile(const QString &path);
    void saveTemplates(); // Export
    void loadTemplates(); // Import
    void loadDefaultTemplates();
    bool storeUserTemplates(); // the user template file, on every autosave tick and on close

    // Background image.
    void loadImage();
    void setImage(const QString &path, bool quiet);
    void removeImage();

private:
    MapFileHost *m_host;
};

#endif

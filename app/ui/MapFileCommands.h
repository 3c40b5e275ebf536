#ifndef ZELM_MAPFILECOMMANDS_H
#define ZELM_MAPFILECOMMANDS_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class MapFileHost;
class QAction;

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
    // This one is the close question (Yes, No and Cancel; Cancel gives false).
    bool maybeSave();
    // Save and Save As with their outcome: true only when the map was written.
    bool saveMapChecked();
    bool saveMapAsChecked();
    // After a load that stopped part way (its file was read, but a container
    // refused its part), Save asks for a name like Save As, so that the
    // incomplete document cannot silently replace the file it came from.
    // Cleared by a successful save, a successful load and New.
    bool partialLoad() const { return m_partialLoad; }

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
    // The close sequence's store: storeUserTemplates(), and on failure the
    // warning box "Template Error" (closing goes on).
    bool storeUserTemplatesOnClose();
    // The shipped default template file ("" when the program's folder is
    // unknown) and the user template file made at the first store.
    static QString defaultTemplateFile();
    static QString homeTemplateFile();

    // Background image.
    void loadImage();
    void setImage(const QString &path, bool quiet);
    void removeImage();

private:
    enum class LoadResult { Loaded, Stopped, NotRead, Partial };
    LoadResult load(const QString &path, bool autoSaveFile);
    // "Save changes to map?" before New and a load: false when the user
    // chose Yes and the map was not written.
    bool askToSaveBeforeReplacing();
    // The file's folder becomes the last-used folder.
    static void rememberFolder(const QString &path);
    void warn(const QString &title, const QString &text);
    bool askOverwrite();
    void backUpUserTemplates(const QString &path);

    MapFileHost *m_host;
    bool m_partialLoad = false;
    QList<QPointer<QAction>> m_recentActions;
};

#endif

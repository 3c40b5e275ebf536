#ifndef ZELM_ZELMSETTINGS_H
#define ZELM_ZELMSETTINGS_H

#include <memory>
#include <optional>

#include <QColor>
#include <QSettings>
#include <QString>
#include <QVariant>

// The program's user settings: one store, opened afresh by every function
// that reads or writes it (nothing is cached), and strict readers shared by
// the main window and the preferences dialog. The store is a text file a
// user can edit, so a value that does not convert counts as absent and the
// key's default applies.
namespace ZelmSettings {

inline constexpr char Organisation[] = "zelm-tool.org";
inline constexpr char Product[] = "Zelm";

// Keys, with the spellings the program has always used.
inline constexpr char FilePath[] = "/filepath";
inline constexpr char ImagePath[] = "/imagepath";
inline constexpr char TemplatePath[] = "/templatepath";
inline constexpr char RecentFiles[] = "/recentFiles";
inline constexpr char AppMaximized[] = "/appmaximized";
inline constexpr char AppX[] = "/appx";
inline constexpr char AppY[] = "/appy";
inline constexpr char AppWidth[] = "/appwidth";
inline constexpr char AppHeight[] = "/appheight";
inline constexpr char OnTop[] = "/ontop";
inline constexpr char RepaintMap[] = "/repaintMap";
inline constexpr char AutosaveMS[] = "/autosaveMS";
inline constexpr char EnableAutosave[] = "/enableAutosave";
inline constexpr char EnableToolTips[] = "/enableToolTips";
inline constexpr char SelColor[] = "/selColor";
inline constexpr char FirstColor[] = "/firstColor";
inline constexpr char LastColor[] = "/lastColor";
inline constexpr char NodeColor[] = "/nodeColor";
inline constexpr char RegionColor[] = "/regionColor";
inline constexpr char CanvasColor[] = "/canvasColor";
inline constexpr char BackgroundColor[] = "/backgroundColor";

// Defaults of the keys that have a fixed one.
inline constexpr char DefaultTemplatePath[] = "./defaultTemplates.tps";
inline constexpr int DefaultAutosaveMS = 300000;
inline constexpr char DefaultSelColor[] = "#FF0000";
inline constexpr char DefaultFirstColor[] = "#FF00FF";
inline constexpr char DefaultLastColor[] = "#0000FF";
inline constexpr char DefaultNodeColor[] = "#00FF00";
inline constexpr char DefaultRegionColor[] = "#0000FF";
inline constexpr char DefaultCanvasColor[] = "#ABABAB";
inline constexpr char DefaultBackgroundColor[] = "#FFFFFF";

// The user-scope store of the program, without the toolkit's fallbacks to
// organisation-wide and system files (a stray system file would otherwise
// supply values of its own).
std::unique_ptr<QSettings> open();

// Value parsers, apart from the store so that they can be tested and fuzzed
// on their own. Each gives no value for a stored value that does not convert.
// Integers: optional blanks, an optional sign and decimal digits, within int.
std::optional<int> parseInt(const QVariant &stored);
// Booleans: "true"/"false" (either case) or "1"/"0".
std::optional<bool> parseBool(const QVariant &stored);
// Colours: any colour name the toolkit parses; an invalid colour is none.
std::optional<QColor> parseColor(const QVariant &stored);

// Readers: the stored value when the key is present and converts, else def.
// stored, when given, tells whether a usable value was found.
int readInt(const QSettings &settings, const QString &key, int def, bool *stored = nullptr);
bool readBool(const QSettings &settings, const QString &key, bool def, bool *stored = nullptr);
QColor readColor(const QSettings &settings, const QString &key, const QColor &def);
QString readString(const QSettings &settings, const QString &key, const QString &def);

// The autosave interval: a stored value of 0, below 0 or not a number gives
// the default, so a bad edit never makes the timer spin.
int readAutosaveInterval(const QSettings &settings);

// The path accessors of the main window.
QString filePath(); // "/filepath", default the home folder
void setFilePath(const QString &path);
void setImagePath(const QString &path);
QString templateFilePath(); // "/templatepath", default "./defaultTemplates.tps"
void setTemplateFilePath(const QString &path);

} // namespace ZelmSettings

#endif

#ifndef ZELM_PROGRAMRESOURCES_H
#define ZELM_PROGRAMRESOURCES_H

#include <QString>

#include <optional>

// The read-only files shipped with the program lie in a folder named
// "resources" beside the executable, in the build tree and in an installed
// tree alike (<prefix>/bin/resources).
namespace ProgramResources {

// The folder, or an empty text when the program's own folder is unknown
// (no application object, or the executable's path cannot be read).
QString folder();

// Tests put another folder in its place (an empty text stands for an
// unknown program folder); std::nullopt goes back to the real one.
void overrideFolder(const std::optional<QString> &folder);

} // namespace ProgramResources

#endif

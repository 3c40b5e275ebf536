#include "ProgramResources.h"

#include <QCoreApplication>

namespace ProgramResources {

namespace {
std::optional<QString> g_override;
}

void overrideFolder(const std::optional<QString> &folder)
{
    g_override = folder;
}

QString folder()
{
    if (g_override)
        return *g_override;
    if (!QCoreApplication::instance())
        return QString();
    // Resolved from /proc/self/exe, so a symbolic link to the program still
    // leads to the folder beside the real file.
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (programFolder.isEmpty())
        return QString();
    return programFolder + QStringLiteral("/resources");
}

} // namespace ProgramResources

#include "MapFileCommands.h"

#include "MapFileHost.h"

MapFileCommands::MapFileCommands(MapFileHost *host, QObject *parent)
    : QObject(parent), m_host(host)
{
}

MapFileCommands::~MapFileCommands() = default;

void MapFileCommands::newMap() {}
void MapFileCommands::loadMap() {}
bool MapFileCommands::loadMap(const QString &, bool) { return false; }
void MapFileCommands::saveMap() {}
void MapFileCommands::saveMapAs() {}
bool MapFileCommands::writeMapFile(const QString &, bool) { return false; }
bool MapFileCommands::maybeSave() { return true; }
void MapFileCommands::populateRecentMenu() {}
void MapFileCommands::addRecentFile(const QString &) {}
void MapFileCommands::openRecentFile(const QString &) {}
void MapFileCommands::openAutoSave() {}
void MapFileCommands::doAutoSave() {}
QString MapFileCommands::autoSavePath() { return QString(); }
bool MapFileCommands::prepareWindowsBeforeSheet() { return false; }
void MapFileCommands::restoreWindowsAfterSheet(bool) {}
bool MapFileCommands::saveTemplatesToFile(const QString &) { return false; }
bool MapFileCommands::loadTemplatesFromFile(const QString &) { return false; }
void MapFileCommands::saveTemplates() {}
void MapFileCommands::loadTemplates() {}
void MapFileCommands::loadDefaultTemplates() {}
bool MapFileCommands::storeUserTemplates() { return false; }
void MapFileCommands::loadImage() {}
void MapFileCommands::setImage(const QString &, bool) {}
void MapFileCommands::removeImage() {}

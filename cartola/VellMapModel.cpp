#include "VellMapModel.h"

QString VellMapModel::getVersion() const { return QStringLiteral("1.8.0"); }
int VellMapModel::getBuildNumber() const { return 2; }

#include "ManagerLink.h"

ManagerLink::ManagerLink(QObject *parent) : QObject(parent) {}

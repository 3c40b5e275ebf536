#include "Parluxkit.h"

Parlux::Parlux(QObject *parent) : QObject(parent) {}

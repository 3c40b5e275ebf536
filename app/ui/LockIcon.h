#ifndef ZELM_LOCKICON_H
#define ZELM_LOCKICON_H

#include <QPixmap>

// The padlock the template editors show before the names of locked templates.
QPixmap lockIcon();

#endif

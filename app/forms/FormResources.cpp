/*
 * Wraps Q_INIT_RESOURCE in a global function, as the macro cannot be used inside a namespace.
 */
#include "FormResources.h"

#include <QtGlobal>

void initFormResources()
{
    Q_INIT_RESOURCE(forms);
}

#ifndef ZELM_ASSOCIATEOPTIONS_H
#define ZELM_ASSOCIATEOPTIONS_H

// The order of a SortedSupplyList is a SortType, shared with the template
// lists.
#include "SortedLists.h"

// Which supplies SupplyContainer::listSupplies returns. Any other value
// lists all supplies.
enum FilterType {
    FilterAll = 0,
    FilterOnMap = 1,
    FilterNotOnMap = 2,
    FilterNotInWorld = 3,
    FilterInWorld = 4
};

// The options of smart association; the values are the indices of the
// smart associate dialog's choices.
enum AssociateDirection { RowsThenColumns = 0, ColumnsThenRows = 1 };
enum RowOrder { LeftToRight = 0, RightToLeft = 1 };
enum ColOrder { TopToBottom = 0, BottomToTop = 1 };
enum TemplateSelection { AllTemplates = 0, SelectedTemplates = 1, TemplatesInRegion = 2 };
enum SupplySelection { AllSupplies = 0, SuppliesInRange = 1 };

#endif

#ifndef ZELM_ASSOCIATEOPTIONS_H
#define ZELM_ASSOCIATEOPTIONS_H

// Which supplies SupplyContainer::listSupplies returns. Any other value
// lists all supplies.
enum FilterType {
    FilterAll = 0,
    FilterOnMap = 1,
    FilterNotOnMap = 2,
    FilterNotInWorld = 3,
    FilterInWorld = 4
};

// The order of a SortedSupplyList. The document's sorted lists share the
// type and define it the same way: whichever header comes first defines it.
#ifndef ZELM_SORTTYPE_DEFINED
#define ZELM_SORTTYPE_DEFINED
enum SortType {
    SortByName = 0,
    SortByIP = 1,
    SortBySerial = 2,
    SortNone = 3,
    Unsorted = SortNone,
    SortByPosition = 4
};
#endif

// The options of smart association; the values are the indices of the
// smart associate dialog's choices.
enum AssociateDirection { RowsThenColumns = 0, ColumnsThenRows = 1 };
enum RowOrder { LeftToRight = 0, RightToLeft = 1 };
enum ColOrder { TopToBottom = 0, BottomToTop = 1 };
enum TemplateSelection { AllTemplates = 0, SelectedTemplates = 1, TemplatesInRegion = 2 };
enum SupplySelection { AllSupplies = 0, SuppliesInRange = 1 };

#endif

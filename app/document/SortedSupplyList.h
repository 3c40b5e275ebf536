#ifndef ZELM_SORTEDSUPPLYLIST_H
#define ZELM_SORTEDSUPPLYLIST_H

#include <QList>

#include "AssociateOptions.h"

class PowerSupply;

// A list of supplies (not owned) with the orders of the supply dialogs and
// of smart association.
class SortedSupplyList : public QList<PowerSupply *>
{
public:
    SortedSupplyList() = default;
    virtual ~SortedSupplyList() = default;

    void setSort(SortType type) { m_sortType = type; }
    SortType sortType() const { return m_sortType; }
    // Position order by these keys; sets the sort type to SortByPosition.
    void setExtendedSort(AssociateDirection direction, RowOrder rows, ColOrder columns);
    AssociateDirection direction() const { return m_direction; }
    RowOrder rowOrder() const { return m_rowOrder; }
    ColOrder colOrder() const { return m_colOrder; }

    // Negative when a comes first.
    virtual int compareItems(PowerSupply *a, PowerSupply *b) const;
    // A heap sort over compareItems(). The comparisons are not a strict
    // weak order (serials never compare equal, positions truncate), which a
    // heap sort tolerates; entries that compare equal end in no fixed order.
    void sort();

private:
    SortType m_sortType = SortByName;
    AssociateDirection m_direction = RowsThenColumns;
    RowOrder m_rowOrder = LeftToRight;
    ColOrder m_colOrder = TopToBottom;
};

#endif

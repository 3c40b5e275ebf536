/*
 * Orders supplies by ID text, IP address, serial number or map position. sort() runs
 * heapSortList() over the virtual compareItems(), which reads the stored sort type;
 * setExtendedSort() selects position order together with its keys.
 */
#include "SortedSupplyList.h"

#include "PowerSupply.h"

#include <QString>

#include <climits>
#include <cmath>

namespace {

// (int) of a difference, truncated toward zero; out-of-range and NaN
// differences are pinned instead of being undefined.
int truncatedDifference(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= double(INT_MAX))
        return INT_MAX;
    if (d <= double(INT_MIN))
        return INT_MIN;
    // Differences smaller than 1 count as equal: 0.9 gives 0, while -1.7 gives -1.
    return int(d);
}

} // namespace

void SortedSupplyList::setExtendedSort(AssociateDirection direction, RowOrder rows,
                                       ColOrder columns)
{
    m_direction = direction;
    m_rowOrder = rows;
    m_colOrder = columns;
    m_sortType = SortByPosition;
}

int SortedSupplyList::compareItems(PowerSupply *a, PowerSupply *b) const
{
    if (!a || !b)
        return 0;
    switch (m_sortType) {
    case SortByName:
        return QString::compare(a->IDString(), b->IDString(), Qt::CaseSensitive);
    case SortByIP: {
        const quint32 ia = a->IP().toIPv4Address();
        const quint32 ib = b->IP().toIPv4Address();
        return ia < ib ? -1 : (ia > ib ? 1 : 0);
    }
    case SortBySerial:
        return a->serialNumber() > b->serialNumber() ? 1 : -1;
    case SortByPosition: {
        double xa, ya, xb, yb;
        a->location(xa, ya);
        b->location(xb, yb);
        double pa, pb, sa, sb;
        // Negating both keys reverses an axis: with RightToLeft, x values 10 and 30 become -10 and
        // -30, their difference is 20, and the supply at 30 comes first.
        if (m_direction == ColumnsThenRows) {
            pa = xa;
            pb = xb;
            if (m_rowOrder == RightToLeft) {
                pa = -pa;
                pb = -pb;
            }
            sa = ya;
            sb = yb;
            if (m_colOrder == BottomToTop) {
                sa = -sa;
                sb = -sb;
            }
        } else {
            pa = ya;
            pb = yb;
            if (m_colOrder == BottomToTop) {
                pa = -pa;
                pb = -pb;
            }
            sa = xa;
            sb = xb;
            if (m_rowOrder == RightToLeft) {
                sa = -sa;
                sb = -sb;
            }
        }
        // The second key decides only when the first keys are exactly equal.
        return pa == pb ? truncatedDifference(sa - sb) : truncatedDifference(pa - pb);
    }
    default:
        return 0;
    }
}

void SortedSupplyList::sort()
{
    heapSortList(*this, [this](PowerSupply *a, PowerSupply *b) { return compareItems(a, b); });
}

#ifndef ZELM_SORTEDLISTS_H
#define ZELM_SORTEDLISTS_H

#include <QList>
#include <QString>

class FixtureItem;
class TemplateItem;

// How the sorted lists order their entries (shared with the supply list).
enum SortType { SortByName = 0, SortByIP = 1, SortBySerial = 2, Unsorted = 3, SortByPosition = 4 };

// A heap sort over an int comparator, as the lists have always sorted:
// unstable, and safe with comparators that are not strict weak orders
// (std::sort is not).
template <typename T, typename Compare>
void heapSortList(QList<T *> &list, Compare compare)
{
    const qsizetype n = list.size();
    auto siftDown = [&](qsizetype start, qsizetype end) {
        qsizetype root = start;
        while (2 * root + 1 < end) {
            qsizetype child = 2 * root + 1;
            if (child + 1 < end && compare(list.at(child), list.at(child + 1)) < 0)
                ++child;
            if (compare(list.at(root), list.at(child)) < 0) {
                list.swapItemsAt(root, child);
                root = child;
            } else {
                return;
            }
        }
    };
    for (qsizetype start = n / 2 - 1; start >= 0; --start)
        siftDown(start, n);
    for (qsizetype end = n - 1; end > 0; --end) {
        list.swapItemsAt(0, end);
        siftDown(0, end);
    }
}

// A list of templates sorted for display; row i of a list box stands for
// entry i. The list never owns its entries.
template <typename T>
class SortedNameList : public QList<T *>
{
public:
    SortType sortType() const { return m_sortType; }
    void setSort(SortType type) { m_sortType = type; }

    // Negative when a comes first: by upper-cased name, locale-aware. Any
    // other sort type (or a null entry) makes all entries equal.
    int compareItems(const T *a, const T *b) const
    {
        if (!a || !b || m_sortType != SortByName)
            return 0;
        return a->name().toUpper().localeAwareCompare(b->name().toUpper());
    }

    void sort()
    {
        heapSortList(*this, [this](const T *a, const T *b) { return compareItems(a, b); });
    }

    // Entry i, or null out of range (rows may be -1 after a clear).
    T *entry(qsizetype i) const
    {
        return (i >= 0 && i < this->size()) ? this->at(i) : nullptr;
    }

private:
    SortType m_sortType = SortByName;
};

class SortedFixtureList : public SortedNameList<FixtureItem>
{
};

class SortedTemplateList : public SortedNameList<TemplateItem>
{
};

#endif

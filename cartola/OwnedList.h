#ifndef CARTOLA_OWNEDLIST_H
#define CARTOLA_OWNEDLIST_H

#include <QList>
#include <QtAlgorithms>

// An ordered list that owns its entries: they are destroyed with the list or
// by clear(). take()/takeItem() hand an entry back to the caller, who then
// owns it. Out-of-range positions give nullptr instead of asserting, since
// callers map list-box rows (possibly -1) straight onto entries.
template <typename T>
class OwnedList
{
public:
    using const_iterator = typename QList<T *>::const_iterator;

    OwnedList() = default;
    ~OwnedList() { qDeleteAll(m_items); }

    OwnedList(const OwnedList &) = delete;
    OwnedList &operator=(const OwnedList &) = delete;

    // Takes ownership of item.
    void append(T *item) { m_items.append(item); }

    int count() const { return int(m_items.size()); }
    int size() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }

    T *at(int i) const { return (i >= 0 && i < m_items.size()) ? m_items.at(i) : nullptr; }
    T *first() const { return at(0); }
    T *last() const { return at(count() - 1); }
    int indexOf(const T *item) const { return int(m_items.indexOf(const_cast<T *>(item))); }

    // Hands the entry at i back to the caller without destroying it.
    T *take(int i)
    {
        if (i < 0 || i >= m_items.size())
            return nullptr;
        return m_items.takeAt(i);
    }

    // Hands this very entry back without destroying it.
    bool takeItem(const T *item)
    {
        const int i = indexOf(item);
        if (i < 0)
            return false;
        m_items.removeAt(i);
        return true;
    }

    void clear()
    {
        QList<T *> old;
        old.swap(m_items);
        qDeleteAll(old);
    }

    const QList<T *> &items() const { return m_items; }
    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cend(); }

private:
    QList<T *> m_items;
};

#endif

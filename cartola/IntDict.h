#ifndef CARTOLA_INTDICT_H
#define CARTOLA_INTDICT_H

#include <QList>
#include <QPair>
#include <QtGlobal>

#include <vector>

// An integer-keyed dictionary with a fixed, reproducible walk order, on which
// file element order, merge results and several visible choices depend:
//
//  - an entry lives in bucket (quint32)key % bucketCount;
//  - inserting puts the entry at the head of its bucket, even when the key is
//    already present (duplicates are kept);
//  - find() gives the newest entry under a key; take(key) hands that entry
//    back without destroying it;
//  - a walk goes by ascending bucket and, within a bucket, newest first.
//
// An owning dictionary destroys its remaining entries in clear() and in its
// destructor, and remove() destroys what it takes out. take() never destroys.
template <typename T>
class IntDict
{
public:
    using Key = quint32;
    using Entry = QPair<Key, T *>;

private:
    using Bucket = std::vector<Entry>;

public:

    static constexpr int DefaultBuckets = 17;
    static constexpr int SupplyBuckets = 4000;

    enum Ownership { NotOwning, Owning };

    explicit IntDict(int bucketCount = DefaultBuckets, Ownership ownership = NotOwning)
        : m_buckets(bucketCount > 0 ? bucketCount : DefaultBuckets), m_owning(ownership == Owning)
    {
    }
    ~IntDict() { clear(); }

    IntDict(const IntDict &) = delete;
    IntDict &operator=(const IntDict &) = delete;

    bool isOwning() const { return m_owning; }
    void setOwning(bool owning) { m_owning = owning; }
    int bucketCount() const { return int(m_buckets.size()); }
    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    void insert(Key key, T *value)
    {
        // Each bucket keeps its entries oldest first, so the head of the
        // bucket is its back.
        bucket(key).push_back(Entry(key, value));
        ++m_count;
    }

    T *find(Key key) const
    {
        const Bucket &b = bucket(key);
        for (auto it = b.rbegin(); it != b.rend(); ++it) {
            if (it->first == key)
                return it->second;
        }
        return nullptr;
    }

    bool contains(Key key) const
    {
        for (const Entry &e : bucket(key))
            if (e.first == key)
                return true;
        return false;
    }

    // Takes out the newest entry under key, without destroying it.
    T *take(Key key)
    {
        Bucket &b = bucket(key);
        for (auto it = b.end(); it != b.begin();) {
            --it;
            if (it->first == key) {
                T *value = it->second;
                b.erase(it);
                --m_count;
                return value;
            }
        }
        return nullptr;
    }

    // Takes out the newest entry under key and destroys it when owning.
    bool remove(Key key)
    {
        Bucket &b = bucket(key);
        for (auto it = b.end(); it != b.begin();) {
            --it;
            if (it->first == key) {
                T *value = it->second;
                b.erase(it);
                --m_count;
                if (m_owning)
                    delete value;
                return true;
            }
        }
        return false;
    }

    // Takes out this very object, wherever it is keyed, without destroying it.
    bool takeItem(const T *value)
    {
        for (Bucket &b : m_buckets) {
            for (auto it = b.end(); it != b.begin();) {
                --it;
                if (it->second == value) {
                    b.erase(it);
                    --m_count;
                    return true;
                }
            }
        }
        return false;
    }

    // Takes out this very object and destroys it when owning.
    bool removeItem(T *value)
    {
        if (!takeItem(value))
            return false;
        if (m_owning)
            delete value;
        return true;
    }

    void clear()
    {
        std::vector<Bucket> old(m_buckets.size());
        old.swap(m_buckets);
        m_count = 0;
        if (m_owning) {
            for (Bucket &b : old)
                for (const Entry &e : b)
                    delete e.second;
        }
    }

    // Visits every entry in walk order; f(key, value).
    template <typename F>
    void forEach(F &&f) const
    {
        for (const Bucket &b : m_buckets)
            for (auto it = b.rbegin(); it != b.rend(); ++it)
                f(it->first, it->second);
    }

    // A snapshot in walk order, safe to use while the dictionary changes.
    QList<Entry> entries() const
    {
        QList<Entry> list;
        list.reserve(m_count);
        forEach([&list](Key k, T *v) { list.append(Entry(k, v)); });
        return list;
    }

    QList<T *> values() const
    {
        QList<T *> list;
        list.reserve(m_count);
        forEach([&list](Key, T *v) { list.append(v); });
        return list;
    }

    // Walk-order iteration: for (const auto &e : dict) { e.first, e.second }.
    class const_iterator
    {
    public:
        const_iterator(const std::vector<Bucket> *buckets, size_t bucket, size_t fromBack)
            : m_buckets(buckets), m_bucket(bucket), m_fromBack(fromBack)
        {
            skipEmpty();
        }
        const Entry &operator*() const
        {
            const Bucket &b = (*m_buckets)[m_bucket];
            return b[b.size() - 1 - m_fromBack];
        }
        const Entry *operator->() const { return &**this; }
        const_iterator &operator++()
        {
            ++m_fromBack;
            skipEmpty();
            return *this;
        }
        bool operator==(const const_iterator &o) const
        {
            return m_bucket == o.m_bucket && m_fromBack == o.m_fromBack;
        }
        bool operator!=(const const_iterator &o) const { return !(*this == o); }

    private:
        void skipEmpty()
        {
            while (m_bucket < m_buckets->size() && m_fromBack >= (*m_buckets)[m_bucket].size()) {
                ++m_bucket;
                m_fromBack = 0;
            }
        }
        const std::vector<Bucket> *m_buckets;
        size_t m_bucket;
        size_t m_fromBack;
    };

    const_iterator begin() const { return const_iterator(&m_buckets, 0, 0); }
    const_iterator end() const { return const_iterator(&m_buckets, m_buckets.size(), 0); }

private:
    Bucket &bucket(Key key) { return m_buckets[key % m_buckets.size()]; }
    const Bucket &bucket(Key key) const { return m_buckets[key % m_buckets.size()]; }

    std::vector<Bucket> m_buckets;
    int m_count = 0;
    bool m_owning;
};

#endif

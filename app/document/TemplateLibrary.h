#ifndef ZELM_TEMPLATELIBRARY_H
#define ZELM_TEMPLATELIBRARY_H

// What the fixture and supply template libraries do alike with their
// templates: list them by name, delete them, and merge a loaded template
// whose id is taken by a different one.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "ContainerManager.h"
#include "IntDict.h"

// The name a loaded template takes when its id is taken by a different
// one: "Name v<n>" becomes "Name v<n+1>", any other name gets " v2".
QString nextVersionName(const QString &name);

namespace TemplateLibrary {

// Deletes every item of items, emptied first so that nothing finds a
// template while they go.
template <class Item>
void deleteAll(IntDict<Item> &items)
{
    const QList<Item *> all = items.values();
    items.clear();
    qDeleteAll(all);
}

// list gets the items sorted by name, names their names in that order.
template <class Item, class SortedList>
void listSorted(const IntDict<Item> &items, QStringList &names, SortedList &list)
{
    list.append(items.values());
    list.sort();
    for (const Item *item : std::as_const(list))
        names.append(item ? item->name() : QString());
}

// A fresh id from manager that is neither among fileIds nor a key of items
// (NoId once the id space is exhausted).
template <class Item>
quint32 freshId(ContainerManager *manager, const QSet<quint32> &fileIds,
                const IntDict<Item> &items)
{
    quint32 id = manager->getUniqueID();
    while ((fileIds.contains(id) || items.contains(id)) && id != ContainerManager::NoId)
        id = manager->getUniqueID();
    return id;
}

// Gives a loaded template that clashes with a present one its new id and
// the next version of its name; a locked one is unlocked for that only.
template <class Item>
void makeNewVersion(Item *loaded, quint32 id)
{
    const bool wasLocked = loaded->locked();
    loaded->setLocked(false);
    loaded->setId(id);
    loaded->setName(nextVersionName(loaded->name()));
    loaded->setLocked(wasLocked);
}

// Re-keys this very record of records under id (a duplicate key may name
// another one).
template <class Record>
void rekey(IntDict<Record> &records, Record *record, quint32 id)
{
    records.takeItem(record);
    record->uid = id;
    records.insert(id, record);
}

} // namespace TemplateLibrary

#endif

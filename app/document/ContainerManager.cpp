#include "ContainerManager.h"

#include <QDebug>

ContainerManager::ContainerManager(QObject *parent, const QString &name) : QObject(parent)
{
    setObjectName(name);
}

quint32 ContainerManager::getUniqueID()
{
    const quint32 id = m_nextId;
    if (m_nextId == NoId)
        qWarning("ContainerManager: the id space is exhausted");
    else
        ++m_nextId;
    return id;
}

void ContainerManager::bumpUniqueID(quint32 id)
{
    if (id == NoId)
        return;
    if (m_nextId <= id)
        m_nextId = id + 1; // id < NoId, so this cannot wrap
}

/*
 * Holds the values of one region; the setters other than setID() emit updatedValues, which a
 * listed region's container passes on.
 */
#include "RegionItem.h"

#include "RegionContainer.h"

RegionItem::RegionItem(RegionContainer *container, const QString &name)
    : QObject(container), m_container(container), m_name(QStringLiteral("New Region")),
      m_color(Qt::magenta)
{
    setObjectName(name);
}

void RegionItem::setID(quint32 id)
{
    m_id = id;
}

void RegionItem::setName(const QString &name)
{
    m_name = name;
    emit updatedValues();
}

void RegionItem::setColor(const QColor &color)
{
    m_color = color;
    emit updatedValues();
    // Requested directly, so a colour change repaints even before addRegion() has connected
    // updatedValues.
    if (m_container)
        emit m_container->mapRepaintRequested();
}

void RegionItem::setLocked(bool locked)
{
    m_locked = locked;
    emit updatedValues();
}

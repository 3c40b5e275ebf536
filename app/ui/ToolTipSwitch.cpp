/*
 * Keeps one switch object, made on demand, and installs it as an application event filter only
 * while tool tips are off, so events bypass it in normal use.
 */
#include "ToolTipSwitch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QToolTip>

ToolTipSwitch::ToolTipSwitch(QObject *parent) : QObject(parent) {}

ToolTipSwitch *ToolTipSwitch::instance()
{
    // Owned by the application, so it never outlives it.
    static QPointer<ToolTipSwitch> theSwitch;
    if (!theSwitch && QCoreApplication::instance())
        theSwitch = new ToolTipSwitch(QCoreApplication::instance());
    return theSwitch;
}

void ToolTipSwitch::setEnabled(bool on)
{
    ToolTipSwitch *s = instance();
    // Without an application there is no switch: this call does nothing and isEnabled() reports
    // true.
    if (!s || s->m_enabled == on)
        return;
    s->m_enabled = on;
    if (on) {
        QCoreApplication::instance()->removeEventFilter(s);
    } else {
        QCoreApplication::instance()->installEventFilter(s);
        // Removes a tip already on screen, which the filter cannot do.
        QToolTip::hideText();
    }
}

bool ToolTipSwitch::isEnabled()
{
    ToolTipSwitch *s = instance();
    return !s || s->m_enabled;
}

bool ToolTipSwitch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !m_enabled)
        return true;
    return QObject::eventFilter(watched, event);
}

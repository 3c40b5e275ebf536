#ifndef ZELM_TOOLTIPSWITCH_H
#define ZELM_TOOLTIPSWITCH_H

#include <QObject>

// The program-wide tool tip switch: while off, an application event filter
// swallows every tool tip request, including the map items' status texts.
class ToolTipSwitch : public QObject
{
    Q_OBJECT
public:
    static void setEnabled(bool on);
    static bool isEnabled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ToolTipSwitch(QObject *parent);
    static ToolTipSwitch *instance();
    bool m_enabled = true;
};

#endif

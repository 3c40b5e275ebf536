#ifndef ZELM_CANVASTIPITEM_H
#define ZELM_CANVASTIPITEM_H

#include <QString>

// What a canvas item shows when the pointer rests on it (map items).
class CanvasTipItem
{
public:
    virtual ~CanvasTipItem();
    virtual QString toolTip() const = 0;
    // The longer text for the status bar; empty for none.
    virtual QString statusTip() const { return QString(); }
};

#endif

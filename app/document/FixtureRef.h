#ifndef ZELM_FIXTUREREF_H
#define ZELM_FIXTUREREF_H

#include <QTransform>

class FixtureItem;
class SlotItem;

// One fixture slot of a supply template output. A slot that holds a
// fixture always has a canvas item; the slot does not own it (the template
// deletes canvas items explicitly).
struct FixtureRef
{
    FixtureItem *fixture = nullptr;
    SlotItem *canvasItem = nullptr;
    double rotation = 0;
    // Fixture coordinates (origin at the fixture's bounding rectangle) to
    // template coordinates; renewed by TemplateItem::getBoundingRect().
    QTransform transform;
};

#endif

#ifndef ZELM_CANVASBOUNDINGBOX_H
#define ZELM_CANVASBOUNDINGBOX_H

#include "CanvasItem.h"

class FixtureItem;

// The blue box round the fixture being edited. The editor shows and hides
// it; updateBox() only places it.
class CanvasBoundingBox : public CanvasRectangle
{
public:
    explicit CanvasBoundingBox(Canvas *canvas);

    FixtureItem *fixture() const { return m_fixture; }
    void setFixture(FixtureItem *fixture);
    void updateBox();

private:
    FixtureItem *m_fixture = nullptr;
};

#endif

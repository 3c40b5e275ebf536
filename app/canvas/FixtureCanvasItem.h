#ifndef ZELM_FIXTURECANVASITEM_H
#define ZELM_FIXTURECANVASITEM_H

#include "CanvasItem.h"
#include "DocumentCanvas.h"

class FixtureItem;

// The 10 by 10 square of one light node of a fixture template. Its
// position is the node's position; every move is reported to the fixture.
class FixtureCanvasItem : public CanvasRectangle, public NodeSquare
{
public:
    FixtureCanvasItem(Canvas *canvas, FixtureItem *fixture);

    FixtureItem *fixture() const { return m_fixture; }
    int nodeNumber() const { return m_nodeNumber; }
    QString toolTip() const;

    int rtti() const override;
    void setSelected(bool on) override;
    void moveBy(double dx, double dy) override;

    double nodeX() const override { return x(); }
    double nodeY() const override { return y(); }
    void moveNodeTo(double x, double y) override;
    void setNodeNumber(int n) override;
    void setShown(bool on) override { setVisible(on); }
    bool nodeSelected() const override { return selected(); }

protected:
    void drawShape(QPainter &p) override;

private:
    FixtureItem *m_fixture;
    int m_nodeNumber = 0;
};

#endif

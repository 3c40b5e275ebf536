#ifndef ZELM_TEMPLATECANVASITEM_H
#define ZELM_TEMPLATECANVASITEM_H

#include "CanvasItem.h"
#include "DocumentCanvas.h"

class TemplateItem;
struct FixtureRef;

// The rectangle of one fixture slot of a supply template, drawing the
// slot's fixture turned by the slot's rotation. Its position is the slot's
// position (the corner the fixture turns about); its signed size runs in
// the direction in which the turned fixture lies.
class TemplateCanvasItem : public CanvasRectangle, public SlotItem
{
public:
    explicit TemplateCanvasItem(Canvas *canvas);

    TemplateItem *templateItem() const { return m_template; }
    unsigned int output() const { return m_output; }
    unsigned int fixtureIndex() const { return m_fixtureIndex; }
    FixtureRef *fixtureRef() const { return m_ref; }

    void rotate(double degrees);
    QString toolTip() const;

    int rtti() const override;
    void setSelected(bool on) override;
    void moveBy(double dx, double dy) override;

    double slotX() const override { return x(); }
    double slotY() const override { return y(); }
    void moveSlotTo(double x, double y) override;
    void setReferences(TemplateItem *t, FixtureRef *ref, unsigned int output,
                       unsigned int index) override;
    void updateLocation() override;
    void setShown(bool on) override { setVisible(on); }
    bool slotSelected() const override { return selected(); }

    QRectF boundingRect() const override;

    // The signed size of a w by h extent turned by degrees, plus the
    // two-unit margin, as map items and slots share it.
    static QSize turnedSize(int w, int h, double degrees);

protected:
    void drawShape(QPainter &p) override;

private:
    TemplateItem *m_template = nullptr;
    unsigned int m_output = 0;
    unsigned int m_fixtureIndex = 0;
    FixtureRef *m_ref = nullptr;
};

#endif

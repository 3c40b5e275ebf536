#ifndef ZELM_DOCUMENTCANVAS_H
#define ZELM_DOCUMENTCANVAS_H

// The few canvas services the document needs. The document keeps its node
// and slot positions in canvas items, so it makes and deletes them, but it
// knows them only through the two small interfaces below; the canvas layer
// (app/canvas) implements them and the factory functions.

#include <QObject>
#include <QRgb>
#include <QString>

class Canvas;
class FixtureItem;
struct FixtureRef;
class TemplateItem;

// The square of one light node on the fixture template canvas. Its position
// (top-left corner, canvas units) is the node's position.
class NodeSquare
{
public:
    virtual ~NodeSquare();
    virtual double nodeX() const = 0;
    virtual double nodeY() const = 0;
    // Moves to x (keeping y), then to y: two moves, each reported to the
    // fixture.
    virtual void moveNodeTo(double x, double y) = 0;
    virtual void setNodeNumber(int n) = 0;
    virtual void setShown(bool on) = 0;
    virtual bool nodeSelected() const = 0;
};

// The rectangle of one fixture slot on the supply template canvas. Its
// position is the slot's position within the template.
class SlotItem
{
public:
    virtual ~SlotItem();
    virtual double slotX() const = 0;
    virtual double slotY() const = 0;
    // Moves to x (keeping y), then to y.
    virtual void moveSlotTo(double x, double y) = 0;
    virtual void setReferences(TemplateItem *t, FixtureRef *ref, unsigned int output,
                               unsigned int index) = 0;
    // Takes the size of the slot's turned fixture.
    virtual void updateLocation() = 0;
    virtual void setShown(bool on) = 0;
    virtual bool slotSelected() const = 0;
};

// The colours of the video frame under a point; the map canvas supplies it
// (the background image). A point outside the image yields no colour.
class ColourSampler
{
public:
    virtual ~ColourSampler();
    virtual bool colorAtPoint(int x, int y, QRgb &rgb) const = 0;
};

namespace DocumentCanvas {
// A canvas of the given size, child of parent.
Canvas *createCanvas(QObject *parent, const QString &name, int width, int height);
void destroyCanvas(Canvas *canvas);
// Marks the whole canvas changed (after a colour change).
void repaintAll(Canvas *canvas);
NodeSquare *createNodeSquare(Canvas *canvas, FixtureItem *fixture);
SlotItem *createSlotItem(Canvas *canvas);
}

#endif

#include "DocumentCanvas.h"

#include "Canvas.h"
#include "FixtureCanvasItem.h"
#include "TemplateCanvasItem.h"

NodeSquare::~NodeSquare() = default;
SlotItem::~SlotItem() = default;
ColourSampler::~ColourSampler() = default;

namespace DocumentCanvas {

Canvas *createCanvas(QObject *parent, const QString &name, int width, int height)
{
    auto *canvas = new Canvas(width, height, parent);
    canvas->setObjectName(name);
    // Many thousand squares moving at once: a BSP index is rebuilt on every
    // move, a plain list is cheaper here.
    canvas->setItemIndexMethod(QGraphicsScene::NoIndex);
    return canvas;
}

void destroyCanvas(Canvas *canvas)
{
    delete canvas;
}

void repaintAll(Canvas *canvas)
{
    if (canvas)
        canvas->update();
}

NodeSquare *createNodeSquare(Canvas *canvas, FixtureItem *fixture)
{
    return new FixtureCanvasItem(canvas, fixture);
}

SlotItem *createSlotItem(Canvas *canvas)
{
    return new TemplateCanvasItem(canvas);
}

}

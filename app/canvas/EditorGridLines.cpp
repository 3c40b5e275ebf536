/*
 * Draws an editor grid as plain line items and finds them again by their depth, as no pointers are
 * kept. show() adds to whatever is there, so a change of spacing needs remove() first.
 */
#include "EditorGridLines.h"

#include <QGraphicsLineItem>
#include <QPen>

#include "Canvas.h"
#include "CanvasItem.h"
#include "CanvasItemTypes.h"

namespace EditorGridLines {

namespace {
void addLine(Canvas *canvas, const QPen &pen, int x1, int y1, int x2, int y2)
{
    auto *line = new QGraphicsLineItem(x1, y1, x2, y2);
    line->setPen(pen);
    line->setZValue(CanvasZ::Grid);
    canvas->addItem(line); // shown: new plain items are visible
}
} // namespace

int show(Canvas *canvas, int spacing)
{
    if (!canvas || spacing <= 0)
        return 0;
    QPen pen(Qt::lightGray, 0, Qt::SolidLine); // width 0: one pixel at any zoom
    const int w = canvas->width();
    const int h = canvas->height();
    int added = 0;
    // added goes up in the loop headers, once for each line: a 100 by 60 canvas at spacing 20 gets
    // 6 vertical lines (0 to 100) and 3 horizontal ones (0, 20, 40), so 9 is returned.
    for (int x = 0; x <= w; x += spacing, ++added)
        addLine(canvas, pen, x, 0, x, h);
    for (int y = 0; y < h; y += spacing, ++added)
        addLine(canvas, pen, 0, y, w, y);
    return added;
}

void remove(Canvas *canvas)
{
    if (!canvas)
        return;
    const QList<QGraphicsItem *> all = canvas->items();
    for (QGraphicsItem *item : all) {
        if (item->zValue() == CanvasZ::Grid && !dynamic_cast<CanvasItem *>(item))
            delete item; // takes itself off the canvas
    }
}

int count(const Canvas *canvas)
{
    if (!canvas)
        return 0;
    int n = 0;
    const QList<QGraphicsItem *> all = canvas->items();
    for (const QGraphicsItem *item : all) {
        if (item->zValue() == CanvasZ::Grid)
            ++n;
    }
    return n;
}

} // namespace EditorGridLines

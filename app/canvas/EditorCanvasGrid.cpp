/*
 * Adds, deletes and counts the grid lines of a canvas; no pointer to a line is kept, so depth
 * CanvasZ::Grid alone tells them from other items.
 */
#include "EditorCanvasGrid.h"

#include <QGraphicsLineItem>
#include <QPen>

#include "Canvas.h"
#include "CanvasItemTypes.h"

namespace EditorCanvasGrid {

void show(Canvas *canvas, int spacing)
{
    if (!canvas || spacing < 1)
        return;
    const QPen pen(Qt::lightGray, 0, Qt::SolidLine);
    const int w = canvas->width(), h = canvas->height();
    auto addLine = [&](int x1, int y1, int x2, int y2) {
        auto *line = new QGraphicsLineItem(x1, y1, x2, y2);
        line->setPen(pen);
        line->setZValue(CanvasZ::Grid);
        canvas->addItem(line);
    };
    // The right edge gets a line and the bottom edge none: 100 by 100 at spacing 10 gives 11
    // vertical lines (0 to 100) and 10 horizontal ones (0 to 90).
    for (int x = 0; x <= w; x += spacing)
        addLine(x, 0, x, h);
    for (int y = 0; y < h; y += spacing)
        addLine(0, y, w, y);
}

void remove(Canvas *canvas)
{
    if (!canvas)
        return;
    const QList<QGraphicsItem *> items = canvas->items();
    for (QGraphicsItem *item : items) {
        if (item->zValue() == CanvasZ::Grid)
            delete item;
    }
}

int lineCount(const Canvas *canvas)
{
    int n = 0;
    if (canvas) {
        for (const QGraphicsItem *item : canvas->items())
            n += item->zValue() == CanvasZ::Grid ? 1 : 0;
    }
    return n;
}

}

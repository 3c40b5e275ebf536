#include "Canvas.h"

#include "CanvasItem.h"

#include <algorithm>

// Order -1 asks the scene index for its items unsorted (without an index,
// in the order they were added): sorting by stacking order instead costs 30
// times as much and made every selection query on a large canvas slow.
namespace {
constexpr Qt::SortOrder Unsorted = Qt::SortOrder(-1);
}

Canvas::Canvas(QObject *parent) : QGraphicsScene(parent)
{
}

Canvas::Canvas(int width, int height, QObject *parent) : QGraphicsScene(parent)
{
    resize(width, height);
}

Canvas::~Canvas()
{
    // The scene must not delete items that have owners of their own.
    const QList<QGraphicsItem *> all = items(Unsorted);
    for (QGraphicsItem *item : all) {
        if (dynamic_cast<CanvasItem *>(item))
            removeItem(item);
    }
}

void Canvas::resize(int width, int height)
{
    setSceneRect(0, 0, width, height);
}

int Canvas::width() const
{
    return int(sceneRect().width());
}

int Canvas::height() const
{
    return int(sceneRect().height());
}

CanvasItemList Canvas::allItems() const
{
    CanvasItemList result;
    const QList<QGraphicsItem *> all = items(Unsorted);
    result.reserve(all.size());
    bool ordered = true;
    for (QGraphicsItem *item : all) {
        if (auto *canvasItem = dynamic_cast<CanvasItem *>(item)) {
            if (!result.isEmpty() && result.last()->creationOrder() > canvasItem->creationOrder())
                ordered = false;
            result.append(canvasItem);
        }
    }
    // Without an index (the editor canvases) the scene lists its items as
    // they were added; a BSP index reuses the places of removed items.
    if (!ordered)
        std::sort(result.begin(), result.end(), [](const CanvasItem *a, const CanvasItem *b) {
            return a->creationOrder() < b->creationOrder();
        });
    return result;
}

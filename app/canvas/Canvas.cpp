#include "Canvas.h"

#include "CanvasItem.h"

// Order -1 asks the scene index for its items unsorted, which is the order
// they were added in: sorting by stacking order instead costs 30 times as
// much and made every selection query on a large canvas slow.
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
    for (QGraphicsItem *item : all) {
        if (auto *canvasItem = dynamic_cast<CanvasItem *>(item))
            result.append(canvasItem);
    }
    return result;
}

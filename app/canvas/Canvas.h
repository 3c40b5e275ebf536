#ifndef ZELM_CANVAS_H
#define ZELM_CANVAS_H

#include <QGraphicsScene>
#include <QList>

class CanvasItem;
using CanvasItemList = QList<CanvasItem *>;

// The scene every canvas of the program is built on.
//
// Ownership: a CanvasItem always belongs to whoever made it (a fixture owns
// its squares, a template its slots, a supply its map item, a view its
// band), never to the scene. The destructor therefore takes the remaining
// CanvasItems out of the scene instead of deleting them, so owners may
// delete their items before or after the canvas without a double delete.
// Plain QGraphicsItems (not CanvasItems) are still deleted by the scene.
class Canvas : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit Canvas(QObject *parent = nullptr);
    Canvas(int width, int height, QObject *parent = nullptr);
    ~Canvas() override;

    // The canvas area is fixed, it never grows with the items.
    void resize(int width, int height);
    int width() const;
    int height() const;

    // Every CanvasItem on the canvas, hidden ones included, in the order
    // they were put on it.
    CanvasItemList allItems() const;
};

#endif

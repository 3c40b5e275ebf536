#ifndef ZELM_CANVASVIEW_H
#define ZELM_CANVASVIEW_H

// The editing view shared by the map and the two template editors.
//
// How a subclass uses it:
// - Items that can be hit, selected and moved derive from CanvasItem
//   (usually CanvasRectangle), override setSelected() to set their own z
//   (CanvasZ::Selected when selected) and moveBy() to tell their model, and
//   live at z CanvasZ::Item or above. Lower layers are never hit.
// - The view owns a SelectedItems object. A view whose selection lives
//   elsewhere (the map: in the supplies) overrides createSelectionObject()
//   and calls resetSelectionObject() in its own constructor; the base
//   constructor can only run the base version.
// - Rotation: getSelectionCenter() and rotateSelection() move the selected
//   items about a centre; a view whose items also turn themselves overrides
//   rotateItem(), which rotateSelection() calls for each item after moving it.
// - Context menus and drops: override contextMenuEvent() and the drag
//   events; the mouse press, move and release handlers are this class's and
//   never reach the scene.
// - Repaints: moves, size changes and CanvasItem::setSelected() mark their
//   own areas, so nothing needs a full repaint after a change; call
//   QGraphicsScene::update() only where the whole canvas changed.
// - Dialogs are opened through DialogSeam::current(), so tests answer them.

#include <QGraphicsView>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <memory>

#include "Canvas.h"
#include "CanvasItemTypes.h"

class CanvasRectangle;
class QMenu;

// The selection of one canvas: by default the items whose selected flag is
// set. Every change is announced through selectionChange().
class SelectedItems : public QObject
{
    Q_OBJECT
public:
    explicit SelectedItems(Canvas *canvas, QObject *parent = nullptr,
                           const QString &name = QString());
    ~SelectedItems() override;

    Canvas *canvas() const;

    // The items of allItems() whose selected flag is set, in that order.
    virtual CanvasItemList selectedItems() const;
    // Every item that can take part in the selection.
    virtual CanvasItemList allItems() const;

    void addItem(CanvasItem *item);
    void removeItem(CanvasItem *item);
    void clear();
    void clearAllBut(CanvasItem *keep);
    // Exactly the items of list end up selected.
    void setList(const CanvasItemList &list);
    bool isEmpty() const;
    void moveBy(double dx, double dy);
    void snapToGrid(int gx, int gy);
    void selectAll(int minZ);

    // The grid rule for one coordinate: truncated, then to the nearest
    // multiple of spacing (halves up; negative values toward zero).
    // Spacing 1 or less leaves the truncated value.
    static int snapCoordinate(double value, int spacing);

Q_SIGNALS:
    void selectionChange();

protected:
    QPointer<Canvas> m_canvas;
};

class CanvasView : public QGraphicsView
{
    Q_OBJECT
public:
    // Zoom never goes beyond these world scales.
    static constexpr double MinZoom = 1.0 / 64.0;
    static constexpr double MaxZoom = 64.0;

    explicit CanvasView(Canvas *canvas, QWidget *parent = nullptr,
                        const QString &name = QString(),
                        Qt::WindowFlags f = Qt::WindowFlags());
    ~CanvasView() override;

    Canvas *canvas() const;
    SelectedItems *selection() const { return m_selection; }

    // The topmost visible item at p (canvas coordinates) with z >= minZ;
    // the rubber band itself is never hit.
    virtual CanvasItem *itemAt(const QPoint &p, int minZ) const;
    // Every visible item with z >= minZ touching r, topmost first. Both
    // corners of r are inclusive, also when r is upside down (a band
    // dragged up or left).
    virtual CanvasItemList itemsAt(const QRect &r, int minZ) const;

    QPoint lastMousePosition() const { return m_lastMousePosition; }
    void setLastMousePosition(const QPoint &p);
    bool stickySelection() const { return m_stickySelection; }
    void setStickySelection(bool on);
    bool rubberBanding() const { return m_rubberBanding; }

    // A screen position in canvas coordinates.
    QPoint mapGlobalPoint(const QPoint &global) const;
    // A viewport position in canvas coordinates.
    QPoint mapToCanvas(const QPoint &viewportPos) const;

    void moveSelectionBy(double dx, double dy);
    int gridSpacing() const { return m_gridSpacing; }
    void setGridSpacing(int spacing);
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool on);

    void selectAllItems();
    CanvasItemList selectedItems() const;
    void clearSelection();
    void unselectItem(CanvasItem *item);
    void snapSelectionToGrid();

    // The centre of the selected items' positions; false (and 0, 0) when
    // nothing is selected.
    bool getSelectionCenter(double &cx, double &cy) const;
    // Moves every selected item about (cx, cy) by degrees (clockwise on the
    // screen), rounding and, with snapping on, snapping each coordinate;
    // then rotateItem() gives the item its own turn.
    void rotateSelection(double cx, double cy, double degrees);

    // The current world scale (1 before any zoom).
    double zoomFactor() const;

public Q_SLOTS:
    void handleSelectionChanged();
    void zoomIn();
    void zoomOut();

Q_SIGNALS:
    void selectionChanged();
    void contentsMoved();
    void contentsDoneMoving();
    void dirty();

protected:
    // Makes the selection object; the view takes it as a child, names it
    // "selected items" and relays its selectionChange().
    virtual SelectedItems *createSelectionObject();
    // Replaces the selection object by a fresh createSelectionObject().
    void resetSelectionObject();
    // The per-item turn of rotateSelection(); nothing by default.
    virtual void rotateItem(CanvasItem *item, double degrees);
    // The view's context menu, named "Context Menu", opening with a
    // separator line that stays (Qt would fold it away).
    QMenu *createContextMenu();
    // Enables every entry of menu but its separators while anything is
    // selected.
    void enableForSelection(QMenu *menu) const;

    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    enum class Press { None, Ignored, OnItem, EndedSticky };

    void pressAt(const QPoint &p, Qt::KeyboardModifiers modifiers);
    void moveSelectionTo(const QPoint &p);
    void endRubberBand();
    void zoomBy(double factor);
    void ensureCanvasPointVisible(const QPoint &p);

    SelectedItems *m_selection = nullptr;
    QPoint m_lastMousePosition;
    int m_gridSpacing = 10;
    bool m_snapToGrid = true;
    bool m_rubberBanding = false;
    std::unique_ptr<CanvasRectangle> m_band;
    bool m_stickySelection = false;
    Press m_press = Press::None;
};

#endif

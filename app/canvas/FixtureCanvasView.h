#ifndef ZELM_FIXTURECANVASVIEW_H
#define ZELM_FIXTURECANVASVIEW_H

#include "CanvasView.h"

class QMenu;
class QDropEvent;
class QMimeData;

// The fixture template editor's view: the common view plus rotating,
// mirroring and scaling the selected node squares, and the drop of a supply
// (for the live preview).
class FixtureCanvasView : public CanvasView
{
    Q_OBJECT
public:
    explicit FixtureCanvasView(Canvas *canvas, QWidget *parent = nullptr,
                               const QString &name = QString(),
                               Qt::WindowFlags f = Qt::WindowFlags());

    QMenu *contextMenu() const { return m_contextMenu; }
    // Enables the menu's entries for the current selection.
    void updateContextMenu();
    // The union of the selected squares (10 by 10 each, inclusive corners);
    // null when nothing is selected.
    void getSelectionBoundingRect(QRect &r) const;

    // A supply drag carries the supply's serial number as hexadecimal text
    // (parseSupplyDropText() says which texts count).
    static bool decodeSupplyDrag(const QMimeData *data, quint32 &serial);
    // Accepts the drag or drop event of a supply (serial set) and ignores
    // any other.
    static bool acceptSupplyDrag(QDropEvent *e, quint32 &serial);

public Q_SLOTS:
    virtual void handleRotateSelectionCW();
    virtual void handleRotateSelectionCCW();
    virtual void handleMirrorSelectionHoriz();
    virtual void handleMirrorSelectionVert();
    virtual void handleScaleSelection();

Q_SIGNALS:
    void supplyDrop(unsigned long sn);

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void finishChange();
    void rotateBy(double degrees);
    // Mirrors the selected squares inside their bounding rectangle.
    void mirror(bool horizontally);

    QMenu *m_contextMenu = nullptr;
};

#endif

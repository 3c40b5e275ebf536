#ifndef ZELM_MAPCANVASVIEW_H
#define ZELM_MAPCANVASVIEW_H

#include <QPointer>

#include "CanvasView.h"

class MapItem;
class QAction;
class QMenu;
class QMimeData;
class SupplyContainer;

// The selection of the map: a placed template is selected exactly when its
// supply is, so the selection lives in the supplies (and lights them).
class MapSelectedItems : public SelectedItems
{
    Q_OBJECT
public:
    explicit MapSelectedItems(Canvas *canvas, QObject *parent = nullptr,
                              const QString &name = QString());

    SupplyContainer *supplyContainer() const { return m_supplies.data(); }
    void setSupplyContainer(SupplyContainer *supplies);

    // The map items of the selected supplies; empty without a registry.
    CanvasItemList selectedItems() const override;
    // The map items of every placed supply; empty without a registry.
    CanvasItemList allItems() const override;

private:
    QPointer<SupplyContainer> m_supplies;
};

// The view of the map: the common canvas view with the map's selection, a
// context menu (delete, rotate, change template, change region) and the
// drop of a supply from the interface editor onto a placed template, which
// associates that supply with the template's place.
class MapCanvasView : public CanvasView
{
    Q_OBJECT
public:
    explicit MapCanvasView(Canvas *canvas, QWidget *parent = nullptr,
                           const QString &name = QString(),
                           Qt::WindowFlags f = Qt::WindowFlags());
    ~MapCanvasView() override;

    SupplyContainer *supplyContainer() const { return m_supplies.data(); }
    void setSupplyContainer(SupplyContainer *supplies);
    QMenu *contextMenu() const { return m_contextMenu; }

    // The serial number carried by a supply drag (parseSupplyDropText()
    // says which texts count).
    static bool supplySerialFromMime(const QMimeData *mime, quint32 &serial);

    // The association a drop asks for: the dropped supply takes the place
    // of the supply placed under the pointer; then the dropped supply's
    // item is the only one selected. Runs after the drop has returned.
    void associateDroppedSupply(quint32 placedSerial, quint32 droppedSerial);

public Q_SLOTS:
    void handleDeleteSelection();
    void handleRotateSelectionCW();
    void handleRotateSelectionCCW();
    void handleChangeSelectionTemplates();
    void handleChangeSelectionRegion();

protected:
    SelectedItems *createSelectionObject() override;
    void rotateItem(CanvasItem *item, double degrees) override;

    void contextMenuEvent(QContextMenuEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void buildContextMenu();
    void rotateSelectionBy(double degrees);
    MapItem *mapItemAt(const QPoint &canvasPoint) const;

    QPointer<SupplyContainer> m_supplies;
    QMenu *m_contextMenu = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_rotateCWAction = nullptr;
    QAction *m_rotateCCWAction = nullptr;
    QAction *m_changeTemplatesAction = nullptr;
    QAction *m_changeRegionsAction = nullptr;
};

#endif

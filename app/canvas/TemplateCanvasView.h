#ifndef ZELM_TEMPLATECANVASVIEW_H
#define ZELM_TEMPLATECANVASVIEW_H

#include "CanvasView.h"

class QMenu;

// The supply template editor's view: the common view plus turning the
// selected slots as one rigid piece, and the drop of a supply.
class TemplateCanvasView : public CanvasView
{
    Q_OBJECT
public:
    explicit TemplateCanvasView(Canvas *canvas, QWidget *parent = nullptr,
                                const QString &name = QString(),
                                Qt::WindowFlags f = Qt::WindowFlags());

    QMenu *contextMenu() const { return m_contextMenu; }
    void updateContextMenu();

public Q_SLOTS:
    virtual void handleRotateSelectionCW();
    virtual void handleRotateSelectionCCW();

Q_SIGNALS:
    void supplyDrop(unsigned long sn);

protected:
    void rotateItem(CanvasItem *item, double degrees) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void rotateBy(double degrees);

    QMenu *m_contextMenu = nullptr;
};

#endif

#ifndef ZELM_CANVASVIEWTOOLTIP_H
#define ZELM_CANVASVIEWTOOLTIP_H

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "CanvasTipItem.h"

class CanvasItem;
class QGraphicsView;

// Tool tips for a canvas view: resting on a placed template of the map shows
// the template's name and, through statusTipShown(), the supply's name and
// address for the status bar; on a node square its number; on a fixture
// slot its fixture, output and slot. Only the topmost item under the
// pointer counts, whatever its depth, and only items of those three kinds.
//
// The tip stays while the pointer stays on the item's area.
// statusTipRemoved() follows when the tip goes (the pointer leaves the area
// or the view); the window clears its status bar then.
class CanvasViewToolTip : public QObject
{
    Q_OBJECT
public:
    explicit CanvasViewToolTip(QGraphicsView *view, QObject *parent = nullptr);
    ~CanvasViewToolTip() override;

    QGraphicsView *view() const { return m_view.data(); }

    // Shows the tip for viewport position pos (global position globalPos);
    // true when a tip was shown.
    bool maybeTip(const QPoint &pos, const QPoint &globalPos);

    // The texts for the item under canvas point p; false when it has none.
    bool tipFor(const QPoint &canvasPoint, QString &tip, QString &status,
                QRect &viewportRect) const;

    // The area, in viewport coordinates, in which the last tip stays.
    QRect tipRect() const { return m_tipRect; }
    bool tipShown() const { return m_tipShown; }

Q_SIGNALS:
    void statusTipShown(const QString &text);
    void statusTipRemoved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void removeTip();

    QPointer<QGraphicsView> m_view;
    QRect m_tipRect;
    bool m_tipShown = false;
};

#endif

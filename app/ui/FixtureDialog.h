#ifndef ZELM_FIXTUREDIALOG_H
#define ZELM_FIXTUREDIALOG_H

#include <QHostAddress>
#include <QPixmap>
#include <QStringList>
#include <memory>

#include "FixtureDialogBase.h"
#include "SortedLists.h"

class Canvas;
class CanvasBoundingBox;
class CanvasFixtureString;
class CanvasViewToolTip;
class FixtureCanvasView;
class FixtureContainer;
class FixtureItem;

// The fixture template editor: keeps the library of fixture templates and
// edits the node chain of the current one on the fixture canvas. A supply
// dropped on the canvas becomes the live preview's target: from then on
// every selection change lights the selected nodes on one of its ports.
class FixtureDialog : public FixtureDialogBase
{
    Q_OBJECT
public:
    explicit FixtureDialog(FixtureContainer *container, QWidget *parent = nullptr,
                           const QString &name = QString(), bool modal = false,
                           Qt::WindowFlags fl = Qt::WindowFlags());
    ~FixtureDialog() override;

    FixtureCanvasView *view() const { return m_view; }
    quint32 currentId() const { return m_currentId; }
    // The preview target; null before a drop and after a drop of a supply
    // the registry does not know.
    QHostAddress supplyAddress() const { return m_supplyAddress; }

protected Q_SLOTS:
    void newFixture() override;
    void deleteFixture() override;
    void renameFixture() override;
    void cloneFixture() override;
    void nodeCountChanged(int n) override;
    void showGrid(bool on) override;
    void showBoundingRect(bool on) override;
    void showNodeOrder(bool on) override;
    void fixtureSelected(int row) override;

private Q_SLOTS:
    void canvasContentsMoved();
    void populateStructures();
    void handleSnapToGrid(bool on);
    void handleSupplyDrop(unsigned long serial);
    void handleSelectionChanged();

private:
    void updateList();
    void updateDisplay();
    void updateBoundingBox();
    FixtureItem *currentFixture() const;
    int indexFromID(quint32 id) const;
    FixtureItem *fixtureById(quint32 id) const;
    void pointOverlaysAt(FixtureItem *fixture);

    FixtureContainer *m_container;
    QStringList m_fixtureNames;
    SortedFixtureList m_fixtureList;
    quint32 m_currentId = 0;
    int m_gridSpacing = 10;
    bool m_updating = false;
    Canvas *m_canvas = nullptr;
    FixtureCanvasView *m_view = nullptr;
    CanvasViewToolTip *m_toolTip = nullptr;
    // Canvas items belong to whoever made them, never to the canvas.
    std::unique_ptr<CanvasBoundingBox> m_boxItem;
    CanvasFixtureString *m_fixtureString = nullptr;
    QHostAddress m_supplyAddress;
    QPixmap m_lockIcon;
};

#endif

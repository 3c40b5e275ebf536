#include "FixtureDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "CanvasBoundingBox.h"
#include "CanvasFixtureString.h"
#include "CanvasViewToolTip.h"
#include "DialogSeam.h"
#include "DocumentCanvas.h"
#include "EditorGridLines.h"
#include "FixtureCanvasView.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "LockIcon.h"
#include "PreviewTarget.h"
#include "PowerSupply.h"
#include "SupplyContainer.h"

namespace {

constexpr int Triplets = PowerSupply::FrameLength / 3; // 171

} // namespace

FixtureDialog::FixtureDialog(FixtureContainer *container, QWidget *parent, const QString &name,
                             bool modal, Qt::WindowFlags fl)
    : FixtureDialogBase(parent, name, modal, fl),
      m_container(container),
      m_lockIcon(lockIcon())
{
    m_fixtureList.setSort(SortByName);

    if (m_container) {
        connect(m_container, &FixtureContainer::updatedList, this,
                &FixtureDialog::populateStructures);
        connect(m_container, &FixtureContainer::snapToGrid, this,
                &FixtureDialog::handleSnapToGrid);
        m_canvas = m_container->fixtureCanvas();
    }

    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setObjectName(QStringLiteral("frameLayout"));
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new FixtureCanvasView(m_canvas, m_frame, QStringLiteral("fixture canvas view"));
    frameLayout->addWidget(m_view);
    connect(m_view, &CanvasView::contentsMoved, this, &FixtureDialog::canvasContentsMoved);
    connect(m_view, &FixtureCanvasView::supplyDrop, this, &FixtureDialog::handleSupplyDrop);
    connect(m_view, &CanvasView::selectionChanged, this, &FixtureDialog::handleSelectionChanged);
    if (m_container)
        connect(m_view, &CanvasView::dirty, m_container, &FixtureContainer::dirty);

    // Without a tool-tip group: the editors' tips carry no status text.
    m_toolTip = new CanvasViewToolTip(m_view, this);

    m_boxItem = std::make_unique<CanvasBoundingBox>(m_canvas);
    m_boxItem->hide();
    m_fixtureString = new CanvasFixtureString(this, m_canvas);
    m_fixtureString->setVisible(false);

    populateStructures();
}

FixtureDialog::~FixtureDialog()
{
    delete m_toolTip;
}

FixtureItem *FixtureDialog::currentFixture() const
{
    return m_fixtureList.entry(m_fixtureBox->currentRow());
}

int FixtureDialog::indexFromID(quint32 id) const
{
    for (int i = 0; i < m_fixtureList.size(); ++i) {
        const FixtureItem *f = m_fixtureList.at(i);
        if (f && f->id() == id)
            return i;
    }
    return -1;
}

FixtureItem *FixtureDialog::fixtureById(quint32 id) const
{
    return m_fixtureList.entry(indexFromID(id));
}

void FixtureDialog::pointOverlaysAt(FixtureItem *fixture)
{
    m_boxItem->setFixture(fixture);
    m_fixtureString->setFixture(fixture);
    // setFixture() places the overlays; whether they show is the check
    // boxes' choice.
    m_boxItem->setVisible(fixture && m_boundingBox->isChecked());
    m_fixtureString->setVisible(fixture && m_stringBox->isChecked());
}

void FixtureDialog::populateStructures()
{
    // The old entries are not touched: this also runs right after the
    // container deleted one of them.
    m_fixtureNames.clear();
    m_fixtureList.clear();
    if (m_container)
        m_container->listFixtures(m_fixtureNames, m_fixtureList);
    m_view->clearSelection();
    updateList();
    updateDisplay();
    updateBoundingBox();
}

void FixtureDialog::updateList()
{
    m_updating = true;
    // clear() reports row -1 as current; m_updating keeps it from the slot.
    m_fixtureBox->clear();
    for (int i = 0; i < m_fixtureNames.size(); ++i) {
        const FixtureItem *f = m_fixtureList.entry(i);
        if (f && f->locked())
            m_fixtureBox->addItem(new QListWidgetItem(QIcon(m_lockIcon), m_fixtureNames.at(i)));
        else
            m_fixtureBox->addItem(m_fixtureNames.at(i));
    }
    m_updating = false;

    int row = indexFromID(m_currentId);
    if (row < 0)
        row = 0;
    // The list has no current row after the refill, so this reports the
    // row to fixtureSelected() (when there is one).
    m_fixtureBox->setCurrentRow(row);
    pointOverlaysAt(m_fixtureList.entry(row));
}

void FixtureDialog::fixtureSelected(int row)
{
    if (m_updating)
        return;
    FixtureItem *old = fixtureById(m_currentId);
    FixtureItem *fresh = m_fixtureList.entry(row);
    if (old && fresh && old->id() == fresh->id())
        return;
    if (old)
        old->showCanvasItems(false);
    if (fresh) {
        m_currentId = fresh->id();
        fresh->showCanvasItems(true);
        pointOverlaysAt(fresh);
    } else {
        m_currentId = 0;
        // Nothing may keep pointing at a template that can go away.
        pointOverlaysAt(nullptr);
    }
    m_view->clearSelection();
    updateDisplay();
    updateBoundingBox();
}

void FixtureDialog::updateDisplay()
{
    bool disabled = true;
    if (!m_fixtureList.isEmpty()) {
        const FixtureItem *f = currentFixture();
        if (!f)
            return;
        {
            // Showing a count must never edit the template: a count outside
            // the box's range (0 nodes, more than 1000 from a file) would
            // otherwise come back clamped through nodeCountChanged().
            const QSignalBlocker quiet(m_nodeSpin);
            m_nodeSpin->setValue(f->nodeCount());
        }
        disabled = f->locked();
    }
    m_deleteButton->setEnabled(!disabled);
    m_renameButton->setEnabled(!disabled);
    m_nodeSpin->setEnabled(!disabled);
    m_frame->setEnabled(!disabled);
}

void FixtureDialog::updateBoundingBox()
{
    canvasContentsMoved();
    DocumentCanvas::repaintAll(m_canvas);
}

void FixtureDialog::canvasContentsMoved()
{
    m_boxItem->updateBox();
    m_fixtureString->updateString();
    // updateBox() hides the box when it has no fixture and only places it
    // otherwise; keep it as the check box says.
    m_boxItem->setVisible(m_boxItem->fixture() && m_boundingBox->isChecked());
}

void FixtureDialog::newFixture()
{
    if (!m_container)
        return;
    if (FixtureItem *f = m_container->createNewFixture())
        m_fixtureBox->setCurrentRow(indexFromID(f->id()));
}

void FixtureDialog::cloneFixture()
{
    FixtureItem *f = currentFixture();
    if (!f || !m_container)
        return;
    if (FixtureItem *clone = m_container->cloneFixture(f))
        m_fixtureBox->setCurrentRow(indexFromID(clone->id()));
}

void FixtureDialog::deleteFixture()
{
    const FixtureItem *f = currentFixture();
    if (!f || !m_container)
        return;
    // The container refuses a locked template and refills the list; the
    // current id is gone then, so row 0 becomes current.
    m_container->removeFixture(f->id());
}

void FixtureDialog::renameFixture()
{
    const FixtureItem *f = currentFixture();
    if (!f)
        return;
    const quint32 id = f->id();
    QString text = f->name();
    if (!DialogSeam::current()->getText(this, tr("Rename Fixture"),
                                        tr("Enter a new name for the fixture"), text))
        return;
    if (text.isEmpty())
        return;
    // Found again by id: the dialog ran an event loop of its own.
    if (FixtureItem *renamed = m_container ? m_container->getFixtureItem(id) : nullptr)
        renamed->setName(text); // as typed, blanks kept; a locked one ignores it
}

void FixtureDialog::nodeCountChanged(int n)
{
    FixtureItem *f = currentFixture();
    if (!f || f->nodeCount() == n)
        return;
    f->setNodeCount(n);
    DocumentCanvas::repaintAll(m_canvas);
}

void FixtureDialog::showGrid(bool on)
{
    if (on)
        EditorGridLines::show(m_canvas, m_gridSpacing);
    else
        EditorGridLines::remove(m_canvas);
    DocumentCanvas::repaintAll(m_canvas);
}

void FixtureDialog::showBoundingRect(bool on)
{
    m_boxItem->setVisible(on && m_boxItem->fixture());
    m_boxItem->updateBox();
    DocumentCanvas::repaintAll(m_canvas);
}

void FixtureDialog::showNodeOrder(bool on)
{
    m_fixtureString->setVisible(on);
    m_fixtureString->updateString();
    DocumentCanvas::repaintAll(m_canvas);
}

void FixtureDialog::handleSnapToGrid(bool on)
{
    m_view->setSnapToGrid(on);
}

void FixtureDialog::handleSupplyDrop(unsigned long serial)
{
    m_supplyAddress = QHostAddress();
    bool found = false;
    SupplyContainer *supplies = m_container ? m_container->supplyContainer() : nullptr;
    if (PowerSupply *s = supplies ? supplies->supply(serial) : nullptr) {
        m_supplyAddress = s->IP();
        s->discoverLights();
        m_associatedLabel->setText(s->IDString());
        found = true;
    }
    // An unknown supply leaves the last text, greyed.
    m_associatedLabel->setEnabled(found);
    m_baseSpin->setEnabled(found);
    m_portSpin->setEnabled(found);
}

void FixtureDialog::handleSelectionChanged()
{
    if (!isPreviewTarget(m_supplyAddress))
        return;
    const FixtureItem *f = currentFixture();
    SupplyContainer *supplies = m_container ? m_container->supplyContainer() : nullptr;
    if (!f || !supplies)
        return;
    PowerSupply *s = supplies->findSupplyByIP(m_supplyAddress);
    if (!s)
        return;

    const int base = m_baseSpin->value() - 1;       // 0 to 170
    const int portIndex = m_portSpin->value() - 1;  // 0 to 99
    // The box counts the supply's ports in ascending order; it is no port
    // number.
    const QList<int> ports = s->ports();
    if (portIndex < 0 || portIndex >= ports.size())
        return;
    const int target = ports.at(portIndex);

    const QColor c = m_container->selectionColor();
    unsigned char frame[PowerSupply::FrameLength] = {};
    // Nodes that would fall past the last triplet are left out.
    for (int k = 0; base + k < Triplets; ++k) {
        if (!f->nodeSelected(k))
            continue;
        unsigned char *t = frame + 3 * (base + k);
        t[0] = static_cast<unsigned char>(c.red());
        t[1] = static_cast<unsigned char>(c.green());
        t[2] = static_cast<unsigned char>(c.blue());
    }
    s->sendFrame(target, frame, PowerSupply::FrameLength);

    // Black on every other port.
    const unsigned char black[PowerSupply::FrameLength] = {};
    for (int n : ports) {
        if (n != target)
            s->sendFrame(n, black, PowerSupply::FrameLength);
    }
}

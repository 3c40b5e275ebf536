/*
 * Edits fixture templates: a list picks the current one, a table shows its outputs as rows and
 * their slots as columns, and a canvas view shows its items. The current template is remembered by
 * id in m_currentId, so it can be found again after the lists are refilled. populateStructures()
 * does that refill, and templateSelected() swaps the visible canvas items when another template
 * becomes current. Edits of outputs and slots change the template first, then rebuild the table
 * from it and select a row again. A supply dropped on the view is remembered by address, and later
 * changes of the canvas selection send it frames that light the selected slots.
 */
#include "TemplateDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "CanvasViewToolTip.h"
#include "DialogSeam.h"
#include "EditorGridLines.h"
#include "FixtureChoiceTable.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "PowerSupply.h"
#include "SupplyContainer.h"
#include "TemplateCanvasItem.h"
#include "LockIcon.h"
#include "PreviewTarget.h"
#include "TemplateCanvasView.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"

namespace {

// A node takes three bytes. handleSelectionChanged() stops at this count, so its last write, at
// index 3 * 170 + 2 = 512, stays inside the frame.
constexpr int FrameNodes = PowerSupply::FrameLength / 3; // 171

} // namespace

// The template container is used without a check and must not be null; the fixture container may
// be, and then the table offers only "None".
TemplateDialog::TemplateDialog(TemplateContainer *templates, FixtureContainer *fixtures,
                               QWidget *parent, const QString &name, bool modal,
                               Qt::WindowFlags fl)
    : TemplateDialogBase(parent, name, modal, fl),
      m_container(templates),
      m_fixtureContainer(fixtures),
      m_lockIcon(lockIcon())
{
    m_templateList.setSort(SortByName);
    m_fixtureList.setSort(SortByName);

    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setObjectName(QStringLiteral("frameLayout"));
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new TemplateCanvasView(m_container->templateCanvas(), m_frame,
                                    QStringLiteral("template canvas view"));
    frameLayout->addWidget(m_view);

    connect(m_container, &TemplateContainer::updatedList, this,
            &TemplateDialog::populateStructures);
    connect(m_container, &TemplateContainer::snapToGrid, this, &TemplateDialog::handleSnapToGrid);
    connect(this, &TemplateDialog::dirty, m_container, &TemplateContainer::dirty);
    if (m_fixtureContainer)
        connect(m_fixtureContainer, &FixtureContainer::updatedList, this,
                &TemplateDialog::updateFixtureList);
    connect(m_view, &TemplateCanvasView::supplyDrop, this, &TemplateDialog::handleSupplyDrop);
    connect(m_view, &CanvasView::selectionChanged, this, &TemplateDialog::handleSelectionChanged);
    connect(m_view, &CanvasView::dirty, m_container, &TemplateContainer::dirty);

    m_toolTip = new CanvasViewToolTip(m_view, this);
    // The fixtures come first, because populateStructures() fills the table with choices taken
    // from the fixture list.
    updateFixtureList();
    populateStructures();
    selectTableRow(0);
}

TemplateDialog::~TemplateDialog()
{
    // Deleted here, the tool tip goes while the view it was built on still exists; the child
    // widgets are deleted later, by the base classes' destructors.
    delete m_toolTip;
}

// ---------------------------------------------------------------------------
// Lists

void TemplateDialog::updateFixtureList()
{
    m_fixtureNames.clear();
    m_fixtureList.clear();
    if (m_fixtureContainer)
        m_fixtureContainer->listFixtures(m_fixtureNames, m_fixtureList);
    // Both lists get the extra entry, so that they stay aligned and choice 0 means an empty slot.
    // With fixtures A and B the choices are None, A, B, and choice 2 is B.
    m_fixtureNames.prepend(tr("None"));
    m_fixtureList.prepend(nullptr);
    repaintCanvas();
    updateTable();
}

void TemplateDialog::populateStructures()
{
    m_templateNames.clear();
    m_templateList.clear();
    m_container->listTemplates(m_templateNames, m_templateList);
    m_view->clearSelection();
    updateList();
    // templateSelected() returns early when the same template becomes current again, so the
    // display and the table are renewed here in any case: its lock or its slots may have changed.
    updateDisplay();
    updateTable();
}

void TemplateDialog::updateList()
{
    {
        // clear() would report row -1 to templateSelected(), which would
        // drop the current template before it could be found again by id.
        const QSignalBlocker blocker(m_templateBox);
        m_templateBox->clear();
        for (qsizetype i = 0; i < m_templateNames.size(); ++i) {
            auto *item = new QListWidgetItem(m_templateNames.at(i));
            const TemplateItem *t = m_templateList.entry(i);
            if (t && t->locked())
                item->setIcon(QIcon(m_lockIcon));
            m_templateBox->addItem(item);
        }
    }
    // Looked up by id because a refill can move the template: if it went from row 2 to row 4, row
    // 4 becomes current. One that is gone gives way to the first row.
    int row = indexFromID(m_currentId);
    if (row < 0)
        row = 0;
    m_templateBox->setCurrentRow(row); // runs templateSelected(row)
}

TemplateItem *TemplateDialog::currentTemplate() const
{
    // The row of the box serves as the index into m_templateList, so the box must be refilled
    // whenever that list is.
    return m_templateList.entry(m_templateBox->currentRow());
}

int TemplateDialog::indexFromID(unsigned long id) const
{
    for (qsizetype i = 0; i < m_templateList.size(); ++i) {
        const TemplateItem *t = m_templateList.at(i);
        if (t && t->id() == id)
            return int(i);
    }
    return -1;
}

void TemplateDialog::templateSelected(int row)
{
    // The template shown before is looked up in the present list instead of being kept as a
    // pointer, so one removed since then is not touched.
    TemplateItem *oldTemplate = m_templateList.entry(indexFromID(m_currentId));
    TemplateItem *newTemplate = m_templateList.entry(row);
    // A refill that makes the same template current again ends here, without hiding and showing
    // its items.
    if (oldTemplate && newTemplate && oldTemplate->id() == newTemplate->id())
        return;
    // Cleared before the old items are hidden, so that none of them stays selected out of sight.
    m_view->clearSelection();
    if (oldTemplate)
        oldTemplate->showCanvasItems(false);
    if (newTemplate) {
        m_currentId = newTemplate->id();
        newTemplate->showCanvasItems(true);
    } else {
        m_currentId = 0;
    }
    repaintCanvas();
    updateDisplay();
    updateTable();
    // Gives changeSlots() an output to work on from the start.
    selectTableRow(0);
}

void TemplateDialog::updateDisplay()
{
    if (m_templateList.isEmpty()) {
        m_deleteButton->setEnabled(false);
        m_renameButton->setEnabled(false);
        m_cloneButton->setEnabled(false);
        m_frame->setEnabled(false);
        m_nodeCountLabel->setText(QStringLiteral("0"));
        return;
    }
    const TemplateItem *t = currentTemplate();
    if (!t)
        return;
    m_nodeCountLabel->setText(QString::number(t->outputList().size()));
    // A locked template can be neither deleted nor renamed, and its canvas is disabled. Cloning
    // stays possible, as it does not edit the template.
    const bool editable = !t->locked();
    m_deleteButton->setEnabled(editable);
    m_renameButton->setEnabled(editable);
    m_frame->setEnabled(editable);
    m_cloneButton->setEnabled(true);
}

// ---------------------------------------------------------------------------
// The table

void TemplateDialog::clearTable()
{
    m_table->setRowCount(0);
}

void TemplateDialog::updateTable()
{
    // Choice i of a cell is entry i of the fixture list; the first position
    // of an id counts.
    QHash<quint32, int> choiceOf;
    choiceOf.reserve(m_fixtureList.size());
    // Walked backwards so that the lowest position is written last and wins: an id at entries 2
    // and 5 ends up as 2. The null entry at the front takes key 0.
    for (qsizetype i = m_fixtureList.size() - 1; i >= 0; --i) {
        const FixtureItem *f = m_fixtureList.at(i);
        choiceOf[f ? f->id() : 0] = int(i);
    }

    // Emptying the table also drops its row selection, so a caller that needs a selected row must
    // select it again afterwards.
    clearTable();
    const TemplateItem *t = currentTemplate();
    if (!t)
        return;

    const QList<unsigned int> outputs = t->outputList();
    // The widest output sets the width, with at least one column even when no output has a slot.
    // Outputs of 3 and 1 slots give 3 columns, and only the first cell of the second row is
    // filled.
    int columns = 1;
    for (unsigned int n : outputs)
        columns = std::max(columns, t->fixtureCount(n));
    m_table->setChoices(m_fixtureNames);
    m_table->setRowCount(int(outputs.size()));
    m_table->setColumnCount(columns);
    for (int r = 0; r < outputs.size(); ++r) {
        const unsigned int n = outputs.at(r);
        const int k = t->fixtureCount(n);
        for (int j = 0; j < k; ++j) {
            const FixtureItem *f = t->fixture(n, j);
            // A fixture missing from the list shows as choice 0, like an empty slot.
            m_table->setChoiceItem(r, j, f ? choiceOf.value(f->id(), 0) : 0);
        }
    }
    // The same limit as in deleteOutput(): the last remaining output cannot be removed.
    m_removeOutputButton->setEnabled(m_table->rowCount() >= 2);
}

int TemplateDialog::selectedTableRow() const
{
    const QModelIndexList selected = m_table->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TemplateDialog::selectTableRow(int row)
{
    if (row >= 0 && row < m_table->rowCount())
        m_table->selectRow(row);
}

void TemplateDialog::tableChanged(int row, int col)
{
    TemplateItem *t = currentTemplate();
    if (!t || row < 0 || col < 0)
        return;
    bool ok = false;
    // A row is a position, not an output number: with outputs 1, 2 and 5, row 2 is output 5.
    const unsigned int n = t->nthOutput(unsigned(row), ok);
    if (!ok)
        return;
    // Choice 0 is the null entry and empties the slot.
    FixtureItem *fixture = m_fixtureList.entry(m_table->currentChoice(row, col));

    // Taken out of the view's selection before setFixture() gets the new item for this slot. The
    // cast also yields null for a slot without an item, which then needs no unselecting.
    if (auto *old = dynamic_cast<TemplateCanvasItem *>(t->templateCanvasItem(n, col)))
        m_view->unselectItem(old);

    auto *item = new TemplateCanvasItem(m_container->templateCanvas());
    if (!t->setFixture(n, col, fixture, item)) {
        // A locked template keeps its slot: the item belongs to nothing, and
        // the cell must show the slot's real fixture again.
        delete item;
        updateTable();
        selectTableRow(row);
        return;
    }
    item->show();
    repaintCanvas();
}

void TemplateDialog::handleTableSelectionChanged()
{
}

// ---------------------------------------------------------------------------
// Outputs and slots

void TemplateDialog::addOutput()
{
    TemplateItem *t = currentTemplate();
    if (!t)
        return;
    const QList<unsigned int> outputs = t->outputList();
    // One past the last listed output: 1, 2 and 5 are followed by 6, and gaps are not filled.
    const unsigned int n = outputs.isEmpty() ? 1 : outputs.last() + 1;
    t->insertOutput(n, 0);
    updateDisplay();
    updateTable();
    // The list was read before the insertion, so its size is the index of the new row: with two
    // outputs before, row 2.
    selectTableRow(int(outputs.size()));
    repaintCanvas();
    // Works on the selected row, so the new output must be selected by now; it then gets an empty
    // slot.
    addFixture();
    emit dirty();
}

void TemplateDialog::deleteOutput()
{
    TemplateItem *t = currentTemplate();
    if (!t)
        return;
    const QList<unsigned int> outputs = t->outputList();
    if (outputs.size() < 2)
        return;
    t->removeOutput(outputs.last());
    updateDisplay();
    updateTable();
    // The list still has the removed output: of three, two remain in rows 0 and 1, and 3 - 2 = 1
    // is the last.
    selectTableRow(int(outputs.size()) - 2);
    repaintCanvas();
    emit dirty();
}

void TemplateDialog::changeSlots(bool addSlot)
{
    TemplateItem *t = currentTemplate();
    if (!t)
        return;
    const int row = selectedTableRow();
    if (row >= 0) {
        bool ok = false;
        const unsigned int n = t->nthOutput(unsigned(row), ok);
        if (!ok)
            return;
        // Slots are added and removed at the end of the selected output, so the positions of the
        // others do not change. An output without slots has nothing to remove.
        const int k = t->fixtureCount(n);
        if (addSlot)
            t->insertFixture(n, k, nullptr, nullptr);
        else if (k > 0)
            t->removeFixture(n, k - 1);
        updateDisplay();
        updateTable();
        repaintCanvas();
    }
    emit dirty();
    // The rebuilt table has lost its selection; restoring it lets repeated presses work on the
    // same output. When no row was selected, the first one becomes the target of the next press.
    selectTableRow(row >= 0 ? row : 0);
}

void TemplateDialog::addFixture()
{
    changeSlots(true);
}

void TemplateDialog::deleteFixture()
{
    changeSlots(false);
}

// ---------------------------------------------------------------------------
// Templates

void TemplateDialog::newTemplate()
{
    // The container's updatedList() has refilled the list by the time it
    // returns.
    if (TemplateItem *t = m_container->createNewTemplate()) {
        // Found by id because the list is sorted by name, so the new template can stand at any
        // row.
        const int row = indexFromID(t->id());
        if (row >= 0)
            m_templateBox->setCurrentRow(row);
    }
    addOutput();
    emit dirty();
}

void TemplateDialog::cloneTemplate()
{
    TemplateItem *t = currentTemplate();
    if (!t)
        return;
    if (TemplateItem *copy = m_container->cloneTemplate(t)) {
        const int row = indexFromID(copy->id());
        if (row >= 0)
            m_templateBox->setCurrentRow(row);
    }
    emit dirty();
}

void TemplateDialog::deleteTemplate()
{
    TemplateItem *t = currentTemplate();
    if (!t)
        return;
    // t is not used after this call. At the refill updateList() no longer finds its id and makes
    // the first row current.
    m_container->removeTemplate(t->id());
    emit dirty();
}

void TemplateDialog::renameTemplate()
{
    // The input dialog runs a nested event loop.
    QPointer<TemplateItem> t = currentTemplate();
    if (!t)
        return;
    QString text = t->name();
    if (!DialogSeam::current()->getText(this, tr("Rename Template"),
                                        tr("Enter a new name for the template"), text))
        return;
    // Tested again because the template may have been deleted while the input dialog was open,
    // which makes the guarded pointer null. An empty name leaves the old one in place.
    if (text.isEmpty() || !t)
        return;
    t->setName(text);
    emit dirty();
}

// ---------------------------------------------------------------------------
// Canvas

void TemplateDialog::repaintCanvas()
{
    m_container->updateCanvas();
}

void TemplateDialog::showGrid(bool on)
{
    if (on)
        EditorGridLines::show(m_container->templateCanvas(), m_gridSpacing);
    else
        EditorGridLines::remove(m_container->templateCanvas());
    repaintCanvas();
}

void TemplateDialog::handleSnapToGrid(bool on)
{
    m_view->setSnapToGrid(on);
}

void TemplateDialog::handleSupplyDrop(unsigned long serial)
{
    // Reset first, so that a drop of an unknown supply does not leave the one dropped before as
    // the preview's target. The label then keeps its text but is disabled.
    m_supplyAddress = QHostAddress();
    bool found = false;
    if (SupplyContainer *supplies = m_container->supplyContainer()) {
        if (PowerSupply *supply = supplies->supply(serial)) {
            m_supplyAddress = supply->IP();
            supply->discoverLights();
            m_associatedLabel->setText(supply->IDString());
            found = true;
        }
    }
    m_associatedLabel->setEnabled(found);
}

void TemplateDialog::handleSelectionChanged()
{
    if (!isPreviewTarget(m_supplyAddress))
        return;
    const TemplateItem *t = currentTemplate();
    SupplyContainer *supplies = m_container->supplyContainer();
    if (!t || !supplies)
        return;
    // Looked up anew at each change of selection, so a supply that has left the registry since the
    // drop is simply not found.
    PowerSupply *supply = supplies->findSupplyByIP(m_supplyAddress);
    if (!supply)
        return;

    const QColor colour = m_container->selectionColor();
    const unsigned char red = static_cast<unsigned char>(colour.red());
    const unsigned char green = static_cast<unsigned char>(colour.green());
    const unsigned char blue = static_cast<unsigned char>(colour.blue());

    // Output n goes to the supply's port number n, lit by whole slots; a
    // frame holds 171 nodes, later nodes of an output are left out.
    for (unsigned int n : t->outputList()) {
        unsigned char frame[PowerSupply::FrameLength] = {};
        int k = 0;
        // A slot without a fixture or an item takes no nodes, and the next slot moves up. With 50
        // unlit nodes, an empty slot and 20 lit nodes, bytes 0 to 149 stay black and 150 to 209
        // carry the colour.
        for (int j = 0; j < t->fixtureCount(n) && k < FrameNodes; ++j) {
            const FixtureItem *f = t->fixture(n, j);
            const SlotItem *item = t->templateCanvasItem(n, j);
            if (!f || !item)
                continue;
            const bool lit = item->slotSelected();
            const int c = f->nodeCount();
            // The limit can cut a fixture short: of two fixtures with 100 nodes each, the second
            // contributes 71.
            for (int m = 0; m < c && k < FrameNodes; ++m, ++k) {
                frame[3 * k] = lit ? red : 0;
                frame[3 * k + 1] = lit ? green : 0;
                frame[3 * k + 2] = lit ? blue : 0;
            }
        }
        // Only the filled part is sent, 210 bytes for 70 nodes. Outputs without a selected slot
        // are sent too, in black, so that a slot no longer selected goes dark.
        supply->sendFrame(int(n), frame, 3 * k);
    }
}

/*
 * Edits the container's regions in place; there is no pending copy, so a change takes effect at
 * once and dirty() reports it. updateList() fills m_list and the list box together, and regionAt()
 * relies on the two matching by row. Selecting a row runs regionSelected(), which fills the name
 * edit and colour frame, while nameChanged() writes back the other way; m_updating keeps the two
 * from triggering each other.
 */
#include "RegionDialog.h"

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "DialogSeam.h"
#include "RegionContainer.h"
#include "RegionItem.h"

RegionDialog::RegionDialog(RegionContainer *regions, QWidget *parent, const QString &name, bool modal, Qt::WindowFlags fl)
    : RegionDialogBase(parent, name, modal, fl), m_regions(regions)
{
    updateList();
    m_listBox->setCurrentRow(0);
}

void RegionDialog::updateList()
{
    QStringList names;
    if (m_regions)
        m_regions->listRegions(names, m_list);
    else
        m_list.clear();

    // Read before clear(), which loses the current row.
    const int row = m_listBox->currentRow();
    {
        // clear() would report row -1; the row is made current again below,
        // which shows its region once.
        const QSignalBlocker blocker(m_listBox);
        m_listBox->clear();
        m_listBox->addItems(names);
    }
    m_listBox->setCurrentRow(row);
}

void RegionDialog::newRegion()
{
    if (!m_regions)
        return;
    m_regions->createNewRegion();
    updateList();
    // The list is in dictionary order: the last row is not always the new
    // region.
    m_listBox->setCurrentRow(m_listBox->count() - 1);
    emit dirty();
}

void RegionDialog::deleteRegion()
{
    // The container refuses the base region (and a null one).
    const bool removed = m_regions && m_regions->removeRegion(currentRegion());
    // Refilled before anything looks up a row again, since m_list holds plain pointers and would
    // still list the removed region.
    updateList();
    // Deleting the last row leaves updateList() with a row past the end: with row 2 of 3 removed,
    // only rows 0 and 1 remain and none becomes current.
    m_listBox->setCurrentRow(0);
    if (removed)
        emit dirty();
}

void RegionDialog::setColor()
{
    RegionItem *region = currentRegion();
    if (!region)
        return;
    const QColor color = DialogSeam::current()->getColor(this, region->color());
    if (!color.isValid())
        return;
    region->setColor(color);
    showColor(color);
    emit dirty();
}

void RegionDialog::nameChanged(const QString &text)
{
    // Filling the edit for a newly highlighted row is no rename.
    if (m_updating)
        return;
    // A region found here also means that the list box has an item at the current row, because
    // regionAt() checks both sizes; the item() call below depends on that.
    RegionItem *region = currentRegion();
    if (!region)
        return;
    m_updating = true;
    m_listBox->item(m_listBox->currentRow())->setText(text);
    region->setName(text);
    m_updating = false;
    emit dirty();
}

void RegionDialog::regionSelected(int row)
{
    if (m_updating)
        return;
    RegionItem *region = regionAt(row);
    if (!region)
        return;
    m_updating = true;
    m_nameEdit->setText(region->name());
    showColor(region->color());
    m_deleteButton->setEnabled(!region->locked());
    m_updating = false;
}

RegionItem *RegionDialog::currentRegion() const
{
    return regionAt(m_listBox->currentRow());
}

RegionItem *RegionDialog::regionAt(int row) const
{
    // The row is -1 when nothing is current. Both sizes are checked because updateList() replaces
    // m_list before it refills the box, so they can differ for a moment.
    if (row < 0 || row >= m_list.size() || row >= m_listBox->count())
        return nullptr;
    return m_list.at(row);
}

void RegionDialog::showColor(const QColor &color)
{
    QPalette palette = m_colorFrame->palette();
    palette.setColor(QPalette::Window, color);
    m_colorFrame->setPalette(palette);
}

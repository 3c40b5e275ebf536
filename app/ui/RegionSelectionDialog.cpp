/*
 * Offers the regions in a combo and maps the chosen row back to its region. Names and pointers
 * come from one listRegions() call, so the combo must not be sorted or refilled separately.
 */
#include "RegionSelectionDialog.h"

#include <QComboBox>

#include "RegionContainer.h"

RegionSelectionDialog::RegionSelectionDialog(RegionContainer *regions, QWidget *parent,
                                             const QString &name, bool modal, Qt::WindowFlags fl)
    : RegionSelectionDialogBase(parent, name, modal, fl), m_regions(regions)
{
    if (m_regions)
        m_regions->listRegions(m_names, m_list);
    m_regionCombo->addItems(m_names);
}

RegionItem *RegionSelectionDialog::getSelectedRegion() const
{
    const int row = m_regionCombo->currentIndex();
    return (row >= 0 && row < m_list.size()) ? m_list.at(row) : nullptr;
}

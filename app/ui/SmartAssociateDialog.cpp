/*
 * Collects the choices for a smart association and passes them to the supply container in one
 * call. The constructor fills the combos once, with lists whose entries match the combo rows;
 * options() later turns rows and button ids back into values, and doAssociate() hands those on.
 * The button slots only enable or disable the widgets that belong to a choice. Supplies can
 * disappear while the dialog is open, so addresses are looked up through guarded pointers.
 */
#include "SmartAssociateDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "CanvasContainer.h"
#include "ContainerManager.h"
#include "PowerSupply.h"
#include "RegionContainer.h"
#include "RegionItem.h"
#include "SupplyContainer.h"

SmartAssociateDialog::SmartAssociateDialog(ContainerManager *manager, QWidget *parent, const QString &name, bool modal, Qt::WindowFlags fl)
    : SmartAssociateDialogBase(parent, name, modal, fl), m_manager(manager)
{
    // Without a manager or region container the combo stays empty, and options() then reports
    // NoRegion.
    if (RegionContainer *regions = m_manager ? m_manager->regionContainer() : nullptr)
        regions->listRegions(m_regionNames, m_regions);
    m_regionCombo->addItems(m_regionNames);

    CanvasContainer *canvas = m_manager ? m_manager->canvasContainer() : nullptr;
    // The selection is looked at only here; a later change on the canvas does not update the radio
    // button.
    m_selectedTemplatesRadio->setEnabled(canvas && !canvas->selectedItems().isEmpty());

    m_supplies.setSort(SortByIP);
    if (SupplyContainer *registry = m_manager ? m_manager->supplyContainer() : nullptr)
        registry->listSupplies(m_supplyNames, m_supplies, FilterInWorld);
    QStringList entries;
    // One pass fills the entries, the guarded pointers and the shown addresses, which keeps all
    // three in the same row order.
    for (PowerSupply *s : m_supplies) {
        entries.append(tr("%1 (%2)").arg(s->IDString(), s->IP().toString()));
        m_liveSupplies.append(s);
        m_shownAddresses.append(s->IP());
    }
    m_startCombo->addItems(entries);
    m_endCombo->addItems(entries);
    if (m_supplies.isEmpty())
        m_rangeSuppliesRadio->setEnabled(false);
}

void SmartAssociateDialog::templateButtonClicked(int id)
{
    // Skip says nothing about which templates are meant, so the region combo keeps its state.
    if (id == SkipId)
        return;
    m_regionCombo->setEnabled(id == RegionTemplatesId);
}

void SmartAssociateDialog::supplyButtonClicked(int id)
{
    const bool range = id == RangeSuppliesId;
    m_startCombo->setEnabled(range);
    m_endCombo->setEnabled(range);
    m_startLabel->setEnabled(range);
    m_endLabel->setEnabled(range);
}

SmartAssociateOptions SmartAssociateDialog::options() const
{
    SmartAssociateOptions o;
    // Rows and button ids are cast straight to the enums: the order of the combo entries and the
    // ids in the button groups must follow the enum values.
    o.direction = AssociateDirection(m_directionCombo->currentIndex());
    o.rowOrder = RowOrder(m_rowCombo->currentIndex());
    o.colOrder = ColOrder(m_columnCombo->currentIndex());
    o.skip = m_skipCheck->isChecked();
    o.templateSelection = TemplateSelection(m_templateButtons->checkedId());
    o.supplySelection = SupplySelection(m_supplyButtons->checkedId());
    const int regionRow = m_regionCombo->currentIndex();
    o.regionId = (regionRow >= 0 && regionRow < m_regions.size())
                     ? m_regions.at(regionRow)->id()
                     : RegionItem::NoRegion;
    o.start = supplyAddress(m_startCombo->currentIndex());
    o.end = supplyAddress(m_endCombo->currentIndex());
    return o;
}

void SmartAssociateDialog::doAssociate()
{
    SupplyContainer *registry = m_manager ? m_manager->supplyContainer() : nullptr;
    if (!registry)
        return;
    const SmartAssociateOptions o = options();
    registry->smartAssociate(o.direction, o.rowOrder, o.colOrder, o.skip, o.templateSelection,
                             o.supplySelection, o.regionId, o.start, o.end);
}

QHostAddress SmartAssociateDialog::supplyAddress(int row) const
{
    // value() yields a null pointer or a null address for a row out of range, so row -1 of an
    // empty combo needs no check. A live supply gives its present address, even if that changed
    // after the row was made.
    const PowerSupply *s = m_liveSupplies.value(row);
    return s ? s->IP() : m_shownAddresses.value(row);
}

#ifndef ZELM_SMARTASSOCIATEDIALOG_H
#define ZELM_SMARTASSOCIATEDIALOG_H

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QStringList>

#include "AssociateOptions.h"
#include "SmartAssociateDialogBase.h"
#include "SortedSupplyList.h"

class ContainerManager;
class RegionItem;

// The arguments of SupplyContainer::smartAssociate, as the dialog's
// widgets give them.
struct SmartAssociateOptions
{
    AssociateDirection direction = RowsThenColumns;
    RowOrder rowOrder = LeftToRight;
    ColOrder colOrder = TopToBottom;
    bool skip = true;
    TemplateSelection templateSelection = AllTemplates;
    SupplySelection supplySelection = AllSupplies;
    unsigned long regionId = 0;
    QHostAddress start;
    QHostAddress end;
};

// The smart associate options.
class SmartAssociateDialog : public SmartAssociateDialogBase
{
    Q_OBJECT
public:
    explicit SmartAssociateDialog(ContainerManager *manager, QWidget *parent = nullptr, const QString &name = QString(),
            bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    // The options the widgets show now.
    SmartAssociateOptions options() const;
    // Runs the smart association with the options chosen.
    void doAssociate();

protected Q_SLOTS:
    void templateButtonClicked(int id) override;
    void supplyButtonClicked(int id) override;

private:
    // The address of the supply at a supply combo's row; null when there
    // is none (no supply in the world).
    QHostAddress supplyAddress(int row) const;

    ContainerManager *m_manager;
    QStringList m_regionNames;
    QList<RegionItem *> m_regions; // entry i is row i of m_regionCombo; not owned
    QStringList m_supplyNames;
    SortedSupplyList m_supplies; // by address; entry i is row i of both supply combos
    // The same supplies, null once gone (the registry may delete one while
    // the dialog's event loop runs, on a discovery reply), and the
    // addresses the rows show, which stand for a supply that is gone.
    QList<QPointer<PowerSupply>> m_liveSupplies;
    QList<QHostAddress> m_shownAddresses;
};

#endif

#include "SmartAssociateDialog.h"

SmartAssociateDialog::SmartAssociateDialog(ContainerManager *manager, QWidget *parent, const QString &name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(name);
    setModal(modal);
}

void SmartAssociateDialog::doAssociate()
{
}

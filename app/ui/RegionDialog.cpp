#include "RegionDialog.h"

RegionDialog::RegionDialog(RegionContainer *regions, QWidget *parent, const QString &name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(name);
    setModal(modal);
}

void RegionDialog::updateList()
{
}

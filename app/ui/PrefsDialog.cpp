#include "PrefsDialog.h"

PrefsDialog::PrefsDialog(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(name);
    setModal(modal);
}

#include "TemplateDialog.h"

TemplateDialog::TemplateDialog(TemplateContainer *templates, FixtureContainer *fixtures, QWidget *parent, const QString &name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(name);
    setModal(modal);
}

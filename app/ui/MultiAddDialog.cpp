/*
 * Shows the template names and answers from the widgets' current state; no choice is copied into a
 * member, so each getter must be read while the dialog still exists.
 */
#include "MultiAddDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

MultiAddDialog::MultiAddDialog(const QStringList &names, QWidget *parent, const QString &name,
                               bool modal, Qt::WindowFlags fl)
    : MultiAddDialogBase(parent, name, modal, fl)
{
    m_templateCombo->addItems(names);
}

int MultiAddDialog::templateIndex() const
{
    // Is -1 while the combo has no current row, so check it before indexing the names.
    return m_templateCombo->currentIndex();
}

int MultiAddDialog::numberAcross() const
{
    return m_acrossSpin->value();
}

int MultiAddDialog::numberDown() const
{
    return m_downSpin->value();
}

bool MultiAddDialog::sizeToFit() const
{
    return m_fitCheck->isChecked();
}

bool MultiAddDialog::preserveAspectRatio() const
{
    return m_preserveCheck->isChecked();
}

void MultiAddDialog::fitStateChanged(int state)
{
    // A partially checked state matches neither branch and leaves the box as it was.
    if (state == Qt::Checked)
        m_preserveCheck->setEnabled(true);
    else if (state == Qt::Unchecked)
        m_preserveCheck->setEnabled(false);
}

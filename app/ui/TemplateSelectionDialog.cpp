/*
 * Fills a combo box with the library's template names and turns the chosen row back into a
 * template.
 */
#include "TemplateSelectionDialog.h"

#include <QComboBox>

#include "TemplateContainer.h"

TemplateSelectionDialog::TemplateSelectionDialog(TemplateContainer *library, QWidget *parent,
                                                 const QString &name, bool modal,
                                                 Qt::WindowFlags fl)
    : TemplateSelectionDialogBase(parent, name, modal, fl), m_library(library)
{
    // The sort is set before the listing, so that row n of the combo is entry n of m_list.
    m_list.setSort(SortByName);
    if (m_library)
        m_library->listTemplates(m_names, m_list);
    m_templateCombo->addItems(m_names);
}

TemplateSelectionDialog::~TemplateSelectionDialog()
{
    m_list.clear();
}

TemplateItem *TemplateSelectionDialog::getSelectedTemplate() const
{
    return m_list.entry(m_templateCombo->currentIndex());
}

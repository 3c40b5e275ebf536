#ifndef ZELM_TEMPLATESELECTIONDIALOG_H
#define ZELM_TEMPLATESELECTIONDIALOG_H

#include <QStringList>

#include "SortedLists.h"
#include "TemplateSelectionDialogBase.h"

class TemplateContainer;
class TemplateItem;

// One supply template out of the library, listed by name.
class TemplateSelectionDialog : public TemplateSelectionDialogBase
{
    Q_OBJECT
public:
    explicit TemplateSelectionDialog(TemplateContainer *library, QWidget *parent = nullptr,
                                     const QString &name = QString(), bool modal = false,
                                     Qt::WindowFlags fl = Qt::WindowFlags());
    ~TemplateSelectionDialog() override;

    // The template of the combo's current row, or null when there is none.
    TemplateItem *getSelectedTemplate() const;

private:
    TemplateContainer *m_library;
    QStringList m_names;
    SortedTemplateList m_list; // does not own the templates
};

#endif

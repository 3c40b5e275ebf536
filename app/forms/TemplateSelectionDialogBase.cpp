/*
 * Builds a small dialog with a captioned combo box above an OK and Cancel row, leaving the layout
 * work to the ChoiceDialogLayout helpers. The constructor has them fill the window from top to
 * bottom, then sets the texts and the size; changeEvent() repeats the texts when the language
 * changes.
 */
#include "TemplateSelectionDialogBase.h"

#include "ChoiceDialogLayout.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TemplateSelectionDialogBase::TemplateSelectionDialogBase(QWidget *parent, const QString &name, bool modal,
                                         Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    auto *layout =
        ChoiceDialogLayout::setUp(this, name, QStringLiteral("TemplateSelectionDialogBase"), modal);
    ChoiceDialogLayout::addComboRow(this, layout, textLabel1, m_templateCombo,
                                    QStringLiteral("m_templateCombo"));
    ChoiceDialogLayout::addButtonRow(this, layout, buttonOk, buttonCancel);

    // Has to follow the helper calls, since it uses the label and both buttons, and precede the
    // sizing, since the texts affect the room needed.
    languageChange();
    ChoiceDialogLayout::resizeToDesign(this, QSize(333, 85));
}

TemplateSelectionDialogBase::~TemplateSelectionDialogBase() = default;

void TemplateSelectionDialogBase::languageChange()
{
    setWindowTitle(tr("Supply Template Selection"));
    textLabel1->setText(tr("Select a supply template      "));
    ChoiceDialogLayout::setButtonTexts(buttonOk, tr("&OK"), buttonCancel, tr("&Cancel"));
}

void TemplateSelectionDialogBase::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(e);
}

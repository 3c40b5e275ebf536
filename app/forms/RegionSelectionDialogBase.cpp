/*
 * Builds a small dialog for choosing a region from a combo box, with OK and Cancel. The shared
 * ChoiceDialogLayout helpers assemble it from top to bottom, and languageChange() then supplies
 * the texts, both at construction and whenever changeEvent() sees a new language.
 */
#include "RegionSelectionDialogBase.h"

#include "ChoiceDialogLayout.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RegionSelectionDialogBase::RegionSelectionDialogBase(QWidget *parent, const QString &name, bool modal,
                                         Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    auto *layout =
        ChoiceDialogLayout::setUp(this, name, QStringLiteral("RegionSelectionDialogBase"), modal);
    // The helpers fill in the member pointers passed to them, so languageChange() may only run
    // once both rows have been added.
    ChoiceDialogLayout::addComboRow(this, layout, textLabel1, m_regionCombo,
                                    QStringLiteral("m_regionCombo"));
    ChoiceDialogLayout::addButtonRow(this, layout, buttonOk, buttonCancel);

    languageChange();
    ChoiceDialogLayout::resizeToDesign(this, QSize(312, 78));
}

RegionSelectionDialogBase::~RegionSelectionDialogBase() = default;

void RegionSelectionDialogBase::languageChange()
{
    setWindowTitle(tr("Region Selection"));
    // The trailing spaces belong to the key that translations are looked up by, so changing them
    // would break the match.
    textLabel1->setText(tr("Select a region     "));
    ChoiceDialogLayout::setButtonTexts(buttonOk, tr("&OK"), buttonCancel, tr("&Cancel"));
}

void RegionSelectionDialogBase::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(e);
}

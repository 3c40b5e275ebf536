/*
 * Builds a form that asks for a template, a number across and down, and two image options, using
 * the layout steps of ChoiceDialogLayout. The constructor adds the rows from top to bottom, then
 * the buttons, the texts and the size, and connects the fit check box last. The choices stay in
 * the widgets, where the caller can read them.
 */
#include "MultiAddDialogBase.h"

#include "ChoiceDialogLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtDebug>

MultiAddDialogBase::MultiAddDialogBase(QWidget *parent, const QString &name, bool modal,
                                       Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    auto *layout =
        ChoiceDialogLayout::setUp(this, name, QStringLiteral("MultiAddDialogBase"), modal);

    auto *templateRow = ChoiceDialogLayout::newRow<QHBoxLayout>(QStringLiteral("layout1"));
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    templateRow->addWidget(textLabel1);
    m_templateCombo = new QComboBox(this);
    m_templateCombo->setObjectName(QStringLiteral("m_templateCombo"));
    m_templateCombo->setMinimumWidth(200);
    templateRow->addWidget(m_templateCombo);
    templateRow->addStretch();
    layout->addLayout(templateRow);

    auto *countRow = ChoiceDialogLayout::newRow<QHBoxLayout>(QStringLiteral("layout2"));
    // One grid for both counts lines up the labels and the spin boxes in columns. Nesting it in a
    // row that ends in a stretch keeps it at the left.
    auto *grid = ChoiceDialogLayout::newRow<QGridLayout>(QStringLiteral("layout3"));
    textLabel2 = new QLabel(this);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    grid->addWidget(textLabel2, 0, 0);
    m_acrossSpin = new QSpinBox(this);
    m_acrossSpin->setObjectName(QStringLiteral("m_acrossSpin"));
    // With tracking on, typing 25 would emit valueChanged for 2 and then for 25; now the value is
    // reported on Enter, focus-out or a step.
    m_acrossSpin->setKeyboardTracking(false);
    m_acrossSpin->setRange(1, 10000);
    m_acrossSpin->setValue(2);
    grid->addWidget(m_acrossSpin, 0, 1);
    textLabel3 = new QLabel(this);
    textLabel3->setObjectName(QStringLiteral("textLabel3"));
    grid->addWidget(textLabel3, 1, 0);
    m_downSpin = new QSpinBox(this);
    m_downSpin->setObjectName(QStringLiteral("m_downSpin"));
    m_downSpin->setKeyboardTracking(false);
    m_downSpin->setRange(1, 10000);
    m_downSpin->setValue(2);
    grid->addWidget(m_downSpin, 1, 1);
    countRow->addLayout(grid);
    countRow->addStretch();
    layout->addLayout(countRow);

    auto *checkRow = ChoiceDialogLayout::newRow<QHBoxLayout>(QStringLiteral("layout4"));
    m_fitCheck = new QCheckBox(this);
    m_fitCheck->setObjectName(QStringLiteral("m_fitCheck"));
    m_fitCheck->setChecked(true);
    checkRow->addWidget(m_fitCheck);
    m_preserveCheck = new QCheckBox(this);
    m_preserveCheck->setObjectName(QStringLiteral("m_preserveCheck"));
    m_preserveCheck->setChecked(true);
    checkRow->addWidget(m_preserveCheck);
    layout->addLayout(checkRow);

    layout->addStretch();

    ChoiceDialogLayout::addButtonRow(this, layout, buttonOk, buttonCancel);

    // Comes after addButtonRow(), which creates the two buttons whose texts are set here, and
    // before the resize, whose size hint depends on the texts.
    languageChange();
    ChoiceDialogLayout::resizeToDesign(this, QSize(397, 240));

    // Connected after setChecked(true) above, so the initial state calls no slot. A subclass that
    // reacts to this box has to apply the checked start state itself.
    connect(m_fitCheck, &QCheckBox::stateChanged, this, &MultiAddDialogBase::fitStateChanged);
}

MultiAddDialogBase::~MultiAddDialogBase() = default;

void MultiAddDialogBase::languageChange()
{
    setWindowTitle(tr("Add Multiple Supply Templates"));
    textLabel1->setText(tr("Supply Template:"));
    textLabel2->setText(tr("Number across:"));
    textLabel3->setText(tr("Number down:"));
    m_fitCheck->setText(tr("Size image to fit"));
    m_preserveCheck->setText(tr("Preserve aspect ratio"));
    ChoiceDialogLayout::setButtonTexts(buttonOk, tr("&OK"), buttonCancel, tr("&Cancel"));
}

void MultiAddDialogBase::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(e);
}

// The argument is a Qt::CheckState, not a bool: this two-state box passes 0 for unchecked and 2
// for checked. The connection calls a subclass's override where there is one.
void MultiAddDialogBase::fitStateChanged(int)
{
    qWarning("MultiAddDialogBase::fitStateChanged(int): Not implemented yet");
}

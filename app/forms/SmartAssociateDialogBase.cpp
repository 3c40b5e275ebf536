/*
 * Builds a dialog that sets the order of an association and which templates and supplies take
 * part. Three group boxes hold the order combo boxes, the template choice and the supply choice;
 * each set of radio buttons also belongs to a QButtonGroup that reports clicks by id. Those ids go
 * to two virtual slots, where a derived class can react, for instance by enabling the combo boxes
 * that start disabled. languageChange() supplies the texts, including the items of the order combo
 * boxes, and keeps the current selections when it runs again.
 */
#include "SmartAssociateDialogBase.h"

#include "ChoiceDialogLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Returns its argument, so that creating, naming and storing a widget fit in one statement.
template <class T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Passing the box to the constructor installs the grid on it, so each group box may go through
// here only once.
QGridLayout *boxGrid(QGroupBox *box, const QString &name)
{
    auto *grid = new QGridLayout(box);
    grid->setObjectName(name);
    grid->setContentsMargins(ChoiceDialogLayout::Margin, ChoiceDialogLayout::Margin,
                             ChoiceDialogLayout::Margin, ChoiceDialogLayout::Margin);
    grid->setSpacing(ChoiceDialogLayout::Spacing);
    return grid;
}

// Sets a combo box's items, keeping its current index.
void setItems(QComboBox *combo, const QStringList &items)
{
    // Read before clear(), which resets the index to -1. With the second entry chosen, 1 is saved
    // and set again after the new items are in. A combo box that was still empty gives -1, which
    // becomes 0, the first entry. Only the position is kept, so the items must come in the same
    // order in each language.
    const int current = combo->currentIndex();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(current < 0 ? 0 : current);
}
} // namespace

SmartAssociateDialogBase::SmartAssociateDialogBase(QWidget *parent, const QString &name,
                                                   bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    auto *layout =
        ChoiceDialogLayout::setUp(this, name, QStringLiteral("SmartAssociateDialogBase"), modal);

    groupBox1 = named(new QGroupBox(this), "groupBox1");
    auto *order = boxGrid(groupBox1, QStringLiteral("groupBox1Layout"));
    textLabel3 = named(new QLabel(groupBox1), "textLabel3");
    m_directionCombo = named(new QComboBox(groupBox1), "m_directionCombo");
    textLabel1 = named(new QLabel(groupBox1), "textLabel1");
    m_rowCombo = named(new QComboBox(groupBox1), "m_rowCombo");
    textLabel2 = named(new QLabel(groupBox1), "textLabel2");
    m_columnCombo = named(new QComboBox(groupBox1), "m_columnCombo");
    order->addWidget(textLabel3, 0, 0);
    order->addWidget(m_directionCombo, 0, 1);
    order->addWidget(textLabel1, 1, 0);
    order->addWidget(m_rowCombo, 1, 1);
    order->addWidget(textLabel2, 2, 0);
    order->addWidget(m_columnCombo, 2, 1);
    layout->addWidget(groupBox1);

    m_templateButtonGroup = named(new QGroupBox(this), "m_templateButtonGroup");
    auto *templates = boxGrid(m_templateButtonGroup, QStringLiteral("m_templateButtonGroupLayout"));
    m_allTemplatesRadio = named(new QRadioButton(m_templateButtonGroup), "m_allTemplatesRadio");
    // The starting state matches the disabled combo box below: with all templates chosen, no
    // region is needed.
    m_allTemplatesRadio->setChecked(true);
    m_selectedTemplatesRadio =
        named(new QRadioButton(m_templateButtonGroup), "m_selectedTemplatesRadio");
    m_regionTemplatesRadio = named(new QRadioButton(m_templateButtonGroup), "m_regionTemplatesRadio");
    m_regionCombo = named(new QComboBox(m_templateButtonGroup), "m_regionCombo");
    m_regionCombo->setEnabled(false);
    m_skipCheck = named(new QCheckBox(m_templateButtonGroup), "m_skipCheck");
    m_skipCheck->setChecked(true);
    // The last two arguments make the widget span one row and both columns. Only the region choice
    // stays in column 0, which leaves room for its combo box beside it.
    templates->addWidget(m_allTemplatesRadio, 0, 0, 1, 2);
    templates->addWidget(m_selectedTemplatesRadio, 1, 0, 1, 2);
    templates->addWidget(m_regionTemplatesRadio, 2, 0);
    templates->addWidget(m_regionCombo, 2, 1);
    templates->addWidget(m_skipCheck, 3, 0, 1, 2);
    // A button group is not a widget and draws nothing; the QGroupBox is the visible frame. The
    // group ties the radio buttons to the ids that the slot receives, so a click on the region
    // button reports 2.
    m_templateButtons = named(new QButtonGroup(this), "m_templateButtons");
    m_templateButtons->addButton(m_allTemplatesRadio, AllTemplatesId);
    m_templateButtons->addButton(m_selectedTemplatesRadio, SelectedTemplatesId);
    m_templateButtons->addButton(m_regionTemplatesRadio, RegionTemplatesId);
    layout->addWidget(m_templateButtonGroup);

    m_supplyButtonGroup = named(new QGroupBox(this), "m_supplyButtonGroup");
    auto *supplies = boxGrid(m_supplyButtonGroup, QStringLiteral("m_supplyButtonGroupLayout"));
    m_allSuppliesRadio = named(new QRadioButton(m_supplyButtonGroup), "m_allSuppliesRadio");
    m_allSuppliesRadio->setChecked(true);
    m_rangeSuppliesRadio = named(new QRadioButton(m_supplyButtonGroup), "m_rangeSuppliesRadio");
    // A nested grid, so that the start and end labels line up with their combo boxes without
    // adding a second column to the radio buttons above.
    auto *range = ChoiceDialogLayout::newRow<QGridLayout>(QStringLiteral("layout7"));
    m_startLabel = named(new QLabel(m_supplyButtonGroup), "m_startLabel");
    m_startCombo = named(new QComboBox(m_supplyButtonGroup), "m_startCombo");
    m_startCombo->setMinimumWidth(150);
    m_endLabel = named(new QLabel(m_supplyButtonGroup), "m_endLabel");
    m_endCombo = named(new QComboBox(m_supplyButtonGroup), "m_endCombo");
    // The range fields start disabled because All Supplies is the initial choice. The casts give
    // the list a single element type, which labels and combo boxes would not deduce by themselves.
    for (QWidget *w : {static_cast<QWidget *>(m_startLabel), static_cast<QWidget *>(m_startCombo),
                       static_cast<QWidget *>(m_endLabel), static_cast<QWidget *>(m_endCombo)})
        w->setEnabled(false);
    range->addWidget(m_startLabel, 0, 0);
    range->addWidget(m_startCombo, 0, 1);
    range->addWidget(m_endLabel, 1, 0);
    range->addWidget(m_endCombo, 1, 1);
    supplies->addWidget(m_allSuppliesRadio, 0, 0);
    supplies->addWidget(m_rangeSuppliesRadio, 1, 0);
    supplies->addLayout(range, 2, 0);
    // A second group keeps the supply choice separate from the template choice. Both sets of ids
    // start at 0, so each group needs a slot of its own to tell them apart.
    m_supplyButtons = named(new QButtonGroup(this), "m_supplyButtons");
    m_supplyButtons->addButton(m_allSuppliesRadio, AllSuppliesId);
    m_supplyButtons->addButton(m_rangeSuppliesRadio, RangeSuppliesId);
    layout->addWidget(m_supplyButtonGroup);

    ChoiceDialogLayout::addButtonRow(this, layout, buttonOk, buttonCancel);

    // Also fills the three order combo boxes for the first time, so each starts at its first
    // entry. The region, start and end combo boxes get no items from it.
    languageChange();
    // Follows the texts because they affect the hint. A minimum hint of 400 by 450 would give 400
    // by 480.
    resize(QSize(364, 480).expandedTo(minimumSizeHint()));

    // idClicked reports clicks but not a setChecked() from code, so code that selects a radio
    // button itself must also update whatever depends on it.
    connect(m_templateButtons, &QButtonGroup::idClicked, this,
            &SmartAssociateDialogBase::templateButtonClicked);
    // The check box is in no button group, so the lambda adds the id: a click calls the template
    // slot with 3, whether the box was checked or unchecked. The slot has to ask the box for its
    // state. The call is virtual and reaches an override.
    connect(m_skipCheck, &QCheckBox::clicked, this, [this] { templateButtonClicked(SkipId); });
    connect(m_supplyButtons, &QButtonGroup::idClicked, this,
            &SmartAssociateDialogBase::supplyButtonClicked);
}

SmartAssociateDialogBase::~SmartAssociateDialogBase() = default;

// Safe to repeat while the dialog is open: checks and enabled states are not touched, and
// setItems() restores each order choice.
void SmartAssociateDialogBase::languageChange()
{
    setWindowTitle(tr("Smart Associate"));
    groupBox1->setTitle(tr("Order"));
    textLabel3->setText(tr("Direction"));
    // The position in this list is what identifies the choice: 0 is rows first, 1 is columns
    // first. Code that reads currentIndex() depends on this order, as the texts vary by language.
    setItems(m_directionCombo, {tr("Rows Then Columns"), tr("Columns Then Rows")});
    textLabel1->setText(tr("Row Order"));
    setItems(m_rowCombo, {tr("Left To Right"), tr("Right To Left")});
    textLabel2->setText(tr("Column Order"));
    setItems(m_columnCombo, {tr("Top To Bottom"), tr("Bottom To Top")});
    m_templateButtonGroup->setTitle(tr("Templates"));
    m_allTemplatesRadio->setText(tr("All Templates"));
    m_selectedTemplatesRadio->setText(tr("Selected Templates"));
    m_regionTemplatesRadio->setText(tr("Templates In Region"));
    m_skipCheck->setText(tr("Skip Associated Templates"));
    m_supplyButtonGroup->setTitle(tr("Supplies"));
    m_allSuppliesRadio->setText(tr("All Supplies"));
    m_rangeSuppliesRadio->setText(tr("Supplies In Range"));
    m_startLabel->setText(tr("Start"));
    m_endLabel->setText(tr("End"));
    ChoiceDialogLayout::setButtonTexts(buttonOk, tr("&OK"), buttonCancel, tr("&Cancel"));
}

// Refreshes the texts before QDialog handles the event, and passes on all other kinds of change
// untouched.
void SmartAssociateDialogBase::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(e);
}

void SmartAssociateDialogBase::templateButtonClicked(int)
{
    qWarning("SmartAssociateDialogBase::templateButtonClicked(int): Not implemented yet");
}

void SmartAssociateDialogBase::supplyButtonClicked(int)
{
    qWarning("SmartAssociateDialogBase::supplyButtonClicked(int): Not implemented yet");
}

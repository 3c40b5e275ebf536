/*
 * Builds a dialog that asks for a horizontal and a vertical scale in two line edits, each starting
 * at 2. The constructor lays out the fields and the button row, fills in the texts through
 * languageChange() and then fixes the tab order. The values stay in the public line edits as text,
 * for the code that uses the dialog to read and convert.
 */
#include "ScaleDialogBase.h"

#include "ChoiceDialogLayout.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

ScaleDialogBase::ScaleDialogBase(QWidget *parent, const QString &name, bool modal,
                                 Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    auto *layout = ChoiceDialogLayout::setUp(this, name, QStringLiteral("ScaleDialogBase"), modal);

    // This grid sits inside the dialog's main layout and has no widget of its own, so the labels
    // and edits take the dialog as their parent directly.
    auto *grid = ChoiceDialogLayout::newRow<QGridLayout>(QStringLiteral("layout1"));
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    grid->addWidget(textLabel1, 0, 0);
    m_horizontalEdit = new QLineEdit(this);
    m_horizontalEdit->setObjectName(QStringLiteral("m_horizontalEdit"));
    // The starting value is set here and not in languageChange(), so a language change does not
    // overwrite what the user has typed.
    m_horizontalEdit->setText(QStringLiteral("2"));
    grid->addWidget(m_horizontalEdit, 0, 1);
    textLabel2 = new QLabel(this);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    grid->addWidget(textLabel2, 1, 0);
    m_verticalEdit = new QLineEdit(this);
    m_verticalEdit->setObjectName(QStringLiteral("m_verticalEdit"));
    m_verticalEdit->setText(QStringLiteral("2"));
    grid->addWidget(m_verticalEdit, 1, 1);
    // An empty third row that absorbs extra height, so the two fields stay close together when the
    // dialog is enlarged.
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    layout->addLayout(grid);

    ChoiceDialogLayout::addButtonRow(this, layout, buttonOk, buttonCancel);

    languageChange();
    ChoiceDialogLayout::resizeToDesign(this, QSize(265, 131));

    // Each call places its second widget right after its first, so the chain has to be built in
    // this order: horizontal, vertical, OK, Cancel. It needs the buttons that addButtonRow()
    // creates.
    setTabOrder(m_horizontalEdit, m_verticalEdit);
    setTabOrder(m_verticalEdit, buttonOk);
    setTabOrder(buttonOk, buttonCancel);
}

ScaleDialogBase::~ScaleDialogBase() = default;

void ScaleDialogBase::languageChange()
{
    setWindowTitle(tr("Scale Selection"));
    textLabel1->setText(tr("Horiztonal Scale"));
    textLabel2->setText(tr("Vertical Scale"));
    ChoiceDialogLayout::setButtonTexts(buttonOk, tr("&OK"), buttonCancel, tr("&Cancel"));
}

void ScaleDialogBase::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(e);
}

#include "RegionSelectionDialogBase.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RegionSelectionDialogBase::RegionSelectionDialogBase(QWidget *parent, const QString &name, bool modal,
                                         Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(name.isEmpty() ? QStringLiteral("RegionSelectionDialogBase") : name);
    setModal(modal);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("RegionSelectionDialogBaseLayout"));
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);

    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("layout5"));
    row->setSpacing(6);
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    row->addWidget(textLabel1);
    m_regionCombo = new QComboBox(this);
    m_regionCombo->setObjectName(QStringLiteral("m_regionCombo"));
    m_regionCombo->setEditable(false);
    m_regionCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(m_regionCombo);
    layout->addLayout(row);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("Layout1"));
    buttons->setSpacing(6);
    buttons->addStretch();
    buttonOk = new QPushButton(this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setAutoDefault(true);
    buttonOk->setDefault(true);
    buttons->addWidget(buttonOk);
    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setAutoDefault(true);
    buttons->addWidget(buttonCancel);
    layout->addLayout(buttons);

    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(312, 78)));

    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

RegionSelectionDialogBase::~RegionSelectionDialogBase() = default;

void RegionSelectionDialogBase::languageChange()
{
    setWindowTitle(tr("Region Selection"));
    textLabel1->setText(tr("Select a region     "));
    buttonOk->setText(tr("&OK"));
    buttonCancel->setText(tr("&Cancel"));
}

void RegionSelectionDialogBase::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(e);
}

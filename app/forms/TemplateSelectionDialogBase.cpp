#include "TemplateSelectionDialogBase.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TemplateSelectionDialogBase::TemplateSelectionDialogBase(QWidget *parent, const QString &name, bool modal,
                                         Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(name.isEmpty() ? QStringLiteral("TemplateSelectionDialogBase") : name);
    setModal(modal);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("TemplateSelectionDialogBaseLayout"));
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);

    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("layout5"));
    row->setSpacing(6);
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    row->addWidget(textLabel1);
    m_templateCombo = new QComboBox(this);
    m_templateCombo->setObjectName(QStringLiteral("m_templateCombo"));
    m_templateCombo->setEditable(false);
    m_templateCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(m_templateCombo);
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
    resize(minimumSizeHint().expandedTo(QSize(333, 85)));

    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TemplateSelectionDialogBase::~TemplateSelectionDialogBase() = default;

void TemplateSelectionDialogBase::languageChange()
{
    setWindowTitle(tr("Supply Template Selection"));
    textLabel1->setText(tr("Select a supply template      "));
    buttonOk->setText(tr("&OK"));
    buttonCancel->setText(tr("&Cancel"));
}

void TemplateSelectionDialogBase::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(e);
}

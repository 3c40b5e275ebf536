/*
 * Supplies the steps from which a dialog's constructor assembles its form: setUp() first, since
 * the rows need the layout it returns, then the rows from top to bottom, addButtonRow(), the
 * texts, and finally resizeToDesign(). Nothing is kept between calls; the widgets belong to the
 * dialog and are handed back through the reference parameters.
 */
#include "ChoiceDialogLayout.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ChoiceDialogLayout {

QVBoxLayout *setUp(QDialog *dialog, const QString &name, const QString &className, bool modal)
{
    dialog->setObjectName(name.isEmpty() ? className : name);
    dialog->setModal(modal);
    dialog->setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(dialog);
    // Built from className even when the dialog gets a name of its own.
    layout->setObjectName(className + QStringLiteral("Layout"));
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    layout->setSpacing(Spacing);
    return layout;
}

void addButtonRow(QDialog *dialog, QVBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel)
{
    auto *buttons = newRow<QHBoxLayout>(QStringLiteral("Layout1"));
    buttons->addStretch();
    ok = new QPushButton(dialog);
    ok->setObjectName(QStringLiteral("buttonOk"));
    ok->setAutoDefault(true);
    ok->setDefault(true);
    buttons->addWidget(ok);
    cancel = new QPushButton(dialog);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    cancel->setAutoDefault(true);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// To be used for later changes of text too, such as a new language: a plain setText("&OK") would
// bring Alt+O back.
void setButtonTexts(QPushButton *ok, const QString &okText, QPushButton *cancel,
                    const QString &cancelText)
{
    // setText() derives a shortcut from the '&'; clear it afterwards.
    ok->setText(okText);
    ok->setShortcut(QKeySequence());
    cancel->setText(cancelText);
    cancel->setShortcut(QKeySequence());
}

void addComboRow(QDialog *dialog, QVBoxLayout *layout, QLabel *&label, QComboBox *&combo,
                 const QString &comboName)
{
    auto *row = newRow<QHBoxLayout>(QStringLiteral("layout5"));
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("textLabel1"));
    row->addWidget(label);
    combo = new QComboBox(dialog);
    combo->setObjectName(comboName);
    combo->setEditable(false);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(combo);
    layout->addLayout(row);
}

void resizeToDesign(QDialog *dialog, const QSize &designSize)
{
    // Width and height are compared separately: a hint of 420 by 200 and a design size of 397 by
    // 240 give 420 by 240. The texts affect the hint, so they have to be set before.
    dialog->resize(dialog->minimumSizeHint().expandedTo(designSize));
}

} // namespace ChoiceDialogLayout

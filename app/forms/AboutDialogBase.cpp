/*
 * Builds a dialog of centred rows stacked in one vertical layout, with an OK button at the lower
 * right that accepts it. The constructor creates the widgets without texts, then calls
 * languageChange() to fill them in; changeEvent() calls it again when the language changes. The
 * version and build labels and the table rows stay empty for the caller, and a language change
 * does not touch them.
 */
#include "AboutDialogBase.h"

#include "FormResources.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A row holding w centred between two expanding spacers.
QHBoxLayout *centredRow(QWidget *w)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    // Both spacers have the same policy, so they share the spare width equally. The row has no
    // parent until the caller's addLayout() gives it one.
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(w);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(100);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Plain text, so a '<' in a value is shown and not read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

AboutDialogBase::AboutDialogBase(QWidget *parent, const QString &name, bool modal,
                                 Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    // Has to precede the pixmap: the ":/forms" path resolves once the resource is registered, and
    // a failed load leaves m_picture null.
    initFormResources();
    m_picture = QPixmap(QStringLiteral(":/forms/images/about.png"));
    setObjectName(name.isEmpty() ? QStringLiteral("AboutDialogBase") : name);
    setModal(modal);
    setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("AboutDialogBaseLayout"));
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);

    pixmapLabel2 = new QLabel(this);
    pixmapLabel2->setObjectName(QStringLiteral("pixmapLabel2"));
    pixmapLabel2->setPixmap(m_picture);
    pixmapLabel2->setScaledContents(true);
    // The label scales its contents, so its size is pinned to the picture's own to keep the
    // proportions. A null picture has size 0 by 0, hence the 179 by 177 placeholder.
    pixmapLabel2->setFixedSize(m_picture.isNull() ? QSize(179, 177) : m_picture.size());
    layout->addLayout(centredRow(pixmapLabel2));

    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    layout->addLayout(centredRow(textLabel1));

    auto *versions = new QWidget(this);
    auto *grid = new QGridLayout(versions);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    textLabel2 = new QLabel(versions);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    grid->addWidget(textLabel2, 0, 0);
    m_versionLabel = valueLabel(versions, "m_versionLabel");
    grid->addWidget(m_versionLabel, 0, 1);
    textLabel3 = new QLabel(versions);
    textLabel3->setObjectName(QStringLiteral("textLabel3"));
    grid->addWidget(textLabel3, 1, 0);
    m_buildLabel = valueLabel(versions, "m_buildLabel");
    grid->addWidget(m_buildLabel, 1, 1);
    layout->addLayout(centredRow(versions));

    m_effectTable = new QTableWidget(0, 1, this);
    m_effectTable->setObjectName(QStringLiteral("m_effectTable"));
    m_effectTable->setMinimumHeight(100);
    // horizontalHeaderItem(0) is null until an item is set, and languageChange() dereferences it.
    m_effectTable->setHorizontalHeaderItem(0, new QTableWidgetItem);
    layout->addLayout(centredRow(m_effectTable));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonOk = new QPushButton(this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setAutoDefault(true);
    buttonOk->setDefault(true);
    buttons->addWidget(buttonOk);
    layout->addLayout(buttons);

    // Needs the widgets above. Although virtual, a call from this constructor runs this class's
    // version, even when a subclass is being built.
    languageChange();
    // Measured after the texts are set: a hint of 500 by 300 gives 500 by 460.
    resize(minimumSizeHint().expandedTo(QSize(463, 460)));

    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
}

AboutDialogBase::~AboutDialogBase() = default;

void AboutDialogBase::languageChange()
{
    setWindowTitle(tr("About Zelmcraft"));
    textLabel1->setText(tr("Arventis Zelmcraft"));
    textLabel2->setText(tr("Version:"));
    textLabel3->setText(tr("Build:"));
    m_effectTable->horizontalHeaderItem(0)->setText(tr("Library"));
    buttonOk->setText(tr("&OK"));
}

void AboutDialogBase::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(e);
}

/*
 * Builds a region editor window: a list with New and Delete buttons on the left of a splitter, and
 * the name and colour of a region on the right. There is no OK or Cancel; each click, edit or
 * change of row goes straight to a virtual slot, where a derived class can act on it. The
 * constructor creates the widgets, has languageChange() supply their texts, and connects the
 * signals last. changeEvent() repeats the text step when the language changes.
 */
#include "RegionDialogBase.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
constexpr int Margin = 11;
constexpr int Spacing = 6;

// With an owner, the layout is installed on that widget. With a null owner it starts without a
// parent and must be handed to another layout through addLayout(), as the name and colour rows
// are.
template <class Layout>
Layout *makeLayout(QWidget *owner, const QString &name, int margin)
{
    auto *layout = owner ? new Layout(owner) : new Layout;
    layout->setObjectName(name);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(Spacing);
    return layout;
}

// The editor is a modeless window with a line edit: Enter must not press
// a button of its own accord.
QPushButton *makeButton(QWidget *parent, const QString &name)
{
    // Buttons inside a QDialog are auto-default unless told otherwise, so create any further
    // button of this window through this function too.
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}
} // namespace

RegionDialogBase::RegionDialogBase(QWidget *parent, const QString &name, bool modal,
                                   Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    // A null or empty name falls back to the class name, so the window can still be found or
    // styled by object name.
    setObjectName(name.isEmpty() ? QStringLiteral("RegionDialogBase") : name);
    setModal(modal);
    setSizeGripEnabled(true);

    auto *top = makeLayout<QGridLayout>(this, QStringLiteral("RegionDialogBaseLayout"), Margin);

    // The splitter takes in each widget created with it as parent, in order of creation. The left
    // pane must therefore be created before the right one, and neither needs an addWidget() call.
    splitter2 = new QSplitter(Qt::Horizontal, this);
    splitter2->setObjectName(QStringLiteral("splitter2"));

    auto *left = new QWidget(splitter2);
    left->setObjectName(QStringLiteral("layout16"));
    auto *leftLayout = makeLayout<QVBoxLayout>(left, QStringLiteral("layout16"), Margin);
    m_listBox = new QListWidget(left);
    m_listBox->setObjectName(QStringLiteral("m_listBox"));
    m_listBox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    leftLayout->addWidget(m_listBox);
    m_addButton = makeButton(left, QStringLiteral("m_addButton"));
    leftLayout->addWidget(m_addButton);
    m_deleteButton = makeButton(left, QStringLiteral("m_deleteButton"));
    leftLayout->addWidget(m_deleteButton);

    auto *right = new QWidget(splitter2);
    right->setObjectName(QStringLiteral("layout5"));
    auto *rightLayout = makeLayout<QVBoxLayout>(right, QStringLiteral("layout5"), Margin);
    m_infoBox = new QGroupBox(right);
    m_infoBox->setObjectName(QStringLiteral("m_infoBox"));
    auto *infoLayout = makeLayout<QVBoxLayout>(m_infoBox, QStringLiteral("m_infoBoxLayout"), Margin);
    infoLayout->setAlignment(Qt::AlignTop);

    // Margin 0, because the group box's layout already keeps 11 pixels around its content; a
    // margin here would indent the row further.
    auto *nameRow = makeLayout<QHBoxLayout>(nullptr, QStringLiteral("layout4"), 0);
    textLabel1 = new QLabel(m_infoBox);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    nameRow->addWidget(textLabel1);
    m_nameEdit = new QLineEdit(m_infoBox);
    m_nameEdit->setObjectName(QStringLiteral("m_nameEdit"));
    nameRow->addWidget(m_nameEdit);
    infoLayout->addLayout(nameRow);

    auto *colorRow = makeLayout<QHBoxLayout>(nullptr, QStringLiteral("layout3"), 0);
    m_colorFrame = new QFrame(m_infoBox);
    m_colorFrame->setObjectName(QStringLiteral("m_colorFrame"));
    // The frame is empty, so without a minimum size it could shrink to nothing beside the button.
    m_colorFrame->setMinimumSize(25, 20);
    m_colorFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Makes the frame paint its palette's background colour, which is how it can show a region's
    // colour.
    m_colorFrame->setAutoFillBackground(true);
    colorRow->addWidget(m_colorFrame);
    m_colorButton = makeButton(m_infoBox, QStringLiteral("m_colorButton"));
    colorRow->addWidget(m_colorButton);
    infoLayout->addLayout(colorRow);

    rightLayout->addWidget(m_infoBox);
    // Takes the spare height below the group box, so that the box stays at the top when the window
    // grows. The 381 is only a preferred height, and the spacer can give it up in a small window.
    rightLayout->addItem(new QSpacerItem(20, 381, QSizePolicy::Minimum, QSizePolicy::Expanding));

    top->addWidget(splitter2, 0, 0);

    // The constructor always gets this class's version of the virtual method. It dereferences the
    // buttons, label and group box, so it has to follow their creation.
    languageChange();
    // Starts at 513 by 492 unless the contents need more: a minimum hint of 540 by 300 gives 540
    // by 492.
    resize(QSize(513, 492).expandedTo(minimumSizeHint()));

    connect(m_addButton, &QPushButton::clicked, this, &RegionDialogBase::newRegion);
    connect(m_deleteButton, &QPushButton::clicked, this, &RegionDialogBase::deleteRegion);
    connect(m_colorButton, &QPushButton::clicked, this, &RegionDialogBase::setColor);
    // textChanged also fires when code calls setText() with a different text. An override of
    // regionSelected() that fills in the name will therefore trigger nameChanged() unless it
    // blocks the signal.
    connect(m_nameEdit, &QLineEdit::textChanged, this, &RegionDialogBase::nameChanged);
    // The row is -1 when the list has no current item, for example after it is cleared, so an
    // override must check it before using it as an index.
    connect(m_listBox, &QListWidget::currentRowChanged, this, &RegionDialogBase::regionSelected);
}

RegionDialogBase::~RegionDialogBase() = default;

void RegionDialogBase::languageChange()
{
    setWindowTitle(tr("Region Editor"));
    m_addButton->setText(tr("New"));
    m_deleteButton->setText(tr("Delete"));
    m_infoBox->setTitle(tr("Region Information"));
    textLabel1->setText(tr("Name"));
    m_colorButton->setText(tr("Set Color..."));
}

// Here the virtual call does reach an override of languageChange(), unlike the call in the
// constructor. The event then goes on to QDialog, which needs it whatever its type.
void RegionDialogBase::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(e);
}

void RegionDialogBase::newRegion()
{
    qWarning("RegionDialogBase::newRegion(): Not implemented yet");
}

void RegionDialogBase::deleteRegion()
{
    qWarning("RegionDialogBase::deleteRegion(): Not implemented yet");
}

void RegionDialogBase::setColor()
{
    qWarning("RegionDialogBase::setColor(): Not implemented yet");
}

void RegionDialogBase::nameChanged(const QString &)
{
    qWarning("RegionDialogBase::nameChanged(const QString&): Not implemented yet");
}

void RegionDialogBase::regionSelected(int)
{
    qWarning("RegionDialogBase::regionSelected(int): Not implemented yet");
}

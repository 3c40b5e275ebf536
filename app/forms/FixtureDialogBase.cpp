/*
 * Builds the form of an editor as two panes in a splitter and routes its controls to virtual
 * slots. The constructor creates the widgets, mostly through small helpers that also set names and
 * defaults, fills in the texts with languageChange(), sizes the dialog and only then makes the
 * connections. A click or change thus reaches the override a subclass provides; the versions here
 * log a warning and change nothing. The widget pointers are public, but the widgets are owned by
 * the dialog's object tree.
 */
#include "FixtureDialogBase.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int Margin = 11;
constexpr int Spacing = 6;

// Returns its argument with its own type, so creating and naming fit in one expression. It serves
// layouts as well as widgets.
template <class Widget>
Widget *named(Widget *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A modeless editor has no default button: Enter in one of its fields must
// not press the first button of the focus chain.
QPushButton *editorButton(QWidget *parent, const char *name)
{
    auto *b = named(new QPushButton(parent), name);
    // Has to be turned off explicitly: a push button inside a QDialog is auto-default from the
    // start.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Changes only on Enter, focus-out or a step: typed digits must not reach
// the slot one at a time ("20" over 50 would first cut the chain to 2).
QSpinBox *editorSpin(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *s = named(new QSpinBox(parent), name);
    s->setKeyboardTracking(false);
    // The range comes before the value because setValue() clamps to the range in force, which is 0
    // to 99 for a new spin box.
    s->setRange(minimum, maximum);
    s->setValue(minimum);
    return s;
}

template <class Box>
Box *paneLayout(QWidget *pane, const char *name)
{
    auto *l = named(new Box(pane), name);
    // The outer grid already keeps a margin of 11 around the splitter, so the panes add none.
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(Spacing);
    return l;
}

} // namespace

FixtureDialogBase::FixtureDialogBase(QWidget *parent, const QString &name, bool modal,
                                     Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(name.isEmpty() ? QStringLiteral("FixtureDialogBase") : name);
    setModal(modal);
    setSizeGripEnabled(true);

    auto *layout = named(new QGridLayout(this), "FixtureDialogBaseLayout");
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    layout->setSpacing(Spacing);
    // Widgets created with the splitter as parent join it in order of creation: leftPane becomes
    // index 0 and rightPane index 1. The stretch factors near the end of the constructor rely on
    // that order.
    splitter = named(new QSplitter(Qt::Horizontal, this), "splitter");
    layout->addWidget(splitter, 0, 0);

    // Left pane: the templates and what can be done with them.
    auto *left = named(new QWidget(splitter), "leftPane");
    auto *leftLayout = paneLayout<QVBoxLayout>(left, "leftLayout");
    m_fixtureBox = named(new QListWidget(left), "m_fixtureBox");
    m_fixtureBox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_fixtureBox->setIconSize(QSize(15, 15));
    m_fixtureBox->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stretch 1 gives the list the spare height, while the button grid keeps its own.
    leftLayout->addWidget(m_fixtureBox, 1);
    auto *buttons = named(new QGridLayout, "buttonLayout");
    buttons->setSpacing(Spacing);
    m_newButton = editorButton(left, "m_newButton");
    m_deleteButton = editorButton(left, "m_deleteButton");
    m_renameButton = editorButton(left, "m_renameButton");
    m_cloneButton = editorButton(left, "m_cloneButton");
    buttons->addWidget(m_newButton, 0, 0);
    buttons->addWidget(m_deleteButton, 0, 1);
    buttons->addWidget(m_renameButton, 1, 0);
    buttons->addWidget(m_cloneButton, 1, 1);
    leftLayout->addLayout(buttons);

    // Right pane: the current template on its canvas, and the preview.
    auto *right = named(new QWidget(splitter), "rightPane");
    auto *rightLayout = paneLayout<QVBoxLayout>(right, "rightLayout");

    auto *countRow = named(new QHBoxLayout, "nodeCountLayout");
    countRow->setSpacing(Spacing);
    textLabel1 = named(new QLabel(right), "textLabel1");
    m_nodeSpin = editorSpin(right, "m_nodeSpin", 1, 1000);
    countRow->addWidget(textLabel1);
    countRow->addWidget(m_nodeSpin);
    countRow->addStretch();
    rightLayout->addLayout(countRow);

    // An empty framed area at this point. Its Expanding policy and the stretch of 1 below give it
    // the height that the other rows of the right pane do not need.
    m_frame = named(new QFrame(right), "m_frame");
    m_frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    m_frame->setMinimumHeight(50);
    m_frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rightLayout->addWidget(m_frame, 1);

    auto *checkRow = named(new QHBoxLayout, "checkBoxLayout");
    checkRow->setSpacing(Spacing);
    m_gridBox = named(new QCheckBox(right), "m_gridBox");
    m_boundingBox = named(new QCheckBox(right), "m_boundingBox");
    m_stringBox = named(new QCheckBox(right), "m_stringBox");
    checkRow->addWidget(m_gridBox);
    checkRow->addWidget(m_boundingBox);
    checkRow->addWidget(m_stringBox);
    checkRow->addStretch();
    rightLayout->addLayout(checkRow);

    auto *previewRow = named(new QHBoxLayout, "previewLayout");
    previewRow->setSpacing(Spacing);
    textLabel2 = named(new QLabel(right), "textLabel2");
    m_associatedLabel = named(new QLabel(right), "m_associatedLabel");
    m_associatedLabel->setMinimumWidth(150);
    m_associatedLabel->setTextFormat(Qt::PlainText); // a supply's own ID text
    // The label starts disabled, and a disabled widget is drawn with the Disabled colour group,
    // which is left alone here. Enabling the label therefore turns its text from the greyed colour
    // to black, also where the theme's normal text colour is another one.
    QPalette black = m_associatedLabel->palette();
    black.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    black.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    m_associatedLabel->setPalette(black);
    m_associatedLabel->setEnabled(false);
    textLabel3 = named(new QLabel(right), "textLabel3");
    // Neither this spin box nor m_baseSpin is connected to a slot in this class; both start
    // disabled at 1.
    m_portSpin = editorSpin(right, "m_portSpin", 1, 100);
    m_portSpin->setEnabled(false);
    textLabel4 = named(new QLabel(right), "textLabel4");
    m_baseSpin = editorSpin(right, "m_baseSpin", 1, 171);
    m_baseSpin->setEnabled(false);
    previewRow->addWidget(textLabel2);
    previewRow->addWidget(m_associatedLabel);
    previewRow->addStretch();
    previewRow->addWidget(textLabel3);
    previewRow->addWidget(m_portSpin);
    previewRow->addWidget(textLabel4);
    previewRow->addWidget(m_baseSpin);
    rightLayout->addLayout(previewRow);

    // When the dialog is widened, the right pane takes the extra width and the template list keeps
    // its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    // Runs this class's version even while a subclass is being built, so a subclass with texts of
    // its own has to set them in its own constructor. It comes before the resize because the texts
    // affect the size hint.
    languageChange();
    resize(QSize(653, 605).expandedTo(minimumSizeHint()));

    // Connected once every widget has its initial state, so that setting
    // it reaches no slot.
    connect(m_newButton, &QPushButton::clicked, this, &FixtureDialogBase::newFixture);
    connect(m_deleteButton, &QPushButton::clicked, this, &FixtureDialogBase::deleteFixture);
    connect(m_renameButton, &QPushButton::clicked, this, &FixtureDialogBase::renameFixture);
    connect(m_cloneButton, &QPushButton::clicked, this, &FixtureDialogBase::cloneFixture);
    connect(m_nodeSpin, &QSpinBox::valueChanged, this, &FixtureDialogBase::nodeCountChanged);
    connect(m_gridBox, &QCheckBox::toggled, this, &FixtureDialogBase::showGrid);
    connect(m_boundingBox, &QCheckBox::toggled, this, &FixtureDialogBase::showBoundingRect);
    connect(m_stringBox, &QCheckBox::toggled, this, &FixtureDialogBase::showNodeOrder);
    // The signal passes -1 when the list has no current row, for example after it is emptied, so
    // an override must check the row before using it as an index.
    connect(m_fixtureBox, &QListWidget::currentRowChanged, this,
            &FixtureDialogBase::fixtureSelected);
}

FixtureDialogBase::~FixtureDialogBase() = default;

void FixtureDialogBase::languageChange()
{
    setWindowTitle(tr("Fixture Template Editor"));
    m_newButton->setText(tr("New"));
    m_deleteButton->setText(tr("Delete"));
    m_renameButton->setText(tr("Rename"));
    m_cloneButton->setText(tr("Clone"));
    textLabel1->setText(tr("Number of nodes"));
    m_gridBox->setText(tr("Show Grid"));
    m_boundingBox->setText(tr("Show Bounding Box"));
    m_stringBox->setText(tr("Show Node Order"));
    textLabel2->setText(tr("Associated with:  "));
    m_associatedLabel->setText(tr("none"));
    textLabel3->setText(tr("Port"));
    textLabel4->setText(tr("Base Address"));
}

void FixtureDialogBase::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(e);
}

// clicked() carries a checked flag, which the connection drops because this slot takes no
// argument.
void FixtureDialogBase::newFixture()
{
    qWarning("FixtureDialogBase::newFixture(): Not implemented yet");
}

void FixtureDialogBase::deleteFixture()
{
    qWarning("FixtureDialogBase::deleteFixture(): Not implemented yet");
}

void FixtureDialogBase::renameFixture()
{
    qWarning("FixtureDialogBase::renameFixture(): Not implemented yet");
}

// The argument is the new count, 1 to 1000. Setting a different value from code calls this slot
// too, unless the spin box's signals are blocked.
void FixtureDialogBase::nodeCountChanged(int)
{
    qWarning("FixtureDialogBase::nodeCountChanged(int): Not implemented yet");
}

// The argument is the new check state. The box starts unchecked, so its first toggle passes true.
void FixtureDialogBase::showGrid(bool)
{
    qWarning("FixtureDialogBase::showGrid(bool): Not implemented yet");
}

void FixtureDialogBase::showBoundingRect(bool)
{
    qWarning("FixtureDialogBase::showBoundingRect(bool): Not implemented yet");
}

void FixtureDialogBase::fixtureSelected(int)
{
    qWarning("FixtureDialogBase::fixtureSelected(int): Not implemented yet");
}

void FixtureDialogBase::cloneFixture()
{
    qWarning("FixtureDialogBase::cloneFixture(): Not implemented yet");
}

// Receives the new state of m_stringBox.
void FixtureDialogBase::showNodeOrder(bool)
{
    qWarning("FixtureDialogBase::showNodeOrder(bool): Not implemented yet");
}

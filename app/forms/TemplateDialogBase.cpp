/*
 * Builds the form of the supply template editor: a splitter with the template list and its buttons
 * on the left, and the grid switch, canvas frame, output controls and fixture table on the right.
 * The constructor does all the building in one pass, then calls languageChange() for the texts,
 * sizes the window and connects the signals. The slots are virtual and here just log a warning, so
 * the editor's behaviour comes from a subclass's overrides. changeEvent() sets the texts again
 * when the language changes.
 */
#include "TemplateDialogBase.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <QtDebug>

#include "FixtureChoiceTable.h"

namespace {

// The margin goes round the dialog as a whole; the layouts inside use zero margins, so the two do
// not add up.
constexpr int Margin = 11;
constexpr int Spacing = 6;

// Enter in a modeless editor must not press a button the dialog picked as
// its default (New would make a template).
QPushButton *newButton(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Returns a layout that has no parent yet. The caller must pass it on to setLayout() or
// addLayout(), which take ownership; until then nothing would delete it.
template <class Layout>
Layout *newLayout(const char *name)
{
    auto *l = new Layout;
    l->setObjectName(QString::fromLatin1(name));
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(Spacing);
    return l;
}

} // namespace

// Widgets are created with their pane as parent and then added to a layout, which sets their
// place. The order of the add calls is the order on screen.
TemplateDialogBase::TemplateDialogBase(QWidget *parent, const QString &name, bool modal,
                                       Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    // An empty name falls back to the class name.
    setObjectName(name.isEmpty() ? QStringLiteral("TemplateDialogBase") : name);
    setModal(modal);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("TemplateDialogBaseLayout"));
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    layout->setSpacing(Spacing);

    // Both panes below name the splitter as their parent, which is enough for QSplitter to take
    // them in, without an addWidget() call. They are numbered in the order of creation: left is 0
    // and right is 1.
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    layout->addWidget(splitter);

    // Left pane: the templates.
    auto *left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("leftPane"));
    auto *leftLayout = newLayout<QVBoxLayout>("leftLayout");
    left->setLayout(leftLayout);
    m_templateBox = new QListWidget(left);
    m_templateBox->setObjectName(QStringLiteral("m_templateBox"));
    m_templateBox->setMinimumHeight(200);
    m_templateBox->setFrameShape(QFrame::StyledPanel);
    m_templateBox->setFrameShadow(QFrame::Sunken);
    m_templateBox->setIconSize(QSize(15, 15));
    leftLayout->addWidget(m_templateBox);
    m_newButton = newButton(left, "m_newButton");
    // With ClickFocus the button takes the focus when clicked, but the Tab key passes over it.
    // New, Delete and Rename are set this way; Clone keeps the default policy.
    m_newButton->setFocusPolicy(Qt::ClickFocus);
    leftLayout->addWidget(m_newButton);
    m_deleteButton = newButton(left, "m_deleteButton");
    m_deleteButton->setFocusPolicy(Qt::ClickFocus);
    leftLayout->addWidget(m_deleteButton);
    m_renameButton = newButton(left, "m_renameButton");
    m_renameButton->setFocusPolicy(Qt::ClickFocus);
    leftLayout->addWidget(m_renameButton);
    m_cloneButton = newButton(left, "m_cloneButton");
    leftLayout->addWidget(m_cloneButton);

    // Right pane: grid switch, canvas, outputs, table, slots.
    auto *right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("rightPane"));
    auto *rightLayout = newLayout<QVBoxLayout>("rightLayout");
    right->setLayout(rightLayout);

    auto *gridRow = newLayout<QHBoxLayout>("gridLayout");
    m_gridBox = new QCheckBox(right);
    m_gridBox->setObjectName(QStringLiteral("m_gridBox"));
    // Set before the signals are connected, so showGrid() is not called for this starting state.
    m_gridBox->setChecked(false);
    gridRow->addWidget(m_gridBox);
    // The stretch keeps the check box at the left edge of its row.
    gridRow->addStretch();
    rightLayout->addLayout(gridRow);

    m_frame = new QFrame(right);
    m_frame->setObjectName(QStringLiteral("m_frame"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    m_frame->setMinimumHeight(200);
    m_frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The frame has stretch 2 and the table below has stretch 1, so they share the height the
    // other rows leave over: about 400 and 200 pixels out of 600. Their minimum heights, 200 and
    // 150, take precedence when the window is small.
    rightLayout->addWidget(m_frame, 2);

    auto *outputRow = newLayout<QHBoxLayout>("outputLayout");
    textLabel1 = new QLabel(right);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    outputRow->addWidget(textLabel1);
    m_nodeCountLabel = new QLabel(right);
    m_nodeCountLabel->setObjectName(QStringLiteral("m_nodeCountLabel"));
    outputRow->addWidget(m_nodeCountLabel);
    outputRow->addStretch();
    m_addOutputButton = newButton(right, "m_addOutputButton");
    outputRow->addWidget(m_addOutputButton);
    m_removeOutputButton = newButton(right, "m_removeOutputButton");
    outputRow->addWidget(m_removeOutputButton);
    rightLayout->addLayout(outputRow);

    // Starts with no rows and no columns; whoever fills it must set both counts before placing
    // anything in a cell.
    m_table = new FixtureChoiceTable(right);
    m_table->setObjectName(QStringLiteral("m_table"));
    m_table->setRowCount(0);
    m_table->setColumnCount(0);
    // Together the two settings mean that a click on any cell selects its whole row, and that at
    // most one row is selected at a time.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setMinimumHeight(150);
    rightLayout->addWidget(m_table, 1);

    auto *bottomRow = newLayout<QHBoxLayout>("fixtureLayout");
    m_addFixtureButton = newButton(right, "m_addFixtureButton");
    bottomRow->addWidget(m_addFixtureButton);
    m_deleteFixtureButton = newButton(right, "m_deleteFixtureButton");
    bottomRow->addWidget(m_deleteFixtureButton);
    bottomRow->addStretch();
    textLabel2 = new QLabel(right);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    bottomRow->addWidget(textLabel2);
    m_associatedLabel = new QLabel(right);
    m_associatedLabel->setObjectName(QStringLiteral("m_associatedLabel"));
    m_associatedLabel->setTextFormat(Qt::PlainText); // a supply's own ID text
    m_associatedLabel->setMinimumWidth(150);
    // Disabled for its greyed look; setText() still works on it.
    m_associatedLabel->setEnabled(false);
    bottomRow->addWidget(m_associatedLabel);
    rightLayout->addLayout(bottomRow);

    // The indexes rely on the left pane having been created first. When the window is widened, the
    // extra width goes to the right pane while the list keeps its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    // Runs this class's version even if a subclass overrides it, because the object is still a
    // TemplateDialogBase here. It comes before resize(), whose minimum depends on the texts.
    languageChange();
    resize(QSize(658, 628).expandedTo(minimumSizeHint()));

    setTabOrder(m_newButton, m_deleteButton);
    setTabOrder(m_deleteButton, m_renameButton);

    // The connections point at virtual slots, so a subclass's override is what runs. clicked()
    // also carries a bool, which Qt drops for slots without parameters.
    connect(m_newButton, &QPushButton::clicked, this, &TemplateDialogBase::newTemplate);
    connect(m_renameButton, &QPushButton::clicked, this, &TemplateDialogBase::renameTemplate);
    connect(m_deleteButton, &QPushButton::clicked, this, &TemplateDialogBase::deleteTemplate);
    connect(m_addOutputButton, &QPushButton::clicked, this, &TemplateDialogBase::addOutput);
    connect(m_removeOutputButton, &QPushButton::clicked, this, &TemplateDialogBase::deleteOutput);
    connect(m_addFixtureButton, &QPushButton::clicked, this, &TemplateDialogBase::addFixture);
    connect(m_deleteFixtureButton, &QPushButton::clicked, this, &TemplateDialogBase::deleteFixture);
    connect(m_cloneButton, &QPushButton::clicked, this, &TemplateDialogBase::cloneTemplate);
    // Also fires when code changes the state with setChecked().
    connect(m_gridBox, &QCheckBox::toggled, this, &TemplateDialogBase::showGrid);
    // Fires on changes made from code too, for instance when the first item enters the list or the
    // current one is removed. The row is -1 when no item is current.
    connect(m_templateBox, &QListWidget::currentRowChanged, this,
            &TemplateDialogBase::templateSelected);
    connect(m_table, &FixtureChoiceTable::valueChanged, this, &TemplateDialogBase::tableChanged);
    // Carries no row, so the slot has to ask the table what is selected. A cleared selection
    // raises it as well.
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            &TemplateDialogBase::handleTableSelectionChanged);
}

TemplateDialogBase::~TemplateDialogBase() = default;

// Besides the captions this resets the output count to "0" and the association to "none". A
// subclass that shows real values has to write them again after calling it.
void TemplateDialogBase::languageChange()
{
    setWindowTitle(tr("Supply Template Editor"));
    m_newButton->setText(tr("New"));
    m_deleteButton->setText(tr("Delete"));
    m_renameButton->setText(tr("Rename"));
    m_cloneButton->setText(tr("Clone"));
    m_gridBox->setText(tr("Show Grid"));
    textLabel1->setText(tr("Number of outputs"));
    m_nodeCountLabel->setText(tr("0"));
    m_addOutputButton->setText(tr("Add Output"));
    m_removeOutputButton->setText(tr("Remove Output"));
    m_addFixtureButton->setText(tr("Add Fixture"));
    m_deleteFixtureButton->setText(tr("Delete Fixture"));
    textLabel2->setText(tr("Associated with:  "));
    m_associatedLabel->setText(tr("none"));
}

void TemplateDialogBase::changeEvent(QEvent *e)
{
    // Only a change of language needs the texts again; the event goes on to QDialog in either
    // case.
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(e);
}

// The slots from here on are defaults that log their name and leave the form as it is.
void TemplateDialogBase::newTemplate()
{
    qWarning("TemplateDialogBase::newTemplate(): Not implemented yet");
}

// An override must expect -1, which the list sends when it has no current row, and calls that come
// from code changing the list rather than from the user.
void TemplateDialogBase::templateSelected(int)
{
    qWarning("TemplateDialogBase::templateSelected(int): Not implemented yet");
}

void TemplateDialogBase::deleteTemplate()
{
    qWarning("TemplateDialogBase::deleteTemplate(): Not implemented yet");
}

void TemplateDialogBase::renameTemplate()
{
    qWarning("TemplateDialogBase::renameTemplate(): Not implemented yet");
}

void TemplateDialogBase::showGrid(bool)
{
    qWarning("TemplateDialogBase::showGrid(bool): Not implemented yet");
}

void TemplateDialogBase::tableChanged(int, int)
{
    qWarning("TemplateDialogBase::tableChanged(int,int): Not implemented yet");
}

void TemplateDialogBase::addOutput()
{
    qWarning("TemplateDialogBase::addOutput(): Not implemented yet");
}

void TemplateDialogBase::deleteOutput()
{
    qWarning("TemplateDialogBase::deleteOutput(): Not implemented yet");
}

void TemplateDialogBase::addFixture()
{
    qWarning("TemplateDialogBase::addFixture(): Not implemented yet");
}

void TemplateDialogBase::deleteFixture()
{
    qWarning("TemplateDialogBase::deleteFixture(): Not implemented yet");
}

void TemplateDialogBase::cloneTemplate()
{
    qWarning("TemplateDialogBase::cloneTemplate(): Not implemented yet");
}

// Runs for a selection being cleared as well as for one being made, so an override cannot take a
// selected row for granted.
void TemplateDialogBase::handleTableSelectionChanged()
{
    qWarning("TemplateDialogBase::handleTableSelectionChanged(): Not implemented yet");
}

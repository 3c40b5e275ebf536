/*
 * Builds the form of the interface editor in code: a horizontal splitter with the list controls on
 * the left and three group boxes of details on the right. The constructor creates the widgets pane
 * by pane, lets languageChange() fill in the texts, sizes the window from them and connects
 * signals to slots last. The build functions share the member pointers, so a parent such as
 * splitter1 or a group box must be assigned before the function that reads it runs. The slots are
 * virtual and here just log a warning; a subclass gives the controls their effect by overriding
 * them.
 */
#include "SupplyDialogBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The callers pass the name of the member that will hold the label, so findChild() and style
// sheets can address the widget by it. The text stays empty until languageChange() runs.
QLabel *newLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A value label: its text comes from a supply or a file, never markup.
QLabel *newValueLabel(QWidget *parent, const char *name)
{
    QLabel *label = newLabel(parent, name);
    // QLabel's default format guesses from the content: a name such as "<b>x</b>" would show as a
    // bold x instead of the characters themselves.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Not auto-default: Enter in the name or address field must not press a
// button (the first would be Refresh, which forgets every unplaced supply).
QPushButton *newButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    // Inside a QDialog a push button is auto-default unless told otherwise, so this has to be said
    // for each button.
    button->setAutoDefault(false);
    return button;
}

// Constructing the grid with the box as its argument installs it as the box's layout, so no
// setLayout() call follows. The box must not have a layout yet.
QGridLayout *newGrid(QGroupBox *box, const char *name)
{
    auto *grid = new QGridLayout(box);
    grid->setObjectName(QLatin1String(name));
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    return grid;
}

// Overwrites items in place and appends what is missing, so the user's current choice survives a
// change of language. On the first call the filter combo is empty and gets five new items; a later
// call finds a count of 5 and just renames items 0 to 4. Clearing and refilling would put the
// choice back to the first item. Items beyond the end of texts are left as they are.
void setItemTexts(QComboBox *combo, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i) {
        if (i < combo->count())
            combo->setItemText(i, texts.at(i));
        else
            combo->addItem(texts.at(i));
    }
}

// A column of caption labels with their value labels beside them, from row
// firstRow on; each value spans valueSpan columns.
struct LabelRow
{
    // A reference to the form's member pointer, not a copy of it: addLabelRows() assigns the new
    // label through it. That works on a const LabelRow too, since the const does not reach through
    // the reference.
    QLabel *&label;
    const char *labelName;
    QLabel *&value;
    const char *valueName;
};

// Creates both labels of each row, stores them in the form's members and places them in columns 0
// and 1. The info box, for example, passes four rows with firstRow 3 and valueSpan 2: they land in
// grid rows 3 to 6, and each value covers columns 1 and 2, the second being the column of the
// Update buttons above. The caller has to keep its own widgets out of those rows.
void addLabelRows(QWidget *parent, QGridLayout *grid, std::initializer_list<LabelRow> rows,
                  int firstRow, int valueSpan)
{
    int row = firstRow;
    for (const LabelRow &r : rows) {
        r.label = newLabel(parent, r.labelName);
        grid->addWidget(r.label, row, 0);
        r.value = newValueLabel(parent, r.valueName);
        grid->addWidget(r.value, row, 1, 1, valueSpan);
        ++row;
    }
}

} // namespace

// The order of the steps matters: the splitter comes before the panes that use it as parent, the
// widgets before the texts, and the texts before the size. The widgets belong to Qt's parent tree,
// which deletes them with the dialog.
SupplyDialogBase::SupplyDialogBase(QWidget *parent, const QString &name, bool modal,
                                   Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    // An empty name, which is also the default argument, falls back to the class name, so the
    // dialog always has a name to be found by.
    setObjectName(name.isEmpty() ? QStringLiteral("SupplyDialogBase") : name);
    setModal(modal);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("SupplyDialogBaseLayout"));
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    splitter1 = new QSplitter(Qt::Horizontal, this);
    splitter1->setObjectName(QStringLiteral("splitter1"));
    // The order of these two calls decides the sides: the list pane becomes index 0, on the left,
    // and the details pane index 1.
    splitter1->addWidget(buildListPane());
    splitter1->addWidget(buildDetailsPane());
    layout->addWidget(splitter1);

    // A virtual call made from a constructor runs this class's version, even when a subclass
    // overrides it. A subclass with texts of its own has to set them from its own constructor.
    languageChange();
    // The hint depends on the texts, so it is read after they are set. expandedTo() takes the
    // larger value per dimension: a hint of 700 by 500 would give a window of 700 by 623.
    resize(QSize(673, 623).expandedTo(minimumSizeHint()));

    // Each call links just one pair, so the chain must be kept unbroken: the second widget of one
    // call is the first of the next. It runs Refresh, filter, sort, Discover, address, lock.
    setTabOrder(m_refreshButton, m_filterCombo);
    setTabOrder(m_filterCombo, m_sortCombo);
    setTabOrder(m_sortCombo, m_discoverButton);
    setTabOrder(m_discoverButton, m_ipEdit);
    setTabOrder(m_ipEdit, m_lockedCheck);

    // Connected at the end, so nothing done while the form is being built can reach a slot.
    connectWidgets();
}

SupplyDialogBase::~SupplyDialogBase() = default;

// Reads splitter1 as the parent, so it can run only after the constructor has created the
// splitter. The pane's rows appear in the order of the addWidget() calls.
QWidget *SupplyDialogBase::buildListPane()
{
    auto *pane = new QWidget(splitter1);
    pane->setObjectName(QStringLiteral("layout7"));
    auto *column = new QVBoxLayout(pane);
    column->setObjectName(QStringLiteral("layout6"));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_countLabel = newLabel(pane, "m_countLabel");
    column->addWidget(m_countLabel);
    m_listBoxFrame = new QFrame(pane);
    m_listBoxFrame->setObjectName(QStringLiteral("m_listBoxFrame"));
    m_listBoxFrame->setFrameShape(QFrame::StyledPanel);
    m_listBoxFrame->setFrameShadow(QFrame::Raised);
    // The vertical Expanding policy gives the frame the spare height of the column; the label, the
    // combos and the button keep about the height they ask for.
    m_listBoxFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    column->addWidget(m_listBoxFrame);
    m_filterCombo = new QComboBox(pane);
    m_filterCombo->setObjectName(QStringLiteral("m_filterCombo"));
    m_filterCombo->setEditable(false);
    column->addWidget(m_filterCombo);
    m_sortCombo = new QComboBox(pane);
    m_sortCombo->setObjectName(QStringLiteral("m_sortCombo"));
    m_sortCombo->setEditable(false);
    column->addWidget(m_sortCombo);
    m_refreshButton = newButton(pane, "m_refreshButton");
    // Through the column's layout this also keeps the whole pane at least 200 pixels wide, unless
    // the user collapses it with the splitter handle.
    m_refreshButton->setMinimumWidth(200);
    column->addWidget(m_refreshButton);
    return pane;
}

// Each group box is created and stored in its member first, because the build function called next
// reads that member as the parent and takes no argument.
QWidget *SupplyDialogBase::buildDetailsPane()
{
    auto *pane = new QWidget(splitter1);
    pane->setObjectName(QStringLiteral("layout10"));
    auto *column = new QVBoxLayout(pane);
    column->setObjectName(QStringLiteral("layout9"));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_infoBox = new QGroupBox(pane);
    m_infoBox->setObjectName(QStringLiteral("m_infoBox"));
    buildInfoBox();
    column->addWidget(m_infoBox);
    groupBox2 = new QGroupBox(pane);
    groupBox2->setObjectName(QStringLiteral("groupBox2"));
    buildFixtureBox();
    column->addWidget(groupBox2);
    groupBox3 = new QGroupBox(pane);
    groupBox3->setObjectName(QStringLiteral("groupBox3"));
    buildTemplateBox();
    column->addWidget(groupBox3);
    // The stretch at the end takes up spare height, so the three boxes stay together at the top
    // instead of spreading out.
    column->addStretch(1);
    return pane;
}

// Uses three columns: caption, field and Update button. Rows 0 and 1 are the editable name and
// address, row 2 holds the lock check box, and the read-only values start at row 3.
void SupplyDialogBase::buildInfoBox()
{
    QGridLayout *grid = newGrid(m_infoBox, "m_infoBoxLayout");
    textLabel1 = newLabel(m_infoBox, "textLabel1");
    grid->addWidget(textLabel1, 0, 0);
    m_nameEdit = new QLineEdit(m_infoBox);
    m_nameEdit->setObjectName(QStringLiteral("m_nameEdit"));
    m_nameEdit->setMinimumWidth(100);
    grid->addWidget(m_nameEdit, 0, 1);
    m_nameButton = newButton(m_infoBox, "m_nameButton");
    grid->addWidget(m_nameButton, 0, 2);

    textLabel2 = newLabel(m_infoBox, "textLabel2");
    grid->addWidget(textLabel2, 1, 0);
    m_ipEdit = new QLineEdit(m_infoBox);
    m_ipEdit->setObjectName(QStringLiteral("m_ipEdit"));
    grid->addWidget(m_ipEdit, 1, 1);
    m_ipButton = newButton(m_infoBox, "m_ipButton");
    grid->addWidget(m_ipButton, 1, 2);

    m_lockedCheck = new QCheckBox(m_infoBox);
    m_lockedCheck->setObjectName(QStringLiteral("m_lockedCheck"));
    grid->addWidget(m_lockedCheck, 2, 0);

    // The start row 3 follows from the three rows placed by hand above; a further row there means
    // raising it.
    addLabelRows(m_infoBox, grid,
                 {{textLabel3, "textLabel3", m_macLabel, "m_macLabel"},
                  {textLabel4, "textLabel4", m_serialLabel, "m_serialLabel"},
                  {textLabel5, "textLabel5", m_versionLabel, "m_versionLabel"},
                  {textLabel6, "textLabel6", m_supplyLabel, "m_supplyLabel"}},
                 3, 2);
}

void SupplyDialogBase::buildFixtureBox()
{
    QGridLayout *grid = newGrid(groupBox2, "groupBox2Layout");
    addLabelRows(groupBox2, grid,
                 {{textLabel7, "textLabel7", m_outputLabel, "m_outputLabel"},
                  {textLabel8, "textLabel8", m_fixtureLabel, "m_fixtureLabel"}},
                 0, 1);
    // Goes in row 2, directly below the two label rows 0 and 1, and spans both columns. Adding a
    // label row above means moving the button down as well.
    m_discoverButton = newButton(groupBox2, "m_discoverButton");
    grid->addWidget(m_discoverButton, 2, 0, 1, 2);
}

void SupplyDialogBase::buildTemplateBox()
{
    QGridLayout *grid = newGrid(groupBox3, "groupBox3Layout");
    addLabelRows(groupBox3, grid,
                 {{textLabel9, "textLabel9", m_templateNameLabel, "m_templateNameLabel"},
                  {textLabel10, "textLabel10", m_templateOutputLabel, "m_templateOutputLabel"},
                  {textLabel11, "textLabel11", m_templateFixtureLabel, "m_templateFixtureLabel"},
                  {textLabel12, "textLabel12", m_templateLightLabel, "m_templateLightLabel"}},
                 0, 1);
}

// The slots are virtual, so a connection made here to the base class's function still ends in a
// subclass's override.
void SupplyDialogBase::connectWidgets()
{
    connect(m_refreshButton, &QPushButton::clicked, this, &SupplyDialogBase::refreshList);
    // activated() reports a choice made by the user, even of the item already current. Setting the
    // index from code does not raise it.
    connect(m_filterCombo, &QComboBox::activated, this, &SupplyDialogBase::filterSelected);
    connect(m_sortCombo, &QComboBox::activated, this, &SupplyDialogBase::sortSelected);
    // textChanged() fires for setText() calls from code as well as for typing. Code that fills the
    // field with a supply's address therefore also triggers this slot; the name field below
    // behaves the same.
    connect(m_ipEdit, &QLineEdit::textChanged, this, &SupplyDialogBase::handleIPChanged);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &SupplyDialogBase::handleNameChanged);
    connect(m_discoverButton, &QPushButton::clicked, this, &SupplyDialogBase::handleDiscover);
    connect(m_nameButton, &QPushButton::clicked, this, &SupplyDialogBase::handleUpdateName);
    connect(m_ipButton, &QPushButton::clicked, this, &SupplyDialogBase::handleUpdateIP);
    // toggled() follows any change of the check state, including one made by setChecked(), but
    // stays silent when the state is already the one asked for.
    connect(m_lockedCheck, &QCheckBox::toggled, this, &SupplyDialogBase::handleLockChanged);
}

// Sets all visible texts, both at construction and after a change of language. It also puts the
// count and the value labels back to their placeholders, so a subclass that has filled them must
// write its values again afterwards. The two edit fields are not touched.
void SupplyDialogBase::languageChange()
{
    setWindowTitle(tr("Interface Editor"));
    m_countLabel->setText(tr("No interfaces"));
    setItemTexts(m_filterCombo, {tr("Show All"), tr("Show Associated"), tr("Show Unassociated"),
                                 tr("Show Fake Supplies"), tr("Show Real Supplies")});
    setItemTexts(m_sortCombo,
                 {tr("Sort By Name"), tr("Sort By IP Address"), tr("Sort By Serial Number")});
    m_refreshButton->setText(tr("Refresh"));

    m_infoBox->setTitle(tr("Interface Info"));
    textLabel1->setText(tr("Name"));
    m_nameButton->setText(tr("Update"));
    textLabel2->setText(tr("IP Address"));
    m_ipButton->setText(tr("Update"));
    m_lockedCheck->setText(tr("Locked"));
    textLabel3->setText(tr("MAC Address"));
    m_macLabel->setText(tr("unknown"));
    textLabel4->setText(tr("Serial Number"));
    m_serialLabel->setText(tr("unknown"));
    textLabel5->setText(tr("Protocol Version"));
    m_versionLabel->setText(tr("unknown"));
    textLabel6->setText(tr("Supply Version"));
    m_supplyLabel->setText(tr("unknown"));

    groupBox2->setTitle(tr("Fixture Info"));
    textLabel7->setText(tr("Outputs"));
    m_outputLabel->setText(tr("unknown"));
    textLabel8->setText(tr("Nodes"));
    m_fixtureLabel->setText(tr("unknown"));
    m_discoverButton->setText(tr("Discover"));

    groupBox3->setTitle(tr("Template Info"));
    textLabel9->setText(tr("Template Name"));
    m_templateNameLabel->setText(tr("unknown"));
    textLabel10->setText(tr("Template Outputs"));
    m_templateOutputLabel->setText(tr("unknown"));
    textLabel11->setText(tr("Template Fixtures"));
    m_templateFixtureLabel->setText(tr("unknown"));
    textLabel12->setText(tr("Template Nodes"));
    m_templateLightLabel->setText(tr("unknown"));
}

void SupplyDialogBase::changeEvent(QEvent *e)
{
    // Installing or removing a translator makes Qt send LanguageChange. Here the call is virtual
    // in full, so a subclass's languageChange() runs.
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    // Passed on for each kind of event, the handled one included, so that QDialog's own reaction
    // still takes place.
    QDialog::changeEvent(e);
}

// This and the slots below are the defaults a control reaches when no subclass overrides them:
// they log their name and change nothing.
void SupplyDialogBase::refreshList()
{
    qWarning("SupplyDialogBase::refreshList(): Not implemented yet");
}

void SupplyDialogBase::filterSelected(int)
{
    qWarning("SupplyDialogBase::filterSelected(int): Not implemented yet");
}

void SupplyDialogBase::sortSelected(int)
{
    qWarning("SupplyDialogBase::sortSelected(int): Not implemented yet");
}

void SupplyDialogBase::handleIPChanged(const QString &)
{
    qWarning("SupplyDialogBase::handleIPChanged(const QString&): Not implemented yet");
}

void SupplyDialogBase::handleDiscover()
{
    qWarning("SupplyDialogBase::handleDiscover(): Not implemented yet");
}

void SupplyDialogBase::handleLockChanged(bool)
{
    qWarning("SupplyDialogBase::handleLockChanged(bool): Not implemented yet");
}

void SupplyDialogBase::handleNameChanged(const QString &)
{
    qWarning("SupplyDialogBase::handleNameChanged(const QString&): Not implemented yet");
}

void SupplyDialogBase::handleUpdateName()
{
    qWarning("SupplyDialogBase::handleUpdateName(): Not implemented yet");
}

void SupplyDialogBase::handleUpdateIP()
{
    qWarning("SupplyDialogBase::handleUpdateIP(): Not implemented yet");
}

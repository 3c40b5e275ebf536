/*
 * Builds a preferences dialog with a colour page and a performance page, and routes its controls
 * to virtual slots. The constructor creates the widgets without visible text, calls
 * languageChange() to fill the text in, and makes its own connections last. changeEvent() calls
 * languageChange() again when the application language changes, so that method relies on the
 * widgets existing and leaves their values alone. Because the slots are virtual, a connection made
 * here reaches the override of a derived class.
 */
#include "PrefsDialogBase.h"

#include "ChoiceDialogLayout.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Sets the object name and hands the same pointer back, so that a widget or layout can be created,
// named and stored in one expression. The name is read as Latin-1, so keep it to plain ASCII.
template <class T>
T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Creating the layout with owner as its parent installs it on that widget, which then owns it. A
// widget takes one layout, so call this once per owner.
template <class Layout>
Layout *boxLayout(QWidget *owner, const char *name)
{
    auto *layout = named(new Layout(owner), name);
    layout->setContentsMargins(ChoiceDialogLayout::Margin, ChoiceDialogLayout::Margin,
                               ChoiceDialogLayout::Margin, ChoiceDialogLayout::Margin);
    layout->setSpacing(ChoiceDialogLayout::Spacing);
    return layout;
}

// Makes a colour swatch. An empty frame has no content to give it a size, so the minimum of 40 by
// 20 keeps it from collapsing in the grid.
QFrame *colorFrame(QWidget *parent, const char *name)
{
    auto *frame = named(new QFrame(parent), name);
    frame->setMinimumSize(40, 20);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // A plain frame paints only its border; filling the background is what lets a colour set in
    // its palette show inside it.
    frame->setAutoFillBackground(true);
    return frame;
}
} // namespace

PrefsDialogBase::PrefsDialogBase(QWidget *parent, const QString &name, bool modal,
                                 Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    // Must come first: the tab widget and the button row are both added to the layout returned
    // here.
    auto *layout = ChoiceDialogLayout::setUp(this, name, QStringLiteral("PrefsDialogBase"), modal);

    tabWidget = named(new QTabWidget(this), "tabWidget");

    // Colours: one row of label, frame and button per colour.
    Widget9 = named(new QWidget(tabWidget), "Widget9");
    auto *colorsPage = boxLayout<QVBoxLayout>(Widget9, "Widget9Layout");
    m_colorBox = named(new QGroupBox(Widget9), "m_colorBox");
    auto *grid = boxLayout<QGridLayout>(m_colorBox, "m_colorBoxLayout");
    // Each row holds references to the member pointers, not copies. The members are still unset at
    // this point, and the loop stores the new widgets through the references. The const array does
    // not prevent that, because the pointers referred to change and not the references.
    struct Row
    {
        QLabel *&label;
        const char *labelName;
        QFrame *&frame;
        const char *frameName;
        QPushButton *&button;
        const char *buttonName;
    };
    const Row rows[] = {
        {textLabel1, "textLabel1", m_selFrame, "m_selFrame", m_selButton, "m_selButton"},
        {textLabel2, "textLabel2", m_firstFrame, "m_firstFrame", m_firstButton, "m_firstButton"},
        {textLabel3, "textLabel3", m_lastFrame, "m_lastFrame", m_lastButton, "m_lastButton"},
        {textLabel4, "textLabel4", m_nodeFrame, "m_nodeFrame", m_nodeButton, "m_nodeButton"},
        {textLabel5, "textLabel5", m_regionFrame, "m_regionFrame", m_regionButton, "m_regionButton"},
        {textLabel1_2, "textLabel1_2", m_canvasFrame, "m_canvasFrame", m_canvasButton,
         "m_canvasButton"},
        {textLabel1_2_2, "textLabel1_2_2", m_backgroundFrame, "m_backgroundFrame",
         m_backgroundButton, "m_backgroundButton"},
    };
    // Counts grid rows: the seven entries fill rows 0 to 6, so textLabel5 and its frame and button
    // land in row 4. The spacer and the reset button below use the fixed rows 7 and 8, so an
    // eighth colour means moving both down.
    int r = 0;
    for (const Row &row : rows) {
        row.label = named(new QLabel(m_colorBox), row.labelName);
        row.frame = colorFrame(m_colorBox, row.frameName);
        row.button = named(new QPushButton(m_colorBox), row.buttonName);
        grid->addWidget(row.label, r, 0);
        grid->addWidget(row.frame, r, 1);
        grid->addWidget(row.button, r, 2);
        ++r;
    }
    // This row takes up the spare height, which keeps the colour rows together at the top and the
    // reset button at the bottom.
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 0);
    m_resetButton = named(new QPushButton(m_colorBox), "m_resetButton");
    grid->addWidget(m_resetButton, 8, 2);
    colorsPage->addWidget(m_colorBox);
    // The title stays empty until languageChange() finds the tab again through its page widget.
    tabWidget->addTab(Widget9, QString());

    // Performance switches.
    TabPage = named(new QWidget(tabWidget), "TabPage");
    auto *performancePage = boxLayout<QVBoxLayout>(TabPage, "TabPageLayout");
    groupBox3 = named(new QGroupBox(TabPage), "groupBox3");
    auto *general = boxLayout<QVBoxLayout>(groupBox3, "groupBox3Layout");
    m_autoBox = named(new QCheckBox(groupBox3), "m_autoBox");
    // Checked before autoSaveStateChanged() is connected, so this initial change does not call the
    // slot.
    m_autoBox->setChecked(true);
    general->addWidget(m_autoBox);
    // The row has no parent until addLayout() hands it to the group box's layout, so its widgets
    // name groupBox3 as their parent themselves.
    auto *intervalRow = ChoiceDialogLayout::newRow<QHBoxLayout>(QStringLiteral("layout1"));
    m_autoLabel1 = named(new QLabel(groupBox3), "m_autoLabel1");
    m_autoSpin = named(new QSpinBox(groupBox3), "m_autoSpin");
    // Counted in minutes, as the label after the box says. setValue() clamps to this range: 0
    // would become 1, and 200 would become 120.
    m_autoSpin->setRange(1, 120);
    m_autoSpin->setValue(5);
    m_autoLabel2 = named(new QLabel(groupBox3), "m_autoLabel2");
    intervalRow->addWidget(m_autoLabel1);
    intervalRow->addWidget(m_autoSpin);
    intervalRow->addWidget(m_autoLabel2);
    intervalRow->addStretch();
    general->addLayout(intervalRow);
    m_toolTipsBox = named(new QCheckBox(groupBox3), "m_toolTipsBox");
    m_toolTipsBox->setChecked(true);
    general->addWidget(m_toolTipsBox);
    performancePage->addWidget(groupBox3);
    groupBox2 = named(new QGroupBox(TabPage), "groupBox2");
    auto *map = boxLayout<QVBoxLayout>(groupBox2, "groupBox2Layout");
    m_repaintBox = named(new QCheckBox(groupBox2), "m_repaintBox");
    m_repaintBox->setChecked(true);
    map->addWidget(m_repaintBox);
    performancePage->addWidget(groupBox2);
    performancePage->addStretch();
    tabWidget->addTab(TabPage, QString());

    layout->addWidget(tabWidget);

    // OK accepts first and then writes the settings: both happen before
    // exec() returns, so the caller applies what was written.
    ChoiceDialogLayout::addButtonRow(this, layout, buttonOk, buttonCancel);

    // While the constructor runs, this virtual call reaches this class's version and not an
    // override, so a derived class has to set its extra texts itself. It needs both pages and the
    // two buttons from addButtonRow() to exist.
    languageChange();
    // Done after the texts are set, since they affect the size hint. The larger value wins in each
    // direction: a hint of 600 by 300 gives 600 by 418.
    resize(minimumSizeHint().expandedTo(QSize(531, 418)));

    // Qt runs slots in the order they were connected, so this must stay behind addButtonRow() to
    // keep handleOk() after the accept.
    connect(buttonOk, &QPushButton::clicked, this, &PrefsDialogBase::handleOk);
    connect(m_selButton, &QPushButton::clicked, this, &PrefsDialogBase::setSelColor);
    connect(m_firstButton, &QPushButton::clicked, this, &PrefsDialogBase::setFirstColor);
    connect(m_lastButton, &QPushButton::clicked, this, &PrefsDialogBase::setLastColor);
    connect(m_nodeButton, &QPushButton::clicked, this, &PrefsDialogBase::setNodeColor);
    connect(m_regionButton, &QPushButton::clicked, this, &PrefsDialogBase::setRegionColor);
    connect(m_canvasButton, &QPushButton::clicked, this, &PrefsDialogBase::setCanvasColor);
    connect(m_backgroundButton, &QPushButton::clicked, this, &PrefsDialogBase::setBackgroundColor);
    connect(m_resetButton, &QPushButton::clicked, this, &PrefsDialogBase::resetColors);
    // Unlike clicked, stateChanged also fires when code changes the box with setChecked(), so
    // loading a stored setting can reach the slot too.
    connect(m_autoBox, &QCheckBox::stateChanged, this, &PrefsDialogBase::autoSaveStateChanged);
}

PrefsDialogBase::~PrefsDialogBase() = default;

// Replaces texts only and leaves checks, numbers and colours as they are, so it can run again at
// any time while the dialog is open. A new widget with visible text needs a line here, or it stays
// blank.
void PrefsDialogBase::languageChange()
{
    setWindowTitle(tr("Preferences"));
    m_colorBox->setTitle(tr("Colors"));
    textLabel1->setText(tr("Selection Color"));
    textLabel2->setText(tr("First Node Color"));
    textLabel3->setText(tr("Last Node Color"));
    textLabel4->setText(tr("Default Node Color"));
    textLabel5->setText(tr("Default Region Color"));
    textLabel1_2->setText(tr("Canvas Color"));
    textLabel1_2_2->setText(tr("Background Color"));
    for (QPushButton *b : {m_selButton, m_firstButton, m_lastButton, m_nodeButton, m_regionButton,
                           m_canvasButton, m_backgroundButton})
        b->setText(tr("Set Color..."));
    m_resetButton->setText(tr("Reset To Defaults"));
    // Looking the tab up by its page keeps the title right even if the order of the tabs changes.
    tabWidget->setTabText(tabWidget->indexOf(Widget9), tr("Colors"));
    groupBox3->setTitle(tr("General"));
    m_autoBox->setText(tr("Enable Autosave"));
    m_autoLabel1->setText(tr("Autosave every"));
    m_autoLabel2->setText(tr("minutes"));
    m_toolTipsBox->setText(tr("Enable Tool Tips"));
    // The trailing space is part of the source text that translations are looked up by, so
    // trimming it here would lose an existing match.
    groupBox2->setTitle(tr("Map "));
    m_repaintBox->setText(tr("Repaint map on template change"));
    tabWidget->setTabText(tabWidget->indexOf(TabPage), tr("Performance"));
    ChoiceDialogLayout::setButtonTexts(buttonOk, tr("&OK"), buttonCancel, tr("&Cancel"));
}

// Many kinds of change arrive here, such as font, style and enabled state. All are passed on, so
// that QDialog still does its own handling.
void PrefsDialogBase::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(e);
}

void PrefsDialogBase::setBackgroundColor()
{
    qWarning("PrefsDialogBase::setBackgroundColor(): Not implemented yet");
}

void PrefsDialogBase::setSelColor()
{
    qWarning("PrefsDialogBase::setSelColor(): Not implemented yet");
}

void PrefsDialogBase::setFirstColor()
{
    qWarning("PrefsDialogBase::setFirstColor(): Not implemented yet");
}

void PrefsDialogBase::setLastColor()
{
    qWarning("PrefsDialogBase::setLastColor(): Not implemented yet");
}

void PrefsDialogBase::setNodeColor()
{
    qWarning("PrefsDialogBase::setNodeColor(): Not implemented yet");
}

void PrefsDialogBase::setRegionColor()
{
    qWarning("PrefsDialogBase::setRegionColor(): Not implemented yet");
}

void PrefsDialogBase::handleOk()
{
    qWarning("PrefsDialogBase::handleOk(): Not implemented yet");
}

void PrefsDialogBase::resetColors()
{
    qWarning("PrefsDialogBase::resetColors(): Not implemented yet");
}

void PrefsDialogBase::setCanvasColor()
{
    qWarning("PrefsDialogBase::setCanvasColor(): Not implemented yet");
}

void PrefsDialogBase::autoSaveStateChanged(int)
{
    qWarning("PrefsDialogBase::autoSaveStateChanged(int): Not implemented yet");
}

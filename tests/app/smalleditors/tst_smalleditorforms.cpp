// The region editor, smart associate and preferences forms built alone:
// names, texts, initial states, and the warning each unimplemented slot
// writes when its widget is used.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "PrefsDialogBase.h"
#include "RegionDialogBase.h"
#include "SmartAssociateDialogBase.h"

namespace {

// The form has no parent, so the returned pointer is its sole owner and each data row works on a
// fresh form.
std::unique_ptr<QDialog> makeForm(const QString &form)
{
    if (form == QLatin1String("RegionDialogBase"))
        return std::make_unique<RegionDialogBase>();
    if (form == QLatin1String("SmartAssociateDialogBase"))
        return std::make_unique<SmartAssociateDialogBase>();
    // Any other name ends up here too. A misspelt form name in a data row is then caught by the
    // objectName() comparison in texts().
    return std::make_unique<PrefsDialogBase>();
}

// The text a widget shows: a label's or button's text, a box's title.
QString textOf(QObject *o)
{
    // Check boxes, radio buttons and push buttons all come through the QAbstractButton branch.
    // QGroupBox is not a button, so it needs a branch of its own.
    if (auto *l = qobject_cast<QLabel *>(o))
        return l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        return b->text();
    if (auto *g = qobject_cast<QGroupBox *>(o))
        return g->title();
    // A marker instead of an empty string, so that a widget of an unexpected kind fails the
    // comparison with a readable message.
    return QStringLiteral("<no text>");
}

QStringList comboTexts(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// Searches the whole tree below parent, not just direct children, and gives null when the name or
// the type does not match. Layouts can be found this way as well, since they are QObjects.
template <class T>
T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

// Works on the base forms themselves, without the editors derived from them, so using a widget
// runs the base slot and writes its warning. Tests that use such a widget announce the message
// with ignoreMessage() beforehand; an announced message that does not arrive fails the test.
class TestSmallEditorForms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<QString>("form");
        // Qt Test turns a plain string literal streamed into a row into a QString, so the literals
        // in the rows below fit this column type.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("minimumSize");
        QTest::addColumn<QStringList>("namesAndTexts"); // name, text, name, text ...
        QTest::newRow("region editor")
            << "RegionDialogBase" << "Region Editor" << QSize(513, 492)
            << QStringList{"m_addButton", "New", "m_deleteButton", "Delete", "m_infoBox",
                           "Region Information", "textLabel1", "Name", "m_colorButton",
                           "Set Color..."};
        // Button texts are expected with their mnemonic mark, because text() returns "&OK" and not
        // the "OK" seen on screen.
        QTest::newRow("smart associate")
            << "SmartAssociateDialogBase" << "Smart Associate" << QSize(364, 480)
            << QStringList{"groupBox1", "Order", "textLabel3", "Direction", "textLabel1",
                           "Row Order", "textLabel2", "Column Order", "m_templateButtonGroup",
                           "Templates", "m_allTemplatesRadio", "All Templates",
                           "m_selectedTemplatesRadio", "Selected Templates",
                           "m_regionTemplatesRadio", "Templates In Region", "m_skipCheck",
                           "Skip Associated Templates", "m_supplyButtonGroup", "Supplies",
                           "m_allSuppliesRadio", "All Supplies", "m_rangeSuppliesRadio",
                           "Supplies In Range", "m_startLabel", "Start", "m_endLabel", "End",
                           "buttonOk", "&OK", "buttonCancel", "&Cancel"};
        // The comparison is exact, so the blank at the end of "Map " counts. The seven buttons
        // with the same text "Set Color..." are told apart by their object names.
        QTest::newRow("preferences")
            << "PrefsDialogBase" << "Preferences" << QSize(531, 418)
            << QStringList{"m_colorBox", "Colors", "textLabel1", "Selection Color", "textLabel2",
                           "First Node Color", "textLabel3", "Last Node Color", "textLabel4",
                           "Default Node Color", "textLabel5", "Default Region Color",
                           "textLabel1_2", "Canvas Color", "textLabel1_2_2", "Background Color",
                           "m_selButton", "Set Color...", "m_firstButton", "Set Color...",
                           "m_lastButton", "Set Color...", "m_nodeButton", "Set Color...",
                           "m_regionButton", "Set Color...", "m_canvasButton", "Set Color...",
                           "m_backgroundButton", "Set Color...", "m_resetButton",
                           "Reset To Defaults", "groupBox3", "General", "m_autoBox",
                           "Enable Autosave", "m_autoLabel1", "Autosave every", "m_autoLabel2",
                           "minutes", "m_toolTipsBox", "Enable Tool Tips", "groupBox2", "Map ",
                           "m_repaintBox", "Repaint map on template change", "buttonOk", "&OK",
                           "buttonCancel", "&Cancel"};
    }
    void texts()
    {
        QFETCH(QString, form);
        QFETCH(QString, caption);
        QFETCH(QSize, minimumSize);
        QFETCH(QStringList, namesAndTexts);
        // Building a form writes no warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // The pattern above matches any message and stays in force until this data row ends, so
        // the language change at the end must be free of warnings too.
        std::unique_ptr<QDialog> dialog = makeForm(form);
        QCOMPARE(dialog->objectName(), form);
        QCOMPARE(dialog->windowTitle(), caption);
        QVERIFY(dialog->isSizeGripEnabled());
        QVERIFY(!dialog->isModal());
        // The size is a lower bound, not an exact value, since fonts and style may make the form
        // larger than, say, 513x492.
        QVERIFY2(dialog->width() >= minimumSize.width() && dialog->height() >= minimumSize.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));
        // Walks the list in pairs: the ten entries of the region editor give i = 0, 2, 4, 6, 8. A
        // last name without a text would be passed over, so the lists must have even length.
        for (int i = 0; i + 1 < namesAndTexts.size(); i += 2) {
            // findChildren() instead of findChild(), so that a name used twice fails just like a
            // missing one.
            const QList<QWidget *> found = dialog->findChildren<QWidget *>(namesAndTexts.at(i));
            QVERIFY2(found.size() == 1, qPrintable(namesAndTexts.at(i)));
            QCOMPARE(textOf(found.first()), namesAndTexts.at(i + 1));
        }
        // The texts are set again on a language change.
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once and does not take ownership, so the event may live on the
        // stack. No translator is installed, hence the caption has to come out the same as before.
        QCoreApplication::sendEvent(dialog.get(), &change);
        QCOMPARE(dialog->windowTitle(), caption);
    }

    void namedDialog()
    {
        // The third argument makes the dialog modal. The forms in texts() are built without it and
        // are expected to be modeless.
        RegionDialogBase region(nullptr, QStringLiteral("region dialog"), true);
        QCOMPARE(region.objectName(), QStringLiteral("region dialog"));
        QVERIFY(region.isModal());
        PrefsDialogBase prefs(nullptr, QStringLiteral("prefs dialog"));
        QCOMPARE(prefs.objectName(), QStringLiteral("prefs dialog"));
    }

    void regionEditorLayout()
    {
        RegionDialogBase form;
        QVERIFY(child<QLayout>(&form, "RegionDialogBaseLayout"));
        auto *splitter = child<QSplitter>(&form, "splitter2");
        // The pointer is tested first, so a missing splitter fails here and the lines below never
        // use a null pointer.
        QVERIFY(splitter && splitter->orientation() == Qt::Horizontal);
        QCOMPARE(splitter->count(), 2);
        // A splitter holds widgets, not layouts, so these two panes are plain widgets in spite of
        // their names. The index is the position: layout16 comes first, layout5 second.
        QCOMPARE(splitter->widget(0)->objectName(), QStringLiteral("layout16"));
        QCOMPARE(splitter->widget(1)->objectName(), QStringLiteral("layout5"));
        for (const char *row : {"layout3", "layout4"})
            QVERIFY2(child<QLayout>(&form, row), row);
        // frameStyle() returns shape and shadow combined in one int, so a single comparison covers
        // both; the cast gives both sides the same type.
        QCOMPARE(form.m_listBox->frameStyle(), int(QFrame::StyledPanel | QFrame::Sunken));
        QCOMPARE(form.m_colorFrame->frameStyle(), int(QFrame::StyledPanel | QFrame::Sunken));
        // The minimum size keeps the colour patch from shrinking to nothing, and filling the
        // background is what makes a palette colour visible in it.
        QVERIFY(form.m_colorFrame->minimumWidth() >= 25 && form.m_colorFrame->minimumHeight() >= 20);
        QVERIFY(form.m_colorFrame->autoFillBackground());
        // Enter in the name edit presses no button.
        for (QPushButton *b : {form.m_addButton, form.m_deleteButton, form.m_colorButton})
            QVERIFY(!b->autoDefault() && !b->isDefault());
        QVERIFY(form.m_nameEdit->isEnabled() && form.m_colorButton->isEnabled());
    }

    void smartAssociateInitialState()
    {
        SmartAssociateDialogBase form;
        // The parentheses around the list are needed: the preprocessor would otherwise take the
        // comma inside the braces as the start of another macro argument.
        QCOMPARE(comboTexts(form.m_directionCombo),
                 (QStringList{"Rows Then Columns", "Columns Then Rows"}));
        QCOMPARE(comboTexts(form.m_rowCombo), (QStringList{"Left To Right", "Right To Left"}));
        QCOMPARE(comboTexts(form.m_columnCombo), (QStringList{"Top To Bottom", "Bottom To Top"}));
        for (QComboBox *c : {form.m_directionCombo, form.m_rowCombo, form.m_columnCombo})
            QCOMPARE(c->currentIndex(), 0);
        QVERIFY(form.m_allTemplatesRadio->isChecked());
        QVERIFY(!form.m_selectedTemplatesRadio->isChecked());
        QVERIFY(!form.m_regionTemplatesRadio->isChecked());
        // Skip is checked together with a radio button, which works because it is outside their
        // exclusive group.
        QVERIFY(form.m_skipCheck->isChecked());
        // The region box starts disabled, in line with Templates In Region being unchecked; the
        // range widgets below are disabled likewise while All Supplies is checked.
        QVERIFY(!form.m_regionCombo->isEnabled());
        QVERIFY(form.m_allSuppliesRadio->isChecked());
        QVERIFY(!form.m_rangeSuppliesRadio->isChecked());
        // The casts give the braced list a single element type; labels and combo boxes mixed would
        // not let the compiler deduce one.
        for (QWidget *w : {static_cast<QWidget *>(form.m_startLabel),
                           static_cast<QWidget *>(form.m_startCombo),
                           static_cast<QWidget *>(form.m_endLabel),
                           static_cast<QWidget *>(form.m_endCombo)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(form.m_startCombo->minimumWidth() >= 150);
        QVERIFY(form.buttonOk->isDefault());
        // The ids are part of what is tested, as the slots receive an int. The All radios have id
        // 0, which checkedId() shows below, and a button outside the group yields -1.
        QCOMPARE(form.m_templateButtons->id(form.m_regionTemplatesRadio), 2);
        QCOMPARE(form.m_supplyButtons->id(form.m_rangeSuppliesRadio), 1);
        // The skip box is no member of the exclusive radio group.
        QCOMPARE(form.m_templateButtons->id(form.m_skipCheck), -1);
        QCOMPARE(form.m_templateButtons->checkedId(), 0);
        QCOMPARE(form.m_supplyButtons->checkedId(), 0);
        // The combo items survive a language change, current index kept.
        form.m_rowCombo->setCurrentIndex(1);
        // Index 1 was chosen first on purpose: a refill that fell back to 0 would go unnoticed if
        // the box still stood at its initial index.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&form, &change);
        // Items added again without clearing the old ones would make this 4.
        QCOMPARE(form.m_rowCombo->count(), 2);
        QCOMPARE(form.m_rowCombo->currentIndex(), 1);
    }

    // Checking or unchecking Skip leaves the checked radio as it is.
    void skipIsIndependentOfTheRadios()
    {
        SmartAssociateDialogBase form;
        // Each ignoreMessage() call covers one message and has to come before the click that
        // causes it, which is why it is repeated inside the loop.
        QTest::ignoreMessage(QtWarningMsg,
                             "SmartAssociateDialogBase::templateButtonClicked(int): Not implemented yet");
        form.m_regionTemplatesRadio->click();
        // Skip starts checked, so the first click gives false and the second true.
        for (bool checked : {false, true}) {
            QTest::ignoreMessage(QtWarningMsg,
                                 "SmartAssociateDialogBase::templateButtonClicked(int): Not implemented yet");
            // Skip shares the slot of the radio buttons although it is not in their group, so this
            // click writes the same warning.
            form.m_skipCheck->click();
            QCOMPARE(form.m_skipCheck->isChecked(), checked);
            QVERIFY(form.m_regionTemplatesRadio->isChecked());
            QCOMPARE(form.m_templateButtons->checkedId(), 2);
        }
    }

    void preferencesInitialState()
    {
        PrefsDialogBase form;
        QCOMPARE(form.tabWidget->count(), 2);
        QCOMPARE(form.tabWidget->widget(0)->objectName(), QStringLiteral("Widget9"));
        QCOMPARE(form.tabWidget->tabText(0), QStringLiteral("Colors"));
        QCOMPARE(form.tabWidget->widget(1)->objectName(), QStringLiteral("TabPage"));
        QCOMPARE(form.tabWidget->tabText(1), QStringLiteral("Performance"));
        for (QCheckBox *b : {form.m_autoBox, form.m_toolTipsBox, form.m_repaintBox})
            QVERIFY(b->isChecked());
        // The box counts in minutes, going by the label behind it. With a minimum of 1 an interval
        // of zero cannot be entered.
        QCOMPARE(form.m_autoSpin->minimum(), 1);
        QCOMPARE(form.m_autoSpin->maximum(), 120);
        QCOMPARE(form.m_autoSpin->value(), 5);
        // All seven colour patches must look alike. They are raised, unlike the sunken patch of
        // the region editor.
        for (QFrame *f : {form.m_selFrame, form.m_firstFrame, form.m_lastFrame, form.m_nodeFrame,
                          form.m_regionFrame, form.m_canvasFrame, form.m_backgroundFrame}) {
            QVERIFY(f->minimumWidth() >= 40 && f->minimumHeight() >= 20);
            QCOMPARE(f->frameStyle(), int(QFrame::StyledPanel | QFrame::Raised));
            QVERIFY(f->autoFillBackground());
        }
        QVERIFY(form.buttonOk->isDefault());
    }

    // Using each widget reaches the form's own slot, which only warns.
    void wiring_data()
    {
        // Each row names a form, a widget to use and the complete warning expected. The message is
        // matched literally, so the slot signature must be spelt as the form writes it, down to
        // "const QString&".
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("message");
        const QString region = QStringLiteral("RegionDialogBase");
        QTest::newRow("new region") << region << "m_addButton"
                                    << "RegionDialogBase::newRegion(): Not implemented yet";
        QTest::newRow("delete region") << region << "m_deleteButton"
                                       << "RegionDialogBase::deleteRegion(): Not implemented yet";
        QTest::newRow("region colour") << region << "m_colorButton"
                                       << "RegionDialogBase::setColor(): Not implemented yet";
        QTest::newRow("region name")
            << region << "m_nameEdit"
            << "RegionDialogBase::nameChanged(const QString&): Not implemented yet";
        QTest::newRow("region row") << region << "m_listBox"
                                    << "RegionDialogBase::regionSelected(int): Not implemented yet";

        const QString smart = QStringLiteral("SmartAssociateDialogBase");
        // One slot serves several widgets, so its message is kept once and shared by the rows of
        // the three radios and the skip box.
        const QString templateSlot = QStringLiteral(
            "SmartAssociateDialogBase::templateButtonClicked(int): Not implemented yet");
        const QString supplySlot = QStringLiteral(
            "SmartAssociateDialogBase::supplyButtonClicked(int): Not implemented yet");
        // The widget name doubles as the row's tag, so a failure names the widget concerned.
        // addRow() formats the tag, hence the "%s".
        for (const char *w : {"m_allTemplatesRadio", "m_selectedTemplatesRadio",
                              "m_regionTemplatesRadio", "m_skipCheck"})
            QTest::addRow("%s", w) << smart << w << templateSlot;
        for (const char *w : {"m_allSuppliesRadio", "m_rangeSuppliesRadio"})
            QTest::addRow("%s", w) << smart << w << supplySlot;

        const QString prefs = QStringLiteral("PrefsDialogBase");
        // Pairs of widget and slot. The loop puts the slot into the message, so "m_selButton"
        // expects "PrefsDialogBase::setSelColor(): Not implemented yet". m_autoBox is a check box,
        // and a click always changes its state, which is what its slot reports.
        const std::pair<const char *, const char *> buttons[] = {
            {"m_selButton", "setSelColor()"},          {"m_firstButton", "setFirstColor()"},
            {"m_lastButton", "setLastColor()"},        {"m_nodeButton", "setNodeColor()"},
            {"m_regionButton", "setRegionColor()"},    {"m_canvasButton", "setCanvasColor()"},
            {"m_backgroundButton", "setBackgroundColor()"}, {"m_resetButton", "resetColors()"},
            {"buttonOk", "handleOk()"},                {"m_autoBox", "autoSaveStateChanged(int)"}};
        for (const auto &[w, slot] : buttons)
            QTest::addRow("%s", w) << prefs << w
                                   << QStringLiteral("PrefsDialogBase::%1: Not implemented yet")
                                          .arg(QLatin1String(slot));
    }
    void wiring()
    {
        QFETCH(QString, form);
        QFETCH(QString, widget);
        QFETCH(QString, message);
        std::unique_ptr<QDialog> dialog = makeForm(form);
        QWidget *w = dialog->findChild<QWidget *>(widget);
        QVERIFY(w);
        // This announces the one permitted warning. Announced messages are taken out before the
        // catch-all below is applied, so the two do not conflict.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
        // Only that one warning: any other fails the row.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // Covers check boxes and radios too. The All radios are already checked, so clicking them
        // changes no state, yet the warning still has to appear: the slot must hang on the click
        // and not on a toggle.
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->click();
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // A single key is one change of text and therefore one warning; a second key would
            // write another and fail the row.
            QTest::keyClick(edit, Qt::Key_A);
        } else if (auto *list = qobject_cast<QListWidget *>(w)) {
            // Row 0 can become current only once an item exists, and that change of row is what
            // calls the slot.
            list->addItem(QStringLiteral("row"));
            list->setCurrentRow(0);
        }
        // Lets queued events run while the catch-all is still in force, so a warning that comes
        // late also fails the row.
        QCoreApplication::processEvents();
    }
};

// The forms are widgets and need a QApplication, which this macro creates before it runs the
// tests.
QTEST_MAIN(TestSmallEditorForms)
#include "tst_smalleditorforms.moc"

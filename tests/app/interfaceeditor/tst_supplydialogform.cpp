// The interface editor's form built alone: names, texts, initial states,
// tab order, and the wiring of every widget to its virtual slot.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QtTest>

#include <functional>

#include "SupplyDialogBase.h"

// Builds a fresh SupplyDialogBase in each test body and reads it back through its public widget
// pointers or by object name, so no test leans on another's state. The texts and wiring tests are
// table driven: the _data function fills rows and QtTest runs the body once for each. Wiring is
// proved by the base class's own slots, which print a "Not implemented yet" warning naming
// themselves; the test expects exactly that line after it has set off the widget's signal. The
// form is never shown, so the size, focus and state checks read what construction alone has set.
class TestSupplyDialogForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesAndCaption();
    void texts_data();
    void texts();
    void combos();
    void initialStates();
    void tabOrder();
    void wiring_data();
    void wiring();
};

void TestSupplyDialogForm::namesAndCaption()
{
    // Must come before the form is built: from here on a warning of any text fails the test, such
    // as the one Qt prints for a connection to a signal that does not exist.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    SupplyDialogBase form;
    QCOMPARE(form.objectName(), QStringLiteral("SupplyDialogBase"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Interface Editor"));
    QVERIFY(form.isSizeGripEnabled());
    QVERIFY(!form.isModal());
    // Lower bounds, not exact sizes, so a style or font that needs more room still passes.
    QVERIFY(form.width() >= 673);
    QVERIFY(form.height() >= 623);
    QVERIFY(form.findChild<QSplitter *>(QStringLiteral("splitter1")));
    QCOMPARE(form.findChild<QSplitter *>()->orientation(), Qt::Horizontal);

    // Name and modality given to the constructor must win over the defaults checked above.
    SupplyDialogBase named(nullptr, QStringLiteral("supply dialog"), true);
    QCOMPARE(named.objectName(), QStringLiteral("supply dialog"));
    QVERIFY(named.isModal());
}

void TestSupplyDialogForm::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Pairs of object name and shown text. The name is also the row's tag, so a failure says which
    // widget is wrong. The text could not identify a widget: "Update" and "unknown" occur more
    // than once.
    const char *const rows[][2] = {
        {"m_countLabel", "No interfaces"},
        {"m_refreshButton", "Refresh"},
        {"m_infoBox", "Interface Info"},
        {"textLabel1", "Name"},
        {"m_nameButton", "Update"},
        {"textLabel2", "IP Address"},
        {"m_ipButton", "Update"},
        {"m_lockedCheck", "Locked"},
        {"textLabel3", "MAC Address"},
        {"m_macLabel", "unknown"},
        {"textLabel4", "Serial Number"},
        {"m_serialLabel", "unknown"},
        {"textLabel5", "Protocol Version"},
        {"m_versionLabel", "unknown"},
        {"textLabel6", "Supply Version"},
        {"m_supplyLabel", "unknown"},
        {"groupBox2", "Fixture Info"},
        {"textLabel7", "Outputs"},
        {"m_outputLabel", "unknown"},
        {"textLabel8", "Nodes"},
        {"m_fixtureLabel", "unknown"},
        {"m_discoverButton", "Discover"},
        {"groupBox3", "Template Info"},
        {"textLabel9", "Template Name"},
        {"m_templateNameLabel", "unknown"},
        {"textLabel10", "Template Outputs"},
        {"m_templateOutputLabel", "unknown"},
        {"textLabel11", "Template Fixtures"},
        {"m_templateFixtureLabel", "unknown"},
        {"textLabel12", "Template Nodes"},
        {"m_templateLightLabel", "unknown"},
    };
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
}

void TestSupplyDialogForm::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    SupplyDialogBase form;
    // Looked up as a plain QWidget because the row does not say which kind of widget carries the
    // name; the casts below find that out.
    QWidget *w = form.findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    // Stays empty if the widget is none of the three kinds below. The comparison then fails,
    // because no row expects an empty text.
    QString shown;
    if (auto *label = qobject_cast<QLabel *>(w))
        shown = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        shown = button->text();
    else if (auto *box = qobject_cast<QGroupBox *>(w))
        shown = box->title();
    QCOMPARE(shown, text);
}

void TestSupplyDialogForm::combos()
{
    SupplyDialogBase form;
    // Lists the items in index order, so the comparisons fix the order as well as the wording. The
    // order matters to anyone who handles the index that activated(int) carries.
    auto texts = [](QComboBox *combo) {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list.append(combo->itemText(i));
        return list;
    };
    QCOMPARE(texts(form.m_filterCombo),
             QStringList({"Show All", "Show Associated", "Show Unassociated",
                          "Show Fake Supplies", "Show Real Supplies"}));
    QCOMPARE(texts(form.m_sortCombo),
             QStringList({"Sort By Name", "Sort By IP Address", "Sort By Serial Number"}));
    QVERIFY(!form.m_filterCombo->isEditable());
    QVERIFY(!form.m_sortCombo->isEditable());
    QCOMPARE(form.m_filterCombo->currentIndex(), 0);
    QCOMPARE(form.m_sortCombo->currentIndex(), 0);

    // A second language change renames the items and keeps the choice.
    form.m_filterCombo->setCurrentIndex(3);
    QEvent change(QEvent::LanguageChange);
    // sendEvent returns only after the form has handled the event, so the results can be read at
    // once and the event may live on the stack.
    QCoreApplication::sendEvent(&form, &change);
    // Items added again instead of renamed would give 10 here, and a combo cleared and refilled
    // would fall back to index 0 below.
    QCOMPARE(form.m_filterCombo->count(), 5);
    QCOMPARE(form.m_filterCombo->currentIndex(), 3);
}

void TestSupplyDialogForm::initialStates()
{
    SupplyDialogBase form;
    QCOMPARE(form.m_listBoxFrame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(form.m_listBoxFrame->frameShadow(), QFrame::Raised);
    QVERIFY(form.m_refreshButton->minimumWidth() >= 200);
    QVERIFY(form.m_nameEdit->minimumWidth() >= 100);
    QVERIFY(!form.m_lockedCheck->isChecked());
    QVERIFY(form.m_nameEdit->text().isEmpty());
    QVERIFY(form.m_ipEdit->text().isEmpty());
    // Enter in an edit presses no button: none is auto-default.
    for (QPushButton *b : form.findChildren<QPushButton *>()) {
        // Qt makes a push button inside a QDialog auto-default unless told otherwise, so the form
        // has to switch this off for each button, including one added later.
        QVERIFY2(!b->autoDefault(), qPrintable(b->objectName()));
        QVERIFY(!b->isDefault());
    }
    // Supply texts are shown as they are, never as markup.
    for (QLabel *l : {form.m_macLabel, form.m_supplyLabel, form.m_templateNameLabel})
        QCOMPARE(l->textFormat(), Qt::PlainText);
}

void TestSupplyDialogForm::tabOrder()
{
    SupplyDialogBase form;
    // The widgets that must follow one another directly under the Tab key. One left out, such as
    // m_nameEdit, may sit before the first or after the last, but not between two of these.
    const QList<QWidget *> expected = {form.m_refreshButton, form.m_filterCombo,
                                       form.m_sortCombo, form.m_discoverButton, form.m_ipEdit,
                                       form.m_lockedCheck};
    // Six widgets give five pairs; the last one's successor is not checked.
    for (int i = 0; i + 1 < expected.size(); ++i) {
        QWidget *next = expected[i]->nextInFocusChain();
        // The focus chain also holds labels, frames and other widgets that Tab passes over. The
        // chain is a ring, so the walk comes to an end even if no other widget takes Tab.
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        QCOMPARE(next, expected[i + 1]);
    }
}

void TestSupplyDialogForm::wiring_data()
{
    // Has to match the slot's warning character for character, spacing included, as in "const
    // QString&".
    QTest::addColumn<QString>("signature");
    QTest::addColumn<std::function<void(SupplyDialogBase &)>>("trigger");
    using F = std::function<void(SupplyDialogBase &)>;
    QTest::newRow("refresh") << "refreshList()"
                             << F([](SupplyDialogBase &f) { f.m_refreshButton->click(); });
    // Emitted by hand because QComboBox sends activated only for a choice by the user;
    // setCurrentIndex would not send it.
    QTest::newRow("filter") << "filterSelected(int)"
                            << F([](SupplyDialogBase &f) { emit f.m_filterCombo->activated(2); });
    QTest::newRow("sort") << "sortSelected(int)"
                          << F([](SupplyDialogBase &f) { emit f.m_sortCombo->activated(1); });
    // setText sends textChanged but not textEdited, so this row passes only if the slot hangs on
    // textChanged. The edit starts empty, which makes "1" a real change.
    QTest::newRow("ip") << "handleIPChanged(const QString&)"
                        << F([](SupplyDialogBase &f) { f.m_ipEdit->setText("1"); });
    QTest::newRow("name") << "handleNameChanged(const QString&)"
                          << F([](SupplyDialogBase &f) { f.m_nameEdit->setText("a"); });
    QTest::newRow("discover") << "handleDiscover()"
                              << F([](SupplyDialogBase &f) { f.m_discoverButton->click(); });
    QTest::newRow("update name") << "handleUpdateName()"
                                 << F([](SupplyDialogBase &f) { f.m_nameButton->click(); });
    QTest::newRow("update ip") << "handleUpdateIP()"
                               << F([](SupplyDialogBase &f) { f.m_ipButton->click(); });
    QTest::newRow("lock") << "handleLockChanged(bool)"
                          << F([](SupplyDialogBase &f) { f.m_lockedCheck->click(); });
}

void TestSupplyDialogForm::wiring()
{
    QFETCH(QString, signature);
    QFETCH(std::function<void(SupplyDialogBase &)>, trigger);
    SupplyDialogBase form;
    // Expects the message once: the test fails if it never comes. A second copy is no longer
    // ignored and falls to failOnWarning below, so a slot connected twice fails too, as does a
    // signal that reaches another slot that warns.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable("SupplyDialogBase::" + signature + ": Not implemented yet"));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    trigger(form);
}

QTEST_MAIN(TestSupplyDialogForm)
#include "tst_supplydialogform.moc"

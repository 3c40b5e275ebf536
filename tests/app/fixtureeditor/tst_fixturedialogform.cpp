// The fixture template editor's form, built alone: its widgets, texts,
// initial states and the wiring of every control to its slot.

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QtTest>
#include <functional>

#include "FixtureDialogBase.h"

namespace {

// Counts the warnings written while f runs; keeps the last one.
struct WarningCatcher
{
    // Static because a Qt message handler is a plain function pointer and carries no object. One
    // list therefore serves every capture, and captures must not be nested: an inner one would
    // empty the outer one's list.
    static inline QStringList caught;
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &msg)
    {
        // Messages of other types are dropped here, since nothing is passed on to the handler that
        // was replaced.
        if (type == QtWarningMsg)
            caught.append(msg);
    }
    static QStringList during(const std::function<void()> &f)
    {
        caught.clear();
        const QtMessageHandler old = qInstallMessageHandler(handler);
        f();
        // Only this line puts the previous handler back, so f has to return normally.
        qInstallMessageHandler(old);
        return caught;
    }
};

} // namespace

// QtTest runs the private slots itself: initTestCase first, then the tests, with wiring repeated
// for each row of wiring_data. Every test builds its own form, so none depends on what another
// left behind.
class TestFixtureDialogForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void widgetsAndTexts()
    {
        // Declared outside the lambda so that the form outlives the capture. Building it inside
        // catches what construction reports, such as a string-based connect that finds no matching
        // signal or slot.
        std::unique_ptr<FixtureDialogBase> made;
        const QStringList warnings = WarningCatcher::during([&] { made.reset(new FixtureDialogBase); });
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        FixtureDialogBase &form = *made;

        QCOMPARE(form.objectName(), QStringLiteral("FixtureDialogBase"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Fixture Template Editor"));
        QVERIFY(form.isSizeGripEnabled());
        QVERIFY(!form.isModal());
        // Lower bounds only, so a layout that needs more room still passes.
        QVERIFY(form.width() >= 653 && form.height() >= 605);
        QVERIFY(form.findChild<QSplitter *>(QStringLiteral("splitter")));
        QCOMPARE(form.splitter->orientation(), Qt::Horizontal);

        auto *list = form.findChild<QListWidget *>(QStringLiteral("m_fixtureBox"));
        QVERIFY(list);
        QCOMPARE(list->frameStyle(), int(QFrame::StyledPanel | QFrame::Sunken));
        QCOMPARE(list->iconSize(), QSize(15, 15));
        QCOMPARE(list->count(), 0);

        const QList<QPair<QString, QString>> buttons = {
            {"m_newButton", "New"}, {"m_deleteButton", "Delete"},
            {"m_renameButton", "Rename"}, {"m_cloneButton", "Clone"}};
        for (const auto &[name, text] : buttons) {
            auto *b = form.findChild<QPushButton *>(name);
            // Returns from the test with the missing name, before the null pointer is used below.
            QVERIFY2(b, qPrintable(name));
            QCOMPARE(b->text(), text);
            QVERIFY(b->isEnabled());
            // A modeless editor: Enter must press none of them.
            QVERIFY(!b->autoDefault());
            // The two flags are separate. A push button inside a QDialog is autoDefault unless
            // told otherwise, so the form has to switch that off explicitly.
            QVERIFY(!b->isDefault());
        }

        const QList<QPair<QString, QString>> labels = {
            {"textLabel1", "Number of nodes"}, {"textLabel2", "Associated with:  "},
            {"textLabel3", "Port"}, {"textLabel4", "Base Address"},
            {"m_associatedLabel", "none"}};
        for (const auto &[name, text] : labels) {
            auto *l = form.findChild<QLabel *>(name);
            QVERIFY2(l, qPrintable(name));
            QCOMPARE(l->text(), text);
        }
        QVERIFY(!form.m_associatedLabel->isEnabled());
        QVERIFY(form.m_associatedLabel->minimumWidth() >= 150);
        // Only the Active and Inactive colours are pinned to black; the Disabled group, which
        // applies while the label is disabled as it is here, is not checked.
        QCOMPARE(form.m_associatedLabel->palette().color(QPalette::Active, QPalette::WindowText),
                 QColor(Qt::black));
        QCOMPARE(form.m_associatedLabel->palette().color(QPalette::Inactive, QPalette::WindowText),
                 QColor(Qt::black));

        // The base limit fits the preview test's 513-byte frame: at 3 bytes a triplet it holds
        // triplets 0 to 170, and base 171 lights triplet 170, the last.
        struct Spin { const char *name; int min, max; bool enabled; };
        for (const Spin &s : {Spin{"m_nodeSpin", 1, 1000, true}, Spin{"m_portSpin", 1, 100, false},
                              Spin{"m_baseSpin", 1, 171, false}}) {
            auto *spin = form.findChild<QSpinBox *>(QString::fromLatin1(s.name));
            QVERIFY2(spin, s.name);
            QCOMPARE(spin->minimum(), s.min);
            QCOMPARE(spin->maximum(), s.max);
            QCOMPARE(spin->value(), 1);
            QCOMPARE(spin->isEnabled(), s.enabled);
            // Without keyboard tracking, typing 150 reports one change when the entry is finished,
            // not 1, 15 and 150 in turn.
            QVERIFY(!spin->keyboardTracking());
        }

        const QList<QPair<QString, QString>> checks = {
            {"m_gridBox", "Show Grid"}, {"m_boundingBox", "Show Bounding Box"},
            {"m_stringBox", "Show Node Order"}};
        for (const auto &[name, text] : checks) {
            auto *c = form.findChild<QCheckBox *>(name);
            QVERIFY2(c, qPrintable(name));
            QCOMPARE(c->text(), text);
            QVERIFY(!c->isChecked());
        }

        auto *frame = form.findChild<QFrame *>(QStringLiteral("m_frame"));
        QVERIFY(frame);
        QCOMPARE(frame->frameStyle(), int(QFrame::StyledPanel | QFrame::Raised));
        QVERIFY(frame->minimumHeight() >= 50);
    }

    void givenNameAndModality()
    {
        // Name and modality are both given here, against the defaults checked in widgetsAndTexts.
        FixtureDialogBase form(nullptr, QStringLiteral("fixture dialog"), true);
        QCOMPARE(form.objectName(), QStringLiteral("fixture dialog"));
        QVERIFY(form.isModal());
    }

    // Each control reaches its own slot, whose default body says so.
    void wiring_data()
    {
        // The control is looked up by object name, and the warning must match in full, including
        // the slot's parameter list.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("warning");
        QTest::newRow("new") << "m_newButton" << "FixtureDialogBase::newFixture(): Not implemented yet";
        QTest::newRow("delete") << "m_deleteButton" << "FixtureDialogBase::deleteFixture(): Not implemented yet";
        QTest::newRow("rename") << "m_renameButton" << "FixtureDialogBase::renameFixture(): Not implemented yet";
        QTest::newRow("clone") << "m_cloneButton" << "FixtureDialogBase::cloneFixture(): Not implemented yet";
        QTest::newRow("node count") << "m_nodeSpin" << "FixtureDialogBase::nodeCountChanged(int): Not implemented yet";
        QTest::newRow("grid") << "m_gridBox" << "FixtureDialogBase::showGrid(bool): Not implemented yet";
        QTest::newRow("box") << "m_boundingBox" << "FixtureDialogBase::showBoundingRect(bool): Not implemented yet";
        QTest::newRow("order") << "m_stringBox" << "FixtureDialogBase::showNodeOrder(bool): Not implemented yet";
        QTest::newRow("list") << "m_fixtureBox" << "FixtureDialogBase::fixtureSelected(int): Not implemented yet";
    }
    void wiring()
    {
        QFETCH(QString, control);
        QFETCH(QString, warning);
        // A new form for each row starts from the initial states, so a click or step is a real
        // change. It is built before the capture, which then holds only what the control causes.
        FixtureDialogBase form;
        QWidget *w = form.findChild<QWidget *>(control);
        QVERIFY(w);
        const QStringList warnings = WarningCatcher::during([&] {
            if (auto *b = qobject_cast<QPushButton *>(w))
                b->click();
            else if (auto *spin = qobject_cast<QSpinBox *>(w))
                spin->stepUp();
            else if (auto *check = qobject_cast<QCheckBox *>(w))
                check->click();
            else if (auto *list = qobject_cast<QListWidget *>(w)) {
                list->addItem(QStringLiteral("a"));
                // The current row of an empty list is -1, so the item must exist first; moving
                // from -1 to 0 is then the change that gets signalled.
                list->setCurrentRow(0);
            }
        });
        // Comparing the whole list demands exactly one warning: a control wired to nothing, wired
        // twice or also reaching another slot fails.
        QCOMPARE(warnings, QStringList{warning});
    }
};

// Creates the application object before the tests run; no widget can be built without it.
QTEST_MAIN(TestFixtureDialogForm)
#include "tst_fixturedialogform.moc"

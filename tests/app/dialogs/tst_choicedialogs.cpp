/*
 * Checks the multi add, scale, supply template and region dialogs on three levels: the plain form
 * classes, the dialog classes built on them, and the DialogSeam interface that runs a dialog
 * modally and returns its answer. Table-driven tests come in pairs: the _data slot supplies rows
 * and the slot of the same name fetches them. A test that opens a modal dialog must hand its
 * handler to whenModal() before making the blocking call. The default locale is shared by the
 * whole run, so a test that changes it has to put it back.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "ContainerManager.h"
#include "FixtureContainer.h"
#include "MultiAddDialog.h"
#include "RegionContainer.h"
#include "RegionItem.h"
#include "RegionSelectionDialog.h"
#include "ScaleDialog.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"
#include "TemplateSelectionDialog.h"
#include "WidgetDialogSeam.h"
#include "../support/DocumentContainers.h"
#include "../support/ModalPump.h"
#include "../support/ScriptedDialogSeam.h"

namespace {

// The first n widgets that Tab reaches, starting at first.
QList<QWidget *> tabOrder(QWidget *first, int n)
{
    QList<QWidget *> order;
    QWidget *w = first;
    while (order.size() < n && w) {
        // TabFocus is one bit of the policy and is also contained in StrongFocus and WheelFocus,
        // so a bit test is needed here rather than a comparison. Labels and containers without
        // that bit are stepped over and do not count towards n.
        if (w->focusPolicy() & Qt::TabFocus)
            order.append(w);
        w = w->nextInFocusChain();
        // The focus chain is a ring. Back at the start, each widget has been looked at once, so
        // the list may end up shorter than n; without this stop it would repeat widgets, or loop
        // without end if none takes Tab.
        if (w == first)
            break;
    }
    return order;
}

// Reads the rows from top to bottom, so one comparison with an expected list covers the number of
// entries, their texts and their order.
QStringList comboTexts(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

} // namespace

class TestChoiceDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot once before the first test. The C locale makes the decimal point the
    // default, and scaleValidators() returns to it after its excursion to German.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void formsCarryTheirTexts()
    {
        MultiAddDialogBase multi;
        // Without a name argument the form takes its class name as object name; the scale form
        // below is given "named" and has to keep that instead.
        QCOMPARE(multi.objectName(), QStringLiteral("MultiAddDialogBase"));
        QCOMPARE(multi.windowTitle(), QStringLiteral("Add Multiple Supply Templates"));
        QCOMPARE(multi.textLabel1->text(), QStringLiteral("Supply Template:"));
        QCOMPARE(multi.textLabel2->text(), QStringLiteral("Number across:"));
        QCOMPARE(multi.textLabel3->text(), QStringLiteral("Number down:"));
        QCOMPARE(multi.m_fitCheck->text(), QStringLiteral("Size image to fit"));
        QCOMPARE(multi.m_preserveCheck->text(), QStringLiteral("Preserve aspect ratio"));
        QVERIFY(multi.m_templateCombo->minimumWidth() >= 200);
        // The sizes are lower bounds, so a style or font that needs more room still passes.
        QVERIFY(multi.width() >= 397 && multi.height() >= 240);
        QVERIFY(multi.isSizeGripEnabled());
        QVERIFY(multi.buttonOk->isDefault() && multi.buttonOk->autoDefault());
        QVERIFY(!multi.buttonCancel->isDefault() && multi.buttonCancel->autoDefault());
        QCOMPARE(multi.buttonOk->text(), QStringLiteral("&OK"));
        QCOMPARE(multi.buttonCancel->text(), QStringLiteral("&Cancel"));

        ScaleDialogBase scale(nullptr, QStringLiteral("named"), true);
        QCOMPARE(scale.objectName(), QStringLiteral("named"));
        QVERIFY(scale.isModal());
        QCOMPARE(scale.windowTitle(), QStringLiteral("Scale Selection"));
        QCOMPARE(scale.textLabel1->text(), QStringLiteral("Horiztonal Scale"));
        QCOMPARE(scale.textLabel2->text(), QStringLiteral("Vertical Scale"));
        QCOMPARE(scale.m_horizontalEdit->text(), QStringLiteral("2"));
        QCOMPARE(scale.m_verticalEdit->text(), QStringLiteral("2"));
        // The braced list sits in its own parentheses because the preprocessor would otherwise
        // split the macro arguments at its commas.
        QCOMPARE(tabOrder(scale.m_horizontalEdit, 4),
                 (QList<QWidget *>{scale.m_horizontalEdit, scale.m_verticalEdit, scale.buttonOk,
                                   scale.buttonCancel}));
        QVERIFY(scale.width() >= 265 && scale.height() >= 131);

        TemplateSelectionDialogBase tmpl;
        QCOMPARE(tmpl.objectName(), QStringLiteral("TemplateSelectionDialogBase"));
        QCOMPARE(tmpl.windowTitle(), QStringLiteral("Supply Template Selection"));
        QCOMPARE(tmpl.textLabel1->text(), QStringLiteral("Select a supply template      "));
        QVERIFY(tmpl.width() >= 333 && tmpl.height() >= 85);

        RegionSelectionDialogBase region;
        QCOMPARE(region.objectName(), QStringLiteral("RegionSelectionDialogBase"));
        QCOMPARE(region.windowTitle(), QStringLiteral("Region Selection"));
        QCOMPARE(region.textLabel1->text(), QStringLiteral("Select a region     "));
        QVERIFY(!region.m_regionCombo->isEditable());
        QVERIFY(region.width() >= 312 && region.height() >= 78);
    }

    // The '&' of "&OK" and "&Cancel" stays in the text but gives no Alt
    // shortcut, also after a language change sets the texts again.
    void buttonsHaveNoAccelerator_data()
    {
        // The form is passed as a class name, since a data column cannot hold a type. The same
        // string doubles as the object name expected of the dialog that gets built.
        QTest::addColumn<QString>("form");
        QTest::newRow("multi add") << QStringLiteral("MultiAddDialogBase");
        QTest::newRow("scale") << QStringLiteral("ScaleDialogBase");
        QTest::newRow("template selection") << QStringLiteral("TemplateSelectionDialogBase");
        QTest::newRow("region selection") << QStringLiteral("RegionSelectionDialogBase");
    }
    void buttonsHaveNoAccelerator()
    {
        QFETCH(QString, form);
        std::unique_ptr<QDialog> dialog;
        if (form == QLatin1String("MultiAddDialogBase"))
            dialog = std::make_unique<MultiAddDialogBase>();
        else if (form == QLatin1String("ScaleDialogBase"))
            dialog = std::make_unique<ScaleDialogBase>();
        else if (form == QLatin1String("TemplateSelectionDialogBase"))
            dialog = std::make_unique<TemplateSelectionDialogBase>();
        else
            dialog = std::make_unique<RegionSelectionDialogBase>();
        // Confirms that the chain above built the form named by the row. A new row without its own
        // branch would fall into the last else and be caught here.
        QCOMPARE(dialog->objectName(), form);

        // The first pass looks at the form as constructed, the second at the form after the
        // LanguageChange event sent at the end of the first. A QPushButton derives its shortcut
        // from the '&' whenever its text is set, so setting the texts again could bring the
        // shortcut back.
        for (int pass = 0; pass < 2; ++pass) {
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("buttonOk"));
            auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("buttonCancel"));
            QVERIFY(ok && cancel);
            QCOMPARE(ok->text(), QStringLiteral("&OK"));
            QCOMPARE(cancel->text(), QStringLiteral("&Cancel"));
            QVERIFY(ok->shortcut().isEmpty());
            QVERIFY(cancel->shortcut().isEmpty());
            // sendEvent() delivers at once and does not take ownership, so the event can live on
            // the stack and the next pass already sees its effect.
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(dialog.get(), &change);
        }
    }

    void formSlotOnlyWarns()
    {
        MultiAddDialogBase form;
        // The expected warning has to be announced before it is raised. Qt Test also fails the
        // test if the message does not arrive, so this line proves that the slot is connected to
        // the check box.
        QTest::ignoreMessage(QtWarningMsg,
                             "MultiAddDialogBase::fitStateChanged(int): Not implemented yet");
        form.m_fitCheck->setChecked(false);
        // The plain form leaves the second box alone; disabling it is the work of MultiAddDialog,
        // see fitSwitchesPreserve().
        QVERIFY(form.m_preserveCheck->isEnabled());
    }

    void multiAddStartsWithTwoByTwo()
    {
        MultiAddDialog dialog({QStringLiteral("Alpha"), QStringLiteral("beta")}, nullptr,
                              QStringLiteral("multi add dialog"), true);
        QCOMPARE(dialog.objectName(), QStringLiteral("multi add dialog"));
        QCOMPARE(dialog.m_templateCombo->count(), 2);
        QCOMPARE(dialog.m_templateCombo->itemText(1), QStringLiteral("beta"));
        QCOMPARE(dialog.templateIndex(), 0);
        dialog.m_templateCombo->setCurrentIndex(1);
        QCOMPARE(dialog.templateIndex(), 1);
        QCOMPARE(dialog.numberAcross(), 2);
        QCOMPARE(dialog.numberDown(), 2);
        QVERIFY(dialog.sizeToFit());
        QVERIFY(dialog.preserveAspectRatio());

        // With no entries there is no current row, and templateIndex() reports that as -1. Callers
        // have to check for it before using the index.
        MultiAddDialog empty({});
        QCOMPARE(empty.templateIndex(), -1);
    }

    void fitSwitchesPreserve()
    {
        MultiAddDialog dialog({QStringLiteral("Alpha")});
        dialog.m_fitCheck->setChecked(false);
        QVERIFY(!dialog.sizeToFit());
        QVERIFY(!dialog.m_preserveCheck->isEnabled());
        // The disabled box keeps, and reports, its own state.
        QVERIFY(dialog.preserveAspectRatio());
        dialog.m_fitCheck->setChecked(true);
        QVERIFY(dialog.m_preserveCheck->isEnabled());
        // Switching fit off and on again must only toggle whether the second box is enabled. If it
        // also set the check mark, the choice made here would be lost and the last check would
        // fail.
        dialog.m_preserveCheck->setChecked(false);
        dialog.m_fitCheck->setChecked(false);
        dialog.m_fitCheck->setChecked(true);
        QVERIFY(!dialog.preserveAspectRatio());
    }

    void spinsStayInRange_data()
    {
        // The accepted range is 1 to 10000. A value outside it is moved to the nearer end instead
        // of being refused: 0 and -5 become 1, and 10001 becomes 10000.
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("kept");
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -5 << 1;
        QTest::newRow("inside") << 37 << 37;
        QTest::newRow("top") << 10000 << 10000;
        QTest::newRow("above") << 10001 << 10000;
    }
    void spinsStayInRange()
    {
        QFETCH(int, typed);
        QFETCH(int, kept);
        MultiAddDialog dialog({});
        dialog.m_acrossSpin->setValue(typed);
        dialog.m_downSpin->setValue(typed);
        QCOMPARE(dialog.numberAcross(), kept);
        QCOMPARE(dialog.numberDown(), kept);
        // Stepping past the ends stays at them as well.
        dialog.m_acrossSpin->setValue(1);
        // A spin box with wrapping switched on would jump from 1 to 10000 here.
        dialog.m_acrossSpin->stepDown();
        QCOMPARE(dialog.numberAcross(), 1);
    }

    void scaleValidators_data()
    {
        // Invalid text cannot be typed at all, while Intermediate text can be typed but does not
        // yet count as finished. So 60, beyond the upper limit, and 0.5, below the lower one, are
        // Intermediate, whereas a third decimal, a sign or a comma is refused outright.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::newRow("2.5") << "2.5" << int(QValidator::Acceptable);
        QTest::newRow("50") << "50" << int(QValidator::Acceptable);
        QTest::newRow("comma") << "2,5" << int(QValidator::Invalid);
        QTest::newRow("negative") << "-1" << int(QValidator::Invalid);
        QTest::newRow("words") << "abc" << int(QValidator::Invalid);
        QTest::newRow("three decimals") << "2.555" << int(QValidator::Invalid);
        QTest::newRow("0.5") << "0.5" << int(QValidator::Intermediate);
        QTest::newRow("60") << "60" << int(QValidator::Intermediate);
        QTest::newRow("empty") << "" << int(QValidator::Intermediate);
    }
    void scaleValidators()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        // Under a locale with a decimal comma the edits still take the
        // point, which is what toDouble() reads.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The dialog is built while German is the default, and the default is put back straight
        // afterwards. A failing check further down returns early and would otherwise leave German
        // set for the tests that follow.
        ScaleDialog dialog;
        QLocale::setDefault(QLocale::c());
        for (QLineEdit *edit : {dialog.m_horizontalEdit, dialog.m_verticalEdit}) {
            int pos = 0;
            // validate() takes text and position by reference and may change them, so both edits
            // start from a fresh copy.
            QString t = text;
            QCOMPARE(int(edit->validator()->validate(t, pos)), state);
        }
    }

    void scaleGetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("usable");
        QTest::newRow("untouched") << "2" << 2.0 << true;
        QTest::newRow("1.55") << "1.55" << 1.55 << true;
        // The range is a matter for the validator alone. The getter returns 60.0 as it stands, and
        // isUsableScale() accepts it.
        QTest::newRow("above the range") << "60" << 60.0 << true;
        QTest::newRow("empty") << "" << 0.0 << false;
        QTest::newRow("zero") << "0" << 0.0 << false;
        QTest::newRow("no number") << "x" << 0.0 << false;
    }
    void scaleGetters()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, usable);
        ScaleDialog dialog;
        // Text the validator would refuse can only be set in code.
        dialog.m_horizontalEdit->setValidator(nullptr);
        dialog.m_horizontalEdit->setText(text);
        dialog.m_verticalEdit->setText(text);
        // Text that is no number reads as 0.0, the same as an empty edit or a typed zero. One test
        // for a usable scale therefore covers these three cases.
        QCOMPARE(dialog.getHorizontalScale(), value);
        QCOMPARE(ScaleDialog::isUsableScale(dialog.getHorizontalScale()), usable);
    }

    void seamRunsTheScaleDialog_data()
    {
        QTest::addColumn<QString>("h");
        QTest::addColumn<QString>("v");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("gotH");
        QTest::addColumn<double>("gotV");
        QTest::newRow("untouched") << "2" << "2" << true << true << 2.0 << 2.0;
        QTest::newRow("edited") << "1.5" << "3" << true << true << 1.5 << 3.0;
        // The outputs start at -1.0 and must still hold it when getScale() returns false, so a
        // caller's values survive a cancelled dialog. The next two rows press OK, but an empty or
        // zero edit reads as 0.0 and turns the answer into a refusal in the same way.
        QTest::newRow("cancelled") << "3" << "3" << false << false << -1.0 << -1.0;
        QTest::newRow("empty edit") << "" << "2" << true << false << -1.0 << -1.0;
        QTest::newRow("zero") << "2" << "0" << true << false << -1.0 << -1.0;
    }
    void seamRunsTheScaleDialog()
    {
        QFETCH(QString, h);
        QFETCH(QString, v);
        QFETCH(bool, ok);
        QFETCH(bool, accepted);
        QFETCH(double, gotH);
        QFETCH(double, gotV);
        QWidget parent;
        QString seenName;
        QWidget *seenParent = nullptr;
        // The handler is registered first because getScale() blocks until the dialog closes. A
        // failing QVERIFY inside it leaves only the lambda, so what it saw is stored in locals and
        // compared after the call.
        whenModal([&](QWidget *w) {
            auto *d = qobject_cast<ScaleDialog *>(w);
            QVERIFY(d);
            seenName = d->objectName();
            seenParent = d->parentWidget();
            d->m_horizontalEdit->setText(h);
            d->m_verticalEdit->setText(v);
            (ok ? d->buttonOk : d->buttonCancel)->click();
        });
        QVERIFY(DialogSeam::current());
        double horizontal = -1.0, vertical = -1.0;
        QCOMPARE(DialogSeam::current()->getScale(&parent, horizontal, vertical), accepted);
        QCOMPARE(seenName, QStringLiteral("scale dialog"));
        QCOMPARE(seenParent, &parent);
        QCOMPARE(horizontal, gotH);
        QCOMPARE(vertical, gotV);
    }

    void seamWidgetQuestion_data()
    {
        // The enum values travel as int, which spares registering them as metatypes, and are cast
        // back where they are used.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("answer");
        using B = DialogSeam::Buttons;
        using A = DialogSeam::Answer;
        QTest::newRow("yes") << int(B::YesNo) << int(QMessageBox::Yes) << int(A::Yes);
        QTest::newRow("no") << int(B::YesNo) << int(QMessageBox::No) << int(A::No);
        QTest::newRow("cancel") << int(B::YesNoCancel) << int(QMessageBox::Cancel) << int(A::Cancel);
    }
    void seamWidgetQuestion()
    {
        QFETCH(int, buttons);
        QFETCH(int, clicked);
        QFETCH(int, answer);
        QString text;
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            text = box->text();
            // The button is looked up by its role, not its text. button() returns null for a role
            // the box does not show, which is why the cancel row asks for YesNoCancel.
            box->button(QMessageBox::StandardButton(clicked))->click();
        });
        WidgetDialogSeam seam;
        QCOMPARE(int(seam.question(nullptr, QStringLiteral("T"), QStringLiteral("Really?"),
                                   DialogSeam::Buttons(buttons))),
                 answer);
        QCOMPARE(text, QStringLiteral("Really?"));
    }

    void templateSelectionListsByName()
    {
        Document d;
        // The templates are created in another order than the one expected in the combo box. Row 0
        // must yield alpha, created second, so the dialog has to map a row through the sorted list
        // and not through creation order.
        d.addTemplate(QStringLiteral("beta"));
        TemplateItem *alpha = d.addTemplate(QStringLiteral("Alpha"));
        d.addTemplate(QStringLiteral("gamma"));
        TemplateSelectionDialog dialog(d.templates, nullptr, QStringLiteral("template dialog"), true);
        QCOMPARE(dialog.objectName(), QStringLiteral("template dialog"));
        QCOMPARE(comboTexts(dialog.m_templateCombo),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
        QCOMPARE(dialog.getSelectedTemplate(), alpha);
        dialog.m_templateCombo->setCurrentIndex(1);
        QVERIFY(dialog.getSelectedTemplate());
        QCOMPARE(dialog.getSelectedTemplate()->name(), QStringLiteral("beta"));
    }

    void selectionDialogsWithoutEntries()
    {
        Document d;
        TemplateSelectionDialog none(d.templates);
        QCOMPARE(none.m_templateCombo->count(), 0);
        QCOMPARE(none.getSelectedTemplate(), nullptr);
        TemplateSelectionDialog noLibrary(nullptr);
        QCOMPARE(noLibrary.getSelectedTemplate(), nullptr);
        // A new region container already holds its base region, so it has to be cleared to get an
        // empty list.
        d.regions->clear();
        RegionSelectionDialog noRegions(d.regions);
        QCOMPARE(noRegions.m_regionCombo->count(), 0);
        QCOMPARE(noRegions.getSelectedRegion(), nullptr);
    }

    void regionSelectionKeepsListOrder()
    {
        Document d;
        RegionItem *second = d.regions->createNewRegion();
        second->setName(QStringLiteral("North"));
        d.regions->createNewRegion();
        QStringList names;
        QList<RegionItem *> list;
        d.regions->listRegions(names, list);
        RegionSelectionDialog dialog(d.regions, nullptr, QStringLiteral("region dialog"), true);
        QCOMPARE(comboTexts(dialog.m_regionCombo), names);
        // Matching names alone would not show that a row leads to the right object, so the region
        // behind each row is compared by pointer.
        for (int i = 0; i < list.size(); ++i) {
            dialog.m_regionCombo->setCurrentIndex(i);
            QCOMPARE(dialog.getSelectedRegion(), list.at(i));
        }
    }

    void seamRunsTheChoiceDialogs_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void seamRunsTheChoiceDialogs()
    {
        QFETCH(bool, ok);
        Document d;
        d.addTemplate(QStringLiteral("one"));
        TemplateItem *two = d.addTemplate(QStringLiteral("two"));
        RegionItem *north = d.regions->createNewRegion();
        QWidget parent;
        QStringList names;
        // Builds the handler for one dialog. The row is captured by value because this parameter
        // is gone by the time the handler runs; the other locals outlive the blocking calls and
        // are captured by reference.
        auto answer = [&](int row) {
            return [&, row](QWidget *w) {
                auto *dialog = qobject_cast<QDialog *>(w);
                QVERIFY(dialog);
                names.append(dialog->objectName());
                QCOMPARE(dialog->parentWidget(), &parent);
                auto *combo = dialog->findChild<QComboBox *>();
                QVERIFY(combo);
                combo->setCurrentIndex(row);
                dialog->findChild<QPushButton *>(ok ? QStringLiteral("buttonOk")
                                                    : QStringLiteral("buttonCancel"))->click();
            };
        };
        WidgetDialogSeam seam;
        whenModal(answer(1));
        // On cancel the result must be null even though the handler selected row 1 before it
        // clicked.
        QCOMPARE(seam.getTemplate(&parent, d.templates), ok ? two : nullptr);
        QStringList regionNames;
        QList<RegionItem *> regions;
        d.regions->listRegions(regionNames, regions);
        // The row of the new region depends on the order of listRegions(), so it is looked up and
        // not assumed.
        const int row = int(regions.indexOf(north));
        whenModal(answer(row));
        QCOMPARE(seam.getRegion(&parent, d.regions), ok ? north : nullptr);
        // Two names in this order also prove that both handlers ran; a dialog that did not open
        // would leave the list short.
        QCOMPARE(names, (QStringList{QStringLiteral("template dialog"), QStringLiteral("region dialog")}));
    }

    void installedSeamAnswers()
    {
        DialogSeam *widgets = DialogSeam::current();
        QVERIFY(dynamic_cast<WidgetDialogSeam *>(widgets));
        {
            // Creating the scripted seam makes it the current one, and leaving this block must
            // bring back the very seam that was current before.
            ScriptedDialogSeam scripted;
            QCOMPARE(DialogSeam::current(), &scripted);
            double h = 0, v = 0;
            QVERIFY(!DialogSeam::current()->getScale(nullptr, h, v));
            scripted.scaleAccepted = true;
            scripted.horizontalScale = 1.5;
            QVERIFY(DialogSeam::current()->getScale(nullptr, h, v));
            QCOMPARE(h, 1.5);
            QCOMPARE(v, 2.0);
            // The refused request counts as well as the accepted one. The vertical 2.0 above was
            // not set here, so it is the scripted seam's starting value.
            QCOMPARE(scripted.scaleAsked, 2);
        }
        QCOMPARE(DialogSeam::current(), widgets);
    }
};

QTEST_MAIN(TestChoiceDialogs)
#include "tst_choicedialogs.moc"

// The supply template editor without supplies: the form built alone, its
// wiring, and the editor over a template and fixture library, driven
// through its widgets.

#include <QCheckBox>
#include <QFrame>
#include <QSignalSpy>
#include <QSplitter>
#include <QtTest>

#include <functional>
#include <memory>

#include "EditorGridLines.h"
#include "EditorHelpers.h"
#include "TemplateCanvasView.h"
#include "TemplateDialogBase.h"
#include "../support/DocumentContainers.h"
#include "../support/ScriptedDialogSeam.h"

namespace {

// Collects the warnings written while it lives.
class WarningLog
{
public:
    // Only one log may live at a time: the handler reaches it through the static s_log, which the
    // constructor overwrites and the destructor clears. The pointer is set before the handler is
    // installed, so the first warning already has a list to go to.
    WarningLog()
    {
        s_log = &m_lines;
        m_previous = qInstallMessageHandler(&WarningLog::handler);
    }
    ~WarningLog()
    {
        // The earlier handler goes back in first, and then the pointer to m_lines is dropped,
        // since that list dies with this object.
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    QStringList lines() const { return m_lines; }

private:
    // Qt takes a plain function pointer with no user data, so this must be static and can't reach
    // the object by itself. Messages below or above warning level are dropped while the log lives;
    // they are not passed on to m_previous.
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (s_log && type == QtWarningMsg)
            s_log->append(text);
    }
    static inline QStringList *s_log = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// A document and the dialog that edits it. A test first fills doc with fixtures and templates,
// then calls open(); makeCurrent() and currentName() go through dialog and may only be called
// after that.
struct Editor
{
    // Declared before dialog so that it outlives it: members are destroyed in reverse order, and
    // the dialog is built on pointers into this document.
    Document doc;
    std::unique_ptr<TemplateDialog> dialog;

    Editor() { doc.templates->setSelectionColor(Qt::red); }
    // Closes the dialog while the containers still exist, whatever order the members are declared
    // in.
    ~Editor() { dialog.reset(); }

    // The dialog has no parent widget, so the unique_ptr alone owns it. The pointer returned is
    // valid until the Editor goes or open() is called again, which deletes the earlier dialog.
    TemplateDialog *open()
    {
        dialog = std::make_unique<TemplateDialog>(doc.templates, doc.fixtures, nullptr,
                                                  QStringLiteral("template dialog"));
        return dialog.get();
    }
    // Gives each listed output one slot without a fixture: {1, 2, 5} makes three outputs with one
    // empty slot each. Tests then fill slot 0 with setFixture() or append more with addSlot().
    TemplateItem *templateWithOutputs(const QString &name, const QList<unsigned int> &outputs)
    {
        TemplateItem *t = doc.addTemplate(name);
        for (unsigned int n : outputs) {
            t->insertOutput(n, 0);
            t->insertFixture(n, 0, nullptr, nullptr);
        }
        return t;
    }
    // Makes the row of t current, as a click in the list does.
    void makeCurrent(TemplateItem *t)
    {
        // Rows are matched by text, so the name must be unique in the list for this to be exact;
        // with duplicates the last match would stay current. When no row matches, the current row
        // is left as it was.
        QListWidget *box = templateBox(dialog.get());
        for (int i = 0; i < box->count(); ++i)
            if (box->item(i)->text() == t->name())
                box->setCurrentRow(i);
    }
    // An empty string stands for "no current row", so a comparison with a template name fails
    // instead of reading through a null item.
    QString currentName() const
    {
        QListWidgetItem *item = templateBox(dialog.get())->currentItem();
        return item ? item->text() : QString();
    }
};

// Texts come in display order, so comparing with a list checks the sorting as well as the content.
QStringList rowTexts(QListWidget *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->item(i)->text();
    return texts;
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data only supplies the
// rows for the test of the same name. Each test builds its own form or Editor, so no state passes
// from one to the next.
class TestTemplateEditor : public QObject
{
    Q_OBJECT
private slots:
    void formAlone();
    void formWiring_data();
    void formWiring();
    void emptyLibrary();
    void newTemplate();
    void outputs();
    void singleOutputRemoveDoesNothing();
    void slotsOfSelectedRow();
    void addFixtureWithoutSelectedRow();
    void cellChoices();
    void clickShowsCellEditor();
    void fixtureRenameRefreshesCells();
    void refreshUnderOpenEditorChangesNoSlot();
    void lockedTemplateRefusesCellChoice();
    void lockedTemplateDisplay();
    void rename();
    void renameCancelledOrEmpty_data();
    void renameCancelledOrEmpty();
    void refillKeepsCurrentWithoutRowMinusOne();
    void deleteAsksNothing();
    void cloneTemplate();
    void grid();
};

void TestTemplateEditor::formAlone()
{
    // The log must exist before the form is built, so that warnings written during construction
    // are caught, such as Qt's message for a connect() that names an unknown signal or slot.
    WarningLog log;
    TemplateDialogBase form;
    QCOMPARE(log.lines(), QStringList());

    QCOMPARE(form.objectName(), QStringLiteral("TemplateDialogBase"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Supply Template Editor"));
    QVERIFY(form.isSizeGripEnabled());
    QVERIFY(!form.isModal());
    // Lower bounds, so a style or font that needs more room still passes.
    QVERIFY(form.width() >= 658 && form.height() >= 628);
    QCOMPARE(TemplateDialogBase(nullptr, QStringLiteral("template dialog")).objectName(),
             QStringLiteral("template dialog"));

    const QList<QPair<const char *, QString>> buttons = {
        {"m_newButton", "New"},
        {"m_deleteButton", "Delete"},
        {"m_renameButton", "Rename"},
        {"m_cloneButton", "Clone"},
        {"m_addOutputButton", "Add Output"},
        {"m_removeOutputButton", "Remove Output"},
        {"m_addFixtureButton", "Add Fixture"},
        {"m_deleteFixtureButton", "Delete Fixture"},
    };
    for (const auto &b : buttons) {
        // The lookup gives null when the object name is wrong. The check that follows must come
        // before the first use of w, and it prints the name of the missing button.
        QPushButton *w = button(&form, b.first);
        QVERIFY2(w, b.first);
        QCOMPARE(w->text(), b.second);
        QVERIFY2(w->isEnabled(), b.first);
        // Enter in the modeless editor presses nothing.
        QVERIFY2(!w->autoDefault() && !w->isDefault(), b.first);
    }
    // With ClickFocus these three take focus from the mouse but are skipped by the Tab key.
    for (const char *name : {"m_newButton", "m_deleteButton", "m_renameButton"})
        QCOMPARE(button(&form, name)->focusPolicy(), Qt::ClickFocus);
    // The focus chain links widgets whatever their focus policy, so the order can be checked
    // although Tab does not stop at them. A widget placed between New and Delete would break this.
    QCOMPARE(form.m_newButton->nextInFocusChain(), form.m_deleteButton);
    QCOMPARE(form.m_deleteButton->nextInFocusChain(), form.m_renameButton);

    auto *grid = widget<QCheckBox>(&form, "m_gridBox");
    QCOMPARE(grid->text(), QStringLiteral("Show Grid"));
    QVERIFY(!grid->isChecked());

    QCOMPARE(widget<QLabel>(&form, "m_nodeCountLabel")->text(), QStringLiteral("0"));
    QCOMPARE(widget<QLabel>(&form, "textLabel1")->text(), QStringLiteral("Number of outputs"));
    QCOMPARE(widget<QLabel>(&form, "textLabel2")->text(), QStringLiteral("Associated with:  "));
    auto *associated = widget<QLabel>(&form, "m_associatedLabel");
    QCOMPARE(associated->text(), QStringLiteral("none"));
    QVERIFY(!associated->isEnabled());
    QVERIFY(associated->minimumWidth() >= 150);
    // It shows a supply's ID text as it stands, never as markup.
    QCOMPARE(associated->textFormat(), Qt::PlainText);

    auto *frame = widget<QFrame>(&form, "m_frame");
    QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(frame->frameShadow(), QFrame::Raised);
    QVERIFY(frame->minimumHeight() >= 200);
    QVERIFY(templateBox(&form)->minimumHeight() >= 200);
    QCOMPARE(templateBox(&form)->count(), 0);

    FixtureChoiceTable *t = table(&form);
    QCOMPARE(t->rowCount(), 0);
    QCOMPARE(t->columnCount(), 0);
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(t->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(t->minimumHeight() >= 150);
    QCOMPARE(form.findChild<QSplitter *>()->orientation(), Qt::Horizontal);
}

// Each row pairs a slot's signature with the user action that should reach it. The signature is
// the text that formWiring() expects inside the base class's warning, so it must be spelled
// exactly as the form prints it, "tableChanged(int,int)" without a space.
void TestTemplateEditor::formWiring_data()
{
    QTest::addColumn<QString>("slot");
    // QFETCH in formWiring() must name this same type, as test data is fetched by exact type.
    QTest::addColumn<std::function<void(TemplateDialogBase &)>>("trigger");
    // Only the pointer to the name is captured, and the click happens later, in formWiring(). That
    // works because string literals live for the whole run. The button is looked up at that time,
    // in the form made for that row.
    auto click = [](const char *name) {
        return std::function<void(TemplateDialogBase &)>(
            [name](TemplateDialogBase &f) { QTest::mouseClick(button(&f, name), Qt::LeftButton); });
    };
    QTest::newRow("new") << "newTemplate()" << click("m_newButton");
    QTest::newRow("delete") << "deleteTemplate()" << click("m_deleteButton");
    QTest::newRow("rename") << "renameTemplate()" << click("m_renameButton");
    QTest::newRow("clone") << "cloneTemplate()" << click("m_cloneButton");
    QTest::newRow("add output") << "addOutput()" << click("m_addOutputButton");
    QTest::newRow("remove output") << "deleteOutput()" << click("m_removeOutputButton");
    QTest::newRow("add fixture") << "addFixture()" << click("m_addFixtureButton");
    QTest::newRow("delete fixture") << "deleteFixture()" << click("m_deleteFixtureButton");
    QTest::newRow("grid") << "showGrid(bool)"
                          << std::function<void(TemplateDialogBase &)>(
                                 [](TemplateDialogBase &f) { f.m_gridBox->setChecked(true); });
    QTest::newRow("list") << "templateSelected(int)"
                          << std::function<void(TemplateDialogBase &)>([](TemplateDialogBase &f) {
                                 f.m_templateBox->addItem(QStringLiteral("a"));
                                 // The added item is not current by itself; this call moves the
                                 // current row from -1 to 0, which gives the one report the test
                                 // expects.
                                 f.m_templateBox->setCurrentRow(0);
                             });
    QTest::newRow("cell") << "tableChanged(int,int)"
                          << std::function<void(TemplateDialogBase &)>([](TemplateDialogBase &f) {
                                 // The names come first, since setChoiceItem() and the editor pick
                                 // by position in them. The cell starts at entry 0, "None", and
                                 // the pick of entry 1 is then a real change. As formWiring()
                                 // expects exactly one line, neither filling the table nor opening
                                 // the editor may report anything.
                                 f.m_table->setChoices({QStringLiteral("None"), QStringLiteral("a")});
                                 f.m_table->setRowCount(1);
                                 f.m_table->setColumnCount(1);
                                 f.m_table->setChoiceItem(0, 0, 0);
                                 // On failure this returns from the lambda only. formWiring() goes
                                 // on, but the failure is already recorded for the row.
                                 QVERIFY(chooseInEditor(f.m_table, 0, 0, 1));
                             });
    QTest::newRow("table selection") << "handleTableSelectionChanged()"
                                     << std::function<void(TemplateDialogBase &)>(
                                            [](TemplateDialogBase &f) {
                                                f.m_table->setRowCount(1);
                                                f.m_table->setColumnCount(1);
                                                f.m_table->selectRow(0);
                                            });
}

// The base form's slots do nothing but warn with their own signature, which shows which slot an
// action reached. The row "new", for example, must give just "TemplateDialogBase::newTemplate():
// Not implemented yet". Comparing the whole list also catches a slot that is connected twice or a
// second slot that runs.
void TestTemplateEditor::formWiring()
{
    QFETCH(QString, slot);
    QFETCH(std::function<void(TemplateDialogBase &)>, trigger);
    TemplateDialogBase form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Starts after the window is up, so warnings written while it is being shown do not count.
    WarningLog log;
    trigger(form);
    QCOMPARE(log.lines(),
             QStringList{QStringLiteral("TemplateDialogBase::%1: Not implemented yet").arg(slot)});
}

void TestTemplateEditor::emptyLibrary()
{
    Editor e;
    TemplateDialog *d = e.open();
    QCOMPARE(d->objectName(), QStringLiteral("template dialog"));
    QCOMPARE(templateBox(d)->count(), 0);
    for (const char *name : {"m_deleteButton", "m_renameButton", "m_cloneButton"})
        QVERIFY2(!button(d, name)->isEnabled(), name);
    QVERIFY(button(d, "m_newButton")->isEnabled());
    QVERIFY(!widget<QFrame>(d, "m_frame")->isEnabled());
    QCOMPARE(widget<QLabel>(d, "m_nodeCountLabel")->text(), QStringLiteral("0"));
    QCOMPARE(table(d)->rowCount(), 0);

    // Nothing to work on: no change, no dirty().
    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);
    // A click on a disabled button presses nothing, so this holds whether a button is disabled or
    // its slot returns early. New is left out because it would add a template.
    for (const char *name : {"m_addOutputButton", "m_removeOutputButton", "m_addFixtureButton",
                             "m_deleteFixtureButton"})
        QTest::mouseClick(button(d, name), Qt::LeftButton);
    QCOMPARE(dirty.count(), 0);
    QCOMPARE(e.doc.templates->count(), 0);
}

void TestTemplateEditor::newTemplate()
{
    Editor e;
    TemplateDialog *d = e.open();
    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);
    QTest::mouseClick(button(d, "m_newButton"), Qt::LeftButton);

    QCOMPARE(rowTexts(templateBox(d)), QStringList{QStringLiteral("New Template")});
    QCOMPARE(templateBox(d)->currentRow(), 0);
    TemplateItem *t = e.doc.templates->templates().first();
    QCOMPARE(t->outputList(), QList<unsigned int>{1});
    // fixtureCount() counts slots, not fixtures: the new template has one slot, and that slot has
    // no fixture yet.
    QCOMPARE(t->fixtureCount(1), 1);
    QVERIFY(!t->fixture(1, 0));

    FixtureChoiceTable *tab = table(d);
    QCOMPARE(tab->rowCount(), 1);
    QCOMPARE(tab->columnCount(), 1);
    QCOMPARE(cellText(tab, 0, 0), QStringLiteral("None"));
    QCOMPARE(widget<QLabel>(d, "m_nodeCountLabel")->text(), QStringLiteral("1"));
    // A template keeps at least one output, so with only output 1 there is nothing that may be
    // removed.
    QVERIFY(!button(d, "m_removeOutputButton")->isEnabled());
    QVERIFY(button(d, "m_deleteButton")->isEnabled());
    QVERIFY(button(d, "m_cloneButton")->isEnabled());
    QVERIFY(widget<QFrame>(d, "m_frame")->isEnabled());
    QVERIFY(dirty.count() >= 1);
}

void TestTemplateEditor::outputs()
{
    Editor e;
    // The gap after 2 matters: Add Output takes the highest number plus one, so the next output is
    // 6 and not 3.
    TemplateItem *t = e.templateWithOutputs(QStringLiteral("T"), {1, 2, 5});
    TemplateDialog *d = e.open();
    FixtureChoiceTable *tab = table(d);
    QCOMPARE(tab->rowCount(), 3);
    // Despite its object name the label shows the number of outputs: {1, 2, 5} gives 3.
    QCOMPARE(widget<QLabel>(d, "m_nodeCountLabel")->text(), QStringLiteral("3"));
    QVERIFY(button(d, "m_removeOutputButton")->isEnabled());
    // Opening the editor selects the first row, so the output and slot buttons have a row to work
    // on at once.
    QCOMPARE(selectedRow(tab), 0);

    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);
    QTest::mouseClick(button(d, "m_addOutputButton"), Qt::LeftButton);
    QCOMPARE(t->outputList(), (QList<unsigned int>{1, 2, 5, 6}));
    QCOMPARE(t->fixtureCount(6), 1);
    QCOMPARE(tab->rowCount(), 4);
    // Output 6 lands in row 3, the fourth row, and becomes the selected one.
    QCOMPARE(selectedRow(tab), 3);
    QCOMPARE(widget<QLabel>(d, "m_nodeCountLabel")->text(), QStringLiteral("4"));
    QVERIFY(dirty.count() >= 1);

    // Drops the signals of the addition, so the count below belongs to the removal alone.
    dirty.clear();
    QTest::mouseClick(button(d, "m_removeOutputButton"), Qt::LeftButton);
    QCOMPARE(t->outputList(), (QList<unsigned int>{1, 2, 5}));
    QCOMPARE(tab->rowCount(), 3);
    // Output 6 in row 3 was selected and went; the selection falls back to row 2, output 5,
    // instead of being lost.
    QCOMPARE(selectedRow(tab), 2);
    QCOMPARE(dirty.count(), 1);
}

void TestTemplateEditor::singleOutputRemoveDoesNothing()
{
    Editor e;
    TemplateItem *t = e.templateWithOutputs(QStringLiteral("T"), {3});
    TemplateDialog *d = e.open();
    QVERIFY(!button(d, "m_removeOutputButton")->isEnabled());
    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);
    // A click can't get past the disabled button, so the slot is called by name to check that it
    // refuses by itself. For this deleteOutput must stay known to the meta-object system, as slots
    // are.
    QMetaObject::invokeMethod(d, "deleteOutput"); // the disabled button's slot
    QCOMPARE(t->outputList(), QList<unsigned int>{3});
    QCOMPARE(dirty.count(), 0);
}

void TestTemplateEditor::slotsOfSelectedRow()
{
    Editor e;
    TemplateItem *t = e.templateWithOutputs(QStringLiteral("T"), {1, 2});
    TemplateDialog *d = e.open();
    FixtureChoiceTable *tab = table(d);
    // Rows follow the order of the outputs, not their numbers: row 1 is output 2.
    tab->selectRow(1);
    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);

    QTest::mouseClick(button(d, "m_addFixtureButton"), Qt::LeftButton);
    QTest::mouseClick(button(d, "m_addFixtureButton"), Qt::LeftButton);
    QCOMPARE(t->fixtureCount(1), 1);
    QCOMPARE(t->fixtureCount(2), 3);
    // The table is as wide as the output with the most slots: output 1 has one and output 2 now
    // has three, so three columns. The selected row must survive each rebuild, or the second click
    // would go to another output.
    QCOMPARE(tab->columnCount(), 3);
    QCOMPARE(selectedRow(tab), 1);
    QCOMPARE(dirty.count(), 2);
    // Cells past an output's slots hold nothing.
    QCOMPARE(tab->currentChoice(0, 1), -1);
    // Entry 0 is "None", so this slot exists and is empty, while the -1 above means that output 1
    // has no second slot at all.
    QCOMPARE(tab->currentChoice(1, 2), 0);

    QTest::mouseClick(button(d, "m_deleteFixtureButton"), Qt::LeftButton);
    QCOMPARE(t->fixtureCount(2), 2);
    // Output 2 is down from three slots to two and is still the longest, so the table narrows to
    // two columns.
    QCOMPARE(tab->columnCount(), 2);
    QCOMPARE(selectedRow(tab), 1);

    // Down to no slots: the output stays, Delete Fixture then changes nothing.
    tab->selectRow(0);
    // The first click takes output 1 from one slot to none, and the second finds nothing to
    // delete.
    QTest::mouseClick(button(d, "m_deleteFixtureButton"), Qt::LeftButton);
    QTest::mouseClick(button(d, "m_deleteFixtureButton"), Qt::LeftButton);
    QCOMPARE(t->outputList(), (QList<unsigned int>{1, 2}));
    QCOMPARE(t->fixtureCount(1), 0);
    QCOMPARE(tab->currentChoice(0, 0), -1);
}

void TestTemplateEditor::addFixtureWithoutSelectedRow()
{
    Editor e;
    TemplateItem *t = e.templateWithOutputs(QStringLiteral("T"), {1, 2});
    TemplateDialog *d = e.open();
    FixtureChoiceTable *tab = table(d);
    tab->clearSelection();
    QCOMPARE(selectedRow(tab), -1);
    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);
    QTest::mouseClick(button(d, "m_addFixtureButton"), Qt::LeftButton);
    // Neither output gains a slot when no row is selected, yet dirty() is sent once and row 0 is
    // selected afterwards.
    QCOMPARE(t->fixtureCount(1), 1);
    QCOMPARE(t->fixtureCount(2), 1);
    QCOMPARE(dirty.count(), 1);
    QCOMPARE(selectedRow(tab), 0);
}

void TestTemplateEditor::cellChoices()
{
    Editor e;
    // Created out of name order on purpose of the check below: a cell's choice is a position in
    // the sorted names, so beta, made first, is entry 2.
    FixtureItem *beta = makeFixture(e.doc.fixtures, QStringLiteral("beta"), 4);
    makeFixture(e.doc.fixtures, QStringLiteral("Alpha"), 3);
    makeFixture(e.doc.fixtures, QStringLiteral("gamma"), 2);
    TemplateItem *t = e.templateWithOutputs(QStringLiteral("T"), {1});
    addSlot(e.doc.templates, t, 1, nullptr);
    TemplateDialog *d = e.open();
    FixtureChoiceTable *tab = table(d);
    // "None" always takes entry 0, which shifts the sorted fixtures by one: Alpha is 1, beta 2 and
    // gamma 3.
    QCOMPARE(tab->choices(), (QStringList{"None", "Alpha", "beta", "gamma"}));
    QCOMPARE(tab->columnCount(), 2);

    // Counted before the choice. The second slot was appended without a fixture or a canvas item,
    // so choosing one must add exactly one item.
    const int itemsBefore = canvasItemCount(e.doc.templates);
    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);
    QVERIFY(chooseInEditor(tab, 0, 1, 2));
    QCOMPARE(t->fixture(1, 1), beta);
    QCOMPARE(t->fixtureCount(1), 2);
    QVERIFY(slotItem(t, 1, 1) && slotItem(t, 1, 1)->isVisible());
    QCOMPARE(cellText(tab, 0, 1), QStringLiteral("beta"));
    QCOMPARE(canvasItemCount(e.doc.templates), itemsBefore + 1);
    QCOMPARE(dirty.count(), 0); // a cell choice alone does not mark the map

    // Back to "None": the slot stays, without a fixture; its old item goes.
    QVERIFY(chooseInEditor(tab, 0, 1, 0));
    QCOMPARE(t->fixtureCount(1), 2);
    QVERIFY(!t->fixture(1, 1));
    QCOMPARE(cellText(tab, 0, 1), QStringLiteral("None"));
    // The total does not fall back to itemsBefore: after "None" the slot still accounts for one
    // item on the canvas, and no second one piles up.
    QCOMPARE(canvasItemCount(e.doc.templates), itemsBefore + 1);
}

void TestTemplateEditor::clickShowsCellEditor()
{
    Editor e;
    makeFixture(e.doc.fixtures, QStringLiteral("Strip"), 4);
    e.templateWithOutputs(QStringLiteral("T"), {1, 2, 3});
    TemplateDialog *d = e.open();
    d->show();
    // The click below is aimed by the cell's position on screen, so the window must be shown and
    // laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    FixtureChoiceTable *tab = table(d);
    const QModelIndex cell = tab->model()->index(2, 0);
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // table itself. One click has to do both: select the row and open the editor.
    QTest::mouseClick(tab->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tab->visualRect(cell).center());
    QCOMPARE(selectedRow(tab), 2);
    auto *combo = qobject_cast<QComboBox *>(tab->indexWidget(cell));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentText(), QStringLiteral("None"));
    // The one editor works on the table's shared list of names.
    QCOMPARE(combo->model(), tab->choiceModel());
    // The template has three cells, so one combo box per cell would give three; only the clicked
    // cell has one.
    QCOMPARE(d->findChildren<QComboBox *>().size(), 1);
}

void TestTemplateEditor::fixtureRenameRefreshesCells()
{
    Editor e;
    FixtureItem *alpha = makeFixture(e.doc.fixtures, QStringLiteral("Alpha"), 3);
    FixtureItem *beta = makeFixture(e.doc.fixtures, QStringLiteral("beta"), 4);
    TemplateItem *t = e.templateWithOutputs(QStringLiteral("T"), {1});
    // Slot 0 already exists from templateWithOutputs(), so it is filled in place, while the next
    // line appends slot 1 for beta.
    t->setFixture(1, 0, alpha, new TemplateCanvasItem(e.doc.templates->templateCanvas()));
    addSlot(e.doc.templates, t, 1, beta);
    TemplateDialog *d = e.open();
    FixtureChoiceTable *tab = table(d);
    QCOMPARE(cellText(tab, 0, 0), QStringLiteral("Alpha"));
    QCOMPARE(cellText(tab, 0, 1), QStringLiteral("beta"));

    // Renaming swaps the order: Alpha was entry 1 and beta entry 2, and now beta is 1 and zeta 2.
    // Cells that kept their old numbers would show each other's names, so the choices must be
    // worked out again from the fixtures in the slots.
    alpha->setName(QStringLiteral("zeta"));
    QCOMPARE(tab->choices(), (QStringList{"None", "beta", "zeta"}));
    QCOMPARE(cellText(tab, 0, 0), QStringLiteral("zeta"));
    QCOMPARE(cellText(tab, 0, 1), QStringLiteral("beta"));
    QCOMPARE(t->fixture(1, 0), alpha);
}

void TestTemplateEditor::refreshUnderOpenEditorChangesNoSlot()
{
    Editor e;
    FixtureItem *alpha = makeFixture(e.doc.fixtures, QStringLiteral("Alpha"), 3);
    FixtureItem *beta = makeFixture(e.doc.fixtures, QStringLiteral("beta"), 4);
    TemplateItem *t = e.templateWithOutputs(QStringLiteral("T"), {1});
    t->setFixture(1, 0, alpha, new TemplateCanvasItem(e.doc.templates->templateCanvas()));
    TemplateDialog *d = e.open();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    FixtureChoiceTable *tab = table(d);
    // Used only until the rename below, because a rebuild of the table can make a plain
    // QModelIndex invalid.
    const QModelIndex cell = tab->model()->index(0, 0);
    tab->edit(cell);
    QVERIFY(tab->indexWidget(cell));
    // Kept to tell an untouched slot from one that was given the same fixture again with a new
    // canvas item.
    SlotItem *item = t->templateCanvasItem(1, 0);

    // The names change under the open editor (the table is rebuilt): only
    // a choice of the user may reach the slot.
    beta->setName(QStringLiteral("Aardvark"));
    // An editor closed with deleteLater() goes away only when its deferred delete is handled, and
    // no event loop runs at this point. Handling it now means that anything the editor writes
    // while it closes has happened before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(t->fixture(1, 0), alpha);
    QCOMPARE(t->templateCanvasItem(1, 0), item);
    QCOMPARE(cellText(tab, 0, 0), QStringLiteral("Alpha"));
    // Alpha moved from entry 1 to entry 2 because Aardvark now sorts before it. An open editor
    // that wrote back its old number 1 would have put Aardvark in the slot.
    QCOMPARE(tab->currentChoice(0, 0), 2);
}

void TestTemplateEditor::lockedTemplateRefusesCellChoice()
{
    Editor e;
    FixtureItem *alpha = makeFixture(e.doc.fixtures, QStringLiteral("Alpha"), 3);
    makeFixture(e.doc.fixtures, QStringLiteral("beta"), 4);
    TemplateItem *t = e.templateWithOutputs(QStringLiteral("Locked"), {1, 2});
    t->setFixture(1, 0, alpha, new TemplateCanvasItem(e.doc.templates->templateCanvas()));
    // Must follow setFixture(), since a locked template refuses changes to its slots.
    t->setLocked(true);
    TemplateDialog *d = e.open();
    FixtureChoiceTable *tab = table(d);
    QCOMPARE(cellText(tab, 0, 0), QStringLiteral("Alpha"));
    SlotItem *slotBefore = t->templateCanvasItem(1, 0);

    const int itemsBefore = canvasItemCount(e.doc.templates);
    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);
    tab->selectRow(0);
    // True only says that the cell opened an editor and the entry was picked; whether the template
    // took it is what the next checks show.
    QVERIFY(chooseInEditor(tab, 0, 0, 2)); // "beta", refused
    QCOMPARE(t->fixture(1, 0), alpha);
    QCOMPARE(t->templateCanvasItem(1, 0), slotBefore);
    // The refused item is gone from the canvas and the cell shows the real
    // fixture again; the row stays selected.
    QCOMPARE(canvasItemCount(e.doc.templates), itemsBefore);
    QCOMPARE(cellText(tab, 0, 0), QStringLiteral("Alpha"));
    QCOMPARE(tab->currentChoice(0, 0), 1);
    QCOMPARE(selectedRow(tab), 0);
    QCOMPARE(dirty.count(), 0);

    // An empty slot of the locked template stays empty too.
    QVERIFY(chooseInEditor(tab, 1, 0, 1));
    // Row 1 is output 2, whose slot never had a fixture. The pick was Alpha, entry 1, and neither
    // the fixture nor a canvas item may stay behind.
    QVERIFY(!t->fixture(2, 0));
    QVERIFY(!t->templateCanvasItem(2, 0));
    QCOMPARE(cellText(tab, 1, 0), QStringLiteral("None"));
    QCOMPARE(canvasItemCount(e.doc.templates), itemsBefore);
}

void TestTemplateEditor::lockedTemplateDisplay()
{
    Editor e;
    // Created first but named to sort last, so the locked template is in row 0 and is the current
    // one when the editor opens.
    TemplateItem *open = e.templateWithOutputs(QStringLiteral("B open"), {1});
    TemplateItem *locked = e.templateWithOutputs(QStringLiteral("A locked"), {1, 2});
    locked->setLocked(true);
    TemplateDialog *d = e.open();
    QListWidget *box = templateBox(d);
    QCOMPARE(rowTexts(box), (QStringList{"A locked", "B open"}));
    // The icon is what marks a locked template in the list; an open one has none.
    QVERIFY(!box->item(0)->icon().isNull());
    QVERIFY(box->item(1)->icon().isNull());
    QCOMPARE(box->iconSize(), QSize(15, 15));

    QCOMPARE(e.currentName(), QStringLiteral("A locked"));
    QVERIFY(!button(d, "m_deleteButton")->isEnabled());
    QVERIFY(!button(d, "m_renameButton")->isEnabled());
    QVERIFY(!widget<QFrame>(d, "m_frame")->isEnabled());
    QVERIFY(button(d, "m_cloneButton")->isEnabled());
    // The table and the output and slot buttons stay enabled; the locked
    // template refuses their changes itself, and dirty() still follows.
    QVERIFY(button(d, "m_addOutputButton")->isEnabled());
    QVERIFY(table(d)->isEnabled());
    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);
    QTest::mouseClick(button(d, "m_addOutputButton"), Qt::LeftButton);
    QCOMPARE(locked->outputList(), (QList<unsigned int>{1, 2}));
    QVERIFY(dirty.count() >= 1);

    // The enabled state follows the current row, so moving to the open template must bring Delete
    // and the frame back.
    e.makeCurrent(open);
    QVERIFY(button(d, "m_deleteButton")->isEnabled());
    QVERIFY(widget<QFrame>(d, "m_frame")->isEnabled());
}

void TestTemplateEditor::rename()
{
    Editor e;
    TemplateItem *a = e.templateWithOutputs(QStringLiteral("Alpha"), {1});
    e.templateWithOutputs(QStringLiteral("Bravo"), {1});
    TemplateDialog *d = e.open();
    QCOMPARE(e.currentName(), QStringLiteral("Alpha"));

    // Must be in place before the click, as Rename asks for the new name while the click is being
    // handled.
    ScriptedDialogSeam seam;
    QString asked[3];
    seam.onText = [&](const QString &title, const QString &label, QString &text) {
        asked[0] = title;
        asked[1] = label;
        // text works both ways: it arrives holding the current name and leaves holding the answer,
        // so it has to be copied before the next line overwrites it.
        asked[2] = text;
        // The blank at the end checks that the name is stored as typed, without trimming.
        text = QStringLiteral("Zulu 12 ");
        return true;
    };
    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);
    QTest::mouseClick(button(d, "m_renameButton"), Qt::LeftButton);
    QCOMPARE(asked[0], QStringLiteral("Rename Template"));
    QCOMPARE(asked[1], QStringLiteral("Enter a new name for the template"));
    QCOMPARE(asked[2], QStringLiteral("Alpha"));
    QCOMPARE(seam.lastParent, d);
    QCOMPARE(a->name(), QStringLiteral("Zulu 12 "));
    QCOMPARE(dirty.count(), 1);
    // It moved down the list and is still the current template.
    QCOMPARE(rowTexts(templateBox(d)), (QStringList{"Bravo", "Zulu 12 "}));
    QCOMPARE(e.currentName(), QStringLiteral("Zulu 12 "));
}

void TestTemplateEditor::renameCancelledOrEmpty_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text");
    // The cancelled row still carries a usable name, so only the returned false can keep it from
    // being applied. The other row is accepted, so there the empty text has to be what stops it.
    QTest::newRow("cancelled") << false << QStringLiteral("Other");
    QTest::newRow("empty") << true << QString();
}

void TestTemplateEditor::renameCancelledOrEmpty()
{
    QFETCH(bool, accepted);
    QFETCH(QString, text);
    Editor e;
    TemplateItem *t = e.templateWithOutputs(QStringLiteral("Name"), {1});
    TemplateDialog *d = e.open();
    ScriptedDialogSeam seam;
    seam.onText = [&](const QString &, const QString &, QString &answer) {
        answer = text;
        return accepted;
    };
    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);
    QTest::mouseClick(button(d, "m_renameButton"), Qt::LeftButton);
    // Shows that the question was really asked, and only once; without this the unchanged name
    // could also mean that the click never arrived.
    QCOMPARE(seam.asked, QStringList{QStringLiteral("text")});
    QCOMPARE(t->name(), QStringLiteral("Name"));
    QCOMPARE(dirty.count(), 0);
}

void TestTemplateEditor::refillKeepsCurrentWithoutRowMinusOne()
{
    Editor e;
    FixtureItem *f = makeFixture(e.doc.fixtures, QStringLiteral("Strip"), 3);
    e.templateWithOutputs(QStringLiteral("Alpha"), {1});
    // Charlie is not the first row, so staying on it can be told apart from falling back to row 0.
    TemplateItem *c = e.templateWithOutputs(QStringLiteral("Charlie"), {1});
    c->setFixture(1, 0, f, new TemplateCanvasItem(e.doc.templates->templateCanvas()));
    TemplateDialog *d = e.open();
    e.makeCurrent(c);
    QVERIFY(slotItem(c, 1, 0)->isVisible());

    // Attached after makeCurrent(), so it records only what the changes below cause.
    QSignalSpy rows(templateBox(d), &QListWidget::currentRowChanged);
    // Library changes that refill the list: a new template sorted before
    // the current one, a rename elsewhere, a removal.
    TemplateItem *b = e.doc.addTemplate(QStringLiteral("Bravo"));
    // Charlie moves from row 1 to row 2 as Bravo sorts in before it, so the current template must
    // be kept by identity and not by row number.
    QCOMPARE(e.currentName(), QStringLiteral("Charlie"));
    b->setName(QStringLiteral("Delta"));
    // With Bravo now called Delta the order is Alpha, Charlie, Delta, and Charlie is back in row
    // 1.
    QCOMPARE(e.currentName(), QStringLiteral("Charlie"));
    e.doc.templates->removeTemplate(b->id());
    QCOMPARE(e.currentName(), QStringLiteral("Charlie"));

    // Clearing a list widget and filling it again normally reports row -1 on the way. Such a
    // report would tell the editor that no template is current, even if the right row came back
    // afterwards.
    for (const QList<QVariant> &signal : std::as_const(rows))
        QVERIFY2(signal.at(0).toInt() >= 0, "a refill reported row -1");
    QVERIFY(slotItem(c, 1, 0)->isVisible());
    QCOMPARE(cellText(table(d), 0, 0), QStringLiteral("Strip"));

    // The current template removed: the first row becomes current.
    e.doc.templates->removeTemplate(c->id());
    QCOMPARE(templateBox(d)->currentRow(), 0);
    QCOMPARE(e.currentName(), QStringLiteral("Alpha"));
}

void TestTemplateEditor::deleteAsksNothing()
{
    Editor e;
    e.templateWithOutputs(QStringLiteral("Alpha"), {1});
    TemplateItem *b = e.templateWithOutputs(QStringLiteral("Bravo"), {1});
    TemplateDialog *d = e.open();
    e.makeCurrent(b);
    // Given no answers: it is there only to record, so a confirmation question or a message box
    // would show up in asked or messages.
    ScriptedDialogSeam seam;
    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);
    QTest::mouseClick(button(d, "m_deleteButton"), Qt::LeftButton);
    QVERIFY(seam.asked.isEmpty());
    QVERIFY(seam.messages.isEmpty());
    QCOMPARE(rowTexts(templateBox(d)), QStringList{QStringLiteral("Alpha")});
    QCOMPARE(templateBox(d)->currentRow(), 0);
    QCOMPARE(dirty.count(), 1);

    // The last one: the list is empty and the buttons follow.
    QTest::mouseClick(button(d, "m_deleteButton"), Qt::LeftButton);
    // Deleting the last template must lead to the same state as opening the editor on an empty
    // library.
    QCOMPARE(templateBox(d)->count(), 0);
    QVERIFY(!button(d, "m_cloneButton")->isEnabled());
    QVERIFY(!button(d, "m_deleteButton")->isEnabled());
    QCOMPARE(widget<QLabel>(d, "m_nodeCountLabel")->text(), QStringLiteral("0"));
}

void TestTemplateEditor::cloneTemplate()
{
    Editor e;
    FixtureItem *f = makeFixture(e.doc.fixtures, QStringLiteral("Strip"), 3);
    TemplateItem *t = e.templateWithOutputs(QStringLiteral("Wall"), {1, 2});
    t->setFixture(2, 0, f, new TemplateCanvasItem(e.doc.templates->templateCanvas()));
    TemplateDialog *d = e.open();
    QSignalSpy dirty(e.doc.templates, &TemplateContainer::dirty);
    QTest::mouseClick(button(d, "m_cloneButton"), Qt::LeftButton);
    // The clone becomes current right away, so the table checks below look at the copy and not at
    // Wall.
    QCOMPARE(e.currentName(), QStringLiteral("Copy of Wall"));
    QCOMPARE(dirty.count(), 1);
    QCOMPARE(table(d)->rowCount(), 2);
    // Row 1 is output 2, so the fixture was copied into the same slot it has in the original.
    QCOMPARE(cellText(table(d), 1, 0), QStringLiteral("Strip"));
    // Only the current template's slots are on show.
    QVERIFY(!slotItem(t, 2, 0)->isVisible());
}

void TestTemplateEditor::grid()
{
    Editor e;
    FixtureItem *f = makeFixture(e.doc.fixtures, QStringLiteral("Strip"), 3);
    TemplateItem *t = e.templateWithOutputs(QStringLiteral("T"), {1});
    t->setFixture(1, 0, f, new TemplateCanvasItem(e.doc.templates->templateCanvas()));
    TemplateDialog *d = e.open();
    Canvas *canvas = e.doc.templates->templateCanvas();
    // Taken before the grid is drawn, with the slot's item already there, so the last checks can
    // tell that only grid lines were removed.
    const int items = int(canvas->items().size());

    auto *box = widget<QCheckBox>(d, "m_gridBox");
    box->setChecked(true);
    // 101 vertical and 100 horizontal lines make 201; the loop below counts the vertical ones.
    QCOMPARE(EditorGridLines::count(canvas), 201);
    int vertical = 0;
    for (QGraphicsItem *i : canvas->items()) {
        auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(i);
        // The cast gives null for items that are not lines, such as the slot's own item, and these
        // are skipped.
        if (!line)
            continue;
        QCOMPARE(line->pen().color(), QColor(Qt::lightGray));
        // A pen of width 0 is cosmetic in Qt: it draws one pixel wide at any zoom, so the grid
        // does not thicken when the view is scaled.
        QCOMPARE(line->pen().width(), 0);
        // Equal x at both ends means a vertical line.
        vertical += line->line().x1() == line->line().x2() ? 1 : 0;
    }
    QCOMPARE(vertical, 101);

    box->setChecked(false);
    QCOMPARE(EditorGridLines::count(canvas), 0);
    // Hiding the grid must bring the canvas back to its earlier number of items, leaving the
    // slot's item in place.
    QCOMPARE(int(canvas->items().size()), items);
    QVERIFY(slotItem(t, 1, 0));
}

// Supplies main() with the QApplication that widgets need. The .moc include after it is required
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestTemplateEditor)
#include "tst_templateeditor.moc"

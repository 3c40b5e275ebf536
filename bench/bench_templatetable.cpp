// The supply template editor's outputs-by-slots table: opening the editor
// on a template of O outputs by S slots over a library of F fixture names,
// switching to that template, and refreshing the fixture names (as a
// rename does), for O, S in {8, 64} and F in {10, 1000}. Each is set
// against the natural limit measured in the same run: a plain QTableWidget
// of the same size filled with text items, shown and painted the same way.
// Where it stays affordable, a table of one QComboBox per cell holding
// every name is timed too, as the cost the shared choice model avoids. A
// bare repaint of the supply template canvas shows how much of the
// editor's own figures is the canvas rather than the table.
//
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench_templatetable

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "BenchTiming.h"
#include "ContainerManager.h"
#include "FixtureChoiceTable.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "TemplateCanvasItem.h"
#include "TemplateContainer.h"
#include "TemplateDialog.h"
#include "TemplateItem.h"

namespace {

constexpr int Rounds = 5; // best() takes the best of five

// Lets the shown widgets lay out and paint.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

struct Library
{
    ContainerManager manager;
    TemplateContainer *templates;
    FixtureContainer *fixtures;
    QList<FixtureItem *> fixtureItems;
    QStringList names;

    explicit Library(int fixtureCount)
    {
        templates = new TemplateContainer(&manager, &manager);
        fixtures = new FixtureContainer(&manager, &manager);
        manager.setTemplateContainer(templates);
        manager.setFixtureContainer(fixtures);
        for (int i = 0; i < fixtureCount; ++i) {
            FixtureItem *f = fixtures->createNewFixture();
            f->setNodeCount(2);
            f->setName(QStringLiteral("Fixture %1").arg(i, 4, 10, QLatin1Char('0')));
            fixtureItems << f;
            names << f->name();
        }
        names.prepend(QStringLiteral("None"));
    }

    // "Big" with outputs 1..O of S slots each (fixtures cycled), and a
    // small "Other" to switch from.
    TemplateItem *makeTemplates(int outputs, int slotCount)
    {
        TemplateItem *other = templates->createNewTemplate();
        other->setName(QStringLiteral("Other"));
        other->insertOutput(1, 0);
        TemplateItem *big = templates->createNewTemplate();
        big->setName(QStringLiteral("Big"));
        int k = 0;
        for (int n = 1; n <= outputs; ++n) {
            big->insertOutput(unsigned(n), 0);
            for (int j = 0; j < slotCount; ++j) {
                big->insertFixture(unsigned(n), j, nullptr, nullptr);
                FixtureItem *f = fixtureItems.at(k++ % fixtureItems.size());
                big->setFixture(unsigned(n), j, f,
                                new TemplateCanvasItem(templates->templateCanvas()));
            }
        }
        return big;
    }
};

void plainFill(QTableWidget &t, int rows, int cols, const QStringList &names)
{
    t.setRowCount(0);
    t.setRowCount(rows);
    t.setColumnCount(cols);
    int k = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            t.setItem(r, c, new QTableWidgetItem(names.at(1 + k++ % (names.size() - 1))));
}

// What the editor's table build does, on the choice table alone.
void choiceFill(FixtureChoiceTable &t, int rows, int cols, const QStringList &names)
{
    t.setRowCount(0);
    t.setChoices(names);
    t.setRowCount(rows);
    t.setColumnCount(cols);
    int k = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            t.setChoiceItem(r, c, 1 + k++ % (names.size() - 1));
}

void comboFill(QTableWidget &t, int rows, int cols, const QStringList &names)
{
    t.setRowCount(0);
    t.setRowCount(rows);
    t.setColumnCount(cols);
    int k = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto *combo = new QComboBox;
            combo->addItems(names);
            combo->setCurrentIndex(1 + k++ % (names.size() - 1));
            t.setCellWidget(r, c, combo);
        }
}

void run(int outputs, int slotCount, int fixtureCount)
{
    Library lib(fixtureCount);
    lib.makeTemplates(outputs, slotCount);
    const int cells = outputs * slotCount;

    // Opening: the editor is built on the library with "Big" current (it
    // sorts first) and shown.
    std::unique_ptr<TemplateDialog> dialog;
    const double open = best([&] { dialog.reset(); settle(); },
                             [&] {
                                 dialog = std::make_unique<TemplateDialog>(lib.templates,
                                                                           lib.fixtures);
                                 dialog->show();
                                 settle();
                             });
    auto *box = dialog->findChild<QListWidget *>(QStringLiteral("m_templateBox"));
    auto *table = dialog->findChild<FixtureChoiceTable *>(QStringLiteral("m_table"));
    if (table->rowCount() != outputs || table->columnCount() != slotCount)
        std::printf("  (unexpected table %d x %d)\n", table->rowCount(), table->columnCount());

    const double switchTo = best([&] { box->setCurrentRow(1); settle(); },
                                 [&] {
                                     box->setCurrentRow(0);
                                     settle();
                                 });
    const double refresh = best(settle, [&] {
        emit lib.fixtures->updatedList();
        settle();
    });

    const double repaint = best(settle, [&] {
        lib.templates->updateCanvas();
        settle();
    });

    QTableWidget plain;
    plain.resize(table->size());
    plain.show();
    const double bare = best(settle, [&] {
        plainFill(plain, outputs, slotCount, lib.names);
        settle();
    });

    FixtureChoiceTable choiceTable;
    choiceTable.resize(table->size());
    choiceTable.show();
    const double choiceOnly = best(settle, [&] {
        choiceFill(choiceTable, outputs, slotCount, lib.names);
        settle();
    });

    char combo[64] = "";
    if (qint64(cells) * lib.names.size() <= 100000) {
        QTableWidget combos;
        combos.resize(table->size());
        combos.show();
        const double c = best(settle, [&] {
            comboFill(combos, outputs, slotCount, lib.names);
            settle();
        });
        std::snprintf(combo, sizeof combo, "combo per cell %9.2f ms", c);
    }

    std::printf("%3d x %2d x %4d  choice table %7.2f ms  plain table %7.2f ms  ratio %5.2f  |  "
                "editor open %7.2f  switch %7.2f  names %7.2f  canvas repaint %7.2f ms  |  %s\n",
                outputs, slotCount, fixtureCount, choiceOnly, bare, choiceOnly / bare, open,
                switchTo, refresh, repaint, combo);
    dialog.reset();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::printf("outputs x slots x names, best of %d, shown and painted: the choice table's fill "
                "against a plain QTableWidget fill of the same size; then the whole editor "
                "(open, template switch, fixture-name refresh: these also show, hide and "
                "repaint the slots' canvas items)\n",
                Rounds);
    for (int fixtures : {10, 1000})
        for (int outputs : {8, 64})
            for (int slotCount : {8, 64})
                run(outputs, slotCount, fixtures);
    return 0;
}

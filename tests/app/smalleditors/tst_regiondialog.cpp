// The region editor on a region container of its own: the list in the
// container's order, refills that keep the current row, the enabling of
// Delete, and the dirty() signal of every edit that changes the map.

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "ContainerManager.h"
#include "RegionContainer.h"
#include "RegionDialog.h"
#include "RegionItem.h"
#include "VellMapModel.h"
#include "../support/ScriptedDialogSeam.h"

namespace {

// Gives a test its own container and dialog, so no region or row passes from one test to the next.
// The helpers read the dialog's widgets directly and read the container through listRegions(),
// which lets a test compare what is shown with what is stored.
struct Editor
{
    // The container already holds the base region before the loop runs, so Editor(3) has four
    // regions, rows 0 to 3.
    explicit Editor(int extraRegions = 0)
        : regions(&manager, nullptr, QStringLiteral("regions"), Qt::blue)
    {
        for (int i = 0; i < extraRegions; ++i)
            regions.createNewRegion();
        // Built after the extra regions exist, so that its first fill of the list covers them; the
        // tests compare rows() with names() without an updateList() call in between.
        dialog = std::make_unique<RegionDialog>(&regions, nullptr,
                                                QStringLiteral("region dialog"));
    }

    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < dialog->m_listBox->count(); ++i)
            texts.append(dialog->m_listBox->item(i)->text());
        return texts;
    }
    // listRegions() fills names and items side by side. This helper keeps the names and list()
    // keeps the items, so index i means the same region in both as long as the container is not
    // changed between the two calls.
    QStringList names() const
    {
        QStringList n;
        QList<RegionItem *> list;
        regions.listRegions(n, list);
        return n;
    }
    QList<RegionItem *> list() const
    {
        QStringList n;
        QList<RegionItem *> l;
        regions.listRegions(n, l);
        return l;
    }
    int row() const { return dialog->m_listBox->currentRow(); }
    // The frame shows its colour as the Window role of its palette, so that role is read instead
    // of grabbing pixels. This also works while the dialog is hidden.
    QColor frameColor() const
    {
        return dialog->m_colorFrame->palette().color(QPalette::Window);
    }
    // The fields show region r.
    bool shows(RegionItem *r) const
    {
        // Delete counts as one of the fields: it has to be enabled exactly when the region is not
        // locked.
        return dialog->m_nameEdit->text() == r->name() && frameColor() == r->color()
               && dialog->m_deleteButton->isEnabled() == !r->locked();
    }

    // The order of these members matters. The container takes the manager's address and the dialog
    // takes the container's, and destruction runs in reverse, so the dialog goes first and never
    // outlives what it points to.
    ContainerManager manager;
    RegionContainer regions;
    std::unique_ptr<RegionDialog> dialog;
};

} // namespace

// Most tests follow one pattern: build an Editor, attach spies, act through the widgets, then
// compare signals, rows and container. Spies are attached after the setup steps so that they count
// just the action under test.
class TestRegionDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheBaseRegion()
    {
        Editor e;
        QCOMPARE(e.dialog->objectName(), QStringLiteral("region dialog"));
        QVERIFY(!e.dialog->isModal());
        QCOMPARE(e.rows(), QStringList{QStringLiteral("Base Region")});
        QCOMPARE(e.row(), 0);
        RegionItem *base = e.regions.baseRegion();
        QVERIFY(e.shows(base));
        QCOMPARE(e.frameColor(), QColor(Qt::blue));
        QVERIFY(!e.dialog->m_deleteButton->isEnabled());
        // The base region may still be renamed and recoloured.
        QVERIFY(e.dialog->m_nameEdit->isEnabled());
        QVERIFY(e.dialog->m_colorButton->isEnabled());

        // Pressing Delete anyway changes nothing.
        QSignalSpy dirty(e.dialog.get(), &RegionDialog::dirty);
        // click() on a disabled button does nothing, so the button is enabled by force to reach
        // the delete slot and test its own refusal of a locked region.
        e.dialog->m_deleteButton->setEnabled(true);
        e.dialog->m_deleteButton->click();
        QCOMPARE(e.regions.count(), 1);
        QCOMPARE(e.rows(), QStringList{QStringLiteral("Base Region")});
        QCOMPARE(dirty.count(), 0);
        // The forced enabling must not last: after the refused deletion the button is disabled
        // again.
        QVERIFY(!e.dialog->m_deleteButton->isEnabled());
    }

    // Rows follow the container's dictionary order, row i being region i.
    void listInContainerOrder()
    {
        Editor e(20); // ids 5000..5020: more than one bucket round
        QCOMPARE(e.rows(), e.names());
        const QList<RegionItem *> list = e.list();
        // With 20 extra regions and the base region there are 21 rows, so these are the first row,
        // one in between and the last.
        for (int i : {0, 7, 20}) {
            e.dialog->m_listBox->setCurrentRow(i);
            QVERIFY2(e.shows(list.at(i)), qPrintable(QString::number(i)));
        }
    }

    void updateListKeepsTheRow()
    {
        Editor e(3);
        e.dialog->m_listBox->setCurrentRow(2);
        // A region renamed and another added behind the editor's back.
        QList<RegionItem *> before = e.list();
        before.at(2)->setName(QStringLiteral("Stage left"));
        e.regions.createNewRegion();
        // Attached after row 2 was made current, so it sees just the signals that the refill lets
        // out.
        QSignalSpy rowChanged(e.dialog->m_listBox, &QListWidget::currentRowChanged);
        e.dialog->updateList();
        QCOMPARE(e.rows(), e.names());
        QCOMPARE(e.row(), 2);
        // The row was made current once, and never reported as -1.
        QCOMPARE(rowChanged.count(), 1);
        QCOMPARE(rowChanged.first().first().toInt(), 2);
        QVERIFY(e.shows(e.list().at(2)));

        // A map load: fewer regions than the remembered row.
        e.regions.clear();
        // Loading an empty map leaves one region, so the remembered row 2 no longer exists. The
        // current row then becomes -1 and is not moved to the nearest row.
        VellMapModel empty;
        e.regions.loadRegions(empty);
        e.dialog->updateList();
        QCOMPARE(e.rows().size(), 1);
        QCOMPARE(e.row(), -1);
        // Going from -1 to 0 is a real change of row, so the fields are filled from the region now
        // in the container.
        e.dialog->m_listBox->setCurrentRow(0);
        QVERIFY(e.shows(e.list().at(0)));
    }

    void newRegion()
    {
        Editor e;
        QSignalSpy dirty(e.dialog.get(), &RegionDialog::dirty);
        e.dialog->m_addButton->click();
        QCOMPARE(dirty.count(), 1);
        QCOMPARE(e.regions.count(), 2);
        QCOMPARE(e.rows(), e.names());
        QCOMPARE(e.row(), 1);
        // The new region is found by its lock state, not by its row, so these checks do not depend
        // on where the dictionary order puts it.
        RegionItem *fresh = nullptr;
        for (RegionItem *r : e.list())
            if (!r->locked())
                fresh = r;
        QVERIFY(fresh);
        QCOMPARE(fresh->name(), QStringLiteral("New Region"));
        // Saturation and value are at their maximum while the hue is left open, so the test holds
        // for whichever hue the new region gets.
        QCOMPARE(fresh->color().hsvSaturation(), 255);
        QCOMPARE(fresh->color().value(), 255);
        QVERIFY(e.shows(e.list().at(1)));
    }

    void deleteRegion()
    {
        Editor e(2);
        const QList<RegionItem *> list = e.list();
        // The loop has no bounds check; it ends because Editor(2) adds two regions that are not
        // locked.
        int row = 0;
        while (list.at(row)->locked())
            ++row;
        // The id is copied before the deletion, because afterwards the pointer in list must not be
        // followed.
        const quint32 id = list.at(row)->id();
        e.dialog->m_listBox->setCurrentRow(row);
        QVERIFY(e.dialog->m_deleteButton->isEnabled());
        QSignalSpy dirty(e.dialog.get(), &RegionDialog::dirty);
        e.dialog->m_deleteButton->click();
        QCOMPARE(dirty.count(), 1);
        QVERIFY(!e.regions.getRegionItem(id));
        QCOMPARE(e.rows(), e.names());
        // The row goes back to 0 after a deletion, and list() is called again since the earlier
        // list still holds the deleted region.
        QCOMPARE(e.row(), 0);
        QVERIFY(e.shows(e.list().at(0)));
    }

    void renameAtEveryKeystroke()
    {
        Editor e(1);
        const QList<RegionItem *> list = e.list();
        RegionItem *region = list.at(1);
        e.dialog->m_listBox->setCurrentRow(1);
        QSignalSpy dirty(e.dialog.get(), &RegionDialog::dirty);
        // The main window's region box refills on the container's signal.
        QSignalSpy listed(&e.regions, &RegionContainer::updatedList);
        // With the old name selected, the first key replaces it. The name then runs through R, Ro,
        // Roo and Roof, which gives the four dirty() and four updatedList() signals counted below.
        e.dialog->m_nameEdit->selectAll();
        QTest::keyClicks(e.dialog->m_nameEdit, QStringLiteral("Roof"));
        QCOMPARE(region->name(), QStringLiteral("Roof"));
        QCOMPARE(e.dialog->m_listBox->item(1)->text(), QStringLiteral("Roof"));
        QCOMPARE(e.row(), 1);
        QCOMPARE(dirty.count(), 4);
        QCOMPARE(listed.count(), 4);

        // Highlighting rows fills the edit but renames nothing.
        dirty.clear();
        // Each change of row puts another text into the name edit. That must not be taken for
        // typing, or highlighting a region would mark the map as changed.
        e.dialog->m_listBox->setCurrentRow(0);
        e.dialog->m_listBox->setCurrentRow(1);
        e.dialog->updateList();
        QCOMPARE(dirty.count(), 0);
        QCOMPARE(region->name(), QStringLiteral("Roof"));
        QCOMPARE(list.at(0)->name(), QStringLiteral("Base Region"));
    }

    // Enter in the name field presses none of the editor's buttons.
    void enterInTheNameField()
    {
        Editor e(1);
        e.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.dialog.get()));
        e.dialog->m_listBox->setCurrentRow(1);
        e.dialog->m_nameEdit->setFocus();
        QSignalSpy dirty(e.dialog.get(), &RegionDialog::dirty);
        // A line edit passes Return on to its dialog, where QDialog would click a default button.
        // A press of New would make the count 3 and a press of Delete would make it 1.
        QTest::keyClick(e.dialog->m_nameEdit, Qt::Key_Return);
        QTest::keyClick(e.dialog->m_nameEdit, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(e.regions.count(), 2);
        QCOMPARE(dirty.count(), 0);
        QVERIFY(e.dialog->isVisible());
    }

    void colour_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void colour()
    {
        QFETCH(bool, accept);
        Editor e;
        ScriptedDialogSeam seam;
        QColor offered;
        // The seam answers in place of the colour dialog. An invalid QColor stands for a cancelled
        // choice, which must leave region, frame and both signals untouched.
        seam.onColor = [&](const QColor &initial) {
            offered = initial;
            return accept ? QColor(0x12, 0x34, 0x56) : QColor();
        };
        QSignalSpy dirty(e.dialog.get(), &RegionDialog::dirty);
        QSignalSpy repaint(&e.regions, &RegionContainer::mapRepaintRequested);
        e.dialog->m_colorButton->click();
        QCOMPARE(seam.asked, QStringList{QStringLiteral("color")});
        QCOMPARE(seam.lastParent, e.dialog.get());
        QCOMPARE(offered, QColor(Qt::blue));
        const QColor expected = accept ? QColor(0x12, 0x34, 0x56) : QColor(Qt::blue);
        QCOMPARE(e.regions.baseRegion()->color(), expected);
        QCOMPARE(e.frameColor(), expected);
        QCOMPARE(dirty.count(), accept ? 1 : 0);
        // One accepted colour gives exactly one dirty(), but the number of repaint requests is
        // left open: at least one when accepted, none when cancelled.
        QCOMPARE(repaint.count() > 0, accept);
    }

    // A colour set elsewhere shows once the row is highlighted again.
    void baseColourFromElsewhere()
    {
        Editor e(1);
        e.regions.setBaseRegionColor(QColor(Qt::yellow));
        QCOMPARE(e.frameColor(), QColor(Qt::blue));
        // With two regions the base row is 0 or 1, so 1 - base is the other one. The row has to be
        // left and entered again, since setting the row that is already current emits no signal.
        const int base = int(e.list().indexOf(e.regions.baseRegion()));
        e.dialog->m_listBox->setCurrentRow(1 - base);
        e.dialog->m_listBox->setCurrentRow(base);
        QCOMPARE(e.frameColor(), QColor(Qt::yellow));
    }

    // Without regions (between a clear and a load) the commands do nothing.
    void emptyList()
    {
        // After clear() alone even the base region is gone, so no row can be current and no
        // command has a region to work on.
        Editor e;
        e.regions.clear();
        e.dialog->updateList();
        QCOMPARE(e.dialog->m_listBox->count(), 0);
        ScriptedDialogSeam seam;
        // A valid colour is ready, so a picker that did open would be recorded in asked and could
        // not pass for a cancelled one.
        seam.onColor = [](const QColor &) { return QColor(Qt::red); };
        QSignalSpy dirty(e.dialog.get(), &RegionDialog::dirty);
        e.dialog->m_colorButton->click();
        QTest::keyClicks(e.dialog->m_nameEdit, QStringLiteral("x"));
        e.dialog->m_deleteButton->setEnabled(true);
        e.dialog->m_deleteButton->click();
        QVERIFY(seam.asked.isEmpty());
        QCOMPARE(dirty.count(), 0);
        QCOMPARE(e.regions.count(), 0);
    }

    void withoutContainer()
    {
        // No name is passed either, so the object name is the default of the base form. With a
        // null container, New must not add a row or report a change.
        RegionDialog dialog(nullptr);
        QCOMPARE(dialog.objectName(), QStringLiteral("RegionDialogBase"));
        QSignalSpy dirty(&dialog, &RegionDialog::dirty);
        dialog.m_addButton->click();
        dialog.m_deleteButton->click();
        QCOMPARE(dialog.m_listBox->count(), 0);
        QCOMPARE(dirty.count(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class, for the test to link.
QTEST_MAIN(TestRegionDialog)
#include "tst_regiondialog.moc"

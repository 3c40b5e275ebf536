// The smart associate dialog over a full document: the lists it offers,
// its enabling rules, and the options it hands to the supply registry.
// The registry opens the protocol socket: the test runs in a network
// namespace of its own, the supplies answering from the fake supply.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QtTest>

#include "../support/SupplyTestWorld.h"

#include "AssociateProgress.h"
#include "MapItem.h"
#include "RegionItem.h"
#include "SmartAssociateDialog.h"

namespace R = FakeSupplyReplies;

namespace {

// Checks the dialog by building a world of containers, canvas, registry and fake supply, opening a
// SmartAssociateDialog on it, and reading its widgets and options() back. Supplies enter the
// registry through discover replies, and the tests vary what the world holds at the moment a
// dialog is constructed. Tests that go on to doAssociate() then read the outcome from the
// registry, with placeOf() giving the place each address received. The progress factory is static
// state shared by the whole process, so World sets it for its own lifetime and two Worlds must not
// overlap.
struct World : SupplyCanvasWorld
{
    World()
    {
        // The progress dialog of the association, answered without a modal loop.
        AssociateProgress::installFactory([] { return std::make_unique<QuietProgress>(); });
    }
    // An empty factory takes the quiet one out again, so a test that builds no World does not
    // inherit it.
    ~World() { AssociateProgress::installFactory({}); }

    // Returns whatever the registry holds under the serial after the reply. Sending a known serial
    // with another address is therefore how a test moves a supply.
    PowerSupply *discover(const char *address, quint32 serial, const QByteArray &id = "Fake")
    {
        deliver(R::discoverReply(R::ipv4(address), QByteArray("\x02\x4F\x0A\x12\x34\xFF", 6), 2,
                                 serial, 7, "FAKE-1.0", id),
                address);
        return registry->supply(serial);
    }

    // Where the supply at this address was placed, "-" when nowhere.
    QString placeOf(const char *address) const
    {
        // The search goes by address and takes discovered supplies only, so a placeholder that was
        // given the same IP cannot match. An address nobody has gives "?", which keeps a missing
        // supply apart from an unplaced one.
        for (PowerSupply *s : registry->supplies()) {
            if (s->inWorld() && s->IP() == QHostAddress(QString::fromLatin1(address))) {
                if (!s->inMap())
                    return QStringLiteral("-");
                double x, y;
                s->location(x, y);
                // Whole doubles print without decimals here, so (200, 100) becomes "200,100" and
                // compares directly with the expected strings.
                return QStringLiteral("%1,%2").arg(x).arg(y);
            }
        }
        return QStringLiteral("?");
    }

    // It is never cancelled, so an association runs through all its pairs. The constructor above
    // can name this type because member function bodies see the complete class.
    struct QuietProgress : AssociateProgress
    {
        void start(const QString &, const QString &, const QString &, int) override {}
        void setProgress(int) override {}
        bool wasCanceled() const override { return false; }
    };
};

QStringList comboTexts(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// The widgets that must be enabled and disabled together with the range choice, as QWidget
// pointers so that one loop can check labels and combos alike.
QList<QWidget *> rangeWidgets(SmartAssociateDialog &d)
{
    return {d.m_startLabel, d.m_startCombo, d.m_endLabel, d.m_endCombo};
}

} // namespace

class TestSmartAssociateDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before the other slots and skips them when it fails, so a port that cannot
    // be opened shows up once, with its reason.
    void initTestCase()
    {
        World w;
        QVERIFY2(w.fakeStarted, "the fake supply needs UDP 6038 in the test's namespace");
        QVERIFY(w.clientPort != 0);
    }

    void listsRegionsAndSuppliesByAddress()
    {
        World w;
        for (int i = 0; i < 3; ++i)
            w.regions->createNewRegion();
        w.discover("127.0.0.20", 0x20, "South wall");
        w.discover("127.0.0.3", 0x21, "North wall");
        // The %2 has to appear literally in the entry. Text put together by chained arg() calls
        // would replace it with the next argument.
        w.discover("127.0.0.100", 0x22, "Roof %2");
        w.registry->createNewSupply(); // a placeholder is no candidate
        SmartAssociateDialog d(&w.manager, nullptr, QStringLiteral("multi add dialog"), true);
        QCOMPARE(d.objectName(), QStringLiteral("multi add dialog"));
        QVERIFY(d.isModal());

        QStringList names;
        QList<RegionItem *> regions;
        // The combo has to keep the order of listRegions(), because the tests use a row in that
        // list as the row in the combo.
        w.regions->listRegions(names, regions);
        QCOMPARE(comboTexts(d.m_regionCombo), names);
        const QStringList entries{"North wall (127.0.0.3)", "South wall (127.0.0.20)",
                                  "Roof %2 (127.0.0.100)"};
        QCOMPARE(comboTexts(d.m_startCombo), entries);
        QCOMPARE(comboTexts(d.m_endCombo), entries);
        QVERIFY(d.m_rangeSuppliesRadio->isEnabled());
        // The range can be chosen, but it is not the choice at opening, so its own widgets start
        // disabled.
        for (QWidget *x : rangeWidgets(d))
            QVERIFY(!x->isEnabled());
    }

    void selectedTemplatesNeedASelection()
    {
        World w;
        TemplateItem *t = w.templates->createNewTemplate();
        PowerSupply *p = w.place(t, 100, 100);
        {
            // Each state gets a dialog of its own, so the check is on the selection found at
            // construction, not on one that changes while the dialog is open.
            SmartAssociateDialog d(&w.manager);
            QVERIFY(!d.m_selectedTemplatesRadio->isEnabled());
        }
        p->mapItem()->setSelected(true);
        SmartAssociateDialog d(&w.manager);
        QVERIFY(d.m_selectedTemplatesRadio->isEnabled());

        // Without a map canvas there is no selection either.
        w.manager.setCanvasContainer(nullptr);
        // The map item is still selected at this point; the missing container alone has to disable
        // the choice.
        SmartAssociateDialog bare(&w.manager);
        QVERIFY(!bare.m_selectedTemplatesRadio->isEnabled());
        // The container goes back in before w is destroyed, so the world is torn down in the state
        // it was built in.
        w.manager.setCanvasContainer(w.canvasContainer);
    }

    void noSupplyInTheWorld()
    {
        World w;
        // The registry is not empty, yet a placeholder has no discovered address to offer, so the
        // range must be just as unavailable as with no supplies.
        w.registry->createNewSupply();
        SmartAssociateDialog d(&w.manager);
        QVERIFY(!d.m_rangeSuppliesRadio->isEnabled());
        QCOMPARE(d.m_startCombo->count(), 0);
        QCOMPARE(d.m_endCombo->count(), 0);
        for (QWidget *x : rangeWidgets(d))
            QVERIFY(!x->isEnabled());
        const SmartAssociateOptions o = d.options();
        // With empty combos there is no entry to take an address from. A null QHostAddress gives 0
        // here, so both ends must come out null.
        QCOMPARE(o.start.toIPv4Address(), 0u);
        QCOMPARE(o.end.toIPv4Address(), 0u);
    }

    void enablingRules()
    {
        World w;
        w.discover("127.0.0.2", 0x20);
        SmartAssociateDialog d(&w.manager);
        d.m_regionTemplatesRadio->click();
        QVERIFY(d.m_regionCombo->isEnabled());
        // Skip changes neither the region combo nor the checked radio.
        for (bool checked : {false, true}) {
            // Skip opens checked, so the first click gives false and the second true; the loop
            // values follow that order.
            d.m_skipCheck->click();
            QCOMPARE(d.m_skipCheck->isChecked(), checked);
            QVERIFY(d.m_regionCombo->isEnabled());
            QVERIFY(d.m_regionTemplatesRadio->isChecked());
            QCOMPARE(d.options().templateSelection, TemplatesInRegion);
        }
        d.m_allTemplatesRadio->click();
        QVERIFY(!d.m_regionCombo->isEnabled());
        // The same check in the other state: clicking skip must not enable the region combo while
        // all templates are chosen.
        d.m_skipCheck->click();
        QVERIFY(!d.m_regionCombo->isEnabled());
        QVERIFY(d.m_allTemplatesRadio->isChecked());

        d.m_rangeSuppliesRadio->click();
        for (QWidget *x : rangeWidgets(d))
            QVERIFY(x->isEnabled());
        d.m_allSuppliesRadio->click();
        for (QWidget *x : rangeWidgets(d))
            QVERIFY(!x->isEnabled());
    }

    // The nine arguments, each from its own widget.
    void options_data()
    {
        // The first column names the widget to change, the others hold the expected options. The
        // enums travel as int, and regionRow is a row in listRegions(), not an id.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<int>("templates");
        QTest::addColumn<int>("supplies");
        QTest::addColumn<int>("regionRow");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("as opened") << "" << 0 << 0 << 0 << true << 0 << 0 << 0 << "127.0.0.2"
                                   << "127.0.0.2";
        QTest::newRow("direction") << "direction" << 1 << 0 << 0 << true << 0 << 0 << 0
                                   << "127.0.0.2" << "127.0.0.2";
        QTest::newRow("row order") << "rows" << 0 << 1 << 0 << true << 0 << 0 << 0 << "127.0.0.2"
                                   << "127.0.0.2";
        QTest::newRow("column order") << "cols" << 0 << 0 << 1 << true << 0 << 0 << 0
                                      << "127.0.0.2" << "127.0.0.2";
        QTest::newRow("no skip") << "skip" << 0 << 0 << 0 << false << 0 << 0 << 0 << "127.0.0.2"
                                 << "127.0.0.2";
        QTest::newRow("selected") << "selected" << 0 << 0 << 0 << true << 1 << 0 << 0
                                  << "127.0.0.2" << "127.0.0.2";
        QTest::newRow("in region") << "region" << 0 << 0 << 0 << true << 2 << 0 << 2
                                   << "127.0.0.2" << "127.0.0.2";
        QTest::newRow("range") << "range" << 0 << 0 << 0 << true << 0 << 1 << 0 << "127.0.0.9"
                               << "127.0.0.30";
    }
    void options()
    {
        QFETCH(QString, change);
        World w;
        w.regions->createNewRegion();
        w.regions->createNewRegion();
        // A selected item on the map is what enables the selected templates radio; click() on a
        // disabled button does nothing, and the "selected" row would fail.
        w.place(w.templates->createNewTemplate(), 10, 10)->mapItem()->setSelected(true);
        w.discover("127.0.0.30", 0x30);
        w.discover("127.0.0.2", 0x31);
        w.discover("127.0.0.9", 0x32);
        SmartAssociateDialog d(&w.manager);
        if (change == QLatin1String("direction"))
            d.m_directionCombo->setCurrentIndex(1);
        else if (change == QLatin1String("rows"))
            d.m_rowCombo->setCurrentIndex(1);
        else if (change == QLatin1String("cols"))
            d.m_columnCombo->setCurrentIndex(1);
        else if (change == QLatin1String("skip"))
            d.m_skipCheck->click();
        else if (change == QLatin1String("selected"))
            d.m_selectedTemplatesRadio->click();
        else if (change == QLatin1String("region")) {
            d.m_regionTemplatesRadio->click();
            d.m_regionCombo->setCurrentIndex(2);
        } else if (change == QLatin1String("range")) {
            d.m_rangeSuppliesRadio->click();
            d.m_startCombo->setCurrentIndex(1);
            d.m_endCombo->setCurrentIndex(2);
        }

        QFETCH(int, direction);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(bool, skip);
        QFETCH(int, templates);
        QFETCH(int, supplies);
        QFETCH(int, regionRow);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QStringList names;
        QList<RegionItem *> regions;
        w.regions->listRegions(names, regions);
        const SmartAssociateOptions o = d.options();
        QCOMPARE(int(o.direction), direction);
        QCOMPARE(int(o.rowOrder), rows);
        QCOMPARE(int(o.colOrder), cols);
        QCOMPARE(o.skip, skip);
        QCOMPARE(int(o.templateSelection), templates);
        QCOMPARE(int(o.supplySelection), supplies);
        // The option carries the region's id, so the expected row is translated through the list.
        // The casts give QCOMPARE the same type on both sides.
        QCOMPARE(quint32(o.regionId), regions.at(regionRow)->id());
        QCOMPARE(o.start, QHostAddress(start));
        QCOMPARE(o.end, QHostAddress(end));
    }

    // doAssociate runs the association with those options: the order of the
    // places and the range of addresses decide which supply goes where.
    void associatesInTheChosenOrder_data()
    {
        // A startRow of -1 leaves the range radio alone, so all supplies take part. Other values
        // are rows in the combos, where row 0 is 127.0.0.2.
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("endRow");
        QTest::addColumn<QStringList>("places"); // for 127.0.0.2 .. 127.0.0.5
        // Row by row the places are sorted by y and then by x; the next case sorts by x first,
        // which swaps the two middle places.
        QTest::newRow("rows, all") << 0 << -1 << -1
                                   << QStringList{"100,100", "200,100", "100,200", "200,200"};
        QTest::newRow("columns, all") << 1 << -1 << -1
                                      << QStringList{"100,100", "100,200", "200,100", "200,200"};
        QTest::newRow("rows, second to third") << 0 << 1 << 2
                                               << QStringList{"-", "100,100", "200,100", "-"};
        QTest::newRow("start above end") << 0 << 2 << 1 << QStringList{"-", "-", "-", "-"};
    }
    void associatesInTheChosenOrder()
    {
        QFETCH(int, direction);
        QFETCH(int, startRow);
        QFETCH(int, endRow);
        QFETCH(QStringList, places);
        World w;
        TemplateItem *t = w.templates->createNewTemplate();
        // Places and supplies are both created out of order, so a correct result cannot come from
        // creation order.
        for (auto [x, y] : {std::pair{200, 200}, {100, 100}, {100, 200}, {200, 100}})
            w.place(t, x, y);
        for (const char *a : {"127.0.0.4", "127.0.0.2", "127.0.0.5", "127.0.0.3"})
            w.discover(a, 0x100 + R::ipv4(a) % 256);
        SmartAssociateDialog d(&w.manager);
        d.m_directionCombo->setCurrentIndex(direction);
        if (startRow >= 0) {
            d.m_rangeSuppliesRadio->click();
            d.m_startCombo->setCurrentIndex(startRow);
            d.m_endCombo->setCurrentIndex(endRow);
        }
        // Called directly, without exec(), so no modal loop has to be ended.
        d.doAssociate();
        QStringList got;
        for (const char *a : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
            got.append(w.placeOf(a));
        QCOMPARE(got, places);
    }

    // Only the templates of the chosen region take part; without skip a
    // placed real supply gives its place up and is paired afresh.
    void regionAndSkipReachTheRegistry()
    {
        World w;
        TemplateItem *t = w.templates->createNewTemplate();
        RegionItem *stage = w.regions->createNewRegion();
        w.place(t, 100, 100); // the current (base) region
        PowerSupply *inStage = w.place(t, 300, 100);
        inStage->setRegion(stage);
        PowerSupply *real = w.discover("127.0.0.9", 0x50);
        real->setTemplate(t);
        real->setLocation(200, 100);
        real->setRegion(stage);
        w.discover("127.0.0.2", 0x51);

        SmartAssociateDialog d(&w.manager);
        d.m_regionTemplatesRadio->click();
        QStringList names;
        QList<RegionItem *> regions;
        w.regions->listRegions(names, regions);
        d.m_regionCombo->setCurrentIndex(int(regions.indexOf(stage)));
        // Skip opens checked, so one click turns it off.
        d.m_skipCheck->click();
        d.doAssociate();
        // The two places in the stage region go to the two supplies by
        // address; the base region's place stays a placeholder.
        QCOMPARE(w.placeOf("127.0.0.2"), QStringLiteral("200,100"));
        // The real supply started at 200,100. It ends at 300,100 because the lower address takes
        // the first place, which shows that it was really paired again.
        QCOMPARE(w.placeOf("127.0.0.9"), QStringLiteral("300,100"));
        // Counts placed placeholders over the whole registry. One left means that the placeholder
        // standing in for the real supply's old place was used up too.
        int placeholders = 0;
        for (PowerSupply *s : w.registry->supplies())
            if (!s->inWorld() && s->inMap())
                ++placeholders;
        QCOMPARE(placeholders, 1);
    }

    // The registry may delete a listed supply while the dialog runs: a
    // discover reply that hands its serial number to an unplaced supply at
    // the new address. The range then ends at the address its entry shows;
    // a listed supply that only moved gives its address of now.
    void listedSupplyDeletedWhileOpen()
    {
        World w;
        w.discover("127.0.0.9", 0x32);
        PowerSupply *gone = w.discover("127.0.0.30", 0x30, "Gone");
        QVERIFY(gone);
        PowerSupply *placeholder = w.registry->createNewSupply();
        QVERIFY(placeholder);
        placeholder->setIP(QHostAddress(QStringLiteral("127.0.0.40")));
        SmartAssociateDialog d(&w.manager);
        QCOMPARE(comboTexts(d.m_endCombo),
                 (QStringList{"Fake (127.0.0.9)", "Gone (127.0.0.30)"}));
        w.discover("127.0.0.8", 0x32);  // moved
        w.discover("127.0.0.31", 0x30); // moved, then handed over
        // The QPointer turns null when the object is deleted, so the deletion can be checked
        // without touching the dangling pointer.
        QPointer<PowerSupply> watch(gone);
        w.discover("127.0.0.40", 0x30, "Gone");
        QVERIFY(watch.isNull());
        d.m_rangeSuppliesRadio->click();
        d.m_startCombo->setCurrentIndex(0);
        d.m_endCombo->setCurrentIndex(1);
        const SmartAssociateOptions o = d.options();
        QCOMPARE(o.start, QHostAddress(QStringLiteral("127.0.0.8")));
        QCOMPARE(o.end, QHostAddress(QStringLiteral("127.0.0.30")));
        // The world has no places to fill, so this only runs the association once more with a
        // deleted supply behind an entry.
        d.doAssociate();
    }

    void withoutRegistry()
    {
        // The manager has no containers set, so the lists stay empty and the region option falls
        // back to NoRegion.
        ContainerManager manager;
        SmartAssociateDialog d(&manager);
        QCOMPARE(d.m_regionCombo->count(), 0);
        QVERIFY(!d.m_selectedTemplatesRadio->isEnabled());
        QVERIFY(!d.m_rangeSuppliesRadio->isEnabled());
        QCOMPARE(d.options().regionId, static_cast<unsigned long>(RegionItem::NoRegion));
        d.doAssociate();
        // The dialog must also open and run without a manager at all.
        SmartAssociateDialog none(nullptr);
        none.doAssociate();
    }
};

// Provides main() and the application object, which has to exist before a widget is created.
QTEST_MAIN(TestSmartAssociateDialog)
#include "tst_smartassociatedialog.moc"

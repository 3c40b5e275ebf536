// The interface editor against the registry and the fake supply: details,
// the list's selection and its frames on the wire, filters and sorts, the
// drag text, the programming buttons with their refusals, and the refill
// of the list at the registry's changes.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "EditorWorld.h"
#include "../support/ScriptedDialogSeam.h"

namespace {

// Drives the supply dialog and its list, then checks what the widgets show, what the supplies hold
// and which datagrams went out. A test fills the registry through discover() or placeholder() and
// opens the dialog, in either order. Registry changes reach the list at the next pass of the event
// loop, so settle() has to run before rows are read; both helpers call it themselves. Frames are
// checked by calling quiet(), acting, then calling sent() or sentTo(), which wait for silence;
// expected frames come from portOut().
QByteArray le16(quint16 v)
{
    // Low byte first: 513, which is 0x0201, becomes the bytes 01 02.
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8));
}

// A port-out frame of 171 nodes of one colour, as the supply receives it.
QByteArray portOut(quint8 port, const QByteArray &rgb)
{
    // 171 nodes of three bytes each give 513 bytes of colour data, and that size also goes into
    // the header below.
    QByteArray data;
    for (int i = 0; i < 171; ++i)
        data += rgb;
    // The comparison is byte for byte, so the zero fields between the header and the colours
    // matter as much as the port and the size.
    return R::header(Req::PortOut, 0) + QByteArray(4, '\0') + QByteArray(1, char(port))
           + QByteArray(1, '\0') + le16(0) + le16(quint16(data.size())) + le16(0) + data;
}

// The length has to be given: without it the literal would end at its first zero byte and leave
// one byte instead of three.
const QByteArray Red("\xFF\x00\x00", 3);
const QByteArray Black(3, '\0');

// Drops the destinations and keeps the order, so one comparison covers number, order and content
// of the frames. Tests that care about the receiver filter with sentTo() first.
QList<QByteArray> payloads(const QList<FakeSupply::Datagram> &list)
{
    QList<QByteArray> out;
    for (const auto &d : list)
        out.append(d.data);
    return out;
}

// The expected side for payloads(): n equal frames, so a missing or surplus frame fails as surely
// as a wrong byte.
QList<QByteArray> repeated(const QByteArray &b, int n)
{
    QList<QByteArray> out;
    for (int i = 0; i < n; ++i)
        out.append(b);
    return out;
}

// Rows from top to bottom, so the result also shows the sort order.
QStringList rowTexts(const SupplyListBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// The row must exist, since its item is used unchecked. visualItemRect() answers in viewport
// coordinates, which is why the click goes to the viewport and not to the list itself.
void clickRow(SupplyListBox *list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// "Alpha", a placeholder or a supply on the network, unlocked for editing.
PowerSupply *unlockedAlpha(EditorWorld &w, bool placeholder)
{
    // Both kinds get the same name, so the tests can run one body for either. The network supply
    // has port 1 and answers from 127.0.0.2.
    PowerSupply *s = placeholder ? w.placeholder(QStringLiteral("Alpha"))
                                 : w.discover("127.0.0.2", 0xA, "Alpha");
    // A supply found on the network starts locked, which would keep its edit fields disabled. A
    // placeholder starts unlocked, so for it this changes nothing.
    s->setLocked(false);
    return s;
}

} // namespace

// Each test function builds its own EditorWorld, so registry, dialog and recorded datagrams do not
// carry over from one test or data row to the next.
class TestInterfaceEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    // Details.
    void emptyRegistry();
    // Qt Test pairs the functions by name: countLabel() runs once for each row that
    // countLabel_data() adds. The other pairs below work the same way.
    void countLabel_data();
    void countLabel();
    void placeholderDetails();
    void discoveredDetailsAndDragText_data();
    void discoveredDetailsAndDragText();
    void versionText_data();
    void versionText();
    void templateStatistics();
    void discoverCountsLights();

    // Selection and its frames.
    void openingLightsFirstRow();
    void refillRenewsSelection();
    void pressOnRowSelectsAndDrags();
    void mapSelectionMovesRow();
    void placingOnMapKeepsItsSelection();
    void filteredOutSelectionStaysUnselected();
    void filterAndSortCombos();

    // Editing and programming.
    void lockingRules();
    void updateButtonsFollowShownSupply();
    void ipTyping_data();
    void ipTyping();
    void updateIP_data();
    void updateIP();
    void updateName_data();
    void updateName();
    void enterInEditsPressesNothing();
    void refreshKeepsPlacedSupplies();

    // Refills.
    void listChangesInOnePassRefillOnce();
    void removedSupplyIsNeverTouchedBeforeRefill();
    void registryGoneBeforeRefill();
};

void TestInterfaceEditor::initTestCase()
{
    // Runs before the first test, so QLocale objects made by default later on do not depend on the
    // machine's settings.
    QLocale::setDefault(QLocale::c());
}

void TestInterfaceEditor::emptyRegistry()
{
    EditorWorld w;
    // Checked first, because the silence asserted at the end would prove nothing if the fake
    // supply were not running.
    QVERIFY(w.fakeStarted);
    SupplyDialog *d = w.open();
    QCOMPARE(d->objectName(), QStringLiteral("supply dialog"));
    QCOMPARE(d->windowTitle(), QStringLiteral("Interface Editor"));
    QCOMPARE(d->m_countLabel->text(), QStringLiteral("No interfaces"));
    QCOMPARE(w.list->objectName(), QStringLiteral("supply list box"));
    QCOMPARE(w.list->parentWidget(), d->m_listBoxFrame);
    QCOMPARE(w.list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(d->findChild<QObject *>(QStringLiteral("ip validator")));
    // Lower case "unknown" means that no supply is shown. A supply whose lights have not been
    // counted shows "Unknown" in the output and fixture labels instead.
    for (QLabel *l : {d->m_macLabel, d->m_serialLabel, d->m_versionLabel, d->m_supplyLabel,
                      d->m_outputLabel, d->m_fixtureLabel, d->m_templateNameLabel,
                      d->m_templateOutputLabel, d->m_templateFixtureLabel,
                      d->m_templateLightLabel})
        QCOMPARE(l->text(), QStringLiteral("unknown"));
    QCOMPARE(w.list->currentSupply(), nullptr);
    // open() forgets earlier datagrams before it creates the dialog, so this covers the opening
    // itself.
    QVERIFY(w.sent().isEmpty());
}

void TestInterfaceEditor::countLabel_data()
{
    QTest::addColumn<int>("supplies");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "No interfaces";
    // The label has no singular form; only zero has a wording of its own.
    QTest::newRow("one") << 1 << "1 interfaces";
    QTest::newRow("three") << 3 << "3 interfaces";
}

void TestInterfaceEditor::countLabel()
{
    QFETCH(int, supplies);
    QFETCH(QString, text);
    EditorWorld w;
    // Opened before any supply exists, so the label has to follow the registry's changes and not
    // just the first fill. placeholder() lets the event loop pass, so the count is current after
    // each round.
    SupplyDialog *d = w.open();
    for (int i = 0; i < supplies; ++i)
        w.placeholder(QStringLiteral("P%1").arg(i));
    QCOMPARE(d->m_countLabel->text(), text);
}

void TestInterfaceEditor::placeholderDetails()
{
    EditorWorld w;
    // Made directly and not through placeholder(), which would replace the default name checked
    // below.
    PowerSupply *p = w.registry->createNewSupply();
    SupplyDialog *d = w.open();
    QCOMPARE(w.list->currentSupply(), p);
    QCOMPARE(d->m_nameEdit->text(), QStringLiteral("Fake supply"));
    QCOMPARE(d->m_ipEdit->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(d->m_macLabel->text(), QStringLiteral("00:00:00:00:00:00"));
    // The registry chooses the number, so the expected text is computed: eight hexadecimal digits,
    // padded with zeros, in capitals.
    QCOMPARE(d->m_serialLabel->text(),
             QStringLiteral("%1").arg(p->serialNumber(), 8, 16, QLatin1Char('0')).toUpper());
    QCOMPARE(d->m_versionLabel->text(), QStringLiteral("0"));
    QCOMPARE(d->m_supplyLabel->text(), QStringLiteral("unknown"));
    QCOMPARE(d->m_outputLabel->text(), QStringLiteral("Unknown"));
    QCOMPARE(d->m_fixtureLabel->text(), QStringLiteral("Unknown"));
    for (QLabel *l : {d->m_templateNameLabel, d->m_templateOutputLabel,
                      d->m_templateFixtureLabel, d->m_templateLightLabel})
        QCOMPARE(l->text(), QStringLiteral("Not associated"));
    QVERIFY(!d->m_lockedCheck->isChecked());
    // There is no device behind a placeholder: its name and address can be edited, but discovering
    // and both programming buttons stay disabled.
    QVERIFY(!d->m_discoverButton->isEnabled());
    QVERIFY(d->m_nameEdit->isEnabled());
    QVERIFY(d->m_ipEdit->isEnabled());
    QVERIFY(!d->m_nameButton->isEnabled());
    QVERIFY(!d->m_ipButton->isEnabled());
    // A placeholder talks to nobody.
    QVERIFY(w.sent().isEmpty());
}

void TestInterfaceEditor::discoveredDetailsAndDragText_data()
{
    QTest::addColumn<quint32>("serial");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("drag");
    // One number in two forms: the label pads to eight digits in capitals, while the drag text is
    // bare lower case. 26 is 1a in hexadecimal, hence 0000001A and 1a.
    QTest::newRow("26") << 26u << "0000001A" << "1a";
    QTest::newRow("0x1A2B") << 0x1A2Bu << "00001A2B" << "1a2b";
    QTest::newRow("32 bits") << 0xFEDCBA98u << "FEDCBA98" << "fedcba98";
}

void TestInterfaceEditor::discoveredDetailsAndDragText()
{
    QFETCH(quint32, serial);
    QFETCH(QString, label);
    QFETCH(QString, drag);
    EditorWorld w;
    // Found before the dialog opens, so the list's first fill must already contain it and choose
    // it.
    PowerSupply *s = w.discover("127.0.0.2", serial, "North wall");
    QVERIFY(s);
    SupplyDialog *d = w.open();
    QCOMPARE(w.list->currentSupply(), s);
    QCOMPARE(w.list->item(0)->text(), QStringLiteral("North wall"));
    QCOMPARE(d->m_nameEdit->text(), QStringLiteral("North wall"));
    QCOMPARE(d->m_ipEdit->text(), QStringLiteral("127.0.0.2"));
    // The six hardware address bytes that discover() puts into its reply.
    QCOMPARE(d->m_macLabel->text(), QStringLiteral("00:50:C2:00:00:07"));
    QCOMPARE(d->m_serialLabel->text(), label);
    QCOMPARE(d->m_versionLabel->text(), QStringLiteral("2"));
    QVERIFY(d->m_discoverButton->isEnabled());
    // Found on the network: locked, so nothing can be edited or programmed.
    QVERIFY(d->m_lockedCheck->isChecked());
    QVERIFY(!d->m_nameEdit->isEnabled());
    QVERIFY(!d->m_nameButton->isEnabled());

    // The caller owns the drag data, so it is held in a unique_ptr.
    std::unique_ptr<QMimeData> data(w.list->createDragData(0));
    QVERIFY(data);
    QCOMPARE(data->text(), drag);
    // The list has one row: 1 is just past the end and -1 is what an absent current row gives.
    // Both must yield null and not touch an item.
    QCOMPARE(w.list->createDragData(1), nullptr);
    QCOMPARE(w.list->createDragData(-1), nullptr);
}

void TestInterfaceEditor::versionText_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("shown");
    // What follows the hash is shown, without the blanks and the line break around it.
    QTest::newRow("firmware") << QByteArray("  Firmware# QRX-517304-00 R:00\n")
                              << "QRX-517304-00 R:00";
    // Without a hash there is nothing to cut out, and the label falls back to the text for no
    // information.
    QTest::newRow("no hash") << QByteArray("FAKE-1.0") << "unknown";
}

void TestInterfaceEditor::versionText()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, shown);
    EditorWorld w;
    // Only the version bytes vary between rows; the other arguments repeat the defaults of
    // discover().
    w.discover("127.0.0.2", 7, "Real", {1}, version);
    SupplyDialog *d = w.open();
    QCOMPARE(d->m_supplyLabel->text(), shown);
}

void TestInterfaceEditor::templateStatistics()
{
    EditorWorld w;
    FixtureItem *fifty = w.fixtures->createNewFixture();
    fifty->setNodeCount(50);
    FixtureItem *twenty = w.fixtures->createNewFixture();
    twenty->setNodeCount(20);
    TemplateItem *t = w.templates->createNewTemplate();
    t->setName(QStringLiteral("Panel"));
    t->insertOutput(1, 1);
    t->insertOutput(2, 1);
    // Three places for fixtures: two on output 1 and one on output 2. The second place on output 1
    // is left without a fixture on purpose.
    t->insertFixture(1, 0, nullptr, nullptr);
    t->insertFixture(1, 1, nullptr, nullptr);
    t->insertFixture(2, 0, nullptr, nullptr);
    t->setFixture(1, 0, fifty, nullptr);
    t->setFixture(2, 0, twenty, nullptr);
    // Makes sure the template is built as meant: setFixture() fills a place that exists and adds
    // none.
    QCOMPARE(t->fixtureCount(1), 2);
    w.placeholder(QStringLiteral("Placed"), t);
    SupplyDialog *d = w.open();
    QCOMPARE(d->m_templateNameLabel->text(), QStringLiteral("Panel"));
    QCOMPARE(d->m_templateOutputLabel->text(), QStringLiteral("2"));
    // All three places count as fixtures, the empty one included, but only the filled ones bring
    // lights: 50 + 20 = 70.
    QCOMPARE(d->m_templateFixtureLabel->text(), QStringLiteral("3"));
    QCOMPARE(d->m_templateLightLabel->text(), QStringLiteral("70"));
}

void TestInterfaceEditor::discoverCountsLights()
{
    EditorWorld w;
    w.discover("127.0.0.2", 40, "Real", {1, 2});
    SupplyDialog *d = w.open();
    // Before any count the answer is "Unknown", not 0, so an uncounted supply can be told from one
    // without lights.
    QCOMPARE(d->m_outputLabel->text(), QStringLiteral("Unknown"));
    w.quiet();
    d->m_discoverButton->click();
    // Called for its waiting alone; the next line then picks the scan requests out of what has
    // arrived.
    w.sent();
    const QList<FakeSupply::Datagram> scans = w.fake.datagrams(Req::BlinkScan2);
    QCOMPARE(scans.size(), 1);
    QCOMPARE(scans.first().destination, QHostAddress(QStringLiteral("127.0.0.2")));
    // Counting: every port at 0, then the replies add up.
    QCOMPARE(d->m_outputLabel->text(), QStringLiteral("0"));
    QCOMPARE(d->m_fixtureLabel->text(), QStringLiteral("0"));
    // Ports 1 and 2 are the ones announced by discover(). The first entry brings three lights, one
    // for each byte in its list, and the second gives the number 40 itself.
    w.deliver(R::blinkScan2Reply(R::ipv4("127.0.0.2"), 0,
                                 {{1, 1, {0x11, 0x12, 0x13}}, {2, 2, {40}}}));
    QCOMPARE(d->m_outputLabel->text(), QStringLiteral("2"));
    // 3 + 40 = 43 lights, on two outputs.
    QCOMPARE(d->m_fixtureLabel->text(), QStringLiteral("43"));
}

void TestInterfaceEditor::openingLightsFirstRow()
{
    EditorWorld w;
    // The list sorts by name at first, so Alpha is row 0 and becomes the chosen supply on opening.
    PowerSupply *a = w.discover("127.0.0.2", 0xA, "Alpha");
    PowerSupply *b = w.discover("127.0.0.3", 0xB, "Beta");
    w.open();
    QCOMPARE(w.list->currentSupply(), a);
    QCOMPARE(w.list->selectedSerial(), 0xAul);
    QVERIFY(a->selected());
    QVERIFY(!b->selected());
    // The chosen supply: its change of state, then the forced colour.
    QCOMPARE(payloads(w.sentTo("127.0.0.2")), repeated(portOut(1, Red), 2));
    // Beta was not selected before, so it has no change of state to report and gets the forced
    // black frame alone.
    QCOMPARE(payloads(w.sentTo("127.0.0.3")), repeated(portOut(1, Black), 1));
    // 2 + 1 frames, so none went to another address. sent() does not clear the record, which lets
    // several checks look at the same frames.
    QCOMPARE(w.sent().size(), 3);
}

void TestInterfaceEditor::refillRenewsSelection()
{
    EditorWorld w;
    w.discover("127.0.0.2", 0xA, "Alpha");
    w.discover("127.0.0.3", 0xB, "Beta");
    w.open();
    // Drops the frames of the opening, so that only those of the refill are counted.
    w.quiet();
    // Any change of the registry's list: the remembered supply, already
    // selected, is sent its colour once more and every other one black.
    w.placeholder(QStringLiteral("Zulu"));
    QCOMPARE(w.list->count(), 3);
    // Zulu sorts behind the other two, so Alpha keeps row 0.
    QCOMPARE(w.list->currentRow(), 0);
    QCOMPARE(payloads(w.sentTo("127.0.0.2")), repeated(portOut(1, Red), 1));
    QCOMPARE(payloads(w.sentTo("127.0.0.3")), repeated(portOut(1, Black), 1));
    // One frame for each supply on the network; the new placeholder adds a row but no datagram.
    QCOMPARE(w.sent().size(), 2);
}

void TestInterfaceEditor::pressOnRowSelectsAndDrags()
{
    EditorWorld w;
    PowerSupply *a = w.discover("127.0.0.2", 0xA, "Alpha");
    PowerSupply *b = w.discover("127.0.0.3", 0xB, "Beta");
    SupplyDialog *d = w.open();
    // Shown so that the rows are laid out before clickRow() aims at one of them.
    d->show();
    w.quiet();
    // The press makes the row current and starts the drag, which returns at
    // once without a display.
    clickRow(w.list, 1);
    QCOMPARE(w.list->currentSupply(), b);
    QCOMPARE(d->m_nameEdit->text(), QStringLiteral("Beta"));
    QVERIFY(b->selected());
    QVERIFY(!a->selected());
    // Both supplies change state here, so each gets two frames: one from the change itself and one
    // forced. Beta turns red and Alpha black.
    QCOMPARE(payloads(w.sentTo("127.0.0.3")), repeated(portOut(1, Red), 2));
    QCOMPARE(payloads(w.sentTo("127.0.0.2")), repeated(portOut(1, Black), 2));
}

void TestInterfaceEditor::mapSelectionMovesRow()
{
    EditorWorld w;
    PowerSupply *a = w.discover("127.0.0.2", 0xA, "Alpha");
    PowerSupply *b = w.discover("127.0.0.3", 0xB, "Beta");
    SupplyDialog *d = w.open();
    w.quiet();
    // As the map selects it: the supply lights itself once; the list follows
    // without sending the colours again.
    b->setSelected(true);
    // No event loop pass is needed: unlike a refill, following a selection happens within the
    // call.
    QCOMPARE(w.list->currentSupply(), b);
    QCOMPARE(w.list->selectedSerial(), 0xBul);
    QCOMPARE(d->m_nameEdit->text(), QStringLiteral("Beta"));
    // Counted over all addresses: Alpha is sent nothing.
    QCOMPARE(payloads(w.sent()), repeated(portOut(1, Red), 1));
    // Selecting one supply does not deselect another. Moving the row to Beta leaves Alpha's state
    // alone, as clearing a selection is the map's business.
    QVERIFY(a->selected());
}

void TestInterfaceEditor::placingOnMapKeepsItsSelection()
{
    EditorWorld w;
    PowerSupply *a = w.discover("127.0.0.2", 0xA, "Alpha");
    TemplateItem *t = w.templates->createNewTemplate();
    t->insertOutput(1, 0);
    a->setTemplate(t);
    a->setLocation(50, 50);
    SupplyDialog *d = w.open();
    // Opening chose Alpha, so the list remembers a supply other than the one about to be placed.
    // Without this the conflict tested below would not arise.
    QVERIFY(a->selected());
    w.quiet();
    // One call makes the supply (a change of the registry's list, refilled
    // later), clears the map's selection and selects the new supply there.
    w.canvasContainer->addTemplateAt(t, QPoint(200, 200));
    // The registry has the new supply at once, while the list still waits for its refill.
    QCOMPARE(w.registry->count(), 2);
    PowerSupply *placed = nullptr;
    for (PowerSupply *s : w.registry->supplies())
        if (s != a)
            placed = s;
    // placed is null if the loop found no second supply, so it is tested before it is used.
    QVERIFY(placed && placed->inMap());
    QVERIFY(placed->selected());
    w.settle();
    // The refill takes the new selection; it neither turns the new supply
    // off nor lights the one chosen before again.
    QVERIFY(placed->selected());
    QVERIFY(!a->selected());
    QCOMPARE(w.list->currentSupply(), placed);
    QCOMPARE(w.list->selectedSerial(), placed->serialNumber());
    QCOMPARE(d->m_countLabel->text(), QStringLiteral("2 interfaces"));
    // One black frame over the whole placement, from the map clearing its selection. The refill
    // must not add another, as it would when it renews a remembered choice.
    QCOMPARE(payloads(w.sentTo("127.0.0.2")), repeated(portOut(1, Black), 1));
}

void TestInterfaceEditor::filteredOutSelectionStaysUnselected()
{
    EditorWorld w;
    w.discover("127.0.0.2", 0xA, "Real one");
    PowerSupply *p = w.placeholder(QStringLiteral("A placeholder"));
    SupplyDialog *d = w.open();
    d->show();
    // "A placeholder" sorts before "Real one", so the supply chosen on opening is the one the
    // filter is about to hide.
    QCOMPARE(w.list->currentSupply(), p);
    // Emitted by hand, because QComboBox sends activated() for a user's choice and not when a
    // program sets the index.
    emit d->m_filterCombo->activated(4); // "Show Real Supplies"
    QCOMPARE(w.list->count(), 1);
    // Hiding the chosen supply leaves no current row instead of moving on to the next one, while
    // the details go on showing it.
    QCOMPARE(w.list->currentRow(), -1);
    QCOMPARE(d->m_nameEdit->text(), QStringLiteral("A placeholder"));
    // The label counts the rows that pass the filter: 1, though the registry holds two supplies.
    QCOMPARE(d->m_countLabel->text(), QStringLiteral("1 interfaces"));

    // Focus into the list chooses nothing and lights nothing.
    w.quiet();
    d->activateWindow();
    w.list->setFocus(Qt::TabFocusReason);
    // Sent directly as well, because setFocus() brings a focus event only if the window is active,
    // which depends on the platform.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w.list, &in);
    QCOMPARE(w.list->currentRow(), -1);
    QVERIFY(w.sent().isEmpty());

    // A supply selected on the map that the filter hides is not followed.
    p->setSelected(true);
    QCOMPARE(w.list->currentRow(), -1);
}

void TestInterfaceEditor::filterAndSortCombos()
{
    EditorWorld w;
    TemplateItem *t = w.templates->createNewTemplate();
    w.discover("127.0.0.9", 0x30, "bravo");
    w.discover("127.0.0.3", 0x10, "Charlie");
    PowerSupply *placed = w.placeholder(QStringLiteral("Alpha"), t);
    SupplyDialog *d = w.open();
    // The comparison minds case: capitals come before small letters, so Charlie stands before
    // bravo.
    QCOMPARE(rowTexts(w.list), QStringList({"Alpha", "Charlie", "bravo"}));

    // By address: the placeholder's 127.0.0.1 first.
    emit d->m_sortCombo->activated(1);
    // The addresses end in 1, 3 and 9, which gives the same order as the names. Only the next step
    // tells the two sorts apart.
    QCOMPARE(rowTexts(w.list), QStringList({"Alpha", "Charlie", "bravo"}));
    // Now the addresses end in 3, 5 and 9, so Alpha must move between the others. The sort is
    // chosen again to apply the new address.
    placed->setIP(QHostAddress(QStringLiteral("127.0.0.5")));
    emit d->m_sortCombo->activated(1);
    QCOMPARE(rowTexts(w.list), QStringList({"Charlie", "Alpha", "bravo"}));
    // By serial number.
    emit d->m_sortCombo->activated(2);
    // The registry picks the placeholder's serial number, so its place is not known here. Only
    // 0x10 before 0x30 is certain.
    QVERIFY(rowTexts(w.list).indexOf("Charlie") < rowTexts(w.list).indexOf("bravo"));
    QCOMPARE(w.list->sort(), SortBySerial);

    const QList<QStringList> shown = {
        {"Charlie", "bravo", "Alpha"}, // all
        {"Alpha"},                     // placed on the map
        {"Charlie", "bravo"},          // not placed
        {"Alpha"},                     // not on the network
        {"Charlie", "bravo"},          // on the network
    };
    // The index in the combo box is cast straight to FilterType, so the entries must keep the
    // order of the enumeration.
    for (int i = 0; i < shown.size(); ++i) {
        emit d->m_filterCombo->activated(i);
        QCOMPARE(w.list->filter(), FilterType(i));
        QStringList rows = rowTexts(w.list);
        QStringList expected = shown[i];
        // Both sides are sorted because this part is about which supplies pass; the rows
        // themselves follow the serial numbers at this point.
        rows.sort();
        expected.sort();
        QCOMPARE(rows, expected);
    }
    // The selection is remembered across all of it.
    QCOMPARE(w.list->selectedSerial(), placed->serialNumber());
    // The last filter in the loop hid Alpha. Showing all supplies again must make its row current
    // from the remembered serial number.
    emit d->m_filterCombo->activated(0);
    QCOMPARE(w.list->currentSupply(), placed);
}

// The edit fields need an unlocked supply; the programming buttons need, besides that, one that
// was found on the network. The test walks a real supply and a placeholder through both states.
void TestInterfaceEditor::lockingRules()
{
    EditorWorld w;
    PowerSupply *real = w.discover("127.0.0.2", 0xA, "Alpha");
    PowerSupply *p = w.placeholder(QStringLiteral("Beta"));
    SupplyDialog *d = w.open();
    QCOMPARE(w.list->currentSupply(), real);

    d->m_lockedCheck->click(); // unlock the real one
    QVERIFY(!real->locked());
    for (QWidget *wdg : QList<QWidget *>{d->m_nameEdit, d->m_ipEdit, d->m_nameButton,
                                         d->m_ipButton})
        QVERIFY2(wdg->isEnabled(), qPrintable(wdg->objectName()));
    d->m_lockedCheck->click(); // lock it again
    QVERIFY(real->locked());
    for (QWidget *wdg : QList<QWidget *>{d->m_nameEdit, d->m_ipEdit, d->m_nameButton,
                                         d->m_ipButton})
        QVERIFY2(!wdg->isEnabled(), qPrintable(wdg->objectName()));

    // Looked up by supply, so the step does not depend on where the sort puts the placeholder.
    w.list->setCurrentRow(w.rowOf(p));
    d->m_lockedCheck->click(); // lock the placeholder
    QVERIFY(p->locked());
    QVERIFY(!d->m_nameEdit->isEnabled());
    d->m_lockedCheck->click(); // and unlock it: fields, but no programming
    QVERIFY(!p->locked());
    QVERIFY(d->m_nameEdit->isEnabled());
    QVERIFY(d->m_ipEdit->isEnabled());
    QVERIFY(!d->m_nameButton->isEnabled());
    QVERIFY(!d->m_ipButton->isEnabled());
}

void TestInterfaceEditor::updateButtonsFollowShownSupply()
{
    EditorWorld w;
    PowerSupply *real = w.discover("127.0.0.2", 0xA, "Alpha");
    PowerSupply *p = w.placeholder(QStringLiteral("Beta"));
    // Unlocked before opening, so the dialog must read the state when it first shows the supply,
    // without a click on the check box.
    real->setLocked(false);
    SupplyDialog *d = w.open();
    QCOMPARE(w.list->currentSupply(), real);
    QVERIFY(d->m_nameButton->isEnabled());
    QVERIFY(d->m_ipButton->isEnabled());

    // Both unlocked: the check box does not change, the buttons must.
    w.list->setCurrentRow(w.rowOf(p));
    // A check box signals only a change of its state. Buttons updated from that signal alone would
    // keep Alpha's state and let a placeholder be programmed.
    QCOMPARE(w.list->currentSupply(), p);
    QVERIFY(!d->m_lockedCheck->isChecked());
    QVERIFY(!d->m_nameButton->isEnabled());
    QVERIFY(!d->m_ipButton->isEnabled());

    // And back, also when the display follows the map.
    real->setSelected(true);
    QCOMPARE(w.list->currentSupply(), real);
    QVERIFY(d->m_nameButton->isEnabled());
    QVERIFY(d->m_ipButton->isEnabled());

    // A typed IP that fails to match disables the button until it matches.
    d->m_ipEdit->setText(QStringLiteral("10.0.0"));
    // Three groups do not match the pattern for an address, even though the supply itself may be
    // programmed.
    QVERIFY(!d->m_ipButton->isEnabled());
    d->m_ipEdit->setText(QStringLiteral("10.0.0.4"));
    QVERIFY(d->m_ipButton->isEnabled());
}

void TestInterfaceEditor::ipTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::newRow("valid") << "10.0.0.7" << "10.0.0.7" << true;
    // Read as octal, 010 would be 8 and give 8.1.1.1.
    QTest::newRow("decimal groups, not octal") << "010.001.001.001" << "10.1.1.1" << true;
    QTest::newRow("three groups") << "10.0.0" << "127.0.0.2" << false;
    QTest::newRow("group above 255") << "999.1.1.1" << "127.0.0.2" << true;
    QTest::newRow("empty") << "" << "127.0.0.2" << false;
}

void TestInterfaceEditor::ipTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, model);
    QFETCH(bool, buttonEnabled);
    EditorWorld w;
    PowerSupply *real = w.discover("127.0.0.2", 0xA, "Alpha");
    real->setLocked(false);
    SupplyDialog *d = w.open();
    // Enabled before the typing, so a disabled button afterwards is the effect of the text.
    QVERIFY(d->m_ipButton->isEnabled());
    w.quiet();
    d->m_ipEdit->setText(typed);
    // The supply takes a valid address while it is typed, before anything is programmed. An
    // invalid text leaves the last good address in place.
    QCOMPARE(real->IP(), QHostAddress(model));
    QCOMPARE(d->m_ipButton->isEnabled(), buttonEnabled);
    // Typing programs nothing.
    QVERIFY(w.fake.datagrams(Req::SetIP).isEmpty());
}

void TestInterfaceEditor::updateIP_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("placeholder");
    QTest::addColumn<QString>("refusal"); // empty: the request goes out
    // One message covers both malformed texts and well-formed addresses that no supply may be
    // given.
    const QString invalid = QStringLiteral("Invalid IP address, not programming supply");
    QTest::newRow("private") << "10.0.0.9" << false << "";
    QTest::newRow("public") << "198.51.100.23" << false << "";
    QTest::newRow("last below multicast") << "223.255.255.254" << false << "";
    QTest::newRow("this network") << "0.1.2.3" << false << invalid;
    QTest::newRow("all zeros") << "0.0.0.0" << false << invalid;
    QTest::newRow("loopback") << "127.0.0.5" << false << invalid;
    QTest::newRow("multicast") << "224.0.0.1" << false << invalid;
    QTest::newRow("reserved") << "240.1.1.1" << false << invalid;
    QTest::newRow("broadcast") << "255.255.255.255" << false << invalid;
    QTest::newRow("three groups") << "10.0.0" << false << invalid;
    QTest::newRow("group above 255") << "10.0.0.256" << false << invalid;
    // The address is fine here, so the check passes and the refusal comes from the programming
    // step, with a message of its own.
    QTest::newRow("placeholder") << "10.0.0.9" << true << "Failed to program new IP address";
}

void TestInterfaceEditor::updateIP()
{
    QFETCH(QString, typed);
    QFETCH(bool, placeholder);
    QFETCH(QString, refusal);
    // Collects the messages, so that no box waits for a click. Declared before the world, it is
    // destroyed after it and is still there while the dialog closes.
    ScriptedDialogSeam seam;
    EditorWorld w;
    PowerSupply *s = unlockedAlpha(w, placeholder);
    SupplyDialog *d = w.open();
    QCOMPARE(w.list->currentSupply(), s);
    d->m_ipEdit->setText(typed);
    // After the typing, so that only datagrams caused by the click are counted.
    w.quiet();
    // click() does nothing on a disabled button, and rows such as "10.0.0" or the placeholder
    // leave it disabled.
    d->m_ipButton->setEnabled(true); // the refusal holds whatever the button shows
    d->m_ipButton->click();
    w.sent();
    const QList<FakeSupply::Datagram> setIP = w.fake.datagrams(Req::SetIP);
    if (refusal.isEmpty()) {
        QVERIFY(seam.messages.isEmpty());
        QCOMPARE(setIP.size(), 1);
        const QByteArray &b = setIP.first().data;
        // The request goes to everyone, and the hardware address in bytes 16 to 21 tells which
        // supply is meant.
        QVERIFY(setIP.first().isBroadcast());
        QCOMPARE(b.size(), 28);
        QCOMPARE(b.mid(16, 6), QByteArray("\x00\x50\xC2\x00\x00\x07", 6));
        const quint32 v = QHostAddress(typed).toIPv4Address();
        const char network[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        QCOMPARE(b.mid(24, 4), QByteArray(network, 4));
    } else {
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages.first().kind, QStringLiteral("critical"));
        QCOMPARE(seam.messages.first().title, QStringLiteral("Error"));
        QCOMPARE(seam.messages.first().text, refusal);
        // Not just no request for a new address: a refusal sends nothing at all.
        QVERIFY(w.sent().isEmpty());
    }
}

void TestInterfaceEditor::updateName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("placeholder");
    QTest::addColumn<bool>("sent");
    QTest::newRow("plain") << "South wall" << false << true;
    // The longest name allowed: 31 characters and the closing zero byte make 32 bytes. One more
    // character, as in the row below, is refused and not cut off.
    QTest::newRow("31 characters") << QString(31, QLatin1Char('x')) << false << true;
    // Ten characters that take one byte each in Latin-1, though several need two in UTF-8.
    QTest::newRow("Latin-1 letters") << QString::fromUtf8("Z\u00fcrich \u00e9t\u00e9") << false
                                     << true;
    QTest::newRow("32 characters") << QString(32, QLatin1Char('x')) << false << false;
    // The first and the last letter have no Latin-1 code. toLatin1() would put a substitute in
    // their place, so the name has to be refused before the conversion.
    QTest::newRow("outside Latin-1") << QString::fromUtf8("\u0141\u00f3d\u017a") << false
                                     << false;
    QTest::newRow("placeholder") << "South wall" << true << false;
}

void TestInterfaceEditor::updateName()
{
    QFETCH(QString, typed);
    QFETCH(bool, placeholder);
    QFETCH(bool, sent);
    ScriptedDialogSeam seam;
    EditorWorld w;
    PowerSupply *s = unlockedAlpha(w, placeholder);
    SupplyDialog *d = w.open();
    QCOMPARE(w.list->currentSupply(), s);
    d->m_nameEdit->setText(typed);
    // The model takes the typed name at once, whatever programming gives.
    QCOMPARE(s->IDString(), typed);
    w.quiet();
    // A placeholder's button is disabled and would swallow the click, so the refusal would not be
    // reached.
    d->m_nameButton->setEnabled(true);
    d->m_nameButton->click();
    if (sent) {
        QVERIFY(seam.messages.isEmpty());
        w.sent();
        const QList<FakeSupply::Datagram> setID = w.fake.datagrams(Req::SetID);
        QCOMPARE(setID.size(), 1);
        // Goes to the supply's own address, unlike the request for a new IP address, which is
        // broadcast.
        QCOMPARE(setID.first().destination, QHostAddress(QStringLiteral("127.0.0.2")));
        const QByteArray latin1 = typed.toLatin1();
        // 16 bytes of header, the name and one zero byte: "South wall" has 10 characters and gives
        // 27.
        QCOMPARE(setID.first().data.size(), 17 + latin1.size());
        QCOMPARE(setID.first().data.mid(16), latin1 + QByteArray(1, '\0'));
    } else {
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages.first().kind, QStringLiteral("critical"));
        QCOMPARE(seam.messages.first().title, QStringLiteral("Error"));
        QCOMPARE(seam.messages.first().text, QStringLiteral("Failed to program interface name"));
        // The refusal comes before any datagram, so the supply is not left with half a name.
        QVERIFY(w.sent().isEmpty());
    }
}

void TestInterfaceEditor::enterInEditsPressesNothing()
{
    ScriptedDialogSeam seam;
    EditorWorld w;
    PowerSupply *real = w.discover("127.0.0.2", 0xA, "Alpha");
    real->setLocked(false);
    SupplyDialog *d = w.open();
    d->show();
    // The keys need a window that is really on the screen, with the focus in the edit field.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    w.quiet();
    // Push buttons in a QDialog are default buttons unless told otherwise, so either Enter key in
    // an edit field could press one of them.
    for (QLineEdit *edit : {d->m_nameEdit, d->m_ipEdit}) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
    }
    w.settle();
    // No Refresh (which forgets the unplaced supply and discovers again),
    // no Update.
    QCOMPARE(w.registry->count(), 1);
    // The same object and not merely the same serial number: a Refresh would have deleted it.
    QVERIFY(w.registry->supply(0xA) == real);
    QCOMPARE(w.list->count(), 1);
    QVERIFY(w.sent().isEmpty());
    QVERIFY(seam.messages.isEmpty());
    // Enter must not accept and close the dialog either.
    QVERIFY(d->isVisible());
}

void TestInterfaceEditor::refreshKeepsPlacedSupplies()
{
    EditorWorld w;
    TemplateItem *t = w.templates->createNewTemplate();
    w.discover("127.0.0.2", 0xA, "Unplaced real");
    PowerSupply *placedReal = w.discover("127.0.0.3", 0xB, "Placed real");
    // A template alone makes the supply count as placed here; no location is set.
    placedReal->setTemplate(t);
    PowerSupply *placedFake = w.placeholder(QStringLiteral("Placed fake"), t);
    // With this one, all four combinations of real or placeholder and placed or not are present.
    // Refresh must go by the placing alone.
    w.placeholder(QStringLiteral("Unplaced fake"));
    SupplyDialog *d = w.open();
    QCOMPARE(w.list->count(), 4);
    w.quiet();
    d->m_refreshButton->click();
    // The registry has dropped the unplaced supplies by now, but their rows go only at the next
    // pass of the event loop.
    w.settle();
    QCOMPARE(w.registry->count(), 2);
    // The pointers are compared to show that the placed supplies survive as objects, not as copies
    // made anew under the same number.
    QCOMPARE(w.registry->supply(0xB), placedReal);
    QCOMPARE(w.registry->supply(placedFake->serialNumber()), placedFake);
    QCOMPARE(rowTexts(w.list), QStringList({"Placed fake", "Placed real"}));
    QCOMPARE(d->m_countLabel->text(), QStringLiteral("2 interfaces"));
    w.sent();
    const QList<FakeSupply::Datagram> discover = w.fake.datagrams(Req::Discover);
    // One broadcast asks the whole network, so the number of known supplies does not matter.
    QCOMPARE(discover.size(), 1);
    QVERIFY(discover.first().isBroadcast());
    QCOMPARE(discover.first().data.size(), 16);
    QCOMPARE(discover.first().data.right(4), QByteArray("\x0A\x86\x86\x86", 4));
}

void TestInterfaceEditor::listChangesInOnePassRefillOnce()
{
    EditorWorld w;
    for (int i = 0; i < 5; ++i)
        w.discover(qPrintable(QStringLiteral("127.0.0.%1").arg(2 + i)), 0x100 + quint32(i),
                   QByteArray("Real ") + QByteArray::number(i));
    w.open();
    QCOMPARE(w.list->count(), 5);
    // Created after opening, so the first fills are not counted.
    QSignalSpy refills(w.list, &SupplyListBox::updateSupplyCount);
    w.quiet();
    // Ten changes of the registry's list in one pass: one refill at its end.
    for (int i = 0; i < 10; ++i)
        w.registry->createNewSupply();
    // No event loop pass has happened yet: the ten changes are noted as one pending refill, and
    // the rows are still the old ones.
    QVERIFY(w.list->refillPending());
    QCOMPARE(refills.count(), 0);
    w.settle();
    QVERIFY(!w.list->refillPending());
    QCOMPARE(refills.count(), 1);
    // 5 + 10 = 15 supplies. A refill for each change would have reported 6 first.
    QCOMPARE(refills.first().first().toInt(), 15);
    // That refill still renews the remembered selection as a refill does:
    // one forced frame to every supply on the network.
    const QList<FakeSupply::Datagram> frames = w.sent();
    // Five frames for five supplies on the network. Ten refills would send fifty, which is why the
    // changes are gathered.
    QCOMPARE(frames.size(), 5);
    QCOMPARE(payloads(w.sentTo("127.0.0.2")), repeated(portOut(1, Red), 1));

    // A filter refills at once.
    emit w.dialog->m_filterCombo->activated(3);
    // Checked without settle(): the user's choice of a filter does not wait for the event loop. It
    // leaves the ten placeholders.
    QCOMPARE(refills.count(), 2);
    QCOMPARE(w.list->count(), 10);
}

void TestInterfaceEditor::removedSupplyIsNeverTouchedBeforeRefill()
{
    EditorWorld w;
    w.discover("127.0.0.2", 0xA, "Alpha");
    PowerSupply *b = w.discover("127.0.0.3", 0xB, "Beta");
    SupplyDialog *d = w.open();
    // Moves away from the first row, so the shown supply and the other one are both about to be
    // deleted.
    w.list->setCurrentRow(1);
    QCOMPARE(w.list->currentSupply(), b);
    // Refresh deletes both unplaced supplies; until the refill the rows
    // still stand, and nothing reaches the deleted supplies through them.
    d->m_refreshButton->click();
    // The event loop must not run between the Refresh and the press, or the refill would come
    // first and the dangerous span would go untested.
    QVERIFY(w.list->refillPending());
    // Both lookups give null for a deleted supply instead of its old address, although its row is
    // still there.
    QVERIFY(!w.list->currentSupply());
    QVERIFY(!w.list->supplyAt(0));
    // These three inputs normally act on the shown supply. With none left they must do nothing,
    // and a stale pointer would be used here.
    d->m_nameEdit->setText(QStringLiteral("typed"));
    d->m_discoverButton->click();
    d->m_lockedCheck->click();
    // A press first brings the rows up to date.
    QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!w.list->refillPending());
    // Both supplies were unplaced, so the refill done by the press leaves no row under the mouse.
    QCOMPARE(w.list->count(), 0);
    QCOMPARE(d->m_countLabel->text(), QStringLiteral("No interfaces"));
}

void TestInterfaceEditor::registryGoneBeforeRefill()
{
    EditorWorld w;
    w.placeholder(QStringLiteral("Alpha"));
    w.open();
    // Without settle(), so that the refill is still waiting when the registry goes away.
    w.registry->createNewSupply();
    QVERIFY(w.list->refillPending());
    w.deleteRegistry();
    // Runs the waiting refill with no registry behind it. It must end in an empty list instead of
    // reading the deleted registry.
    w.settle();
    QCOMPARE(w.list->count(), 0);
    QCOMPARE(w.dialog->m_countLabel->text(), QStringLiteral("No interfaces"));
}

// Supplies a main() with a QApplication, which the widgets need. The test class stands in a source
// file, so its moc code is included right after.
QTEST_MAIN(TestInterfaceEditor)
#include "tst_interfaceeditor.moc"

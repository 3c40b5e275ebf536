// The preferences dialog against the real settings store (the test's own
// XDG folder): what it shows for stored, missing and broken values, and
// exactly what OK writes.

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include "PrefsDialog.h"
#include "ZelmSettings.h"
#include "../support/ScriptedDialogSeam.h"

namespace {

// The colour keys with their frames and buttons, in the dialog's order.
struct ColourRow
{
    const char *key; // as the INI file shows it
    // frame and button are object names for findChild(), so renaming a widget in the dialog means
    // changing the table as well.
    const char *frame;
    const char *button;
    // Lower-case "#rrggbb", the form QColor::name() returns, because the text is compared with a
    // frame's colour as well as with the file.
    const char *defaultName; // as written back
};
// The tests loop over this table, and defaultsAsWritten() builds its colour entries from it, so a
// row added here extends both the checks and the expected file.
const ColourRow ColourRows[] = {
    {"selColor", "m_selFrame", "m_selButton", "#ff0000"},
    {"firstColor", "m_firstFrame", "m_firstButton", "#ff00ff"},
    {"lastColor", "m_lastFrame", "m_lastButton", "#0000ff"},
    {"nodeColor", "m_nodeFrame", "m_nodeButton", "#00ff00"},
    {"regionColor", "m_regionFrame", "m_regionButton", "#0000ff"},
    {"canvasColor", "m_canvasFrame", "m_canvasButton", "#ababab"},
    {"backgroundColor", "m_backgroundFrame", "m_backgroundButton", "#ffffff"},
};

// What OK writes when nothing was changed and nothing was stored.
QMap<QString, QString> defaultsAsWritten()
{
    QMap<QString, QString> m;
    for (const ColourRow &r : ColourRows)
        m.insert(QString::fromLatin1(r.key), QString::fromLatin1(r.defaultName));
    m.insert(QStringLiteral("repaintMap"), QStringLiteral("true"));
    m.insert(QStringLiteral("enableAutosave"), QStringLiteral("true"));
    // Five minutes in milliseconds: 5 * 60000 = 300000.
    m.insert(QStringLiteral("autosaveMS"), QStringLiteral("300000"));
    m.insert(QStringLiteral("enableToolTips"), QStringLiteral("true"));
    return m;
}

QString settingsFile()
{
    // The path is asked of the store itself, so the tests read the same file that the dialog
    // writes.
    return ZelmSettings::open()->fileName();
}

// Every key=value line of the settings file, as text.
QMap<QString, QString> fileEntries()
{
    // The file is read as plain text and not through the settings class, so the tests see the
    // exact form in which a value was written. A file that is missing or cannot be opened counts
    // as having no entries.
    QMap<QString, QString> entries;
    QFile file(settingsFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Only the first "=" splits a line. Blank lines and section headings such as "[General]"
        // have none and are skipped; the section a key stood in is not recorded.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            entries.insert(line.left(eq), line.mid(eq + 1));
    }
    return entries;
}

void store(const QString &key, const QString &text)
{
    // The value goes in as text even for numbers and switches, as a hand-edited file would hold
    // it, so the dialog has to parse it.
    ZelmSettings::open()->setValue(key, text);
}

QColor frameColour(PrefsDialog &dialog, const char *frame)
{
    // The shown colour is the Window role of the frame's palette. The name must exist in the
    // dialog, since the result of findChild() is used without a test for null.
    return dialog.findChild<QFrame *>(QString::fromLatin1(frame))->palette().color(QPalette::Window);
}

void clickOk(PrefsDialog &dialog)
{
    // Going through the button and not through accept() tests its connection too.
    dialog.findChild<QPushButton *>(QStringLiteral("buttonOk"))->click();
}

} // namespace

// The tests share one settings file and do not clean up after themselves. They depend on init(),
// which QtTest runs before every function and every data row.
class TestPrefsDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Clearing empties the store and removing takes the file away, so fileEntries() later
        // finds just what the test and its dialog wrote.
        ZelmSettings::open()->clear();
        QFile::remove(settingsFile());
    }

    void defaultsWhenNothingIsStored()
    {
        PrefsDialog dialog(nullptr, QStringLiteral("prefs dialog"), true);
        QCOMPARE(dialog.objectName(), QStringLiteral("prefs dialog"));
        QVERIFY(dialog.isModal());
        for (const ColourRow &r : ColourRows)
            QCOMPARE(frameColour(dialog, r.frame).name(), QString::fromLatin1(r.defaultName));
        QVERIFY(dialog.m_autoBox->isChecked());
        QVERIFY(dialog.m_toolTipsBox->isChecked());
        QVERIFY(dialog.m_repaintBox->isChecked());
        QCOMPARE(dialog.m_autoSpin->value(), 5);
        // The spin box and its labels follow the autosave box, which is on by default.
        QVERIFY(dialog.m_autoSpin->isEnabled());
        QVERIFY(dialog.m_autoLabel1->isEnabled() && dialog.m_autoLabel2->isEnabled());
    }

    // OK writes the eleven keys, and only them, changed or not.
    void okWritesExactlyTheElevenKeys()
    {
        {
            PrefsDialog dialog;
            clickOk(dialog);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // Comparing whole maps catches a key too many as well as a missing or wrong one.
        QCOMPARE(fileEntries(), defaultsAsWritten());
        // Each value reads back through the program's own readers.
        const auto s = ZelmSettings::open();
        // The fallbacks passed here (0, false, an invalid colour) differ from the expected values,
        // so a key that could not be read would show.
        QCOMPARE(ZelmSettings::readInt(*s, QStringLiteral("/autosaveMS"), 0), 300000);
        QCOMPARE(ZelmSettings::readBool(*s, QStringLiteral("/enableToolTips"), false), true);
        QCOMPARE(ZelmSettings::readColor(*s, QStringLiteral("/canvasColor"), QColor()),
                 QColor(0xab, 0xab, 0xab));
    }

    // Under exec(), as the main window runs it, the settings are written
    // before exec() returns Accepted.
    void writtenBeforeExecReturns()
    {
        PrefsDialog dialog(nullptr, QStringLiteral("prefs dialog"), true);
        dialog.m_toolTipsBox->setChecked(false);
        // exec() blocks, so the click is queued beforehand and runs once the dialog's event loop
        // has started.
        QTimer::singleShot(0, &dialog, [&dialog] { clickOk(dialog); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(fileEntries().value(QStringLiteral("enableToolTips")), QStringLiteral("false"));
    }

    void cancelWritesNothing()
    {
        store(QStringLiteral("/selColor"), QStringLiteral("#123456"));
        PrefsDialog dialog;
        // Reset makes an unsaved change, from #123456 to red, so that Cancel has something to
        // discard.
        dialog.findChild<QPushButton *>(QStringLiteral("m_resetButton"))->click();
        QCOMPARE(frameColour(dialog, "m_selFrame"), QColor(Qt::red));
        dialog.findChild<QPushButton *>(QStringLiteral("buttonCancel"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QMap<QString, QString> expected{{QStringLiteral("selColor"), QStringLiteral("#123456")}};
        QCOMPARE(fileEntries(), expected);
    }

    void autosaveMinutes_data()
    {
        QTest::addColumn<QString>("stored"); // empty: no key
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("written");
        // A null QString means that no key is stored; the " " of the "blank" row is stored and has
        // to be rejected by the reader.
        QTest::newRow("absent") << QString() << 5 << "300000";
        QTest::newRow("one minute") << "60000" << 1 << "60000";
        // 90000 / 60000 is 1.5, shown as 1. OK writes the shown minutes back, so the odd half
        // minute is lost.
        QTest::newRow("whole minutes only") << "90000" << 1 << "60000";
        // Less than a minute would give 0, which is raised to the lowest value, 1; zero and
        // negative intervals end there too.
        QTest::newRow("below a minute") << "59999" << 1 << "60000";
        QTest::newRow("zero") << "0" << 1 << "60000";
        QTest::newRow("negative") << "-600000" << 1 << "60000";
        QTest::newRow("two hours") << "7200000" << 120 << "7200000";
        // 9000000 / 60000 = 150 minutes, cut to the upper limit of 120, which is written as 120 *
        // 60000 = 7200000.
        QTest::newRow("above two hours") << "9000000" << 120 << "7200000";
        QTest::newRow("largest int") << "2147483647" << 120 << "7200000";
        // A number too large for an int counts as broken and gives the default of 5, not the limit
        // of 120 that the largest int still gets.
        QTest::newRow("beyond int") << "99999999999" << 5 << "300000";
        QTest::newRow("not a number") << "soon" << 5 << "300000";
        // The leading digits are not taken on their own: "120000ms" gives the default 5, not 2.
        QTest::newRow("trailing text") << "120000ms" << 5 << "300000";
        QTest::newRow("blank") << " " << 5 << "300000";
    }
    void autosaveMinutes()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(QString, written);
        // isNull() and not isEmpty(): only the "absent" row skips the store.
        if (!stored.isNull())
            store(QStringLiteral("/autosaveMS"), stored);
        PrefsDialog dialog;
        QCOMPARE(dialog.m_autoSpin->value(), shown);
        clickOk(dialog);
        QCOMPARE(fileEntries().value(QStringLiteral("autosaveMS")), written);
    }

    // Broken values count as absent; every valid form is taken.
    void storedValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("colour name") << "selColor" << "red" << "#ff0000";
        QTest::newRow("upper-case hex") << "canvasColor" << "#12AB9F" << "#12ab9f";
        // Each digit of the short form is doubled, so f, 8, 0 become ff, 88, 00.
        QTest::newRow("short hex") << "nodeColor" << "#f80" << "#ff8800";
        QTest::newRow("unknown name") << "selColor" << "nonsense" << "#ff0000";
        // Five digits are not a valid colour form, so the default of lastColor comes back.
        QTest::newRow("broken hex") << "lastColor" << "#12345" << "#0000ff";
        QTest::newRow("empty colour") << "backgroundColor" << "" << "#ffffff";
        QTest::newRow("bad region colour") << "regionColor" << "#gggggg" << "#0000ff";
        QTest::newRow("bool false") << "repaintMap" << "false" << "false";
        QTest::newRow("bool 0") << "enableToolTips" << "0" << "false";
        QTest::newRow("bool upper case") << "enableAutosave" << "FALSE" << "false";
        QTest::newRow("bool nonsense") << "repaintMap" << "maybe" << "true";
        // Of the numbers tried here "0" is taken as false, while "2" is no switch value and falls
        // back to the default, true.
        QTest::newRow("bool number") << "enableToolTips" << "2" << "true";
    }
    void storedValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, written);
        store(QLatin1Char('/') + key, stored);
        PrefsDialog dialog;
        // A colour key matches one row here and no check box below, a switch key the other way
        // round, so each data row checks the one widget its key belongs to.
        for (const ColourRow &r : ColourRows)
            if (key == QLatin1String(r.key))
                QCOMPARE(frameColour(dialog, r.frame).name(), written);
        const std::pair<const char *, QCheckBox *> boxes[] = {{"repaintMap", dialog.m_repaintBox},
                                                               {"enableAutosave", dialog.m_autoBox},
                                                               {"enableToolTips", dialog.m_toolTipsBox}};
        for (const auto &[k, box] : boxes)
            if (key == QLatin1String(k))
                QCOMPARE(box->isChecked(), written == QLatin1String("true"));
        clickOk(dialog);
        QMap<QString, QString> expected = defaultsAsWritten();
        // insert() replaces the default of this key only; the other ten must still be written as
        // defaults, so a broken value must not disturb its neighbours.
        expected.insert(key, written);
        QCOMPARE(fileEntries(), expected);
    }

    void autosaveSwitch()
    {
        store(QStringLiteral("/enableAutosave"), QStringLiteral("false"));
        // 600000 / 60000 = 10: the stored interval is shown even though autosave is off and the
        // spin box disabled.
        store(QStringLiteral("/autosaveMS"), QStringLiteral("600000"));
        PrefsDialog dialog;
        QVERIFY(!dialog.m_autoBox->isChecked());
        QCOMPARE(dialog.m_autoSpin->value(), 10);
        QVERIFY(!dialog.m_autoSpin->isEnabled());
        QVERIFY(!dialog.m_autoLabel1->isEnabled() && !dialog.m_autoLabel2->isEnabled());
        // click() toggles the box and sends its signals as a user's click would, so the spin box
        // and labels must follow at once, before OK.
        dialog.m_autoBox->click();
        QVERIFY(dialog.m_autoSpin->isEnabled());
        QVERIFY(dialog.m_autoLabel1->isEnabled() && dialog.m_autoLabel2->isEnabled());
        // Set while the box is on; switching it off again must not drop the 7, which is written as
        // 7 * 60000 = 420000.
        dialog.m_autoSpin->setValue(7);
        dialog.m_autoBox->click();
        QVERIFY(!dialog.m_autoSpin->isEnabled());
        QVERIFY(!dialog.m_autoLabel1->isEnabled() && !dialog.m_autoLabel2->isEnabled());
        // The interval is written while autosave is off.
        clickOk(dialog);
        QCOMPARE(fileEntries().value(QStringLiteral("enableAutosave")), QStringLiteral("false"));
        QCOMPARE(fileEntries().value(QStringLiteral("autosaveMS")), QStringLiteral("420000"));
    }

    // Each button picks its own row's colour, starting from that colour; a
    // later cancelled dialog keeps the colour picked before.
    void pickColour_data()
    {
        QTest::addColumn<int>("row");
        // The data column carries the index, and the button's name labels the row, so a failure
        // tells which button it was.
        for (int i = 0; i < int(std::size(ColourRows)); ++i)
            QTest::addRow("%s", ColourRows[i].button) << i;
    }
    void pickColour()
    {
        QFETCH(int, row);
        const ColourRow &r = ColourRows[row];
        ScriptedDialogSeam seam;
        QList<QColor> offered;
        QColor answer(0x10, 0x20, 0x30);
        // offered records the colour the dialog passes in as the starting one. answer is captured
        // by reference, so changing it between clicks changes the next reply.
        seam.onColor = [&](const QColor &initial) {
            offered.append(initial);
            return answer;
        };
        PrefsDialog dialog;
        auto *button = dialog.findChild<QPushButton *>(QString::fromLatin1(r.button));
        button->click();
        // An invalid QColor is what a cancelled colour dialog returns.
        answer = QColor(); // cancelled
        button->click();
        QCOMPARE(seam.lastParent, &dialog);
        QCOMPARE(offered.size(), 2);
        // The first click must offer the default and the second the colour just picked, so the
        // start value comes from the current state and not from the store.
        QCOMPARE(offered.at(0).name(), QString::fromLatin1(r.defaultName));
        QCOMPARE(offered.at(1), QColor(0x10, 0x20, 0x30));
        QCOMPARE(frameColour(dialog, r.frame), QColor(0x10, 0x20, 0x30));
        clickOk(dialog);
        QMap<QString, QString> expected = defaultsAsWritten();
        expected.insert(QString::fromLatin1(r.key), QStringLiteral("#102030"));
        QCOMPARE(fileEntries(), expected);
    }

    // Reset puts back the seven colours and nothing else.
    void resetColours()
    {
        // #010203 differs from all seven defaults, so a colour that Reset missed would be noticed.
        for (const ColourRow &r : ColourRows)
            store(QLatin1Char('/') + QLatin1String(r.key), QStringLiteral("#010203"));
        store(QStringLiteral("/enableToolTips"), QStringLiteral("false"));
        store(QStringLiteral("/autosaveMS"), QStringLiteral("120000"));
        PrefsDialog dialog;
        // Confirms that a stored colour was really shown; otherwise the checks after Reset could
        // pass without Reset doing anything.
        QCOMPARE(frameColour(dialog, "m_nodeFrame"), QColor(1, 2, 3));
        dialog.findChild<QPushButton *>(QStringLiteral("m_resetButton"))->click();
        for (const ColourRow &r : ColourRows)
            QCOMPARE(frameColour(dialog, r.frame).name(), QString::fromLatin1(r.defaultName));
        // The switch and the interval (120000 / 60000 = 2) keep their stored values, both of which
        // differ from the defaults.
        QVERIFY(!dialog.m_toolTipsBox->isChecked());
        QCOMPARE(dialog.m_autoSpin->value(), 2);
        clickOk(dialog);
        QMap<QString, QString> expected = defaultsAsWritten();
        expected.insert(QStringLiteral("enableToolTips"), QStringLiteral("false"));
        expected.insert(QStringLiteral("autosaveMS"), QStringLiteral("120000"));
        QCOMPARE(fileEntries(), expected);
    }

    // Keys the dialog does not own stay as they were.
    void otherKeysUntouched()
    {
        store(QStringLiteral("/filepath"), QStringLiteral("/maps"));
        store(QStringLiteral("/appx"), QStringLiteral("12"));
        PrefsDialog dialog;
        clickOk(dialog);
        // The file must hold the dialog's own eleven keys plus these two, unchanged, so OK may not
        // clear the store before writing.
        QMap<QString, QString> expected = defaultsAsWritten();
        expected.insert(QStringLiteral("filepath"), QStringLiteral("/maps"));
        expected.insert(QStringLiteral("appx"), QStringLiteral("12"));
        QCOMPARE(fileEntries(), expected);
    }
};

QTEST_MAIN(TestPrefsDialog)
#include "tst_prefsdialog.moc"

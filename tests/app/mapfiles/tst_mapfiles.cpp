// Map New, Open, Save and Save As, the unsaved-changes questions, atomic
// writes, partial loads, untrusted geometry, the recent-files submenu and
// autosave, on the real document through a stand-in for the main window.

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../support/ScriptedDialogSeam.h"
#include "MapFileWorld.h"
#include "MapFileWriter.h"
#include "TempHomeTest.h"
#include "VellMapModel.h"
#include "WidgetDialogSeam.h"
#include "ZelmSettings.h"

namespace {

using Answer = DialogSeam::Answer;

// Answers each question by its title; records every box.
struct Seam : ScriptedDialogSeam
{
    QMap<QString, Answer> answers;
    Answer question(QWidget *parent, const QString &title, const QString &text,
                    Buttons buttons) override
    {
        lastParent = parent;
        messages.append({QStringLiteral("question"), title, text});
        asked.append(buttons == Buttons::YesNoCancel ? QStringLiteral("question3")
                                                     : QStringLiteral("question2"));
        return answers.value(title, Answer::No);
    }
    QStringList texts() const
    {
        QStringList t;
        for (const Message &m : messages)
            t.append(m.title + QLatin1Char('/') + m.text);
        return t;
    }
};

// A box or file dialog keeps the event loop running: each one here runs a
// short nested loop in which the autosave timer ticks and deferred deletes
// are carried out, before it answers as Seam does.
struct TickingSeam : Seam
{
    explicit TickingSeam(MapFileCommands *commands) : commands(commands) {}
    MapFileCommands *commands;
    int ticks = 0;

    void tickInside()
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [this] {
            ++ticks;
            commands->doAutoSave();
        });
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        tickInside();
        Seam::warning(parent, title, text);
    }
    Answer question(QWidget *parent, const QString &title, const QString &text,
                    Buttons buttons) override
    {
        tickInside();
        return Seam::question(parent, title, text, buttons);
    }
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        tickInside();
        return Seam::getOpenFileName(parent, caption, dir, filter);
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        tickInside();
        return Seam::getSaveFileName(parent, caption, dir, filter);
    }
};

// Chooses entry of the shown submenu with the keyboard, as a user would.
void chooseFromMenu(QMenu &menu, QAction *entry)
{
    QVERIFY(entry);
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(entry);
    QTest::keyClick(&menu, Qt::Key_Return);
}

// A map whose one region (its base region) is "Balcony" and whose supply
// template names a fixture template the file does not hold: it loads part
// way, up to "Failed to load interface templates".
const QByteArray PartialMap =
    "<vellmap>\n <mapfileversion>2</mapfileversion>\n <geometry>\n"
    "  <vminx>0</vminx>\n  <vminy>0</vminy>\n  <vmaxx>720</vmaxx>\n  <vmaxy>480</vmaxy>\n"
    " </geometry>\n <region>\n  <number>9002</number>\n  <name>Balcony</name>\n"
    "  <color>#00ff00</color>\n </region>\n <interfacetemplate>\n  <uid>7ffffff0</uid>\n"
    "  <name>Truss</name>\n  <locked>0</locked>\n  <xoffset>0</xoffset>\n  <yoffset>0</yoffset>\n"
    "  <output>\n   <portnum>1</portnum>\n   <porttype>1</porttype>\n   <fixture>\n"
    "    <templateid>7ffffff1</templateid>\n    <name>Gone</name>\n    <x>0</x>\n    <y>0</y>\n"
    "    <theta>0</theta>\n    <baseaddr>0</baseaddr>\n   </fixture>\n  </output>\n"
    " </interfacetemplate>\n</vellmap>\n";

QString baseMapText(quint32 regionId, int w = 720, int h = 480)
{
    return QStringLiteral("<vellmap>\n"
                          " <mapfileversion>2</mapfileversion>\n"
                          " <geometry>\n"
                          "  <vminx>0</vminx>\n"
                          "  <vminy>0</vminy>\n"
                          "  <vmaxx>%2</vmaxx>\n"
                          "  <vmaxy>%3</vmaxy>\n"
                          "  <scalexfit>1</scalexfit>\n"
                          "  <scaleyfit>1</scaleyfit>\n"
                          "  <xoffset>0</xoffset>\n"
                          "  <yoffset>0</yoffset>\n"
                          "  <xscale>1</xscale>\n"
                          "  <yscale>1</yscale>\n"
                          " </geometry>\n"
                          " <region>\n"
                          "  <number>%1</number>\n"
                          "  <name>Base Region</name>\n"
                          "  <color>#0000ff</color>\n"
                          " </region>\n"
                          "</vellmap>\n")
        .arg(regionId)
        .arg(w)
        .arg(h);
}

// A map holding one region of that name and the given geometry text.
QByteArray mapWithGeometry(const QString &width, const QString &height,
                           const QString &region = QStringLiteral("Other"))
{
    return QStringLiteral("<vellmap>\n <mapfileversion>2</mapfileversion>\n <geometry>\n"
                          "  <vminx>0</vminx>\n  <vminy>0</vminy>\n"
                          "  <vmaxx>%1</vmaxx>\n  <vmaxy>%2</vmaxy>\n"
                          " </geometry>\n <region>\n  <number>9001</number>\n"
                          "  <name>%3</name>\n  <color>#00ff00</color>\n </region>\n</vellmap>\n")
        .arg(width, height, region)
        .toUtf8();
}

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Whether process pid has a file open in dir other than map (the save's
// temporary file, which may have no name until it is renamed).
bool writingInto(pid_t pid, const QString &dir, const QString &map)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::AllEntries)) {
        const QString target = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
        if (target.startsWith(dir + QLatin1Char('/')) && target != map)
            return true;
    }
    return false;
}

struct FileSizeLimit
{
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    rlimit old{};
    void (*previous)(int) = nullptr;
};

} // namespace

class TestMapFiles : public TempHomeTest
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(makeTempHome());
    }
    void cleanup()
    {
        removeTempHome();
    }

    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void saveAsFreshMapBytes();
    void saveAsExtensionAndOverwrite();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void fullDiskKeepsOldFile();
    void killedSaveKeepsOldFile();
    void loadErrorsKeepCurrentMap_data();
    void loadErrorsKeepCurrentMap();
    void partialLoadSavesAsNewFile();
    void untrustedGeometry_data();
    void untrustedGeometry();
    void nonAsciiPathsAndUtf8();
    void recentFiles();
    void autoSave();
    void autoSaveTickInsideBoxes();
    void regionEditorFollowsLoads();
    void cancelledDialogsChangeNothing();
    void boxesShowPlainText();
    void realFileDialogs();
};

// ---------------------------------------------------------------------------
// The question before close, New and Open

void TestMapFiles::unsavedChangesQuestion_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("written");

    const char *commands[] = {"close", "new", "open"};
    const struct {
        const char *name;
        Answer answer;
    } answers[] = {{"Yes", Answer::Yes}, {"No", Answer::No}, {"Cancel", Answer::Cancel}};
    // saved: Save writes the map's file; the other three are the ways a
    // save after Yes does not happen.
    const char *outcomes[] = {"saved", "saveAsCancelled", "overwriteDeclined", "writeFailed"};
    for (const char *command : commands) {
        for (const auto &a : answers) {
            for (const char *outcome : outcomes) {
                const bool yes = a.answer == Answer::Yes;
                const bool saved = qstrcmp(outcome, "saved") == 0;
                bool goesOn;
                if (yes)
                    goesOn = saved;
                else if (a.answer == Answer::Cancel)
                    // New and Open ask Yes/No: Escape there is No.
                    goesOn = qstrcmp(command, "close") != 0;
                else
                    goesOn = true;
                QTest::addRow("%s-%s-%s", command, a.name, outcome)
                    << QString::fromLatin1(command) << int(a.answer) << QString::fromLatin1(outcome)
                    << goesOn << (yes && saved);
            }
        }
    }
}

void TestMapFiles::unsavedChangesQuestion()
{
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(QString, outcome);
    QFETCH(bool, goesOn);
    QFETCH(bool, written);

    MapFileWorld w;
    Seam seam;
    PowerSupply *placed = w.placeOne();
    w.setDirty(true);
    QVERIFY(w.dirty());

    const QString other = path(QStringLiteral("other.vlp"));
    QVERIFY(writeFile(other, mapWithGeometry(QStringLiteral("800"), QStringLiteral("600"))));
    const QString existing = path(QStringLiteral("existing.vlp"));
    QVERIFY(writeFile(existing, "old bytes"));
    const QString target = outcome == QLatin1String("saved") ? path(QStringLiteral("current.vlp"))
        : outcome == QLatin1String("writeFailed")            ? path(QStringLiteral("nodir/x.vlp"))
                                                             : QString();
    w.setMapPath(target);
    w.createCaption();
    seam.onSaveFile = [&](const QString &, const QString &, const QString &) {
        return outcome == QLatin1String("overwriteDeclined") ? existing : QString();
    };
    int boxesBeforeOpen = -1;
    seam.onOpenFile = [&](const QString &, const QString &, const QString &) {
        boxesBeforeOpen = int(seam.messages.size());
        return other;
    };
    seam.answers[QStringLiteral("Unsaved Changes")] = Answer(answer);
    seam.answers[QStringLiteral("File Exists")] = Answer::No;

    bool closes = false;
    if (command == QLatin1String("close"))
        closes = w.commands->maybeSave();
    else if (command == QLatin1String("new"))
        w.commands->newMap();
    else
        w.commands->loadMap();

    QVERIFY(!seam.messages.isEmpty());
    const ScriptedDialogSeam::Message &asked = seam.messages.first();
    QCOMPARE(asked.title, QStringLiteral("Unsaved Changes"));
    if (command == QLatin1String("close")) {
        QCOMPARE(asked.text, QStringLiteral("Do you want to save changes to your current map?"));
        QCOMPARE(seam.asked.first(), QStringLiteral("question3"));
    } else {
        QCOMPARE(asked.text, QStringLiteral("Save changes to map?"));
        QVERIFY(seam.asked.contains(QStringLiteral("question2")));
    }
    if (command == QLatin1String("open"))
        QCOMPARE(boxesBeforeOpen, 0); // asked once the file was chosen

    if (!target.isEmpty())
        QCOMPARE(QFile::exists(target), written);
    QCOMPARE(readAll(existing), QByteArray("old bytes"));

    if (command == QLatin1String("close")) {
        QCOMPARE(closes, goesOn);
        return;
    }
    const bool stillPlaced = w.registry->supplies().contains(placed) && placed->inMap();
    if (goesOn) {
        QVERIFY(!stillPlaced);
        QVERIFY(!w.dirty());
        QCOMPARE(w.mapPath(), command == QLatin1String("new") ? QString() : other);
    } else {
        // The map the user wanted to keep is still there, unsaved.
        QVERIFY(stillPlaced);
        QVERIFY(w.dirty());
        QVERIFY(w.caption.endsWith(QLatin1Char('*')));
        if (outcome != QLatin1String("overwriteDeclined"))
            QCOMPARE(w.mapPath(), target);
    }
}

// ---------------------------------------------------------------------------
// Save As

void TestMapFiles::saveAsFreshMapBytes()
{
    MapFileWorld w;
    Seam seam;
    const QString dir = path(QStringLiteral("m"));
    QDir().mkpath(dir);
    QString dialogDir;
    QString dialogFilter;
    seam.onSaveFile = [&](const QString &caption, const QString &start, const QString &filter) {
        dialogDir = start;
        dialogFilter = filter;
        return caption == QLatin1String("Save Map As") ? dir + QStringLiteral("/show") : QString();
    };
    w.commands->saveMapAs();

    QCOMPARE(dialogDir, QDir::homePath());
    QCOMPARE(dialogFilter, QStringLiteral("Maps (*.vlp *.xml);; All Files (*)"));
    const QString file = dir + QStringLiteral("/show.vlp");
    QCOMPARE(w.regions->baseRegionId(), 5000u);
    QCOMPARE(readAll(file), baseMapText(5000).toUtf8());
    QCOMPARE(w.caption, QStringLiteral("Zelmcraft 1.2 [Build 20050808] - show.vlp"));
    QCOMPARE(w.mapPath(), file);
    QCOMPARE(ZelmSettings::filePath(), dir);
    const QStringList recent = ZelmSettings::open()->value(QStringLiteral("/recentFiles")).toStringList();
    QCOMPARE(recent, QStringList{file});
    QVERIFY(seam.messages.isEmpty());
    // The editors left the main window for the dialog and came back.
    QCOMPARE(w.onTopChanges, (QList<bool>{false, true}));
    QVERIFY(w.onTop.isChecked());
}

void TestMapFiles::saveAsExtensionAndOverwrite()
{
    MapFileWorld w;
    Seam seam;
    QString chosen;
    seam.onSaveFile = [&](const QString &, const QString &, const QString &) { return chosen; };

    // The extension test looks at the case: "plan.VLP" still gets ".vlp".
    const struct {
        const char *typed;
        const char *file;
    } names[] = {{"plan", "plan.vlp"}, {"plan.VLP", "plan.VLP.vlp"}, {"deck.vlp", "deck.vlp"}};
    for (const auto &n : names) {
        chosen = path(QString::fromLatin1(n.typed));
        w.commands->saveMapAs();
        QVERIFY2(QFile::exists(path(QString::fromLatin1(n.file))), n.file);
        QCOMPARE(w.mapPath(), path(QString::fromLatin1(n.file)));
    }
    QVERIFY(seam.messages.isEmpty());

    // No at the overwrite question: nothing written, the map path stays.
    const QString taken = path(QStringLiteral("taken.vlp"));
    QVERIFY(writeFile(taken, "keep me"));
    chosen = taken;
    seam.answers[QStringLiteral("File Exists")] = Answer::No;
    w.commands->saveMapAs();
    QCOMPARE(seam.texts(), QStringList{QStringLiteral("File Exists/File exists.  Overwrite?")});
    QCOMPARE(readAll(taken), QByteArray("keep me"));
    QCOMPARE(w.mapPath(), path(QStringLiteral("deck.vlp")));

    // Yes replaces it.
    seam.answers[QStringLiteral("File Exists")] = Answer::Yes;
    w.commands->saveMapAs();
    QCOMPARE(readAll(taken), baseMapText(w.regions->baseRegionId()).toUtf8());
    QCOMPARE(w.mapPath(), taken);

    // A failed write: "Save Error", the new path is taken all the same, the
    // folder and the recent entry were already set.
    chosen = path(QStringLiteral("nodir/x"));
    seam.messages.clear();
    w.placeOne();
    w.setDirty(true);
    w.commands->saveMapAs();
    QCOMPARE(seam.texts(),
             QStringList{QStringLiteral("Save Error/Failed to save map: %1").arg(chosen + QStringLiteral(".vlp"))});
    QVERIFY(w.dirty());
    QCOMPARE(w.mapPath(), chosen + QStringLiteral(".vlp"));
    QCOMPARE(ZelmSettings::filePath(), path(QStringLiteral("nodir")));
    QCOMPARE(ZelmSettings::open()->value(QStringLiteral("/recentFiles")).toStringList().first(),
             chosen + QStringLiteral(".vlp"));
}

// ---------------------------------------------------------------------------
// Atomic writes

void TestMapFiles::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("autoSave");
    QTest::newRow("save") << false;
    QTest::newRow("autosave tick") << true;
}

// A size limit cuts the write short: the old map and template files stay as
// they were, the failure is reported and the map stays unsaved.
void TestMapFiles::failedWriteKeepsOldFile()
{
    QFETCH(bool, autoSave);
    MapFileWorld w;
    Seam seam;
    for (int i = 0; i < 20; ++i)
        w.placeOne(40 + i * 10, 60);
    const QString map = autoSave ? MapFileCommands::autoSavePath() : path(QStringLiteral("show.vlp"));
    const QString library = path(QStringLiteral("lib.tps"));
    ZelmSettings::setTemplateFilePath(library);
    QVERIFY(w.commands->writeMapFile(map, autoSave));
    QVERIFY(w.commands->storeUserTemplates());
    const QByteArray oldMap = readAll(map);
    const QByteArray oldLibrary = readAll(library);
    QVERIFY(oldMap.size() > 4096);

    // Everything grows past the limit.
    for (int i = 0; i < 20; ++i)
        w.placeOne(40 + i * 10, 200);
    for (int i = 0; i < 20; ++i)
        w.makeSizedTemplate(50, 50, QStringLiteral("More %1").arg(i));
    w.setMapPath(map);
    w.setDirty(true);
    {
        FileSizeLimit limit(rlim_t(qMax(oldMap.size(), oldLibrary.size()) + 16));
        if (autoSave)
            w.commands->doAutoSave();
        else
            w.commands->saveMap();
    }
    QCOMPARE(readAll(map), oldMap);
    QCOMPARE(readAll(library), oldLibrary);
    QVERIFY(w.dirty());
    if (autoSave) {
        QVERIFY(seam.messages.isEmpty());
        QCOMPARE(w.status, (QStringList{QStringLiteral("Auto save..."),
                                        QStringLiteral("Failed to auto save templates: %1").arg(library),
                                        QStringLiteral("Failed to auto save map: %1").arg(map)}));
    } else {
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("Save Error/Failed to save map: %1").arg(map)});
    }
    // No temporary file is left beside them.
    const QStringList left = entriesOf(QFileInfo(map).path());
    for (const QString &name : left)
        QVERIFY2(!name.startsWith(QFileInfo(map).fileName() + QLatin1Char('.')), qPrintable(name));

    // Without the limit the same command writes.
    if (autoSave)
        w.commands->doAutoSave();
    else
        w.commands->saveMap();
    QVERIFY(readAll(map).size() > oldMap.size());
    if (autoSave)
        QVERIFY(readAll(library).size() > oldLibrary.size());
    QCOMPARE(w.dirty(), autoSave);
}

// A disk that fills up during the write. Runs in a child process with a
// mount namespace of its own and a small file system; skipped where none
// can be made.
void TestMapFiles::fullDiskKeepsOldFile()
{
    MapFileWorld w;
    Seam seam;
    const QString dir = path(QStringLiteral("small"));
    QDir().mkpath(dir);
    const QString map = dir + QStringLiteral("/show.vlp");

    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0
            || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("zelm-small", dir.toLocal8Bit().constData(), "tmpfs", 0, "size=256k") != 0)
            _exit(77);
        w.placeOne();
        if (!w.commands->writeMapFile(map, false))
            _exit(10);
        w.setMapPath(map);
        const QByteArray old = readAll(map);
        // Fill the rest of the disk.
        QFile filler(dir + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            _exit(11);
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        for (int i = 0; i < 30; ++i)
            w.placeOne(40 + i * 10, 200);
        w.setDirty(true);
        seam.messages.clear();
        w.commands->saveMap();
        if (readAll(map) != old)
            _exit(12);
        if (seam.texts() != QStringList{QStringLiteral("Save Error/Failed to save map: %1").arg(map)}) {
            std::fprintf(stderr, "%s\n", qPrintable(seam.texts().join(QLatin1Char('|'))));
            _exit(13);
        }
        if (!w.dirty())
            _exit(14);
        if (entriesOf(dir) != QStringList({QStringLiteral("filler"), QStringLiteral("show.vlp")}))
            _exit(15);
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        QSKIP("no mount namespace with a small file system here");
    QCOMPARE(WEXITSTATUS(status), 0);
}

// A save killed part way: the file on disk is the old one (or, when the
// kill came after the rename, the whole new one), never a mixture.
void TestMapFiles::killedSaveKeepsOldFile()
{
    MapFileWorld w;
    Seam seam;
    const QString dir = path(QStringLiteral("kill"));
    QDir().mkpath(dir);
    const QString map = dir + QStringLiteral("/show.vlp");
    w.placeOne();
    QVERIFY(w.commands->writeMapFile(map, true));
    const QByteArray old = readAll(map);

    // A big map, so that each save takes a while.
    TemplateItem *t = w.makeSizedTemplate(30, 30, QStringLiteral("Tile"));
    for (int i = 0; i < 1500; ++i)
        w.place(t, 40 + (i % 60) * 10, 40 + (i / 60) * 10);
    const QString complete = path(QStringLiteral("complete.vlp"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(w.commands->writeMapFile(complete, true));
    const qint64 saveNs = qMax<qint64>(clock.nsecsElapsed(), 1000000);
    const QByteArray whole = readAll(complete);
    QVERIFY(whole.size() > 200000);

    // The kills fall at spread-out moments of one save, from the moment
    // its temporary file is open: the map is then the old one or, when the
    // rename came first, the whole new one.
    constexpr int Rounds = 10;
    int cutShort = 0;
    for (int round = 0; round < Rounds; ++round) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            w.commands->writeMapFile(map, true);
            _exit(0);
        }
        // Once the temporary file is open, wait a growing share of a save.
        // (A save that ends before it is seen counts as finished.)
        int status = 0;
        bool finished = false;
        QElapsedTimer waiting;
        waiting.start();
        while (!writingInto(child, dir, map) && waiting.elapsed() < 20000) {
            if (waitpid(child, &status, WNOHANG) == child) {
                finished = true;
                break;
            }
        }
        if (!finished) {
            const qint64 delayNs = saveNs * round / (2 * Rounds);
            timespec pause{time_t(delayNs / 1000000000), long(delayNs % 1000000000)};
            nanosleep(&pause, nullptr);
            kill(child, SIGKILL);
            QCOMPARE(waitpid(child, &status, 0), child);
        }
        const QByteArray now = readAll(map);
        QVERIFY2(now == old || now == whole,
                 qPrintable(QStringLiteral("round %1: the map file is neither the old nor the new one").arg(round)));
        if (now == old)
            ++cutShort;
        // Start each round from the old file again.
        for (const QString &name : entriesOf(dir))
            QFile::remove(dir + QLatin1Char('/') + name);
        QVERIFY(writeFile(map, old));
    }
    QVERIFY(cutShort > 0);
}

// ---------------------------------------------------------------------------
// Loading

void TestMapFiles::loadErrorsKeepCurrentMap_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("File does not exist.");
    QTest::newRow("not a map") << QByteArray("<foo/>")
                               << QStringLiteral("Unable to parse file: startElement: fooUnable to parse map start tag.0");
    QTest::newRow("empty") << QByteArray("") << QStringLiteral("Unable to parse file: ");
}

void TestMapFiles::loadErrorsKeepCurrentMap()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    MapFileWorld w;
    Seam seam;
    const QString current = path(QStringLiteral("current.vlp"));
    QVERIFY(w.commands->writeMapFile(current, false));
    w.setMapPath(current);
    w.placeOne();
    w.setDirty(true);
    const QString caption = w.caption;
    const QString file = path(QStringLiteral("bad.vlp"));
    if (!content.isNull())
        QVERIFY(writeFile(file, content));
    seam.answers[QStringLiteral("Unsaved Changes")] = Answer::No;

    QVERIFY(!w.commands->loadMap(file, false));
    QCOMPARE(seam.messages.last().title, QStringLiteral("Error loading file"));
    QCOMPARE(seam.messages.last().text, QStringLiteral("Failed to load map file\n") + error);
    QCOMPARE(w.mapPath(), current);
    QCOMPARE(w.caption, caption);
    QVERIFY(w.dirty());
    QCOMPARE(w.registry->count(), 1);
}

// After "Failed to load ..." the half-loaded document never silently
// replaces its file: Save asks for a name until a save succeeds.
void TestMapFiles::partialLoadSavesAsNewFile()
{
    MapFileWorld source;
    const QString file = path(QStringLiteral("show.vlp"));
    source.placeOne();
    QVERIFY(source.commands->writeMapFile(file, true));
    // The supply template names a fixture template the file does not hold.
    QByteArray broken = readAll(file);
    const int start = int(broken.indexOf("<fixturetemplate>"));
    const int end = int(broken.indexOf("</fixturetemplate>"));
    QVERIFY(start > 0 && end > start);
    broken.remove(start, end + int(qstrlen("</fixturetemplate>\n")) - start);
    QVERIFY(writeFile(file, broken));

    MapFileWorld w;
    Seam seam;
    QVERIFY(!w.commands->loadMap(file, false));
    QCOMPARE(seam.texts(), QStringList{QStringLiteral("Load Error/Failed to load interface templates")});
    QCOMPARE(w.caption, QStringLiteral("Zelmcraft 1.2 [Build 20050808] - show.vlp"));
    QCOMPARE(w.mapPath(), file);
    QVERIFY(w.commands->partialLoad());
    QCOMPARE(w.regions->count(), 1);

    w.placeOne();
    w.setDirty(true);
    int asked = 0;
    QString chosen;
    seam.onSaveFile = [&](const QString &, const QString &, const QString &) {
        ++asked;
        return chosen;
    };
    w.commands->saveMap(); // cancelled Save As
    QCOMPARE(asked, 1);
    QCOMPARE(readAll(file), broken);
    QVERIFY(w.dirty());
    QVERIFY(!w.commands->saveMapChecked());

    chosen = path(QStringLiteral("rescued.vlp"));
    QVERIFY(w.commands->saveMapChecked());
    QVERIFY(!w.commands->partialLoad());
    QCOMPARE(w.mapPath(), chosen);
    w.placeOne(300, 300);
    w.setDirty(true);
    const int before = asked;
    w.commands->saveMap(); // now a plain Save
    QCOMPARE(asked, before);
    QVERIFY(!w.dirty());
    QCOMPARE(readAll(file), broken);

    // New and a good load clear the mark as well.
    MapFileWorld again;
    QVERIFY(!again.commands->loadMap(file, false));
    QVERIFY(again.commands->partialLoad());
    again.commands->newMap();
    QVERIFY(!again.commands->partialLoad());
    QVERIFY(!again.commands->loadMap(file, false));
    QVERIFY(again.commands->partialLoad());
    QVERIFY(again.commands->loadMap(chosen, false));
    QVERIFY(!again.commands->partialLoad());
}

void TestMapFiles::untrustedGeometry_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("plain") << "1920" << "1080" << 1920 << 1080;
    QTest::newRow("truncated") << "1919.9" << "-0.5" << 1919 << 1;
    QTest::newRow("nan") << "nan" << "480" << 720 << 480;
    QTest::newRow("inf") << "640" << "inf" << 720 << 480;
    QTest::newRow("-inf") << "-inf" << "-inf" << 720 << 480;
    QTest::newRow("huge") << "1e12" << "60000" << 50000 << 50000;
    QTest::newRow("negative") << "-5" << "0" << 1 << 1;
    QTest::newRow("upper edge") << "50000" << "1" << 50000 << 1;
}

void TestMapFiles::untrustedGeometry()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, w);
    QFETCH(int, h);
    MapFileWorld world;
    Seam seam;
    const QString file = path(QStringLiteral("geometry.vlp"));
    QVERIFY(writeFile(file, mapWithGeometry(width, height)));
    QVERIFY(world.commands->loadMap(file, false));
    QVERIFY(seam.messages.isEmpty());
    QCOMPARE(world.videoWidth(), w);
    QCOMPARE(world.videoHeight(), h);
    QCOMPARE(world.spinWidth, w);
    QCOMPARE(world.spinHeight, h);
}

void TestMapFiles::nonAsciiPathsAndUtf8()
{
    MapFileWorld w;
    Seam seam;
    const QString dir = path(QStringLiteral("Bühne ü"));
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/Saal Ω.vlp");
    w.regions->baseRegion()->setName(QStringLiteral("Bühne"));
    seam.onSaveFile = [&](const QString &, const QString &, const QString &) { return file; };
    w.commands->saveMapAs();
    const QByteArray bytes = readAll(file);
    QVERIFY(bytes.contains("<name>B\xc3\xbchne</name>"));
    QCOMPARE(ZelmSettings::filePath(), dir);

    MapFileWorld reader;
    QVERIFY(reader.commands->loadMap(file, false));
    QCOMPARE(reader.regions->baseRegion()->name(), QStringLiteral("Bühne"));
    QCOMPARE(reader.caption, QStringLiteral("Zelmcraft 1.2 [Build 20050808] - Saal Ω.vlp"));
    QVERIFY(seam.messages.isEmpty());
}

// ---------------------------------------------------------------------------
// Recent files and autosave

void TestMapFiles::recentFiles()
{
    MapFileWorld w;
    Seam seam;
    auto stored = [] {
        return ZelmSettings::open()->value(QStringLiteral("/recentFiles")).toStringList();
    };
    w.commands->populateRecentMenu();
    QVERIFY(!w.recentMenu.menuAction()->isEnabled());
    QVERIFY(w.recentTexts().isEmpty());

    QStringList maps;
    for (const char *name : {"a", "b", "c", "d", "e", "f"}) {
        const QString file = path(QString::fromLatin1(name) + QStringLiteral(".vlp"));
        QVERIFY(writeFile(file, mapWithGeometry(QStringLiteral("720"), QStringLiteral("480"))));
        QVERIFY(w.commands->loadMap(file, false));
        maps.append(file);
    }
    const QStringList newestFirst{maps[5], maps[4], maps[3], maps[2], maps[1]};
    QCOMPARE(stored(), newestFirst);
    QCOMPARE(w.recentTexts(), newestFirst);
    QVERIFY(w.recentMenu.menuAction()->isEnabled());
    QCOMPARE(w.recentGroup.actions().size(), 5);

    // Reopening a listed map keeps the order; so does opening it from the menu.
    QVERIFY(w.commands->loadMap(maps[3], false));
    QCOMPARE(stored(), newestFirst);
    w.recentAction(maps[2])->trigger();
    QCOMPARE(w.mapPath(), maps[2]);
    QCOMPARE(stored(), newestFirst);

    // A deleted file: the box, and the entry leaves list and submenu.
    QVERIFY(QFile::remove(maps[4]));
    w.recentAction(maps[4])->trigger();
    QCOMPARE(seam.texts(), QStringList{QStringLiteral("Error loading file/Failed to load map file\nFile does not exist.")});
    QCOMPARE(stored(), (QStringList{maps[5], maps[3], maps[2], maps[1]}));
    QCOMPARE(w.recentTexts(), stored());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A path with "&" shows as such (not as a mnemonic) and opens.
    const QString amp = path(QStringLiteral("Rock & Roll.vlp"));
    QVERIFY(writeFile(amp, mapWithGeometry(QStringLiteral("720"), QStringLiteral("480"))));
    QVERIFY(w.commands->loadMap(amp, false));
    QCOMPARE(stored().first(), amp);
    QAction *entry = w.recentMenu.actions().first();
    QCOMPARE(entry->text(), QString(amp).replace(QStringLiteral("&"), QStringLiteral("&&")));
    QCOMPARE(entry->data().toString(), amp);
    QVERIFY(w.commands->loadMap(maps[5], false));
    entry->trigger();
    QCOMPARE(w.mapPath(), amp);
    QCOMPARE(w.caption, QStringLiteral("Zelmcraft 1.2 [Build 20050808] - Rock & Roll.vlp"));

    // With an autosave file: a separator and "Last AutoSave" at the end;
    // with it alone, the submenu is still offered.
    QVERIFY(writeFile(MapFileCommands::autoSavePath(), readAll(maps[5])));
    w.commands->populateRecentMenu();
    QCOMPARE(w.recentTexts().mid(w.recentTexts().size() - 2),
             (QStringList{QStringLiteral("|"), QStringLiteral("Last AutoSave")}));
    ZelmSettings::open()->remove(QStringLiteral("/recentFiles"));
    w.commands->populateRecentMenu();
    QCOMPARE(w.recentTexts(), (QStringList{QStringLiteral("|"), QStringLiteral("Last AutoSave")}));
    QVERIFY(w.recentMenu.menuAction()->isEnabled());

    // The settings file as a user may have edited it: a quoted path with a
    // comma, a list of one, an empty list.
    QVERIFY(QFile::remove(MapFileCommands::autoSavePath()));
    const QString settingsFile = ZelmSettings::open()->fileName();
    const struct {
        const char *line;
        QStringList texts;
    } edited[] = {{"recentFiles=/a/b.vlp, \"/c,d/e.vlp\"", {QStringLiteral("/a/b.vlp"), QStringLiteral("/c,d/e.vlp")}},
                  {"recentFiles=/only.vlp", {QStringLiteral("/only.vlp")}},
                  {"recentFiles=@Invalid()", {}}};
    for (const auto &e : edited) {
        QVERIFY(writeFile(settingsFile, QByteArray("[General]\n") + e.line + "\n"));
        w.commands->populateRecentMenu();
        QCOMPARE(w.recentTexts(), e.texts);
        QCOMPARE(w.recentMenu.menuAction()->isEnabled(), !e.texts.isEmpty());
    }
    QVERIFY(seam.messages.size() == 1);
}

void TestMapFiles::autoSave()
{
    MapFileWorld w;
    Seam seam;
    const QString file = path(QStringLiteral("show.vlp"));
    w.placeOne();
    QVERIFY(w.commands->writeMapFile(file, false));
    w.setMapPath(file);
    const QStringList recent = ZelmSettings::open()->value(QStringLiteral("/recentFiles")).toStringList();
    ZelmSettings::setFilePath(QStringLiteral("/somewhere"));

    // A clean map: only the template file is written.
    w.commands->doAutoSave();
    QCOMPARE(w.status, QStringList{QStringLiteral("Auto save...")});
    QVERIFY(QFile::exists(m_home + QStringLiteral("/.myTemplates.tps")));
    QCOMPARE(ZelmSettings::templateFilePath(), m_home + QStringLiteral("/.myTemplates.tps"));
    QVERIFY(!QFile::exists(MapFileCommands::autoSavePath()));
    w.commands->populateRecentMenu();
    QAction *first = w.recentMenu.actions().first();
    w.commands->doAutoSave();
    QCOMPARE(w.recentMenu.actions().first(), first); // not rebuilt

    // A changed map: the autosave file gets what Save would write; the
    // document's state stays.
    w.placeOne(300, 300);
    w.setDirty(true);
    w.commands->doAutoSave();
    QVERIFY(w.dirty());
    QCOMPARE(w.mapPath(), file);
    QCOMPARE(ZelmSettings::filePath(), QStringLiteral("/somewhere"));
    QCOMPARE(ZelmSettings::open()->value(QStringLiteral("/recentFiles")).toStringList(), recent);
    const QByteArray autosaved = readAll(MapFileCommands::autoSavePath());
    w.commands->saveMap();
    QCOMPARE(readAll(file), autosaved);
    QCOMPARE(w.recentTexts().last(), QStringLiteral("Last AutoSave"));
    QVERIFY(seam.messages.isEmpty());

    // "Last AutoSave" opens it untitled and unsaved; Save then asks a name.
    w.recentAction(QStringLiteral("Last AutoSave"))->trigger();
    QCOMPARE(w.mapPath(), QString());
    QVERIFY(w.dirty());
    QCOMPARE(w.caption, QStringLiteral("Zelmcraft 1.2 [Build 20050808] - New Map*"));
    QCOMPARE(ZelmSettings::open()->value(QStringLiteral("/recentFiles")).toStringList(), recent);
    bool asked = false;
    seam.onSaveFile = [&](const QString &, const QString &, const QString &) {
        asked = true;
        return QString();
    };
    w.commands->saveMap();
    QVERIFY(asked);
    // The program never deletes the autosave file.
    w.commands->newMap();
    QVERIFY(QFile::exists(MapFileCommands::autoSavePath()));
}

// An autosave tick while a question, a box or a file dialog of a command
// is open (it rebuilds the recent submenu, the entry being chosen among
// them): the command finishes as without the tick.
void TestMapFiles::autoSaveTickInsideBoxes()
{
    MapFileWorld w;
    TickingSeam seam(w.commands);
    const QString gone = path(QStringLiteral("gone.vlp"));
    const QString kept = path(QStringLiteral("kept.vlp"));
    QVERIFY(writeFile(kept, mapWithGeometry(QStringLiteral("800"), QStringLiteral("600"))));
    ZelmSettings::open()->setValue(QStringLiteral("/recentFiles"), QStringList{gone, kept});
    w.commands->populateRecentMenu();
    w.placeOne();
    w.setDirty(true);
    const QString caption = w.caption;

    // A recent entry whose file has gone, chosen with a changed map: the
    // question and the error box each see a tick.
    chooseFromMenu(w.recentMenu, w.recentAction(gone));
    QCOMPARE(seam.texts(), (QStringList{QStringLiteral("Unsaved Changes/Save changes to map?"),
                                        QStringLiteral("Error loading file/Failed to load map file\nFile does not exist.")}));
    QCOMPARE(seam.ticks, 2);
    QCOMPARE(ZelmSettings::open()->value(QStringLiteral("/recentFiles")).toStringList(), QStringList{kept});
    QCOMPARE(w.recentTexts(), (QStringList{kept, QStringLiteral("|"), QStringLiteral("Last AutoSave")}));
    QVERIFY(w.dirty());
    QCOMPARE(w.caption, caption);
    QCOMPARE(w.registry->count(), 1);

    // "Last AutoSave" from the submenu, with a tick at the question.
    seam.messages.clear();
    chooseFromMenu(w.recentMenu, w.recentAction(QStringLiteral("Last AutoSave")));
    QCOMPARE(seam.texts(), QStringList{QStringLiteral("Unsaved Changes/Save changes to map?")});
    QCOMPARE(w.mapPath(), QString());
    QCOMPARE(w.caption, QStringLiteral("Zelmcraft 1.2 [Build 20050808] - New Map*"));
    QCOMPARE(w.registry->count(), 1);

    // A load that stops part way, ticks at the dialog, the question and the
    // box; Save then still asks for a name and leaves the file alone.
    const QString broken = path(QStringLiteral("broken.vlp"));
    QVERIFY(writeFile(broken, PartialMap));
    seam.messages.clear();
    seam.onOpenFile = [&](const QString &, const QString &, const QString &) { return broken; };
    int named = 0;
    seam.onSaveFile = [&](const QString &, const QString &, const QString &) {
        ++named;
        return QString();
    };
    const int before = seam.ticks;
    w.commands->loadMap();
    QCOMPARE(seam.texts(), (QStringList{QStringLiteral("Unsaved Changes/Save changes to map?"),
                                        QStringLiteral("Load Error/Failed to load interface templates")}));
    QCOMPARE(seam.ticks, before + 3);
    QVERIFY(w.commands->partialLoad());
    w.placeOne(300, 300);
    w.setDirty(true);
    w.commands->saveMap();
    QCOMPARE(named, 1);
    QCOMPARE(readAll(broken), PartialMap);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The region editor lists the regions of the map just loaded (through the
// recent submenu, and after a load that stopped part way), and its rows
// act on those regions, not on the ones the load replaced.
void TestMapFiles::regionEditorFollowsLoads()
{
    const QString stage = path(QStringLiteral("stage.vlp"));
    const QString broken = path(QStringLiteral("broken.vlp"));
    {
        MapFileWorld source;
        source.regions->createNewRegion()->setName(QStringLiteral("Stage Left"));
        source.regions->createNewRegion()->setName(QStringLiteral("Stage Right"));
        QVERIFY(source.commands->writeMapFile(stage, true));
    }
    QVERIFY(writeFile(broken, PartialMap));

    MapFileWorld w;
    Seam seam;
    w.regions->createNewRegion()->setName(QStringLiteral("Old"));
    w.regionEditor = new RegionDialog(w.regions, nullptr, QStringLiteral("region dialog"), false);
    w.regionEditor->show();
    QListWidget *list = w.regionEditor->m_listBox;
    QLineEdit *name = w.regionEditor->m_nameEdit;
    auto rows = [&] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
        return texts;
    };
    auto regionNames = [&] {
        QStringList names;
        QList<RegionItem *> items;
        w.regions->listRegions(names, items);
        return names;
    };
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    list->setCurrentRow(1);
    QCOMPARE(name->text(), QStringLiteral("Old"));

    ZelmSettings::open()->setValue(QStringLiteral("/recentFiles"), QStringList{stage});
    w.commands->populateRecentMenu();
    w.recentAction(stage)->trigger();
    QVERIFY(seam.messages.isEmpty());
    QCOMPARE(rows(), regionNames());
    QCOMPARE(sorted(rows()), (QStringList{QStringLiteral("Base Region"), QStringLiteral("Stage Left"),
                                          QStringLiteral("Stage Right")}));
    const int right = int(rows().indexOf(QStringLiteral("Stage Right")));
    list->setCurrentRow(right);
    QCOMPARE(name->text(), QStringLiteral("Stage Right"));
    name->setText(QStringLiteral("Stage Right Wing"));
    QVERIFY(regionNames().contains(QStringLiteral("Stage Right Wing")));

    QVERIFY(!w.commands->loadMap(broken, false));
    QCOMPARE(seam.texts(), QStringList{QStringLiteral("Load Error/Failed to load interface templates")});
    QCOMPARE(rows(), regionNames());
    QCOMPARE(rows(), QStringList{QStringLiteral("Balcony")}); // the file's base region
}

// Every file dialog cancelled: no question, no box, nothing written, and
// "Always on top" back on after each.
void TestMapFiles::cancelledDialogsChangeNothing()
{
    MapFileWorld w;
    Seam seam;
    w.placeOne();
    w.setDirty(true);
    const QString caption = w.caption;
    w.commands->loadMap();
    w.commands->saveMapAs();
    w.commands->saveTemplates();
    w.commands->loadTemplates();
    w.commands->loadImage();
    QCOMPARE(seam.asked, (QStringList{QStringLiteral("open"), QStringLiteral("save"),
                                      QStringLiteral("save"), QStringLiteral("open"),
                                      QStringLiteral("open")}));
    QVERIFY(seam.messages.isEmpty());
    QCOMPARE(w.onTopChanges, (QList<bool>{false, true, false, true, false, true, false, true, false, true}));
    QVERIFY(w.dirty());
    QCOMPARE(w.caption, caption);
    QCOMPARE(entriesOf(m_home), QStringList());
    QVERIFY(!ZelmSettings::open()->contains(QStringLiteral("/filepath")));

    // With "Always on top" off, the dialogs leave it off.
    w.onTop.setChecked(false);
    w.onTopChanges.clear();
    w.commands->loadMap();
    QVERIFY(w.onTopChanges.isEmpty());
}

// Load errors and paths come from files: the real boxes never read them as
// rich text.
void TestMapFiles::boxesShowPlainText()
{
    WidgetDialogSeam widgets;
    QWidget parent;
    QList<Qt::TextFormat> formats;
    QStringList shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            formats.append(box->textFormat());
            shown.append(box->text());
            box->reject();
        }
    });
    answer.start(10);
    const QString text = QStringLiteral("Failed to load map file\n<b>not bold</b>");
    widgets.warning(&parent, QStringLiteral("Error loading file"), text);
    widgets.critical(&parent, QStringLiteral("Error"), text);
    // Escape: No at a Yes/No question, Cancel where there is a Cancel.
    QCOMPARE(widgets.question(&parent, QStringLiteral("Unsaved Changes"), text,
                              DialogSeam::Buttons::YesNo),
             Answer::No);
    QCOMPARE(widgets.question(&parent, QStringLiteral("Unsaved Changes"), text,
                              DialogSeam::Buttons::YesNoCancel),
             Answer::Cancel);
    widgets.information(&parent, QStringLiteral("Info"), text);
    QCOMPARE(shown, QStringList(5, text));
    QCOMPARE(formats, QList<Qt::TextFormat>(5, Qt::PlainText));
}

// The toolkit's own file dialogs, answered through a modal pump: the map
// filter lists map files, Open loads the chosen one, and Save As onto an
// existing file asks the program's question only.
void TestMapFiles::realFileDialogs()
{
    MapFileWorld w;
    const QString dir = path(QStringLiteral("maps"));
    QDir().mkpath(dir);
    const QString taken = dir + QStringLiteral("/taken.vlp");
    QVERIFY(writeFile(taken, mapWithGeometry(QStringLiteral("800"), QStringLiteral("600"))));
    const QByteArray before = readAll(taken);
    ZelmSettings::setFilePath(dir);

    QStringList seen;
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] {
        // Boxes first: one may stand over a file dialog.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (box && box->isVisible()) {
                seen.append(box->windowTitle() + QLatin1Char('/') + box->text());
                box->setResult(QMessageBox::No);
                box->done(QMessageBox::No);
                return;
            }
        }
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            const auto *files = dialog->findChild<QFileSystemModel *>();
            seen.append(QStringLiteral("%1 in %2: %3")
                            .arg(dialog->windowTitle(), dialog->directory().path(),
                                 files ? files->nameFilters().join(QLatin1Char(' ')) : QString()));
            if (seen.size() > 4) {
                dialog->reject();
                return;
            }
            dialog->selectFile(QStringLiteral("taken.vlp"));
            // Queued: a box the dialog asks must not stop the pump.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    pump.start(10);

    w.commands->loadMap();
    QCOMPARE(seen, QStringList{QStringLiteral("Select a vell map to open in %1: *.vlp *.xml").arg(dir)});
    QCOMPARE(w.mapPath(), taken);
    QCOMPARE(w.videoWidth(), 800);

    seen.clear();
    w.commands->saveMapAs();
    QCOMPARE(seen, (QStringList{QStringLiteral("Save Map As in %1: *.vlp *.xml").arg(dir),
                                QStringLiteral("File Exists/File exists.  Overwrite?")}));
    QCOMPARE(readAll(taken), before);
}

QTEST_MAIN(TestMapFiles)
#include "tst_mapfiles.moc"

// Template files (the start-up load of the user or default file, the store
// on every autosave tick and on close, Import and Export), the shipped
// default template file and example map, and the background image.

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

#include "../support/ScriptedDialogSeam.h"
#include "CanvasImage.h"
#include "FixtureItem.h"
#include "MapFileWorld.h"
#include "ProgramResources.h"
#include "RegionItem.h"
#include "TempHomeTest.h"
#include "ZelmSettings.h"

namespace {

using Answer = DialogSeam::Answer;

struct Seam : ScriptedDialogSeam
{
    // Each entry joins title and text with a slash, so a box titled "Load Error" reads "Load
    // Error/Failed to load templates". Comparing the whole list checks the number and the order of
    // the boxes as well as their wording.
    QStringList texts() const
    {
        QStringList t;
        for (const Message &m : messages)
            t.append(m.title + QLatin1Char('/') + m.text);
        return t;
    }
};

// The names come back sorted, so an expected list has to be in alphabetical order too ("Default
// Strip" before "Half Strip"). Duplicates are kept, which makes a template that was merged twice
// show up as a mismatch.
QStringList fixtureNames(const MapFileWorld &w)
{
    QStringList names;
    SortedFixtureList list;
    w.fixtures->listFixtures(names, list);
    names.sort();
    return names;
}

// A template file written by the program itself: one fixture template per
// name, and a supply template using the first.
QByteArray templateFile(const QStringList &fixtureNames, const QString &supplyName)
{
    // World and folder are local: the templates built here stay out of the caller's world, and the
    // file goes with the folder once its bytes have been read.
    MapFileWorld w;
    QTemporaryDir dir;
    FixtureItem *first = nullptr;
    for (const QString &name : fixtureNames) {
        FixtureItem *f = w.fixtures->createNewFixture();
        f->setName(name);
        f->setNodeCount(3);
        for (int n = 0; n < 3; ++n)
            f->setNodeLocation(n, n * 10, 0);
        // The order of the names matters when a supply template is wanted, because that template
        // refers to the first one. The "half" row of startUp() relies on this and lists "Lost
        // Strip" first.
        if (!first)
            first = f;
    }
    // With an empty supplyName the file holds fixture templates only. With a name, fixtureNames
    // must not be empty, or first would still be null when it is handed to setFixture().
    if (!supplyName.isEmpty()) {
        TemplateItem *t = w.templates->createNewTemplate();
        t->setName(supplyName);
        t->insertOutput(1, 1);
        // The slot is inserted empty and then filled by setFixture(), which addresses it with the
        // same 1 and 0.
        t->insertFixture(1, 0, nullptr, nullptr);
        t->setFixture(1, 0, first, DocumentCanvas::createSlotItem(w.templates->templateCanvas()));
    }
    const QString file = dir.filePath(QStringLiteral("t.tps"));
    // A failed save gives an empty array, which callers can tell from a written file.
    if (!w.commands->saveTemplatesToFile(file))
        return QByteArray();
    return readAll(file);
}

// The element of the named fixture template taken out of a template file.
QByteArray withoutFixture(QByteArray file, const QString &name)
{
    const int at = int(file.indexOf("<name>" + name.toUtf8() + "</name>"));
    // The name sits inside its element, so the opening tag is looked for backwards from it and the
    // closing tag forwards. A name that is not found gives -1, which lastIndexOf() takes as "from
    // the end"; start can then look valid, so at has to be tested as well.
    const int start = int(file.lastIndexOf("<fixturetemplate>", at));
    const QByteArray close = "</fixturetemplate>\n";
    const int end = int(file.indexOf(close, at));
    if (at < 0 || start < 0 || end < 0)
        return QByteArray();
    // The length takes in the closing tag and its newline, so no blank line is left behind. With
    // start 100, end 250 and the 19 bytes of close, 169 bytes go.
    return file.remove(start, end + close.size() - start);
}

// What a piece of code writes to standard output.
template<typename F>
QByteArray standardOutputOf(F f)
{
    // Text still buffered from before belongs to the real output; without this flush it would end
    // up in the capture.
    std::fflush(stdout);
    QTemporaryFile capture;
    if (!capture.open())
        return QByteArray("<no capture>");
    // The swap is made on the descriptor, not on a stream object, so whatever f writes to standard
    // output is caught, whichever interface it uses. The duplicate kept in saved is the way back.
    const int saved = dup(STDOUT_FILENO);
    dup2(capture.handle(), STDOUT_FILENO);
    f();
    // This flush must come before the descriptor is put back, or buffered output of f would go to
    // the real standard output and be missing from the result.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The duplicated descriptor shares its file offset with capture, so after the writes it stands
    // at the end and has to be rewound.
    capture.seek(0);
    return capture.readAll();
}

} // namespace

// QtTest calls init() and cleanup() around every test function and around every data row, so each
// row of startUp() begins with a home folder of its own.
class TestTemplateFiles : public TempHomeTest
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(makeTempHome());
        // std::nullopt lifts the override, which lets shippedDefaultsAndExample() find the folder
        // beside the test program. An empty QString is something else: startUp() passes it to
        // stand for an unknown folder.
        ProgramResources::overrideFolder(std::nullopt);
    }
    void cleanup()
    {
        // A failed check leaves a test function early, so the override set in startUp() is lifted
        // here, where it happens after a failure too.
        ProgramResources::overrideFolder(std::nullopt);
        removeTempHome();
    }

    void startUp_data();
    void startUp();
    void storeOnClose();
    void exportAndImport();
    void shippedDefaultsAndExample();
    void backgroundImage();
};

// ---------------------------------------------------------------------------
// The start-up load and the first store

void TestTemplateFiles::startUp_data()
{
    QTest::addColumn<QString>("stored");    // the user file named in the settings
    QTest::addColumn<QString>("resources"); // ok, missing, unknown
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("loaded");
    // True where the settings must still name the user file after the load; in the other rows they
    // must hold "./defaultTemplates.tps".
    QTest::addColumn<bool>("keepsUserPath");
    // True where the user file that failed must be found, byte for byte, in a ".bak" file beside
    // it.
    QTest::addColumn<bool>("backup");

    const QString userCorrupt = QStringLiteral(
        "Template Error/The user template file is corrupt.\nUnable to load file: USER");
    const QString defaultCorrupt = QStringLiteral(
        "Template Error/The default template file is corrupt.\nUnable to load file: DEFAULT");
    const QStringList defaults{QStringLiteral("Default Strip")};
    // USER stands for the user file's path, DEFAULT for the default file's.
    QTest::newRow("first start") << "" << "ok" << QStringList() << defaults << false << false;
    QTest::newRow("user file") << "valid" << "ok" << QStringList()
                               << QStringList{QStringLiteral("User Strip")} << true << false;
    // A missing file brings the same box as a corrupt one, but there is nothing to copy aside.
    QTest::newRow("user file gone") << "gone" << "ok" << QStringList{userCorrupt} << defaults
                                    << false << false;
    QTest::newRow("user file unreadable") << "corrupt" << "ok" << QStringList{userCorrupt}
                                          << defaults << false << true;
    // The merge is not undone: "Half Strip" was taken in before the failure and stays next to the
    // template of the default file.
    QTest::newRow("user file fails half way")
        << "half" << "ok" << QStringList{userCorrupt}
        << QStringList{QStringLiteral("Default Strip"), QStringLiteral("Half Strip")} << false << true;
    QTest::newRow("default file missing") << "" << "missing" << QStringList{defaultCorrupt}
                                          << QStringList() << false << false;
    QTest::newRow("both fail") << "corrupt" << "missing"
                               << QStringList{userCorrupt, defaultCorrupt} << QStringList() << false
                               << true;
    // An unknown folder brings no box; the only sign is the line on standard output that startUp()
    // compares.
    QTest::newRow("program folder unknown") << "" << "unknown" << QStringList() << QStringList()
                                            << false << false;
}

void TestTemplateFiles::startUp()
{
    QFETCH(QString, stored);
    QFETCH(QString, resources);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, loaded);
    QFETCH(bool, keepsUserPath);
    QFETCH(bool, backup);

    // The first store writes this file. The "corrupt" and "half" rows use it as the user file as
    // well, so that store overwrites the broken bytes and only the ".bak" copy still has them.
    const QString home = m_home + QStringLiteral("/.myTemplates.tps");
    QString user;
    QByteArray userBytes;
    if (stored == QLatin1String("valid")) {
        user = path(QStringLiteral("user.tps"));
        userBytes = templateFile({QStringLiteral("User Strip")}, QString());
    } else if (stored == QLatin1String("gone")) {
        // Only the path is set. With userBytes left empty no file is written, yet the settings
        // still name it.
        user = path(QStringLiteral("gone.tps"));
    } else if (stored == QLatin1String("corrupt")) {
        user = home;
        // The text breaks off inside an element, so it cannot be parsed to the end.
        userBytes = "<vellmap>\n <fixturetemplate>\n  <uid>";
    } else if (stored == QLatin1String("half")) {
        user = home;
        // The fixture templates merge, then the supply template names one
        // the file no longer holds.
        userBytes = withoutFixture(templateFile({QStringLiteral("Lost Strip"), QStringLiteral("Half Strip")},
                                                QStringLiteral("Half Rack")),
                                   QStringLiteral("Lost Strip"));
        QVERIFY(!userBytes.isEmpty());
    }
    if (!userBytes.isEmpty())
        QVERIFY(writeFile(user, userBytes));
    if (!user.isEmpty())
        ZelmSettings::setTemplateFilePath(user);
    // An older copy is replaced by the file that failed now.
    if (backup)
        QVERIFY(writeFile(user + QStringLiteral(".bak"), "an older copy"));

    const QString folder = path(QStringLiteral("resources"));
    QDir().mkpath(folder);
    // The "/./" has to stay: the program joins the folder and "./defaultTemplates.tps" without
    // tidying the path, and the error box is compared as plain text.
    const QString defaultFile = folder + QStringLiteral("/./defaultTemplates.tps");
    if (resources == QLatin1String("ok"))
        QVERIFY(writeFile(defaultFile, templateFile({QStringLiteral("Default Strip")}, QString())));
    ProgramResources::overrideFolder(resources == QLatin1String("unknown") ? QString() : folder);

    MapFileWorld w;
    Seam seam;
    const QByteArray out = standardOutputOf([&] { w.commands->loadDefaultTemplates(); });

    // The temporary paths are known only at run time, so the placeholders are filled in here.
    // replace() is case-sensitive and leaves the words "user" and "default" in the messages alone.
    for (QString &box : boxes)
        box.replace(QStringLiteral("USER"), user).replace(QStringLiteral("DEFAULT"), defaultFile);
    QCOMPARE(seam.texts(), boxes);
    QCOMPARE(fixtureNames(w), loaded);
    QCOMPARE(out, resources == QLatin1String("unknown") ? QByteArray("Zelm NULL bundle\n") : QByteArray());
    QCOMPARE(ZelmSettings::templateFilePath(),
             keepsUserPath ? user : QStringLiteral("./defaultTemplates.tps"));
    if (backup)
        QCOMPARE(readAll(user + QStringLiteral(".bak")), userBytes);
    else if (!user.isEmpty())
        QVERIFY(!QFile::exists(user + QStringLiteral(".bak")));

    // The first store writes the home folder's file (never a gone path),
    // and the copy aside survives it.
    QVERIFY(w.commands->storeUserTemplates());
    // When the settings hold the relative default name, the store goes to the home folder's file
    // and the settings then name that file; a user file that loaded well is written in place.
    const QString written = keepsUserPath ? user : home;
    QCOMPARE(ZelmSettings::templateFilePath(), written);
    QVERIFY(readAll(written).startsWith("<vellmap>\n <mapfileversion>2</mapfileversion>\n <geometry>\n  <vminx>0</vminx>"));
    if (stored == QLatin1String("gone"))
        QVERIFY(!QFile::exists(user));
    if (backup)
        QCOMPARE(readAll(user + QStringLiteral(".bak")), userBytes);

    // The next start loads what was stored.
    MapFileWorld next;
    // The list of this Seam starts empty, so a box from the second start cannot be mistaken for
    // one of the first.
    Seam quiet;
    next.commands->loadDefaultTemplates();
    QVERIFY(quiet.messages.isEmpty());
    // In the rows with nothing loaded this also shows that a stored file without templates loads
    // again without a box.
    QCOMPARE(fixtureNames(next), loaded);
}

void TestTemplateFiles::storeOnClose()
{
    MapFileWorld w;
    Seam seam;
    // The folder "nodir" is not created, so the file cannot be opened for writing and the store
    // has to report failure.
    const QString bad = path(QStringLiteral("nodir/lib.tps"));
    ZelmSettings::setTemplateFilePath(bad);
    QVERIFY(!w.commands->storeUserTemplatesOnClose());
    QCOMPARE(seam.texts(), QStringList{QStringLiteral("Template Error/Failed to save default templates: %1").arg(bad)});

    // A fresh start: the first store names the home file and creates it.
    ZelmSettings::open()->clear();
    seam.messages.clear();
    QVERIFY(w.commands->storeUserTemplatesOnClose());
    QVERIFY(seam.messages.isEmpty());
    QVERIFY(QFile::exists(m_home + QStringLiteral("/.myTemplates.tps")));
}

// ---------------------------------------------------------------------------
// Import and Export

void TestTemplateFiles::exportAndImport()
{
    MapFileWorld w;
    Seam seam;
    FixtureItem *f = w.fixtures->createNewFixture();
    f->setName(QStringLiteral("Exported Strip"));
    // Chosen without a suffix on purpose: the export must turn "lib" into "lib.tps", which is the
    // file read back below.
    QString chosen = path(QStringLiteral("lib"));
    QString filter;
    // An unexpected caption gets an empty name, as if the dialog had been cancelled, so the later
    // checks fail. chosen is captured by reference; assigning to it steers the next call.
    seam.onSaveFile = [&](const QString &caption, const QString &, const QString &f) {
        filter = f;
        return caption == QLatin1String("Save Templates As") ? chosen : QString();
    };
    // "/before" is a marker: if it is still there afterwards, the call did not record a folder.
    ZelmSettings::setFilePath(QStringLiteral("/before"));
    w.commands->saveTemplates();
    QCOMPARE(filter, QStringLiteral("Templates (*.tps *.xml);; All Files (*)"));
    const QString lib = path(QStringLiteral("lib.tps"));
    const QByteArray exported = readAll(lib);
    QVERIFY(exported.contains("<name>Exported Strip</name>"));
    QCOMPARE(ZelmSettings::filePath(), m_tmp->path());
    QVERIFY(!ZelmSettings::open()->contains(QStringLiteral("/recentFiles")));

    // No at the overwrite question: nothing written, the folder stays.
    chosen = lib;
    // The known content shows whether the file was touched, since an export would replace "keep".
    QVERIFY(writeFile(lib, "keep"));
    ZelmSettings::setFilePath(QStringLiteral("/before"));
    w.commands->saveTemplates();
    QCOMPARE(seam.texts(), QStringList{QStringLiteral("File Exists/File exists.  Overwrite?")});
    QCOMPARE(readAll(lib), QByteArray("keep"));
    QCOMPARE(ZelmSettings::filePath(), QStringLiteral("/before"));
    QVERIFY(writeFile(lib, exported));

    seam.messages.clear();
    chosen = path(QStringLiteral("nodir/lib.tps"));
    w.commands->saveTemplates();
    QCOMPARE(seam.texts(), QStringList{QStringLiteral("Save Error/Failed to save templates")});

    // Import of a map file: its templates, not its regions or supplies.
    MapFileWorld source;
    source.placeOne();
    // The new name gives the map a mark that an import must not carry over; the importer's base
    // region has to keep "Base Region".
    source.regions->baseRegion()->setName(QStringLiteral("Elsewhere"));
    const QString map = path(QStringLiteral("show.vlp"));
    QVERIFY(source.commands->writeMapFile(map, true));

    // A second world starts without the source's items, so its counts show just what the import
    // brought in.
    MapFileWorld importer;
    seam.messages.clear();
    QString opened = map;
    seam.onOpenFile = [&](const QString &caption, const QString &, const QString &) {
        return caption == QLatin1String("Select a template file") ? opened : QString();
    };
    importer.commands->loadTemplates();
    QVERIFY(seam.messages.isEmpty());
    QCOMPARE(importer.templates->count(), 1);
    QCOMPARE(importer.fixtures->count(), 1);
    QCOMPARE(importer.registry->count(), 0);
    QCOMPARE(importer.regions->baseRegion()->name(), QStringLiteral("Base Region"));
    QCOMPARE(ZelmSettings::filePath(), m_tmp->path());
    QVERIFY(!ZelmSettings::open()->contains(QStringLiteral("/recentFiles")));

    opened = path(QStringLiteral("missing.tps"));
    importer.commands->loadTemplates();
    QCOMPARE(seam.texts(), QStringList{QStringLiteral("Load Error/Failed to load templates")});
}

// ---------------------------------------------------------------------------
// What ships with the program

void TestTemplateFiles::shippedDefaultsAndExample()
{
    const QString shipped = QCoreApplication::applicationDirPath()
        + QStringLiteral("/resources/./defaultTemplates.tps");
    QCOMPARE(MapFileCommands::defaultTemplateFile(), shipped);
    QVERIFY(QFile::exists(shipped));

    MapFileWorld w;
    Seam seam;
    w.commands->loadDefaultTemplates();
    QVERIFY(seam.messages.isEmpty());
    // These are lower bounds, so the shipped file can gain templates without breaking the test.
    QVERIFY(w.fixtures->count() >= 3);
    QVERIFY(w.templates->count() >= 2);
    for (const QString &name : fixtureNames(w))
        QVERIFY(!name.isEmpty());

    // The README's example map: placed supplies over the default templates.
    const QString demo = QStringLiteral(ZELM_SOURCE_DIR "/examples/demo.vlp");
    // The map is loaded into the world that already holds the default templates, not into an empty
    // one.
    QVERIFY(w.commands->loadMap(demo, false));
    QVERIFY(seam.messages.isEmpty());
    QVERIFY(w.registry->count() >= 4);
    QVERIFY(w.regions->count() >= 2);
    QCOMPARE(w.videoWidth(), 720);
    QCOMPARE(w.videoHeight(), 480);
}

// ---------------------------------------------------------------------------
// The background image

void TestTemplateFiles::backgroundImage()
{
    MapFileWorld w;
    Seam seam;
    CanvasImage *layer = w.controller->canvasImage();
    const QString picture = path(QStringLiteral("stage.png"));
    // One colour over the whole picture lets a single pixel stand for all of it, and PNG is
    // lossless, so that pixel can be compared exactly.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QVERIFY(image.save(picture));
    const QString notPicture = path(QStringLiteral("notes.png"));
    // The suffix fits the dialog's filter but the content does not decode, so the load itself has
    // to fail.
    QVERIFY(writeFile(notPicture, "not a picture"));

    QString chosen = picture;
    seam.onOpenFile = [&](const QString &caption, const QString &, const QString &filter) {
        return caption == QLatin1String("Select a background image")
                && filter == QLatin1String("Images (*.png *.xpm *.jpg *.bmp);; All Files (*)")
            ? chosen
            : QString();
    };
    w.commands->loadImage();
    QVERIFY(seam.messages.isEmpty());
    // solid() tells whether the layer is without a picture: false after a load, true again after
    // removeImage().
    QVERIFY(!layer->solid());
    QCOMPARE(layer->image().pixelColor(0, 0), QColor(10, 200, 30));
    QCOMPARE(ZelmSettings::open()->value(QStringLiteral("/imagepath")).toString(), picture);
    QCOMPARE(ZelmSettings::filePath(), m_tmp->path());

    // A failed load keeps the picture for this run, not for the next.
    chosen = notPicture;
    w.commands->loadImage();
    QCOMPARE(seam.texts(), QStringList{QStringLiteral("Error/Unable to load image")});
    QVERIFY(!layer->solid());
    // An absent key and an empty text both read as an empty string here, so either way of
    // forgetting the path passes.
    QCOMPARE(ZelmSettings::open()->value(QStringLiteral("/imagepath")).toString(), QString());

    // At start a stored path whose file has gone is dropped without a box.
    seam.messages.clear();
    // The path is stored first so that the check below can see it being dropped.
    ZelmSettings::setImagePath(path(QStringLiteral("gone.png")));
    w.commands->setImage(path(QStringLiteral("gone.png")), true);
    QVERIFY(seam.messages.isEmpty());
    QCOMPARE(ZelmSettings::open()->value(QStringLiteral("/imagepath")).toString(), QString());

    w.commands->setImage(picture, true);
    w.commands->removeImage();
    QVERIFY(layer->solid());
    QCOMPARE(ZelmSettings::open()->value(QStringLiteral("/imagepath")).toString(), QString());
    // New and loading a map leave the picture alone.
    w.commands->setImage(picture, true);
    w.commands->newMap();
    QVERIFY(!layer->solid());
}

QTEST_MAIN(TestTemplateFiles)
#include "tst_templatefiles.moc"

// Save, autosave and Open of a large map through the main window's file
// commands, on the real document: 10,000 placed supplies whose supply
// templates carry 100 fixtures each. Compared with a bare QXmlStreamWriter
// writing the same bytes (replaying the saved document's elements) and with
// Cartola's parse of the same file alone.
//
// The supply registry broadcasts a discover request when it starts: run it
// inside tests/support/netns-run, offscreen:
//   QT_QPA_PLATFORM=offscreen tests/support/netns-run build-release/bin/bench_mapfiles

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>
#include <malloc.h>
#include <vector>

#include "../tests/app/mapfiles/MapFileWorld.h"
#include "FixtureItem.h"
#include "PowerSupply.h"
#include "VellMapModel.h"
#include "ZelmSettings.h"

namespace {

constexpr int Supplies = 10000;
constexpr int SupplyTemplates = 1000;
constexpr int FixturesPerTemplate = 100; // 4 outputs of 25
constexpr int FixtureTemplates = 20;
constexpr int NodesPerFixture = 8;
constexpr int Rounds = 3;

// Resident memory now and its peak since the last reset, in KiB.
qint64 statusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Freed memory goes back to the system first, so that the peak above the
// resident size counts what the operation itself needed.
void resetPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Figure
{
    double ms = 1e300;
    qint64 peakKiB = 0; // above the resident size at the start
};

// The best time of a few rounds, and the highest peak.
template<typename F>
Figure measure(F f, int rounds = Rounds)
{
    Figure best;
    for (int r = 0; r < rounds; ++r) {
        resetPeak();
        const qint64 before = statusKiB("VmRSS:");
        QElapsedTimer t;
        t.start();
        f();
        const double ms = t.nsecsElapsed() / 1e6;
        best.ms = qMin(best.ms, ms);
        best.peakKiB = qMax(best.peakKiB, statusKiB("VmHWM:") - before);
    }
    return best;
}

// The saved document's elements, to be written again by QXmlStreamWriter.
struct Event
{
    enum Kind { Start, End, Text, Empty } kind;
    QString name;
    QString text;
};

std::vector<Event> eventsOf(const QByteArray &document)
{
    std::vector<Event> events;
    QXmlStreamReader r(document);
    QString pendingName;
    QString pendingText;
    bool pending = false; // a start tag whose content is not known yet
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            if (pending)
                events.push_back({Event::Start, pendingName, QString()});
            pendingName = r.name().toString();
            pendingText.clear();
            pending = true;
            break;
        case QXmlStreamReader::Characters:
            if (pending && !r.isWhitespace())
                pendingText += r.text();
            break;
        case QXmlStreamReader::EndElement:
            if (pending) {
                events.push_back({pendingText.isEmpty() ? Event::Empty : Event::Text, pendingName,
                                  pendingText});
                pending = false;
            } else {
                events.push_back({Event::End, QString(), QString()});
            }
            break;
        default:
            break;
        }
    }
    return events;
}

// QXmlStreamWriter's auto-formatting starts a document without declaration
// with a line feed; the map file does not.
class DocumentFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_first && len > 0) {
            m_first = false;
            if (data[0] == '\n')
                return QSaveFile::writeData(data + 1, len - 1) + 1;
        }
        return QSaveFile::writeData(data, len);
    }

private:
    bool m_first = true;
};

bool bareWrite(const std::vector<Event> &events, const QString &path)
{
    DocumentFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    for (const Event &e : events) {
        switch (e.kind) {
        case Event::Start:
            w.writeStartElement(e.name);
            break;
        case Event::End:
            w.writeEndElement();
            break;
        case Event::Text:
            w.writeTextElement(e.name, e.text);
            break;
        case Event::Empty:
            w.writeEmptyElement(e.name);
            break;
        }
    }
    file.write("\n");
    return !w.hasError() && file.commit();
}

void build(MapFileWorld &w)
{
    QList<FixtureItem *> fixtures;
    for (int f = 0; f < FixtureTemplates; ++f) {
        FixtureItem *item = w.fixtures->createNewFixture();
        item->setName(QStringLiteral("Strip %1").arg(f));
        item->setNodeCount(NodesPerFixture);
        for (int n = 0; n < NodesPerFixture; ++n)
            item->setNodeLocation(n, n * 4, (f % 3) * 2);
        fixtures.append(item);
    }
    QList<TemplateItem *> templates;
    for (int t = 0; t < SupplyTemplates; ++t) {
        TemplateItem *item = w.templates->createNewTemplate();
        item->setName(QStringLiteral("Rack %1").arg(t));
        for (unsigned out = 1; out <= 4; ++out) {
            item->insertOutput(out, 1);
            for (int i = 0; i < FixturesPerTemplate / 4; ++i) {
                item->insertFixture(out, i, nullptr, nullptr);
                item->setFixture(out, i, fixtures[(t + i) % FixtureTemplates],
                                 DocumentCanvas::createSlotItem(w.templates->templateCanvas()));
                item->setFixtureLocation(i * 36, (out - 1) * 8, out, i);
            }
        }
        templates.append(item);
    }
    w.controller->setVideoSize(4000, 3000);
    for (int s = 0; s < Supplies; ++s)
        w.place(templates[s % SupplyTemplates], 30 + (s % 100) * 40, 30 + (s / 100) * 30);
    w.setDirty(true);
}

void print(const char *what, const Figure &f)
{
    std::printf("%-44s %10.1f ms %10.1f MiB peak\n", what, f.ms, f.peakKiB / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("HOME", dir.path().toUtf8());
    ZelmSettings::open()->clear();
    const QString map = dir.filePath(QStringLiteral("big.vlp"));
    const QString bare = dir.filePath(QStringLiteral("bare.vlp"));

    auto *world = new MapFileWorld;
    QElapsedTimer t;
    t.start();
    build(*world);
    std::printf("document: %d supplies, %d supply templates x %d fixtures, %d fixture templates"
                " (built in %.0f ms)\n",
                Supplies, SupplyTemplates, FixturesPerTemplate, FixtureTemplates, t.elapsed() * 1.0);

    bool ok = true;
    const Figure save = measure([&] {
        world->setDirty(true);
        ok &= world->commands->writeMapFile(map, false);
    });
    const QByteArray saved = readAll(map);
    std::printf("map file: %.1f MiB\n", saved.size() / 1048576.0);

    // One autosave tick: the user template file and, the map being
    // changed, the autosave map. It runs on the GUI thread, so its
    // duration is the stall the user sees.
    const Figure tick = measure([&] {
        world->setDirty(true);
        world->commands->doAutoSave();
    });
    ok &= readAll(MapFileCommands::autoSavePath()) == saved;
    const Figure templatesOnly = measure([&] { ok &= world->commands->storeUserTemplates(); });

    std::vector<Event> events = eventsOf(saved);
    const Figure stream = measure([&] { ok &= bareWrite(events, bare); });
    const QByteArray bareBytes = readAll(bare);
    const bool sameBytes = bareBytes == saved;
    if (!sameBytes) {
        qsizetype at = 0;
        while (at < qMin(saved.size(), bareBytes.size()) && saved.at(at) == bareBytes.at(at))
            ++at;
        std::printf("first difference at byte %lld of %lld/%lld:\n save: %s\n bare: %s\n",
                    qlonglong(at), qlonglong(saved.size()), qlonglong(bareBytes.size()),
                    saved.mid(qMax<qsizetype>(0, at - 40), 80).toPercentEncoding(" <>/\n").constData(),
                    bareBytes.mid(qMax<qsizetype>(0, at - 40), 80).toPercentEncoding(" <>/\n").constData());
    }
    events.clear();
    events.shrink_to_fit();

    delete world;

    // Open: each time into a fresh document holding none of the file's
    // templates.
    Figure open;
    for (int r = 0; r < Rounds; ++r) {
        MapFileWorld reader;
        const Figure one = measure([&] { ok &= reader.commands->loadMap(map, false); }, 1);
        open.ms = qMin(open.ms, one.ms);
        open.peakKiB = qMax(open.peakKiB, one.peakKiB);
    }
    const Figure parse = measure([&] {
        VellMapModel model;
        ok &= model.loadFromFile(map);
    });

    std::printf("\n");
    print("Save (writeMapFile)", save);
    print("autosave tick (templates + map): GUI stall", tick);
    print("  of which the user template file", templatesOnly);
    print("QXmlStreamWriter, same bytes", stream);
    print("Open (loadMap)", open);
    print("Cartola parse alone (loadFromFile)", parse);
    std::printf("\nQXmlStreamWriter output identical to Save's: %s\n", sameBytes ? "yes" : "no");
    std::printf("ratios: Save / QXmlStreamWriter %.2f, tick / QXmlStreamWriter %.2f, "
                "Open / parse %.2f\n",
                save.ms / stream.ms, tick.ms / stream.ms, open.ms / parse.ms);
    std::printf("peak memory ratio: Open / parse %.2f (QXmlStreamWriter streams: its peak"
                " stays near 0)\n",
                double(open.peakKiB) / qMax<qint64>(parse.peakKiB, 1));
    return ok ? 0 : 1;
}

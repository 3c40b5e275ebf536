// Writes and reads a large map and compares the times with a bare
// QXmlStreamWriter / QXmlStreamReader pass over the same document. Then
// writes a map file of about 200 MB (or the megabytes given as the first
// argument) and measures, each in a process of its own: peak memory and time
// of a load, of a bare QXmlStreamReader pass pulling from the file, and of
// the same parse from one buffer cleaned whole (the way maps used to be read).

#include "VellMapModel.h"
#include "VellMapParser.h"
#include "VellXmlInput.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The counts multiply out to 100 x 2,000 = 200,000 nodes and 50 x 4 x 5 = 1,000 fixtures inside
// supply templates. fill() uses them as moduli too, so the references it makes stay inside the
// ranges of uids it has created.
constexpr int FixtureTemplates = 100;
constexpr int NodesPerTemplate = 2000; // 200,000 nodes
constexpr int SupplyTemplates = 50;
constexpr int OutputsPerTemplate = 4;
constexpr int FixturesPerOutput = 5;
constexpr int Interfaces = 2000;
constexpr int Regions = 20;
constexpr int Rounds = 5;

// Every value comes from the loop indices, with no randomness, so repeated calls build equal
// models and timings from different runs measure the same data. The objects are allocated here and
// handed over to the containers; nothing here frees them.
void fill(VellMapModel &m)
{
    m.vmaxx = 1920;
    m.vmaxy = 1080;
    for (int t = 0; t < FixtureTemplates; ++t) {
        auto *ft = new VellFixtureTemplate;
        // Fixtures below refer to these templates by uid, and writeLargeMap() looks up 5000, so
        // the numbering has to change in all three places together.
        ft->uid = 5000 + t;
        ft->name = QStringLiteral("Strip %1").arg(t);
        for (int n = 0; n < NodesPerTemplate; ++n) {
            auto *node = new VellNode;
            // Dividing by 7 gives fractions that do not end, so the writers have to round: with t
            // = 1 and n = 1, x is 2.642857... and leaves bareWrite() as 2.64286.
            node->x = n * 2.5 + t / 7.0;
            node->y = (n % 40) * 1.25;
            node->addr = 3 * n;
            ft->nodelist.append(node);
        }
        m.fixtureTemplates.insert(ft->uid, ft);
    }
    for (int s = 0; s < SupplyTemplates; ++s) {
        auto *it = new VellInterfaceTemplate;
        it->uid = 6000 + s;
        it->name = QStringLiteral("Rack %1").arg(s);
        for (int o = 0; o < OutputsPerTemplate; ++o) {
            auto *out = new VellInterfaceOutput;
            out->portnum = quint8(o + 1);
            for (int f = 0; f < FixturesPerOutput; ++f) {
                auto *fx = new VellFixture;
                // The modulo wraps the reference back into the 100 existing templates: s = 20 and
                // f = 3 give 143 % 100 = 43, so templateid is 5043 and the name on the next line
                // becomes Strip 43.
                fx->templateid = 5000 + (s * 7 + f) % FixtureTemplates;
                fx->name = QStringLiteral("Strip %1").arg(fx->templateid - 5000);
                fx->x = f * 33.3;
                fx->y = o * 12.0;
                fx->theta = (f * 45) % 360;
                fx->baseaddr = f * 150;
                out->fixtures.append(fx);
            }
            it->outputs.append(out);
        }
        m.interfaceTemplates.insert(it->uid, it);
    }
    for (int i = 0; i < Interfaces; ++i) {
        auto *in = new VellInterface;
        in->uid = in->sn = 0x100000 + i;
        in->templateid = 6000 + i % SupplyTemplates;
        in->region = 7000 + i % Regions;
        in->name = in->id = QStringLiteral("Supply %1").arg(i);
        // Supplies stand in rows of 50: i = 123 is column 23 of row 2, hence x = 862.5 and y =
        // 52.5. The division for the row must stay an integer one.
        in->x = (i % 50) * 37.5;
        in->y = (i / 50) * 26.25;
        in->theta = (i % 4) * 90;
        in->ip = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
        in->mac = QStringLiteral("00:11:22:33:%1:%2").arg((i / 256) % 256, 2, 16, QLatin1Char('0')).arg(i % 256, 2, 16, QLatin1Char('0'));
        in->ver = 2;
        in->uni = i % 16;
        in->vers = QStringLiteral("QRX-517304-00 R:00");
        m.interfaces.insert(in->sn, in);
    }
    for (int r = 0; r < Regions; ++r) {
        auto *region = new VellRegion;
        region->number = 7000 + r;
        region->name = QStringLiteral("Region %1").arg(r);
        region->color = QColor::fromHsv((r * 37) % 360, 255, 255);
        m.regions.insert(region->number, region);
    }
}

// The same element tree through QXmlStreamWriter, values formatted alike.
void bareWrite(const VellMapModel &m, QIODevice *device)
{
    // main() compares this output byte for byte with what save() wrote. Element order,
    // indentation, number formats and the set of fields therefore have to be changed here whenever
    // the model's own writer changes, or the two timings no longer cover the same document.
    QXmlStreamWriter w(device);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    // Six significant digits, not six decimals: 5011.642857 is written as 5011.64, and 1234567
    // would become 1.23457e+06.
    auto real = [](double v) { return QString::number(v, 'g', 6); };
    auto hex = [](quint32 v) { return QString::number(v, 16); };
    auto dec = [](qint64 v) { return QString::number(v); };
    w.writeStartElement(QStringLiteral("vellmap"));
    w.writeTextElement(QStringLiteral("mapfileversion"), dec(2));
    w.writeStartElement(QStringLiteral("geometry"));
    for (const auto &[name, value] : {std::pair{"vminx", m.vminx}, {"vminy", m.vminy}, {"vmaxx", m.vmaxx},
                                      {"vmaxy", m.vmaxy}, {"scalexfit", double(m.scalexfit)},
                                      {"scaleyfit", double(m.scaleyfit)}, {"xoffset", m.xoffset},
                                      {"yoffset", m.yoffset}, {"xscale", m.xscale}, {"yscale", m.yscale}})
        w.writeTextElement(QString::fromLatin1(name), real(value));
    w.writeEndElement();
    for (const auto &e : m.fixtureTemplates) {
        const VellFixtureTemplate *t = e.second;
        w.writeStartElement(QStringLiteral("fixturetemplate"));
        w.writeTextElement(QStringLiteral("uid"), hex(t->uid));
        w.writeTextElement(QStringLiteral("name"), t->name);
        w.writeTextElement(QStringLiteral("locked"), dec(t->locked));
        w.writeTextElement(QStringLiteral("xoffset"), real(t->xoffset));
        w.writeTextElement(QStringLiteral("yoffset"), real(t->yoffset));
        w.writeStartElement(QStringLiteral("nodelist"));
        for (const VellNode *n : t->nodelist) {
            w.writeStartElement(QStringLiteral("node"));
            w.writeTextElement(QStringLiteral("x"), real(n->x));
            w.writeTextElement(QStringLiteral("y"), real(n->y));
            w.writeTextElement(QStringLiteral("addr"), dec(n->addr));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    }
    for (const auto &e : m.interfaceTemplates) {
        const VellInterfaceTemplate *t = e.second;
        w.writeStartElement(QStringLiteral("interfacetemplate"));
        w.writeTextElement(QStringLiteral("uid"), hex(t->uid));
        w.writeTextElement(QStringLiteral("name"), t->name);
        w.writeTextElement(QStringLiteral("locked"), dec(t->locked));
        w.writeTextElement(QStringLiteral("xoffset"), real(t->xoffset));
        w.writeTextElement(QStringLiteral("yoffset"), real(t->yoffset));
        for (const VellInterfaceOutput *o : t->outputs) {
            w.writeStartElement(QStringLiteral("output"));
            w.writeTextElement(QStringLiteral("portnum"), dec(o->portnum));
            w.writeTextElement(QStringLiteral("porttype"), dec(o->porttype));
            for (const VellFixture *f : o->fixtures) {
                w.writeStartElement(QStringLiteral("fixture"));
                w.writeTextElement(QStringLiteral("templateid"), hex(f->templateid));
                w.writeTextElement(QStringLiteral("name"), f->name);
                w.writeTextElement(QStringLiteral("x"), real(f->x));
                w.writeTextElement(QStringLiteral("y"), real(f->y));
                w.writeTextElement(QStringLiteral("theta"), real(f->theta));
                w.writeTextElement(QStringLiteral("baseaddr"), dec(f->baseaddr));
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    for (const auto &e : m.interfaces) {
        const VellInterface *i = e.second;
        w.writeStartElement(QStringLiteral("interface"));
        w.writeTextElement(QStringLiteral("uid"), hex(i->uid));
        w.writeTextElement(QStringLiteral("templateid"), hex(i->templateid));
        // Region numbers are decimal here and in the region element, while uid and templateid are
        // hex: region 7003 stays 7003, but template 6023 is written as 1787.
        w.writeTextElement(QStringLiteral("region"), dec(i->region));
        w.writeTextElement(QStringLiteral("name"), i->name);
        w.writeTextElement(QStringLiteral("x"), real(i->x));
        w.writeTextElement(QStringLiteral("y"), real(i->y));
        w.writeTextElement(QStringLiteral("theta"), real(i->theta));
        w.writeTextElement(QStringLiteral("ip"), i->ip);
        w.writeTextElement(QStringLiteral("mac"), i->mac);
        w.writeTextElement(QStringLiteral("flags"), hex(i->flags));
        w.writeTextElement(QStringLiteral("sn"), hex(i->sn));
        w.writeTextElement(QStringLiteral("ver"), dec(i->ver));
        w.writeTextElement(QStringLiteral("uni"), dec(i->uni));
        w.writeTextElement(QStringLiteral("vers"), i->vers);
        w.writeTextElement(QStringLiteral("id"), i->id);
        w.writeEndElement();
    }
    for (const auto &e : m.regions) {
        const VellRegion *r = e.second;
        w.writeStartElement(QStringLiteral("region"));
        w.writeTextElement(QStringLiteral("number"), dec(r->number));
        w.writeTextElement(QStringLiteral("name"), r->name);
        w.writeTextElement(QStringLiteral("color"), r->color.name());
        w.writeEndElement();
    }
    w.writeEndElement();
}

// Every token read, nothing done with it.
qint64 bareRead(const QString &path)
{
    // Gives the token count, or -1 if the file cannot be opened or the XML is malformed. The file
    // is read whole before parsing, so this is the baseline without streaming; bareStreamRead() is
    // the other one.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QXmlStreamReader r(f.readAll());
    qint64 tokens = 0;
    while (!r.atEnd()) {
        r.readNext();
        ++tokens;
    }
    return r.hasError() ? -1 : tokens;
}

// Returns the shortest of five runs in milliseconds, since other load on the machine can only
// lengthen a run. Whatever run() builds and destroys inside itself is part of the time.
double bestOf(const std::function<void()> &run)
{
    double best = 1e300;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Linux reports ru_maxrss in KiB. The mark does not fall again within a process, so a second
// measurement in the same process would still show the first one's peak; that is why inChild()
// forks for each figure.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The parse as maps used to be read: the file held, cleaned and decoded whole.
bool wholeBufferLoad(const QString &path)
{
    struct NoEntities : QXmlStreamEntityResolver
    {
        QString resolveUndeclaredEntity(const QString &) override { return QString(); }
    };
    VellMapModel model;
    VellMapParser parser(&model);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const VellXmlInput input(f.readAll());
    QXmlStreamReader r;
    NoEntities resolver;
    r.setNamespaceProcessing(false);
    r.setEntityResolver(&resolver);
    if (input.isText())
        r.addData(input.text());
    else
        r.addData(input.bytes());
    // Only start tags, end tags and text reach the parser; comments, the declaration and other
    // tokens fall through to default with ok still true. A false from the parser ends the load at
    // once.
    while (!r.atEnd()) {
        bool ok = true;
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            ok = parser.startElement(r.qualifiedName());
            break;
        case QXmlStreamReader::EndElement:
            ok = parser.endElement(r.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            ok = parser.characters(r.text());
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    return !r.hasError();
}

// Every token pulled from the file, nothing done with it.
qint64 bareStreamRead(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QXmlStreamReader r(&f);
    qint64 tokens = 0;
    while (!r.atEnd()) {
        r.readNext();
        ++tokens;
    }
    return r.hasError() ? -1 : tokens;
}

// The second field of statm counts resident pages: 2,500 pages of 4,096 bytes make 10,000 KiB. An
// unreadable or short file gives 0.
long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// This struct crosses the pipe in inChild() as raw bytes, so its members must stay plain values: a
// QString or a pointer would mean nothing in the parent.
struct ChildFigures
{
    double ms = 0;
    long peakKiB = 0;
    long residentAfterKiB = 0;
    bool ok = false;
};

// Runs job in a child process, so that each figure has its own peak.
ChildFigures inChild(const std::function<bool()> &job)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    // The child starts with a copy of this process's memory, so job may use variables captured by
    // reference, but what it changes there is lost when it exits. Only the figures come back.
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        QElapsedTimer t;
        t.start();
        ChildFigures out;
        out.ok = job();
        // The clock is read before the memory figures, so that reading /proc is not timed. By now
        // the job's own locals are gone: residentAfterKiB shows what was not given back, while
        // peakKiB still includes them.
        out.ms = t.nsecsElapsed() / 1e6;
        out.residentAfterKiB = residentKiB();
        out.peakKiB = peakKiB();
        if (write(fds[1], &out, sizeof out) != ssize_t(sizeof out))
            _exit(2);
        // _exit() leaves without flushing stdio, so text the parent had buffered at the fork is
        // not printed twice. For the same reason a job that prints has to flush by itself.
        _exit(0);
    }
    // The parent must drop its copy of the write end first. While it stayed open, a child that
    // died without writing would leave read() waiting forever instead of returning end of file.
    close(fds[1]);
    ChildFigures out;
    if (read(fds[0], &out, sizeof out) != ssize_t(sizeof out))
        out.ok = false;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

// A map of about megabytes MB: supply templates and supplies as above, and
// as many fixture templates of 2,000 nodes as it takes.
bool writeLargeMap(const QString &path, int megabytes)
{
    // The work runs in a child so that this process does not grow: later children begin with the
    // parent's pages, and those would be counted in their peaks.
    return inChild([&] {
        VellMapModel m;
        fill(m);
        QByteArray probe;
        {
            // The inner scope ends the stream before probe.size() is used, which flushes any text
            // it still holds.
            QTextStream stream(&probe, QIODevice::WriteOnly);
            m.save(stream);
        }
        // All of the probe is charged to its 100 templates, which estimates slightly high. With a
        // probe of 12,000,000 bytes and 200 MB wanted, perTemplate is 120,000 and extra is
        // 188,000,000 / 120,000 = 1566. A probe already larger than wanted gives 0 extra.
        const qint64 perTemplate = probe.size() / FixtureTemplates;
        const qint64 wanted = qint64(megabytes) * 1000 * 1000;
        const int extra = int(std::max<qint64>(0, (wanted - probe.size()) / perTemplate));
        probe = QByteArray();
        const auto *model = m.fixtureTemplates.find(5000);
        for (int t = 0; t < extra; ++t) {
            auto *ft = new VellFixtureTemplate;
            ft->uid = 100000 + t;
            ft->name = QStringLiteral("Extra %1").arg(t);
            for (const VellNode *n : model->nodelist) {
                auto *node = new VellNode;
                node->x = n->x + t;
                node->y = n->y;
                node->addr = n->addr;
                ft->nodelist.append(node);
            }
            m.fixtureTemplates.insert(ft->uid, ft);
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QTextStream stream(&f);
        return m.save(stream);
    }).ok;
}

void largeFile(const QString &path, int megabytes)
{
    if (!writeLargeMap(path, megabytes)) {
        std::fprintf(stderr, "could not write the large map\n");
        return;
    }
    const qint64 size = QFileInfo(path).size();
    // A job that does nothing shows the peak a child has merely from being forked; it is
    // subtracted from the other peaks below.
    const ChildFigures base = inChild([] { return true; });
    // Alternated, so that both see the same page cache and machine load.
    ChildFigures load, bare, whole;
    for (int round = 0; round < 3; ++round) {
        const ChildFigures b = inChild([&] { return bareStreamRead(path) > 0; });
        const ChildFigures l = inChild([&] {
            VellMapModel loaded;
            return loaded.loadFromFile(path) && loaded.fixtureTemplates.count() > FixtureTemplates;
        });
        // The fastest of three rounds is kept with all its figures. Round 0 needs its own test
        // because ms starts at 0, which no later time could undercut.
        if (round == 0 || b.ms < bare.ms)
            bare = b;
        if (round == 0 || l.ms < load.ms)
            load = l;
    }
    whole = inChild([&] { return wholeBufferLoad(path); });
    // The model alone: what a load keeps once the file is closed.
    inChild([&] {
        VellMapModel loaded;
        // Both readings are taken while the model is alive; residentAfterKiB would come too late,
        // after the job has destroyed it. The child prints the difference itself, since
        // ChildFigures has no field for it.
        const long before = residentKiB();
        const bool ok = loaded.loadFromFile(path);
        std::printf("  model resident: %ld KiB\n", residentKiB() - before);
        std::fflush(stdout);
        return ok;
    });
    std::printf("large file: %.1f MB\n", size / 1e6);
    std::printf("  process baseline peak: %ld KiB\n", base.peakKiB);
    std::printf("  load (streamed):        %8.1f ms, peak %ld KiB%s\n", load.ms, load.peakKiB, load.ok ? "" : " FAILED");
    std::printf("  bare QXmlStreamReader:  %8.1f ms, peak %ld KiB%s\n", bare.ms, bare.peakKiB, bare.ok ? "" : " FAILED");
    std::printf("  whole-buffer parse:     %8.1f ms, peak %ld KiB%s\n", whole.ms, whole.peakKiB, whole.ok ? "" : " FAILED");
    std::printf("  load / bare: %.2f (aim: within 2); load peak above baseline %ld KiB; whole-buffer peak above baseline %ld KiB\n",
                load.ms / bare.ms, load.peakKiB - base.peakKiB, whole.peakKiB - base.peakKiB);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.vlp"));

    // First, while this process is still small: its children start from it.
    largeFile(dir.filePath(QStringLiteral("huge.vlp")), argc > 1 ? std::max(1, atoi(argv[1])) : 200);
    QFile::remove(dir.filePath(QStringLiteral("huge.vlp")));
    std::fflush(stdout);

    VellMapModel model;
    fill(model);
    std::printf("model: %d interfaces, %d supply templates, %d fixture templates, %d nodes\n",
                Interfaces, SupplyTemplates, FixtureTemplates, FixtureTemplates * NodesPerTemplate);
    std::printf("peak memory after building the model: %ld KiB\n", peakKiB());

    QByteArray saved;
    const double saveMs = bestOf([&] {
        saved.clear();
        QTextStream stream(&saved, QIODevice::WriteOnly);
        if (!model.save(stream))
            std::fprintf(stderr, "save failed\n");
    });
    QByteArray bare;
    const double bareWriteMs = bestOf([&] {
        bare.clear();
        QBuffer buffer(&bare);
        buffer.open(QIODevice::WriteOnly);
        bareWrite(model, &buffer);
    });
    // QXmlStreamWriter puts its line break before the root instead of after it.
    const bool same = bare.startsWith('\n') && bare.mid(1) + '\n' == saved;
    std::printf("file: %lld bytes; the bare writer's document %s\n", qint64(saved.size()),
                same ? "has the same elements and texts" : "DIFFERS");

    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(saved) != saved.size())
            return 1;
    }
    saved = QByteArray();
    bare = QByteArray();

    const double loadMs = bestOf([&] {
        // The model is built and destroyed inside the timed run, so freeing it counts towards the
        // load time.
        VellMapModel loaded;
        if (!loaded.loadFromFile(path))
            std::fprintf(stderr, "load failed: %s\n", qPrintable(loaded.getLastError()));
    });
    qint64 tokens = 0;
    const double bareReadMs = bestOf([&] { tokens = bareRead(path); });

    std::printf("save: %.1f ms, bare QXmlStreamWriter: %.1f ms, ratio %.2f (aim: within 3)\n",
                saveMs, bareWriteMs, saveMs / bareWriteMs);
    std::printf("load: %.1f ms, bare QXmlStreamReader (%lld tokens): %.1f ms, ratio %.2f (aim: within 3)\n",
                loadMs, tokens, bareReadMs, loadMs / bareReadMs);
    // This peak covers the whole life of this process: the model, both documents and the loads.
    // The forked children are not in it, since RUSAGE_SELF leaves them out.
    std::printf("peak memory: %ld KiB\n", peakKiB());
    return 0;
}

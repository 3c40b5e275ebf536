// Writes the program's shipped default template file and the README's
// example map with the program's own writer:
//   make_examples OUT_FOLDER
// gives OUT_FOLDER/defaultTemplates.tps and OUT_FOLDER/demo.vlp. The supply
// registry broadcasts a discover request when it starts, so run it inside
// tests/support/netns-run. Not a test; the outputs are kept in the
// repository (app/resources/, examples/).

#include <QApplication>
#include <QDir>
#include <QtMath>

#include <cstdio>

#include "MapFileWorld.h"
#include "FixtureItem.h"
#include "PowerSupply.h"
#include "RegionItem.h"

namespace {

// The node count is set first, because the locations are then filled in by index.
FixtureItem *fixture(MapFileWorld &w, const QString &name, const QList<QPointF> &nodes)
{
    FixtureItem *f = w.fixtures->createNewFixture();
    f->setName(name);
    f->setNodeCount(unsigned(nodes.size()));
    for (int i = 0; i < nodes.size(); ++i)
        f->setNodeLocation(i, nodes[i].x(), nodes[i].y());
    return f;
}

// Nodes start at the origin and run along x: line(8, 10) gives x from 0 to 70, since eight nodes
// have seven gaps.
QList<QPointF> line(int count, double spacing)
{
    QList<QPointF> nodes;
    for (int i = 0; i < count; ++i)
        nodes.append(QPointF(i * spacing, 0));
    return nodes;
}

// Rows left to right, then right to left: the way panels are wired.
QList<QPointF> serpentine(int columns, int rows, double spacing)
{
    QList<QPointF> nodes;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Odd rows are mirrored so that consecutive nodes stay one spacing apart. With 4
            // columns and spacing 10, node 3 is at (30, 0), node 4 at (30, 10) and node 7 at (0,
            // 10).
            const int x = (r % 2 == 0) ? c : columns - 1 - c;
            nodes.append(QPointF(x * spacing, r * spacing));
        }
    }
    return nodes;
}

QList<QPointF> ring(int count, double radius)
{
    QList<QPointF> nodes;
    for (int i = 0; i < count; ++i) {
        // Dividing by count, not count - 1, keeps the last node from falling on the first. Adding
        // the radius moves the centre to (radius, radius), so no coordinate is negative: ring(12,
        // 30) starts at (60, 30), then (56, 45), and node 3 is (30, 60).
        const double a = 2 * M_PI * i / count;
        nodes.append(QPointF(qRound(radius + radius * qCos(a)), qRound(radius + radius * qSin(a))));
    }
    return nodes;
}

// One fixture's place within a supply template. The tables in main() fill it by position, so the
// order of the fields matters.
struct Slot
{
    unsigned output;
    FixtureItem *fixture;
    double x, y, rotation;
};

TemplateItem *supplyTemplate(MapFileWorld &w, const QString &name, const QList<Slot> &parts)
{
    TemplateItem *t = w.templates->createNewTemplate();
    t->setName(name);
    // Counts the fixtures already put on each output, which is also the next free index there. For
    // the ladder's outputs 1, 1, 2, 2 the indices are 0, 1, 0, 1.
    QMap<unsigned, int> used;
    for (const Slot &s : parts) {
        // An output is inserted only when its first part turns up; later parts on it just add
        // fixtures.
        if (!used.contains(s.output))
            t->insertOutput(s.output, 1);
        const int i = used.value(s.output, 0);
        // Opens an empty place at index i, which setFixture() then fills; location and rotation
        // address the same output and index.
        t->insertFixture(s.output, i, nullptr, nullptr);
        t->setFixture(s.output, i, s.fixture,
                      DocumentCanvas::createSlotItem(w.templates->templateCanvas()));
        t->setFixtureLocation(s.x, s.y, s.output, i);
        t->setFixtureRotation(s.rotation, s.output, i);
        used[s.output] = i + 1;
    }
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples OUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    // Declared after the application object, which must exist before any widget and, by reverse
    // destruction, outlives the world's window and menu.
    MapFileWorld w;
    FixtureItem *strip8 = fixture(w, QStringLiteral("Strip 8"), line(8, 10));
    FixtureItem *strip16 = fixture(w, QStringLiteral("Strip 16"), line(16, 10));
    FixtureItem *panel = fixture(w, QStringLiteral("Panel 4x4"), serpentine(4, 4, 10));
    FixtureItem *ring12 = fixture(w, QStringLiteral("Ring 12"), ring(12, 30));

    // Both outputs use the same strip fixture, 20 apart in y; templates refer to fixtures and need
    // no copy for each place.
    TemplateItem *pair = supplyTemplate(w, QStringLiteral("Strip Pair"),
                                        {{1, strip16, 0, 0, 0}, {2, strip16, 0, 20, 0}});
    TemplateItem *ladder = supplyTemplate(w, QStringLiteral("Strip Ladder"),
                                          {{1, strip8, 0, 0, 90}, {1, strip8, 30, 0, 90},
                                           {2, strip8, 60, 0, 90}, {2, strip8, 90, 0, 90}});
    TemplateItem *panels = supplyTemplate(w, QStringLiteral("Panel Pair"),
                                          {{1, panel, 0, 0, 0}, {2, panel, 50, 0, 0}});
    TemplateItem *rings = supplyTemplate(w, QStringLiteral("Ring"), {{1, ring12, 0, 0, 0}});
    // The library is written before the map is filled, and a failure ends the run with status 1
    // before demo.vlp is attempted.
    if (!w.commands->saveTemplatesToFile(out + QStringLiteral("/defaultTemplates.tps")))
        return 1;

    // The example map: a few placeholders over the frame, in two regions.
    RegionItem *stage = w.regions->createNewRegion();
    stage->setName(QStringLiteral("Stage"));
    stage->setColor(QColor(QStringLiteral("#ff8000")));
    const struct {
        TemplateItem *t;
        double x, y;
        bool onStage;
        const char *id;
    } placed[] = {
        {pair, 60, 60, false, "Top Left"},     {pair, 460, 60, false, "Top Right"},
        {ladder, 80, 200, true, "Stage Left"}, {ladder, 520, 200, true, "Stage Right"},
        {panels, 290, 220, true, "Centre"},    {rings, 330, 380, false, "Floor"},
    };
    for (const auto &p : placed) {
        // Table positions are shifted by 30 both ways: "Top Left" at (60, 60) is placed at (90,
        // 90).
        PowerSupply *s = w.place(p.t, p.x + 30, p.y + 30);
        s->setIDString(QString::fromLatin1(p.id));
        // Three of the six join Stage; the others keep the region they were placed with.
        if (p.onStage)
            s->setRegion(stage);
    }
    return w.commands->writeMapFile(out + QStringLiteral("/demo.vlp"), true) ? 0 : 1;
}

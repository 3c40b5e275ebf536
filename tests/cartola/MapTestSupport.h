/*
 * Moves map models to and from bytes for tests. Bytes go in through a temporary file and come out
 * through an in-memory text stream, so a test can load, save and compare without files of its own.
 * A helper that cannot write its file or save its buffer aborts the run with qFatal, while a
 * failed load is returned to the caller.
 */
#ifndef TESTS_CARTOLA_MAPTESTSUPPORT_H
#define TESTS_CARTOLA_MAPTESTSUPPORT_H

#include "VellMapModel.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace MapTest {

inline QString dataPath(const QString &name)
{
    return qEnvironmentVariable("ZELM_TEST_DATA") + QLatin1Char('/') + name;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a wrong path
    // shows up only in the caller's comparison.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Loads bytes through a real file, as the program does.
inline bool loadBytes(VellMapModel &model, const QByteArray &bytes)
{
    static int serial = 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map%1.vlp").arg(++serial));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    // Closing flushes the buffered bytes to disk; the model opens the file again by its path. The
    // directory is deleted on return, after the load has finished.
    f.close();
    return model.loadFromFile(path);
}

inline QByteArray saveBytes(VellMapModel &model)
{
    QByteArray bytes;
    QTextStream stream(&bytes, QIODevice::WriteOnly);
    if (!model.save(stream))
        qFatal("save into a buffer failed");
    return bytes;
}

inline QByteArray wrap(const QByteArray &inner)
{
    return "<vellmap>" + inner + "</vellmap>";
}

// The small model of data/small-map.vlp: a region, a fixture template with
// two nodes, a supply template with one output and one fixture, one
// interface.
inline void fillSmallModel(VellMapModel &m)
{
    m.vmaxx = 720;
    m.vmaxy = 480;

    auto *ft = new VellFixtureTemplate;
    ft->uid = 5000;
    ft->name = QStringLiteral("Strip 2");
    ft->locked = false;
    // n1 keeps its constructed defaults; only n2 gets a position and an address.
    auto *n1 = new VellNode;
    auto *n2 = new VellNode;
    n2->x = 12.5;
    n2->addr = 3;
    ft->nodelist.append(n1);
    ft->nodelist.append(n2);
    m.fixtureTemplates.insert(ft->uid, ft);

    auto *it = new VellInterfaceTemplate;
    it->uid = 5001;
    it->name = QStringLiteral("Rack A");
    it->xoffset = 10;
    it->yoffset = -2.5;
    auto *out = new VellInterfaceOutput;
    out->portnum = 1;
    out->porttype = 0;
    auto *fx = new VellFixture;
    // The records refer to each other by number: this fixture to template 5000, and the interface
    // below to supply template 5001 and region 5002.
    fx->templateid = 5000;
    fx->name = QStringLiteral("Strip 2");
    fx->theta = 90;
    out->fixtures.append(fx);
    it->outputs.append(out);
    m.interfaceTemplates.insert(it->uid, it);

    auto *in = new VellInterface;
    in->uid = 5003;
    in->sn = 5003;
    in->templateid = 5001;
    in->region = 5002;
    in->name = QStringLiteral("Supply One");
    in->id = QStringLiteral("Supply One");
    in->x = 100.25;
    in->y = 1234.5678;
    in->ip = QStringLiteral("10.0.0.7");
    in->mac = QStringLiteral("00:11:22:AA:BB:CC");
    in->ver = 2;
    in->uni = 12;
    in->vers = QStringLiteral("QRX-517304-00 R:00");
    // Interfaces are keyed by sn, not uid; here both are 5003.
    m.interfaces.insert(in->sn, in);

    auto *r = new VellRegion;
    r->number = 5002;
    r->name = QStringLiteral("Stage & Front");
    r->color = QColor(0x00, 0xff, 0x80);
    m.regions.insert(r->number, r);
}

// Lists keys in walk order, repeating a key that was inserted twice.
template <typename T>
QList<quint32> keysOf(const IntDict<T> &dict)
{
    QList<quint32> keys;
    for (const auto &e : dict)
        keys.append(e.first);
    return keys;
}

} // namespace MapTest

#endif

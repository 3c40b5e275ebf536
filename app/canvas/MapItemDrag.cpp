#include "MapItemDrag.h"

#include "MapItem.h"
#include "PowerSupply.h"
#include "TemplateItem.h"

#include <QStringList>
#include <QWidget>

#include <cmath>

MapItemDrag::MapItemDrag(QWidget *dragSource, const QString &name) : m_dragSource(dragSource)
{
    setObjectName(name);
}

MapItemDrag::~MapItemDrag() = default;

// Numbers as %.6g writes them: 30, 112.5, 123.457, 1e+06.
static QString number(double v)
{
    return QString::number(v, 'g', 6);
}

QString MapItemDrag::group(const MapItemDragObject &entry)
{
    // Not translated: the bytes are a data format.
    return QStringLiteral("%1:%2:%3:%4:")
        .arg(QString::number(entry.templateId), number(entry.x), number(entry.y),
             number(entry.rotation));
}

QByteArray MapItemDrag::encode(const QList<MapItemDragObject> &entries)
{
    QString text;
    for (const MapItemDragObject &e : entries)
        text += group(e);
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    return bytes;
}

void MapItemDrag::appendGroup(const MapItemDragObject &entry)
{
    m_text += group(entry);
}

void MapItemDrag::storeData()
{
    QByteArray bytes = m_text.toUtf8();
    bytes.append('\0');
    setData(MimeType, bytes);
}

void MapItemDrag::addEntries(const QList<MapItemDragObject> &entries)
{
    if (entries.isEmpty())
        return;
    for (const MapItemDragObject &e : entries)
        appendGroup(e);
    storeData();
}

void MapItemDrag::addMapItems(const QList<MapItem *> &items)
{
    if (items.isEmpty())
        return;
    for (MapItem *item : items) {
        PowerSupply *s = item ? item->supply() : nullptr;
        TemplateItem *t = s ? s->templateItem() : nullptr;
        if (!t)
            continue;
        MapItemDragObject e;
        e.templateId = quint32(t->id());
        s->location(e.x, e.y);
        e.rotation = s->rotation();
        appendGroup(e);
    }
    storeData();
}

static bool readCoordinate(const QString &piece, double limit, double &out)
{
    bool ok = false;
    const double v = piece.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > limit)
        return false;
    out = v;
    return true;
}

bool MapItemDrag::decode(const QByteArray &data, QList<MapItemDragObject> &list)
{
    list.clear();
    if (data.isEmpty())
        return false;
    const qsizetype end = data.indexOf('\0');
    const QString text = QString::fromLatin1(data.constData(), end < 0 ? data.size() : end);
    const QStringList pieces = text.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() % 4 != 0)
        return false;

    QList<MapItemDragObject> entries;
    entries.reserve(pieces.size() / 4);
    for (qsizetype i = 0; i < pieces.size(); i += 4) {
        MapItemDragObject e;
        bool ok = false;
        e.templateId = pieces.at(i).toUInt(&ok, 10);
        if (!ok)
            return false;
        if (!readCoordinate(pieces.at(i + 1), CoordinateLimit, e.x)
            || !readCoordinate(pieces.at(i + 2), CoordinateLimit, e.y))
            return false;
        // Any finite rotation is taken; a paste wraps it into [0, 360).
        if (!readCoordinate(pieces.at(i + 3), HUGE_VAL, e.rotation))
            return false;
        entries.append(e);
    }
    list = entries;
    return true;
}

bool MapItemDrag::canDecode(const QMimeData *source)
{
    return source && source->hasFormat(MimeType);
}

bool MapItemDrag::decode(const QMimeData *source, QList<MapItemDragObject> &list)
{
    list.clear();
    if (!canDecode(source))
        return false;
    return decode(source->data(MimeType), list);
}

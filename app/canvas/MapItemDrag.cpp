/*
 * Writes placed templates as text groups for the clipboard and reads them back. Adding appends
 * groups to m_text, then storeData() publishes the whole text again, so later additions extend
 * earlier ones. Decoding walks the bytes twice, first to count the pieces and then to parse them
 * four at a time into a local list, which reaches the caller only when every field has passed.
 */
#include "MapItemDrag.h"

#include "MapItem.h"
#include "PowerSupply.h"
#include "TemplateItem.h"

#include <QStringList>
#include <QWidget>

#include <cmath>
#include <cstring>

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

// Six significant digits are kept, so 123.4567 is written as 123.457. Id 7 at (30, 112.5) with
// rotation 90 gives "7:30:112.5:90:".
QString MapItemDrag::group(const MapItemDragObject &entry)
{
    // Not translated: the bytes are a data format.
    return QStringLiteral("%1:%2:%3:%4:")
        .arg(QString::number(entry.templateId), number(entry.x), number(entry.y),
             number(entry.rotation));
}

// An empty list gives a lone zero byte, which decode() accepts as zero groups.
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

// Items without a supply or a template are skipped, so there may be fewer groups than items. The
// data is stored even if every item was skipped.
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

namespace {

// The text of the clipboard data: its bytes up to the first zero byte, read
// as Latin-1, cut at ':' into its non-empty pieces, one at a time and
// without making a list of them (foreign data may hold millions).
class Pieces
{
public:
    // Keeps pointers into data, so the byte array must outlive this object unchanged.
    explicit Pieces(const QByteArray &data)
        : m_p(data.constData()), m_end(m_p + qstrnlen(data.constData(), size_t(data.size())))
    {
    }

    // The next piece, or false at the end.
    bool next(QString &piece)
    {
        const char *start = skipColons();
        if (start == m_end)
            return false;
        const char *stop = pieceEnd(start);
        piece = QString::fromLatin1(start, stop - start);
        m_p = stop;
        return true;
    }

    // Uses up the walk: next() finds nothing afterwards, so decode() needs a fresh object for its
    // second pass.
    qsizetype count()
    {
        qsizetype n = 0;
        for (const char *start = skipColons(); start != m_end; start = skipColons()) {
            m_p = pieceEnd(start);
            ++n;
        }
        return n;
    }

private:
    const char *skipColons()
    {
        while (m_p != m_end && *m_p == ':')
            ++m_p;
        return m_p;
    }
    const char *pieceEnd(const char *start) const
    {
        const void *colon = std::memchr(start, ':', size_t(m_end - start));
        return colon ? static_cast<const char *>(colon) : m_end;
    }

    // Must stay declared before m_end, whose initialiser reads it.
    const char *m_p;
    const char *m_end;
};

} // namespace

qsizetype MapItemDrag::groupCount(const QByteArray &data)
{
    if (data.isEmpty())
        return -1;
    const qsizetype pieces = Pieces(data).count();
    // Runs of colons count as one separator. "7:30:112.5:90:" has four pieces and so one group,
    // five pieces give -1, and data with no pieces gives 0.
    return pieces % 4 == 0 ? pieces / 4 : -1;
}

bool MapItemDrag::decode(const QByteArray &data, QList<MapItemDragObject> &list)
{
    list.clear();
    const qsizetype groups = groupCount(data);
    if (groups < 0)
        return false;

    QList<MapItemDragObject> entries;
    // The count comes from pieces really present, so the length of the data bounds this
    // reservation.
    entries.reserve(groups);
    Pieces pieces(data);
    QString piece;
    while (pieces.next(piece)) {
        MapItemDragObject e;
        bool ok = false;
        // A negative id or one above 4294967295 clears ok, and the whole decode fails with list
        // still empty.
        e.templateId = piece.toUInt(&ok, 10);
        if (!ok)
            return false;
        if (!pieces.next(piece) || !readCoordinate(piece, CoordinateLimit, e.x))
            return false;
        if (!pieces.next(piece) || !readCoordinate(piece, CoordinateLimit, e.y))
            return false;
        // Any finite rotation is taken; a paste wraps it into [0, 360).
        if (!pieces.next(piece) || !readCoordinate(piece, HUGE_VAL, e.rotation))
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

#ifndef ZELM_MAPITEMDRAG_H
#define ZELM_MAPITEMDRAG_H

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QPointer>
#include <QString>

#include "Coordinates.h"

class MapItem;
class QWidget;

// One placed supply template as the clipboard carries it.
struct MapItemDragObject
{
    quint32 templateId = 0;
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0;

    bool operator==(const MapItemDragObject &o) const
    {
        return templateId == o.templateId && x == o.x && y == o.y && rotation == o.rotation;
    }
};

// Copied placed templates on the clipboard: for each, the supply template's
// id, the position on the map canvas and the rotation, as text groups
// "id:x:y:rotation:" in UTF-8 with one trailing zero byte. The supplies are
// not copied; a paste places new placeholders.
//
// The clipboard is outside input (any program can put this type there), so
// decoding checks every field and fails as a whole.
class MapItemDrag : public QMimeData
{
    Q_OBJECT
public:
    static inline const QString MimeType = QStringLiteral("application/zelm_template");
    // Positions beyond this many units from the canvas origin are refused.
    // It is the limit a loaded map clamps its places to, so a copy of any
    // placed template pastes again; a paste truncates positions to int.
    static constexpr double CoordinateLimit = Coordinates::Limit;

    explicit MapItemDrag(QWidget *dragSource = nullptr, const QString &name = QString());
    ~MapItemDrag() override;

    QWidget *dragSource() const { return m_dragSource.data(); }
    // The groups written so far (without the zero byte).
    QString groupsText() const { return m_text; }

    // Appends one group per item that has a supply with a supply template
    // and stores the whole text as the data; an empty list writes nothing.
    void addMapItems(const QList<MapItem *> &items);
    // Appends entries as groups and stores the data; an empty list writes
    // nothing.
    void addEntries(const QList<MapItemDragObject> &entries);

    static QString group(const MapItemDragObject &entry);
    static QByteArray encode(const QList<MapItemDragObject> &entries);
    // True with every entry of data in list; false, with list empty, for
    // data that is empty, not a sequence of whole groups, or holds a field
    // that is no number, an id beyond 32 bits, or a position or rotation
    // that is not finite or a position beyond CoordinateLimit.
    static bool decode(const QByteArray &data, QList<MapItemDragObject> &list);
    // How many groups data holds, fields unchecked; -1 when it is empty or
    // not a sequence of whole groups. Cheap: a look at the separators.
    static qsizetype groupCount(const QByteArray &data);

    static bool canDecode(const QMimeData *source);
    static bool decode(const QMimeData *source, QList<MapItemDragObject> &list);

private:
    void appendGroup(const MapItemDragObject &entry);
    void storeData();

    QPointer<QWidget> m_dragSource;
    QString m_text;
};

#endif

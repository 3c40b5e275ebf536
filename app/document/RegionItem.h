#ifndef ZELM_REGIONITEM_H
#define ZELM_REGIONITEM_H

#include <QColor>
#include <QObject>
#include <QString>

class RegionContainer;

// A named, coloured group of placed supplies.
class RegionItem : public QObject
{
    Q_OBJECT
public:
    // Stored wherever a region id is kept and there is no region.
    static constexpr quint32 NoRegion = 666;

    explicit RegionItem(RegionContainer *container, const QString &name = QString());

    RegionContainer *container() const { return m_container; }
    quint32 id() const { return m_id; }
    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    bool locked() const { return m_locked; }

    void setID(quint32 id);
    void setName(const QString &name);
    void setColor(const QColor &color);
    void setLocked(bool locked);

Q_SIGNALS:
    void updatedValues();

private:
    RegionContainer *m_container;
    QString m_name;
    quint32 m_id = NoRegion;
    QColor m_color;
    bool m_locked = false;
};

#endif

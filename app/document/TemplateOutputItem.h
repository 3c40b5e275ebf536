#ifndef ZELM_TEMPLATEOUTPUTITEM_H
#define ZELM_TEMPLATEOUTPUTITEM_H

#include <QList>
#include <QObject>

class FixtureItem;
class SlotItem;
class VellInterfaceOutput;
struct FixtureRef;

// One output of a supply template: its port type and its ordered slots.
// Owns the slot records, not their canvas items.
class TemplateOutputItem : public QObject
{
    Q_OBJECT
public:
    TemplateOutputItem(int output, quint8 portType, QObject *parent = nullptr,
                       const QString &name = QString());
    ~TemplateOutputItem() override;

    int output() const { return m_output; }
    quint8 portType() const { return m_portType; }
    int fixtureCount() const { return int(m_slots.size()); }

    FixtureRef *fixtureRef(int i) const;
    FixtureItem *fixture(int i) const;
    SlotItem *templateCanvasItem(int i) const;
    bool fixtureLocation(double &x, double &y, int i) const;
    double fixtureRotation(int i) const;
    QList<quint32> fixtureIds() const;
    bool holds(const FixtureItem *fixture) const;

    // Removes every slot whose fixture has that id, deleting its canvas
    // item; true when any was removed.
    bool removeFixtureReference(quint32 id);
    // Appends when i is not below the slot count, else replaces slot i
    // (the old record is destroyed).
    bool replaceFixtureRef(int i, FixtureRef *ref);
    // Hands slot i back (later slots move up); null past the end.
    FixtureRef *takeFixtureRef(int i);

    bool save(VellInterfaceOutput &record, double originX, double originY) const;

private:
    int m_output;
    quint8 m_portType;
    QList<FixtureRef *> m_slots;
};

#endif

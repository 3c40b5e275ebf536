#ifndef ZELM_SUPPLYCOUNTS_H
#define ZELM_SUPPLYCOUNTS_H

#include <QObject>
#include <QPointer>
#include <QTimer>

class SupplyContainer;

// The status bar's counts of the placed supplies and of their nodes.
//
// The registry announces a change before a command has finished with it
// (a new supply is listed before it is placed) and once per supply found
// in a discovery burst. So the recount is coalesced: every announcement
// schedules one recount for when the event loop is next idle, which runs
// after the command and costs one pass per burst.
class SupplyCounts : public QObject
{
    Q_OBJECT
public:
    struct Counts
    {
        int interfaces = 0;
        qint64 nodes = 0;
    };

    explicit SupplyCounts(SupplyContainer *supplies, QObject *parent = nullptr);

    // The placed supplies and the nodes of the fixture templates in their
    // supply templates' slots, counted now.
    static Counts count(const SupplyContainer &supplies);

    Counts counts() const { return m_counts; }
    // Recounts run so far.
    int recounts() const { return m_recounts; }
    bool pending() const { return m_timer.isActive(); }

public Q_SLOTS:
    void schedule();
    void recount();

Q_SIGNALS:
    void counted(int interfaces, qint64 nodes);

private:
    QPointer<SupplyContainer> m_supplies;
    QTimer m_timer;
    Counts m_counts;
    int m_recounts = 0;
};

#endif

#ifndef ZELM_SUPPLYLISTBOX_H
#define ZELM_SUPPLYLISTBOX_H

#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QStringList>

#include "AssociateOptions.h"
#include "SortedSupplyList.h"

class PowerSupply;
class QMimeData;
class SupplyContainer;

// The interface editor's list of supplies, kept in step with the registry:
// filtered and sorted, each row a region swatch and the ID string. The row
// that becomes current selects its supply everywhere (on the map, and on
// the network, where it lights and every other supply goes black); a
// supply selected on the map makes its row current. A press on a row drags
// the supply's serial number.
//
// The registry's list changes are taken together: however many come in one
// pass of the event loop, the list is refilled once, at the end of it (a
// discovery of N supplies would otherwise refill N times, and each refill
// sends a frame to every supply). A user action on the list, a filter or a
// sort refills at once; so does a selection on the map of a supply not
// listed yet, without renewing the selection it is making.
class SupplyListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit SupplyListBox(SupplyContainer *container, QWidget *parent = nullptr,
                           const QString &name = QString(),
                           Qt::WindowFlags fl = Qt::WindowFlags());
    ~SupplyListBox() override;

    void setFilter(FilterType filter);
    void setSort(SortType sort);
    FilterType filter() const { return m_filterType; }
    SortType sort() const { return m_sortType; }
    // The supply of the current row, or null.
    PowerSupply *currentSupply() const;
    // The supply shown in row, or null.
    PowerSupply *supplyAt(int row) const;
    // Serial number of the supply last selected through the list or the map.
    unsigned long selectedSerial() const { return m_selectedSerial; }
    // True while a change of the registry's list waits for its refill.
    bool refillPending() const { return m_refillPending; }
    // Runs the waiting refill now, if there is one.
    void flushPendingRefill();

    // What a press on row drags: the supply's serial number as lower-case
    // hexadecimal text; null when the row has no supply.
    QMimeData *createDragData(int row) const;
    static QString dragText(unsigned long serial);

Q_SIGNALS:
    void updateDisplay(PowerSupply *supply);
    void updateSupplyCount(int count);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private Q_SLOTS:
    void scheduleRefill();
    void updatedSupplyList();
    void handleSupplyUpdated(unsigned long serial);
    void handleSupplySelected(unsigned long serial);
    void handleSelection(int row);

private:
    // The refill; renewSelection false leaves every supply's selection as
    // it is and only makes the remembered row current again, quietly.
    void refill(bool renewSelection);
    void insertSupplies();
    // The shown row of the supply with serial, or -1.
    int rowOfSerial(unsigned long serial) const;
    // entry, when it is still the registry's supply of serial. The lists
    // are filled from the registry and hold no guard; a supply deleted since
    // is never touched through them.
    PowerSupply *listed(PowerSupply *entry, quint32 serial) const;

    // Guarded: a refill may be waiting when the registry goes away.
    QPointer<SupplyContainer> m_container;
    FilterType m_filterType = FilterAll;
    SortType m_sortType = SortByName;
    QStringList m_names;
    SortedSupplyList m_supplies;
    QStringList m_allNames;
    SortedSupplyList m_allSupplyList;
    // The serial numbers of both lists at their filling, entry for entry.
    QList<quint32> m_serials;
    QList<quint32> m_allSerials;
    bool m_updating = false;
    bool m_refillPending = false;
    unsigned long m_selectedSerial = 0;
};

#endif

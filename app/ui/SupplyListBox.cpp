#include "SupplyListBox.h"

#include "CanvasContainer.h"
#include "PowerSupply.h"
#include "RegionItem.h"
#include "SupplyContainer.h"

#include <QDrag>
#include <QFocusEvent>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QScopedValueRollback>

SupplyListBox::SupplyListBox(SupplyContainer *container, QWidget *parent, const QString &name,
                             Qt::WindowFlags fl)
    : QListWidget(parent), m_container(container)
{
    setObjectName(name);
    if (fl)
        setWindowFlags(fl);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(10, 10));
    // The press starts the drag itself (any button, no distance).
    setDragEnabled(false);

    m_supplies.setSort(SortByName);
    m_allSupplyList.setSort(Unsorted);
    if (m_container) {
        connect(m_container, &SupplyContainer::updatedList, this,
                &SupplyListBox::scheduleRefill);
        connect(m_container, &SupplyContainer::supplySelected, this,
                &SupplyListBox::handleSupplySelected);
        connect(m_container, &SupplyContainer::supplyUpdated, this,
                &SupplyListBox::handleSupplyUpdated);
    }
    connect(this, &QListWidget::currentRowChanged, this, &SupplyListBox::handleSelection);
    updatedSupplyList();
}

SupplyListBox::~SupplyListBox()
{
    // The rows go first: clearing them signals a current row of -1.
    QScopedValueRollback<bool> mute(m_updating, true);
    clear();
}

void SupplyListBox::setFilter(FilterType filter)
{
    m_filterType = filter;
    updatedSupplyList();
}

void SupplyListBox::setSort(SortType sort)
{
    m_sortType = sort;
    m_supplies.setSort(sort);
    updatedSupplyList();
}

PowerSupply *SupplyListBox::listed(PowerSupply *entry, quint32 serial) const
{
    return m_container && m_container->supply(serial) == entry ? entry : nullptr;
}

PowerSupply *SupplyListBox::supplyAt(int row) const
{
    if (row < 0 || row >= m_supplies.size() || row >= count())
        return nullptr;
    return listed(m_supplies.at(row), m_serials.at(row));
}

PowerSupply *SupplyListBox::currentSupply() const
{
    return supplyAt(currentRow());
}

int SupplyListBox::rowOfSerial(unsigned long serial) const
{
    for (int i = 0; i < m_serials.size(); ++i) {
        if (m_serials.at(i) == serial)
            return supplyAt(i) ? i : -1;
    }
    return -1;
}

void SupplyListBox::scheduleRefill()
{
    if (m_refillPending)
        return;
    m_refillPending = true;
    QMetaObject::invokeMethod(this, &SupplyListBox::flushPendingRefill, Qt::QueuedConnection);
}

void SupplyListBox::flushPendingRefill()
{
    if (m_refillPending)
        updatedSupplyList();
}

void SupplyListBox::updatedSupplyList()
{
    refill(true);
}

void SupplyListBox::refill(bool renewSelection)
{
    m_refillPending = false;
    {
        QScopedValueRollback<bool> mute(m_updating, true);
        m_serials.clear();
        m_allSerials.clear();
        if (m_container) {
            m_container->listSupplies(m_names, m_supplies, m_filterType);
            m_container->listSupplies(m_allNames, m_allSupplyList, FilterAll);
        } else {
            m_names.clear();
            m_supplies.clear();
            m_allNames.clear();
            m_allSupplyList.clear();
        }
        m_serials.reserve(m_supplies.size());
        for (const PowerSupply *s : std::as_const(m_supplies))
            m_serials.append(quint32(s->serialNumber()));
        m_allSerials.reserve(m_allSupplyList.size());
        for (const PowerSupply *s : std::as_const(m_allSupplyList))
            m_allSerials.append(quint32(s->serialNumber()));
        clear();
        insertSupplies();
    }

    int remembered = 0;
    for (int i = 0; i < m_supplies.size(); ++i) {
        PowerSupply *s = supplyAt(i);
        if (!s)
            continue; // gone while an earlier row was selected
        if (s->serialNumber() == m_selectedSerial) {
            remembered = i;
            if (renewSelection) {
                s->setSelected(true, false);
                setCurrentRow(i);
            } else {
                QScopedValueRollback<bool> mute(m_updating, true);
                setCurrentRow(i);
            }
        } else if (renewSelection) {
            s->setSelected(false, false);
        }
    }

    QListWidgetItem *shown = item(remembered);
    if (shown && currentItem()
        && !viewport()->rect().intersects(visualItemRect(shown)))
        scrollToItem(currentItem());

    emit updateSupplyCount(count());
    emit updateDisplay(currentSupply());
}

void SupplyListBox::insertSupplies()
{
    QPixmap swatch(10, 10);
    for (int i = 0; i < m_supplies.size(); ++i) {
        const PowerSupply *s = m_supplies.at(i);
        const QString &name = m_names.at(i);
        if (const RegionItem *region = s->region()) {
            swatch.fill(region->color());
            addItem(new QListWidgetItem(QIcon(swatch), name));
        } else {
            addItem(new QListWidgetItem(name));
        }
    }
}

void SupplyListBox::handleSelection(int row)
{
    if (m_updating)
        return;
    PowerSupply *chosen = supplyAt(row);
    if (!chosen)
        return;
    const unsigned long serial = chosen->serialNumber();
    for (int i = 0; i < m_allSupplyList.size(); ++i) {
        // Forced: the chosen supply lights and every other goes black,
        // whether or not its state changed.
        if (PowerSupply *s = listed(m_allSupplyList.at(i), m_allSerials.at(i)))
            s->setSelected(s->serialNumber() == serial, true);
    }
    m_selectedSerial = serial;
    emit updateDisplay(chosen);
    if (CanvasContainer *canvas = m_container->canvasContainer())
        canvas->updateCanvas();
}

void SupplyListBox::handleSupplySelected(unsigned long serial)
{
    // A supply not listed yet may come from a change of the registry's list
    // made just before this selection (a supply placed on the map and
    // selected there at once), whose refill still waits. Taken at once, that
    // refill would have renewed the remembered selection before this one;
    // run now, it would undo this one (the new supply turned off, the one
    // chosen before lit again). So the rows are only brought up to date.
    int row = rowOfSerial(serial);
    if (row < 0 && m_refillPending) {
        refill(false);
        row = rowOfSerial(serial);
    }
    if (row < 0)
        return;
    QScopedValueRollback<bool> mute(m_updating, true);
    m_selectedSerial = serial;
    setCurrentRow(row);
    emit updateDisplay(supplyAt(row));
}

void SupplyListBox::handleSupplyUpdated(unsigned long serial)
{
    PowerSupply *s = currentSupply();
    if (s && s->serialNumber() == serial)
        emit updateDisplay(s);
}

QString SupplyListBox::dragText(unsigned long serial)
{
    return QString::number(serial, 16);
}

QMimeData *SupplyListBox::createDragData(int row) const
{
    const PowerSupply *s = supplyAt(row);
    if (!s)
        return nullptr;
    auto *data = new QMimeData;
    data->setText(dragText(s->serialNumber()));
    return data;
}

void SupplyListBox::mousePressEvent(QMouseEvent *e)
{
    // The rows must be the registry's before a press picks one.
    flushPendingRefill();
    // The row under the pointer becomes current first, which selects it.
    QListWidget::mousePressEvent(e);
    const QListWidgetItem *pressed = itemAt(e->position().toPoint());
    QMimeData *data = pressed ? createDragData(row(pressed)) : nullptr;
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
    // The drag took the release: the view must not stay in a pressed state.
    setState(QAbstractItemView::NoState);
}

void SupplyListBox::keyPressEvent(QKeyEvent *e)
{
    flushPendingRefill();
    QListWidget::keyPressEvent(e);
}

void SupplyListBox::focusInEvent(QFocusEvent *e)
{
    flushPendingRefill();
    // Focus makes the first row current when none is; that would select and
    // light a supply nobody chose (the remembered one may be filtered out).
    if (currentIndex().isValid()) {
        QListWidget::focusInEvent(e);
        return;
    }
    QScopedValueRollback<bool> mute(m_updating, true);
    QListWidget::focusInEvent(e);
    if (currentIndex().isValid())
        selectionModel()->clearCurrentIndex();
}

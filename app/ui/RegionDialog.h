#ifndef ZELM_REGIONDIALOG_H
#define ZELM_REGIONDIALOG_H

#include <QList>

#include "RegionDialogBase.h"

class RegionContainer;
class RegionItem;

// The region editor: adds and deletes regions and sets a region's name and
// colour. Row i of the list is entry i of the region list.
class RegionDialog : public RegionDialogBase
{
    Q_OBJECT
public:
    explicit RegionDialog(RegionContainer *regions, QWidget *parent = nullptr, const QString &name = QString(),
            bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    // Refills the list from the region container, keeping the current row.
    void updateList();

Q_SIGNALS:
    // A region was added, deleted, renamed or recoloured: the map changed.
    void dirty();

protected Q_SLOTS:
    void newRegion() override;
    void deleteRegion() override;
    void setColor() override;
    void nameChanged(const QString &text) override;
    void regionSelected(int row) override;

private:
    // The region of the list's current row, or null.
    RegionItem *currentRegion() const;
    RegionItem *regionAt(int row) const;
    void showColor(const QColor &color);

    RegionContainer *m_regions;
    bool m_updating = false;
    QList<RegionItem *> m_list; // does not own the regions
};

#endif

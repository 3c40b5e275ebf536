#ifndef ZELM_REGIONSELECTIONDIALOG_H
#define ZELM_REGIONSELECTIONDIALOG_H

#include <QList>
#include <QStringList>

#include "RegionSelectionDialogBase.h"

class RegionContainer;
class RegionItem;

// One region out of the region list, in the list's own order.
class RegionSelectionDialog : public RegionSelectionDialogBase
{
    Q_OBJECT
public:
    explicit RegionSelectionDialog(RegionContainer *regions, QWidget *parent = nullptr,
                                   const QString &name = QString(), bool modal = false,
                                   Qt::WindowFlags fl = Qt::WindowFlags());

    // The region of the combo's current row, or null (an empty combo).
    RegionItem *getSelectedRegion() const;

private:
    RegionContainer *m_regions;
    QStringList m_names;
    QList<RegionItem *> m_list; // does not own the regions
};

#endif

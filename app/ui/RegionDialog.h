#ifndef ZELM_REGIONDIALOG_H
#define ZELM_REGIONDIALOG_H

#include <QDialog>

class RegionContainer;

// The region editor.
class RegionDialog : public QDialog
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
};

#endif

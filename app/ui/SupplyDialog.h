#ifndef ZELM_SUPPLYDIALOG_H
#define ZELM_SUPPLYDIALOG_H

#include <QDialog>

class SupplyContainer;

// The interface editor: the supplies of the registry.
class SupplyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SupplyDialog(SupplyContainer *container, QWidget *parent = nullptr, const QString &name = QString(),
            bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
};

#endif

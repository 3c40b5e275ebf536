#ifndef ZELM_SMARTASSOCIATEDIALOG_H
#define ZELM_SMARTASSOCIATEDIALOG_H

#include <QDialog>

class ContainerManager;

// The smart associate options.
class SmartAssociateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SmartAssociateDialog(ContainerManager *manager, QWidget *parent = nullptr, const QString &name = QString(),
            bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    // Runs the smart association with the options chosen.
    void doAssociate();
};

#endif

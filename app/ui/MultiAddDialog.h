#ifndef ZELM_MULTIADDDIALOG_H
#define ZELM_MULTIADDDIALOG_H

#include <QStringList>

#include "MultiAddDialogBase.h"

// Which supply template to place, how many across and down, and whether the
// video frame is fitted to them.
class MultiAddDialog : public MultiAddDialogBase
{
    Q_OBJECT
public:
    explicit MultiAddDialog(const QStringList &names, QWidget *parent = nullptr,
                            const QString &name = QString(), bool modal = false,
                            Qt::WindowFlags fl = Qt::WindowFlags());

    int templateIndex() const;
    int numberAcross() const;
    int numberDown() const;
    bool sizeToFit() const;
    bool preserveAspectRatio() const;

protected Q_SLOTS:
    void fitStateChanged(int state) override;
};

#endif

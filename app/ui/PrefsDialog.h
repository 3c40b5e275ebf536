#ifndef ZELM_PREFSDIALOG_H
#define ZELM_PREFSDIALOG_H

#include <QDialog>

// The preferences: colours and performance switches.
class PrefsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PrefsDialog(QWidget *parent = nullptr, const QString &name = QString(),
            bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
};

#endif

#ifndef ZELM_FIXTUREDIALOG_H
#define ZELM_FIXTUREDIALOG_H

#include <QDialog>

class FixtureContainer;

// The fixture template editor.
class FixtureDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FixtureDialog(FixtureContainer *container, QWidget *parent = nullptr, const QString &name = QString(),
            bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
};

#endif

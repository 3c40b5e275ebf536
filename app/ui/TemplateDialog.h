#ifndef ZELM_TEMPLATEDIALOG_H
#define ZELM_TEMPLATEDIALOG_H

#include <QDialog>

class TemplateContainer;
class FixtureContainer;

// The supply template editor.
class TemplateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TemplateDialog(TemplateContainer *templates, FixtureContainer *fixtures, QWidget *parent = nullptr, const QString &name = QString(),
            bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
};

#endif

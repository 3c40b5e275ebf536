/*
 * Declares the dialog for picking a supply template from a combo box, with its widgets public for
 * the code that fills and reads them.
 */
#ifndef ZELM_TEMPLATESELECTIONDIALOGBASE_H
#define ZELM_TEMPLATESELECTIONDIALOGBASE_H

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TemplateSelectionDialogBase : public QDialog
{
    Q_OBJECT
public:
    explicit TemplateSelectionDialogBase(QWidget *parent = nullptr, const QString &name = QString(),
                                 bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~TemplateSelectionDialogBase() override;

    /* Set during construction; the combo box gets no items from languageChange(). */
    QLabel *textLabel1;
    QComboBox *m_templateCombo;
    QPushButton *buttonOk;
    QPushButton *buttonCancel;

protected Q_SLOTS:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *e) override;
};

#endif

/*
 * Declares a dialog with a template combo box, two spin boxes, two check boxes and OK and Cancel
 * buttons, all public members so that code outside the class can read and set them directly.
 */
#ifndef ZELM_MULTIADDDIALOGBASE_H
#define ZELM_MULTIADDDIALOGBASE_H

#include <QDialog>

/* Forward declarations suffice because the class holds only pointers to these; code that uses a
   member includes the widget's own header. */
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class MultiAddDialogBase : public QDialog
{
    Q_OBJECT
public:
    explicit MultiAddDialogBase(QWidget *parent = nullptr, const QString &name = QString(),
                                bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~MultiAddDialogBase() override;

    QLabel *textLabel1;
    QComboBox *m_templateCombo;
    QLabel *textLabel2;
    QSpinBox *m_acrossSpin;
    QLabel *textLabel3;
    QSpinBox *m_downSpin;
    QCheckBox *m_fitCheck;
    QCheckBox *m_preserveCheck;
    QPushButton *buttonOk;
    QPushButton *buttonCancel;

protected Q_SLOTS:
    virtual void languageChange();
    virtual void fitStateChanged(int state);

protected:
    void changeEvent(QEvent *e) override;
};

#endif

/*
 * Declares the region chooser; its combo box is public, so that code using the dialog can fill it
 * and read the choice.
 */
#ifndef ZELM_REGIONSELECTIONDIALOGBASE_H
#define ZELM_REGIONSELECTIONDIALOGBASE_H

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class RegionSelectionDialogBase : public QDialog
{
    Q_OBJECT
public:
    explicit RegionSelectionDialogBase(QWidget *parent = nullptr, const QString &name = QString(),
                                 bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~RegionSelectionDialogBase() override;

    /* These pointers are unset until the constructor has run its layout helpers, and the dialog's
       object tree owns the widgets. */
    QLabel *textLabel1;
    QComboBox *m_regionCombo;
    QPushButton *buttonOk;
    QPushButton *buttonCancel;

protected Q_SLOTS:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *e) override;
};

#endif

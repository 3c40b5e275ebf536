/*
 * Declares the scale dialog, which offers its two values as public line edits and leaves their
 * interpretation to the code that uses it.
 */
#ifndef ZELM_SCALEDIALOGBASE_H
#define ZELM_SCALEDIALOGBASE_H

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class ScaleDialogBase : public QDialog
{
    Q_OBJECT
public:
    explicit ScaleDialogBase(QWidget *parent = nullptr, const QString &name = QString(),
                             bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~ScaleDialogBase() override;

    QLabel *textLabel1;
    QLineEdit *m_horizontalEdit;
    QLabel *textLabel2;
    QLineEdit *m_verticalEdit;
    QPushButton *buttonOk;
    QPushButton *buttonCancel;

protected Q_SLOTS:
    /* Virtual, so a derived class can add its own texts; it should call this version too, or the
       labels keep the old language. */
    virtual void languageChange();

protected:
    void changeEvent(QEvent *e) override;
};

#endif

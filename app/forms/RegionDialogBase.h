/*
 * Declares the region editor as a base class with public widget pointers, which the constructor
 * sets, and virtual slots that the base connects to them. A derived class supplies the behaviour
 * by overriding the slots.
 */
#ifndef ZELM_REGIONDIALOGBASE_H
#define ZELM_REGIONDIALOGBASE_H

#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;

class RegionDialogBase : public QDialog
{
    Q_OBJECT
public:
    explicit RegionDialogBase(QWidget *parent = nullptr, const QString &name = QString(),
                              bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~RegionDialogBase() override;

    /* Owns both panes, and through them the widgets below, so these pointers are for access only. */
    QSplitter *splitter2;
    QListWidget *m_listBox;
    QPushButton *m_addButton;
    QPushButton *m_deleteButton;
    QGroupBox *m_infoBox;
    QLabel *textLabel1;
    QLineEdit *m_nameEdit;
    QFrame *m_colorFrame;
    QPushButton *m_colorButton;

protected Q_SLOTS:
    virtual void languageChange();
    virtual void newRegion();
    virtual void deleteRegion();
    virtual void setColor();
    virtual void nameChanged(const QString &text);
    /* Receives the list's new current row, counted from 0, or -1 when there is none. */
    virtual void regionSelected(int row);

protected:
    void changeEvent(QEvent *e) override;
};

#endif

/*
 * Declares the preferences dialog as a base class whose widgets are public pointers and whose
 * reactions are virtual slots for a derived class to override. The constructor sets the pointers,
 * and the widgets belong to the dialog's Qt object tree, so they must not be deleted separately.
 */
#ifndef ZELM_PREFSDIALOGBASE_H
#define ZELM_PREFSDIALOGBASE_H

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

class PrefsDialogBase : public QDialog
{
    Q_OBJECT
public:
    explicit PrefsDialogBase(QWidget *parent = nullptr, const QString &name = QString(),
                             bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~PrefsDialogBase() override;

    QTabWidget *tabWidget;

    /* The colour page. Each label is followed by the frame and the button that share its grid row. */
    QWidget *Widget9;
    QGroupBox *m_colorBox;
    QLabel *textLabel1;
    QFrame *m_selFrame;
    QPushButton *m_selButton;
    QLabel *textLabel2;
    QFrame *m_firstFrame;
    QPushButton *m_firstButton;
    QLabel *textLabel3;
    QFrame *m_lastFrame;
    QPushButton *m_lastButton;
    QLabel *textLabel4;
    QFrame *m_nodeFrame;
    QPushButton *m_nodeButton;
    QLabel *textLabel5;
    QFrame *m_regionFrame;
    QPushButton *m_regionButton;
    QLabel *textLabel1_2;
    QFrame *m_canvasFrame;
    QPushButton *m_canvasButton;
    QLabel *textLabel1_2_2;
    QFrame *m_backgroundFrame;
    QPushButton *m_backgroundButton;
    QPushButton *m_resetButton;

    /* The performance page, in the order its widgets are laid out. */
    QWidget *TabPage;
    QGroupBox *groupBox3;
    QCheckBox *m_autoBox;
    QLabel *m_autoLabel1;
    QSpinBox *m_autoSpin;
    QLabel *m_autoLabel2;
    QCheckBox *m_toolTipsBox;
    QGroupBox *groupBox2;
    QCheckBox *m_repaintBox;

    QPushButton *buttonOk;
    QPushButton *buttonCancel;

protected Q_SLOTS:
    /* An override needs no connect() of its own: the base constructor's connections already
       dispatch to it, and a second one would run it twice per signal. */
    virtual void setBackgroundColor();
    virtual void languageChange();
    virtual void setSelColor();
    virtual void setFirstColor();
    virtual void setLastColor();
    virtual void setNodeColor();
    virtual void setRegionColor();
    virtual void handleOk();
    virtual void resetColors();
    virtual void setCanvasColor();
    /* The state is a Qt::CheckState value: 0 for unchecked, 2 for checked. */
    virtual void autoSaveStateChanged(int state);

protected:
    void changeEvent(QEvent *e) override;
};

#endif

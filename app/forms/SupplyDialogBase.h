/*
 * Declares the form as a base class: the widgets are public raw pointers, and the reactions to
 * them are protected virtual slots for a subclass to override. The private build functions are
 * called from the constructor and fill the pointers in.
 */
#ifndef ZELM_SUPPLYDIALOGBASE_H
#define ZELM_SUPPLYDIALOGBASE_H

#include <QDialog>

// Pointers need no more than these declarations. Code that calls into one of the widgets has to
// include that widget's Qt header itself.
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;

// The interface editor's form: the supply list's frame with its filter,
// sort and refresh controls on the left, the shown supply's details on the
// right.
class SupplyDialogBase : public QDialog
{
    Q_OBJECT
public:
    // An empty name becomes the class name. The defaults give a dialog that does not block other
    // windows.
    explicit SupplyDialogBase(QWidget *parent = nullptr, const QString &name = QString(),
                              bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~SupplyDialogBase() override;

    // The constructor assigns the widget pointers; they have no value before that. Qt's parent
    // tree owns the widgets, so they must not be deleted through these pointers.
    QSplitter *splitter1;
    QLabel *m_countLabel;
    QFrame *m_listBoxFrame;
    QComboBox *m_filterCombo;
    QComboBox *m_sortCombo;
    QPushButton *m_refreshButton;

    QGroupBox *m_infoBox;
    // The numbered labels are captions; the member that follows each is the field or value it
    // describes.
    QLabel *textLabel1;
    QLineEdit *m_nameEdit;
    QPushButton *m_nameButton;
    QLabel *textLabel2;
    QLineEdit *m_ipEdit;
    QPushButton *m_ipButton;
    QCheckBox *m_lockedCheck;
    QLabel *textLabel3;
    QLabel *m_macLabel;
    QLabel *textLabel4;
    QLabel *m_serialLabel;
    QLabel *textLabel5;
    QLabel *m_versionLabel;
    QLabel *textLabel6;
    QLabel *m_supplyLabel;

    QGroupBox *groupBox2;
    QLabel *textLabel7;
    QLabel *m_outputLabel;
    QLabel *textLabel8;
    QLabel *m_fixtureLabel;
    QPushButton *m_discoverButton;

    QGroupBox *groupBox3;
    QLabel *textLabel9;
    QLabel *m_templateNameLabel;
    QLabel *textLabel10;
    QLabel *m_templateOutputLabel;
    QLabel *textLabel11;
    QLabel *m_templateFixtureLabel;
    QLabel *textLabel12;
    QLabel *m_templateLightLabel;

protected Q_SLOTS:
    // Called by the constructor and again for each change of language, so an override must stand
    // being run repeatedly.
    virtual void languageChange();
    virtual void refreshList();
    virtual void filterSelected(int index);
    virtual void sortSelected(int index);
    virtual void handleIPChanged(const QString &text);
    virtual void handleDiscover();
    virtual void handleLockChanged(bool on);
    virtual void handleNameChanged(const QString &text);
    virtual void handleUpdateName();
    virtual void handleUpdateIP();

protected:
    void changeEvent(QEvent *e) override;

private:
    // These are steps of the constructor, not meant to be repeated: a second call would create a
    // new set of widgets and overwrite the pointers.
    QWidget *buildListPane();
    QWidget *buildDetailsPane();
    void buildInfoBox();
    void buildFixtureBox();
    void buildTemplateBox();
    void connectWidgets();
};

#endif

#ifndef ZELM_TEMPLATEDIALOGBASE_H
#define ZELM_TEMPLATEDIALOGBASE_H

#include <QDialog>

class FixtureChoiceTable;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;

// The form of the supply template editor: the template list and its
// buttons on the left; the grid switch, the canvas frame, the outputs and
// the outputs-by-slots table of fixture choices on the right.
class TemplateDialogBase : public QDialog
{
    Q_OBJECT
public:
    explicit TemplateDialogBase(QWidget *parent = nullptr, const QString &name = QString(),
                                bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~TemplateDialogBase() override;

    QSplitter *splitter;
    QListWidget *m_templateBox;
    QPushButton *m_newButton;
    QPushButton *m_deleteButton;
    QPushButton *m_renameButton;
    QPushButton *m_cloneButton;
    QCheckBox *m_gridBox;
    QFrame *m_frame;
    QLabel *textLabel1;
    QLabel *m_nodeCountLabel;
    QPushButton *m_addOutputButton;
    QPushButton *m_removeOutputButton;
    FixtureChoiceTable *m_table;
    QPushButton *m_addFixtureButton;
    QPushButton *m_deleteFixtureButton;
    QLabel *textLabel2;
    QLabel *m_associatedLabel;

protected Q_SLOTS:
    virtual void languageChange();
    virtual void newTemplate();
    virtual void templateSelected(int row);
    virtual void deleteTemplate();
    virtual void renameTemplate();
    virtual void showGrid(bool on);
    virtual void tableChanged(int row, int col);
    virtual void addOutput();
    virtual void deleteOutput();
    virtual void addFixture();
    virtual void deleteFixture();
    virtual void cloneTemplate();
    virtual void handleTableSelectionChanged();

protected:
    void changeEvent(QEvent *e) override;
};

#endif

#ifndef ZELM_FIXTUREDIALOGBASE_H
#define ZELM_FIXTUREDIALOGBASE_H

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QSplitter;

// The form of the fixture template editor: the template list with its
// buttons on the left; the node count, the canvas frame, the overlay check
// boxes and the preview controls on the right.
class FixtureDialogBase : public QDialog
{
    Q_OBJECT
public:
    explicit FixtureDialogBase(QWidget *parent = nullptr, const QString &name = QString(),
                               bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~FixtureDialogBase() override;

    QSplitter *splitter;
    QListWidget *m_fixtureBox;
    QPushButton *m_newButton;
    QPushButton *m_deleteButton;
    QPushButton *m_renameButton;
    QPushButton *m_cloneButton;
    QLabel *textLabel1;
    QSpinBox *m_nodeSpin;
    QFrame *m_frame;
    QCheckBox *m_gridBox;
    QCheckBox *m_boundingBox;
    QCheckBox *m_stringBox;
    QLabel *textLabel2;
    QLabel *m_associatedLabel;
    QLabel *textLabel3;
    QSpinBox *m_portSpin;
    QLabel *textLabel4;
    QSpinBox *m_baseSpin;

protected Q_SLOTS:
    virtual void languageChange();
    virtual void newFixture();
    virtual void deleteFixture();
    virtual void renameFixture();
    virtual void nodeCountChanged(int);
    virtual void showGrid(bool);
    virtual void showBoundingRect(bool);
    virtual void fixtureSelected(int);
    virtual void cloneFixture();
    virtual void showNodeOrder(bool);

protected:
    void changeEvent(QEvent *e) override;
};

#endif

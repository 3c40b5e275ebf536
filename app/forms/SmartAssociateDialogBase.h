#ifndef ZELM_SMARTASSOCIATEDIALOGBASE_H
#define ZELM_SMARTASSOCIATEDIALOGBASE_H

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class SmartAssociateDialogBase : public QDialog
{
    Q_OBJECT
public:
    // Ids of the buttons in the two groups, as their slots receive them.
    enum TemplateButton { AllTemplatesId = 0, SelectedTemplatesId = 1, RegionTemplatesId = 2, SkipId = 3 };
    enum SupplyButton { AllSuppliesId = 0, RangeSuppliesId = 1 };

    explicit SmartAssociateDialogBase(QWidget *parent = nullptr, const QString &name = QString(),
                                      bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~SmartAssociateDialogBase() override;

    QGroupBox *groupBox1;
    QLabel *textLabel3;
    QComboBox *m_directionCombo;
    QLabel *textLabel1;
    QComboBox *m_rowCombo;
    QLabel *textLabel2;
    QComboBox *m_columnCombo;

    QGroupBox *m_templateButtonGroup;
    QRadioButton *m_allTemplatesRadio;
    QRadioButton *m_selectedTemplatesRadio;
    QRadioButton *m_regionTemplatesRadio;
    QComboBox *m_regionCombo;
    QCheckBox *m_skipCheck;
    // The exclusive group of the three template radio buttons. The skip
    // check box sits in the same box but not in this group: an exclusive
    // group would uncheck the radio buttons when it is checked.
    QButtonGroup *m_templateButtons;

    QGroupBox *m_supplyButtonGroup;
    QRadioButton *m_allSuppliesRadio;
    QRadioButton *m_rangeSuppliesRadio;
    QLabel *m_startLabel;
    QComboBox *m_startCombo;
    QLabel *m_endLabel;
    QComboBox *m_endCombo;
    QButtonGroup *m_supplyButtons;

    QPushButton *buttonOk;
    QPushButton *buttonCancel;

protected Q_SLOTS:
    virtual void languageChange();
    virtual void templateButtonClicked(int id);
    virtual void supplyButtonClicked(int id);

protected:
    void changeEvent(QEvent *e) override;
};

#endif

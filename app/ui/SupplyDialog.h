#ifndef ZELM_SUPPLYDIALOG_H
#define ZELM_SUPPLYDIALOG_H

#include "SupplyDialogBase.h"

class PowerSupply;
class QHostAddress;
class QRegularExpressionValidator;
class SupplyContainer;
class SupplyListBox;

// The interface editor: the supplies of the registry, the shown supply's
// details, and the programming of its name and address.
class SupplyDialog : public SupplyDialogBase
{
    Q_OBJECT
public:
    explicit SupplyDialog(SupplyContainer *container, QWidget *parent = nullptr,
                          const QString &name = QString(), bool modal = false,
                          Qt::WindowFlags fl = Qt::WindowFlags());
    ~SupplyDialog() override;

    SupplyListBox *supplyList() const { return m_supplyList; }

    // An address a supply can be programmed with and still be reached: not
    // in 0.0.0.0/8 or 127.0.0.0/8, below 224.0.0.0.
    static bool isProgrammableAddress(const QHostAddress &address);
    // An ID text the supply's 32-byte field holds whole: at most 31
    // characters, each of them Latin-1.
    static bool isProgrammableIDString(const QString &text);

protected Q_SLOTS:
    void refreshList() override;
    void filterSelected(int index) override;
    void sortSelected(int index) override;
    void handleIPChanged(const QString &text) override;
    void handleNameChanged(const QString &text) override;
    void handleLockChanged(bool on) override;
    void handleUpdateName() override;
    void handleUpdateIP() override;
    void handleDiscover() override;

private Q_SLOTS:
    void updateDisplay(PowerSupply *supply);
    void handleSupplyCount(int count);

private:
    // The enabling of the edits and Update buttons for supply's lock and
    // discovery.
    void applyEditRules(const PowerSupply *supply);
    void showLights(const PowerSupply *supply);
    void showTemplate(const PowerSupply *supply);

    SupplyContainer *m_container;
    SupplyListBox *m_supplyList = nullptr;
    QRegularExpressionValidator *m_ipValidator = nullptr;
    bool m_updating = false;
};

#endif

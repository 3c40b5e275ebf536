/*
 * Shows the details of the supply that is current in the list box and passes the user's edits on.
 * The list box drives the display: its updateDisplay signal hands over a supply, the slot of the
 * same name fills the widgets while m_updating is raised, and applyEditRules() then decides what
 * is enabled. The slots for user input ask the list for its current supply afresh and do nothing
 * when there is none. Typing a name or an address changes the model at once, while the two Update
 * slots send the text to the supply itself.
 */
#include "SupplyDialog.h"

#include "DialogSeam.h"
#include "FixtureItem.h"
#include "PowerSupply.h"
#include "SupplyContainer.h"
#include "SupplyListBox.h"
#include "TemplateItem.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// A line edit keeps its cursor unless the text really changes.
void showText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

SupplyDialog::SupplyDialog(SupplyContainer *container, QWidget *parent, const QString &name,
                           bool modal, Qt::WindowFlags fl)
    : SupplyDialogBase(parent, name, modal, fl), m_container(container)
{
    auto *frameLayout = new QVBoxLayout(m_listBoxFrame);
    frameLayout->setObjectName(QStringLiteral("m_listBoxFrameLayout"));
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_supplyList =
        new SupplyListBox(m_container, m_listBoxFrame, QStringLiteral("supply list box"));
    frameLayout->addWidget(m_supplyList);

    // Connected before the first row is made current at the end of the constructor, because that
    // selection is what first fills the detail widgets.
    connect(m_supplyList, &SupplyListBox::updateDisplay, this, &SupplyDialog::updateDisplay);
    connect(m_supplyList, &SupplyListBox::updateSupplyCount, this,
            &SupplyDialog::handleSupplyCount);
    // The list filled itself inside its own constructor, before the connections above existed, so
    // its first count has to be fetched by hand.
    handleSupplyCount(m_supplyList->count());

    m_ipValidator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}")), this);
    m_ipValidator->setObjectName(QStringLiteral("ip validator"));
    m_ipEdit->setValidator(m_ipValidator);

    // The first listed supply is selected on the map and on the network.
    m_supplyList->setCurrentRow(0);
}

SupplyDialog::~SupplyDialog() = default;

bool SupplyDialog::isProgrammableAddress(const QHostAddress &address)
{
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    // An address without an IPv4 form, the null address included, is refused here.
    if (!ok)
        return false;
    const quint32 first = value >> 24;
    return first != 0 && first != 127 && first < 224;
}

bool SupplyDialog::isProgrammableIDString(const QString &text)
{
    if (text.size() > 31)
        return false;
    // One character must fit one byte: U+00E9 passes, U+20AC does not. An empty text passes.
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

void SupplyDialog::handleSupplyCount(int count)
{
    m_countLabel->setText(count == 0 ? tr("No interfaces") : tr("%1 interfaces").arg(count));
}

void SupplyDialog::updateDisplay(PowerSupply *supply)
{
    if (!supply)
        return;
    {
        // Filling the edits may run handleNameChanged() and handleIPChanged(), which would write
        // the shown text back to the model. The rollback restores the earlier value, so a nested
        // call does not end the muting of an outer one.
        QScopedValueRollback<bool> mute(m_updating, true);
        showText(m_nameEdit, supply->IDString());
        showText(m_ipEdit, QString::fromLatin1(supply->addressText()));
        m_macLabel->setText(supply->MAC());
        // Eight hexadecimal digits with leading zeros, in capitals: 0x1a2b shows as 00001A2B.
        m_serialLabel->setText(
            QStringLiteral("%1").arg(supply->serialNumber(), 8, 16, QLatin1Char('0')).toUpper());
        m_versionLabel->setText(QString::number(supply->protocolVersion()));
        m_supplyLabel->setText(supply->versionString());
        // A change of state runs handleLockChanged, which is not muted.
        m_lockedCheck->setChecked(supply->locked());
        showLights(supply);
        m_discoverButton->setEnabled(supply->inWorld());
        showTemplate(supply);
    }
    // Whether or not the check box changed: the buttons follow the shown
    // supply, not the one shown before.
    applyEditRules(supply);
}

void SupplyDialog::showLights(const PowerSupply *supply)
{
    // Before a discovery of the lights the counts are not known, which must not look like a count
    // of 0.
    if (!supply->discoveredLights()) {
        m_outputLabel->setText(tr("Unknown"));
        m_fixtureLabel->setText(tr("Unknown"));
        return;
    }
    // Two ports with 50 and 20 nodes show as 2 and 70.
    const QList<int> ports = supply->blinkScanablePorts();
    qulonglong nodes = 0;
    for (int n : ports)
        nodes += supply->nodeCount(n);
    m_outputLabel->setText(QString::number(ports.size()));
    m_fixtureLabel->setText(QString::number(nodes));
}

void SupplyDialog::showTemplate(const PowerSupply *supply)
{
    const TemplateItem *t = supply->templateItem();
    if (!t) {
        const QString none = tr("Not associated");
        m_templateNameLabel->setText(none);
        m_templateOutputLabel->setText(none);
        m_templateFixtureLabel->setText(none);
        m_templateLightLabel->setText(none);
        return;
    }
    const QList<unsigned int> outputs = t->outputList();
    qlonglong fixtureSlots = 0;
    qlonglong lights = 0;
    // An empty slot counts as a slot but adds no lights: an output of three slots, two of them
    // holding fixtures of 50 nodes, gives 3 and 100.
    for (unsigned int output : outputs) {
        const int n = t->fixtureCount(output);
        fixtureSlots += n;
        for (int i = 0; i < n; ++i) {
            if (const FixtureItem *f = t->fixture(output, i))
                lights += f->nodeCount();
        }
    }
    m_templateNameLabel->setText(t->name());
    m_templateOutputLabel->setText(QString::number(outputs.size()));
    m_templateFixtureLabel->setText(QString::number(fixtureSlots));
    m_templateLightLabel->setText(QString::number(lights));
}

void SupplyDialog::applyEditRules(const PowerSupply *supply)
{
    const bool unlocked = !supply->locked();
    m_ipEdit->setEnabled(unlocked);
    m_nameEdit->setEnabled(unlocked);
    // A supply that is not discovered can still be edited in the model; only the buttons that send
    // to it stay off.
    const bool programmable = unlocked && supply->discovered();
    m_nameButton->setEnabled(programmable);
    m_ipButton->setEnabled(programmable);
}

void SupplyDialog::handleNameChanged(const QString &)
{
    if (m_updating)
        return;
    // The model takes the name at once; nothing goes to the supply.
    if (PowerSupply *s = m_supplyList->currentSupply())
        s->setIDString(m_nameEdit->text());
}

void SupplyDialog::handleIPChanged(const QString &)
{
    if (m_updating)
        return;
    PowerSupply *s = m_supplyList->currentSupply();
    if (!s)
        return;
    // A half-typed address such as "10.1." stops here, so the model keeps the last complete one.
    if (!m_ipEdit->hasAcceptableInput()) {
        m_ipButton->setEnabled(false);
        return;
    }
    // Four decimal groups: "010.001.001.001" is 10.1.1.1, never octal.
    const QHostAddress address = SupplyContainer::parseIPv4(m_ipEdit->text());
    if (address.isNull())
        return;
    s->setIP(address);
    // The same rule as in applyEditRules(), applied again because an incomplete text may have
    // switched the button off.
    m_ipButton->setEnabled(s->discovered() && !s->locked());
}

void SupplyDialog::handleLockChanged(bool on)
{
    PowerSupply *s = m_supplyList->currentSupply();
    if (!s)
        return;
    // Stored first, since applyEditRules() reads the lock back from the supply.
    s->setLocked(on);
    applyEditRules(s);
}

void SupplyDialog::handleUpdateName()
{
    PowerSupply *s = m_supplyList->currentSupply();
    if (!s)
        return;
    const QString text = m_nameEdit->text();
    // A text the supply cannot hold whole is refused rather than sent cut
    // or with substitutes while the model keeps the full text.
    if (!isProgrammableIDString(text) || !s->programIDString(text))
        DialogSeam::current()->critical(this, tr("Error"), tr("Failed to program interface name"));
}

void SupplyDialog::handleUpdateIP()
{
    PowerSupply *s = m_supplyList->currentSupply();
    if (!s)
        return;
    const QHostAddress address = SupplyContainer::parseIPv4(m_ipEdit->text());
    // The request is a broadcast keyed by the MAC: a supply given an address
    // it cannot be reached at would answer nothing afterwards.
    if (address.isNull() || !isProgrammableAddress(address)) {
        DialogSeam::current()->critical(this, tr("Error"),
                                        tr("Invalid IP address, not programming supply"));
        return;
    }
    if (!s->programIP(address))
        DialogSeam::current()->critical(this, tr("Error"), tr("Failed to program new IP address"));
}

void SupplyDialog::handleDiscover()
{
    if (PowerSupply *s = m_supplyList->currentSupply())
        s->discoverLights();
}

void SupplyDialog::refreshList()
{
    if (m_container)
        m_container->clear(true);
}

void SupplyDialog::filterSelected(int index)
{
    // The index is cast without a check, here and in sortSelected(), so the choices offered must
    // stand in the order of the enum's values. The list refills at once.
    m_supplyList->setFilter(FilterType(index));
}

void SupplyDialog::sortSelected(int index)
{
    m_supplyList->setSort(SortType(index));
}

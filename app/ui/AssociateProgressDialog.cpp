/*
 * Shows association progress in a Qt dialog and decides what create() hands out: the installed
 * factory's object, or this dialog when no factory is set. start() must come first; before it,
 * steps are dropped and wasCanceled() is false.
 */
#include "AssociateProgressDialog.h"

#include <QProgressDialog>

namespace {

AssociateProgress::Factory &installedFactory()
{
    static AssociateProgress::Factory factory;
    return factory;
}

} // namespace

AssociateProgressDialog::AssociateProgressDialog() = default;

AssociateProgressDialog::~AssociateProgressDialog() = default;

void AssociateProgressDialog::start(const QString &caption, const QString &label,
                                    const QString &cancelText, int total)
{
    m_dialog = std::make_unique<QProgressDialog>(label, cancelText, 0, total, nullptr);
    m_dialog->setObjectName(QStringLiteral("progress dialog"));
    m_dialog->setWindowTitle(caption);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setValue(0);
}

// On a modal dialog setValue() also processes events, so a Cancel click can register and other
// handlers can run before it returns.
void AssociateProgressDialog::setProgress(int step)
{
    if (m_dialog)
        m_dialog->setValue(step);
}

bool AssociateProgressDialog::wasCanceled() const
{
    return m_dialog && m_dialog->wasCanceled();
}

AssociateProgress::~AssociateProgress() = default;

std::unique_ptr<AssociateProgress> AssociateProgress::create()
{
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<AssociateProgressDialog>();
}

// An empty factory makes create() return the dialog again.
void AssociateProgress::installFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

// The program's progress dialog for smart association.

#include "AssociateProgress.h"

#include <QProgressDialog>

namespace {

AssociateProgress::Factory &installedFactory()
{
    // The factory is built on the first call, so installFactory() works however early it runs, and
    // the returned reference lets it overwrite the same object that create() reads.
    static AssociateProgress::Factory factory;
    return factory;
}

class AssociateProgressDialog : public AssociateProgress
{
public:
    void start(const QString &caption, const QString &label, const QString &cancelText,
               int total) override
    {
        m_dialog = std::make_unique<QProgressDialog>(label, cancelText, 0, total, nullptr);
        m_dialog->setObjectName(QStringLiteral("progress dialog"));
        m_dialog->setWindowTitle(caption);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        // Zero removes Qt's default wait before a progress dialog appears.
        m_dialog->setMinimumDuration(0);
        // For a modal dialog setValue() also processes pending events, which is how a click on the
        // cancel button reaches wasCanceled() while the work is running.
        m_dialog->setValue(0);
    }
    void setProgress(int step) override
    {
        if (m_dialog)
            m_dialog->setValue(step);
    }
    bool wasCanceled() const override { return m_dialog && m_dialog->wasCanceled(); }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace

AssociateProgress::~AssociateProgress() = default;

std::unique_ptr<AssociateProgress> AssociateProgress::create()
{
    // An empty std::function tests false, so the dialog is the default.
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<AssociateProgressDialog>();
}

void AssociateProgress::installFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

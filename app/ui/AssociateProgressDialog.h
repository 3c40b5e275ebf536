#ifndef ZELM_ASSOCIATEPROGRESSDIALOG_H
#define ZELM_ASSOCIATEPROGRESSDIALOG_H

#include "AssociateProgress.h"

#include <memory>

class QProgressDialog;

// The program's progress dialog for smart association: an application-modal
// QProgressDialog shown at once.
class AssociateProgressDialog : public AssociateProgress
{
public:
    AssociateProgressDialog();
    ~AssociateProgressDialog() override;

    void start(const QString &caption, const QString &label, const QString &cancelText,
               int total) override;
    void setProgress(int step) override;
    bool wasCanceled() const override;

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

#endif

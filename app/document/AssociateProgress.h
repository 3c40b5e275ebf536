#ifndef ZELM_ASSOCIATEPROGRESS_H
#define ZELM_ASSOCIATEPROGRESS_H

#include <QString>

#include <functional>
#include <memory>

// The modal progress dialog of smart association, behind a seam like the
// other dialogs (DialogSeam), so that tests press Stop without a modal loop.
// The program's version is a QProgressDialog (app/ui/AssociateProgressDialog).
class AssociateProgress
{
public:
    using Factory = std::function<std::unique_ptr<AssociateProgress>()>;

    virtual ~AssociateProgress();

    // Shows the dialog: caption, label, cancel button text, total steps.
    virtual void start(const QString &caption, const QString &label, const QString &cancelText,
                       int total) = 0;
    // Setting the total closes the dialog.
    virtual void setProgress(int step) = 0;
    virtual bool wasCanceled() const = 0;

    // A new dialog from the installed factory, or the program's own.
    static std::unique_ptr<AssociateProgress> create();
    // Installs a factory; an empty one goes back to the program's dialog.
    static void installFactory(Factory factory);
};

#endif

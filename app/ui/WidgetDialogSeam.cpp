/*
 * Answers the program's dialog requests with real Qt dialogs and holds the switch that lets
 * another seam take their place. Callers ask DialogSeam::current() for the seam in force; the
 * widget version builds a dialog, runs it modally and hands back the answer, leaving the caller's
 * variables alone on a cancel. The message calls share showBox(). The bodies at the end are base
 * class defaults, for a seam that overrides only part of the calls.
 */
#include "WidgetDialogSeam.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "RegionSelectionDialog.h"
#include "ScaleDialog.h"
#include "TemplateSelectionDialog.h"

namespace {
// Null means that no other seam is installed and current() falls back to the widget version. The
// pointer is not owned, so an installed seam must outlive its use or be taken out with
// install(nullptr).
DialogSeam *g_installed = nullptr;
}

DialogSeam::~DialogSeam() = default;

DialogSeam *DialogSeam::current()
{
    static WidgetDialogSeam widgets;
    return g_installed ? g_installed : &widgets;
}

void DialogSeam::install(DialogSeam *seam)
{
    g_installed = seam;
}

bool WidgetDialogSeam::getScale(QWidget *parent, double &horizontal, double &vertical)
{
    ScaleDialog dialog(parent, QStringLiteral("scale dialog"), true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Both values go into locals first, so the caller's factors change together or not at all.
    const double h = dialog.getHorizontalScale();
    const double v = dialog.getVerticalScale();
    // A factor of 0 (an empty edit, text that is no number) would collapse
    // the selection onto one line.
    if (!ScaleDialog::isUsableScale(h) || !ScaleDialog::isUsableScale(v))
        return false;
    horizontal = h;
    vertical = v;
    return true;
}

TemplateItem *WidgetDialogSeam::getTemplate(QWidget *parent, TemplateContainer *library)
{
    TemplateSelectionDialog dialog(library, parent, QStringLiteral("template dialog"), true);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // Null therefore has two causes: a cancel, or an accepted dialog with no current row. The
    // dialog's list does not own the templates, so the pointer outlasts the dialog, which is
    // destroyed on return.
    return dialog.getSelectedTemplate();
}

RegionItem *WidgetDialogSeam::getRegion(QWidget *parent, RegionContainer *regions)
{
    RegionSelectionDialog dialog(regions, parent, QStringLiteral("region dialog"), true);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return dialog.getSelectedRegion();
}

namespace {
// Boxes carry texts from files and peers (load errors, paths, versions):
// never read them as rich text.
QMessageBox::StandardButton showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                    const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
} // namespace

void WidgetDialogSeam::warning(QWidget *parent, const QString &title, const QString &text)
{
    showBox(parent, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

void WidgetDialogSeam::critical(QWidget *parent, const QString &title, const QString &text)
{
    showBox(parent, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

DialogSeam::Answer WidgetDialogSeam::question(QWidget *parent, const QString &title,
                                              const QString &text, Buttons buttons)
{
    QMessageBox::StandardButtons shown = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel)
        shown |= QMessageBox::Cancel;
    switch (showBox(parent, QMessageBox::Question, title, text, shown)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Reached by Cancel, which is also what closing a three-button box gives. A Yes/No box has
        // no third answer, so anything but Yes counts as No there.
        return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
    }
}

void WidgetDialogSeam::information(QWidget *parent, const QString &title, const QString &text)
{
    showBox(parent, QMessageBox::Information, title, text, QMessageBox::Ok);
}

bool WidgetDialogSeam::getText(QWidget *parent, const QString &title, const QString &label,
                               QString &text)
{
    // text is both the initial value and the result. An accepted empty answer still returns true,
    // so a cancel is told by the return value and not by the text.
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    if (ok)
        text = answer;
    return ok;
}

bool WidgetDialogSeam::getItem(QWidget *parent, const QString &title, const QString &label,
                               const QStringList &items, int current, QString &chosen)
{
    bool ok = false;
    // The false makes the list not editable, so the user can only pick from items.
    const QString answer = QInputDialog::getItem(parent, title, label, items, current, false, &ok);
    if (ok)
        chosen = answer;
    return ok;
}

QColor WidgetDialogSeam::getColor(QWidget *parent, const QColor &initial)
{
    // A cancel gives an invalid QColor, to be tested with isValid().
    return QColorDialog::getColor(initial, parent);
}

QString WidgetDialogSeam::getOpenFileName(QWidget *parent, const QString &caption,
                                          const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString WidgetDialogSeam::getSaveFileName(QWidget *parent, const QString &caption,
                                          const QString &dir, const QString &filter)
{
    // The caller asks its own overwrite question, as the program always has.
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

int WidgetDialogSeam::exec(QDialog *dialog)
{
    return dialog->exec();
}

// A seam that does not answer these dialogs sees each one cancelled.
void DialogSeam::information(QWidget *, const QString &, const QString &) {}
bool DialogSeam::getText(QWidget *, const QString &, const QString &, QString &) { return false; }
bool DialogSeam::getItem(QWidget *, const QString &, const QString &, const QStringList &, int,
                         QString &)
{
    return false;
}
// An invalid colour, an empty path and Rejected are what the real dialogs return on a cancel, so
// callers need no special case for these defaults.
QColor DialogSeam::getColor(QWidget *, const QColor &) { return QColor(); }
QString DialogSeam::getOpenFileName(QWidget *, const QString &, const QString &, const QString &)
{
    return QString();
}
QString DialogSeam::getSaveFileName(QWidget *, const QString &, const QString &, const QString &)
{
    return QString();
}
int DialogSeam::exec(QDialog *) { return QDialog::Rejected; }

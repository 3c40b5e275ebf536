#include "WidgetDialogSeam.h"

#include <QMessageBox>

#include "RegionSelectionDialog.h"
#include "ScaleDialog.h"
#include "TemplateSelectionDialog.h"

namespace {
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
    return dialog.getSelectedTemplate();
}

RegionItem *WidgetDialogSeam::getRegion(QWidget *parent, RegionContainer *regions)
{
    RegionSelectionDialog dialog(regions, parent, QStringLiteral("region dialog"), true);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return dialog.getSelectedRegion();
}

void WidgetDialogSeam::warning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, title, text);
}

void WidgetDialogSeam::critical(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::critical(parent, title, text);
}

DialogSeam::Answer WidgetDialogSeam::question(QWidget *parent, const QString &title,
                                              const QString &text, Buttons buttons)
{
    QMessageBox::StandardButtons shown = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel)
        shown |= QMessageBox::Cancel;
    switch (QMessageBox::question(parent, title, text, shown)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
    }
}

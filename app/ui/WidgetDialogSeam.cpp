#include "WidgetDialogSeam.h"

#include <QMessageBox>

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

bool WidgetDialogSeam::getScale(QWidget *, double &, double &)
{
    return false;
}

TemplateItem *WidgetDialogSeam::getTemplate(QWidget *, TemplateContainer *)
{
    return nullptr;
}

RegionItem *WidgetDialogSeam::getRegion(QWidget *, RegionContainer *)
{
    return nullptr;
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

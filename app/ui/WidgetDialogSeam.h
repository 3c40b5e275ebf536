#ifndef ZELM_WIDGETDIALOGSEAM_H
#define ZELM_WIDGETDIALOGSEAM_H

#include "DialogSeam.h"

// The program's dialog seam: runs the real modal dialogs and message boxes.
class WidgetDialogSeam : public DialogSeam
{
public:
    bool getScale(QWidget *parent, double &horizontal, double &vertical) override;
    TemplateItem *getTemplate(QWidget *parent, TemplateContainer *library) override;
    RegionItem *getRegion(QWidget *parent, RegionContainer *regions) override;
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void critical(QWidget *parent, const QString &title, const QString &text) override;
    Answer question(QWidget *parent, const QString &title, const QString &text,
                    Buttons buttons) override;
};

#endif

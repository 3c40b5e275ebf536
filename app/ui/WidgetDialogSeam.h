/*
 * Declares the overrides behind the widget seam; the class adds no data of its own. A call blocks
 * until the user has answered, and the reference parameters are written only when the bool result
 * is true.
 */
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
    // Answer::Cancel comes back only if buttons asks for YesNoCancel; otherwise a box closed
    // without Yes counts as No.
    Answer question(QWidget *parent, const QString &title, const QString &text,
                    Buttons buttons) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
    bool getText(QWidget *parent, const QString &title, const QString &label,
                 QString &text) override;
    bool getItem(QWidget *parent, const QString &title, const QString &label,
                 const QStringList &items, int current, QString &chosen) override;
    QColor getColor(QWidget *parent, const QColor &initial) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override;
    // The dialog does not ask before an existing file is chosen, so the caller has to confirm an
    // overwrite.
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override;
    int exec(QDialog *dialog) override;
};

#endif

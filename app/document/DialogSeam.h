#ifndef ZELM_DIALOGSEAM_H
#define ZELM_DIALOGSEAM_H

#include <QColor>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;
class RegionContainer;
class RegionItem;
class TemplateContainer;
class TemplateItem;

// The one way the document and the canvases open dialogs and message boxes.
// The program runs the real modal dialogs (WidgetDialogSeam, app/ui); a
// test installs its own implementation and answers without a modal loop.
//
// Every function runs the dialog as a child of parent (may be null) and
// returns only what the caller needs; a cancelled dialog never changes the
// out-parameters.
class DialogSeam
{
public:
    enum class Answer { Yes, No, Cancel };
    enum class Buttons { YesNo, YesNoCancel };

    virtual ~DialogSeam();

    // The scale dialog ("scale dialog"). True only when accepted with two
    // usable factors (numbers above 0); a factor of 0 or text that is no
    // number gives false, so the caller changes nothing.
    virtual bool getScale(QWidget *parent, double &horizontal, double &vertical) = 0;

    // The supply template choice ("template dialog"): the chosen template,
    // or null when cancelled or there is none.
    virtual TemplateItem *getTemplate(QWidget *parent, TemplateContainer *library) = 0;

    // The region choice ("region dialog"): the chosen region, or null.
    virtual RegionItem *getRegion(QWidget *parent, RegionContainer *regions) = 0;

    virtual void warning(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void critical(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual Answer question(QWidget *parent, const QString &title, const QString &text,
                            Buttons buttons) = 0;
    // The dialogs below answer as cancelled unless a seam says otherwise.
    virtual void information(QWidget *parent, const QString &title, const QString &text);

    // The toolkit's input dialogs: true when accepted, with the answer in
    // the last argument.
    virtual bool getText(QWidget *parent, const QString &title, const QString &label,
                         QString &text);
    virtual bool getItem(QWidget *parent, const QString &title, const QString &label,
                         const QStringList &items, int current, QString &chosen);
    // The colour dialog: the chosen colour, or an invalid one when cancelled.
    virtual QColor getColor(QWidget *parent, const QColor &initial);

    // File dialogs: the chosen path, or an empty text when cancelled.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter);
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter);

    // Runs a modal dialog the caller built (its exec()); a test fills the
    // dialog's widgets and answers without a modal loop.
    virtual int exec(QDialog *dialog);

    // The installed seam, or the program's widget dialogs when none is.
    static DialogSeam *current();
    // Installs seam (not owned); null goes back to the widget dialogs.
    static void install(DialogSeam *seam);
};

#endif

/*
 * Stands in for the application's dialogs without opening one itself. Scale, template, region and
 * message calls take their answer from plain fields and are recorded in counters or in the message
 * list; text, item, colour, file and exec calls go to optional hooks and are recorded as a list of
 * kinds. Each override notes the call and its parent widget before it answers, so a hook already
 * finds its own call recorded. The records add up over the object's life, as nothing here resets
 * them.
 */
#ifndef ZELM_SCRIPTEDDIALOGSEAM_H
#define ZELM_SCRIPTEDDIALOGSEAM_H

// A dialog seam for tests: answers every dialog from fields set beforehand
// and records what was asked. Installed for its lifetime.

#include <functional>

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "DialogSeam.h"

class ScriptedDialogSeam : public DialogSeam
{
public:
    struct Message {
        QString kind; // "warning", "critical", "question", "information"
        QString title;
        QString text;
    };

    // Installing is global and the destructor installs nullptr, not the seam that was there
    // before. Lifetimes must therefore not overlap: the first one destroyed would uninstall the
    // other as well.
    ScriptedDialogSeam() { DialogSeam::install(this); }
    ~ScriptedDialogSeam() override { DialogSeam::install(nullptr); }

    // Answers.
    bool scaleAccepted = false;
    double horizontalScale = 2.0;
    double verticalScale = 2.0;
    TemplateItem *chosenTemplate = nullptr;
    RegionItem *chosenRegion = nullptr;
    Answer answer = Answer::No;

    // What was asked.
    int scaleAsked = 0;
    int templateAsked = 0;
    int regionAsked = 0;
    QList<Message> messages;
    // Overwritten by each call, so it shows the latest parent only. The widget's lifetime is not
    // tracked; compare the pointer rather than use it once the window may be gone.
    QWidget *lastParent = nullptr;

    bool getScale(QWidget *parent, double &horizontal, double &vertical) override
    {
        ++scaleAsked;
        lastParent = parent;
        // Written as !(x > 0.0) so that NaN is refused along with zero and negative factors. On
        // refusal the caller's two variables keep their values.
        if (!scaleAccepted || !(horizontalScale > 0.0) || !(verticalScale > 0.0))
            return false;
        horizontal = horizontalScale;
        vertical = verticalScale;
        return true;
    }
    TemplateItem *getTemplate(QWidget *parent, TemplateContainer *) override
    {
        ++templateAsked;
        lastParent = parent;
        return chosenTemplate;
    }
    RegionItem *getRegion(QWidget *parent, RegionContainer *) override
    {
        ++regionAsked;
        lastParent = parent;
        return chosenRegion;
    }
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        lastParent = parent;
        messages.append({QStringLiteral("warning"), title, text});
    }
    void critical(QWidget *parent, const QString &title, const QString &text) override
    {
        lastParent = parent;
        messages.append({QStringLiteral("critical"), title, text});
    }
    // The buttons offered are ignored, so a test must choose an answer that fits the question.
    Answer question(QWidget *parent, const QString &title, const QString &text, Buttons) override
    {
        lastParent = parent;
        messages.append({QStringLiteral("question"), title, text});
        return answer;
    }
    void information(QWidget *parent, const QString &title, const QString &text) override
    {
        lastParent = parent;
        messages.append({QStringLiteral("information"), title, text});
    }

    // The other dialogs answer through hooks a test sets; without a hook
    // each is cancelled. Every call is recorded in asked, by kind ("text",
    // "item", "color", "open", "save", "exec").
    QStringList asked;
    std::function<bool(const QString &title, const QString &label, QString &text)> onText;
    std::function<bool(const QString &title, const QStringList &items, QString &chosen)> onItem;
    std::function<QColor(const QColor &initial)> onColor;
    std::function<QString(const QString &caption, const QString &dir, const QString &filter)> onOpenFile;
    std::function<QString(const QString &caption, const QString &dir, const QString &filter)> onSaveFile;
    // Fills the dialog's widgets and returns its result (QDialog::Accepted or Rejected).
    std::function<int(QDialog *dialog)> onExec;

    bool getText(QWidget *parent, const QString &title, const QString &label, QString &text) override
    {
        lastParent = parent;
        asked.append(QStringLiteral("text"));
        // The test for an empty hook comes first because calling an empty std::function throws.
        // Without a hook, text stays as the caller passed it.
        return onText && onText(title, label, text);
    }
    bool getItem(QWidget *parent, const QString &title, const QString &, const QStringList &items,
                 int, QString &chosen) override
    {
        lastParent = parent;
        asked.append(QStringLiteral("item"));
        return onItem && onItem(title, items, chosen);
    }
    QColor getColor(QWidget *parent, const QColor &initial) override
    {
        lastParent = parent;
        asked.append(QStringLiteral("color"));
        // An invalid colour is also what QColorDialog gives on cancel; the file dialogs below
        // likewise return a null string.
        return onColor ? onColor(initial) : QColor();
    }
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        lastParent = parent;
        asked.append(QStringLiteral("open"));
        return onOpenFile ? onOpenFile(caption, dir, filter) : QString();
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        lastParent = parent;
        asked.append(QStringLiteral("save"));
        return onSaveFile ? onSaveFile(caption, dir, filter) : QString();
    }
    int exec(QDialog *dialog) override
    {
        // There is no parent argument here, so it is read from the dialog, which may be null.
        lastParent = dialog ? dialog->parentWidget() : nullptr;
        asked.append(QStringLiteral("exec"));
        return onExec ? onExec(dialog) : int(QDialog::Rejected);
    }
};

#endif

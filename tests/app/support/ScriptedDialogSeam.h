#ifndef ZELM_SCRIPTEDDIALOGSEAM_H
#define ZELM_SCRIPTEDDIALOGSEAM_H

// A dialog seam for tests: answers every dialog from fields set beforehand
// and records what was asked. Installed for its lifetime.

#include <QList>
#include <QString>

#include "DialogSeam.h"

class ScriptedDialogSeam : public DialogSeam
{
public:
    struct Message {
        QString kind; // "warning", "critical", "question"
        QString title;
        QString text;
    };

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
    QWidget *lastParent = nullptr;

    bool getScale(QWidget *parent, double &horizontal, double &vertical) override
    {
        ++scaleAsked;
        lastParent = parent;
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
    Answer question(QWidget *parent, const QString &title, const QString &text, Buttons) override
    {
        lastParent = parent;
        messages.append({QStringLiteral("question"), title, text});
        return answer;
    }
};

#endif

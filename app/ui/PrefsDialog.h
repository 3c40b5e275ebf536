#ifndef ZELM_PREFSDIALOG_H
#define ZELM_PREFSDIALOG_H

#include <QColor>

#include "PrefsDialogBase.h"

class QFrame;

// The preferences: colours and performance switches. Reads the settings
// when made and writes them all back on OK; applies nothing itself.
class PrefsDialog : public PrefsDialogBase
{
    Q_OBJECT
public:
    explicit PrefsDialog(QWidget *parent = nullptr, const QString &name = QString(),
            bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());

protected Q_SLOTS:
    void setBackgroundColor() override;
    void setSelColor() override;
    void setFirstColor() override;
    void setLastColor() override;
    void setNodeColor() override;
    void setRegionColor() override;
    void handleOk() override;
    void resetColors() override;
    void setCanvasColor() override;
    void autoSaveStateChanged(int state) override;

private:
    // Lets the user pick a new colour for colour; a cancelled dialog keeps it.
    void getColor(QColor &colour);
    void updateFrames();
    static void fill(QFrame *frame, const QColor &colour);

    QColor m_selColor;
    QColor m_firstColor;
    QColor m_lastColor;
    QColor m_nodeColor;
    QColor m_regionColor;
    QColor m_canvasColor;
    QColor m_backgroundColor;
};

#endif

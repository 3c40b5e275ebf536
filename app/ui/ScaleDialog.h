#ifndef ZELM_SCALEDIALOG_H
#define ZELM_SCALEDIALOG_H

#include "ScaleDialogBase.h"

class QDoubleValidator;

// Horizontal and vertical factors for scaling the selected nodes.
class ScaleDialog : public ScaleDialogBase
{
    Q_OBJECT
public:
    explicit ScaleDialog(QWidget *parent = nullptr, const QString &name = QString(),
                         bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());

    // The edit's text as a number; 0.0 when it is none.
    double getHorizontalScale() const;
    double getVerticalScale() const;

    // A factor that can be applied: a finite number above 0. The edits may
    // hold text the validators only call intermediate (empty, "0").
    static bool isUsableScale(double factor);

private:
    QDoubleValidator *m_horizontalValidator;
    QDoubleValidator *m_verticalValidator;
};

#endif

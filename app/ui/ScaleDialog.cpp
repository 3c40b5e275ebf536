/*
 * Takes two scale factors as text and returns them as numbers. The validators only restrict
 * typing, so a caller should pass each factor through isUsableScale() before applying it.
 */
#include "ScaleDialog.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <cmath>

namespace {
QDoubleValidator *makeValidator(QObject *parent)
{
    auto *v = new QDoubleValidator(1.0, 50.0, 2, parent);
    // The text is read with the C locale's toDouble, so the validator must
    // not accept another locale's decimal comma.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    v->setLocale(c);
    return v;
}
} // namespace

ScaleDialog::ScaleDialog(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags fl)
    : ScaleDialogBase(parent, name, modal, fl),
      m_horizontalValidator(makeValidator(this)),
      m_verticalValidator(makeValidator(this))
{
    m_horizontalEdit->setValidator(m_horizontalValidator);
    m_verticalEdit->setValidator(m_verticalValidator);
}

double ScaleDialog::getHorizontalScale() const
{
    return m_horizontalEdit->text().toDouble();
}

double ScaleDialog::getVerticalScale() const
{
    return m_verticalEdit->text().toDouble();
}

bool ScaleDialog::isUsableScale(double factor)
{
    // The validators' limits of 1 and 50 are not repeated here: 0.5 passes, while 0, negative
    // numbers, infinity and NaN fail.
    return std::isfinite(factor) && factor > 0.0;
}

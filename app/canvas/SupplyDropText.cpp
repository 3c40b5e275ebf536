#include "SupplyDropText.h"

#include <QStringView>

bool parseSupplyDropText(const QString &text, quint32 &serial)
{
    QStringView digits = QStringView(text).trimmed();
    if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return false;
    // Digit by digit: the toolkit's own conversions take a "0x" prefix, and
    // on 64-bit systems values beyond 32 bits.
    quint64 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int d;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else
            return false;
        value = value * 16 + quint64(d);
        if (value > 0xFFFFFFFFull) // leading zeros never get here
            return false;
    }
    serial = quint32(value);
    return true;
}

#ifndef ZELM_SUPPLYDROPTEXT_H
#define ZELM_SUPPLYDROPTEXT_H

#include <QString>
#include <QtGlobal>

// The text a supply drag carries: the supply's serial number in hexadecimal,
// as the interface editor writes it (lower case, no prefix). Accepted are
// optional blanks around it, one optional "+", one or more hexadecimal
// digits of either case and a value of at most 0xFFFFFFFF. Anything else
// ("0x1a2b", "-1", "1a 2b", a word, a 33-bit value) is no supply drag.
// serial is set only when the text is accepted.
bool parseSupplyDropText(const QString &text, quint32 &serial);

#endif

// Bytes as a stored settings value through the strict readers. The first
// byte chooses the form the store hands back: text (UTF-8 or Latin-1), raw
// bytes, a list of texts (an INI value with commas), or a number.
#include "FuzzSupport.h"

#include <QDataStream>
#include <QStringList>

#include <cstring>

#include "ZelmSettings.h"

namespace {

QVariant storedValue(const uint8_t *data, size_t size)
{
    const int form = size > 0 ? data[0] % 7 : 0;
    const QByteArray rest = size > 0 ? FuzzSupport::bytes(data + 1, size - 1) : QByteArray();
    switch (form) {
    case 0:
        return QString::fromUtf8(rest);
    case 1:
        return QString::fromLatin1(rest);
    case 2:
        return rest;
    case 3:
        return QString::fromUtf8(rest).split(QLatin1Char(','));
    case 4: {
        qint64 n = 0;
        std::memcpy(&n, rest.constData(), size_t(qMin<qsizetype>(rest.size(), 8)));
        return QVariant::fromValue(n);
    }
    case 5: {
        // A colour the store kept as a variant of its own.
        QDataStream in(rest);
        QColor c;
        in >> c;
        return c;
    }
    default: {
        double d = 0;
        std::memcpy(&d, rest.constData(), size_t(qMin<qsizetype>(rest.size(), 8)));
        return d;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVariant stored = storedValue(data, size);
    (void)ZelmSettings::parseInt(stored);
    (void)ZelmSettings::parseBool(stored);
    const std::optional<QColor> colour = ZelmSettings::parseColor(stored);
    if (colour && !colour->isValid())
        FuzzSupport::fail("an invalid colour was taken");
    return 0;
}

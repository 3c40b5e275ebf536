/*
 * Reads and writes the program's settings in layers. The parsers turn one stored variant into a
 * typed value or nothing; the readers look up a key, run the matching parser and fall back to the
 * caller's default; the path functions add a fixed key and a short-lived store from open().
 * Strings have no parser: a key that is present wins over the default even when its text is empty.
 */
#include "ZelmSettings.h"

#include <QDir>

#include <cstring>

namespace ZelmSettings {

std::unique_ptr<QSettings> open()
{
    auto settings = std::make_unique<QSettings>(QSettings::UserScope,
                                                QString::fromLatin1(Organisation),
                                                QString::fromLatin1(Product));
    settings->setFallbacksEnabled(false);
    return settings;
}

std::optional<int> parseInt(const QVariant &stored)
{
    if (!stored.isValid())
        return std::nullopt;
    const QString text = stored.toString().trimmed();
    bool ok = false;
    // The text must convert as a whole: "12px", "0x10", an empty text and 3000000000, which
    // exceeds int, all leave ok false, while " 42 " gives 42 after trimming.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<bool> parseBool(const QVariant &stored)
{
    if (!stored.isValid())
        return std::nullopt;
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // QVariant::toBool() would take a text such as "no" or "2" for true. Here "TRUE" and " 1 "
    // give true, while "no" and "2" give nothing.
    const QString text = stored.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

namespace {

// A colour the store kept as a variant is read back by the toolkit's stream
// operator, which takes the colour model as stored without checking it: a
// model outside the enumeration makes every use of that colour undefined, so
// it is looked at in the bytes (the model is QColor's first member) first.
bool knownColourModel(const QVariant &colour)
{
    static_assert(sizeof(QColor::Invalid) == sizeof(int), "QColor keeps its model as an int");
    int model = QColor::Invalid;
    // The variant must hold a QColor, which parseColor() checks before calling. Copying the bytes
    // into an int avoids reading an enum object with an out-of-range value.
    std::memcpy(&model, colour.constData(), sizeof model);
    return model >= QColor::Invalid && model <= QColor::ExtendedRgb;
}

} // namespace

std::optional<QColor> parseColor(const QVariant &stored)
{
    if (!stored.isValid())
        return std::nullopt;
    if (stored.typeId() == QMetaType::QColor) {
        if (!knownColourModel(stored))
            return std::nullopt;
        const QColor c = stored.value<QColor>();
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    }
    const QColor c = QColor::fromString(stored.toString().trimmed());
    if (!c.isValid())
        return std::nullopt;
    return c;
}

int readInt(const QSettings &settings, const QString &key, int def, bool *stored)
{
    const std::optional<int> v = settings.contains(key) ? parseInt(settings.value(key))
                                                         : std::nullopt;
    // False covers both a missing key and a value that does not convert. The result alone cannot
    // tell def from a stored value equal to it.
    if (stored)
        *stored = v.has_value();
    return v.value_or(def);
}

bool readBool(const QSettings &settings, const QString &key, bool def, bool *stored)
{
    const std::optional<bool> v = settings.contains(key) ? parseBool(settings.value(key))
                                                          : std::nullopt;
    if (stored)
        *stored = v.has_value();
    return v.value_or(def);
}

QColor readColor(const QSettings &settings, const QString &key, const QColor &def)
{
    if (!settings.contains(key))
        return def;
    return parseColor(settings.value(key)).value_or(def);
}

QString readString(const QSettings &settings, const QString &key, const QString &def)
{
    return settings.contains(key) ? settings.value(key).toString() : def;
}

int readAutosaveInterval(const QSettings &settings)
{
    // A stored "0" or "-5" converts, so the range test below has to replace it with 300000; "abc"
    // already comes back as 300000. A stored 1 is kept.
    const int ms = readInt(settings, QString::fromLatin1(AutosaveMS), DefaultAutosaveMS);
    return ms > 0 ? ms : DefaultAutosaveMS;
}

QString filePath()
{
    // The temporary store lives until the end of this statement, long enough for readString() to
    // return its own QString.
    return readString(*open(), QString::fromLatin1(FilePath), QDir::homePath());
}

void setFilePath(const QString &path)
{
    // The temporary store is destroyed at the end of this statement, and its destructor flushes
    // the change.
    open()->setValue(QString::fromLatin1(FilePath), path);
}

void setImagePath(const QString &path)
{
    open()->setValue(QString::fromLatin1(ImagePath), path);
}

QString templateFilePath()
{
    return readString(*open(), QString::fromLatin1(TemplatePath),
                      QString::fromLatin1(DefaultTemplatePath));
}

void setTemplateFilePath(const QString &path)
{
    open()->setValue(QString::fromLatin1(TemplatePath), path);
}

} // namespace ZelmSettings

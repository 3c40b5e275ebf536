// The strict settings readers on stored values that a hand-edited or
// foreign settings file can hold, beyond the texts the program writes.
#include <QtTest>

#include <QDataStream>
#include <QFile>

#include "ZelmSettings.h"

namespace {

QByteArray fixture(const QString &name)
{
    QFile f(qEnvironmentVariable("ZELM_TEST_DATA") + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A colour as the store reads back a "@Variant(...)" value.
QVariant streamedColour(const QByteArray &bytes)
{
    QDataStream in(bytes);
    QColor c;
    in >> c;
    return c;
}

} // namespace

class TestSettingsReaders : public QObject
{
    Q_OBJECT
private slots:
    void colourVariants();
};

// A colour variant whose stored colour model is outside the toolkit's enumeration
// (found by fuzz_settings; the fixture is its input, a form byte and then
// the streamed colour) counts as absent; a sound one is taken as it is.
void TestSettingsReaders::colourVariants()
{
    const QByteArray found = fixture(QStringLiteral("fuzz-settings-colour-model-32.bin"));
    QCOMPARE(found.size(), 7);
    QCOMPARE(found.at(0) % 7, 5); // the fuzz target's colour-variant form
    QVERIFY(!ZelmSettings::parseColor(streamedColour(found.mid(1))).has_value());

    QByteArray sound;
    {
        QDataStream out(&sound, QIODevice::WriteOnly);
        out << QColor(10, 20, 30, 40);
    }
    const std::optional<QColor> taken = ZelmSettings::parseColor(streamedColour(sound));
    QVERIFY(taken.has_value());
    QCOMPARE(*taken, QColor(10, 20, 30, 40));
    QVERIFY(!ZelmSettings::parseColor(QVariant::fromValue(QColor())).has_value());
}

QTEST_GUILESS_MAIN(TestSettingsReaders)
#include "tst_settingsreaders.moc"

#ifndef TESTS_TEMPHOMETEST_H
#define TESTS_TEMPHOMETEST_H

// The file tests' common start: every test function gets a fresh folder of
// its own with HOME inside it, so that the home template file, the recent
// files and the settings store are the function's alone.

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include "ZelmSettings.h"

class TempHomeTest : public QObject
{
protected:
    // From init(): false when the folder could not be made.
    bool makeTempHome()
    {
        m_tmp = new QTemporaryDir;
        if (!m_tmp->isValid())
            return false;
        m_home = m_tmp->filePath(QStringLiteral("home"));
        QDir().mkpath(m_home);
        qputenv("HOME", m_home.toUtf8());
        ZelmSettings::open()->clear();
        return true;
    }

    // From cleanup().
    void removeTempHome()
    {
        delete m_tmp;
        m_tmp = nullptr;
    }

    QString path(const QString &name) const { return m_tmp->filePath(name); }

    QTemporaryDir *m_tmp = nullptr;
    QString m_home;
};

#endif

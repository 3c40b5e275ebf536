#ifndef ZELM_FUZZ_FUZZSUPPORT_H
#define ZELM_FUZZ_FUZZSUPPORT_H

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

// Warnings of the code under test are expected on bad input; printing them
// would only slow the run down.
inline void quiet(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
        std::abort();
    }
}

// One application object for the whole run (timers and sockets need it).
inline void startApplication(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    static QCoreApplication *app = new QCoreApplication(*argc, *argv);
    Q_UNUSED(app);
}

// A broken property of the code under test: report it and stop, so that
// libFuzzer keeps the input.
[[noreturn]] inline void fail(const char *what, const QByteArray &detail = QByteArray())
{
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n%s\n", what, detail.constData());
    std::abort();
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace FuzzSupport

#endif

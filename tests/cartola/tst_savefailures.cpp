// Saving a map through QSaveFile when the disk cannot take it: a full file
// system and a file size limit. The save or its commit must fail, and the
// previous file must stay byte for byte as it was, with nothing left beside
// it. Each case runs in a child process, which takes the limit on itself.
#include <QtTest>

#include <QDir>
#include <QSaveFile>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sched.h>
#include <csignal>
#include <unistd.h>

#include <functional>

#include "MapTestSupport.h"

using namespace MapTest;

namespace {

const QByteArray Previous("<vellmap>\n <mapfileversion>2</mapfileversion>\n</vellmap>\n");

// About 180 KB once saved.
void fillLargeModel(VellMapModel &m)
{
    fillSmallModel(m);
    for (quint32 n = 1; n <= 2000; ++n) {
        auto *r = new VellRegion;
        r->number = n;
        r->name = QStringLiteral("Region number %1 of the large test model").arg(n);
        m.regions.insert(n, r);
    }
}

// The child's exit codes.
enum Outcome { Failed = 0, Saved = 1, Skipped = 2 };

// Saves the large model to path the way the program does; Failed when the
// save or the commit reported the failure.
int saveThroughSaveFile(const QString &path)
{
    VellMapModel m;
    fillLargeModel(m);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failed;
    QTextStream stream(&file);
    if (!m.save(stream)) {
        file.cancelWriting();
        file.commit();
        return Failed;
    }
    return file.commit() ? Saved : Failed;
}

int inChild(const std::function<int()> &body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void writePrevious(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(Previous), qint64(Previous.size()));
}

} // namespace

class TestSaveFailures : public QObject
{
    Q_OBJECT
private slots:
    void fileSizeLimit();
    void fullFileSystem();
};

void TestSaveFailures::fileSizeLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.vlp"));
    writePrevious(path);
    const int outcome = inChild([&] {
        // Beyond the limit a write fails with EFBIG instead of the signal.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16 * 1024, 16 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return int(Skipped);
        return saveThroughSaveFile(path);
    });
    QCOMPARE(outcome, int(Failed));
    QCOMPARE(readFile(path), Previous);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("map.vlp")});

    // Within the limit the same save goes through.
    QCOMPARE(inChild([&] { return saveThroughSaveFile(path); }), int(Saved));
    QVERIFY(readFile(path).size() > 16 * 1024);
}

void TestSaveFailures::fullFileSystem()
{
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(mountPoint));
    const QString path = mountPoint + QStringLiteral("/map.vlp");
    // A 64 KiB file system of the child's own, holding the previous file.
    const int outcome = inChild([&]() -> int {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("zelm-test", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
            return Skipped;
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(Previous) != Previous.size())
                return Skipped;
        }
        const int saved = saveThroughSaveFile(path);
        // Report through the exit code what the file system holds now.
        QFile f(path);
        const bool same = f.open(QIODevice::ReadOnly) && f.readAll() == Previous;
        const bool alone = QDir(mountPoint).entryList(QDir::Files | QDir::Hidden)
                           == QStringList{QStringLiteral("map.vlp")};
        return saved + (same ? 0 : 10) + (alone ? 0 : 20);
    });
    if (outcome == Skipped)
        QSKIP("no private mount namespace for a small file system");
    QCOMPARE(outcome, int(Failed));
}

QTEST_GUILESS_MAIN(TestSaveFailures)
#include "tst_savefailures.moc"

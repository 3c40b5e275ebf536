// Bytes as a map or template file through Cartola's reader. A file that
// loads is saved, and the saved text must load again and save the same
// lines: a save that cannot be read back, or reads back other values, loses
// the user's map. Only the order may differ, since records that share a key
// (several without an id) walk in the dictionary's order for duplicates.
#include "FuzzSupport.h"

#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "VellMapModel.h"

namespace {

QTemporaryDir *workDir = nullptr;

QString writeFile(const QString &name, const QByteArray &content)
{
    const QString path = workDir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        FuzzSupport::fail("cannot write the input file");
    return path;
}

QByteArray saved(VellMapModel &model)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QTextStream stream(&buffer);
    if (!model.save(stream))
        FuzzSupport::fail("save into a buffer failed");
    return out;
}

QList<QByteArray> sortedLines(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::startApplication(argc, argv);
    // Memory-backed when it can be: every run writes two files.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/zelm-fuzz-XXXXXX")
                                                                  : QDir::tempPath() + QStringLiteral("/zelm-fuzz-XXXXXX");
    workDir = new QTemporaryDir(base);
    if (!workDir->isValid())
        FuzzSupport::fail("no work folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = writeFile(QStringLiteral("input.vlp"), FuzzSupport::bytes(data, size));
    QByteArray first;
    {
        VellMapModel model;
        if (!model.loadFromFile(input)) {
            if (model.getLastError().isEmpty())
                FuzzSupport::fail("a failed load gave no error text");
            return 0;
        }
        first = saved(model);
    }
    const QString again = writeFile(QStringLiteral("saved.vlp"), first);
    VellMapModel reloaded;
    if (!reloaded.loadFromFile(again))
        FuzzSupport::fail("the saved file does not load", reloaded.getLastError().toUtf8() + "\n" + first);
    const QByteArray second = saved(reloaded);
    if (second != first && sortedLines(second) != sortedLines(first))
        FuzzSupport::fail("the saved file saves differently", first + "\n----\n" + second);
    return 0;
}

#include "MapFileWriter.h"

#include <QSaveFile>
#include <QTextStream>

#include "VellMapModel.h"

namespace MapFileWriter {

bool save(VellMapModel &model, const QString &path, QString *error)
{
    // No direct-write fallback: writing into the target itself is exactly
    // what may leave it truncated.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    const bool written = model.save(stream) && stream.status() == QTextStream::Ok;
    if (!written) {
        if (error)
            *error = file.errorString();
        return false; // the temporary file goes with the QSaveFile
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace MapFileWriter

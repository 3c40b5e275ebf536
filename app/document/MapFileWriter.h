#ifndef ZELM_MAPFILEWRITER_H
#define ZELM_MAPFILEWRITER_H

#include <QString>

class VellMapModel;

namespace MapFileWriter {

// Writes a map or template model to path as UTF-8, atomically: the text goes
// into a temporary file beside the target, which replaces the target only
// when every byte was written. A full disk, a size limit or a crash part way
// through leaves the old file as it was. False when the file could not be
// written; the toolkit's reason goes to error when given.
bool save(VellMapModel &model, const QString &path, QString *error = nullptr);

} // namespace MapFileWriter

#endif

#ifndef MANAGERLINK_MESSAGEREADER_P_H
#define MANAGERLINK_MESSAGEREADER_P_H

#include <QByteArrayView>
#include <QDomDocument>
#include <QString>

// Private to the library.
namespace MessageReader {

// As Message::parseDocument on the Latin-1 text of latin1, but a document
// the screen refuses (too many nodes, attributes, a DTD subset) is refused
// before it is decoded, with the same error texts and positions.
bool parseLatin1Document(QByteArrayView latin1, QDomDocument &doc, QString *errorMsg, int *errorLine,
                         int *errorColumn);

} // namespace MessageReader

#endif

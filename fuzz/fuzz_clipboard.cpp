// Bytes as "application/zelm_template" clipboard data through the decode.
// What decodes is within its limits, and the copy of it decodes again to
// the same number of entries (a copied template always pastes).
#include "FuzzSupport.h"

#include <cmath>

#include <QWidget> // MapItemDrag.h holds a QPointer<QWidget>

#include "MapItemDrag.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<MapItemDragObject> list;
    if (!MapItemDrag::decode(FuzzSupport::bytes(data, size), list)) {
        if (!list.isEmpty())
            FuzzSupport::fail("a failed decode left entries");
        return 0;
    }
    for (const MapItemDragObject &e : list) {
        if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.rotation))
            FuzzSupport::fail("a decoded value is not finite");
        if (std::fabs(e.x) > MapItemDrag::CoordinateLimit || std::fabs(e.y) > MapItemDrag::CoordinateLimit)
            FuzzSupport::fail("a decoded position is beyond the limit");
    }
    const QByteArray copy = MapItemDrag::encode(list);
    QList<MapItemDragObject> again;
    if (!list.isEmpty() && (!MapItemDrag::decode(copy, again) || again.size() != list.size()))
        FuzzSupport::fail("the copy of a decoded clipboard does not decode", copy);
    return 0;
}

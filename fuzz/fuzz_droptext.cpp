// Bytes as the text of a supply dropped on the map (UTF-8, as a text drag
// carries it) through the serial parser.
#include "FuzzSupport.h"

#include "SupplyDropText.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    quint32 serial = 0;
    (void)parseSupplyDropText(QString::fromUtf8(FuzzSupport::bytes(data, size)), serial);
    return 0;
}

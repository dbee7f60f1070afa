// Fuzz target: the server's packet decoder. Each input arrives as one packet from a connected
// client that owns one of the server's actors.

#include "NetFuzzSession.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > static_cast<size_t>(NetMaxPacketSize))
    {
        return -1;
    }
    FNetFuzzSession::Get().SendToServer(Data, static_cast<int32>(Size));
    return 0;
}

// Fuzz target: the client's packet decoder. Each input arrives as one packet from the server,
// whose player controller and two actors the client already has copies of.

#include "NetFuzzSession.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > static_cast<size_t>(NetMaxPacketSize))
    {
        return -1;
    }
    FNetFuzzSession::Get().SendToClient(Data, static_cast<int32>(Size));
    return 0;
}

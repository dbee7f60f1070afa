#pragma once

// Counters of one net driver, since it was created.

#include "core/CoreTypes.h"

struct FNetDriverStats
{
    int64 PacketsSent = 0;        // packets handed to the transport
    int64 PacketsReceived = 0;    // packets taken from the transport
    int64 BytesSent = 0;          // bytes of those packets
    int64 BytesReceived = 0;      // bytes of those packets
    int64 RejectedPackets = 0;    // whole packets refused: framing, header or size
    int64 DroppedMessages = 0;    // single messages refused: malformed, unknown target or not allowed
    int64 UnknownGUIDs = 0;       // references and targets that name no known actor
    int64 UnknownFunctions = 0;   // remote calls with a function id the class does not have
    int64 BadArrayLengths = 0;    // arrays and strings longer than the input or the limit
    int64 DroppedRemoteCalls = 0; // calls not sent or not run: no owning connection, or not the owner
    int64 ValidationFailures = 0; // server calls whose validation refused them
    int64 ClosedConnections = 0;  // connections that ended, for any reason
    int64 OwnerLoops = 0;         // replicated owners refused: they would close an owner loop
    int64 NonFiniteValues = 0;    // objects whose NaN or infinite replicated values were not sent (once each)
    int64 OversizedValues = 0;    // replicated properties of an actor not sent: larger than one message (once each)
};

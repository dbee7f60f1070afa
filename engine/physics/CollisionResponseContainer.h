#pragma once

// A response for every collision channel.

#include "physics/CollisionChannel.h"

#include <array>

class UScriptStruct;

struct FCollisionResponseContainer
{
public:
    static UScriptStruct* StaticStruct(); // reflected struct "CollisionResponseContainer", a field per channel
    /// Each channel's default response from the project's channel settings.
    static FCollisionResponseContainer GetDefaultResponseContainer();

    /// Every channel blocks.
    FCollisionResponseContainer() { SetAllChannels(ECR_Block); }
    /// Every channel gets DefaultResponse.
    explicit FCollisionResponseContainer(ECollisionResponse DefaultResponse) { SetAllChannels(DefaultResponse); }

    /// The response to Channel; a channel outside the table is ignored.
    ECollisionResponse GetResponse(ECollisionChannel Channel) const
    {
        return IsValidChannel(Channel) ? static_cast<ECollisionResponse>(Responses[static_cast<size_t>(Channel)]) : ECR_Ignore;
    }
    /// Sets one channel; returns whether the value changed.
    bool SetResponse(ECollisionChannel Channel, ECollisionResponse NewResponse)
    {
        check(IsValidChannel(Channel) && NewResponse >= ECR_Ignore && NewResponse < ECR_MAX);
        const uint8 Value = static_cast<uint8>(NewResponse);
        const bool bChanged = Responses[static_cast<size_t>(Channel)] != Value;
        Responses[static_cast<size_t>(Channel)] = Value;
        return bChanged;
    }
    /// Sets every channel; returns whether any value changed.
    bool SetAllChannels(ECollisionResponse NewResponse)
    {
        bool bChanged = false;
        for (int32 Channel = 0; Channel < ECC_MAX; ++Channel)
        {
            bChanged |= SetResponse(static_cast<ECollisionChannel>(Channel), NewResponse);
        }
        return bChanged;
    }
    /// Per channel, the weaker of A's and B's responses.
    static FCollisionResponseContainer CreateMinContainer(const FCollisionResponseContainer& A, const FCollisionResponseContainer& B)
    {
        FCollisionResponseContainer Out;
        for (size_t Channel = 0; Channel < Out.Responses.size(); ++Channel)
        {
            Out.Responses[Channel] = A.Responses[Channel] < B.Responses[Channel] ? A.Responses[Channel] : B.Responses[Channel];
        }
        return Out;
    }
    bool operator==(const FCollisionResponseContainer& Other) const { return Responses == Other.Responses; } // every channel alike

    static bool IsValidChannel(ECollisionChannel Channel) { return Channel >= 0 && Channel < ECC_MAX; } // 0 .. ECC_MAX − 1

private:
    std::array<uint8, ECC_MAX> Responses{};
};

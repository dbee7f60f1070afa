/*
 * Holds one program-wide table with the default response and display name of each collision
 * channel, and describes channels, responses and response tables to the reflection system. New
 * default containers are filled from that table as it stands at the time of the call, so project
 * settings have to be applied before the containers that should reflect them are made. Text import
 * finds channels by the same names and display names, and reflection exposes each channel's byte
 * as a field of its own.
 */
#include "physics/CollisionChannel.h"

#include "object/Reflection.h"
#include "physics/CollisionResponseContainer.h"

#include <array>
#include <cstddef>

namespace
{
// Indexed by channel value, so the order must match ECollisionChannel. These strings are also the
// reflected field names and the keys accepted in text, so renaming one changes what existing data
// can be read.
const char* const ChannelNames[ECC_MAX] = {"WorldStatic", "WorldDynamic", "Pawn", "Visibility", "Camera", "PhysicsBody", "Vehicle", "Destructible",
    "EngineTraceChannel1", "EngineTraceChannel2", "EngineTraceChannel3", "EngineTraceChannel4", "EngineTraceChannel5", "EngineTraceChannel6",
    "GameTraceChannel1", "GameTraceChannel2", "GameTraceChannel3", "GameTraceChannel4"};

struct FChannelSetting
{
    ECollisionResponse DefaultResponse = ECR_Block;
    FName DisplayName;
};

// The table is built on the first call, not at program start, so no FName is created before a
// caller needs it. Callers get a reference and change the shared entries in place.
std::array<FChannelSetting, ECC_MAX>& ChannelSettings()
{
    static std::array<FChannelSetting, ECC_MAX> Settings = [] {
        std::array<FChannelSetting, ECC_MAX> Initial;
        for (int32 Channel = 0; Channel < ECC_MAX; ++Channel)
        {
            Initial[static_cast<size_t>(Channel)].DisplayName = FName(ChannelNames[Channel]);
        }
        return Initial;
    }();
    return Settings;
}

FChannelSetting& SettingOf(ECollisionChannel Channel)
{
    // ECC_MAX is a bound and not a channel, so it fails here as a negative value does.
    check(FCollisionResponseContainer::IsValidChannel(Channel));
    return ChannelSettings()[static_cast<size_t>(Channel)];
}
} // namespace

ECollisionResponse FCollisionChannelSettings::GetDefaultResponse(ECollisionChannel Channel)
{
    return SettingOf(Channel).DefaultResponse;
}

FName FCollisionChannelSettings::GetDisplayName(ECollisionChannel Channel)
{
    return SettingOf(Channel).DisplayName;
}

const char* FCollisionChannelSettings::GetChannelName(ECollisionChannel Channel)
{
    check(FCollisionResponseContainer::IsValidChannel(Channel));
    return ChannelNames[Channel];
}

void FCollisionChannelSettings::SetDefaultResponse(ECollisionChannel Channel, ECollisionResponse DefaultResponse)
{
    // ECR_MAX is refused too, as SetResponse would reject it later when a default container is
    // filled.
    check(DefaultResponse >= ECR_Ignore && DefaultResponse < ECR_MAX);
    SettingOf(Channel).DefaultResponse = DefaultResponse;
}

void FCollisionChannelSettings::SetDisplayName(ECollisionChannel Channel, FName DisplayName)
{
    // Passing a none name brings back the channel's own name, so a display name is not left empty.
    SettingOf(Channel).DisplayName = DisplayName.IsNone() ? FName(ChannelNames[Channel]) : DisplayName;
}

void FCollisionChannelSettings::Reset()
{
    for (int32 Channel = 0; Channel < ECC_MAX; ++Channel)
    {
        // Overwrites the response and the display name together. Containers already filled from
        // the old defaults keep their values.
        ChannelSettings()[static_cast<size_t>(Channel)] = FChannelSetting{ECR_Block, FName(ChannelNames[Channel])};
    }
}

FCollisionResponseContainer FCollisionResponseContainer::GetDefaultResponseContainer()
{
    FCollisionResponseContainer Defaults;
    for (int32 Channel = 0; Channel < ECC_MAX; ++Channel)
    {
        const ECollisionChannel Typed = static_cast<ECollisionChannel>(Channel);
        // Copies the value, so a later SetDefaultResponse does not reach a container returned
        // earlier. The plain constructor ignores the project settings and blocks everything.
        Defaults.SetResponse(Typed, FCollisionChannelSettings::GetDefaultResponse(Typed));
    }
    return Defaults;
}

namespace
{
// A response table in text: an object by channel, each named by its own name or its display name.
bool ImportResponsesJson(void* Value, const nlohmann::json& Json, const FImportContext&, FImportError& Error)
{
    if (!Json.is_object())
    {
        Error = "expected an object of channel names and responses";
        return false;
    }
    // Works on a copy that starts from the current value: channels the text does not mention keep
    // their response, and an error in a later key leaves the target untouched.
    FCollisionResponseContainer Responses = *static_cast<const FCollisionResponseContainer*>(Value);
    for (const auto& [Key, ResponseJson] : Json.items())
    {
        int32 Found = INDEX_NONE;
        // Stops at the first match, so the lowest channel wins. If WorldStatic had the display
        // name Pawn, the key "Pawn" would select channel 0 and not channel 2.
        for (int32 Channel = 0; Channel < ECC_MAX && Found == INDEX_NONE; ++Channel)
        {
            const ECollisionChannel Typed = static_cast<ECollisionChannel>(Channel);
            if (Key == ChannelNames[Channel] || FCollisionChannelSettings::GetDisplayName(Typed) == FName(Key.c_str()))
            {
                Found = Channel;
            }
        }
        // Prepared before the test because an unmatched key short-circuits past ImportEnumJson,
        // leaving this text as the error.
        std::string Message = "unknown channel '" + Key + "' (a channel is named as WorldStatic ... GameTraceChannel4, or by its display name)";
        int64 Response = 0;
        if (Found == INDEX_NONE || !ImportEnumJson(StaticEnum<ECollisionResponse>(), ResponseJson, Response, Message))
        {
            Error = Message;
            Error.Prepend(Key);
            return false;
        }
        // When a channel appears under both its own name and its display name, the key visited
        // later decides.
        Responses.SetResponse(static_cast<ECollisionChannel>(Found), static_cast<ECollisionResponse>(Response));
    }
    *static_cast<FCollisionResponseContainer*>(Value) = Responses;
    return true;
}
} // namespace

UScriptStruct* FCollisionResponseContainer::StaticStruct()
{
    // The import function is attached inside the initialiser, so no caller receives the struct
    // without it.
    static UScriptStruct* Struct = [] {
        UScriptStruct* Defined = DefineStruct<FCollisionResponseContainer>(
            "/Script/Engine", "CollisionResponseContainer", [](TStructBuilder<FCollisionResponseContainer>& B) {
                // One field per channel, by the channel's name: { "GameTraceChannel4": "ECR_Block" }.
                for (int32 Channel = 0; Channel < ECC_MAX; ++Channel)
                {
                    // Responses stores one byte per channel, so the channel number is also the
                    // byte offset within it: GameTraceChannel4 lies 17 bytes after the start. The
                    // uint8 in the property type has to match that element type.
                    const int32 Offset = static_cast<int32>(offsetof(FCollisionResponseContainer, Responses)) + Channel;
                    B.Property(
                        std::make_unique<TEnumProperty<uint8, ECollisionResponse>>(FName(ChannelNames[Channel]), Offset, Reflect::EditReadOnly));
                }
            });
        // Read also by display name; written field by field.
        Defined->SetJsonForm(&ImportResponsesJson, nullptr);
        return Defined;
    }();
    return Struct;
}

template <>
UEnum* StaticEnum<ECollisionChannel>()
{
    // Unlike the field names of a response table, these names carry the ECC_ prefix. A channel
    // added to the enum needs an entry here as well as in ChannelNames.
    static UEnum* Enum = DefineEnum<ECollisionChannel>("/Script/Engine", "ECollisionChannel",
        {{"ECC_WorldStatic", ECC_WorldStatic}, {"ECC_WorldDynamic", ECC_WorldDynamic}, {"ECC_Pawn", ECC_Pawn}, {"ECC_Visibility", ECC_Visibility},
            {"ECC_Camera", ECC_Camera}, {"ECC_PhysicsBody", ECC_PhysicsBody}, {"ECC_Vehicle", ECC_Vehicle}, {"ECC_Destructible", ECC_Destructible},
            {"ECC_EngineTraceChannel1", ECC_EngineTraceChannel1}, {"ECC_EngineTraceChannel2", ECC_EngineTraceChannel2},
            {"ECC_EngineTraceChannel3", ECC_EngineTraceChannel3}, {"ECC_EngineTraceChannel4", ECC_EngineTraceChannel4},
            {"ECC_EngineTraceChannel5", ECC_EngineTraceChannel5}, {"ECC_EngineTraceChannel6", ECC_EngineTraceChannel6},
            {"ECC_GameTraceChannel1", ECC_GameTraceChannel1}, {"ECC_GameTraceChannel2", ECC_GameTraceChannel2},
            {"ECC_GameTraceChannel3", ECC_GameTraceChannel3}, {"ECC_GameTraceChannel4", ECC_GameTraceChannel4}});
    return Enum;
}

template <>
UEnum* StaticEnum<ECollisionResponse>()
{
    // ImportResponsesJson reads the values of a response table through this enum. ECR_MAX is left
    // out because it only marks the end of the range.
    static UEnum* Enum = DefineEnum<ECollisionResponse>(
        "/Script/Engine", "ECollisionResponse", {{"ECR_Ignore", ECR_Ignore}, {"ECR_Overlap", ECR_Overlap}, {"ECR_Block", ECR_Block}});
    return Enum;
}

#pragma once

// The base class of assets that hold only data: content derives from it and sets its values
// in an asset file.

#include "object/Object.h"

class UDataAsset : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass(); // reflected class "DataAsset"

    UDataAsset();
};

#pragma once

// Names of the three coordinate axes.

namespace EAxis
{
enum Type
{
    None,
    X,
    Y,
    Z,
};
} // namespace EAxis

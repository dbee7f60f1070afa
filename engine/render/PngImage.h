#pragma once

// Loading and saving PNG files as 8-bit B,G,R,A pixels.

#include "core/CoreTypes.h"

#include <string>
#include <vector>

/// A decoded image: rows top to bottom, 4 bytes per pixel in the order B, G, R, A.
struct FPngImage
{
    /// Width in pixels.
    int32 Width = 0;
    /// Height in pixels.
    int32 Height = 0;
    /// Pixels, Width * Height * 4 bytes, row-major from the top-left pixel.
    std::vector<uint8> BGRA;
};

/// Largest width or height, in pixels, that LoadPngImage accepts.
inline constexpr int32 MaxPngDimension = 16384;
/// Most pixel data zlib can inflate from one byte of compressed data (its ratio limit is 1032:1).
inline constexpr uint64 MaxPngInflateRatio = 1032;

/// Reads a PNG file of any colour type and bit depth into 8-bit BGRA (palette, grey and RGB
/// gain alpha 0xFF or their transparency; 16-bit samples keep their high byte). On failure
/// returns false, leaves Out unchanged and sets OutError to a message naming the file.
/// Nothing is allocated for the pixels before the header and the size of the compressed
/// data are checked: an image whose compressed data cannot hold the pixels its header
/// claims is refused, and so is one whose BGRA pixels would take more than MaxDecodedBytes.
bool LoadPngImage(const std::string& Path, FPngImage& Out, std::string& OutError, uint64 MaxDecodedBytes = ~uint64(0));

/// Writes an image as an 8-bit RGBA PNG file; returns false if the file cannot be written.
/// The image must hold Width * Height * 4 bytes with Width and Height positive (checked).
bool SavePngImage(const std::string& Path, const FPngImage& Image);

#include "render/PngImage.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

// libpng reports errors by longjmp back to the setjmp in ReadPixels/WritePixels.
// Those functions keep every C++ object they touch in a caller-owned state
// struct, so the jump skips no destructor and leaves no local indeterminate.

namespace
{
constexpr size_t SignatureBytes = 8;

/// Everything a read or write holds; released by the destructor whichever way it ends.
struct FPngFileState
{
    FILE* File = nullptr;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    bool bWriting = false;
    std::vector<png_bytep> Rows;
    char Message[256] = {};
    bool bOverBudget = false; // refused for MaxDecodedBytes, not for a fault in the file

    ~FPngFileState()
    {
        if (Png != nullptr)
        {
            if (bWriting)
            {
                png_destroy_write_struct(&Png, Info != nullptr ? &Info : nullptr);
            }
            else
            {
                png_destroy_read_struct(&Png, Info != nullptr ? &Info : nullptr, nullptr);
            }
        }
        if (File != nullptr)
        {
            std::fclose(File);
        }
    }
};

[[noreturn]] void OnPngError(png_structp Png, png_const_charp Message)
{
    auto* State = static_cast<FPngFileState*>(png_get_error_ptr(Png));
    std::snprintf(State->Message, sizeof(State->Message), "%s", Message != nullptr ? Message : "unknown error");
    png_longjmp(Png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

/// Points the row table at the rows of a Width x Height BGRA buffer.
void PointRows(FPngFileState& State, uint8* Pixels, png_uint_32 Width, png_uint_32 Height)
{
    State.Rows.resize(Height);
    for (png_uint_32 Row = 0; Row < Height; ++Row)
    {
        State.Rows[Row] = Pixels + static_cast<size_t>(Row) * Width * 4;
    }
}

uint32 ReadBigEndian32(const unsigned char* Bytes)
{
    return (uint32(Bytes[0]) << 24) | (uint32(Bytes[1]) << 16) | (uint32(Bytes[2]) << 8) | uint32(Bytes[3]);
}

/// Sum of the IDAT chunk lengths, from the chunk headers after the signature; the file is
/// left where it was. Stops at IEND, at the end of the file or at a truncated header.
uint64 CompressedDataBytes(FILE* File)
{
    const long Start = std::ftell(File);
    uint64 Total = 0;
    unsigned char Header[8];
    while (std::fread(Header, 1, sizeof(Header), File) == sizeof(Header))
    {
        const uint32 Length = ReadBigEndian32(Header);
        if (std::memcmp(Header + 4, "IDAT", 4) == 0)
        {
            Total += Length;
        }
        if (std::memcmp(Header + 4, "IEND", 4) == 0 || std::fseek(File, static_cast<long>(Length) + 4, SEEK_CUR) != 0)
        {
            break;
        }
    }
    std::clearerr(File);
    std::fseek(File, Start, SEEK_SET);
    return Total;
}

/// Decodes the open file into Out as BGRA8; false after a libpng error or an unusable header.
bool ReadPixels(FPngFileState& State, FPngImage& Out, uint64 CompressedBytes, uint64 MaxDecodedBytes)
{
    if (setjmp(png_jmpbuf(State.Png)))
    {
        return false;
    }
    png_init_io(State.Png, State.File);
    png_set_sig_bytes(State.Png, SignatureBytes);
    png_set_user_limits(State.Png, MaxPngDimension, MaxPngDimension);
    png_read_info(State.Png, State.Info);

    const png_uint_32 Width = png_get_image_width(State.Png, State.Info);
    const png_uint_32 Height = png_get_image_height(State.Png, State.Info);
    const png_byte ColorType = png_get_color_type(State.Png, State.Info);
    // The filtered rows zlib must inflate, one filter byte each; a header that claims more
    // than the compressed data can hold is refused before anything is allocated for it.
    const uint64 InflatedBytes = static_cast<uint64>(Height) * (static_cast<uint64>(png_get_rowbytes(State.Png, State.Info)) + 1);
    if (InflatedBytes > CompressedBytes * MaxPngInflateRatio)
    {
        std::snprintf(State.Message, sizeof(State.Message), "%u x %u pixels cannot come from %llu bytes of image data", Width, Height,
            static_cast<unsigned long long>(CompressedBytes));
        return false;
    }
    if (static_cast<uint64>(Width) * Height * 4 > MaxDecodedBytes)
    {
        std::snprintf(State.Message, sizeof(State.Message),
            "%u x %u pixels take %llu bytes, more than the %llu bytes of textures this load may still hold", Width, Height,
            static_cast<unsigned long long>(static_cast<uint64>(Width) * Height * 4), static_cast<unsigned long long>(MaxDecodedBytes));
        State.bOverBudget = true;
        return false;
    }

    png_set_expand(State.Png);
    png_set_strip_16(State.Png);
    if (ColorType == PNG_COLOR_TYPE_GRAY || ColorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    {
        png_set_gray_to_rgb(State.Png);
    }
    png_set_add_alpha(State.Png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(State.Png);
    png_set_interlace_handling(State.Png);
    png_read_update_info(State.Png, State.Info);

    if (png_get_rowbytes(State.Png, State.Info) != static_cast<size_t>(Width) * 4)
    {
        std::snprintf(State.Message, sizeof(State.Message), "unsupported pixel layout");
        return false;
    }
    Out.Width = static_cast<int32>(Width);
    Out.Height = static_cast<int32>(Height);
    Out.BGRA.resize(static_cast<size_t>(Width) * Height * 4);
    PointRows(State, Out.BGRA.data(), Width, Height);
    png_read_image(State.Png, State.Rows.data());
    png_read_end(State.Png, nullptr);
    return true;
}

/// Encodes Image into the open file as RGBA8; false after a libpng error.
bool WritePixels(FPngFileState& State, const FPngImage& Image)
{
    if (setjmp(png_jmpbuf(State.Png)))
    {
        return false;
    }
    png_init_io(State.Png, State.File);
    const auto Width = static_cast<png_uint_32>(Image.Width);
    const auto Height = static_cast<png_uint_32>(Image.Height);
    png_set_IHDR(
        State.Png, State.Info, Width, Height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(State.Png, State.Info);
    png_set_bgr(State.Png);
    // libpng only reads through the row pointers while writing.
    PointRows(State, const_cast<uint8*>(Image.BGRA.data()), Width, Height);
    png_write_image(State.Png, State.Rows.data());
    png_write_end(State.Png, nullptr);
    return true;
}
} // namespace

bool LoadPngImage(const std::string& Path, FPngImage& Out, std::string& OutError, uint64 MaxDecodedBytes)
{
    FPngFileState State;
    State.File = std::fopen(Path.c_str(), "rb");
    if (State.File == nullptr)
    {
        OutError = "cannot open PNG file '" + Path + "': " + std::strerror(errno);
        return false;
    }
    png_byte Signature[SignatureBytes] = {};
    if (std::fread(Signature, 1, SignatureBytes, State.File) != SignatureBytes || png_sig_cmp(Signature, 0, SignatureBytes) != 0)
    {
        OutError = "'" + Path + "' is not a PNG file";
        return false;
    }
    State.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &State, &OnPngError, &OnPngWarning);
    State.Info = State.Png != nullptr ? png_create_info_struct(State.Png) : nullptr;
    if (State.Info == nullptr)
    {
        OutError = "cannot read PNG file '" + Path + "': out of memory";
        return false;
    }
    const uint64 CompressedBytes = CompressedDataBytes(State.File);
    FPngImage Image;
    if (!ReadPixels(State, Image, CompressedBytes, MaxDecodedBytes))
    {
        OutError = State.bOverBudget ? "PNG file '" + Path + "' is too large: " + State.Message
                                     : "PNG file '" + Path + "' is corrupt or truncated: " + State.Message;
        return false;
    }
    Out = std::move(Image);
    return true;
}

bool SavePngImage(const std::string& Path, const FPngImage& Image)
{
    checkf(Image.Width > 0 && Image.Height > 0, "SavePngImage: image has no pixels");
    checkf(Image.BGRA.size() == static_cast<size_t>(Image.Width) * static_cast<size_t>(Image.Height) * 4,
        "SavePngImage: pixel buffer does not match Width * Height * 4");
    FPngFileState State;
    State.bWriting = true;
    State.File = std::fopen(Path.c_str(), "wb");
    if (State.File == nullptr)
    {
        return false;
    }
    State.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &State, &OnPngError, &OnPngWarning);
    State.Info = State.Png != nullptr ? png_create_info_struct(State.Png) : nullptr;
    const bool bWritten = State.Info != nullptr && WritePixels(State, Image);
    // A full disk shows up when the buffered bytes are flushed.
    const bool bClosed = std::fclose(State.File) == 0;
    State.File = nullptr;
    if (!bWritten || !bClosed)
    {
        std::remove(Path.c_str());
        return false;
    }
    return true;
}

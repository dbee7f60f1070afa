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

/// Decodes the open file into Out as BGRA8; false after a libpng error or an unusable header.
bool ReadPixels(FPngFileState& State, FPngImage& Out)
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

bool LoadPngImage(const std::string& Path, FPngImage& Out, std::string& OutError)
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
    FPngImage Image;
    if (!ReadPixels(State, Image))
    {
        OutError = "PNG file '" + Path + "' is corrupt or truncated: " + State.Message;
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

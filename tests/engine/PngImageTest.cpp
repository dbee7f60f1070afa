// PNG loading into BGRA8 and saving. Fixtures are written with libpng into a
// temporary folder in each colour type the loader must convert.

#include "render/PngImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
/// Raw description of a PNG to write: samples are packed as libpng expects for the colour type.
struct FRawPng
{
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    int BitDepth = 8;
    int ColorType = PNG_COLOR_TYPE_RGB;
    int Interlace = PNG_INTERLACE_NONE;
    // One entry for each image line, holding packed bytes and not samples: two 4-bit indices share
    // a byte, and a 16-bit sample takes two bytes, high byte first.
    std::vector<std::vector<png_byte>> Rows;
    std::vector<png_color> Palette;
    // Alpha by palette index. PNG allows fewer entries than the palette has, and colours without
    // one are opaque.
    std::vector<png_byte> PaletteAlpha;
};

/// Writes a PNG with libpng directly (no setjmp: a libpng error aborts the test binary).
void WriteRawPng(const std::string& Path, FRawPng& Raw)
{
    // ASSERT_NE leaves only this function, not the calling test, and needs a void return type,
    // which is why the helper does not return a status.
    FILE* File = std::fopen(Path.c_str(), "wb");
    ASSERT_NE(File, nullptr) << Path;
    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop Info = png_create_info_struct(Png);
    png_init_io(Png, File);
    png_set_IHDR(Png, Info, Raw.Width, Raw.Height, Raw.BitDepth, Raw.ColorType, Raw.Interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info, which writes the chunks that
    // precede the image data.
    if (!Raw.Palette.empty())
    {
        png_set_PLTE(Png, Info, Raw.Palette.data(), static_cast<int>(Raw.Palette.size()));
    }
    if (!Raw.PaletteAlpha.empty())
    {
        png_set_tRNS(Png, Info, Raw.PaletteAlpha.data(), static_cast<int>(Raw.PaletteAlpha.size()), nullptr);
    }
    png_write_info(Png, Info);
    // libpng takes non-const row pointers into Raw.Rows, so Raw is passed by non-const reference
    // and its rows must not be resized until the write is done. png_write_image also carries out
    // the interlace passes itself.
    std::vector<png_bytep> RowPointers;
    for (std::vector<png_byte>& Row : Raw.Rows)
    {
        RowPointers.push_back(Row.data());
    }
    png_write_image(Png, RowPointers.data());
    png_write_end(Png, nullptr);
    png_destroy_write_struct(&Png, &Info);
    // Closing flushes the buffered bytes, which the tests need because they read the file back
    // straight away.
    std::fclose(File);
}

std::vector<char> ReadBytes(const std::string& Path)
{
    std::ifstream Stream(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& Path, const std::vector<char>& Bytes)
{
    // Truncation matters because the cut-file test writes the same path several times; leftovers
    // of an earlier content must not follow the new bytes.
    std::ofstream Stream(Path, std::ios::binary | std::ios::trunc);
    Stream.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

class PngImage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders, which matters because TearDown deletes the whole folder.
        Dir = std::filesystem::temp_directory_path() /
              ("selvarine-png-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
    }

    void TearDown() override { std::filesystem::remove_all(Dir); }

    std::string PathOf(const std::string& Name) const { return (Dir / Name).string(); }

    /// Loads a file expected to decode.
    FPngImage LoadOrFail(const std::string& Path) const
    {
        FPngImage Image;
        std::string Error;
        // EXPECT is used because the ASSERT macros cannot be used in a function that returns a
        // value. After a failure the test goes on with whatever the image holds.
        EXPECT_TRUE(LoadPngImage(Path, Image, Error)) << Error;
        return Image;
    }

    /// A 3 x 2 RGB image saved as 8-bit RGB, for the error cases.
    std::string WriteSmallRgb(const std::string& Name) const
    {
        FRawPng Raw;
        Raw.Width = 3;
        Raw.Height = 2;
        Raw.Rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}};
        WriteRawPng(PathOf(Name), Raw);
        return PathOf(Name);
    }

    /// Expects a failed load that names the file and leaves the output untouched.
    void ExpectLoadFails(const std::string& Path, const std::string& Fragment) const
    {
        // Width and BGRA start with marker values that no fixture would produce together, so a
        // loader that wrote partial results before failing would be caught.
        FPngImage Image;
        Image.Width = 7;
        Image.BGRA = {42};
        std::string Error;
        EXPECT_FALSE(LoadPngImage(Path, Image, Error));
        EXPECT_NE(Error.find(Path), std::string::npos) << Error;
        EXPECT_NE(Error.find(Fragment), std::string::npos) << Error;
        EXPECT_EQ(Image.Width, 7);
        EXPECT_EQ(Image.BGRA, std::vector<uint8>{42});
    }

    std::filesystem::path Dir;
};
} // namespace

TEST_F(PngImage, SaveThenLoadRoundTrips)
{
    FPngImage Original;
    Original.Width = 3;
    Original.Height = 2;
    for (int32 Index = 0; Index < Original.Width * Original.Height * 4; ++Index)
    {
        // The 24 values step by 11 from 3, and the last, 23 * 11 + 3 = 256, wraps to 0. They are
        // all different, so a swapped channel, pixel or row would show, and alpha varies too.
        Original.BGRA.push_back(static_cast<uint8>(Index * 11 + 3));
    }
    ASSERT_TRUE(SavePngImage(PathOf("round.png"), Original));

    const FPngImage Loaded = LoadOrFail(PathOf("round.png"));
    EXPECT_EQ(Loaded.Width, 3);
    EXPECT_EQ(Loaded.Height, 2);
    EXPECT_EQ(Loaded.BGRA, Original.BGRA);
}

TEST_F(PngImage, SavedFileIsRgbaInFileOrder)
{
    // One pixel B=10 G=20 R=30 A=40 must land in the file as R, G, B, A.
    FPngImage Pixel;
    Pixel.Width = 1;
    Pixel.Height = 1;
    Pixel.BGRA = {10, 20, 30, 40};
    ASSERT_TRUE(SavePngImage(PathOf("pixel.png"), Pixel));

    // Reads the file with libpng directly. A round trip through the loader would pass even if
    // saving and loading both left the channels in the wrong order.
    FILE* File = std::fopen(PathOf("pixel.png").c_str(), "rb");
    ASSERT_NE(File, nullptr);
    png_structp Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop Info = png_create_info_struct(Png);
    png_init_io(Png, File);
    png_read_info(Png, Info);
    EXPECT_EQ(png_get_color_type(Png, Info), PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(png_get_bit_depth(Png, Info), 8);
    // Four bytes hold the whole row of one 8-bit RGBA pixel. No conversions are requested, so they
    // arrive as stored in the file.
    png_byte Row[4] = {};
    png_read_row(Png, Row, nullptr);
    png_destroy_read_struct(&Png, &Info, nullptr);
    std::fclose(File);
    // The extra parentheses keep the commas of the braced list from being taken as macro argument
    // separators.
    EXPECT_EQ(std::vector<png_byte>(Row, Row + 4), (std::vector<png_byte>{30, 20, 10, 40}));
}

TEST_F(PngImage, ConvertsEveryColourTypeToBgra8)
{
    struct FCase
    {
        const char* Name;
        FRawPng Raw;
        std::vector<uint8> Expected; // BGRA of the two pixels
    };
    std::vector<FCase> Cases;
    {
        FRawPng Raw;
        Raw.Width = 2;
        Raw.Height = 1;
        Raw.Rows = {{200, 100, 50, 1, 2, 3}};
        // Red 200, green 100, blue 50 comes back reversed as 50, 100, 200, and the missing alpha
        // is filled with 255.
        Cases.push_back({"rgb8", Raw, {50, 100, 200, 255, 3, 2, 1, 255}});
    }
    {
        FRawPng Raw;
        Raw.Width = 2;
        Raw.Height = 1;
        Raw.ColorType = PNG_COLOR_TYPE_RGB_ALPHA;
        Raw.Rows = {{200, 100, 50, 7, 1, 2, 3, 0}};
        // The second pixel is fully transparent yet keeps its colour, so the loader must neither
        // clear nor premultiply it.
        Cases.push_back({"rgba8", Raw, {50, 100, 200, 7, 3, 2, 1, 0}});
    }
    {
        FRawPng Raw;
        Raw.Width = 2;
        Raw.Height = 1;
        Raw.ColorType = PNG_COLOR_TYPE_GRAY;
        Raw.Rows = {{17, 240}};
        Cases.push_back({"grey8", Raw, {17, 17, 17, 255, 240, 240, 240, 255}});
    }
    {
        // 1-bit grey: bits 1, 0 in the high end of the byte; 1 expands to 255.
        FRawPng Raw;
        Raw.Width = 2;
        Raw.Height = 1;
        Raw.BitDepth = 1;
        Raw.ColorType = PNG_COLOR_TYPE_GRAY;
        Raw.Rows = {{0b1000'0000}};
        Cases.push_back({"grey1", Raw, {255, 255, 255, 255, 0, 0, 0, 255}});
    }
    {
        FRawPng Raw;
        Raw.Width = 2;
        Raw.Height = 1;
        Raw.ColorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        Raw.Rows = {{90, 128, 10, 255}};
        Cases.push_back({"grey-alpha8", Raw, {90, 90, 90, 128, 10, 10, 10, 255}});
    }
    {
        // 16-bit samples keep their high byte: 0xABCD -> 0xAB.
        FRawPng Raw;
        Raw.Width = 2;
        Raw.Height = 1;
        Raw.BitDepth = 16;
        Raw.Rows = {{0xAB, 0xCD, 0x12, 0x34, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0x01, 0x01, 0x80}};
        // Blue 0x00FF of the first pixel is the telling sample: keeping the high byte gives 0x00,
        // while rounding to the nearest 8-bit value would give 0x01.
        Cases.push_back({"rgb16", Raw, {0x00, 0x12, 0xAB, 255, 0x01, 0x80, 0xFF, 255}});
    }
    {
        // Palette with transparency for entry 1 only; 4-bit indices 1 and 0.
        FRawPng Raw;
        Raw.Width = 2;
        Raw.Height = 1;
        Raw.BitDepth = 4;
        Raw.ColorType = PNG_COLOR_TYPE_PALETTE;
        Raw.Palette = {{10, 20, 30}, {40, 50, 60}};
        Raw.PaletteAlpha = {255, 99};
        // The high half of the byte is the left pixel, so 0x10 means index 1 and then index 0.
        // Entry 1 is (40, 50, 60) with alpha 99, hence 60, 50, 40, 99.
        Raw.Rows = {{0x10}};
        Cases.push_back({"palette4-trns", Raw, {60, 50, 40, 99, 30, 20, 10, 255}});
    }
    {
        FRawPng Raw;
        Raw.Width = 2;
        Raw.Height = 1;
        Raw.ColorType = PNG_COLOR_TYPE_PALETTE;
        Raw.Palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
        Raw.Rows = {{2, 0}};
        Cases.push_back({"palette8", Raw, {9, 8, 7, 255, 3, 2, 1, 255}});
    }

    for (FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const std::string Path = PathOf(std::string(Case.Name) + ".png");
        WriteRawPng(Path, Case.Raw);
        const FPngImage Image = LoadOrFail(Path);
        EXPECT_EQ(Image.Width, 2);
        EXPECT_EQ(Image.Height, 1);
        EXPECT_EQ(Image.BGRA, Case.Expected);
    }
}

TEST_F(PngImage, InterlacedImageMatchesPlain)
{
    // 9 x 9 grey ramp: every Adam7 pass holds pixels, so deinterlacing is exercised.
    FRawPng Raw;
    Raw.Width = 9;
    Raw.Height = 9;
    Raw.ColorType = PNG_COLOR_TYPE_GRAY;
    Raw.Interlace = PNG_INTERLACE_ADAM7;
    std::vector<uint8> Expected;
    for (png_uint_32 Y = 0; Y < 9; ++Y)
    {
        Raw.Rows.emplace_back();
        for (png_uint_32 X = 0; X < 9; ++X)
        {
            // Values run from 0 to 80 without repeats, so a pixel put in the wrong place by a pass
            // changes the result. Rows are supplied in plain order.
            const auto Grey = static_cast<png_byte>(Y * 9 + X);
            Raw.Rows.back().push_back(Grey);
            Expected.insert(Expected.end(), {Grey, Grey, Grey, 255});
        }
    }
    WriteRawPng(PathOf("adam7.png"), Raw);
    EXPECT_EQ(LoadOrFail(PathOf("adam7.png")).BGRA, Expected);
}

TEST_F(PngImage, MissingFileFailsWithItsName)
{
    ExpectLoadFails(PathOf("absent.png"), "cannot open");
}

TEST_F(PngImage, NonPngFileFails)
{
    WriteBytes(PathOf("text.png"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
    ExpectLoadFails(PathOf("text.png"), "not a PNG");
    // A correct start of the signature, but only three of its eight bytes. The loader has to
    // refuse it for being short and not compare bytes it never read.
    WriteBytes(PathOf("short.png"), {'\x89', 'P', 'N'});
    ExpectLoadFails(PathOf("short.png"), "not a PNG");
}

TEST_F(PngImage, TruncatedAndCorruptFilesFail)
{
    const std::vector<char> Good = ReadBytes(WriteSmallRgb("good.png"));
    // Protects the subtractions below from wrapping around and keeps the fixed offsets inside the
    // file.
    ASSERT_GT(Good.size(), 40u);

    // Cut inside the header chunk, inside the image data, and just before the end chunk.
    for (const size_t Length : {size_t{12}, size_t{20}, Good.size() - 20, Good.size() - 12})
    {
        SCOPED_TRACE(Length);
        const std::string Path = PathOf("cut.png");
        WriteBytes(Path, std::vector<char>(Good.begin(), Good.begin() + static_cast<std::ptrdiff_t>(Length)));
        ExpectLoadFails(Path, "corrupt or truncated");
    }

    // A flipped byte inside the header chunk breaks its checksum.
    std::vector<char> Flipped = Good;
    // Byte 18 is the third byte of the big-endian width, so the flip turns 3 into 16387 while the
    // stored checksum still belongs to the old value.
    Flipped[18] = static_cast<char>(Flipped[18] ^ 0x40);
    WriteBytes(PathOf("flipped.png"), Flipped);
    ExpectLoadFails(PathOf("flipped.png"), "corrupt or truncated");
}

TEST_F(PngImage, OversizedImageIsRejected)
{
    FRawPng Raw;
    // One past the limit, in an otherwise valid file. One-bit grey keeps the row small, and its
    // byte count is rounded up to whole bytes.
    Raw.Width = MaxPngDimension + 1;
    Raw.Height = 1;
    Raw.BitDepth = 1;
    Raw.ColorType = PNG_COLOR_TYPE_GRAY;
    Raw.Rows = {std::vector<png_byte>((Raw.Width + 7) / 8, 0)};
    WriteRawPng(PathOf("wide.png"), Raw);
    ExpectLoadFails(PathOf("wide.png"), "corrupt or truncated");
}

TEST_F(PngImage, SaveRejectsBadInput)
{
    FPngImage Image;
    Image.Width = 2;
    Image.Height = 2;
    // 2 x 2 pixels need 16 bytes, so 15 contradicts the stated size. That is a caller's mistake
    // and throws, whereas a path that cannot be opened, tried below with a correct buffer, returns
    // false.
    Image.BGRA.assign(15, 0);
    EXPECT_THROW(SavePngImage(PathOf("bad.png"), Image), std::logic_error);

    Image.BGRA.assign(16, 0);
    EXPECT_FALSE(SavePngImage(PathOf("no-such-dir/out.png"), Image));
}

namespace
{
// The CRC-32 that PNG chunks use, worked out bit by bit: it starts from all ones, takes the low
// bit first and inverts the result.
uint32_t Crc32(const char* Data, size_t Size)
{
    uint32_t Crc = 0xFFFFFFFFu;
    for (size_t Index = 0; Index < Size; ++Index)
    {
        // Without the cast, bytes from 0x80 up could be sign-extended where char is signed and
        // would disturb the upper bits of the sum.
        Crc ^= static_cast<unsigned char>(Data[Index]);
        for (int Bit = 0; Bit < 8; ++Bit)
        {
            // 0 - (Crc & 1) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit, without a branch.
            Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
        }
    }
    return ~Crc;
}

void PutBigEndian32(std::vector<char>& Bytes, size_t At, uint32_t Value)
{
    for (int Index = 0; Index < 4; ++Index)
    {
        // Shifts of 24, 16, 8 and 0 put the highest byte first: 16384, or 0x4000, becomes 00 00 40
        // 00. The bytes are overwritten in place, so At + 4 must not pass the end.
        Bytes[At + static_cast<size_t>(Index)] = static_cast<char>((Value >> (24 - 8 * Index)) & 0xFF);
    }
}
} // namespace

TEST_F(PngImage, HeaderClaimingMorePixelsThanItsDataHoldsIsRefusedBeforeDecoding)
{
    // The small image with its header made to claim 16384 x 16384 and a valid checksum: the
    // image data of a few dozen bytes cannot inflate to the 1 GiB of rows the header claims.
    std::vector<char> Bytes = ReadBytes(WriteSmallRgb("small.png"));
    PutBigEndian32(Bytes, 16, 16384); // IHDR data starts after the signature (8), length (4) and type (4)
    PutBigEndian32(Bytes, 20, 16384);
    // Has to come after both size changes, as the checksum covers them. It spans the 4 type bytes
    // from offset 12 and the 13 data bytes, 17 in all, and is stored right behind them at 29.
    PutBigEndian32(Bytes, 29, Crc32(Bytes.data() + 12, 17));
    ASSERT_LT(Bytes.size(), 100u);
    WriteBytes(PathOf("claims.png"), Bytes);
    // This wording differs from the one for corrupt files, so the test shows that the size
    // comparison refused the image and not a failure while decoding.
    ExpectLoadFails(PathOf("claims.png"), "cannot come from");
}

TEST_F(PngImage, ImageOverTheCallersByteLimitIsRefusedAndUnderItLoads)
{
    FRawPng Raw;
    Raw.Width = 512;
    Raw.Height = 512;
    Raw.ColorType = PNG_COLOR_TYPE_GRAY;
    Raw.Rows.assign(512, std::vector<png_byte>(512, 0));
    WriteRawPng(PathOf("zeros.png"), Raw);
    FPngImage Image;
    std::string Error;
    // 512 x 512 BGRA pixels take 1 MiB.
    EXPECT_FALSE(LoadPngImage(PathOf("zeros.png"), Image, Error, (uint64(1) << 20) - 1));
    EXPECT_NE(Error.find("too large"), std::string::npos) << Error;
    EXPECT_TRUE(Image.BGRA.empty());
    EXPECT_TRUE(LoadPngImage(PathOf("zeros.png"), Image, Error, uint64(1) << 20)) << Error;
    EXPECT_EQ(Image.BGRA.size(), size_t(1) << 20);
}

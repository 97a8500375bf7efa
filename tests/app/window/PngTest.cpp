/*
 * Checks the PNG reader and writer on files in a temporary folder. One test writes a picture and
 * reads it back; the others build PNG bytes by hand, so they can hold colour types, filters and
 * faults of the test's choosing. The helpers stack: numbers go into chunks, chunks into a file,
 * and a test may then change or cut the finished bytes. A failure shows as a false result with the
 * reason in the caller's string.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "app/window/Png.h"
#include "tests/app/RunHarness.h"

namespace {

// PNG stores its numbers high byte first: 5000 goes out as 00 00 13 88.
void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char(uint8_t(v >> shift));
}

// The length counts the data alone, while the CRC runs over type and data together.
std::string Chunk(const std::string& type, const std::string& data) {
    std::string out;
    PutU32(out, uint32_t(data.size()));
    std::string body = type + data;
    out += body;
    PutU32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    return out;
}

// A PNG of the given colour type from its filtered rows.
std::string Png(uint32_t w, uint32_t h, uint8_t colorType, const std::string& rows, const std::string& extra = "",
                uint8_t depth = 8) {
    std::string header;
    PutU32(header, w);
    PutU32(header, h);
    header += std::string{char(depth), char(colorType), 0, 0, 0};
    uLongf size = compressBound(uLong(rows.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
             uLong(rows.size()));
    packed.resize(size);
    // The extra chunks go before IDAT because a palette must come ahead of the pixels that use it.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + extra + Chunk("IDAT", packed) +
           Chunk("IEND", "");
}

TEST(PngTest, AWrittenPictureReadsBackTheSame) {
    TempDir dir;
    window::Pixels image{3, 2, {}};
    // The values wrap at 256, but 37 is odd, so the 24 bytes all differ and a swapped channel,
    // pixel or row shows.
    for (int i = 0; i < 3 * 2 * 4; ++i) image.rgba.push_back(uint8_t(i * 37 + 5));
    std::string why;
    ASSERT_TRUE(window::WritePng(dir.path / "a.png", image, why)) << why;
    window::Pixels back;
    ASSERT_TRUE(window::ReadPng(dir.path / "a.png", back, why)) << why;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);
}

// Image tools write other colour types and filters; each reads as the RGBA it stands for.
TEST(PngTest, EveryEightBitColourTypeAndFilterReads) {
    struct Case {
        const char* what;
        uint8_t colorType;
        std::string rows, extra;
        std::vector<uint8_t> rgba;
    };
    // Each row starts with its filter byte. Sub adds the byte one pixel to the left, so 1 after 10
    // reads as 11. In the palette case entry 0 is blue with alpha 128 and entry 1, past the end of
    // tRNS, is an opaque red.
    const Case cases[] = {
        {"grey", 0, std::string("\0\x10\x80", 3), "", {16, 16, 16, 255, 128, 128, 128, 255}},
        {"grey and alpha", 4, std::string("\0\x10\x20\x30\x40", 5), "", {16, 16, 16, 32, 48, 48, 48, 64}},
        {"RGB, sub filter", 2, std::string("\x01\x0a\x14\x1e\x01\x01\x01", 7), "", {10, 20, 30, 255, 11, 21, 31, 255}},
        {"palette with transparency",
         3,
         std::string("\0\x01\x00", 3),
         Chunk("PLTE", std::string("\x00\x00\xff\xff\x00\x00", 6)) + Chunk("tRNS", std::string("\x80", 1)),
         {255, 0, 0, 255, 0, 0, 255, 128}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.Write("c.png", Png(2, 1, c.colorType, c.rows, c.extra));
        window::Pixels image;
        std::string why;
        ASSERT_TRUE(window::ReadPng(dir.path / "c.png", image, why)) << c.what << ": " << why;
        EXPECT_EQ(image.rgba, c.rgba) << c.what;
    }
}

TEST(PngTest, BadFilesAreRefusedWithTheReason) {
    std::string good = Png(1, 1, 6, std::string("\0\1\2\3\4", 5));
    std::string damaged = good;
    // Signature, length, type and 13 data bytes end at byte 28, so byte 30 is in the stored CRC,
    // which then no longer matches.
    damaged[30] ^= 1;  // inside the header chunk
    struct Case {
        const char* what;
        std::string bytes;
        std::string why;
    };
    // A case has one fault so that its reason is certain: the 5000-wide picture has its full 5001
    // bytes, while the 4x4 one needs 4 * (1 + 16) = 68 and has 5.
    const Case cases[] = {
        {"not a PNG", "GIF89a", "not a PNG file"},
        {"a damaged chunk", damaged, "chunk IHDR is damaged"},
        {"cut short", good.substr(0, good.size() - 20), "the file is cut short"},
        {"16 bits a channel", Png(1, 1, 6, std::string(9, '\0'), "", 16),
         "only 8-bit images without interlacing are read"},
        {"too large", Png(5000, 1, 0, std::string(5001, '\0')), "image size 5000x1 out of range"},
        {"a pixel past the palette", Png(1, 1, 3, std::string("\0\x05", 2), Chunk("PLTE", std::string(3, '\0'))),
         "a pixel names a colour the palette does not have"},
        {"rows shorter than the header says", Png(4, 4, 6, std::string(5, '\0')), "the image data is damaged"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.Write("bad.png", c.bytes);
        window::Pixels image;
        std::string why;
        EXPECT_FALSE(window::ReadPng(dir.path / "bad.png", image, why)) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
    }
    window::Pixels image;
    std::string why;
    EXPECT_FALSE(window::ReadPng(dir.path / "none.png", image, why));
    EXPECT_EQ(why, "cannot open it");
    // The picture itself is valid; the missing folder is what makes the write fail.
    EXPECT_FALSE(window::WritePng(dir.path / "no-dir" / "a.png", window::Pixels{1, 1, {0, 0, 0, 0}}, why));
    EXPECT_EQ(why, "cannot open it for writing");
}

}  // namespace

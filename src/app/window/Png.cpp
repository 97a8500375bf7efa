/*
 * Writes and reads PNG files as a chain of chunks, each with a length, a type, its data and a
 * checksum, with zlib doing the compression. WritePng builds the whole file in memory before it
 * opens the target. ReadPng first gathers the chunks, then unpacks the rows, undoes each row's
 * filter and at last turns the colour types it accepts into RGBA, so callers see one pixel format.
 */
#include "app/window/Png.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace window {

namespace {

constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Larger images are refused rather than allocated: no texture or screenshot comes near this.
constexpr uint32_t kMaxSide = 4096;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The length counts the data alone, while the checksum covers the type and the data; that is why
// start is taken after the length is put.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutU32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    PutU32(out, uint32_t(crc));
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c; ties go to a,
// then b. For 10, 20 and 12 the target is 18, and 20 is the nearest. The tie order is part of the
// format.
uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

}  // namespace

bool WritePng(const std::filesystem::path& file, const Pixels& image, std::string& why) {
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * image.height * 4) {
        why = "no picture to save";
        return false;
    }
    size_t stride = size_t(image.width) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        // Each row starts with a filter byte, 0 for none, so a row 2 pixels wide takes 9 bytes.
        raw.push_back(0);
        raw.insert(raw.end(), image.rgba.begin() + y * stride, image.rgba.begin() + (y + 1) * stride);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) {
        why = "compression failed";
        return false;
    }
    packed.resize(packedSize);

    std::vector<uint8_t> out(kSignature.begin(), kSignature.end());
    std::vector<uint8_t> header;
    PutU32(header, uint32_t(image.width));
    PutU32(header, uint32_t(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});

    std::ofstream f(file, std::ios::binary);
    if (!f) {
        why = "cannot open it for writing";
        return false;
    }
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // Closed before the check, because buffered bytes may fail to be written only now.
    f.close();
    if (!f) {
        why = "cannot write it";
        return false;
    }
    return true;
}

bool ReadPng(const std::filesystem::path& file, Pixels& image, std::string& why) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        why = "cannot open it";
        return false;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (data.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), data.begin())) {
        why = "not a PNG file";
        return false;
    }
    uint32_t width = 0, height = 0;
    int colorType = -1;
    std::vector<uint8_t> packed, palette, transparency;
    bool ended = false;
    for (size_t pos = 8; !ended;) {
        // 12 bytes are the length, type and checksum of a chunk with no data. The next length test
        // subtracts them, and this one keeps that from going below zero.
        if (pos + 12 > data.size()) {
            why = "the file is cut short";
            return false;
        }
        uint32_t length = GetU32(&data[pos]);
        if (length > data.size() - pos - 12) {
            why = "the file is cut short";
            return false;
        }
        std::string type(reinterpret_cast<const char*>(&data[pos + 4]), 4);
        const uint8_t* body = &data[pos + 8];
        if (crc32(0, &data[pos + 4], uInt(length + 4)) != GetU32(body + length)) {
            why = "chunk " + type + " is damaged";
            return false;
        }
        if (type == "IHDR") {
            if (length != 13) {
                why = "bad header";
                return false;
            }
            width = GetU32(body);
            height = GetU32(body + 4);
            colorType = body[9];
            // Checked before any buffer is sized from it; the largest image allowed takes 64 MiB
            // as RGBA.
            if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
                why = "image size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
                return false;
            }
            if (body[8] != 8 || body[12] != 0 || body[10] != 0 || body[11] != 0 ||
                (colorType != 0 && colorType != 2 && colorType != 3 && colorType != 4 && colorType != 6)) {
                why = "only 8-bit images without interlacing are read";
                return false;
            }
        } else if (type == "PLTE") {
            palette.assign(body, body + length);
        } else if (type == "tRNS") {
            transparency.assign(body, body + length);
        } else if (type == "IDAT") {
            // The compressed stream may be split over several chunks; the parts are joined in file
            // order.
            packed.insert(packed.end(), body, body + length);
        } else if (type == "IEND") {
            ended = true;
        }
        pos += size_t(length) + 12;
    }
    if (colorType < 0) {
        why = "no header";
        return false;
    }
    // Bytes per pixel by colour type. Types 1 and 5 have none, and the header check has already
    // refused them.
    const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    size_t bpp = size_t(channels[colorType]);
    size_t stride = width * bpp;
    // The size must match exactly: a 2x2 RGB image unpacks to (6 + 1) * 2 = 14 bytes, and more or
    // fewer is refused.
    std::vector<uint8_t> raw((stride + 1) * height);
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK || rawSize != raw.size()) {
        why = "the image data is damaged";
        return false;
    }
    std::vector<uint8_t> rows(stride * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = &raw[y * (stride + 1)];
        uint8_t* row = &rows[y * stride];
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        uint8_t filter = in[0];
        if (filter > 4) {
            why = "the image data is damaged";
            return false;
        }
        for (size_t x = 0; x < stride; ++x) {
            // The neighbours are bytes already restored in this row and the one above, so rows and
            // bytes must go in order. Outside the image they count as 0.
            int a = x >= bpp ? row[x - bpp] : 0, b = up ? up[x] : 0, c = up && x >= bpp ? up[x - bpp] : 0;
            int v = in[1 + x];
            switch (filter) {
                case 1: v += a; break;
                case 2: v += b; break;
                case 3: v += (a + b) / 2; break;
                case 4: v += Paeth(a, b, c); break;
                default: break;
            }
            // Keeps the low 8 bits, as the filters count modulo 256: 250 + 10 gives 4.
            row[x] = uint8_t(v);
        }
    }
    image.width = int(width);
    image.height = int(height);
    // Starts opaque, so pixels that get no alpha below stay at 255.
    image.rgba.assign(size_t(width) * height * 4, 255);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const uint8_t* s = &rows[i * bpp];
        uint8_t* d = &image.rgba[i * 4];
        switch (colorType) {
            case 0: d[0] = d[1] = d[2] = s[0]; break;
            case 4: d[0] = d[1] = d[2] = s[0], d[3] = s[1]; break;
            case 2: std::memcpy(d, s, 3); break;
            case 6: std::memcpy(d, s, 4); break;
            case 3:
                // With a palette of 6 bytes, index 1 ends at byte 5 and passes; index 2 would need
                // byte 8 and is refused. A missing palette fails at the first pixel.
                if (size_t(s[0]) * 3 + 2 >= palette.size()) {
                    why = "a pixel names a colour the palette does not have";
                    return false;
                }
                std::memcpy(d, &palette[s[0] * 3], 3);
                if (s[0] < transparency.size()) d[3] = transparency[s[0]];
                break;
            default: break;
        }
    }
    return true;
}

}  // namespace window

// PNG chunks are walked and checked against the bytes' end, the image data is inflated by
// zlib into a buffer of the exact size the header promises, the rows are unfiltered in
// place and the pixels premultiplied.
#include "PngDecoder.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace skinui {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The cap bounds what a header can make DecodePng allocate: 16384 by 16384 with 4 channels needs
// (65536 + 1) * 16384 = 1073758208 bytes, which still fits a 32-bit size_t.
constexpr uint32_t kLargestSide = 16384;

// DecodePng fills this by position from the IHDR body, so the field order must stay that of the
// chunk.
struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    int depth = 0;
    int colourType = 0;
    int compression = 0;
    int filter = 0;
    int interlace = 0;
};

// Each byte is widened to unsigned 32 bits before its shift; as an int, a first byte of 0x80 or
// more would be shifted into the sign bit.
uint32_t ReadBig32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Bytes per pixel of the forms this reader takes (8 bits per channel), 0 for the others.
int ChannelsOf(int colourType) {
    switch (colourType) {
        case 0:
            return 1;  // grey
        case 2:
            return 3;  // RGB
        case 4:
            return 2;  // grey, alpha
        case 6:
            return 4;  // RGBA
        default:
            return 0;
    }
}

// Picks the neighbour nearest to a + b - c. With a = 10, b = 20, c = 15 the estimate is 15, the
// distances are 5, 5 and 0, and c is returned. Ties go to a, then b, then c; the encoder used the
// same order, so changing it would corrupt pixels.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Each row is its filter byte and rowBytes bytes; rows are turned back into pixels in place.
bool Unfilter(std::vector<unsigned char>& data, size_t rowBytes, uint32_t height, int pixelBytes) {
    const size_t stride = rowBytes + 1;
    for (uint32_t y = 0; y < height; ++y) {
        unsigned char* row = data.data() + y * stride;
        const unsigned char filter = row[0];
        unsigned char* current = row + 1;
        const unsigned char* previous = y > 0 ? row - stride + 1 : nullptr;
        for (size_t i = 0; i < rowBytes; ++i) {
            // The neighbours are bytes of the same channel one pixel away, so RGB byte 3 looks
            // back to byte 0. They must already be restored, which is why rows run top down and
            // bytes left to right. Outside the picture they count as 0.
            const int left = i >= static_cast<size_t>(pixelBytes) ? current[i - pixelBytes] : 0;
            const int up = previous ? previous[i] : 0;
            const int upLeft = previous && i >= static_cast<size_t>(pixelBytes) ? previous[i - pixelBytes] : 0;
            int predicted = 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    predicted = left;
                    break;
                case 2:
                    predicted = up;
                    break;
                case 3:
                    predicted = (left + up) / 2;
                    break;
                case 4:
                    predicted = Paeth(left, up, upLeft);
                    break;
                default:
                    return false;
            }
            // The sum wraps modulo 256 as the filters require: 200 + 100 is stored as 44.
            current[i] = static_cast<unsigned char>(current[i] + predicted);
        }
    }
    return true;
}

// Adding 127 before dividing by 255 rounds to the nearest value: channel 200 at alpha 128 gives
// 25727 / 255 = 100. Alpha 255 leaves a channel unchanged and alpha 0 yields a zero pixel.
uint32_t Premultiplied(unsigned red, unsigned green, unsigned blue, unsigned alpha) {
    auto scale = [alpha](unsigned channel) { return (channel * alpha + 127) / 255; };
    return (alpha << 24) | (scale(red) << 16) | (scale(green) << 8) | scale(blue);
}

}  // namespace

// The picture is written after the last check has passed, so a false return leaves the caller's
// picture as it was.
bool DecodePng(const std::string& bytes, DecodedPicture& picture) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) return false;
    Header header;
    bool haveHeader = false;
    bool ended = false;
    std::string compressed;
    for (size_t at = sizeof kSignature; at + 12 <= size && !ended;) {
        const uint32_t length = ReadBig32(data + at);
        // A chunk takes 12 bytes besides its body: length, type and CRC. The loop condition
        // guarantees those 12, so this subtraction cannot wrap below zero.
        if (length > size - at - 12) return false;
        const char* type = reinterpret_cast<const char*>(data + at + 4);
        const unsigned char* body = data + at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13) return false;
            header = Header{ReadBig32(body), ReadBig32(body + 4), body[8], body[9], body[10], body[11], body[12]};
            haveHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // One zlib stream may be split over several IDAT chunks at any byte, so the bodies are
            // joined before inflating.
            compressed.append(reinterpret_cast<const char*>(body), length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0 || (type[0] >= 'A' && type[0] <= 'Z')) {
            // A transparent colour key, or a critical chunk of a form not handled here.
            return false;
        }
        at += 12 + static_cast<size_t>(length);
    }
    const int channels = ChannelsOf(header.colourType);
    if (!haveHeader || !ended || channels == 0 || header.depth != 8 || header.compression != 0 || header.filter != 0 ||
        header.interlace != 0 || header.width == 0 || header.height == 0 || header.width > kLargestSide ||
        header.height > kLargestSide) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(header.width) * static_cast<size_t>(channels);
    std::vector<unsigned char> rows((rowBytes + 1) * header.height);
    // Goes in as the buffer's capacity and comes back as the number of bytes written. A stream
    // that is too long makes uncompress fail; one that is too short is caught by comparing the
    // count.
    uLongf inflated = static_cast<uLongf>(rows.size());
    if (uncompress(rows.data(), &inflated, reinterpret_cast<const Bytef*>(compressed.data()),
                   static_cast<uLong>(compressed.size())) != Z_OK ||
        inflated != rows.size()) {
        return false;
    }
    if (!Unfilter(rows, rowBytes, header.height, channels)) return false;

    picture.width = static_cast<int>(header.width);
    picture.height = static_cast<int>(header.height);
    picture.pixels.resize(static_cast<size_t>(header.width) * header.height);
    uint32_t* out = picture.pixels.data();
    for (uint32_t y = 0; y < header.height; ++y) {
        // The last + 1 steps over the row's filter byte, which Unfilter leaves in place.
        const unsigned char* p = rows.data() + y * (rowBytes + 1) + 1;
        for (uint32_t x = 0; x < header.width; ++x, p += channels) {
            switch (channels) {
                case 1:
                    *out++ = Premultiplied(p[0], p[0], p[0], 255);
                    break;
                case 2:
                    *out++ = Premultiplied(p[0], p[0], p[0], p[1]);
                    break;
                case 3:
                    *out++ = Premultiplied(p[0], p[1], p[2], 255);
                    break;
                default:
                    *out++ = Premultiplied(p[0], p[1], p[2], p[3]);
                    break;
            }
        }
    }
    return true;
}

}  // namespace skinui

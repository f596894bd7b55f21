// The toolkit's own PNG reader against GDI+ as the reference: every picture of the real skin
// and PNG files made here (each colour form, each row filter) come out pixel for pixel as
// GDI+ gives them; forms it leaves to GDI+ and damaged files are declined, never misread.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PngDecoder.h"
#include "RenderEngine.h"
#include "SkinImage.h"
#include "SkinTestSupport.h"
#include "TempFolder.h"
#include "ZipArchive.h"

namespace {

std::string EmbeddedSkin() {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kSkinResource), L"ZIPRES");
    const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    return std::string(data, SizeofResource(nullptr, found));
}

std::vector<uint32_t> PixelsOf(const SkinImage& image) {
    return std::vector<uint32_t>(image.Pixels(), image.Pixels() + image.Width() * image.Height());
}

void ExpectSameAsGdiplus(const std::string& bytes, const std::string& what) {
    skinui::DecodedPicture ours;
    ASSERT_TRUE(skinui::DecodePng(bytes, ours)) << what;
    std::shared_ptr<SkinImage> reference = SkinImage::Decode(bytes);
    ASSERT_TRUE(reference) << what;
    EXPECT_EQ(reference->Width(), ours.width) << what;
    EXPECT_EQ(reference->Height(), ours.height) << what;
    EXPECT_EQ(PixelsOf(*reference), ours.pixels) << what;
}

// A PNG file built here: the chunks with their CRCs around rows given as filter byte and data.
struct PngSpec {
    uint32_t width = 4;
    uint32_t height = 5;
    int depth = 8;
    int colourType = 6;
    int interlace = 0;
    std::vector<std::string> extraChunks;  // type and body, placed before the image data
};

void AppendBig32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void AppendChunk(std::string& out, const std::string& typeAndBody) {
    AppendBig32(out, static_cast<uint32_t>(typeAndBody.size() - 4));
    out += typeAndBody;
    AppendBig32(out,
                crc32(0, reinterpret_cast<const Bytef*>(typeAndBody.data()), static_cast<uInt>(typeAndBody.size())));
}

int ChannelsOf(int colourType) { return colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4; }

// Rows of varied bytes; row y uses filter y % 5, so every filter meets every neighbour.
std::string MakeRows(const PngSpec& spec) {
    std::string rows;
    const size_t rowBytes = spec.width * ChannelsOf(spec.colourType) * (spec.depth / 8);
    for (uint32_t y = 0; y < spec.height; ++y) {
        rows.push_back(static_cast<char>(y % 5));
        for (size_t i = 0; i < rowBytes; ++i) rows.push_back(static_cast<char>((y * 73 + i * 151 + 17) & 0xFF));
    }
    return rows;
}

std::string MakePng(const PngSpec& spec, const std::string& rows) {
    std::string png("\x89PNG\r\n\x1A\n", 8);
    std::string header = "IHDR";
    AppendBig32(header, spec.width);
    AppendBig32(header, spec.height);
    header +=
        {static_cast<char>(spec.depth), static_cast<char>(spec.colourType), 0, 0, static_cast<char>(spec.interlace)};
    AppendChunk(png, header);
    for (const std::string& chunk : spec.extraChunks) AppendChunk(png, chunk);
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    packed.resize(size);
    // Image data split over two chunks, as encoders may write it.
    AppendChunk(png, "IDAT" + packed.substr(0, packed.size() / 2));
    AppendChunk(png, "IDAT" + packed.substr(packed.size() / 2));
    AppendChunk(png, "IEND");
    return png;
}

std::string MakePng(const PngSpec& spec) { return MakePng(spec, MakeRows(spec)); }

TEST(PngDecoder, EveryPictureOfTheSkinDecodesAsGdiplusDecodesIt) {
    skinui::ZipArchive zip;
    ASSERT_TRUE(zip.Open(EmbeddedSkin()));
    int pictures = 0;
    for (const std::string& name : zip.Names()) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) continue;
        std::string bytes;
        ASSERT_TRUE(zip.Read(name, bytes)) << name;
        ExpectSameAsGdiplus(bytes, name);
        ++pictures;
    }
    EXPECT_GT(pictures, 50);
}

TEST(PngDecoder, EachColourFormAndRowFilterDecodesAsGdiplusDecodesIt) {
    const struct {
        const char* form;
        int colourType;
    } forms[] = {{"grey", 0}, {"RGB", 2}, {"grey and alpha", 4}, {"RGBA", 6}};
    for (const auto& form : forms) {
        for (uint32_t width : {1u, 7u, 33u}) {
            PngSpec spec;
            spec.colourType = form.colourType;
            spec.width = width;
            spec.height = 11;
            ExpectSameAsGdiplus(MakePng(spec), std::string(form.form) + " " + std::to_string(width) + " wide");
        }
    }
}

TEST(PngDecoder, FormsLeftToGdiplusAreDeclinedAndStillLoad) {
    PngSpec palette;
    palette.colourType = 3;
    palette.extraChunks = {std::string("PLTE") + std::string(256 * 3, '\x40')};
    PngSpec sixteenBits;
    sixteenBits.depth = 16;
    PngSpec interlaced;
    interlaced.interlace = 1;
    PngSpec colourKey;
    colourKey.colourType = 2;
    colourKey.extraChunks = {std::string("tRNS") + std::string(6, '\0')};
    const struct {
        const char* form;
        PngSpec spec;
    } cases[] = {{"palette", palette}, {"16 bits", sixteenBits}, {"interlaced", interlaced}, {"colour key", colourKey}};
    for (const auto& c : cases) {
        skinui::DecodedPicture picture;
        EXPECT_FALSE(skinui::DecodePng(MakePng(c.spec), picture)) << c.form;
    }
    // The skin's loader hands such a file to GDI+, which reads it.
    TempFolder folder;
    ASSERT_TRUE(WriteTextFile(folder.File("declined.png"), MakePng(palette, std::string(5 * (1 + 4), '\x01'))));
    std::shared_ptr<SkinImage> loaded = CRenderEngine::LoadSkinImage(folder.File("declined.png"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(4, loaded->Width());
}

TEST(PngDecoder, DamagedFilesAreDeclined) {
    PngSpec spec;
    const std::string good = MakePng(spec);
    std::string wrongFilter = MakeRows(spec);
    wrongFilter[0] = 9;
    std::string shortRows = MakeRows(spec);
    shortRows.resize(shortRows.size() - 3);
    PngSpec empty;
    empty.width = 0;
    PngSpec huge;
    huge.width = 1u << 30;
    std::string lyingLength = good;
    lyingLength[8 + 3] = 0x7F;  // the header chunk claims more bytes than the file has
    std::string badData = good;
    badData[8 + 25 + 8 + 2] ^= 0x55;
    const struct {
        const char* damage;
        std::string bytes;
    } cases[] = {
        {"empty", std::string()},
        {"signature only", good.substr(0, 8)},
        {"cut after the header", good.substr(0, 8 + 25)},
        {"cut in the image data", good.substr(0, good.size() - 20)},
        {"no end chunk", good.substr(0, good.size() - 12)},
        {"chunk length past the end", lyingLength},
        {"damaged image data", badData},
        {"unknown row filter", MakePng(spec, wrongFilter)},
        {"fewer rows than the header says", MakePng(spec, shortRows)},
        {"zero width", MakePng(empty)},
        {"a billion pixels wide", MakePng(huge, std::string())},
        {"a JPEG", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(64, '\0')},
    };
    for (const auto& c : cases) {
        skinui::DecodedPicture picture;
        EXPECT_FALSE(skinui::DecodePng(c.bytes, picture)) << c.damage;
    }
}

}  // namespace

// A small PNG reader for the skin's own pictures (8 bits per channel: RGB, RGBA, grey,
// grey with alpha; not interlaced), done with zlib alone. Under Wine, GDI+ decodes each
// picture through COM and the imaging codecs, which cost the first paint of the main window
// about as much as everything else in it; whatever this reader declines goes to GDI+ still.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace skinui {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    // Top row first, one 0xAARRGGBB value per pixel with the colour premultiplied by alpha
    // (the form the toolkit's bitmaps and AlphaBlend take).
    std::vector<uint32_t> pixels;
};

// False when the bytes are no PNG, a PNG of a form this reader leaves to GDI+, or damaged.
bool DecodePng(const std::string& bytes, DecodedPicture& picture);

}  // namespace skinui

// The picture readers on arbitrary bytes: Windows bitmaps (with 8-bit run-length), the
// 8-bit working-image loader, and kvpack's reader (bitmaps and PNG); every accepted
// picture is converted into the halftone palette.

#include "dib/DIB8BPP.h"
#include "dib/Halftone.h"
#include "kvpack/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kvsave::Palette palette = kvsave::HalftonePalette();
    std::string error;
    kvsave::DibBlock block = kvsave::ReadDibBytes(data, size, &error);
    // Large run-length pictures are read but not converted: the conversions are the same
    // code at any size, and this keeps the fuzzer fast.
    auto small = [](const kvsave::DibBlock& b) {
        return int64_t(kvsave::DibWidth(b)) * kvsave::DibHeight(b) <= (1 << 18);
    };
    if (!block.empty() && small(block)) {
        kvsave::ConvertDib(block, palette);
        kvsave::ConvertSpriteDib(block, palette);
        kvsave::StretchDib(block, 17, 9, palette);
        kvsave::CenterDib(block, palette, 17, 9);
        kvsave::TileDib(block, palette, 17, 9);
    }
    kvsave::CDIB8BPP image;
    if (image.Load(std::span(data, size), &error))
        image.GetPixelColor(0, 0);
    kvsave::DibBlock picture = kvpack::LoadImageBytes(std::vector<uint8_t>(data, data + size), &error);
    if (!picture.empty() && small(picture))
        kvsave::ConvertSpriteDib(picture, palette);
    return 0;
}

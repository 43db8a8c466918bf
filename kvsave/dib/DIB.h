#pragma once
// CDIB: an image as a scene stores it (1, 4, 8 or 24 bits, its own palette); the unit of
// serialisation.

#include "dib/PackedDib.h"
#include "scene/Archive.h"

namespace kvsave {

class CDIB : public CObject {
public:
    CDIB() = default;
    virtual ~CDIB() = default;
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    static constexpr const char* kClassName = "CDIB";
    const char* GetClassName() const override { return kClassName; }
    void Serialize(CArchive& ar) override;

    // Byte-for-byte copy of the other block, palette rebuilt.
    void Copy(const CDIB& other);
    // Reads a .bmp/.rle/.dib file (suffix compared without case); other endings leave it empty.
    bool LoadFile(const std::string& path);

    bool HasImage() const { return !m_hDIB.empty(); }
    const DibBlock& GetBlock() const { return m_hDIB; }
    // Takes the block and rebuilds the palette from its colour table.
    void SetBlock(DibBlock block);
    const Palette& GetPalette() const { return m_palette; }

private:
    void RebuildPalette();

    DibBlock m_hDIB;
    Palette m_palette;
};

} // namespace kvsave

#pragma once
// CKvsaveDoc: one loaded scene, a background and a list of sprites, and the rule that turns
// its background settings into an 8-bit halftone image.

#include "dib/DIB.h"
#include "sprite/SpriteList.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kvsave {

class CArchive;

constexpr uint32_t kBackgroundBitmap = 0;
constexpr uint32_t kBackgroundGradient = 1;
constexpr uint32_t kBackgroundSolid = 2;
constexpr uint32_t kPlacementFit = 0;
constexpr uint32_t kPlacementCentre = 1;
constexpr uint32_t kPlacementTile = 2;

class CKvsaveDoc {
public:
    CKvsaveDoc() = default;
    ~CKvsaveDoc() { DeleteContents(); }
    CKvsaveDoc(const CKvsaveDoc&) = delete;
    CKvsaveDoc& operator=(const CKvsaveDoc&) = delete;

    // Design size 640 x 480, no background, not modified.
    bool OnNewDocument();
    // Fields 1 to 16 of the scene stream, in either direction. Throws ArchiveError.
    void Serialize(CArchive& ar);
    void DeleteContents();
    // Takes ownership of p (may be null); the old background is deleted.
    bool SetBackground(CDIB* p);
    // 8-bit halftone image of exactly width x height, or an empty block for no background.
    DibBlock BuildBackground(int width, int height) const;

    // Reads a whole scene, which must end where `bytes` end; on failure the document is
    // emptied and *error says what was wrong and where. *consumed gets the length of the
    // scene stream.
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr,
                       size_t* consumed = nullptr);
    // The scene from `offset` to the end of the file at `path`.
    bool LoadFromFile(const std::string& path, uint64_t offset, std::string* error = nullptr);
    // The scene appended to the running program (scene/AppendedScene.cpp, kvsave_appended).
    bool LoadFromModule(std::string* error = nullptr);
    std::vector<uint8_t> SaveToBytes();

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    CDIB* GetBackground() const { return m_pBackground.get(); }

    std::unique_ptr<CDIB> m_pBackground;
    CSpriteList m_sprites;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    uint32_t m_nReservedA = 0;
    std::string m_strBackgroundFile;
    uint32_t m_nBackgroundKind = kBackgroundGradient;
    uint32_t m_nGradientDirection = 0;
    uint32_t m_nBitmapPlacement = kPlacementFit;
    uint32_t m_crSolid = 0;
    uint32_t m_crGradientStart = 0;
    uint32_t m_crGradientEnd = 0x800000;
    uint32_t m_nReservedB = 1;
    std::string m_strTitle;

private:
    bool m_bModified = false;
};

} // namespace kvsave

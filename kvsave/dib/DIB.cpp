#include "dib/DIB.h"

#include "scene/Archive.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kvsave {

namespace {

[[maybe_unused]] const bool kRegistered =
    CArchive::RegisterClass(CDIB::kClassName, [] { return std::unique_ptr<CObject>(std::make_unique<CDIB>()); });

} // namespace

void CDIB::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // An empty image is stored with a byte count of 0.
        if (m_hDIB.empty()) {
            ar.WriteDword(0);
            return;
        }
        // The size the header gives, but never past the block: a block read from a scene
        // whose header does not match its byte count is written back as it was read.
        uint64_t n = DibPackedSize(ReadInfoHeader(m_hDIB));
        if (n == 0 || n > m_hDIB.size())
            n = m_hDIB.size();
        if (n > 0xFFFFFFFFu)
            throw ArchiveError("image too large to store");
        ar.WriteDword(uint32_t(n));
        ar.WriteBytes(std::span(m_hDIB.data(), size_t(n)));
        return;
    }
    uint32_t n = ar.ReadDword("byte count");
    SetBlock(ar.ReadBytes(n, "packed image"));
}

void CDIB::Copy(const CDIB& other)
{
    SetBlock(other.m_hDIB);
}

bool CDIB::LoadFile(const std::string& path)
{
    m_hDIB.clear();
    m_palette.clear();
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return false;
    std::string suffix = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::toupper(c); });
    if (suffix != "BMP" && suffix != "RLE" && suffix != "DIB")
        return false;
    SetBlock(ReadDibFile(path));
    return HasImage();
}

void CDIB::SetBlock(DibBlock block)
{
    m_hDIB = std::move(block);
    RebuildPalette();
}

void CDIB::RebuildPalette()
{
    m_palette.clear();
    if (!m_hDIB.empty() && DibNumColors(m_hDIB) > 0)
        m_palette = CreateDibPalette(m_hDIB);
}

} // namespace kvsave

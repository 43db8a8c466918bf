/*
 * Loads, stores and clears a scene and draws its background at a requested size. LoadFromFile
 * fetches the bytes and passes them to LoadFromBytes, which drops the old contents, runs Serialize
 * over an archive and turns exceptions into a false result with a message. Serialize handles both
 * directions, and SaveToBytes uses its storing half. BuildBackground only reads the loaded fields,
 * and its results use the halftone palette.
 */
#include "scene/KvsaveDoc.h"

#include "dib/Halftone.h"
#include "scene/Archive.h"
#include "sprite/Sprite.h"

#include "platform/file.h"

#include <new>

namespace kvsave {

bool CKvsaveDoc::OnNewDocument()
{
    DeleteContents();
    m_nWidth = 640;
    m_nHeight = 480;
    SetModifiedFlag(false);
    return true;
}

void CKvsaveDoc::Serialize(CArchive& ar)
{
    // The stream has no field names or tags for these values, so both halves must keep the same
    // fields, widths and order. The word fields keep 16 bits, which limits the design size to
    // 65535.
    if (ar.IsStoring()) {
        ar.WriteWord(uint16_t(m_nWidth));
        ar.WriteWord(uint16_t(m_nHeight));
        ar.WriteWord(uint16_t(m_nReservedA));
        ar.WriteString(m_strBackgroundFile);
        ar.WriteString(m_strTitle);
        ar.WriteWord(uint16_t(m_nBackgroundKind));
        ar.WriteWord(uint16_t(m_nGradientDirection));
        ar.WriteWord(uint16_t(m_nBitmapPlacement));
        ar.WriteWord(uint16_t(m_nReservedB));
        ar.WriteDword(m_crSolid);
        ar.WriteDword(m_crGradientStart);
        ar.WriteDword(m_crGradientEnd);
        // The flag stands in front of the record, and without a background no record follows. The
        // reader takes any non-zero value as present.
        ar.WriteDword(m_pBackground ? 1 : 0);
        if (m_pBackground)
            ar.WriteObject(m_pBackground.get());
        m_sprites.Serialize(ar);
        return;
    }
    m_nWidth = ar.ReadWord("design width");
    m_nHeight = ar.ReadWord("design height");
    m_nReservedA = ar.ReadWord("reserved A");
    m_strBackgroundFile = ar.ReadString("background file");
    m_strTitle = ar.ReadString("title");
    m_nBackgroundKind = ar.ReadWord("background kind");
    m_nGradientDirection = ar.ReadWord("gradient direction");
    m_nBitmapPlacement = ar.ReadWord("bitmap placement");
    m_nReservedB = ar.ReadWord("reserved B");
    m_crSolid = ar.ReadDword("solid colour");
    m_crGradientStart = ar.ReadDword("gradient start colour");
    m_crGradientEnd = ar.ReadDword("gradient end colour");
    if (ar.ReadDword("background present") != 0) {
        CArchive::Scope scope(ar, "background");
        // Ownership passes from the archive's pointer to SetBackground. A null record leaves the
        // document without a background even though the flag was set.
        SetBackground(ar.ReadObject<CDIB>("background record", "CDIB").release());
    }
    m_sprites.Serialize(ar);
    SetModifiedFlag(false);
}

// Frees the sprites and the background image only; size, title, colours and kinds keep their
// values until something overwrites them.
void CKvsaveDoc::DeleteContents()
{
    m_sprites.DeleteAll();
    m_pBackground.reset();
}

bool CKvsaveDoc::SetBackground(CDIB* p)
{
    m_pBackground.reset(p);
    return true;
}

// An empty block comes back for an unknown kind or placement, or when a bitmap background has no
// image, so callers must allow for one.
DibBlock CKvsaveDoc::BuildBackground(int width, int height) const
{
    const Palette palette = HalftonePalette();
    switch (m_nBackgroundKind) {
    case kBackgroundGradient:
        return GradientDib(m_crGradientStart, m_crGradientEnd, width, height, m_nGradientDirection != 0, palette);
    case kBackgroundSolid:
        return SolidDib(m_crSolid, width, height, palette);
    case kBackgroundBitmap: {
        if (!m_pBackground || !m_pBackground->HasImage())
            return {};
        const DibBlock& source = m_pBackground->GetBlock();
        switch (m_nBitmapPlacement) {
        case kPlacementFit:
            // A source that already has the requested size needs only its colours converted.
            if (DibWidth(source) == width && DibHeight(source) == height)
                return ConvertDib(source, palette);
            return StretchDib(source, width, height, palette);
        case kPlacementCentre:
            return CenterDib(source, palette, width, height);
        case kPlacementTile:
            return TileDib(source, palette, width, height);
        default:
            return {};
        }
    }
    default:
        return {};
    }
}

bool CKvsaveDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error, size_t* consumed)
{
    DeleteContents();
    // Set while the load is under way; Serialize clears it after the last record.
    SetModifiedFlag(true);
    try {
        CArchive ar(bytes);
        Serialize(ar);
        // The scene runs to the end of what it is given, as a finished saver's runs to
        // the end of its file: bytes after the last record are refused, as a cut is.
        if (ar.Remaining() != 0)
            ar.Fail(std::to_string(ar.Remaining()) + " more bytes follow its last record", "end of the scene");
        // Written only on success, and then equal to the number of bytes given, because leftovers
        // were refused above.
        if (consumed)
            *consumed = ar.Position();
    } catch (const ArchiveError& e) {
        // A record may have failed halfway, so the sprites and background read up to then are
        // dropped.
        DeleteContents();
        if (error)
            *error = e.what();
        return false;
    } catch (const std::bad_alloc&) {
        // Releasing the partial scene first gives memory back before the message needs some.
        DeleteContents();
        if (error)
            *error = "out of memory while reading the scene";
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CKvsaveDoc::LoadFromFile(const std::string& path, uint64_t offset, std::string* error)
{
    std::vector<uint8_t> bytes;
    std::string why;
    // A file that cannot be read leaves the current scene in place, since nothing is cleared
    // before LoadFromBytes runs.
    switch (platform::read_file(platform::utf8_path(path), platform::kSceneFileLimit, &bytes, &why, offset)) {
    case platform::ReadResult::Ok:
        break;
    case platform::ReadResult::Missing:
        if (error)
            *error = path + ": cannot open the file";
        return false;
    case platform::ReadResult::Failed:
        if (error)
            *error = path + ": " + why;
        return false;
    }
    if (!LoadFromBytes(bytes, &why)) {
        // The path must stay at the front: LoadFromModule looks for it there and replaces it with
        // the module's path.
        if (error)
            *error = path + ": " + why;
        return false;
    }
    return true;
}

std::vector<uint8_t> CKvsaveDoc::SaveToBytes()
{
    // An archive made without input is a storing one, which selects the writing half of Serialize.
    // An ArchiveError is not caught here, so a title outside Windows-1252, for instance, throws to
    // the caller.
    CArchive ar;
    Serialize(ar);
    return ar.Output();
}

} // namespace kvsave

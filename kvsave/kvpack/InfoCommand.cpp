// kvpack info FILE|SAVER: every document field and, per sprite, its class, image,
// position, phases and motion, as plain text.

#include "kvpack/Commands.h"
#include "kvpack/Description.h"
#include "kvpack/SaverFile.h"
#include "kvpack/WindowsStrings.h"
#include "scene/KvsaveDoc.h"
#include "sprite/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <span>
#include <sstream>

namespace kvpack {

namespace {

std::string Quoted(const std::string& s)
{
    return "\"" + s + "\"";
}

// The size given is that of the whole block, header and colour table included, not of the pixels
// alone. An empty block is answered first because the header readers below need a header to read.
std::string ImageText(const kvsave::DibBlock& b)
{
    if (b.empty())
        return "none";
    std::ostringstream o;
    o << kvsave::DibWidth(b) << " x " << kvsave::DibHeight(b) << ", " << kvsave::DibBitCount(b) << " bits, "
      << kvsave::DibNumColors(b) << " colours, " << b.size() << " bytes";
    return o.str();
}

// What a file that reads as no scene is, when its first bytes say so.
const char* PictureKind(std::span<const uint8_t> b)
{
    // The length is compared first, so a file shorter than the signature simply does not match and
    // nothing past its end is read.
    auto starts = [&](std::initializer_list<uint8_t> magic) {
        return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
    };
    if (starts({0x89, 'P', 'N', 'G'}))
        return "a PNG picture";
    if (starts({'B', 'M'}))
        return "a BMP picture";
    if (starts({'G', 'I', 'F', '8'}))
        return "a GIF picture";
    if (starts({0xFF, 0xD8, 0xFF}))
        return "a JPEG picture";
    return nullptr;
}

// Gives the word for a stored number, or `other` when the number is past the list. Callers with
// signed fields cast them to uint32_t, so -1 becomes 4294967295 and also ends in `other` instead
// of indexing before the list.
const char* Name(uint32_t v, std::initializer_list<const char*> names, const char* other)
{
    return v < names.size() ? names.begin()[v] : other;
}

} // namespace

// Writes the numbers as stored and adds the word for them in brackets, so a value out of range
// stays visible next to the fallback word. A background kind of 7, for instance, prints as "7
// (none)".
void PrintScene(std::ostream& out, const kvsave::CKvsaveDoc& doc)
{
    out << "design size: " << doc.m_nWidth << " x " << doc.m_nHeight << "\n"
        << "reserved A: " << doc.m_nReservedA << "\n"
        << "background file: " << Quoted(doc.m_strBackgroundFile) << "\n"
        << "title: " << Quoted(doc.m_strTitle) << "\n"
        << "background kind: " << doc.m_nBackgroundKind << " ("
        << Name(doc.m_nBackgroundKind, {"bitmap", "gradient", "solid"}, "none") << ")\n"
        << "gradient direction: " << doc.m_nGradientDirection << " ("
        << (doc.m_nGradientDirection == 0 ? "top to bottom" : "left to right") << ")\n"
        << "bitmap placement: " << doc.m_nBitmapPlacement << " ("
        << Name(doc.m_nBitmapPlacement, {"fit", "centre", "tile"}, "none") << ")\n"
        << "reserved B: " << doc.m_nReservedB << "\n"
        << "solid colour: " << ColourText(doc.m_crSolid) << "\n"
        << "gradient start colour: " << ColourText(doc.m_crGradientStart) << "\n"
        << "gradient end colour: " << ColourText(doc.m_crGradientEnd) << "\n"
        << "background: " << (doc.GetBackground() ? ImageText(doc.GetBackground()->GetBlock()) : "none") << "\n"
        << "sprites: " << doc.m_sprites.GetCount() << "\n";
    // Sprites are numbered from 1 in the order the document holds them; the z value is printed but
    // does not sort them.
    int n = 0;
    for (const kvsave::CSprite* s : doc.m_sprites) {
        out << "sprite " << ++n << ": " << s->GetClassName() << "\n"
            << "  image: " << ImageText(s->m_source.GetBlock()) << "\n"
            << "  names: " << Quoted(s->m_strFile1) << " " << Quoted(s->m_strFile2) << "\n"
            << "  position: " << s->m_x << ", " << s->m_y << "  z: " << s->m_z << "  reserved: " << s->m_wReserved1
            << " " << s->m_wReserved2 << "\n";
        // This cast and the next are tested separately: a sprite that is both kinds gets both
        // lines, and one that is neither gets just the common fields above.
        if (auto* p = dynamic_cast<const kvsave::CPhasedSprite*>(s))
            out << "  phases: " << p->m_nPhaseCount << "  cell height: " << p->m_nCellHeight
                << "  phase delay: " << p->m_nPhaseDelay << "\n";
        if (auto* a = dynamic_cast<const kvsave::CAnimSprite*>(s))
            out << "  velocity: " << a->m_nVelX << ", " << a->m_nVelY << "  motion: " << a->m_nMotion << " ("
                << Name(uint32_t(a->m_nMotion), {"none", "linear", "arc"}, "none")
                << ")  edge mode: " << a->m_nEdgeMode << " ("
                << Name(uint32_t(a->m_nEdgeMode), {"wrap", "wrap after a pause", "bounce"}, "wrap") << ")\n";
    }
}

// Accepts a finished saver or a bare scene stream. The slot search decides which: if it succeeds,
// the scene is the part of the file from the stored offset on; if not, the whole file is tried as
// a scene. The text is gathered in `out` and printed at the end, so a scene that cannot be read
// leaves standard output empty and gives just the error.
int RunInfo(const InfoOptions& o)
{
    const std::string path = InputName(o.file);
    Bytes file;
    std::string error;
    if (!ReadInput(o.file, platform::kSceneFileLimit, &file, &error))
        return Fail(error);
    SlotInfo slot;
    std::span<const uint8_t> scene(file);
    std::ostringstream out;
    // A failure here is not reported, because a plain scene file has no slot. The message left in
    // `error` is replaced if the scene reader fails as well.
    if (FindSlot(file, &slot, &error)) {
        out << "saver: " << path << "\n"
            << "title and notice: " << Quoted(slot.titleAndNotice) << "\n"
            << "scene offset: " << slot.sceneOffset << "\n";
        std::string listed;
        // A string 1 that cannot be read is shown as its reason in brackets and does not stop the
        // listing. A missing notice string is passed over, since WriteSaverStrings then keeps the
        // whole text in string 1.
        if (IsWindowsProgram(file)) {
            out << "Windows string 1: "
                << (ReadWindowsString1(file, &listed, &error) ? Quoted(listed) : "(" + error + ")") << "\n";
            if (ReadWindowsString(file, kNoticeString, &listed, &error))
                out << "Windows string 2: " << Quoted(listed) << "\n";
        }
        // A zero offset marks a player without a scene. What the slot says is still printed before
        // the command fails.
        if (slot.sceneOffset == 0) {
            std::cout << out.str();
            return Fail(path + ": no scene is appended (a bare player)");
        }
        // This must come before subspan, whose offset may not exceed the span's size. An offset
        // equal to the file size passes and leaves an empty span for the reader to judge.
        if (slot.sceneOffset > file.size())
            return Fail(path + ": the scene offset lies beyond the end of the file");
        scene = scene.subspan(slot.sceneOffset);
    }
    kvsave::CKvsaveDoc doc;
    size_t consumed = 0;
    if (!doc.LoadFromBytes(scene, &error, &consumed)) {
        // Equal sizes mean the span was never narrowed: a slot would have given a non-zero offset
        // and so a shorter span.
        if (scene.size() == file.size()) {
            // Neither a saver nor a scene stream: say so first. The reader's detail helps
            // with a damaged scene only; for a picture it is noise.
            const std::string what = "not a kvsave scene or finished saver (kvpack build makes one from pictures";
            if (const char* kind = PictureKind(file))
                return Fail(path + " is " + kind + ", " + what + ")");
            return Fail(path + " is " + what + "; as a scene: " + error + ")");
        }
        return Fail(path + ": " + error);
    }
    // This is the length the reader reports it used, not the number of bytes from the offset to
    // the end of the file.
    out << "scene length: " << consumed << " bytes\n";
    PrintScene(out, doc);
    std::cout << out.str();
    return 0;
}

} // namespace kvpack

/*
 * Checks the scene stream, the document, the code-page text conversion and the archive's class
 * registry against exact bytes and exact messages. Valid scenes come from FillScene, are written
 * by SaveToBytes and read into a second document. Faulty ones are built field by field with Bytes
 * or cut from a valid stream, and go through LoadError, which also checks that a failed load
 * leaves no sprites and no background. Offsets and object indexes are worked out by hand, so a
 * change to a record's layout or to the contents of FillScene shifts the expected numbers.
 */
#include "dib/Halftone.h"
#include "dib/tests/TestImages.h"
#include "scene/Archive.h"
#include "scene/KvsaveDoc.h"
#include "scene/Windows1252.h"
#include "sprite/Sprite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kvsave;
using namespace kvsave::test;

namespace {

// Hand-made stream pieces.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& w8(int v) { b.push_back(uint8_t(v)); return *this; }
    // Low byte first, as the stream stores its words: 640 (0x0280) becomes 80 02. w32 builds on
    // this and puts the low word first.
    Bytes& w16(int v) { w8(v & 0xFF); return w8((v >> 8) & 0xFF); }
    Bytes& w32(uint32_t v) { w16(int(v & 0xFFFF)); return w16(int(v >> 16)); }
    // Takes up to 254 characters. A length byte of 0xFF announces a longer length form, which this
    // helper does not write.
    Bytes& str(const std::string& s) { w8(int(s.size())); b.insert(b.end(), s.begin(), s.end()); return *this; }
    Bytes& raw(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
    // Starts an object of a class the stream has not named yet: tag 0xFFFF, schema, name length,
    // name without a terminator. The object's own fields must follow directly.
    Bytes& newClass(const std::string& name, int schema = 0)
    {
        w16(0xFFFF).w16(schema).w16(int(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        return *this;
    }
    // The document fields 1 to 12 with empty strings and a solid background.
    Bytes& header() { return w16(640).w16(480).w16(0).str("").str("").w16(2).w16(0).w16(0).w16(1).w32(0).w32(0).w32(0); }
    // A minimal CSprite part: empty image, two empty strings, x, y, z and the reserved words.
    Bytes& spritePart(int x = 1, int y = 2) { return w32(0).str("").str("").w16(x).w16(y).w16(50).w16(0).w16(0); }
};

// Diagonal stripes of three colours at 4 bits a pixel. The block is 40 header bytes, 12 for the
// colours and rows padded to 4 bytes, so a 5 x 4 picture takes 40 + 12 + 16 = 68.
DibBlock Picture(int w, int h)
{
    return MakeIndexed(4, w, h, {0x000000, 0xFF00FF, 0x00FFFF}, [](int x, int y) { return (x + y) % 3; });
}

// A scene with a background and one sprite of each class, two of them animated.
void FillScene(CKvsaveDoc& doc, bool background)
{
    doc.OnNewDocument();
    doc.m_strTitle = "ORCHID1";
    doc.m_strBackgroundFile = "C:\\fonds\\orchid.bmp";
    doc.m_nBackgroundKind = kBackgroundBitmap;
    doc.m_crGradientStart = 0xC00000;
    doc.m_crGradientEnd = 0x400000;
    if (background) {
        auto* bg = new CDIB;
        bg->SetBlock(Picture(16, 12));
        doc.SetBackground(bg);
    }
    auto* a = new CAnimSprite;
    a->m_source.SetBlock(Picture(5, 4));
    a->m_x = 420;
    a->m_y = -7;
    a->m_nVelX = 34;
    a->m_nVelY = -12;
    a->m_nMotion = 2;
    a->m_nEdgeMode = 2;
    doc.m_sprites.Insert(a);
    auto* b = new CAnimSprite;
    b->m_source.SetBlock(Picture(3, 8));
    // The count divides the height of the stored picture, so the picture has to be set first: 8
    // rows in 2 cells give cells of 4.
    b->SetPhaseCount(2);
    b->m_nPhaseDelay = 12;
    doc.m_sprites.Insert(b);
    auto* p = new CPhasedSprite;
    p->m_source.SetBlock(Picture(2, 6));
    p->SetPhaseCount(3);
    p->m_strFile1 = "one";
    doc.m_sprites.Insert(p);
    auto* s = new CSprite;
    s->m_source.SetBlock(Picture(7, 1));
    s->m_wReserved1 = 0xBEEF;
    // 255 is the shortest length that no longer fits the one-byte prefix, so the scene also covers
    // the longer form.
    s->m_strFile2 = std::string(255, 'z');
    doc.m_sprites.Insert(s);
}

// Reads a little-endian word and does not check the range: at + 1 must lie inside b.
uint16_t WordAt(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

// Loads bytes that must be refused and returns the message for the caller to search. The checks
// are EXPECTs, so the message comes back even when one of them fails.
std::string LoadError(const std::vector<uint8_t>& bytes)
{
    CKvsaveDoc doc;
    std::string error;
    EXPECT_FALSE(doc.LoadFromBytes(bytes, &error));
    EXPECT_TRUE(doc.m_sprites.IsEmpty());
    EXPECT_EQ(doc.GetBackground(), nullptr);
    return error;
}

} // namespace

TEST(SceneArchive, RoundTripsByteForByte)
{
    // The second pass covers a scene whose bitmap background is missing, which has to come back as
    // a null pointer and not as an empty CDIB.
    for (bool background : {true, false}) {
        CKvsaveDoc doc;
        FillScene(doc, background);
        std::vector<uint8_t> bytes = doc.SaveToBytes();
        CKvsaveDoc back;
        std::string error;
        size_t consumed = 0;
        ASSERT_TRUE(back.LoadFromBytes(bytes, &error, &consumed)) << error;
        EXPECT_EQ(consumed, bytes.size());
        // Comparing a second save covers the stored fields that have no check of their own below.
        EXPECT_EQ(back.SaveToBytes(), bytes) << background;
        EXPECT_EQ(back.m_strTitle, "ORCHID1");
        EXPECT_EQ(back.m_crGradientStart, 0xC00000u);
        EXPECT_EQ(back.GetBackground() != nullptr, background);
        ASSERT_EQ(back.m_sprites.GetCount(), 4u);
        std::vector<std::string> classes;
        for (CSprite* s : back.m_sprites)
            classes.push_back(s->GetClassName());
        EXPECT_EQ(classes, (std::vector<std::string>{"CAnimSprite", "CAnimSprite", "CPhasedSprite", "CSprite"}));
        auto* a = dynamic_cast<CAnimSprite*>(back.m_sprites.GetHead());
        EXPECT_EQ(a->m_y, -7);
        EXPECT_EQ(a->m_nVelY, -12);
        EXPECT_EQ(a->m_nMotion, 2);
        auto* p = dynamic_cast<CPhasedSprite*>(*std::next(back.m_sprites.begin(), 2));
        // The cell height is not in the stream. Reading derives it from the picture, 6 rows / 3
        // phases = 2.
        EXPECT_EQ(p->m_nCellHeight, 2);
        EXPECT_EQ(p->m_strFile1, "one");
        EXPECT_EQ(back.m_sprites.GetTail()->m_wReserved1, 0xBEEF);
        // A loaded sprite must be tied to the list of its new document, since it reports moves and
        // depth changes only through this pointer.
        EXPECT_EQ(back.m_sprites.GetTail()->m_pNotify, &back.m_sprites.m_notify);
    }
}

TEST(SceneArchive, ObjectTagsFollowTheTable)
{
    CKvsaveDoc doc;
    FillScene(doc, true);
    std::vector<uint8_t> bytes = doc.SaveToBytes();
    // Fields 1 to 13: three words, the two strings, four words, four dwords.
    size_t at = 6 + 1 + doc.m_strBackgroundFile.size() + 1 + 7 + 8 + 16;
    // With FillScene's strings of 19 and 7 characters, at is 6 + 20 + 8 + 8 + 16 = 58, the first
    // byte of the background's class record.
    EXPECT_EQ(WordAt(bytes, at), 0xFFFF);
    EXPECT_EQ(WordAt(bytes, at + 2), 0);
    EXPECT_EQ(WordAt(bytes, at + 4), 4);
    EXPECT_EQ(std::string(bytes.begin() + at + 6, bytes.begin() + at + 10), "CDIB");
    // Two of the four count bytes are enough, as the 16 x 12 picture takes only 148.
    uint32_t n = bytes[at + 10] | (bytes[at + 11] << 8);
    EXPECT_EQ(n, 40u + 3 * 4 + 8 * 12) << "40 + colour table + rows";
    at += 14 + n + 4; // the background and the sprite count
    // The 14 bytes skipped are the 6-byte record head, the 4 letters of the name and the 4-byte
    // image count, so the first sprite starts at 58 + 14 + 148 + 4 = 224.
    EXPECT_EQ(WordAt(bytes, at), 0xFFFF);
    EXPECT_EQ(std::string(bytes.begin() + at + 6, bytes.begin() + at + 17), "CAnimSprite");
    // Skip the first sprite: class record, image, strings, five words, four + two dwords.
    size_t first = 6 + 11 + 4 + (40 + 3 * 4 + 4 * 4) + 2 + 10 + 8 + 16;
    // Classes and objects share one numbering from 1: CDIB is 1, the background 2, CAnimSprite 3.
    // The second CAnimSprite therefore gives its class as 0x8000 + 3 and does not repeat the name.
    EXPECT_EQ(WordAt(bytes, at + first), 0x8003);
}

// The number of bytes written is the smaller of what the header describes and what the block
// holds. A width of 400 describes 40 + 12 + 800 = 852 bytes, but a block of 60 yields 60.
TEST(SceneArchive, ImageByteCountComesFromTheHeaderButStaysInsideTheBlock)
{
    struct Case { const char* name; size_t blockSize; int width; uint32_t written; };
    // 4 x 2 at 8 bits with 3 colours needs 40 + 12 + 8 bytes.
    for (Case c : {Case{"exact", 60, 4, 60}, Case{"block longer than the header says", 70, 4, 60},
                   Case{"header claims more than the block", 60, 400, 60}}) {
        DibBlock block(c.blockSize, 0);
        BitmapInfoHeader h;
        h.biWidth = c.width;
        h.biHeight = 2;
        h.biBitCount = 8;
        h.biClrUsed = 3;
        WriteInfoHeader(block, h);
        CDIB dib;
        dib.SetBlock(block);
        CArchive out;
        dib.Serialize(out);
        const auto& bytes = out.Output();
        ASSERT_EQ(bytes.size(), 4 + c.written) << c.name;
        EXPECT_EQ(bytes[0] | (bytes[1] << 8), int(c.written)) << c.name;
    }
    CDIB empty;
    CArchive out;
    empty.Serialize(out);
    EXPECT_EQ(out.Output(), (std::vector<uint8_t>{0, 0, 0, 0})) << "no image: byte count 0";
}

TEST(SceneArchive, StringPrefixes)
{
    // Each length sits at a limit of a prefix form. 0xFFFE cannot be written as a word length,
    // because FF FE FF is the mark of a 16-bit string, so it moves on to the four-byte form.
    struct Case { size_t length; std::vector<uint8_t> prefix; };
    const Case cases[] = {
        {0, {0x00}}, {254, {0xFE}}, {255, {0xFF, 0xFF, 0x00}}, {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        CArchive out;
        out.WriteString(std::string(c.length, 'a'));
        std::vector<uint8_t> got(out.Output().begin(), out.Output().begin() + c.prefix.size());
        EXPECT_EQ(got, c.prefix) << c.length;
        EXPECT_EQ(out.Output().size(), c.prefix.size() + c.length);
        CArchive in(out.Output());
        EXPECT_EQ(in.ReadString("s").size(), c.length);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

// 8-bit strings are Windows-1252, 16-bit ones UTF-16; in memory both are UTF-8.
TEST(SceneArchive, StringsAreWindows1252OrUtf16)
{
    struct Case { std::vector<uint8_t> stored; const char* text; };
    const Case cases[] = {
        {{5, 'S', 'c', 0xE8, 'n', 'e'}, "Sc\u00E8ne"},
        {{4, 0x80, 0x8A, 0x93, 0x9F}, "\u20AC\u0160\u201C\u0178"}, // the code page's own 0x80 to 0x9F
        {{3, 0xA0, 0xE9, 0xFF}, "\u00A0\u00E9\u00FF"},
        {{0xFF, 0xFE, 0xFF, 3, 'O', 0, 0xE9, 0, 0x3A, 0x26}, "O\u00E9\u263A"},
        {{0xFF, 0xFE, 0xFF, 2, 0x3D, 0xD8, 0x00, 0xDE}, "\U0001F600"},     // a surrogate pair
        {{0xFF, 0xFE, 0xFF, 2, 0x00, 0xD8, 'a', 0}, "\uFFFDa"},           // an unpaired one
    };
    for (const Case& c : cases) {
        CArchive in(c.stored);
        EXPECT_EQ(in.ReadString("title"), c.text) << c.text;
        EXPECT_EQ(in.Remaining(), 0u);
    }
    // The mark for 16-bit text may appear once. A second mark where the length belongs must be
    // refused, not read as a length.
    Bytes nested;
    nested.w8(0xFF).w16(0xFFFE).w8(0xFF).w16(0xFFFE);
    CArchive bad(nested.b);
    EXPECT_THROW(bad.ReadString("title"), ArchiveError);

    // Written back as Windows-1252; text the code page cannot hold is refused.
    CArchive out;
    // The stored length counts converted bytes: these seven characters take 10 bytes in UTF-8 but
    // 7 in the stream.
    out.WriteString("Sc\u00E8ne \u20AC");
    EXPECT_EQ(out.Output(), (std::vector<uint8_t>{7, 'S', 'c', 0xE8, 'n', 'e', ' ', 0x80}));
    EXPECT_THROW(out.WriteString("\u4E2D"), ArchiveError);
}

TEST(Windows1252, EveryByteReadsAndWritesBack)
{
    for (int b = 0; b < 256; ++b) {
        std::string text = Windows1252ToUtf8(std::string(1, char(b))), back, error;
        ASSERT_TRUE(Utf8ToWindows1252(text, &back, &error)) << b << ": " << error;
        EXPECT_EQ(back, std::string(1, char(b))) << b;
    }
    // The five bytes the code page leaves out stand for the controls of the same number.
    EXPECT_EQ(Windows1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
    // A round trip alone would also pass with two characters swapped in the table, so the values
    // are spelled out. With the line above and the four in the string test, all of 0x80 to 0x9F is
    // covered.
    EXPECT_EQ(Windows1252ToUtf8("\x82\x83\x84\x85\x86\x87\x88\x89\x8B\x8C\x8E"),
              "\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u2039\u0152\u017D");
    EXPECT_EQ(Windows1252ToUtf8("\x91\x92\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E"),
              "\u2018\u2019\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E");
}

TEST(Windows1252, WhatItCannotHoldIsRefusedByName)
{
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"\u4E2D", "\"\u4E2D\" (U+4E2D) is not a Windows-1252 character"},
        {"x\u0080", "(U+0080) is not"},           // a control the code page has no byte for
        {"e\u0301", "(U+0301) is not"},           // a combining accent
        {"\U0001F600", "(U+1F600) is not"},
        {"Caf\xE9", "not UTF-8 text (byte 0xE9)"}, // Latin-1 bytes
        {"\xC0\xAF", "not UTF-8 text"},           // overlong
        {"\xED\xA0\x80", "not UTF-8 text"},       // a surrogate
        {"\xE2\x82", "not UTF-8 text"},           // cut short
        {"\xF4\x90\x80\x80", "not UTF-8 text"},   // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        // The output starts with a known text to show that a refused conversion leaves it alone.
        std::string out = "kept", error;
        EXPECT_FALSE(Utf8ToWindows1252(c.text, &out, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(out, "kept");
    }
}

TEST(SceneArchive, PhaseCountZeroReadsAsOne)
{
    Bytes b;
    b.header().w32(0).w32(1).newClass("CPhasedSprite");
    DibBlock pic = Picture(3, 5);
    // After the image come two empty strings, the five words, a phase count of 0 and a delay of 8.
    // Reading the count as 1 makes the whole picture one cell of 5 rows.
    b.w32(uint32_t(pic.size())).raw(pic).str("").str("").w16(0).w16(0).w16(50).w16(0).w16(0).w32(0).w32(8);
    CKvsaveDoc doc;
    std::string error;
    ASSERT_TRUE(doc.LoadFromBytes(b.b, &error)) << error;
    auto* p = dynamic_cast<CPhasedSprite*>(doc.m_sprites.GetHead());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_nPhaseCount, 1);
    EXPECT_EQ(p->m_nCellHeight, 5);
}

TEST(SceneArchive, EveryTruncationFailsCleanly)
{
    CKvsaveDoc doc;
    FillScene(doc, true);
    std::vector<uint8_t> bytes = doc.SaveToBytes();
    // Starts at 0, so empty input is among the cuts, and stops one byte short of the whole scene.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string error = LoadError(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
        ASSERT_NE(error.find("at scene byte"), std::string::npos) << n << ": " << error;
    }
    // The last sprite is a plain CSprite, whose final field is the second reserved word. Losing
    // one byte must be reported against that field and that sprite.
    std::string error = LoadError(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    EXPECT_NE(error.find("sprite 4 of 4: CSprite: reserved 2"), std::string::npos) << error;
}

TEST(SceneArchive, MalformedRecordsNameTheirFault)
{
    struct Case { const char* name; Bytes stream; const char* message; };
    DibBlock pic = Picture(2, 2);
    Bytes dib;
    dib.w32(uint32_t(pic.size())).raw(pic);
    // In the two reference cases the CSprite class holds index 1 and the first sprite index 2. A
    // tag of 1 thus points at a class where an object is needed, and a tag of 2 at a sprite that
    // already has an owner.
    const Case cases[] = {
        {"unknown class", Bytes().header().w32(0).w32(1).newClass("CBrush").spritePart(), "unknown class \"CBrush\""},
        {"class name of 64", Bytes().header().w32(0).w32(1).newClass(std::string(64, 'C')), "name of 64"},
        {"schema 1", Bytes().header().w32(0).w32(1).newClass("CSprite", 1).spritePart(), "bad schema 1"},
        {"class index not met", Bytes().header().w32(0).w32(1).w16(0x8001), "names no class"},
        {"reference to a class", Bytes().header().w32(0).w32(2).newClass("CSprite").spritePart().w16(1), "not in the table"},
        {"object used twice", Bytes().header().w32(0).w32(2).newClass("CSprite").spritePart().w16(2), "second time"},
        {"background not a CDIB", Bytes().header().w32(1).newClass("CSprite").spritePart(), "where a CDIB is required"},
        {"sprite entry a CDIB", Bytes().header().w32(0).w32(1).newClass("CDIB").raw(dib.b), "where a sprite is required"},
        {"null sprite", Bytes().header().w32(0).w32(1).w16(0), "null object"},
        {"count beyond the bytes", Bytes().header().w32(0).w32(0x40000000), "sprite count"},
        {"image beyond the bytes", Bytes().header().w32(1).newClass("CDIB").w32(0xFFFFFFF0), "packed image"},
    };
    for (const Case& c : cases) {
        std::string error = LoadError(c.stream.b);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find("at scene byte"), std::string::npos) << c.name;
    }
    // Any non-zero presence value means a background follows; a null one is no background.
    CKvsaveDoc doc;
    // The presence value is 7, the object tag 0 and the sprite count 0. The null object loads
    // without error and leaves no background.
    EXPECT_TRUE(doc.LoadFromBytes(Bytes().header().w32(7).w16(0).w32(0).b));
    EXPECT_TRUE(doc.LoadFromBytes(Bytes().header().w32(7).newClass("CDIB").raw(dib.b).w32(0).b));
    EXPECT_NE(doc.GetBackground(), nullptr);
}

TEST(SceneArchive, NewClassFailsOnceTheTableIsFull)
{
    // Slot 0, the CSprite class and n sprites; then one more new class.
    auto stream = [](uint32_t n) {
        Bytes b;
        b.header().w32(0).w32(n + 1).newClass("CSprite").spritePart();
        // Starts at 1 because the first sprite was written with the class record. The others refer
        // to that class by its index, 0x8001.
        for (uint32_t i = 1; i < n; ++i)
            b.w16(0x8001).spritePart();
        b.newClass("CPhasedSprite").spritePart().w32(1).w32(8);
        return b.b;
    };
    CKvsaveDoc doc;
    std::string error;
    // Slot 0, one class and 0x7FFC sprites make 0x7FFE entries, which leaves room for the new
    // class. One more sprite makes 0x7FFF, and the class is refused.
    EXPECT_TRUE(doc.LoadFromBytes(stream(0x7FFC), &error)) << error; // table holds 0x7FFE
    EXPECT_NE(LoadError(stream(0x7FFD)).find("bad index"), std::string::npos);
}

TEST(SceneDocument, DefaultsAndNewDocument)
{
    CKvsaveDoc doc;
    EXPECT_EQ(doc.m_nBackgroundKind, kBackgroundGradient);
    EXPECT_EQ(doc.m_crGradientEnd, 0x800000u);
    EXPECT_EQ(doc.m_nReservedB, 1u);
    // A background and a set flag give OnNewDocument something to clear. The document owns the
    // CDIB, so the test does not delete it.
    doc.SetBackground(new CDIB);
    doc.SetModifiedFlag();
    doc.OnNewDocument();
    EXPECT_EQ(doc.m_nWidth, 640u);
    EXPECT_EQ(doc.m_nHeight, 480u);
    EXPECT_EQ(doc.GetBackground(), nullptr);
    EXPECT_FALSE(doc.IsModified());
}

TEST(SceneDocument, BuildBackgroundByKindAndPlacement)
{
    const Palette pal = HalftonePalette();
    CKvsaveDoc doc;
    doc.m_nBackgroundKind = kBackgroundGradient;
    doc.m_crGradientStart = 0x0000FF;
    doc.m_crGradientEnd = 0xFF0000;
    doc.m_nGradientDirection = 3;
    EXPECT_EQ(doc.BuildBackground(20, 10), GradientDib(0x0000FF, 0xFF0000, 20, 10, true, pal));
    doc.m_nBackgroundKind = kBackgroundSolid;
    doc.m_crSolid = 0x00FF00;
    EXPECT_EQ(doc.BuildBackground(20, 10), SolidDib(0x00FF00, 20, 10, pal));
    doc.m_nBackgroundKind = kBackgroundBitmap;
    // A bitmap kind without a bitmap gives an empty block, not a blank image of the asked size.
    EXPECT_TRUE(doc.BuildBackground(20, 10).empty()) << "no background object";
    auto* bg = new CDIB;
    bg->SetBlock(Picture(20, 10));
    doc.SetBackground(bg);
    // The default placement is fit. At the picture's own size the colours are only converted; any
    // resampling would show as a difference from ConvertDib. The next call asks for another size
    // and must match StretchDib.
    EXPECT_EQ(doc.BuildBackground(20, 10), ConvertDib(bg->GetBlock(), pal));
    EXPECT_EQ(doc.BuildBackground(40, 30), StretchDib(bg->GetBlock(), 40, 30, pal));
    doc.m_nBitmapPlacement = kPlacementCentre;
    EXPECT_EQ(doc.BuildBackground(40, 30), CenterDib(bg->GetBlock(), pal, 40, 30));
    doc.m_nBitmapPlacement = kPlacementTile;
    EXPECT_EQ(doc.BuildBackground(40, 30), TileDib(bg->GetBlock(), pal, 40, 30));
    // A placement or kind outside the three known values builds nothing and falls back to no
    // default.
    doc.m_nBitmapPlacement = 3;
    EXPECT_TRUE(doc.BuildBackground(40, 30).empty());
    doc.m_nBackgroundKind = 3;
    EXPECT_TRUE(doc.BuildBackground(40, 30).empty());
}

TEST(SceneDocument, LoadFromFileReadsFromTheOffsetToTheEnd)
{
    CKvsaveDoc doc;
    FillScene(doc, false);
    std::vector<uint8_t> scene = doc.SaveToBytes();
    // The process number keeps test runs at the same time from writing to each other's file.
    auto path = std::filesystem::temp_directory_path() / ("kvsave-scene-" + std::to_string(::getpid()));
    {
        // The inner block closes the stream, so the bytes are on file before LoadFromFile opens
        // it. The text put first is 12 bytes long, hence the offset 12 below.
        std::ofstream out(path, std::ios::binary);
        out << "PLAYER BYTES";
        out.write(reinterpret_cast<const char*>(scene.data()), std::streamsize(scene.size()));
    }
    CKvsaveDoc back;
    std::string error;
    EXPECT_TRUE(back.LoadFromFile(path.string(), 12, &error)) << error;
    EXPECT_EQ(back.m_sprites.GetCount(), 4u);
    // What follows the last record is refused, as a cut is: 2 GB of zeros read as a scene
    // with no sprites and a long tail.
    std::ofstream(path, std::ios::binary | std::ios::app) << "trailing";
    EXPECT_FALSE(back.LoadFromFile(path.string(), 12, &error));
    EXPECT_NE(error.find("8 more bytes follow its last record"), std::string::npos) << error;
    // The four sprites of the earlier successful load must be gone as well.
    EXPECT_EQ(back.m_sprites.GetCount(), 0u);
    EXPECT_FALSE(back.LoadFromFile(path.string(), 1 << 20, &error));
    EXPECT_NE(error.find("beyond the end"), std::string::npos);
    // Ten bytes remain: the scene's last two and "trailing". Three words use up six, then the
    // letter l is taken as a string length of 108 with only three bytes left.
    EXPECT_FALSE(back.LoadFromFile(path.string(), 12 + scene.size() - 2, &error));
    EXPECT_NE(error.find(path.string()), std::string::npos);
    EXPECT_NE(error.find("ends early"), std::string::npos);
    EXPECT_FALSE(back.LoadFromFile("/nonexistent/kvsave", 0, &error));
    std::filesystem::remove(path);
}

// A class the archive has never heard of, registered here: the archive holds no list of its
// own, so what registers with it reads and writes, and nothing else does.
struct CCounterObject : CObject {
    uint16_t m_count = 0;
    const char* GetClassName() const override { return "CCounterObject"; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar.WriteWord(m_count);
        else
            m_count = ar.ReadWord("count");
    }
};
// Differs from its registered base in name alone, so the refusal below shows that a class is
// looked up by the name it reports.
struct CUnregisteredObject : CCounterObject {
    const char* GetClassName() const override { return "CUnregisteredObject"; }
};

TEST(Archive, ReadsAndWritesTheClassesRegisteredWithIt)
{
    // The lambda has to return a pointer to the CObject base. Registration comes before the first
    // write, because writing needs the class as much as reading does.
    CArchive::RegisterClass("CCounterObject", [] { return std::unique_ptr<CObject>(std::make_unique<CCounterObject>()); });
    CCounterObject object;
    object.m_count = 77;
    CArchive out;
    out.WriteObject(&object);
    out.WriteObject(&object); // the second time by reference
    CArchive in(out.Output());
    std::unique_ptr<CCounterObject> back = in.ReadObject<CCounterObject>("record", "counter");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_count, 77);
    // The first read gave the object to back. Handing it out again for the stored reference would
    // give it two owners.
    EXPECT_THROW(in.ReadObject<CCounterObject>("record", "counter"), ArchiveError); // stored once, owned once

    // A fresh archive over the same bytes, as the first has already read past the record.
    CArchive wrongKind(out.Output());
    try {
        wrongKind.ReadObject<CDIB>("background record", "CDIB");
        ADD_FAILURE() << "a CCounterObject read as a CDIB";
    } catch (const ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find("a CCounterObject where a CDIB is required"), std::string::npos) << e.what();
    }

    CUnregisteredObject stranger;
    CArchive refused;
    EXPECT_THROW(refused.WriteObject(&stranger), ArchiveError);
}

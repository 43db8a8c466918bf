// GCC 12 sees a memset of SIZE_MAX bytes in the vector resize of WindowsPlayer, on a path
// its inlining of libstdc++ invents (GCC bug 106199 and kin), a false alarm.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif

#include "dib/tests/TestImages.h"
#include "kvpack/Description.h"
#include "kvpack/ImageFile.h"
#include "kvpack/SaverFile.h"
#include "kvpack/WindowsStrings.h"
#include "scene/KvsaveDoc.h"
#include "sprite/Sprite.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace kvpack;
namespace fs = std::filesystem;

namespace {

fs::path TestsDir()
{
    // The link leads to the running test program itself, so the helper programs beside it are
    // found from any working directory.
    return fs::read_symlink("/proc/self/exe").parent_path();
}

fs::path BinDir()
{
    // The variable names a build tree and wins if set. Otherwise bin is taken as the sibling of
    // the tests' directory: /b/tests gives /b/bin.
    const char* build = std::getenv("SAVERS_BUILD_DIR");
    return build ? fs::path(build) / "bin" : TestsDir().parent_path() / "bin";
}

// A scratch directory that lives as long as the object. Its name depends on the process alone, so
// two objects at once in one process would share it, and the first destroyed would delete the
// other's files. Keep to one per test.
struct TempDir {
    fs::path path;
    TempDir() : path(fs::temp_directory_path() / ("kvpack-test-" + std::to_string(::getpid())))
    {
        // Does not fail if the directory is already there, for instance left by a killed run whose
        // process number has come round again.
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // when Write returns and a program started next can read it.
        std::ofstream(path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // The text goes out byte for byte, so tests can write UTF-8 and deliberately broken UTF-8
    // alike.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(path / name) << text; }
};

// Runs a command line; its stdout in *out; returns the exit status.
int Shell(const std::string& command, std::string* out = nullptr)
{
    // Standard error is joined to standard output, which is why tests find error messages in *out.
    // The string is a shell line: arguments that need quotes must bring them.
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    std::string text;
    char buf[4096];
    size_t n;
    // Reads to the end of the output before waiting; a child with much to say would otherwise
    // block on a full pipe or be cut off.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    int status = ::pclose(p);
    if (out)
        *out = text;
    // A child killed by a signal gives -1, so a crash is never mistaken for the statuses 0, 1 and
    // 2 that the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The player the saver tests pack onto: a small program beside the tests, with an empty slot. With
// a scene appended it prints title, notice, scene title and sprite count, so a test can run a
// saver and read what the player saw.
Bytes Probe()
{
    Bytes bytes;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns from the function without a value and so works
    // only in void functions.
    EXPECT_TRUE(ReadWholeFile((TestsDir() / "kvsave_scene_probe").string(), platform::kSceneFileLimit, &bytes, &error)) << error;
    return bytes;
}

// The smallest useful scene, as a stream: one 3 x 3 sprite and the title "tiny". Tests that run a
// packed probe look for these as "scene=tiny sprites=1".
Bytes SmallScene()
{
    kvsave::CKvsaveDoc doc;
    doc.OnNewDocument();
    doc.m_strTitle = "tiny";
    auto* s = new kvsave::CAnimSprite;
    s->m_source.SetBlock(kvsave::test::Make24(3, 3, [](int, int) { return 0xFF; }));
    doc.m_sprites.Insert(s);
    return doc.SaveToBytes();
}

} // namespace

TEST(Description, ReadsEveryKindOfLine)
{
    // Besides the keywords this covers what the parser must tolerate: comments, blank lines,
    // spaces around a title, a quoted file name with a space in it, lower-case hex digits,
    // negative numbers and a motion given as a number.
    const char* text =
        "# a comment\n"
        "title  Orchidee \n"
        "notice Fait avec kvpack\n"
        "\n"
        "background gradient #102030 #0000ff horizontal\n"
        "sprite \"my fish.png\" x=420 y=-20 z=7 phases=2 delay=12 vx=34 vy=-12 motion=arc edge=pause\n"
        "sprite rock.bmp class=CSprite\n"
        "sprite leaf.bmp motion=5 edge=bounce class=CPhasedSprite phases=3\n";
    Description d;
    std::string error;
    ASSERT_TRUE(ParseDescription(text, "d.txt", &d, &error)) << error;
    EXPECT_EQ(d.title, "Orchidee");
    EXPECT_EQ(d.notice, "Fait avec kvpack");
    EXPECT_EQ(d.kind, kvsave::kBackgroundGradient);
    // The bytes 10, 20, 30 are red, green and blue as written; stored with red lowest they read
    // 0x302010. In the same way #0000ff becomes 0xFF0000.
    EXPECT_EQ(d.start, 0x302010u) << "#RRGGBB becomes 0x00BBGGRR";
    EXPECT_EQ(d.end, 0xFF0000u);
    EXPECT_TRUE(d.horizontal);
    ASSERT_EQ(d.sprites.size(), 3u);
    const SpriteSpec& a = d.sprites[0];
    EXPECT_EQ(a.image, "my fish.png");
    // Compared as one tuple in the order of the settings. The last two are words turned into
    // numbers: arc is 2 and pause is 1.
    EXPECT_EQ(std::tie(a.x, a.y, a.z, a.phases, a.delay, a.vx, a.vy, a.motion, a.edge),
              std::make_tuple(420, -20, 7, 2, 12, 34, -12, 2, 1));
    EXPECT_EQ(d.sprites[1].className, "CSprite");
    // A number is taken as it stands, even one that none of the three motion words stands for.
    EXPECT_EQ(d.sprites[2].motion, 5);
    EXPECT_EQ(d.sprites[2].edge, 2);

    // d still holds the gradient of the first parse. A new call has to start afresh, or this line
    // would be refused as a second background.
    ASSERT_TRUE(ParseDescription("background image sky.bmp tile\n", "d", &d, &error));
    EXPECT_EQ(d.kind, kvsave::kBackgroundBitmap);
    EXPECT_EQ(d.placement, kvsave::kPlacementTile);
    ASSERT_TRUE(ParseDescription("background solid #FFFFFF\n", "d", &d, &error));
    EXPECT_EQ(d.solid, 0xFFFFFFu);
}

TEST(Description, ErrorsNameTheLine)
{
    struct Case { const char* text; const char* message; };
    // Each message starts with the name passed to the parser and a line number counted from 1. The
    // limits tried include a colour of five digits, zero phases, and 40000, which is above the
    // signed 16-bit maximum of 32767.
    const Case cases[] = {
        {"title a\nbackground plaid\n", "d:2: unknown background kind"},
        {"background gradient #12345 #000000\n", "d:1: expected: background gradient"},
        {"background solid #000000\nbackground solid #000000\n", "d:2: a second background"},
        {"sprite a.bmp x=1 speed=4\n", "d:1: unknown sprite setting \"speed\""},
        {"sprite a.bmp x=abc\n", "d:1: bad value for x"},
        {"sprite a.bmp phases=0\n", "d:1: bad value for phases"},
        {"sprite a.bmp x=40000\n", "d:1: x is out of the 16-bit range"},
        {"sprite \"a.bmp x=1\n", "d:1: unclosed quote"},
        {"sprites a.bmp\n", "d:1: unknown line"},
        {"sprite \"\" x=1\n", "d:1: expected: sprite FILE"},
        {"background image \"\"\n", "d:1: expected: background image FILE"},
        {"background image a.bmp stretch\n", "d:1: the placement is fit, centre or tile"},
        {"background image a.bmp 4\n", "d:1: the placement is fit, centre or tile"},
    };
    // Description and error are new in each round, so one case can't pass on the message of the
    // one before.
    for (const Case& c : cases) {
        Description d;
        std::string error;
        EXPECT_FALSE(ParseDescription(c.text, "d", &d, &error)) << c.text;
        // Looks for the message anywhere in the error, so the wording around it may change.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Stored colours are 0x00BBGGRR; kvpack info shows them as the description wrote them.
TEST(Description, ColoursPrintAsTheyAreWritten)
{
    struct Case { kvsave::Colorref stored; const char* text; };
    // In 0x00604020 the lowest byte 20 is red, then 40 green and 60 blue, hence #204060. The top
    // byte has no place in #RRGGBB, so when it isn't zero the stored value is printed as well.
    const Case cases[] = {
        {0x00000000, "#000000"}, {0x000000FF, "#FF0000"}, {0x00FF0000, "#0000FF"},
        {0x00604020, "#204060"}, {0x00FFFFFF, "#FFFFFF"}, {0x01800000, "#000080 (stored 0x01800000)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourText(c.stored), c.text);
    // The round trip through the parser: two opposite byte swaps must cancel out. Hex digits come
    // back in capitals, whatever the case they were written in.
    Description d;
    std::string error;
    ASSERT_TRUE(ParseDescription("background gradient #12AB34 #fe0001\n", "d", &d, &error)) << error;
    EXPECT_EQ(ColourText(d.start), "#12AB34");
    EXPECT_EQ(ColourText(d.end), "#FE0001");
}

TEST(Description, MakeSceneLoadsPicturesRelativeToTheDescription)
{
    TempDir dir;
    // The picture exists only in the scratch directory, so the scene can load it only if MakeScene
    // looks in the directory it is given.
    dir.Write("fish.bmp", kvsave::DibToFileBytes(kvsave::test::Make24(4, 6, [](int, int) { return 0xFF; })));
    Description d;
    std::string error;
    ASSERT_TRUE(ParseDescription("title t\nbackground image fish.bmp centre\n"
                                 "sprite fish.bmp x=5 phases=3 vx=-4 edge=bounce\nsprite fish.bmp class=CSprite\n",
                                 "d", &d, &error));
    kvsave::CKvsaveDoc doc;
    // "d" serves only to name the description in messages; the directory for the pictures is the
    // separate third argument.
    ASSERT_TRUE(MakeScene(d, "d", dir.path.string(), &doc, &error)) << error;
    EXPECT_EQ(doc.m_nBitmapPlacement, kvsave::kPlacementCentre);
    ASSERT_NE(doc.GetBackground(), nullptr);
    // The first sprite line has no class setting, so this also pins the default class to
    // CAnimSprite. Sprites keep the order of their lines: head is the first, tail the second.
    auto* a = dynamic_cast<kvsave::CAnimSprite*>(doc.m_sprites.GetHead());
    ASSERT_NE(a, nullptr);
    // The phases are stacked in the picture's height: 6 rows over 3 phases make cells of 2.
    EXPECT_EQ(a->m_nCellHeight, 2);
    EXPECT_EQ(a->m_nVelX, -4);
    EXPECT_EQ(a->m_nEdgeMode, 2);
    EXPECT_STREQ(doc.m_sprites.GetTail()->GetClassName(), "CSprite");

    // Seven phases in 6 rows would leave less than one row each. The line number must survive from
    // parsing to MakeScene for the error to say "d:1".
    ASSERT_TRUE(ParseDescription("sprite fish.bmp phases=7\n", "d", &d, &error));
    EXPECT_FALSE(MakeScene(d, "d", dir.path.string(), &doc, &error));
    EXPECT_NE(error.find("d:1: the picture is too short for 7 phases"), std::string::npos) << error;
    // The parser accepts a file that doesn't exist; the picture is opened, and missed, only in
    // MakeScene.
    ASSERT_TRUE(ParseDescription("sprite missing.png\n", "d", &d, &error));
    EXPECT_FALSE(MakeScene(d, "d", dir.path.string(), &doc, &error));
    EXPECT_NE(error.find("d:1: cannot open"), std::string::npos) << error;
}

TEST(ImageFile, PngBecomesTheSmallestDepthWithAlphaAsTheKeyColour)
{
    // Makes a PNG in memory. The pixel callback fills the four bytes red, green, blue and alpha
    // for each position, with y counted from the top.
    auto png = [](int w, int h, auto pixel) {
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixel(x, y, &rgba[(size_t(y) * w + x) * 4]);
        png_image image;
        // libpng's simplified interface needs the struct zeroed and its version set before use.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = w;
        image.height = h;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // Called twice: with no buffer it only reports the size needed, then the second call
        // writes into a buffer of that size. A row stride of 0 means rows without gaps.
        png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
        std::vector<uint8_t> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
        return out;
    };
    std::string error;
    // Bottom row transparent, the rest red: two colours, 4 bits.
    kvsave::DibBlock few = LoadImageBytes(png(3, 2, [](int, int y, uint8_t* p) {
        // Both rows carry the same red, so only the alpha can tell them apart. A loader that
        // ignored alpha would find one colour where the test wants two.
        p[0] = 255, p[1] = 0, p[2] = 0, p[3] = y == 1 ? 0 : 255;
    }), &error);
    ASSERT_FALSE(few.empty()) << error;
    // Two colours give a 4-bit picture whose table has 2 entries, not the full 16.
    EXPECT_EQ(kvsave::DibBitCount(few), 4);
    EXPECT_EQ(kvsave::DibNumColors(few), 2);
    kvsave::CSprite s;
    s.m_source.SetBlock(few);
    // The pixels are read from the prepared sprite, so Prepare comes between setting the block and
    // GetPixel.
    s.Prepare();
    EXPECT_EQ(s.GetPixel(0, 0), 249) << "the top row is red";
    EXPECT_EQ(s.GetPixel(0, 1), 1) << "transparent pixels are the key colour";
    // x and y each run to 39 and 39 * 6 = 234 still fits a byte, so the 1600 pixels all differ.
    // That is more than a table of 256 can hold, which forces 24 bits.
    kvsave::DibBlock many = LoadImageBytes(png(40, 40, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x * 6), p[1] = uint8_t(y * 6), p[2] = 0, p[3] = 255;
    }), &error);
    EXPECT_EQ(kvsave::DibBitCount(many), 24);

    kvsave::DibBlock sixteen = kvsave::CreateDib(2, 2, 24);
    kvsave::BitmapInfoHeader h = kvsave::ReadInfoHeader(sixteen);
    // Only the header is changed: a sound 24-bit picture now claims a depth the loader doesn't
    // take, and the error must name that depth.
    h.biBitCount = 16;
    kvsave::WriteInfoHeader(sixteen, h);
    EXPECT_TRUE(LoadImageBytes(kvsave::DibToFileBytes(sixteen), &error).empty());
    EXPECT_NE(error.find("16-bit"), std::string::npos);
    EXPECT_TRUE(LoadImageBytes({'G', 'I', 'F', '8'}, &error).empty());
    // A correct PNG signature with nothing usable behind it: recognising the format must not be
    // enough to accept the file.
    EXPECT_TRUE(LoadImageBytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, &error).empty());
}

// For characters of several UTF-8 bytes, which std::string's own repeat constructor can't take.
// Zero or fewer times gives an empty string.
std::string Repeat(const std::string& piece, int times)
{
    std::string s;
    while (times-- > 0)
        s += piece;
    return s;
}

// The slot holds 60 Windows-1252 characters; the limit counts characters, not UTF-8 bytes.
TEST(SaverFile, TitleAndNoticeShareTheSlot)
{
    struct Case { std::string title, notice; const char* message; };
    // A null message means the text must be accepted. 30 + 1 + 29 is exactly 60, one more is
    // refused. The euro case also has 60 characters but 90 + 1 + 58 = 149 bytes. The bar is
    // forbidden in a title since it marks where the notice begins, and a lone E9 byte is no UTF-8.
    const Case cases[] = {
        {std::string(30, 't'), std::string(29, 'n'), nullptr},
        {Repeat("\u00E9", 31), "", nullptr},
        {Repeat("\u20AC", 30), Repeat("\u00E8", 29), nullptr},
        {"alone", "", nullptr},
        {std::string(30, 't'), std::string(30, 'n'), "title and notice are 61 characters; at most 60 fit"},
        {Repeat("\u00E9", 61), "", "are 61 characters"},
        {"a|b", "", "cannot hold a \"|\""},
        {"\u4E2D\u6587", "", "the title cannot be stored: \"\u4E2D\" (U+4E2D) is not a Windows-1252 character"},
        {"Titre", "\U0001F600", "the notice cannot be stored: \"\U0001F600\" (U+1F600)"},
        {"Caf\xE9", "", "the title cannot be stored: not UTF-8 text"},
    };
    for (const Case& c : cases) {
        std::string text, error;
        bool ok = MakeTitleAndNotice(c.title, c.notice, &text, &error);
        if (!c.message) {
            EXPECT_TRUE(ok) << c.title << ": " << error;
            // Without a notice no bar is written either, so the text is the bare title.
            EXPECT_EQ(text, c.notice.empty() ? c.title : c.title + "|" + c.notice);
        } else {
            EXPECT_FALSE(ok) << c.title;
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}

// The file holds the slot text as Windows-1252; the tool and the player both see UTF-8.
TEST(SaverFile, SlotTextIsWindows1252)
{
    Bytes saver;
    std::string error;
    // Takes title and notice already joined by the bar, in UTF-8; the conversion for the slot
    // happens inside.
    ASSERT_TRUE(MakeSaver(Probe(), SmallScene(), "Sc\u00E8ne|\u00C9t\u00E9 \u20AC", &saver, &error)) << error;
    SlotInfo slot;
    ASSERT_TRUE(FindSlot(saver, &slot, &error)) << error;
    const char stored[] = "Sc\xE8ne|\xC9t\xE9 \x80";
    // The text starts 20 bytes into the slot. sizeof counts the closing NUL as well, so this also
    // checks that the stored text ends there.
    EXPECT_EQ(std::memcmp(saver.data() + slot.position + 20, stored, sizeof stored), 0);
    EXPECT_EQ(slot.titleAndNotice, "Sc\u00E8ne|\u00C9t\u00E9 \u20AC");
    // MakeSaver refuses such a character itself, so a caller that skips MakeTitleAndNotice can't
    // store one either.
    EXPECT_FALSE(MakeSaver(Probe(), SmallScene(), "\u4E2D", &saver, &error));

    TempDir dir;
    std::string path = (dir.path / "saver").string(), out;
    // The saver is run by the next step, so it has to be written as an executable file.
    ASSERT_TRUE(WriteWholeFile(path, saver, true, &error)) << error;
    EXPECT_EQ(Shell(path, &out), 0) << out;
    EXPECT_EQ(out, "title=Sc\u00E8ne notice=\u00C9t\u00E9 \u20AC scene=tiny sprites=1\n");
}

TEST(SaverFile, PackExtractAndRepack)
{
    Bytes player = Probe(), scene = SmallScene(), saver, back;
    std::string error;
    SlotInfo slot;
    ASSERT_TRUE(FindSlot(player, &slot, &error)) << error;
    // An offset of 0 marks a bare player; a scene can't start there, since the program itself
    // does.
    EXPECT_EQ(slot.sceneOffset, 0u);
    ASSERT_TRUE(MakeSaver(player, scene, "Titre|Notice", &saver, &error)) << error;
    ASSERT_TRUE(FindSlot(saver, &slot, &error));
    // The scene is appended straight behind the player with nothing between, so its offset is the
    // player's size.
    EXPECT_EQ(slot.sceneOffset, player.size());
    EXPECT_EQ(slot.titleAndNotice, "Titre|Notice");
    ASSERT_TRUE(SceneOfSaver(saver, &back, &error)) << error;
    EXPECT_EQ(back, scene);
    // Packing onto a finished saver replaces its scene.
    Bytes other = SmallScene();
    other[0] = 0x21; // another design width, still a valid stream
    Bytes again;
    ASSERT_TRUE(MakeSaver(saver, other, "Autre", &again, &error)) << error;
    // Made from the finished saver, yet no longer than player plus new scene: the old scene was
    // cut off first, not left in the middle.
    EXPECT_EQ(again.size(), player.size() + other.size());
    ASSERT_TRUE(SceneOfSaver(again, &back, &error)) << error;
    EXPECT_EQ(back, other);

    EXPECT_FALSE(SceneOfSaver(player, &back, &error));
    EXPECT_NE(error.find("bare player"), std::string::npos);
    // A player with its 84-byte slot twice. Which one counts would be a guess, so FindSlot must
    // fail. The position was found in the saver but holds for the player too, as the scene lies
    // behind it.
    Bytes twice = player;
    twice.insert(twice.end(), player.begin() + std::ptrdiff_t(slot.position),
                 player.begin() + std::ptrdiff_t(slot.position + 84));
    EXPECT_FALSE(FindSlot(twice, &slot, &error));
    EXPECT_FALSE(FindSlot(Bytes(100, 0), &slot, &error));
    // The slot is intact but the scene's last 3 bytes are gone, so the failure has to come from
    // reading the scene.
    Bytes cut = saver;
    cut.resize(cut.size() - 3);
    EXPECT_FALSE(SceneOfSaver(cut, &back, &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

// A Windows player as the linker lays one out: a PE32+ header, one .rsrc section whose
// string table holds strings 0 (empty), 1 (`length` NULs) and 2 (`noticeLength` NULs; an
// older player's has none) in each of `languages`, and the data slot behind it.
Bytes WindowsPlayer(std::vector<uint16_t> languages = {1036}, uint16_t length = 61, uint16_t noticeLength = 0)
{
    // The headers fill the first 0x200 bytes and the resource section follows at once; the section
    // header below states the same offset.
    Bytes b(0x200, 0);
    // Numbers in these headers are little-endian, lowest byte first.
    auto put16 = [&](size_t at, uint32_t v) { b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
    b[0] = 'M', b[1] = 'Z';
    // The field at 0x3C says where the PE header starts, here 0x40. Its signature and file header
    // take 24 bytes, so the optional header begins at 0x58.
    put32(0x3C, 0x40);
    put32(0x40, 0x4550);
    put16(0x44, 0x8664);
    put16(0x46, 1);     // sections
    // 0xF0 is 112 bytes of fixed fields plus 16 directory entries of 8 bytes. The section table
    // starts right after it.
    put16(0x54, 0xF0);  // optional header size
    const size_t opt = 0x58, section = opt + 0xF0;
    put16(opt, 0x20B);
    put32(opt + 108, 16);
    // The resource tree: type 6, block 1, one entry per language, their data entries, the blocks.
    Bytes r(0x40 + 8 * languages.size(), 0);
    auto r16 = [&](size_t at, uint32_t v) { r[at] = uint8_t(v); r[at + 1] = uint8_t(v >> 8); };
    auto r32 = [&](size_t at, uint32_t v) { r16(at, v & 0xFFFF); r16(at + 2, v >> 16); };
    // A folder is a 16-byte header and 8 bytes per entry, so the root's single entry puts the next
    // folder at 0x18. The top bit of an entry's offset says that it leads to another folder.
    r16(14, 1), r32(16, 6), r32(20, 0x80000018);
    // String tables come in blocks of 16, and block 1 holds strings 0 to 15. Its language folder
    // follows at 0x30.
    r16(0x18 + 14, 1), r32(0x18 + 16, 1), r32(0x18 + 20, 0x80000000 | 0x30);
    r16(0x30 + 14, uint32_t(languages.size()));
    // Each string is a 2-byte length and its UTF-16 characters. The sum is string 0's length,
    // string 1's length and text, string 2's text, and 14 lengths for strings 2 to 15: with 61 and
    // 0 that makes 154 bytes.
    const size_t entries = r.size(), blockSize = 2 + 2 + 2 * length + 2 * noticeLength + 14 * 2;
    r.resize(entries + 16 * languages.size());
    for (size_t i = 0; i < languages.size(); ++i) {
        r32(0x40 + 8 * i, languages[i]);
        // No top bit here: a language entry leads to a data entry, not to a folder.
        r32(0x44 + 8 * i, uint32_t(entries + 16 * i));
    }
    const size_t blocks = r.size();
    r.resize(blocks + blockSize * languages.size());
    for (size_t i = 0; i < languages.size(); ++i) {
        // A data entry holds an address in the loaded program, not an offset in the file. With one
        // language the block lies at 0x58 of the section, so the entry says 0x1058 while the file
        // has it at 0x258.
        r32(entries + 16 * i, uint32_t(0x1000 + blocks + blockSize * i));
        r32(entries + 16 * i + 4, uint32_t(blockSize));
        // Two bytes in, past the length of the empty string 0. String 2's length follows string
        // 1's characters, so its place depends on `length`.
        r16(blocks + blockSize * i + 2, length);
        r16(blocks + blockSize * i + 4 + 2 * length, noticeLength);
    }
    // The resource directory is the third entry of the directory table, hence 2 * 8 = 16 bytes in.
    put32(opt + 112 + 16, 0x1000);
    put32(opt + 112 + 20, uint32_t(r.size()));
    std::memcpy(&b[section], ".rsrc", 5);
    put32(section + 8, uint32_t(r.size()));
    // Address 0x1000 and file offset 0x200 together are the mapping a reader needs to turn
    // addresses into file positions.
    put32(section + 12, 0x1000);
    put32(section + 16, uint32_t(r.size()));
    put32(section + 20, 0x200);
    b.insert(b.end(), r.begin(), r.end());
    std::string slot = std::string("KvSave") + "SceneSlot";
    // The NULs behind the marker are an empty slot: no text and no scene yet.
    slot.resize(84, '\0');
    b.insert(b.end(), slot.begin(), slot.end());
    return b;
}

TEST(WindowsStrings, TheSaverCarriesItsTitleInStringOneOfEveryLanguage)
{
    Bytes player = WindowsPlayer({1036, 1033}), saver;
    std::string error, text;
    ASSERT_TRUE(ReadWindowsString1(player, &text, &error)) << error;
    // String 1 is 61 characters long but all of them are NUL, and reading stops at the first.
    EXPECT_EQ(text, "");
    // The literal is broken before the "e" because it is a hex digit: the compiler would read
    // \xA9e as one escape.
    const std::string title = "Orchid\xC3\xA9" "e|(c) 1996 \xE2\x82\xAC";
    ASSERT_TRUE(MakeSaver(player, SmallScene(), title, &saver, &error)) << error;
    std::vector<WindowsString> found;
    ASSERT_TRUE(FindWindowsString1(saver, &found, &error)) << error;
    ASSERT_EQ(found.size(), 2u);
    // A WindowsString counts characters, and each takes two bytes in UTF-16.
    auto characters = [&](const WindowsString& s) {
        return Bytes(saver.begin() + std::ptrdiff_t(s.offset), saver.begin() + std::ptrdiff_t(s.offset + 2 * s.length));
    };
    // Compared over the full length, padding included, so neither language may keep bytes of its
    // own.
    EXPECT_EQ(characters(found[1]), characters(found[0]));
    EXPECT_EQ(found[1].length, 61u); // the length stays; NULs fill the rest
    ASSERT_TRUE(ReadWindowsString1(saver, &text, &error)) << error;
    // This player's string 2 has no room, so title and notice stay together in string 1, bar
    // included.
    EXPECT_EQ(text, title);
    SlotInfo slot;
    ASSERT_TRUE(FindSlot(saver, &slot, &error)) << error;
    EXPECT_EQ(slot.titleAndNotice, title);
    // Repacking writes over the old text.
    Bytes again;
    ASSERT_TRUE(MakeSaver(saver, SmallScene(), "Court", &again, &error)) << error;
    ASSERT_TRUE(ReadWindowsString1(again, &text, &error)) << error;
    // "Court" is shorter than the text it replaces; any rest of the old title would show up here
    // if the padding were missing.
    EXPECT_EQ(text, "Court");
}

TEST(WindowsStrings, TitleInStringOneNoticeInStringTwo)
{
    // The host lists the saver by string 1 alone; the slot keeps both for the player.
    Bytes player = WindowsPlayer({1036, 1033}, 61, 61), saver;
    std::string error, text;
    ASSERT_TRUE(MakeSaver(player, SmallScene(), "Aquarelle|Sc\xC3\xA8ne", &saver, &error)) << error;
    ASSERT_TRUE(ReadWindowsString1(saver, &text, &error)) << error;
    EXPECT_EQ(text, "Aquarelle");
    ASSERT_TRUE(ReadWindowsString(saver, kNoticeString, &text, &error)) << error;
    EXPECT_EQ(text, "Sc\xC3\xA8ne");
    std::vector<WindowsString> found;
    ASSERT_TRUE(FindWindowsString(saver, kNoticeString, &found, &error)) << error;
    // One place per language again: the notice, like the title, is written into both.
    EXPECT_EQ(found.size(), 2u);
    SlotInfo slot;
    ASSERT_TRUE(FindSlot(saver, &slot, &error)) << error;
    EXPECT_EQ(slot.titleAndNotice, "Aquarelle|Sc\xC3\xA8ne");
    // Repacked without a notice: string 2 is emptied.
    Bytes again;
    ASSERT_TRUE(MakeSaver(saver, SmallScene(), "Court", &again, &error)) << error;
    ASSERT_TRUE(ReadWindowsString(again, kNoticeString, &text, &error)) << error;
    // An old notice must not stay behind when the new text has none.
    EXPECT_EQ(text, "");
    // A notice longer than string 2 is refused.
    EXPECT_FALSE(MakeSaver(WindowsPlayer({1036}, 61, 4), SmallScene(), "T|12345", &again, &error));
    // A length of 4 holds 3 characters, since the last must stay NUL to end the text; the notice
    // has 5.
    EXPECT_NE(error.find("string 2 holds 3"), std::string::npos) << error;
    // String 3 has length 0 in this player and counts as absent. String 16 would be in the next
    // block, beyond the ids that are supported.
    EXPECT_FALSE(FindWindowsString(player, 3, &found, &error));
    EXPECT_FALSE(FindWindowsString(player, 16, &found, &error));
}

TEST(WindowsStrings, AProgramOfTheCrossLinker)
{
    // windres and ld's layout: French and English string 1, a string 2 after it.
    Bytes program, saver;
    std::string error, text;
    // The path is relative, so the tests have to be started in the directory that holds
    // fuzz/corpus.
    ASSERT_TRUE(ReadWholeFile("fuzz/corpus/kvpack_windows_strings_fuzzer/two-languages.exe", platform::kSceneFileLimit, &program, &error)) << error;
    ASSERT_TRUE(ReadWindowsString1(program, &text, &error)) << error;
    EXPECT_EQ(text, "kvsave|seed");
    const std::string other = "o\0t\0h\0e\0r\0";
    const size_t at = std::search(program.begin(), program.end(), other.begin(), other.end()) - program.begin();
    ASSERT_LT(at, program.size());
    ASSERT_TRUE(WriteWindowsString1(&program, "Nouveau|titre", &error)) << error;
    ASSERT_TRUE(ReadWindowsString1(program, &text, &error)) << error;
    EXPECT_EQ(text, "Nouveau|titre");
    EXPECT_EQ(std::string(program.begin() + std::ptrdiff_t(at), program.begin() + std::ptrdiff_t(at + other.size())), other);
    // The string keeps its length and what lies behind it can't move, so a text that is too long
    // is refused and not cut short.
    EXPECT_FALSE(WriteWindowsString1(&program, std::string(21, 'x'), &error));
}

TEST(WindowsStrings, ATextLongerThanStringOneIsRefused)
{
    // Eight characters hold a text of 7 and the NUL behind it, so the first text just fits and the
    // second is one too long.
    Bytes player = WindowsPlayer({1036}, 8), saver;
    std::string error;
    EXPECT_TRUE(MakeSaver(player, SmallScene(), "1234567", &saver, &error)) << error;
    EXPECT_FALSE(MakeSaver(player, SmallScene(), "12345678", &saver, &error));
    EXPECT_NE(error.find("holds 7"), std::string::npos) << error;
}

TEST(WindowsStrings, MalformedProgramsSayWhy)
{
    const Bytes good = WindowsPlayer();
    // A copy of the good player with the four bytes at `at` overwritten, lowest first. Each case
    // thus differs from a working file in one place, and at() throws if an offset is beyond the
    // end.
    auto with = [&](size_t at, uint32_t v) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i)
            b.at(at + i) = uint8_t(v >> (8 * i));
        return b;
    };
    // The same layout as in WindowsPlayer with its one language: the folders end at 0x48, where
    // the data entry starts, and the block follows at 0x58. These offsets must move along with
    // that function.
    const size_t opt = 0x58, dirs = opt + 112, section = opt + 0xF0, rsrc = 0x200, entry = rsrc + 0x48;
    // The 32-bit magic puts the directory count 16 bytes earlier, where this file has zeros. The
    // huge count writes 65535 into the upper half of the field, which counts entries by id. At
    // 0x44 the top bit turns a data entry into a folder, and at 0x58 the length of string 0 runs
    // far past the block.
    const struct {
        const char* what;
        Bytes file;
        const char* error;
    } cases[] = {
        {"no MZ", Bytes(good.begin() + 2, good.end()), "not a Windows program"},
        {"header beyond the end", with(0x3C, 0xFFFFFFF0), "no PE header"},
        {"32-bit magic", with(opt, 0x10B), "no resource directory"},
        {"unknown magic", with(opt, 0x999), "unknown optional header"},
        {"no resources", with(dirs + 16, 0), "no resources"},
        {"resources outside the section", with(dirs + 16, 0x5000), "outside its sections"},
        {"raw data beyond the end", with(section + 20, 0x7FFFFFF0), "outside its sections"},
        {"no string table", with(rsrc + 16, 5), "no string table"},
        {"no block 1", with(rsrc + 0x18 + 16, 2), "no string 1"},
        {"a huge entry count", with(rsrc + 0x30 + 12, 0xFFFF0000), "no string 1"},
        {"block beyond the section", with(entry, 0x1000 + 0x7FFF), "outside its sections"},
        {"a data entry for a subfolder", with(rsrc + 0x44, 0x80000048), "malformed"},
        {"string 0 over the block", with(rsrc + 0x58, 0xFFFF), "no string 1"},
        {"cut in the headers", Bytes(good.begin(), good.begin() + 0x80), "no resource directory"},
        {"cut in the resources", Bytes(good.begin(), good.begin() + 0x220), "outside its sections"},
    };
    for (const auto& c : cases) {
        std::vector<WindowsString> found;
        std::string error;
        EXPECT_FALSE(FindWindowsString1(c.file, &found, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // A failed search must hand back no places, not even those found before the fault, as a
        // caller might write to them.
        EXPECT_TRUE(found.empty()) << c.what;
    }
}

TEST(SaverFile, TheMarkersLettersInTitlesAreNoSecondSlot)
{
    const std::string marker = std::string("KvSave") + "SceneSlot"; // kept in two pieces, as the tool does
    // The marker stands in the scene's title as well as in the slot's text, so its letters occur
    // three times in the saver though it has one slot.
    kvsave::CKvsaveDoc doc;
    doc.OnNewDocument();
    doc.m_strTitle = marker;
    Bytes player = Probe(), saver, back;
    std::string error;
    ASSERT_TRUE(MakeSaver(player, doc.SaveToBytes(), marker, &saver, &error)) << error;
    SlotInfo slot;
    ASSERT_TRUE(FindSlot(saver, &slot, &error)) << error;
    // The right slot was chosen: its text is the marker itself, read back whole.
    EXPECT_EQ(slot.titleAndNotice, marker);
    EXPECT_TRUE(SceneOfSaver(saver, &back, &error)) << error;
}

TEST(SaverFile, FinishedSaverFindsItsSceneFromALongPath)
{
    // The player reads its own file whatever the length of its path.
    TempDir dir;
    // One directory name of 120 characters, still below the usual limit of 255 for a single name.
    fs::path deep = dir.path / std::string(120, 'd');
    fs::create_directories(deep);
    Bytes saver;
    std::string error;
    ASSERT_TRUE(MakeSaver(Probe(), SmallScene(), "Long|chemin", &saver, &error));
    std::string path = (deep / "saver").string();
    // Guards the test itself: with a short path the run below would prove nothing.
    ASSERT_GT(path.size(), 100u);
    ASSERT_TRUE(WriteWholeFile(path, saver, true, &error)) << error;
    std::string out;
    EXPECT_EQ(Shell(path, &out), 0) << out;
    EXPECT_EQ(out, "title=Long notice=chemin scene=tiny sprites=1\n");
    // Without a scene the player has to say so and exit with 1, not start with an empty one.
    EXPECT_EQ(Shell((TestsDir() / "kvsave_scene_probe").string(), &out), 1);
    EXPECT_NE(out.find("no scene is appended"), std::string::npos) << out;
}

TEST(KvpackProgram, BuildInfoExtractPack)
{
    fs::path kvpack = BinDir() / "kvpack";
    // The program may be left out of a build, so its absence skips the test and doesn't fail it.
    if (!fs::exists(kvpack))
        GTEST_SKIP() << "kvpack not built at " << kvpack;
    TempDir dir;
    dir.Write("fish.bmp", kvsave::DibToFileBytes(kvsave::test::Make24(4, 6, [](int, int) { return 0xFF; })));
    dir.Write("scene.txt", "title Poisson\nnotice Un seul\nbackground solid #204060\n"
                           "sprite fish.bmp x=10 y=20 phases=2 vx=34 vy=12 edge=bounce\n");
    std::string probe = (TestsDir() / "kvsave_scene_probe").string();
    std::string d = dir.path.string(), out;
    // ASSERT where later steps need the file that is written, EXPECT where the test can usefully
    // go on.
    ASSERT_EQ(Shell(kvpack.string() + " build " + d + "/scene.txt -o " + d + "/saver --player " + probe, &out), 0) << out;
    EXPECT_EQ(Shell(d + "/saver", &out), 0);
    EXPECT_EQ(out, "title=Poisson notice=Un seul scene=Poisson sprites=1\n");
    ASSERT_EQ(Shell(kvpack.string() + " info " + d + "/saver", &out), 0) << out;
    // Each line is looked for on its own, so their order isn't fixed. The cell height is worked
    // out: 6 rows over 2 phases make 3.
    for (const char* line : {"title and notice: \"Poisson|Un seul\"", "background kind: 2 (solid)",
                             "solid colour: #204060", "sprite 1: CAnimSprite", "  image: 4 x 6, 24 bits",
                             "  position: 10, 20", "phases: 2  cell height: 3", "velocity: 34, 12  motion: 1 (linear)",
                             "edge mode: 2 (bounce)"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    ASSERT_EQ(Shell(kvpack.string() + " extract " + d + "/saver -o " + d + "/scene.kvs", &out), 0) << out;
    // Extracted and packed again under another title. The scene keeps its own title, so the player
    // reports "Autre" from the slot and "Poisson" from the scene.
    ASSERT_EQ(Shell(kvpack.string() + " pack --scene " + d + "/scene.kvs --title Autre -o " + d + "/saver2 --player " +
                      probe, &out), 0) << out;
    EXPECT_EQ(Shell(d + "/saver2", &out), 0);
    EXPECT_EQ(out, "title=Autre notice= scene=Poisson sprites=1\n");
    EXPECT_EQ(Shell(kvpack.string() + " info " + d + "/scene.kvs", &out), 0) << out;
    EXPECT_EQ(Shell(kvpack.string() + " info " + probe, &out), 1);
    // Mistakes in the command line end with 2, as here and for the missing -o below, while work
    // that fails ends with 1.
    EXPECT_EQ(Shell(kvpack.string() + " frobnicate", &out), 2);
    EXPECT_EQ(Shell(kvpack.string() + " build " + d + "/scene.txt", &out), 2);
    // Text goes in and comes out as UTF-8, whatever the scene stores.
    dir.Write("poisson-\u00E9t\u00E9.bmp", kvsave::DibToFileBytes(kvsave::test::Make24(2, 2, [](int, int) { return 0; })));
    // The 31 accented letters are 62 bytes, which a limit in bytes would refuse. The dash and the
    // euro sign are outside Latin-1 but inside Windows-1252.
    dir.Write("accents.txt", "title " + Repeat("\u00E9", 31) + "\nnotice Sc\u00E8ne \u2013 \u20AC\n"
                             "sprite poisson-\u00E9t\u00E9.bmp\n");
    ASSERT_EQ(Shell(kvpack.string() + " build " + d + "/accents.txt -o " + d + "/accents --player " + probe, &out), 0)
        << out;
    ASSERT_EQ(Shell(kvpack.string() + " info " + d + "/accents", &out), 0) << out;
    for (const std::string& line : {"title and notice: \"" + Repeat("\u00E9", 31) + "|Sc\u00E8ne \u2013 \u20AC\"",
                                    "title: \"" + Repeat("\u00E9", 31) + "\"",
                                    std::string("names: \"poisson-\u00E9t\u00E9.bmp\" \"\"")})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    struct Refused { const char* text; const char* message; };
    // Covers titles, notices and file names, each with its line number. In the fourth case the
    // first accented letter can be stored and the combining accent after it can't, so the message
    // must name the accent.
    const Refused refused[] = {
        {"title \u6C34\u65CF\u9986\n", "refused.txt:1: the title cannot be stored: \"\u6C34\" (U+6C34) is not a Windows-1252"},
        {"notice a\nnotice \u0394\n", "refused.txt:2: the notice cannot be stored: \"\u0394\" (U+0394)"},
        {"sprite \u9B5A.bmp\n", "refused.txt:1: the file name cannot be stored: \"\u9B5A\" (U+9B5A)"},
        {"background image \u00E9\u0301.bmp\n", "refused.txt:1: the file name cannot be stored: \"\u0301\" (U+0301)"},
        {"title Caf\xE9\n", "refused.txt:1: the title cannot be stored: not UTF-8 text (byte 0xE9)"},
    };
    for (const Refused& r : refused) {
        // Opening the file for writing empties it, so nothing of the case before remains.
        dir.Write("refused.txt", r.text);
        EXPECT_EQ(Shell(kvpack.string() + " build " + d + "/refused.txt -o " + d + "/x --player " + probe, &out), 1);
        EXPECT_NE(out.find(r.message), std::string::npos) << out;
    }
    // The same conversion for text from the command line, which doesn't go through a description.
    // The quotes are for the shell.
    ASSERT_EQ(Shell(kvpack.string() + " pack --scene " + d + "/scene.kvs --title \"\u00C9t\u00E9\" --notice \u20AC -o " + d +
                      "/saver3 --player " + probe, &out), 0) << out;
    EXPECT_EQ(Shell(d + "/saver3", &out), 0);
    EXPECT_EQ(out, "title=\u00C9t\u00E9 notice=\u20AC scene=Poisson sprites=1\n");
    EXPECT_EQ(Shell(kvpack.string() + " pack --scene " + d + "/scene.kvs --title \u4E2D -o " + d + "/x --player " + probe,
                    &out), 1);
    EXPECT_NE(out.find("the title cannot be stored"), std::string::npos) << out;

    dir.Write("bad.txt", "sprite nothere.bmp\n");
    EXPECT_EQ(Shell(kvpack.string() + " build " + d + "/bad.txt -o " + d + "/x --player " + probe, &out), 1);
    EXPECT_NE(out.find("bad.txt:1: cannot open"), std::string::npos) << out;
    // The refused builds and the refused pack above name the same output, so this shows that none
    // of them left a file behind.
    EXPECT_FALSE(fs::exists(dir.path / "x"));
}

TEST(SampleSaver, HoldsADozenSpritesWithEveryMotionAndEdgeMode)
{
    fs::path sample = BinDir() / "kvsave-sample";
    if (!fs::exists(sample))
        GTEST_SKIP() << "kvsave-sample not built at " << sample;
    Bytes saver, scene;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(sample.string(), platform::kSceneFileLimit, &saver, &error));
    ASSERT_TRUE(SceneOfSaver(saver, &scene, &error)) << error;
    SlotInfo slot;
    ASSERT_TRUE(FindSlot(saver, &slot, &error)) << error;
    // The sample's title and notice in full, so a change to its description needs a change here.
    EXPECT_EQ(slot.titleAndNotice, "Aquarelle|Sc\u00E8ne d'exemple (kvpack)");
    kvsave::CKvsaveDoc doc;
    ASSERT_TRUE(doc.LoadFromBytes(scene, &error)) << error;
    EXPECT_GE(doc.m_sprites.GetCount(), 12u);
    std::set<int> motions, edges;
    int phased = 0;
    for (kvsave::CSprite* s : doc.m_sprites) {
        // Prepare runs on a copy made as a CAnimSprite, so plain sprites of the scene are checked
        // the same way.
        kvsave::CAnimSprite play(*s);
        play.Prepare();
        EXPECT_EQ(play.m_bKey, 1) << s->m_strFile1 << ": the corners must be the key colour";
        // The comparison adds 1 for a sprite with more than one phase and 0 otherwise.
        phased += play.m_nPhaseCount > 1;
        // Asks the scene's own sprite, not the copy: the copy is a CAnimSprite in any case and
        // would add motions for sprites that have none.
        if (auto* a = dynamic_cast<kvsave::CAnimSprite*>(s)) {
            motions.insert(a->m_nMotion);
            edges.insert(a->m_nEdgeMode);
        }
    }
    EXPECT_GE(phased, 3);
    // Equality of the sets asks for both: each of the three values occurs at least once, and no
    // other value does.
    EXPECT_EQ(motions, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(edges, (std::set<int>{0, 1, 2}));
}

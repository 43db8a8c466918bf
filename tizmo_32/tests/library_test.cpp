// The exported figure library, loaded as another program would load it.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// libtizmo_32.so on Linux; on Windows the saver itself, loaded with LoadLibrary. The build
// names the file (TIZMO_32_LIBRARY), so the tests run from any folder.
#ifdef _WIN32
void* open_library(const std::string& path) { return LoadLibraryA(path.c_str()); }
void* find_symbol(void* handle, const char* name)
{
    // GetProcAddress returns a function pointer and dlsym a plain address, so the cast gives both
    // systems one signature.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void close_library(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
std::string library_error() { return "LoadLibrary failed: " + std::to_string(GetLastError()); }
#else
// RTLD_NOW resolves the library's symbols during loading, so an unresolved one fails here and not
// at a later call. RTLD_LOCAL keeps its names out of the global scope.
void* open_library(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* find_symbol(void* handle, const char* name) { return dlsym(handle, name); }
void close_library(void* handle) { dlclose(handle); }
std::string library_error() { return dlerror(); }
#endif

// Owns the loaded library and holds the addresses of its seven exports, which are valid only while
// the handle is open. Lookup gives untyped addresses, so the compiler cannot compare these aliases
// with the exported functions; they have to be kept in step by hand.
struct Library {
    using Version = char* (*)(char*);
    using Void = void (*)();
    using Count = int (*)();
    using Index = int (*)(const char*);
    using Title = char* (*)(int, char*, int);
    using Level = int (*)(int, int, int, int, int, int);

    Library()
    {
        std::string path = TIZMO_32_LIBRARY;
        handle = open_library(path);
        // Leaves the function pointers null, which complete() reports.
        if (!handle)
            return;
        version = reinterpret_cast<Version>(find_symbol(handle, "_GetLibVersion"));
        init = reinterpret_cast<Void>(find_symbol(handle, "_InitFigureTitles"));
        unload = reinterpret_cast<Void>(find_symbol(handle, "_UnloadFigureTitles"));
        count = reinterpret_cast<Count>(find_symbol(handle, "_GetFigureCount"));
        index = reinterpret_cast<Index>(find_symbol(handle, "_GetFigureIndex"));
        title = reinterpret_cast<Title>(find_symbol(handle, "_GetFigureTitle"));
        level = reinterpret_cast<Level>(find_symbol(handle, "_GetFigureLevel"));
    }
    ~Library()
    {
        if (handle)
            close_library(handle);
    }
    bool complete() const { return handle && version && init && unload && count && index && title && level; }

    void* handle = nullptr;
    Version version = nullptr;
    Void init = nullptr, unload = nullptr;
    Count count = nullptr;
    Index index = nullptr;
    Title title = nullptr;
    Level level = nullptr;
};

class FigureLibrary : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the library is opened and its titles are
    // set up again each time. The '#' fill shows afterwards which bytes a call left alone.
    void SetUp() override
    {
        ASSERT_TRUE(lib.complete()) << library_error();
        lib.init();
        std::memset(buffer, '#', sizeof buffer);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed, and then unload may be null.
        if (lib.complete())
            lib.unload();
    }
    Library lib;
    char buffer[80];
};

TEST_F(FigureLibrary, ExportsOnlyTheSevenNames)
{
    // Internal C++ symbols stay hidden.
    EXPECT_EQ(find_symbol(lib.handle, "_ZN5tizmo12figure_levelEiiiiii"), nullptr);
#ifdef _WIN32
    // The export directory holds exactly the seven names.
    auto* base = static_cast<const uint8_t*>(lib.handle);
    // The module handle is the load address, and the offsets in the headers count from it.
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // Address 0 would mean no export directory, and the reads below would land on the file header.
    ASSERT_NE(dir.VirtualAddress, 0u);
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    std::vector<std::string> found;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        found.push_back(reinterpret_cast<const char*>(base + names[i]));
    // The comparison depends on order, which works because the export name table is sorted.
    EXPECT_EQ(found, (std::vector<std::string>{"_GetFigureCount", "_GetFigureIndex", "_GetFigureLevel",
                                               "_GetFigureTitle", "_GetLibVersion", "_InitFigureTitles",
                                               "_UnloadFigureTitles"}));
#endif
}

TEST_F(FigureLibrary, VersionIsFiveBytes)
{
    EXPECT_EQ(lib.version(buffer), buffer);
    // Four characters and the terminator are written; the sixth byte must still be '#'.
    EXPECT_EQ(std::memcmp(buffer, "3.40\0#", 6), 0);
}

TEST_F(FigureLibrary, CountIs23WhileTheTableHas24Titles)
{
    EXPECT_EQ(lib.count(), 23);
    // Titles count from 0 but the figures of _GetFigureLevel from 1, so title 22 belongs to figure
    // 23.
    lib.title(22, buffer, 64);
    EXPECT_STREQ(buffer, "Spiral Lanes 4");
    // Slot 23 ("Flat Plane") is never reached.
    std::memset(buffer, '#', sizeof buffer);
    lib.title(23, buffer, 64);
    EXPECT_EQ(std::memcmp(buffer, "UNDEFINED\0#", 11), 0);
    EXPECT_EQ(lib.index("Flat Plane"), -1);
}

TEST_F(FigureLibrary, UndefinedIgnoresTheSize)
{
    // Ten bytes are written although the size says 3, so a caller's buffer must hold ten whenever
    // the index may be out of range.
    for (int index : {-1, 23, 40, -1000}) {
        std::memset(buffer, '#', sizeof buffer);
        lib.title(index, buffer, 3);
        EXPECT_EQ(std::memcmp(buffer, "UNDEFINED\0#", 11), 0) << index;
    }
}

TEST_F(FigureLibrary, ShortBufferGetsNoTerminator)
{
    // Copies exactly five characters, as strncpy would; a terminator needs a size above the
    // title's 12 characters.
    lib.title(0, buffer, 5);
    EXPECT_EQ(std::memcmp(buffer, "Round#", 6), 0);
    std::memset(buffer, '#', sizeof buffer);
    lib.title(0, buffer, 12); // exactly the title's length
    EXPECT_EQ(std::memcmp(buffer, "Round Crater#", 13), 0);
}

TEST_F(FigureLibrary, LongBufferIsZeroPaddedToSize)
{
    lib.title(9, buffer, 20);
    EXPECT_STREQ(buffer, "Conical Deep");
    // The title fills bytes 0 to 11, the padding 12 to 19, and byte 20 lies past the size.
    for (int i = 12; i < 20; ++i)
        EXPECT_EQ(buffer[i], '\0') << i;
    EXPECT_EQ(buffer[20], '#');
}

TEST_F(FigureLibrary, ZeroOrNegativeSizeWritesNothing)
{
    lib.title(0, buffer, 0);
    lib.title(0, buffer, -7);
    EXPECT_EQ(buffer[0], '#');
}

TEST_F(FigureLibrary, IndexIsExactAndCaseSensitive)
{
    EXPECT_EQ(lib.index("Round Crater"), 0);
    EXPECT_EQ(lib.index("round crater"), -1);
    EXPECT_EQ(lib.index("Round Crater "), -1);
    EXPECT_EQ(lib.index("Spiral Lanes 4"), 22);
    EXPECT_EQ(lib.index("Craters + Peaks 2"), 8);
    EXPECT_EQ(lib.index(""), -1);
    // The round trip also proves the 23 titles distinct, since two equal titles would give one
    // index.
    for (int i = 0; i < 23; ++i) {
        lib.title(i, buffer, 64);
        EXPECT_EQ(lib.index(buffer), i);
    }
}

TEST_F(FigureLibrary, TitlesNeedATable)
{
    // Without a table, lookups answer as they do for an unknown title or index.
    lib.unload();
    EXPECT_EQ(lib.index("Round Crater"), -1);
    lib.title(0, buffer, 64);
    EXPECT_STREQ(buffer, "UNDEFINED");
    lib.unload(); // twice is harmless
    lib.init();
    lib.init(); // a second table replaces the first
    lib.title(0, buffer, 64);
    EXPECT_STREQ(buffer, "Round Crater");
}

TEST_F(FigureLibrary, LevelsAreTheSameOnEveryBuild)
{
    // A digest of every figure over a grid, rotations included: the Linux library and the
    // Windows saver's exports must give this same number.
    uint32_t digest = 2166136261u;
    // Each level is mixed in by XOR and a multiplication modulo 2^32, so the result depends on the
    // order of the loops as well as on the levels. A negative level wraps first: -3 becomes
    // 4294967293.
    for (int figure = 0; figure <= 24; ++figure)
        for (int rotation : {0, 45, 90, 200})
            for (int y = 0; y < 480; y += 7)
                for (int x = 0; x < 640; x += 5)
                    digest = (digest ^ uint32_t(lib.level(x, y, 320, 240, rotation, figure))) * 16777619u;
    EXPECT_EQ(digest, 3013568200u);
}

TEST_F(FigureLibrary, LevelNeedsNoTable)
{
    // Levels are computed without the titles, so they must still be available after the unload.
    lib.unload();
    EXPECT_EQ(lib.level(345, 200, 300, 200, 0, 10), 22);
}

} // namespace

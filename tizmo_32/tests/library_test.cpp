// The exported figure library, loaded as another program would load it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Library {
    using Version = char* (*)(char*);
    using Void = void (*)();
    using Count = int (*)();
    using Index = int (*)(const char*);
    using Title = char* (*)(int, char*, int);
    using Level = int (*)(int, int, int, int, int, int);

    Library()
    {
        const char* build = std::getenv("SAVERS_BUILD_DIR");
        std::string path = std::string(build ? build : "build") + "/lib/libtizmo_32.so";
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        version = reinterpret_cast<Version>(dlsym(handle, "_GetLibVersion"));
        init = reinterpret_cast<Void>(dlsym(handle, "_InitFigureTitles"));
        unload = reinterpret_cast<Void>(dlsym(handle, "_UnloadFigureTitles"));
        count = reinterpret_cast<Count>(dlsym(handle, "_GetFigureCount"));
        index = reinterpret_cast<Index>(dlsym(handle, "_GetFigureIndex"));
        title = reinterpret_cast<Title>(dlsym(handle, "_GetFigureTitle"));
        level = reinterpret_cast<Level>(dlsym(handle, "_GetFigureLevel"));
    }
    ~Library()
    {
        if (handle)
            dlclose(handle);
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
    void SetUp() override
    {
        ASSERT_TRUE(lib.complete()) << dlerror();
        lib.init();
        std::memset(buffer, '#', sizeof buffer);
    }
    void TearDown() override
    {
        if (lib.complete())
            lib.unload();
    }
    Library lib;
    char buffer[80];
};

TEST_F(FigureLibrary, ExportsOnlyTheSevenNames)
{
    // Internal C++ symbols stay hidden.
    EXPECT_EQ(dlsym(lib.handle, "_ZN5tizmo12figure_levelEiiiiii"), nullptr);
}

TEST_F(FigureLibrary, VersionIsFiveBytes)
{
    EXPECT_EQ(lib.version(buffer), buffer);
    EXPECT_EQ(std::memcmp(buffer, "3.40\0#", 6), 0);
}

TEST_F(FigureLibrary, CountIs23WhileTheTableHas24Titles)
{
    EXPECT_EQ(lib.count(), 23);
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
    for (int index : {-1, 23, 40, -1000}) {
        std::memset(buffer, '#', sizeof buffer);
        lib.title(index, buffer, 3);
        EXPECT_EQ(std::memcmp(buffer, "UNDEFINED\0#", 11), 0) << index;
    }
}

TEST_F(FigureLibrary, ShortBufferGetsNoTerminator)
{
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
    for (int i = 0; i < 23; ++i) {
        lib.title(i, buffer, 64);
        EXPECT_EQ(lib.index(buffer), i);
    }
}

TEST_F(FigureLibrary, TitlesNeedATable)
{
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

TEST_F(FigureLibrary, LevelNeedsNoTable)
{
    lib.unload();
    EXPECT_EQ(lib.level(345, 200, 300, 200, 0, 10), 22);
}

} // namespace

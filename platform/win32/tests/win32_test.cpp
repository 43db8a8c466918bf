// The Win32 backend under Wine: key codes, settings files where Windows keeps them and
// as the Win32 profile calls read them, settings in the registry, the module path, the
// instance claim, files in folders whose names the ANSI code page cannot hold, PNG files
// through the Windows Imaging Component.
#include "platform/file.h"
#include "platform/png.h"
#include "platform/process.h"
#include "platform/profile.h"

#include "../win32.h"
#include "../wide.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

TEST(Win32Keys, VirtualKeysBecomeTheCommonCodes)
{
    // flags has the layout of a key message's lParam: bit 24 marks an extended key, which tells
    // right Alt and Ctrl from left, and bits 16 to 23 hold the scan code, where 0x36 is the right
    // Shift.
    struct Case {
        WPARAM vk;
        LPARAM flags;
        uint32_t code;
    } cases[] = {
        {'A', 0, 'a'},
        {'Z', 0, 'z'},
        {'7', 0, '7'},
        {VK_ESCAPE, 0, key::Escape},
        {VK_RETURN, 0, key::Return},
        {VK_F1, 0, key::F1},
        {VK_F12, 0, key::F1 + 11},
        {VK_MENU, 0, key::AltLeft},
        {VK_MENU, LPARAM(1) << 24, key::AltRight},
        {VK_CONTROL, LPARAM(1) << 24, key::ControlRight},
        {VK_SHIFT, LPARAM(0x36) << 16, key::ShiftRight},
        {VK_LEFT, 0, key::Left},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::key_code(c.vk, c.flags), c.code) << c.vk;
    // Keys without a name of their own still differ from each other and from the named ones.
    EXPECT_NE(win32::key_code(VK_NUMPAD1, 0), win32::key_code(VK_NUMPAD2, 0));
    // Codes for keys without a name lie above 16 bits, which keeps them clear of the character
    // codes tested above.
    EXPECT_GT(win32::key_code(VK_NUMPAD1, 0), 0xffffu);
}

// Gives each test an empty folder of its own. The process id keeps simultaneous runs apart, and
// the folder is also wiped before use, since a crashed run with the same id may have left files.
class Win32Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("savers_win32_" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Win32Settings, UnderAppDataWithTheWindowsFolderAsTheOlderPlace)
{
    wchar_t appdata[MAX_PATH];
    // The paths below are expected under APPDATA, so the test needs that variable set; otherwise
    // config_path would turn to another folder.
    ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", appdata, MAX_PATH), 0u);
    wchar_t windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    EXPECT_EQ(config_path("tizmo_32/tizmoscr.ini"), fs::path(appdata) / "tizmo_32/tizmoscr.ini");
    Profile profile = settings_profile("kvsave/kvss.ini");
    EXPECT_EQ(profile.file(), fs::path(appdata) / "kvsave/kvss.ini");
}

TEST_F(Win32Settings, TheWin32ProfileCallsReadWhatIsWrittenAndTheOtherWayRound)
{
    const fs::path file = dir / "tizmoscr.ini";
    Profile profile(file);
    ASSERT_TRUE(profile.write_int("Settings", "Delay", 5));
    ASSERT_TRUE(profile.write_int("Settings", "Zmax", 40));
    // The defaults given here, 10 and 63, differ from the values written, so a key that Windows
    // cannot find shows up as a mismatch.
    EXPECT_EQ(GetPrivateProfileIntW(L"Settings", L"Delay", 10, file.wstring().c_str()), 5u);
    // Section and key are spelled in another case on purpose: the Windows calls ignore case, and
    // the file must work with that.
    EXPECT_EQ(GetPrivateProfileIntW(L"settings", L"ZMAX", 63, file.wstring().c_str()), 40u);

    ASSERT_TRUE(WritePrivateProfileStringW(L"Settings", L"Zmin", L"3", file.wstring().c_str()));
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.wstring().c_str()); // flush Wine's cache
    // A new Profile is used for each check, so the value has to come from the file and not from
    // the object that wrote it.
    EXPECT_EQ(Profile(file).get_int("Settings", "Zmin", 0), 3);
    EXPECT_EQ(Profile(file).get_int("Settings", "Delay", 10), 5);
}

TEST_F(Win32Settings, AWriteReplacesTheFileAndLeavesNoTemporaryBehind)
{
    const fs::path file = dir / "kvss.ini";
    std::ofstream(file) << "[settings]\nspeed=40\n";
    Profile profile(file);
    ASSERT_TRUE(profile.write_int("settings", "speed", 70));
    EXPECT_EQ(Profile(file).get_int("settings", "speed", 100), 70);
    // Counting the files catches a leftover temporary under any name.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);

    // A writer of many files finishes each, then renames it by name, or drops it.
    std::string error;
    {
        AtomicFileWriter kept(dir / "frame-0.png"), dropped(dir / "frame-1.png");
        ASSERT_TRUE(kept.open(&error) && kept.write("kept", 4, &error) && kept.finish(&error)) << error;
        ASSERT_TRUE(dropped.open(&error) && dropped.write("gone", 4, &error) && dropped.finish(&error)) << error;
        // Three entries: kvss.ini and the two finished temporary files. Neither frame has its
        // final name yet, because finish does not rename.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
        // Only one writer commits. The other goes out of scope finished but not committed, and the
        // checks below expect both its temporary file and frame-1.png to be absent.
        ASSERT_TRUE(kept.commit(&error)) << error;
    }
    std::string kept;
    EXPECT_EQ(read_file(dir / "frame-0.png", kSettingsFileLimit, &kept, &error), ReadResult::Ok) << error;
    EXPECT_EQ(kept, "kept");
    EXPECT_FALSE(fs::exists(dir / "frame-1.png"));
    // What remains is kvss.ini and frame-0.png.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    // The target is an existing folder, which AtomicFileWriter::open refuses before it makes a
    // temporary file.
    EXPECT_FALSE(write_file_atomically(dir, "x", &error));
    EXPECT_EQ(error, "cannot write " + path_text(dir) + ": Is a directory");
}

namespace {

std::string contents_of(const fs::path& file)
{
    // Binary mode matters: in text mode the reader would turn CR LF into LF and hide the line ends
    // under test.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::wstring private_profile_string(const fs::path& file, const wchar_t* section, const wchar_t* key)
{
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.wstring().c_str()); // flush Wine's cache
    wchar_t text[256] = {};
    // "?" stands for a key that was not found, which an empty default could not tell from an empty
    // value.
    GetPrivateProfileStringW(section, key, L"?", text, 256, file.wstring().c_str());
    return text;
}

} // namespace

TEST_F(Win32Settings, LinesEndInCrLfAndTheFileKeepsItsEncoding)
{
    using namespace std::string_literals;
    const fs::path file = dir / "Reelix.ini";
    ASSERT_TRUE(Profile(file).write_string("Film", "Name", "a.rlx"));
    EXPECT_EQ(contents_of(file), "[Film]\r\nName=a.rlx\r\n");
    // The file starts with bare LF. One changed key is enough to give all its lines CR LF, and the
    // new key is placed at the end of its own section.
    std::ofstream(file, std::ios::binary) << "[Film]\nName=a.rlx\n[Config]\nFast=1\n";
    ASSERT_TRUE(Profile(file).write_int("Config", "Bouncing", 1));
    EXPECT_EQ(contents_of(file), "[Film]\r\nName=a.rlx\r\n[Config]\r\nFast=1\r\nBouncing=1\r\n");

    // Notepad's "Unicode": read, and written back so that Windows reads it too.
    std::ofstream(file, std::ios::binary) << "\xFF\xFE[\0F\0i\0l\0m\0]\0\r\0\n\0N\0a\0m\0e\0=\0\xE9\0\r\0\n\0"s;
    // The file holds E9 00 after a little-endian byte order mark, which is U+00E9; the profile
    // hands it out as the UTF-8 bytes C3 A9.
    EXPECT_EQ(Profile(file).get_string("Film", "Name", ""), "\xC3\xA9");
    // E6 B0 B4 is U+6C34, a character that code page 1252 lacks, so the value survives only if the
    // file stays UTF-16.
    ASSERT_TRUE(Profile(file).write_string("Film", "Name", "C:\\\xE6\xB0\xB4\\h\xC3\xA9lice.rlx"));
    EXPECT_EQ(contents_of(file).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(private_profile_string(file, L"Film", L"Name"), L"C:\\\u6C34\\h\u00E9lice.rlx");

    // Notepad's "ANSI" and older copies of the savers.
    if (GetACP() != 1252)
        GTEST_SKIP() << "the ANSI code page here is " << GetACP();
    // Here each \xE9 is a single byte of code page 1252. It is not valid UTF-8 before the letter
    // that follows, so the text has to be read as ANSI.
    std::ofstream(file, std::ios::binary) << "[Film]\r\nName=C:\\Anim\xE9s\\h\xE9lice.rlx\r\n";
    EXPECT_EQ(Profile(file).get_string("Film", "Name", ""), "C:\\Anim\xC3\xA9s\\h\xC3\xA9lice.rlx");
    // Only that the names convert: whether such files exist does not matter.
    EXPECT_NO_THROW((void)fs::exists(utf8_path(Profile(file).get_string("Film", "Name", ""))));
    EXPECT_NO_THROW((void)fs::exists(utf8_path("C:\\Anim\xE9s\\h\xE9lice.rlx")));
    ASSERT_TRUE(Profile(file).write_string("Film", "Name", "C:\\\xC3\xA9t\xC3\xA9.rlx"));
    // The two UTF-8 bytes C3 A9 go back to the one byte E9: a file that was ANSI stays ANSI as
    // long as the new value fits.
    EXPECT_EQ(contents_of(file), "[Film]\r\nName=C:\\\xE9t\xE9.rlx\r\n");
    EXPECT_EQ(private_profile_string(file, L"Film", L"Name"), L"C:\\\u00E9t\u00E9.rlx");
}

TEST_F(Win32Settings, TemporaryFilesOfKilledSavesGoAndThoseOfSavesAtWorkStay)
{
    const fs::path file = dir / "kvss.ini";
    // Three leftovers: the present form with six characters, the earlier form with digits, and a
    // name that merely begins like the earlier one and must survive.
    std::ofstream(dir / ".kvss.ini.a1b2c3") << "half";
    std::ofstream(dir / "kvss.ini.new4242") << "half, as earlier versions left it";
    std::ofstream(dir / "kvss.ini.newer") << "not ours";
    AtomicFileWriter busy(file);
    std::string error;
    // Opening already clears the two abandoned files, then makes one that is held without sharing.
    // The save on the next line cleans up again and must fail to delete that one.
    ASSERT_TRUE(busy.open(&error)) << error;
    ASSERT_TRUE(Profile(file).write_int("settings", "speed", 70, &error)) << error;
    int temporaries = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        temporaries += is_atomic_temporary_name(path_text(entry.path().filename()), "kvss.ini");
    EXPECT_EQ(temporaries, 1) << "the killed save's file goes, the busy one's stays";
    EXPECT_FALSE(fs::exists(dir / ".kvss.ini.a1b2c3"));
    EXPECT_FALSE(fs::exists(dir / "kvss.ini.new4242"));
    // Succeeds only if the clean-up left this file alone; removing it also makes the later count
    // come out at one.
    ASSERT_TRUE(fs::remove(dir / "kvss.ini.newer"));
    // The length is 12 bytes for the section line and 9 for the key line, 21 together. This commit
    // comes after the save of 70, and the later rename wins, so 5 is read.
    ASSERT_TRUE(busy.write("[settings]\r\nspeed=5\r\n", 21, &error) && busy.commit(&error)) << error;
    EXPECT_EQ(Profile(file).get_int("settings", "speed", 100), 5);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A folder where the file should be: moved aside, and the save goes on.
    fs::remove(file);
    // The inner folder makes kvss.ini a folder that is not empty, so it could not simply be
    // removed; its content must turn up again under the new name.
    fs::create_directories(file / "inside");
    ASSERT_TRUE(Profile(file).write_int("settings", "speed", 9, &error)) << error;
    EXPECT_EQ(Profile(file).get_int("settings", "speed", 100), 9);
    EXPECT_TRUE(fs::is_directory(dir / "kvss.ini.unreadable" / "inside"));
}

namespace {

// Four keys in two sections, each telling the set's number n.
ProfileWrites KillSet(int n)
{
    ProfileWrites w;
    w.set_int("A", "n", n).set_string("B", "s", "set " + std::to_string(n)).set_int("A", "m", -n);
    // The length changes with n, so that files of different sizes replace each other and a mixture
    // would show. For n = 10 there are 3 * 300 = 900 characters, and m is -10.
    w.set_string("C", "t", std::string(size_t(n % 7) * 300, 'x'));
    return w;
}

// The child of AKillDuringASaveLeavesAllOldOrAllNewValues: started with SAVERS_KILL_SAVES
// set to a file, it saves there for ever (the first save signals the parent's event).
const int kKillChild = [] {
    // This runs while the program's globals are set up, before main. In the child it never
    // returns, so no test starts there; in a normal run the variable is missing and it returns 0
    // at once.
    wchar_t file[MAX_PATH];
    if (GetEnvironmentVariableW(L"SAVERS_KILL_SAVES", file, MAX_PATH) == 0)
        return 0;
    HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"SaversKillSavesStarted");
    // Starting from the process id gives each child its own range of numbers, so a set left by one
    // child differs from those of the next.
    for (int n = int(GetCurrentProcessId()) * 1000;; ++n) {
        if (!Profile(fs::path(file)).write(KillSet(n)))
            ExitProcess(1);
        // The event is set after a save has completed, so the parent's wait ends when the child is
        // known to be saving.
        if (started)
            SetEvent(started);
    }
}();

} // namespace

TEST_F(Win32Settings, AKillDuringASaveLeavesAllOldOrAllNewValues)
{
    const fs::path file = dir / "Reelix.ini";
    std::ofstream(file, std::ios::binary) << "[Keep]\r\nme=yes\r\n";
    // Returns an empty string if the file is sound, otherwise what is wrong. The key in [Keep] is
    // never written by a child, so its loss means that the file was damaged or replaced by an
    // incomplete one.
    auto whole = [&]() -> std::string {
        Profile p(file);
        int n = p.get_int("A", "n", 0);
        if (p.get_string("Keep", "me", "") != "yes")
            return "the other keys are gone";
        // Neither n nor s present means that no save has taken effect yet, which is the "all old"
        // outcome and counts as sound.
        if (n == 0 && p.get_string("B", "s", "") == "")
            return "";
        if (p.get_int("A", "m", 0) != -n || p.get_string("B", "s", "") != "set " + std::to_string(n) ||
            p.get_string("C", "t", "") != std::string(size_t(n % 7) * 300, 'x'))
            return "not one whole set: n=" + std::to_string(n) + ", s=" + p.get_string("B", "s", "");
        return "";
    };
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // The child inherits this environment, as CreateProcessW gets no other; it is how the child
    // learns its role and its file.
    SetEnvironmentVariableW(L"SAVERS_KILL_SAVES", file.wstring().c_str());
    // Must exist before the first child starts, since the child only opens the event and carries
    // on without it if it is missing. It resets itself after each successful wait.
    HANDLE started = CreateEventW(nullptr, FALSE, FALSE, L"SaversKillSavesStarted");
    std::mt19937 random(GetTickCount());
    std::string fault;
    for (int kill = 0; kill < 100 && fault.empty(); ++kill) {
        // CreateProcessW may write into its command line, so it gets a string of its own. The
        // filter matches no test.
        std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=None";
        STARTUPINFOW si {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi {};
        ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        WaitForSingleObject(started, 20000);
        // A random delay of 0 to 19 ms moves the kill to different points within a save.
        Sleep(random() % 20);
        TerminateProcess(pi.hProcess, 9);
        // TerminateProcess returns before the process is gone. Reading the file or starting the
        // next child has to wait until its handles are closed.
        WaitForSingleObject(pi.hProcess, 20000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        fault = whole();
        if (!fault.empty())
            fault = "after kill " + std::to_string(kill + 1) + ": " + fault;
    }
    // Cleared so that programs started later by this process do not become saving children.
    SetEnvironmentVariableW(L"SAVERS_KILL_SAVES", nullptr);
    CloseHandle(started);
    EXPECT_EQ(fault, "");
    // A killed child may leave its temporary file. One undisturbed save clears it away, which is
    // why the count below can demand a single file.
    ASSERT_TRUE(Profile(file).write(KillSet(1)));
    EXPECT_EQ(whole(), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "a temporary file stayed";
}

TEST(Win32Files, ReadByUtf8PathsBeyondTheAnsiCodePage)
{
    // Cyrillic on a Western system: path::string() would throw for this folder.
    const std::string folder = path_text(fs::temp_directory_path()) + "/\xd0\x97\xd0\xb0\xd1\x81\xd1\x82\xd0\xb0\xd0\xb2\xd0\xba\xd0\xb8";
    fs::remove_all(utf8_path(folder));
    fs::create_directories(utf8_path(folder));
    std::ofstream(utf8_path(folder + "/scene.bin"), std::ios::binary) << "hello, world";
    // Path to text and back must give the same UTF-8 bytes, or the file names built from folder
    // below would lead elsewhere.
    EXPECT_EQ(path_text(utf8_path(folder)), folder);

    // The limit of 16 bytes is above the 12 of the test file, so the failures below come from the
    // offset and the paths, not from the size.
    constexpr FileLimit kSmall{16, "a test file"};
    std::string text, error;
    EXPECT_EQ(read_file(utf8_path(folder + "/scene.bin"), kSmall, &text, &error), ReadResult::Ok) << error;
    EXPECT_EQ(text, "hello, world");
    // The last argument is the offset to start from: seven bytes, "hello, ", are skipped.
    EXPECT_EQ(read_file(utf8_path(folder + "/scene.bin"), kSmall, &text, &error, 7), ReadResult::Ok) << error;
    EXPECT_EQ(text, "world");
    // Offset 13 lies past the file's 12 bytes, which is a failure and not an empty success.
    EXPECT_EQ(read_file(utf8_path(folder + "/scene.bin"), kSmall, &text, &error, 13), ReadResult::Failed);
    EXPECT_EQ(read_file(utf8_path(folder + "/none.bin"), kSmall, &text, &error), ReadResult::Missing);
    // A folder exists, so the answer is Failed and not Missing, through the check in
    // open_regular_file.
    EXPECT_EQ(read_file(utf8_path(folder), kSmall, &text, &error), ReadResult::Failed);
    // The failed reads must not leave "world" from the earlier success in text.
    EXPECT_TRUE(text.empty());
    fs::remove_all(utf8_path(folder));
}

TEST(Win32Process, ModulePathIsTheProgramsOwnFile)
{
    fs::path self = self_executable_path();
    // This ties the test to the name its program is built under; renaming the program means
    // changing both expectations.
    EXPECT_EQ(self.filename(), "platform_base_test.exe");
    EXPECT_TRUE(fs::exists(self));
    EXPECT_EQ(program_name(), "platform_base_test");
}

TEST(Win32Display, OneInstanceClaimPerName)
{
    win32::Win32Display display;
    // The process id in the name keeps another run of the tests from holding the same claim.
    const std::string name = "win32_test_" + std::to_string(GetCurrentProcessId());
    EXPECT_FALSE(display.instance_claimed(name));
    EXPECT_TRUE(display.claim_instance(name));
    EXPECT_TRUE(display.claim_instance(name)); // ours already
    EXPECT_TRUE(display.instance_claimed(name));
    win32::Win32Display other;
    // A claim belongs to the display object that made it: a second one in the same process is
    // refused, although the first may claim again.
    EXPECT_FALSE(other.claim_instance(name));
}

namespace {

// Global because a hook procedure receives no pointer of the caller's choosing.
std::vector<WPARAM> g_system_commands;

LRESULT CALLBACK note_system_command(int code, WPARAM wparam, LPARAM lparam)
{
    // The system's own handling of WM_SYSCOMMAND announces each command here first.
    if (code == HCBT_SYSCOMMAND)
        g_system_commands.push_back(wparam & 0xFFF0);
    // Passing the call on lets the system carry out the command; the hook only watches.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

} // namespace

TEST(Win32Window, NoSecondSaverIsStartedOverThisOne)
{
    win32::Win32Display display;
    WindowSpec window_spec;
    window_spec.kind = WindowKind::Normal;
    window_spec.size = {64, 48};
    window_spec.title = "system command test";
    window_spec.class_name = "Win32SystemCommandTest";
    std::string error;
    std::unique_ptr<platform::Window> window = display.create_window(window_spec, &error);
    ASSERT_TRUE(window) << error;
    HWND hwnd = reinterpret_cast<HWND>(window->native_id());
    // Set for this thread only, which is also the thread that made the window. It is installed
    // after the window exists, so commands from its creation are not recorded.
    HHOOK hook = SetWindowsHookExW(WH_CBT, note_system_command, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    g_system_commands.clear();
    // Both screen saver commands must be swallowed by the window's own procedure. If one went on
    // to the system, the hook would note it and the comparison below would fail.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE | 2, 0); // the low four bits are the system's
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);        // any other command reaches the system
    UnhookWindowsHookEx(hook);
    // SC_RESTORE is the control: its presence proves that the hook works, so the absence of the
    // other two means something.
    EXPECT_EQ(g_system_commands, std::vector<WPARAM> {SC_RESTORE});
}

TEST(Win32Display, AWindowOfTheClassHoldsTheClaim)
{
    // Another program's full-screen saver with that window class, as Windows' own savers
    // have: no second saver starts over it.
    const std::string name = "win32_test_window_" + std::to_string(GetCurrentProcessId());
    // Copying character by character is enough here, as the name is plain ASCII.
    const std::wstring wide(name.begin(), name.end());
    WNDCLASSW wc {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = wide.c_str();
    ASSERT_TRUE(RegisterClassW(&wc));
    // The window is never shown; it needs only to exist with this class name for the claim to
    // count as taken.
    HWND window = CreateWindowExW(0, wide.c_str(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(window);
    win32::Win32Display display;
    EXPECT_TRUE(display.instance_claimed(name));
    EXPECT_FALSE(display.claim_instance(name));
    // The class stays registered after this, so the checks below show that a living window holds
    // the claim and not the class alone.
    DestroyWindow(window);
    EXPECT_FALSE(display.instance_claimed(name));
    EXPECT_TRUE(display.claim_instance(name));
}

TEST(Win32Registry, AllValuesOfOneSaveAndTheFileElsewhere)
{
    const std::string key = "Software\\SaversTestBatch" + std::to_string(GetCurrentProcessId());
    Profile p = registry_or_file_profile(key, "unused/Zindor.ini");
    ASSERT_TRUE(p.in_registry());
    ProfileWrites w;
    w.set_int("Config", "Speed", 4).set_string("Config", "Bitmap File", "a.bmp").set_int("Other", "Model", 0);
    // "config" in lower case has to land in the same section as "Config", as registry key names
    // ignore case; Size is read back under "Config" below.
    w.set_int("config", "Size", 7);
    std::string error;
    ASSERT_TRUE(p.write(w, &error)) << error;
    Profile again = Profile::registry(key);
    EXPECT_EQ(again.get_int("Config", "Speed", 8), 4);
    EXPECT_EQ(again.get_int("Config", "Size", 10), 7);
    EXPECT_EQ(again.get_string("Config", "Bitmap File", ""), "a.bmp");
    EXPECT_EQ(again.get_int("Other", "Model", 1), 0);
    // Out of range reads as the default here too.
    EXPECT_EQ(again.get_int("Config", "Size", 10, 8, 10), 10);
    // Deletes the key with all its sections, so the user's registry keeps nothing of the test.
    RegDeleteTreeW(HKEY_CURRENT_USER, win32::widen(key).c_str());
}

TEST(Win32Registry, ProfileValuesAsDwordsAndStrings)
{
    const std::string key = "Software\\SaversTest" + std::to_string(GetCurrentProcessId());
    const std::wstring wide = L"Software\\SaversTest" + std::to_wstring(GetCurrentProcessId());
    Profile p = Profile::registry(key);
    // Nothing has been written yet: a missing key must give the defaults without an error.
    EXPECT_EQ(p.get_int("Config", "Speed", 8), 8);
    EXPECT_EQ(p.get_string("Config", "Bitmap File", "none"), "none");
    ASSERT_TRUE(p.write_int("Config", "Speed", -3));
    ASSERT_TRUE(p.write_string("Config", "Bitmap File", "C:\\Images \xC3\xA9t\xC3\xA9\\a.bmp"));
    Profile again = Profile::registry(key);
    EXPECT_EQ(again.get_int("Config", "Speed", 8), -3);
    EXPECT_EQ(again.get_string("Config", "Bitmap File", ""), "C:\\Images \xC3\xA9t\xC3\xA9\\a.bmp");

    // As Windows keeps them: a DWORD and a wide string under HKCU\key\section.
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (wide + L"\\Config").c_str(), 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(h, L"Speed", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    // A negative number is kept as its 32-bit two's complement: -3 is 0xFFFFFFFD.
    EXPECT_EQ(value, DWORD(-3));
    wchar_t text[64] = {};
    // The size goes both ways: the query before left the length of the DWORD in it, so it must be
    // set again to the room in text.
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(h, L"Bitmap File", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_STREQ(text, L"C:\\Images \u00e9t\u00e9\\a.bmp");

    // Edited by hand: a number as a string counts; a value of another type, or a string
    // without its final NUL, does no harm.
    const wchar_t twelve[] = L"12";
    // The size is in bytes and includes the final NUL here: three characters, 6 bytes.
    RegSetValueExW(h, L"Size", 0, REG_SZ, reinterpret_cast<const BYTE*>(twelve), sizeof twelve);
    const BYTE blob[] = {1, 2, 3, 4, 5};
    RegSetValueExW(h, L"Model", 0, REG_BINARY, blob, sizeof blob);
    // Two characters and no NUL, 4 bytes in all. A reader that trusted a terminator would run past
    // the end of the data.
    const wchar_t open[] = {L'a', L'b'};
    RegSetValueExW(h, L"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(open), sizeof open);
    RegCloseKey(h);
    // again was made before these values were stored and still has to see them, so reads must go
    // to the registry each time.
    EXPECT_EQ(again.get_int("Config", "Size", 10), 12);
    // The five bytes are no number, so the default 1 is returned.
    EXPECT_EQ(again.get_int("Config", "Model", 1), 1);
    EXPECT_EQ(again.get_string("Config", "Name", ""), "ab");
    RegDeleteTreeW(HKEY_CURRENT_USER, wide.c_str());
}

// PNG goes through COM: on a thread whose apartment its program chose otherwise, on the
// main thread, and a UTF-8 path past the ANSI code page, whole or not at all.
TEST(Win32Png, EveryThreadEveryApartment)
{
    // Each pixel gets a colour of its own, so that swapped rows, columns or channels show. The one
    // at x 4, y 2 is 0xCC0000 + 0xAA00 + 0x11 = 0xCCAA11.
    Image picture(5, 3, PixelFormat::Xrgb32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.row32(y)[x] = uint32_t(x * 0x330000 + y * 0x5500 + 0x11);
    // Encodes and decodes in memory and compares every pixel. If decoding fails, back is empty,
    // the loop is skipped and the result is false. The decoded pixels are expected with a top byte
    // of FF, which the comparison adds to the source.
    auto round_trip = [&](std::string* error) {
        std::vector<uint8_t> bytes;
        if (!encode_png(picture.view(), &bytes, error))
            return false;
        auto back = decode_png(bytes.data(), bytes.size(), PngLimits{16, 256}, error);
        for (int y = 0; back && y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                if (back->row32(y)[x] != (0xFF000000u | picture.row32(y)[x])) {
                    *error = "pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
                    return false;
                }
        return bool(back);
    };
    std::string error;
    EXPECT_TRUE(round_trip(&error)) << error;
    // A thread cannot change its apartment once it has chosen, so each kind is tried on a new
    // thread of its own.
    for (DWORD apartment : {COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED}) {
        std::string thread_error;
        bool ok = false;
        // Joined at once, so the captured locals outlive the thread and ok is not read before it
        // has ended.
        std::thread([&] {
            HRESULT hr = CoInitializeEx(nullptr, apartment);
            ok = round_trip(&thread_error);
            // Only a successful CoInitializeEx may be balanced, and it comes after the round trip,
            // which needs the apartment.
            if (SUCCEEDED(hr))
                CoUninitialize();
        }).join();
        EXPECT_TRUE(ok) << apartment << ": " << thread_error;
    }

    const std::string folder = path_text(fs::temp_directory_path()) + "/\xd0\x9a\xd0\xb0\xd0\xb4\xd1\x80 \xc3\xa9";
    fs::remove_all(utf8_path(folder));
    fs::create_directories(utf8_path(folder));
    const std::string file = folder + "/shot.png";
    ASSERT_TRUE(write_png(file, picture.view(), &error)) << error;
    auto back = read_png(file, &error);
    ASSERT_TRUE(back) << error;
    // The last pixel of the last row, 0xFFCCAA11, shows that the picture came back to its far
    // corner.
    EXPECT_EQ(back->row32(2)[4], 0xFF000000u | picture.row32(2)[4]);
    // An empty picture leaves the old file as it was, and no temporary file.
    EXPECT_FALSE(write_png(file, ImageView{}, &error));
    // rfind from position 0 matches only at the start, so this checks how the message begins and
    // leaves the reason after it open.
    EXPECT_EQ(error.rfind("cannot write " + file + ": ", 0), 0u) << error;
    // The failed write must leave the earlier picture readable, and the count after it finds that
    // file alone.
    EXPECT_TRUE(read_png(file, &error)) << error;
    EXPECT_EQ(std::distance(fs::directory_iterator(utf8_path(folder)), fs::directory_iterator()), 1);
    fs::remove_all(utf8_path(folder));
}

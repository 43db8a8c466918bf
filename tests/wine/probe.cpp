// What the Wine end-to-end tests ask Windows itself: the windows a saver made, the texts
// of its dialog, its string 1, and a host window for previews.
//
//   probe host FILE            a 320 x 240 window in the foreground; prints its handle;
//                              destroys it and ends once FILE exists (or after a minute)
//   probe panel FILE           what the control panel shows: a 320 x 240 window at 40, 40
//                              and a 152 x 112 child in it; prints the window's handle, the
//                              child's, and the child's place on the screen "X Y W H";
//                              destroys the child once FILE exists, and the window and
//                              itself once FILE.end does (or after a minute)
//   probe children HWND        the classes of the child windows of HWND, one a line
//   probe owner TITLE          the handle of the window that owns window TITLE (0: none)
//   probe text TITLE ID        the text of control ID in window TITLE
//   probe screensave TITLE     sends SC_SCREENSAVE to window TITLE, as the system does
//   probe string1 FILE [ID]    string 1 (or ID) of the program FILE, as the host lists a saver
//   probe resources FILE       "icon" when FILE has icon group 1, then its file description,
//                              then "DPI awareness: " and its manifest's, if it says one
// Exit status 1 when the window or file is not there.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cstdlib>
#include <string>

namespace {

std::string utf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring wide(const char* s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    w.resize(w.size() - 1);
    return w;
}

HWND window_titled(const char* title)
{
    return FindWindowW(nullptr, wide(title).c_str());
}

std::wstring g_stop_file;
bool g_panel = false;
HWND g_panel_child = nullptr;

bool exists(const std::wstring& file) { return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

LRESULT CALLBACK host_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_TIMER) {
        static int ticks = 0;
        if (g_panel) {
            if (g_panel_child && exists(g_stop_file)) {
                DestroyWindow(g_panel_child);
                g_panel_child = nullptr;
            }
            if (exists(g_stop_file + L".end") || ++ticks > 600)
                DestroyWindow(hwnd);
            return 0;
        }
        if (exists(g_stop_file) || ++ticks > 600)
            DestroyWindow(hwnd);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

int host(const char* stop_file, bool panel)
{
    g_stop_file = wide(stop_file);
    WNDCLASSW wc {};
    wc.lpfnWndProc = host_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"WineTestHost";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowW(L"WineTestHost", L"Wine test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 240,
                              nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd)
        return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
    SetForegroundWindow(hwnd);
    g_panel = panel;
    if (panel) {
        // The preview monitor's screen, grey until a saver draws over it.
        g_panel_child = CreateWindowW(L"Static", L"", WS_CHILD | WS_VISIBLE | SS_GRAYRECT, 20, 20, 152, 112, hwnd,
                                      nullptr, wc.hInstance, nullptr);
        if (!g_panel_child)
            return 1;
        RECT r;
        GetWindowRect(g_panel_child, &r);
        std::printf("%llu\n%ld %ld %ld %ld\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(g_panel_child)),
                    r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    SetTimer(hwnd, 1, 100, nullptr);
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

BOOL CALLBACK print_child(HWND child, LPARAM)
{
    wchar_t name[256];
    int n = GetClassNameW(child, name, 256);
    std::printf("%s\n", utf8(std::wstring(name, size_t(n > 0 ? n : 0))).c_str());
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if ((command == "host" || command == "panel") && argc == 3)
        return host(argv[2], command == "panel");
    if (command == "children" && argc == 3) {
        HWND parent = reinterpret_cast<HWND>(std::strtoull(argv[2], nullptr, 0));
        if (!IsWindow(parent))
            return 1;
        EnumChildWindows(parent, print_child, 0);
        return 0;
    }
    if (command == "string1" && (argc == 3 || argc == 4)) {
        HMODULE m = LoadLibraryExW(wide(argv[2]).c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (!m)
            return 1;
        wchar_t text[256];
        int n = LoadStringW(m, argc == 4 ? UINT(std::atoi(argv[3])) : 1, text, 256);
        std::printf("%s\n", utf8(std::wstring(text, size_t(n > 0 ? n : 0))).c_str());
        FreeLibrary(m);
        return 0;
    }
    if (command == "resources" && argc == 3) {
        const std::wstring file = wide(argv[2]);
        HMODULE m = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (!m)
            return 1;
        if (FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14))) // RT_GROUP_ICON
            std::printf("icon\n");
        std::string awareness;
        if (HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) { // RT_MANIFEST
            const char* text = static_cast<const char*>(LockResource(LoadResource(m, r)));
            const std::string manifest(text ? text : "", text ? SizeofResource(m, r) : 0);
            size_t from = manifest.find('>', manifest.find("<dpiAwareness")), to = manifest.find("</dpiAwareness>");
            if (from != std::string::npos && to != std::string::npos && to > from)
                awareness = manifest.substr(from + 1, to - from - 1);
        }
        FreeLibrary(m);
        DWORD ignored = 0, size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
        std::string info(size, '\0');
        void* value = nullptr;
        UINT length = 0;
        struct Translation {
            WORD language, codepage;
        }* t = nullptr;
        if (size && GetFileVersionInfoW(file.c_str(), 0, size, info.data()) &&
            VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&t), &length) &&
            length >= sizeof *t) {
            wchar_t key[64];
            swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", t->language, t->codepage);
            if (VerQueryValueW(info.data(), key, &value, &length) && length > 0)
                std::printf("%s\n", utf8(static_cast<const wchar_t*>(value)).c_str());
        }
        if (!awareness.empty())
            std::printf("DPI awareness: %s\n", awareness.c_str());
        return 0;
    }
    if (argc < 3)
        return 2;
    HWND hwnd = window_titled(argv[2]);
    if (!hwnd)
        return 1;
    if (command == "owner") {
        HWND owner = GetWindow(hwnd, GW_OWNER);
        std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(owner)));
        return 0;
    }
    if (command == "text" && argc == 4) {
        wchar_t text[512];
        UINT n = GetDlgItemTextW(hwnd, std::atoi(argv[3]), text, 512);
        std::printf("%s\n", utf8(std::wstring(text, n)).c_str());
        return 0;
    }
    if (command == "screensave") {
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
        return 0;
    }
    return 2;
}

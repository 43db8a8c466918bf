/*
 * Puts the platform's display on Win32 calls. Windows measures the desktop from the primary
 * monitor's corner, so its coordinates can be negative; the screen size, monitors and pointer
 * leave here measured from the top left of the whole virtual screen, and capture_screen converts
 * back. The display adds itself to its loop as a source, with has_pending and dispatch serving the
 * thread's message queue. Window classes are registered on first use, and instance claims are
 * mutex handles held until the display goes.
 */
#include "win32.h"

#include "wide.h"

#include "platform/monitors.h"

#include <vector>

namespace platform {

std::unique_ptr<Display> Display::open(std::string* error)
{
    return std::make_unique<win32::Win32Display>();
}

std::unique_ptr<Display> Display::open(const HostOptions&, std::string* error)
{
    return open(error);
}

namespace win32 {

namespace {

constexpr int kOwnCursor = 131;

// EnumDisplayMonitors calls this for each monitor, with the caller's vector in list. RECT's right
// and bottom are exclusive, so left -1920 and right 0 give a width of 1920.
BOOL CALLBACK add_monitor(HMONITOR, HDC, LPRECT r, LPARAM list)
{
    reinterpret_cast<std::vector<Rect>*>(list)->push_back(
        {int(r->left), int(r->top), int(r->right - r->left), int(r->bottom - r->top)});
    return TRUE;
}

} // namespace

Rect virtual_screen()
{
    Rect r {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    if (r.empty())
        r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return r;
}

// With a 1920 pixel wide monitor to the left of the primary one, desktop.x is -1920 and a point at
// x -100 becomes 1820.
Point platform_screen_point(POINT p)
{
    Rect desktop = virtual_screen();
    return {int(p.x) - desktop.x, int(p.y) - desktop.y};
}

Win32Display::Win32Display()
{
    m_loop.add_source(this);
}

Win32Display::~Win32Display()
{
    m_loop.remove_source(this);
    // Closing the last handle to a mutex frees its name for another process to claim.
    for (HANDLE h : m_claims)
        CloseHandle(h);
}

Size Win32Display::screen_size() const
{
    Rect desktop = virtual_screen();
    return {desktop.width, desktop.height};
}

std::vector<Rect> Win32Display::monitors() const
{
    std::vector<Rect> reported;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&reported));
    Rect desktop = virtual_screen();
    for (Rect& r : reported) {
        r.x -= desktop.x;
        r.y -= desktop.y;
    }
    return arrange_monitors(reported, {desktop.width, desktop.height});
}

Point Win32Display::pointer_position() const
{
    // Stays at 0, 0, the primary monitor's corner, if GetCursorPos fails.
    POINT p {};
    GetCursorPos(&p);
    return platform_screen_point(p);
}

std::unique_ptr<platform::Window> Win32Display::create_window(const WindowSpec& window_spec, std::string* error)
{
    return Win32Window::create(*this, window_spec, error);
}

bool Win32Display::has_pending()
{
    MSG msg;
    return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

// A pass ends when the queue is empty, after 1000 messages, or once a handler has made the loop
// quit.
void Win32Display::dispatch()
{
    MSG msg;
    // What is in the queue now; what the handlers post waits for the next pass.
    for (int i = 0; i < 1000 && !m_loop.quitting() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        // WM_QUIT belongs to no window, so it is handled here; its wParam is the exit code.
        if (msg.message == WM_QUIT) {
            m_loop.quit(int(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The pointer returned is into the string kept in m_classes, not the local one. The first call for
// a name settles the class's style; later calls get the same class whatever opengl says.
const wchar_t* Win32Display::window_class(const std::string& name, bool opengl)
{
    std::wstring wide = widen(name.empty() ? "SaversWindow" : name);
    auto it = m_classes.find(wide);
    if (it != m_classes.end())
        return it->c_str();
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.style = opengl ? CS_OWNDC | CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS : CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = Win32Window::window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    // The program's own pointer (cursor 131 of its resources) when it has one.
    wc.hCursor = LoadCursorW(wc.hInstance, MAKEINTRESOURCEW(kOwnCursor));
    if (!wc.hCursor)
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = wide.c_str();
    RegisterClassExW(&wc); // fails harmlessly when another display of this process has it
    return m_classes.insert(wide).first->c_str();
}

Image Win32Display::capture_screen(Rect area)
{
    if (area.empty())
        return {};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = area.width;
    // A negative height makes the rows run from the top down, as the copy below reads them.
    bi.bmiHeader.biHeight = -area.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    Image out;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        PatBlt(memory, 0, 0, area.width, area.height, BLACKNESS);
        Size screen_size = this->screen_size();
        Rect desktop = virtual_screen();
        // Only what lies on the screen; the rest stays black.
        int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
        int x1 = std::min(area.right(), screen_size.width), y1 = std::min(area.bottom(), screen_size.height);
        // An area 100 wide at x -10 gives x0 0 and x1 90, so 90 columns land from column 10 on. An
        // area wholly off the screen counts as success and comes back black.
        bool ok = x1 <= x0 || y1 <= y0 ||
            BitBlt(memory, x0 - area.x, y0 - area.y, x1 - x0, y1 - y0, screen, x0 + desktop.x, y0 + desktop.y,
                   SRCCOPY | CAPTUREBLT);
        // GDI may batch its drawing, so the bits are read directly only after a flush.
        GdiFlush();
        if (ok) {
            out = Image(area.width, area.height, PixelFormat::Xrgb32);
            const auto* src = static_cast<const uint32_t*>(bits);
            for (int y = 0; y < area.height; ++y)
                for (int x = 0; x < area.width; ++x)
                    out.row32(y)[x] = src[size_t(y) * area.width + x] & 0xFFFFFF;
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return out;
}

namespace {

std::wstring claim_name(const std::string& name)
{
    return L"Local\\SaversInstance_" + widen(name);
}

} // namespace

bool Win32Display::claim_instance(const std::string& name)
{
    // The mutex of a name held here already exists, so without this a second claim would be
    // refused.
    if (m_claimed.count(name))
        return true;
    // A saver of another program whose window has that class (the savers Windows brings
    // name theirs WindowsScreenSaverClass) holds the name too.
    if (FindWindowW(widen(name).c_str(), nullptr))
        return false;
    // The named mutex lives while a process holds a handle to it: the first one owns the name.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, claim_name(name).c_str());
    if (!mutex)
        return false;
    // CreateMutexW also returns a handle when the mutex exists; only the last error tells, so it
    // is read before another call can change it. Keeping that handle would hold the name after its
    // owner exits.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    m_claims.push_back(mutex);
    m_claimed.insert(name);
    return true;
}

// Also true for a name this display has claimed itself. The handle is closed at once, so asking
// does not keep the name alive.
bool Win32Display::instance_claimed(const std::string& name)
{
    if (FindWindowW(widen(name).c_str(), nullptr))
        return true;
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, claim_name(name).c_str());
    if (!mutex)
        return false;
    CloseHandle(mutex);
    return true;
}

uintptr_t Win32Display::focused_window_titled(const std::string& title)
{
    HWND front = GetForegroundWindow();
    if (!front)
        return 0;
    HWND top = GetAncestor(front, GA_ROOT);
    wchar_t text[256];
    int n = GetWindowTextW(top, text, int(std::size(text)));
    return narrow(std::wstring(text, size_t(std::max(n, 0)))) == title ? reinterpret_cast<uintptr_t>(top) : 0;
}

} // namespace win32
} // namespace platform

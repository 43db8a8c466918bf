#include "win32.h"

#include "wide.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::win32 {

namespace {

constexpr UINT_PTR kParentCheckTimer = 1;
constexpr int kNoKey = 0x10000; // virtual keys without a name of their own: 0x10000 + the key

} // namespace

// Translates a key message's wParam and lParam. Letters come out in lower case whatever Shift
// does: 'A' (0x41) gives 'a' (0x61).
uint32_t key_code(WPARAM vk, LPARAM flags)
{
    // Bit 24 marks the extended keys; for Control and Alt it tells the right one from the left.
    const bool extended = (flags >> 24) & 1;
    if ((vk >= 'A' && vk <= 'Z'))
        return uint32_t(vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9')
        return uint32_t(vk);
    if (vk >= VK_F1 && vk <= VK_F12)
        return key::F1 + uint32_t(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return key::Backspace;
    case VK_TAB: return key::Tab;
    case VK_RETURN: return key::Return;
    case VK_ESCAPE: return key::Escape;
    case VK_SPACE: return ' ';
    case VK_LEFT: return key::Left;
    case VK_UP: return key::Up;
    case VK_RIGHT: return key::Right;
    case VK_DOWN: return key::Down;
    // The right Shift does not set the extended bit, so its scan code in bits 16 to 23 decides:
    // 0x36 is the right one.
    case VK_SHIFT: return ((flags >> 16) & 0xff) == 0x36 ? key::ShiftRight : key::ShiftLeft;
    case VK_LSHIFT: return key::ShiftLeft;
    case VK_RSHIFT: return key::ShiftRight;
    case VK_CONTROL: return extended ? key::ControlRight : key::ControlLeft;
    case VK_LCONTROL: return key::ControlLeft;
    case VK_RCONTROL: return key::ControlRight;
    case VK_MENU: return extended ? key::AltRight : key::AltLeft;
    case VK_LMENU: return key::AltLeft;
    case VK_RMENU: return key::AltRight;
    // Delete, virtual key 0x2E, becomes 0x1002E, clear of the character codes above.
    default: return uint32_t(kNoKey + vk);
    }
}

Win32Window::Win32Window(Win32Display& display, const WindowSpec& window_spec)
    : m_display(display), m_spec(window_spec)
{
}

std::unique_ptr<Win32Window> Win32Window::create(Win32Display& display, const WindowSpec& window_spec,
                                                 std::string* error)
{
    auto set_error = [&](const std::string& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    std::unique_ptr<Win32Window> w(new Win32Window(display, window_spec));
    DWORD style = 0, ex_style = 0;
    HWND parent = nullptr;
    RECT r {0, 0, window_spec.size.width, window_spec.size.height};
    switch (window_spec.kind) {
    case WindowKind::FullScreen: {
        // Across every monitor; the views of the monitors are its children.
        style = WS_POPUP | WS_CLIPCHILDREN;
        ex_style = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
        Rect desktop = virtual_screen();
        r = {desktop.x, desktop.y, desktop.right(), desktop.bottom()};
        w->m_monitors = display.monitors();
        break;
    }
    case WindowKind::Child:
        parent = reinterpret_cast<HWND>(window_spec.parent);
        if (!parent || !IsWindow(parent))
            return set_error("window " + std::to_string(window_spec.parent) + " does not exist");
        style = WS_CHILD | WS_CLIPSIBLINGS;
        if (window_spec.area.empty())
            GetClientRect(parent, &r);
        else
            r = {window_spec.area.x, window_spec.area.y, window_spec.area.right(), window_spec.area.bottom()};
        // A view of a window of ours takes no input: the pointer's messages go to that window.
        w->m_passes_input = GetWindowThreadProcessId(parent, nullptr) == GetCurrentThreadId();
        break;
    case WindowKind::Normal:
        style = WS_OVERLAPPEDWINDOW;
        AdjustWindowRectEx(&r, style, FALSE, 0);
        OffsetRect(&r, 80 - r.left, 60 - r.top);
        break;
    }
    std::wstring title = widen(window_spec.title);
    HWND hwnd = CreateWindowExW(ex_style, display.window_class(window_spec.class_name, window_spec.opengl), title.c_str(), style, r.left,
                                r.top, r.right - r.left, r.bottom - r.top, parent, nullptr, GetModuleHandleW(nullptr),
                                w.get());
    if (!hwnd)
        return set_error("cannot create a window: " + error_text(GetLastError()));
    RECT client;
    GetClientRect(hwnd, &client);
    w->m_size = {int(client.right), int(client.bottom)};
    if (window_spec.kind == WindowKind::FullScreen) {
        ShowCursor(FALSE);
        w->m_cursor_hidden = true;
    }
    if (window_spec.kind == WindowKind::Child)
        SetTimer(hwnd, kParentCheckTimer, 250, nullptr); // a host in another process may go without a word
    ShowWindow(hwnd, SW_SHOW);
    if (window_spec.kind != WindowKind::Child) {
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
    }
    UpdateWindow(hwnd);
    return w;
}

Win32Window::~Win32Window()
{
    // Null when the host's window already took ours; there is nothing left to destroy then.
    if (m_hwnd) {
        m_destroying = true;
        HWND hwnd = m_hwnd;
        // Detached first: messages sent during DestroyWindow go to DefWindowProcW and do not reach
        // an object that is being torn down.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        m_hwnd = nullptr;
        DestroyWindow(hwnd);
    }
    if (m_cursor_hidden)
        ShowCursor(TRUE);
}

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The first message to carry the creation parameter, here the object from create(). Messages
    // before it find no pointer and get the default handling.
    if (message == WM_NCCREATE) {
        auto* w = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        w->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    }
    auto* w = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!w)
        return DefWindowProcW(hwnd, message, wparam, lparam);
    return w->handle(message, wparam, lparam);
}

// WM_CLOSE, a vanished parent and an outside WM_DESTROY can follow one another; the flag lets a
// single Close event through.
void Win32Window::close_once()
{
    if (m_closed)
        return;
    m_closed = true;
    Event e;
    e.type = EventType::Close;
    deliver(e);
}

LRESULT Win32Window::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    Event e;
    switch (message) {
    case WM_CLOSE:
        // The window goes with this object; the saver decides when.
        close_once();
        return 0;
    case WM_DESTROY:
        if (!m_destroying) {
            // The host's window took ours with it.
            m_hwnd = nullptr;
            close_once();
        }
        return 0;
    case WM_TIMER:
        if (wparam == kParentCheckTimer) {
            if (!IsWindow(reinterpret_cast<HWND>(m_spec.parent)))
                close_once();
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // No second saver is started over this one.
        if ((wparam & 0xFFF0) == SC_SCREENSAVE)
            return 0;
        break;
    case WM_SETCURSOR:
        if (m_spec.kind == WindowKind::FullScreen) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_NCHITTEST:
        if (m_passes_input)
            return HTTRANSPARENT;
        break;
    case WM_DISPLAYCHANGE:
        if (m_spec.kind == WindowKind::FullScreen && m_display.monitors() != m_monitors) {
            m_monitors = m_display.monitors();
            e.type = EventType::MonitorsChanged;
            deliver(e);
        }
        break;
    case WM_ERASEBKGND:
        return 1; // the saver paints every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(m_hwnd, &ps);
        EndPaint(m_hwnd, &ps);
        e.type = EventType::Expose;
        e.area = {int(ps.rcPaint.left), int(ps.rcPaint.top), int(ps.rcPaint.right - ps.rcPaint.left),
                  int(ps.rcPaint.bottom - ps.rcPaint.top)};
        deliver(e);
        return 0;
    }
    case WM_SIZE:
        m_size = {int(LOWORD(lparam)), int(HIWORD(lparam))};
        e.type = EventType::Resize;
        e.size = m_size;
        deliver(e);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE) {
            m_active = true;
        } else if (m_active) {
            m_active = false;
            e.type = EventType::Deactivate;
            deliver(e);
        }
        break;
    case WM_ACTIVATEAPP:
        if (!wparam && m_active) {
            m_active = false;
            e.type = EventType::Deactivate;
            deliver(e);
        }
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
        POINT p {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        e.position = {int(p.x), int(p.y)};
        ClientToScreen(m_hwnd, &p);
        e.screen_position = platform_screen_point(p);
        switch (message) {
        case WM_MOUSEMOVE: e.type = EventType::MouseMove; break;
        case WM_LBUTTONDOWN: e.type = EventType::ButtonDown; e.button = 1; break;
        case WM_LBUTTONUP: e.type = EventType::ButtonUp; e.button = 1; break;
        case WM_MBUTTONDOWN: e.type = EventType::ButtonDown; e.button = 2; break;
        case WM_MBUTTONUP: e.type = EventType::ButtonUp; e.button = 2; break;
        case WM_RBUTTONDOWN: e.type = EventType::ButtonDown; e.button = 3; break;
        default: e.type = EventType::ButtonUp; e.button = 3; break;
        }
        deliver(e);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        e.type = down ? EventType::KeyDown : EventType::KeyUp;
        e.key = key_code(wparam, lparam);
        e.alt = (lparam & (1 << 29)) != 0 || (GetKeyState(VK_MENU) & 0x8000) != 0;
        POINT p {};
        GetCursorPos(&p);
        e.screen_position = platform_screen_point(p);
        ScreenToClient(m_hwnd, &p);
        e.position = {int(p.x), int(p.y)};
        deliver(e);
        // F10 and Alt would open the system menu of an ordinary window only.
        return m_spec.kind == WindowKind::Normal ? DefWindowProcW(m_hwnd, message, wparam, lparam) : 0;
    }
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, message, wparam, lparam);
}

// Copies src, in image pixels, to dst, in client pixels. A dst of negative width or height mirrors
// the picture, as StretchDIBits does.
void Win32Window::blit(const ImageView& image, Rect src, Rect dst, bool smooth)
{
    if (!m_hwnd || !image.pixels || image.width <= 0 || image.height <= 0)
        return;
    // The source within the image; an unstretched copy moves its target along.
    const bool same_size = src.width == dst.width && src.height == dst.height;
    int x0 = std::max(src.x, 0), y0 = std::max(src.y, 0);
    int x1 = std::min(src.right(), image.width), y1 = std::min(src.bottom(), image.height);
    if (x1 <= x0 || y1 <= y0)
        return;
    // With src.x -10, width 100 and dst.x 50, the first ten columns lie outside the image: dst.x
    // becomes 60 and the width 90.
    if (same_size) {
        dst.x += x0 - src.x;
        dst.y += y0 - src.y;
        dst.width = x1 - x0;
        dst.height = y1 - y0;
    }
    src = {x0, y0, x1 - x0, y1 - y0};

    const bool indexed = image.format == PixelFormat::Indexed8;
    const int bytes_per_pixel = indexed ? 1 : 4;
    // DIB rows are padded to 4 bytes: an 8-bit image 61 pixels wide takes 64 bytes a row.
    const std::ptrdiff_t dib_stride = (std::ptrdiff_t(image.width) * bytes_per_pixel + 3) & ~std::ptrdiff_t(3);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = image.width;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bytes_per_pixel * 8);
    info.header.biCompression = BI_RGB;
    if (indexed) {
        info.header.biClrUsed = 256;
        if (image.palette)
            std::memcpy(info.colours, image.palette, sizeof info.colours); // 0x00RRGGBB is an RGBQUAD
    }
    // Only the source's rows, as a DIB of their own, so the source always starts at row 0
    // (StretchDIBits counts rows from the bottom of bottom-up DIBs).
    const uint8_t* bits = nullptr;
    std::vector<uint8_t> copy;
    // Rows run downwards in memory, so the first source row has the lowest address; the negative
    // height declares a top-down DIB.
    if (image.stride == dib_stride) {
        bits = image.row(src.y);
        info.header.biHeight = -src.height;
    } else if (image.stride == -dib_stride) {
        // Rows run upwards, so the last source row has the lowest address. For rows 10 to 29 the
        // bits start at row 29, with a positive, bottom-up height.
        bits = image.row(src.bottom() - 1);
        info.header.biHeight = src.height;
    } else {
        // Any other stride cannot be described to GDI, so the rows are repacked. They are copied
        // at full width because src.x still counts from the image's left edge.
        copy.resize(size_t(dib_stride) * size_t(src.height));
        for (int y = 0; y < src.height; ++y)
            std::memcpy(copy.data() + size_t(dib_stride) * y, image.row(src.y + y), size_t(image.width) * bytes_per_pixel);
        bits = copy.data();
        info.header.biHeight = -src.height;
    }
    HDC dc = GetDC(m_hwnd);
    SetStretchBltMode(dc, smooth ? HALFTONE : COLORONCOLOR);
    // HALFTONE needs the brush origin set again after the mode changes, or the brush pattern may
    // be misaligned.
    if (smooth)
        SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, dst.x, dst.y, dst.width, dst.height, src.x, 0, src.width, src.height, bits,
                  reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(m_hwnd, dc);
}

void Win32Window::fill(Rect area, uint32_t rgb)
{
    if (!m_hwnd || area.empty())
        return;
    HDC dc = GetDC(m_hwnd);
    // GDI keeps red in the low byte, so the 0xRRGGBB parts are taken out and reordered: 0xffff00
    // becomes 0x00ffff, still yellow.
    HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
    RECT r {area.x, area.y, area.right(), area.bottom()};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(m_hwnd, dc);
}

void Win32Window::flush()
{
    // GDI batches drawing calls per thread; this carries out the ones still waiting.
    GdiFlush();
}

Point Win32Window::pointer_position() const
{
    return m_display.pointer_position();
}

void Win32Window::set_pointer_position(Point screen)
{
    Rect desktop = virtual_screen();
    SetCursorPos(screen.x + desktop.x, screen.y + desktop.y);
}

void Win32Window::request_close()
{
    // Posted, not sent: the Close event comes later from the message loop, not inside this call.
    if (m_hwnd)
        PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
}

} // namespace platform::win32

// Dialogs as real Win32 dialogs: the template becomes an in-memory DLGTEMPLATE shown with
// DialogBoxIndirectParamW; the model (dialog.cpp) keeps the state, this view mirrors it.
#include "platform/dialog.h"
#include "platform/process.h"

#include "wide.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

using win32::narrow;
using win32::widen;

namespace {

// The dots per inch of the monitor a window is on (the savers are per-monitor DPI aware:
// saver.manifest), or of the system where Windows cannot tell (before Windows 10 1607).
UINT dots_per_inch(HWND hwnd)
{
    using DpiForWindow = UINT(WINAPI*)(HWND);
    // Looked up at run time, as a direct import would keep the program from loading where
    // user32.dll lacks the function. The static makes it a single lookup.
    static const auto dpi_for_window = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    // A 0 means that the function is missing or the window is not valid; both fall through to the
    // system's value.
    if (UINT dpi = dpi_for_window ? dpi_for_window(hwnd) : 0)
        return dpi;
    HDC dc = GetDC(hwnd);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(hwnd, dc);
    return dpi > 0 ? UINT(dpi) : 96;
}

// The parts of a DLGTEMPLATE: WORDs, wide strings and DWORD-aligned items.
class TemplateWriter {
public:
    // Low byte first, as Windows reads it: 0x0082 is stored as 82 00.
    void word(uint16_t w) { m_bytes.push_back(uint8_t(w)), m_bytes.push_back(uint8_t(w >> 8)); }
    void dword(uint32_t d)
    {
        word(uint16_t(d));
        word(uint16_t(d >> 16));
    }
    // A wchar_t is one UTF-16 unit on Windows, so each fills a word. An empty string still writes
    // its closing 0, which the template format needs.
    void text(const std::string& utf8)
    {
        for (wchar_t c : widen(utf8))
            word(uint16_t(c));
        word(0);
    }
    // Pads with zeros to the next multiple of 4, so 22 bytes become 24. Offsets count from the
    // start of the buffer, which holds in memory because finish() places that start on a DWORD
    // boundary.
    void align()
    {
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
    }
    // DialogBoxIndirect wants the template DWORD-aligned: a vector of DWORDs is.
    std::vector<DWORD> finish()
    {
        // Makes the size divisible by 4, so that the division below cuts nothing off.
        align();
        std::vector<DWORD> out(m_bytes.size() / 4);
        std::memcpy(out.data(), m_bytes.data(), m_bytes.size());
        return out;
    }

private:
    std::vector<uint8_t> m_bytes;
};

// The numbers by which a dialog template names the system's own window classes, in place of a
// class name.
constexpr uint16_t kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082, kScrollBarClass = 0x0084,
                   kComboBoxClass = 0x0085;

// Picks the window class and style bits for a control. The class starts as button because the
// first five kinds are all buttons; the other kinds replace it.
void control_style(const ControlTemplate& c, uint32_t* style, uint16_t* window_class)
{
    uint32_t s = WS_CHILD | WS_VISIBLE;
    uint16_t cls = kButtonClass;
    switch (c.kind) {
    case ControlKind::PushButton: s |= BS_PUSHBUTTON | WS_TABSTOP; break;
    case ControlKind::DefPushButton: s |= BS_DEFPUSHBUTTON | WS_TABSTOP; break;
    // The model toggles check boxes and radios: the buttons themselves are manual.
    case ControlKind::CheckBox: s |= BS_CHECKBOX | WS_TABSTOP; break;
    case ControlKind::RadioButton: s |= BS_RADIOBUTTON | WS_TABSTOP; break;
    case ControlKind::GroupBox: s |= BS_GROUPBOX; break;
    case ControlKind::Edit:
        cls = kEditClass;
        s |= WS_TABSTOP | (c.multiline ? ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL : ES_AUTOHSCROLL);
        s |= c.border ? WS_BORDER : 0;
        s |= c.read_only ? ES_READONLY : 0;
        s |= c.align == TextAlign::Center ? ES_CENTER : c.align == TextAlign::Right ? ES_RIGHT : ES_LEFT;
        break;
    case ControlKind::Static:
        cls = kStaticClass;
        s |= c.align == TextAlign::Center ? SS_CENTER : c.align == TextAlign::Right ? SS_RIGHT : SS_LEFT;
        break;
    case ControlKind::Picture: cls = kStaticClass; s |= SS_BITMAP; break;
    case ControlKind::ComboBox: cls = kComboBoxClass; s |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP; break;
    case ControlKind::HScrollBar: cls = kScrollBarClass; s |= SBS_HORZ | WS_TABSTOP; break;
    }
    // WS_GROUP starts a new group: the arrow keys move within a group, from this control up to the
    // next one with the flag.
    s |= c.group ? WS_GROUP : 0;
    s |= c.disabled ? WS_DISABLED : 0;
    *style = s;
    *window_class = cls;
}

// Writes the fields in the fixed order of DLGTEMPLATE. Nothing in the data names them, so a field
// left out or swapped shifts everything behind it.
std::vector<DWORD> build_template(const DialogTemplate& t)
{
    TemplateWriter w;
    w.dword(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | (t.system_menu ? WS_SYSMENU : 0));
    w.dword(0);
    // Must equal the number of items written by the loop below, as Windows reads exactly that
    // many.
    w.word(uint16_t(t.controls.size()));
    w.word(uint16_t(t.x));
    w.word(uint16_t(t.y));
    w.word(uint16_t(t.cx));
    w.word(uint16_t(t.cy));
    w.word(0); // no menu
    w.word(0); // the dialog class
    w.text(t.caption);
    // Size and font name are read only because DS_SETFONT is set above; the flag and these two
    // fields go together.
    w.word(uint16_t(t.font_points));
    w.text(t.font);
    for (const ControlTemplate& c : t.controls) {
        // Each item must start on a DWORD boundary, and the texts before it can end anywhere.
        w.align();
        uint32_t style = 0;
        uint16_t cls = 0;
        control_style(c, &style, &cls);
        w.dword(style);
        w.dword(0);
        w.word(uint16_t(c.x));
        w.word(uint16_t(c.y));
        w.word(uint16_t(c.cx));
        // A drop-down list's height in a template is that of its open list.
        w.word(uint16_t(c.kind == ControlKind::ComboBox ? std::max(c.cy, 80) : c.cy));
        w.word(uint16_t(c.id == -1 ? 0xFFFF : c.id));
        // Says that the next word is a class number and not the start of a class name.
        w.word(0xFFFF);
        w.word(cls);
        // For a static control with SS_BITMAP Windows takes the text as the name of a bitmap
        // resource, so it stays empty; set_picture() supplies the image later.
        w.text(c.kind == ControlKind::Picture ? std::string() : c.text);
        w.word(0); // no creation data
    }
    return w.finish();
}

ScrollCode scroll_code(int code)
{
    switch (code) {
    case SB_LINELEFT: return ScrollCode::LineLeft;
    case SB_LINERIGHT: return ScrollCode::LineRight;
    case SB_PAGELEFT: return ScrollCode::PageLeft;
    case SB_PAGERIGHT: return ScrollCode::PageRight;
    case SB_THUMBPOSITION: return ScrollCode::ThumbPosition;
    case SB_THUMBTRACK: return ScrollCode::ThumbTrack;
    case SB_LEFT: return ScrollCode::Left;
    case SB_RIGHT: return ScrollCode::Right;
    // SB_ENDSCROLL lands here, and so does any code not listed.
    default: return ScrollCode::EndScroll;
    }
}

// Group boxes share the button window class but are left out, so their notifications do not count
// as clicks.
bool is_button(ControlKind kind)
{
    return kind == ControlKind::PushButton || kind == ControlKind::DefPushButton ||
        kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
}

} // namespace

// Ties one Dialog to one window while run() lasts. Messages go through proc() to handle(), which
// changes the model, and refresh() carries the model's state back to the controls. Windows finds
// the view through a pointer stored in the dialog window, so the view must outlive that window.
class Win32DialogView final : public Dialog::View {
public:
    explicit Win32DialogView(Dialog& dialog) : m_dialog(dialog) {}
    ~Win32DialogView() override
    {
        // The controls use these fonts and bitmaps without owning them. run() returns only after
        // the window is destroyed, so by now nothing draws with them.
        for (HGDIOBJ o : m_objects)
            DeleteObject(o);
    }

    int run(uintptr_t parent)
    {
        // A host may name a window that is gone, or none at all: then the dialog has no owner.
        if (parent && !IsWindow(reinterpret_cast<HWND>(parent)))
            parent = 0;
        std::vector<DWORD> t = build_template(m_dialog.dialog_template());
        // Blocks until the dialog ends. The view travels as the last argument and reaches proc()
        // with WM_INITDIALOG.
        INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()),
                                            reinterpret_cast<HWND>(parent), proc, reinterpret_cast<LPARAM>(this));
        // The view is about to go, and the model must not call it any more.
        m_dialog.m_view = nullptr;
        // Windows returns -1 when it could not create the dialog.
        if (r == -1)
            return -1;
        return m_dialog.ended() ? m_dialog.result() : int(r);
    }

    HWND hwnd() const { return m_hwnd; }
    uintptr_t window() const override { return reinterpret_cast<uintptr_t>(m_hwnd); }

    // Copies the model's state for one control to the screen. It does nothing without a window, or
    // when the template, the state or the window lacks the id.
    void refresh(int id) override
    {
        if (!m_hwnd)
            return;
        const ControlTemplate* c = m_dialog.find_control(id);
        const Dialog::ControlState* s = m_dialog.find_state(id);
        HWND control = GetDlgItem(m_hwnd, id);
        if (!c || !s || !control)
            return;
        // Changing a control can make it send a notification at once, within the call. The flag
        // lets handle() tell these from the user's actions, so no path may leave this method
        // before it is reset.
        m_updating = true;
        EnableWindow(control, s->enabled);
        switch (c->kind) {
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            SendMessageW(control, BM_SETCHECK, s->checked ? BST_CHECKED : BST_UNCHECKED, 0);
            set_text(control, s->text);
            break;
        case ControlKind::ComboBox: {
            // The list is filled anew each time. Emptying it also loses the selection, so that is
            // set last; a selection of -1 shows none.
            SendMessageW(control, CB_RESETCONTENT, 0, 0);
            for (const std::string& item : s->items)
                SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(item).c_str()));
            SendMessageW(control, CB_SETCURSEL, WPARAM(s->selection), 0);
            break;
        }
        case ControlKind::HScrollBar: {
            SCROLLINFO si {};
            si.cbSize = sizeof si;
            // Without a page size the thumb can travel all the way to nMax.
            si.fMask = SIF_RANGE | SIF_POS;
            si.nMin = s->min;
            si.nMax = s->max;
            si.nPos = s->pos;
            SetScrollInfo(control, SB_CTL, &si, TRUE);
            break;
        }
        case ControlKind::Picture:
            // An empty picture leaves the one shown before in place.
            if (!s->picture.empty())
                set_picture(control, s->picture);
            break;
        default:
            set_text(control, s->text);
            break;
        }
        if (!s->font_family.empty()) {
            // A negative height asks for the size of the characters without the extra line
            // spacing. 9 points at 96 dots per inch give -12, and at 144 they give -18.
            int height = -MulDiv(s->font_points, int(dots_per_inch(m_hwnd)), 72);
            HFONT font = CreateFontW(height, 0, 0, 0, s->font_bold ? FW_BOLD : FW_NORMAL, s->font_italic, FALSE, FALSE,
                                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                     DEFAULT_PITCH, widen(s->font_family).c_str());
            // WM_SETFONT does not pass ownership, so the font is kept until the view goes; a
            // repeated refresh adds another one.
            m_objects.push_back(font);
            SendMessageW(control, WM_SETFONT, WPARAM(font), TRUE);
        }
        m_updating = false;
    }

    // EndDialog() only marks the dialog as ended; the window goes after the current message has
    // been handled.
    void close() override
    {
        if (m_hwnd)
            EndDialog(m_hwnd, m_dialog.result());
    }

private:
    static INT_PTR CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (message == WM_INITDIALOG) {
            auto* view = reinterpret_cast<Win32DialogView*>(lparam);
            SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
            // Must be set before init(), since refresh() does nothing without a window.
            view->m_hwnd = hwnd;
            return view->init();
        }
        auto* view = reinterpret_cast<Win32DialogView*>(GetWindowLongPtrW(hwnd, DWLP_USER));
        // Some messages arrive before WM_INITDIALOG, when no view is stored yet; FALSE leaves them
        // to Windows.
        return view ? view->handle(message, wparam, lparam) : FALSE;
    }

    // m_view is set first so that changes made by the model's own init() reach the screen. If that
    // init() already ends the dialog, it closes without being shown. TRUE lets Windows give the
    // focus to the first control that can take it.
    INT_PTR init()
    {
        m_dialog.m_view = this;
        // Controls with id -1 cannot be told apart, so they keep what the template gave them.
        for (const ControlTemplate& c : m_dialog.dialog_template().controls)
            if (c.id != -1)
                refresh(c.id);
        m_dialog.init();
        if (m_dialog.ended())
            EndDialog(m_hwnd, m_dialog.result());
        return TRUE;
    }

    // TRUE means that the message is dealt with, and FALSE asks for the default handling.
    INT_PTR handle(UINT message, WPARAM wparam, LPARAM lparam)
    {
        switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            const ControlTemplate* c = m_dialog.find_control(id);
            if (!lparam || !c) {
                // Enter and Escape, or an OK or Cancel that is no button of the template.
                if (id == IDOK || id == IDCANCEL)
                    m_dialog.click(id);
                return TRUE;
            }
            // The notification was caused by refresh(), so the model already has this state.
            if (m_updating)
                return TRUE;
            if (is_button(c->kind) && code == BN_CLICKED)
                m_dialog.click(id);
            else if (c->kind == ControlKind::Edit && code == EN_CHANGE)
                m_dialog.state(id).text = text_of(reinterpret_cast<HWND>(lparam));
            else if (c->kind == ControlKind::ComboBox && code == CBN_SELCHANGE)
                m_dialog.choose_item(id, int(SendMessageW(reinterpret_cast<HWND>(lparam), CB_GETCURSEL, 0, 0)));
            return TRUE;
        }
        case WM_HSCROLL: {
            HWND bar = reinterpret_cast<HWND>(lparam);
            // A null handle means the window's own scroll bar and not a control.
            if (!bar)
                return FALSE;
            SCROLLINFO si {};
            si.cbSize = sizeof si;
            // The message itself carries only 16 bits of the thumb's place while it is dragged;
            // nTrackPos has the full value.
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(bar, SB_CTL, &si);
            m_dialog.scroll(GetDlgCtrlID(bar), scroll_code(LOWORD(wparam)), si.nTrackPos);
            return TRUE;
        }
        case WM_CLOSE:
            // Closing by the title bar takes the same way as the Cancel button, so the model
            // decides what happens.
            m_dialog.click(kIdCancel);
            return TRUE;
        case WM_DESTROY:
            // From now on refresh() and close() do nothing.
            m_hwnd = nullptr;
            return FALSE;
        default:
            return FALSE;
        }
    }

    // GetWindowTextW() also writes a closing 0, hence the extra character, which is cut off again
    // afterwards.
    static std::string text_of(HWND control)
    {
        int n = GetWindowTextLengthW(control);
        std::wstring text(size_t(n) + 1, L'\0');
        GetWindowTextW(control, text.data(), n + 1);
        text.resize(size_t(n));
        return narrow(text);
    }

    // Setting the text of an edit control puts its caret back to the start, so text that is
    // already the same is left alone.
    static void set_text(HWND control, const std::string& utf8)
    {
        if (text_of(control) != utf8)
            SetWindowTextW(control, widen(utf8).c_str());
    }

    void set_picture(HWND control, const Image& image)
    {
        BITMAPINFO bi {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = image.width();
        // A negative height puts row 0 at the top, the order in which the loop below writes.
        bi.bmiHeader.biHeight = -image.height();
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap)
            return;
        ImageView v = image.view();
        auto* out = static_cast<uint32_t*>(bits);
        // Rows of 32-bit pixels need no padding, so the index is plain: in a picture 10 wide, x 3,
        // y 2 is element 23.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                out[size_t(y) * image.width() + x] = v.rgb(x, y);
        // The control does not take over the bitmap, so the view keeps it for deletion.
        m_objects.push_back(bitmap);
        SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    }

    Dialog& m_dialog;
    // Null before WM_INITDIALOG and again after WM_DESTROY.
    HWND m_hwnd = nullptr;
    bool m_updating = false;
    std::vector<HGDIOBJ> m_objects;
};

int Dialog::run_modal(uintptr_t parent)
{
    Win32DialogView view(*this);
    return view.run(parent);
}

// The parent's window becomes the owner and is disabled while the child runs. With no view, or one
// of another type, the cast gives null and the child has no owner.
int Dialog::run_child(Dialog& child)
{
    auto* view = dynamic_cast<Win32DialogView*>(m_view);
    return child.run_modal(view ? reinterpret_cast<uintptr_t>(view->hwnd()) : 0);
}

// The text goes to stderr in any case; the box follows only where message_boxes_shown() allows it.
void message_box(const std::string& text, const std::string& caption, uintptr_t owner)
{
    std::fprintf(stderr, "%s: %s\n", program_name().c_str(), text.c_str());
    if (!message_boxes_shown())
        return;
    // Windows wraps the text itself; with an owner, the box is modal to it.
    MessageBoxW(reinterpret_cast<HWND>(owner), widen(text).c_str(), widen(caption).c_str(),
                MB_OK | MB_ICONEXCLAMATION | (owner ? MB_APPLMODAL : MB_TASKMODAL));
}

std::optional<std::string> choose_open_file(const std::string& title,
                                            const std::vector<std::pair<std::string, std::string>>& filters,
                                            const std::string& initial_path)
{
    std::wstring filter;
    // The filter is a run of pairs, each part closed by a 0, with one more 0 at the end: Text and
    // *.txt give Text 0 *.txt 0 0. The zeros are added as characters, since a string literal would
    // end at its first one.
    for (const auto& [description, pattern] : filters)
        filter += widen(description) + L'\0' + widen(pattern) + L'\0';
    filter += L'\0';
    std::wstring file(32768, L'\0');
    std::wstring initial = widen(initial_path);
    // The buffer is input and output at once. A longer initial path is cut to 32767 characters, so
    // that the closing 0 remains.
    std::copy(initial.begin(), initial.begin() + std::min(initial.size(), file.size() - 1), file.begin());
    std::wstring wtitle = widen(title);
    OPENFILENAMEW ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrTitle = wtitle.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // False covers the user's Cancel as well as an error; the caller sees no difference.
    if (!GetOpenFileNameW(&ofn))
        return std::nullopt;
    // c_str() ends the text at the first 0 and so drops the unused rest of the buffer.
    return narrow(file.c_str());
}

} // namespace platform

// Dialogs on screen with FLTK 1.3. The Dialog object keeps all control state; this side
// builds one widget per control, forwards what the user does to the Dialog's action
// calls and redraws a widget whenever the Dialog reports a change.
#include "platform/dialog.h"
#include "platform/process.h"
#include "platform/text.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include "../x11/open_display.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace platform {

namespace {

// The desktop's scale (Xft.dpi / 96), read once the display is open; 1 before.
double scale()
{
    static double known = 0;
    if (known == 0 && fl_display) {
        const char* resources = XResourceManagerString(fl_display);
        known = dialog_scale_from_resources(resources ? resources : "");
    }
    return known == 0 ? 1.0 : known;
}

// Base units of the 8-point dialog font (MS Sans Serif 8 on Windows: 6 x 13), at 96 dpi;
// templates and fonts grow with the desktop's scale.
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;
int du_x(int du) { return int(du * kBaseX * scale() / 4); }
int du_y(int du) { return int(du * kBaseY * scale() / 8); }
int points_to_pixels(int points) { return int(points * 96 * scale() / 72 + 0.5); }

// Task bars tell the dialogs apart by their WM_CLASS: the program's name, not "FLTK".
// Windows FLTK makes by itself (the file chooser) take it too.
void name_window(Fl_Window* window)
{
    static const std::string name = program_name();
    Fl_Window::default_xclass(name.c_str());
    window->xclass(name.c_str());
}

// FLTK keeps preferences under $HOME/.fltk/fltk.org/: its options, read the first time one
// is asked for and written back at once even for a cancelled dialog, and the file chooser's,
// placed when the chooser is made. While one of these lives, HOME points where no file can
// be made, so the user's home stays as it was; FLTK's defaults are the preferences.
class FltkPreferencesNowhere {
public:
    FltkPreferencesNowhere()
    {
        const char* home = std::getenv("HOME");
        m_had = home != nullptr;
        m_home = home ? home : "";
        ::setenv("HOME", "/dev/null", 1);
    }
    ~FltkPreferencesNowhere()
    {
        if (m_had)
            ::setenv("HOME", m_home.c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    FltkPreferencesNowhere(const FltkPreferencesNowhere&) = delete;
    FltkPreferencesNowhere& operator=(const FltkPreferencesNowhere&) = delete;

private:
    bool m_had;
    std::string m_home;
};

// FLTK's own messages (an X error, "X I/O error" when the server goes away) with the
// program's name in front, as every other message.
void say_fltk(const char* format, va_list args)
{
    std::fprintf(stderr, "%s: ", program_name().c_str());
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

void fltk_warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    say_fltk(format, args);
    va_end(args);
}

void fltk_fatal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    say_fltk(format, args);
    va_end(args);
    std::exit(1);
}

bool open_display()
{
    if (fl_display)
        return true;
    // The callers say that there is no display; a server that never answered is worth a word.
    std::string error;
    bool timed_out = false;
    ::Display* display = x11::open_display_in_time(&error, &timed_out);
    static bool said = false;
    if (!display) {
        if (timed_out && !said)
            std::fprintf(stderr, "%s: %s\n", program_name().c_str(), error.c_str());
        said = said || timed_out;
        return false;
    }
    {
        FltkPreferencesNowhere nowhere;
        Fl::option(Fl::OPTION_VISIBLE_FOCUS);
    }
    Fl::warning = fltk_warning;
    Fl::error = fltk_warning;
    Fl::fatal = fltk_fatal;
    fl_open_display(display);
    return true;
}

// FLTK labels treat '@' as the start of a symbol; the savers' texts mean the letter.
std::string label_text(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '@')
            out += '@';
    }
    return out;
}

// An FLTK font index for a face, through the same fontconfig lookup as Font.
Fl_Font fltk_font(const std::string& family, bool bold, bool italic)
{
    static std::map<std::tuple<std::string, bool, bool>, Fl_Font> fonts;
    static std::deque<std::string> names; // FLTK keeps the pointers
    auto key = std::make_tuple(family, bold, italic);
    auto found = fonts.find(key);
    if (found != fonts.end())
        return found->second;
    std::optional<FontFile> file = resolve_font(family, bold, italic);
    std::string face = file && !file->family.empty() ? file->family : family;
    char style = bold && italic ? 'P' : bold ? 'B' : italic ? 'I' : ' ';
    names.push_back(style + face);
    Fl_Font index = Fl_Font(FL_FREE_FONT + int(fonts.size()));
    Fl::set_font(index, names.back().c_str());
    fonts.emplace(key, index);
    return index;
}

// The dialog font's pixel size: dialog units are made from the font's average character
// width, and the layouts were made for MS Sans Serif, whose 8 points average 6 pixels.
// The stand-in face runs wider, so take the largest size whose average is no wider.
int dialog_font_size(Fl_Font font, int points)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const double base = kBaseX * points / 8.0 * scale();
    int size = points_to_pixels(points);
    for (; size > int(6 * scale()); --size) {
        fl_font(font, size);
        if (fl_width(alphabet) / 52.0 <= base)
            break;
    }
    return size;
}

// A push button; the default one has the dark outline Windows gives it.
class PushButton : public Fl_Button {
public:
    PushButton(int x, int y, int w, int h, bool is_default)
        : Fl_Button(x, y, w, h)
        , m_default(is_default)
    {
    }
    void draw() override
    {
        Fl_Button::draw();
        if (m_default) {
            fl_color(active_r() ? FL_BLACK : FL_INACTIVE_COLOR);
            fl_rect(x(), y(), w(), h());
        }
    }

private:
    bool m_default;
};

// A group box: an etched frame with its caption sitting on the top line.
class GroupFrame : public Fl_Widget {
public:
    GroupFrame(int x, int y, int w, int h)
        : Fl_Widget(x, y, w, h)
    {
    }
    void draw() override
    {
        fl_font(labelfont(), labelsize());
        int top = y() + fl_height() / 2;
        draw_box(FL_ENGRAVED_FRAME, x(), top, w(), h() - (top - y()), color());
        const char* text = label();
        if (!text || !*text)
            return;
        int tw = 0, th = 0;
        fl_measure(text, tw, th, 0);
        int lx = x() + 6, lw = std::min(tw + 4, w() - 8);
        fl_push_clip(lx, y(), lw, fl_height());
        fl_color(color());
        fl_rectf(lx, y(), lw, fl_height());
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw(text, lx + 2, y() + fl_height() - fl_descent());
        fl_pop_clip();
    }
};

// A static text as Windows draws it: no inset, words wrapped inside the rectangle,
// clipped to it, '@' and '&' shown as they are.
class StaticText : public Fl_Widget {
public:
    StaticText(int x, int y, int w, int h, Fl_Align align)
        : Fl_Widget(x, y, w, h)
        , m_align(align)
    {
    }
    void draw() override
    {
        const char* text = label();
        if (!text || !*text)
            return;
        fl_font(labelfont(), labelsize());
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_push_clip(x(), y(), w(), h());
        fl_draw(text, x(), y(), w(), h(), m_align | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP, nullptr, 0);
        fl_pop_clip();
    }

private:
    Fl_Align m_align;
};

} // namespace

class FltkDialogView;

namespace {

// A horizontal scroll bar that reports the Windows scroll codes: arrows give lines, the
// trough pages, the thumb tracks while dragged and gives its position when let go; keys
// as a focused scroll bar takes them; EndScroll after each action. The bar draws the
// Dialog's position, except while the thumb is being dragged.
class ScrollBar : public Fl_Widget {
public:
    ScrollBar(int x, int y, int w, int h, Dialog& dialog, int id)
        : Fl_Widget(x, y, w, h)
        , m_dialog(dialog)
        , m_id(id)
    {
        box(FL_FLAT_BOX);
    }
    ~ScrollBar() override { Fl::remove_timeout(repeat, this); }

    void draw() override
    {
        Layout l = layout();
        fl_color(fl_color_average(FL_BACKGROUND_COLOR, FL_WHITE, 0.4f));
        fl_rectf(l.trough_x, y(), l.trough_w, h());
        if (m_pressed == Part::TroughLeft || m_pressed == Part::TroughRight) {
            int px0 = m_pressed == Part::TroughLeft ? l.trough_x : l.thumb_x + l.thumb_w;
            int px1 = m_pressed == Part::TroughLeft ? l.thumb_x : l.trough_x + l.trough_w;
            if (m_hover == m_pressed && px1 > px0) {
                fl_color(FL_DARK3);
                fl_rectf(px0, y(), px1 - px0, h());
            }
        }
        Fl_Color arrows = active_r() ? FL_BLACK : FL_INACTIVE_COLOR;
        bool left_down = m_pressed == Part::LeftArrow && m_hover == Part::LeftArrow;
        bool right_down = m_pressed == Part::RightArrow && m_hover == Part::RightArrow;
        draw_box(left_down ? FL_DOWN_BOX : FL_UP_BOX, x(), y(), l.arrow_w, h(), FL_BACKGROUND_COLOR);
        draw_box(right_down ? FL_DOWN_BOX : FL_UP_BOX, x() + w() - l.arrow_w, y(), l.arrow_w, h(), FL_BACKGROUND_COLOR);
        int inset = std::max(2, h() / 4);
        fl_draw_symbol("@<", x() + inset, y() + inset, l.arrow_w - 2 * inset, h() - 2 * inset, arrows);
        fl_draw_symbol("@>", x() + w() - l.arrow_w + inset, y() + inset, l.arrow_w - 2 * inset, h() - 2 * inset, arrows);
        if (l.thumb_w > 0 && active_r())
            draw_box(FL_UP_BOX, l.thumb_x, y(), l.thumb_w, h(), FL_BACKGROUND_COLOR);
        if (Fl::focus() == this && l.thumb_w > 4)
            draw_focus(FL_UP_BOX, l.thumb_x, y(), l.thumb_w, h());
    }

    int handle(int event) override
    {
        switch (event) {
        case FL_FOCUS:
        case FL_UNFOCUS:
            redraw();
            return 1;
        case FL_PUSH: {
            if (Fl::event_button() != FL_LEFT_MOUSE)
                return 1;
            if (Fl::visible_focus())
                take_focus();
            m_track = m_dialog.scroll_pos(m_id);
            m_pressed = m_hover = hit(Fl::event_x());
            if (m_pressed == Part::Thumb) {
                m_drag_offset = Fl::event_x() - layout().thumb_x;
            } else if (m_pressed != Part::Nothing) {
                step();
                Fl::add_timeout(0.4, repeat, this);
            }
            redraw();
            return 1;
        }
        case FL_DRAG:
            if (m_pressed == Part::Thumb) {
                int pos = position_at(Fl::event_x() - m_drag_offset);
                if (pos != m_track) {
                    m_track = pos;
                    send(ScrollCode::ThumbTrack, pos);
                    redraw();
                }
            } else if (m_pressed != Part::Nothing) {
                Part now = hit(Fl::event_x());
                if (now != m_hover) {
                    m_hover = now;
                    redraw();
                }
            }
            return 1;
        case FL_RELEASE: {
            if (m_pressed == Part::Nothing)
                return 1;
            Part was = m_pressed;
            m_pressed = m_hover = Part::Nothing;
            Fl::remove_timeout(repeat, this);
            if (was == Part::Thumb)
                send(ScrollCode::ThumbPosition, m_track);
            send(ScrollCode::EndScroll, 0);
            redraw();
            return 1;
        }
        case FL_KEYBOARD: {
            ScrollCode code;
            switch (Fl::event_key()) {
            case FL_Left:
            case FL_Up:
                code = ScrollCode::LineLeft;
                break;
            case FL_Right:
            case FL_Down:
                code = ScrollCode::LineRight;
                break;
            case FL_Page_Up:
                code = ScrollCode::PageLeft;
                break;
            case FL_Page_Down:
                code = ScrollCode::PageRight;
                break;
            case FL_Home:
                code = ScrollCode::Left;
                break;
            case FL_End:
                code = ScrollCode::Right;
                break;
            default:
                return 0;
            }
            send(code, 0);
            send(ScrollCode::EndScroll, 0);
            return 1;
        }
        default:
            return Fl_Widget::handle(event);
        }
    }

private:
    enum class Part { Nothing, LeftArrow, RightArrow, TroughLeft, TroughRight, Thumb };
    struct Layout {
        int arrow_w, trough_x, trough_w, thumb_x, thumb_w;
    };

    Layout layout() const
    {
        Layout l {};
        l.arrow_w = std::min(h(), w() / 2);
        l.trough_x = x() + l.arrow_w;
        l.trough_w = std::max(0, w() - 2 * l.arrow_w);
        auto [lo, hi] = m_dialog.scroll_range(m_id);
        l.thumb_w = hi > lo && l.trough_w >= l.arrow_w + 2 ? l.arrow_w : 0;
        int pos = m_pressed == Part::Thumb ? m_track : m_dialog.scroll_pos(m_id);
        int travel = l.trough_w - l.thumb_w;
        l.thumb_x = l.trough_x + (hi > lo ? int((long long)(std::clamp(pos, lo, hi) - lo) * travel / (hi - lo)) : 0);
        return l;
    }

    Part hit(int mx) const
    {
        Layout l = layout();
        if (mx < x() || mx >= x() + w())
            return Part::Nothing;
        if (mx < l.trough_x)
            return Part::LeftArrow;
        if (mx >= l.trough_x + l.trough_w)
            return Part::RightArrow;
        if (l.thumb_w > 0 && mx >= l.thumb_x && mx < l.thumb_x + l.thumb_w)
            return Part::Thumb;
        return mx < l.thumb_x || l.thumb_w == 0 ? Part::TroughLeft : Part::TroughRight;
    }

    int position_at(int thumb_left) const
    {
        Layout l = layout();
        auto [lo, hi] = m_dialog.scroll_range(m_id);
        int travel = l.trough_w - l.thumb_w;
        if (travel <= 0 || hi <= lo)
            return lo;
        long long offset = std::clamp(thumb_left - l.trough_x, 0, travel);
        return lo + int((offset * (hi - lo) + travel / 2) / travel);
    }

    void step()
    {
        switch (m_pressed) {
        case Part::LeftArrow:
            send(ScrollCode::LineLeft, 0);
            break;
        case Part::RightArrow:
            send(ScrollCode::LineRight, 0);
            break;
        case Part::TroughLeft:
            send(ScrollCode::PageLeft, 0);
            break;
        case Part::TroughRight:
            send(ScrollCode::PageRight, 0);
            break;
        default:
            break;
        }
    }

    // Held arrows and trough repeat while the pointer stays on the part pressed.
    static void repeat(void* self)
    {
        auto* bar = static_cast<ScrollBar*>(self);
        if (bar->m_pressed == Part::Nothing || bar->m_pressed == Part::Thumb)
            return;
        bar->m_hover = bar->hit(Fl::event_x());
        if (bar->m_hover == bar->m_pressed)
            bar->step();
        Fl::repeat_timeout(0.05, repeat, self);
    }

    void send(ScrollCode code, int thumb)
    {
        m_dialog.scroll(m_id, code, thumb);
        redraw();
    }

    Dialog& m_dialog;
    int m_id;
    Part m_pressed = Part::Nothing;
    Part m_hover = Part::Nothing;
    int m_drag_offset = 0;
    int m_track = 0;
};

} // namespace

class FltkDialogView final : public Dialog::View {
public:
    FltkDialogView(Dialog& dialog, uintptr_t parent)
        : m_dialog(dialog)
        , m_parent(parent)
    {
    }

    ~FltkDialogView() override
    {
        if (m_dialog.m_view == this)
            m_dialog.m_view = nullptr;
        delete m_window;
    }

    int run()
    {
        build();
        // A host may name a window that is gone, or none at all: then the dialog has no parent.
        if (m_parent && fl_display) {
            int (*old)(::Display*, XErrorEvent*) = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
            XWindowAttributes attrs;
            if (!XGetWindowAttributes(fl_display, m_parent, &attrs))
                m_parent = 0;
            XSync(fl_display, False);
            XSetErrorHandler(old);
        }
        m_dialog.m_view = this;
        m_dialog.init();
        for (Control& c : m_controls)
            update(c);
        if (!m_dialog.ended()) {
            place();
            m_window->show();
            if (m_parent)
                XSetTransientForHint(fl_display, fl_xid(m_window), m_parent);
            take_keyboard_focus();
            while (!m_dialog.ended() && m_window->shown())
                Fl::wait();
            if (!m_dialog.ended())
                m_dialog.end(kIdCancel);
        }
        m_window->hide();
        m_dialog.m_view = nullptr;
        Fl::flush();
        return m_dialog.result();
    }

    uintptr_t xid() const { return m_window && m_window->shown() ? fl_xid(m_window) : 0; }
    uintptr_t window() const override { return xid(); }

    // A dialog opens with the keyboard on its first control that takes it, as Windows'
    // dialogs do. X gives a new window no focus by itself: without a window manager the
    // keys go wherever the pointer is. With one, it is asked to activate the window.
    void take_keyboard_focus()
    {
        ::Window xw = fl_xid(m_window);
        XWindowAttributes wa {};
        for (int i = 0; i < 100 && m_window->shown(); ++i) {
            if (XGetWindowAttributes(fl_display, xw, &wa) && wa.map_state == IsViewable)
                break;
            Fl::wait(0.02);
        }
        if (!m_window->shown() || wa.map_state != IsViewable)
            return;
        ::Window root = RootWindow(fl_display, fl_screen);
        if (window_manager_running(root)) {
            XEvent e {};
            e.xclient.type = ClientMessage;
            e.xclient.window = xw;
            e.xclient.message_type = XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = 1; // from an application
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(fl_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            XSetInputFocus(fl_display, xw, RevertToParent, CurrentTime);
        }
        XFlush(fl_display);
        for (Control& c : m_controls) {
            if (c.widget->visible() && c.widget->active() && c.widget->take_focus())
                break;
        }
    }

    // An EWMH window manager names its check window on the root and on that window itself.
    static bool window_manager_running(::Window root)
    {
        auto check_window = [](::Window w) -> ::Window {
            Atom type = None;
            int format = 0;
            unsigned long n = 0, after = 0;
            unsigned char* data = nullptr;
            ::Window found = None;
            Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False);
            if (XGetWindowProperty(fl_display, w, check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data)
                    == Success
                && type == XA_WINDOW && format == 32 && n == 1)
                found = *reinterpret_cast<::Window*>(data);
            if (data)
                XFree(data);
            return found;
        };
        ::Window w = check_window(root);
        if (w == None)
            return false;
        // A window manager that died leaves the property behind; its window went with it.
        int (*old)(::Display*, XErrorEvent*) = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        bool alive = check_window(w) == w;
        XSync(fl_display, False);
        XSetErrorHandler(old);
        return alive;
    }

    void refresh(int id) override
    {
        for (Control& c : m_controls) {
            if (c.tpl->id == id)
                update(c);
        }
    }

    void close() override
    {
        if (m_window)
            m_window->hide();
    }

private:
    struct Control {
        explicit Control(const ControlTemplate* t)
            : tpl(t)
        {
        }
        const ControlTemplate* tpl;
        Fl_Widget* widget = nullptr;
        std::string label;
        std::vector<std::string> menu_labels;
        std::vector<Fl_Menu_Item> menu;
        std::vector<uint8_t> pixels;
        std::unique_ptr<Fl_RGB_Image> image;
        const Image* image_source = nullptr;
        int image_w = 0, image_h = 0;
    };

    class DialogWindow : public Fl_Double_Window {
    public:
        DialogWindow(int w, int h, FltkDialogView& view)
            : Fl_Double_Window(w, h)
            , m_view(view)
        {
        }
        int handle(int event) override
        {
            bool enter = (event == FL_KEYBOARD || event == FL_SHORTCUT)
                && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter);
            if (enter) {
                m_view.press_default();
                return 1;
            }
            return Fl_Double_Window::handle(event);
        }

    private:
        FltkDialogView& m_view;
    };

    // Enter presses the focused push button, else the default one (OK when none is marked).
    void press_default()
    {
        Fl_Widget* focus = Fl::focus();
        for (Control& c : m_controls) {
            bool button = c.tpl->kind == ControlKind::PushButton || c.tpl->kind == ControlKind::DefPushButton;
            if (button && c.widget == focus && c.tpl->id != -1) {
                m_dialog.click(c.tpl->id);
                return;
            }
        }
        int id = kIdOk;
        for (const ControlTemplate& t : m_dialog.dialog_template().controls) {
            if (t.kind == ControlKind::DefPushButton && t.id != -1) {
                id = t.id;
                break;
            }
        }
        m_dialog.click(id);
    }

    void build()
    {
        const DialogTemplate& t = m_dialog.dialog_template();
        m_font = fltk_font(t.font, false, false);
        m_font_size = dialog_font_size(m_font, t.font_points > 0 ? t.font_points : 8);
        m_window = new DialogWindow(du_x(t.cx), du_y(t.cy), *this);
        m_window->copy_label(t.caption.c_str());
        name_window(m_window);
        m_window->size_range(m_window->w(), m_window->h(), m_window->w(), m_window->h());
        m_window->set_modal();
        m_window->callback(on_window_close, this);
        m_controls.reserve(t.controls.size());
        for (const ControlTemplate& c : t.controls) {
            m_controls.emplace_back(&c);
            Control& control = m_controls.back();
            control.widget = make_widget(c);
            control.widget->labelfont(m_font);
            control.widget->labelsize(m_font_size);
            control.widget->user_data(this);
            if (c.id == -1)
                set_label(control, c.text);
        }
        m_window->end();
    }

    Fl_Widget* make_widget(const ControlTemplate& c)
    {
        int x = du_x(c.x), y = du_y(c.y), w = std::max(1, du_x(c.cx)), h = std::max(1, du_y(c.cy));
        Fl_Align text_align = c.align == TextAlign::Center ? FL_ALIGN_CENTER
            : c.align == TextAlign::Right                  ? FL_ALIGN_RIGHT
                                                           : FL_ALIGN_LEFT;
        switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* b = new PushButton(x, y, w, h, c.kind == ControlKind::DefPushButton);
            b->callback(on_click, this);
            return b;
        }
        case ControlKind::CheckBox: {
            auto* b = new Fl_Check_Button(x, y, w, h);
            b->callback(on_click, this);
            return b;
        }
        case ControlKind::RadioButton: {
            auto* b = new Fl_Round_Button(x, y, w, h);
            b->callback(on_click, this);
            return b;
        }
        case ControlKind::Edit: {
            Fl_Input* in = c.multiline ? new Fl_Multiline_Input(x, y, w, h) : new Fl_Input(x, y, w, h);
            in->when(FL_WHEN_CHANGED);
            in->callback(on_edit, this);
            if (!c.border)
                in->box(FL_FLAT_BOX);
            if (c.read_only) {
                in->readonly(1);
                in->color(FL_BACKGROUND_COLOR);
            }
            return in;
        }
        case ControlKind::ComboBox: {
            // The template's height is that of the dropped list; the closed box fits the font.
            auto* choice = new Fl_Choice(x, y, w, std::min(h, m_font_size + int(10 * scale())));
            choice->callback(on_choice, this);
            return choice;
        }
        case ControlKind::HScrollBar:
            return new ScrollBar(x, y, w, h, m_dialog, c.id);
        case ControlKind::GroupBox:
            return new GroupFrame(x, y, w, h);
        case ControlKind::Picture: {
            auto* box = new Fl_Box(x, y, w, h);
            box->box(FL_THIN_DOWN_BOX);
            box->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
            return box;
        }
        case ControlKind::Static:
        default:
            return new StaticText(x, y, w, h, text_align);
        }
    }

    void place()
    {
        int w = m_window->w(), h = m_window->h();
        int x = (Fl::w() - w) / 2, y = (Fl::h() - h) / 2;
        XWindowAttributes attrs;
        ::Window child;
        int px = 0, py = 0;
        if (m_parent && XGetWindowAttributes(fl_display, m_parent, &attrs)
            && XTranslateCoordinates(fl_display, m_parent, attrs.root, 0, 0, &px, &py, &child)) {
            x = px + (attrs.width - w) / 2;
            y = py + (attrs.height - h) / 2;
        }
        m_window->position(std::clamp(x, 0, std::max(0, Fl::w() - w)), std::clamp(y, 0, std::max(0, Fl::h() - h)));
    }

    void update(Control& c)
    {
        const ControlTemplate& t = *c.tpl;
        if (t.id == -1)
            return;
        const Dialog::ControlState& s = m_dialog.state(t.id);
        Fl_Widget* w = c.widget;
        if (s.enabled)
            w->activate();
        else
            w->deactivate();
        if (!s.font_family.empty()) {
            Fl_Font font = fltk_font(s.font_family, s.font_bold, s.font_italic);
            int size = s.font_points > 0 ? points_to_pixels(s.font_points) : m_font_size;
            w->labelfont(font);
            w->labelsize(size);
            if (auto* in = dynamic_cast<Fl_Input*>(w)) {
                in->textfont(font);
                in->textsize(size);
            }
        } else if (auto* in = dynamic_cast<Fl_Input*>(w)) {
            in->textfont(m_font);
            in->textsize(m_font_size);
        }
        switch (t.kind) {
        case ControlKind::Edit: {
            auto* in = static_cast<Fl_Input*>(w);
            if (s.text != in->value())
                in->value(s.text.c_str());
            break;
        }
        case ControlKind::ComboBox:
            update_menu(c, s);
            break;
        case ControlKind::HScrollBar:
            break;
        case ControlKind::Picture:
            update_picture(c, s);
            break;
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            static_cast<Fl_Button*>(w)->value(s.checked ? 1 : 0);
            set_label(c, s.text);
            break;
        default:
            set_label(c, s.text);
            break;
        }
        w->redraw();
        if (w->parent())
            w->parent()->redraw(); // labels and frames may have changed size
    }

    void set_label(Control& c, const std::string& text)
    {
        // Statics and group boxes draw their text themselves, without FLTK's symbols.
        bool plain = c.tpl->kind == ControlKind::Static || c.tpl->kind == ControlKind::GroupBox;
        std::string label = plain ? text : label_text(text);
        if (label != c.label || !c.widget->label()) {
            c.label = label;
            c.widget->copy_label(label.c_str());
        }
    }

    void update_menu(Control& c, const Dialog::ControlState& s)
    {
        auto* choice = static_cast<Fl_Choice*>(c.widget);
        choice->textfont(c.widget->labelfont());
        choice->textsize(c.widget->labelsize());
        if (c.menu_labels.size() != s.items.size()
            || !std::equal(s.items.begin(), s.items.end(), c.menu_labels.begin(),
                           [](const std::string& a, const std::string& b) { return label_text(a) == b; })) {
            c.menu_labels.clear();
            for (const std::string& item : s.items)
                c.menu_labels.push_back(label_text(item));
            c.menu.assign(c.menu_labels.size() + 1, Fl_Menu_Item {});
            for (size_t i = 0; i < c.menu_labels.size(); ++i) {
                c.menu[i].text = c.menu_labels[i].c_str();
                c.menu[i].labelfont_ = c.widget->labelfont();
                c.menu[i].labelsize_ = c.widget->labelsize();
            }
            choice->menu(c.menu.data());
        }
        if (s.selection >= 0 && s.selection < int(c.menu_labels.size()))
            choice->value(s.selection);
        else
            choice->value(static_cast<const Fl_Menu_Item*>(nullptr));
    }

    void update_picture(Control& c, const Dialog::ControlState& s)
    {
        auto* box = static_cast<Fl_Box*>(c.widget);
        const Image& image = s.picture;
        if (c.image_source == &image && c.image_w == image.width() && c.image_h == image.height() && c.image)
            return;
        box->image(nullptr);
        c.image.reset();
        c.image_source = &image;
        c.image_w = image.width();
        c.image_h = image.height();
        if (image.empty())
            return;
        ImageView view = image.view();
        c.pixels.resize(size_t(image.width()) * image.height() * 3);
        uint8_t* out = c.pixels.data();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                uint32_t rgb = view.rgb(x, y);
                *out++ = uint8_t(rgb >> 16);
                *out++ = uint8_t(rgb >> 8);
                *out++ = uint8_t(rgb);
            }
        c.image = std::make_unique<Fl_RGB_Image>(c.pixels.data(), image.width(), image.height(), 3);
        if (scale() != 1.0) // a picture grows with the dialog around it
            c.image.reset(static_cast<Fl_RGB_Image*>(
                c.image->copy(int(image.width() * scale() + 0.5), int(image.height() * scale() + 0.5))));
        box->image(c.image.get());
    }

    Control* control_of(Fl_Widget* w)
    {
        for (Control& c : m_controls) {
            if (c.widget == w)
                return &c;
        }
        return nullptr;
    }

    static void on_window_close(Fl_Widget*, void* self)
    {
        // Escape and the window's close box answer Cancel, as in any dialog.
        static_cast<FltkDialogView*>(self)->m_dialog.click(kIdCancel);
    }

    static void on_click(Fl_Widget* w, void* self)
    {
        auto* view = static_cast<FltkDialogView*>(self);
        Control* c = view->control_of(w);
        if (!c || c->tpl->id == -1)
            return;
        view->m_dialog.click(c->tpl->id);
        view->update(*c); // a radio clicked again stays on; a refused change snaps back
    }

    static void on_edit(Fl_Widget* w, void* self)
    {
        auto* view = static_cast<FltkDialogView*>(self);
        Control* c = view->control_of(w);
        if (!c || c->tpl->id == -1)
            return;
        view->m_dialog.type_text(c->tpl->id, static_cast<Fl_Input*>(w)->value());
    }

    static void on_choice(Fl_Widget* w, void* self)
    {
        auto* view = static_cast<FltkDialogView*>(self);
        Control* c = view->control_of(w);
        if (!c || c->tpl->id == -1)
            return;
        view->m_dialog.choose_item(c->tpl->id, static_cast<Fl_Choice*>(w)->value());
        view->update(*c);
    }

    Dialog& m_dialog;
    uintptr_t m_parent;
    DialogWindow* m_window = nullptr;
    std::vector<Control> m_controls;
    Fl_Font m_font = FL_HELVETICA;
    int m_font_size = 11;
};

int Dialog::run_modal(uintptr_t parent)
{
    if (m_view || !open_display())
        return -1;
    FltkDialogView view(*this, parent);
    return view.run();
}

int Dialog::run_child(Dialog& child)
{
    uintptr_t parent = 0;
    if (auto* view = dynamic_cast<FltkDialogView*>(m_view))
        parent = view->xid();
    return child.run_modal(parent);
}

namespace {

// Greedy word wrap of `text` to lines no wider than `width` in the current font. Breaks
// only at spaces and at the text's own newlines, except inside a word that is wider than
// a line on its own (a long path), which breaks between characters.
std::vector<std::string> wrap_lines(const std::string& text, int width)
{
    std::vector<std::string> lines;
    auto fits = [&](const std::string& s) { return fl_width(s.c_str(), int(s.size())) <= width; };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string paragraph = text.substr(start, end - start), line;
        start = end + 1;
        size_t at = 0;
        while (at <= paragraph.size()) {
            size_t space = std::min(paragraph.find(' ', at), paragraph.size());
            std::string word = paragraph.substr(at, space - at);
            at = space + 1;
            std::string joined = line.empty() ? word : line + " " + word;
            if (fits(joined)) {
                line = joined;
                continue;
            }
            if (!line.empty())
                lines.push_back(line);
            line.clear();
            // Whole UTF-8 characters at a time, at least one a line.
            size_t i = 0;
            while (i < word.size()) {
                size_t next = i + 1;
                while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80)
                    ++next;
                std::string longer = line + word.substr(i, next - i);
                if (!line.empty() && !fits(longer)) {
                    lines.push_back(line);
                    longer = word.substr(i, next - i);
                }
                line = longer;
                i = next;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// Where `owner` is on the screen; false when it is 0 or gone.
bool window_area(uintptr_t owner, int* x, int* y, int* w, int* h)
{
    XWindowAttributes attrs;
    ::Window child;
    if (!owner || !XGetWindowAttributes(fl_display, owner, &attrs)
        || !XTranslateCoordinates(fl_display, owner, attrs.root, 0, 0, x, y, &child))
        return false;
    *w = attrs.width;
    *h = attrs.height;
    return true;
}

class MessageWindow : public Fl_Double_Window {
public:
    using Fl_Double_Window::Fl_Double_Window;
    int handle(int event) override
    {
        bool key = event == FL_KEYBOARD || event == FL_SHORTCUT;
        if (key && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter || Fl::event_key() == FL_Escape)) {
            hide();
            return 1;
        }
        return Fl_Double_Window::handle(event);
    }
};

void show_message_window(const std::string& text, const std::string& caption, uintptr_t owner)
{
    Fl_Font font = fltk_font("MS Sans Serif", false, false);
    int size = dialog_font_size(font, 8);
    fl_font(font, size);

    int ox = 0, oy = 0, ow = 0, oh = 0, sx = 0, sy = 0, sw = 0, sh = 0;
    bool owned = window_area(owner, &ox, &oy, &ow, &oh);
    if (owned)
        Fl::screen_xywh(sx, sy, sw, sh, ox + ow / 2, oy + oh / 2);
    else
        Fl::screen_xywh(sx, sy, sw, sh, 0);

    // As wide as Windows makes its boxes at most, and never wider than the screen.
    const int margin = du_x(7), gap = du_y(7), button_w = du_x(50), button_h = du_y(14);
    const int frame = int(32 * scale()); // room for a window manager's title bar and borders
    int text_limit = std::max(button_w, std::min(du_x(280), sw - 2 * margin - frame));
    std::vector<std::string> lines = wrap_lines(text, text_limit);
    int line_h = fl_height();
    size_t max_lines = size_t(std::max(1, (sh - 2 * margin - gap - button_h - frame) / line_h));
    if (lines.size() > max_lines) {
        lines.resize(max_lines);
        lines.back() += "\u2026";
    }
    std::string label;
    int text_w = 0;
    for (const std::string& line : lines) {
        label += (label.empty() ? "" : "\n") + line;
        text_w = std::max(text_w, int(fl_width(line.c_str(), int(line.size())) + 0.999) + 2);
    }
    int text_h = int(lines.size()) * line_h;
    int w = std::max(text_w, button_w) + 2 * margin, h = margin + text_h + gap + button_h + margin;
    int x = owned ? ox + (ow - w) / 2 : sx + (sw - w) / 2;
    int y = owned ? oy + (oh - h) / 2 : sy + (sh - h) / 2;
    x = std::clamp(x, sx, std::max(sx, sx + sw - w));
    y = std::clamp(y, sy, std::max(sy, sy + sh - h));

    MessageWindow window(x, y, w, h);
    window.copy_label(caption.c_str());
    name_window(&window);
    std::string shown = label_text(label);
    Fl_Box box(margin, margin, w - 2 * margin, text_h);
    box.label(shown.c_str());
    box.labelfont(font);
    box.labelsize(size);
    box.align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    PushButton ok((w - button_w) / 2, h - margin - button_h, button_w, button_h, true);
    ok.label("OK");
    ok.labelfont(font);
    ok.labelsize(size);
    ok.callback([](Fl_Widget* b, void*) { b->window()->hide(); });
    window.end();
    window.size_range(w, h, w, h);
    window.set_modal();
    window.show();
    if (owned)
        XSetTransientForHint(fl_display, fl_xid(&window), owner);
    ok.take_focus();
    while (window.shown())
        Fl::wait();
    Fl::flush();
}

} // namespace

void message_box(const std::string& text, const std::string& caption, uintptr_t owner)
{
    fprintf(stderr, "%s: %s\n", program_name().c_str(), text.c_str());
    if (!message_boxes_shown() || !open_display())
        return;
    show_message_window(text, caption, owner);
}

namespace {

// "*.bmp;*.dib" as FLTK matches it: "*.*" means every file, and extensions match in
// lower and upper case, as most files from Windows are named one way or the other.
std::string fltk_pattern(const std::string& windows)
{
    std::vector<std::string> parts;
    auto add = [&](std::string p) {
        if (std::find(parts.begin(), parts.end(), p) == parts.end())
            parts.push_back(std::move(p));
    };
    size_t start = 0;
    while (start <= windows.size()) {
        size_t end = std::min(windows.find(';', start), windows.size());
        std::string part;
        for (char ch : windows.substr(start, end - start)) {
            if (ch != '{' && ch != '}' && ch != ',' && ch != '\t' && ch != '\n' && ch != ' ')
                part += ch;
        }
        start = end + 1;
        if (part.empty())
            continue;
        if (part == "*.*" || part == "*")
            return "*";
        std::string lower = part, upper = part;
        for (char& ch : lower)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        for (char& ch : upper)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        add(lower);
        add(upper);
    }
    if (parts.empty())
        return "*";
    if (parts.size() == 1)
        return parts[0];
    std::string joined = "{";
    for (size_t i = 0; i < parts.size(); ++i)
        joined += (i ? "," : "") + parts[i];
    return joined + "}";
}

// FLTK shows a filter as "name(pattern)" and reads the pattern from the first '(' on, so
// a name such as "Bitmap files (*.bmp)" would hide every file. Its trailing "(...)" goes
// (FLTK shows the pattern itself); other parentheses become brackets.
std::string fltk_filter_name(const std::string& description)
{
    std::string name = description;
    size_t open = name.rfind('(');
    if (open != std::string::npos && !name.empty() && name.back() == ')')
        name.erase(open);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    for (char& ch : name) {
        if (ch == '(')
            ch = '[';
        else if (ch == ')')
            ch = ']';
        else if (ch == '\t' || ch == '\n')
            ch = ' ';
    }
    return name + " ";
}

} // namespace

std::optional<std::string> choose_open_file(const std::string& title,
                                            const std::vector<std::pair<std::string, std::string>>& filters,
                                            const std::string& initial_path)
{
    if (!open_display())
        return std::nullopt;
    // FLTK's own chooser: the GTK one would sit below a modal FLTK dialog when no window
    // manager stacks them, and looks the same everywhere this way.
    Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
    std::optional<FltkPreferencesNowhere> nowhere(std::in_place);
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_FILE);
    nowhere.reset();
    chooser.title(title.c_str());
    std::string filter;
    for (const auto& [description, pattern] : filters) {
        filter += fltk_filter_name(description) + "\t" + fltk_pattern(pattern) + "\n";
    }
    if (!filter.empty())
        chooser.filter(filter.c_str());
    if (!initial_path.empty()) {
        size_t slash = initial_path.rfind('/');
        if (slash != std::string::npos) {
            std::string dir = slash == 0 ? "/" : initial_path.substr(0, slash);
            chooser.directory(dir.c_str());
            // FLTK's chooser takes a preset file name against the current folder, not
            // against the one just given: the whole path keeps the folder.
            chooser.preset_file(initial_path.c_str());
        } else {
            chooser.preset_file(initial_path.c_str());
        }
    }
    if (chooser.show() != 0 || !chooser.filename() || !*chooser.filename())
        return std::nullopt;
    return std::string(chooser.filename());
}

} // namespace platform

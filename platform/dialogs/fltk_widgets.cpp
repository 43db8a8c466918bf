// The FLTK dialogs' shared parts (fltk_widgets.h): scale, display, fonts and the widgets
// that FLTK lacks or draws otherwise than Windows.
#include "fltk_widgets.h"

#include "platform/process.h"
#include "platform/text.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include "../x11/open_display.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <tuple>

namespace platform::fltk {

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

namespace {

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

} // namespace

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

namespace {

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

Fl_Widget* new_group_frame(int x, int y, int w, int h) { return new GroupFrame(x, y, w, h); }

Fl_Widget* new_static_text(int x, int y, int w, int h, Fl_Align align) { return new StaticText(x, y, w, h, align); }

Fl_Widget* new_scroll_bar(int x, int y, int w, int h, Dialog& dialog, int id)
{
    return new ScrollBar(x, y, w, h, dialog, id);
}

} // namespace platform::fltk

// The message box of the FLTK side: the text wrapped to the dialog font, one OK button,
// centred over its owner.
#include "fltk_widgets.h"

#include "platform/process.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <vector>

namespace platform {

using namespace fltk;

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

} // namespace platform

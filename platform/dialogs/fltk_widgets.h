// What the FLTK dialogs share (fltk_widgets.cpp): the desktop's scale and dialog units,
// the display, fonts, and the widgets drawn as Windows draws them. Used by the dialog view
// (fltk_dialog.cpp), the message box and the file chooser; nothing outside dialogs/.
#pragma once

#include "platform/dialog.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <string>

namespace platform::fltk {

// Base units of the 8-point dialog font (MS Sans Serif 8 on Windows: 6 x 13), at 96 dpi;
// templates and fonts grow with the desktop's scale.
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;

double scale();
int du_x(int du);
int du_y(int du);
int points_to_pixels(int points);
void name_window(Fl_Window* window);
bool open_display();
std::string label_text(const std::string& text);
Fl_Font fltk_font(const std::string& family, bool bold, bool italic);
int dialog_font_size(Fl_Font font, int points);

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

// The group box, the static text and the horizontal scroll bar of a dialog template.
Fl_Widget* new_group_frame(int x, int y, int w, int h);
Fl_Widget* new_static_text(int x, int y, int w, int h, Fl_Align align);
Fl_Widget* new_scroll_bar(int x, int y, int w, int h, Dialog& dialog, int id);

} // namespace platform::fltk

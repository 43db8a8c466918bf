#pragma once

#include "platform/image.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

enum class ControlKind {
    PushButton,
    DefPushButton, // the default button: Enter presses it
    Edit,
    Static,
    GroupBox,
    CheckBox,      // automatic check box
    RadioButton,   // automatic radio button; a radio with `group` starts a new group
    ComboBox,      // drop-down list
    HScrollBar,
    Picture,       // a static bitmap
};

enum class TextAlign { Left, Center, Right };

// One control as a resource template gives it; the rectangle is in dialog units.
struct ControlTemplate {
    int id = -1; // -1 for statics that code never addresses
    ControlKind kind = ControlKind::Static;
    std::string text;
    int x = 0, y = 0, cx = 0, cy = 0;
    TextAlign align = TextAlign::Left;
    bool group = false;      // WS_GROUP
    bool border = true;      // edits
    bool read_only = false;  // edits
    bool disabled = false;   // WS_DISABLED
    bool multiline = false;  // statics and edits
};

// A control as one line of a resource script gives it; further styles are set on the result.
inline ControlTemplate control(int id, ControlKind kind, std::string text, int x, int y, int cx, int cy)
{
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.text = std::move(text);
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    return c;
}

struct DialogTemplate {
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string font = "MS Sans Serif";
    int font_points = 8;
    bool system_menu = true;
    std::vector<ControlTemplate> controls;
};

enum class ScrollCode { LineLeft, LineRight, PageLeft, PageRight, ThumbPosition, ThumbTrack, Left, Right, EndScroll };

// A modal dialog: the controls' state lives here, so a dialog's logic (set-up, enabling
// rules, what OK stores) runs and is tested without a display; run_modal() shows it with
// FLTK (a Win32 dialog on Windows) and keeps both sides in step. Subclasses override the hooks.
class Dialog {
public:
    explicit Dialog(DialogTemplate dialog_template);
    virtual ~Dialog();

    const DialogTemplate& dialog_template() const { return m_template; }

    // Hooks, as the dialog's message handlers.
    virtual void on_init() {}
    // A push button was pressed, a check box or radio toggled, a combo selection changed.
    virtual void on_command(int id) {}
    // A horizontal scroll bar was used; thumb is the position for ThumbPosition/ThumbTrack.
    virtual void on_hscroll(int id, ScrollCode code, int thumb) {}
    // OK was pressed: return false to keep the dialog open.
    virtual bool on_ok() { return true; }
    virtual void on_cancel() {}

    // Shows the dialog and waits. Returns the code given to end() (kIdOk, kIdCancel, ...),
    // or -1 when no display can be opened. parent: a window to stay above (an X window id,
    // an HWND), or 0.
    int run_modal(uintptr_t parent = 0);
    // Runs another dialog modally above this one.
    int run_child(Dialog& child);
    void end(int result);
    bool ended() const { return m_ended; }
    int result() const { return m_result; }

    // A message box over this dialog while it is shown (else over the screen), titled with
    // the dialog's caption.
    void show_message(const std::string& text);
    // For on_ok when the settings cannot be written: says so over the dialog, which stays
    // open, and returns false for on_ok to return. save_failed() is then true until an OK
    // succeeds: the program exits 1 when the dialog is closed.
    bool report_save_failure(const std::string& text);
    bool save_failed() const { return m_save_failed; }

    // What a user's action does, without a display (tests; the FLTK side calls these too).
    void init();                 // on_init, as when the dialog appears
    void click(int id);          // push button (OK and Cancel included), check box, radio
    void type_text(int id, const std::string& text);
    void choose_item(int id, int index);
    void scroll(int id, ScrollCode code, int thumb = 0);

    // Control state.
    std::string text(int id) const;
    void set_text(int id, const std::string& text);
    bool checked(int id) const;
    void set_checked(int id, bool checked);
    bool enabled(int id) const;
    void enable(int id, bool enabled);
    void clear_items(int id);
    void add_item(int id, const std::string& item);
    std::vector<std::string> items(int id) const;
    int selection(int id) const;  // -1 when nothing is chosen
    void set_selection(int id, int index);
    void set_scroll_range(int id, int min, int max);
    std::pair<int, int> scroll_range(int id) const;
    int scroll_pos(int id) const;
    void set_scroll_pos(int id, int pos); // clamped to the range
    void set_picture(int id, Image image);
    const Image* picture(int id) const;
    void set_font(int id, const std::string& family, int points, bool bold, bool italic);

    struct ControlState {
        std::string text;
        bool checked = false;
        bool enabled = true;
        std::vector<std::string> items;
        int selection = -1;
        int min = 0, max = 100, pos = 0;
        Image picture;
        std::string font_family;
        int font_points = 0;
        bool font_bold = false, font_italic = false;
    };
    ControlState& state(int id);
    const ControlState* find_state(int id) const;
    const ControlTemplate* find_control(int id) const;

    // The FLTK side, when shown; notified of every state change made from code.
    struct View {
        virtual ~View() = default;
        virtual void refresh(int id) = 0;
        virtual void close() = 0;
        // The shown window (an X window id, an HWND), for boxes over it; 0 when none.
        virtual uintptr_t window() const { return 0; }
    };

private:
    void changed(int id);

    DialogTemplate m_template;
    std::map<int, ControlState> m_states;
    View* m_view = nullptr;
    bool m_ended = false;
    bool m_save_failed = false;
    int m_result = 0;
    friend class FltkDialogView;
    friend class Win32DialogView;
};

// A message box with one OK button, centred over `owner` (an X window id, an HWND) or over
// the screen when it is 0, its text wrapped to fit the screen. The text is also printed on
// stderr as "program: text" (program_name()), which is all that happens without a display
// or once message boxes are off.
void message_box(const std::string& text, const std::string& caption, uintptr_t owner = 0);
// In the hosted modes (--root, --window-id, /p, /l) nobody may be there to close a box:
// a saver turns them off and exits non-zero after the message.
void set_message_boxes(bool shown);
bool message_boxes_shown();

// The scale of the dialogs under X: the desktop's Xft.dpi / 96, from the X resources
// (the RESOURCE_MANAGER text, "Xft.dpi: 192" among its lines), to the nearest quarter and
// from 1 to 4, so 144 dpi gives 1.5 and 192 dpi 2. 1 when the resources name no dpi.
double dialog_scale_from_resources(const std::string& resources);

// A file-open dialog. filters: (description, pattern) pairs such as ("Animations", "*.rlx").
// nullopt when cancelled or when no display can be opened.
std::optional<std::string> choose_open_file(const std::string& title,
                                            const std::vector<std::pair<std::string, std::string>>& filters,
                                            const std::string& initial_path = {});

} // namespace platform

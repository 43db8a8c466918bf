// The dialog model: control state and what a user's actions do to it. No display here;
// the FLTK side (fltk_dialog.cpp) drives the same calls.
#include "platform/dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// Keeps the state of a dialog's controls in a map keyed by control id and turns user actions into
// state changes and calls to hooks such as on_ok and on_command. The action calls (click,
// type_text, choose_item, scroll) ignore a disabled control, while the setters write whatever the
// control's state. Each setter finishes in changed(), which asks an attached view to redraw; with
// no view attached the model works the same. A separate function at the end derives the display
// scale from X resource text.
bool is_button(ControlKind kind)
{
    return kind == ControlKind::PushButton || kind == ControlKind::DefPushButton;
}

bool g_message_boxes = true;

} // namespace

void set_message_boxes(bool shown)
{
    g_message_boxes = shown;
}

bool message_boxes_shown()
{
    return g_message_boxes;
}

Dialog::Dialog(DialogTemplate dialog_template)
    : m_template(std::move(dialog_template))
{
    for (const ControlTemplate& c : m_template.controls) {
        // Id -1 marks a control that has no state. When an id occurs twice the first control
        // supplies the state, matching find_control(), which also returns the first.
        if (c.id == -1 || m_states.count(c.id))
            continue;
        ControlState& s = m_states[c.id];
        s.text = c.text;
        s.enabled = !c.disabled;
    }
}

Dialog::~Dialog() = default;

// Records the result and hides the window but destroys nothing, so it can be called from inside a
// handler. Called during on_init(), it makes the view's run() skip showing the window.
void Dialog::end(int result)
{
    m_ended = true;
    m_result = result;
    if (m_view)
        m_view->close();
}

void Dialog::show_message(const std::string& text)
{
    message_box(text, m_template.caption, m_view ? m_view->window() : 0);
}

// The constant false can be handed straight back from on_ok(), which keeps the dialog open. The
// flag stays set until a later on_ok() succeeds in click().
bool Dialog::report_save_failure(const std::string& text)
{
    m_save_failed = true;
    show_message(text);
    return false;
}

// Clears the outcome of an earlier run so the same object can be shown again; control values carry
// over unless on_init() sets them.
void Dialog::init()
{
    m_ended = false;
    m_result = 0;
    on_init();
}

void Dialog::click(int id)
{
    const ControlTemplate* c = find_control(id);
    if (c && !enabled(id))
        return;
    // OK and Cancel work without a button too, as Enter and Escape do in any dialog.
    if (id == kIdOk && (!c || is_button(c->kind))) {
        // A false answer leaves the dialog open with its state untouched by this call.
        if (on_ok()) {
            m_save_failed = false;
            end(kIdOk);
        }
        return;
    }
    if (id == kIdCancel && (!c || is_button(c->kind))) {
        // Unlike on_ok(), this hook cannot refuse: the dialog ends with kIdCancel whatever it
        // does.
        on_cancel();
        end(kIdCancel);
        return;
    }
    if (!c)
        return;
    switch (c->kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        on_command(id);
        break;
    case ControlKind::CheckBox:
        // The state flips before the handler runs, so on_command() already reads the new value
        // through checked().
        set_checked(id, !checked(id));
        on_command(id);
        break;
    case ControlKind::RadioButton: {
        // The group runs from the last control marked `group` up to the next one.
        const auto& controls = m_template.controls;
        size_t at = size_t(c - controls.data());
        size_t first = at;
        // With `group` set at indexes 2 and 5, a click on index 4 walks back to 2 and forward to
        // 5, so 2 to 4 are covered. The forward walk starts after the clicked control, or its own
        // mark would end the range at once.
        while (first > 0 && !controls[first].group)
            --first;
        size_t last = at + 1;
        while (last < controls.size() && !controls[last].group)
            ++last;
        for (size_t i = first; i < last; ++i) {
            const ControlTemplate& other = controls[i];
            if (other.kind == ControlKind::RadioButton && other.id != -1 && other.id != id)
                set_checked(other.id, false);
        }
        set_checked(id, true);
        on_command(id);
        break;
    }
    default:
        break;
    }
}

void Dialog::type_text(int id, const std::string& text)
{
    const ControlTemplate* c = find_control(id);
    if (!c || c->kind != ControlKind::Edit || c->read_only || !enabled(id))
        return;
    set_text(id, text);
}

void Dialog::choose_item(int id, int index)
{
    const ControlTemplate* c = find_control(id);
    if (!c || c->kind != ControlKind::ComboBox || !enabled(id))
        return;
    // Refused here, because set_selection() would take a bad index as a request to clear the
    // selection.
    if (index < 0 || index >= int(state(id).items.size()))
        return;
    set_selection(id, index);
    on_command(id);
}

// Leaves the position alone; on_hscroll() decides what the movement means and may call
// set_scroll_pos().
void Dialog::scroll(int id, ScrollCode code, int thumb)
{
    const ControlTemplate* c = find_control(id);
    if (!c || c->kind != ControlKind::HScrollBar || !enabled(id))
        return;
    on_hscroll(id, code, thumb);
}

std::string Dialog::text(int id) const
{
    const ControlState* s = find_state(id);
    return s ? s->text : std::string();
}

void Dialog::set_text(int id, const std::string& text)
{
    state(id).text = text;
    changed(id);
}

bool Dialog::checked(int id) const
{
    const ControlState* s = find_state(id);
    return s && s->checked;
}

void Dialog::set_checked(int id, bool checked)
{
    state(id).checked = checked;
    changed(id);
}

bool Dialog::enabled(int id) const
{
    const ControlState* s = find_state(id);
    return s && s->enabled;
}

void Dialog::enable(int id, bool enabled)
{
    state(id).enabled = enabled;
    changed(id);
}

void Dialog::clear_items(int id)
{
    ControlState& s = state(id);
    s.items.clear();
    s.selection = -1;
    changed(id);
}

void Dialog::add_item(int id, const std::string& item)
{
    state(id).items.push_back(item);
    changed(id);
}

std::vector<std::string> Dialog::items(int id) const
{
    const ControlState* s = find_state(id);
    return s ? s->items : std::vector<std::string>();
}

int Dialog::selection(int id) const
{
    const ControlState* s = find_state(id);
    return s ? s->selection : -1;
}

void Dialog::set_selection(int id, int index)
{
    ControlState& s = state(id);
    // Like CB_SETCURSEL: an index outside the list clears the selection.
    s.selection = index >= 0 && index < int(s.items.size()) ? index : -1;
    changed(id);
}

void Dialog::set_scroll_range(int id, int min, int max)
{
    ControlState& s = state(id);
    s.min = min;
    // std::clamp needs min <= max, so a reversed range collapses: 10 to 3 becomes 10 to 10, and
    // the position becomes 10.
    s.max = std::max(min, max);
    s.pos = std::clamp(s.pos, s.min, s.max);
    changed(id);
}

std::pair<int, int> Dialog::scroll_range(int id) const
{
    const ControlState* s = find_state(id);
    return s ? std::pair {s->min, s->max} : std::pair {0, 100};
}

int Dialog::scroll_pos(int id) const
{
    const ControlState* s = find_state(id);
    return s ? s->pos : 0;
}

void Dialog::set_scroll_pos(int id, int pos)
{
    ControlState& s = state(id);
    s.pos = std::clamp(pos, s.min, s.max);
    changed(id);
}

void Dialog::set_picture(int id, Image image)
{
    state(id).picture = std::move(image);
    changed(id);
}

// The pointer leads into the control's own state, so a later set_picture() changes the image
// behind it.
const Image* Dialog::picture(int id) const
{
    const ControlState* s = find_state(id);
    return s && !s->picture.empty() ? &s->picture : nullptr;
}

void Dialog::set_font(int id, const std::string& family, int points, bool bold, bool italic)
{
    ControlState& s = state(id);
    s.font_family = family;
    s.font_points = points;
    s.font_bold = bold;
    s.font_italic = italic;
    changed(id);
}

// Creates a default entry for an unknown id; the const getters use find_state() instead, so a
// query adds nothing.
Dialog::ControlState& Dialog::state(int id)
{
    return m_states[id];
}

const Dialog::ControlState* Dialog::find_state(int id) const
{
    auto found = m_states.find(id);
    return found == m_states.end() ? nullptr : &found->second;
}

const ControlTemplate* Dialog::find_control(int id) const
{
    if (id == -1)
        return nullptr;
    for (const ControlTemplate& c : m_template.controls) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

void Dialog::changed(int id)
{
    if (m_view)
        m_view->refresh(id);
}

double dialog_scale_from_resources(const std::string& resources)
{
    double dpi = 0;
    size_t at = 0;
    while (at < resources.size()) {
        size_t end = resources.find('\n', at);
        std::string line = resources.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? resources.size() : end + 1;
        size_t start = line.find_first_not_of(" \t");
        // Seven characters are compared, then the next non-blank must be a colon, so a longer name
        // that merely starts this way is skipped.
        if (start == std::string::npos || line.compare(start, 7, "Xft.dpi") != 0)
            continue;
        size_t colon = line.find_first_not_of(" \t", start + 7);
        if (colon == std::string::npos || line[colon] != ':')
            continue;
        // The last one wins, as in the resource database.
        char* stop = nullptr;
        std::string value = line.substr(colon + 1);
        double v = std::strtod(value.c_str(), &stop);
        // Text without a leading number and NaN are passed over, leaving an earlier value in
        // force.
        if (stop != value.c_str() && v == v)
            dpi = v;
    }
    if (!(dpi > 0))
        return 1.0;
    // Rounds to the nearest quarter, kept within 1 to 4: 120 dpi gives 5 quarters, a scale of
    // 1.25, while 72 gives 3, raised to 4, a scale of 1.
    double quarters = std::floor(dpi / 96.0 * 4.0 + 0.5);
    return std::clamp(quarters, 4.0, 16.0) / 4.0;
}

} // namespace platform

// Dialogs on screen with FLTK 1.3. The Dialog object keeps all control state; this side
// builds one widget per control, forwards what the user does to the Dialog's action
// calls and redraws a widget whenever the Dialog reports a change.
#include "fltk_widgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Round_Button.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

using namespace fltk;

// Shows one Dialog as a modal FLTK window for the length of a run() call. build() makes the
// widgets from the template, the Dialog's init() prepares its state, update() copies that state
// into the widgets, and run() then handles events until the dialog has ended. Widget callbacks
// look up their Control and call the Dialog's actions; the resulting changes come back through
// refresh(). The view attaches itself to the Dialog before init() and detaches when the run is
// over, so the Dialog has to outlive it.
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
        // Deleting the window deletes its child widgets too. The Controls, with the menu text and
        // images those widgets point to, are destroyed after this body, so the widgets go first.
        delete m_window;
    }

    // The widgets must exist before m_view is set, since from then on a setter called in on_init()
    // reaches them through refresh().
    int run()
    {
        build();
        // A host may name a window that is gone, or none at all: then the dialog has no parent.
        if (m_parent && fl_display) {
            // Xlib's default handler ends the process on an error such as BadWindow, so errors are
            // ignored while the parent is probed.
            int (*old)(::Display*, XErrorEvent*) = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
            XWindowAttributes attrs;
            if (!XGetWindowAttributes(fl_display, m_parent, &attrs))
                m_parent = 0;
            // Collects any outstanding error while the ignoring handler is still installed.
            XSync(fl_display, False);
            XSetErrorHandler(old);
        }
        m_dialog.m_view = this;
        m_dialog.init();
        // State taken from the template has caused no refresh yet, so each widget is filled once
        // here.
        for (Control& c : m_controls)
            update(c);
        if (!m_dialog.ended()) {
            place();
            m_window->show();
            // The hint is set on the X window, which exists only after show().
            if (m_parent)
                XSetTransientForHint(fl_display, fl_xid(m_window), m_parent);
            take_keyboard_focus();
            while (!m_dialog.ended() && m_window->shown())
                Fl::wait();
            // The window disappeared without the Dialog ending, which counts as Cancel so that
            // result() is defined.
            if (!m_dialog.ended())
                m_dialog.end(kIdCancel);
        }
        m_window->hide();
        m_dialog.m_view = nullptr;
        // Sends the hide to the X server now, as the caller may not return to an FLTK event loop
        // soon.
        Fl::flush();
        return m_dialog.result();
    }

    // fl_xid() is meaningful only for a shown window; 0 stands for no window, and place() then
    // centres a child on the screen.
    uintptr_t xid() const { return m_window && m_window->shown() ? fl_xid(m_window) : 0; }
    uintptr_t window() const override { return xid(); }

    // A dialog opens with the keyboard on its first control that takes it, as Windows'
    // dialogs do. X gives a new window no focus by itself: without a window manager the
    // keys go wherever the pointer is. With one, it is asked to activate the window.
    void take_keyboard_focus()
    {
        ::Window xw = fl_xid(m_window);
        XWindowAttributes wa {};
        // X refuses to focus a window that is not viewable yet, so this waits for it to be mapped:
        // 100 rounds of at most 0.02 seconds, about two seconds. Events are handled meanwhile, so
        // the user may already close the dialog here.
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
            // The request goes to the root window with these two masks because that is where a
            // window manager listens for such messages.
            XSendEvent(fl_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            XSetInputFocus(fl_display, xw, RevertToParent, CurrentTime);
        }
        XFlush(fl_display);
        // X focus only brings keys to the window; this picks the widget inside it. take_focus()
        // returns false for widgets that do not accept the keyboard, so the search moves on to the
        // next one.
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
            // Data can be returned even when the type or format did not match, so it is freed on
            // either path.
            if (data)
                XFree(data);
            return found;
        };
        ::Window w = check_window(root);
        if (w == None)
            return false;
        // A window manager that died leaves the property behind; its window went with it.
        int (*old)(::Display*, XErrorEvent*) = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        // The named window must name itself as well. If it no longer exists, the lookup fails with
        // an ignored error and yields None, which differs from w.
        bool alive = check_window(w) == w;
        XSync(fl_display, False);
        XSetErrorHandler(old);
        return alive;
    }

    void refresh(int id) override
    {
        // Continues past the first match, because controls that share an id also share one state
        // and each of their widgets has to show it.
        for (Control& c : m_controls) {
            if (c.tpl->id == id)
                update(c);
        }
    }

    // Hides without deleting, since the call can come from a callback of a widget inside this
    // window. The destructor frees it after run() has returned.
    void close() override
    {
        if (m_window)
            m_window->hide();
    }

private:
    // Ties a template entry to its widget and owns the data that FLTK refers to by pointer: menu
    // texts, the menu array, pixels and the image. These must stay in place for as long as the
    // widget uses them.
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
            // FLTK offers a key to the focused widget before its parents, so a multi-line edit
            // still takes Enter as a line break. Returning 1 marks the key as used, so it is not
            // offered again as a shortcut.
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
        // A focused button without an id cannot be clicked through the Dialog, so the search then
        // falls through to the default button.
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
        // Goes through click(), so a disabled default button ignores Enter, and kIdOk works even
        // when the template has no such control.
        m_dialog.click(id);
    }

    void build()
    {
        const DialogTemplate& t = m_dialog.dialog_template();
        m_font = fltk_font(t.font, false, false);
        m_font_size = dialog_font_size(m_font, t.font_points > 0 ? t.font_points : 8);
        // The new window becomes FLTK's current group, so the widgets made below join it until
        // end() is called.
        m_window = new DialogWindow(du_x(t.cx), du_y(t.cy), *this);
        m_window->copy_label(t.caption.c_str());
        name_window(m_window);
        // Equal minimum and maximum sizes keep the user from resizing the window.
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
            // Controls without an id have no state and update() skips them, so their text is set
            // here once.
            if (c.id == -1)
                set_label(control, c.text);
        }
        m_window->end();
    }

    Fl_Widget* make_widget(const ControlTemplate& c)
    {
        // Sizes are raised to at least one pixel, so rounding a thin control cannot leave it with
        // no extent.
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
            // Not made an FLTK radio type: Dialog::click() clears the rest of the group, and each
            // cleared button is redrawn through refresh().
            auto* b = new Fl_Round_Button(x, y, w, h);
            b->callback(on_click, this);
            return b;
        }
        case ControlKind::Edit: {
            Fl_Input* in = c.multiline ? new Fl_Multiline_Input(x, y, w, h) : new Fl_Input(x, y, w, h);
            // Calls on_edit() on every change, so the Dialog's text follows the typing and is
            // current when OK is pressed.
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
            // Gets the Dialog and the id directly, so no callback of this class is attached.
            return new_scroll_bar(x, y, w, h, m_dialog, c.id);
        case ControlKind::GroupBox:
            return new_group_frame(x, y, w, h);
        case ControlKind::Picture: {
            auto* box = new Fl_Box(x, y, w, h);
            box->box(FL_THIN_DOWN_BOX);
            box->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
            return box;
        }
        case ControlKind::Static:
        default:
            return new_static_text(x, y, w, h, text_align);
        }
    }

    void place()
    {
        int w = m_window->w(), h = m_window->h();
        int x = (Fl::w() - w) / 2, y = (Fl::h() - h) / 2;
        XWindowAttributes attrs;
        ::Window child;
        int px = 0, py = 0;
        // Translates the parent's corner to screen coordinates, as its own position may be
        // relative to a window manager's frame. A parent at x 100, 400 wide, puts a dialog 200
        // wide at 100 + (400 - 200) / 2 = 200.
        if (m_parent && XGetWindowAttributes(fl_display, m_parent, &attrs)
            && XTranslateCoordinates(fl_display, m_parent, attrs.root, 0, 0, &px, &py, &child)) {
            x = px + (attrs.width - w) / 2;
            y = py + (attrs.height - h) / 2;
        }
        // Keeps the dialog on the screen: on one 1024 wide, a dialog 300 wide is placed at 724 at
        // most. If it is larger than the screen, the inner max keeps the upper bound at 0, which
        // std::clamp needs, and the top left corner stays visible.
        m_window->position(std::clamp(x, 0, std::max(0, Fl::w() - w)), std::clamp(y, 0, std::max(0, Fl::h() - h)));
    }

    // Copies state one way, from the Dialog to the widget. It may run inside that widget's own
    // callback, by way of a setter and refresh().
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
        // An empty family means that no font was set for this control, and the dialog's font
        // applies.
        if (!s.font_family.empty()) {
            Fl_Font font = fltk_font(s.font_family, s.font_bold, s.font_italic);
            int size = s.font_points > 0 ? points_to_pixels(s.font_points) : m_font_size;
            w->labelfont(font);
            w->labelsize(size);
            // The label font does not affect what is typed in an input, so its text font is set as
            // well.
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
            // Typing comes back here through type_text() and refresh(). Setting an equal value
            // again would move the cursor, so the widget is left alone when the texts agree.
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
        // The second test covers an empty first label: it equals the empty cached one, yet the
        // widget has none so far.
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
        // The cached labels are already converted, so each item is converted before comparing. An
        // unchanged list keeps its menu array.
        if (c.menu_labels.size() != s.items.size()
            || !std::equal(s.items.begin(), s.items.end(), c.menu_labels.begin(),
                           [](const std::string& a, const std::string& b) { return label_text(a) == b; })) {
            c.menu_labels.clear();
            for (const std::string& item : s.items)
                c.menu_labels.push_back(label_text(item));
            // One extra zeroed item ends the array, since FLTK finds the end of a menu by a null
            // text. Two items give three entries.
            c.menu.assign(c.menu_labels.size() + 1, Fl_Menu_Item {});
            for (size_t i = 0; i < c.menu_labels.size(); ++i) {
                // These pointers lead into menu_labels, so they are taken only after the last
                // push_back; a later change to that list requires the menu to be rebuilt.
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
        // The box must let go of the old image before the next line deletes it.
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
                // Splits the packed colour into red, green and blue bytes: 0x336699 becomes 0x33,
                // 0x66, 0x99.
                uint32_t rgb = view.rgb(x, y);
                *out++ = uint8_t(rgb >> 16);
                *out++ = uint8_t(rgb >> 8);
                *out++ = uint8_t(rgb);
            }
        // Fl_RGB_Image refers to the buffer without copying it, which is why the pixels live in
        // the Control.
        c.image = std::make_unique<Fl_RGB_Image>(c.pixels.data(), image.width(), image.height(), 3);
        if (scale() != 1.0) // a picture grows with the dialog around it
            c.image.reset(static_cast<Fl_RGB_Image*>(
                c.image->copy(int(image.width() * scale() + 0.5), int(image.height() * scale() + 0.5))));
        box->image(c.image.get());
    }

    // Callbacks receive just the widget and the view, so the matching Control is found by
    // comparing pointers; null means the widget belongs to no control.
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
        // The click may end the dialog or run a child dialog, but the widget outlives the call
        // because close() merely hides the window.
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
        // FLTK has already switched the box to the new item. If the Dialog refuses the choice, the
        // update below restores the selection it holds.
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

// Blocks until the dialog ends and returns the result given to end(). The answer is -1 when this
// dialog is already on screen or no display can be opened; on_init() has not run in that case.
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
    // Without a view, or before this dialog's window is shown, the parent stays 0 and the child is
    // centred on the screen.
    if (auto* view = dynamic_cast<FltkDialogView*>(m_view))
        parent = view->xid();
    return child.run_modal(parent);
}

} // namespace platform

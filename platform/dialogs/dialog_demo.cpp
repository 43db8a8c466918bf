// Shows a dialog, for looking at the controls and for the checks under Xvfb.
//   platform_dialog_demo [edits|controls] [--parent XID]
// Prints every change the dialog sees and, on OK, the texts and states, one per line.
#include "platform/dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace platform;

namespace {

// Position and size are in dialog units, which the view turns into pixels. Fields not set here,
// such as group, align and read_only, keep the template's defaults and are changed by the caller
// afterwards.
ControlTemplate make(int id, ControlKind kind, std::string text, int x, int y, int cx, int cy)
{
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.text = std::move(text);
    c.x = x, c.y = y, c.cx = cx, c.cy = cy;
    return c;
}

// Has no control 100, which is how on_init() tells this template from the other one. The statics
// use -1 because nothing needs to address them later.
DialogTemplate edits_template()
{
    DialogTemplate t;
    t.caption = "Edits demo";
    t.cx = 149, t.cy = 66;
    t.controls = {
        make(kIdOk, ControlKind::DefPushButton, "OK", 91, 10, 48, 14),
        make(kIdCancel, ControlKind::PushButton, "Cancel", 91, 28, 48, 14),
        make(-1, ControlKind::Static, "Delay (sec)", 4, 14, 40, 8),
        make(-1, ControlKind::Static, "Zmax", 21, 49, 18, 8),
        make(-1, ControlKind::Static, "Zmin", 22, 31, 18, 8),
        make(101, ControlKind::PushButton, "About", 91, 47, 48, 14),
        make(102, ControlKind::Edit, "", 46, 12, 36, 12),
        make(103, ControlKind::Edit, "", 46, 29, 36, 12),
        make(104, ControlKind::Edit, "", 46, 47, 36, 12),
        make(105, ControlKind::CheckBox, "Show name", 4, 57, 80, 9),
    };
    return t;
}

// Template order matters for the radio buttons: 1004, 1008 and 1015 are marked as group starts, so
// 1004 and 1005 form one group and 1008 and 1009 the next. The mark on the check box 1015 ends the
// second group.
DialogTemplate controls_template()
{
    DialogTemplate t;
    t.caption = "Controls demo";
    t.cx = 300, t.cy = 170;
    ControlTemplate solid = make(1004, ControlKind::RadioButton, "Solid", 14, 15, 40, 10);
    solid.group = true;
    ControlTemplate high = make(1008, ControlKind::RadioButton, "Default quality", 90, 15, 70, 10);
    high.group = true;
    ControlTemplate path = make(1020, ControlKind::Edit, "/usr/share/read-only.bmp", 14, 50, 130, 14);
    path.read_only = true;
    ControlTemplate fast = make(103, ControlKind::Static, "Fast", 130, 96, 27, 8);
    fast.align = TextAlign::Right;
    ControlTemplate centred = make(-1, ControlKind::Static, "centred", 170, 150, 60, 8);
    centred.align = TextAlign::Center;
    ControlTemplate group_end = make(1015, ControlKind::CheckBox, "Shadow", 180, 120, 50, 10);
    group_end.group = true;
    t.controls = {
        make(-1, ControlKind::GroupBox, "Surface", 7, 4, 70, 40),
        solid,
        make(1005, ControlKind::RadioButton, "Texture", 14, 28, 45, 10),
        make(-1, ControlKind::GroupBox, "Quality", 84, 4, 86, 40),
        high,
        make(1009, ControlKind::RadioButton, "High quality", 90, 28, 70, 10),
        path,
        make(1014, ControlKind::PushButton, "Browse...", 150, 50, 50, 14),
        make(1001, ControlKind::Static, "Title in Times", 14, 68, 150, 14),
        make(-1, ControlKind::GroupBox, "Speed", 7, 86, 163, 40),
        make(104, ControlKind::Static, "Slow", 14, 96, 20, 8),
        fast,
        make(100, ControlKind::HScrollBar, "", 14, 108, 147, 10),
        make(1018, ControlKind::ComboBox, "", 180, 86, 75, 64),
        make(1019, ControlKind::Edit, "0", 180, 102, 40, 12),
        group_end,
        make(142, ControlKind::Picture, "", 210, 4, 80, 74),
        make(kIdOk, ControlKind::DefPushButton, "OK", 240, 130, 50, 14),
        make(kIdCancel, ControlKind::PushButton, "Cancel", 240, 148, 50, 14),
        centred,
    };
    return t;
}

// Serves both templates, in which the same id can be a different control: 103 and 104 are edits in
// one and statics in the other. Code that depends on the template therefore checks for a control
// or its kind first.
class DemoDialog : public Dialog {
public:
    using Dialog::Dialog;

    void on_init() override
    {
        // Only the controls template has the scroll bar; the edits template needs no preparation.
        if (!find_control(100))
            return;
        set_checked(1004, true);
        set_checked(1008, true);
        set_font(1001, "Times New Roman", 16, false, true);
        for (const char* item : {"Gold", "Silver", "Pearl", "Black rubber"})
            add_item(1018, item);
        // The items must be in the list first, as set_selection() turns an index outside it into
        // -1. Index 1 is "Silver".
        set_selection(1018, 1);
        // The range goes before the position, which is clamped to whatever range is set at that
        // moment.
        set_scroll_range(100, 1, 100);
        set_scroll_pos(100, 50);
        set_text(1019, "50");
        Image picture(64, 64, PixelFormat::Xrgb32);
        // Diagonal stripes eight pixels wide: at (0, 0) the sum is 0 and gives the first colour,
        // at (8, 0) it is 8 and gives the second, and at (8, 8) the sum 16 wraps to 0 again.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                picture.row32(y)[x] = (x + y) % 16 < 8 ? 0x00c0c0u : 0x004080u;
        set_picture(142, std::move(picture));
    }

    void on_command(int id) override
    {
        printf("command %d\n", id);
        // The quality buttons can be used only while 1005 is chosen. click() has already updated
        // the whole group, so checked(1005) is the new choice for either id.
        if (id == 1004 || id == 1005) {
            enable(1008, checked(1005));
            enable(1009, checked(1005));
        }
        if (id == 1014) {
            // A cancelled chooser gives no value and leaves the old path. set_text() reaches the
            // read-only edit because only type_text(), the user's way in, looks at read_only.
            if (auto path = choose_open_file("Open", {{"Bitmap files (*.bmp)", "*.bmp"}, {"All files (*.*)", "*.*"}}))
                set_text(1020, *path);
        }
        if (id == 101) {
            DialogTemplate t;
            t.caption = "About";
            t.cx = 105, t.cy = 60;
            ControlTemplate text = make(-1, ControlKind::Static, "A demo of the dialogs\nmail@example.org", 5, 4, 95, 30);
            text.align = TextAlign::Center;
            t.controls = {make(kIdOk, ControlKind::DefPushButton, "OK", 27, 40, 50, 14), text};
            Dialog about(t);
            // Runs a nested modal loop and comes back with the answer once the child has closed.
            printf("about %d\n", run_child(about));
        }
        fflush(stdout);
    }

    void on_hscroll(int id, ScrollCode code, int thumb) override
    {
        // Indexed by the enum's value, so the names must stay in the order of ScrollCode.
        static const char* names[] = {"LineLeft", "LineRight", "PageLeft", "PageRight", "ThumbPosition",
                                      "ThumbTrack", "Left", "Right", "EndScroll"};
        printf("scroll %d %s %d\n", id, names[int(code)], thumb);
        fflush(stdout);
        int pos = scroll_pos(id);
        auto [lo, hi] = scroll_range(id);
        switch (code) {
        case ScrollCode::LineLeft: pos -= 1; break;
        case ScrollCode::LineRight: pos += 1; break;
        case ScrollCode::PageLeft: pos -= 10; break;
        case ScrollCode::PageRight: pos += 10; break;
        case ScrollCode::ThumbPosition:
        case ScrollCode::ThumbTrack: pos = thumb; break;
        case ScrollCode::Left: pos = lo; break;
        case ScrollCode::Right: pos = hi; break;
        // EndScroll only marks the end of an action, so it returns before the position and the
        // edit are written.
        case ScrollCode::EndScroll: return;
        }
        // The steps above may leave the range, and set_scroll_pos() clamps them: PageRight at 95
        // asks for 105 and gets 100. The edit is filled from scroll_pos() to show the clamped
        // value.
        set_scroll_pos(id, pos);
        set_text(1019, std::to_string(scroll_pos(id)));
    }

    bool on_ok() override
    {
        // Returning false makes click() leave the dialog open, which lets a check see a refused
        // OK.
        if (find_control(102) && text(102) == "refuse") {
            message_box("This value is refused.", "Edits demo");
            return false;
        }
        // Printed in template order, with the same id and value form for each kind, so the output
        // can be compared line by line.
        for (const ControlTemplate& c : dialog_template().controls) {
            if (c.id == -1)
                continue;
            if (c.kind == ControlKind::Edit)
                printf("text %d=%s\n", c.id, text(c.id).c_str());
            else if (c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton)
                printf("checked %d=%d\n", c.id, checked(c.id));
            else if (c.kind == ControlKind::ComboBox)
                printf("selection %d=%d\n", c.id, selection(c.id));
            else if (c.kind == ControlKind::HScrollBar)
                printf("pos %d=%d\n", c.id, scroll_pos(c.id));
        }
        fflush(stdout);
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    bool controls = false;
    // An X window id, with 0 for no parent. strtoul() gets base 0 below and so takes hexadecimal
    // with 0x as well as decimal.
    uintptr_t parent = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "controls") == 0)
            controls = true;
        else if (strcmp(argv[i], "edits") == 0)
            controls = false;
        else if (strcmp(argv[i], "--parent") == 0 && i + 1 < argc)
            parent = strtoul(argv[++i], nullptr, 0);
        else {
            fprintf(stderr, "usage: %s [edits|controls] [--parent XID]\n", argv[0]);
            return 2;
        }
    }
    DemoDialog dialog(controls ? controls_template() : edits_template());
    int result = dialog.run_modal(parent);
    printf("result %d\n", result);
    // run_modal() gives -1 when no display can be opened. The exit code is then 1, against 2 for
    // bad arguments and 0 for a dialog that ran, whether it was answered OK or Cancel.
    if (result < 0) {
        fprintf(stderr, "platform_dialog_demo: no display\n");
        return 1;
    }
    return 0;
}

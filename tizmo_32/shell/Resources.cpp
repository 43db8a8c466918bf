/*
 * Builds the two dialog layouts, the settings form and the credits box, as plain data. Each call
 * returns a fresh template, which the caller hands to a dialog object. The ids from the header tie
 * the controls to TScrnSavDlg, which fills and reads the fields by id, so a changed id has to
 * change in both places.
 */
#include "shell/Resources.h"

namespace tizmo {

using platform::ControlKind;
using platform::ControlTemplate;

using platform::control;

platform::DialogTemplate ConfigureTemplate()
{
    platform::DialogTemplate t;
    t.caption = "TIZMO Screen Saver";
    t.x = 94;
    t.y = 96;
    t.cx = 149;
    t.cy = 80; // 14 more than the old 66, for the check box
    t.font = "MS Sans Serif";
    t.font_points = 8;
    t.system_menu = true;
    // Labels carry -1 because no code addresses them. The lowest control, the check box, ends at
    // 65 + 10 = 75, inside the height of 80.
    t.controls = {
        control(platform::kIdOk, ControlKind::DefPushButton, "OK", 91, 10, 48, 14),
        control(platform::kIdCancel, ControlKind::PushButton, "Cancel", 91, 28, 48, 14),
        control(-1, ControlKind::Static, "Delay (sec)", 4, 14, 40, 8),
        control(-1, ControlKind::Static, "Zmax", 21, 49, 18, 8),
        control(-1, ControlKind::Static, "Zmin", 22, 31, 18, 8),
        control(kIdCredits, ControlKind::PushButton, "Credits", 91, 47, 48, 14),
        control(kIdDelay, ControlKind::Edit, "", 46, 12, 36, 12),
        control(kIdZmin, ControlKind::Edit, "", 46, 29, 36, 12),
        control(kIdZmax, ControlKind::Edit, "", 46, 47, 36, 12),
        // The dialog code has always read and stored check box 105; the old template lacked it.
        control(kIdShowName, ControlKind::CheckBox, "Show figure name", 4, 65, 90, 10),
    };
    return t;
}

platform::DialogTemplate CreditsTemplate()
{
    platform::DialogTemplate t;
    t.caption = "Credits";
    t.x = 82;
    t.y = 59;
    t.cx = 105;
    t.cy = 96;
    t.font = "MS Sans Serif";
    t.font_points = 8;
    t.system_menu = false;
    // Built apart from the list because its alignment and line mode are set afterwards, before it
    // is copied in. It ends at 4 + 58 = 62, above the button at 70.
    ControlTemplate text = control(-1, ControlKind::Static,
                                   "Copyright (C) 1995\n"
                                   "M. Tizmo\n"
                                   "32-bit version\n"
                                   "\n"
                                   "Forward comments to:\n"
                                   "tizmo@example.org\n"
                                   "https://example.org/tizmo",
                                   11, 4, 83, 58);
    text.align = platform::TextAlign::Center;
    text.multiline = true;
    t.controls = {
        control(platform::kIdOk, ControlKind::DefPushButton, "OK", 27, 70, 50, 14),
        text,
    };
    return t;
}

} // namespace tizmo

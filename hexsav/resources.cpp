/*
 * Builds in code the two things the options window needs: its dialog template and the picture
 * shown in it. OptionsDialog() sets the frame and font, then lists the controls in one table whose
 * ids come from the header. Picture142() computes each pixel of an indexed image from plain
 * geometry, so no bitmap data is stored. The two functions share no state and return a new value
 * on each call.
 */
#include "resources.h"

#include <cmath>

namespace res {

using platform::ControlKind;
using platform::ControlTemplate;

namespace {

constexpr auto C = platform::control;

// Takes its argument by value and returns the changed copy, so it can wrap an entry inside the
// control list. It marks the first radio button of a set: Solid, Default quality and Screen
// capture carry the flag, and the alternative that follows each of them does not.
ControlTemplate Group(ControlTemplate c)
{
    c.group = true;
    return c;
}

} // namespace

platform::DialogTemplate OptionsDialog()
{
    using K = ControlKind;
    platform::DialogTemplate t;
    t.caption = "Options for Zindor. Version 1.1";
    t.cx = 423;
    t.cy = 247;
    t.font = "MS Sans Serif";
    t.font_points = 8;
    t.system_menu = true;
    // Built ahead of the list because two flags have to be set on it; it then takes its place
    // right after the Browse button.
    ControlTemplate edit = C(IDC_EDIT_TEXFILE, K::Edit, "", 24, 95, 107, 14);
    edit.read_only = true;
    edit.border = true;
    t.controls = {
        C(IDC_GROUP_SURFACE, K::GroupBox, "Surface Style", 14, 4, 125, 41),
        Group(C(IDC_RADIO_SOLID, K::RadioButton, "Solid", 24, 15, 31, 10)),
        C(IDC_RADIO_TEXTURE, K::RadioButton, "Texture", 24, 28, 40, 10),
        C(IDC_GROUP_QUALITY, K::GroupBox, "Texture Quality", 150, 4, 125, 41),
        Group(C(IDC_RADIO_DEFAULT_QUALITY, K::RadioButton, "Default quality", 160, 15, 61, 10)),
        C(IDC_RADIO_HIGH_QUALITY, K::RadioButton, "High quality", 161, 28, 53, 10),
        C(IDC_GROUP_TEXSTYLE, K::GroupBox, "Texture Style", 14, 55, 126, 62),
        Group(C(IDC_RADIO_TEXSCREEN, K::RadioButton, "Screen capture", 24, 65, 65, 10)),
        C(IDC_RADIO_TEXFILE, K::RadioButton, "Bitmap file", 24, 79, 48, 10),
        C(IDC_BUTTON_TEXFILE, K::PushButton, "Browse...", 81, 76, 50, 14),
        edit,
        C(IDC_GROUP_COLORING, K::GroupBox, "Coloring", 150, 55, 126, 62),
        C(IDC_STATIC_FRONT, K::Static, "Front:", 160, 69, 19, 8),
        C(IDC_COMBO_FRONT, K::ComboBox, "", 190, 65, 75, 64),
        C(IDC_STATIC_BACK, K::Static, "Back:", 160, 94, 20, 8),
        C(IDC_COMBO_BACK, K::ComboBox, "", 190, 89, 75, 56),
        C(-1, K::GroupBox, "Speed", 14, 125, 126, 52),
        C(-1, K::Static, "Slow", 22, 135, 16, 8),
        C(-1, K::Static, "Fast", 117, 135, 14, 8),
        C(IDC_SCROLL_SPEED, K::HScrollBar, "", 22, 146, 110, 11),
        C(-1, K::GroupBox, "Size", 150, 125, 126, 52),
        C(-1, K::Static, "Min", 158, 135, 16, 8),
        C(-1, K::Static, "Max", 253, 135, 14, 8),
        C(IDC_SCROLL_SIZE, K::HScrollBar, "", 158, 146, 110, 11),
        C(IDB_PICTURE, K::Picture, "", 284, 7, 126, 110),
        C(-1, K::GroupBox, "General", 285, 125, 126, 52),
        C(IDC_CHECK_SHADOW, K::CheckBox, "Shadow", 295, 157, 42, 10),
        C(IDC_CHECK_GROUND, K::CheckBox, "Ground", 359, 157, 42, 10),
        C(IDC_STATIC_MODEL, K::Static, "Model", 295, 139, 20, 8),
        C(IDC_COMBO_MODEL, K::ComboBox, "", 325, 135, 75, 41),
        C(platform::kIdOk, K::DefPushButton, "OK", 361, 190, 50, 14),
        C(platform::kIdCancel, K::PushButton, "Cancel", 361, 208, 50, 14),
    };
    return t;
}

// Draws a square turned by 25 degrees on a grey ground by testing every pixel in the square's own
// coordinates, so no polygon has to be filled.
platform::Image Picture142()
{
    constexpr int W = 140, H = 146;
    platform::Image img(W, H, platform::PixelFormat::Indexed8);
    // the 16 colours of the standard VGA palette
    const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                              0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 16; ++i)
        img.palette()[i] = vga[i];
    // Indices into the palette above: 6 is 0x008080, 7 is 0xC0C0C0 and 14 is 0x00FFFF.
    enum { Black = 0, DarkCyan = 6, Grey = 7, Cyan = 14 };

    // The centre, 69.5 by 72.5, falls between pixels because both sides are even. The turned
    // square reaches about 58 pixels from it along either axis, so it fits with a margin.
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0, half = 44.0;
    const double turn = 25.0 * 3.14159265358979 / 180.0, c = std::cos(turn), s = std::sin(turn);
    for (int y = 0; y < H; ++y) {
        uint8_t* row = img.row(y);
        for (int x = 0; x < W; ++x) {
            // into the square's own frame
            double u = (x - cx) * c + (y - cy) * s;
            double v = -(x - cx) * s + (y - cy) * c;
            uint8_t colour = Grey;
            if (std::fabs(u) <= half && std::fabs(v) <= half) {
                // eight triangles about the centre, cut along the axes and the diagonals
                bool edge = std::fabs(u) > half - 1.2 || std::fabs(v) > half - 1.2 || std::fabs(u) < 0.7
                    || std::fabs(v) < 0.7 || std::fabs(std::fabs(u) - std::fabs(v)) < 1.0;
                // One bit for each cut: the sign of u, the sign of v, and which of the two is
                // larger, giving 0 to 7.
                int sector = (u >= 0) * 4 + (v >= 0) * 2 + (std::fabs(u) >= std::fabs(v));
                // The parity of the three bits. Crossing one cut flips one bit, so neighbouring
                // triangles always differ: u=20, v=10 gives sector 7 and Cyan, u=10, v=20 gives
                // sector 6 and DarkCyan.
                int shade = (sector ^ (sector >> 1) ^ (sector >> 2)) & 1;
                colour = edge ? Black : shade ? Cyan : DarkCyan;
            }
            row[x] = colour;
        }
    }
    return img;
}

} // namespace res

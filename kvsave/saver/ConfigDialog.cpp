/*
 * Shows the speed dialog and holds the chosen speed in memory until OK. The template lays out the
 * controls, on_init fills them from the profile and the "title|notice" text, and on_hscroll turns
 * a platform scroll action into a Windows scroll code for SpeedAfterScroll. The result stays in
 * m_speed, and only on_ok writes it to the profile, so leaving by Annuler drops the change.
 */
#include "saver/ConfigDialog.h"

#include "saver/Settings.h"
#include "scene/AppendedScene.h"

#include <algorithm>

namespace kvsave {

platform::DialogTemplate ConfigDialogTemplate()
{
    using K = platform::ControlKind;
    platform::DialogTemplate t;
    t.caption = "Configuration";
    t.cx = 260;
    t.cy = 105;
    t.font = "MS Sans Serif";
    t.font_points = 8;
    auto add = [&t](int id, K kind, std::string text, int x, int y, int cx, int cy,
                    platform::TextAlign align = platform::TextAlign::Left) {
        platform::ControlTemplate c = platform::control(id, kind, std::move(text), x, y, cx, cy);
        c.align = align;
        t.controls.push_back(std::move(c));
    };
    add(kIdTitle, K::Static, "Titre du Screen Saver", 7, 5, 187, 14);
    // This text and the title above are placeholders that on_init replaces.
    add(kIdNotice, K::Static, "Static", 9, 24, 182, 8);
    add(kIdSpeedGroup, K::GroupBox, "Vitesse d'affichage", 7, 38, 161, 40);
    add(kIdSlow, K::Static, "Lente", 15, 51, 20, 8);
    // Right-aligned so the word ends where the scroll bar does: 133 + 27 and 13 + 147 are both
    // 160.
    add(kIdFast, K::Static, "Rapide", 133, 50, 27, 8, platform::TextAlign::Right);
    add(kIdSpeedBar, K::HScrollBar, "", 13, 62, 147, 10);
    add(platform::kIdOk, K::DefPushButton, "OK", 207, 6, 45, 14);
    add(platform::kIdCancel, K::PushButton, "Annuler", 207, 25, 45, 14);
    add(-1, K::Static, "Réalisé avec kvpack, version 1.0", 8, 87, 192, 9);
    return t;
}

// Line and page actions both move by a single step. The clamp comes last, so line left at speed 1
// computes 0 and returns 1, and a thumb position of 150 returns 100.
std::optional<int> SpeedAfterScroll(int speed, int code, int thumb)
{
    int next = speed;
    switch (code) {
    case 0: // line left
    case 2: // page left
        next = speed - 1;
        break;
    case 1: // line right
    case 3: // page right
        next = speed + 1;
        break;
    case 4: // thumb position
        next = thumb;
        break;
    case 5: // thumb tracking
    case 8: // end of scroll
        return std::nullopt;
    case 6: // far left
        next = 1;
        break;
    case 7: // far right
        next = 100;
        break;
    default:
        break;
    }
    return std::clamp(next, 1, 100);
}

ConfigDialog::ConfigDialog(platform::Profile profile, std::string titleAndNotice)
    : platform::Dialog(ConfigDialogTemplate()), m_profile(std::move(profile)),
      m_titleAndNotice(std::move(titleAndNotice))
{
}

void ConfigDialog::on_init()
{
    // ReadSpeed returns 1 to 100 whatever the file holds, so the position fits the range set next.
    m_speed = ReadSpeed(m_profile);
    set_scroll_range(kIdSpeedBar, 1, 100);
    set_scroll_pos(kIdSpeedBar, m_speed);
    // 16 points at 96 dpi: the 21-pixel italic title face.
    set_font(kIdTitle, "Times New Roman", 16, false, true);
    std::string title, notice;
    SplitTitleAndNotice(m_titleAndNotice, &title, &notice);
    set_text(kIdTitle, title);
    set_text(kIdNotice, notice);
}

void ConfigDialog::on_hscroll(int id, platform::ScrollCode code, int thumb)
{
    if (id != kIdSpeedBar)
        return;
    // 9 lies outside the codes SpeedAfterScroll handles, so an action not listed below ends in its
    // default branch and keeps the speed.
    int windowsCode = 9;
    switch (code) {
    case platform::ScrollCode::LineLeft: windowsCode = 0; break;
    case platform::ScrollCode::LineRight: windowsCode = 1; break;
    case platform::ScrollCode::PageLeft: windowsCode = 2; break;
    case platform::ScrollCode::PageRight: windowsCode = 3; break;
    case platform::ScrollCode::ThumbPosition: windowsCode = 4; break;
    case platform::ScrollCode::ThumbTrack: windowsCode = 5; break;
    case platform::ScrollCode::Left: windowsCode = 6; break;
    case platform::ScrollCode::Right: windowsCode = 7; break;
    case platform::ScrollCode::EndScroll: windowsCode = 8; break;
    }
    // While the thumb is dragged this is nullopt and neither m_speed nor the bar's position is
    // touched; a ThumbPosition action is what brings the new value in.
    const std::optional<int> speed = SpeedAfterScroll(m_speed, windowsCode, thumb);
    if (!speed)
        return;
    m_speed = *speed;
    set_scroll_pos(kIdSpeedBar, m_speed);
}

bool ConfigDialog::on_ok()
{
    std::string error;
    if (!WriteSpeed(m_profile, m_speed, &error)) {
        // The dialog stays open: the choice is not lost and Annuler still leaves.
        return report_save_failure("La vitesse n'a pas pu être enregistrée : " + error);
    }
    return true;
}

} // namespace kvsave

#pragma once
// Dialog 2003: the saver's title and notice, and the speed on a scroll bar from "Lente"
// (1) to "Rapide" (100). OK writes the speed; Annuler writes nothing.

#include "platform/dialog.h"
#include "platform/profile.h"

#include <optional>
#include <string>

namespace kvsave {

constexpr int kIdTitle = 1001;
constexpr int kIdNotice = 107;
constexpr int kIdSpeedGroup = 101;
constexpr int kIdSlow = 104;
constexpr int kIdFast = 103;
constexpr int kIdSpeedBar = 100;

platform::DialogTemplate ConfigDialogTemplate();

// The speed after a scroll bar action with the Windows scroll code (0 line left ... 8 end
// of scroll), clamped to 1 to 100. nullopt for thumb tracking and end of scroll, which
// change nothing; codes above 8 keep the speed.
std::optional<int> SpeedAfterScroll(int speed, int code, int thumb);

class ConfigDialog : public platform::Dialog {
public:
    // titleAndNotice: "title|notice", as the finished saver carries it.
    ConfigDialog(platform::Profile profile, std::string titleAndNotice);

    int Speed() const { return m_speed; }

    void on_init() override;
    void on_hscroll(int id, platform::ScrollCode code, int thumb) override;
    bool on_ok() override;

private:
    platform::Profile m_profile;
    std::string m_titleAndNotice;
    int m_speed = 100;
};

} // namespace kvsave

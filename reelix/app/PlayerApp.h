#pragma once
// The saver's application: reads the settings and the animation, seeds the generator,
// starts the player window and the hand-off socket, and steps from the idle loop in Fast
// mode.

#include "app/Settings.h"
#include "state/Globals.h"

#include "platform/host.h"
#include "platform/time.h"
#include "platform/window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace reelix {

class CAnimation;
class CPlayerWnd;

// Where the bundled sample animation may be: the build tree first, then the install.
// The Windows saver carries it inside, as data resource kSampleResource, tried last.
std::vector<std::string> SampleAnimationPaths();
constexpr int kSampleResource = 200;

// Whether the file is an animation the saver can play; why not in *pWhy.
bool CanPlayAnimation(const std::string& strPath, std::string* pWhy);

class CPlayerApp {
public:
    CPlayerApp();
    ~CPlayerApp();

    // The configured animation, or when there is none or it cannot be used the bundled
    // sample (the files, then the program's own copy), with one line on stderr saying
    // why. False when not even the sample loads.
    bool LoadAnimation(const std::string& strFile, const std::vector<std::string>& samples);

    // Steps 3 to 6 of the start: settings, seed, window, socket (not for a preview, which
    // hands no picture on). False, with the reason, when the window cannot be made.
    bool StartSaver(platform::Display& display, const platform::WindowSpec& window_spec, const CSettings& settings,
                    std::string* pError, bool bHandOff = true);
    // The idle step: when the window steps from the idle loop (Fast, or under 1 ms a
    // frame), one Draw and at once again.
    int OnIdle();
    // Lets go of the window and the socket while the display still exists.
    void ExitInstance();

    CAnimation* Animation() { return m_pAnimation.get(); }
    CPlayerWnd* MainWnd() { return m_pMainWnd.get(); }
    CGlobals& Globals() { return m_globals; }

    // For tests: the ports the socket binds and sends to.
    uint16_t m_nPort;
    uint16_t m_nPeerPort;

private:
    CGlobals m_globals; // outlives the window and the socket, which use it
    std::unique_ptr<CAnimation> m_pAnimation;
    std::unique_ptr<CPlayerWnd> m_pMainWnd;
};

// Opens the screen to run on (X11 in the program, headless in tests); null with the
// reason when there is none.
using DisplayOpener = std::function<std::unique_ptr<platform::Display>(const platform::HostOptions& host, std::string* pError)>;

// The whole program: command line, dialog or saver. Returns the exit code.
int ReelixMain(const std::vector<std::string>& args, const DisplayOpener& openDisplay);

} // namespace reelix

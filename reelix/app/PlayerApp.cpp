/*
 * Takes the program from its arguments to an exit code. ReelixMain takes out the setting and host
 * options, lets ParseCommand judge the rest, and then ends, runs the dialog or goes on to the
 * saver. For the saver it reads the settings, loads an animation, opens the display and has
 * CPlayerApp make the window. From there the display's loop drives the picture, by OnIdle or by
 * the window's timer, until it quits. The window is built on the app's animation and globals, so
 * it is let go before them.
 */
#include "app/PlayerApp.h"

#include "anim/Animation.h"
#include "anim/ChunkReader.h"
#include "app/CommandLine.h"
#include "app/ConfigDlg.h"
#include "net/HandoffSocket.h"
#include "player/PlayerWnd.h"

#include "platform/host.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/rand15.h"
#include "platform/setting_options.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace reelix {

// Both paths are fixed at build time. With neither macro defined the list is empty and
// LoadAnimation goes straight to the copy inside the program.
std::vector<std::string> SampleAnimationPaths()
{
    std::vector<std::string> paths;
#ifdef REELIX_SAMPLE_BUILD
    paths.push_back(REELIX_SAMPLE_BUILD);
#endif
#ifdef REELIX_SAMPLE_INSTALL
    paths.push_back(REELIX_SAMPLE_INSTALL);
#endif
    return paths;
}

CPlayerApp::CPlayerApp()
    : m_nPort(kHandoffPort)
    , m_nPeerPort(kHandoffPort)
{
}

CPlayerApp::~CPlayerApp()
{
    ExitInstance();
}

// May run twice, from ReelixMain and again from the destructor, since resetting an empty pointer
// does nothing. The window goes first, while the socket it can reach through m_globals is still
// there.
void CPlayerApp::ExitInstance()
{
    m_pMainWnd.reset();
    m_globals.g_pSocket.reset();
}

namespace {

// Loads an animation from its file image; the reason in *pWhy when it cannot be played.
std::unique_ptr<CAnimation> LoadBlock(CLocalMemBlock& block, std::string* pWhy)
{
    if (block.Size() == 0) {
        *pWhy = "the file is empty";
        return nullptr;
    }
    auto animation = std::make_unique<CAnimation>();
    if (!animation->Load(&block)) {
        *pWhy = animation->Error();
        return nullptr;
    }
    // A file can load and still have nothing to show. Refusing it here means StartSaver gets at
    // least one frame and a display size of at least 1 by 1.
    if (animation->FrameCount() <= 0 || animation->DisplayWidth() <= 0 || animation->DisplayHeight() <= 0) {
        *pWhy = "it holds no picture to show";
        return nullptr;
    }
    return animation;
}

// Reads and loads one file; the reason in *pWhy when it cannot be played.
std::unique_ptr<CAnimation> LoadFile(const std::string& strPath, std::string* pWhy)
{
    CLocalMemBlock block;
    if (!ReadAnimationFile(block, strPath, pWhy)) {
        // The caller names the file already.
        if (pWhy->starts_with(strPath + ": "))
            pWhy->erase(0, strPath.size() + 2);
        return nullptr;
    }
    return LoadBlock(block, pWhy);
}

// The sample that travels inside the program (the Windows saver's resources).
std::unique_ptr<CAnimation> LoadBundledSample(std::string* pWhy)
{
    std::span<const uint8_t> data = platform::program_data_resource(kSampleResource);
    // The reason is left as it was, so LoadAnimation reports what the last sample file said, or
    // "it was not found" when there was no file to try.
    if (data.empty())
        return nullptr;
    CLocalMemBlock block;
    block.Alloc(data.size());
    {
        // The inner block ends the lock before LoadBlock takes the memory over.
        CMemLock lock(block);
        std::copy(data.begin(), data.end(), lock.Address());
    }
    return LoadBlock(block, pWhy);
}

} // namespace

// Loads the whole file and drops the result, so the dialog judges a file by the same steps the
// saver uses. pWhy must point to a string, since LoadBlock writes through it unchecked.
bool CanPlayAnimation(const std::string& strPath, std::string* pWhy)
{
    return LoadFile(strPath, pWhy) != nullptr;
}

bool CPlayerApp::LoadAnimation(const std::string& strFile, const std::vector<std::string>& samples)
{
    std::string why;
    if (strFile.empty()) {
        why = "no animation is configured";
    } else {
        m_pAnimation = LoadFile(strFile, &why);
        if (m_pAnimation)
            return true;
        why = "cannot play \"" + strFile + "\": " + why;
    }
    // Every failed file replaces this text, so the final message gives the reason of the last one
    // tried.
    std::string sampleWhy = "it was not found";
    // Runs one turn more than there are samples: with two paths, 0 and 1 try the files and 2 tries
    // the program's own copy. With no paths that copy is the first attempt.
    for (size_t i = 0; i <= samples.size(); ++i) {
        m_pAnimation = i < samples.size() ? LoadFile(samples[i], &sampleWhy) : LoadBundledSample(&sampleWhy);
        if (m_pAnimation) {
            std::fprintf(stderr, "reelix: %s; playing the sample animation\n", why.c_str());
            return true;
        }
    }
    std::fprintf(stderr, "reelix: %s, and the sample animation cannot be played either (%s)\n", why.c_str(),
                 sampleWhy.c_str());
    return false;
}

// LoadAnimation must have returned true before, because m_pAnimation is dereferenced here. The
// globals are filled and the generator seeded before the window is built, so that Start already
// finds them set.
bool CPlayerApp::StartSaver(platform::Display& display, const platform::WindowSpec& window_spec,
                            const CSettings& settings, std::string* pError, bool bHandOff)
{
    m_globals.g_bBouncing = settings.bBouncing != 0;
    m_globals.g_bFast = settings.bFast != 0;
    m_globals.g_bAutoReverse = settings.bAutoReverse != 0;

    platform::srand15(platform::fresh_seed());

    m_pMainWnd = std::make_unique<CPlayerWnd>(display, *m_pAnimation, window_spec, m_globals);
    if (!m_pMainWnd->Start(pError)) {
        // The caller may close the display right after a failure, so no half-started window is
        // kept.
        m_pMainWnd.reset();
        return false;
    }
    if (bHandOff) {
        // The copies on one display (one per monitor under XScreenSaver) meet by its name.
        const std::string strGroup = display.name().empty() ? std::string() : "reelix " + display.name();
        // A display named ":0" gives the group "reelix :0"; one without a name leaves the group
        // empty.
        SetupHandoff(m_globals, display.loop(), *m_pMainWnd, settings.strLeft, settings.strRight, m_nPort,
                     m_nPeerPort, platform::resolve_ipv4, strGroup);
    }
    // The callback keeps this, so the app has to stay in place for as long as the loop may run. It
    // remains set after ExitInstance, which is why OnIdle checks the window for null.
    display.loop().set_idle([this] { return OnIdle(); });
    return true;
}

int CPlayerApp::OnIdle()
{
    if (!m_pAnimation || !m_pMainWnd || !m_pMainWnd->StepsFromIdle())
        return platform::Loop::kNoIdleWish;
    m_pMainWnd->Draw();
    return 0;
}

namespace {

// The option table is a static inside SettingOptions, built on first call, so it is ready here
// whichever source file is initialised first.
const std::string kHelp = std::string(
    "usage: reelix [/s | /p ID | /c] [OPTION...]   (also -s, s, -c, c; --root, --window-id ID, --window)\n"
    "  /s              play the configured animation full screen; any input ends it\n"
    "  /p ID           play it in window ID until that goes, decimal or 0x-hex (also /l ID)\n"
    "  /c, none        the settings dialog (/c:ID: owned by window ID)\n"
    "  --root          draw into $XSCREENSAVER_WINDOW, else the root window\n"
    "  --window-id ID  draw into window ID (decimal or 0x-hex)\n"
    "  --window        run in an ordinary window (Escape ends it)\n"
    "  --backend x11|wayland  the window system (default: Wayland when WAYLAND_DISPLAY is set)\n"
    "  --help          this text\n"
    "  --version       the program's name and version\n"
    "Settings for this run, not with /c (never written to the file):\n")
    + platform::setting_options_usage(SettingOptions()) +
    "Without them the settings file holds: ${XDG_CONFIG_HOME:-$HOME/.config}/reelix/Reelix.ini:\n"
    "  [Film] Name; [Config] Bouncing, Fast, AutoReverse; [Network] Left, Right.\n"
    "Under XScreenSaver (--root, or $XSCREENSAVER_WINDOW set) the file is not read: the\n"
    "built-in defaults (the sample, wandering, no neighbours) hold unless an option says.\n"
    "With no animation configured, or one it cannot play, the bundled sample plays.\n"
    "Neighbours take the picture over UDP port 15878.\n";

} // namespace

int ReelixMain(const std::vector<std::string>& argsIn, const DisplayOpener& openDisplay)
{
    std::vector<std::string> args = argsIn;
    // Help and version count only as the sole argument; beside others they go on to the option
    // parsers.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kHelp.c_str(), stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version")
        return platform::print_version("reelix");
    std::string error;
    auto values = platform::take_setting_options(args, SettingOptions(), &error);
    if (!values)
        return platform::usage_error("reelix", error, kHelp);
    auto host = platform::take_host_options(args, &error);
    if (!host)
        return platform::usage_error("reelix", error, kHelp);
    // Taken after the options are gone, so the message quotes just the part that was not
    // understood.
    const std::string strText = CommandText(args);
    const CCommand command = ParseCommand(args, host->target != platform::HostOptions::Target::None);
    switch (command.command) {
    case ECommand::Invalid:
        return platform::usage_error("reelix",
                                     "unknown command line \"" + strText + "\"" +
                                         (command.strError.empty() ? "" : " (" + command.strError + ")"),
                                     kHelp);
    case ECommand::Password:
        return 0; // the system's business
    case ECommand::Configure:
        // An empty command line means Configure too, so "--film x.rlx" without /s ends here with a
        // usage error.
        if (!values->empty())
            return platform::usage_error("reelix", "the settings options are for a saver run; the dialog edits the file", kHelp);
        return RunConfigDialog(command.nWindow) < 0 ? 1 : 0;
    case ECommand::Saver:
    case ECommand::Preview:
        break;
    }

    // Has to come before the profile is made and read, so that a hosted run sees the defaults and
    // its own options instead of the file.
    if (platform::hosted_by_xscreensaver(*host))
        platform::Profile::read_no_stored_settings();
    platform::Profile profile = SettingsProfile();
    profile.set_overrides(*values);
    CSettings settings = ReadSaverSettings(profile);
    CPlayerApp app;
    // Loaded before the display is opened, so a run with nothing to play ends without a window.
    if (!app.LoadAnimation(settings.strFile, SampleAnimationPaths()))
        return 1;

    auto display = openDisplay(*host, &error);
    if (!display) {
        std::fprintf(stderr, "reelix: cannot open the display: %s\n", error.c_str());
        return 1;
    }
    platform::WindowSpec fallback;
    fallback.kind = platform::WindowKind::FullScreen;
    fallback.class_name = "Reelix";
    platform::WindowSpec window_spec = platform::host_window_spec(*host, *display, fallback);
    // A preview goes into the window named by /p, whatever kind the host options gave.
    if (command.command == ECommand::Preview) {
        window_spec.kind = platform::WindowKind::Child;
        window_spec.parent = command.nWindow;
    }
    if (window_spec.kind == platform::WindowKind::Normal)
        window_spec.title = "Reelix";
    if (window_spec.class_name.empty())
        window_spec.class_name = "Reelix";
    if (!app.StartSaver(*display, window_spec, settings, &error, command.command != ECommand::Preview)) {
        std::fprintf(stderr, "reelix: cannot make the saver window: %s\n", error.c_str());
        return 1;
    }
    // A host's signal stops the saver the ordinary way, so that the picture is still
    // handed on; main then ends the program by that signal.
    platform::Loop& loop = display->loop();
    // The callback holds references, which stay good because app and display both live until this
    // function returns.
    platform::stop_on_end_signals(loop, [&loop, &app] {
        if (app.MainWnd())
            app.MainWnd()->Stop();
        loop.quit(0);
    });
    int nCode = display->loop().run();
    // app was declared before display and is destroyed after it. The window and the socket must
    // therefore go here, while the display and its loop still exist.
    app.ExitInstance();
    return nCode;
}

} // namespace reelix

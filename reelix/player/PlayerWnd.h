#pragma once
// The saver's window: black, with the animation moving about it. Each step moves the
// picture, draws the current frame and blackens the strips the old position left.

#include "gfx/ColourPalette.h"
#include "net/HandoffMessage.h"
#include "net/HandoffSocket.h"
#include "player/Motion.h"
#include "state/Globals.h"

#include "platform/image.h"
#include "platform/loop.h"
#include "platform/window.h"

#include <memory>
#include <optional>
#include <vector>

namespace reelix {

class CAnimation;

class CPlayerWnd : public CHandoffView {
public:
    static constexpr int kTimerId = 42;

    // Draws the initial heading from the program's generator; seed it first.
    // Reads and writes the program's globals (owned by the caller) while it runs.
    CPlayerWnd(platform::Display& display, CAnimation& animation, platform::WindowSpec window_spec,
               CGlobals& globals);
    ~CPlayerWnd() override;
    CPlayerWnd(const CPlayerWnd&) = delete;
    CPlayerWnd& operator=(const CPlayerWnd&) = delete;

    // Makes and shows the window, blackens it, starts the timer (unless Fast) and draws
    // the first step. False, with the reason, when the window cannot be made.
    bool Start(std::string* pError = nullptr);
    // Hands the picture on, stops the timer, lets go of the screen and closes the socket.
    // Safe to call more than once; later steps draw nothing.
    void Stop();
    // One step of motion and frame order, then painting.
    void Draw();
    void Step();

    // With Fast, or an animation that asks for less than 1 ms a frame, the steps come
    // from the idle loop, back to back, and there is no timer.
    bool StepsFromIdle() const;

    CPlayerMotion& Motion() { return m_motion; }
    const CPlayerMotion& Motion() const { return m_motion; }
    // A picture from a neighbouring machine comes in on the outermost monitor on its
    // side: kind 1 (enter at the right edge) on the rightmost, kind 2 on the leftmost.
    // Moves the picture there (erased where it was) and answers its motion.
    CPlayerMotion& MotionForArrival(int32_t nKind);
    // For the socket: an offer places the picture on the monitor MotionForArrival picks,
    // as ReceiveMessage says; the window's place orders the copies on one display.
    CArrival Arrive(const CHandoffMessage& message) override;
    CPlace Place() const override;
    platform::Window* Window() { return m_pWindow.get(); }
    // The monitors of a full-screen window are neighbours, left to right; the picture is
    // on one of them at a time. Elsewhere the window is the one view.
    size_t ViewCount() const { return m_views.empty() ? 1 : m_views.size(); }
    size_t ViewIndex() const { return m_nView; }
    platform::Window& View() { return m_views.empty() ? *m_pWindow : *m_views[m_nView]; }
    bool Stopped() const { return m_bStopped; }
    bool TimerRunning() const { return m_nTimer.has_value(); }

private:
    void OnEvent(const platform::Event& event);
    // A pointer that moved more than 3 pixels from where it was first seen ends the saver.
    void CheckPointer(platform::Point position);
    void EndOnInput();
    void EraseTrail();
    // Black over the area of the window or a view, and the current frame where it was
    // last drawn when that is there.
    void Repaint(platform::Window& target, platform::Rect area);
    // At an inner edge the monitor on that side takes the picture, by the hand-off rules
    // between machines; at an outer edge the network neighbour is offered it.
    void OnEdge(EEdge edge);
    // The picture leaves this monitor (erased as when it goes away) and enters the next.
    void HandOver();
    void EnterView(size_t nView, const CHandoffMessage& message);
    void Blit(const CFrameBitmap& bitmap);
    CStepRules Rules() const;

    platform::Display& m_display;
    CGlobals& m_globals;
    CAnimation& m_animation;
    platform::WindowSpec m_spec;
    std::unique_ptr<platform::Window> m_pWindow;
    std::vector<std::unique_ptr<platform::Window>> m_views; // children of m_pWindow, one per monitor
    size_t m_nView = 0;                                      // where the picture is
    struct CLocalHandoff {
        size_t nTo;
        CHandoffMessage message;
    };
    std::optional<CLocalHandoff> m_handOver; // met an inner edge in this step
    CPlayerMotion m_motion;
    CPaletteDC m_screenDC;
    std::unique_ptr<CPaletteSelector> m_pSelector;
    std::optional<platform::Loop::TimerId> m_nTimer;
    bool m_bStopped = false;
    std::optional<platform::Point> m_firstPointer;

    // The frame as 32-bit pixels, converted again only when the frame or colours change.
    platform::Image m_frame;
    int m_nFrameShown = -1;
    unsigned m_nSerialShown = 0;
};

} // namespace reelix

#pragma once
// The saver's window: black, with the animation moving about it. Each step moves the
// picture, draws the current frame and blackens the strips the old position left.

#include "gfx/ColourPalette.h"
#include "player/Motion.h"

#include "platform/image.h"
#include "platform/loop.h"
#include "platform/window.h"

#include <memory>
#include <optional>

namespace reelix {

class CAnimation;

class CPlayerWnd {
public:
    static constexpr int kTimerId = 42;

    // Draws the initial heading from the program's generator; seed it first.
    CPlayerWnd(platform::Display& display, CAnimation& animation, platform::WindowSpec window_spec);
    ~CPlayerWnd();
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
    platform::Window* Window() { return m_pWindow.get(); }
    bool Stopped() const { return m_bStopped; }
    bool TimerRunning() const { return m_nTimer.has_value(); }
    const CPaletteDC& ScreenDC() const { return m_screenDC; }

private:
    void OnEvent(const platform::Event& event);
    // A pointer that moved more than 3 pixels from where it was first seen ends the saver.
    void CheckPointer(platform::Point position);
    void EndOnInput();
    void EraseTrail();
    // Black over the area, and the current frame where it was last drawn.
    void Repaint(platform::Rect area);
    void Blit(const CFrameBitmap& bitmap);
    CStepRules Rules() const;

    platform::Display& m_display;
    CAnimation& m_animation;
    platform::WindowSpec m_spec;
    std::unique_ptr<platform::Window> m_pWindow;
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

#include "player/PlayerWnd.h"

#include "anim/Animation.h"
#include "app/Globals.h"
#include "net/HandoffSocket.h"

#include "platform/rand15.h"

#include <chrono>
#include <cstdlib>

namespace reelix {

namespace {

constexpr uint32_t kBlack = 0;

int Rand()
{
    return platform::rand15();
}

platform::Rect ToRect(const RECT& r)
{
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

} // namespace

CPlayerWnd::CPlayerWnd(platform::Display& display, CAnimation& animation, platform::WindowSpec window_spec)
    : m_display(display)
    , m_animation(animation)
    , m_spec(std::move(window_spec))
    , m_motion(Rand)
{
}

CPlayerWnd::~CPlayerWnd()
{
    Stop();
}

bool CPlayerWnd::Start(std::string* pError)
{
    m_pWindow = m_display.create_window(m_spec, pError);
    if (!m_pWindow)
        return false;
    m_pWindow->set_event_handler([this](const platform::Event& event) { OnEvent(event); });

    platform::Size screen = m_pWindow->size();
    m_motion.Start(screen.width, screen.height, m_animation.DisplayWidth(), m_animation.DisplayHeight());

    m_pSelector = std::make_unique<CPaletteSelector>(m_screenDC, m_animation.Palette());
    m_screenDC.RealizePalette();

    m_pWindow->fill({0, 0, screen.width + 1, screen.height + 1}, kBlack);

    if (!StepsFromIdle())
        m_nTimer = m_display.loop().start_timer(std::chrono::milliseconds(m_animation.Interval()),
                                                [this] { Draw(); });
    Draw();
    return true;
}

bool CPlayerWnd::StepsFromIdle() const
{
    return g_bFast || m_animation.Interval() == 0;
}

void CPlayerWnd::Stop()
{
    SendParting();
    if (m_nTimer) {
        m_display.loop().stop_timer(*m_nTimer);
        m_nTimer.reset();
    }
    m_pSelector.reset();
    m_bStopped = true;
    g_pSocket.reset();
}

CStepRules CPlayerWnd::Rules() const
{
    return {g_bAway, g_bBouncing, g_bAutoReverse, m_animation.FrameCount(), m_animation.PingPong()};
}

void CPlayerWnd::Step()
{
    m_motion.Step(Rules(), Rand, [this](EEdge edge) { SendHandoff(edge, m_motion); });
}

void CPlayerWnd::Draw()
{
    if (m_bStopped || !m_pWindow)
        return;
    Step();
    if (m_motion.m_bDrawn) {
        if (CFrameBitmap* pBitmap = m_animation.GetFrame(m_motion.m_nFrame)) {
            m_animation.Palette().Select(m_screenDC, false);
            m_screenDC.RealizePalette();
            Blit(*pBitmap);
        }
    }
    EraseTrail();
    m_pWindow->flush();
}

void CPlayerWnd::Repaint(platform::Rect area)
{
    m_pWindow->fill(area, kBlack);
    // The picture where it stands, not black until the next step: with a slow animation
    // that may be seconds away.
    if (!m_bStopped && m_motion.m_bDrawn)
        if (CFrameBitmap* pBitmap = m_animation.GetFrame(m_motion.m_nFrame))
            Blit(*pBitmap);
    m_pWindow->flush();
}

void CPlayerWnd::Blit(const CFrameBitmap& bitmap)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w <= 0 || h <= 0)
        return;
    if (m_frame.width() != w || m_frame.height() != h) {
        m_frame = platform::Image(w, h, platform::PixelFormat::Xrgb32);
        m_nFrameShown = -1;
    }
    if (m_nFrameShown != m_animation.CurrentFrame() || m_nSerialShown != bitmap.TableSerial()) {
        bitmap.ToXrgb(m_frame.row32(0), size_t(m_frame.stride()));
        m_nFrameShown = m_animation.CurrentFrame();
        m_nSerialShown = bitmap.TableSerial();
    }
    const int dw = m_animation.DisplayWidth(), dh = m_animation.DisplayHeight();
    platform::Rect dst {m_motion.m_nDrawX, m_motion.m_nDrawY, dw, dh};
    if (m_motion.m_bMirrored) {
        dst.x = m_motion.m_nDrawX + dw - 1;
        dst.width = -dw;
    }
    m_pWindow->blit(m_frame.view(), {0, 0, w, h}, dst);
}

void CPlayerWnd::EraseTrail()
{
    RECT strips[4];
    int n = TrailStrips(m_motion, m_animation.DisplayWidth(), m_animation.DisplayHeight(), strips);
    for (int i = 0; i < n; ++i)
        m_pWindow->fill(ToRect(strips[i]), kBlack);
}

void CPlayerWnd::EndOnInput()
{
    Stop();
    if (m_pWindow)
        m_pWindow->request_close();
}

void CPlayerWnd::CheckPointer(platform::Point position)
{
    if (!m_firstPointer) {
        m_firstPointer = position;
        return;
    }
    if (std::abs(position.x - m_firstPointer->x) + std::abs(position.y - m_firstPointer->y) > 3)
        EndOnInput();
}

void CPlayerWnd::OnEvent(const platform::Event& event)
{
    using platform::EventType;
    const platform::WindowKind kind = m_pWindow->kind();
    switch (event.type) {
    case EventType::Close:
        // The window goes: this is where the original stopped and posted its quit message.
        Stop();
        m_display.loop().quit(0);
        return;
    case EventType::Expose:
        Repaint(event.area);
        return;
    case EventType::Resize:
        m_motion.m_nMaxX = event.size.width - m_animation.DisplayWidth();
        m_motion.m_nMaxY = event.size.height - m_animation.DisplayHeight();
        m_pWindow->fill({0, 0, event.size.width + 1, event.size.height + 1}, kBlack);
        return;
    default:
        break;
    }

    // A host's window belongs to the host, input included; an ordinary window ends on
    // Escape only.
    if (kind == platform::WindowKind::Child)
        return;
    if (kind == platform::WindowKind::Normal) {
        if (event.type == EventType::KeyDown && event.key == platform::key::Escape)
            EndOnInput();
        return;
    }

    switch (event.type) {
    case EventType::MouseMove:
        CheckPointer(event.screen_position);
        break;
    case EventType::Deactivate:
        CheckPointer(m_pWindow->pointer_position());
        break;
    case EventType::ButtonDown: {
        // Nudge the pointer so that the host sees it move, then end as for a key.
        platform::Point p = m_pWindow->pointer_position();
        m_pWindow->set_pointer_position({p.x + 1, p.y + 1});
        platform::Point q = m_pWindow->pointer_position();
        int x = p.x + 1;
        if (q.x != p.x + 1 && q.y != p.y + 1)
            x = p.x - 1;
        m_pWindow->set_pointer_position({x, p.y - 1});
        EndOnInput();
        break;
    }
    case EventType::KeyDown:
        EndOnInput();
        break;
    default:
        break;
    }
}

} // namespace reelix

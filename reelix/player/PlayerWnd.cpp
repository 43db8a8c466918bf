#include "player/PlayerWnd.h"

#include "anim/Animation.h"

#include "platform/monitors.h"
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

CPlayerWnd::CPlayerWnd(platform::Display& display, CAnimation& animation, platform::WindowSpec window_spec,
                       CGlobals& globals)
    : m_display(display)
    , m_globals(globals)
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
    m_views = platform::create_monitor_views(m_display, *m_pWindow, false);
    for (auto& view : m_views) {
        platform::Window* v = view.get();
        v->set_event_handler([this, v](const platform::Event& event) {
            if (event.type == platform::EventType::Expose)
                Repaint(*v, event.area);
        });
    }
    // X reports no move when the window appears: the pointer's place now is the first one.
    if (m_spec.kind == platform::WindowKind::FullScreen)
        m_firstPointer = m_pWindow->pointer_position();

    // The picture starts on the leftmost monitor.
    m_nView = 0;
    platform::Size screen = View().size();
    m_motion.Start(screen.width, screen.height, m_animation.DisplayWidth(), m_animation.DisplayHeight());

    m_pSelector = std::make_unique<CPaletteSelector>(m_screenDC, m_animation.Palette());
    m_screenDC.RealizePalette();

    platform::Size whole = m_pWindow->size();
    m_pWindow->fill({0, 0, whole.width + 1, whole.height + 1}, kBlack);
    for (auto& view : m_views)
        view->fill({0, 0, view->size().width, view->size().height}, kBlack);

    if (!StepsFromIdle())
        m_nTimer = m_display.loop().start_timer(std::chrono::milliseconds(m_animation.Interval()),
                                                [this] { Draw(); });
    Draw();
    return true;
}

bool CPlayerWnd::StepsFromIdle() const
{
    return m_globals.g_bFast || m_animation.Interval() == 0;
}

void CPlayerWnd::Stop()
{
    SendParting(m_globals);
    if (m_nTimer) {
        m_display.loop().stop_timer(*m_nTimer);
        m_nTimer.reset();
    }
    m_pSelector.reset();
    m_bStopped = true;
    m_globals.g_pSocket.reset();
}

CStepRules CPlayerWnd::Rules() const
{
    return {m_globals.g_bAway, m_globals.g_bBouncing, m_globals.g_bAutoReverse, m_animation.FrameCount(),
            m_animation.PingPong()};
}

void CPlayerWnd::Step()
{
    m_handOver.reset();
    m_motion.Step(Rules(), Rand, [this](EEdge edge) { OnEdge(edge); });
}

void CPlayerWnd::OnEdge(EEdge edge)
{
    const bool bLeft = edge == EEdge::Left;
    const CHandoffMessage offer =
        MakeHandoff(bLeft ? kKindEnterRight : kKindEnterLeft, m_motion.m_y, m_motion.m_nMaxY, m_motion.m_nHeading);
    if (bLeft ? m_nView > 0 : m_nView + 1 < ViewCount()) {
        m_handOver = CLocalHandoff {bLeft ? m_nView - 1 : m_nView + 1, offer};
        return;
    }
    SendHandoff(m_globals, bLeft ? ESide::Left : ESide::Right, offer);
}

void CPlayerWnd::HandOver()
{
    const CLocalHandoff handOver = *m_handOver;
    m_handOver.reset();
    // The next monitor answers at once: this one draws nothing more and erases the old
    // place with its margin, before the other one ever draws.
    m_motion.m_nDrawX = -1;
    m_motion.m_bDrawn = false;
    EraseTrail();
    View().flush();
    EnterView(handOver.nTo, handOver.message);
}

void CPlayerWnd::EnterView(size_t nView, const CHandoffMessage& message)
{
    m_nView = nView;
    platform::Size size = View().size();
    m_motion.m_nMaxX = size.width - m_animation.DisplayWidth();
    m_motion.m_nMaxY = size.height - m_animation.DisplayHeight();
    // As a machine receives it: the same relative height, just inside the edge, the
    // sender's heading; the frame order goes on, and nothing is drawn here yet.
    CArrival arrival = ReceiveMessage(message, m_motion.m_nMaxX, m_motion.m_nMaxY);
    m_motion.m_x = arrival.x;
    m_motion.m_y = arrival.y;
    m_motion.m_nHeading = arrival.nHeading;
    m_motion.m_nTurn = 0;
    m_motion.m_nDrawX = -1;
    m_motion.m_bDrawn = false;
    m_motion.m_bPrevDrawn = false;
}

CPlayerMotion& CPlayerWnd::MotionForArrival(int32_t nKind)
{
    size_t nTo = m_nView;
    if (nKind == kKindEnterRight)
        nTo = ViewCount() - 1;
    else if (nKind == kKindEnterLeft)
        nTo = 0;
    if (nTo == m_nView || !m_pWindow)
        return m_motion;
    // Shown on another monitor now: erased there first, as when it goes away.
    m_motion.m_nPrevX = m_motion.m_nDrawX;
    m_motion.m_nPrevY = m_motion.m_nDrawY;
    m_motion.m_bPrevDrawn = m_motion.m_bDrawn;
    m_motion.m_nDrawX = -1;
    m_motion.m_bDrawn = false;
    EraseTrail();
    View().flush();
    // The caller places it from the message, as on a machine with one monitor.
    EnterView(nTo, CHandoffMessage {nKind, 32768, 0});
    return m_motion;
}

CArrival CPlayerWnd::Arrive(const CHandoffMessage& message)
{
    CPlayerMotion& motion = MotionForArrival(message.nKind);
    CArrival arrival = ReceiveMessage(message, motion.m_nMaxX, motion.m_nMaxY);
    if (arrival.action == CArrival::EAction::Enter) {
        motion.m_x = arrival.x;
        motion.m_y = arrival.y;
        motion.m_nHeading = arrival.nHeading;
    }
    return arrival;
}

CPlace CPlayerWnd::Place() const
{
    platform::Point origin = m_pWindow ? m_pWindow->screen_origin() : platform::Point {};
    return {origin.x, origin.y};
}

void CPlayerWnd::Draw()
{
    if (m_bStopped || !m_pWindow)
        return;
    Step();
    if (m_handOver)
        HandOver();
    if (m_motion.m_bDrawn) {
        if (CFrameBitmap* pBitmap = m_animation.GetFrame(m_motion.m_nFrame)) {
            m_animation.Palette().Select(m_screenDC, false);
            m_screenDC.RealizePalette();
            Blit(*pBitmap);
        }
    }
    EraseTrail();
    View().flush();
}

void CPlayerWnd::Repaint(platform::Window& target, platform::Rect area)
{
    target.fill(area, kBlack);
    // The picture where it stands, not black until the next step: with a slow animation
    // that may be seconds away.
    if (!m_bStopped && m_motion.m_bDrawn && &target == &View())
        if (CFrameBitmap* pBitmap = m_animation.GetFrame(m_motion.m_nFrame))
            Blit(*pBitmap);
    target.flush();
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
    View().blit(m_frame.view(), {0, 0, w, h}, dst);
}

void CPlayerWnd::EraseTrail()
{
    RECT strips[4];
    int n = TrailStrips(m_motion, m_animation.DisplayWidth(), m_animation.DisplayHeight(), strips);
    for (int i = 0; i < n; ++i)
        View().fill(ToRect(strips[i]), kBlack);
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
        // The window goes: the saver stops (handing the picture on) and the program ends.
        Stop();
        m_display.loop().quit(0);
        return;
    case EventType::Expose:
        Repaint(*m_pWindow, event.area);
        return;
    case EventType::Resize:
        if (!m_views.empty())
            return; // the monitors keep their sizes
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
    case EventType::Deactivate: // keys would go to another program
    case EventType::MonitorsChanged:
        EndOnInput();
        break;
    default:
        break;
    }
}

} // namespace reelix

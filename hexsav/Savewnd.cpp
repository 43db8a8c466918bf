#include "Savewnd.h"

#include "resources.h"

bool CSaveWnd::Create(std::string* error)
{
    platform::WindowSpec spec;
    spec.kind = platform::WindowKind::FullScreen;
    spec.title = res::kAppTitle;
    spec.class_name = res::kSaverClass;
    return CMyWnd::Create(spec, error);
}

bool CSaveWnd::ClosesOn(const platform::Event& e, platform::Point& first)
{
    using platform::EventType;
    switch (e.type) {
    case EventType::MouseMove:
        // the first report only says where the pointer is; any later other place ends it
        if (first.x == -1 && first.y == -1) {
            first = e.position;
            return false;
        }
        return e.position.x != first.x || e.position.y != first.y;
    case EventType::ButtonDown:
    case EventType::KeyDown:
    case EventType::Deactivate:
        return true;
    default:
        return false;
    }
}

void CSaveWnd::OnEvent(const platform::Event& e)
{
    if (ClosesOn(e, m_ptFirstMouse))
        PostClose();
    CMyWnd::OnEvent(e);
}

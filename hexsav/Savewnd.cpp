#include "Savewnd.h"

#include "resources.h"

bool CSaveWnd::Create(std::string* error)
{
    platform::WindowSpec want;
    want.kind = platform::WindowKind::FullScreen;
    want.title = res::kAppTitle;
    want.class_name = res::kSaverClass;
    if (!CMyWnd::Create(want, error))
        return false;
    // X reports no move when the window appears: the pointer's place now is the first one.
    m_ptFirstMouse = m_display.pointer_position();
    return true;
}

void CSaveWnd::OnEvent(const platform::Event& e)
{
    if (ClosesOn(e, m_ptFirstMouse))
        PostClose();
    CMyWnd::OnEvent(e);
}

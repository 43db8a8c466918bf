#include "Savewnd.h"

#include "resources.h"

bool CSaveWnd::Create(std::string* error)
{
    platform::WindowSpec want;
    want.kind = platform::WindowKind::FullScreen;
    want.title = res::kAppTitle;
    want.class_name = res::kSaverClass;
    return CMyWnd::Create(want, error);
}

void CSaveWnd::OnEvent(const platform::Event& e)
{
    if (ClosesOn(e, m_ptFirstMouse))
        PostClose();
    CMyWnd::OnEvent(e);
}

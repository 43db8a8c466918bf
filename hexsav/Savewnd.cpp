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

void CSaveWnd::OnEvent(const platform::Event& e)
{
    if (ClosesOn(e, m_ptFirstMouse))
        PostClose();
    CMyWnd::OnEvent(e);
}

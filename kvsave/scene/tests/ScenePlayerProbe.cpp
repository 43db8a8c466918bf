// A stand-in player for the tests: reads the scene appended to its own file, as the real
// player does, and prints what it found.

#include "scene/AppendedScene.h"
#include "scene/KvsaveDoc.h"

#include <cstdio>

int main()
{
    kvsave::CKvsaveDoc doc;
    std::string error;
    if (!doc.LoadFromModule(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string title, notice;
    kvsave::SplitTitleAndNotice(kvsave::TitleAndNotice(), &title, &notice);
    std::printf("title=%s notice=%s scene=%s sprites=%zu\n", title.c_str(), notice.c_str(), doc.m_strTitle.c_str(),
                doc.m_sprites.GetCount());
    return 0;
}

// Stand-in player while the platform layer is missing: reads its scene and says so.
#include "scene/AppendedScene.h"
#include "scene/KvsaveDoc.h"

#include <cstdio>

int main()
{
    kvsave::CKvsaveDoc doc;
    std::string error;
    if (!doc.LoadFromModule(&error)) {
        std::fprintf(stderr, "kvsave: %s\n", error.c_str());
        return 1;
    }
    std::printf("kvsave: scene with %zu sprites; built without a display layer\n", doc.m_sprites.GetCount());
    return 0;
}

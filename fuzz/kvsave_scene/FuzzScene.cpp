// The scene reader on arbitrary bytes; what it accepts is written back, given a background
// and played for a few ticks, sprite by sprite and through the compositor, so the
// conversions, the sprite code and the dirty rectangles see fuzzed scenes too.

#include "compositor/SceneWnd.h"
#include "dib/DIB8BPP.h"
#include "scene/Archive.h"
#include "scene/KvsaveDoc.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteView.h"

#include <cstdlib>

namespace {

struct View : kvsave::CSpriteView {
    int GetSceneWidth() const override { return 64; }
    int GetSceneHeight() const override { return 48; }
    void AddDirty(const kvsave::Rect&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvsave::CKvsaveDoc doc;
    size_t consumed = 0;
    if (!doc.LoadFromBytes(std::span(data, size), nullptr, &consumed))
        return 0;
    if (consumed > size)
        std::abort();
    try {
        doc.SaveToBytes();
    } catch (const kvsave::ArchiveError&) {
    }
    kvsave::CDIB8BPP buffer;
    buffer.SetBlock(doc.BuildBackground(64, 48));
    if (!buffer.HasImage())
        buffer.Create(64, 48);
    View view;
    kvsave::Rect all{0, 0, 64, 48};
    for (kvsave::CSprite* s : doc.m_sprites) {
        kvsave::CAnimSprite play(*s);
        play.Prepare();
        play.m_nBounceHeight = 20;
        for (int tick = 0; tick < 4; ++tick) {
            play.Update(&view);
            play.Render(&buffer, &all);
        }
    }
    kvsave::CSceneWnd scene;
    scene.SetScene(&doc, 64, 48);
    for (int tick = 0; tick < 8; ++tick)
        scene.Tick();
    return 0;
}

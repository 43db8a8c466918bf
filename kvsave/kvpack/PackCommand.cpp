// kvpack pack --scene FILE [--title T] [--notice N] -o SAVER [--player PLAYER]

#include "kvpack/Commands.h"
#include "kvpack/SaverFile.h"
#include "scene/KvsaveDoc.h"

namespace kvpack {

int RunPack(const PackOptions& o)
{
    Bytes scene;
    std::string error;
    if (!ReadInput(o.scene, platform::kSceneFileLimit, &scene, &error))
        return Fail(error);
    // The stream must read as a whole, and end where its last record ends.
    kvsave::CKvsaveDoc doc;
    if (!doc.LoadFromBytes(scene, &error))
        return Fail(InputName(o.scene) + ": " + error);
    // The saver is listed and its dialog headed by this title, the scene's own unless given.
    const std::string title = o.title.value_or(doc.m_strTitle);
    std::string titleAndNotice;
    if (!MakeTitleAndNotice(title, o.notice, &titleAndNotice, &error))
        return Fail(error);
    size_t saverBytes = 0;
    if (!WriteSaverFile(o.player, scene, titleAndNotice, o.output, &error, &saverBytes))
        return Fail(error);
    PrintSummary(o.output, doc, title, scene.size(), saverBytes);
    return 0;
}

} // namespace kvpack

// kvpack pack --scene FILE [--title T] [--notice N] -o SAVER [--player PLAYER]

#include "kvpack/Commands.h"
#include "kvpack/Options.h"
#include "kvpack/SaverFile.h"
#include "scene/KvsaveDoc.h"

namespace kvpack {

int RunPack(const Args& args)
{
    Options o;
    std::string error;
    if (!o.Parse(args, {"--scene", "--title", "--notice", "-o", "--player"}, &error))
        return Usage(error);
    if (!o.operands.empty() || !o.Has("--scene") || !o.Has("-o"))
        return Usage("usage: kvpack pack --scene FILE [--title T] [--notice N] -o SAVER [--player PLAYER]");
    const std::string scenePath = o.Get("--scene");
    Bytes scene;
    if (!ReadWholeFile(scenePath, &scene, &error))
        return Fail(error);
    // The stream must read as a whole; what follows its last record is not appended.
    kvsave::CKvsaveDoc doc;
    size_t consumed = 0;
    if (!doc.LoadFromBytes(scene, &error, &consumed))
        return Fail(scenePath + ": " + error);
    scene.resize(consumed);
    std::string titleAndNotice;
    if (!MakeTitleAndNotice(o.Get("--title", doc.m_strTitle), o.Get("--notice"), &titleAndNotice, &error))
        return Fail(error);
    if (!WriteSaverFile(o.Get("--player", DefaultPlayer()), scene, titleAndNotice, o.Get("-o"), &error))
        return Fail(error);
    return 0;
}

} // namespace kvpack

// kvpack build DESCRIPTION -o SAVER [--player PLAYER]

#include "kvpack/Commands.h"
#include "kvpack/Description.h"
#include "kvpack/Options.h"
#include "kvpack/SaverFile.h"
#include "scene/KvsaveDoc.h"

namespace kvpack {

int RunBuild(const Args& args)
{
    Options o;
    std::string error;
    if (!o.Parse(args, {"-o", "--player"}, &error))
        return Usage(error);
    if (o.operands.size() != 1 || !o.Has("-o"))
        return Usage("usage: kvpack build DESCRIPTION -o SAVER [--player PLAYER]");
    const std::string path = o.operands[0];
    Bytes text;
    if (!ReadWholeFile(path, &text, &error))
        return Fail(error);
    Description d;
    if (!ParseDescription(std::string(text.begin(), text.end()), path, &d, &error))
        return Fail(error);
    std::string titleAndNotice;
    if (!MakeTitleAndNotice(d.title, d.notice, &titleAndNotice, &error))
        return Fail(path + ": " + error);
    size_t slash = path.rfind('/');
    std::string baseDir = slash == std::string::npos ? "" : path.substr(0, slash);
    kvsave::CKvsaveDoc doc;
    if (!MakeScene(d, path, baseDir, &doc, &error))
        return Fail(error);
    Bytes scene;
    try {
        scene = doc.SaveToBytes();
    } catch (const std::exception& e) {
        return Fail(path + ": " + e.what());
    }
    if (!WriteSaverFile(o.Get("--player", DefaultPlayer()), scene, titleAndNotice, o.Get("-o"), &error))
        return Fail(error);
    return 0;
}

} // namespace kvpack

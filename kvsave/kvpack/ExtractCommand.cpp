// kvpack extract SAVER -o FILE

#include "kvpack/Commands.h"
#include "kvpack/Options.h"
#include "kvpack/SaverFile.h"

namespace kvpack {

int RunExtract(const Args& args)
{
    Options o;
    std::string error;
    if (!o.Parse(args, {"-o"}, &error))
        return Usage(error);
    if (o.operands.size() != 1 || !o.Has("-o"))
        return Usage("usage: kvpack extract SAVER -o FILE");
    Bytes saver, scene;
    if (!ReadWholeFile(o.operands[0], &saver, &error))
        return Fail(error);
    if (!SceneOfSaver(saver, &scene, &error))
        return Fail(o.operands[0] + ": " + error);
    if (!WriteWholeFile(o.Get("-o"), scene, false, &error))
        return Fail(error);
    return 0;
}

} // namespace kvpack

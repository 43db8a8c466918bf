// kvpack extract SAVER -o FILE

#include "kvpack/Commands.h"
#include "kvpack/SaverFile.h"

namespace kvpack {

// Writes just the bytes the scene's reader consumed, so data that follows the scene in the saver
// is not copied.
int RunExtract(const ExtractOptions& o)
{
    Bytes saver, scene;
    std::string error;
    if (!ReadInput(o.saver, platform::kSceneFileLimit, &saver, &error))
        return Fail(error);
    // SceneOfSaver sees only bytes, so the file's name is added here.
    if (!SceneOfSaver(saver, &scene, &error))
        return Fail(InputName(o.saver) + ": " + error);
    if (!WriteWholeFile(o.output, scene, false, &error))
        return Fail(error);
    return 0;
}

} // namespace kvpack

// kvpack build DESCRIPTION -o SAVER [--player PLAYER]

#include "kvpack/Commands.h"

#include "kvpack/Description.h"
#include "kvpack/SaverFile.h"
#include "scene/KvsaveDoc.h"

#include "platform/file.h"

namespace kvpack {

// Works as a chain in which the first failing step ends the command through Fail. The whole scene
// is built and serialised in memory before WriteSaverFile is called, so a bad line or picture is
// reported before that call.
int RunBuild(const BuildOptions& o)
{
    const std::string name = InputName(o.description);
    Bytes text;
    std::string error;
    if (!ReadInput(o.description, platform::kDescriptionFileLimit, &text, &error))
        return Fail(error);
    Description d;
    if (!ParseDescription(std::string(text.begin(), text.end()), name, &d, &error))
        return Fail(error);
    std::string titleAndNotice;
    // This error gets the name prefix here; ParseDescription and MakeScene already put name and
    // line number in theirs.
    if (!MakeTitleAndNotice(d.title, d.notice, &titleAndNotice, &error))
        return Fail(name + ": " + error);
    // Pictures are named relative to the description; one on standard input has the
    // current directory.
    const std::string baseDir = platform::path_text(platform::utf8_path(o.description).parent_path());
    kvsave::CKvsaveDoc doc;
    if (!MakeScene(d, name, baseDir, &doc, &error))
        return Fail(error);
    Bytes scene;
    // SaveToBytes reports failure by throwing, so the exception is turned into the same one-line
    // message and exit status as the other steps.
    try {
        scene = doc.SaveToBytes();
    } catch (const std::exception& e) {
        return Fail(name + ": " + e.what());
    }
    size_t saverBytes = 0;
    if (!WriteSaverFile(o.player, scene, titleAndNotice, o.output, &error, &saverBytes))
        return Fail(error);
    PrintSummary(o.output, doc, doc.m_strTitle, scene.size(), saverBytes);
    return 0;
}

} // namespace kvpack

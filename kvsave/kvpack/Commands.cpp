// What kvpack's commands share: the failure message and the summary line.

#include "kvpack/Commands.h"

#include "platform/tool.h"
#include "scene/KvsaveDoc.h"

#include <cstdio>
#include <iostream>

namespace kvpack {

// Hands back the exit status so that a command can report and leave in one statement, as in
// "return Fail(error)". The newline is added here, so messages come without one.
int Fail(const std::string& message)
{
    std::cerr << "kvpack: " << message << "\n";
    return platform::tool::kFailed;
}

void PrintSummary(const std::string& output, const kvsave::CKvsaveDoc& doc, const std::string& title, size_t sceneBytes,
                  size_t saverBytes)
{
    // Any kind other than gradient or solid is judged by the picture itself: a null image or an
    // empty block counts as no background.
    std::string background;
    if (doc.m_nBackgroundKind == kvsave::kBackgroundGradient)
        background = "a gradient";
    else if (doc.m_nBackgroundKind == kvsave::kBackgroundSolid)
        background = "a solid colour";
    else if (const kvsave::CDIB* image = doc.GetBackground(); image && !image->GetBlock().empty())
        background = "a " + std::to_string(kvsave::DibWidth(image->GetBlock())) + " x " +
                     std::to_string(kvsave::DibHeight(image->GetBlock())) + " picture";
    else
        background = "no background";
    size_t sprites = doc.m_sprites.GetCount();
    // The stream is chosen from the output name, and a standard stream is shown in words instead
    // of its raw name. Only a count of 1 drops the plural: "0 sprites", "1 sprite", "2 sprites".
    std::fprintf(platform::tool::summary_stream(output), "%s: \"%s\", %zu sprite%s on %s, %zu bytes of scene, %zu bytes\n",
                 platform::tool::is_standard_stream(output) ? "standard output" : output.c_str(), title.c_str(),
                 sprites, sprites == 1 ? "" : "s", background.c_str(), sceneBytes, saverBytes);
}

} // namespace kvpack

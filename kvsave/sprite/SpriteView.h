#pragma once
// What sprites and their list need from the window that plays them (the compositor).

#include "dib/Rect.h"

namespace kvsave {

class CSpriteView {
public:
    virtual ~CSpriteView() = default;
    virtual int GetSceneWidth() const = 0;
    virtual int GetSceneHeight() const = 0;
    // The compositor's redraw request 3: remember r as dirty, draw nothing yet.
    virtual void AddDirty(const Rect& r) = 0;
};

} // namespace kvsave

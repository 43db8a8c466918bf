#pragma once

#include "Scene.h"

// Six hinged faces: a cube that opens into a cross and closes inside out.
class CCube : public CScene {
public:
    explicit CCube(const _sceneconfstruct& conf) : CScene(conf) {}
    ~CCube() override = default;

    // Shared by every cube of the process and never reset by a new one.
    static FoldMotion& Motion();

protected:
    void InitObject() override;
    void BuildList() override;
    void DrawObject(int bShadowPass) override;
};

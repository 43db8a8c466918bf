#pragma once

#include "Scene.h"

// Six hinged faces: a cube that opens into a cross and closes inside out.
class CCube : public CScene {
public:
    explicit CCube(const _sceneconfstruct& conf) : CScene(conf) {}
    ~CCube() override = default;

protected:
    void InitObject() override;
    void BuildList() override;
    void DrawObject(int bShadowPass) override;
};

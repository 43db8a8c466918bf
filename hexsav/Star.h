#pragma once

#include "Scene.h"

// Eight triangles: a flat square that folds into a four-pointed star, one way and the other.
class CStar : public CScene {
public:
    explicit CStar(const _sceneconfstruct& conf) : CScene(conf) {}
    ~CStar() override = default;

protected:
    void InitObject() override;
    void BuildList() override;
    void DrawObject(int bShadowPass) override;
};

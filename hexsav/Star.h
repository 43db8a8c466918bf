#pragma once

#include "Scene.h"

// Eight triangles: a flat square that folds into a four-pointed star, one way and the other.
class CStar : public CScene {
public:
    explicit CStar(const _sceneconfstruct& conf) : CScene(conf) {}
    ~CStar() override = default;

    // One per view (monitor) for the whole process, never reset by a new scene.
    static FoldMotion& Motion(size_t view = 0);

protected:
    void InitObject() override;
    void BuildList() override;
    void DrawObject(int bShadowPass) override;
};

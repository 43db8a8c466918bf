/*
 * Compiles a flat square as eight triangles into display lists, then draws them turned about the
 * centre and the diagonals so that the square folds. InitObject clamps size and speed before
 * building, because the size is baked into the lists. DrawObject reads angles and position from
 * the view's star motion and advances them for the next draw.
 */
#include "Star.h"

#include <GL/gl.h>

void CStar::InitObject()
{
    if (m_fSize < 0.1f)
        m_fSize = 0.1f;
    if (m_fSpeed < 0.1f)
        m_fSpeed = 0.1f;
    if (m_fSpeed > 1.0f)
        m_fSpeed = 1.0f;
    BuildList();
}

namespace {

enum class Corner { Texture, Normal, Zero };

void Triangle(int k, float s, Corner kind)
{
    float h = s / 2;
    // counter-clockwise from the top middle; Q8 is Q0
    const float q[9][2] = {{0, h}, {-h, h}, {-h, 0}, {-h, -h}, {0, -h}, {h, -h}, {h, 0}, {h, h}, {0, h}};
    glBegin(GL_TRIANGLES);
    const float pts[3][2] = {{0, 0}, {q[k][0], q[k][1]}, {q[k + 1][0], q[k + 1][1]}};
    for (int i = 0; i < 3; ++i) {
        float x = pts[i][0], y = pts[i][1];
        switch (kind) {
        // Both axes run backwards over 0..1: the corner x = -s/2, y = s/2 gets (1, 0).
        case Corner::Texture: glTexCoord2f(0.5f - x / s, 0.5f - y / s); break;
        // not unit length: the flat square is shaded like a shallow dish
        case Corner::Normal: glNormal3f(i ? -x / h : 0.0f, i ? -y / h : 0.0f, 1.0f); break;
        case Corner::Zero: glNormal3f(0, 0, 0); break;
        }
        glVertex3f(x, y, 0.0f);
    }
    glEnd();
}

} // namespace

void CStar::BuildList()
{
    for (int k = 0; k < 8; ++k) {
        glNewList(11 + k, GL_COMPILE);
        Triangle(k, m_fSize, m_bTexture ? Corner::Texture : Corner::Normal);
        glEndList();
    }
    if (m_bShadow) {
        for (int k = 0; k < 8; ++k) {
            glNewList(19 + k, GL_COMPILE);
            Triangle(k, m_fSize, Corner::Zero);
            glEndList();
        }
    }
    CScene::BuildList();
}

void CStar::DrawObject(int bShadowPass)
{
    FoldMotion& m = m_pMotion->star;
    m.SetSteps(m_fSpeed, 4.0f, 0.1f, 0.2f);

    int first = bShadowPass ? 19 : 11;
    float s = m_fSize;
    float a = m.angle;
    glPushMatrix();
    // A corner lies at most 0.71 s from the centre, so the extra s keeps every rotation behind the
    // near distance.
    glTranslatef(m.transX, m.transY, -(m_fNear + s));
    glRotatef(m.wAngleX, 1, 0, 0);
    glRotatef(m.wAngleY, 0, 1, 0);
    glRotatef(m.wAngleZ, 0, 0, 1);
    m.Tumble(m_fSpeed);

    // each quarter tilts by half the fold; its two triangles turn towards each other
    // about the diagonal they share
    const float axes[4][3][2] = {
        {{-1, -1}, {-1, 1}, {1, -1}},
        {{1, -1}, {-1, -1}, {1, 1}},
        {{1, 1}, {1, -1}, {-1, 1}},
        {{-1, 1}, {1, 1}, {-1, -1}},
    };
    for (int q = 0; q < 4; ++q) {
        glPushMatrix();
        glRotatef(a / 2, axes[q][0][0], axes[q][0][1], 0);
        for (int t = 0; t < 2; ++t) {
            glPushMatrix();
            // Applied before the quarter's tilt. At a = 60 the quarter tilts by 30 and its
            // triangles turn 60 each, in opposite senses because their axes are opposite; list
            // first + 2q + t is triangle 2q + t.
            glRotatef(a, axes[q][1 + t][0], axes[q][1 + t][1], 0);
            glCallList(first + q * 2 + t);
            glPopMatrix();
        }
        glPopMatrix();
    }
    glPopMatrix();

    // Stopping just short of 90 keeps the folded faces from coinciding.
    m.Fold(89.99f, Now());
    float hgt = m_fViewHeight;
    FoldMotion::Bounce(m.transX, m.incrTransX, -hgt / 2, m_fAspect * hgt / 2);
    FoldMotion::Bounce(m.transY, m.incrTransY, -hgt / 3, hgt / 2);
}

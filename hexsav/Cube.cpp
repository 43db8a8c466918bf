#include "Cube.h"

#include <GL/gl.h>

void CCube::InitObject()
{
    m_fSize *= 0.33333334f;
    if (m_fSize < 0.3f)
        m_fSize = 0.3f;
    if (m_fSpeed < 0.1f)
        m_fSpeed = 0.1f;
    if (m_fSpeed > 1.0f)
        m_fSpeed = 1.0f;
    BuildList();
}

namespace {

// The face square; tex is four (s, t) pairs for A to D, or null.
void Square(float s, const float* tex, const float normals[4][3])
{
    const float corner[4][2] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        if (tex)
            glTexCoord2f(tex[i * 2], tex[i * 2 + 1]);
        else
            glNormal3fv(normals[i]);
        glVertex3f(corner[i][0], corner[i][1], 0.0f);
    }
    glEnd();
}

} // namespace

void CCube::BuildList()
{
    float s = m_fSize;
    if (m_bTexture) {
        // a cube net: four faces across the middle band, one below and one above the second
        const float tex[6][8] = {
            {0, 0.3f, 0.25f, 0.3f, 0.25f, 0.6f, 0, 0.6f},
            {0.25f, 0.3f, 0.5f, 0.3f, 0.5f, 0.6f, 0.25f, 0.6f},
            {0.5f, 0.3f, 0.75f, 0.3f, 0.75f, 0.6f, 0.5f, 0.6f},
            {0.75f, 0.3f, 1, 0.3f, 1, 0.6f, 0.75f, 0.6f},
            {0.25f, 0, 0.5f, 0, 0.5f, 0.3f, 0.25f, 0.3f},
            {0.25f, 0.6f, 0.5f, 0.6f, 0.5f, 0.9f, 0.25f, 0.9f},
        };
        for (int i = 0; i < 6; ++i) {
            glNewList(11 + i, GL_COMPILE);
            Square(s, tex[i], nullptr);
            glEndList();
        }
    } else {
        // not unit length: the face is shaded like a cushion
        const float cushion[4][3] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
        glNewList(17, GL_COMPILE);
        Square(s, nullptr, cushion);
        glEndList();
    }
    if (m_bShadow) {
        const float zero[4][3] = {};
        glNewList(18, GL_COMPILE);
        Square(s, nullptr, zero);
        glEndList();
    }
    CScene::BuildList();
}

void CCube::DrawObject(int bShadowPass)
{
    FoldMotion& m = m_pMotion->cube;
    m.SetSteps(m_fSpeed, -2.0f, 0.05f, 0.1f);

    int L[6];
    for (int i = 0; i < 6; ++i)
        L[i] = bShadowPass ? 18 : m_bTexture ? 11 + i : 17;

    float s = m_fSize;
    float a = m.angle;
    glPushMatrix();
    glTranslatef(m.transX, s + m.transY, -3.5f * s - m_fNear);
    glRotatef(m.wAngleX, 1, 0, 0);
    glRotatef(m.wAngleY, 0, 1, 0);
    glRotatef(m.wAngleZ, 0, 0, 1);
    m.Tumble(m_fSpeed);

    // left face, hinged on the front face's left edge
    glPushMatrix();
    glTranslatef(s, 0, 0);
    glRotatef(-a, 0, 1, 0);
    glTranslatef(-s, 0, 0);
    glCallList(L[0]);
    glPopMatrix();
    // front face
    glPushMatrix();
    glTranslatef(s, 0, 0);
    glCallList(L[1]);
    glPopMatrix();
    // right face, hinged on the front face's right edge; the back face on its far edge
    glPushMatrix();
    glTranslatef(2 * s, 0, 0);
    glRotatef(a, 0, 1, 0);
    glCallList(L[2]);
    glTranslatef(s, 0, 0);
    glRotatef(a, 0, 1, 0);
    glCallList(L[3]);
    glPopMatrix();
    // bottom face
    glPushMatrix();
    glTranslatef(s, 0, 0);
    glRotatef(a, 1, 0, 0);
    glTranslatef(0, -s, 0);
    glCallList(L[4]);
    glPopMatrix();
    // top face
    glPushMatrix();
    glTranslatef(s, s, 0);
    glRotatef(-a, 1, 0, 0);
    glCallList(L[5]);
    glPopMatrix();

    glPopMatrix();

    m.Fold(90.0f, Now());
    float w = m_fAspect * m_fViewHeight;
    FoldMotion::Bounce(m.transX, m.incrTransX, -w / 3, w / 3);
    FoldMotion::Bounce(m.transY, m.incrTransY, 0.0f, m_fViewHeight / 2);
}

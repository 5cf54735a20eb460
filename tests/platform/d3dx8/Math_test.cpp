// D3DX matrices, vector transforms and the ray-triangle test, against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "d3dx8.h"

namespace {

// `expected` is written row by row. Element i is compared with m[i / 4][i % 4]; for example, i =
// 12 is m[3][0], the x translation.
void ExpectMatrix(const D3DXMATRIX& m, const float (&expected)[16], const char* name, float tolerance = 1e-6f)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i / 4][i % 4], expected[i], tolerance) << name << " element " << i;
}

// Treats v as the row vector (x, y, z, 1), multiplies it by m and divides by the resulting w.
D3DXVECTOR3 Transform(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

} // namespace

TEST(D3DXMatrices, BuildersMatchHandValues)
{
    // h is sqrt(0.5), which is both the cosine and the sine of the quarter-pi angle used by every
    // rotation below.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        D3DXMATRIX m;
        float expected[16];
    };
    D3DXMATRIX t, s, rx, ry, rz, ra, ortho;
    D3DXMatrixTranslation(&t, 1, -2, 3);
    D3DXMatrixScaling(&s, 2, 3, -1);
    D3DXMatrixRotationX(&rx, D3DX_PI / 4);
    D3DXMatrixRotationY(&ry, D3DX_PI / 4);
    D3DXMatrixRotationZ(&rz, D3DX_PI / 4);
    // The axis has length 2, yet the expected matrix equals the plain z rotation, so the axis is
    // taken as a direction only.
    const D3DXVECTOR3 axis(0, 0, 2);
    D3DXMatrixRotationAxis(&ra, &axis, D3DX_PI / 4);
    // With near 1 and far 16641, z is scaled by 1 / (far - near) = 1 / 16640 and offset by -near /
    // (far - near) = -1 / 16640, as the expected matrix holds.
    D3DXMatrixOrthoLH(&ortho, 800, 600, 1, 16641);
    const Case cases[] = {
        {"translation", t, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -2, 3, 1}},
        {"scaling", s, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
        {"rotation x", rx, {1, 0, 0, 0, 0, h, h, 0, 0, -h, h, 0, 0, 0, 0, 1}},
        {"rotation y", ry, {h, 0, -h, 0, 0, 1, 0, 0, h, 0, h, 0, 0, 0, 0, 1}},
        {"rotation z", rz, {h, h, 0, 0, -h, h, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"rotation about z as an axis", ra, {h, h, 0, 0, -h, h, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"orthographic", ortho, {2.0f / 800, 0, 0, 0, 0, 2.0f / 600, 0, 0, 0, 0, 1.0f / 16640, 0, 0, 0,
                                 -1.0f / 16640, 1}},
    };
    for (const Case& c : cases) ExpectMatrix(c.m, c.expected, c.name);
}

TEST(D3DXMatrices, LookAtOfTheGameCameraMapsScenePixelsWithYDown)
{
    // The game's camera: eye (0.5, 0.5, 16640), looking at (0.5, 0.5, 0), up (0, -1, 0).
    const D3DXVECTOR3 eye(0.5f, 0.5f, 16640.0f), at(0.5f, 0.5f, 0.0f), up(0.0f, -1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // z axis (0,0,-1); x axis = up x z = (1,0,0); y axis = z x x = (0,-1,0).
    const float expected[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, -0.5f, 0.5f, 16640.0f, 1};
    ExpectMatrix(view, expected, "view");
    // Worked: x = 100.5 - 0.5 = 100; y = -50.5 + 0.5 = -50 because the y axis is flipped; z = -64
    // + 16640 = 16576.
    const D3DXVECTOR3 p = Transform(D3DXVECTOR3(100.5f, 50.5f, 64.0f), view);
    EXPECT_FLOAT_EQ(p.x, 100.0f);
    EXPECT_FLOAT_EQ(p.y, -50.0f);
    EXPECT_FLOAT_EQ(p.z, 16576.0f);
}

TEST(D3DXMatrices, MultiplicationOrderAndInverse)
{
    D3DXMATRIX s, t, st, ts;
    D3DXMatrixScaling(&s, 2, 2, 2);
    D3DXMatrixTranslation(&t, 10, 0, 0);
    // Worked for (1, 0, 0): st scales first, 1 * 2 + 10 = 12. ts translates first, (1 + 10) * 2 =
    // 22.
    D3DXMatrixMultiply(&st, &s, &t);
    ts = t * s;
    // Row vectors: the left matrix acts first.
    EXPECT_FLOAT_EQ(Transform(D3DXVECTOR3(1, 0, 0), st).x, 12.0f);
    EXPECT_FLOAT_EQ(Transform(D3DXVECTOR3(1, 0, 0), ts).x, 22.0f);

    D3DXMATRIX r, m, inverse, product;
    D3DXMatrixRotationY(&r, 0.7f);
    // The determinant is 2 * 2 * 2 = 8, since a rotation and a translation each have determinant
    // 1.
    m = s * r * t;
    float det = 0;
    ASSERT_NE(D3DXMatrixInverse(&inverse, &det, &m), nullptr);
    EXPECT_NEAR(det, 8.0f, 1e-4f);
    product = m * inverse;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ExpectMatrix(product, identity, "m * inverse", 1e-5f);

    D3DXMATRIX singular;
    D3DXMatrixScaling(&singular, 1, 0, 1);
    // A zero scale on y makes the matrix singular, so the inverse returns null and reports a
    // determinant of 0.
    EXPECT_EQ(D3DXMatrixInverse(&inverse, &det, &singular), nullptr);
    EXPECT_EQ(det, 0.0f);
}

TEST(D3DXVectors, TransformsCoordNormalAndFour)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 5, 6, 7);
    // Worked for v (1, 2, 3): the full transform gives (6, 8, 10, 2), and TransformCoord divides
    // by w = 2 to give (3, 4, 5). TransformNormal uses only the upper 3x3, which is identity here,
    // so v comes back unchanged.
    m._44 = 2; // a w that TransformCoord divides by
    const D3DXVECTOR3 v(1, 2, 3);
    D3DXVECTOR4 four;
    D3DXVec3Transform(&four, &v, &m);
    EXPECT_FLOAT_EQ(four.x, 6);
    EXPECT_FLOAT_EQ(four.w, 2);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    EXPECT_FLOAT_EQ(out.x, 3);
    EXPECT_FLOAT_EQ(out.z, 5);
    D3DXVec3TransformNormal(&out, &v, &m);
    EXPECT_EQ(out, v);
    D3DXVECTOR3 n, c;
    const D3DXVECTOR3 x(3, 0, 0), y(0, 2, 0);
    D3DXVec3Normalize(&n, &x);
    EXPECT_EQ(n, D3DXVECTOR3(1, 0, 0));
    D3DXVec3Cross(&c, &x, &y);
    EXPECT_EQ(c, D3DXVECTOR3(0, 0, 6));
    EXPECT_FLOAT_EQ(D3DXVec3Length(&c), 6);
}

TEST(D3DXIntersectTri, HitsReportDistanceAndBarycentrics)
{
    // The triangle lies in z = 10 with its legs on x and y, so a hit at (x, y) has u = x / 10 and
    // v = y / 10. Distance is counted in lengths of dir, so dir (0, 0, 2) gives 5, not 10.
    const D3DXVECTOR3 p0(0, 0, 10), p1(10, 0, 10), p2(0, 10, 10);
    struct Case {
        const char* name;
        D3DXVECTOR3 pos, dir;
        bool hit;
        float u, v, dist;
    };
    const Case cases[] = {
        {"inside", {2, 3, 0}, {0, 0, 1}, true, 0.2f, 0.3f, 10},
        {"non-unit direction counts in its lengths", {2, 3, 0}, {0, 0, 2}, true, 0.2f, 0.3f, 5},
        {"vertex p1", {10, 0, 0}, {0, 0, 1}, true, 1, 0, 10},
        {"vertex p2", {0, 10, 0}, {0, 0, 1}, true, 0, 1, 10},
        {"on the long edge", {5, 5, 0}, {0, 0, 1}, true, 0.5f, 0.5f, 10},
        {"from behind the other way", {2, 3, 20}, {0, 0, -1}, true, 0.2f, 0.3f, 10},
        {"outside", {6, 6, 0}, {0, 0, 1}, false, 0, 0, 0},
        {"triangle behind the ray", {2, 3, 20}, {0, 0, 1}, false, 0, 0, 0},
        {"parallel", {2, 3, 0}, {1, 0, 0}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        float u = -1, v = -1, dist = -1;
        const BOOL hit = D3DXIntersectTri(&p0, &p1, &p2, &c.pos, &c.dir, &u, &v, &dist);
        EXPECT_EQ(hit != FALSE, c.hit) << c.name;
        // Misses carry no numbers to check. An unexpected miss has already failed above, so its
        // outputs are skipped too.
        if (!c.hit || !hit) continue;
        EXPECT_NEAR(u, c.u, 1e-6f) << c.name;
        EXPECT_NEAR(v, c.v, 1e-6f) << c.name;
        EXPECT_NEAR(dist, c.dist, 1e-5f) << c.name;
    }
    // The other winding hits too.
    float u, v, dist;
    const D3DXVECTOR3 pos(2, 3, 0), dir(0, 0, 1);
    // Swapping p1 and p2 swaps the roles of u and v, so the hit at (2, 3) now gives u = 0.3 and v
    // = 0.2.
    EXPECT_TRUE(D3DXIntersectTri(&p0, &p2, &p1, &pos, &dir, &u, &v, &dist));
    EXPECT_NEAR(u, 0.3f, 1e-6f);
    EXPECT_NEAR(v, 0.2f, 1e-6f);
}

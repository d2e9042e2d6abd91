// Transforms of the modeller against Open CASCADE's gp_Trsf and gp_GTrsf.
#include <gtest/gtest.h>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Trsf.hxx>
#include <gp_XYZ.hxx>

#include <cmath>

#include "platform/modeller/spa_math.h"

namespace KORVEL_UNITY_ID {

// Sends the same points through an SPAtransf and through Open CASCADE and compares the images,
// with ExpectSame as the common check. It takes a gp_GTrsf, the more general type, so one check
// serves rigid, scaled and sheared transforms. Points stand on the left here (p * t), so the left
// factor of a product acts first, while gp_Trsf::Multiplied applies its argument first. Equal
// compositions are therefore written in opposite orders.
const SPAposition kProbes[] = {{1, 2, 3}, {-4, 0.5, 2}, {0, 0, 0}, {7, -3, -1}};

void ExpectSame(const SPAtransf& t, const gp_GTrsf& g) {
  // The origin fixes the translation and the other three probes are linearly independent
  // (determinant 51), so agreement at all four fixes the whole affine map.
  for (const SPAposition& p : kProbes) {
    gp_XYZ q(p.x(), p.y(), p.z());
    g.Transforms(q);
    const SPAposition r = p * t;
    EXPECT_NEAR(r.x(), q.X(), 1e-12);
    EXPECT_NEAR(r.y(), q.Y(), 1e-12);
    EXPECT_NEAR(r.z(), q.Z(), 1e-12);
  }
}

gp_Trsf Translation(double x, double y, double z) {
  gp_Trsf t;
  t.SetTranslation(gp_Vec(x, y, z));
  return t;
}

TEST(SpaTransf, RotationReflectionAndScalingMatchOcct) {
  gp_Trsf rot;
  rot.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 2, 2)), 0.7);
  // The axis (1, 2, 2) has length 3. gp_Dir normalises it, so the results agree only if that
  // length does not leak into the rotation.
  ExpectSame(rotate_transf(0.7, SPAvector(1, 2, 2)), gp_GTrsf(rot));

  gp_Trsf mirror;
  mirror.SetMirror(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 1)));
  ExpectSame(reflect_transf(SPAvector(0, 1, 1)), gp_GTrsf(mirror));
  EXPECT_TRUE(reflect_transf(SPAvector(0, 1, 1)).reflect());

  gp_Trsf scale;
  scale.SetScale(gp_Pnt(0, 0, 0), 2.5);
  ExpectSame(scale_transf(2.5), gp_GTrsf(scale));

  gp_GTrsf non_uniform;
  non_uniform.SetValue(1, 1, 2.0);
  non_uniform.SetValue(2, 2, 3.0);
  non_uniform.SetValue(3, 3, -0.5);
  const SPAtransf s = scale_transf(2.0, 3.0, -0.5);
  ExpectSame(s, non_uniform);
  EXPECT_TRUE(s.shear());
  // One negative factor turns the shape inside out: 2 · 3 · -0.5 = -3.
  EXPECT_TRUE(s.reflect());
}

TEST(SpaTransf, CompositionAppliesTheLeftFirst) {
  // Mirror in the plane through (0, 0, 1) with normal (0, 0, 1).
  const SPAtransf mirror = translate_transf(SPAvector(0, 0, -1)) *
                           reflect_transf(SPAvector(0, 0, 1)) *
                           translate_transf(SPAvector(0, 0, 1));
  // z goes from 3 to 2, is mirrored to -2 and moves back to -1.
  const SPAposition p = SPAposition(1, 2, 3) * mirror;
  EXPECT_DOUBLE_EQ(p.x(), 1.0);
  EXPECT_DOUBLE_EQ(p.y(), 2.0);
  EXPECT_DOUBLE_EQ(p.z(), -1.0);

  gp_Trsf rot;
  rot.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), M_PI / 3);
  gp_Trsf scale;
  scale.SetScale(gp_Pnt(0, 0, 0), 2.0);
  // OCCT: a.Multiplied(b) applies b first.
  const gp_Trsf occt =
      Translation(0, 0, 5).Multiplied(scale.Multiplied(rot.Multiplied(Translation(1, -2, 0))));
  const SPAtransf ours = translate_transf(SPAvector(1, -2, 0)) *
                         rotate_transf(M_PI / 3, SPAvector(0, 0, 1)) * scale_transf(2.0) *
                         translate_transf(SPAvector(0, 0, 5));
  ExpectSame(ours, gp_GTrsf(occt));
  const SPAtransf back = ours * ours.inverse();
  for (const SPAposition& q : kProbes) {
    const SPAposition r = q * back;
    EXPECT_NEAR(r.x(), q.x(), 1e-12);
    EXPECT_NEAR(r.y(), q.y(), 1e-12);
    EXPECT_NEAR(r.z(), q.z(), 1e-12);
  }
}

TEST(SpaTransf, RestoreFromMatrixColumns) {
  // The rows of m: the matrix is built from its columns.
  const double m[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  // An argument is the image of one axis: the first, (0, 1, 0), is where x goes.
  const SPAmatrix a(SPAvector(m[0][0], m[1][0], m[2][0]), SPAvector(m[0][1], m[1][1], m[2][1]),
                    SPAvector(m[0][2], m[1][2], m[2][2]));
  const SPAtransf t = restore_transf(a, SPAvector(1, 2, 3), 1.0, true, false, false);
  gp_GTrsf g;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) g.SetValue(r + 1, c + 1, m[r][c]);
  g.SetTranslationPart(gp_XYZ(1, 2, 3));
  ExpectSame(t, g);
  // Rotating (1, 0, 0) by a quarter turn about z.
  const SPAposition p = SPAposition(1, 0, 0) * rotate_transf(M_PI / 2, SPAvector(0, 0, 1));
  EXPECT_NEAR(p.x(), 0.0, 1e-15);
  EXPECT_NEAR(p.y(), 1.0, 1e-15);
}

TEST(SpaTransf, NormalsStayUnitAndPerpendicularUnderShear) {
  const SPAtransf s = scale_transf(1.0, 4.0, 1.0);
  // A normal needs the inverse transpose: (0, 1, 1) becomes (0, 1/4, 1) before normalising, which
  // is perpendicular to the scaled tangent (0, 4, -1). Scaling it like a tangent would give (0, 4,
  // 1), with a product of 15.
  const SPAunit_vector n = SPAunit_vector(0, 1, 1) * s;
  EXPECT_NEAR(n.len(), 1.0, 1e-15);
  // A tangent of the plane with that normal stays across it.
  const SPAvector tangent = SPAvector(0, 1, -1) * s;
  EXPECT_NEAR(tangent % n, 0.0, 1e-12);
}

}  // namespace KORVEL_UNITY_ID

// Fitting skin slices to a triangle mesh: a circular cylinder around the
// slices (every point ends on its surface with the cylinder's texture
// coordinate), the scoring of candidate triangles, the messages about the
// number of meshes, and the refusals where a scale limit would change the
// size of a slice.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_mesh_render_id.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"
#include "testsupport/model_error.h"

namespace NSCommonCode {
namespace NSSkin {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using korvel_test::FixtureSkinOptions;
using NSKorvel::TamberPoint;
using NSModelFoundation::BPBasedTriangleMeshRenderId;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::TriangleMesh;
using namespace skin_testing;

// Fixed body points on a part and meshes over them; the points outlive the
// meshes' use in a test.
class MeshBuilder {
 public:
  explicit MeshBuilder(SimpleBodyPart& part) : part_(part) {}
  // A point at a world position (the part does not move in these tests).
  int add(const Point3d& world) {
    const Matrix3x4 inverse = part_.getScaledCoordSys().inverse();
    points_.emplace_back(new TamberPoint(part_, "MeshPoint" + std::to_string(points_.size())));
    points_.back()->setLocalCoordinates(inverse * world);
    return static_cast<int>(points_.size()) - 1;
  }
  void triangle(int a, int b, int c, int ta = -1, int tb = -1, int tc = -1) {
    TriangleMesh::TriangleInfo t;
    t.vertex1 = a, t.vertex2 = b, t.vertex3 = c;
    t.texture1 = ta, t.texture2 = tb, t.texture3 = tc;
    triangles_.push_back(t);
  }
  std::vector<Point2d> texture;
  // Appends the mesh to the skin's triangle-mesh render information.
  void attach(SlicedSkin& skin) {
    std::vector<NSModelFoundation::BodyPoint*> points;
    for (auto& p : points_) points.push_back(p.get());
    skin.findRenderInfo<TriangleMesh>()->push_back(
        new BPBasedTriangleMeshRenderId(points, triangles_, {}, texture, &part_, -1));
  }

 private:
  SimpleBodyPart& part_;
  std::vector<std::unique_ptr<TamberPoint>> points_;
  std::vector<TriangleMesh::TriangleInfo> triangles_;
};

FixtureSkinOptions Pelvis(int stations, int points) {
  FixtureSkinOptions options;
  options.parts = {"BEC"};
  options.stations = stations;
  options.points = points;
  options.effects = false;
  options.triangles = options.texture = false;
  options.slice_lines = options.explicit_lines = false;
  options.scale_upper = 1000;  // room for the size of the fitted rings
  return options;
}

// The pelvis frame maps local to world; its x axis is the slices' axis.
Matrix3x4 PelvisFrame(BasicManikin& manikin) {
  return manikin.getInnerModel().find<SimpleBodyPart>("BEC")->getScaledCoordSys();
}

TEST(SkinMeshTest, SlicesFitACylinderAndTakeItsTextureCoordinates) {
  const double kRadius = 20, kHalfLength = 5, kAxisZ = 5;
  const int kSegments = 256;
  SkinFixture f(Pelvis(2, 16));
  auto& pelvis = *f.manikin->getInnerModel().find<SimpleBodyPart>("BEC");
  const Matrix3x4 frame = PelvisFrame(*f.manikin);
  MeshBuilder mesh(pelvis);
  // Two rings of 257 points (the seam doubled for the texture), u around,
  // v along the axis.
  for (int end = 0; end < 2; ++end) {
    for (int j = 0; j <= kSegments; ++j) {
      const double phi = 2 * M_PI * j / kSegments;
      mesh.add(frame * Point3d(end ? kHalfLength : -kHalfLength, kRadius * std::cos(phi),
                               kAxisZ + kRadius * std::sin(phi)));
      mesh.texture.emplace_back(double(j) / kSegments, end);
    }
  }
  for (int j = 0; j < kSegments; ++j) {
    const int a = j, b = j + 1, c = kSegments + 1 + j, d = kSegments + 2 + j;
    mesh.triangle(a, b, d, a, b, d);
    mesh.triangle(a, d, c, a, d, c);
  }
  mesh.attach(*f.skin);

  std::map<std::string, Point2d> texture;
  const SlicedSkin::MeshFitReport report = f.skin->adaptSlicesToMesh({}, texture);
  EXPECT_TRUE(report.not_fitted.empty());
  EXPECT_TRUE(report.not_normalised.empty());
  ASSERT_EQ(texture.size(), 32u);
  const Matrix3x4 to_local = frame.inverse();
  const double sagitta = kRadius * (1 - std::cos(M_PI / kSegments));
  for (const SkinSlicePoint* point : f.skin->getSkinPoints()) {
    const Point3d q = to_local * point->getWorldCoordinates();
    const double r = std::hypot(q.y(), q.z() - kAxisZ);
    EXPECT_GE(r, kRadius - sagitta - 1e-9) << point->getName();
    EXPECT_LE(r, kRadius + 1e-9) << point->getName();
    double u = std::atan2(q.z() - kAxisZ, q.y()) / (2 * M_PI);
    if (u < 0) u += 1;
    const Point2d t = texture[point->getName()];
    EXPECT_NEAR(std::remainder(t.x() - u, 1.0), 0, 1.0 / kSegments) << point->getName();
    EXPECT_NEAR(t.y(), (q.x() + kHalfLength) / (2 * kHalfLength), 1e-9) << point->getName();
  }
  // Normalised: local coordinates at most 1 in size, the size in the scales.
  for (const SkinSlicePoint* point : f.skin->getSkinPoints()) {
    const Point3d p = point->getLocalCoordinates();
    EXPECT_LE(std::max({std::fabs(p.x()), std::fabs(p.y()), std::fabs(p.z())}), 1 + 1e-12);
  }
}

TEST(SkinMeshTest, NormalisingKeepsWorldPositionsAndClampsAreReported) {
  auto fit = [](const FixtureSkinOptions& options, SlicedSkin::MeshFitReport* report,
                std::vector<Point3d>* after_adapt, std::vector<Point3d>* after_all,
                std::vector<Point3d>* before) {
    SkinFixture f(options);
    auto& pelvis = *f.manikin->getInnerModel().find<SimpleBodyPart>("BEC");
    const Matrix3x4 frame = PelvisFrame(*f.manikin);
    MeshBuilder mesh(pelvis);
    for (int j = 0; j < 64; ++j) {
      const double phi = 2 * M_PI * j / 64;
      mesh.add(frame * Point3d(-5, 30 * std::cos(phi), 5 + 30 * std::sin(phi)));
      mesh.add(frame * Point3d(5, 30 * std::cos(phi), 5 + 30 * std::sin(phi)));
    }
    for (int j = 0; j < 64; ++j) {
      const int a = 2 * j, b = 2 * j + 1, c = 2 * ((j + 1) % 64), d = c + 1;
      mesh.triangle(a, c, d);
      mesh.triangle(a, d, b);
    }
    mesh.attach(*f.skin);
    for (const SkinSlicePoint* p : f.skin->getSkinPoints())
      before->push_back(p->getWorldCoordinates());
    std::map<std::string, Point2d> texture;
    SkinSlice& slice = *f.skin->getSlices()[0];
    if (slice.divideScalesByTen()) {
      slice.adaptToMesh(texture);
      for (const SkinSlicePoint* p : f.skin->getSkinPoints()) {
        after_adapt->push_back(p->getWorldCoordinates());
      }
      slice.normalizePoints();
    }
    *report = f.skin->adaptSlicesToMesh({"BEC_1"}, texture);
    for (const SkinSlicePoint* p : f.skin->getSkinPoints())
      after_all->push_back(p->getWorldCoordinates());
  };
  // Normalising keeps the world positions.
  SlicedSkin::MeshFitReport report;
  std::vector<Point3d> adapted, all, before;
  fit(Pelvis(2, 8), &report, &adapted, &all, &before);
  ASSERT_EQ(adapted.size(), 16u);
  for (int i = 0; i < 8; ++i) EXPECT_LT((adapted[i] - all[i]).length(), 1e-9);
  EXPECT_TRUE(report.not_fitted.empty() && report.not_normalised.empty());

  // Scales that cannot shrink to a tenth: nothing is fitted or moved.
  FixtureSkinOptions tight = Pelvis(2, 8);
  tight.scale_lower = 0.5;
  adapted.clear(), all.clear(), before.clear();
  fit(tight, &report, &adapted, &all, &before);
  EXPECT_TRUE(adapted.empty());
  EXPECT_EQ(report.not_fitted, std::vector<std::string>{"BEC_2"});
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(all[i] == before[i]);

  // Scales that cannot take the size: fitted, but left unnormalised.
  FixtureSkinOptions low = Pelvis(2, 8);
  low.scale_upper = 1.5;
  adapted.clear(), all.clear(), before.clear();
  fit(low, &report, &adapted, &all, &before);
  EXPECT_TRUE(report.not_fitted.empty());
  EXPECT_EQ(report.not_normalised, std::vector<std::string>{"BEC_2"});
  ASSERT_EQ(adapted.size(), 16u);
  for (int i = 0; i < 8; ++i) EXPECT_LT((adapted[i] - all[i]).length(), 1e-9);
}

TEST(SkinMeshTest, CandidatesAreScoredByLineAndCentreDistance) {
  SkinFixture f(Pelvis(1, 4));
  auto& pelvis = *f.manikin->getInnerModel().find<SimpleBodyPart>("BEC");
  SkinSlice& slice = *f.skin->getSlices()[0];
  ASSERT_TRUE(slice.divideScalesByTen());
  // Point 3 at the centre has no ray.
  slice.getPoints()[2]->setLocalCoords(Point3d());
  const Point3d c = slice.getCenter().getWorldCoordinates();
  const Point3d w = slice.getPoints()[0]->getWorldCoordinates();
  Vector3d dir = w - c;
  dir = dir / dir.length();
  const Vector3d e1 = Vector3d(1, 0, 0) ^ dir;  // the ring lies in the y-z plane
  const Vector3d e2 = dir ^ e1;
  MeshBuilder mesh(pelvis);
  // A: 0.01 beside the ray at 5 from the centre (score 6); B: on the ray at
  // 5.5 (score 5.5); behind the point on the ray at 0.5: ignored.
  const Point3d pa = c + dir * 5.0, pb = c + dir * 5.5, pc = c + dir * 0.05;
  const int a0 = mesh.add(pa + e1 * 0.01), a1 = mesh.add(pa + e1 * 1.01 + e2),
            a2 = mesh.add(pa + e1 * 1.01 - e2);
  const int b0 = mesh.add(pb + e1), b1 = mesh.add(pb + e2), b2 = mesh.add(pb - e1 - e2);
  const int c0 = mesh.add(pc + e1), c1 = mesh.add(pc + e2), c2 = mesh.add(pc - e1 - e2);
  mesh.triangle(a0, a1, a2);
  mesh.triangle(b0, b1, b2);
  mesh.triangle(c0, c1, c2);
  mesh.attach(*f.skin);
  const std::vector<Point3d> before = {slice.getPoints()[1]->getWorldCoordinates(),
                                       slice.getPoints()[2]->getWorldCoordinates()};
  std::map<std::string, Point2d> texture;
  slice.adaptToMesh(texture);
  EXPECT_NEAR((slice.getPoints()[0]->getWorldCoordinates() - c).length(), 5.5, 1e-9);
  // No candidate, or no ray: the point stays, with texture (0, 0).
  EXPECT_LT((slice.getPoints()[1]->getWorldCoordinates() - before[0]).length(), 1e-12);
  EXPECT_LT((slice.getPoints()[2]->getWorldCoordinates() - before[1]).length(), 1e-12);
  for (const auto& entry : texture) EXPECT_TRUE(entry.second == Point2d()) << entry.first;
  EXPECT_EQ(texture.size(), 4u);

  // A second mesh: reported, the first is used.
  MeshBuilder second(pelvis);
  second.add(c);
  second.add(c + e1);
  second.add(c + e2);
  second.triangle(0, 1, 2);
  second.attach(*f.skin);
  testing::internal::CaptureStdout();
  slice.adaptToMesh(texture);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " ERROR: 2 triangle meshes found\n");
}

TEST(SkinMeshTest, NoMeshIsAnError) {
  SkinFixture f(Pelvis(1, 4));
  std::map<std::string, Point2d> texture;
  testing::internal::CaptureStdout();
  EXPECT_EQ(AnyErrorOf([&] { f.skin->adaptSlicesToMesh({}, texture); }), 60002);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " ERROR: 0 triangle meshes found\n");
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSSkin
}  // namespace NSCommonCode

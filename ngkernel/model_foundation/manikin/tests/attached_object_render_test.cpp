// The render-data generators of attached objects: triangle meshes per body
// part and material from triangles, triangles back from meshes, and edge
// lines from triangles.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_line_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_mesh_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using korvel_test::ErrorOf;
using manikin_testing::MakeManikin;
using manikin_testing::PointBag;
using Mesh = BPBasedTriangleMeshRenderId;

// A triangle that is not given by body points.
class FixedTriangle : public RenderId<Triangle3d> {
 public:
  explicit FixedTriangle(const SimpleBodyPart& part) : RenderId<Triangle3d>(-1), part_(part) {}
  const SimpleBodyPart& getBodyPart() const override { return part_; }
  Triangle3d get() const override { return Triangle3d(); }

 private:
  // Kept by reference, so the body part must outlive this object; the test passes the manikin's
  // own trunk.
  const SimpleBodyPart& part_;
};

// A mesh of another class than BPBasedTriangleMeshRenderId: it has a body part but no body points
// from which triangles could be made.
class ForeignMesh : public RenderId<TriangleMesh> {
 public:
  explicit ForeignMesh(const SimpleBodyPart& part) : RenderId<TriangleMesh>(-1), part_(part) {}
  const SimpleBodyPart& getBodyPart() const override { return part_; }
  TriangleMesh get() const override { return TriangleMesh(); }

 private:
  const SimpleBodyPart& part_;
};

// A point bag with triangles, exposing the generators.
class Shape : public PointBag {
 public:
  using PointBag::genLinesFromTriangles;
  using PointBag::genTrianglesFromTriMeshes;
  using PointBag::genTriMeshFromTriangles;
  using PointBag::PointBag;

  // Creates the render data with the first triangle and reuses it afterwards, so all triangles of
  // a shape end up in one list, in the order they were added.
  void addTriangle(RenderId<Triangle3d>* triangle) {
    RenderInfo<Triangle3d>* info = findRenderInfo<Triangle3d>();
    if (!info) {
      info = new RenderInfo<Triangle3d>;
      addRenderInfo(*info);
    }
    addRenderId(*info, triangle);
  }
  // t1 to t3 are the corners' indices into the texture coordinates later given to
  // genTriMeshFromTriangles; -1 means none.
  void addTriangle(BodyPoint& a, BodyPoint& b, BodyPoint& c, int material, int t1 = -1, int t2 = -1,
                   int t3 = -1) {
    addTriangle(new BPBasedTriangleRenderId(a, b, c, nullptr, material, false, t1, t2, t3));
  }
  // Unlike addTriangle this makes new render data on every call, so call it once per shape.
  void addMesh(RenderId<TriangleMesh>* mesh) {
    auto* info = new RenderInfo<TriangleMesh>;
    addRenderInfo(*info);
    addRenderId(*info, mesh);
  }
  // The shape must already have render data of kind T, since the result of the search is not
  // checked for null.
  template <class T>
  const std::vector<RenderId<T>*>& ids() const {
    return findRenderInfo<T>()->getRenderIds();
  }
};

// Four points of a square on the trunk: A, B, C, D; triangles (A, B, C) and
// (B, D, C) share the edge B–C.
class GeneratorTest : public ::testing::Test {
 protected:
  GeneratorTest() : manikin_(MakeManikin()), shape_(new Shape("Shape", *manikin_)) {
    // All points lie on one body part and in the plane z = 0, so meshes differ by material only
    // and all normals must agree.
    a_ = &shape_->add("Shape.A", "Trunk", Point3d(0, 0, 0));
    b_ = &shape_->add("Shape.B", "Trunk", Point3d(10, 0, 0));
    c_ = &shape_->add("Shape.C", "Trunk", Point3d(0, 10, 0));
    d_ = &shape_->add("Shape.D", "Trunk", Point3d(10, 10, 0));
  }
  // Must stay declared before shape_: members are initialised in this order, and the shape is made
  // with *manikin_.
  std::unique_ptr<BasicManikin> manikin_;
  Shape* shape_;  // owned by the manikin
  BodyPoint* a_;
  BodyPoint* b_;
  BodyPoint* c_;
  BodyPoint* d_;
};

TEST_F(GeneratorTest, MeshesPerMaterialShareTheirNeighboursAsExtendedTriangles) {
  shape_->addTriangle(*a_, *b_, *c_, 0);
  shape_->addTriangle(*b_, *d_, *c_, 1);
  shape_->genTriMeshFromTriangles({});
  const auto& meshes = shape_->ids<TriangleMesh>();
  ASSERT_EQ(meshes.size(), 2u);
  const auto& m0 = dynamic_cast<const Mesh&>(*meshes[0]);
  const auto& m1 = dynamic_cast<const Mesh&>(*meshes[1]);
  EXPECT_EQ(m0.getMaterialIndex(), 0);
  EXPECT_EQ(m1.getMaterialIndex(), 1);
  EXPECT_EQ(m0.getParent(), manikin_->getInnerModel().find<SimpleBodyPart>("Trunk"));
  // Own points come first, then those needed only by extended triangles. Mesh 0 has the points A,
  // B, C and then D from (B, D, C); mesh 1 has B, D, C and then A from (A, B, C).
  for (const Mesh* mesh : {&m0, &m1}) {
    EXPECT_EQ(mesh->getTriangles().size(), 1u);
    ASSERT_EQ(mesh->getExtendedTriangles().size(), 1u);
    EXPECT_EQ(mesh->getOwnPointCount(), 3);
    ASSERT_EQ(mesh->getBodyPoints().size(), 4u);  // the other mesh's corner is extra
  }
  EXPECT_EQ(m0.getBodyPoints()[3], d_);
  EXPECT_EQ(m1.getBodyPoints()[3], a_);
  // The normals of B and C are smoothed over both triangles: all normals of
  // the flat square agree.
  const TriangleMesh drawn = m0.get();
  // Both triangles are wound the same way: the cross product of their edges is (0, 0, 100) for
  // each. With opposite winding the two would cancel at B and C.
  for (const Vector3d& n : drawn.normals) {
    EXPECT_NEAR((n - drawn.normals[0]).length(), 0.0, 1e-12);
    EXPECT_NEAR(n.length(), 1.0, 1e-12);
  }
  // The shape already has meshes, so a second run is refused.
  EXPECT_EQ(ErrorOf([&] { shape_->genTriMeshFromTriangles({}); }), 64);
}

// With two coordinates only the indices 0 and 1 are valid. (0, 1, 2) loses its indices as a whole,
// not just the 2, while (0, 1, 0) keeps them. One shared material puts all three triangles into
// one mesh, in the order added.
TEST_F(GeneratorTest, TextureIndicesSurviveOnlyWhenAllIndexTheCoordinates) {
  shape_->addTriangle(*a_, *b_, *c_, 0, -1, -1, -1);
  shape_->addTriangle(*b_, *d_, *c_, 0, 0, 1, 2);
  shape_->addTriangle(*a_, *d_, *c_, 0, 0, 1, 0);
  shape_->genTriMeshFromTriangles({Point2d(0, 0), Point2d(1, 0)});
  const auto& mesh = dynamic_cast<const Mesh&>(*shape_->ids<TriangleMesh>().at(0));
  const auto& t = mesh.getTriangles();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].texture1, -1);
  EXPECT_EQ(t[1].texture1, -1);  // index 2 is beyond the two coordinates
  EXPECT_EQ(t[1].texture2, -1);
  EXPECT_EQ(t[2].texture1, 0);
  EXPECT_EQ(t[2].texture2, 1);
  // The coordinates are all kept, even though only one triangle still uses them.
  EXPECT_EQ(mesh.getTextureCoordinates().size(), 2u);
}

TEST_F(GeneratorTest, TrianglesBackFromMeshesAndEdgeLines) {
  shape_->addTriangle(*a_, *b_, *c_, 0);
  shape_->addTriangle(*b_, *d_, *c_, 1);
  shape_->genLinesFromTriangles();
  const auto& lines = shape_->ids<Line3d>();
  ASSERT_EQ(lines.size(), 6u);  // the shared edge is drawn twice
  const auto& closing = dynamic_cast<const BPBasedLineRenderId&>(*lines[5]);
  EXPECT_EQ(&closing.getBodyPoint1(), c_);
  EXPECT_EQ(&closing.getBodyPoint2(), b_);
  EXPECT_EQ(closing.getMaterialIndex(), 1);
  EXPECT_EQ(closing.get().p1, c_->getWorldCoordinates());
  // Lines exist now, so the generator refuses to run again.
  EXPECT_EQ(ErrorOf([&] { shape_->genLinesFromTriangles(); }), 66);
}

TEST_F(GeneratorTest, TrianglesFromMeshes) {
  auto* mesh =
      new Mesh({{a_, b_, c_, 0, 0, 0}, {b_, d_, c_}}, {{a_, d_, c_}}, {Point2d()}, nullptr, 5);
  for (bool reverse : {false, true}) {
    auto* target = new Shape("Target" + std::to_string(reverse), *manikin_);
    // The first round hands over `mesh` itself. The second can still copy from it because the
    // first target stays with the manikin.
    target->addMesh(reverse ? new Mesh(*mesh) : mesh);
    target->genTrianglesFromTriMeshes(reverse);
    const auto& triangles = target->ids<Triangle3d>();
    ASSERT_EQ(triangles.size(), 2u);  // the extended triangle is not one of them
    const auto& second = dynamic_cast<const BPBasedTriangleRenderId&>(*triangles[1]);
    EXPECT_EQ(&second.getBodyPoint1(), b_);
    // Reversing swaps the second and third corners, so (B, D, C) becomes (B, C, D): the triangle
    // faces the other way and its first corner stays.
    EXPECT_EQ(&second.getBodyPoint2(), reverse ? c_ : d_);
    EXPECT_EQ(&second.getBodyPoint3(), reverse ? d_ : c_);
    // The copy of the mesh has no material.
    EXPECT_EQ(second.getMaterialIndex(), reverse ? -1 : 5);
    EXPECT_EQ(&second.getBodyPart(), manikin_->getInnerModel().find<SimpleBodyPart>("Trunk"));
    // The mesh's first triangle had the texture indices 0, 0, 0; they are not carried over to the
    // triangles.
    EXPECT_EQ(dynamic_cast<const BPBasedTriangleRenderId&>(*triangles[0]).getTextureIndex1(), -1);
  }
}

// Every error of the generators has its text in the installation.
TEST(GeneratorErrors, TextsOfTheInstallation) {
  korvel_test::KernelInstallation installation;
  // As the tests here show, 62 and 63 report missing triangles and meshes, 64, 65 and 66 existing
  // meshes, triangles and lines, and 67 and 68 render data of a foreign class.
  for (int code = 62; code <= 68; ++code) {
    const std::string text = ModelBaseException("AttachedObject", 1, code, "").what();
    EXPECT_EQ(text.find("NO ERROR MESSAGE"), std::string::npos) << code << ": " << text;
  }
}

TEST_F(GeneratorTest, MissingExistingAndForeignRenderData) {
  EXPECT_EQ(ErrorOf([&] { shape_->genTriMeshFromTriangles({}); }), 62);
  EXPECT_EQ(ErrorOf([&] { shape_->genLinesFromTriangles(); }), 62);
  EXPECT_EQ(ErrorOf([&] { shape_->genTrianglesFromTriMeshes(false); }), 63);

  const SimpleBodyPart& trunk = *manikin_->getInnerModel().find<SimpleBodyPart>("Trunk");
  shape_->addTriangle(*a_, *b_, *c_, 0);
  // The foreign triangle comes second on purpose: the line generator has by then made the three
  // edges of the first one, which are counted below.
  shape_->addTriangle(new FixedTriangle(trunk));
  EXPECT_EQ(ErrorOf([&] { shape_->genTriMeshFromTriangles({}); }), 67);
  EXPECT_EQ(ErrorOf([&] { shape_->genLinesFromTriangles(); }), 68);
  // What was made before the failure stays.
  EXPECT_EQ(shape_->ids<Line3d>().size(), 3u);
  // The shape has triangles now, so the call that gave 63 above gives 65.
  EXPECT_EQ(ErrorOf([&] { shape_->genTrianglesFromTriMeshes(false); }), 65);

  // A new shape is needed, since shape_ has triangles and would be refused with 65 before its
  // meshes are looked at.
  auto* foreign = new Shape("Foreign", *manikin_);
  foreign->addMesh(new ForeignMesh(trunk));
  EXPECT_EQ(ErrorOf([&] { foreign->genTrianglesFromTriMeshes(false); }), 68);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation

// Render ids over body points: geometry computed from the points' current
// world positions, the body part they are drawn with, triangle meshes with
// their normals and index data, and their elements in model files.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_line_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_point_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_mesh_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/inner_model/tests/skeleton_test_support.h"
#include "testsupport/xml_document.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using korvel_test::XmlDocument;
using Mesh = BPBasedTriangleMeshRenderId;
using TriangleData = Mesh::TriangleData;

struct Failure {
  long number = 0;
  std::string info;
};
Failure Fails(const std::function<void()>& f) {
  try {
    f();
  } catch (const InnerModelException& e) {
    return {e.getErrorNum(), e.getAddInfo()};
  }
  return {};
}

void ExpectNear(const Point3d& actual, const Point3d& expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
  EXPECT_NEAR(actual.z(), expected.z(), 1e-9);
}
void ExpectNear(const Vector3d& actual, const Vector3d& expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
  EXPECT_NEAR(actual.z(), expected.z(), 1e-9);
}

// The skeleton plus five points "Box.A" ... "Box.E" on the trunk, in one
// plane of the trunk: A (0, 0), B (10, 0), C (0, 10), D (10, 10), E (5, -10).
class RenderIdTest : public ::testing::Test {
 protected:
  RenderIdTest() : model_("Body", manikin_testing::MakeSkeleton()) {
    SimpleBodyPart& trunk = *model_.find<SimpleBodyPart>("Trunk");
    const char* names[] = {"A", "B", "C", "D", "E"};
    const Point3d places[] = {Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(0, 10, 0),
                              Point3d(10, 10, 0), Point3d(5, -10, 0)};
    for (int i = 0; i < 5; ++i) {
      box_[i] = new SkeletonPoint(trunk, std::string("Box.") + names[i]);
      box_[i]->setLocalCoordinates(places[i]);
    }
  }
  BodyPoint& P(const std::string& name) { return *model_.find<BodyPoint>(name); }
  SimpleBodyPart& Part(const std::string& name) { return *model_.find<SimpleBodyPart>(name); }
  BodyPoint& Box(char letter) { return *box_[letter - 'A']; }
  Point3d World(char letter) { return Box(letter).getWorldCoordinates(); }

  InnerModel model_;
  BodyPoint* box_[5];
};

TEST_F(RenderIdTest, GeometryFollowsThePosture) {
  BPBasedPointRenderId point(P("LAnkle"), -1);
  BPBasedLineRenderId line(P("KneeL"), P("LAnkle"), nullptr, 3);
  BPBasedTriangleRenderId triangle(P("HipL"), P("KneeL"), P("LAnkle"), nullptr, 0, false);
  for (double angle : {0.0, 0.7}) {
    model_.find<Joint>("HipL")->setCurrentValue(1, angle);
    ExpectNear(point.get(), P("LAnkle").getWorldCoordinates());
    ExpectNear(line.get().p1, P("KneeL").getWorldCoordinates());
    ExpectNear(line.get().p2, P("LAnkle").getWorldCoordinates());
    const Triangle3d t = triangle.get();
    ExpectNear(t.p1, P("HipL").getWorldCoordinates());
    ExpectNear(t.p2, P("KneeL").getWorldCoordinates());
    ExpectNear(t.p3, P("LAnkle").getWorldCoordinates());
  }
  EXPECT_GT(std::abs(point.get().x() - 1.0), 1.0);  // the bent leg moved the ankle
  EXPECT_EQ(point.getType(), typeid(Point3d));
  EXPECT_EQ(line.getType(), typeid(Line3d));
  EXPECT_EQ(line.getMaterialIndex(), 3);
}

TEST_F(RenderIdTest, BodyPartIsTheParentOrThatOfTheFirstPoint) {
  // The knee sits on the thigh, the ankle on the shank.
  EXPECT_EQ(&BPBasedPointRenderId(P("LAnkle"), -1).getBodyPart(), &Part("LShank"));
  EXPECT_EQ(&BPBasedLineRenderId(P("KneeL"), P("LAnkle"), nullptr, -1).getBodyPart(),
            &Part("LThigh"));
  EXPECT_EQ(&BPBasedLineRenderId(P("KneeL"), P("LAnkle"), &Part("Trunk"), -1).getBodyPart(),
            &Part("Trunk"));
  EXPECT_EQ(&BPBasedTriangleRenderId(P("LAnkle"), P("KneeL"), P("HipL"), nullptr, -1, false)
                 .getBodyPart(),
            &Part("LShank"));
  EXPECT_EQ(&BPBasedTriangleRenderId(P("LAnkle"), P("KneeL"), P("HipL"), &Part("BEC"), -1, true)
                 .getBodyPart(),
            &Part("BEC"));
}

TEST_F(RenderIdTest, FlippedTriangleSwapsCornersButNotTextureSlots) {
  BPBasedTriangleRenderId flipped(Box('A'), Box('B'), Box('C'), nullptr, -1, true, 4, 5, 6);
  EXPECT_EQ(&flipped.getBodyPoint2(), &Box('C'));
  EXPECT_EQ(&flipped.getBodyPoint3(), &Box('B'));
  EXPECT_EQ(flipped.getTextureIndex2(), 5);
  EXPECT_EQ(flipped.getTextureIndex3(), 6);
  const Vector3d plain =
      BPBasedTriangleRenderId(Box('A'), Box('B'), Box('C'), nullptr, -1, false).get().getNormal();
  ExpectNear(flipped.get().getNormal(), plain * -1.0);
}

TEST_F(RenderIdTest, MeshFromTrianglesNumbersPointsAndSmoothsSharedNormals) {
  const std::vector<TriangleData> standard = {{&Box('A'), &Box('B'), &Box('C')},
                                              {&Box('B'), &Box('C'), &Box('D')}};
  const std::vector<TriangleData> extended = {{&Box('C'), &Box('B'), &Box('E')}};
  Mesh mesh(standard, extended, {}, nullptr, 2);
  EXPECT_EQ(mesh.getOwnPointCount(), 4);
  ASSERT_EQ(mesh.getBodyPoints().size(), 5u);
  EXPECT_EQ(mesh.getBodyPoints()[3], &Box('D'));
  EXPECT_EQ(mesh.getBodyPoints()[4], &Box('E'));
  EXPECT_EQ(&mesh.getBodyPart(), &Part("Trunk"));

  // Tilt the trunk so that the plane is not a coordinate plane.
  model_.find<Joint>("LWS")->setCurrentValue(0, 0.4);
  const TriangleMesh m = mesh.get();
  ASSERT_EQ(m.points.size(), 4u);
  ASSERT_EQ(m.triangles.size(), 2u);
  EXPECT_EQ(m.triangles[1].vertex1, 1);
  EXPECT_EQ(m.triangles[1].vertex3, 3);
  for (int i = 0; i < 4; ++i) ExpectNear(m.points[i], World("ABCD"[i]));
  // Face vector: the opposite of Triangle3d::getNormal.
  auto face = [&](char a, char b, char c) {
    return Triangle3d(World(a), World(b), World(c)).getNormal() * -1.0;
  };
  auto unit = [](Vector3d v) { return v.normalize(); };
  ExpectNear(m.normals[0], unit(face('A', 'B', 'C')));
  ExpectNear(m.normals[3], unit(face('B', 'C', 'D')));
  const Vector3d shared = face('A', 'B', 'C') + face('B', 'C', 'D') + face('C', 'B', 'E');
  ExpectNear(m.normals[1], unit(shared));
  ExpectNear(m.normals[2], unit(shared));
  // The extended triangle is ordered against the others: it weakens the
  // shared normals' length before normalising, but not their direction here.
  const Vector3d plane_normal = unit(face('A', 'B', 'C'));
  for (const Vector3d& n : m.normals) {
    EXPECT_NEAR(n.length(), 1.0, 1e-12);
    EXPECT_NEAR(std::abs(n * plane_normal), 1.0, 1e-12);
  }
}

TEST_F(RenderIdTest, MeshKeepsTheTextureCoordinatesItUsesInOrderOfFirstUse) {
  std::vector<Point2d> source;
  for (int i = 0; i < 6; ++i) source.emplace_back(i, 10 + i);
  const std::vector<TriangleData> standard = {{&Box('A'), &Box('B'), &Box('C'), 5, 2, -1},
                                              {&Box('B'), &Box('C'), &Box('D'), 2, 9, 5}};
  Mesh mesh(standard, {{&Box('C'), &Box('B'), &Box('E'), 1, 1, 1}}, source, nullptr, -1);
  ASSERT_EQ(mesh.getTextureCoordinates().size(), 2u);
  EXPECT_EQ(mesh.getTextureCoordinates()[0].x(), 5);
  EXPECT_EQ(mesh.getTextureCoordinates()[1].x(), 2);
  const auto& t = mesh.getTriangles();
  EXPECT_EQ(std::vector<int>({t[0].texture1, t[0].texture2, t[0].texture3, t[1].texture1,
                              t[1].texture2, t[1].texture3}),
            std::vector<int>({0, 1, -1, 1, -1, 0}));
  EXPECT_EQ(mesh.getExtendedTriangles()[0].texture1, -1);
  EXPECT_EQ(mesh.get().textureCoordinates.size(), 2u);
}

TEST_F(RenderIdTest, MeshErrors) {
  EXPECT_EQ(Fails([&] { Mesh({}, {}, {}, &Part("Trunk"), -1); }).number, 10006);
  Mesh empty(std::vector<BodyPoint*>{&Box('A')}, {}, {}, {}, nullptr, -1);
  EXPECT_EQ(Fails([&] { empty.getBodyPart(); }).number, 10007);
  EXPECT_EQ(empty.get().points.size(), 1u);
  Mesh::TriangleInfo beyond;
  beyond.vertex3 = 1;
  EXPECT_EQ(Fails([&] { Mesh({&Box('A')}, {beyond}, {}, {}, nullptr, -1); }).number, 10004);
  EXPECT_EQ(Fails([&] { Mesh({&Box('A')}, {}, {beyond}, {}, nullptr, -1); }).number, 10004);
  // Neither points nor triangles: an empty mesh, no access outside.
  EXPECT_TRUE(Mesh(std::vector<BodyPoint*>{}, {}, {}, {}, nullptr, -1).get().points.empty());
}

TEST_F(RenderIdTest, RestoreIsRefusedByEveryRenderId) {
  XmlDocument doc("<root/>");
  BPBasedPointRenderId point(Box('A'), -1);
  BPBasedLineRenderId line(Box('A'), Box('B'), nullptr, -1);
  BPBasedTriangleRenderId triangle(Box('A'), Box('B'), Box('C'), nullptr, -1, false);
  Mesh mesh({{&Box('A'), &Box('B'), &Box('C')}}, {}, {}, nullptr, -1);
  for (Storable* s : std::vector<Storable*>{&point, &line, &triangle, &mesh}) {
    EXPECT_EQ(Fails([&] { s->restore(doc.root()); }).number, 10004) << s->getClassNameForObject();
  }
}

// ------------------------------------------------------------ model files

class RenderIdFileTest : public RenderIdTest {
 protected:
  // Saves `id` and hands back its element.
  IModelNode Save(const Storable& id, bool qualified) {
    doc_ = std::make_unique<XmlDocument>("<root/>");
    OModelNode out(doc_->element());
    id.save(out, OModelNode::Member, qualified);
    return doc_->root().getMemberNode(id.getClassNameForObject());
  }
  std::unique_ptr<Storable> Read(const IModelNode& node, const std::string& prefix) {
    return std::unique_ptr<Storable>(
        SaveRestoreRegistry::getInstance().create(node.getNodeName(), node, prefix));
  }
  std::unique_ptr<XmlDocument> doc_;
};

TEST_F(RenderIdFileTest, LineNamesWithAndWithoutTheirOwner) {
  BPBasedLineRenderId line(Box('A'), Box('B'), &Part("Trunk"), 2);
  IModelNode bare = Save(line, false);
  EXPECT_EQ(bare.getStringAttribute("Vertex1"), "A");
  EXPECT_EQ(bare.getStringAttribute("Vertex2"), "B");
  EXPECT_EQ(bare.getIntAttribute("MaterialIndex"), 2);
  auto back = Read(bare, "Box.");
  auto* read = dynamic_cast<BPBasedLineRenderId*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(&read->getBodyPoint1(), &Box('A'));
  EXPECT_EQ(&read->getBodyPoint2(), &Box('B'));
  EXPECT_EQ(read->getParent(), &Part("Trunk"));
  EXPECT_EQ(read->getMaterialIndex(), 2);
  // Without the prefix the bare names are unknown.
  const Failure missing = Fails([&] { Read(bare, ""); });
  EXPECT_EQ(missing.number, 10002);
  EXPECT_EQ(missing.info, "A");

  IModelNode full = Save(BPBasedLineRenderId(Box('A'), Box('B'), nullptr, -1), true);
  EXPECT_EQ(full.getStringAttribute("Vertex1"), "Box.A");
  EXPECT_FALSE(full.attributeExists("Parent"));
  EXPECT_FALSE(full.attributeExists("MaterialIndex"));
  EXPECT_EQ(Read(full, "")->getClassNameForObject(), "BPBasedLineRenderId");
}

TEST_F(RenderIdFileTest, PointWritesItsFullNameAndReadsItWithoutPrefix) {
  IModelNode node = Save(BPBasedPointRenderId(Box('C'), -1), false);
  EXPECT_EQ(node.getStringAttribute("BodyPoint"), "Box.C");
  auto back = Read(node, "Ignored.");
  EXPECT_EQ(&dynamic_cast<BPBasedPointRenderId&>(*back).getBodyPoint(), &Box('C'));
  EXPECT_EQ(dynamic_cast<BPBasedPointRenderId&>(*back).getMaterialIndex(), -1);
}

TEST_F(RenderIdFileTest, TriangleTextureIndicesAndUnknownParent) {
  IModelNode partial = Save(
      BPBasedTriangleRenderId(Box('A'), Box('B'), Box('C'), nullptr, -1, false, 0, -1, 2), true);
  EXPECT_FALSE(partial.attributeExists("TexIndex1"));
  EXPECT_FALSE(partial.attributeExists("TexIndex3"));
  auto back = Read(partial, "");
  auto& none = dynamic_cast<BPBasedTriangleRenderId&>(*back);
  EXPECT_EQ(none.getTextureIndex2(), -1);
  EXPECT_EQ(none.getTextureIndex3(), -1);

  XmlDocument doc(
      R"(<root><MBPBasedTriangleRenderId Vertex1="A" Vertex2="B" Vertex3="C" Parent="Nowhere"
          TexIndex1="1" TexIndex2="2" TexIndex3="3"/></root>)");
  const IModelNode node = doc.root().getMemberNode("BPBasedTriangleRenderId");
  BPBasedTriangleRenderId flipped(node, "Box.", true);
  EXPECT_EQ(flipped.getParent(), nullptr);  // silently dropped
  EXPECT_EQ(&flipped.getBodyPart(), &Part("Trunk"));
  EXPECT_EQ(&flipped.getBodyPoint2(), &Box('C'));
  EXPECT_EQ(flipped.getTextureIndex2(), 2);
  EXPECT_EQ(flipped.getTextureIndex3(), 3);
}

TEST_F(RenderIdFileTest, MeshRoundTripAndPointsWithoutTriangles) {
  std::vector<Point2d> source = {Point2d(0.25, 0.5), Point2d(1, 0)};
  Mesh mesh({{&Box('A'), &Box('B'), &Box('C'), 1, -1, 0}, {&Box('B'), &Box('C'), &Box('D')}},
            {{&Box('C'), &Box('B'), &Box('E')}}, source, &Part("Trunk"), 4);
  IModelNode node = Save(mesh, false);
  EXPECT_EQ(node.getMemberNodes("Point").front().getStringAttribute("Name"), "A");
  EXPECT_FALSE(node.getMemberNodes("StdTri").front().attributeExists("Tex2"));
  auto back = Read(node, "Box.");
  auto& read = dynamic_cast<Mesh&>(*back);
  EXPECT_EQ(read.getBodyPoints(), mesh.getBodyPoints());
  EXPECT_EQ(read.getOwnPointCount(), 4);
  EXPECT_EQ(read.getMaterialIndex(), 4);
  EXPECT_EQ(read.getParent(), &Part("Trunk"));
  const TriangleMesh a = mesh.get();
  const TriangleMesh b = read.get();
  ASSERT_EQ(a.normals.size(), b.normals.size());
  for (std::size_t i = 0; i < a.normals.size(); ++i) ExpectNear(b.normals[i], a.normals[i]);
  EXPECT_EQ(b.triangles[0].texture1, a.triangles[0].texture1);
  EXPECT_EQ(b.triangles[0].texture2, -1);
  EXPECT_EQ(b.textureCoordinates[0].y(), a.textureCoordinates[0].y());

  XmlDocument doc(
      R"(<root><MBPBasedTriangleMeshRenderId><MPoint Name="Box.D"/><MPoint Name="Box.E"/>
         </MBPBasedTriangleMeshRenderId></root>)");
  Mesh points_only(doc.root().getMemberNode("BPBasedTriangleMeshRenderId"), "");
  EXPECT_EQ(points_only.getOwnPointCount(), 1);
  const TriangleMesh one = points_only.get();
  ASSERT_EQ(one.points.size(), 1u);
  ExpectNear(one.points[0], World('D'));
  EXPECT_EQ(one.normals[0].length(), 0.0);
  EXPECT_TRUE(one.triangles.empty());
}

TEST_F(RenderIdFileTest, MeshCopyBindsByNameInTheCurrentScope) {
  Mesh mesh({{&Box('A'), &Box('B'), &Box('C')}}, {}, {}, &Part("Trunk"), 3);
  std::unique_ptr<InnerModel> twin(model_.clone());
  SaveRestoreRegistry::CreationGuard scope(twin.get(), true);
  Mesh copy(mesh);
  EXPECT_EQ(copy.getMaterialIndex(), -1);
  EXPECT_EQ(copy.getBodyPoints()[0], twin->find<BodyPoint>("Box.A"));
  EXPECT_NE(copy.getBodyPoints()[0], &Box('A'));
  EXPECT_EQ(copy.getParent(), twin->find<SimpleBodyPart>("Trunk"));

  SkeletonPoint unnamed(Part("Trunk"), "");
  Mesh loose({{&unnamed, &Box('B'), &Box('C')}}, {}, {}, nullptr, -1);
  EXPECT_EQ(Fails([&] { Mesh copy_of_loose(loose); }).number, 10002);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation

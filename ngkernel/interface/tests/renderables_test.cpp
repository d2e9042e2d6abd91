// The render data of renderables: aligned element lists with body parts and
// materials, render points and their body points, caller attributes, and
// meshes from plain triangle lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/interface/tests/standard_man_test.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_line_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_point_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_info.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IConstLine3d;
using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::ITriangle3d;
using NSKorvel::NSInterface::ITriangleMesh;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::RenderId;
using NSModelFoundation::RenderInfo;

// A point that follows no body point.
class FreePointId : public RenderId<Point3d> {
 public:
  // The part is kept by reference and the position by copy, so the part handed in must outlive the
  // id.
  FreePointId(const NSModelFoundation::SimpleBodyPart& part, const Point3d& p)
      : RenderId<Point3d>(-1), part_(part), p_(p) {}
  Point3d get() const override { return p_; }
  const NSModelFoundation::SimpleBodyPart& getBodyPart() const override { return part_; }

 private:
  const NSModelFoundation::SimpleBodyPart& part_;
  Point3d p_;
};

// A renderable of the test's own making: neither attached object nor inner
// model.
class Drawing : public NSModelFoundation::RenderInfoContainer {
 public:
  // The two infos already exist when this body runs, since member initializers come first. Both
  // are registered here, so addPoint and addLine add their ids to infos the container knows.
  Drawing() {
    addRenderInfo(*points);
    addRenderInfo(*lines);
    setMaterialName(0, "Steel");
  }
  void addPoint(NSModelFoundation::RenderId<Point3d>* id) { addRenderId(*points, id); }
  void addLine(NSModelFoundation::RenderId<NSModelFoundation::Line3d>* id) {
    addRenderId(*lines, id);
  }
  RenderInfo<Point3d>* points = new RenderInfo<Point3d>;
  RenderInfo<NSModelFoundation::Line3d>* lines = new RenderInfo<NSModelFoundation::Line3d>;
};

class RenderablesTest : public interface_test::StandardManTest {
 protected:
  // The result of find is dereferenced at once, so the name must be that of a body point the Man
  // has.
  BodyPoint& Point(const char* name) { return *man_->find<BodyPoint>(name); }
};

TEST_F(RenderablesTest, EveryRenderableGivesAlignedListsOfItsCurrentElements) {
  std::vector<IRenderable> renderables;
  facade_.getListOfRenderables(renderables);
  EXPECT_EQ(renderables.front().getName(), "InnerModel");
  int points_seen = 0, lines_seen = 0, triangles_seen = 0, meshes_seen = 0;
  for (const IRenderable& renderable : renderables) {
    SCOPED_TRACE(renderable.getName());
    auto* container = renderable.getObject();
    // Both lists start with arbitrary lengths, 3 and 5, and are then handed on from call to call.
    // A getter that appended to them or left old entries behind would show up in the length
    // checks.
    std::vector<BodyPart> parts(3, BodyPart(nullptr, false));
    std::vector<int> materials(5, 9);

    std::vector<Point3d> points;
    std::vector<Vector3d> normals;
    renderable.getPointsAndNormals(points, normals, &parts, &materials);
    // These are assertions, not expectations, because the loop below indexes normals, parts and
    // materials with the positions of points.
    ASSERT_EQ(int(points.size()), renderable.numPoints());
    ASSERT_EQ(normals.size(), points.size());
    ASSERT_EQ(parts.size(), points.size());
    ASSERT_EQ(materials.size(), points.size());
    // A container without point information gives null here, and then the length checks above are
    // the whole test for points.
    if (auto* info = container->findRenderInfo<Point3d>()) {
      for (std::size_t i = 0; i < points.size(); ++i) {
        const auto* id = info->getRenderIds()[i];
        EXPECT_EQ(points[i].x(), id->get().x());
        EXPECT_EQ(materials[i], id->getMaterialIndex());
        // The normal and the body point are reached through this id type, so the cast is asserted
        // before it is used. Another kind of point id in one of the Man's renderables ends the
        // test here.
        const auto* based = dynamic_cast<const NSModelFoundation::BPBasedPointRenderId*>(id);
        ASSERT_NE(based, nullptr);
        EXPECT_EQ(parts[i].getObject(), &id->getBodyPart());
        EXPECT_EQ(normals[i].z(), based->getBodyPoint().getNormal().z());
        // Addresses are compared: getPoint has to hand out the model's own body point, not one
        // with equal values.
        EXPECT_EQ(renderable.getPoint(int(i)).getObject(), &based->getBodyPoint());
      }
    }
    points_seen += renderable.numPoints();

    std::vector<IConstLine3d> lines;
    // Parts are asked for and materials left out, the reverse of the triangle call below, so
    // either list may be null. At this moment parts still has the length of the points and must be
    // brought to that of the lines.
    renderable.getLines(lines, &parts, nullptr);
    ASSERT_EQ(int(lines.size()), renderable.numLines());
    ASSERT_EQ(parts.size(), lines.size());
    lines_seen += renderable.numLines();

    std::vector<ITriangle3d> triangles;
    renderable.getTriangles(triangles, nullptr, &materials);
    ASSERT_EQ(int(triangles.size()), renderable.numTriangles());
    ASSERT_EQ(materials.size(), triangles.size());
    triangles_seen += renderable.numTriangles();

    std::vector<ITriangleMesh> meshes;
    renderable.getTriangleMeshes(meshes, &parts, &materials);
    ASSERT_EQ(int(meshes.size()), renderable.numTriangleMeshes());
    if (auto* info = container->findRenderInfo<NSModelFoundation::TriangleMesh>()) {
      for (std::size_t i = 0; i < meshes.size(); ++i) {
        EXPECT_TRUE(meshes[i].getObject() != nullptr);
        EXPECT_EQ(meshes[i].getNumOfPoints(), int(info->getRenderIds()[i]->get().points.size()));
        EXPECT_EQ(materials[i], info->getRenderIds()[i]->getMaterialIndex());
      }
    }
    meshes_seen += renderable.numTriangleMeshes();
  }
  // The sums keep the test from passing on empty renderables, where the lengths would agree at 0.
  // Triangles and meshes count together, as either form of surface will do.
  EXPECT_GT(points_seen, 0);
  EXPECT_GT(lines_seen, 0);
  EXPECT_GT(triangles_seen + meshes_seen, 0);
}

TEST_F(RenderablesTest, RenderPointsAndTheirBodyPoints) {
  Drawing drawing;
  BodyPoint& a = Point("GHUL");
  BodyPoint& b = Point("GHUR");
  // The order of adding fixes the indices: b gets 0, a gets 1 and 2, with the materials 0, -1 and
  // 0. Having a in there twice shows which index a search returns.
  drawing.addPoint(new NSModelFoundation::BPBasedPointRenderId(b, 0));
  drawing.addPoint(new NSModelFoundation::BPBasedPointRenderId(a, -1));
  drawing.addPoint(new NSModelFoundation::BPBasedPointRenderId(a, 0));
  const IRenderable renderable(&drawing, false);
  EXPECT_EQ(renderable.getName(), "");

  const struct {
    const char* what;
    std::function<void()> call;
    const char* text;
  } failures[] = {
      {"past the end", [&] { renderable.getPoint(3); }, "Render point index out of range"},
      {"negative", [&] { renderable.getPoint(-1); }, "Render point index out of range"},
      {"unused body point", [&] { renderable.getPointIndex(IBodyPoint(&Point("GHAL"), false)); },
       "Bodypoint not found"},
      {"attribute", [&] { renderable.getStringAttribute("Colour"); }, "Unknown type of renderable"},
  };
  for (const auto& f : failures) {
    std::string text;
    const int code = ErrorOf(f.call, &text);
    // The expected code follows from the text: 20003 for the unknown renderable, 30011 for the
    // three point errors. The std::string on one side makes this a comparison of characters, not
    // of pointers.
    EXPECT_EQ(code, f.text == std::string("Unknown type of renderable") ? 20003 : 30011) << f.what;
    EXPECT_EQ(text, f.text) << f.what;
  }
  EXPECT_EQ(renderable.getPointIndex(IBodyPoint(&a, false)), 1);  // the first of two
  EXPECT_EQ(renderable.getPoint(0).getObject(), &b);

  // The list starts one element too long, so the call has to shrink it to the three render points.
  std::vector<Point3d> points(4);
  std::vector<int> materials;
  renderable.getPoints(points, nullptr, &materials);
  EXPECT_EQ(materials, (std::vector<int>{0, -1, 0}));
  EXPECT_EQ(points.size(), 3u);

  // A render point without body point: no part, no normal, and neither
  // getPoint nor getPointIndex gets past it.
  drawing.addPoint(new FreePointId(a.getParent(), Point3d(1, 2, 3)));
  std::vector<BodyPart> parts;
  std::vector<Vector3d> normals;
  renderable.getPointsAndNormals(points, normals, &parts, nullptr);
  // The facade was made before the fourth point was added and still reports it, so it reads the
  // container at the time of the call.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_FALSE(parts[3].isValid());
  EXPECT_TRUE(parts[0].isValid());
  // The missing normal is filled in as a zero vector instead of being skipped, which keeps the
  // normals aligned with the points.
  EXPECT_EQ(normals[3].x(), 0);
  EXPECT_EQ(normals[3].length(), 0);
  std::string text;
  // Index 3 was out of range with three points and is in range with four. The code stays 30011, so
  // the text has to tell the two failures apart.
  EXPECT_EQ(ErrorOf([&] { renderable.getPoint(3); }, &text), 30011);
  EXPECT_EQ(text, "No bodypoint information for render point");
  // The search for GHAL passes b, a and a without a match and then meets the free point, hence
  // another text than the earlier "Bodypoint not found".
  EXPECT_EQ(ErrorOf([&] { renderable.getPointIndex(IBodyPoint(&Point("GHAL"), false)); }, &text),
            30011);
  EXPECT_EQ(text, "No point render information found");

  // Without point render information.
  NSModelFoundation::RenderInfoContainer empty;
  const IRenderable nothing(&empty, false);
  std::vector<int> stale = {1, 2};
  // Both lists come in filled, points with the four from above and stale with two, and must come
  // out empty although there is nothing to copy.
  nothing.getPoints(points, nullptr, &stale);
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(stale.empty());
  EXPECT_EQ(nothing.numPoints(), 0);
  EXPECT_EQ(ErrorOf([&] { nothing.getPoint(0); }, &text), 30011);
  EXPECT_EQ(text, "Render info for points not found");
}

TEST_F(RenderablesTest, CallerAttributesOfAttachedObjectsAndTheInnerModel) {
  std::vector<IRenderable> renderables;
  facade_.getListOfRenderables(renderables);
  ASSERT_GE(renderables.size(), 2u);
  // The first two renderables cover both kinds of attribute owner, as the inner model stands at
  // the front of the list.
  for (std::size_t r = 0; r < 2; ++r) {
    IRenderable& renderable = renderables[r];
    std::string text;
    EXPECT_EQ(ErrorOf([&] { renderable.getStringAttribute("Colour"); }, &text), 33);
    EXPECT_EQ(text, "Colour");
    renderable.setStringAttribute("Colour", "red");
    // Setting the same name again replaces the value; the getter must return the second one.
    renderable.setStringAttribute("Colour", "blue");
    EXPECT_EQ(renderable.getStringAttribute("Colour"), "blue");
  }
  // The inner model stores the caller's attribute under a prefixed name, while the facade takes
  // and reports the plain one. The cast gives null both for a missing attribute and for one of
  // another type.
  const auto* stored = dynamic_cast<const NSModelFoundation::StringAttr*>(
      man_->getInnerModel().getAttrList().findAttribute("OOIf-Colour"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->get(), "blue");
}

TEST(TriangleListMeshTest, SharedCornersArePointsOnce) {
  tShadingPointWithNormale v[6] = {{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1},
                                   {1, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}};
  // Corners are merged by the address of their record, not by position. The first case uses v[0]
  // to v[3], which makes 4 points; in the second, v[4] and v[5] repeat the coordinates of v[1] and
  // v[2] but count separately, which makes 6.
  const struct {
    const char* what;
    tGeoTriangle second;
    int points;
  } cases[] = {
      {"shared records", {&v[1], &v[3], &v[2]}, 4},
      {"equal coordinates, own records", {&v[4], &v[3], &v[5]}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tGeoTriangle triangles[2] = {{&v[0], &v[1], &v[2]}, c.second};
    const tGeoTriangleList list = {2, triangles};
    const ITriangleMesh mesh(&list);
    std::unique_ptr<NSModelFoundation::TriangleMesh> owned(mesh.getObject());  // the keeper's
    {
      // The copy ends with this block. Had it freed the mesh, the checks that follow would read
      // freed memory.
      const ITriangleMesh copy = mesh;  // copies share the mesh without owning it
      EXPECT_EQ(copy.getObject(), mesh.getObject());
    }
    EXPECT_EQ(mesh.getNumOfPoints(), c.points);
    EXPECT_EQ(mesh.getNumOfTriangles(), 2);
    EXPECT_EQ(mesh.getNumOfTextureCoords(), 0);
    ASSERT_EQ(mesh.getNormals().size(), mesh.getPoints().size());
    const auto triangles_read = mesh.getTriangles();
    // Each corner names a point at its record's position and normal.
    for (int t = 0; t < 2; ++t) {
      const tShadingPointWithNormale* const* corners = triangles[t].vertices;
      const int indices[3] = {triangles_read[t].vertex1, triangles_read[t].vertex2,
                              triangles_read[t].vertex3};
      for (int k = 0; k < 3; ++k) {
        const Point3d& p = mesh.getPoints()[indices[k]];
        EXPECT_EQ(p.x(), corners[k]->x);
        EXPECT_EQ(p.y(), corners[k]->y);
        EXPECT_EQ(mesh.getNormals()[indices[k]].z(), corners[k]->nz);
      }
      // A corner without a texture coordinate has index -1, in line with the count of 0 above.
      EXPECT_EQ(triangles_read[t].texture1, -1);
      EXPECT_EQ(triangles_read[t].texture3, -1);
    }
  }
  // Unsafe lists are refused before anything is built.
  tGeoTriangle broken[1] = {{&v[0], nullptr, &v[2]}};
  const tGeoTriangleList with_hole = {1, broken};
  const tGeoTriangleList negative = {-1, broken};
  const tGeoTriangleList no_array = {2, nullptr};
  for (const tGeoTriangleList* list : {&with_hole, &negative, &no_array}) {
    // The braces matter: with parentheses the statement would declare a new variable called list
    // instead of building a mesh from the pointer.
    EXPECT_EQ(ErrorOf([&] { ITriangleMesh{list}; }), 90029);
  }
  // A null list, unlike the three above, is accepted and gives a mesh without points. The cast
  // selects the constructor that takes a list.
  const ITriangleMesh none(static_cast<const tGeoTriangleList*>(nullptr));
  std::unique_ptr<NSModelFoundation::TriangleMesh> owned(none.getObject());
  EXPECT_EQ(none.getNumOfPoints(), 0);
}

}  // namespace KORVEL_UNITY_ID

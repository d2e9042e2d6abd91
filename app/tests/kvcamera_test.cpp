// The GUI's cameras: body geometry and names in the store, the coordinate
// systems, the definition checks and clamping, the rotation ranges, the
// view pyramid and its depth, and the camera view with its mask.
#include "app/toolkit/kvcamera.h"

#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/geometry/kvlayer.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/camfile.h"
#include "app/toolkit/camrotwin.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvcameragui.h"
#include "geom/geolabel.h"
#include "graphic/kdslayer.h"

namespace KORVEL_UNITY_ID {

// The tolerance is absolute, in coordinate units. The view comparisons that need a wider one state
// it themselves.
constexpr double kEps = 1e-6;

// The checks are non-fatal, so a wrong point reports every coordinate that is off and the calling
// test goes on.
void ExpectNear(const t3DPoint& a, const t3DPoint& b, double eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Computes a + s * (b - a) + t * (h1 - h0): a point at the fraction s of the edge from a to b,
// shifted by the fraction t of the vector from h0 to h1. With s = 0.4 and t = 0.02 it lies 40 %
// along the edge and 2 % of that vector off it.
t3DPoint Mix(const t3DPoint& a, const t3DPoint& b, double s, const t3DPoint& h0, const t3DPoint& h1,
             double t) {
  return {a.x + s * (b.x - a.x) + t * (h1.x - h0.x), a.y + s * (b.y - a.y) + t * (h1.y - h0.y),
          a.z + s * (b.z - a.z) + t * (h1.z - h0.z)};
}

// Offset and angles are all nonzero, so a swapped axis, a wrong sign or a mix-up of rotation
// centre and camera centre shows in the compared points. The angles have to lie inside the default
// limits; W, for instance, ends at -45 and 45.
Camera Tilted(const std::string& name) {
  Camera c(name, {100, -50, 900}, {-1, 0.2, 0.1}, {0, 0, 1}, {30, 10, -20}, 50, 70, "");
  c.setRotationU(20);
  c.setRotationV(-35);
  c.setRotationW(10);
  return c;
}

// The camera list belongs to the program and not to a test. The fixture therefore empties it after
// each test, or a later test adding "cam" again would be refused because the name is taken.
class CameraTest : public WorkspaceSceneTest {
 protected:
  // The cameras go first and the base class is torn down last, so that deleting bodies and
  // refilling the table still happen with the fixture in place.
  void TearDown() override {
    KV_CameraDeleteAll();
    // The overview's rows follow the emptied list.
    KV_CameraRefillTable();
    WorkspaceSceneTest::TearDown();
  }
  // The store object of that name: its global index (0 when absent).
  static unsigned long Find(const std::string& name, long* type = nullptr) {
    // notFound starts at 1, so a lookup that writes nothing counts as absent. Zero therefore
    // stands for both a failed call and an unknown name.
    unsigned long local = 0, global = 0;
    long t = 0, notFound = 1;
    if (KGS_GetTypeAndIdsByName(name.c_str(), &local, &t, &global, &notFound) != 0 || notFound)
      return 0;
    // The type is written on success only; after a miss the caller's variable keeps its previous
    // value.
    if (type) *type = t;
    return global;
  }
  // The count covers the whole store, the world's system included, so tests compare it with a
  // count taken earlier and not with a fixed number.
  static int CoordinateSystems() {
    int count = 0;
    int* ids = nullptr;
    KV_GraphAdminGetAllGraphIDs(KV_GA_COORSYS, &count, &ids);
    // The query hands over an allocated id array even though only the count is wanted, so it is
    // released here.
    MemFreeF2(reinterpret_cast<void**>(&ids), __FILE__, __LINE__);
    return count;
  }
  // Reads one line segment back from the store. A failed read is reported without ending the test,
  // and the caller then gets the line of the zeroed record.
  static CLine Segment(unsigned long id) {
    kvs_geometry_object record{};
    EXPECT_EQ(KGS_GetData(GT_LINE_SEGMENT, id, &record), 0);
    // The line is copied out before the record's contents are released.
    const CLine line = record.data.line;
    DestroyGeoObjCont(&record);
    return line;
  }
};

TEST_F(CameraTest, BodyCarriesTheCameraNamesAndGeometry) {
  const int systems = CoordinateSystems();  // the world's
  ASSERT_TRUE(KV_CameraAddToList(Tilted("front cam")));
  const Camera& camera = *KV_GetCameraDefinition("front cam");
  const CameraGuiData* r = KV_CameraGetGuiData("front cam");
  ASSERT_NE(r, nullptr);
  // Fourteen elements: the two centre points, numbered 01 and 02, and the twelve segments 03 to
  // 14.
  ASSERT_EQ(r->bodyElements.size(), 14u);
  char* group = nullptr;
  ASSERT_EQ(KGS_GetName(static_cast<unsigned long>(r->bodyGroup), &group), 0);
  // The group carries the camera's name in the store's spelling: upper case, with the blank turned
  // into an underscore.
  EXPECT_STREQ(group, "FRONT_CAM");
  StrFreeF2(&group, __FILE__, __LINE__);

  long type = 0;
  const unsigned long centre = Find("CAMERA_FRONT_CAM_ROT_CENTER_01", &type);
  ASSERT_NE(centre, 0u);
  EXPECT_EQ(type, GT_POINT);
  tGeoLabel label = GetLabel(centre);
  // Unlike the object names, the label keeps the camera's name as it was given. Its text is a
  // separate allocation that the test has to free.
  EXPECT_STREQ(label.text, "front cam");
  StrFreeF2(&label.text, __FILE__, __LINE__);
  ASSERT_NE(Find("CAMERA_FRONT_CAM_CAM_CENTER_02", &type), 0u);
  EXPECT_EQ(type, GT_POINT);
  // The array is indexed by the number in the object's name, so slots 0 to 2 stay unused and 14 is
  // the last valid index.
  unsigned long lines[15] = {};
  for (int n = 3; n <= 14; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "CAMERA_FRONT_CAM_BODY_%02d", n);
    lines[n] = Find(name, &type);
    ASSERT_NE(lines[n], 0u) << name;
    EXPECT_EQ(type, GT_LINE_SEGMENT);
  }
  // The rectangle's corners are the view-plane points at 100.
  const std::vector<t3DPoint> c = camera.getViewPlanePoints(100);
  // Segments 3 to 6 are the rectangle's edges and 7 to 10 the rays from its corners to the camera
  // centre. The remainder closes the ring: for k = 3, segment 6 runs from c[3] back to c[0].
  for (int k = 0; k < 4; ++k) {
    const CLine edge = Segment(lines[3 + k]);
    ExpectNear(edge.p1, c[k]);
    ExpectNear(edge.p2, c[(k + 1) % 4]);
    const CLine ray = Segment(lines[7 + k]);
    ExpectNear(ray.p1, c[k]);
    ExpectNear(ray.p2, camera.getCameraCenter());
  }
  // The up mark above the top edge, h = c1 - c2.
  const t3DPoint p = Mix(c[0], c[1], 0.4, c[2], c[1], 0.02);
  // The mark is a small triangle: p and q are its base at 40 % and 60 % of the edge, raised by 2 %
  // of h, and a is its tip over the middle, raised by 10 %. Segment 11 is the base, 12 ends in the
  // tip and 13 ends in p again.
  const t3DPoint q = Mix(c[0], c[1], 0.6, c[2], c[1], 0.02);
  const t3DPoint a = Mix(c[0], c[1], 0.5, c[2], c[1], 0.1);
  ExpectNear(Segment(lines[11]).p1, p);
  ExpectNear(Segment(lines[11]).p2, q);
  ExpectNear(Segment(lines[12]).p2, a);
  ExpectNear(Segment(lines[13]).p2, p);
  // The last segment joins the rotation centre to the camera centre. It has a length here because
  // Tilted gives the camera an offset.
  ExpectNear(Segment(lines[14]).p1, camera.getRotationCenter());
  ExpectNear(Segment(lines[14]).p2, camera.getCameraCenter());
  // One camera brings two coordinate systems of its own, which must neither pile up when the body
  // is rebuilt nor outlive the camera.
  EXPECT_EQ(CoordinateSystems(), systems + 2);

  // A rotation rebuilds the same objects in place.
  ASSERT_TRUE(KV_CameraSetRotation("front cam", 2, 40));
  // The same global id after the rotation means that the object was changed and not replaced, so
  // whatever refers to it by id stays valid.
  EXPECT_EQ(Find("CAMERA_FRONT_CAM_BODY_03"), lines[3]);
  ExpectNear(Segment(lines[3]).p1, KV_GetCameraDefinition("front cam")->getViewPlanePoints(100)[0]);
  EXPECT_EQ(CoordinateSystems(), systems + 2);
  // Axes count from 1, so 3 is W with its default limits -45 and 45. A value outside is refused
  // with false and is not moved to the limit, unlike what applying a definition does.
  EXPECT_FALSE(KV_CameraSetRotation("front cam", 3, 46));  // outside W's limits

  // Deleting takes the body and the systems along.
  ASSERT_TRUE(KV_CameraDelete("front cam"));
  // From here on the checks look things up by name, since camera and r pointed at the deleted
  // camera's data.
  EXPECT_EQ(Find("CAMERA_FRONT_CAM_ROT_CENTER_01"), 0u);
  EXPECT_EQ(Find("FRONT_CAM"), 0u);
  EXPECT_EQ(CoordinateSystems(), systems);
  EXPECT_EQ(KV_GetCameraDefinition("front cam"), nullptr);
}

TEST_F(CameraTest, GeneratedNamesSkipTakenNumbers) {
  // The number depends on the cameras generated by earlier tests, so everything below is expressed
  // relative to n.
  const long n = KV_CameraNumber();
  // A camera that took the next generated name (as a file may bring in).
  ASSERT_TRUE(KV_CameraAddToList(Camera("Camera " + std::to_string(n), {0, 0, 0}, {-1, 0, 0},
                                        {0, 0, 1}, {0, 0, 0}, 50, 70, "")));
  // Number n is taken by hand, so the generator passes over it, uses n + 1 and leaves the counter
  // at n + 2.
  EXPECT_EQ(KV_CameraAddDefault(), "Camera " + std::to_string(n + 1));
  EXPECT_EQ(KV_CameraNumber(), n + 2);
  ASSERT_TRUE(KV_CameraDelete("Camera " + std::to_string(n + 1)));
  // A deleted camera's number is not given out again: n + 1 is free by now, yet the next name uses
  // n + 2.
  EXPECT_EQ(KV_CameraAddDefault(), "Camera " + std::to_string(n + 2));
  // A name that is already in the list is refused, which leaves two cameras: n and n + 2.
  EXPECT_FALSE(
      KV_CameraAddToList(*KV_GetCameraDefinition(("Camera " + std::to_string(n)).c_str())));
  EXPECT_EQ(KV_GetCameraNames().size(), 2u);
  // The conversion works byte by byte. The blank gives one underscore and the two bytes of the
  // UTF-8 letter give one each, hence the double underscore before Z.
  EXPECT_EQ(KV_CameraUpperName("a b\xC3\xA4z"), "A_B__Z");
}

TEST_F(CameraTest, ApplyChecksInOrder) {
  ASSERT_TRUE(KV_CameraAddToList(Tilted("cam")));
  // This is a copy and not a reference, because it has to keep the old state while the stored
  // camera goes through the applies.
  const Camera before = *KV_GetCameraDefinition("cam");
  // Each case changes a default input that would be accepted by itself, so the expected code comes
  // from the change alone. The lambdas capture nothing and therefore convert to the plain function
  // pointer.
  struct Case {
    const char* what;
    void (*change)(tCameraDefinitionInput*);
    int expected;
  };
  // Where a case breaks two things, the expected code tells which check runs first: 1801 for the
  // centre wins over the limits' 1807. The two accepted cases stand last, since an accepted apply
  // changes the camera and a refused one after it could no longer be compared with before.
  const Case cases[] = {
      {"centre unreadable, limits bad too",
       [](tCameraDefinitionInput* i) { i->centerRead = false, i->maxU = "-100"; }, 1801},
      {"view unreadable", [](tCameraDefinitionInput* i) { i->viewRead = false; }, 1802},
      {"up unreadable", [](tCameraDefinitionInput* i) { i->upRead = false; }, 1803},
      {"collinear before the offset",
       [](tCameraDefinitionInput* i) {
         // The up vector is parallel to the default view direction. Code 213 in spite of the
         // unreadable offset places this check after the reading of both vectors and before that
         // of the offset.
         i->up = {2, 0, 0}, i->offsetRead = false;
       },
       213},
      {"offset unreadable", [](tCameraDefinitionInput* i) { i->offsetRead = false; }, 1804},
      {"horizontal not a number", [](tCameraDefinitionInput* i) { i->horizontal = "x"; }, 1805},
      {"vertical not a number", [](tCameraDefinitionInput* i) { i->vertical = ""; }, 1806},
      {"U maximum below minimum",
       [](tCameraDefinitionInput* i) { i->minU = "10", i->maxU = "9.9"; }, 1807},
      {"V not a number", [](tCameraDefinitionInput* i) { i->minV = "abc"; }, 1808},
      {"W maximum below minimum", [](tCameraDefinitionInput* i) { i->maxW = "-50"; }, 1809},
      {"vertical 179.5", [](tCameraDefinitionInput* i) { i->vertical = "179.5"; }, 1806},
      {"horizontal 0", [](tCameraDefinitionInput* i) { i->horizontal = "0"; }, 1805},
      {"short view direction",
       [](tCameraDefinitionInput* i) {
         // A readable vector that is too short to give a direction gets the same code as an
         // unreadable one, and gets it before the test for collinear vectors.
         i->view = {1e-6, 0, 0};
       },
       1802},
      {"short up vector",
       [](tCameraDefinitionInput* i) {
         i->up = {0, 0, 1e-6};
       },
       1803},
      {"vertical 179", [](tCameraDefinitionInput* i) { i->vertical = "179"; }, 0},
      {"equal limits", [](tCameraDefinitionInput* i) { i->minW = i->maxW = "0"; }, 0},
  };
  for (const Case& c : cases) {
    // A fresh input for each pass keeps one case's change out of the next.
    tCameraDefinitionInput input;
    c.change(&input);
    const int rc = KV_CameraApplyDefinition("cam", input);
    EXPECT_EQ(rc, c.expected) << c.what;
    if (rc != 0) {
      // A refused apply leaves the camera as it was.
      const Camera* now = KV_GetCameraDefinition("cam");
      ASSERT_NE(now, nullptr);
      ExpectNear(now->getRotationCenter(), before.getRotationCenter());
      // The angle is compared exactly, because a refused apply must not even recompute it.
      EXPECT_EQ(now->getRotationU().currentAngle, before.getRotationU().currentAngle) << c.what;
    }
  }
}

TEST_F(CameraTest, ApplyMovesExcludedAnglesToTheNearerLimit) {
  ASSERT_TRUE(KV_CameraAddToList(Tilted("cam")));  // U 20, V -35, W 10
  tCameraDefinitionInput input;
  input.center = {5, 6, 7};
  input.minU = "-10", input.maxU = "15";  // 20 above: 15
  input.minV = "-20", input.maxV = "20";  // -35 below: -20
  input.minW = "10", input.maxW = "10";   // inside, equal limits
  ASSERT_EQ(KV_CameraApplyDefinition("cam", input), 0);
  const Camera& c = *KV_GetCameraDefinition("cam");
  // An angle outside the new limits does not make the apply fail; it moves to the limit it passed.
  // So 20 becomes 15 and -35 becomes -20, while 10 fits the range from 10 to 10 and stays.
  EXPECT_DOUBLE_EQ(c.getRotationU().currentAngle, 15);
  EXPECT_DOUBLE_EQ(c.getRotationV().currentAngle, -20);
  EXPECT_DOUBLE_EQ(c.getRotationW().currentAngle, 10);
  EXPECT_DOUBLE_EQ(c.getRotationU().minAngle, -10);
  // The body follows the new camera.
  const unsigned long global = Find("CAMERA_CAM_ROT_CENTER_01");
  ASSERT_NE(global, 0u);
  kvs_geometry_object record{};
  ASSERT_EQ(KGS_GetData(GT_POINT, global, &record), 0);
  ExpectNear(record.data.point, {5, 6, 7});
  DestroyGeoObjCont(&record);
  // The rebuild replaces the list of elements; appending to it would give 28.
  EXPECT_EQ(KV_CameraGetGuiData("cam")->bodyElements.size(), 14u);
}

TEST(CameraSpinRange, ScaledLimitsRoundHalvesAwayFromZero) {
  // A limit is multiplied by the scale and then rounded: 4 * 22.625 = 90.5 gives 91 and the
  // negative side -91, while 100 * -0.004 = -0.4 gives 0.
  struct Case {
    int scale;
    double minimum, maximum;
    int low, high;
  } const cases[] = {
      {10, -90, 90, -900, 900},  {2, -0.25, 0.25, -1, 1},    {4, -22.625, 22.625, -91, 91},
      {1, -45.4, 45.6, -45, 46}, {100, -0.004, 0.006, 0, 1},
  };
  for (const Case& c : cases) {
    // Both start at 7, a value that no case expects, so a limit that was not written is noticed.
    int low = 7, high = 7;
    KV_CameraSpinRange(c.scale, c.minimum, c.maximum, &low, &high);
    EXPECT_EQ(low, c.low) << c.scale << " " << c.minimum;
    EXPECT_EQ(high, c.high) << c.scale << " " << c.maximum;
  }
}

TEST_F(CameraTest, PyramidSidesAtTheDepth) {
  ASSERT_TRUE(KV_CameraAddToList(Tilted("front cam")));
  // The cases build on each other: a refused text keeps the depth of the case before it, which is
  // why 100000 is expected after "9.99" and "abc". Both ends of the range 10 to 100000 are
  // allowed. Code 306 means out of range, 904 not a number. The last case leaves 2500 for the
  // pyramid built below.
  struct Case {
    const char* text;
    int rc;
    double depth;
  } const cases[] = {
      {"10", 0, 10},        {"100000", 0, 100000}, {"9.99", 306, 100000}, {"100000.1", 306, 100000},
      {"abc", 904, 100000}, {"2500", 0, 2500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KV_CameraSetPyramidDepth("front cam", c.text), c.rc) << c.text;
    EXPECT_EQ(KV_CameraGetGuiData("front cam")->pyramidDepth, c.depth) << c.text;
  }
  ASSERT_EQ(KV_CameraBuildShownPyramid("front cam"), 0);
  const Camera& camera = *KV_GetCameraDefinition("front cam");
  const std::vector<t3DPoint> c = camera.getViewPlanePoints(2500);
  // Side i spans the corners i - 1 and i, and side 4 closes the pyramid from c[3] to c[0] through
  // the remainder.
  for (int side = 1; side <= 4; ++side) {
    long type = 0;
    const unsigned long id = Find("CAMERA_FRONT_CAM_VIEW_PYRAMID_" + std::to_string(side), &type);
    ASSERT_NE(id, 0u) << side;
    kvs_geometry_object record{};
    ASSERT_EQ(KGS_GetData(type, id, &record), 0);
    const tBSplineSurface& s = record.data.bsplineSurface;
    // A side is a surface of two by two control points with the eye as the first point of both
    // rows, so the patch narrows to a triangle.
    ASSERT_EQ(s.numOfControlPtsU * s.numOfControlPtsV, 4);
    // Rows (eye, corner i-1) and (eye, corner i).
    ExpectNear(s.controlPts[0][0], camera.getCameraCenter());
    ExpectNear(s.controlPts[0][1], c[side - 1]);
    ExpectNear(s.controlPts[1][1], c[side % 4]);
    // s refers into the record, so the record may be released only after the last check on s.
    DestroyGeoObjCont(&record);
  }
  // A depth change rebuilds the shown sides in place.
  const unsigned long first = Find("CAMERA_FRONT_CAM_VIEW_PYRAMID_1");
  // While the pyramid is shown, setting the depth is enough: no separate build call follows, and
  // the id found before must still be valid.
  ASSERT_EQ(KV_CameraSetPyramidDepth("front cam", "400"), 0);
  EXPECT_EQ(Find("CAMERA_FRONT_CAM_VIEW_PYRAMID_1"), first);
  kvs_geometry_object record{};
  ASSERT_EQ(KGS_GetData(GT_BSPLINE_SURFACE, first, &record), 0);
  ExpectNear(record.data.bsplineSurface.controlPts[0][1], camera.getViewPlanePoints(400)[0]);
  DestroyGeoObjCont(&record);
  KV_CameraDeleteShownPyramid("front cam");
  EXPECT_EQ(Find("CAMERA_FRONT_CAM_VIEW_PYRAMID_1"), 0u);
  // A group of -1 marks that no pyramid is shown.
  EXPECT_EQ(KV_CameraGetGuiData("front cam")->pyramidGroup, -1);
  EXPECT_NE(Find("CAMERA_FRONT_CAM_BODY_03"), 0u);  // the body stays
}

// The pyramid counter lives as long as the program: this is the one test
// that uses it.
TEST_F(CameraTest, PyramidCreatedAsGeometryTwice) {
  ASSERT_TRUE(KV_CameraAddToList(Tilted("front cam")));
  std::string first, second;
  ASSERT_EQ(KV_CameraCreatePyramidAsGeo("front cam", &first), 0);
  ASSERT_EQ(KV_CameraCreatePyramidAsGeo("front cam", &second), 0);
  // The number comes from the counter and is added to the store spelling of the camera's name. The
  // names lack the prefix CAMERA_ of the shown pyramid's sides, so both kinds can exist side by
  // side.
  EXPECT_EQ(first, "FRONT_CAM_1");
  EXPECT_EQ(second, "FRONT_CAM_2");
  long objects = 0, groups = 0;
  // The new group holds the pyramid's four sides.
  ASSERT_EQ(KGS_GetNumChildren(Find("FRONT_CAM_2"), 0, &objects, &groups), 0);
  EXPECT_EQ(objects, 4);
  // Ordinary geometry: deleting the camera leaves it.
  ASSERT_TRUE(KV_CameraDelete("front cam"));
  EXPECT_NE(Find("FRONT_CAM_1"), 0u);
  EXPECT_NE(Find("FRONT_CAM_2"), 0u);
}

TEST(CameraView, WindowFramesTheFieldOfViewWidenedToTheArea) {
  const Camera camera("c", {0, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}, 50, 70, "");
  // W and H are the sizes of the field of view at the distance 1000: 2 * 1000 * tan(70 / 2) is
  // about 1400.4 and 2 * 1000 * tan(50 / 2) about 932.6.
  const double W = 2000 * std::tan(35 * M_PI / 180), H = 2000 * std::tan(25 * M_PI / 180);
  // With k = H / W, about 0.67, and a = h / w, the field with its factor 1.25 is widened in one
  // direction to the area's shape. For 400x400 a is 1, so v grows from 1165.8 to 1750.5. For
  // 800x200 a is 0.25, so u becomes 1165.8 / 0.25 = 4663.1. A width of zero has no ratio, and
  // neither extent is widened.
  struct Case {
    int w, h;
    double u, v;  // the extents
  } const cases[] = {
      {400, 400, 1.25 * W, 1.25 * W},                   // a > k: v widened
      {800, 200, 1.25 * W * (H / W) / 0.25, 1.25 * H},  // a < k: u widened
      {0, 300, 1.25 * W, 1.25 * H},                     // no width: a = 0
  };
  for (const Case& c : cases) {
    KDS_ViewData3D view{};
    KV_CameraComputeView(camera, c.w, c.h, -5000, &view);
    EXPECT_NEAR(view.umax - view.umin, c.u, 1e-2) << c.w << "x" << c.h;
    EXPECT_NEAR(view.vmax - view.vmin, c.v, 1e-2) << c.w << "x" << c.h;
    // The window lies symmetrically about the line of sight.
    EXPECT_FLOAT_EQ(view.umin, -view.umax);
  }
  KDS_ViewData3D view{};
  KV_CameraComputeView(camera, 400, 200, -5000, &view);
  // The viewport keeps the area's proportions with the longer side at 1, so 400x200 gives 1 by
  // 0.5.
  EXPECT_FLOAT_EQ(view.viewport[1], 1);
  EXPECT_FLOAT_EQ(view.viewport[3], 0.5f);
  // The camera stands in the origin and looks along -x. The reference point lies 1000 ahead of it,
  // and the normal points back towards the eye.
  EXPECT_FLOAT_EQ(view.viewRefPoint[0], -1000);
  EXPECT_FLOAT_EQ(view.viewPlaneNormal[0], 1);
  // Distances count from the reference point along the normal: the eye is at 1000 and the front
  // plane at 990, so 10 before the eye. The back plane is the value passed in.
  EXPECT_FLOAT_EQ(view.projRefPoint[2], 1000);
  EXPECT_FLOAT_EQ(view.frontPlaneDist, 990);
  EXPECT_FLOAT_EQ(view.backPlaneDist, -5000);
}

TEST(CameraView, MaskFramesTheRectangle) {
  const Camera camera = Tilted("m");
  const tCameraMask mask = KV_CameraMaskGeometry(camera);
  const std::vector<t3DPoint> p = camera.getViewPlanePoints(100);
  // m becomes the mean of the four corners, the centre from which the outer ring is scaled.
  t3DPoint m{0, 0, 0};
  for (const t3DPoint& x : p) m = {m.x + x.x / 4, m.y + x.y / 4, m.z + x.z / 4};
  for (int i = 0; i < 4; ++i) {
    ExpectNear(mask.points[i], p[i]);
    // The outer corner is the inner one moved to three times its distance from the centre: m + 3 *
    // (p - m) = 3 * p - 2 * m.
    ExpectNear(mask.points[4 + i],
               {3 * p[i].x - 2 * m.x, 3 * p[i].y - 2 * m.y, 3 * p[i].z - 2 * m.z});
  }
  // Eight triangles, each joining the inner and the outer ring, together
  // using every inner edge and every outer edge once.
  int inner[4] = {}, outer[4] = {};
  // Indices 0 to 3 are the inner ring and 4 to 7 the outer one. A triangle with three corners in
  // one ring would cover the opening or lie flat on the frame, so one or two inner corners are
  // required.
  for (const auto& t : mask.triangles) {
    int in = 0;
    for (int v : t) in += v < 4;
    EXPECT_TRUE(in == 1 || in == 2);
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        // Both orders of a corner pair are tried, so the winding of a triangle does not matter,
        // and an edge still counts once because only the order with y following x matches. A
        // triangle 0, 1, 4, for instance, adds one to inner[0] and nothing to outer.
        const int x = t[a], y = t[b];
        if (x < 4 && y < 4 && (y == (x + 1) % 4)) ++inner[x];
        if (x >= 4 && y >= 4 && (y - 4 == (x - 4 + 1) % 4)) ++outer[x - 4];
      }
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(inner[k], 1) << k;
    EXPECT_EQ(outer[k], 1) << k;
  }
}

TEST_F(CameraTest, CameraWorkspaceLooksAlongTheRotatedAxis) {
  ASSERT_TRUE(KV_CameraAddToList(Tilted("eye")));
  KV_CameraAttachView("eye", workspace_);
  // The camera's view has to be computed and the workspace updated before Pixel can tell where a
  // point appears.
  ASSERT_EQ(KV_UpdateCameraView(workspace_), 0);
  UpdateWorkspace(workspace_, KV_UPD_VIEW);
  const Camera& c = *KV_GetCameraDefinition("eye");
  const t3DVector r = c.getRotatedViewDirection();
  const t3DPoint e = c.getCameraCenter();
  int x = 0, y = 0;
  // A point on the rotated line of sight must fall on the middle of the window whatever its
  // distance; one pixel is allowed for rounding.
  ASSERT_TRUE(Pixel(t3DPoint{e.x + 2000 * r.x, e.y + 2000 * r.y, e.z + 2000 * r.z}, &x, &y));
  EXPECT_NEAR(x, kWidth / 2, 1);
  EXPECT_NEAR(y, kHeight / 2, 1);
  // A point up the rotated up vector shows above the centre.
  const t3DVector u = c.getRotatedUpVector();
  ASSERT_TRUE(Pixel(t3DPoint{e.x + 2000 * r.x + 300 * u.x, e.y + 2000 * r.y + 300 * u.y,
                             e.z + 2000 * r.z + 300 * u.z},
                    &x, &y));
  EXPECT_NEAR(x, kWidth / 2, 1);
  // Window rows count downwards, so higher up means a smaller y. The wide margin rules out an up
  // vector that is merely noise around the centre.
  EXPECT_LT(y, kHeight / 2 - 50);
  // The view update also creates the mask.
  EXPECT_NE(KV_CameraGetGuiData("eye")->viewMask, nullptr);
  // Workspaces that show no camera are left alone.
  EXPECT_EQ(KV_UpdateCameraView(nullptr), 0);
}

TEST_F(CameraTest, HidingAndShowingTheVisionRestoresItsSettings) {
  ASSERT_TRUE(KV_CameraAddToList(Tilted("eye")));
  KV_CameraAttachView("eye", workspace_);
  ASSERT_EQ(KV_UpdateCameraView(workspace_), 0);
  const int layers = KV_GetNumOfLayers();
  // The test switches layers 0 and 1, so it needs at least two.
  ASSERT_GT(layers, 1);
  // Layer 1 is hidden as part of the settings to be remembered; layer 0 stays visible.
  ASSERT_EQ(KDS_Layer_SetVisibility(workspace_->workstation, 1, 0), 0);
  int shaded = -1;
  ASSERT_EQ(KV_WspGetDisplayHooks()->getEnvironmentShade(env_, &shaded), 0);
  // Hidden while the geometry shows as wire frame (mode 0).
  KV_CameraDetachView("eye", 0);
  // Detaching drops the mask while the settings stay saved for the next time.
  EXPECT_EQ(KV_CameraGetGuiData("eye")->viewMask, nullptr);
  // Both layers and the shading are now set the other way round, so what is found after showing
  // the vision again can only come from the saved settings.
  ASSERT_EQ(KDS_Layer_SetVisibility(workspace_->workstation, 1, 1), 0);
  ASSERT_EQ(KDS_Layer_SetVisibility(workspace_->workstation, 0, 0), 0);
  ASSERT_EQ(KV_WspSetGeometryShadeMode(workspace_->input.canvas, 1), 0);
  int changed = -1;
  ASSERT_EQ(KV_WspGetDisplayHooks()->getEnvironmentShade(env_, &changed), 0);
  // Shown again: the first view update brings the settings back once.
  KV_CameraAttachView("eye", workspace_);
  ASSERT_EQ(KV_UpdateCameraView(workspace_), 0);
  int32_t visible = -1;
  ASSERT_EQ(KDS_Layer_GetVisibility(workspace_->workstation, 1, &visible), 0);
  EXPECT_EQ(visible, 0);
  ASSERT_EQ(KDS_Layer_GetVisibility(workspace_->workstation, 0, &visible), 0);
  EXPECT_EQ(visible, 1);
  int restored = -1;
  ASSERT_EQ(KV_WspGetDisplayHooks()->getEnvironmentShade(env_, &restored), 0);
  // The shading is compared with the changed value only: it must have left the mode that was set
  // in between.
  EXPECT_NE(restored, changed);
  // The saved settings are used up by the first update. Otherwise the next one would hide layer 1
  // again after the user has switched it on, which the last lines check.
  EXPECT_EQ(KV_CameraGetGuiData("eye")->settingsSaved, 0);
  ASSERT_EQ(KDS_Layer_SetVisibility(workspace_->workstation, 1, 1), 0);
  ASSERT_EQ(KV_UpdateCameraView(workspace_), 0);
  ASSERT_EQ(KDS_Layer_GetVisibility(workspace_->workstation, 1, &visible), 0);
  EXPECT_EQ(visible, 1);
}

// Adds access to the camera overview and definition windows. Their contents are read and typed
// through dialog attributes, as a user would see and change them.
class CameraWindowsTest : public CameraTest {
 protected:
  DM_ID Table() { return Id("W_KV_CameraOverview.TF_CameraList"); }
  // Rows and columns count from 1 and row 1 is the heading, so the first camera is in row 2.
  // Column 1 holds the name, 2 the angles and 3 whether the camera's window is displayed.
  std::string Cell(int row, int col) {
    return BdmGetStringIdxEx(Table(), DMA_content, U(row), U(col), 0);
  }
  void SetCell(int row, int col, const std::string& text) {
    BdmSetStringIdx(Table(), DMA_content, U(row), U(col), text.c_str());
  }
  DM_ID Def(const char* path) {
    return DM_DialogPathToID(korvel_, Id("W_KV_CameraDefinition"), path);
  }
  std::string Content(const char* path) { return BdmGetStringEx(Def(path), DMA_content, 0, 0); }
  void Put(const char* path, const char* text) { BdmSetString(Def(path), DMA_content, 0, text); }
  static DM_UInt U(int n) { return static_cast<DM_UInt>(n); }
};

TEST_F(CameraWindowsTest, RowsFollowAddRenameAndDelete) {
  ASSERT_EQ(KV_CameraInit(), 0);
  ASSERT_EQ(KV_CameraAdd(), 0);
  ASSERT_EQ(KV_CameraAdd(), 0);
  // Two cameras and the heading make three rows.
  ASSERT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), 3);
  const std::list<std::string> names = KV_GetCameraNames();
  EXPECT_EQ(Cell(2, 1), names.front());
  EXPECT_EQ(Cell(2, 2), "0.0 / 0.0 / 0.0");
  EXPECT_EQ(Cell(2, 3), "concealed");
  const unsigned long centre =
      Find("CAMERA_" + KV_CameraUpperName(names.front()) + "_ROT_CENTER_01");
  ASSERT_NE(centre, 0u);

  // Renames: blanks trimmed; empty, taken and the own name refused.
  struct Case {
    // A null cell means that the typed text is discarded and the former name returns. The
    // successful rename comes last, because the earlier cases rely on the generated names.
    int row;
    const char* typed;
    int rc;
    const char* cell;
  } const cases[] = {
      {2, "   ", 38, nullptr},
      {2, names.back().c_str(), 1800, nullptr},
      {3, names.back().c_str(), 1800, nullptr},
      {2, "  front cam ", 0, "front cam"},
  };
  for (const Case& c : cases) {
    // The former text has to be fetched before SetCell overwrites it.
    const std::string before = Cell(c.row, 1);
    SetCell(c.row, 1, c.typed);
    EXPECT_EQ(KV_CameraNameChanged(c.row), c.rc) << c.typed;
    EXPECT_EQ(Cell(c.row, 1), c.cell ? c.cell : before) << c.typed;
  }
  ASSERT_NE(KV_GetCameraDefinition("front cam"), nullptr);
  EXPECT_EQ(KV_GetCameraDefinition(names.front().c_str()), nullptr);
  // The body keeps its names; only the label shows the new name.
  EXPECT_EQ(Find("CAMERA_" + KV_CameraUpperName(names.front()) + "_ROT_CENTER_01"), centre);
  tGeoLabel label = GetLabel(centre);
  EXPECT_STREQ(label.text, "front cam");
  StrFreeF2(&label.text, __FILE__, __LINE__);

  // Highlight: the selected row's camera while the overview is shown.
  BdmSetBooleanIdx(Table(), DMA_active, 2, 1, 1);
  // Returns an element's highlight mode, so that states can be compared without fixing the mode's
  // number.
  auto mode = [](unsigned long id) {
    int m = -1;
    EXPECT_EQ(KV_GetHighlight_Element(id, &m), 0);
    return m;
  };
  const unsigned long other = Find("CAMERA_" + KV_CameraUpperName(names.back()) + "_BODY_03");
  const int plain = mode(centre);
  // Highlighting depends on the overview being visible, so the test shows the window itself.
  BdmSetBoolean(Id("W_KV_CameraOverview"), DMA_visible, 0, 1);
  ASSERT_EQ(KV_CameraHighlightSelected(), 0);
  EXPECT_NE(mode(centre), plain);
  EXPECT_EQ(mode(other), plain);
  ASSERT_EQ(KV_CameraHighlightNone(), 0);
  EXPECT_EQ(mode(centre), plain);
  BdmSetBoolean(Id("W_KV_CameraOverview"), DMA_visible, 0, 0);

  // Delete with No keeps everything; with Yes the selected row goes.
  BdmSetBoolean(Id("W_KV_CameraOverview.PB_Remove"), DMA_sensitive, 0, 1);
  BdmSetBoolean(Id("W_KV_CameraOverview.PB_Show"), DMA_sensitive, 0, 1);
  // The answer is set before the call, because the question is asked and answered inside it.
  PressBoxButton("No");
  ASSERT_EQ(KV_CameraDeleteSelected(), 0);
  EXPECT_EQ(KV_GetCameraNames().size(), 2u);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_CameraOverview.PB_Remove"), DMA_sensitive, 0));
  PressBoxButton("Yes");
  ASSERT_EQ(KV_CameraDeleteSelected(), 0);
  // names was fetched before the rename, and its last entry is the camera that was not renamed.
  EXPECT_EQ(KV_GetCameraNames(), std::list<std::string>{names.back()});
  EXPECT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), 2);
  EXPECT_EQ(Cell(2, 1), names.back());
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_CameraOverview.PB_Remove"), DMA_sensitive, 0));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_CameraOverview.PB_Show"), DMA_sensitive, 0));
  // The body is looked up under the generated name it kept through the rename, so this shows that
  // deletion finds the objects of a renamed camera too.
  EXPECT_EQ(Find("CAMERA_" + KV_CameraUpperName(names.front()) + "_ROT_CENTER_01"), 0u);
}

TEST_F(CameraWindowsTest, DefinitionWindowShowsAndAppliesTheCamera) {
  ASSERT_TRUE(KV_CameraAddToList(Tilted("cam")));
  // The camera was put into the list directly, so the table is refilled to give it the row checked
  // below.
  KV_CameraRefillTable();
  ASSERT_EQ(KV_CameraEdit("cam"), 0);
  DM_ID window = Id("W_KV_CameraDefinition");
  EXPECT_TRUE(BdmGetBoolean(window, DMA_visible, 0));
  // A freshly filled window has nothing to apply, so its button starts disabled.
  EXPECT_FALSE(BdmGetBoolean(Def("PB_Apply"), DMA_sensitive, 0));
  EXPECT_EQ(BdmGetStringEx(window, DMA_title, 0, 0), std::string("Camera definition (cam)"));
  EXPECT_EQ(Content("GB_CoordSystem.GB_Center.ET_x"), "100.0");
  EXPECT_EQ(Content("GB_CameraGeometry.ET_OpeningAngleHorizontal"), "70.0");
  EXPECT_EQ(Content("GB_DOF.ET_MinTorsion"), "-45.0");
  // Unapplied input stays when the shown camera is edited again.
  Put("GB_DOF.ET_MaxHor", "-100");
  ASSERT_EQ(KV_CameraEdit("cam"), 0);
  EXPECT_EQ(Content("GB_DOF.ET_MaxHor"), "-100");
  // The kept -100 lies below U's minimum, so this also proves that the typed text and not the
  // stored limit is read.
  EXPECT_EQ(KV_CameraDefApply(), 1807);
  Put("GB_CoordSystem.GB_Center.ET_x", "abc");
  // The bad maximum is still there, but the centre is checked first, so its code is the one
  // returned.
  EXPECT_EQ(KV_CameraDefApply(), 1801);
  EXPECT_DOUBLE_EQ(KV_GetCameraDefinition("cam")->getRotationCenter().x, 100);
  Put("GB_CoordSystem.GB_Center.ET_x", "250");
  Put("GB_DOF.ET_MaxHor", "5");
  ASSERT_EQ(KV_CameraDefApply(), 0);
  const Camera& c = *KV_GetCameraDefinition("cam");
  EXPECT_DOUBLE_EQ(c.getRotationCenter().x, 250);
  EXPECT_DOUBLE_EQ(c.getRotationU().currentAngle, 5);  // 20 was above the new maximum
  // A successful apply refreshes the table row and writes the values back into the window in its
  // own format: the typed "5" reads "5.0" afterwards.
  EXPECT_EQ(Cell(2, 2), "5.0 / -35.0 / 10.0");
  EXPECT_EQ(Content("GB_DOF.ET_MaxHor"), "5.0");
  // The rotation window follows the new limits.
  const DM_ID spin = DM_DialogPathToID(korvel_, KV_CameraGetGuiData("cam")->rotationWindow,
                                       "GB_Rotation.GB_RotX.SB_InputValue");
  // The spin box works in integers, here tenths of a degree: the maximum 5 becomes 50, and so does
  // the angle that was moved to it.
  EXPECT_EQ(BdmGetInteger(spin, KV_GetUserAttribute(".maxvalue"), 0), 50);
  EXPECT_EQ(BdmGetInteger(spin, KV_GetUserAttribute(".curvalue"), 0), 50);
}

TEST_F(CameraWindowsTest, CameraWindowPyramidDepthAndVision) {
  ASSERT_TRUE(KV_CameraAddToList(Tilted("cam")));
  KV_CameraRefillTable();
  // The id is kept so that the window can still be asked for after its camera is gone.
  const DM_ID window = KV_CameraGetGuiData("cam")->cameraWindow;
  ASSERT_NE(window, 0u);
  auto below = [&](const char* path) { return DM_DialogPathToID(korvel_, window, path); };
  EXPECT_EQ(BdmGetStringEx(window, DMA_title, 0, 0), std::string("cam"));
  EXPECT_EQ(BdmGetStringEx(below("GB_Pyramid.ET_Depth"), DMA_content, 0, 0), std::string("5000.0"));

  // A refused depth is reported and the entry shows the kept one again.
  for (const char* typed : {"9.99", "abc"}) {
    const int before = modals_;
    BdmSetString(below("GB_Pyramid.ET_Depth"), DMA_content, 0, typed);
    // A refused depth is handled by the message and the restored entry, so the call itself still
    // returns 0.
    ASSERT_EQ(KV_CameraViewPyramidDepthChgd(window), 0);
    EXPECT_EQ(modals_, before + 1) << typed;
    EXPECT_EQ(BdmGetStringEx(below("GB_Pyramid.ET_Depth"), DMA_content, 0, 0),
              std::string("5000.0"));
  }
  BdmSetString(below("GB_Pyramid.ET_Depth"), DMA_content, 0, "750");
  ASSERT_EQ(KV_CameraViewPyramidDepthChgd(window), 0);
  EXPECT_EQ(KV_CameraGetGuiData("cam")->pyramidDepth, 750);
  ASSERT_EQ(KV_CameraViewPyramidShow(window, 1), 0);
  EXPECT_NE(Find("CAMERA_CAM_VIEW_PYRAMID_4"), 0u);
  ASSERT_EQ(KV_CameraViewPyramidShow(window, 0), 0);
  EXPECT_EQ(Find("CAMERA_CAM_VIEW_PYRAMID_4"), 0u);

  // Reduced: the height kept in "PB_Close"; with vision it comes back.
  BdmSetInteger(window, DMA_height, 0, 27);
  // The last two arguments are whether the window shows and whether it shows with the vision.
  // Without it there is no view context and the height drops from 27 to 6.
  ASSERT_EQ(KV_CameraShow("cam", 1, 0), 0);
  EXPECT_EQ(BdmGetInteger(window, DMA_height, 0), 6);
  EXPECT_EQ(BdmGetInteger(below("PB_Close"), DMA_userdata, 0), 27);
  EXPECT_TRUE(BdmGetBoolean(window, DMA_visible, 0));
  EXPECT_EQ(Cell(2, 3), "displayed");
  EXPECT_EQ(KV_CameraGetGuiData("cam")->viewContext, nullptr);
  ASSERT_EQ(KV_CameraShow("cam", 1, 1), 0);
  EXPECT_EQ(BdmGetInteger(window, DMA_height, 0), 27);
  tWspContext* view = KV_CameraGetGuiData("cam")->viewContext;
  ASSERT_NE(view, nullptr);
  // The vision is a workspace of its own kind that draws on the canvas inside the camera's window.
  EXPECT_EQ(view->input.type, KV_WSP_CAMERA);
  EXPECT_EQ(view->input.canvas, below("GB_Vis.CA_View"));
  EXPECT_TRUE(BdmGetBoolean(below("PB_HideCameraVision"), DMA_visible, 0));
  EXPECT_FALSE(BdmGetBoolean(below("PB_ShowCameraVision"), DMA_visible, 0));
  ASSERT_EQ(KV_CameraShow("cam", 0, 0), 0);
  EXPECT_FALSE(BdmGetBoolean(window, DMA_visible, 0));
  EXPECT_EQ(Cell(2, 3), "concealed");
  // The camera's deletion takes its window along.
  ASSERT_TRUE(KV_CameraDelete("cam"));
  // A class of 0 means that the dialog object no longer exists.
  EXPECT_EQ(BdmGetClass(window), 0);
}

// The overview lends its list to the cameras file: cameras saved, deleted
// and loaded back (Replace, Append) have rows, records, windows and bodies.
TEST_F(CameraWindowsTest, CamerasFileRoundTripThroughTheOverview) {
  // mkdtemp writes the unique name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/camwire-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // The name is given without an extension; saving adds ".cdf", which the path used for loading
  // has to spell out.
  const std::string file = std::string(pattern) + "/set";
  ASSERT_EQ(KV_CameraInit(), 0);
  ASSERT_EQ(KV_CameraAdd(), 0);
  ASSERT_EQ(KV_CameraAdd(), 0);
  const std::list<std::string> names = KV_GetCameraNames();
  // One angle differs from zero, so the row after loading shows that angles survive the file.
  ASSERT_TRUE(KV_CameraSetRotation(names.front(), 1, 20));
  ASSERT_EQ(KV_CamerasSaveFile(file.c_str()), 0);
  // A default camera's centre is its rotation centre: no segment between.
  const std::size_t elements = KV_CameraGetGuiData(names.front())->bodyElements.size();
  ASSERT_GE(elements, 13u);

  // Both rows are selected and one "Yes" covers them together.
  BdmSetBooleanIdx(Table(), DMA_active, 2, 1, 1);
  BdmSetBooleanIdx(Table(), DMA_active, 3, 1, 1);
  PressBoxButton("Yes");
  ASSERT_EQ(KV_CameraDeleteSelected(), 0);
  ASSERT_TRUE(KV_GetCameraNames().empty());
  const std::string centre = "CAMERA_" + KV_CameraUpperName(names.front()) + "_ROT_CENTER_01";
  ASSERT_EQ(Find(centre), 0u);

  // An ASSERT in this lambda leaves only the lambda, so the test goes on after a list that does
  // not match.
  auto expectListed = [&](const std::vector<std::string>& expected) {
    EXPECT_EQ(KV_GetCameraNames(), std::list<std::string>(expected.begin(), expected.end()));
    ASSERT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), static_cast<int>(expected.size()) + 1);
    for (std::size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(Cell(static_cast<int>(k) + 2, 1), expected[k]);
      const CameraGuiData* r = KV_CameraGetGuiData(expected[k]);
      ASSERT_NE(r, nullptr) << expected[k];
      EXPECT_NE(r->cameraWindow, 0u) << expected[k];
      EXPECT_EQ(r->bodyElements.size(), elements) << expected[k];
      // Number 13 is the last segment that does not depend on an offset between the two centres.
      EXPECT_NE(Find("CAMERA_" + KV_CameraUpperName(expected[k]) + "_BODY_13"), 0u) << expected[k];
    }
  };
  const std::string path = file + ".cdf";
  ASSERT_EQ(KV_CamerasLoadFile(path.c_str()), 0);
  // The one box counted is the question of the deletion above.
  EXPECT_EQ(modals_, 1) << "no question while the list is empty";
  expectListed({names.front(), names.back()});
  EXPECT_EQ(Cell(2, 2), "20.0 / 0.0 / 0.0");

  const unsigned long before = Find(centre);
  PressBox(1);  // Replace
  ASSERT_EQ(KV_CamerasLoadFile(path.c_str()), 0);
  expectListed({names.front(), names.back()});
  EXPECT_NE(Find(centre), 0u);
  // Replace deletes the old cameras and builds new ones, so the same name leads to a new id,
  // whereas a rotation keeps the id.
  EXPECT_NE(Find(centre), before) << "the old body went with Replace";

  PressBox(2);  // Append
  ASSERT_EQ(KV_CamerasLoadFile(path.c_str()), 0);
  // Appended cameras whose names are taken get " (1)" added, and the cameras already listed keep
  // their names and places.
  expectListed({names.front(), names.back(), names.front() + " (1)", names.back() + " (1)"});

  PressBox(3);  // Cancel
  // Cancel is not an error: the call returns 0 and the four cameras stay.
  ASSERT_EQ(KV_CamerasLoadFile(path.c_str()), 0);
  EXPECT_EQ(KV_GetCameraNames().size(), 4u);
  std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

class CameraRotationTest : public CameraWindowsTest {
 protected:
  void SetUp() override {
    CameraWindowsTest::SetUp();
    Camera c = Tilted("cam");
    // The limits are narrowed before the camera is added, so its rotation window is made with
    // them. U stands at 20, exactly on its maximum.
    c.setRotationLimitsU(-20, 20);
    ASSERT_TRUE(KV_CameraAddToList(c));
    KV_CameraRefillTable();
    window_ = KV_CameraGetGuiData("cam")->rotationWindow;
    ASSERT_NE(window_, 0u);
  }
  // Axes count from 1 to 3 for U, V and W; any other number would read outside the array.
  DM_ID Group(int axis) {
    static const char* const groups[] = {"GB_Rotation.GB_RotX", "GB_Rotation.GB_RotY",
                                         "GB_Rotation.GB_RotZ"};
    return DM_DialogPathToID(korvel_, window_, groups[axis - 1]);
  }
  DM_ID Part(int axis, const char* part) { return DM_DialogPathToID(korvel_, Group(axis), part); }
  // The spin box keeps its range and position in user-defined attributes, which are looked up by
  // name.
  DM_Int Attr(int axis, const char* attr) {
    return BdmGetInteger(Part(axis, "SB_InputValue"), KV_GetUserAttribute(attr), 0);
  }
  std::string Entry(int axis) {
    return BdmGetStringEx(Part(axis, "ET_InputValue"), DMA_content, 0, 0);
  }
  // Looks the camera up anew on each call, so it must not be used once "cam" is deleted.
  const Camera& Cam() { return *KV_GetCameraDefinition("cam"); }
  DM_ID window_ = 0;
};

TEST_F(CameraRotationTest, SpinRangesReachTheWindow) {
  EXPECT_EQ(BdmGetStringEx(window_, DMA_title, 0, 0), std::string("Rotation of cam"));
  // Limits are scaled and rounded as in KV_CameraSpinRange: 10 * 10.25 = 102.5 gives 103, 1 * -0.5
  // gives -1, and 100 * -0.004 gives 0.
  struct Case {
    int scale;
    double low, high;
    DM_Int minValue, maxValue;
  } const cases[] = {
      {10, -20, 20, -200, 200},
      {10, -10.25, 10.25, -103, 103},
      {1, -0.5, 2.5, -1, 3},
      {100, -0.004, 0.005, 0, 1},
  };
  for (const Case& c : cases) {
    // The spin box's user data holds its steps per degree, and KV_CameraRotate reads it when it
    // fills the window.
    BdmSetInteger(Part(1, "SB_InputValue"), DMA_userdata, 0, c.scale);
    KV_GetCameraDefinition("cam")->setRotationLimitsU(c.low, c.high);
    ASSERT_EQ(KV_CameraRotate("cam"), 0);
    EXPECT_EQ(Attr(1, ".minvalue"), c.minValue) << c.scale << " " << c.low;
    EXPECT_EQ(Attr(1, ".maxvalue"), c.maxValue) << c.scale << " " << c.high;
  }
  EXPECT_TRUE(BdmGetBoolean(window_, DMA_visible, 0));
  // The other axes: limits as texts, the current angle as value and entry.
  EXPECT_EQ(BdmGetStringEx(Part(2, "ST_Min"), DMA_text, 0, 0), std::string("-90.0"));
  EXPECT_EQ(BdmGetStringEx(Part(3, "ST_Max"), DMA_text, 0, 0), std::string("45.0"));
  // V still has the scale 10, so -35 degrees is the position -350.
  EXPECT_EQ(Attr(2, ".curvalue"), -350);
  EXPECT_EQ(Entry(2), "-35.0");
}

TEST_F(CameraRotationTest, TypedAndScrolledAnglesTurnTheCamera) {
  ASSERT_EQ(KV_CameraRotate("cam"), 0);
  const unsigned long eye = Find("CAMERA_CAM_CAM_CENTER_02");
  ASSERT_NE(eye, 0u);
  // The cases run on one camera, each starting from the angle the last one left: "abc" keeps 7.5.
  // An angle beyond a limit is reported with 367 and still turns the camera to that limit, so "50"
  // gives 20 and "-21" gives -20. A tiny excess such as -20.0000005 is accepted as the limit, and
  // the entry keeps the typed text.
  struct Case {
    const char* typed;
    int rc;
    double angle;  // U afterwards
    const char* entry;
  } const cases[] = {
      {"7.5", 0, 7.5, "7.5"},     {"abc", 43, 7.5, "7.5"},
      {"50", 367, 20, "20.0"},    {"-20.0000005", 0, -20, "-20.0000005"},  // within the tolerance
      {"-21", 367, -20, "-20.0"},
  };
  for (const Case& c : cases) {
    const int shown = modals_;
    BdmSetString(Part(1, "ET_InputValue"), DMA_content, 0, c.typed);
    EXPECT_EQ(KV_CameraRotateET(window_, Group(1), 1), c.rc) << c.typed;
    EXPECT_EQ(modals_, shown + (c.rc ? 1 : 0)) << c.typed;
    EXPECT_NEAR(Cam().getRotationU().currentAngle, c.angle, 1e-9) << c.typed;
    EXPECT_EQ(Entry(1), c.entry) << c.typed;
  }
  // The scroll value of V moved: entry and camera follow.
  BdmSetInteger(Part(2, "SB_InputValue"), KV_GetUserAttribute(".curvalue"), 0, 55);
  ASSERT_EQ(KV_CameraRotateSB(window_, Group(2), 2), 0);
  EXPECT_EQ(Entry(2), "5.5");
  EXPECT_DOUBLE_EQ(Cam().getRotationV().currentAngle, 5.5);
  // The body was rebuilt in place at the turned camera centre.
  EXPECT_EQ(Find("CAMERA_CAM_CAM_CENTER_02"), eye);
  kvs_geometry_object point{};
  ASSERT_EQ(KGS_GetData(GT_POINT, eye, &point), 0);
  ExpectNear(point.data.point, Cam().getCameraCenter());
  DestroyGeoObjCont(&point);

  // The row shows the angles after OK only; reset brings the saved ones.
  EXPECT_EQ(Cell(2, 2), "20.0 / -35.0 / 10.0");
  ASSERT_EQ(KV_CameraRotationOk("cam"), 0);
  EXPECT_EQ(Cell(2, 2), "-20.0 / 5.5 / 10.0");
  // Reset goes back to the angles from before the turning even after OK, and the window's entry
  // and the body follow.
  ASSERT_EQ(KV_CameraRotationReset("cam"), 0);
  EXPECT_DOUBLE_EQ(Cam().getRotationU().currentAngle, 20);
  EXPECT_DOUBLE_EQ(Cam().getRotationV().currentAngle, -35);
  EXPECT_EQ(Entry(1), "20.0");
  ASSERT_EQ(KGS_GetData(GT_POINT, eye, &point), 0);
  ExpectNear(point.data.point, Cam().getCameraCenter());
  DestroyGeoObjCont(&point);
  // The window goes with its camera.
  ASSERT_TRUE(KV_CameraDelete("cam"));
  EXPECT_EQ(BdmGetClass(window_), 0);
}

}  // namespace KORVEL_UNITY_ID

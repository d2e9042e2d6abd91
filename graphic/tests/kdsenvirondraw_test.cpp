// Environment drawing: shaded pictures, the two passes, layers switched on
// again, the fallback of geometry without facets, front faces of mirrored
// workstations, the attribute and option settings, and the boxes.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/cm_interface.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsenviron_detail.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdslight.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "graphic/tests/environ_fixture.h"
#include "graphic/tests/feedback_fixture.h"
#include "graphic/tests/workst_fixture.h"
#include "platform/gl/kgl.h"
#include "platform/gl/testing/kgl_testing.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Drawn;
using korvel_test::Picture;
using korvel_test::Rgba;

// Set on a display object while its wire list is out of date. A redraw that rebuilds the list
// clears the bit, so the tests read it to tell whether a rebuild took place.
constexpr uint32_t kWireStale = KDS_ENV_FLAG_WIRE_STALE;
// The same for the shaded list. The two bits are separate because a change can concern one list
// alone: new iso-line counts mark the wires stale and leave the shading as it is.
constexpr uint32_t kShadeStale = KDS_ENV_FLAG_SHADE_STALE;

// Flattens a box into minimum and maximum per axis, x then y then z, so that one comparison checks
// all six numbers and a failure prints them together.
std::array<float, 6> Box(const KDS_MinMaxBox& b) {
  return {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
}

// Window x of a polygon's centre.
float CentreX(const std::vector<std::array<float, 3>>& poly) {
  // The mean of the vertices' window x. An empty polygon would divide by zero, so callers pass
  // polygons recorded by feedback, which have vertices.
  float s = 0;
  for (const auto& v : poly) s += v[0];
  return s / static_cast<float>(poly.size());
}

// Fixture with one environment, env_, that the helpers share: open3D shows it in a new
// workstation, show and patch link objects into it, and feedback and redraw draw it. The first
// yields the recorded primitives, the second the pixels of the front buffer. A test may open
// several workstations; they then show the same environment, each with its own state.
class EnvironDrawTest : public korvel_test::EnvironFixture {
 protected:
  void SetUp() override {
    EnvironFixture::SetUp();
    // Runs after the base set-up, which has to be finished before an environment can be created.
    // It is a step of its own because EnvironmentSwitches ends and restarts the module and then
    // needs a new env_.
    start();
  }
  // One environment.
  void start() { ASSERT_EQ(KDS_Environ_Create(1, &env_), KDS_OK); }
  // A 3D workstation of w × h pixels showing [-half, half] from the front,
  // with the environment displayed in it.
  KDS_Workst open3D(int w, int h, float half, int32_t mirror = 0, KglWindow** win = nullptr) {
    // The helper returns a value, so it checks with EXPECT: the ASSERT macros return without a
    // value and compile only in void functions.
    KglWindow* wnd = kglCreateWindow(w, h);
    EXPECT_NE(wnd, nullptr);
    windows_.push_back(wnd);
    if (win != nullptr) *win = wnd;
    KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    KDS_Workst ws = nullptr;
    EXPECT_EQ(KDS_Workst_Open(wnd, &attr, &ws), KDS_OK);
    // The scale follows from half and the window size. With half = 100 and 200 pixels one unit is
    // one pixel, and world x lands on window x + 100; with 100 pixels a pixel covers two units.
    KDS_ViewData3D d = korvel_test::FrontView(half, w, h);
    d.mirror = mirror;
    KDS_View v = nullptr;
    EXPECT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), KDS_OK);
    EXPECT_EQ(KDS_Workst_View(ws, v), KDS_OK);
    // Displaying gives the environment its state in this workstation, which holds the shade mode
    // and the changed mark. Without it the shade mode calls and the draw return
    // KDS_NULL_POINTER_ASSIGNED.
    EXPECT_EQ(KDS_Environ_Display(env_, ws), KDS_OK);
    return ws;
  }
  // The display object of a store object, linked into the environment.
  KDS_EnvironObjRec* show(long type, unsigned long id) {
    // A null result means that the object could not be set up. It is passed on after the failed
    // check, so tests that go on to use the object assert on it first.
    KDS_EnvironObjRec* o = Obj(type, id);
    EXPECT_NE(o, nullptr);
    if (o != nullptr) {
      EXPECT_EQ(KDS_EnvironObj_Display(o, env_), KDS_OK);
    }
    return o;
  }
  // The patch [x0, x0 + w] × [y0, y0 + h] in the plane z.
  KDS_EnvironObjRec* patch(double x0, double y0, double w, double h, double z = 0, long layer = 0) {
    // The edge vectors run along +x and +y, so their cross product, the patch normal, points along
    // +z towards the front view.
    return show(GT_BSPLINE_SURFACE, PlanarPatch({x0, y0, z}, {w, 0, 0}, {0, h, 0}, layer));
  }
  Drawn feedback(KDS_Workst ws, int32_t pass, int32_t* result = nullptr) {
    // Calls the environment's draw directly instead of updating the workstation, so a test can
    // choose the pass and see the return code. The primitives come back in window coordinates,
    // which is why tests compare them with pixel positions.
    return korvel_test::Feedback(ws, [&] {
      const int32_t r = KDS_IntUtil_Environ_Draw(env_, ws, pass);
      if (result != nullptr) *result = r;
    });
  }
  Picture redraw(KDS_Workst ws, KglWindow* win) {
    // Goes through the whole workstation update, so the rebuild of stale lists is part of what is
    // tested, and then reads the front buffer.
    EXPECT_EQ(KDS_Workst_Update(ws), KDS_OK);
    return korvel_test::ReadPicture(win, KGL_FRONT);
  }

  KDS_EnvironRec* env_ = nullptr;
};

// Pixels unlike the background inside [x0, x1) × [y0, y1) shrunk by one
// pixel must all be covered, pixels outside it grown by one none.
::testing::AssertionResult CoversRectangle(const Picture& p, const Rgba& background, int x0, int x1,
                                           int y0, int y1) {
  // Two separate counts, so a failure tells a hole in the area from paint beyond it.
  int missing = 0, outside = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const bool covered = p.at(x, y) != background;
      // For x0 = 60 and x1 = 160 the columns 61 to 158 must be covered, and those up to 58 and
      // from 161 on must be empty. Columns 59, 60, 159 and 160 are left open, because an edge that
      // falls exactly between two pixels may be rasterised to either side.
      const bool inner = x >= x0 + 1 && x < x1 - 1 && y >= y0 + 1 && y < y1 - 1;
      const bool outer = x < x0 - 1 || x >= x1 + 1 || y < y0 - 1 || y >= y1 + 1;
      if (inner && !covered) ++missing;
      if (outer && covered) ++outside;
    }
  }
  if (missing == 0 && outside == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << missing << " pixels missing inside, " << outside << " covered outside";
}

// Checks the same patch first as wires and then shaded. The corner (-40, -70) projects to pixel
// (60, 30), and the edge length of 100 takes it to (160, 130).
TEST_F(EnvironDrawTest, ShadedPatchCoversItsProjectedRectangle) {
  KglWindow* win = nullptr;
  KDS_Workst ws = open3D(200, 200, 100, 0, &win);
  // One unit per pixel; the window's x = -100 is column 0, y = -100 row 0.
  KDS_EnvironObjRec* o = patch(-40, -70, 100, 100);
  ASSERT_NE(o, nullptr);
  const Rgba background = korvel_test::kDarkBlue;

  // In wire mode only the boundary and the iso-lines are drawn.
  Picture wire = redraw(ws, win);
  // With the default of five lines each way, evenly spaced 25 units apart, lines fall on columns
  // 85 and 110 and on rows 55 and 80. Pixel (97, 67) is the middle of that cell, so it shows the
  // background unless the patch is filled.
  EXPECT_EQ(wire.at(97, 67), background);
  // The left edge x = -40 projects to exactly 60, the border between columns 59 and 60, so the
  // line may appear in either.
  EXPECT_TRUE(wire.at(59, 67) != background || wire.at(60, 67) != background);

  // The shaded list is not built by this call but by the next redraw, which then clears the stale
  // bit checked below.
  ASSERT_EQ(KDS_Environ_SetShadeMode(env_, ws, 1), KDS_OK);
  Picture shaded = redraw(ws, win);
  EXPECT_TRUE(CoversRectangle(shaded, background, 60, 160, 30, 130));
  EXPECT_EQ(o->flags & kShadeStale, 0u);
  // The shaded list stays: a second redraw gives the same picture.
  EXPECT_EQ(redraw(ws, win).data, shaded.data);
}

// The two patches lie on either side of window x = 100, the opaque one on columns 10 to 90 and the
// clear one on 110 to 190. The side a polygon is on thus tells which object it came from.
TEST_F(EnvironDrawTest, OpaqueFirstTransparentSecondWiresInBoth) {
  KDS_Workst ws = open3D(200, 200, 100);
  KDS_EnvironObjRec* opaque = patch(-90, -50, 80, 100);
  KDS_EnvironObjRec* clear = patch(10, -50, 80, 100);
  KDS_EnvironObjRec* line = show(GT_POLYLINE, Polyline({{-90, 80, 0}, {90, 80, 0}}));
  ASSERT_TRUE(opaque != nullptr && clear != nullptr && line != nullptr);
  ColorMaterial* glass = nullptr;
  // The alpha of 0.5 is what moves the patch to the transparent pass.
  ASSERT_EQ(CM_CreateFromRGBA(0.2f, 0.6f, 0.9f, 0.5f, &glass), 0);
  ASSERT_EQ(KDS_EnvironObj_SetColorMaterial(clear, glass), KDS_OK);
  // Can be destroyed at once, because the object took a copy of the material; HighlightAndColours
  // checks that.
  CM_Destroy(&glass);
  ASSERT_EQ(KDS_Environ_SetShadeMode(env_, ws, 1), KDS_OK);

  struct Case {
    int32_t pass;
    bool left, right;
  };
  for (const Case& c : {Case{KDS_PASS_OPAQUE, true, false}, Case{KDS_PASS_TRANSPARENT, false, true},
                        Case{KDS_PASS_SINGLE, true, true}}) {
    // Starts at a value other than KDS_OK, so the check would fail if the draw were never run.
    int32_t r = -1;
    const Drawn d = feedback(ws, c.pass, &r);
    EXPECT_EQ(r, KDS_OK);
    // A facet of the left patch has its centre below 100 and one of the right patch above it. No
    // facet crosses the middle, so what is not left counts as right.
    const auto left = std::count_if(d.polygons.begin(), d.polygons.end(),
                                    [](const auto& p) { return CentreX(p) < 100; });
    const auto right = static_cast<long>(d.polygons.size()) - left;
    EXPECT_EQ(left > 0, c.left) << "pass " << c.pass;
    EXPECT_EQ(right > 0, c.right) << "pass " << c.pass;
    // The polyline is a wire: every pass draws it.
    const auto wires = std::count_if(d.lines.begin(), d.lines.end(), [](const auto& l) {
      // World y = 80 is row 180, while the patches end at row 150. A line with both ends within a
      // pixel of row 180 can therefore only be the polyline, not a boundary or iso-line of a
      // patch.
      return std::fabs(l[0][1] - 180) < 1 && std::fabs(l[1][1] - 180) < 1;
    });
    EXPECT_GT(wires, 0) << "pass " << c.pass;
  }
}

// Follows one object through three layer states: hidden before its first build, switched on, and
// hidden after it was built. The layer is switched off before the object is shown, so its list has
// never been built when the first redraw runs.
TEST_F(EnvironDrawTest, LayerSwitchedOnAgainIsRebuilt) {
  KglWindow* win = nullptr;
  KDS_Workst ws = open3D(200, 200, 100, 0, &win);
  ASSERT_EQ(KDS_IntUtil_Workst_SetLayerVisibility(ws, 3, 0), KDS_OK);
  // y = 0.5 puts the line on the centre of pixel row 100, where rasterising leaves no choice
  // between two rows. It spans columns 50 to 150 and lies on layer 3.
  KDS_EnvironObjRec* o = show(GT_POLYLINE, Polyline({{-50, 0.5, 0}, {50, 0.5, 0}}, 3));
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->layer, 3);
  const Rgba background = korvel_test::kDarkBlue;

  // Hidden: the rebuild pass leaves the object stale and nothing is drawn.
  const Picture hidden = redraw(ws, win);
  EXPECT_NE(o->flags & kWireStale, 0u);
  EXPECT_EQ(hidden.count(background), 200 * 200);
  KDS_EnvironWsState* s = kds_environ::wsState(env_, ws);
  ASSERT_NE(s, nullptr);
  // The state counts as up to date although the object is still stale: a rebuild that skips hidden
  // layers is complete. Switching the layer on must therefore make the state due by itself, or the
  // object would never get its list.
  EXPECT_EQ(s->changed, 0);

  // Nothing else changes: the layer alone makes the state due.
  ASSERT_EQ(KDS_IntUtil_Workst_SetLayerVisibility(ws, 3, 1), KDS_OK);
  const Picture shown = redraw(ws, win);
  EXPECT_EQ(o->flags & kWireStale, 0u);
  // Two points on the line and, ten rows above it, one that must stay empty.
  EXPECT_NE(shown.at(100, 100), background);
  EXPECT_NE(shown.at(60, 100), background);
  EXPECT_EQ(shown.at(100, 110), background);

  // A layer hidden again does not make it due; the object is not drawn.
  ASSERT_EQ(KDS_IntUtil_Workst_SetLayerVisibility(ws, 3, 0), KDS_OK);
  EXPECT_EQ(redraw(ws, win).count(background), 200 * 200);
  // Hiding takes effect when drawing, so nothing has to be rebuilt for it.
  EXPECT_EQ(s->changed, 0);
}

// A face whose ring has a gap between its first two curves: the store
// cannot facet it, the wire build draws it.
TEST_F(EnvironDrawTest, FaceWithoutFacetsIsDrawnInItsWiresInTheHighlightColour) {
  KglWindow* win = nullptr;
  KDS_Workst ws = open3D(200, 200, 100, 0, &win);
  // The parameters 0 to 1 of this patch map to -50 to 50, so 0.2 becomes -30 and 0.8 becomes 30.
  const unsigned long s = PlanarPatch({-50, -50, 0}, {100, 0, 0}, {0, 100, 0});
  // Each row is a straight piece from (u, v) to (u, v). The first ends at (0.8, 0.2) and the
  // second starts at (0.8, 0.4), which leaves a gap of 20 units; the other ends meet.
  const double segments[4][4] = {
      {0.2, 0.2, 0.8, 0.2}, {0.8, 0.4, 0.8, 0.8}, {0.8, 0.8, 0.2, 0.8}, {0.2, 0.8, 0.2, 0.2}};
  std::vector<tCurveOnSurfacePart> parts;
  for (const auto& g : segments) {
    const unsigned long c = Make(GT_CONS);
    // Order 2 with the knots 0, 0, 1, 1 and two control points is a straight segment with
    // parameters 0 to 1. The part added to the ring below uses that whole range.
    double knots[4] = {0, 0, 1, 1};
    tParamPoint pts[2] = {{g[0], g[1]}, {g[2], g[3]}};
    tCurveOnSurface in{};
    in.numKnots = 4;
    in.knots = knots;
    in.numCtrlPoints = 2;
    in.ctrlPoints = pts;
    in.order = 2;
    in.actualSurface.objGlobalID = static_cast<long>(s);
    ASSERT_EQ(set_CurveOnSurface(c, &in), 0);
    parts.push_back({{GT_CONS, static_cast<int>(c), static_cast<long>(c), nullptr}, 0.0, 1.0});
  }
  const unsigned long f = Make(GT_FACE);
  // Holds a pointer into parts, so it is made after the last push_back; a later one could move the
  // vector's storage.
  const tFaceBoundary ring{4, parts.data()};
  ASSERT_EQ(set_Face(f, s, 1, &ring), 0);
  KDS_EnvironObjRec* o = show(GT_FACE, f);
  ASSERT_NE(o, nullptr);
  ColorMaterial* green = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(0, 1, 0, &green), 0);
  // Green occurs nowhere else in this scene, so a green pixel proves that the highlight colour was
  // used rather than the object's own.
  ASSERT_EQ(KDS_Environ_HighLightColorMaterial(green), KDS_OK);
  CM_Destroy(&green);

  ASSERT_EQ(KDS_Environ_SetShadeMode(env_, ws, 1), KDS_OK);
  const Picture p = redraw(ws, win);
  EXPECT_EQ(o->flags & (kWireStale | kShadeStale), 0u);  // both lists built
  int highlight = 0, other = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const Rgba c = p.at(x, y);
      // Compares exactly, since the fallback wires are drawn in the plain colour. A lit or blended
      // pixel would differ and be counted as other.
      if (c[0] == 0 && c[1] == 255 && c[2] == 0) {
        ++highlight;
      } else if (c != korvel_test::kDarkBlue) {
        ++other;
      }
    }
  }
  // The boundary (x, y = ±30) and the iso-lines, nothing filled.
  EXPECT_GT(highlight, 4 * 55);
  EXPECT_EQ(other, 0);
  // World (-22, -22), inside the ring but off its lines: filled facets would cover it.
  EXPECT_EQ(p.at(78, 78), korvel_test::kDarkBlue);
  // The lower side y = -30 falls on the border between rows 69 and 70, so the test takes whichever
  // of them was hit.
  const Rgba edge = p.at(100, 70)[1] == 255 ? p.at(100, 70) : p.at(100, 69);
  EXPECT_EQ(edge[1], 255);
}

// Triangle lists without normals get the flat normal of each triangle: the
// own-data square on the left, the store's on the right, both shaded.
TEST_F(EnvironDrawTest, TriangleListsAreShadedFromTheirTriangles) {
  KglWindow* win = nullptr;
  KDS_Workst ws = open3D(200, 200, 100, 0, &win);
  std::vector<t3DPoint> own = {{-80, -40, 0}, {-20, -40, 0}, {-20, 40, 0}, {-80, 40, 0}};
  std::vector<t3DTriangle> tris(3);
  // The corners 0, 0 and 2 span no area, so the cross product is zero and gives no direction for a
  // normal. Such a triangle must neither stop the build nor change the picture of the other two.
  const int idx[3][3] = {{0, 1, 2}, {0, 2, 3}, {0, 0, 2}};  // the last one degenerate
  for (int t = 0; t < 3; ++t) {
    // The triangles point at the vertices instead of indexing them, so own must not grow or move
    // from here on.
    for (int k = 0; k < 3; ++k) tris[t].vertices[k] = &own[idx[t][k]];
  }
  KDS_EnvironTriangleData data{};
  data.numOfTriangles = 3;
  data.listOfTriangles = tris.data();
  data.numOfPoints = 4;
  data.listOfPoints = own.data();
  KDS_EnvironObjRec* mine = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_TRIANGLES, "square", &data, &mine), KDS_OK);
  ASSERT_EQ(KDS_EnvironObj_Display(mine, env_), KDS_OK);
  KDS_EnvironObjRec* stored =
      show(GT_TRIANGLE_LIST,
           Triangles({{20, -40, 0}, {80, -40, 0}, {80, 40, 0}, {20, 40, 0}}, {0, 1, 2, 0, 2, 3}));
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(KDS_Environ_SetShadeMode(env_, ws, 1), KDS_OK);
  const Picture p = redraw(ws, win);
  EXPECT_EQ(mine->flags & kShadeStale, 0u);
  EXPECT_EQ(stored->flags & kShadeStale, 0u);
  // Columns 20..80 and 120..180, rows 60..140.
  Picture left = p, right = p;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      // Four bytes per pixel, row after row: pixel (150, 100) starts at byte (100 * 200 + 150) * 4
      // = 80600. CoversRectangle knows one rectangle, so each copy has the other half painted
      // over; x = 150 is wiped in the left copy.
      unsigned char* l = &left.data[(static_cast<size_t>(y) * p.width + x) * 4];
      unsigned char* r = &right.data[(static_cast<size_t>(y) * p.width + x) * 4];
      const Rgba bg = korvel_test::kDarkBlue;
      std::copy(bg.begin(), bg.end(), x < 100 ? r : l);
    }
  }
  EXPECT_TRUE(CoversRectangle(left, korvel_test::kDarkBlue, 20, 80, 60, 140));
  EXPECT_TRUE(CoversRectangle(right, korvel_test::kDarkBlue, 120, 180, 60, 140));
}

// A triangle list that names a texture file is compiled with the texture:
// the textured square is green, the same square without the file is not.
TEST_F(EnvironDrawTest, TexturedTriangleListsCarryTheirTexture) {
  // The process id keeps test processes that run at the same time from sharing the file.
  const std::string file = "/tmp/kdsenvirondraw_" + std::to_string(getpid()) + ".ppm";
  {
    std::ofstream out(file, std::ios::binary);
    // A binary PPM of 8 by 8 pixels with three bytes each, 64 times pure green. The stream is
    // closed at the end of this block, so the data is on disk before the file is named to the
    // library.
    out << "P6\n8 8\n255\n";
    for (int i = 0; i < 64; ++i) out.put(0).put(static_cast<char>(255)).put(0);
  }
  KglWindow* win = nullptr;
  KDS_Workst ws = open3D(200, 200, 100, 0, &win);
  // A white light along the view direction.
  KDS_LightDef light{};
  for (int i = 0; i < 4; ++i) light.diffuse[i] = 1;
  // Ambient and specular get alpha alone and keep their colour at zero, so the light acts through
  // its diffuse part.
  light.ambient[3] = light.specular[3] = 1;
  light.type = KDS_LIGHT_DIRECTIONAL;
  light.frame = 1;
  light.position[2] = 1;
  ASSERT_EQ(KDS_Light_Define(1, &light), KDS_OK);
  ASSERT_EQ(KDS_Light_Set_OnOff(1, 0), KDS_OK);
  ColorMaterial* white = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(1, 1, 1, &white), 0);
  std::vector<KDS_EnvironObjRec*> squares;
  // Both squares have the same shape, texture coordinates and white material. The file name is the
  // one difference, so a difference in colour comes from the texture.
  for (double x0 : {-80.0, 20.0}) {
    std::vector<t3DPoint> pts = {{x0, -40, 0}, {x0 + 60, -40, 0}, {x0 + 60, 40, 0}, {x0, 40, 0}};
    std::vector<double> uv = {0, 0, 1, 0, 1, 1, 0, 1};
    std::vector<t3DTriangle> tris(2);
    const int idx[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t) {
      for (int k = 0; k < 3; ++k) {
        tris[t].vertices[k] = &pts[idx[t][k]];
        // The coordinates lie in pairs, so corner n starts at uv[2 * n]: corner 2 points at uv[4]
        // and gets (1, 1).
        tris[t].texCoords[k] = &uv[2 * idx[t][k]];
      }
    }
    KDS_EnvironTriangleData data{};
    data.numOfTriangles = 2;
    data.listOfTriangles = tris.data();
    data.numOfPoints = 4;
    data.listOfPoints = pts.data();
    data.numOfTexCoords = 4;
    data.listOfTexCoords = uv.data();
    // A writable copy of the name; the vector adds no terminator of its own, so the zero byte is
    // appended.
    std::vector<char> name(file.begin(), file.end());
    name.push_back('\0');
    data.textureFile = x0 < 0 ? name.data() : nullptr;
    KDS_EnvironObjRec* o = nullptr;
    // The arrays filled above end with this turn of the loop, well before the redraw, so the test
    // relies on the call taking what it needs from them.
    ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_TRIANGLES, nullptr, &data, &o), KDS_OK);
    ASSERT_EQ(KDS_EnvironObj_SetColorMaterial(o, white), KDS_OK);
    ASSERT_EQ(KDS_EnvironObj_Display(o, env_), KDS_OK);
    squares.push_back(o);
  }
  CM_Destroy(&white);
  ASSERT_EQ(KDS_Environ_SetShadeMode(env_, ws, 1), KDS_OK);
  const Picture p = redraw(ws, win);
  // Removed after the redraw, so the file is there whether it is read at creation or when the list
  // is compiled.
  std::remove(file.c_str());
  const Rgba textured = p.at(50, 100), plain = p.at(150, 100);
  // Lighting scales the brightness, so the test asks for clearly visible green and for red and
  // blue below a quarter of it, not for exact values.
  EXPECT_GT(textured[1], 40);
  EXPECT_LT(textured[0], textured[1] / 4);
  EXPECT_LT(textured[2], textured[1] / 4);
  EXPECT_NE(plain, korvel_test::kDarkBlue);
  EXPECT_GT(plain[0], plain[1] / 2);  // lit white, not green
}

// A label of two lines: the first at the centre of the box plus the
// offset, the second one line height below along the view's up vector.
TEST_F(EnvironDrawTest, LabelLinesStepDownTheView) {
  KDS_Workst ws = open3D(200, 200, 100);
  const unsigned long id = Point(10, 20, 0);
  // The text holds a backslash followed by the letter n, not a newline character; it is split
  // there into two lines.
  SetLabel(id, "ab\\ncd", 1, 14, {5, 5, 0});
  KDS_EnvironObjRec* o = show(GT_POINT, id);
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o->label, nullptr);
  ASSERT_EQ(o->label->lines.count, 2);
  int32_t r = -1;
  const Drawn d = feedback(ws, 0, &r);
  ASSERT_EQ(r, KDS_OK);
  std::vector<float> rows;
  // Each glyph reports the raster position it was drawn at. Glyphs of one line share their y, so
  // the distinct values in drawing order are the rows of the lines.
  for (const auto& b : d.bitmaps) {
    if (std::find(rows.begin(), rows.end(), b[1]) == rows.end()) rows.push_back(b[1]);
  }
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FLOAT_EQ(rows[0], 125.0f);
  // Window y grows upwards, so the second line has the smaller value. The first starts at x = 10 +
  // 5 + 100 = 115 and y = 20 + 5 + 100 = 125.
  EXPECT_LT(rows[1], rows[0] - 5);
  EXPECT_FLOAT_EQ(d.bitmaps.front()[0], 115.0f);
}

// A mirrored view reverses the winding of the projected triangles, so counter-clockwise fronts
// would be taken for backs. Both workstations show the same patch and are checked in wire mode
// first, because the shade mode stays set.
TEST_F(EnvironDrawTest, MirroredWorkstationsUseClockwiseFronts) {
  KDS_Workst plain = open3D(100, 100, 100, 0);
  KDS_Workst mirrored = open3D(100, 100, 100, 1);
  ASSERT_NE(patch(-40, -40, 80, 80), nullptr);
  for (KDS_Workst ws : {plain, mirrored}) {
    // Wire mode leaves the winding alone.
    korvel_test::Feedback(ws, [&] {
      glFrontFace(GL_CCW);
      EXPECT_EQ(KDS_IntUtil_Environ_Draw(env_, ws, 0), KDS_OK);
      GLint front = 0;
      glGetIntegerv(GL_FRONT_FACE, &front);
      EXPECT_EQ(front, GL_CCW);
    });
    ASSERT_EQ(KDS_Environ_SetShadeMode(env_, ws, 1), KDS_OK);
    korvel_test::Feedback(ws, [&] {
      // A known value before the draw, so the state read afterwards shows whether the draw changed
      // it. It is read inside the callback, straight after the draw.
      glFrontFace(GL_CCW);
      EXPECT_EQ(KDS_IntUtil_Environ_Draw(env_, ws, 0), KDS_OK);
      GLint front = 0, twoSide = 0;
      glGetIntegerv(GL_FRONT_FACE, &front);
      glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
      EXPECT_EQ(front, ws == mirrored ? GL_CW : GL_CCW);
      EXPECT_EQ(twoSide, 1);
    });
  }
}

TEST_F(EnvironDrawTest, DrawAndShadeModeErrors) {
  KDS_Workst ws = open3D(100, 100, 100);
  KDS_Workst other = open3D(100, 100, 100);
  // The workstation stays open but loses the environment's state, which is the case that gives
  // KDS_NULL_POINTER_ASSIGNED below.
  ASSERT_EQ(KDS_Environ_UnDisplay(env_, other), KDS_OK);
  int32_t mode = -1;
  EXPECT_EQ(KDS_Environ_GetShadeMode(env_, ws, &mode), KDS_OK);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(KDS_Environ_GetShadeMode(env_, other, &mode), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_Environ_SetShadeMode(env_, other, 1), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_IntUtil_Environ_Draw(env_, other, 0), KDS_NULL_POINTER_ASSIGNED);
  // A pointer that is not null but belongs to no environment; it must be refused with
  // KDS_ERR_INVALID_ID.
  auto* stranger = reinterpret_cast<KDS_EnvironRec*>(&mode);
  EXPECT_EQ(KDS_IntUtil_Environ_Draw(stranger, ws, 0), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_Environ_SetShadeMode(stranger, ws, 1), KDS_ERR_INVALID_ID);

  // A mode outside 0 and 1 is stored, and refused by the draw's rebuild.
  ASSERT_EQ(KDS_Environ_SetShadeMode(env_, ws, 5), KDS_OK);
  EXPECT_EQ(KDS_Environ_GetShadeMode(env_, ws, &mode), KDS_OK);
  EXPECT_EQ(mode, 5);
  int32_t r = -1;
  feedback(ws, 0, &r);
  EXPECT_EQ(r, KDS_ERR_INVALID_CASE);
  // Setting the mode it has does not make the state due.
  ASSERT_EQ(KDS_Environ_SetShadeMode(env_, ws, 0), KDS_OK);
  feedback(ws, 0, &r);
  EXPECT_EQ(r, KDS_OK);
  KDS_EnvironWsState* s = kds_environ::wsState(env_, ws);
  ASSERT_NE(s, nullptr);
  // The draw after the change to mode 0 has cleared the mark, so the second call with 0 starts
  // from an up-to-date state.
  EXPECT_EQ(s->changed, 0);
  ASSERT_EQ(KDS_Environ_SetShadeMode(env_, ws, 0), KDS_OK);
  EXPECT_EQ(s->changed, 0);
}

// Covers the counts of single objects first and the defaults per type after them. The defaults are
// changed last, since objects set up from then on take the new ones.
TEST_F(EnvironDrawTest, IsoLineCounts) {
  KDS_EnvironObjRec* surface =
      Obj(GT_BSPLINE_SURFACE, PlanarPatch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  KDS_EnvironObjRec* sphere = Obj(GT_SPHERE, Sphere(0, 0, 0, 10));
  KDS_EnvironObjRec* point = Obj(GT_POINT, Point(1, 2, 3));
  ASSERT_TRUE(surface != nullptr && sphere != nullptr && point != nullptr);
  int32_t n1 = 0, n2 = 0;
  EXPECT_EQ(KDS_EnvironObj_GetNumOfIsoLines(surface, &n1, &n2), KDS_OK);
  EXPECT_EQ(std::make_pair(n1, n2), std::make_pair(3, 3));  // the stored defaults 5, 5

  // Surfaces store the count plus the two boundary lines, spheres as given.
  surface->flags &= ~(kWireStale | kShadeStale);
  ASSERT_EQ(KDS_EnvironObj_SetNumOfIsoLines(surface, 3, 4), KDS_OK);
  EXPECT_EQ(surface->isoLines[0], 5);
  EXPECT_EQ(surface->isoLines[1], 6);
  // Both bits were cleared by hand, as these objects are never drawn. The wire bit alone comes
  // back: iso-lines are no part of the shaded list.
  EXPECT_EQ(surface->flags & (kWireStale | kShadeStale), kWireStale);
  EXPECT_EQ(KDS_EnvironObj_GetNumOfIsoLines(surface, &n1, &n2), KDS_OK);
  EXPECT_EQ(std::make_pair(n1, n2), std::make_pair(3, 4));
  ASSERT_EQ(KDS_EnvironObj_SetNumOfIsoLines(sphere, 3, 4), KDS_OK);
  EXPECT_EQ(sphere->isoLines[0], 3);
  EXPECT_EQ(sphere->isoLines[1], 4);
  EXPECT_EQ(KDS_EnvironObj_GetNumOfIsoLines(sphere, &n1, &n2), KDS_OK);
  EXPECT_EQ(std::make_pair(n1, n2), std::make_pair(1, 2));

  EXPECT_EQ(KDS_EnvironObj_SetNumOfIsoLines(point, 1, 1), KDS_ERR_WRONG_OBJECT_TYPE);
  // For a type without iso-lines reading succeeds and reports -1, while setting is an error.
  EXPECT_EQ(KDS_EnvironObj_GetNumOfIsoLines(point, &n1, &n2), KDS_OK);
  EXPECT_EQ(std::make_pair(n1, n2), std::make_pair(-1, -1));
  EXPECT_EQ(KDS_EnvironObj_SetNumOfIsoLines(surface, -1, 2), KDS_ERR_INVALID_NUMBER);
  // Still 3 + 2 = 5 from the earlier call, so a negative count is refused before anything is
  // stored.
  EXPECT_EQ(surface->isoLines[0], 5);

  // Defaults by store code, for objects set up later.
  EXPECT_EQ(KDS_Environ_DefaultNumOfIsoLines(GT_BSPLINE_SURFACE, -1, 3), KDS_ERR_INVALID_NUMBER);
  EXPECT_EQ(KDS_Environ_DefaultNumOfIsoLines(GT_BSPLINE_CURVE, 3, 3), KDS_ERR_WRONG_OBJECT_TYPE);
  EXPECT_EQ(KDS_Environ_GetDefNumOfIsoLines(GT_BSPLINE_CURVE, &n1, &n2), KDS_OK);
  EXPECT_EQ(std::make_pair(n1, n2), std::make_pair(-1, -1));
  ASSERT_EQ(KDS_Environ_DefaultNumOfIsoLines(GT_BSPLINE_SURFACE, 7, 1), KDS_OK);
  EXPECT_EQ(KDS_Environ_GetDefNumOfIsoLines(GT_BSPLINE_SURFACE, &n1, &n2), KDS_OK);
  EXPECT_EQ(std::make_pair(n1, n2), std::make_pair(7, 1));
  // The change was made for surfaces; faces keep their own default.
  EXPECT_EQ(KDS_Environ_GetDefNumOfIsoLines(GT_FACE, &n1, &n2), KDS_OK);
  EXPECT_EQ(std::make_pair(n1, n2), std::make_pair(3, 3));
  KDS_EnvironObjRec* later = Obj(GT_BSPLINE_SURFACE, PlanarPatch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(KDS_EnvironObj_GetNumOfIsoLines(later, &n1, &n2), KDS_OK);
  EXPECT_EQ(std::make_pair(n1, n2), std::make_pair(7, 1));
}

TEST_F(EnvironDrawTest, LineAttributes) {
  KDS_Workst ws = open3D(100, 100, 100);
  KDS_EnvironObjRec* surface =
      show(GT_BSPLINE_SURFACE, PlanarPatch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  KDS_EnvironObjRec* line = show(GT_POLYLINE, Polyline({{0, 0, 0}, {1, 0, 0}}));
  KDS_EnvironObjRec* point = Obj(GT_POINT, Point(1, 2, 3));
  // Layer -99 gives an object that is never displayed and carries no attribute record. The setters
  // and getters accept it even so and report defaults, here for an index as high as 5.
  KDS_EnvironObjRec* never = Obj(GT_POLYLINE, Polyline({{0, 0, 0}, {1, 0, 0}}, -99));
  ASSERT_TRUE(surface != nullptr && line != nullptr && point != nullptr && never != nullptr);

  struct Case {
    KDS_EnvironObjRec* object;
    int32_t index;
    int32_t result;
    int32_t lineType;
    float width;
  };
  const Case cases[] = {
      {point, 0, KDS_ERR_WRONG_OBJECT_TYPE, 0, 1.0f},
      {surface, 0, KDS_OK, 0, 1.0f},
      {surface, 1, KDS_OK, 1, 1.0f},  // the dashed iso-lines
      {surface, 2, KDS_ERR_INVALID_NUMBER, 0, 1.0f},
      {surface, -1, KDS_ERR_INVALID_NUMBER, 0, 1.0f},
      {line, 0, KDS_OK, 0, 1.0f},
      {line, 1, KDS_ERR_INVALID_NUMBER, 0, 1.0f},
      {never, 5, KDS_OK, 0, 1.0f},
  };
  for (const Case& c : cases) {
    // Start values that no case expects, so the checks prove that type and width are written on
    // failure too, then with the defaults 0 and 1.
    int32_t type = -7;
    float width = -7;
    EXPECT_EQ(KDS_EnvironObj_GetLineAttr(c.object, c.index, &type, &width), c.result) << c.index;
    EXPECT_EQ(type, c.lineType);
    EXPECT_EQ(width, c.width);
  }

  // A change marks the wire list stale and the environment's states due.
  int32_t r = -1;
  // Brings the state up to date, so that the mark found after SetLineAttr comes from that call.
  feedback(ws, 0, &r);
  ASSERT_EQ(r, KDS_OK);
  KDS_EnvironWsState* s = kds_environ::wsState(env_, ws);
  ASSERT_EQ(s->changed, 0);
  ASSERT_EQ(KDS_EnvironObj_SetLineAttr(surface, 1, 2, 3.5f), KDS_OK);
  EXPECT_NE(surface->flags & kWireStale, 0u);
  EXPECT_EQ(s->changed, 1);
  int32_t type = 0;
  float width = 0;
  EXPECT_EQ(KDS_EnvironObj_GetLineAttr(surface, 1, &type, &width), KDS_OK);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(width, 3.5f);
  EXPECT_EQ(KDS_EnvironObj_SetLineAttr(surface, 2, 2, 3.5f), KDS_ERR_INVALID_NUMBER);
  EXPECT_EQ(KDS_EnvironObj_SetLineAttr(point, 0, 2, 3.5f), KDS_ERR_WRONG_OBJECT_TYPE);
  EXPECT_EQ(KDS_EnvironObj_SetLineAttr(never, 0, 2, 3.5f), KDS_OK);
  // The call succeeded without creating an attribute record.
  EXPECT_EQ(never->attr, nullptr);
  feedback(ws, 0, &r);
  ASSERT_EQ(r, KDS_OK);
  EXPECT_EQ(surface->flags & kWireStale, 0u);
}

// Mode 1 is the normal look and 0 the highlighted one. The highlight colour is one record owned by
// the module, while each displayable object has its own colour beside it.
TEST_F(EnvironDrawTest, HighlightAndColours) {
  KDS_EnvironObjRec* o = Obj(GT_POLYLINE, Polyline({{0, 0, 0}, {1, 0, 0}}));
  KDS_EnvironObjRec* never = Obj(GT_POLYLINE, Polyline({{0, 0, 0}, {1, 0, 0}}, -99));
  ASSERT_TRUE(o != nullptr && never != nullptr);
  const ColorMaterial* highlight = nullptr;
  ASSERT_EQ(KDS_Environ_GetHighLightColorMaterial(&highlight), KDS_OK);
  float r = 0, g = 0, b = 0;
  ASSERT_EQ(CM_GetRGB(highlight, &r, &g, &b), 0);
  EXPECT_FLOAT_EQ(r, 0.8f);
  EXPECT_FLOAT_EQ(g, 0.2f);
  EXPECT_FLOAT_EQ(b, 0.2f);

  int32_t mode = -1;
  ASSERT_EQ(KDS_EnvironObj_GetHighLightMode(o, &mode), KDS_OK);
  EXPECT_EQ(mode, 1);
  // Highlighting twice must not lose the object's own colour, which the return to mode 1 below has
  // to find again.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(KDS_EnvironObj_HighLight(o, 0), KDS_OK);
  ASSERT_EQ(KDS_EnvironObj_GetHighLightMode(o, &mode), KDS_OK);
  EXPECT_EQ(mode, 0);
  // The object points at the module's record instead of holding a copy, so a later change of the
  // highlight colour reaches it without touching the object.
  EXPECT_EQ(o->currentColour, highlight);
  ASSERT_EQ(KDS_EnvironObj_HighLight(o, 7), KDS_OK);  // other modes do nothing
  ASSERT_EQ(KDS_EnvironObj_GetHighLightMode(o, &mode), KDS_OK);
  EXPECT_EQ(mode, 0);
  ASSERT_EQ(KDS_EnvironObj_HighLight(o, 1), KDS_OK);
  ASSERT_EQ(KDS_EnvironObj_GetHighLightMode(o, &mode), KDS_OK);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(o->currentColour, o->ownColour);

  // A new highlight colour is copied into the module's own record.
  ColorMaterial* green = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(0, 1, 0, &green), 0);
  ASSERT_EQ(KDS_Environ_HighLightColorMaterial(green), KDS_OK);
  const ColorMaterial* now = nullptr;
  ASSERT_EQ(KDS_Environ_GetHighLightColorMaterial(&now), KDS_OK);
  // The address stays the same, which keeps the pointers in highlighted objects valid; just the
  // contents change.
  EXPECT_EQ(now, highlight);
  EXPECT_EQ(CM_IsEqual(now, green), 1);
  EXPECT_EQ(KDS_Environ_HighLightColorMaterial(nullptr), KDS_ERR_COLORMATERIAL);

  // The object's own colour: handed out itself, set by copy.
  const ColorMaterial* own = nullptr;
  ASSERT_EQ(KDS_EnvironObj_GetColorMaterial(o, &own), KDS_OK);
  EXPECT_EQ(own, o->ownColour);
  ASSERT_EQ(KDS_EnvironObj_SetColorMaterial(o, green), KDS_OK);
  EXPECT_EQ(CM_IsEqual(o->ownColour, green), 1);
  EXPECT_NE(o->ownColour, green);
  ASSERT_EQ(KDS_EnvironObj_GetColorMaterial(never, &own), KDS_OK);
  EXPECT_EQ(own, nullptr);
  // An object on the layer that is never displayed has no colour record: reading gives null, and
  // setting is accepted.
  EXPECT_EQ(KDS_EnvironObj_SetColorMaterial(never, green), KDS_OK);
  CM_Destroy(&green);

  int32_t shadeable = -1;
  struct Case {
    long type;
    unsigned long id;
    int32_t expected;
  };
  for (const Case& c :
       {Case{GT_SPHERE, Sphere(0, 0, 0, 5), 1},
        Case{GT_BSPLINE_SURFACE, PlanarPatch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1},
        Case{GT_TRIANGLE_LIST, Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}), 1},
        Case{GT_POINT, Point(0, 0, 0), 0}, Case{GT_CIRCLE, Circle(0, 0, 0, 3), 0}}) {
    KDS_EnvironObjRec* x = Obj(c.type, c.id);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(KDS_EnvironObj_IsShadeable(x, &shadeable), KDS_OK);
    EXPECT_EQ(shadeable, c.expected) << c.type;
  }
  EXPECT_EQ(KDS_EnvironObj_IsShadeable(reinterpret_cast<KDS_EnvironObjRec*>(&mode), &shadeable),
            KDS_ERR_INVALID_ID);
  EXPECT_EQ(shadeable, 0);
}

// The option number decides how the pointer is read: option 0 takes an int32_t, option 2 a float.
TEST_F(EnvironDrawTest, PolygonModeAndShininessOptions) {
  KDS_Workst ws = open3D(200, 200, 100);
  KDS_EnvironObjRec* o = patch(-50, -50, 100, 100);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(KDS_Environ_SetShadeMode(env_, ws, 1), KDS_OK);
  int32_t r = -1;
  Drawn d = feedback(ws, 0, &r);
  ASSERT_EQ(r, KDS_OK);
  EXPECT_FALSE(d.polygons.empty());
  KDS_EnvironWsState* s = kds_environ::wsState(env_, ws);

  float shininess = 0;
  ASSERT_EQ(KDS_IntUtil_Environ_GetAdvancedOption(2, &shininess), KDS_OK);
  EXPECT_EQ(shininess, 26.153847f);
  struct Case {
    float value;
    int32_t result;
  };
  // Values outside 0 to 128 are refused, and so is NaN, which fails every comparison and would
  // slip past a test for too small or too large. The last case sets the value already in force,
  // which must not trigger a rebuild.
  for (const Case& c : {Case{128.5f, KDS_ERR_INVALID_DATA}, Case{-1.0f, KDS_ERR_INVALID_DATA},
                        Case{std::nanf(""), KDS_ERR_INVALID_DATA}, Case{26.153847f, KDS_OK}}) {
    EXPECT_EQ(KDS_IntUtil_Environ_SetAdvancedOption(2, &c.value), c.result) << c.value;
    EXPECT_EQ(o->flags & kShadeStale, 0u) << c.value;  // refused or unchanged: nothing
    EXPECT_EQ(s->changed, 0);
  }
  const float top = 128.0f;
  ASSERT_EQ(KDS_IntUtil_Environ_SetAdvancedOption(2, &top), KDS_OK);
  EXPECT_NE(o->flags & kShadeStale, 0u);
  // The upper limit 128 itself is accepted. As the value is part of the compiled list, the object
  // becomes stale and the state due.
  EXPECT_EQ(s->changed, 1);
  ASSERT_EQ(KDS_IntUtil_Environ_GetAdvancedOption(2, &shininess), KDS_OK);
  EXPECT_EQ(shininess, 128.0f);

  // Option 0: 1 lines, 2 points, anything else fill; read back as an int.
  struct ModeCase {
    int32_t value, readBack;
  };
  // The last entry repeats mode 1 on purpose: 9 has just set the mode back to fill, and the draw
  // below needs lines.
  for (const ModeCase& c : {ModeCase{1, 1}, ModeCase{2, 2}, ModeCase{9, 0}, ModeCase{1, 1}}) {
    ASSERT_EQ(KDS_IntUtil_Environ_SetAdvancedOption(0, &c.value), KDS_OK);
    int32_t back = -1;
    ASSERT_EQ(KDS_IntUtil_Environ_GetAdvancedOption(0, &back), KDS_OK);
    EXPECT_EQ(back, c.readBack);
  }
  // Outlined triangles: the shaded list now draws lines, no polygons.
  d = feedback(ws, 0, &r);
  ASSERT_EQ(r, KDS_OK);
  EXPECT_TRUE(d.polygons.empty());
  EXPECT_FALSE(d.lines.empty());
  // Other options do nothing.
  float untouched = -3;
  EXPECT_EQ(KDS_IntUtil_Environ_SetAdvancedOption(1, &top), KDS_OK);
  // An unknown option is no error, but the output is not written either, so the -3 must survive.
  EXPECT_EQ(KDS_IntUtil_Environ_GetAdvancedOption(3, &untouched), KDS_OK);
  EXPECT_EQ(untouched, -3);
}

TEST_F(EnvironDrawTest, Boxes) {
  KDS_Workst ws = open3D(100, 100, 100);
  KDS_Workst other = open3D(100, 100, 100);
  KDS_EnvironObjRec* point = show(GT_POINT, Point(10, 20, 30));
  KDS_EnvironObjRec* never = Obj(GT_POINT, Point(1, 1, 1, -99));
  ASSERT_TRUE(point != nullptr && never != nullptr);
  KDS_MinMaxBox box{};
  // The point has no extent, so the public call widens each axis by 1 to both sides: 10 becomes 9
  // to 11. The internal call below returns the bare 10 to 10.
  ASSERT_EQ(KDS_EnvironObj_GetMinMaxBox(point, &box), KDS_OK);
  EXPECT_EQ(Box(box), (std::array<float, 6>{9, 11, 19, 21, 29, 31}));
  ASSERT_EQ(KDS_IntUtil_EnvironObj_GetMinMaxBox(point, &box), KDS_OK);
  EXPECT_EQ(Box(box), (std::array<float, 6>{10, 10, 20, 20, 30, 30}));
  // Minimum above maximum on each axis marks the empty box. Merging it with a real box by minimum
  // and maximum yields the real box, so it also serves as a start value.
  const std::array<float, 6> empty{1e20f, -1e20f, 1e20f, -1e20f, 1e20f, -1e20f};
  EXPECT_EQ(KDS_EnvironObj_GetMinMaxBox(never, &box), KDS_ERR_NOT_AVAILABLE);
  // The box is overwritten on failure as well, so no earlier values remain in it.
  EXPECT_EQ(Box(box), empty);

  // The environment's box: what it shows in the workstation, flat axes
  // widened; links restricted to another workstation left out.
  KDS_EnvironObjRec* flat =
      Obj(GT_BSPLINE_SURFACE, PlanarPatch({-40, 0, 5}, {20, 0, 0}, {0, 50, 0}));
  ASSERT_NE(flat, nullptr);
  // Links the patch for the second workstation alone, while the point is shown in both.
  ASSERT_EQ(KDS_EnvironObj_DisplayWorkst(flat, env_, other), KDS_OK);
  int32_t isEmpty = -1;
  ASSERT_EQ(KDS_Environ_GetMinMaxBox(env_, ws, &isEmpty, &box), KDS_OK);
  EXPECT_EQ(isEmpty, 0);
  EXPECT_EQ(Box(box), (std::array<float, 6>{9, 11, 19, 21, 29, 31}));
  ASSERT_EQ(KDS_Environ_GetMinMaxBox(env_, other, &isEmpty, &box), KDS_OK);
  EXPECT_EQ(isEmpty, 0);
  // The patch spans x -40 to -20, y 0 to 50 and z 5, the point is (10, 20, 30). Together no axis
  // is flat, so nothing is widened. Widening before merging would have given 11 and 31 as the
  // upper ends of x and z.
  EXPECT_EQ(Box(box), (std::array<float, 6>{-40, 10, 0, 50, 5, 30}));

  // A group without members has an empty box, and stays empty: not a
  // box of edge 2 around the empty box's middle.
  KDS_EnvironObjRec* group = Obj(GT_GROUP, Group());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(KDS_EnvironObj_GetMinMaxBox(group, &box), KDS_OK);
  EXPECT_EQ(Box(box), empty);

  // Nothing visible: empty.
  ASSERT_EQ(KDS_EnvironObj_UnDisplay(point, env_), KDS_OK);
  ASSERT_EQ(KDS_Environ_GetMinMaxBox(env_, ws, &isEmpty, &box), KDS_OK);
  // The patch is still linked, but for the other workstation, so nothing is left to show in this
  // one.
  EXPECT_EQ(isEmpty, 1);
  EXPECT_EQ(Box(box), empty);
}

TEST_F(EnvironDrawTest, EnvironmentSwitches) {
  // A patch in the plane y = 0 seen edge on; its vertices at x = ±40.5 lie
  // on the pixel columns 59 and 140, its normals (-y) point down the
  // picture.
  // New states start shaded (read at the first display of the process).
  korvel_test::ScopedEnv shaded("KORVEL_GEOM_SHADED", "yes");
  // Opens a fresh workstation, adds the patch and draws once. SetShadeMode is not called, so the
  // mode 1 found here comes from the environment variable.
  const auto draw = [&](KglWindow** win) {
    KDS_Workst ws = open3D(200, 200, 100, 0, win);
    EXPECT_NE(show(GT_BSPLINE_SURFACE, PlanarPatch({-40.5, 0, -40.5}, {81, 0, 0}, {0, 0, 81})),
              nullptr);
    int32_t mode = -1;
    EXPECT_EQ(KDS_Environ_GetShadeMode(env_, ws, &mode), KDS_OK);
    EXPECT_EQ(mode, 1);
    const Picture p = redraw(ws, *win);
    GLint twoSide = -1;
    // Reads the state the redraw left in the context that is still current.
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
    return std::make_pair(p, twoSide);
  };
  // Looks at six rows below the patch, which is itself a line at row 100, in the two vertex
  // columns: 6 * 2 = 12 pixels if both normals are drawn.
  const auto normalPixels = [](const Picture& p) {
    int n = 0;
    for (int y = 92; y <= 97; ++y) {
      n += p.at(59, y) != korvel_test::kDarkBlue;
      n += p.at(140, y) != korvel_test::kDarkBlue;
    }
    return n;
  };
  // One-sided lighting is read once, at the first shaded draw of the
  // process (the default, two-sided, is seen in the mirrored test).
  korvel_test::ScopedEnv oneSide("KORVEL_KDS_LIGHT_MODEL_ONE_SIDE", "1");
  KglWindow* win = nullptr;
  const auto plain = draw(&win);
  // Shows that the patch alone does not reach these rows, so the pixels counted later belong to
  // the normals.
  EXPECT_EQ(normalPixels(plain.first), 0);
  EXPECT_EQ(plain.second, 0);

  // The normals are read by the module's start: start the display again.
  ASSERT_EQ(KDS_End(), KDS_OK);
  korvel_test::ScopedEnv normals("KORVEL_KDS_SHOW_NORMALS", "1");
  ASSERT_EQ(KDS_Init(0), KDS_OK);
  // The environment created in SetUp went with KDS_End, so env_ must be set anew before draw uses
  // it.
  start();
  const auto switched = draw(&win);
  EXPECT_EQ(normalPixels(switched.first), 12);
  // Halfway between the vertex columns there is no normal, so the marks stand at the vertices and
  // do not fill the area.
  EXPECT_EQ(switched.first.at(100, 95), korvel_test::kDarkBlue);
  EXPECT_EQ(switched.second, 0);
}

}  // namespace KORVEL_UNITY_ID

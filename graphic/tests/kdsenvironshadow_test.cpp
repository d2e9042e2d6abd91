// Shadow volumes of environment objects in a volume shadow mode: a box above
// a floor, seen from straight above, darkens exactly the floor under its
// projection from shadow light 0; after an update of the moved box its
// volume is computed again; a box on a hidden layer casts nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "graphic/kdslight.h"
#include "graphic/kdsshadows.h"
#include "graphic/kdsview.h"
#include "graphic/tests/environ_fixture.h"
#include "graphic/tests/workst_fixture.h"

namespace KORVEL_UNITY_ID {

constexpr int kSize = 200;
constexpr float kHalf = 400;  // the window shows [-400, 400]², 4 mm per pixel
constexpr double kMmPerPixel = 2 * kHalf / kSize;
const t3DPoint kLight = {300, 0, 800};
// Single pixels that the stencil count of the volumes' quads gets wrong
// (a few in 40,000; a missing part of a shadow is hundreds).
constexpr int kStrayPixels = 3;

struct P2 {
  double x, y;
};

double cross(P2 o, P2 a, P2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Convex hull, counter-clockwise (monotone chain).
std::vector<P2> hull(std::vector<P2> p) {
  std::sort(p.begin(), p.end(), [](P2 a, P2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<P2> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

// Signed distance of q from the convex polygon's border, positive inside.
double inside(const std::vector<P2>& poly, P2 q) {
  double d = 1e30;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const P2 a = poly[i], b = poly[(i + 1) % poly.size()];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    d = std::min(d, cross(a, b, q) / len);
  }
  return d;
}

// Distance of q from the segment ab.
double toSegment(P2 a, P2 b, P2 q) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(q.x - a.x - t * dx, q.y - a.y - t * dy);
}

// The triangles of an axis-aligned box, counter-clockwise seen from outside.
void boxMesh(double x0, double x1, double y0, double y1, double z0, double z1,
             std::vector<t3DPoint>* pts, std::vector<int>* idx) {
  pts->clear();
  idx->clear();
  for (int i = 0; i < 8; ++i) pts->push_back({i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0});
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    for (int t : {q[0], q[1], q[2], q[0], q[2], q[3]}) idx->push_back(t);
  }
}

class EnvironShadow : public korvel_test::EnvironFixture {
 protected:
  void SetUp() override {
    korvel_test::UseSoftwareRendering();
    korvel_test::EnvironFixture::SetUp();
    win_ = kglCreateWindow(kSize, kSize);
    ASSERT_NE(win_, nullptr);
    const KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    ASSERT_EQ(KDS_Workst_Open(win_, &attr, &ws_), KDS_OK);
    // From straight above, parallel.
    KDS_ViewData3D d = korvel_test::FrontView(kHalf, kSize, kSize);
    d.projRefPoint[2] = 2000;
    d.frontPlaneDist = 1000;
    d.backPlaneDist = -200;
    KDS_View v = nullptr;
    ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), KDS_OK);
    ASSERT_EQ(KDS_Workst_View(ws_, v), KDS_OK);
    // Shadow light 0 white above the floor looking down; shadow light 1
    // dark, below the floor looking away from the scene.
    KDS_LightDef white{};
    for (int i = 0; i < 3; ++i) white.diffuse[i] = 1;
    white.diffuse[3] = white.ambient[3] = white.specular[3] = 1;
    white.type = KDS_LIGHT_POSITIONAL;
    white.frame = 1;
    white.position[0] = static_cast<float>(kLight.x);
    white.position[1] = static_cast<float>(kLight.y);
    white.position[2] = static_cast<float>(kLight.z);
    white.constantAttenuation = 1;
    ASSERT_EQ(KDS_Light_Define(8, &white), 0);
    KDS_LightDef dark = white;
    for (int i = 0; i < 3; ++i) dark.diffuse[i] = 0;
    ASSERT_EQ(KDS_Light_Define(16, &dark), 0);
    const KDS_ShadowLight s0{
        {static_cast<float>(kLight.x), static_cast<float>(kLight.y), static_cast<float>(kLight.z)},
        {0, 0, -1},
        1.0f,
        1000};
    const KDS_ShadowLight s1{{0, 0, -3000}, {0, 0, -1}, 1.0f, 1000};
    ASSERT_EQ(KDS_Light_Set_Shadow_Light(0, &s0), 0);
    ASSERT_EQ(KDS_Light_Set_Shadow_Light(1, &s1), 0);

    ASSERT_EQ(KDS_Environ_Create(1, &env_), KDS_OK);
    ASSERT_EQ(KDS_Environ_Display(env_, ws_), KDS_OK);
    ASSERT_EQ(KDS_Environ_SetShadeMode(env_, ws_, 1), KDS_OK);
    // A white floor z = 0 over [-400, 400]² in cells of 100 mm.
    std::vector<t3DPoint> pts;
    std::vector<int> idx;
    const int n = 8;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) pts.push_back({-400.0 + 100 * i, -400.0 + 100 * j, 0});
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const int a = j * (n + 1) + i;
        for (int t : {a, a + 1, a + n + 2, a, a + n + 2, a + n + 1}) idx.push_back(t);
      }
    }
    floor_ = Obj(GT_TRIANGLE_LIST, Triangles(pts, idx));
    ASSERT_NE(floor_, nullptr);
    ASSERT_EQ(KDS_EnvironObj_SetColorMaterial(floor_, CM_GetConstColor(CE_WHITE)), KDS_OK);
    ASSERT_EQ(KDS_EnvironObj_Display(floor_, env_), KDS_OK);
    // The box [-50, 50]² × [200, 300] on layer 3.
    boxMesh(-50, 50, -50, 50, 200, 300, &pts, &idx);
    boxId_ = Triangles(pts, idx, 3);
    box_ = Obj(GT_TRIANGLE_LIST, boxId_);
    ASSERT_NE(box_, nullptr);
    ASSERT_EQ(KDS_EnvironObj_Display(box_, env_), KDS_OK);
    ASSERT_EQ(KDS_Workst_Set_Shadow_Mode(ws_, 0), KDS_OK);
    int32_t available = 0;
    ASSERT_EQ(KDS_Workst_Get_Shadow_Available_Flag(ws_, &available), KDS_OK);
    ASSERT_EQ(available, 1);
  }
  void TearDown() override {
    korvel_test::EnvironFixture::TearDown();
    if (win_ != nullptr) kglDestroyWindow(win_);
  }

  // The box's shadow on the floor: the convex hull of its corners projected
  // from the light onto z = 0.
  // The rays from the light through the corners, from the corner down to
  // the floor, seen from above, are *edges.
  static std::vector<P2> shadowOf(double x0, double x1, double y0, double y1, double z0, double z1,
                                  std::vector<std::pair<P2, P2>>* edges) {
    std::vector<P2> p;
    edges->clear();
    for (int i = 0; i < 8; ++i) {
      const double c[3] = {i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0};
      const double t = kLight.z / (kLight.z - c[2]);
      p.push_back({kLight.x + (c[0] - kLight.x) * t, kLight.y + (c[1] - kLight.y) * t});
      edges->push_back({P2{c[0], c[1]}, p.back()});
    }
    return hull(p);
  }

  // Counts floor pixels (the box's own footprint and 2 pixels along every
  // border left out) that are dark outside the shadow or bright inside it;
  // *shadowed the dark ones.  The volume's side edges seen edge-on from
  // above may leave single pixels counted once (one of the two faces sharing
  // an edge takes the pixel): pixels within 2 pixels of them are left out as
  // well.
  int wrongPixels(const std::vector<P2>& shadow, const std::vector<P2>& footprint,
                  const std::vector<std::pair<P2, P2>>& edges, int* shadowed) {
    const korvel_test::Picture p = korvel_test::ReadPicture(win_, KGL_FRONT);
    // Brightness far from the shadow and deep inside it.
    auto grey = [&](double x, double y) {
      const int px = static_cast<int>((x + kHalf) / kMmPerPixel);
      const int py = static_cast<int>((y + kHalf) / kMmPerPixel);
      return static_cast<int>(p.at(px, py)[1]);
    };
    double cx = 0, cy = 0;
    for (const P2& q : shadow) {
      cx += q.x / shadow.size();
      cy += q.y / shadow.size();
    }
    const int lit = grey(350, 350), dark = grey(cx, cy);
    EXPECT_GT(lit, dark + 60) << "lit " << lit << ", shadow " << dark;
    const int threshold = (lit + dark) / 2;
    const double margin = 2 * kMmPerPixel;
    int wrong = 0;
    *shadowed = 0;
    for (int py = 0; py < kSize; ++py) {
      for (int px = 0; px < kSize; ++px) {
        const P2 q{-kHalf + (px + 0.5) * kMmPerPixel, -kHalf + (py + 0.5) * kMmPerPixel};
        if (inside(footprint, q) > -margin) continue;
        const double d = inside(shadow, q);
        if (std::fabs(d) < margin) continue;
        bool nearEdge = false;
        for (const auto& e : edges) nearEdge = nearEdge || toSegment(e.first, e.second, q) < margin;
        if (nearEdge) continue;
        const bool isDark = p.at(px, py)[1] < threshold;
        *shadowed += isDark;
        if (isDark != (d > 0)) ++wrong;
      }
    }
    return wrong;
  }
  // One redraw builds the shaded lists and then their volumes.
  int32_t render() { return KDS_Workst_Update(ws_); }

  KglWindow* win_ = nullptr;
  KDS_Workst ws_ = nullptr;
  KDS_EnvironRec* env_ = nullptr;
  KDS_EnvironObjRec* floor_ = nullptr;
  KDS_EnvironObjRec* box_ = nullptr;
  unsigned long boxId_ = 0;
};

TEST_F(EnvironShadow, TheBoxShadowsTheFloorUnderItsProjection) {
  ASSERT_EQ(render(), KDS_OK);
  ASSERT_NE(box_->shadow, nullptr);
  EXPECT_EQ(box_->shadow->valid[0], 1);
  int shadowed = 0;
  const std::vector<P2> footprint = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
  std::vector<std::pair<P2, P2>> edges;
  const std::vector<P2> shadow = shadowOf(-50, 50, -50, 50, 200, 300, &edges);
  EXPECT_LE(wrongPixels(shadow, footprint, edges, &shadowed), kStrayPixels);
  EXPECT_GT(shadowed, 500);

  // Moved 150 mm along y in the store and updated: the volume follows.
  std::vector<t3DPoint> pts;
  std::vector<int> idx;
  boxMesh(-50, 50, 100, 200, 200, 300, &pts, &idx);
  std::vector<t3DTriangle> tri(idx.size() / 3);
  for (std::size_t k = 0; k < tri.size(); ++k)
    for (int c = 0; c < 3; ++c) tri[k].vertices[c] = &pts[idx[3 * k + c]];
  tTriangleListData d{};
  d.numOfTriangles = static_cast<int>(tri.size());
  d.listOfTriangles = tri.data();
  d.numOfPoints = static_cast<int>(pts.size());
  d.listOfPoints = pts.data();
  ASSERT_EQ(set_TriangleMesh(boxId_, &d), 0);
  ASSERT_EQ(KDS_EnvironObj_Update(box_), KDS_OK);
  EXPECT_EQ(box_->shadow->valid[0], 0);
  ASSERT_EQ(render(), KDS_OK);
  EXPECT_EQ(box_->shadow->valid[0], 1);
  const std::vector<P2> moved = {{-50, 100}, {50, 100}, {50, 200}, {-50, 200}};
  const std::vector<P2> movedShadow = shadowOf(-50, 50, 100, 200, 200, 300, &edges);
  EXPECT_LE(wrongPixels(movedShadow, moved, edges, &shadowed), kStrayPixels);
  EXPECT_GT(shadowed, 500);
}

TEST_F(EnvironShadow, HiddenLayersCastNothingAndChecks) {
  ASSERT_EQ(KDS_IntUtil_Workst_SetLayerVisibility(ws_, 3, 0), KDS_OK);
  ASSERT_EQ(render(), KDS_OK);
  EXPECT_EQ(box_->shadow->valid[0], 0);
  EXPECT_EQ(floor_->shadow->valid[0], 1);
  // The box is neither drawn nor casts a shadow: the floor is lit all over
  // (the light falls on it at 45 degrees at the far corners).
  const korvel_test::Picture p = korvel_test::ReadPicture(win_, KGL_FRONT);
  int darkest = 255, brightest = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      darkest = std::min(darkest, static_cast<int>(p.at(x, y)[1]));
      brightest = std::max(brightest, static_cast<int>(p.at(x, y)[1]));
    }
  }
  EXPECT_GT(darkest, brightest / 2) << darkest << " " << brightest;
  // The reset clears every flag; the checks of the volume functions.
  ASSERT_EQ(KDS_IntUtil_Environ_Reset_Valid_Flag_Shadow_Volumes(env_), KDS_OK);
  EXPECT_EQ(floor_->shadow->valid[0], 0);
  EXPECT_EQ(KDS_IntUtil_Environ_Reset_Valid_Flag_Shadow_Volumes(nullptr), KDS_ERR_INVALID_ID);
  KglWindow* other = kglCreateWindow(50, 50);
  const KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
  KDS_Workst ws2 = nullptr;
  ASSERT_EQ(KDS_Workst_Open(other, &attr, &ws2), KDS_OK);
  EXPECT_EQ(KDS_IntUtil_Environ_Generate_Shadow_Volumes(env_, ws2, 0), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_IntUtil_Environ_Draw_Shadow_Volumes(env_, ws2, 0), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_Workst_Close(&ws2), KDS_OK);
  kglDestroyWindow(other);
}

}  // namespace KORVEL_UNITY_ID

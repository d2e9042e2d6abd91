// Picking on one workstation showing the standard Man (shaded), the world
// coordinate system and three vectors, seen from the side: empty and flat
// picks, a point pick on each object, depth merging, the shading and skin
// filters, ties, a too small selection buffer, and the immediate pick
// against the skin triangles.  A stand-in environment kind (registered in
// the environment's row) draws quads at chosen depths.
#include "graphic/kdspick.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdskorsys.h"
#include "graphic/kdsmanikin_detail.h"
#include "graphic/kdsmansel.h"
#include "graphic/kdsvect3d.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "graphic/kdsworkstmap.h"
#include "graphic/tests/pick_scene.h"
#include "graphic/tests/workst_fixture.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "platform/gl/kgl.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

constexpr int kSize = 400;

// The stand-in environment: quads in the plane y = depth under the names
// {kQuadName, id}; consecutive quads of one group form one hit record.
struct Quad {
  int32_t id;
  int32_t group;
  float x0, x1, z0, z1, y;
};
constexpr uint32_t kQuadName = 0x7A7A0001;
int g_objects[16];
std::vector<Quad> g_quads;
int32_t g_occludes = 0;
int g_environ = 0;

int32_t quadExist(void* o) { return o == &g_environ ? 1 : 0; }
int32_t quadShown(void* o, KDS_Workst) { return o == &g_environ ? 1 : 0; }
int32_t quadDraw(void*, KDS_Workst, int32_t) {
  for (size_t i = 0; i < g_quads.size(); ++i) {
    const Quad& q = g_quads[i];
    if (i == 0 || q.group != g_quads[i - 1].group) {
      if (i > 0) {
        glPopName();
        glPopName();
      }
      glPushName(kQuadName);
      glPushName(static_cast<GLuint>(q.id));
    }
    glBegin(GL_QUADS);
    glVertex3f(q.x0, q.y, q.z0);
    glVertex3f(q.x1, q.y, q.z0);
    glVertex3f(q.x1, q.y, q.z1);
    glVertex3f(q.x0, q.y, q.z1);
    glEnd();
  }
  if (!g_quads.empty()) {
    glPopName();
    glPopName();
  }
  return KDS_OK;
}
int32_t quadInterp(int32_t n, void* const*, const int32_t*, int32_t m, const uint32_t* names,
                   KDS_InputPayload* p) {
  for (int32_t j = 0; n > 0 && j + 1 < m; ++j) {
    if (names[j] != kQuadName) continue;
    p->environ =
        KDS_EnvironSelection{1, &g_environ, 0, &g_objects[names[j + 1] % 16], 0, 0, 4, nullptr};
    return 1;
  }
  return 0;
}
int32_t quadOccludes(const KDS_InputElem*, KDS_Workst) { return g_occludes; }

class KdsPick : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    korvel_test::UseSoftwareRendering();
    ASSERT_EQ(KDS_Init(0), KDS_OK);
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    win_ = kglCreateWindow(kSize, kSize);
    ASSERT_NE(win_, nullptr);
    const KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    ASSERT_EQ(KDS_Workst_Open(win_, &attr, &ws_), KDS_OK);
    // From the manikin's right (-y), z up: 6 mm per pixel, x to the right.
    KDS_ViewData3D d = korvel_test::ManikinFrontView(kSize, kSize, 2400, 0, 1000);
    d.viewRefPoint[0] = 0;
    d.viewRefPoint[1] = 0;
    d.viewPlaneNormal[0] = 0;
    d.viewPlaneNormal[1] = -1;
    KDS_View v = nullptr;
    ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), KDS_OK);
    ASSERT_EQ(KDS_Workst_View(ws_, v), KDS_OK);
    ASSERT_EQ(KDS_Manikin_Create(man_, &rec_), KDS_OK);
    ASSERT_EQ(KDS_Manikin_Display(rec_, ws_), KDS_OK);
    ASSERT_EQ(KDS_KorSys_Create_WorldKS(&ks_), KDS_OK);
    ASSERT_EQ(KDS_KorSys_SetAxisLength(ks_, 1100), KDS_OK);
    ASSERT_EQ(KDS_KorSys_Display(ks_, ws_), KDS_OK);
    const float s1[3] = {-900, 0, 1500}, s2[3] = {-900, 0, 600}, s3[3] = {900, 0, 1600};
    const float up[3] = {0, 0, 1}, ahead[3] = {1, 0, 0};
    ASSERT_EQ(KDS_Vect3D_Create(1, s1, up, 300, 1, nullptr, 0, &vec_[0]), KDS_OK);
    ASSERT_EQ(KDS_Vect3D_Create(2, s2, ahead, 300, 1, nullptr, 0, &vec_[1]), KDS_OK);
    ASSERT_EQ(KDS_Vect3D_Create(8, s3, up, 250, 1, nullptr, 0, &vec_[2]), KDS_OK);
    ASSERT_EQ(KDS_Vect3D_Display(ws_, KDS_VECT3D_ALL_CLASSES), KDS_OK);
    // Two quarter arcs in the view plane, at x -700 and 700.
    ASSERT_EQ(korvel_test::PickSceneArc(-700, 300, 150, &arc_[0]), KDS_OK);
    ASSERT_EQ(korvel_test::PickSceneArc(700, 300, 150, &arc_[1]), KDS_OK);
    ASSERT_EQ(korvel_test::PickSceneShowArcs(ws_), KDS_OK);
    ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
    // A 2D diagram with one line in a second workstation: [0, 200]², one
    // unit per pixel.
    win2D_ = kglCreateWindow(200, 200);
    ASSERT_NE(win2D_, nullptr);
    const KDS_WorkstOpenAttr attr2D{KDS_WORKST_2D, nullptr};
    ASSERT_EQ(KDS_Workst_Open(win2D_, &attr2D, &ws2D_), KDS_OK);
    const KDS_ViewData2D data{0, 200, 0, 200, 0, 200, 200};
    KDS_View v2 = nullptr;
    ASSERT_EQ(KDS_View_Create(KDS_VIEW_2D, &data, &v2), KDS_OK);
    ASSERT_EQ(KDS_Workst_View(ws2D_, v2), KDS_OK);
    ASSERT_EQ(korvel_test::PickSceneDiagram(ws2D_, 42, 20, 180, 100, &diagram_), KDS_OK);
    ASSERT_EQ(KDS_Workst_Update(ws2D_), KDS_OK);
    g_quads.clear();
    g_occludes = 0;
  }
  void TearDown() override {
    KDS_Input_DeleteList(&result_);
    if (rec_ != nullptr) {
      EXPECT_EQ(KDS_Manikin_Delete(&rec_), KDS_OK);
    }
    EXPECT_EQ(KDS_End(), KDS_OK);
    if (win_ != nullptr) kglDestroyWindow(win_);
    if (win2D_ != nullptr) kglDestroyWindow(win2D_);
  }
  // The window pixel (y from the top) of a world point.
  KDS_PickPoint pixel(float x, float y, float z) {
    const float w[3] = {x, y, z};
    uint32_t px = 0, py = 0, pz = 0;
    EXPECT_EQ(KDS_Workst_Map_World_to_X(ws_, w, &px, &py, &pz), KDS_OK);
    return {px, py};
  }
  std::vector<KDS_InputObject> all(int32_t manikinFlags = KDS_PICK_MANIKIN_EXPAND) {
    return {{KDS_INPUT_MANIKIN, rec_, manikinFlags},
            {KDS_INPUT_KORSYS, ks_, KDS_KORSYS_PICK_AXES},
            {KDS_INPUT_VECT3D, vec_[0], KDS_VECT3D_ALL_CLASSES},
            {KDS_INPUT_VECT3D, vec_[1], KDS_VECT3D_ALL_CLASSES},
            {KDS_INPUT_VECT3D, vec_[2], KDS_VECT3D_ALL_CLASSES},
            {KDS_INPUT_ANIMARC, arc_[0], korvel_test::kPickArcFlag},
            {KDS_INPUT_ANIMARC, arc_[1], korvel_test::kPickArcFlag},
            {KDS_INPUT_DIAGR2D, diagram_, korvel_test::kPickLinesFlag}};
  }
  int32_t pick(std::vector<KDS_InputObject> objects, KDS_PickPoint at,
               int32_t mode = KDS_PICK_POINT, uint32_t halfW = 0, uint32_t halfH = 0) {
    KDS_Input_DeleteList(&result_);
    const KDS_InputObjectList list{static_cast<int32_t>(objects.size()), objects.data()};
    const KDS_PickArea area{mode, at.x - halfW, at.y - halfH, at.x + halfW, at.y + halfH};
    return KDS_Input_Pick(ws_, &area, &list, &at, &result_);
  }
  void useQuads() {
    KDS_PickKindOps ops{};
    ops.exist = quadExist;
    ops.isDisplayed = quadShown;
    ops.drawInput = quadDraw;
    ops.interpPick = quadInterp;
    ops.occludes = quadOccludes;
    ASSERT_EQ(KDS_IntUtil_Input_SetPickKind(KDS_INPUT_ENVIRON, &ops), KDS_OK);
  }
  // The middle of the right hand's skin triangles as seen from the side.
  std::array<float, 3> handPoint() {
    const tTriangleList* t = rec_->currentSkin->triangles;
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (long i = 0; t != nullptr && i < t->numOfTriangles; ++i) {
      if (t->triangles[i].partId != 12) continue;
      for (const tShadingPointWithNormale* v : t->triangles[i].vertices) {
        sum[0] += v->x;
        sum[1] += v->y;
        sum[2] += v->z;
        ++n;
      }
    }
    EXPECT_GT(n, 0);
    n = std::max(n, 1);
    return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
            static_cast<float>(sum[2] / n)};
  }

  long man_ = 0;
  KglWindow* win_ = nullptr;
  KDS_Workst ws_ = nullptr;
  KDS_Manikin rec_ = nullptr;
  KDS_KorSys ks_ = nullptr;
  KDS_Vect3D vec_[3] = {};
  void* arc_[2] = {};
  KglWindow* win2D_ = nullptr;
  KDS_Workst ws2D_ = nullptr;
  void* diagram_ = nullptr;
  KDS_InputList result_{0, nullptr};
};

TEST_F(KdsPick, EmptyCandidatesFlatBandAndNullResult) {
  const KDS_PickPoint at = pixel(0, 0, 1200);
  EXPECT_EQ(KDS_Input_Pick(ws_, nullptr, nullptr, &at, nullptr), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(pick({}, at), KDS_OK);
  EXPECT_EQ(result_.count, 0);
  EXPECT_EQ(result_.first, nullptr);
  // 100 × 0 pixels: no pass, nothing picked, the area marked invalid.
  EXPECT_EQ(pick(all(0x100), at, KDS_PICK_RECT, 50, 0), KDS_OK);
  EXPECT_EQ(result_.count, 0);
  double w = 0, h = 0;
  int32_t invalid = 0;
  KDS_IntUtil_Input_PickSize(&w, &h, &invalid);
  EXPECT_EQ(invalid, 1);
  EXPECT_EQ(w, 5);
  // A rectangle of 21 × 11 pixels, then a point pick again.
  EXPECT_EQ(pick(all(0x100), at, KDS_PICK_RECT, 10, 5), KDS_OK);
  KDS_IntUtil_Input_PickSize(&w, &h, &invalid);
  EXPECT_EQ(invalid, 0);
  EXPECT_EQ(w, 21);
  EXPECT_EQ(h, 11);
  EXPECT_GT(result_.count, 0);
  EXPECT_EQ(pick(all(0x100), at), KDS_OK);
  KDS_IntUtil_Input_PickSize(&w, &h, &invalid);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(KDS_IntUtil_Input_StaticBlocks(), 0);
}

TEST_F(KdsPick, PointPickReturnsTheObjectUnderIt) {
  const std::array<float, 3> hand = handPoint();
  struct Case {
    const char* what;
    KDS_PickPoint at;
    int32_t kind;
    void* handle;
    int32_t second;
  };
  const Case cases[] = {
      {"x axis", pixel(1000, 0, 0), KDS_INPUT_KORSYS, ks_, 1},
      {"type 1 vector", pixel(-900, 0, 1650), KDS_INPUT_VECT3D, vec_[0], 1},
      {"type 2 vector", pixel(-750, 0, 600), KDS_INPUT_VECT3D, vec_[1], 2},
      {"type 8 vector", pixel(900, 0, 1700), KDS_INPUT_VECT3D, vec_[2], 8},
      {"first arc", pixel(-700 + 106.07f, 0, 406.07f), KDS_INPUT_ANIMARC, arc_[0], 0},
      {"second arc", pixel(700 + 106.07f, 0, 406.07f), KDS_INPUT_ANIMARC, arc_[1], 0},
      {"a leg of the second arc alone", pixel(775, 0, 300), -1, nullptr, 0},
      {"nothing", pixel(-1000, 0, 2100), -1, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(pick(all(), c.at), KDS_OK);
    if (c.kind < 0) {
      EXPECT_EQ(result_.count, 0);
      continue;
    }
    ASSERT_EQ(result_.count, 1);
    EXPECT_EQ(result_.first->kind, c.kind);
    EXPECT_EQ(result_.first->payload.korSys.handle, c.handle);
    EXPECT_EQ(result_.first->payload.korSys.second, c.second);
  }
  // The manikin: with the expansion bit the whole element at the hand,
  // named; with the skin bit the skin itself.
  ASSERT_EQ(pick(all(), pixel(hand[0], hand[1], hand[2])), KDS_OK);
  ASSERT_EQ(result_.count, 1);
  const KDS_ManikinSelection& m = result_.first->payload.manikin;
  EXPECT_EQ(result_.first->kind, KDS_INPUT_MANIKIN);
  EXPECT_EQ(m.manikin, rec_);
  EXPECT_EQ(m.selType, KDS_MANSEL_ELEMENT);
  ASSERT_NE(m.name, nullptr);
  EXPECT_STREQ(m.name, "HAR");
  EXPECT_GE(result_.first->zmax, result_.first->zmin);
  ASSERT_EQ(pick(all(KDS_MANSEL_MASK_SKIN), pixel(hand[0], hand[1], hand[2])), KDS_OK);
  ASSERT_EQ(result_.count, 1);
  EXPECT_EQ(result_.first->payload.manikin.selType, KDS_MANSEL_SKIN);
  EXPECT_NE(result_.first->payload.manikin.name, nullptr);
  // More than ten candidates of a kind (their arrays come from the pool):
  // the same arc.
  std::vector<KDS_InputObject> manyArcs(12,
                                        {KDS_INPUT_ANIMARC, arc_[0], korvel_test::kPickArcFlag});
  manyArcs.push_back({KDS_INPUT_ANIMARC, arc_[1], korvel_test::kPickArcFlag});
  ASSERT_EQ(pick(manyArcs, pixel(700 + 106.07f, 0, 406.07f)), KDS_OK);
  ASSERT_EQ(result_.count, 1);
  EXPECT_EQ(result_.first->payload.animArc.handle, arc_[1]);
  EXPECT_EQ(KDS_IntUtil_Input_StaticBlocks(), 0);
  // Without the coordinate system among the candidates its axis is not
  // picked.
  std::vector<KDS_InputObject> noAxes = all();
  noAxes.erase(noAxes.begin() + 1);
  ASSERT_EQ(pick(noAxes, pixel(1000, 0, 0)), KDS_OK);
  EXPECT_EQ(result_.count, 0);
}

// Two hits on one element merge their depth ranges; a coordinate system's
// element keeps the first hit's range.
// The diagram is picked in its own workstation only.
TEST_F(KdsPick, DiagramLineInTheSecondWorkstation) {
  const std::vector<KDS_InputObject> objects = all();
  const KDS_InputObjectList list{static_cast<int32_t>(objects.size()),
                                 const_cast<KDS_InputObject*>(objects.data())};
  const KDS_PickArea point{KDS_PICK_POINT, 0, 0, 0, 0};
  const KDS_PickPoint onLine{100, 100};
  ASSERT_EQ(KDS_Input_Pick(ws2D_, &point, &list, &onLine, &result_), KDS_OK);
  ASSERT_EQ(result_.count, 1);
  EXPECT_EQ(result_.first->kind, KDS_INPUT_DIAGR2D);
  EXPECT_EQ(result_.first->payload.diagr2d.diagram, diagram_);
  EXPECT_EQ(result_.first->payload.diagr2d.elemClass, korvel_test::kDiagramLineClass);
  EXPECT_EQ(result_.first->payload.diagr2d.elemKey, 42);
  KDS_Input_DeleteList(&result_);
  const KDS_PickPoint off{100, 60};
  ASSERT_EQ(KDS_Input_Pick(ws2D_, &point, &list, &off, &result_), KDS_OK);
  EXPECT_EQ(result_.count, 0);
  // Flags that do not ask for lines.
  std::vector<KDS_InputObject> markers = {
      {KDS_INPUT_DIAGR2D, diagram_, korvel_test::kPickMarkersFlag}};
  const KDS_InputObjectList markerList{1, markers.data()};
  ASSERT_EQ(KDS_Input_Pick(ws2D_, &point, &markerList, &onLine, &result_), KDS_OK);
  EXPECT_EQ(result_.count, 0);
}

TEST_F(KdsPick, DepthRangesOfHitsOnOneElementMerge) {
  // World y of a depth (parallel view: depth is linear in y).
  auto yOf = [&](double depth) {
    const float a[3] = {0, -1000, 0}, b[3] = {0, 1000, 0};
    uint32_t x = 0, y = 0, za = 0, zb = 0;
    KDS_Workst_Map_World_to_X(ws_, a, &x, &y, &za);
    KDS_Workst_Map_World_to_X(ws_, b, &x, &y, &zb);
    const double da = za / 4294967295.0, db = zb / 4294967295.0;
    return static_cast<float>(-1000 + 2000 * (depth - da) / (db - da));
  };
  // Records in buffer order: {0.3, 0.4} then {0.2, 0.35} (a name change
  // between the two pairs of quads).
  g_quads = {{3, 0, -1150, -1100, 2000, 2100, yOf(0.3)},
             {3, 0, -1150, -1100, 2000, 2100, yOf(0.4)},
             {3, 1, -1150, -1100, 2000, 2100, yOf(0.2)},
             {3, 1, -1150, -1100, 2000, 2100, yOf(0.35)}};
  useQuads();
  std::vector<KDS_InputObject> objects = {{KDS_INPUT_ENVIRON, &g_environ, 0}};
  const KDS_PickPoint at = pixel(-1125, 0, 2050);
  ASSERT_EQ(pick(objects, at), KDS_OK);
  ASSERT_EQ(result_.count, 1);
  EXPECT_NEAR(result_.first->zmin, 0.2, 1e-4);
  EXPECT_NEAR(result_.first->zmax, 0.4, 1e-4);
  // The same hits as a coordinate system's: the first range stays.
  KDS_PickKindOps ops{};
  ops.exist = quadExist;
  ops.isDisplayed = quadShown;
  ops.drawInput = quadDraw;
  ops.interpPick = [](int32_t, void* const*, const int32_t*, int32_t m, const uint32_t* names,
                      KDS_InputPayload* p) -> int32_t {
    if (m < 2 || names[m - 2] != kQuadName) return 0;
    p->korSys = KDS_HandleSelection{&g_environ, 1};
    return 1;
  };
  ASSERT_EQ(KDS_IntUtil_Input_SetPickKind(KDS_INPUT_ENVIRON, nullptr), KDS_OK);
  ASSERT_EQ(KDS_IntUtil_Input_SetPickKind(KDS_INPUT_KORSYS, &ops), KDS_OK);
  objects[0].kind = KDS_INPUT_KORSYS;
  ASSERT_EQ(pick(objects, at), KDS_OK);
  ASSERT_EQ(result_.count, 1);
  EXPECT_NEAR(result_.first->zmin, 0.3, 1e-4);
  EXPECT_NEAR(result_.first->zmax, 0.4, 1e-4);
}

// Point picks over the torso (the Man's side at y about -200).
TEST_F(KdsPick, ShadedObjectsHideWhatLiesBehind) {
  useQuads();
  const KDS_PickPoint torso = pixel(50, 0, 1200);
  std::vector<KDS_InputObject> objects = {{KDS_INPUT_MANIKIN, rec_, KDS_MANSEL_MASK_SKIN},
                                          {KDS_INPUT_ENVIRON, &g_environ, 0}};
  struct Case {
    const char* what;
    float y;
    int32_t occludes;
    int32_t kind;
  };
  const Case cases[] = {
      {"shaded quad in front", -900, 1, KDS_INPUT_ENVIRON},
      // the skin gives way to any other element
      {"unshaded quad in front", -900, 0, KDS_INPUT_ENVIRON},
      {"shaded quad behind", 900, 1, KDS_INPUT_MANIKIN},
      {"unshaded quad behind", 900, 0, KDS_INPUT_MANIKIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_quads = {{5, 0, -100, 200, 1100, 1300, c.y}};
    g_occludes = c.occludes;
    ASSERT_EQ(pick(objects, torso), KDS_OK);
    ASSERT_EQ(result_.count, 1);
    EXPECT_EQ(result_.first->kind, c.kind);
  }
  // A vector behind the shaded manikin (without the shading filter the
  // skin would give way to it).
  const float start[3] = {50, 800, 1000}, up[3] = {0, 0, 1};
  KDS_Vect3D behind = nullptr;
  ASSERT_EQ(KDS_Vect3D_Create(3, start, up, 400, 1, nullptr, 0, &behind), KDS_OK);
  ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
  const std::vector<KDS_InputObject> withVector = {{KDS_INPUT_MANIKIN, rec_, KDS_MANSEL_MASK_SKIN},
                                                   {KDS_INPUT_VECT3D, behind, 0x400}};
  ASSERT_EQ(pick(withVector, torso), KDS_OK);
  ASSERT_EQ(result_.count, 1);
  EXPECT_EQ(result_.first->kind, KDS_INPUT_MANIKIN);
  // Rectangle: the skin gives way to any other element; alone it stays.
  ASSERT_EQ(pick(withVector, torso, KDS_PICK_RECT, 10, 10), KDS_OK);
  ASSERT_GE(result_.count, 1);
  for (const KDS_InputElem* e = result_.first; e != nullptr; e = e->next) {
    EXPECT_EQ(e->kind, KDS_INPUT_VECT3D);
  }
  ASSERT_EQ(pick({withVector[0]}, torso, KDS_PICK_RECT, 10, 10), KDS_OK);
  ASSERT_GE(result_.count, 1);
  for (const KDS_InputElem* e = result_.first; e != nullptr; e = e->next) {
    EXPECT_EQ(e->payload.manikin.selType, KDS_MANSEL_SKIN);
  }
}

// Two elements of one rank at exactly one depth: the one earlier in the
// buffer (later in the list) wins, on every run.
TEST_F(KdsPick, TiesKeepTheLaterListElement) {
  useQuads();
  g_quads = {{1, 0, -1150, -1100, 2000, 2100, 0}, {2, 1, -1150, -1100, 2000, 2100, 0}};
  const std::vector<KDS_InputObject> objects = {{KDS_INPUT_ENVIRON, &g_environ, 0}};
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(pick(objects, pixel(-1125, 0, 2050)), KDS_OK);
    ASSERT_EQ(result_.count, 1);
    EXPECT_EQ(result_.first->payload.environ.object, &g_objects[1]);
  }
  ASSERT_EQ(pick(objects, pixel(-1125, 0, 2050), KDS_PICK_RECT, 4, 4), KDS_OK);
  EXPECT_EQ(result_.count, 2);
}

TEST_F(KdsPick, SmallSelectionBufferGivesTheSameResult) {
  const std::vector<KDS_InputObject> objects = all(0x2FFF);
  const KDS_PickPoint centre = pixel(0, 0, 1000);
  ASSERT_EQ(KDS_IntUtil_Input_SelectBufferSize(), KDS_PICK_INITIAL_BUFFER);
  ASSERT_EQ(pick(objects, centre, KDS_PICK_RECT, 190, 190), KDS_OK);
  KDS_InputList large{0, nullptr};
  ASSERT_EQ(KDS_Input_CopyList(&result_, &large), KDS_OK);
  ASSERT_GT(large.count, 5);
  ASSERT_EQ(KDS_IntUtil_Input_SetSelectBufferSize(16), KDS_OK);
  ASSERT_EQ(pick(objects, centre, KDS_PICK_RECT, 190, 190), KDS_OK);
  EXPECT_GT(KDS_IntUtil_Input_SelectBufferSize(), 16);
  EXPECT_EQ(KDS_Input_CompareList(&result_, &large), 1);
  EXPECT_EQ(result_.count, large.count);
  // Depth ranges agree too.
  for (const KDS_InputElem* e = result_.first; e != nullptr; e = e->next) {
    const KDS_InputElem* f = KDS_IntUtil_Input_FindInList(&large, e);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(e->zmin, f->zmin);
    EXPECT_EQ(e->zmax, f->zmax);
  }
  KDS_Input_DeleteList(&large);
  EXPECT_EQ(KDS_IntUtil_Input_SetSelectBufferSize(0), KDS_ERR_MEMORY_ALLOC);
}

// The world point under the cursor on the skin, against the first
// intersection of the viewing ray (along +y) with the skin triangles.
TEST_F(KdsPick, ImmediatePickLiesOnTheSkin) {
  const tTriangleList* t = rec_->currentSkin->triangles;
  ASSERT_NE(t, nullptr);
  auto firstHit = [&](double x, double z, double* y) {
    bool hit = false;
    for (long i = 0; i < t->numOfTriangles; ++i) {
      const auto& v = t->triangles[i].vertices;
      const double ax = v[0]->x, az = v[0]->z, bx = v[1]->x, bz = v[1]->z, cx = v[2]->x,
                   cz = v[2]->z;
      const double det = (bx - ax) * (cz - az) - (cx - ax) * (bz - az);
      if (std::fabs(det) < 1e-12) continue;
      const double u = ((x - ax) * (cz - az) - (cx - ax) * (z - az)) / det;
      const double w = ((bx - ax) * (z - az) - (x - ax) * (bz - az)) / det;
      if (u < 0 || w < 0 || u + w > 1) continue;
      const double yy = v[0]->y + u * (v[1]->y - v[0]->y) + w * (v[2]->y - v[0]->y);
      if (!hit || yy < *y) *y = yy;
      hit = true;
    }
    return hit;
  };
  const std::vector<KDS_InputObject> man = {{KDS_INPUT_MANIKIN, rec_, KDS_MANSEL_MASK_SKIN}};
  const KDS_InputObjectList list{1, const_cast<KDS_InputObject*>(man.data())};
  // Beside the manikin nothing is hit.
  float beside[3];
  const KDS_PickPoint off = pixel(-1000, 0, 2100);
  EXPECT_EQ(KDS_Input_Immed_Pick(ws_, off.x, off.y, &list, beside), KDS_ERR_NOTHING_PICKED);
  // Close up (0.5 mm per pixel) over the trunk: the first pixel of a grid
  // where the skin is nearly flat over the pick square.
  KDS_ViewData3D d = korvel_test::ManikinFrontView(kSize, kSize, 200, 0, 1200);
  d.viewRefPoint[1] = 0;
  d.viewPlaneNormal[0] = 0;
  d.viewPlaneNormal[1] = -1;
  KDS_View close = nullptr;
  ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &close), KDS_OK);
  ASSERT_EQ(KDS_Workst_View(ws_, close), KDS_OK);
  ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
  const double step = 0.5;
  int tested = 0;
  for (int k = 0; k < 400 && tested == 0; ++k) {
    const KDS_PickPoint at = pixel(-90 + 9 * (k % 20), 0, 1110 + 9 * (k / 20));
    float centre[3];
    ASSERT_EQ(KDS_Workst_Map_X_to_World(ws_, at.x, at.y, 0, centre), KDS_OK);
    double y0 = 0, lo = 1e9, hi = -1e9;
    if (!firstHit(centre[0], centre[2], &y0)) continue;
    bool flat = true;
    for (int dx = -3; dx <= 3 && flat; ++dx) {
      for (int dz = -3; dz <= 3 && flat; ++dz) {
        double y = 0;
        flat = firstHit(centre[0] + step * dx, centre[2] + step * dz, &y);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
      }
    }
    if (!flat || hi - lo > 0.3) continue;
    float world[3] = {0, 0, 0};
    ASSERT_EQ(KDS_Input_Immed_Pick(ws_, at.x, at.y, &list, world), KDS_OK);
    EXPECT_NEAR(world[0], centre[0], 1.0);
    EXPECT_NEAR(world[2], centre[2], 1.0);
    EXPECT_NEAR(world[1], y0, 1.0);
    ++tested;
  }
  EXPECT_EQ(tested, 1);
}

TEST(KdsPickNotStarted, AnswersEight) {
  KDS_InputList result{0, nullptr};
  EXPECT_EQ(KDS_Input_Pick(nullptr, nullptr, nullptr, nullptr, &result), KDS_ERR_NOT_INITIALIZED);
}

}  // namespace KORVEL_UNITY_ID

// The environment's side of picking: hits interpreted under the type
// filter, selections, their names and groups, free-standing environment
// elements, and picks through the workstation (a shaded wall in front of the
// manikin, rectangles that keep only whole curves, hits widened to their
// groups).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "graphic/kdsenviron_detail.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmansel.h"
#include "graphic/kdspick.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkstmap.h"
#include "graphic/tests/environ_fixture.h"
#include "graphic/tests/workst_fixture.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using kds_environ::nameSlot;

// Bits of the type filter, each admitting one kind of object. They are combined with "or":
// kPolylineBit | kPointBit is 0x900 and admits both. A filter of -1 has every bit set.
constexpr int32_t kSurfaceBit = 0x80000;
constexpr int32_t kFaceBit = 0x20000;
constexpr int32_t kPointBit = 0x100;
constexpr int32_t kPolylineBit = 0x800;
constexpr int32_t kTriangleBit = 0x100000;

// An own-data triangle list: the quads given by their four corners (counter-
// clockwise seen from the side they face), two triangles each.  The data
// points into the vectors, which must outlive it.
struct Mesh {
  std::vector<t3DPoint> points;
  std::vector<t3DTriangle> triangles;
  KDS_EnvironTriangleData data{};

  // Adds the triangles (a, b, c) and (a, c, d), which keep the winding of the quad. A second quad
  // starts at n = 4 and gives the indices 4, 5, 6 and 4, 6, 7.
  void quad(t3DPoint a, t3DPoint b, t3DPoint c, t3DPoint d) {
    const int n = static_cast<int>(points.size());
    for (const t3DPoint& p : {a, b, c, d}) points.push_back(p);
    // Indices are stored and not addresses, since a later push_back can move the points to new
    // memory.
    idx.push_back({n, n + 1, n + 2});
    idx.push_back({n, n + 2, n + 3});
  }
  // Turns the indices into pointers once all points are in place. Call it after the last quad, and
  // again if another one is added. The result points to a member, so it is valid only while the
  // mesh lives and stays where it is.
  const KDS_EnvironTriangleData* finish() {
    triangles.assign(idx.size(), t3DTriangle{});
    for (std::size_t k = 0; k < idx.size(); ++k)
      for (int c = 0; c < 3; ++c) triangles[k].vertices[c] = &points[idx[k][c]];
    data = KDS_EnvironTriangleData{};
    data.numOfTriangles = static_cast<int>(triangles.size());
    data.listOfTriangles = triangles.data();
    data.numOfPoints = static_cast<int>(points.size());
    data.listOfPoints = points.data();
    return &data;
  }

 private:
  // One entry per triangle, holding the positions of its corners in points.
  std::vector<std::array<int, 3>> idx;
};

// Fixture for the interpretation functions, which need no drawing: the tests build by hand the
// name list that a hit would deliver and pass it straight to them.
class EnvironPick : public korvel_test::EnvironFixture {
 protected:
  // The base set-up has to come first, because the environments are created in the library it
  // prepares.
  void SetUp() override {
    korvel_test::EnvironFixture::SetUp();
    ASSERT_EQ(KDS_Environ_Create(1, &env_), KDS_OK);
    ASSERT_EQ(KDS_Environ_Create(2, &env2_), KDS_OK);
  }
  // The names a hit on the object of the type would carry in the
  // environment.
  static std::vector<uint32_t> hit(const KDS_EnvironRec* e, int32_t type, uint32_t pick) {
    // Three names from the outside in: the environment, the slot of the object type within it, and
    // the object's pick name.
    return {e->names->ids[0], e->names->ids[nameSlot(type)], pick};
  }
  // Wipes the selection first, so nothing from an earlier call can satisfy a check. Only the
  // number of environments is passed, so filters must hold one entry for each of them.
  int32_t interp(std::vector<KDS_EnvironRec*> envs, std::vector<int32_t> filters,
                 const std::vector<uint32_t>& names, KDS_EnvironSelection* s) {
    *s = KDS_EnvironSelection{};
    return KDS_IntUtil_Environ_InterpPick(static_cast<int32_t>(envs.size()), envs.data(),
                                          filters.data(), static_cast<int32_t>(names.size()),
                                          names.data(), s);
  }
  // SelectName leaves a copy in the selection that the caller has to release. Own data without a
  // name yields null, which is skipped here.
  static void freeName(KDS_EnvironSelection* s) {
    if (s->name != nullptr) StrFreeF2(&s->name, nullptr, 0);
  }

  KDS_EnvironRec* env_ = nullptr;
  KDS_EnvironRec* env2_ = nullptr;
};

TEST_F(EnvironPick, HitsAreInterpretedUnderTheTypeFilter) {
  // The counter has to be set before the surface object is made. The surface then receives the
  // pick name 517, which the cases below use literally.
  ASSERT_EQ(KDS_IntUtil_Environ_SetPickNameCounter(517, 1), KDS_OK);
  const unsigned long sid = PlanarPatch({0, 0, 0}, {100, 0, 0}, {0, 100, 0});
  KDS_EnvironObjRec* surface = Obj(GT_BSPLINE_SURFACE, sid);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->pickName, 517);
  const KDS_EnvironPolylineData square{4, nullptr};
  t3DPoint corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  KDS_EnvironPolylineData poly = square;
  poly.points = corners;
  KDS_EnvironObjRec* polygon = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POLYGON, "P", &poly, &polygon), KDS_OK);
  KDS_EnvironObjRec* group = Obj(GT_GROUP, Group());
  ASSERT_NE(group, nullptr);
  for (KDS_EnvironObjRec* o : {surface, polygon, group}) {
    ASSERT_EQ(KDS_EnvironObj_Display(o, env_), KDS_OK);
  }
  KDS_EnvironObjRec* gone = Obj(GT_POINT, Point(1, 2, 3));
  ASSERT_NE(gone, nullptr);
  // Saved now, because the deletion sets gone to null and the name is needed to build a hit on an
  // object that no longer exists.
  const uint32_t deadName = static_cast<uint32_t>(gone->pickName);
  ASSERT_EQ(KDS_EnvironObj_Delete(&gone), KDS_OK);

  // Two hits one after the other in one list, six names in all. The first names the deleted point
  // in env_, so the interpretation has to go on to the second, which belongs to env2_.
  std::vector<uint32_t> skipped = hit(env_, KDS_ENV_POINT, deadName);
  for (uint32_t n : hit(env2_, KDS_ENV_BSPLINE_SURFACE, 517)) skipped.push_back(n);
  // A name list with one extra name in front, so the environment's name stands at position 1 and
  // has to be searched for and not expected at 0.
  std::vector<uint32_t> rooted = {0xFFFFFFFFu};
  for (uint32_t n : hit(env_, KDS_ENV_BSPLINE_SURFACE, 517)) rooted.push_back(n);
  struct Case {
    const char* what;
    std::vector<uint32_t> names;
    std::vector<KDS_EnvironRec*> envs;
    int32_t filter;
    int32_t result;
    KDS_EnvironRec* env = nullptr;
  };
  // The environment in a result comes from the names. The surface was displayed only in env_, yet
  // the last case finds it under the names of env2_ and must report env2_.
  const Case cases[] = {
      {"surface under its bit",
       hit(env_, KDS_ENV_BSPLINE_SURFACE, 517),
       {env_},
       kSurfaceBit,
       1,
       env_},
      {"surface under the face bit", hit(env_, KDS_ENV_BSPLINE_SURFACE, 517), {env_}, kFaceBit, 0},
      {"below the root name", rooted, {env_}, kSurfaceBit, 1, env_},
      {"label: two names", {env_->names->ids[0], env_->names->ids[nameSlot(11)]}, {env_}, -1, 0},
      {"another environment's names", hit(env2_, KDS_ENV_BSPLINE_SURFACE, 517), {env_}, -1, 0},
      {"filled polygon", hit(env_, KDS_ENV_FILLED_POLYGON, polygon->pickName), {env_}, -1, 0},
      {"group", hit(env_, KDS_ENV_GROUP, group->pickName), {env_}, -1, 0},
      {"deleted object", hit(env_, KDS_ENV_POINT, deadName), {env_, env2_}, -1, 0},
      {"deleted object, next environment", skipped, {env_, env2_}, -1, 1, env2_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KDS_EnvironSelection s{};
    ASSERT_EQ(interp(c.envs, std::vector<int32_t>(c.envs.size(), c.filter), c.names, &s), c.result);
    if (c.result != 1) continue;
    EXPECT_EQ(s.payloadKind, 0);
    EXPECT_EQ(s.environ, c.env);
    EXPECT_EQ(s.environNumber, c.env->number);
    EXPECT_EQ(s.object, surface);
    EXPECT_EQ(s.storeType, GT_BSPLINE_SURFACE);
    EXPECT_EQ(s.storeId, static_cast<int32_t>(sid));
    EXPECT_EQ(s.dataKind, 0);
    EXPECT_EQ(s.name, nullptr);
  }
  // Whatever the filter, a filled polygon or a group is no valid selection.
  for (KDS_EnvironObjRec* o : {polygon, group}) {
    KDS_EnvironSelection g{};
    // Building a selection succeeds for any live object. Whether the object may be selected is
    // decided separately by SelectValid, so callers have to ask both.
    ASSERT_EQ(KDS_IntUtil_Environ_GenSelection(env_, o, &g), KDS_OK);
    EXPECT_EQ(KDS_IntUtil_Environ_SelectValid(-1, &g), 0);
  }
  // A dead environment in the array stops the interpretation.
  KDS_EnvironRec* dead = env2_;
  ASSERT_EQ(KDS_Environ_Delete(&env2_), KDS_OK);
  KDS_EnvironSelection s{};
  // The dead entry comes first and the hit would match env_ behind it. The whole call still fails
  // and does not skip to the environment that is alive.
  EXPECT_EQ(interp({dead, env_}, {-1, -1}, hit(env_, KDS_ENV_BSPLINE_SURFACE, 517), &s),
            KDS_ERR_INVALID_ID);
}

// Compares the two kinds of selection: own data has payloadKind 1, no store type or id and a
// dataKind, while a store object has payloadKind 0 with its type and id.
TEST_F(EnvironPick, SelectionsTheirFilterAndTheirNames) {
  const unsigned long pid = Make(GT_POINT, 0, 0, "Knob");
  ASSERT_EQ(set_point(pid, 1, 2, 3), 0);
  KDS_EnvironObjRec* point = Obj(GT_POINT, pid);
  Mesh m;
  m.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
  KDS_EnvironObjRec *named = nullptr, *unnamed = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_TRIANGLES, "Wall", m.finish(), &named),
            KDS_OK);
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_TRIANGLES, nullptr, m.finish(), &unnamed),
            KDS_OK);
  KDS_EnvironSelection s{};
  EXPECT_EQ(KDS_IntUtil_Environ_GenSelection(env_, nullptr, &s), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_IntUtil_Environ_GenSelection(nullptr, point, &s), KDS_ERR_INVALID_ID);

  ASSERT_EQ(KDS_IntUtil_Environ_GenSelection(env_, named, &s), KDS_OK);
  EXPECT_EQ(s.payloadKind, 1);
  EXPECT_EQ(s.environNumber, 1);
  EXPECT_EQ(s.storeType, 0);
  EXPECT_EQ(s.storeId, 0);
  EXPECT_EQ(s.dataKind, KDS_ENV_DATA_TRIANGLES);
  EXPECT_EQ(KDS_IntUtil_Environ_SelectValid(kTriangleBit, &s), 1);
  // Every bit but the triangle bit is set, so the refusal shows that no other bit admits triangle
  // lists.
  EXPECT_EQ(KDS_IntUtil_Environ_SelectValid(~kTriangleBit, &s), 0);
  ASSERT_EQ(KDS_IntUtil_Environ_SelectName(&s), KDS_OK);
  ASSERT_NE(s.name, nullptr);
  EXPECT_STREQ(s.name, "Wall");
  EXPECT_NE(s.name, named->name);  // a copy
  freeName(&s);
  ASSERT_EQ(KDS_IntUtil_Environ_GenSelection(env_, unnamed, &s), KDS_OK);
  ASSERT_EQ(KDS_IntUtil_Environ_SelectName(&s), KDS_OK);
  EXPECT_EQ(s.name, nullptr);

  ASSERT_EQ(KDS_IntUtil_Environ_GenSelection(env_, point, &s), KDS_OK);
  EXPECT_EQ(s.payloadKind, 0);
  EXPECT_EQ(s.storeType, GT_POINT);
  EXPECT_EQ(s.storeId, static_cast<int32_t>(pid));
  EXPECT_EQ(KDS_IntUtil_Environ_SelectValid(kPointBit, &s), 1);
  ASSERT_EQ(KDS_IntUtil_Environ_SelectName(&s), KDS_OK);
  ASSERT_NE(s.name, nullptr);
  EXPECT_STREQ(s.name, "Knob");
  // Named twice: the first name stays.
  const char* first = s.name;
  ASSERT_EQ(KDS_IntUtil_Environ_SelectName(&s), KDS_OK);
  EXPECT_EQ(s.name, first);
  freeName(&s);
  // A store object whose name cannot be read any more: empty, not null.
  ASSERT_EQ(KGS_DeleteByName("Knob"), 0);
  ASSERT_EQ(KDS_IntUtil_Environ_SelectName(&s), KDS_OK);
  ASSERT_NE(s.name, nullptr);
  EXPECT_STREQ(s.name, "");
  freeName(&s);
}

TEST_F(EnvironPick, GroupSelectionTurnsAPointIntoItsGroup) {
  const unsigned long g = Make(GT_GROUP, 0, 0, "Dashboard");
  const unsigned long h = Group();  // no display object
  const unsigned long inG = Point(1, 0, 0, 0, g), inH = Point(2, 0, 0, 0, h),
                      alone = Point(3, 0, 0);
  KDS_EnvironObjRec* groupObj = Obj(GT_GROUP, g);
  ASSERT_NE(groupObj, nullptr);
  KDS_EnvironSelection s{};
  ASSERT_EQ(KDS_IntUtil_Environ_GenSelection(env_, Obj(GT_POINT, inG), &s), KDS_OK);
  // The selection gets the point's name before it is turned into the group, so GroupSelect has an
  // old name to replace and not just an empty field to fill.
  ASSERT_EQ(KDS_IntUtil_Environ_SelectName(&s), KDS_OK);
  EXPECT_EQ(KDS_IntUtil_Environ_IsGroupSelect(&s), 1);
  ASSERT_EQ(KDS_IntUtil_Environ_GroupSelect(&s), KDS_OK);
  // The group object was never displayed in env_. It is enough that the store group has a display
  // object.
  EXPECT_EQ(s.object, groupObj);
  EXPECT_EQ(s.storeType, GT_GROUP);
  EXPECT_EQ(s.storeId, static_cast<int32_t>(g));
  ASSERT_NE(s.name, nullptr);
  EXPECT_STREQ(s.name, "Dashboard");
  EXPECT_EQ(s.environ, env_);
  // A group stays as it is.
  const KDS_EnvironSelection before = s;
  EXPECT_EQ(KDS_IntUtil_Environ_GroupSelect(&s), KDS_OK);
  EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
  freeName(&s);

  // A group without a display object, no group, own data: 44 or 0 and the
  // selection unchanged.
  Mesh m;
  m.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
  KDS_EnvironObjRec* own = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_TRIANGLES, nullptr, m.finish(), &own),
            KDS_OK);
  struct Case {
    const char* what;
    KDS_EnvironObjRec* object;
    int32_t isGroup;
    int32_t result;
  };
  // In the first case the two functions differ: the point does lie in a group, so IsGroupSelect
  // gives 1, but without a display object for that group there is nothing to turn into and
  // GroupSelect fails.
  const Case cases[] = {
      {"group without display object", Obj(GT_POINT, inH), 1, KDS_ERR_INVALID_CASE},
      {"in no group", Obj(GT_POINT, alone), 0, KDS_ERR_INVALID_CASE},
      {"own data", own, 0, KDS_ERR_INVALID_CASE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(KDS_IntUtil_Environ_GenSelection(env_, c.object, &s), KDS_OK);
    // Taken after GenSelection has filled the selection, so the comparison below shows exactly
    // what the two calls under test have changed.
    const KDS_EnvironSelection kept = s;
    EXPECT_EQ(KDS_IntUtil_Environ_IsGroupSelect(&s), c.isGroup);
    EXPECT_EQ(KDS_IntUtil_Environ_GroupSelect(&s), c.result);
    EXPECT_EQ(std::memcmp(&kept, &s, sizeof s), 0);
  }
}

TEST_F(EnvironPick, FreeStandingEnvironmentElements) {
  const unsigned long pid = Make(GT_POINT, 0, 0, "Pedal");
  ASSERT_EQ(set_point(pid, 1, 2, 3), 0);
  KDS_EnvironObjRec* point = Obj(GT_POINT, pid);
  KDS_InputElem e{};
  EXPECT_EQ(KDS_Input_GenEnvObjSelection(env_, nullptr, &e), KDS_ERR_INVALID_ID);
  // Fills the name as well as the selection, so each successful call has to be matched by
  // ClearEnvObjSelection.
  ASSERT_EQ(KDS_Input_GenEnvObjSelection(env_, point, &e), KDS_OK);
  EXPECT_EQ(e.kind, KDS_INPUT_ENVIRON);
  EXPECT_EQ(e.zmin, 0.0);
  EXPECT_EQ(e.zmax, 1.0);
  EXPECT_EQ(e.next, nullptr);
  EXPECT_EQ(e.prev, nullptr);
  EXPECT_EQ(e.payload.environ.object, point);
  ASSERT_NE(e.payload.environ.name, nullptr);
  EXPECT_STREQ(e.payload.environ.name, "Pedal");
  // An element of another form is left alone (its name stays).
  KDS_InputElem linked = e;
  linked.prev = &e;
  EXPECT_EQ(KDS_Input_ClearEnvObjSelection(&linked), KDS_OK);
  EXPECT_NE(linked.payload.environ.name, nullptr);
  EXPECT_EQ(KDS_Input_ClearEnvObjSelection(&e), KDS_OK);
  EXPECT_EQ(e.payload.environ.name, nullptr);
  // Such an element equals the pick's element of the object.
  ASSERT_EQ(KDS_Input_GenEnvObjSelection(env_, point, &e), KDS_OK);
  // The list and the element are released separately below, the list by DeleteList and e by its
  // own clear call.
  KDS_InputList list{0, nullptr};
  ASSERT_EQ(KDS_Input_AddToList(&list, &e), KDS_OK);
  EXPECT_EQ(KDS_Input_IsInList(&e, &list), 1);
  EXPECT_EQ(KDS_Input_DeleteList(&list), KDS_OK);
  EXPECT_EQ(KDS_Input_ClearEnvObjSelection(&e), KDS_OK);
}

// Uses no fixture, so the library has not been started here. The start check has to come before
// the argument checks: the null handles would otherwise give KDS_ERR_INVALID_ID. It also needs
// every earlier fixture to have shut the library down.
TEST(EnvironPickNotStarted, ElementFunctionsAnswerEight) {
  KDS_InputElem e{};
  EXPECT_EQ(KDS_Input_GenEnvObjSelection(nullptr, nullptr, &e), KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_Input_ClearEnvObjSelection(&e), KDS_ERR_NOT_INITIALIZED);
}

// ---- Picks through a workstation ----

constexpr int kSize = 200;

// A workstation looking down -z at [-200, 200]², 2 mm per pixel, with one
// environment in wire mode.
class EnvironPickWorkst : public korvel_test::EnvironFixture {
 protected:
  void SetUp() override {
    korvel_test::UseSoftwareRendering();
    korvel_test::EnvironFixture::SetUp();
    win_ = kglCreateWindow(kSize, kSize);
    ASSERT_NE(win_, nullptr);
    const KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    ASSERT_EQ(KDS_Workst_Open(win_, &attr, &ws_), KDS_OK);
    KDS_ViewData3D d = korvel_test::FrontView(200, kSize, kSize);
    // The planes at 500 and -500 leave room around the curves and points at z = 0, and the
    // projection reference point at 1000 lies beyond the front plane.
    d.frontPlaneDist = 500;
    d.backPlaneDist = -500;
    d.projRefPoint[2] = 1000;
    KDS_View v = nullptr;
    ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), KDS_OK);
    ASSERT_EQ(KDS_Workst_View(ws_, v), KDS_OK);
    ASSERT_EQ(KDS_Environ_Create(7, &env_), KDS_OK);
    // Displayed before any object is linked, so show() only has to link an object for it to appear
    // in the workstation at the next update.
    ASSERT_EQ(KDS_Environ_Display(env_, ws_), KDS_OK);
  }
  void TearDown() override {
    // The result list goes first, while the library is still running. The window goes last,
    // because the workstation opened on it is not closed by this fixture itself.
    KDS_Input_DeleteList(&result_);
    korvel_test::EnvironFixture::TearDown();
    if (win_ != nullptr) kglDestroyWindow(win_);
  }
  // Returns its argument so that creating and linking can be nested in one expression.
  KDS_EnvironObjRec* show(KDS_EnvironObjRec* o) {
    EXPECT_NE(o, nullptr);
    EXPECT_EQ(KDS_EnvironObj_Display(o, env_), KDS_OK);
    return o;
  }
  // Lets the rectangles be given in world units at z = 0. With 2 mm per pixel and x from -200, a
  // world x of -100 lies 100 mm from the left border, which is about pixel 50.
  KDS_PickPoint pixel(float x, float y) {
    const float w[3] = {x, y, 0};
    uint32_t px = 0, py = 0, pz = 0;
    EXPECT_EQ(KDS_Workst_Map_World_to_X(ws_, w, &px, &py, &pz), KDS_OK);
    return {px, py};
  }
  // A rectangle pick between the world corners (x0, y0) and (x1, y1).
  int32_t pickRect(int32_t flags, float x0, float y0, float x1, float y1) {
    // Releases the elements of the previous pick, so a test can pick several times in a row and
    // picked() shows only the latest result.
    KDS_Input_DeleteList(&result_);
    KDS_InputObject c{KDS_INPUT_ENVIRON, env_, flags};
    const KDS_InputObjectList list{1, &c};
    const KDS_PickPoint a = pixel(x0, y0), b = pixel(x1, y1);
    const KDS_PickArea area{KDS_PICK_RECT, a.x, a.y, b.x, b.y};
    // The reference point is the middle of the rectangle in pixels. With corners at about 50 and
    // 150 on an axis it is 100.
    const KDS_PickPoint centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
    return KDS_Input_Pick(ws_, &area, &list, &centre, &result_);
  }
  std::vector<void*> picked() const {
    std::vector<void*> out;
    for (const KDS_InputElem* e = result_.first; e != nullptr; e = e->next) {
      EXPECT_EQ(e->kind, KDS_INPUT_ENVIRON);
      out.push_back(e->payload.environ.object);
    }
    // Sorted by address, because the tests compare which objects were found and not their order.
    // Expected lists have to be sorted the same way.
    std::sort(out.begin(), out.end());
    return out;
  }

  KglWindow* win_ = nullptr;
  KDS_Workst ws_ = nullptr;
  KDS_EnvironRec* env_ = nullptr;
  KDS_InputList result_{0, nullptr};
};

TEST_F(EnvironPickWorkst, RectanglesKeepWholeCurvesAndGroupsTakeTheirPoints) {
  // All corners lie within 50 of the origin, well inside the rectangle from -100 to 100 used in
  // the cases.
  KDS_EnvironObjRec* inside =
      show(Obj(GT_POLYLINE, Polyline({{-50, -50, 0}, {0, 20, 0}, {50, -40, 0}})));
  // Starts inside that rectangle but ends at x = 150, so part of it is always drawn within the
  // rectangle although the whole curve does not fit.
  KDS_EnvironObjRec* across =
      show(Obj(GT_POLYLINE, Polyline({{-60, 60, 0}, {0, 70, 0}, {150, 70, 0}})));
  ASSERT_NE(across, nullptr);
  const unsigned long g = Group();
  KDS_EnvironObjRec* groupObj = Obj(GT_GROUP, g);
  ASSERT_NE(groupObj, nullptr);
  KDS_EnvironObjRec* grouped = show(Obj(GT_POINT, Point(-20, -80, 0, 0, g)));
  KDS_EnvironObjRec* alone = show(Obj(GT_POINT, Point(20, -80, 0)));
  // Brings the workstation up to date with the newly linked objects before the first pick.
  ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
  std::vector<void*> none;
  struct Case {
    const char* what;
    int32_t flags;
    std::vector<void*> objects;
  };
  // The grouping case passes no point bit. The grouped point still counts and is returned as
  // groupObj, the point without a group is dropped, and the polyline passes by its own bit.
  std::vector<Case> cases = {
      {"curves and points", kPolylineBit | kPointBit, {inside, grouped, alone}},
      {"grouping: points to their group or dropped",
       KDS_PICK_ENVIRON_GROUP | kPolylineBit,
       {inside, groupObj}},
      {"filter without the polyline bit", kPointBit, {grouped, alone}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::sort(c.objects.begin(), c.objects.end());
    ASSERT_EQ(pickRect(c.flags, -100, 100, 100, -100), KDS_OK);
    EXPECT_EQ(picked(), c.objects);
  }
  // The curve across the border is hit; moved inside it is kept.
  ASSERT_EQ(pickRect(kPolylineBit, -100, 100, 160, -100), KDS_OK);
  std::vector<void*> both = {inside, across};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(picked(), both);
}

// The standard Man (shaded) seen from his right with a shaded wall between
// him and the viewer, or behind him: the point pick on his torso returns
// what lies in front.
class EnvironPickManikin : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    korvel_test::UseSoftwareRendering();
    // The geometry store is started before the display library, and TearDown ends them in the
    // opposite order.
    ASSERT_EQ(KGS_Init(), 0);
    ASSERT_EQ(KDS_Init(0), KDS_OK);
    const long man = Create("Man");
    ASSERT_GT(man, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man), KVSERR_OK);
    win_ = kglCreateWindow(400, 400);
    ASSERT_NE(win_, nullptr);
    const KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    ASSERT_EQ(KDS_Workst_Open(win_, &attr, &ws_), KDS_OK);
    KDS_ViewData3D d = korvel_test::ManikinFrontView(400, 400, 2400, 0, 1000);
    d.viewRefPoint[0] = 0;
    // Turns the front view to the side: the viewer now looks from negative y, so a smaller y is
    // nearer to him.
    d.viewPlaneNormal[0] = 0;
    d.viewPlaneNormal[1] = -1;
    KDS_View v = nullptr;
    ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), KDS_OK);
    ASSERT_EQ(KDS_Workst_View(ws_, v), KDS_OK);
    ASSERT_EQ(KDS_Manikin_Create(man, &rec_), KDS_OK);
    ASSERT_EQ(KDS_Manikin_Display(rec_, ws_), KDS_OK);
    ASSERT_EQ(KDS_Environ_Create(1, &env_), KDS_OK);
    ASSERT_EQ(KDS_Environ_Display(env_, ws_), KDS_OK);
    // A state normally starts in wire mode. Shading makes the wall a filled surface that can cover
    // the torso at the picked pixel.
    ASSERT_EQ(KDS_Environ_SetShadeMode(env_, ws_, 1), KDS_OK);
  }
  void TearDown() override {
    KDS_Input_DeleteList(&result_);
    // The record is still null if an ASSERT stopped SetUp early. The library is ended in any case,
    // and the window is destroyed only after it.
    if (rec_ != nullptr) {
      EXPECT_EQ(KDS_Manikin_Delete(&rec_), KDS_OK);
    }
    EXPECT_EQ(KDS_End(), KDS_OK);
    EXPECT_EQ(KGS_End(), 0);
    if (win_ != nullptr) kglDestroyWindow(win_);
  }

  KglWindow* win_ = nullptr;
  KDS_Workst ws_ = nullptr;
  KDS_Manikin rec_ = nullptr;
  KDS_EnvironRec* env_ = nullptr;
  KDS_InputList result_{0, nullptr};
};

TEST_F(EnvironPickManikin, AShadedWallInFrontIsPicked) {
  // The centre of the wall in x and z: it spans -200 to 300, with the middle at 50, and 1000 to
  // 1400, with the middle at 1200. The picked pixel thus meets both the wall and the manikin.
  const float torso[3] = {50, 0, 1200};
  struct Case {
    const char* what;
    float y;
    int32_t envFlags;
    int32_t kind;
  };
  // In the last case the wall is still drawn in front, but a triangle list does not pass the
  // surface bit, so the pick has to return the manikin behind it.
  const Case cases[] = {
      {"wall in front", -900, kTriangleBit, KDS_INPUT_ENVIRON},
      {"wall behind", 900, kTriangleBit, KDS_INPUT_MANIKIN},
      {"wall in front, filtered out", -900, kSurfaceBit, KDS_INPUT_MANIKIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The wall faces the viewer (-y).
    Mesh m;
    // The corners run along +x and then up +z, which is counter-clockwise for a viewer at negative
    // y.
    m.quad({-200, c.y, 1000}, {300, c.y, 1000}, {300, c.y, 1400}, {-200, c.y, 1400});
    KDS_EnvironObjRec* wall = nullptr;
    ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_TRIANGLES, "Wall", m.finish(), &wall),
              KDS_OK);
    ASSERT_EQ(KDS_EnvironObj_Display(wall, env_), KDS_OK);
    ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
    uint32_t px = 0, py = 0, pz = 0;
    ASSERT_EQ(KDS_Workst_Map_World_to_X(ws_, torso, &px, &py, &pz), KDS_OK);
    std::vector<KDS_InputObject> objects = {{KDS_INPUT_MANIKIN, rec_, KDS_MANSEL_MASK_SKIN},
                                            {KDS_INPUT_ENVIRON, env_, c.envFlags}};
    const KDS_InputObjectList list{2, objects.data()};
    const KDS_PickPoint at{px, py};
    // A point pick gives the same pixel for both corners and as the reference point.
    const KDS_PickArea area{KDS_PICK_POINT, px, py, px, py};
    KDS_Input_DeleteList(&result_);
    ASSERT_EQ(KDS_Input_Pick(ws_, &area, &list, &at, &result_), KDS_OK);
    // Both objects are offered to the pick and both may lie under the pixel, but only the nearest
    // one that is admitted may be returned.
    ASSERT_EQ(result_.count, 1);
    EXPECT_EQ(result_.first->kind, c.kind);
    if (c.kind == KDS_INPUT_ENVIRON) {
      EXPECT_EQ(result_.first->payload.environ.object, wall);
      ASSERT_NE(result_.first->payload.environ.name, nullptr);
      EXPECT_STREQ(result_.first->payload.environ.name, "Wall");
    }
    // The result holds a pointer to the wall and is released before the wall is deleted.
    KDS_Input_DeleteList(&result_);
    // Each case builds its own wall. One left over from the case before could cover the torso and
    // decide the next pick.
    ASSERT_EQ(KDS_EnvironObj_Delete(&wall), KDS_OK);
  }
}

}  // namespace KORVEL_UNITY_ID

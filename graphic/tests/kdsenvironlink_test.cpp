// Environments in workstations, display links, stale marking (labels and
// group chains), replacement of own data, and deletion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "geom/kgs.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsenviron_detail.h"
#include "graphic/kdserror.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "graphic/tests/environ_fixture.h"
#include "graphic/tests/workst_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::EnvironFixture;

// Both stale bits in one mask. Clearing with ~kStale stands in for a redraw, so a flag seen set
// afterwards was set by the call under test. A result equal to kStale means both bits are set, and
// 0 means neither.
constexpr uint32_t kStale = KDS_ENV_FLAG_WIRE_STALE | KDS_ENV_FLAG_SHADE_STALE;

// Helpers for tests that set up a known state by hand (stale flags, the changed mark of a
// workstation state), make one KDS_Environ or KDS_EnvironObj call and then read the records
// directly. Several checks therefore depend on record fields as well as on return codes.
class EnvironLinks : public EnvironFixture {
 protected:
  // Uses EXPECT because gtest's ASSERT macros can only be used in functions returning void. A
  // failed creation is reported and the initial null is returned.
  static KDS_EnvironRec* Env(int32_t number = 1) {
    KDS_EnvironRec* e = nullptr;
    EXPECT_EQ(KDS_Environ_Create(number, &e), 0);
    return e;
  }
  // The links of the object, in the link pool's order.
  static std::vector<KDS_EnvironLink> LinksOf(const KDS_EnvironObjRec* o) {
    // The links are copied out of the pool, so a result stays readable after later calls have
    // changed or removed the links themselves.
    std::vector<KDS_EnvironLink> v;
    kds_environ::forEachLink(nullptr, [&](KDS_EnvironLink* l) {
      // The walk also meets links of other objects, so the object pointer decides which ones are
      // kept.
      if (l->object == o) v.push_back(*l);
    });
    return v;
  }
  static int32_t Displayed(KDS_EnvironObjRec* o) {
    // Starts at -1, which is neither answer, so a call that returns 0 without writing its result
    // cannot pass for "not displayed".
    int32_t d = -1;
    EXPECT_EQ(KDS_EnvironObj_IsDisplayed(o, &d), 0);
    return d;
  }
};

TEST_F(EnvironLinks, AnEnvironmentShownInAWorkstationHasOneStateAndOneDrawListEntry) {
  // The second workstation never shows the environment. It proves that the displayed state is kept
  // per workstation and not once per environment.
  KDS_Workst ws = OpenWorkst(), other = OpenWorkst();
  KDS_EnvironRec* env = Env();
  const int32_t groups = KDS_IntUtil_Workst_NumGroups(ws);
  EXPECT_EQ(KDS_Environ_IsDisplayed(env, ws), 0);
  ASSERT_EQ(KDS_Environ_Display(env, ws), 0);
  // The repeated display must succeed without adding anything: the group count below is groups + 1
  // and not groups + 2.
  ASSERT_EQ(KDS_Environ_Display(env, ws), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws), groups + 1);
  EXPECT_EQ(KDS_Environ_IsDisplayed(env, ws), 1);
  EXPECT_EQ(KDS_Environ_IsDisplayed(env, other), 0);
  KDS_EnvironWsState* s = kds_environ::wsState(env, ws);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->shadeMode, 0);
  EXPECT_EQ(s->changed, 1);
  ASSERT_EQ(s->layerCount, 512);
  EXPECT_EQ(std::count(s->layerFlags, s->layerFlags + 512, 0), 512);
  EXPECT_EQ(s->mirrored, KDS_IntUtil_Workst_IsMirrored(ws));

  // A grown layer table lengthens the flags at the next display, the old
  // ones kept.
  s->layerFlags[3] = 1;
  // The 600 lies past the 512 flags the state holds so far. Creating the object alone does not
  // lengthen them; the display that follows does.
  ASSERT_NE(Obj(GT_POINT, Point(0, 0, 0, 600)), nullptr);
  ASSERT_EQ(KDS_Environ_Display(env, ws), 0);
  // The state is looked up again and not reused, so the checks hold even if the display has moved
  // it.
  s = kds_environ::wsState(env, ws);
  ASSERT_EQ(s->layerCount, 729);
  EXPECT_EQ(s->layerFlags[3], 1);
  // Of the 729 flags only number 3, set by hand above, is nonzero, which leaves 728 zeros. The
  // added flags must therefore start at zero.
  EXPECT_EQ(std::count(s->layerFlags, s->layerFlags + 729, 0), 728);

  // Taking the environment out of a workstation that does not show it counts as success and must
  // leave the display in ws alone, which the next calls rely on.
  EXPECT_EQ(KDS_Environ_UnDisplay(env, other), 0);
  EXPECT_EQ(KDS_Environ_UnDisplay(env, ws), 0);
  EXPECT_EQ(KDS_Environ_IsDisplayed(env, ws), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws), groups);
  EXPECT_EQ(KDS_Environ_Display(env, nullptr), KDS_ERR_INVALID_ID);
  // A live handle of another kind must be refused like a null one, so the id check has to
  // recognise the kind of record and not merely a non-null pointer.
  EXPECT_EQ(KDS_Environ_Display(reinterpret_cast<KDS_EnvironRec*>(ws), ws), KDS_ERR_INVALID_ID);
}

// KORVEL_GEOM_SHADED is read once, at the first display: states made
// afterwards start shaded while it was set then.
TEST_F(EnvironLinks, GeometryShadedIsReadAtTheFirstDisplayOnly) {
  KDS_Workst a = OpenWorkst(), b = OpenWorkst();
  KDS_EnvironRec* env = Env();
  // The mark lives in the module and not in the environment, so an earlier display may already
  // have set it. Clearing it makes the next display read the variable again.
  kds_environ::module().geomShadedRead = 0;
  setenv("KORVEL_GEOM_SHADED", "", 1);
  ASSERT_EQ(KDS_Environ_Display(env, a), 0);
  unsetenv("KORVEL_GEOM_SHADED");
  // The variable is already gone here, yet b must start with shadeMode 1, because the value read
  // at the display in a is kept for later states.
  ASSERT_EQ(KDS_Environ_Display(env, b), 0);
  EXPECT_EQ(kds_environ::wsState(env, a)->shadeMode, 1);
  EXPECT_EQ(kds_environ::wsState(env, b)->shadeMode, 1);
  kds_environ::module().geomShadedRead = 0;
  // Clearing the mark is not enough. The state of b has to be dropped and made anew, since the
  // starting shade mode is given when a state is created.
  ASSERT_EQ(KDS_Environ_UnDisplay(env, b), 0);
  ASSERT_EQ(KDS_Environ_Display(env, b), 0);
  EXPECT_EQ(kds_environ::wsState(env, b)->shadeMode, 0);
}

// The display registers its draw entry: a workstation's redraw draws the
// environment without further set-up.
TEST_F(EnvironLinks, AWorkstationRedrawDrawsTheEnvironmentsItShows) {
  KDS_Workst ws = OpenWorkst(32, 32);
  KDS_ViewData3D d = korvel_test::FrontView(1, 32, 32);
  KDS_View v = nullptr;
  ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), 0);
  ASSERT_EQ(KDS_Workst_View(ws, v), 0);
  KDS_EnvironRec* env = Env();
  // The square reaches from -0.5 to 0.5 in a view from -1 to 1. At 16 pixels per unit it covers
  // about pixels 8 to 24, so (16, 16) lies inside it and (2, 2) outside.
  std::vector<t3DPoint> square = {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}};
  KDS_EnvironPolylineData pl{4, square.data()};
  KDS_EnvironObjRec* o = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POLYGON, nullptr, &pl, &o), 0);
  ASSERT_EQ(KDS_EnvironObj_Display(o, env), 0);
  const korvel_test::Rgba magenta{255, 0, 255, 255};

  ASSERT_EQ(KDS_Workst_Update(ws), 0);
  // The object is already linked into the environment, but no workstation shows the environment
  // yet, so the redraw must not draw it.
  EXPECT_NE(korvel_test::ReadPicture(windows_.back(), KGL_FRONT).at(16, 16), magenta);
  ASSERT_EQ(KDS_Environ_Display(env, ws), 0);
  ASSERT_EQ(KDS_Workst_Update(ws), 0);
  const korvel_test::Picture p = korvel_test::ReadPicture(windows_.back(), KGL_FRONT);
  EXPECT_EQ(p.at(16, 16), magenta);
  EXPECT_NE(p.at(2, 2), magenta);
  // Drawing is what clears the marks: the object's wire flag and the state's changed flag, which
  // the first display had set to 1.
  EXPECT_EQ(o->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);
  EXPECT_EQ(kds_environ::wsState(env, ws)->changed, 0);
}

// Follows one object through linking, relinking and unlinking. After each step linkCount,
// lastEnviron and the links in the pool have to agree.
TEST_F(EnvironLinks, DisplayingWithAndThenWithoutAWorkstationLeavesOneUnrestrictedLink) {
  KDS_Workst ws = OpenWorkst();
  KDS_EnvironRec *env = Env(), *second = Env(2);
  KDS_EnvironObjRec* o = Obj(GT_POINT, Point(1, 2, 3));
  ASSERT_EQ(KDS_EnvironObj_DisplayWorkst(o, env, ws), 0);
  ASSERT_EQ(LinksOf(o).size(), 1u);
  EXPECT_EQ(LinksOf(o)[0].workst, ws);
  // The unrestricted display must widen the existing link to a null workst and not add a second
  // one. The repetition checks that it then finds that link again.
  ASSERT_EQ(KDS_EnvironObj_Display(o, env), 0);
  ASSERT_EQ(KDS_EnvironObj_Display(o, env), 0);
  const std::vector<KDS_EnvironLink> links = LinksOf(o);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].environ, env);
  EXPECT_EQ(links[0].workst, nullptr);
  EXPECT_EQ(o->linkCount, 1);
  EXPECT_EQ(Displayed(o), 1);

  // Further environments are further links; removing the last one made
  // makes the first remaining link in the pool's order the last one.
  KDS_EnvironRec* third = Env(3);
  ASSERT_EQ(KDS_EnvironObj_Display(o, second), 0);
  ASSERT_EQ(KDS_EnvironObj_Display(o, third), 0);
  EXPECT_EQ(o->linkCount, 3);
  EXPECT_EQ(o->lastEnviron, third);
  ASSERT_EQ(KDS_EnvironObj_UnDisplay(o, third), 0);
  // With third removed, the links to env and second remain. The one to env comes first in the
  // pool, so lastEnviron becomes env, although second was linked later.
  EXPECT_EQ(o->lastEnviron, env);
  ASSERT_EQ(KDS_EnvironObj_UnDisplay(o, second), 0);
  EXPECT_EQ(o->linkCount, 1);
  EXPECT_EQ(o->lastEnviron, env);
  // The link to second is already gone. Removing it again returns 0 and must not lower linkCount
  // below the 1 that env still accounts for.
  EXPECT_EQ(KDS_EnvironObj_UnDisplay(o, second), 0);
  ASSERT_EQ(KDS_EnvironObj_UnDisplay(o, env), 0);
  EXPECT_EQ(o->linkCount, 0);
  EXPECT_EQ(o->lastEnviron, nullptr);
  EXPECT_EQ(Displayed(o), 0);
  // Relinking after the removal makes a new link.
  ASSERT_EQ(KDS_EnvironObj_Display(o, env), 0);
  EXPECT_EQ(LinksOf(o).size(), 1u);

  // Each of the three arguments is given a live record of the wrong kind in turn: workstation,
  // environment, object. All must be refused with the same code.
  EXPECT_EQ(KDS_EnvironObj_DisplayWorkst(o, env, reinterpret_cast<KDS_Workst>(env)),
            KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_EnvironObj_Display(o, reinterpret_cast<KDS_EnvironRec*>(o)), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_EnvironObj_Display(reinterpret_cast<KDS_EnvironObjRec*>(env), env),
            KDS_ERR_INVALID_ID);
}

// Linking marks a workstation state as changed only if the linked object itself still needs
// drawing.
TEST_F(EnvironLinks, LinkingAStaleObjectMarksTheEnvironmentsStates) {
  KDS_Workst ws = OpenWorkst();
  KDS_EnvironRec* env = Env();
  ASSERT_EQ(KDS_Environ_Display(env, ws), 0);
  KDS_EnvironObjRec *stale = Obj(GT_POINT, Point(0, 0, 0)), *clean = Obj(GT_POINT, Point(1, 0, 0));
  // A new object starts out stale, so the clean one is made by clearing its flags. The other keeps
  // the flags it was created with.
  clean->flags &= ~kStale;
  KDS_EnvironWsState* s = kds_environ::wsState(env, ws);
  // Displaying the environment has set this to 1. It is reset so that the two links below can be
  // told apart: the clean object leaves 0 and the stale one brings 1.
  s->changed = 0;
  ASSERT_EQ(KDS_EnvironObj_Display(clean, env), 0);
  EXPECT_EQ(s->changed, 0);
  ASSERT_EQ(KDS_EnvironObj_Display(stale, env), 0);
  EXPECT_EQ(s->changed, 1);
}

// An object made with -99 accepts display and update calls with 0, but they have no effect: no
// link, no flag changed and no label. Callers cannot tell this from the return code and have to
// ask IsDisplayed.
TEST_F(EnvironLinks, NeverShownObjectsAreNeitherLinkedNorMarked) {
  KDS_EnvironRec* env = Env();
  KDS_Workst ws = OpenWorkst();
  KDS_EnvironObjRec* o = Obj(GT_POINT, Point(0, 0, 0, -99));
  ASSERT_NE(o, nullptr);
  const uint32_t flags = o->flags;
  EXPECT_EQ(KDS_EnvironObj_Display(o, env), 0);
  EXPECT_EQ(KDS_EnvironObj_DisplayWorkst(o, env, ws), 0);
  EXPECT_EQ(Displayed(o), 0);
  EXPECT_TRUE(LinksOf(o).empty());
  EXPECT_EQ(KDS_EnvironObj_Update(o), 0);
  EXPECT_EQ(o->flags, flags);
  EXPECT_EQ(o->label, nullptr);
}

TEST_F(EnvironLinks, DeletingAnEnvironmentDeletesTheObjectsLinkedOnlyIntoIt) {
  KDS_Workst ws = OpenWorkst();
  KDS_EnvironRec *env = Env(), *keep = Env(2);
  ASSERT_EQ(KDS_Environ_Display(env, ws), 0);
  ASSERT_EQ(KDS_Workst_Set_Shadow_Mode(ws, 1), 0);
  // Counted after the display, so the environment's own group is included and its deletion must
  // bring the count to groups - 1.
  const int32_t groups = KDS_IntUtil_Workst_NumGroups(ws);
  KDS_EnvironObjRec* only = Obj(GT_BSPLINE_SURFACE, PlanarPatch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  KDS_EnvironObjRec* shared = Obj(GT_POINT, Point(1, 1, 1));
  KDS_EnvironObjRec* unlinked = Obj(GT_POINT, Point(2, 2, 2));
  ASSERT_EQ(KDS_EnvironObj_Display(only, env), 0);
  // Two links, one restricted to ws and one unrestricted in the second environment. Deleting env
  // must remove only the first and keep the object alive.
  ASSERT_EQ(KDS_EnvironObj_DisplayWorkst(shared, env, ws), 0);
  ASSERT_EQ(KDS_EnvironObj_Display(shared, keep), 0);

  // Delete sets the pointer it is given to null. Passing a copy keeps the old value in env for the
  // Exist check.
  KDS_EnvironRec* handle = env;
  ASSERT_EQ(KDS_Environ_Delete(&handle), 0);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(KDS_Environ_Exist(env), 0);
  int32_t d = 0;
  EXPECT_EQ(KDS_EnvironObj_IsDisplayed(only, &d), KDS_ERR_INVALID_ID);
  EXPECT_EQ(shared->linkCount, 1);
  ASSERT_EQ(LinksOf(shared).size(), 1u);
  EXPECT_EQ(LinksOf(shared)[0].environ, keep);
  EXPECT_EQ(shared->lastEnviron, keep);
  // An object with no link at all is not swept up by the deletion. The helper also expects a
  // return code of 0, so this checks that the object still exists.
  EXPECT_EQ(Displayed(unlinked), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws), groups - 1);
  int32_t mode = 0;
  ASSERT_EQ(KDS_Workst_Get_Shadow_Mode(ws, &mode), 0);
  // The shadow mode was set to 1 above. Deleting the displayed environment also resets it to -1 in
  // the workstation.
  EXPECT_EQ(mode, -1);

  EXPECT_EQ(KDS_Environ_Delete(&handle), KDS_ERR_INVALID_ID);
  KDS_EnvironObjRec* gone = only;
  EXPECT_EQ(KDS_EnvironObj_Delete(&gone), KDS_ERR_INVALID_ID);
  // A refused deletion leaves the caller's pointer as it was; only a successful one sets it to
  // null.
  EXPECT_EQ(gone, only);
}

// The surface is never linked into either environment, yet its update must mark the states of
// both. The marking goes over all states and does not follow the object's links.
TEST_F(EnvironLinks, UpdatesMarkTheObjectAndEveryStateChanged) {
  KDS_Workst ws = OpenWorkst();
  KDS_EnvironRec *env = Env(), *other = Env(2);
  ASSERT_EQ(KDS_Environ_Display(env, ws), 0);
  ASSERT_EQ(KDS_Environ_Display(other, ws), 0);
  KDS_EnvironObjRec* surf = Obj(GT_BSPLINE_SURFACE, PlanarPatch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  surf->flags &= ~kStale;
  // Marked valid by hand so that the update has something to invalidate. The sum of 0 below
  // requires both entries to be dropped.
  surf->shadow->valid[0] = surf->shadow->valid[1] = 1;
  kds_environ::wsState(env, ws)->changed = 0;
  kds_environ::wsState(other, ws)->changed = 0;
  ASSERT_EQ(KDS_EnvironObj_Update(surf), 0);
  EXPECT_EQ(surf->flags & kStale, kStale);
  EXPECT_EQ(surf->shadow->valid[0] + surf->shadow->valid[1], 0);
  EXPECT_EQ(kds_environ::wsState(env, ws)->changed, 1);
  EXPECT_EQ(kds_environ::wsState(other, ws)->changed, 1);
}

TEST_F(EnvironLinks, UpdatesMarkTheGroupsAboveThatHaveObjects) {
  // A chain of three nested groups with the point in the innermost. Only root and inner get
  // display objects, so the marking has to climb past middle without stopping there.
  const unsigned long root = Group(), middle = Group(root), inner = Group(middle);
  const unsigned long pointId = Point(1, 1, 1, 0, inner);
  const unsigned long loneGroup = Group(), lonePoint = Point(2, 2, 2, 0, loneGroup);
  KDS_EnvironObjRec* point = Obj(GT_POINT, pointId);
  KDS_EnvironObjRec* rootObj = Obj(GT_GROUP, root);
  KDS_EnvironObjRec* innerObj = Obj(GT_GROUP, inner);  // middle has no object
  KDS_EnvironObjRec* lone = Obj(GT_POINT, lonePoint);
  ASSERT_NE(point, nullptr);
  ASSERT_NE(rootObj, nullptr);
  ASSERT_NE(innerObj, nullptr);
  ASSERT_NE(lone, nullptr);
  for (KDS_EnvironObjRec* o : {point, rootObj, innerObj, lone}) o->flags &= ~kStale;

  ASSERT_EQ(KDS_EnvironObj_Update(point), 0);
  EXPECT_NE(point->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);
  EXPECT_NE(innerObj->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);
  EXPECT_NE(rootObj->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);
  EXPECT_EQ(KDS_EnvironObj_Update(lone), 0);  // a group without an object

  // Deleting marks the chain too.
  rootObj->flags &= ~kStale;
  innerObj->flags &= ~kStale;
  ASSERT_EQ(KDS_EnvironObj_Delete(&point), 0);
  EXPECT_NE(innerObj->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);
  EXPECT_NE(rootObj->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);
}

TEST_F(EnvironLinks, LabelsAreReadAtEveryMarkingWithTabsAndLinesResolved) {
  // A tab becomes a fixed run of eight blanks whatever its column: "a", tab, "b" gives ten
  // characters and is not padded to the next multiple of eight.
  const std::string blanks(8, ' ');
  // The sizes 14, 16, 18 and 20 give the font codes 1 to 4, while other sizes such as 15 and 0
  // give 0. A doubled backslash in these literals is one backslash in the label, so both real
  // control characters and their written escapes are covered.
  struct Case {
    std::string text;
    uint32_t fontSize;
    std::vector<std::string> lines;
    int32_t font;
  } cases[] = {
      {"a\tb", 14, {"a" + blanks + "b"}, 1},
      {"a\\tb", 16, {"a" + blanks + "b"}, 2},
      {"a\\nb", 18, {"a", "b"}, 3},
      {"first\nsecond\\nthird", 20, {"first", "second", "third"}, 4},
      {"x\t\\ny", 15, {"x" + blanks, "y"}, 0},
      {"end\n", 0, {"end\n"}, 0},   // the last character is never a line end
      {"tab\t", 14, {"tab\t"}, 1},  // nor a tab
      {"\\", 14, {"\\"}, 1},
  };
  for (const Case& c : cases) {
    const unsigned long id = Point(0, 0, 0);
    // The label is stored before the object is made, because creation already reads it: no update
    // is called in this loop.
    SetLabel(id, c.text, 1, c.fontSize, {1, 2, 3});
    KDS_EnvironObjRec* o = Obj(GT_POINT, id);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->label, nullptr) << c.text;
    std::vector<std::string> got(o->label->lines.names,
                                 o->label->lines.names + o->label->lines.count);
    EXPECT_EQ(got, c.lines) << c.text;
    EXPECT_EQ(o->label->fontCode, c.font) << c.text;
    EXPECT_EQ(o->label->offset[0], 1.0f);
    EXPECT_EQ(o->label->offset[2], 3.0f);
  }
  // A label changed, hidden or emptied in the store follows at the next
  // update.
  const unsigned long id = Point(0, 0, 0);
  SetLabel(id, "one");
  KDS_EnvironObjRec* o = Obj(GT_POINT, id);
  ASSERT_NE(o->label, nullptr);
  // Changing the store alone does not touch the object's label. The update below reads it again
  // and splits it at the written escape into two lines.
  SetLabel(id, "two\\nlines");
  ASSERT_EQ(KDS_EnvironObj_Update(o), 0);
  ASSERT_EQ(o->label->lines.count, 2);
  EXPECT_STREQ(o->label->lines.names[1], "lines");
  SetLabel(id, "two", 0);
  ASSERT_EQ(KDS_EnvironObj_Update(o), 0);
  EXPECT_EQ(o->label, nullptr);
  SetLabel(id, "back");
  ASSERT_EQ(KDS_EnvironObj_Update(o), 0);
  ASSERT_NE(o->label, nullptr);
  SetLabel(id, "");
  ASSERT_EQ(KDS_EnvironObj_Update(o), 0);
  EXPECT_EQ(o->label, nullptr);
}

TEST_F(EnvironLinks, OwnDataIsReplacedOnlyWhenItFits) {
  std::vector<t3DPoint> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  KDS_EnvironPolylineData line{3, pts.data()};
  KDS_EnvironObjRec* o = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POLYLINE, "p", &line, &o), 0);
  o->flags &= ~kStale;

  std::vector<t3DPoint> four = {{5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8}};
  KDS_EnvironPolylineData longer{4, four.data()};
  // Four points do not fit the copy made for three. The refusal must leave both the old
  // coordinates and the cleared stale flags as they are.
  EXPECT_EQ(KDS_EnvironObj_UpdateWithData(o, KDS_ENV_DATA_POLYLINE, &longer), KDS_ERR_INVALID_CASE);
  EXPECT_EQ(KDS_EnvironObj_UpdateWithData(o, KDS_ENV_DATA_POLYGON, &line), KDS_ERR_INVALID_TYPE);
  EXPECT_EQ(o->data->data.polyline.points[2].y, 1);
  EXPECT_EQ(o->flags & kStale, 0u);
  // The same array with a count of 3, so its first three points are taken and the y of the last
  // one goes from 1 to 7.
  KDS_EnvironPolylineData moved{3, four.data()};
  ASSERT_EQ(KDS_EnvironObj_UpdateWithData(o, KDS_ENV_DATA_POLYLINE, &moved), 0);
  EXPECT_EQ(o->data->data.polyline.points[2].y, 7);
  EXPECT_NE(o->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);

  KDS_EnvironObjRec* store = Obj(GT_POINT, Point(0, 0, 0));
  // An object that comes from the geometry store has no own data to replace, so it is refused as
  // an invalid id and not as a wrong type.
  EXPECT_EQ(KDS_EnvironObj_UpdateWithData(store, KDS_ENV_DATA_POINT, &pts[0]), KDS_ERR_INVALID_ID);
  KDS_EnvironObjRec* point = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POINT, nullptr, &pts[1], &point), 0);
  ASSERT_EQ(KDS_EnvironObj_UpdateWithData(point, KDS_ENV_DATA_POINT, &pts[2]), 0);
  EXPECT_EQ(point->data->data.point.y, 1);
}

// Triangle lists: counts and the presence of normals must match the copy,
// and every pointer must lie in its new array; nothing changes otherwise.
TEST_F(EnvironLinks, TriangleDataIsReplacedOnlyWithPointersInsideTheNewArrays) {
  std::vector<t3DPoint> pts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  std::vector<t3DVector> nrm = {{0, 0, 1}};
  t3DTriangle tri{{&pts[0], &pts[1], &pts[2]}, {&nrm[0], nullptr, nullptr}, {}};
  tTriangleListData d{1, &tri, 3, pts.data(), 1, nrm.data(), 0, nullptr, nullptr};
  KDS_EnvironObjRec* o = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_TRIANGLES, nullptr, &d, &o), 0);
  // A reference into the object's own record, not a snapshot: the checks below read the current
  // contents after each call.
  const tTriangleListData& c = o->data->data.triangleList;

  std::vector<t3DPoint> pts2 = {{0, 0, 5}, {2, 0, 5}, {0, 2, 5}};
  std::vector<t3DVector> nrm2 = {{0, 1, 0}};
  // The statics are not shared between the cases. A generic lambda is instantiated for each
  // closure type passed as change, so each case has its own t and n, and the returned pointer
  // stays valid until the loop reads it.
  auto with = [&](auto change) {
    static t3DTriangle t;
    static tTriangleListData n;
    t = t3DTriangle{{&pts2[2], &pts2[0], &pts2[1]}, {nullptr, &nrm2[0], nullptr}, {}};
    n = tTriangleListData{1, &t, 3, pts2.data(), 1, nrm2.data(), 0, nullptr, nullptr};
    change(t, n);
    return static_cast<const void*>(&n);
  };
  struct Case {
    const char* what;
    const void* data;
    int32_t code;
  } cases[] = {
      {"another vertex count", with([](t3DTriangle&, tTriangleListData& n) { n.numOfPoints = 2; }),
       KDS_ERR_INVALID_CASE},
      {"normals missing", with([](t3DTriangle& t, tTriangleListData& n) {
         n.listOfNormals = nullptr;
         t.normals[1] = nullptr;
       }),
       KDS_ERR_INVALID_CASE},
      {"vertex outside the new array",
       with([&](t3DTriangle& t, tTriangleListData&) { t.vertices[0] = &pts[0]; }),
       KDS_ERR_INVALID_DATA},
      {"normal outside the new array",
       with([&](t3DTriangle& t, tTriangleListData&) { t.normals[1] = &nrm[0]; }),
       KDS_ERR_INVALID_DATA},
      {"texture pointer without texture coordinates",
       with([&](t3DTriangle& t, tTriangleListData&) { t.texCoords[0] = &pts2[0].x; }),
       KDS_ERR_INVALID_DATA},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(KDS_EnvironObj_UpdateWithData(o, KDS_ENV_DATA_TRIANGLES, k.data), k.code) << k.what;
    EXPECT_EQ(c.listOfPoints[1].x, 1) << k.what;
    // Triangle pointers lead into the object's copy and not into the caller's arrays: vertex 0 was
    // &pts[0], so it must equal the start of the copied points even after a refused update.
    EXPECT_EQ(c.listOfTriangles[0].vertices[0], c.listOfPoints) << k.what;
    EXPECT_EQ(c.listOfTriangles[0].normals[0], c.listOfNormals) << k.what;
  }
  ASSERT_EQ(KDS_EnvironObj_UpdateWithData(o, KDS_ENV_DATA_TRIANGLES, with([](auto&, auto&) {})), 0);
  EXPECT_EQ(c.listOfPoints[1].x, 2);
  EXPECT_EQ(c.listOfNormals[0].y, 1);
  // The new triangle names &pts2[2] first. Its offset of 2 in the caller's array must be carried
  // over to the object's own array.
  EXPECT_EQ(c.listOfTriangles[0].vertices[0], c.listOfPoints + 2);
  EXPECT_EQ(c.listOfTriangles[0].normals[0], nullptr);
  EXPECT_EQ(c.listOfTriangles[0].normals[1], c.listOfNormals);
}

}  // namespace KORVEL_UNITY_ID

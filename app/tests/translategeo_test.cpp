// Translating and rotating geometry by function and in their windows, and
// the axis selection, on the scene with the standard Man.
#include "app/geometry/translategeo.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <tcl.h>

#include "app/core/kvdisplay.h"
#include "app/core/macroplay.h"
#include "app/geometry/axissel.h"
#include "app/geometry/geoconn.h"
#include "app/geometry/rotategeo.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/coordentry.h"
#include "base/matfunc.h"
#include "miscgeom/proptools.h"

namespace KORVEL_UNITY_ID {

// Adds geometry helpers and one shared selection list to GeoEnvTest. Tests build points, put them
// in list_ through Select, and hand that list to the translate and rotate calls.
class MoveGeoTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be asked
    // for here before any geometry call runs.
    if (HasFatalFailure()) return;
    GeoConnClearAll();
  }
  void TearDown() override {
    // The windows' selections hold display elements, which end with the
    // display.
    KV_TranslateGeoCancel();
    KV_RotateGeoSelectCancel();
    KDS_Input_DeleteList(&list_);
    GeoConnClearAll();
    // Protect registers properties by object id; clearing them keeps one test's protection from
    // reaching an object of a later test that gets the same id.
    PM_ManagerClear();
    GeoEnvTest::TearDown();
  }
  // The point is copied out before DestroyGeoObjCont releases the record's content, so the result
  // stays valid after the return.
  static t3DPoint At(unsigned long id) {
    kvs_geometry_object r{};
    KGSU_GetData(id, &r);
    const t3DPoint p = r.data.point;
    DestroyGeoObjCont(&r);
    return p;
  }
  static void ExpectAt(unsigned long id, double x, double y, double z) {
    const t3DPoint p = At(id);
    EXPECT_NEAR(p.x, x, 1e-9) << NameOf(id);
    EXPECT_NEAR(p.y, y, 1e-9) << NameOf(id);
    EXPECT_NEAR(p.z, z, 1e-9) << NameOf(id);
  }
  // Reads the new object's whole record back and replaces only the point, so the other fields stay
  // as MakePoint stored them.
  static unsigned long PointAt(const char* name, double x, double y, double z) {
    const unsigned long id = MakePoint(name, 0);
    kvs_geometry_object r{};
    KGSU_GetData(id, &r);
    r.data.point = t3DPoint{x, y, z};
    KGS_SetData(id, &r);
    DestroyGeoObjCont(&r);
    return id;
  }
  // The tests below use two keys: key 2 keeps an object from being translated, key 1 from being
  // rotated. A failed ASSERT leaves only this helper; the calling test goes on.
  void Protect(unsigned long id, int key) {
    PM_Property* set = nullptr;
    ASSERT_EQ(PM_PropertyNew(&set), 0);
    ASSERT_EQ(PM_PropertyAdd(set, key), 0);
    ASSERT_EQ(PM_ManagerRegisterPropByIndex(id, set), 0);
    PM_PropertyFree(&set);
  }
  // The list is emptied first because KV_GeoObjectDisplayList adds to it. Each call therefore
  // replaces the selection instead of extending it.
  void Select(std::initializer_list<unsigned long> ids) {
    KDS_Input_DeleteList(&list_);
    for (unsigned long id : ids) ASSERT_EQ(KV_GeoObjectDisplayList(id, &list_), 0);
  }
  void SetPoint(const char* group, double x, double y, double z) {
    const t3DPoint p{x, y, z};
    ASSERT_EQ(KV_InsertPointIntoETsP(Id(group), &p, 3), 0);
  }
  // Starts empty. TearDown deletes it after both windows are cancelled and before the base class
  // ends the display.
  KDS_InputList list_{0, nullptr};
};

TEST_F(MoveGeoTest, TranslatingAGroupMovesEveryMemberAndFacesWithTheirSurfaces) {
  const unsigned long g = MakeGroup("G_Move");
  const unsigned long a = PointAt("P_A", 1, 2, 3), b = PointAt("P_B", 4, 5, 6);
  ASSERT_EQ(KGS_AddToGroup(a, g), 0);
  ASSERT_EQ(KGS_AddToGroup(b, g), 0);
  std::string face;
  const unsigned long f = MakeFace(&face);
  ASSERT_EQ(KGS_AddToGroup(f, g), 0);
  long st = 0;
  unsigned long surface = 0;
  // The test puts only the face into the group, so a moved surface shows that translating a face
  // reaches the surface it lies on.
  ASSERT_EQ(GetSurfInfo(GT_FACE, f, &st, &surface), 0);
  // Records from before and after are compared by difference, so the test need not know where
  // MakeFace puts the control points.
  kvs_geometry_object s0{};
  ASSERT_EQ(KGSU_GetData(surface, &s0), 0);
  ASSERT_EQ(KV_TranslateObject(g, 10, 20, 30), 0);
  ExpectAt(a, 11, 22, 33);
  ExpectAt(b, 14, 25, 36);
  kvs_geometry_object s1{};
  ASSERT_EQ(KGSU_GetData(surface, &s1), 0);
  EXPECT_NEAR(s1.data.bsplineSurface.controlPts[0][0].x - s0.data.bsplineSurface.controlPts[0][0].x,
              10, 1e-9);
  EXPECT_NEAR(s1.data.bsplineSurface.controlPts[0][0].z - s0.data.bsplineSurface.controlPts[0][0].z,
              30, 1e-9);
  DestroyGeoObjCont(&s0);
  DestroyGeoObjCont(&s1);
  EXPECT_EQ(KV_UndoCount(), 0) << "calls by function record no undo";
}

TEST_F(MoveGeoTest, RotatingAboutTheGlobalAxesAndCentres) {
  // One point runs through all the steps: each expected position starts from where the last
  // successful call left it, so inserting or reordering calls changes the numbers that follow.
  const unsigned long p = PointAt("P_Rot", 1, 0, 0);
  // A positive angle turns x towards y: (1, 0, 0) goes to (0, 1, 0).
  ASSERT_EQ(KV_RotateObject("Z", p, 90), 0);
  ExpectAt(p, 0, 1, 0);
  // Axis names are case sensitive: "x" is refused like "W". A refused name returns 1 and leaves
  // the point alone.
  for (const char* bad : {"x", "XY", "", "W"}) {
    EXPECT_EQ(KV_RotateObject(bad, p, 90), 1) << bad;
    ExpectAt(p, 0, 1, 0);
  }
  // The zero centre is the plain rotation; the angle 0 moves nothing.
  ASSERT_EQ(KV_RotateObjectRotCenter("Z", p, -90, 0, 0, 0), 0);
  ExpectAt(p, 1, 0, 0);
  ASSERT_EQ(KV_RotateObjectRotCenter("Z", p, 0, 5, 5, 5), 0);
  ExpectAt(p, 1, 0, 0);
  // About the parallel axis through (2, 0, 0).
  ASSERT_EQ(KV_RotateObjectRotCenter("Z", p, 180, 2, 0, 0), 0);
  // The point lay 1 below the axis in x, at 1 against 2; the half turn puts it 1 above, at 3.
  ExpectAt(p, 3, 0, 0);
  // The arguments after the angle are a point of the axis, its direction and the centre. The
  // centre (3, 0, 0) is where the point already lies, so the quarter turn leaves it in place. The
  // direction has length 2, so it need not be a unit vector.
  ASSERT_EQ(KV_RotateAxisObjectRotCenter(p, 90, 0, 0, 0, 0, 0, 2, 3, 0, 0), 0);
  ExpectAt(p, 3, 0, 0);
  // About the x axis through (0, 1, 0): (3, -1, 0) from it turns to (3, 0, -1).
  ASSERT_EQ(KV_RotateAxisObject(p, 90, 0, 1, 0, 1, 0, 0), 0);
  // Adding the axis point (0, 1, 0) back to (3, 0, -1) gives this position.
  ExpectAt(p, 3, 1, -1);
  // A centre variant refuses connected geometry before anything moves.
  GeoConnection* c = GeoConnNew(KV_CONN_FIXED);
  // Both names are filled in before the state is resolved, and the connection joins the list last.
  // The test never frees it; GeoConnClearAll in TearDown empties the list.
  c->geoName = "P_Rot";
  c->bodyPointName = "GHAR";
  GeoConnResolveState(c);
  GeoConnAppend(c);
  EXPECT_EQ(KV_RotateObjectRotCenter("Z", p, 90, 1, 1, 1), 168);
  ExpectAt(p, 3, 1, -1);
}

TEST_F(MoveGeoTest, ProtectedObjectsAreSkippedWithOneWarning) {
  const unsigned long a = PointAt("P_1", 1, 0, 0), b = PointAt("P_2", 2, 0, 0),
                      c = PointAt("P_3", 3, 0, 0);
  Protect(b, 2);
  Protect(c, 1);
  Select({a, b, c});
  const double v[3] = {0, 0, 10};
  // modals_ counts the message boxes shown so far, so each check compares against a value taken
  // just before the calls.
  int before = modals_;
  // A protected object does not fail the call: the result is still 0, the other two points move,
  // and one box reports the skipped one.
  ASSERT_EQ(KV_TranslateGeoPerform(&list_, v), 0);
  EXPECT_EQ(modals_, before + 1);
  ExpectAt(a, 1, 0, 10);
  ExpectAt(b, 2, 0, 0);
  ExpectAt(c, 3, 0, 10);
  // Rotation honours property 1.
  before = modals_;
  ASSERT_EQ(KV_RotateGeoPicked(&list_), 0);
  // Writing the entry's text does not run the window's handler, so KV_RotateGeoETChanged is called
  // by hand. Its argument names the axis box: 3 is z, and 1 is x in the preview test below.
  BdmSetString(Id("W_KV_RotateGeometry.GB_MainAxis.Z_Box.ET_InputValue"), DMA_content, 0, "90");
  ASSERT_EQ(KV_RotateGeoETChanged(3), 0);
  ASSERT_EQ(KV_RotateGeoApply(), 0);
  EXPECT_EQ(modals_, before + 1);
  // Already translated to (1, 0, 10), the point turns about z to (0, 1, 10).
  ExpectAt(a, 0, 1, 10);
  ExpectAt(b, 0, 2, 0);  // protected against translation only
  ExpectAt(c, 3, 0, 10);
  // With the bypass the protection is not asked.
  KV_TranslateSwitchBypassFlag(1);
  // The same vector that skipped P_2 above now moves it, from z 0 to z 10.
  ASSERT_EQ(KV_TranslateGeoPerform(&list_, v), 0);
  KV_TranslateSwitchBypassFlag(0);
  ExpectAt(b, 0, 2, 10);
}

TEST_F(MoveGeoTest, ASelectionHoldingConnectedGeometryIsRefusedWhole) {
  const unsigned long a = PointAt("P_Free", 1, 0, 0), b = PointAt("P_Held", 2, 0, 0);
  GeoConnection* c = GeoConnNew(KV_CONN_FIXED);
  c->geoName = "P_Held";
  c->bodyPointName = "GHAR";
  GeoConnResolveState(c);
  GeoConnAppend(c);
  Select({a, b});
  const double v[3] = {5, 0, 0};
  EXPECT_EQ(KV_TranslateGeoPerform(&list_, v), 168);
  // The free point comes first in the list and still has not moved, so the whole selection is
  // checked before the first object is changed.
  ExpectAt(a, 1, 0, 0);
  EXPECT_EQ(KV_UndoCount(), 0);
  EXPECT_EQ(KV_TranslateObject(b, 1, 0, 0), 168);
  // The rotate window refuses the pick.
  EXPECT_EQ(KV_RotateGeoPicked(&list_), 168);
  // A refused pick leaves nothing behind in the window's selection.
  EXPECT_EQ(KV_RotateGeoSelection()->count, 0);
  // Inactive, the connection no longer holds it.
  c->state = RESTR_INACTIVE;
  // The list holds the object c points to, so changing its state here is seen by the next call
  // without appending it again.
  EXPECT_EQ(KV_TranslateGeoPerform(&list_, v), 0);
  // 2 + 5 = 7: none of the refused calls before had moved the point.
  ExpectAt(b, 7, 0, 0);
}

TEST_F(MoveGeoTest, WindowMovesAreOneUndoStepEachWithTheirMacroLines) {
  const unsigned long p = PointAt("P_Undo", 1, 2, 3);
  Select({p});
  ASSERT_EQ(KV_TranslateGeoPicked(&list_), 0);
  // Absolute mode: the centre shown; giving it again moves by zero and is
  // still a step.
  ASSERT_EQ(KV_TranslateSwitchMode(1), 0);
  t3DPoint centre{};
  ASSERT_EQ(KV_GetPointFromETs(Id("W_KV_TranslateGeoObject.GB_Absolute.GB_BBCenter"), &centre), 0);
  // The centre is read back from the entries' texts, hence a tolerance of 0.05 here instead of the
  // 1e-9 used for stored points.
  EXPECT_NEAR(centre.x, 1, 0.05);
  ASSERT_EQ(KV_TranslateGeoByVal(), 0);
  EXPECT_EQ(KV_UndoCount(), 1);
  // Mode 2 takes the entries as a vector to add, where mode 1 took them as the position to reach.
  ASSERT_EQ(KV_TranslateSwitchMode(2), 0);
  SetPoint("W_KV_TranslateGeoObject.GB_Relative.GB_TransVector", 10, 0, 0);
  // Recording is on for this one call only, so the pending text holds just its lines.
  KV_MacroSetState(MACRO_STATE_RECORDING);
  ASSERT_EQ(KV_TranslateGeoByVal(), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  // The pending text may be null, which a std::string must not be built from. It is copied before
  // the discard below.
  std::string text = KV_MacroRecordPending() ? KV_MacroRecordPending() : "";
  KV_MacroRecordDiscard();
  EXPECT_NE(text.find("TranslateGeometry"), std::string::npos) << text;
  EXPECT_NE(text.find("P_Undo"), std::string::npos) << text;
  ExpectAt(p, 11, 2, 3);
  EXPECT_EQ(KV_UndoCount(), 2);
  ASSERT_EQ(KV_Undo(1), 0);
  ExpectAt(p, 1, 2, 3);
  ASSERT_EQ(KV_Redo(1), 0);
  ExpectAt(p, 11, 2, 3);
  // Ends the translate window's selection before the rotate window takes the same list.
  ASSERT_EQ(KV_TranslateGeoCancel(), 0);

  // Rotation: one step per apply, with its macro lines.
  ASSERT_EQ(KV_RotateGeoSelectInit(), 0);
  ASSERT_EQ(KV_RotateGeoPicked(&list_), 0);
  BdmSetString(Id("W_KV_RotateGeometry.GB_MainAxis.Z_Box.ET_InputValue"), DMA_content, 0, "90");
  KV_MacroSetState(MACRO_STATE_RECORDING);
  ASSERT_EQ(KV_RotateGeoETChanged(3), 0);
  ASSERT_EQ(KV_RotateGeoApply(), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  text = KV_MacroRecordPending() ? KV_MacroRecordPending() : "";
  KV_MacroRecordDiscard();
  EXPECT_NE(text.find("RotateGeometryAroundAxis"), std::string::npos) << text;
  EXPECT_NE(text.find("GetGeoObjectID"), std::string::npos) << text;
  // A quarter turn about z maps (x, y) to (-y, x), so (11, 2, 3) becomes (-2, 11, 3).
  ExpectAt(p, -2, 11, 3);
  // Two translations and one rotation. The undo and redo in between cancel out and leave the count
  // as it was.
  EXPECT_EQ(KV_UndoCount(), 3);
  ASSERT_EQ(KV_Undo(1), 0);
  ExpectAt(p, 11, 2, 3);
  ASSERT_EQ(KV_Redo(1), 0);
  ExpectAt(p, -2, 11, 3);
  ASSERT_EQ(KV_RotateGeoSelectCancel(), 0);
}

// The preview shows the first change on another axis at once, and a value
// entered on another axis survives the apply of the pending rotation.
TEST_F(MoveGeoTest, RotatePreviewAndPendingRotations) {
  const unsigned long p = PointAt("P_Prev", 1, 0, 0);
  Select({p});
  ASSERT_EQ(KV_RotateGeoSelectInit(), 0);
  ASSERT_EQ(KV_RotateGeoPicked(&list_), 0);
  BdmSetString(Id("W_KV_RotateGeometry.GB_MainAxis.Z_Box.ET_InputValue"), DMA_content, 0, "90");
  ASSERT_EQ(KV_RotateGeoETChanged(3), 0);
  double m[16];
  // The preview is only a matrix for the pending rotation. It maps (1, 0, 0) to y = 1 while the
  // stored point stays where it was.
  KV_RotateGeoPreview(m);
  const double x[3] = {1, 0, 0};
  double y[3];
  MAT_MulMV(y, m, x);
  EXPECT_NEAR(y[1], 1, 1e-9);
  ExpectAt(p, 1, 0, 0);  // pending only
  BdmSetString(Id("W_KV_RotateGeometry.GB_MainAxis.X_Box.ET_InputValue"), DMA_content, 0, "90");
  // Rotations about different axes do not commute, so the order of entry matters: a change in the
  // x box first applies the pending z rotation, resets the z box to 0, and then leaves the x angle
  // pending.
  ASSERT_EQ(KV_RotateGeoETChanged(1), 0);
  ExpectAt(p, 0, 1, 0);  // the pending z rotation applied
  EXPECT_EQ(std::string(BdmGetString(Id("W_KV_RotateGeometry.GB_MainAxis.X_Box.ET_InputValue"),
                                     DMA_content, 0)),
            "90");
  EXPECT_EQ(std::string(BdmGetString(Id("W_KV_RotateGeometry.GB_MainAxis.Z_Box.ET_InputValue"),
                                     DMA_content, 0)),
            "0");
  KV_RotateGeoPreview(m);
  // This is where the point lies now. A quarter turn about x takes it to (0, 0, 1), the position
  // checked after the apply.
  const double q[3] = {0, 1, 0};
  MAT_MulMV(y, m, q);
  EXPECT_NEAR(y[2], 1, 1e-9) << "the preview turns at once";
  ASSERT_EQ(KV_RotateGeoApply(), 0);
  ExpectAt(p, 0, 0, 1);
  ASSERT_EQ(KV_RotateGeoSelectCancel(), 0);
}

TEST_F(MoveGeoTest, DragMovesByTheViewPlaneDistanceOfItsPixels) {
  const unsigned long p = PointAt("P_Drag", 0, 0, 500);
  Select({p});
  ASSERT_EQ(KV_TranslateGeoPicked(&list_), 0);
  // The expected move is worked out from the same view-plane mapping, so the test does not depend
  // on the camera's scale.
  float a[3], b[3];
  ASSERT_EQ(KV_GetWorldCoordinatesOnViewPlane(workspace_, 400, 300, a), 0);
  ASSERT_EQ(KV_GetWorldCoordinatesOnViewPlane(workspace_, 402, 300, b), 0);
  ASSERT_EQ(KV_TranslateGeoDrag(workspace_, 400, 300, 402, 300), 0);
  // The float coordinates are subtracted in double, because ExpectAt allows only 1e-9.
  ExpectAt(p, double(b[0]) - a[0], double(b[1]) - a[1], 500.0 + b[2] - a[2]);
  // If both pixels mapped to the same world point, the check above would pass without any
  // movement; this rules that out.
  EXPECT_GT(std::fabs(b[0] - a[0]) + std::fabs(b[1] - a[1]) + std::fabs(b[2] - a[2]), 0);
  // Dragging past the edge clamps at the last pixel.
  float e[3];
  ASSERT_EQ(KV_GetWorldCoordinatesOnViewPlane(workspace_, kWidth - 1, 300, e), 0);
  const t3DPoint before = At(p);
  // The end pixel lies 50 beyond the width, yet the move must equal that to pixel kWidth - 1.
  ASSERT_EQ(KV_TranslateGeoDrag(workspace_, 400, 300, kWidth + 50, 300), 0);
  EXPECT_NEAR(At(p).x - before.x, double(e[0]) - a[0], 1e-3);
  // The rubber box: 16 segments, inside the window.
  float box[6];
  ASSERT_EQ(KV_GeoSelectionBox(&list_, 100000, box), 0);
  // Room for 16 segments of four integers each, the larger of the two counts accepted below.
  int segments[16][4];
  int count = 0;
  ASSERT_EQ(KV_GeoBoxSegments(workspace_, box, nullptr, segments, &count), 0);
  EXPECT_TRUE(count == 16 || count == 8);
  ASSERT_EQ(KV_TranslateGeoCancel(), 0);
}

// ---------------------------------------------------------------- axis selection

int gAxisCalls = 0, gAxisError = 0;
tKvAxis gAxis{};
// The callbacks are plain functions and can only report through globals. The axis is copied, so
// the checks do not depend on the pointer after the call.
int AxisOk(const tKvAxis* a, long) {
  ++gAxisCalls;
  gAxis = *a;
  return 0;
}
int AxisError(int code, long) {
  gAxisError = code;
  return 0;
}

TEST_F(MoveGeoTest, AxisSelectionTextsVectorAndPicks) {
  const DM_ID group = Id("W_KV_RotateDefineAxis.GB_AxisSelection");
  ASSERT_NE(group, 0u);
  // The globals outlive a test, so they are reset before the callbacks are installed.
  gAxisCalls = gAxisError = 0;
  ASSERT_EQ(KV_AxisSelectInit(group, AxisOk, AxisError, 7), 0);
  // Chosen to show both formats: the direction of length 2 is normalised and given three decimals,
  // while 1.26 in the start point is rounded to 1.3.
  tKvAxis a{{1.26, 2, 3}, {0, 0, 2}};
  ASSERT_EQ(KV_AxisSelectSet(group, &a), 0);
  EXPECT_EQ(std::string(BdmGetString(Id("W_KV_RotateDefineAxis.GB_AxisSelection.ET_Direction"),
                                     DMA_content, 0)),
            "0.000, 0.000, 1.000");
  EXPECT_EQ(std::string(BdmGetString(Id("W_KV_RotateDefineAxis.GB_AxisSelection.ET_StartPoint"),
                                     DMA_content, 0)),
            "1.3, 2.0, 3.0");
  EXPECT_EQ(KV_AxisSelectSet(group, nullptr), 3);
  EXPECT_EQ(KV_AxisSelectGet(group, nullptr), 3);
  // Typed: the vector is shown along z and the callback has the axis.
  BdmSetString(Id("W_KV_RotateDefineAxis.GB_AxisSelection.ET_Direction"), DMA_content, 0,
               "0, 0, 2");
  // The typed (0, 0, 2) reaches the callback as a unit vector.
  ASSERT_EQ(KV_AxisSelectETModified(group), 0);
  EXPECT_EQ(gAxisCalls, 1);
  EXPECT_NEAR(gAxis.direction[2], 1, 1e-12);
  EXPECT_NE(KV_AxisSelectVectorOf(group), 0);
  BdmSetString(Id("W_KV_RotateDefineAxis.GB_AxisSelection.ET_Direction"), DMA_content, 0, "abc");
  // Unreadable text is reported through the error callback while the call itself returns 0. A bad
  // pick below returns 43 itself.
  EXPECT_EQ(KV_AxisSelectETModified(group), 0);
  EXPECT_EQ(gAxisError, 43);

  // Picks: the same point twice is no axis (43, start point emptied); two
  // points give the axis from the first; a segment gives it at once.
  a = tKvAxis{{0, 0, 0}, {1, 0, 0}};
  ASSERT_EQ(KV_AxisSelectSet(group, &a), 0);
  ASSERT_EQ(KV_AxisSelectInitSel(group), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_RotateDefineAxis.GB_AxisSelection.PB_Stop"), DMA_visible, 0));
  const unsigned long p1 = PointAt("AX_1", 10, 0, 0), p2 = PointAt("AX_2", 10, 0, 30);
  KDS_InputList one{0, nullptr}, two{0, nullptr}, seg{0, nullptr};
  ASSERT_EQ(KV_GeoObjectDisplayList(p1, &one), 0);
  ASSERT_EQ(KV_GeoObjectDisplayList(p2, &two), 0);
  ASSERT_EQ(KV_GeoObjectDisplayList(IdOf("S_Scene"), &seg), 0);
  EXPECT_EQ(KV_AxisSelectPicked(&one), 0);
  EXPECT_EQ(KV_AxisSelectPicked(&one), 43);
  EXPECT_EQ(std::string(BdmGetString(Id("W_KV_RotateDefineAxis.GB_AxisSelection.ET_StartPoint"),
                                     DMA_content, 0)),
            "");
  // The refused pair cleared the start point, so this pick counts as a first one again.
  EXPECT_EQ(KV_AxisSelectPicked(&one), 0);
  gAxisCalls = 0;
  EXPECT_EQ(KV_AxisSelectPicked(&two), 0);
  EXPECT_EQ(gAxisCalls, 1);
  // The axis starts at the first pick; the difference (0, 0, 30) to the second is normalised to
  // (0, 0, 1).
  EXPECT_NEAR(gAxis.point[0], 10, 1e-9);
  EXPECT_NEAR(gAxis.direction[2], 1, 1e-9);
  // The pair before is complete, so this pick starts afresh; a segment needs no second pick.
  EXPECT_EQ(KV_AxisSelectPicked(&seg), 0);
  EXPECT_NEAR(gAxis.point[1], kSegment[0].y, 1e-9);
  // Cancelling removes the vector; with the texts emptied and nothing
  // valid picked, the axis before returns.
  ASSERT_EQ(KV_AxisSelectCancel(), 0);
  EXPECT_EQ(KV_AxisSelectVectorOf(group), 0);
  a = tKvAxis{{5, 5, 5}, {0, 1, 0}};
  ASSERT_EQ(KV_AxisSelectSet(group, &a), 0);
  ASSERT_EQ(KV_AxisSelectInitSel(group), 0);
  ASSERT_EQ(KV_AxisSelectCancel(), 0);
  tKvAxis back{};
  ASSERT_EQ(KV_AxisSelectGet(group, &back), 0);
  EXPECT_EQ(back.point[0], 5);
  EXPECT_EQ(back.direction[1], 1);
  KDS_Input_DeleteList(&one);
  KDS_Input_DeleteList(&two);
  KDS_Input_DeleteList(&seg);
}

// The macro commands move by name; an unknown name or axis letter is
// refused, and RotateGeometryAroundAxis is accepted without action.
TEST_F(MoveGeoTest, MacroCommandsMoveByName) {
  const unsigned long p = PointAt("P_Macro", 1, 0, 0);
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(KV_MacroInstallBuiltins(interp), 0);
  KV_MacroSetState(MACRO_STATE_RUNNING);
  // Passing the words as a list object spares them from Tcl's parsing and quoting. A new object
  // has reference count zero, so one reference is held across the evaluation and dropped after it.
  // The interpreter's result text is returned, not the completion code.
  auto run = [&](std::initializer_list<const char*> words) {
    Tcl_Obj* line = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(line);
    for (const char* w : words) Tcl_ListObjAppendElement(nullptr, line, Tcl_NewStringObj(w, -1));
    Tcl_EvalObjEx(interp, line, 0);
    Tcl_DecrRefCount(line);
    return std::string(Tcl_GetStringResult(interp));
  };
  EXPECT_EQ(run({"TranslateGeometry", "P_Macro", "0", "0", "5"}), "0");
  ExpectAt(p, 1, 0, 5);
  EXPECT_EQ(run({"RotateGeometry", "Z", "P_Macro", "90"}), "0");
  ExpectAt(p, 0, 1, 5);
  EXPECT_EQ(run({"RotateGeometry", "z", "P_Macro", "90"}), "1");
  // An unknown object gives 132, while an unreadable number or a wrong axis letter gives 1.
  EXPECT_EQ(run({"TranslateGeometry", "NO_SUCH", "0", "0", "5"}), "132");
  EXPECT_EQ(run({"TranslateGeometry", "P_Macro", "x", "0", "5"}), "1");
  EXPECT_EQ(run({"RotateGeometryAroundAxis", "P_Macro", "90", "0", "0", "0", "0", "0", "1"}), "0");
  ExpectAt(p, 0, 1, 5);
  // Commands run by a macro record no undo steps, like the direct calls by function.
  EXPECT_EQ(KV_UndoCount(), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  Tcl_DeleteInterp(interp);
}

}  // namespace KORVEL_UNITY_ID

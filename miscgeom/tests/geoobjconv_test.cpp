// Store geometry handed to the kernel's target objects.
#include "miscgeom/geoobjconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "miscgeom/tests/store_fixture.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

// A record released at the end of the scope.
struct Rec {
  kvs_geometry_object g;
  // The destructor also runs when a fatal assertion leaves a test before the record is filled, so
  // the bytes must be defined from the start.
  Rec() { std::memset(&g, 0, sizeof g); }
  ~Rec() { DestroyGeoObjCont(&g); }
};

// The store is set up before the kernel and torn down after it. Defining targets works without an
// active manikin, looking them up does not, so each test calls Activate() itself.
class GeoObjConversion : public korvel_test::StoreWithFace {
 protected:
  void SetUp() override {
    StoreWithFace::SetUp();
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
  }
  void TearDown() override {
    // A non-fatal check: an ASSERT would return here and skip the store's own TearDown.
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    StoreWithFace::TearDown();
  }
  // A manikin, active: the target objects are looked up for it.
  static void Activate() {
    long id = 0;
    ASSERT_EQ(korvel_test::CreateTypologyManikin("M", &id), KVSERR_OK);
    ASSERT_EQ(KVS_SetActiveManikin(id), KVSERR_OK);
  }
  // A target point of the name; its identifier.
  static long Target(const char* name) {
    kvs_geometry_object o{};
    o.name = const_cast<char*>(name);
    o.type = GT_POINT;
    long id = -1;
    // EXPECT, because ASSERT needs a function returning void. The name is only lent for the call,
    // and o is not released.
    EXPECT_EQ(KVS_DefineTargetRestriObject(0, &o, &id), KVSERR_OK);
    return id;
  }
  static kvs_geometry_object_ref Ref(int type, unsigned long id) {
    // The store identifier fills both number fields, so a reference still untouched can be told
    // from a converted one.
    return kvs_geometry_object_ref{type, static_cast<int>(id), static_cast<long>(id), nullptr};
  }
  // As a member it is built before SetUp() and destroyed after TearDown(), so it outlasts
  // KVS_Init() and KVS_End().
  korvel_test::StandardBodyInstallation installation_;
};

TEST(GeoObjConversionPlain, CircleAnglesBecomeDegrees) {
  kvs_geometry_object arc{};
  arc.type = GT_CIRCLE;
  arc.data.circle = tCircle{5, 0, M_PI, {1, 2, 3}, {1, 0, 0}, {0, 1, 0}};
  ASSERT_EQ(ConvertGeoBaseObjectToTempArchObject(&arc), 0);
  EXPECT_EQ(arc.data.circle.startAngle, 0.0);
  // M_PI is a rounded pi, hence the tolerance; the start angle 0 stays exactly 0 under scaling.
  EXPECT_NEAR(arc.data.circle.endAngle, 180.0, 1e-12);
  EXPECT_EQ(arc.data.circle.radius, 5.0);
  // Types without references or angles stay as they were.
  kvs_geometry_object p{}, before{};
  p.type = before.type = GT_POINT;
  p.data.point = before.data.point = {1, 2, 3};
  ASSERT_EQ(ConvertGeoBaseObjectToTempArchObject(&p), 0);
  EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
  EXPECT_EQ(ConvertGeoBaseObjectToTempArchObject(nullptr), KVSERR_NULL_POINTER);
}

TEST_F(GeoObjConversion, ReferencesNameTheTargetsOfTheSameName) {
  Activate();
  const long s = Target("S");
  long c[4];
  for (int i = 0; i < 4; ++i) c[i] = Target(("c" + std::to_string(i)).c_str());

  Rec cs;
  ASSERT_EQ(KGS_GetData(GT_CONS, cons[2], &cs.g), 0);
  ASSERT_EQ(ConvertGeoBaseObjectToTempArchObject(&cs.g), 0);
  // Target() defines points only, so this type cannot have come from the target that was found.
  EXPECT_EQ(cs.g.data.cons.actualSurface.typeOfObj, GT_BSPLINE_SURFACE);
  EXPECT_EQ(cs.g.data.cons.actualSurface.objGlobalID, s);
  // Type 0 with both identifiers -1 is an empty reference. Here it comes with result 0; a failed
  // look-up leaves the same values but returns an error.
  EXPECT_EQ(cs.g.data.cons.sekCurveId.typeOfObj, 0);
  EXPECT_EQ(cs.g.data.cons.sekCurveId.objLocalID, -1);
  EXPECT_EQ(cs.g.data.cons.sekCurveId.objGlobalID, -1);

  Rec f;
  ASSERT_EQ(KGS_GetData(GT_FACE, face, &f.g), 0);
  ASSERT_EQ(ConvertGeoBaseObjectToTempArchObject(&f.g), 0);
  EXPECT_EQ(f.g.data.face.actualSurface.objGlobalID, s);
  const tFaceBoundary& loop = f.g.data.face.boundaries[0];
  ASSERT_EQ(loop.numOfCurveOnSurface, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(loop.curveOnSurfaceParts[i].curveOnSurfaceId.objGlobalID, c[i]);
    EXPECT_EQ(loop.curveOnSurfaceParts[i].curveOnSurfaceId.typeOfObj, GT_CONS);
  }

  kvs_geometry_object_ref members[2] = {Ref(GT_FACE, face), Ref(GT_POINT, point)};
  const long fTarget = Target("F"), pTarget = Target("P");
  // No Rec here: the member array is a local one and not to be released. The conversion rewrites
  // it in place, so the checks read members directly.
  kvs_geometry_object g{};
  g.type = GT_GROUP;
  g.data.group = tGroup{2, members};
  ASSERT_EQ(ConvertGeoBaseObjectToTempArchObject(&g), 0);
  EXPECT_EQ(members[0].objGlobalID, fTarget);
  EXPECT_EQ(members[0].typeOfObj, GT_FACE);
  EXPECT_EQ(members[1].objGlobalID, pTarget);
}

TEST_F(GeoObjConversion, ConvertedStoreGeometryDefinesTheKernelsTargets) {
  // The surface, its curves and the face read from the store, converted and
  // defined one after the other: each definition finds what it refers to.
  Activate();
  Rec s;
  ASSERT_EQ(KGS_GetData(GT_BSPLINE_SURFACE, surface, &s.g), 0);
  ASSERT_EQ(ConvertGeoBaseObjectToTempArchObject(&s.g), 0);
  long id = -1;
  ASSERT_EQ(KVS_DefineTargetRestriObject(0, &s.g, &id), KVSERR_OK);
  for (unsigned long c : cons) {
    Rec r;
    ASSERT_EQ(KGS_GetData(GT_CONS, c, &r.g), 0);
    // The look-up goes by name, so the surface must already be defined as a target here, and the
    // curves before the face is converted.
    ASSERT_EQ(ConvertGeoBaseObjectToTempArchObject(&r.g), 0);
    ASSERT_EQ(KVS_DefineTargetRestriObject(0, &r.g, &id), KVSERR_OK) << r.g.name;
  }
  Rec f;
  ASSERT_EQ(KGS_GetData(GT_FACE, face, &f.g), 0);
  ASSERT_EQ(ConvertGeoBaseObjectToTempArchObject(&f.g), 0);
  const long code = KVS_DefineTargetRestriObject(0, &f.g, &id);
  // A healed face counts as defined too; the look-up by name below confirms its identifier.
  EXPECT_TRUE(code == KVSERR_OK || code == KVSERR_TARGET_OBJECT_HEALED) << code;
  long found = 0;
  ASSERT_EQ(KVS_GetTargetRestriObjectId(0, "F", &found), KVSERR_OK);
  EXPECT_EQ(found, id);
  // Unconverted, the face's references name no target object.
  Rec raw;
  ASSERT_EQ(KGS_GetData(GT_FACE, face, &raw.g), 0);
  StrFreeF2(&raw.g.name, nullptr, 0);
  // With a name of its own the record cannot fail merely because "F" is already defined. The
  // string is allocated because Rec hands the record to DestroyGeoObjCont.
  raw.g.name = StrNewF2("F2", nullptr, 0);
  EXPECT_EQ(KVS_DefineTargetRestriObject(0, &raw.g, &id), KVSERR_DEFINE_TARGET_OBJECT);
}

TEST_F(GeoObjConversion, TheFirstFailingLookupEndsTheConversion) {
  const long pTarget = Target("P");
  kvs_geometry_object_ref members[3] = {Ref(GT_POINT, point), Ref(GT_FACE, face),
                                        Ref(GT_CONS, cons[1])};
  // "P" and "c1" get targets, "F" does not, so the second member is the one that fails and the
  // third would succeed if it were reached.
  Target("c1");
  kvs_geometry_object g{};
  g.type = GT_GROUP;
  g.data.group = tGroup{3, members};
  // Without an active manikin the first look-up fails already.
  EXPECT_EQ(ConvertGeoBaseObjectToTempArchObject(&g), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(members[0].objGlobalID, -1);
  EXPECT_EQ(members[1].objGlobalID, static_cast<long>(face));
  // The failed attempt overwrote this reference with -1, so it is rebuilt; the other two still
  // hold their store identifiers.
  members[0] = Ref(GT_POINT, point);
  Activate();
  EXPECT_EQ(ConvertGeoBaseObjectToTempArchObject(&g), KVSERR_UNKNOWN_TARGET_OBJECT);
  EXPECT_EQ(members[0].objGlobalID, pTarget);
  EXPECT_EQ(members[0].typeOfObj, GT_POINT);
  EXPECT_EQ(members[1].typeOfObj, 0);
  EXPECT_EQ(members[1].objLocalID, -1);
  EXPECT_EQ(members[1].objGlobalID, -1);
  EXPECT_EQ(members[2].typeOfObj, GT_CONS);
  // Still the store identifier although "c1" has a target: the loop stopped at the face.
  EXPECT_EQ(members[2].objGlobalID, static_cast<long>(cons[1]));

  // A reference to no store object has no name to look up; a curve on
  // surface that fails keeps its secondary reference.
  Rec cs;
  ASSERT_EQ(KGS_GetData(GT_CONS, cons[0], &cs.g), 0);
  cs.g.data.cons.actualSurface.objGlobalID = 987654;
  // 77 is a marker: an emptied reference would read -1, so finding 77 afterwards shows that the
  // failing surface ended the conversion first.
  cs.g.data.cons.sekCurveId.objGlobalID = 77;
  EXPECT_EQ(ConvertGeoBaseObjectToTempArchObject(&cs.g), KVSERR_UNKNOWN_TARGET_OBJECT);
  EXPECT_EQ(cs.g.data.cons.actualSurface.objGlobalID, -1);
  EXPECT_EQ(cs.g.data.cons.sekCurveId.objGlobalID, 77);
}

}  // namespace KORVEL_UNITY_ID

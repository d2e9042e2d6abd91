// Store geometry found by name.
#include "topocon/CTopoObjReference.h"

#include <gtest/gtest.h>

#include <cstring>

#include "miscgeom/tests/store_fixture.h"

namespace KORVEL_UNITY_ID {

using TopoObjReference = korvel_test::StoreWithFace;

// A record released at the end of the scope.
struct Rec {
  kvs_geometry_object g;
  // Zeroed so the destructor finds null pointers, not stray ones, if no read ever fills the
  // record.
  Rec() { std::memset(&g, 0, sizeof g); }
  ~Rec() { DestroyGeoObjCont(&g); }
};

TEST_F(TopoObjReference, AKnownNameReadsWhatTheStoreReads) {
  Rec resolved, direct;
  ASSERT_TRUE(CTopoObjReference::resolveObjectReference("F", &resolved.g));
  // The same face read directly by its local id gives the expected values; each record owns its
  // arrays and is released separately.
  ASSERT_EQ(KGS_GetData(GT_FACE, face, &direct.g), 0);
  const tFace &a = resolved.g.data.face, &b = direct.g.data.face;
  EXPECT_STREQ(resolved.g.name, "F");
  EXPECT_EQ(resolved.g.type, GT_FACE);
  EXPECT_EQ(a.actualSurface.objGlobalID, static_cast<long>(surface));
  EXPECT_EQ(a.actualSurface.typeOfObj, b.actualSurface.typeOfObj);
  // Asserted, since a wrong count must end the test before boundaries[0] is indexed.
  ASSERT_EQ(a.numOfBoundaries, 1);
  ASSERT_EQ(a.numOfBoundaries, b.numOfBoundaries);
  ASSERT_EQ(a.boundaries[0].numOfCurveOnSurface, 4);
  for (int i = 0; i < 4; ++i) {
    const tCurveOnSurfacePart &pa = a.boundaries[0].curveOnSurfaceParts[i],
                              &pb = b.boundaries[0].curveOnSurfaceParts[i];
    // Comparing with the fixture's curves too, in order, catches an error that both reads share.
    EXPECT_EQ(pa.curveOnSurfaceId.objGlobalID, static_cast<long>(cons[i]));
    EXPECT_EQ(pa.curveOnSurfaceId.objGlobalID, pb.curveOnSurfaceId.objGlobalID);
    EXPECT_EQ(pa.curveOnSurfaceLower, pb.curveOnSurfaceLower);
    EXPECT_EQ(pa.curveOnSurfaceUpper, pb.curveOnSurfaceUpper);
  }
  Rec p;
  ASSERT_TRUE(CTopoObjReference::resolveObjectReference("P", &p.g));
  EXPECT_EQ(p.g.type, GT_POINT);
  EXPECT_EQ(p.g.data.point.y, 2.0);
}

TEST_F(TopoObjReference, AnUnknownNameLeavesTheOutputUntouched) {
  // Plain records, not Rec, whose destructor would treat the 0x5a bytes as pointers to release.
  kvs_geometry_object out, before;
  // With a nonzero fill, even clearing the name pointer before a failed look-up would show in the
  // memcmp.
  std::memset(&out, 0x5a, sizeof out);
  std::memcpy(&before, &out, sizeof out);
  for (const char* name : {"nothing", ""}) {
    EXPECT_FALSE(CTopoObjReference::resolveObjectReference(name, &out)) << name;
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0) << name;
  }
  EXPECT_FALSE(CTopoObjReference::resolveObjectReference("F", nullptr));
  // A group has no geometry record to read.
  Rec g;
  // Held in a Rec because a failed read, unlike a failed look-up, can leave something to release.
  EXPECT_FALSE(CTopoObjReference::resolveObjectReference("G", &g.g));
}

}  // namespace KORVEL_UNITY_ID

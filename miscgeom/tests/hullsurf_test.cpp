// The hull-surface interface: the empty computation, the release of a
// result and the polygon print.
#include "miscgeom/hullsurf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/memory.h"

namespace KORVEL_UNITY_ID {

TEST(HullSurface, TheComputationIsEmptyAndItsReleaseChangesNothing) {
  tHullSurfaceResult r;
  std::memset(&r, 0x5a, sizeof r);  // whatever the caller's record held
  addHullSurfaceConstraints(&r);
  setHullSurfaceSmoothness(0.5);
  EXPECT_EQ(getNumberOfPointsConstraints(), 0);
  clearHullSurfaceConstraints();
  ASSERT_EQ(computeHullSurface(&r), &r);
  EXPECT_EQ(r.surface, nullptr);
  EXPECT_EQ(r.firstCount, 0);
  EXPECT_EQ(r.first, nullptr);
  EXPECT_EQ(r.secondCount, 0);
  EXPECT_EQ(r.second, nullptr);
  EXPECT_EQ(DestroyHullSurfaceResult(&r), 0);
  EXPECT_EQ(r.surface, nullptr);
  EXPECT_EQ(r.first, nullptr);
  EXPECT_EQ(DestroyHullSurfaceResult(nullptr), 0);
}

TEST(HullSurface, AFilledResultIsReleasedWhole) {
  // Every block of a filled result goes (the sanitizer build reports what
  // stays); blocks behind a count of 0 are not the mesh's to free.
  double unowned = 0;
  auto* mesh = static_cast<tHullSurfaceMesh*>(std::calloc(1, sizeof(tHullSurfaceMesh)));
  mesh->firstCount = 2;
  mesh->first = static_cast<double*>(std::malloc(2 * sizeof(double)));
  mesh->secondCount = 0;
  mesh->second = &unowned;
  mesh->numOfRows = 3;
  mesh->rowsA = static_cast<double**>(std::malloc(3 * sizeof(double*)));
  mesh->rowsB = static_cast<double**>(std::malloc(3 * sizeof(double*)));
  for (int i = 0; i < 3; ++i) {
    mesh->rowsA[i] = static_cast<double*>(std::malloc(4 * sizeof(double)));
    mesh->rowsB[i] = static_cast<double*>(std::malloc(4 * sizeof(double)));
  }
  tHullSurfaceResult r{mesh, 1, nullptr, 2, nullptr};
  r.first = static_cast<double*>(MemAllocF2(sizeof(double), "test", __LINE__));
  r.second = static_cast<double*>(MemAllocF2(2 * sizeof(double), "test", __LINE__));
  EXPECT_EQ(DestroyHullSurfaceResult(&r), 0);
  EXPECT_EQ(r.surface, nullptr);
  EXPECT_EQ(r.first, nullptr);
  EXPECT_EQ(r.second, nullptr);
  EXPECT_EQ(r.firstCount, 0);
  EXPECT_EQ(r.secondCount, 0);
}

TEST(HullSurface, APolygonPrintsOneNumberedLinePerPoint) {
  t3DPoint pts[2] = {{1.0, 2.25, -3.0}, {10.04, 0.0, 7.5}};
  const t3DPolygon polygon{2, pts};
  ::testing::internal::CaptureStdout();
  printPolygon(&polygon);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "1.: 1.0 2.2 -3.0\n2.: 10.0 0.0 7.5\n");
}

}  // namespace KORVEL_UNITY_ID

// Surfaces from grid points: 7 x 7 samples of z = 0.001 (x² + y²) over
// [-100, 100]², each method against the points (distances measured by Open
// CASCADE on the surface rebuilt from the record), gap filling, skinning of
// uneven rows and the record's polynomial flag and weights.
#include "geom/gridsurface.h"

#include <gtest/gtest.h>

#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <cmath>
#include <vector>

#include "geom/gridsurface_detail.h"
#include "geom/tests/shape_fixture.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/queries.h"

namespace KORVEL_UNITY_ID {

double Height(double x, double y) { return 0.001 * (x * x + y * y); }

// n rows of m points each (row i at y_i, point j at x_j).
struct Grid {
  Grid(int rows, int points) : count(rows, points), data(rows), valid(rows) {
    for (int i = 0; i < rows; ++i) {
      const double y = -100 + 200.0 * i / (rows - 1);
      for (int j = 0; j < points; ++j) {
        const double x = -100 + 200.0 * j / (points - 1);
        data[i].insert(data[i].end(), {x, y, Height(x, y)});
        valid[i].push_back(1);
      }
    }
    Refresh();
  }
  void Refresh() {
    rowPtr.clear();
    validPtr.clear();
    for (auto& r : data) rowPtr.push_back(r.data());
    for (auto& v : valid) validPtr.push_back(v.data());
    for (std::size_t i = 0; i < data.size(); ++i) count[i] = static_cast<int>(data[i].size() / 3);
  }
  int Make(kvs_geometry_object& rec, double tol, int method) {
    return CreateSurfaceFromGridPoints(static_cast<int>(data.size()), count.data(), rowPtr.data(),
                                       validPtr.data(), &rec, tol, method);
  }
  std::vector<int> count;
  std::vector<std::vector<double>> data;
  std::vector<std::vector<int>> valid;
  std::vector<double*> rowPtr;
  std::vector<int*> validPtr;
};

// The record as an Open CASCADE surface.
Handle(Geom_BSplineSurface) Rebuild(const tBSplineSurface& s) {
  auto knots = [](const double* k, int n, TColStd_Array1OfReal*& kn, TColStd_Array1OfInteger*& m) {
    std::vector<double> u;
    std::vector<int> mult;
    for (int i = 0; i < n; ++i) {
      if (!u.empty() && std::fabs(k[i] - u.back()) < 1e-12) {
        ++mult.back();
      } else {
        u.push_back(k[i]);
        mult.push_back(1);
      }
    }
    kn = new TColStd_Array1OfReal(1, static_cast<int>(u.size()));
    m = new TColStd_Array1OfInteger(1, static_cast<int>(u.size()));
    for (std::size_t i = 0; i < u.size(); ++i) {
      kn->SetValue(static_cast<int>(i) + 1, u[i]);
      m->SetValue(static_cast<int>(i) + 1, mult[i]);
    }
  };
  TColgp_Array2OfPnt poles(1, s.numOfControlPtsU, 1, s.numOfControlPtsV);
  TColStd_Array2OfReal w(1, s.numOfControlPtsU, 1, s.numOfControlPtsV);
  for (int i = 0; i < s.numOfControlPtsU; ++i)
    for (int j = 0; j < s.numOfControlPtsV; ++j) {
      const t3DPoint& p = s.controlPts[i][j];
      poles(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
      w(i + 1, j + 1) = s.weights[i][j];
    }
  TColStd_Array1OfReal *ku, *kv;
  TColStd_Array1OfInteger *mu, *mv;
  knots(s.knotsU, s.numOfKnotsU, ku, mu);
  knots(s.knotsV, s.numOfKnotsV, kv, mv);
  Handle(Geom_BSplineSurface) out =
      s.bspType == BT_RATIONAL
          ? new Geom_BSplineSurface(poles, w, *ku, *kv, *mu, *mv, s.ordU - 1, s.ordV - 1)
          : new Geom_BSplineSurface(poles, *ku, *kv, *mu, *mv, s.ordU - 1, s.ordV - 1);
  delete ku;
  delete kv;
  delete mu;
  delete mv;
  return out;
}

// The largest distance of the grid's points from the record's surface.
double Worst(const Grid& g, const kvs_geometry_object& rec) {
  Handle(Geom_BSplineSurface) s = Rebuild(rec.data.bsplineSurface);
  double worst = 0.0;
  for (const auto& row : g.data)
    for (std::size_t j = 0; j < row.size(); j += 3) {
      GeomAPI_ProjectPointOnSurf p(gp_Pnt(row[j], row[j + 1], row[j + 2]), s);
      worst = std::max(worst, p.NbPoints() > 0 ? p.LowerDistance() : 1e9);
    }
  return worst;
}

TEST(GridSurface, EachMethodMeetsThePoints) {
  struct Case {
    const char* name;
    int method;
    double tol, allowed;
  };
  const Case cases[] = {
      {"interpolation", 0, 0.1, 1e-6},
      {"approximation", 1, 0.1, 0.1},
      {"fit", 2, 0.1, 0.1},
      {"net", 3, 0.1, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g(7, 7);
    kvs_geometry_object rec{};
    ASSERT_EQ(g.Make(rec, c.tol, c.method), 0);
    EXPECT_EQ(rec.type, GT_BSPLINE_SURFACE);
    EXPECT_EQ(rec.name, nullptr);
    EXPECT_LE(Worst(g, rec), c.allowed);
    // Not rational: the polynomial flag and weights 1.
    const tBSplineSurface& s = rec.data.bsplineSurface;
    EXPECT_EQ(s.bspType, BT_POLYNOMIAL);
    for (int i = 0; i < s.numOfControlPtsU; ++i)
      for (int j = 0; j < s.numOfControlPtsV; ++j) EXPECT_EQ(s.weights[i][j], 1.0);
    EXPECT_EQ(s.umin, s.knotsU[0]);
    EXPECT_EQ(s.umax, s.knotsU[s.numOfKnotsU - 1]);
    EXPECT_EQ(s.numOfKnotsU, s.numOfControlPtsU + s.ordU);
    DestroyGeoObjCont(&rec);
  }
}

TEST(GridSurface, GapsAndErrors) {
  // A missing last point: 2, nothing made.
  {
    Grid g(7, 7);
    g.valid[3][6] = 0;
    kvs_geometry_object rec{};
    EXPECT_EQ(g.Make(rec, 0.1, 1), 2);
    EXPECT_EQ(rec.type, 0);
    g.valid[3][6] = 1;
    g.valid[2][0] = 0;
    EXPECT_EQ(g.Make(rec, 0.1, 1), 2);
  }
  // A missing middle point is filled on its row's curve, midway between its
  // neighbours, and the surface still meets the true points.
  {
    Grid g(7, 7);
    const double truth[3] = {g.data[2][9], g.data[2][10], g.data[2][11]};
    g.data[2][9] = g.data[2][10] = g.data[2][11] = 1e6;
    g.valid[2][3] = 0;
    kvs_geometry_object rec{};
    ASSERT_EQ(g.Make(rec, 0.1, 1), 0);
    EXPECT_NEAR(g.data[2][10], truth[1], 1e-9);  // in the row's plane
    EXPECT_NEAR(g.data[2][9], truth[0], 0.5);    // near x = 0
    EXPECT_NEAR(g.data[2][11], Height(g.data[2][9], g.data[2][10]), 0.05);
    g.data[2][9] = truth[0];
    g.data[2][11] = truth[2];
    EXPECT_LE(Worst(g, rec), 0.15);
    DestroyGeoObjCont(&rec);
  }
  // The fill interpolates the row's measured points: the filled point is
  // the same at every tolerance, lies on the curve through them (built
  // here by Open CASCADE with the same chord-length parameters) and, at
  // x = 0 on the row y = 0, near the parabola's z = 0.
  for (double tol : {0.1, 1e-3}) {
    SCOPED_TRACE(tol);
    Grid g(7, 7);
    Handle(TColgp_HArray1OfPnt) measured = new TColgp_HArray1OfPnt(1, 6);
    for (int j = 0, k = 1; j < 7; ++j)
      if (j != 3)
        measured->SetValue(k++,
                           gp_Pnt(g.data[3][3 * j], g.data[3][3 * j + 1], g.data[3][3 * j + 2]));
    GeomAPI_Interpolate through(measured, Standard_False, Precision::Confusion());
    through.Perform();
    ASSERT_TRUE(through.IsDone());
    const Handle(Geom_BSplineCurve) curve = through.Curve();
    const auto param = [&](int k) {
      GeomAPI_ProjectPointOnCurve at(measured->Value(k), curve);
      return at.LowerDistanceParameter();
    };
    const gp_Pnt expected = curve->Value(0.5 * (param(3) + param(4)));
    g.valid[3][3] = 0;
    g.data[3][9] = g.data[3][10] = g.data[3][11] = 1e6;
    kvs_geometry_object rec{};
    ASSERT_EQ(g.Make(rec, tol, 1), 0);
    EXPECT_NEAR(g.data[3][9], expected.X(), 1e-6);
    EXPECT_NEAR(g.data[3][10], expected.Y(), 1e-6);
    EXPECT_NEAR(g.data[3][11], expected.Z(), 1e-6);
    EXPECT_NEAR(g.data[3][11], 0.0, 0.005);
    DestroyGeoObjCont(&rec);
  }
  // An unknown method touches nothing.
  {
    Grid g(7, 7);
    kvs_geometry_object rec{};
    rec.type = 4711;
    EXPECT_EQ(g.Make(rec, 0.1, 4), 11);
    EXPECT_EQ(rec.type, 4711);
  }
}

TEST(GridSurface, UnevenRowsAreSkinned) {
  for (int method : {0, 1, 4}) {
    SCOPED_TRACE(method);
    Grid g(5, 7);
    // Row 1 and 3 with five points each over the same span.
    for (int i : {1, 3}) {
      const double y = g.data[i][1];
      g.data[i].clear();
      for (int j = 0; j < 5; ++j) {
        const double x = -100 + 50.0 * j;
        g.data[i].insert(g.data[i].end(), {x, y, Height(x, y)});
      }
    }
    g.Refresh();
    kvs_geometry_object rec{};
    ASSERT_EQ(g.Make(rec, 0.1, method), 0);
    EXPECT_LE(Worst(g, rec), 0.2);
    DestroyGeoObjCont(&rec);
  }
}

TEST(GridSurface, RecordOfRationalSurfaces) {
  struct Case {
    const char* name;
    Handle(Geom_BSplineSurface) surface;
    int flag;
  };
  const Case cases[] = {
      {"rational both ways", shape_test::Sphere(10), BT_RATIONAL},
      {"rational in u only", shape_test::Cylinder(10, 20), BT_RATIONAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle(Geom_BSplineSurface) open = Handle(Geom_BSplineSurface)::DownCast(c.surface->Copy());
    if (open->IsUPeriodic()) open->SetUNotPeriodic();
    if (open->IsVPeriodic()) open->SetVNotPeriodic();
    bs3_surface s = bs3_surface_of(open);
    kvs_geometry_object rec{};
    ASSERT_TRUE(surfaceToGridRecord(s, rec));
    EXPECT_EQ(rec.data.bsplineSurface.bspType, c.flag);
    bool notOne = false;
    for (int i = 0; i < rec.data.bsplineSurface.numOfControlPtsU; ++i)
      for (int j = 0; j < rec.data.bsplineSurface.numOfControlPtsV; ++j)
        notOne = notOne || std::fabs(rec.data.bsplineSurface.weights[i][j] - 1) > 1e-9;
    EXPECT_TRUE(notOne);
    // The record rebuilt gives the surface back.
    Handle(Geom_BSplineSurface) back = Rebuild(rec.data.bsplineSurface);
    for (double u : {0.1, 0.7})
      for (double v : {0.2, 0.9}) {
        const double uu = c.surface->UKnot(1) +
                          u * (c.surface->UKnot(c.surface->NbUKnots()) - c.surface->UKnot(1));
        const double vv = c.surface->VKnot(1) +
                          v * (c.surface->VKnot(c.surface->NbVKnots()) - c.surface->VKnot(1));
        EXPECT_LT(back->Value(uu, vv).Distance(c.surface->Value(uu, vv)), 1e-9);
      }
    DestroyGeoObjCont(&rec);
    bs3_surface_delete(s);
  }
}

}  // namespace KORVEL_UNITY_ID

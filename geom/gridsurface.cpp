// Surfaces from grids of measured points, on the modeller's surface
// interpolation, approximation, curve-net and skinning services.
#include "geom/gridsurface.h"

#include <cstring>
#include <vector>

#include "geom/gridsurface_detail.h"
#include "geom/kgs_frame.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/fitting.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/transform.h"

using kgs_frame::Guarded;
using kgs_frame::NewArray;

namespace {

// Turns rows of measured xyz points into one B-spline surface and returns it as a plain geometry
// record. The exported entry point runs Grid, which checks the arguments and picks a construction;
// surfaceToGridRecord then copies the modeller's surface into newly allocated arrays. Rows of
// unequal length are skinned, while equal rows follow the method number: 0 interpolates, 1 fills
// gaps and approximates, 2 fits, 3 builds a net of curves. Bodies and faces made on the way are
// temporary, so the surface is copied out of them before they are deleted.
constexpr const char* kModule = "gridsurface.cxx";

// A row is a flat run of x, y, z, so point 2 starts at offset 6. The index j must be below the
// row's point count.
SPAposition Point(double** rows, int row, int j) {
  const double* p = rows[row] + 3 * j;
  return SPAposition(p[0], p[1], p[2]);
}

// A wire body through the points within the tolerance: 0, 3 (no edge) or 5
// (no wire).
int RowWire(const std::vector<SPAposition>& pts, double tol, BODY*& wire) {
  wire = nullptr;
  bs3_curve c = bs3_curve_interp(static_cast<int>(pts.size()), pts.data(), nullptr, nullptr, tol);
  EDGE* edge = nullptr;
  const bool made = c != nullptr && api_mk_ed_bs3_curve(c, edge).ok() && edge != nullptr;
  // The outcome is already held in `made`, so the curve can be freed here for both paths.
  bs3_curve_delete(c);
  if (!made) return 3;
  if (!api_make_ewire(1, &edge, wire).ok()) {
    // No wire took the edge over, so it has to be deleted separately.
    api_del_entity(edge);
    wire = nullptr;
    return 5;
  }
  return 0;
}

// The B-spline surface of a body's first face (null when none).
bs3_surface FirstSurface(BODY* body) {
  ENTITY_LIST faces;
  if (body == nullptr || !api_get_faces(body, faces).ok()) return nullptr;
  const auto* face = dynamic_cast<const FACE*>(faces.first());
  const auto* spline = face != nullptr ? dynamic_cast<const SPLINE*>(face->geometry()) : nullptr;
  return spline != nullptr ? spline->def() : nullptr;
}

// Fills the missing points of one row along the curve that interpolates
// its measured points: 0, or 2 when the first or last point is missing.
int FillRow(double* row, int n, const int* valid) {
  if (n <= 0) return 0;
  // Measured end points keep the fill loop in bounds: every gap then has a measured point before
  // it, so j - 1 is at least 0, and one after it, so the search for b stops.
  if (valid[0] == 0 || valid[n - 1] == 0) return 2;
  std::vector<SPAposition> measured;
  for (int j = 0; j < n; ++j)
    if (valid[j] != 0) measured.emplace_back(row[3 * j], row[3 * j + 1], row[3 * j + 2]);
  if (static_cast<int>(measured.size()) == n) return 0;
  // The curve passes through every measured point: a fitting tolerance
  // would let the modeller approximate the row instead, and the filled
  // points would move with the tolerance.
  bs3_curve c =
      bs3_curve_interp(static_cast<int>(measured.size()), measured.data(), nullptr, nullptr, 0.0);
  if (c == nullptr) return 0;
  for (int j = 0; j < n;) {
    if (valid[j] != 0) {
      ++j;
      continue;
    }
    const int a = j - 1;  // the measured point before the run
    int b = j;
    while (valid[b] == 0) ++b;  // the one after it (the last point is measured)
    // The gap is filled at equal parameter steps between its two measured neighbours. With flags
    // 1, 0, 0, 1, a is 0 and b is 3; if ta is 0 and tb is 0.9, the step is 0.3 and points 1 and 2
    // are evaluated at 0.3 and 0.6.
    const double ta =
        bs3_curve_estimate_param(c, SPAposition(row[3 * a], row[3 * a + 1], row[3 * a + 2]));
    const double tb =
        bs3_curve_estimate_param(c, SPAposition(row[3 * b], row[3 * b + 1], row[3 * b + 2]));
    const double step = (tb - ta) / (b - a);
    for (int k = 1; k < b - a; ++k) {
      const SPAposition p = bs3_curve_eval(c, ta + k * step);
      row[3 * (a + k)] = p.x();
      row[3 * (a + k) + 1] = p.y();
      row[3 * (a + k) + 2] = p.z();
    }
    j = b;
  }
  bs3_curve_delete(c);
  return 0;
}

// Lays a surface across one wire per row, which is why the rows may differ in length. Gives 6 when
// skinning cannot be started, 8 when no surface results and 9 when a wire cannot be deleted.
int Skin(int rowCount, const int* pointsPerRow, double** rows, double tol, bs3_surface& out) {
  std::vector<BODY*> wires;
  for (int i = 0; i < rowCount; ++i) {
    std::vector<SPAposition> pts;
    for (int j = 0; j < pointsPerRow[i]; ++j) pts.push_back(Point(rows, i, j));
    BODY* w = nullptr;
    RowWire(pts, tol, w);
    wires.push_back(w);
  }
  auto drop = [&] {
    for (BODY* w : wires)
      if (w != nullptr) api_del_entity(w);
  };
  if (!api_initialize_skinning().ok()) {
    drop();
    return 6;
  }
  BODY* sheet = nullptr;
  const bool skinned = api_skin_wires(rowCount, wires.data(), sheet).ok() && sheet != nullptr;
  // Ends the skinning session before the result is examined, so the failure return below is
  // covered too.
  api_terminate_skinning();
  if (!skinned) {
    drop();
    return 8;
  }
  for (BODY* w : wires)
    if (w != nullptr && !api_del_entity(w).ok()) {
      api_del_entity(sheet);
      return 9;
    }
  // The copy must come before the sheet is deleted, because FirstSurface only points into it.
  out = bs3_surface_copy(FirstSurface(sheet));
  api_del_entity(sheet);
  return out != nullptr ? 0 : 8;
}

// Runs curves along the rows and across them through the same points, so every row needs n points.
// Any failure to build the surface gives 10.
int Net(int rowCount, int n, double** rows, double tol, bs3_surface& out) {
  std::vector<BODY*> rowWires, columns;
  for (int i = 0; i < rowCount; ++i) {
    std::vector<SPAposition> pts;
    for (int j = 0; j < n; ++j) pts.push_back(Point(rows, i, j));
    BODY* w = nullptr;
    // Row and column curves share each grid point. Held to half the tolerance, they stay within
    // the full one of each other there: with 0.02, each may be off by 0.01.
    RowWire(pts, tol / 2, w);
    rowWires.push_back(w);
  }
  for (int j = 0; j < n; ++j) {
    std::vector<SPAposition> pts;
    for (int i = 0; i < rowCount; ++i) pts.push_back(Point(rows, i, j));
    BODY* w = nullptr;
    RowWire(pts, tol / 2, w);
    columns.push_back(w);
  }
  BODY* sheet = nullptr;
  // Each count belongs to the array after it: n columns, then rowCount rows.
  const bool made = api_net_wires(n, columns.data(), rowCount, rowWires.data(), sheet, tol).ok() &&
                    sheet != nullptr;
  for (BODY* w : rowWires)
    if (w != nullptr) api_del_entity(w);
  for (BODY* w : columns)
    if (w != nullptr) api_del_entity(w);
  if (!made) return 10;
  out = bs3_surface_copy(FirstSurface(sheet));
  api_del_entity(sheet);
  return out != nullptr ? 0 : 10;
}

int Grid(int rowCount, const int* pointsPerRow, double** rows, int** valid,
         kvs_geometry_object* surface, double tol, int method) {
  if (rowCount < 2 || pointsPerRow == nullptr || rows == nullptr || surface == nullptr) return 8;
  for (int i = 0; i < rowCount; ++i)
    if (rows[i] == nullptr || pointsPerRow[i] < 2) return 8;
  bool equal = true;
  for (int i = 1; i < rowCount; ++i) equal = equal && pointsPerRow[i] == pointsPerRow[0];
  const int n = pointsPerRow[0];
  bs3_surface s = nullptr;
  int rc = 0;
  // Unequal rows are skinned whatever the method number says, and `valid` is then not read.
  if (!equal) {
    rc = Skin(rowCount, pointsPerRow, rows, tol, s);
  } else if (method == 0 || method == 2) {
    // The rows one after the other.
    std::vector<SPAposition> grid;
    for (int i = 0; i < rowCount; ++i)
      for (int j = 0; j < n; ++j) grid.push_back(Point(rows, i, j));
    s = method == 0 ? bs3_surface_intp(rowCount, n, grid.data())
                    : bs3_surface_fit(tol, rowCount, n, grid.data());
    if (s == nullptr) rc = 10;
  } else if (method == 1) {
    if (valid == nullptr) return 8;
    for (int i = 0; i < rowCount; ++i) {
      if (valid[i] == nullptr) return 8;
      // Filled points are written into the caller's own rows. A row with a missing end point stops
      // the work with 2.
      if (const int r = FillRow(rows[i], n, valid[i])) return r;
    }
    // Column by column: point j of row i at j * rowCount + i.
    std::vector<SPAposition> grid;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < rowCount; ++i) grid.push_back(Point(rows, i, j));
    splgrid g;
    // The dimensions are swapped to match the column order: with 3 rows of 4 points, point 2 of
    // row 1 is at 2 * 3 + 1 = 7.
    g.set_gridpts_array(n, rowCount, grid.data());
    FACE* face = nullptr;
    if (!api_face_spl_apprx(g, tol, face).ok() || face == nullptr) return 10;
    const auto* spline = dynamic_cast<const SPLINE*>(face->geometry());
    s = spline != nullptr ? bs3_surface_copy(spline->def()) : nullptr;
    api_del_entity(face);
    if (s == nullptr) rc = 10;
  } else if (method == 3) {
    rc = Net(rowCount, n, rows, tol, s);
  } else {
    return 11;
  }
  if (rc != 0) {
    bs3_surface_delete(s);
    return rc;
  }
  // Built in a local record, so the caller's one is untouched on failure. On success the
  // assignment hands over the array pointers, and the arrays with them.
  kvs_geometry_object record;
  const bool ok = surfaceToGridRecord(s, record);
  bs3_surface_delete(s);
  if (!ok) return 10;
  *surface = record;
  return 0;
}

}  // namespace

bool surfaceToGridRecord(bs3_surface surface, kvs_geometry_object& record) {
  int du = 0, dv = 0, nu = 0, nv = 0;
  bool rational = false;
  std::vector<SPAposition> pts;
  std::vector<double> weights, ku, kv;
  if (surface == nullptr ||
      !bs3_surface_to_array(surface, du, dv, rational, nu, nv, pts, weights, ku, kv) ||
      ku.empty() || kv.empty())
    return false;
  // Fields not set below read as zero. A false return above leaves the record as it was.
  std::memset(&record, 0, sizeof record);
  record.type = GT_BSPLINE_SURFACE;
  tBSplineSurface& b = record.data.bsplineSurface;
  b.bspType = rational ? BT_RATIONAL : BT_POLYNOMIAL;
  // The record stores orders, not degrees: a cubic direction has degree 3 and order 4.
  b.ordU = du + 1;
  b.ordV = dv + 1;
  b.numOfKnotsU = static_cast<int>(ku.size());
  b.numOfKnotsV = static_cast<int>(kv.size());
  b.knotsU = NewArray<double>(b.numOfKnotsU, kModule);
  b.knotsV = NewArray<double>(b.numOfKnotsV, kModule);
  std::memcpy(b.knotsU, ku.data(), sizeof(double) * ku.size());
  std::memcpy(b.knotsV, kv.data(), sizeof(double) * kv.size());
  b.numOfControlPtsU = nu;
  b.numOfControlPtsV = nv;
  b.controlPts = NewArray<t3DPoint*>(nu, kModule);
  b.weights = NewArray<double*>(nu, kModule);
  for (int i = 0; i < nu; ++i) {
    b.controlPts[i] = NewArray<t3DPoint>(nv, kModule);
    b.weights[i] = NewArray<double>(nv, kModule);
    for (int j = 0; j < nv; ++j) {
      // The modeller's list runs through v first: with nv = 3, control point (2, 1) is entry 7.
      const auto k = static_cast<std::size_t>(i * nv + j);
      b.controlPts[i][j] = t3DPoint{pts[k].x(), pts[k].y(), pts[k].z()};
      // Polynomial surfaces get weights of 1, so the weight array is filled for both types.
      b.weights[i][j] = rational ? weights[k] : 1.0;
    }
  }
  b.umin = ku.front();
  b.umax = ku.back();
  b.vmin = kv.front();
  b.vmax = kv.back();
  return true;
}

extern "C" int CreateSurfaceFromGridPoints(int rowCount, const int* pointsPerRow, double** rows,
                                           int** valid, kvs_geometry_object* surface,
                                           double tolerance, int method) {
  return static_cast<int>(Guarded(10L, [&]() -> long {
    return Grid(rowCount, pointsPerRow, rows, valid, surface, tolerance, method);
  }));
}

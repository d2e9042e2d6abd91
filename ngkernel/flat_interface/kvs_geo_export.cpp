/*
 * Turns a geometry object into a plain text record and, when environment variables ask for it,
 * appends that record to a file. Each record starts with a marker line, the name and the type
 * code; the type then selects one helper that writes the body. The helpers share one Writer, which
 * collects the lines in memory, so the file is touched only after the record is complete. Counts
 * come before the data they measure. When a count or array fails a check, -1 is written in the
 * place reached and the helper returns, while everything written earlier stays in the record.
 */
#include "ngkernel/flat_interface/kvs_geo_export.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A relative name, so the file lands in the current working directory of the process.
const char* const kFileName = "KorvelTargetGeometry.dat";

// Collects the record as lines; each call of a writing method ends its line, so the order of calls
// is the file format.
class Writer {
 public:
  void text(const char* s) {
    out_ += s ? s : "";
    out_ += '\n';
  }
  void count(long n) { line("%ld", n); }
  void code(int n) { line("%d", n); }
  // Fixed notation with 19 decimals: 2.5 becomes 2.5000000000000000000. Magnitudes far below 1
  // lose digits, and 1e-20 comes out as zero. The decimal sign follows the C locale of the
  // process.
  void value(double x) { line("%5.19f", x); }
  void point(const t3DPoint& p) { line("%5.19f %5.19f %5.19f", p.x, p.y, p.z); }
  void pair(double u, double v) { line("%5.19f %5.19f", u, v); }
  void values(const double* x, long n) {
    for (long i = 0; i < n; ++i) value(x[i]);
  }
  // Prints the message, writes the -1 that marks a cut record; the caller
  // then ends the record.
  void cut(const char* message) {
    std::printf("#KVExIm# -> %s\n", message);
    std::fflush(stdout);
    count(-1);
  }
  const std::string& str() const { return out_; }

 private:
  template <class... A>
  void line(const char* format, A... args) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length the full text needs without its terminator, so a result of
    // exactly 256 is already too long for the buffer. Ordinary coordinates fit, but a double near
    // 1e308 alone takes over 300 characters and goes through the string sized to n + 1, whose
    // extra terminator is then dropped.
    if (n >= static_cast<int>(sizeof buffer)) {
      std::string big(static_cast<std::size_t>(n) + 1, '\0');
      std::snprintf(&big[0], big.size(), format, args...);
      big.resize(static_cast<std::size_t>(n));
      out_ += big;
    } else if (n > 0) {
      out_ += buffer;
    }
    out_ += '\n';
  }
  std::string out_;
};

// A count and the array it counts: false (and the record cut with the
// message) for a negative count or a missing array behind a positive one.
template <class T>
bool present(Writer& w, long n, const T* array, const char* message, const char* negative) {
  if (n < 0) {
    w.cut(negative);
    return false;
  }
  // A null array is accepted when the count is 0. On success nothing is written, so the caller
  // still has to write the count itself.
  if (n > 0 && !array) {
    w.cut(message);
    return false;
  }
  return true;
}

void polyline(Writer& w, const tPolyline& p) {
  if (!present(w, p.numOfPoints, p.points, "PolyLine export: Error array points is NULL",
               "PolyLine export: Error count numOfPoints is negative")) {
    return;
  }
  w.count(p.numOfPoints);
  for (int i = 0; i < p.numOfPoints; ++i) w.point(p.points[i]);
}

void polyCurve(Writer& w, const tPolyCurve& c) {
  if (!present(w, c.numOfSegments, c.segments, "PolyLine export: Error array segments is NULL",
               "PolyLine export: Error count numOfSegments is negative")) {
    return;
  }
  w.count(c.numOfSegments);
  for (int s = 0; s < c.numOfSegments; ++s) {
    const tPolyCurveSegment& g = c.segments[s];
    // The segments before this one are already in the record, so here -1 stands where the order of
    // this segment would be.
    if (g.order < 0) return w.cut("PolyLine export: Error count order is negative");
    if (g.order > 0 && (!g.weights || !g.denominator)) {
      return w.cut("PolyLine export: Error array weights or denominator is NULL");
    }
    w.count(g.order);
    for (int k = 0; k < g.order; ++k) {
      // The three coefficients share one line as u, v, w, and the denominator follows on its own
      // line.
      w.point({g.weights[k].u, g.weights[k].v, g.weights[k].w});
      w.value(g.denominator[k]);
    }
  }
  // The limits are needed even for a curve without segments, since one more limit than segments is
  // written: 2 segments give 3 limits, 0 segments give 1.
  if (!c.limits) return w.cut("PolyLine export: Error array limits is NULL");
  w.values(c.limits, static_cast<long>(c.numOfSegments) + 1);
  w.count(c.polyType);
}

void polySurface(Writer& w, const tPolySurface& s) {
  const char* const rows_u = "PolySurface export: Error array limitsS or segments is NULL";
  const char* const rows_v = "PolySurface export: Error array limitsT or segments is NULL";
  if (s.numOfSegmentsU < 0 || s.numOfSegmentsV < 0) {
    return w.cut("PolySurface export: Error count numOfSegments is negative");
  }
  const int nu = s.numOfSegmentsU, nv = s.numOfSegmentsV;
  // Tested before the first count is written, so -1 replaces the U count; a failure in the V tests
  // below comes after it and replaces the V count.
  if (nu > 0 && (!s.limitsS || !s.segments)) return w.cut(rows_u);
  w.count(nu);
  // Every row of patches is there before any is read.
  if (nv > 0 && (!s.limitsT || (nu > 0 && !s.segments[0]))) return w.cut(rows_v);
  // Row 0 was tested in the condition above. With nv equal to 0 the row pointers are never
  // followed and may be null.
  for (int i = 1; i < nu; ++i) {
    if (nv > 0 && !s.segments[i]) return w.cut(rows_v);
  }
  w.count(nv);
  w.values(s.limitsS, nu);
  w.values(s.limitsT, nv);
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      const tPolySurfacePatch& p = s.segments[i][j];
      const char* const missing = "BSplineCurve export: Error array weights or denominator is NULL";
      if (p.ordU < 0 || p.ordV < 0) {
        return w.cut("PolySurface export: Error count order is negative");
      }
      // A patch with either order 0 has no coefficients, so its arrays may be missing; both orders
      // are still written. Otherwise each row is tested before the orders go out, so a cut never
      // falls inside a patch.
      if (p.ordU > 0 && p.ordV > 0) {
        if (!p.weights || !p.denominators) return w.cut(missing);
        for (int a = 0; a < p.ordU; ++a) {
          if (!p.weights[a] || !p.denominators[a]) return w.cut(missing);
        }
      }
      w.count(p.ordU);
      w.count(p.ordV);
      // The test of ordV keeps the loop off rows that were not checked above.
      for (int a = 0; a < p.ordU && p.ordV > 0; ++a) {
        for (int b = 0; b < p.ordV; ++b) {
          const tCoefficient& c = p.weights[a][b];
          w.point({c.u, c.v, c.w});
          w.value(p.denominators[a][b]);
        }
      }
    }
  }
  w.count(s.polyType);
}

void bsplineCurve(Writer& w, const tBSplineCurve& c) {
  w.count(c.bspType);
  // Type and order are written unchecked, ahead of the first count that can cut the record.
  w.count(c.order);
  if (!present(w, c.numOfKnots, c.knots, "BSplineCurve export: Error array knots is NULL",
               "BSplineCurve export: Error count numOfKnots is negative")) {
    return;
  }
  w.count(c.numOfKnots);
  w.values(c.knots, c.numOfKnots);
  const char* const points = "BSplineCurve export: Error array controlPts or weights is NULL";
  if (!present(w, c.numOfControlPts, c.controlPts, points,
               "BSplineCurve export: Error count numOfControlPts is negative") ||
      !present(w, c.numOfControlPts, c.weights, points, points)) {
    return;
  }
  w.count(c.numOfControlPts);
  for (int i = 0; i < c.numOfControlPts; ++i) {
    w.point(c.controlPts[i]);
    w.value(c.weights[i]);
  }
  w.value(c.tmin);
  w.value(c.tmax);
}

void bsplineSurface(Writer& w, const tBSplineSurface& s) {
  w.count(s.bspType);
  w.count(s.ordU);
  w.count(s.ordV);
  if (!present(w, s.numOfKnotsU, s.knotsU, "PSplineSurface export: Error array knotsU is NULL",
               "PSplineSurface export: Error count numOfKnotsU is negative")) {
    return;
  }
  w.count(s.numOfKnotsU);
  w.values(s.knotsU, s.numOfKnotsU);
  if (!present(w, s.numOfKnotsV, s.knotsV, "PSplineSurface export: Error array knotsV is NULL",
               "PSplineSurface export: Error count numOfKnotsV is negative")) {
    return;
  }
  w.count(s.numOfKnotsV);
  w.values(s.knotsV, s.numOfKnotsV);
  const char* const net = "PSplineSurface export: Error array controlPts or weights is NULL";
  const int nu = s.numOfControlPtsU, nv = s.numOfControlPtsV;
  if (nu < 0 || nv < 0) {
    return w.cut("PSplineSurface export: Error count numOfControlPts is negative");
  }
  if (nu > 0 && (!s.controlPts || !s.weights)) return w.cut(net);
  // All rows are tested before the two counts are written, so a missing row gives -1 in place of
  // the U count and no partial net.
  for (int i = 0; i < nu && nv > 0; ++i) {
    if (!s.controlPts[i] || !s.weights[i]) return w.cut(net);
  }
  w.count(nu);
  w.count(nv);
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      w.point(s.controlPts[i][j]);
      w.value(s.weights[i][j]);
    }
  }
  w.value(s.umin);
  w.value(s.umax);
  w.value(s.vmin);
  w.value(s.vmax);
}

void cons(Writer& w, const tCurveOnSurface& c) {
  if (!present(w, c.numKnots, c.knots, "Cons export: Error array knots is NULL",
               "Cons export: Error count numKnots is negative")) {
    return;
  }
  w.count(c.numKnots);
  w.values(c.knots, c.numKnots);
  if (!present(w, c.numCtrlPoints, c.ctrlPoints,
               "Cons export: Error array ctrlPoints or weights is NULL",
               "Cons export: Error count numCtrlPoints is negative")) {
    return;
  }
  w.count(c.numCtrlPoints);
  for (int i = 0; i < c.numCtrlPoints; ++i) w.pair(c.ctrlPoints[i].u, c.ctrlPoints[i].v);
  if (c.weights) {
    w.count(c.numCtrlPoints);
    w.values(c.weights, c.numCtrlPoints);
  } else {
    w.count(0);
  }
  w.count(c.order);
  w.value(c.sekCurveLower);
  w.value(c.sekCurveUpper);
}

void face(Writer& w, const tFace& f) {
  if (!present(w, f.numOfBoundaries, f.boundaries, "Face export: array boundaries is NULL",
               "Face export: count numOfBoundaries is negative")) {
    return;
  }
  w.count(f.numOfBoundaries);
  for (int i = 0; i < f.numOfBoundaries; ++i) {
    const tFaceBoundary& b = f.boundaries[i];
    // A bad boundary ends the record at its own count; the counts of the boundaries before it
    // remain.
    if (!present(w, b.numOfCurveOnSurface, b.curveOnSurfaceParts,
                 "Face export: array curveOnSurfaceParts is NULL",
                 "Face export: count numOfCurveOnSurface is negative")) {
      return;
    }
    w.count(b.numOfCurveOnSurface);
  }
}

void triangles(Writer& w, const tTriangleListData& t) {
  const char* const missing = "TriangleList export: array listOfTriangles is NULL";
  if (!present(w, t.numOfTriangles, t.listOfTriangles, missing,
               "TriangleList export: count numOfTriangles is negative")) {
    return;
  }
  // Every corner pointer is tested before the triangle count is written, because the corners are
  // dereferenced further down.
  for (int i = 0; i < t.numOfTriangles; ++i) {
    for (const t3DPoint* v : t.listOfTriangles[i].vertices) {
      if (!v) return w.cut(missing);
    }
  }
  w.count(t.numOfTriangles);
  if (!present(w, t.numOfPoints, t.listOfPoints, "TriangleList export: array listOfPoints is NULL",
               "TriangleList export: count numOfPoints is negative")) {
    return;
  }
  w.count(t.numOfPoints);
  // Both counts come first, then the corners triangle by triangle, then the point list. Corners
  // are written as coordinates, not as indices, so a point shared by two triangles appears once
  // for each.
  for (int i = 0; i < t.numOfTriangles; ++i) {
    for (const t3DPoint* v : t.listOfTriangles[i].vertices) w.point(*v);
  }
  for (int i = 0; i < t.numOfPoints; ++i) w.point(t.listOfPoints[i]);
}

}  // namespace

// Only the presence of the variables counts, so an empty value also switches the mode, and the
// import variable overrides the export one. They are read anew on each call.
bool kvs_target_geometry_export_mode() {
  return std::getenv("EXPORT_KV_TARGET_GEOM") != nullptr &&
         std::getenv("IMPORT_KV_TARGET_GEOM") == nullptr;
}

// The type decides which member of data is read, so it must match what the object holds. Building
// the record touches no file, but a cut prints its message to stdout.
std::string kvs_target_geometry_record(const kvs_geometry_object& o) {
  Writer w;
  w.text("+++++");
  w.text(o.name);  // a missing name is written as an empty line
  w.code(o.type);
  switch (o.type) {
    case GT_POINT:
      w.point(o.data.point);
      break;
    case GT_LINE:
    case GT_LINE_SEGMENT:
      w.point(o.data.line.p1);
      w.point(o.data.line.p2);
      break;
    case GT_POLYLINE:
      polyline(w, o.data.polyline);
      break;
    case GT_POLYNOMIAL_CURVE:
      polyCurve(w, o.data.polyCurve);
      break;
    case GT_CIRCLE: {
      const tCircle& c = o.data.circle;
      w.value(c.radius);
      w.value(c.startAngle);
      w.value(c.endAngle);
      w.point(c.center);
      w.point(c.majorAxis);
      w.point(c.minorAxis);
      break;
    }
    case GT_PLANE:
      w.value(o.data.plane.nx);
      w.value(o.data.plane.ny);
      w.value(o.data.plane.nz);
      w.value(o.data.plane.d);
      break;
    case GT_POLYNOMIAL_SURFACE:
      polySurface(w, o.data.polySurface);
      break;
    case GT_BSPLINE_CURVE:
      bsplineCurve(w, o.data.bsplineCurve);
      break;
    case GT_BSPLINE_SURFACE:
      bsplineSurface(w, o.data.bsplineSurface);
      break;
    case GT_CONS:
      cons(w, o.data.cons);
      break;
    case GT_FACE:
      face(w, o.data.face);
      break;
    case GT_TRIANGLE_LIST:
      triangles(w, o.data.triangleList);
      break;
    default:  // groups and every other code: no body
      break;
  }
  return w.str();
}

void kvs_write_target_geometry(const kvs_geometry_object& object) {
  if (!kvs_target_geometry_export_mode()) return;
  // Append mode lets records pile up over calls and runs. When the file cannot be opened the
  // object is silently skipped, before its record is built.
  std::FILE* file = std::fopen(kFileName, "a");
  if (!file) return;
  const std::string record = kvs_target_geometry_record(object);
  std::fwrite(record.data(), 1, record.size(), file);
  std::fclose(file);
}

#include "base/geoausg.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <string>

namespace {

const char* TypeName(int type) {
  switch (type) {
    case GT_ALL:
      return "GT_ALL";
    case GT_POINT:
      return "GT_POINT";
    case GT_LINE:
      return "GT_LINE";
    case GT_POLYLINE:
      return "GT_POLYLINE";
    case GT_POLYNOMIAL_CURVE:
      return "GT_POLYNOMIAL_CURVE";
    case GT_CIRCLE:
      return "GT_CIRCLE";
    case GT_PLANE:
      return "GT_PLANE";
    case GT_POLYNOMIAL_SURFACE:
      return "GT_POLYNOMIAL_SURFACE";
    case GT_BSPLINE_CURVE:
      return "GT_BSPLINE_CURVE";
    case GT_BSPLINE_SURFACE:
      return "GT_BSPLINE_SURFACE";
    case GT_CONS:
      return "GT_CONS";
    case GT_FACE:
      return "GT_FACE";
    case GT_GROUP:
      return "GT_GROUP";
    case GT_LINE_SEGMENT:
      return "GT_LINE_SEGMENT";
    default:
      return "unbekannter geometrischer Typ";
  }
}

const char* BspTypeName(int type) {
  switch (type) {
    case BT_RATIONAL:
      return "BT_RATIONAL";
    case BT_POLYNOMIAL:
      return "BT_POLYNOMIAL";
    default:
      return "unbekannter B-Spline-Typ";
  }
}

// Extra blanks that keep the members of an element aligned with its index.
int IndexIndent(long index) {
  if (index >= 10 && index <= 99) return 1;
  if (index >= 100 && index <= 999) return 2;
  return 0;
}

constexpr int kFieldIndent = 23;
constexpr int kFieldClose = 19;
constexpr int kElementIndent = 12;
constexpr int kSubElementIndent = 16;

// Line writer that remembers the result of the last line break.
class Writer {
 public:
  explicit Writer(FILE* out) : out_(out) {}

  void Text(const char* text) { std::fputs(text, out_); }
  void Blanks(int n) {
    for (int i = 0; i < n; ++i) std::fputc(' ', out_);
  }
  void Line(int indent, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
    Blanks(indent);
    va_list args;
    va_start(args, fmt);
    std::vfprintf(out_, fmt, args);
    va_end(args);
    End();
  }
  void End() { last_ = std::fputc('\n', out_); }
  int last() const { return last_; }

  // Field lines of the payload's struct.
  void Int(const char* name, long v) { Line(kFieldIndent, "%s = %ld", name, v); }
  void Dbl(const char* name, double v) { Line(kFieldIndent, "%s = %g", name, v); }
  void Ptr(const char* name, const void* p) {
    Line(kFieldIndent, "%s = 0x%" PRIxPTR, name, reinterpret_cast<std::uintptr_t>(p));
  }
  void CloseFields() {
    Line(kFieldClose, "}");
    End();
  }

  // A reference block among the fields.
  void Ref(const char* name, const kvs_geometry_object_ref& r, int inner, int close) {
    Line(kFieldIndent, "%s = struct {", name);
    RefMembers(r, inner);
    Line(close, "}");
  }
  void RefMembers(const kvs_geometry_object_ref& r, int inner) {
    Line(inner, "typeOfObj = %s", TypeName(r.typeOfObj));
    Line(inner, "objLocalID = %d", r.objLocalID);
    Line(inner, "objGlobalID = %ld", r.objGlobalID);
  }

 private:
  FILE* out_;
  int last_ = 0;
};

std::string Idx(long i) { return "[" + std::to_string(i) + "]"; }
std::string Idx(long i, long j) { return Idx(i) + Idx(j); }

void Doubles(Writer& w, const char* name, const double* v, long n) {
  if (!v) return;
  for (long i = 0; i < n; ++i) w.Line(kElementIndent, "%s%s = %g", name, Idx(i).c_str(), v[i]);
  w.End();
}

void Coefficient(Writer& w, const std::string& idx, const tCoefficient& c, int inner, int close) {
  w.Line(kSubElementIndent, "weights%s = struct {", idx.c_str());
  w.Line(inner, "u = %g", c.u);
  w.Line(inner, "v = %g", c.v);
  w.Line(inner, "w = %g", c.w);
  w.Line(close, "}");
}

void Point(Writer& w, int indent, const char* name, const std::string& idx, const t3DPoint& p,
           int inner, int close) {
  w.Line(indent, "%s%s = struct {", name, idx.c_str());
  w.Line(inner, "x = %g", p.x);
  w.Line(inner, "y = %g", p.y);
  w.Line(inner, "z = %g", p.z);
  w.Line(close, "}");
}

void PolyCurve(Writer& w, const tPolyCurve& c) {
  w.Int("numOfSegments", c.numOfSegments);
  w.Ptr("segments", c.segments);
  w.Ptr("limits", c.limits);
  w.CloseFields();
  Doubles(w, "limits", c.limits, c.numOfSegments + 1L);
  if (!c.segments) return;
  for (int i = 0; i < c.numOfSegments; ++i) {
    const tPolyCurveSegment& s = c.segments[i];
    const int ii = IndexIndent(i);
    w.Line(kElementIndent, "segments%s = struct {", Idx(i).c_str());
    w.Line(37 + ii, "order = %d", s.order);
    w.Line(37 + ii, "weights = 0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(s.weights));
    w.Line(33 + ii, "}");
    for (int k = 0; s.weights && k < s.order; ++k) {
      const int ki = IndexIndent(k);
      Coefficient(w, Idx(k), s.weights[k], 40 + ki, 36 + ki);
    }
    w.End();
  }
}

void PolySurface(Writer& w, const tPolySurface& s) {
  w.Int("numOfSegmentsU", s.numOfSegmentsU);
  w.Int("numOfSegmentsV", s.numOfSegmentsV);
  w.Ptr("limitsS", s.limitsS);
  w.Ptr("limitsT", s.limitsT);
  w.Ptr("segments", s.segments);
  w.CloseFields();
  Doubles(w, "limitsS", s.limitsS, s.numOfSegmentsU + 1L);
  Doubles(w, "limitsT", s.limitsT, s.numOfSegmentsV + 1L);
  if (!s.segments) return;
  for (int i = 0; i < s.numOfSegmentsU; ++i) {
    if (!s.segments[i]) continue;
    for (int j = 0; j < s.numOfSegmentsV; ++j) {
      const tPolySurfacePatch& p = s.segments[i][j];
      const int ii = IndexIndent(i) + IndexIndent(j);
      w.Line(kElementIndent, "segments%s = struct {", Idx(i, j).c_str());
      w.Line(40 + ii, "ordU = %d", p.ordU);
      w.Line(40 + ii, "ordV = %d", p.ordV);
      w.Line(40 + ii, "weights = 0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(p.weights));
      w.Line(36 + ii, "}");
      for (int k = 0; p.weights && k < p.ordU; ++k)
        for (int l = 0; p.weights[k] && l < p.ordV; ++l) {
          const int ki = IndexIndent(k) + IndexIndent(l);
          Coefficient(w, Idx(k, l), p.weights[k][l], 43 + ki, 39 + ki);
        }
      w.End();
    }
  }
}

void BSplineCurve(Writer& w, const tBSplineCurve& c) {
  w.Line(kFieldIndent, "bspType = %s", BspTypeName(c.bspType));
  w.Int("order", c.order);
  w.Int("numOfKnots", c.numOfKnots);
  w.Ptr("knots", c.knots);
  w.Int("numOfControlPts", c.numOfControlPts);
  w.Ptr("controlPts", c.controlPts);
  w.Ptr("weights", c.weights);
  w.Dbl("tmin", c.tmin);
  w.Dbl("tmax", c.tmax);
  w.CloseFields();
  Doubles(w, "knots", c.knots, c.numOfKnots);
  if (c.controlPts) {
    for (int i = 0; i < c.numOfControlPts; ++i) {
      const int ii = IndexIndent(i);
      Point(w, kElementIndent, "controlPts", Idx(i), c.controlPts[i], 39 + ii, 35 + ii);
    }
    w.End();
  }
  Doubles(w, "weights", c.weights, c.numOfControlPts);
}

void BSplineSurface(Writer& w, const tBSplineSurface& s) {
  w.Line(kFieldIndent, "bspType = %s", BspTypeName(s.bspType));
  w.Int("ordU", s.ordU);
  w.Int("ordV", s.ordV);
  w.Int("numOfKnotsU", s.numOfKnotsU);
  w.Ptr("knotsU", s.knotsU);
  w.Int("numOfKnotsV", s.numOfKnotsV);
  w.Ptr("knotsV", s.knotsV);
  w.Int("numOfControlPtsU", s.numOfControlPtsU);
  w.Int("numOfControlPtsV", s.numOfControlPtsV);
  w.Ptr("controlPts", s.controlPts);
  w.Ptr("weights", s.weights);
  w.Dbl("umin", s.umin);
  w.Dbl("umax", s.umax);
  w.Dbl("vmin", s.vmin);
  w.Dbl("vmax", s.vmax);
  w.CloseFields();
  Doubles(w, "knotsU", s.knotsU, s.numOfKnotsU);
  Doubles(w, "knotsV", s.knotsV, s.numOfKnotsV);
  if (s.controlPts) {
    for (int i = 0; i < s.numOfControlPtsU; ++i)
      for (int j = 0; s.controlPts[i] && j < s.numOfControlPtsV; ++j) {
        const int ii = IndexIndent(i) + IndexIndent(j);
        Point(w, kElementIndent, "controlPts", Idx(i, j), s.controlPts[i][j], 42 + ii, 38 + ii);
      }
    w.End();
  }
  if (s.weights) {
    for (int i = 0; i < s.numOfControlPtsU; ++i)
      for (int j = 0; s.weights[i] && j < s.numOfControlPtsV; ++j)
        w.Line(kElementIndent, "weights%s = %g", Idx(i, j).c_str(), s.weights[i][j]);
    w.End();
  }
}

void Cons(Writer& w, const tCurveOnSurface& c) {
  w.Int("numKnots", c.numKnots);
  w.Ptr("knots", c.knots);
  w.Int("numCtrlPoints", c.numCtrlPoints);
  w.Ptr("ctrlPoints", c.ctrlPoints);
  if (c.weights)
    w.Ptr("weights", c.weights);
  else
    w.Line(kFieldIndent, "weights = <null pointer>");
  w.Int("order", c.order);
  w.Ref("actualSurface", c.actualSurface, 50, 46);
  w.Ref("sekCurveId", c.sekCurveId, 47, 43);
  w.Dbl("sekCurveLower", c.sekCurveLower);
  w.Dbl("sekCurveUpper", c.sekCurveUpper);
  w.CloseFields();
  Doubles(w, "knots", c.knots, c.numKnots);
  if (c.ctrlPoints) {
    for (int i = 0; i < c.numCtrlPoints; ++i) {
      const int ii = IndexIndent(i);
      w.Line(kElementIndent, "ctrlPoints%s = struct {", Idx(i).c_str());
      w.Line(39 + ii, "u = %g", c.ctrlPoints[i].u);
      w.Line(39 + ii, "v = %g", c.ctrlPoints[i].v);
      w.Line(35 + ii, "}");
    }
    w.End();
  }
  Doubles(w, "weights", c.weights, c.numCtrlPoints);
}

void Face(Writer& w, const tFace& f) {
  w.Int("numOfBoundaries", f.numOfBoundaries);
  w.Ptr("boundaries", f.boundaries);
  w.Ref("actualSurface", f.actualSurface, 50, 46);
  w.CloseFields();
  if (!f.boundaries) return;
  for (int i = 0; i < f.numOfBoundaries; ++i) {
    const tFaceBoundary& b = f.boundaries[i];
    const int ii = IndexIndent(i);
    w.Line(kElementIndent, "boundaries%s = struct {", Idx(i).c_str());
    w.Line(39 + ii, "numOfCurveOnSurface = %d", b.numOfCurveOnSurface);
    w.Line(39 + ii, "curveOnSurfaceParts = 0x%" PRIxPTR,
           reinterpret_cast<std::uintptr_t>(b.curveOnSurfaceParts));
    w.Line(35 + ii, "}");
    for (int j = 0; b.curveOnSurfaceParts && j < b.numOfCurveOnSurface; ++j) {
      const tCurveOnSurfacePart& p = b.curveOnSurfaceParts[j];
      const int ji = IndexIndent(j);
      w.Line(kSubElementIndent, "curveOnSurfaceParts%s = struct {", Idx(j).c_str());
      w.Line(52 + ji, "curveOnSurfaceId = struct {");
      w.RefMembers(p.curveOnSurfaceId, 82 + ji);
      w.Line(78 + ji, "}");
      w.Line(52 + ji, "curveOnSurfaceLower = %g", p.curveOnSurfaceLower);
      w.Line(52 + ji, "curveOnSurfaceUpper = %g", p.curveOnSurfaceUpper);
      w.Line(48 + ji, "}");
    }
    w.End();
  }
}

}  // namespace

extern "C" int GEOAUSG_KVSGeoObject(FILE* out, const char* title, const kvs_geometry_object* obj) {
  if (!out || !obj) return -1;
  Writer w(out);
  w.End();
  w.Line(0, "%s", title ? title : "");
  w.Line(0, "   Name   : %s", obj->name ? obj->name : "<null pointer>");
  w.Line(0, "   Type   : %s", TypeName(obj->type));
  w.Text("   Daten  : ");
  switch (obj->type) {
    case GT_POLYNOMIAL_CURVE:
      w.Line(0, "struct {");
      PolyCurve(w, obj->data.polyCurve);
      break;
    case GT_POLYNOMIAL_SURFACE:
      w.Line(0, "struct {");
      PolySurface(w, obj->data.polySurface);
      break;
    case GT_BSPLINE_CURVE:
      w.Line(0, "struct {");
      BSplineCurve(w, obj->data.bsplineCurve);
      break;
    case GT_BSPLINE_SURFACE:
      w.Line(0, "struct {");
      BSplineSurface(w, obj->data.bsplineSurface);
      break;
    case GT_CONS:
      w.Line(0, "struct {");
      Cons(w, obj->data.cons);
      break;
    case GT_FACE:
      w.Line(0, "struct {");
      Face(w, obj->data.face);
      break;
    default:
      w.Line(0, "fuer diesen Typ noch nicht implementiert !");
      break;
  }
  w.End();
  return w.last();
}

// Geometry object and colour material records on a byte stream.
#include "app/geometry/georec.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/cm_interface.h"
#include "base/memory.h"
#include "base/str.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
// The fixed block of a face segment.
constexpr int kSegmentBlock = 32;

// Little-endian writes; `ok` turns false at the first failed write.
class Out {
 public:
  explicit Out(FILE* f) : f_(f) {}
  void I32(long v) {
    const auto u = static_cast<uint32_t>(static_cast<int32_t>(v));
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    Bytes(b, 4);
  }
  void F64(double v) {
    uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    unsigned char b[8];
    for (int k = 0; k < 8; ++k) b[k] = static_cast<unsigned char>(u >> (8 * k));
    Bytes(b, 8);
  }
  void F32(float v) {
    uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    I32(static_cast<long>(static_cast<int32_t>(u)));
  }
  void Point(const t3DPoint& p) {
    F64(p.x);
    F64(p.y);
    F64(p.z);
  }
  void Bytes(const void* p, std::size_t n) {
    if (n && std::fwrite(p, 1, n, f_) != n) ok = false;
  }
  // A string inside a body: length without zero byte, the bytes.
  void Text(const char* s) {
    const std::size_t n = s ? std::strlen(s) : 0;
    I32(static_cast<long>(n));
    Bytes(s, n);
  }
  // A reference block of 16 bytes: type, local, global, the name's place.
  void Reference(const kvs_geometry_object_ref& r) {
    I32(r.typeOfObj);
    I32(r.objLocalID);
    I32(r.objGlobalID);
    I32(0);
  }
  bool ok = true;

 private:
  FILE* f_;
};

// Checked little-endian reads; arrays are counted against the bytes left
// in the stream and every allocation is kept until the read succeeds.
class In {
 public:
  explicit In(FILE* f) : f_(f) {
    const long at = std::ftell(f);
    if (at >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
      const long end = std::ftell(f);
      if (end >= at) left_ = static_cast<uint64_t>(end - at);
      std::fseek(f, at, SEEK_SET);
    }
  }
  ~In() {
    if (!keep_)
      for (void* p : owned_) MemFreeF2(&p, __FILE__, __LINE__);
  }
  In(const In&) = delete;
  In& operator=(const In&) = delete;
  void Keep() { keep_ = true; }

  bool Bytes(void* p, std::size_t n) {
    if (n > left_ || std::fread(p, 1, n, f_) != n) return ok = false;
    left_ -= n;
    return true;
  }
  bool I32(int32_t* v) {
    unsigned char b[4];
    if (!Bytes(b, 4)) return false;
    *v =
        static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                             static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool Int(int* v) {
    int32_t x = 0;
    if (!I32(&x)) return false;
    *v = x;
    return true;
  }
  bool F64(double* v) {
    unsigned char b[8];
    if (!Bytes(b, 8)) return false;
    uint64_t u = 0;
    for (int k = 7; k >= 0; --k) u = u << 8 | b[k];
    std::memcpy(v, &u, 8);
    return true;
  }
  bool F32(float* v) {
    int32_t x = 0;
    if (!I32(&x)) return false;
    std::memcpy(v, &x, 4);
    return true;
  }
  bool Point(t3DPoint* p) { return F64(&p->x) && F64(&p->y) && F64(&p->z); }
  // A count whose `each`-byte entries must still be in the stream.
  bool Count(int* n, std::size_t each) {
    if (!Int(n)) return false;
    if (*n < 0 || static_cast<uint64_t>(*n) * each > left_) return ok = false;
    return true;
  }
  // n entries of `each` bytes are still in the stream.
  bool Fits(uint64_t n, uint64_t each) {
    if (n > left_ / each) return ok = false;
    return true;
  }
  // n zeroed entries of T (null for 0); null with ok false when memory is short.
  template <typename T>
  T* Array(int n) {
    if (n <= 0) return nullptr;
    void* p = MemAlloc0F2(static_cast<std::size_t>(n) * sizeof(T), __FILE__, __LINE__);
    if (!p) {
      ok = false;
      return nullptr;
    }
    owned_.push_back(p);
    return static_cast<T*>(p);
  }
  // n bytes and a zero byte: a string (empty, not absent, for 0).
  bool String(int n, char** s) {
    char* p = Array<char>(n + 1);
    if (!p || !Bytes(p, static_cast<std::size_t>(n))) return false;
    *s = p;
    return true;
  }
  // A string inside a body: length, bytes.
  bool Text(char** s) {
    int n = 0;
    return Count(&n, 1) && String(n, s);
  }
  bool Reference(kvs_geometry_object_ref* r) {
    int32_t place = 0;
    int32_t global = 0;
    if (!Int(&r->typeOfObj) || !Int(&r->objLocalID) || !I32(&global) || !I32(&place)) return false;
    r->objGlobalID = global;
    return true;
  }
  bool ok = true;

 private:
  FILE* f_;
  uint64_t left_ = UINT64_MAX;
  std::vector<void*> owned_;
  bool keep_ = false;
};

void WriteBody(Out& o, const kvs_geometry_object& r) {
  switch (r.type) {
    case GT_POINT:
      o.Point(r.data.point);
      break;
    case GT_LINE:
    case GT_LINE_SEGMENT:
      o.Point(r.data.line.p1);
      o.Point(r.data.line.p2);
      break;
    case GT_POLYLINE: {
      const tPolyline& p = r.data.polyline;
      const int n = p.points ? p.numOfPoints : 0;
      o.I32(n);
      for (int k = 0; k < n; ++k) o.Point(p.points[k]);
      break;
    }
    case GT_CIRCLE: {
      const tCircle& c = r.data.circle;
      o.F64(c.radius);
      o.F64(c.startAngle);
      o.F64(c.endAngle);
      o.Point(c.center);
      o.Point(c.majorAxis);
      o.Point(c.minorAxis);
      break;
    }
    case GT_PLANE: {
      double d[12] = {};
      static_assert(sizeof r.data.planePV >= sizeof d, "plane block");
      std::memcpy(d, &r.data.planePV, sizeof d);
      for (double v : d) o.F64(v);
      break;
    }
    case GT_BSPLINE_CURVE: {
      const tBSplineCurve& c = r.data.bsplineCurve;
      o.I32(c.bspType);
      o.I32(c.order);
      const int k = c.knots ? c.numOfKnots : 0;
      o.I32(k);
      for (int i = 0; i < k; ++i) o.F64(c.knots[i]);
      const int n = c.controlPts ? c.numOfControlPts : 0;
      o.I32(n);
      for (int i = 0; i < n; ++i) o.Point(c.controlPts[i]);
      for (int i = 0; i < n; ++i) o.F64(c.weights ? c.weights[i] : 1.0);
      o.F64(c.tmin);
      o.F64(c.tmax);
      break;
    }
    case GT_BSPLINE_SURFACE: {
      const tBSplineSurface& s = r.data.bsplineSurface;
      o.I32(s.bspType);
      o.I32(s.ordU);
      o.I32(s.ordV);
      const int ku = s.knotsU ? s.numOfKnotsU : 0;
      o.I32(ku);
      for (int i = 0; i < ku; ++i) o.F64(s.knotsU[i]);
      const int kv = s.knotsV ? s.numOfKnotsV : 0;
      o.I32(kv);
      for (int i = 0; i < kv; ++i) o.F64(s.knotsV[i]);
      const int rows = s.controlPts ? s.numOfControlPtsU : 0;
      const int cols = s.controlPts ? s.numOfControlPtsV : 0;
      o.I32(rows);
      o.I32(cols);
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) o.Point(s.controlPts[i][j]);
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) o.F64(s.weights && s.weights[i] ? s.weights[i][j] : 1.0);
      o.F64(s.umin);
      o.F64(s.umax);
      o.F64(s.vmin);
      o.F64(s.vmax);
      break;
    }
    case GT_CONS: {
      const tCurveOnSurface& c = r.data.cons;
      o.I32(c.order);
      const int a = c.knots ? c.numKnots : 0;
      const int b = c.ctrlPoints ? c.numCtrlPoints : 0;
      const int w = c.weights ? b : 0;
      o.I32(a);
      o.I32(b);
      o.I32(w);
      for (int i = 0; i < a; ++i) o.F64(c.knots[i]);
      for (int i = 0; i < b; ++i) {
        o.F64(c.ctrlPoints[i].u);
        o.F64(c.ctrlPoints[i].v);
      }
      for (int i = 0; i < w; ++i) o.F64(c.weights[i]);
      o.Text(c.actualSurface.objName);
      o.Reference(c.sekCurveId);
      o.F64(c.sekCurveLower);
      o.F64(c.sekCurveUpper);
      break;
    }
    case GT_FACE: {
      const tFace& f = r.data.face;
      const int n = f.boundaries ? f.numOfBoundaries : 0;
      o.I32(n);
      for (int i = 0; i < n; ++i) {
        const tFaceBoundary& b = f.boundaries[i];
        const int m = b.curveOnSurfaceParts ? b.numOfCurveOnSurface : 0;
        o.I32(m);
        for (int j = 0; j < m; ++j) {
          const tCurveOnSurfacePart& p = b.curveOnSurfaceParts[j];
          o.Reference(p.curveOnSurfaceId);
          o.F64(p.curveOnSurfaceLower);
          o.F64(p.curveOnSurfaceUpper);
          o.Text(p.curveOnSurfaceId.objName);
        }
      }
      o.Text(f.actualSurface.objName);
      break;
    }
    default:  // groups, polynomial geometry, meshes, unknown codes: no body
      break;
  }
}

bool ReadBody(In& in, kvs_geometry_object* r) {
  switch (r->type) {
    case GT_POINT:
      return in.Point(&r->data.point);
    case GT_LINE:
    case GT_LINE_SEGMENT:
      return in.Point(&r->data.line.p1) && in.Point(&r->data.line.p2);
    case GT_POLYLINE: {
      tPolyline& p = r->data.polyline;
      if (!in.Count(&p.numOfPoints, 24)) return false;
      p.points = in.Array<t3DPoint>(p.numOfPoints);
      for (int k = 0; k < p.numOfPoints; ++k)
        if (!in.ok || !in.Point(&p.points[k])) return false;
      return in.ok;
    }
    case GT_CIRCLE: {
      tCircle& c = r->data.circle;
      return in.F64(&c.radius) && in.F64(&c.startAngle) && in.F64(&c.endAngle) &&
             in.Point(&c.center) && in.Point(&c.majorAxis) && in.Point(&c.minorAxis);
    }
    case GT_PLANE: {
      double d[12] = {};
      for (double& v : d)
        if (!in.F64(&v)) return false;
      std::memcpy(&r->data.planePV, d, sizeof d);
      return true;
    }
    case GT_BSPLINE_CURVE: {
      // A curve needs knots and control points: a record without either
      // is malformed (and the record's release frees its arrays only when
      // both counts are positive).
      tBSplineCurve& c = r->data.bsplineCurve;
      if (!in.Int(&c.bspType) || !in.Int(&c.order) || !in.Count(&c.numOfKnots, 8)) return false;
      if (c.numOfKnots == 0) return in.ok = false;
      c.knots = in.Array<double>(c.numOfKnots);
      for (int i = 0; i < c.numOfKnots; ++i)
        if (!in.ok || !in.F64(&c.knots[i])) return false;
      if (!in.Count(&c.numOfControlPts, 32)) return false;
      if (c.numOfControlPts == 0) return in.ok = false;
      c.controlPts = in.Array<t3DPoint>(c.numOfControlPts);
      c.weights = in.Array<double>(c.numOfControlPts);
      for (int i = 0; i < c.numOfControlPts; ++i)
        if (!in.ok || !in.Point(&c.controlPts[i])) return false;
      for (int i = 0; i < c.numOfControlPts; ++i)
        if (!in.F64(&c.weights[i])) return false;
      return in.F64(&c.tmin) && in.F64(&c.tmax);
    }
    case GT_BSPLINE_SURFACE: {
      // Likewise a surface needs knots and control points in both
      // directions.
      tBSplineSurface& s = r->data.bsplineSurface;
      if (!in.Int(&s.bspType) || !in.Int(&s.ordU) || !in.Int(&s.ordV) ||
          !in.Count(&s.numOfKnotsU, 8))
        return false;
      if (s.numOfKnotsU == 0) return in.ok = false;
      s.knotsU = in.Array<double>(s.numOfKnotsU);
      for (int i = 0; i < s.numOfKnotsU; ++i)
        if (!in.ok || !in.F64(&s.knotsU[i])) return false;
      if (!in.Count(&s.numOfKnotsV, 8)) return false;
      if (s.numOfKnotsV == 0) return in.ok = false;
      s.knotsV = in.Array<double>(s.numOfKnotsV);
      for (int i = 0; i < s.numOfKnotsV; ++i)
        if (!in.ok || !in.F64(&s.knotsV[i])) return false;
      int rows = 0, cols = 0;
      if (!in.Count(&rows, 1) || !in.Count(&cols, 1)) return false;
      if (rows == 0 || cols == 0) return in.ok = false;
      // Each of the rows x cols entries takes 32 bytes (point and weight).
      if (!in.Fits(static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols), 32)) return false;
      s.numOfControlPtsU = rows;
      s.numOfControlPtsV = cols;
      s.controlPts = in.Array<t3DPoint*>(rows);
      s.weights = in.Array<double*>(rows);
      for (int i = 0; i < rows; ++i) {
        if (!in.ok) return false;
        s.controlPts[i] = in.Array<t3DPoint>(cols);
        s.weights[i] = in.Array<double>(cols);
      }
      if (!in.ok) return false;
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
          if (!in.Point(&s.controlPts[i][j])) return false;
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
          if (!in.F64(&s.weights[i][j])) return false;
      return in.F64(&s.umin) && in.F64(&s.umax) && in.F64(&s.vmin) && in.F64(&s.vmax);
    }
    case GT_CONS: {
      tCurveOnSurface& c = r->data.cons;
      int w = 0;
      if (!in.Int(&c.order) || !in.Count(&c.numKnots, 8) || !in.Count(&c.numCtrlPoints, 16) ||
          !in.Count(&w, 8))
        return false;
      // Weights come one per control point or not at all.
      if (w != 0 && w != c.numCtrlPoints) return in.ok = false;
      c.knots = in.Array<double>(c.numKnots);
      c.ctrlPoints = in.Array<tParamPoint>(c.numCtrlPoints);
      c.weights = w >= 1 ? in.Array<double>(w) : nullptr;
      if (!in.ok) return false;
      for (int i = 0; i < c.numKnots; ++i)
        if (!in.F64(&c.knots[i])) return false;
      for (int i = 0; i < c.numCtrlPoints; ++i)
        if (!in.F64(&c.ctrlPoints[i].u) || !in.F64(&c.ctrlPoints[i].v)) return false;
      for (int i = 0; i < w; ++i)
        if (!in.F64(&c.weights[i])) return false;
      c.actualSurface.typeOfObj = GT_BSPLINE_SURFACE;
      return in.Text(&c.actualSurface.objName) && in.Reference(&c.sekCurveId) &&
             in.F64(&c.sekCurveLower) && in.F64(&c.sekCurveUpper);
    }
    case GT_FACE: {
      tFace& f = r->data.face;
      if (!in.Count(&f.numOfBoundaries, 4)) return false;
      f.boundaries = in.Array<tFaceBoundary>(f.numOfBoundaries);
      for (int i = 0; i < f.numOfBoundaries; ++i) {
        if (!in.ok) return false;
        tFaceBoundary& b = f.boundaries[i];
        int m = 0;
        if (!in.Count(&m, kSegmentBlock + 4)) return false;
        b.curveOnSurfaceParts = in.Array<tCurveOnSurfacePart>(m);
        if (!in.ok) return false;
        b.numOfCurveOnSurface = m;
        for (int j = 0; j < m; ++j) {
          tCurveOnSurfacePart& p = b.curveOnSurfaceParts[j];
          if (!in.Reference(&p.curveOnSurfaceId) || !in.F64(&p.curveOnSurfaceLower) ||
              !in.F64(&p.curveOnSurfaceUpper) || !in.Text(&p.curveOnSurfaceId.objName))
            return false;
        }
      }
      f.actualSurface.typeOfObj = GT_BSPLINE_SURFACE;
      return in.ok && in.Text(&f.actualSurface.objName);
    }
    case GT_GROUP:
      r->data.group.numOfObjects = 0;
      r->data.group.objects = nullptr;
      return true;
    default:
      return true;
  }
}

}  // namespace

extern "C" {

int KV_GeoObjWrite(const kvs_geometry_object* record, FILE* stream) {
  if (!record || !stream) return kFailed;
  Out o(stream);
  const std::size_t n = record->name ? std::strlen(record->name) + 1 : 0;
  o.I32(static_cast<long>(n));
  o.Bytes(record->name, n);
  o.I32(record->type);
  WriteBody(o, *record);
  return o.ok ? kOk : kFailed;
}

int KV_GeoObjRead(kvs_geometry_object* record, FILE* stream) {
  if (!record || !stream) return kFailed;
  In in(stream);
  kvs_geometry_object r{};
  int length = 0;
  if (!in.Count(&length, 1)) return kFailed;
  if (length > 0) {
    if (!in.String(length, &r.name)) return kFailed;
    r.name[length - 1] = '\0';
  }
  if (!in.Int(&r.type) || !ReadBody(in, &r) || !in.ok) return kFailed;
  in.Keep();
  // The caller's record takes what was read; types without a body keep
  // their data block.
  record->name = r.name;
  record->type = r.type;
  switch (r.type) {
    case GT_POINT:
    case GT_LINE:
    case GT_LINE_SEGMENT:
    case GT_POLYLINE:
    case GT_CIRCLE:
    case GT_PLANE:
    case GT_BSPLINE_CURVE:
    case GT_BSPLINE_SURFACE:
    case GT_CONS:
    case GT_FACE:
    case GT_GROUP:
      record->data = r.data;
      break;
    default:
      break;
  }
  return kOk;
}

int KV_GeoColWrite(const ColorMaterial* material, FILE* stream) {
  if (!stream) return kFailed;
  Out o(stream);
  tFullMaterial full{};
  const bool present = material && CM_GetFullMaterial(material, &full) == 0;
  if (!present) full = tFullMaterial{};
  o.I32(present ? 1 : 0);
  for (const float* colour : {full.ambient, full.diffuse, full.specular, full.emission})
    for (int k = 0; k < 4; ++k) o.F32(colour[k]);
  const char* texture = present ? CM_GetTextureFilename(material) : nullptr;
  o.Text(texture && *texture ? texture : nullptr);
  o.I32(present && CM_IsInvisible(material) ? 1 : 0);
  return o.ok ? kOk : kFailed;
}

int KV_GeoColRead(ColorMaterial** material, FILE* stream) {
  if (!material || !stream) return kFailed;
  *material = nullptr;
  In in(stream);
  int32_t present = 0, invisible = 0;
  tFullMaterial full{};
  if (!in.I32(&present)) return kFailed;
  for (float* colour : {full.ambient, full.diffuse, full.specular, full.emission})
    for (int k = 0; k < 4; ++k)
      if (!in.F32(&colour[k])) return kFailed;
  int length = 0;
  if (!in.Count(&length, 1)) return kFailed;
  std::string texture(static_cast<std::size_t>(length), '\0');
  if (length > 0 && !in.Bytes(&texture[0], texture.size())) return kFailed;
  if (!in.I32(&invisible)) return kFailed;
  if (!present) return kOk;
  ColorMaterial* made = nullptr;
  if (CM_CreateFromFullMaterial(&full, &made) != 0 || !made) return kFailed;
  if ((length > 0 && CM_SetTextureFilename(made, texture.c_str()) != 0) ||
      (invisible && CM_SetInvisibilityFlag(made, 1) != 0)) {
    CM_Destroy(&made);
    return kFailed;
  }
  *material = made;
  return kOk;
}

}  // extern "C"

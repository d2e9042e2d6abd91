// Arbitrary bytes as the data records of the environment display's own-data
// objects (KDS_EnvironObj_CreateWithData, then KDS_EnvironObj_UpdateWithData
// with a second record).  The input gives the data kind, the counts, the
// coordinates and, for triangle lists, every vertex, normal and texture
// pointer: null, an element of its array, an element just outside it, an
// address between two elements, or an element of another array.
//
// The arrays are always as long as their counts say (that is the caller's
// side of the contract); the pointers are not.  The target works out the
// expected answer itself: 44 for a data kind outside 1..5, 7 for an empty
// point, triangle or vertex array, 46 for any pointer outside its array,
// else an object.  A created object's copy is then walked through every
// triangle pointer, each of which must be an element of the copy's own
// arrays holding the value the caller's element held, so that a stray
// pointer taken over shows as an abort or a sanitizer finding.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"

namespace {

// One data record built from the input, with the answer it must get.
struct Record {
  int32_t kind = 0;
  t3DPoint point{};
  CLine line{};
  std::vector<t3DPoint> points;
  std::vector<t3DVector> normals;
  std::vector<double> tex;
  std::vector<t3DTriangle> triangles;
  std::vector<char> textureFile;
  KDS_EnvironPolylineData polyline{};
  KDS_EnvironTriangleData mesh{};
  int32_t expected = 0;
  // Per triangle corner: the element index of each pointer in the caller's
  // arrays, -1 for null (only meaningful when the record is valid).
  std::vector<int32_t> vertexIndex, normalIndex, texIndex;

  const void* data() const {
    if (kind == KDS_ENV_DATA_POINT) return &point;
    if (kind == KDS_ENV_DATA_LINE) return &line;
    if (kind == KDS_ENV_DATA_POLYLINE || kind == KDS_ENV_DATA_POLYGON) return &polyline;
    return &mesh;
  }
};

double Coord(FuzzedDataProvider& in) { return in.ConsumeFloatingPointInRange(-1e6, 1e6); }

t3DPoint Point(FuzzedDataProvider& in) { return t3DPoint{Coord(in), Coord(in), Coord(in)}; }

// A count: mostly 0..8, now and then negative.
int32_t Count(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange<int32_t>(-1, 8); }

// A pointer for an array of `count` elements of `size` bytes at `base` (a
// second array `other` of the same element type stands for a stray
// caller's pointer).  *index: the element, or -1 for null; *valid: whether
// the pointer is null or an element.
template <typename T>
T* Pointer(FuzzedDataProvider& in, T* base, int32_t count, T* other, bool nullable, int32_t* index,
           bool* valid) {
  const auto at = [](const void* p, std::ptrdiff_t bytes) {
    return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(p) + bytes);
  };
  *index = -1;
  *valid = true;
  switch (in.ConsumeIntegralInRange(0, 9)) {
    case 0:
      *valid = nullable;
      return nullptr;
    case 1: {  // one element past the end, or before the start
      T* p = at(base, static_cast<std::ptrdiff_t>(sizeof(T)) *
                          (in.ConsumeBool() ? static_cast<std::ptrdiff_t>(count) : -1));
      // Past the end of an empty array without elements is null: "absent"
      // where a null pointer is allowed.
      *valid = p == nullptr && nullable;
      return p;
    }
    case 2:  // inside an element
      *valid = false;
      return at(base, static_cast<std::ptrdiff_t>(sizeof(double)) *
                          in.ConsumeIntegralInRange<int32_t>(1, 2) % static_cast<int>(sizeof(T)));
    case 3:  // an element of another array
      *valid = false;
      return other;
    default:
      if (base == nullptr || count <= 0) {
        *valid = nullable;
        return nullptr;
      }
      *index = in.ConsumeIntegralInRange<int32_t>(0, count - 1);
      return base + *index;
  }
}

Record Make(FuzzedDataProvider& in, int32_t kind, int32_t countsOf) {
  Record r;
  r.kind = kind;
  if (kind < KDS_ENV_DATA_POINT || kind > KDS_ENV_DATA_TRIANGLES) {
    r.expected = KDS_ERR_INVALID_CASE;
    return r;
  }
  if (kind == KDS_ENV_DATA_POINT) {
    r.point = Point(in);
  } else if (kind == KDS_ENV_DATA_LINE) {
    r.line = CLine{Point(in), Point(in)};
  } else if (kind != KDS_ENV_DATA_TRIANGLES) {
    const int32_t n = countsOf >= 0 ? countsOf : Count(in);
    for (int32_t i = 0; i < n; ++i) r.points.push_back(Point(in));
    r.polyline = KDS_EnvironPolylineData{n, r.points.empty() ? nullptr : r.points.data()};
    r.expected = n <= 0 ? KDS_ERR_MEMORY_ALLOC : KDS_OK;
  } else {
    const int32_t nt = Count(in), np = Count(in), nn = Count(in), ntex = Count(in);
    for (int32_t i = 0; i < np; ++i) r.points.push_back(Point(in));
    for (int32_t i = 0; i < nn; ++i) r.normals.push_back(Point(in));
    for (int32_t i = 0; i < 2 * ntex; ++i) r.tex.push_back(Coord(in));
    r.triangles.resize(nt > 0 ? static_cast<std::size_t>(nt) : 0);
    // Stray pointers lead into these.
    static t3DPoint strayPoint;
    static double strayTex[2];
    t3DPoint* pts = r.points.empty() ? nullptr : r.points.data();
    t3DVector* nrm = r.normals.empty() ? nullptr : r.normals.data();
    double* tex = r.tex.empty() ? nullptr : r.tex.data();
    bool valid = true;
    for (t3DTriangle& t : r.triangles) {
      for (int c = 0; c < 3; ++c) {
        int32_t vi, ni, ti;
        bool ok;
        t.vertices[c] = Pointer(in, pts, np, &strayPoint, false, &vi, &ok);
        valid = valid && ok;
        t.normals[c] = Pointer(in, nrm, nn, &strayPoint, true, &ni, &ok);
        valid = valid && ok;
        // Texture coordinates are pairs: a pointer moves by two doubles.
        double* tp = nullptr;
        switch (in.ConsumeIntegralInRange(0, 5)) {
          case 0:
          case 1:
            ti = -1;
            break;
          case 2:
            tp = tex == nullptr ? strayTex : tex + 1;  // between two pairs
            ti = -1;
            valid = false;
            break;
          case 3:
            tp = strayTex;
            ti = -1;
            valid = false;
            break;
          default:
            if (tex == nullptr) {
              tp = strayTex;
              ti = -1;
              valid = false;
            } else {
              ti = in.ConsumeIntegralInRange<int32_t>(0, ntex - 1);
              tp = tex + 2 * ti;
            }
        }
        t.texCoords[c] = tp;
        r.vertexIndex.push_back(vi);
        r.normalIndex.push_back(t.normals[c] ? ni : -1);
        r.texIndex.push_back(ti);
      }
    }
    if (in.ConsumeBool()) {
      const std::string name = in.ConsumeRandomLengthString(16);
      r.textureFile.assign(name.begin(), name.end());
      r.textureFile.push_back('\0');
    }
    r.mesh = KDS_EnvironTriangleData{
        nt,  r.triangles.empty() ? nullptr : r.triangles.data(),    np, pts, nn, nrm, ntex,
        tex, r.textureFile.empty() ? nullptr : r.textureFile.data()};
    r.expected = nt <= 0 || np <= 0 ? KDS_ERR_MEMORY_ALLOC : valid ? KDS_OK : KDS_ERR_INVALID_DATA;
  }
  return r;
}

// The element index of p in the copy's array, or abort when it is none.
template <typename T>
int32_t IndexIn(const T* p, const T* base, int32_t count, std::size_t stride = 1) {
  if (p == nullptr) return -1;
  for (int32_t i = 0; i < count; ++i)
    if (p == base + stride * static_cast<std::size_t>(i)) return i;
  abort();
}

// Walks the object's copy against the record it was made from.
void Check(const KDS_EnvironObjRec* o, const Record& r) {
  if (o->kind != KDS_ENV_OWN_DATA || o->data == nullptr || o->key[1] != r.kind) abort();
  const kvs_geometry_object& d = *o->data;
  if (r.kind == KDS_ENV_DATA_POINT) {
    if (std::memcmp(&d.data.point, &r.point, sizeof r.point) != 0) abort();
  } else if (r.kind == KDS_ENV_DATA_LINE) {
    if (std::memcmp(&d.data.line, &r.line, sizeof r.line) != 0) abort();
  } else if (r.kind != KDS_ENV_DATA_TRIANGLES) {
    const tPolyline& p = d.data.polyline;
    if (p.numOfPoints != static_cast<int>(r.points.size()) ||
        std::memcmp(p.points, r.points.data(), sizeof(t3DPoint) * r.points.size()) != 0)
      abort();
  } else {
    const tTriangleListData& m = d.data.triangleList;
    if (m.numOfTriangles != static_cast<int>(r.triangles.size()) ||
        m.numOfPoints != static_cast<int>(r.points.size()))
      abort();
    for (int32_t k = 0; k < m.numOfTriangles; ++k) {
      for (int c = 0; c < 3; ++c) {
        const std::size_t at = 3 * static_cast<std::size_t>(k) + c;
        const t3DTriangle& t = m.listOfTriangles[k];
        if (IndexIn(t.vertices[c], m.listOfPoints, m.numOfPoints) != r.vertexIndex[at] ||
            std::memcmp(t.vertices[c], &r.points[r.vertexIndex[at]], sizeof(t3DPoint)) != 0)
          abort();
        if (IndexIn(t.normals[c], m.listOfNormals, m.numOfNormals) != r.normalIndex[at]) abort();
        if (t.normals[c] != nullptr &&
            std::memcmp(t.normals[c], &r.normals[r.normalIndex[at]], sizeof(t3DVector)) != 0)
          abort();
        if (IndexIn(t.texCoords[c], m.listOfTexCoords, m.numOfTexCoords, 2) != r.texIndex[at])
          abort();
        if (t.texCoords[c] != nullptr &&
            std::memcmp(t.texCoords[c], &r.tex[2 * r.texIndex[at]], 2 * sizeof(double)) != 0)
          abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (KDS_Init(0) != KDS_OK) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int32_t kind = in.ConsumeIntegralInRange<int32_t>(0, 6);
  const Record first = Make(in, kind, -1);
  KDS_EnvironObjRec* object = nullptr;
  const int32_t result = KDS_EnvironObj_CreateWithData(kind, in.ConsumeBool() ? "data" : nullptr,
                                                       first.data(), &object);
  if (result != first.expected || (result == KDS_OK) != (object != nullptr)) abort();
  if (object == nullptr) return 0;
  fuzz_floor::Reached();
  Check(object, first);

  // A second record of the same kind (or, now and then, another), with the
  // same number of polyline points so that it may fit.
  const int32_t kind2 =
      in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegralInRange(0, 6) : kind;
  const Record second = Make(in, kind2, static_cast<int32_t>(first.points.size()));
  const int32_t updated = KDS_EnvironObj_UpdateWithData(object, kind2, second.data());
  bool fits = kind2 == kind && second.expected == KDS_OK;
  if (fits && kind == KDS_ENV_DATA_TRIANGLES) {
    const tTriangleListData& a = first.mesh;
    const tTriangleListData& b = second.mesh;
    const bool an = a.listOfNormals != nullptr && a.numOfNormals > 0;
    const bool bn = b.listOfNormals != nullptr && b.numOfNormals > 0;
    const bool at = a.listOfTexCoords != nullptr && a.numOfTexCoords > 0;
    const bool bt = b.listOfTexCoords != nullptr && b.numOfTexCoords > 0;
    fits = a.numOfTriangles == b.numOfTriangles && a.numOfPoints == b.numOfPoints && an == bn &&
           at == bt && (!an || a.numOfNormals == b.numOfNormals) &&
           (!at || a.numOfTexCoords == b.numOfTexCoords);
  }
  if (kind2 != kind) {
    if (updated != KDS_ERR_INVALID_TYPE) abort();
  } else if ((updated == KDS_OK) != fits) {
    abort();
  }
  Check(object, updated == KDS_OK ? second : first);
  if (KDS_EnvironObj_Delete(&object) != KDS_OK || object != nullptr) abort();
  return 0;
}

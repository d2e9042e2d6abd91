// Joint-moment glyphs (capacity surface and load line per joint) and the
// two belt scales (polyline, marks and labels through three body points).
#include "graphic/kdsglyph.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "base/matfunc.h"
#include "base/memory.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmarker.h"
#include "graphic/kdsmaterial.h"
#include "graphic/kdstext.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

KDS_GlyphRecordFn g_records = nullptr;
KDS_JointMomentsFn g_moments = nullptr;

// The belt scales' six body-point names and three labels (unset: false).
struct BeltScales {
  std::array<std::string, 6> points;
  std::array<bool, 6> pointSet{};
  std::array<std::string, 3> labels;
  std::array<bool, 3> labelSet{};
};
BeltScales g_belts;

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(const V3& a, const V3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(const V3& a) { return std::sqrt(dot(a, a)); }

int32_t recordInfo(void* record, KDS_GlyphRecordInfo* info) {
  *info = KDS_GlyphRecordInfo{};
  if (!g_records || !record) return KDS_ERR_INVALID_ID;
  const int32_t r = g_records(record, info);
  if (r == KDS_OK && (!info->flags || !info->dispman)) return KDS_ERR_INVALID_ID;
  return r;
}

// Makes the colour of q current for the surface or the load line.
int32_t defineColour(double q, ColorMaterial** colour) {
  const int32_t r = KDS_IntUtil_Glyph_LoadColour(q, colour);
  if (r != KDS_OK) return r;
  return KDS_IntUtil_Material_Define(1, *colour, nullptr, nullptr, nullptr, nullptr);
}

// Points and normals of the capacity surface around c.
struct Surface {
  std::vector<V3> points, normals;  // [i * 50 + k]
  V3& at(int i, int k) { return points[i * KDS_GLYPH_GRID + k]; }
};

void surfaceNormals(Surface& s, const V3& c) {
  const int n = KDS_GLYPH_GRID;
  s.normals.resize(s.points.size());
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      const V3& p = s.at(i, k);
      V3 normal;
      const V3 out = p - c;
      if (k == 0 || k == n - 1) {
        // The poles: the direction from the joint to the pole point.
        normal = norm(out) > 0 ? out : V3{0, 0, k == 0 ? -1.0 : 1.0};
      } else {
        const V3 across = s.at((i + 1) % n, k) - s.at((i + n - 1) % n, k);
        const V3 along = s.at(i, k + 1) - s.at(i, k - 1);
        normal = cross(across, along);
        if (norm(normal) == 0) normal = out;
        if (dot(normal, out) < 0) normal = {-normal.x, -normal.y, -normal.z};
      }
      const double len = norm(normal);
      s.normals[i * n + k] =
          len > 0 ? V3{normal.x / len, normal.y / len, normal.z / len} : V3{0, 0, 1};
    }
  }
}

void vertex(const V3& p) { glVertex3d(p.x, p.y, p.z); }
void normal(const V3& n) { glNormal3d(n.x, n.y, n.z); }

// One belt scale through body points first..first+2 with the three labels.
void beltScale(long manikin, int first, const KDS_PolylineAttr& line,
               const KDS_PolymarkerAttr& marker) {
  double pts[3][3] = {};
  double last[3] = {0, 0, 0};
  KDS_IntUtil_Attr_SetPolyline(&line);
  glBegin(GL_LINE_STRIP);
  for (int j = 0; j < 3; ++j) {
    long id = 0;
    t3DPoint p{};
    const std::string& name = g_belts.points[first + j];
    const bool found = g_belts.pointSet[first + j] &&
                       KVS_MapPointName2Id(manikin, name.c_str(), &id) == KVSERR_OK &&
                       KVS_GetBodyPointCoords(manikin, id, &p) == KVSERR_OK;
    if (found) {
      last[0] = p.x;
      last[1] = p.y;
      last[2] = p.z;
      glVertex3dv(last);
    }
    for (int k = 0; k < 3; ++k) pts[j][k] = last[k];
  }
  glEnd();
  KDS_IntUtil_Attr_SetPolymarker(&marker);
  double mid[3];
  MAT_PolygonMiddlePoint(mid, pts[0], pts[1], pts[2]);
  const double* marks[3] = {pts[0], mid, pts[2]};
  for (int j = 0; j < 3; ++j) {
    const float at[3] = {static_cast<float>(marks[j][0]), static_cast<float>(marks[j][1]),
                         static_cast<float>(marks[j][2])};
    KDS_IntUtil_Marker_Draw(at, marker.markerType, marker.markerSize);
    if (g_belts.labelSet[j])
      KDS_IntUtil_Text_Print_Anno3D(at[0] - 5, at[1], at[2] + 5, g_belts.labels[j].c_str(), 0, 0);
  }
}

}  // namespace

extern "C" {

void KDS_IntUtil_Glyph_SetRecordSource(KDS_GlyphRecordFn source) { g_records = source; }
void KDS_IntUtil_Glyph_SetMomentSource(KDS_JointMomentsFn source) { g_moments = source; }

int32_t KDS_Manikin_SetJointMomentsMode(void* handle, int32_t index, int32_t on) {
  if (!KDS_IntUtil_IsStarted()) return KDS_ERR_NOT_INITIALIZED;
  KDS_GlyphRecordInfo info;
  int32_t r = recordInfo(handle, &info);
  if (r != KDS_OK) return r;
  KDS_DispManBpJointInfo* bp = nullptr;
  r = KDS_DispMan_GetBpJointInfo(info.dispman, &bp);
  if (r != KDS_OK) return r;
  if (!bp || index < 0 || index >= bp->count || !bp->isJoint[index]) return KDS_OK;
  KDS_JointMomentFlags& f = *info.flags;
  if (!f.on) f.size = 0;
  if (f.size < bp->count) {
    void* old = f.on;
    void* grown = MemReAllocF2(&old, sizeof(int32_t) * bp->count, __FILE__, __LINE__);
    if (!grown) return KDS_ERR_MEMORY_ALLOC;
    f.on = static_cast<int32_t*>(grown);
    for (int32_t i = f.size; i < bp->count; ++i) f.on[i] = 0;
    f.size = bp->count;
  }
  const int32_t want = on != 0 ? 1 : 0;
  if (f.on[index] != want) {
    f.on[index] = want;
    f.count += want ? 1 : -1;
  }
  return KDS_OK;
}

int32_t KDS_Manikin_GetJointMomentsMode(void* handle, int32_t index, int32_t* on) {
  if (!KDS_IntUtil_IsStarted()) return KDS_ERR_NOT_INITIALIZED;
  KDS_GlyphRecordInfo info;
  int32_t r = recordInfo(handle, &info);
  if (r != KDS_OK) return r;
  if (!on) return KDS_NULL_POINTER_ASSIGNED;
  KDS_DispManBpJointInfo* bp = nullptr;
  r = KDS_DispMan_GetBpJointInfo(info.dispman, &bp);
  if (r != KDS_OK) return r;
  if (!bp || index < 0 || index >= bp->count || !bp->isJoint[index]) return KDS_OK;
  const KDS_JointMomentFlags& f = *info.flags;
  *on = f.on && index < f.size ? f.on[index] : 0;
  return KDS_OK;
}

void KDS_IntUtil_Glyph_FreeFlags(KDS_JointMomentFlags* flags) {
  if (!flags) return;
  MemFreeF2(&flags->on, __FILE__, __LINE__);
  flags->size = 0;
  flags->count = 0;
}

int32_t KDS_IntUtil_Glyph_LoadColour(double q, ColorMaterial** colour) {
  if (!colour) return KDS_NULL_POINTER_ASSIGNED;
  *colour = nullptr;
  float r = 1, g = 1, b = 1, a = 1;
  if (q != -1) {
    const double hue = q < 1 ? (1 - q) * 120 : 0;
    KDS_IntUtil_Attr_HLS_To_RGB(static_cast<float>(hue), 0.5f, 1.0f, &r, &g, &b);
    a = 0.5f;
  }
  tFullMaterial m{};
  const float factors[4] = {0.1f, 0.1f, 0.4f, 0.3f};
  float* parts[4] = {m.ambient, m.diffuse, m.specular, m.emission};
  for (int p = 0; p < 4; ++p) {
    parts[p][0] = factors[p] * r;
    parts[p][1] = factors[p] * g;
    parts[p][2] = factors[p] * b;
    parts[p][3] = a;
  }
  if (CM_CreateFromFullMaterial(&m, colour) != 0 || !*colour) {
    *colour = nullptr;
    return KDS_ERR_COLORMATERIAL;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Glyph_Draw(long manikin, long joint) {
  t3DPoint jc{};
  if (KVS_GetBodyPointCoords(manikin, joint, &jc) != KVSERR_OK) return KDS_ERR_KVSCALL;
  tMatrixNxM* grid = MAT_AllocMatrixNxM(KDS_GLYPH_GRID, KDS_GLYPH_GRID);
  if (!grid) return KDS_ERR_MEMORY_ALLOC;
  t3DVector m{}, rec{};
  double loadMax = 0, largest = 0;
  if (!g_moments || g_moments(manikin, joint, &m, &rec, grid, &loadMax, &largest) != 0) {
    MAT_FreeMatrixNxM(grid);
    return KDS_ERR_KVSCALL;
  }
  // A capacity of nothing has no scale.
  if (!(largest > 0) || !std::isfinite(largest)) {
    MAT_FreeMatrixNxM(grid);
    return KDS_ERR_INVALID_DATA;
  }
  const double s = 100.0 / largest;
  const V3 c{jc.x, jc.y, jc.z};
  Surface surface;
  try {
    surface.points.resize(KDS_GLYPH_GRID * KDS_GLYPH_GRID);
    for (int i = 0; i < KDS_GLYPH_GRID; ++i) {
      const double theta = i / 49.0 * 2 * M_PI;
      for (int k = 0; k < KDS_GLYPH_GRID; ++k) {
        const double phi = k / 49.0 * M_PI - M_PI / 2;
        const double rho = grid->a[i][k] * s;
        const double flat = std::fabs(std::cos(phi) * rho);
        surface.at(i, k) = {c.x + flat * std::cos(theta), c.y + flat * std::sin(theta),
                            c.z + std::sin(phi) * rho};
      }
    }
    MAT_FreeMatrixNxM(grid);
    grid = nullptr;
    surfaceNormals(surface, c);
  } catch (const std::bad_alloc&) {
    MAT_FreeMatrixNxM(grid);
    return KDS_ERR_MEMORY_ALLOC;
  }
  // The load line in white.
  ColorMaterial* white = nullptr;
  int32_t r = defineColour(-1, &white);
  if (r == KDS_OK) {
    glLineWidth(5.0f);
    glBegin(GL_LINE_STRIP);
    vertex(c);
    vertex({c.x + s * m.x, c.y + s * m.y, c.z + s * m.z});
    glEnd();
    glLineWidth(1.0f);
  }
  CM_Destroy(&white);
  if (r != KDS_OK) return r;
  // The surface in the load's colour.
  const double load = norm({m.x + rec.x, m.y + rec.y, m.z + rec.z});
  const double q = loadMax > 0 ? load / loadMax : (load > 0 ? 1.0 : 0.0);
  ColorMaterial* colour = nullptr;
  r = defineColour(q, &colour);
  if (r == KDS_OK) {
    const int n = KDS_GLYPH_GRID;
    for (int i = 0; i < n; ++i) {
      const int prev = (i + n - 1) % n;
      glBegin(GL_QUAD_STRIP);
      for (int k = 0; k < n; ++k) {
        normal(surface.normals[i * n + k]);
        vertex(surface.at(i, k));
        normal(surface.normals[prev * n + k]);
        vertex(surface.at(prev, k));
      }
      glEnd();
    }
  }
  CM_Destroy(&colour);
  return r;
}

int32_t KDS_IntUtil_Manikin_CompileJointMoments(void* record, GLuint list) {
  if (!KDS_IntUtil_IsStarted()) return KDS_ERR_NOT_INITIALIZED;
  KDS_GlyphRecordInfo info;
  int32_t r = recordInfo(record, &info);
  if (r != KDS_OK) return r;
  KDS_DispManBpJointInfo* bp = nullptr;
  r = KDS_DispMan_GetBpJointInfo(info.dispman, &bp);
  if (r != KDS_OK) return r;
  glNewList(list, GL_COMPILE);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
  glEnable(GL_NORMALIZE);
  glEnable(GL_LIGHTING);
  glShadeModel(GL_SMOOTH);
  const KDS_JointMomentFlags& f = *info.flags;
  for (int32_t i = 0; bp && f.on && i < f.size && i < bp->count; ++i) {
    if (f.on[i] && bp->isJoint[i]) KDS_IntUtil_Glyph_Draw(info.manikin, bp->jointIds[i]);
  }
  glDisable(GL_LIGHTING);
  glPopAttrib();
  glPopMatrix();
  glEndList();
  return KDS_OK;
}

int32_t KDS_Manikin_BeltScalesSetBodyPoints(const char* s1p1, const char* s1p2, const char* s1p3,
                                            const char* s2p1, const char* s2p2, const char* s2p3) {
  const char* names[6] = {s1p1, s1p2, s1p3, s2p1, s2p2, s2p3};
  try {
    BeltScales next = g_belts;
    for (int i = 0; i < 6; ++i) {
      next.pointSet[i] = names[i] != nullptr;
      next.points[i] = names[i] ? names[i] : "";
    }
    g_belts = std::move(next);
  } catch (const std::bad_alloc&) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  return KDS_OK;
}

int32_t KDS_Manikin_BeltScalesSetLabels(const char* l1, const char* l2, const char* l3) {
  const char* labels[3] = {l1, l2, l3};
  try {
    BeltScales next = g_belts;
    for (int i = 0; i < 3; ++i) {
      next.labelSet[i] = labels[i] != nullptr;
      next.labels[i] = labels[i] ? labels[i] : "";
    }
    g_belts = std::move(next);
  } catch (const std::bad_alloc&) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Manikin_CompileBeltScales(long manikin, const KDS_PolylineAttr* line,
                                              const KDS_PolymarkerAttr* marker, GLuint list) {
  long active = 0;
  if (KVS_GetActiveManikin(&active) != KVSERR_OK) return KDS_ERR_MANIKIN_NOT_EXIST;
  if (active != manikin) return KDS_OK;
  const KDS_PolylineAttr defaultLine{CM_GetConstColor(CE_GREEN), 0, 1.0f};
  const KDS_PolymarkerAttr defaultMarker{CM_GetConstColor(CE_GREEN), 4, 1.0f};
  const KDS_PolylineAttr& l = line ? *line : defaultLine;
  const KDS_PolymarkerAttr& m = marker ? *marker : defaultMarker;
  glNewList(list, GL_COMPILE);
  beltScale(manikin, 0, l, m);
  beltScale(manikin, 3, l, m);
  glEndList();
  return KDS_OK;
}

}  // extern "C"

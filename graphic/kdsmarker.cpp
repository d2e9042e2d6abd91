// Marker shapes in the view plane.
#include "graphic/kdsmarker.h"

#include <GL/gl.h>

#include <cmath>

#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"

uint32_t GlobMarker_Point = 0;
uint32_t GlobMarker_XMark = 0;
uint32_t GlobMarker_OMark = 0;
uint32_t GlobMarker_Plus = 0;
uint32_t GlobMarker_Asterisk = 0;

namespace {

struct MarkerState {
  int32_t pointPending = 1;  // the point list is built once
  int32_t built = 0;
  float u[3] = {};
  float v[3] = {};
  float size = 0;
  int32_t buildCount = 0;
};
MarkerState g_marker;

struct V3 {
  float x, y, z;
};
V3 comb(float a, const V3& p, float b, const V3& q) {
  return {a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z};
}
void vertex(const V3& p) { glVertex3f(p.x, p.y, p.z); }
void line(const V3& a, const V3& b) {
  vertex(a);
  vertex(b);
}

void crossLines(const V3& U, const V3& V) {
  const float r = std::sqrt(0.5f);
  line(comb(r, U, r, V), comb(-r, U, -r, V));
  line(comb(r, U, -r, V), comb(-r, U, r, V));
}
void plusLines(const V3& U, const V3& V) {
  line(U, comb(-1, U, 0, U));
  line(V, comb(-1, V, 0, V));
}

void begin(uint32_t list, bool scaled, float sx, float sy, float sz) {
  glNewList(list, GL_COMPILE);
  if (scaled) glScalef(sx, sy, sz);
}

}  // namespace

extern "C" {

int32_t KDS_IntUtil_Marker_Init(void) {
  g_marker = MarkerState{};
  uint32_t* order[5] = {&GlobMarker_Point, &GlobMarker_OMark, &GlobMarker_Asterisk,
                        &GlobMarker_Plus, &GlobMarker_XMark};
  for (uint32_t* id : order) {
    const int32_t r = KDS_IntUtil_Get_ObjectId(id);
    if (r != KDS_OK) return r;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Marker_End(void) {
  const uint32_t ids[5] = {GlobMarker_Point, GlobMarker_OMark, GlobMarker_Asterisk, GlobMarker_Plus,
                           GlobMarker_XMark};
  KDS_IntUtil_GetBack_ObjectIds(5, ids);
  GlobMarker_Point = GlobMarker_OMark = GlobMarker_Asterisk = GlobMarker_Plus = GlobMarker_XMark =
      0;
  g_marker = MarkerState{};
  return KDS_OK;
}

int32_t KDS_IntUtil_Marker_Compute(const float* u, const float* v, float size, float sx, float sy,
                                   float sz) {
  if (u == nullptr || v == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (g_marker.built && g_marker.size == size && u[0] == g_marker.u[0] && u[1] == g_marker.u[1] &&
      u[2] == g_marker.u[2] && v[0] == g_marker.v[0] && v[1] == g_marker.v[1] &&
      v[2] == g_marker.v[2]) {
    return KDS_OK;
  }
  const V3 U{size * u[0], size * u[1], size * u[2]};
  const V3 V{size * v[0], size * v[1], size * v[2]};
  if (g_marker.pointPending) {
    glNewList(GlobMarker_Point, GL_COMPILE);
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    glVertex3f(0, 0, 0);
    glEnd();
    glEndList();
    g_marker.pointPending = 0;
  }
  const bool scaled = sx != 1 || sy != 1 || sz != 1;
  begin(GlobMarker_XMark, scaled, sx, sy, sz);
  glBegin(GL_LINES);
  crossLines(U, V);
  glEnd();
  glEndList();

  begin(GlobMarker_Plus, scaled, sx, sy, sz);
  glBegin(GL_LINES);
  plusLines(U, V);
  glEnd();
  glEndList();

  begin(GlobMarker_OMark, scaled, sx, sy, sz);
  glBegin(GL_LINE_LOOP);
  for (int k = 0; k < 16; ++k) {
    const double a = k * M_PI / 8;
    vertex(comb(static_cast<float>(std::sin(a)), U, static_cast<float>(std::cos(a)), V));
  }
  glEnd();
  glPointSize(1.0f);
  glBegin(GL_POINTS);
  glVertex3f(0, 0, 0);
  glEnd();
  glEndList();

  begin(GlobMarker_Asterisk, scaled, sx, sy, sz);
  glBegin(GL_LINES);
  crossLines(U, V);
  plusLines(U, V);
  glEnd();
  glEndList();

  for (int i = 0; i < 3; ++i) {
    g_marker.u[i] = u[i];
    g_marker.v[i] = v[i];
  }
  g_marker.size = size;
  g_marker.built = 1;
  ++g_marker.buildCount;
  return KDS_OK;
}

int32_t KDS_IntUtil_Marker_Draw(const float* position, int32_t type, float scale) {
  uint32_t list = 0;
  switch (type) {
    case 0:
      list = GlobMarker_Point;
      break;
    case 1:
      list = GlobMarker_XMark;
      break;
    case 2:
      list = GlobMarker_OMark;
      break;
    case 3:
      list = GlobMarker_Plus;
      break;
    case 4:
      list = GlobMarker_Asterisk;
      break;
    default:
      return KDS_OK;
  }
  const float zero[3] = {0, 0, 0};
  const float* p = position != nullptr ? position : zero;
  const bool moved = p[0] != 0 || p[1] != 0 || p[2] != 0;
  const bool transformed = moved || scale != 1;
  if (transformed) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (moved) glTranslatef(p[0], p[1], p[2]);
    if (scale != 1) glScalef(scale, scale, scale);
  }
  glCallList(list);
  if (transformed) glPopMatrix();
  return KDS_OK;
}

int32_t KDS_IntUtil_Marker_BuildCount(void) { return g_marker.buildCount; }

float KDS_IntUtil_Marker_Size(void) { return g_marker.size; }

}  // extern "C"

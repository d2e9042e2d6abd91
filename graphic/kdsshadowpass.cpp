// Shadows: the light frame, cones, shadow volumes from feedback outlines,
// and the stencil passes of the spot and volume modes.
#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

#include "graphic/kdserror.h"
#include "graphic/kdslight.h"
#include "graphic/kdsmath.h"
#include "graphic/kdsshadows.h"
#include "graphic/kdsworkst_detail.h"
#include "graphic/kdsworkstmap.h"

#ifndef CALLBACK
#define CALLBACK
#endif

namespace {

constexpr double kExtrusion = 5000.0;
constexpr GLfloat kOffset = -0.1f;

struct LightState {
  KDS_ShadowLight light{};
  int32_t counterSeen = -1;
  int32_t counterBuilt = -1;
};

using Point = std::array<double, 3>;

struct Calculation {
  int32_t setUp[2] = {0, 0};
  double frame[9] = {};  // columns z, y, -x
  GLdouble modelview[16] = {};
  GLdouble projection[16] = {};
  GLint viewport[4] = {};
  GLint savedViewport[4] = {};
  GLUtesselator* tess = nullptr;
  std::vector<std::vector<Point>> contours;
  std::deque<Point> vertices;  // stable addresses for the tessellator
  bool open = false;
  std::vector<GLfloat> feedback;
  int32_t wanted = 8192;
};

LightState g_lights[2];
Calculation g_calc;

// The axes (x, y, z) of the shadow lights' frame.  The frame follows the
// coordinate system of the active manikin's element that carries the body
// point "GAUM"; until the kernel's flat interface offers the element lookup
// and its coordinate system, the default axes apply.
void lightFrameAxes(double x[3], double y[3], double z[3]) {
  const double dx[3] = {0, 0, 1}, dy[3] = {1, 0, 0}, dz[3] = {0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    x[i] = dx[i];
    y[i] = dy[i];
    z[i] = dz[i];
  }
}

// The frame matrix (columns z, y, -x) as an OpenGL matrix.
void frameMatrix(GLdouble m[16], double columns[9]) {
  double x[3], y[3], z[3];
  lightFrameAxes(x, y, z);
  for (int i = 0; i < 3; ++i) {
    columns[i] = z[i];
    columns[3 + i] = y[i];
    columns[6 + i] = -x[i];
  }
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) m[4 * c + r] = columns[3 * c + r];
    m[4 * c + 3] = 0;
  }
  m[12] = m[13] = m[14] = 0;
  m[15] = 1;
}

void CALLBACK tessBegin(GLenum type) {
  if (type != GL_LINE_LOOP) return;
  g_calc.contours.push_back({Point{0, 0, 0}});
  g_calc.open = true;
}
void CALLBACK tessVertex(void* data) {
  if (!g_calc.open) return;
  const auto* p = static_cast<const GLdouble*>(data);
  g_calc.contours.back().push_back(Point{p[0], p[1], p[2]});
}
// The tessellator sees the outlines as the light sees them (see outline());
// a new intersection vertex is put on the light's ray through its position,
// at the depth its neighbours give.
void CALLBACK tessCombine(GLdouble coords[3], void* data[4], GLfloat weight[4], void** out) {
  double depth = 0;
  for (int i = 0; i < 4; ++i) {
    if (data[i] != nullptr) depth += weight[i] * static_cast<const GLdouble*>(data[i])[2];
  }
  g_calc.vertices.push_back(Point{coords[0] * depth, coords[1] * depth, depth});
  *out = g_calc.vertices.back().data();
}
void CALLBACK tessEnd() {
  if (!g_calc.open) return;
  std::vector<Point>& c = g_calc.contours.back();
  if (c.size() > 1) c.push_back(c[1]);
  g_calc.open = false;
}
void CALLBACK tessError(GLenum code) {
  std::printf("ERROR: %s\n", reinterpret_cast<const char*>(gluErrorString(code)));
}

Point extrude(const Point& p) {
  const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  if (n == 0) return p;
  const double f = kExtrusion / n;
  return Point{p[0] * f, p[1] * f, p[2] * f};
}

void compileVolume(int32_t volumeList) {
  glNewList(static_cast<GLuint>(volumeList), GL_COMPILE);
  for (const std::vector<Point>& c : g_calc.contours) {
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The tessellator turns exterior outlines counter-clockwise as seen from
    // the light, so the quads below wind counter-clockwise seen from
    // outside the volume: those are its front faces, which the counting
    // passes increment on.
    glFrontFace(GL_CCW);
    glBegin(GL_QUADS);
    // c[0] is the record's head; c[1 ..] the closed outline.
    for (std::size_t k = 1; k + 1 < c.size(); ++k) {
      const Point a = c[k], b = c[k + 1];
      const Point ea = extrude(a), eb = extrude(b);
      glVertex3dv(a.data());
      glVertex3dv(ea.data());
      glVertex3dv(eb.data());
      glVertex3dv(b.data());
    }
    glEnd();
    glPopAttrib();
  }
  glEndList();
}

int32_t outline(uint32_t light, const GLfloat* fb, GLint count) {
  const KDS_ShadowLight& L = g_lights[light].light;
  std::vector<std::vector<Point>> polygons;
  GLint i = 0;
  auto need = [&](GLint n) { return i + n <= count; };
  while (i < count) {
    const GLint token = static_cast<GLint>(fb[i++]);
    switch (token) {
      case GL_PASS_THROUGH_TOKEN:
        if (!need(1)) return KDS_ERR_GRAPHIC_EVALUATE;
        i += 1;
        break;
      case GL_POINT_TOKEN:
      case GL_BITMAP_TOKEN:
      case GL_DRAW_PIXEL_TOKEN:
      case GL_COPY_PIXEL_TOKEN:
        if (!need(3)) return KDS_ERR_GRAPHIC_EVALUATE;
        i += 3;
        break;
      case GL_LINE_TOKEN:
      case GL_LINE_RESET_TOKEN:
        if (!need(6)) return KDS_ERR_GRAPHIC_EVALUATE;
        i += 6;
        break;
      case GL_POLYGON_TOKEN: {
        if (!need(1)) return KDS_ERR_GRAPHIC_EVALUATE;
        const GLint n = static_cast<GLint>(fb[i++]);
        if (n < 3 || !need(3 * n)) return KDS_ERR_GRAPHIC_EVALUATE;
        std::vector<Point> poly;
        for (GLint v = 0; v < n; ++v, i += 3) {
          GLdouble wx, wy, wz;
          if (gluUnProject(fb[i], fb[i + 1], fb[i + 2], g_calc.modelview, g_calc.projection,
                           g_calc.viewport, &wx, &wy, &wz) != GL_TRUE) {
            return KDS_ERR_GRAPHIC_EVALUATE;
          }
          const double d[3] = {wx - L.position[0], wy - L.position[1], wz - L.position[2]};
          const double* f = g_calc.frame;
          poly.push_back(Point{f[0] * d[0] + f[1] * d[1] + f[2] * d[2],
                               f[3] * d[0] + f[4] * d[1] + f[5] * d[2],
                               f[6] * d[0] + f[7] * d[1] + f[8] * d[2]});
        }
        polygons.push_back(std::move(poly));
        break;
      }
      default:
        return KDS_ERR_GRAPHIC_EVALUATE;
    }
  }
  g_calc.contours.clear();
  g_calc.vertices.clear();
  g_calc.open = false;
  gluTessProperty(g_calc.tess, GLU_TESS_BOUNDARY_ONLY, GL_TRUE);
  gluTessProperty(g_calc.tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gluTessBeginPolygon(g_calc.tess, nullptr);
  for (const std::vector<Point>& poly : polygons) {
    gluTessNormal(g_calc.tess, 0, 0, -1);
    gluTessBeginContour(g_calc.tess);
    for (const Point& p : poly) {
      // The tessellator takes the vertex where the light sees it (its ray
      // through the plane at distance 1 along the light's axis, which the
      // feedback's near plane keeps in front of the light), and hands back
      // the vertex itself: faces along the light's rays (the walls of a box
      // below it) outline as the lines the light sees, not as the strips of
      // their extent in depth.
      g_calc.vertices.push_back(p);
      GLdouble* vertex = g_calc.vertices.back().data();
      const double depth = p[2] > 1e-9 ? p[2] : 1e-9;
      g_calc.vertices.push_back(Point{p[0] / depth, p[1] / depth, 1.0});
      gluTessVertex(g_calc.tess, g_calc.vertices.back().data(), vertex);
    }
    gluTessEndContour(g_calc.tess);
  }
  gluTessEndPolygon(g_calc.tess);
  return KDS_OK;
}

// Switches shadow light i on or off and reloads the view.
void shadowLights(KDS_Workst w, bool on0, bool on1) {
  KDS_IntUtil_Workst_Switch_Shadow_Lights(w, 0, on0 ? 0 : 1);
  KDS_IntUtil_Workst_Switch_Shadow_Lights(w, 1, on1 ? 0 : 1);
}

void compileCone(KDS_ShadowRec* s, int light) {
  const LightState& L = g_lights[light];
  float angle = s->cutOffAngle;
  if (!(angle >= 0 && angle <= 90)) angle = KDS_SHADOW_DEFAULT_CUTOFF;
  const double length = 2.0 * L.light.range;
  const double scale = L.light.coneScale != 0 ? L.light.coneScale : 1.0;
  KDS_CircleDef circle{};
  circle.radius = std::tan(angle * M_PI / 180.0) * scale;
  circle.start = 0;
  circle.end = 2 * M_PI;
  circle.axis1[0] = 1;
  circle.axis2[1] = 1;
  const int32_t n = KDS_IntUtil_NumPointsOfCircle(&circle);
  std::vector<KDS_Float3> points(static_cast<std::size_t>(n > 0 ? n : 0));
  if (n > 0) KDS_IntUtil_CirclePoints(&circle, n, points.data());
  const double f = length / scale;
  glNewList(s->lists[light][3], GL_COMPILE);
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glFrontFace(GL_CW);
  glEnable(GL_LIGHTING);
  glShadeModel(GL_SMOOTH);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glBegin(GL_TRIANGLE_FAN);
  glVertex3d(0, 0, 0);
  for (const KDS_Float3& p : points) glVertex3d(p.x * f, p.y * f, -length);
  if (!points.empty()) glVertex3d(points.back().x * f, points.back().y * f, -length);
  glEnd();
  glPopAttrib();
  glEndList();
}

void compilePlacement(KDS_ShadowRec* s, int light, bool cone, KDS_Workst w) {
  GLdouble m[16];
  frameMatrix(m, g_calc.frame);
  glNewList(s->lists[light][0], GL_COMPILE);
  glMultMatrixd(m);
  if (cone) {
    glCallList(s->lists[light][3]);
  } else {
    KDS_IntUtil_Workst_Draw_Shadow_Volumes(w, light);
  }
  glEndList();
  const float* p = g_lights[light].light.position;
  glNewList(s->lists[light][1], GL_COMPILE);
  glPushMatrix();
  glTranslatef(p[0], p[1], p[2]);
  glCallList(s->lists[light][0]);
  glPopMatrix();
  glEndList();
}

// Draws the scene as seen from light 0 into a square viewport (mode 8).  A
// batch run has no keyboard: the view is shown without waiting.
void diagnosticView(KDS_Workst w) {
  const KDS_ShadowLight& L = g_lights[0].light;
  double x[3], y[3], z[3];
  lightFrameAxes(x, y, z);
  const int side = (w->width < w->height ? w->width : w->height) / 2 * 2;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glViewport(0, 0, side, side);
  glClearColor(1, 1, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(100.2, 1.0, 50.0, 6000.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  gluLookAt(L.position[0], L.position[1], L.position[2], L.position[0] + L.direction[0],
            L.position[1] + L.direction[1], L.position[2] + L.direction[2], y[0], y[1], y[2]);
  KDS_Light_Set_OnOff(0x18, 0);
  KDS_IntUtil_Light_CallObject(1);
  KDS_IntUtil_Workst_Shadow_Render_All_Loop(w, 1);
  glFinish();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

// Rebuilds the cone or the volumes of one light when needed.
int32_t rebuild(KDS_Workst w, int light) {
  KDS_ShadowRec* s = w->shadow;
  // Volumes that an update or a shaded rebuild made invalid are generated
  // again without waiting for the update flag.
  if (s->updateFlag == 0 && g_lights[light].counterBuilt == g_lights[light].counterSeen &&
      (s->mode == KDS_SHADOW_SPOTS || KDS_IntUtil_Workst_Shadow_Volumes_Missing(w, light) == 0)) {
    return KDS_OK;
  }
  if (static_cast<uint32_t>(s->mode) > 8) return KDS_ERR_INVALID_CASE;
  if (s->mode == KDS_SHADOW_SPOTS) {
    compileCone(s, light);
    compilePlacement(s, light, true, w);
  } else {
    const int32_t r = KDS_IntUtil_Workst_Generate_Shadow_Volumes(w, light);
    if (r != KDS_OK) return r;
    compilePlacement(s, light, false, w);
    if (s->mode == 8 && light == 0) diagnosticView(w);
  }
  g_lights[light].counterBuilt = g_lights[light].counterSeen;
  return KDS_OK;
}

void countVolumes(KDS_ShadowRec* s, bool light0, bool light1) {
  glEnable(GL_STENCIL_TEST);
  glStencilMask(~0u);
  glStencilFunc(GL_ALWAYS, 0, ~0u);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  if (light0) glCallList(s->lists[0][1]);
  if (light1) glCallList(s->lists[1][1]);
  glCullFace(GL_FRONT);
  glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  if (light0) glCallList(s->lists[0][1]);
  if (light1) glCallList(s->lists[1][1]);
}

void restore() {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glStencilMask(~0u);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

const GLfloat kNoAmbient[4] = {0, 0, 0, 0};

int32_t polygonOffsetUsable() {
  int major = 0, minor = 0;
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return v != nullptr && std::sscanf(v, "%d.%d", &major, &minor) == 2 &&
         (major > 1 || (major == 1 && minor >= 1));
}

}  // namespace

extern "C" {

int32_t KDS_IntUtil_Shadows_Update_Shadow_Lights(KDS_Workst w) {
  const int32_t c = kds_workst::check(w);
  if (c != KDS_OK) return c;
  for (uint32_t i = 0; i < 2; ++i) {
    int32_t counter = 0;
    int32_t r = KDS_Light_Get_Shadow_Upd_Counter(i, &counter);
    if (r != KDS_OK) return r;
    if (counter == g_lights[i].counterSeen) continue;
    r = KDS_Light_Get_Shadow_Light(i, &g_lights[i].light);
    if (r != KDS_OK) return r;
    g_lights[i].counterSeen = counter;
    r = KDS_IntUtil_Workst_Reset_Valid_Flag_Shadow_Volumes(w);
    if (r != KDS_OK) return r;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Update_Spots(KDS_Workst w) {
  const int32_t c = kds_workst::check(w);
  if (c != KDS_OK) return c;
  KDS_ShadowRec* s = w->shadow;
  for (int light = 0; light < 2; ++light) {
    shadowLights(w, false, false);
    const int32_t r = rebuild(w, light);
    if (r != KDS_OK) return r;
  }
  s->updateFlag = 0;
  const bool offset = polygonOffsetUsable();
  if (offset) glPolygonOffset(kOffset, kOffset);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  int32_t r = KDS_IntUtil_Workst_Shadow_Render_All_Loop(w, 1);
  if (r != KDS_OK) return r;
  glEnable(GL_STENCIL_TEST);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
  glStencilMask(1);
  glStencilFunc(GL_ALWAYS, 0, 1);
  glCallList(s->lists[0][1]);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kNoAmbient);
  glStencilMask(2);
  glStencilFunc(GL_ALWAYS, 0, 2);
  glCallList(s->lists[1][1]);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  if (offset) glEnable(GL_POLYGON_OFFSET_FILL);
  const struct {
    GLuint mask;
    bool on0, on1;
  } regions[] = {{1, true, false}, {2, false, true}, {3, true, true}};
  for (const auto& region : regions) {
    glStencilFunc(GL_EQUAL, static_cast<GLint>(region.mask), region.mask);
    shadowLights(w, region.on0, region.on1);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kNoAmbient);
    r = KDS_IntUtil_Workst_Shadow_Render_All_Loop(w, 1);
    if (r != KDS_OK) return r;
  }
  restore();
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Update_Shadows(KDS_Workst w) {
  const int32_t c = kds_workst::check(w);
  if (c != KDS_OK) return c;
  KDS_ShadowRec* s = w->shadow;
  for (int light = 0; light < 2; ++light) {
    shadowLights(w, light == 0 || light == 1, light == 1);
    const int32_t r = rebuild(w, light);
    if (r != KDS_OK) return r;
  }
  s->updateFlag = 0;
  const bool offset = polygonOffsetUsable();
  if (offset) glPolygonOffset(kOffset, kOffset);
  // The depth of the scene and what it gets without the shadow lights.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  shadowLights(w, false, false);
  int32_t r = KDS_IntUtil_Workst_Shadow_Render_All_Loop(w, 0);
  if (r != KDS_OK) return r;
  // That pass rebuilt the stale shaded lists: their volumes are made now
  // rather than at the next redraw.
  for (int light = 0; light < 2; ++light) {
    if (KDS_IntUtil_Workst_Shadow_Volumes_Missing(w, light) == 0) continue;
    r = KDS_IntUtil_Workst_Generate_Shadow_Volumes(w, light);
    if (r != KDS_OK) return r;
    compilePlacement(s, light, false, w);
  }
  // Each shadow light added where its own volume does not lie, so that a
  // surface in the shadow of one light keeps the other one's light.
  for (int light = 0; light < 2; ++light) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glStencilMask(~0u);
    glClear(GL_STENCIL_BUFFER_BIT);
    countVolumes(s, light == 0, light == 1);
    glStencilFunc(GL_EQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_CULL_FACE);
    if (offset) glEnable(GL_POLYGON_OFFSET_FILL);
    shadowLights(w, light == 0, light == 1);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kNoAmbient);
    r = KDS_IntUtil_Workst_Shadow_Render_All_Loop(w, 0);
    if (r != KDS_OK) return r;
  }
  restore();
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Init_Shadow_Calculation(KDS_Workst w, uint32_t light) {
  if (light > 1) return KDS_ERR_INVALID_DATA;
  const int32_t c = kds_workst::check(w);
  if (c != KDS_OK) return c;
  const int32_t h = (w->width < w->height ? w->width : w->height) / 2;
  if (h <= 0) return KDS_ERR_INVALID_DATA;
  if (g_calc.setUp[light]) return KDS_ERR_IS_INITIALIZED;
  if (g_calc.tess == nullptr) {
    g_calc.tess = gluNewTess();
    if (g_calc.tess == nullptr) return KDS_NULL_POINTER_ASSIGNED;
    using Fn = void(CALLBACK*)();
    gluTessCallback(g_calc.tess, GLU_TESS_BEGIN, reinterpret_cast<Fn>(tessBegin));
    gluTessCallback(g_calc.tess, GLU_TESS_VERTEX, reinterpret_cast<Fn>(tessVertex));
    gluTessCallback(g_calc.tess, GLU_TESS_COMBINE, reinterpret_cast<Fn>(tessCombine));
    gluTessCallback(g_calc.tess, GLU_TESS_END, reinterpret_cast<Fn>(tessEnd));
    gluTessCallback(g_calc.tess, GLU_TESS_ERROR, reinterpret_cast<Fn>(tessError));
  }
  const KDS_ShadowLight& L = g_lights[light].light;
  GLdouble m[16];
  frameMatrix(m, g_calc.frame);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(100.2, 1.0, 50.0, 6000.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  gluLookAt(L.position[0], L.position[1], L.position[2], L.position[0] + L.direction[0],
            L.position[1] + L.direction[1], L.position[2] + L.direction[2], g_calc.frame[3],
            g_calc.frame[4], g_calc.frame[5]);
  glGetIntegerv(GL_VIEWPORT, g_calc.savedViewport);
  glViewport(0, 0, 2 * h, 2 * h);
  glGetIntegerv(GL_VIEWPORT, g_calc.viewport);
  glGetDoublev(GL_MODELVIEW_MATRIX, g_calc.modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, g_calc.projection);
  g_calc.setUp[light] = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Volume_From_Feedback(uint32_t light, const float* feedback,
                                                 int32_t count, int32_t volumeList) {
  if (light > 1 || volumeList == -1) return KDS_ERR_INVALID_DATA;
  if (!g_calc.setUp[light]) return KDS_ERR_NOT_INITIALIZED;
  const int32_t r = outline(light, feedback, count);
  if (r != KDS_OK) return r;
  compileVolume(volumeList);
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Calc_Shadow_Volume(uint32_t light, int32_t objectList,
                                               int32_t volumeList) {
  if (light > 1 || objectList == -1 || volumeList == -1) return KDS_ERR_INVALID_DATA;
  if (!g_calc.setUp[light]) return KDS_ERR_NOT_INITIALIZED;
  if (g_calc.open) return KDS_ERR_INVALID_DATA;
  for (;;) {
    const int32_t size = g_calc.wanted;
    if (static_cast<int32_t>(g_calc.feedback.size()) < size + 32) {
      g_calc.feedback.assign(static_cast<std::size_t>(size) + 32, 0.0f);
    }
    glFeedbackBuffer(size, GL_3D, g_calc.feedback.data());
    glRenderMode(GL_FEEDBACK);
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glCallList(static_cast<GLuint>(objectList));
    glPopAttrib();
    const GLint count = glRenderMode(GL_RENDER);
    if (count > size) return KDS_ERR_GRAPHIC_EVALUATE;
    if (count < 0 || count == size) {
      g_calc.wanted = size + size / 2;
      continue;
    }
    return KDS_IntUtil_Shadows_Volume_From_Feedback(light, g_calc.feedback.data(), count,
                                                    volumeList);
  }
}

int32_t KDS_IntUtil_Shadows_DeInit_Shadow_Calculation(uint32_t light) {
  if (light > 1) return KDS_ERR_INVALID_DATA;
  if (!g_calc.setUp[light]) return KDS_ERR_NOT_INITIALIZED;
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glViewport(g_calc.savedViewport[0], g_calc.savedViewport[1], g_calc.savedViewport[2],
             g_calc.savedViewport[3]);
  g_calc.setUp[light] = 0;
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Get_Eye_Pos(KDS_Workst w, double* point) {
  if (point == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (kds_workst::check(w) != KDS_OK || w->view == nullptr) return KDS_ERR_GRAPHIC_INQUIRE;
  int32_t type = 0;
  float centre[3];
  if (KDS_View_InqProjCenter(w->view, &type, centre) != KDS_OK) return KDS_ERR_GRAPHIC_INQUIRE;
  if (type != KDS_PROJ_PARALLEL && type != KDS_PROJ_PERSPECTIVE) return KDS_ERR_INVALID_ENUM;
  float world[3];
  if (KDS_Workst_Map_View_to_World(w, centre[0], centre[1], centre[2], world) != KDS_OK) {
    return KDS_ERR_GRAPHIC_INQUIRE;
  }
  for (int i = 0; i < 3; ++i) point[i] = world[i];
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_FeedbackSize(void) { return g_calc.wanted; }

int32_t KDS_IntUtil_Shadows_SetFeedbackSize(int32_t size) {
  if (size < 1) return KDS_ERR_INVALID_DATA;
  g_calc.wanted = size;
  return KDS_OK;
}

// Module state of the passes, reset by the shadow module's start and end.
void KDS_IntUtil_ShadowPass_Reset(void) {
  for (LightState& l : g_lights) l = LightState{};
  if (g_calc.tess != nullptr) gluDeleteTess(g_calc.tess);
  g_calc = Calculation{};
}

}  // extern "C"

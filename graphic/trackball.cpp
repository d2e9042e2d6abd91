// The virtual trackball and its overlay.
#include "graphic/trackball.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Turns mouse drags into a rotation and draws the ball's outline and drag arc with fixed-function
// OpenGL. The C functions share one global ball, g_ball. A drag maps the press and current pixels
// to points on a unit sphere and composes the quaternion between them with qDown; the result,
// qNow, feeds the rotation matrix and becomes qDown when the drag ends. trackballInit must run
// before trackballDraw, since it fills the circle table.
constexpr double kTwoPi = 6.283185307179586476925286766559;

void identity(double* m) {
  std::fill(m, m + 16, 0.0);
  m[0] = m[5] = m[10] = m[15] = 1.0;
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// r must not be a or b: r[0] is written before a[0] and b[0] are read.
void cross3(const double* a, const double* b, double* r) {
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}

// The matrix of a unit quaternion (w, x, y, z).
void quaternionMatrix(const double* q, double* m) {
  // The layout is row-major, m[4 * row + column]: a quarter turn about y gives m[2] = 1 and m[8] =
  // -1.
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  const double values[16] = {1 - 2 * (y * y + z * z),
                             2 * (x * y - w * z),
                             2 * (x * z + w * y),
                             0,
                             2 * (x * y + w * z),
                             1 - 2 * (x * x + z * z),
                             2 * (y * z - w * x),
                             0,
                             2 * (x * z - w * y),
                             2 * (y * z + w * x),
                             1 - 2 * (x * x + y * y),
                             0,
                             0,
                             0,
                             0,
                             1};
  std::memcpy(m, values, sizeof values);
}

// The bisector of two ball points: (u + v) normalised, or (0, 0, 1) when
// they are opposite.
void bisect(const double* u, const double* v, double* out) {
  // The sum is complete before out is written, so out may be u or v, as in drawArc.
  double s[3] = {u[0] + v[0], u[1] + v[1], u[2] + v[2]};
  const double n = dot3(s, s);
  if (n < 0.00001) {
    // Opposite ball points both lie on the rim, where z is 0, so this direction is at right angles
    // to both.
    out[0] = 0;
    out[1] = 0;
    out[2] = 1;
    return;
  }
  const double l = std::sqrt(n);
  for (int i = 0; i < 3; ++i) out[i] = s[i] / l;
}

// A great-circle arc of 16 segments from a to b.
void drawArc(const double* a, const double* b) {
  double p[17][3];
  std::copy(a, a + 3, p[0]);
  std::copy(b, b + 3, p[16]);
  std::copy(b, b + 3, p[1]);
  // Four halvings bring p[1] from b to 1/16 of the angle: 90 degrees becomes 45, 22.5, 11.25, then
  // 5.625.
  for (int i = 0; i < 4; ++i) bisect(p[0], p[1], p[1]);
  // Points at equal angle steps t obey p[i] = 2 cos(t) p[i-1] - p[i-2]. The loop stops before
  // p[16], which stays exactly b.
  const double d = 2 * dot3(p[0], p[1]);
  for (int i = 2; i < 16; ++i) {
    for (int k = 0; k < 3; ++k) p[i][k] = d * p[i - 1][k] - p[i - 2][k];
  }
  glBegin(GL_LINE_STRIP);
  for (const auto& point : p) glVertex3dv(point);
  glEnd();
}

void drawUnitCircle() {
  glBegin(GL_LINE_LOOP);
  for (const auto& point : DrawArcball::circle) glVertex2fv(point);
  glEnd();
}

DrawArcball g_ball;
int g_active = 0;
double g_matrix[16];

}  // namespace

float DrawArcball::circle[100][2];

Trackball::Trackball() { identity(bodyMatrix); }

Trackball::~Trackball() = default;

// Dividing both axes by the shorter side keeps the ball round. For 400 × 300 with centre (200,
// 150), pixel (350, 150) gives 2 * 150 / 300 = 1; pixels further out clamp to 1, and y is flipped
// to point up.
void Trackball::win2NormCoord(int x, int y, double* point) const {
  const unsigned s = std::min(width, height);
  const double u = 2.0 * (x - centreX) / s;
  const double v = 2.0 * (centreY - y) / s;
  point[0] = std::clamp(u, -1.0, 1.0);
  point[1] = std::clamp(v, -1.0, 1.0);
  point[2] = 0.0;
}

Arcball::Arcball() = default;

void Arcball::ballPoint(const double* p, double* out) const {
  const double q[3] = {p[0] / radius, p[1] / radius, p[2] / radius};
  const double m = dot3(q, q);
  // Outside the ball 1 - m would be negative, so the point is pulled to the rim: with radius 0.8,
  // (1, 0, 0) becomes (1.25, 0, 0) and then (1, 0, 0).
  if (m > 1.0) {
    const double l = std::sqrt(m);
    for (int i = 0; i < 3; ++i) out[i] = q[i] / l;
    return;
  }
  out[0] = q[0];
  out[1] = q[1];
  out[2] = std::sqrt(1.0 - m);
}

void Arcball::beginDrag(int x, int y) {
  dragging = true;
  win2NormCoord(x, y, pressPoint);
  ballPoint(pressPoint, vFrom);
  std::copy(vFrom, vFrom + 3, vTo);
}

void Arcball::newMouse(int x, int y) {
  win2NormCoord(x, y, currentPoint);
  ballPoint(currentPoint, vTo);
  // Back on the press point, qNow keeps the rotation of the previous move instead of returning to
  // qDown.
  if (vTo[0] == vFrom[0] && vTo[1] == vFrom[1] && vTo[2] == vFrom[2]) return;
  if (!dragging) std::fputs("ERROR!!! You have to call beginDrag before newMouse\n\n", stderr);
  double h[3];
  // h points halfway, so its dot and cross products with vFrom give the cosine and sine of half
  // the angle, as a quaternion needs. From (0, 0, 1) to (1, 0, 0), drag is (0.707, 0, 0.707, 0), a
  // quarter turn about y.
  for (int i = 0; i < 3; ++i) h[i] = vFrom[i] + (vTo[i] - vFrom[i]) * 0.5;
  const double l = std::sqrt(dot3(h, h));
  if (l > 1e-15) {
    for (double& c : h) c /= l;
  }
  double drag[4];
  drag[0] = dot3(vFrom, h);
  cross3(vFrom, h, drag + 1);
  // qNow = qDrag ⊗ qDown.
  const double a = drag[0], b = qDown[0];
  const double* u = drag + 1;
  const double* v = qDown + 1;
  double uv[3];
  cross3(u, v, uv);
  // With the drag on the left, it applies after the earlier rotation, about the screen's axes.
  // Starting from qDown rather than qNow keeps the moves of one drag from adding up.
  qNow[0] = a * b - dot3(u, v);
  for (int i = 0; i < 3; ++i) qNow[1 + i] = a * v[i] + b * u[i] + uv[i];
}

void Arcball::endDrag() {
  dragging = false;
  std::copy(qNow, qNow + 4, qDown);
  const double conjugate[4] = {qNow[0], -qNow[1], -qNow[2], -qNow[3]};
  quaternionMatrix(conjugate, bodyMatrix);
}

// Returns the shared g_matrix, which the next call overwrites; trackballGetRotationMatrix copies
// it out.
double* Arcball::getRotationMatrix() {
  quaternionMatrix(qNow, g_matrix);
  return g_matrix;
}

void Arcball::setRotationMatrix(const double* m) {
  std::copy(m, m + 16, bodyMatrix);
  // A radius set earlier is replaced here, as it is in resetRotation, so callers set theirs
  // afterwards.
  radius = 0.8f;
  double q[4];  // w, x, y, z
  const double t = m[0] + m[5] + m[10];
  // t + 1 equals 4w², so s = 2w and f = 1 / (4w); m[9] - m[6] = 4wx then yields x. Near a half
  // turn w approaches 0, which rules out this division.
  if (t > 1e-15) {
    const double s = std::sqrt(t + 1.0);
    const double f = 0.5 / s;
    q[0] = s / 2;
    q[1] = (m[9] - m[6]) * f;
    q[2] = (m[2] - m[8]) * f;
    q[3] = (m[4] - m[1]) * f;
  } else {
    auto M = [m](int r, int c) { return m[4 * r + c]; };
    // The largest diagonal element marks the largest of x, y and z, which is at least about 1/2
    // here, so s stays well away from 0. A half turn about z has diagonal (-1, -1, 1): i = 2, s =
    // 2, q[3] = 1.
    int i = m[0] < m[5] ? 1 : 0;
    if (m[10] > M(i, i)) i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    const double s = std::sqrt(M(i, i) - (M(j, j) + M(k, k)) + 1.0);
    const double f = 0.5 / s;
    q[1 + i] = s / 2;
    q[1 + j] = (M(j, i) + M(i, j)) * f;
    q[1 + k] = (M(k, i) + M(i, k)) * f;
    q[0] = (M(k, j) - M(j, k)) * f;
  }
  const double l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (l > 1e-15) {
    for (double& c : q) c /= l;
  }
  // Setting both makes the matrix available at once and lets the next drag build on it.
  std::copy(q, q + 4, qDown);
  std::copy(q, q + 4, qNow);
  dragging = false;
}

void Arcball::resetRotation() {
  identity(bodyMatrix);
  radius = 0.8f;
  dragging = false;
  std::fill(pressPoint, pressPoint + 3, 0.0);
  std::fill(currentPoint, currentPoint + 3, 0.0);
  const double unit[4] = {1, 0, 0, 0};
  std::copy(unit, unit + 4, qDown);
  std::copy(unit, unit + 4, qNow);
}

void DrawArcball::fillCircle() {
  for (int i = 0; i < 100; ++i) {
    const double a = i * kTwoPi / 100.0;
    circle[i][0] = static_cast<float>(std::cos(a));
    circle[i][1] = static_cast<float>(std::sin(a));
  }
}

void DrawArcball::draw() {
  glPushAttrib(GL_LINE_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_LINE_STIPPLE);
  glLineWidth(1.0f);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  const double w = width, h = height;
  const bool tall = w < h;
  // The shorter side spans -1 to 1 and the longer -c to c, matching the units of win2NormCoord.
  const double c = tall ? h / w : w / h;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  if (tall) {
    glOrtho(-1, 1, -c, c, -1, 1);
  } else {
    glOrtho(-c, c, -1, 1, -1, 1);
  }
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // A one-pixel-wide window would divide by zero: its centre is the middle.
  const float ux = width > 1 ? static_cast<float>(2.0 * centreX / (w - 1) - 1) : 0.0f;
  const float uy = height > 1 ? static_cast<float>(2.0 * centreY / (h - 1) - 1) : 0.0f;
  glScalef(radius, radius, radius);
  if (showBall) {
    glPushMatrix();
    glLoadIdentity();
    glColor3f(1, 1, 1);
    // Looking along +z with y up mirrors x, so the x offset is negated here but not for the arcs
    // below. The y offset is negated in both because window rows count downwards.
    gluLookAt(0, 0, 0, 0, 0, 1, 0, 1, 0);
    if (tall) {
      glTranslatef(-ux, static_cast<float>(-c * uy), 0);
    } else {
      glTranslatef(static_cast<float>(-c * ux), -uy, 0);
    }
    glScalef(radius, radius, radius);
    drawUnitCircle();
    glScalef(radius / 30.0f, radius / 30.0f, radius / 30.0f);
    drawUnitCircle();
    glPopMatrix();
  }
  if (showArcs) {
    // The radius scale is still in effect here, unlike in the ball's branch, so the offsets are
    // divided by it to come out unscaled.
    glPushMatrix();
    if (tall) {
      glTranslatef(ux / radius, static_cast<float>(-c * uy / radius), 0);
    } else {
      glTranslatef(static_cast<float>(c * ux / radius), -uy / radius, 0);
    }
    glColor3f(0.5f, 1, 1);
    if (dragging) drawArc(vFrom, vTo);
    glPopMatrix();
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

extern "C" {

int trackballIsActive(void) { return g_active; }

void trackballSetActive(int flag) { g_active = flag; }

void trackballInit(void) {
  g_ball.showBall = true;
  g_ball.showArcs = true;
  DrawArcball::fillCircle();
}

void trackballSetWindowSize(int width, int height) {
  // A zero size would make the normalised coordinates infinite.
  if (width == 0 || height == 0) return;
  g_ball.width = static_cast<unsigned>(width);
  g_ball.height = static_cast<unsigned>(height);
  // This recentres the ball, so a trackballSetWindowCenter call has to come after it to last.
  g_ball.centreX = width / 2;
  g_ball.centreY = height / 2;
}

void trackballSetWindowCenter(int x, int y) {
  g_ball.centreX = x;
  g_ball.centreY = y;
}

void trackballSetRadius(float radius) { g_ball.radius = radius; }

float trackballGetRadius(void) { return g_ball.radius; }

void trackballSetMoveStep(float step) { g_ball.moveStep = step; }

void trackballChangeView(int view) {
  // Values other than 0 are ignored.
  if (view == 0) g_ball.viewPlane = 0;
}

int trackballSetShowBall(int flag) {
  g_ball.showBall = flag == 1;
  return g_ball.showBall ? 1 : 0;
}

int trackballSetShowArcs(int flag) {
  g_ball.showArcs = flag == 1;
  return g_ball.showArcs ? 1 : 0;
}

int trackballGetShowBall(void) { return g_ball.showBall ? 1 : 0; }

int trackballGetShowArcs(void) { return g_ball.showArcs ? 1 : 0; }

void trackballBeginDrag(int x, int y) { g_ball.beginDrag(x, y); }

void trackballNewMouse(int x, int y) { g_ball.newMouse(x, y); }

void trackballEndDrag(void) { g_ball.endDrag(); }

void trackballGetRotationMatrix(double* matrix) {
  const double* m = g_ball.getRotationMatrix();
  std::copy(m, m + 16, matrix);
}

void trackballSetRotationMatrix(const double* matrix) { g_ball.setRotationMatrix(matrix); }

void trackballResetRotation(void) { g_ball.resetRotation(); }

void trackballResetCenter(void) { std::fill(g_ball.centre, g_ball.centre + 3, 0.0); }

void trackballResetAll(void) {
  trackballResetCenter();
  trackballResetRotation();
}

// The result is clamped to -1 to 1 with z = 0, whereas trackballSetCenterw stores its arguments
// negated and without a limit.
void trackballSetCenter(int x, int y) { g_ball.win2NormCoord(x, y, g_ball.centre); }

void trackballSetCenterw(double x, double y, double z) {
  g_ball.centre[0] = -x;
  g_ball.centre[1] = -y;
  g_ball.centre[2] = -z;
}

// Writes four values, so the caller's array needs room for the trailing 0.
void trackballGetCenter(double* centre) {
  std::copy(g_ball.centre, g_ball.centre + 3, centre);
  centre[3] = 0.0;
}

// Pixels become fractions of the window, then turn with the current rotation. With moveStep 0.5,
// 40 of 400 pixels give 0.1 along x, which a quarter turn about y takes to (0, 0, -0.1). Repeated
// calls add up without a clamp.
void trackballMoveCenter(int dx, int dy) {
  const double s = 2.0 * g_ball.moveStep;
  const double tx = s * dx / g_ball.width;
  const double ty = s * dy / g_ball.height;
  double M[16];
  quaternionMatrix(g_ball.qNow, M);
  g_ball.centre[0] += M[0] * tx + M[1] * ty + M[3];
  g_ball.centre[1] += M[4] * tx + M[5] * ty + M[7];
  g_ball.centre[2] += M[8] * tx + M[9] * ty + M[11];
}

void trackballDraw(void) { g_ball.draw(); }

}  // extern "C"

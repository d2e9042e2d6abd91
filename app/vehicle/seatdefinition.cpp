// Seat definition records, text file and kinematics.
#include "app/vehicle/seatdefinition.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "base/filearchive.h"
#include "base/privatedir.h"

namespace {

// Shared, writable buffer that KV_SeatDefGetGlobalPath hands out by pointer. Whoever fills it has
// room for 255 characters and the terminator. The %USERPROFILE% text is stored literally and
// nothing here expands it.
char g_globalPath[256] = "%USERPROFILE%/";

const double kPi = 3.14159265358979323846;
double Rad(double d) { return d * kPi / 180.0; }
double Deg(double r) { return r * 180.0 / kPi; }

t3DVector Sub(t3DPoint a, t3DPoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
t3DPoint Add(t3DPoint a, t3DVector b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
t3DVector Mul(t3DVector a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(t3DVector a, t3DVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
t3DVector Cross(t3DVector a, t3DVector b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Len(t3DVector a) { return std::sqrt(Dot(a, a)); }
// A null vector gives a null vector instead of a division by zero. PlaneNormal passes this on, and
// KV_SeatDefCheckKinematics tests for it to detect a degenerate plane.
t3DVector Unit(t3DVector a) {
  const double l = Len(a);
  return l > 0 ? Mul(a, 1.0 / l) : t3DVector{0, 0, 0};
}
// Angle between two vectors in degrees (0 for a null vector).
double Angle(t3DVector a, t3DVector b) {
  const double la = Len(a), lb = Len(b);
  if (la <= 0 || lb <= 0) return 0.0;
  // The quotient is clamped because rounding can push it just past 1 for parallel vectors, and
  // acos would then return NaN. The result lies between 0 and 180 and carries no sign, so callers
  // that need a direction derive it from a cross product.
  return Deg(std::acos(std::max(-1.0, std::min(1.0, Dot(a, b) / (la * lb)))));
}

// Unit normal of the plane through s1, s2 and w1. Its direction fixes the sign of the rotations in
// the height mechanism: seen along it, turning from s2 to w1 about s1 is positive. With s1 =
// (0,0,0), s2 = (100,0,0) and w1 = (0,0,100) it is (0,-1,0). Collinear points give a null vector.
t3DVector PlaneNormal(const SeatDefKinematics& k) {
  return Unit(Cross(Sub(k.s2, k.s1), Sub(k.w1, k.s1)));
}

// Rotation about the y axis through c (the sense of the geometry rotation).
t3DPoint RotY(t3DPoint p, t3DPoint c, double degrees) {
  // A positive angle turns the z axis towards x: at 90 degrees an offset of (0,0,1) becomes
  // (1,0,0), and (1,0,0) becomes (0,0,-1). KV_SeatDefComputeTransform chooses the sign of panAngle
  // to match this sense.
  const double t = Rad(degrees), x = p.x - c.x, z = p.z - c.z;
  return {c.x + x * std::cos(t) + z * std::sin(t), p.y, c.z - x * std::sin(t) + z * std::cos(t)};
}

// Works in place and removes only spaces and tabs, so line ends must be cut off by the caller.
void Trim(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) s[--n] = '\0';
  size_t i = 0;
  while (s[i] == ' ' || s[i] == '\t') ++i;
  // The count n - i + 1 includes the terminator, and memmove is needed because source and target
  // overlap.
  if (i) std::memmove(s, s + i, n - i + 1);
}

// Cuts the text to size - 1 characters and terminates it in every case; a null src gives an empty
// text. size must be at least 1, since size - 1 would wrap round for 0.
void Copy(char* dst, size_t size, const char* src) {
  const size_t n = src ? std::min(std::strlen(src), size - 1) : 0;
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

extern "C" char* KV_SeatDefGetGlobalPath() { return g_globalPath; }

// Reads one line and expects key = "text" or key = []. Returns 1 on a match, with out empty for
// [], and 0 otherwise. out is cleared before the checks, so it must not be null even when file or
// key is.
extern "C" int KV_SeatDefReadString(std::FILE* file, const char* key, char* out) {
  out[0] = '\0';
  if (!file || !key) return 0;
  char line[256];
  if (!std::fgets(line, sizeof line, file)) return 0;
  size_t n = std::strlen(line);
  if (n > 0) line[n - 1] = '\0';  // the line end
  Trim(line);
  const size_t kl = std::strlen(key);
  if (std::strncmp(line, key, kl) != 0) return 0;
  // The rest has to start with the separator, so key "back" does not match a line that begins with
  // "back angle".
  const char* rest = line + kl;
  if (std::strcmp(rest, " = []") == 0) return 1;
  if (std::strncmp(rest, " = \"", 4) != 0) return 0;
  rest += 4;
  const char* end = std::strchr(rest, '"');
  size_t len = end ? static_cast<size_t>(end - rest) : std::strlen(rest);
  // Together with the terminator this bounds the output to 255 bytes, which is the room out must
  // offer.
  len = std::min<size_t>(len, 254);
  std::memcpy(out, rest, len);
  out[len] = '\0';
  return 1;
}

// ---- Kinematics ----

t3DPoint KV_SeatDefRotate(t3DPoint p, t3DPoint c, t3DVector n, double degrees) {
  // Rodrigues' formula: v is split into parts along and across n, and only the part across is
  // turned. n must have unit length, otherwise the result is scaled as well as turned. With n =
  // (0,1,0) it turns in the same sense as RotY.
  const double t = Rad(degrees);
  const t3DVector v = Sub(p, c);
  const t3DVector r = Add(Add(Mul(v, std::cos(t)), Mul(Cross(n, v), std::sin(t))),
                          Mul(n, Dot(n, v) * (1 - std::cos(t))));
  return Add(c, r);
}

// Tests the points in a fixed order and returns the name of the first one missing, or null when
// all six are defined. The result is a string literal and must not be freed.
extern "C" const char* KV_SeatDefFirstUndefinedPoint(const SeatDefKinematics* k) {
  if (!k->s1Defined) return "S1";
  if (!k->s2Defined) return "S2";
  if (!k->w1Defined) return "W1";
  if (!k->w2Defined) return "W2";
  if (!k->kDefined) return "K";
  if (!k->lDefined) return "L";
  return nullptr;
}

// Returns 111 when the linkage is degenerate, else 0. It may also change the points: w2, k and l
// can be moved into the plane of s1, s2 and w1, which is reported through projected (may be null).
extern "C" int KV_SeatDefCheckKinematics(SeatDefKinematics* k, int* projected) {
  if (projected) *projected = 0;
  const double eps = 0.00001;
  // The four sides of the linkage s1, s2, w2, w1 must have a length, because the height mechanism
  // takes angles between them.
  if (Len(Sub(k->s1, k->s2)) < eps || Len(Sub(k->s2, k->w2)) < eps ||
      Len(Sub(k->w2, k->w1)) < eps || Len(Sub(k->w1, k->s1)) < eps)
    return 111;
  const t3DVector n = PlaneNormal(*k);
  if (Len(n) <= 0) return 111;  // the track and the pan's rear link are parallel
  // s1, s2 and w1 span the plane and so lie in it by definition; only the other three can be off
  // it.
  t3DPoint* pts[3] = {&k->w2, &k->k, &k->l};
  bool off = false;
  // The distance to the plane is tolerated up to 3. As soon as one point exceeds it, all three are
  // projected, including those that were within the tolerance.
  for (t3DPoint* p : pts)
    if (std::fabs(Dot(Sub(*p, k->s1), n)) > 3) off = true;
  if (off) {
    // Subtracts the signed distance along n. With n = (0,-1,0), s1.y = 0 and p.y = 5 the distance
    // is -5, so p moves by (0,-5,0) and ends at y = 0.
    for (t3DPoint* p : pts) *p = Add(*p, Mul(n, -Dot(Sub(*p, k->s1), n)));
    if (projected) *projected = 1;
  }
  return 0;
}

// Moves the whole linkage without turning it. In mode 0, v is the distance from the back point
// towards the front point at which s1 is placed; in mode 1, v is a signed travel of s1 along the
// direction from s2 to s1.
extern "C" void KV_SeatDefLongitudinalDisplace(SeatDefKinematics* k,
                                               const SeatDefAdjustmentParameters* a, double v) {
  t3DPoint target;
  if (a->longitudinalMode == 0 && a->frontPointDefined && a->backPointDefined) {
    target = Add(a->backPoint, Mul(Unit(Sub(a->frontPoint, a->backPoint)), v));
  } else if (a->longitudinalMode == 1 && a->frontTrackLengthValid && a->backTrackLengthValid) {
    target = Add(k->s1, Mul(Unit(Sub(k->s1, k->s2)), v));
  } else {
    // Without the data its mode needs the linkage stays where it is, and the caller gets no
    // notice.
    return;
  }
  // The step is computed once, before the loop, because s1 is itself the first point moved. In
  // mode 0 with back point (0,0,0), front point (200,0,0), v = 50 and s1 = (30,0,10), s1 goes to
  // (50,0,0) and all six points shift by (20,0,-10).
  const t3DVector d = Sub(target, k->s1);
  for (t3DPoint* p : {&k->s1, &k->s2, &k->w1, &k->w2, &k->k, &k->l}) *p = Add(*p, d);
}

// Applies height h to the linkage in place; s1 and s2 stay fixed. For kinds 1 and 2, h and h0 are
// angles in degrees and only their difference counts. For kind 3, h is the wanted distance from s1
// to w1 and h0 is ignored.
extern "C" void KV_SeatDefHeightMechanism(SeatDefKinematics* k, double h, double h0) {
  // Taken before any point moves, so every rotation below uses the same axis.
  const t3DVector n = PlaneNormal(*k);
  // With back coupling 1 the joint l rides on the pan and follows it below; otherwise the height
  // leaves it alone.
  const bool pan = k->backCoupling == 1;
  switch (k->heightAdjustmentKind) {
    case 1: {
      // Kind 1 drives the link s1-w1 by h - h0 about s1. The new w2 must then keep its distances
      // to s2 and to w1, which the triangle s2, w1n, w2 resolves.
      const t3DPoint w1n = KV_SeatDefRotate(k->w1, k->s1, n, h - h0);
      const double a1 = Angle(Sub(k->w2, k->s2), Sub(k->w1, k->s2));
      double a0 = Angle(Sub(w1n, k->s2), Sub(k->w1, k->s2));
      // a0 is the turn of the diagonal s2-w1, made negative when it runs against n. The length
      // test skips the direction check when the diagonal has hardly turned and the cross product
      // has no reliable direction.
      const t3DVector c = Cross(Sub(w1n, k->s2), Sub(k->w1, k->s2));
      if (Len(c) > 0.0001 && Angle(c, n) < 90) a0 = -a0;
      const double b = Len(Sub(k->w2, k->w1)), a = Len(Sub(k->w2, k->s2)), d = Len(Sub(w1n, k->s2));
      double phi = 0.0;
      if (std::fabs(d * a) >= 0.00001) {
        // Law of cosines for the angle at s2 between the new diagonal d and the link a, opposite
        // the pan length b. The clamp keeps acos defined when the three lengths cannot close a
        // triangle.
        const double cg = std::max(-1.0, std::min(1.0, (a * a + d * d - b * b) / (2 * a * d)));
        // The turn of the link s2-w2 is the turn of the diagonal plus the change of the angle
        // beside it. For a square of side 100 and h - h0 = 10, a1 = 45, the new angle is 40 and a0
        // = 5, so phi = 10: opposite links turn alike, as they must in a parallelogram.
        phi = a1 - Deg(std::acos(cg)) + a0;
      }
      const t3DPoint w2n = KV_SeatDefRotate(k->w2, k->s2, n, phi);
      // The turn of the pan itself, from the old to the new direction w1-w2. Angle has no sign, so
      // the cross product against n supplies it.
      double alpha = Angle(Sub(k->w2, k->w1), Sub(w2n, w1n));
      if (Dot(Cross(Sub(k->w2, k->w1), Sub(w2n, w1n)), n) < 0) alpha = -alpha;
      const t3DVector shift = Sub(w1n, k->w1);
      // The pan moves as a rigid body: points on it first follow w1 and are then turned about its
      // new position. Swapping the two steps would need the old w1 as centre.
      k->k = KV_SeatDefRotate(Add(k->k, shift), w1n, n, alpha);
      if (pan) k->l = KV_SeatDefRotate(Add(k->l, shift), w1n, n, alpha);
      // Stored last, because the steps above still need the old w1 and w2.
      k->w1 = w1n;
      k->w2 = w2n;
      break;
    }
    case 2: {
      // Kind 2 tilts the pan about w2, which stays fixed. With the joints in the order s1, s2, w2,
      // w1 round the plane, a larger h opens the angle at w2 and that turn runs against n, hence
      // h0 - h rather than h - h0.
      k->w1 = KV_SeatDefRotate(k->w1, k->w2, n, h0 - h);
      k->k = KV_SeatDefRotate(k->k, k->w2, n, h0 - h);
      if (pan) k->l = KV_SeatDefRotate(k->l, k->w2, n, h0 - h);
      break;
    }
    case 3: {
      // Kind 3 brings the distance s1-w1 to exactly h by a shift along that link: from 300 to h =
      // 320, the pan points move by 20 without turning.
      const t3DVector d = Mul(Unit(Sub(k->w1, k->s1)), h - Len(Sub(k->w1, k->s1)));
      k->w1 = Add(k->w1, d);
      k->w2 = Add(k->w2, d);
      k->k = Add(k->k, d);
      if (pan) k->l = Add(k->l, d);
      break;
    }
    default:
      break;
  }
}

// Reads the height out of the linkage in the measure that KV_SeatDefHeightMechanism takes as h:
// degrees at s1 for kind 1, degrees at w2 for kind 2, a length for kind 3. A linkage without
// height adjustment gives 0.
extern "C" double KV_SeatDefCurrentHeight(const SeatDefKinematics* k) {
  switch (k->heightAdjustmentKind) {
    case 1:
      return Angle(Sub(k->w1, k->s1), Sub(k->s2, k->s1));
    case 2:
      return Angle(Sub(k->w1, k->w2), Sub(k->s2, k->w2));
    case 3:
      return Len(Sub(k->w1, k->s1));
    default:
      return 0.0;
  }
}

extern "C" void KV_SeatDefComputeTransform(const SeatDefKinematics* k,
                                           const SeatDefAdjustmentParameters* a,
                                           const SeatDefAdjustmentSet* set, SeatDefTransform* t,
                                           SeatDefKinematics* adjustedOut) {
  // The adjustment is applied to a copy, so k stays the reference against which all shifts and
  // angles are measured.
  SeatDefKinematics m = *k;
  KV_SeatDefLongitudinalDisplace(&m, a, set->longitudinal);
  // The reference height comes from the degree range whatever heightUnit says; kind 3 does not use
  // it.
  KV_SeatDefHeightMechanism(&m, set->height, a->heightDegree.initial);
  t->backCoupling = k->backCoupling;
  t->cushionShift = Sub(m.w1, k->w1);
  // A back on the pan gets the shift of w1, like the cushion. A back on the track gets the travel
  // of l, which then comes from the longitudinal displacement alone.
  t->backShift = k->backCoupling == 1 ? t->cushionShift : Sub(m.l, k->l);
  t->panPivot = m.w1;
  const t3DVector vo = Sub(k->w2, k->w1), vn = Sub(m.w2, m.w1);
  t->panAngle = Angle(vo, vn);
  // The sign is taken in the x-z plane to suit RotY. Turning (1,0,0) into (0,0,-1) gives a cross
  // term of -1 and keeps +90, which is the angle by which RotY makes that same turn.
  if (vo.x * vn.z - vo.z * vn.x > 0) t->panAngle = -t->panAngle;
  t->cushionJoint = m.k;
  t->backJoint = m.l;
  // Back and cushion angles are passed on relative to their initial values, so a set at the
  // initial values adds no rotation.
  t->backAngleDelta = set->backAngle - a->backAngle.initial;
  t->cushionAngleDelta = set->cushionAngle - a->cushionAngle.initial;
  if (adjustedOut) *adjustedOut = m;
}

// Moves a point of the cushion from the reference to the adjusted position. The order matters:
// panPivot and cushionJoint are already adjusted positions, so the point must be shifted before it
// is turned about the pivot, and the pan must be turned before the cushion tilts about its joint.
extern "C" t3DPoint KV_SeatDefTransformPoint(const SeatDefTransform* t, t3DPoint p) {
  p = Add(p, t->cushionShift);
  p = RotY(p, t->panPivot, t->panAngle);
  return RotY(p, t->cushionJoint, t->cushionAngleDelta);
}

// Moves h through 11 heights at each of three longitudinal positions. front, neutral and rear must
// each have room for 11 points; back and cushion angle are taken from current.
extern "C" void KV_SeatDefTravelFieldPoints(t3DPoint h, const SeatDefAdjustmentSet* current,
                                            const SeatDefKinematics* k,
                                            const SeatDefAdjustmentParameters* a, t3DPoint* front,
                                            t3DPoint* neutral, t3DPoint* rear) {
  const SeatDefAdjustmentRange& r = a->heightUnit == 0 ? a->heightMM : a->heightDegree;
  double heights[11];
  // Ten evenly spaced heights with both ends included: a range of 0 to 90 gives 0, 10, 20 and so
  // on up to 90. The initial height follows as an extra entry at index 10, out of order.
  for (int i = 0; i < 10; ++i) heights[i] = r.minimum + (r.maximum - r.minimum) * i / 9.0;
  heights[10] = r.initial;
  const double longs[3] = {-a->frontTrackLength, 0.0, a->backTrackLength};
  t3DPoint* out[3] = {front, neutral, rear};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 11; ++i) {
      SeatDefAdjustmentSet s = *current;
      s.longitudinal = longs[j];
      s.height = heights[i];
      SeatDefTransform t;
      KV_SeatDefComputeTransform(k, a, &s, &t, nullptr);
      out[j][i] = KV_SeatDefTransformPoint(&t, h);
    }
}

// Turns x into a longitudinal adjustment and limits it to the track. In mode 0, x is the distance
// from the back point; in mode 1 it counts from the rear end, so x = 0 gives the full back length.
extern "C" double KV_SeatDefLongAdjValue(const SeatDefAdjustmentParameters* a, double x,
                                         int* limited) {
  double lo, hi, v;
  if (a->longitudinalMode == 0) {
    lo = 0.0;
    hi = Len(Sub(a->frontPoint, a->backPoint));
    v = x;
  } else {
    lo = -a->frontTrackLength;
    hi = a->backTrackLength;
    // With a front length of 100 and a back length of 150, x = 150 gives 0 and x = 250 gives -100.
    // x = 300 would give -150, is held at -100 and sets limited.
    v = a->backTrackLength - x;
  }
  const double c = std::max(lo, std::min(hi, v));
  // An exact comparison is enough, because a value within the limits comes back unchanged.
  if (limited) *limited = c != v;
  return c;
}

// Returns 0 or the code of the first failure, so the order of the checks decides what is reported.
// label is set only with 1030. The records are not read-only here: the kinematics check may
// project points. projected is not written when a point is undefined.
int KV_SeatDefValidateRecords(SeatDefRecords* r, const char** label, int* projected) {
  if (label) *label = nullptr;
  if (const char* l = KV_SeatDefFirstUndefinedPoint(&r->kinematics)) {
    if (label) *label = l;
    return 1030;
  }
  if (KV_SeatDefCheckKinematics(&r->kinematics, projected) != 0) return 1;
  if (r->travelField.useDesignHPoint && !r->travelField.designHPointDefined) return 1055;
  const SeatDefAdjustmentParameters& a = r->parameters;
  if (a.longitudinalMode == 1) {
    // Negative lengths are tested before missing ones, so one negative and one missing length give
    // 1056 and not 1033.
    if ((a.frontTrackLengthValid && a.frontTrackLength < 0) ||
        (a.backTrackLengthValid && a.backTrackLength < 0))
      return 1056;
    if (!a.frontTrackLengthValid || !a.backTrackLengthValid) return 1033;
  } else if (!a.frontPointDefined || !a.backPointDefined) {
    return 1033;
  }
  // Only the height range in the selected unit has to be complete; the other may stay empty.
  const SeatDefAdjustmentRange* ranges[3] = {a.heightUnit == 0 ? &a.heightMM : &a.heightDegree,
                                             &a.backAngle, &a.cushionAngle};
  for (int i = 0; i < 3; ++i) {
    // A seat without height adjustment needs no height range.
    if (i == 0 && r->kinematics.heightAdjustmentKind == 0) continue;
    const SeatDefAdjustmentRange* g = ranges[i];
    if (!g->allValid || !g->initialSet || !g->minimumSet || !g->maximumSet) return 1033;
  }
  return 0;
}

// ---- The definition text file ----

namespace {

// The index is heightAdjustmentKind. Writer and reader share these words, so changing one makes
// existing files read as kind 0.
const char* kHeightWords[4] = {"none", "four joint", "cushion lift", "shock cushioning seat"};
// The index is that of the layer and color arrays in the preferences; the reader expects the lines
// in this order.
const char* kPreferenceKeys[4] = {"layer color seat kinematic", "layer color seat back",
                                  "layer color seat cushion", "layer color seat travel field"};

// Coordinates keep one decimal, so 12.34 comes back as 12.3 after writing and reading. An
// undefined point is written as [] so that its line is still there for the reader, which goes by
// position.
void WritePoint(std::FILE* f, const char* key, t3DPoint p, int defined) {
  if (defined)
    std::fprintf(f, "%s = %.1lf %.1lf %.1lf\n", key, p.x, p.y, p.z);
  else
    std::fprintf(f, "%s = []\n", key);
}

void WriteNumber(std::FILE* f, const char* key, double v, int defined) {
  if (defined)
    std::fprintf(f, "%s = %.1lf\n", key, v);
  else
    std::fprintf(f, "%s = []\n", key);
}

// The order is initial, minimum, maximum, as ReadRangeLine expects. A range with any part missing
// is written as [] as a whole.
void WriteRange(std::FILE* f, const char* key, const SeatDefAdjustmentRange& r) {
  if (r.allValid && r.initialSet && r.minimumSet && r.maximumSet)
    std::fprintf(f, "%s = %.1lf %.1lf %.1lf\n", key, r.initial, r.minimum, r.maximum);
  else
    std::fprintf(f, "%s = []\n", key);
}

void WriteSet(std::FILE* f, const char* indent, const SeatDefAdjustmentSet& s) {
  char key[64];
  std::snprintf(key, sizeof key, "%slongitudinal adjustment", indent);
  WriteNumber(f, key, s.longitudinal, s.longitudinalDefined);
  std::snprintf(key, sizeof key, "%sheight adjustment", indent);
  WriteNumber(f, key, s.height, s.heightDefined);
  std::snprintf(key, sizeof key, "%sback angle", indent);
  WriteNumber(f, key, s.backAngle, s.backAngleDefined);
  std::snprintf(key, sizeof key, "%sseat cushion angle", indent);
  WriteNumber(f, key, s.cushionAngle, s.cushionAngleDefined);
  std::fprintf(f, "%sidentifier = \"%s\"\n", indent, s.identifier);
}

// One line of at most 255 characters without its line end (and a carriage
// return before it); false at the end of the file.
bool NextLine(std::FILE* f, char* line) {
  // The limit is fixed at 256, so each caller must pass a buffer of at least that size.
  if (!std::fgets(line, 256, f)) return false;
  size_t n = std::strlen(line);
  if (n > 0 && line[n - 1] == '\n') {
    line[--n] = '\0';
  } else {
    int ch;  // the rest of an overlong line
    while ((ch = std::fgetc(f)) != EOF && ch != '\n') {
    }
  }
  if (n > 0 && line[n - 1] == '\r') line[--n] = '\0';
  return true;
}

// The next line of a section, trimmed; empty lines inside a section are passed.
bool SectionLine(std::FILE* f, char* line) {
  // The section readers take a fixed sequence of lines through this function and do not search for
  // keys, so the order in which KV_SeatDefWriteText writes them is part of the format.
  while (NextLine(f, line)) {
    Trim(line);
    if (line[0] != '\0') return true;
  }
  return false;
}

// The value behind "key = "; null when the line carries another key.
const char* Value(const char* line, const char* key) {
  // Requires " = " directly behind the key, so "back" does not match "back angle = 5.0". The
  // result points into line and lasts only as long as that buffer holds the line.
  const size_t n = std::strlen(key);
  if (std::strncmp(line, key, n) != 0 || std::strncmp(line + n, " = ", 3) != 0) return nullptr;
  return line + n + 3;
}

// Returns false only at the end of the file. A wrong key or malformed numbers still return true
// with the point undefined; valid, if given, tells such a line from a proper []. *p changes only
// when three numbers were read.
bool ReadPointLine(std::FILE* f, const char* key, t3DPoint* p, int* defined, bool* valid) {
  char line[256];
  *defined = 0;
  if (valid) *valid = false;
  if (!SectionLine(f, line)) return false;
  const char* v = Value(line, key);
  if (!v) return true;
  if (std::strcmp(v, "[]") == 0) {
    if (valid) *valid = true;
    return true;
  }
  t3DPoint q;
  char rest;
  // The trailing %c must find nothing: "1 2 3" converts 3 items, while "1 2 3 4" or "1 2 3x"
  // converts 4 and is refused.
  if (std::sscanf(v, "%lf %lf %lf %c", &q.x, &q.y, &q.z, &rest) == 3) {
    *p = q;
    *defined = 1;
    if (valid) *valid = true;
  }
  return true;
}

bool ReadNumberLine(std::FILE* f, const char* key, double* value, int* defined) {
  char line[256];
  *defined = 0;
  if (!SectionLine(f, line)) return false;
  const char* v = Value(line, key);
  double x;
  char rest;
  // [] and malformed text both fail the conversion, so either leaves the value as it was and
  // marked undefined.
  if (v && std::sscanf(v, "%lf %c", &x, &rest) == 1) {
    *value = x;
    *defined = 1;
  }
  return true;
}

bool ReadRangeLine(std::FILE* f, const char* key, SeatDefAdjustmentRange* r) {
  char line[256];
  if (!SectionLine(f, line)) return false;
  const char* v = Value(line, key);
  double a, b, c;
  char rest;
  const int ok = v && std::sscanf(v, "%lf %lf %lf %c", &a, &b, &c, &rest) == 3;
  if (ok) {
    r->initial = a;
    r->minimum = b;
    r->maximum = c;
  }
  // The four flags rise and fall together. After a failed line the old numbers remain but are
  // marked as not set.
  r->allValid = r->initialSet = r->minimumSet = r->maximumSet = ok;
  return true;
}

// The text between the first pair of double quotes (at most size − 1
// characters); " = []" and anything else give an empty text.
bool ReadTextLine(std::FILE* f, const char* key, char* out, size_t size) {
  char line[256];
  // Cleared first, so out is a valid empty text on each path that returns early.
  out[0] = '\0';
  if (!SectionLine(f, line)) return false;
  const char* v = Value(line, key);
  if (!v) return true;
  const char* open = std::strchr(v, '"');
  if (!open) return true;
  const char* close = std::strchr(open + 1, '"');
  if (!close) return true;
  const size_t n = std::min(static_cast<size_t>(close - open - 1), size - 1);
  std::memcpy(out, open + 1, n);
  out[n] = '\0';
  return true;
}

bool ReadSet(std::FILE* f, const char* indent, SeatDefAdjustmentSet* s) {
  // Keys are compared on trimmed lines: the indent does not count.
  (void)indent;
  if (!ReadNumberLine(f, "longitudinal adjustment", &s->longitudinal, &s->longitudinalDefined))
    return false;
  if (!ReadNumberLine(f, "height adjustment", &s->height, &s->heightDefined)) return false;
  if (!ReadNumberLine(f, "back angle", &s->backAngle, &s->backAngleDefined)) return false;
  if (!ReadNumberLine(f, "seat cushion angle", &s->cushionAngle, &s->cushionAngleDefined))
    return false;
  if (!ReadTextLine(f, "identifier", s->identifier, sizeof s->identifier)) return false;
  Trim(s->identifier);
  return true;
}

bool ReadKinematic(std::FILE* f, SeatDefRecords* r) {
  SeatDefKinematics& k = r->kinematics;
  const char* keys[6] = {"s1", "s2", "w1", "w2", "k", "l"};
  t3DPoint* pts[6] = {&k.s1, &k.s2, &k.w1, &k.w2, &k.k, &k.l};
  int* flags[6] = {&k.s1Defined, &k.s2Defined, &k.w1Defined,
                   &k.w2Defined, &k.kDefined,  &k.lDefined};
  for (int i = 0; i < 6; ++i)
    if (!ReadPointLine(f, keys[i], pts[i], flags[i], nullptr)) return false;
  char word[64];
  if (!ReadTextLine(f, "back coupling", word, sizeof word)) return false;
  // Any word but "pan", an empty one included, means coupling to the track.
  k.backCoupling = std::strcmp(word, "pan") == 0 ? 1 : 0;
  if (!ReadTextLine(f, "height adjustment", word, sizeof word)) return false;
  // Reset first, so an unknown word gives kind 0 and not the kind held before.
  k.heightAdjustmentKind = 0;
  for (int i = 1; i < 4; ++i)
    if (std::strcmp(word, kHeightWords[i]) == 0) k.heightAdjustmentKind = i;
  return true;
}

bool ReadAdjustment(std::FILE* f, SeatDefRecords* r) {
  SeatDefAdjustmentParameters& a = r->parameters;
  char line[256];
  if (!SectionLine(f, line)) return false;
  char word[64];
  // This word is written without quotes; the width 63 leaves room for the terminator in word.
  if (std::sscanf(line, "longitudinalAdjustment = %63s", word) != 1) return false;
  // Another word than the two is taken as absolute.
  a.longitudinalMode = std::strcmp(word, "relative") == 0 ? 1 : 0;
  if (!ReadPointLine(f, "la front point", &a.frontPoint, &a.frontPointDefined, nullptr) ||
      !ReadPointLine(f, "la back point", &a.backPoint, &a.backPointDefined, nullptr))
    return false;
  if (!ReadNumberLine(f, "la front length", &a.frontTrackLength, &a.frontTrackLengthValid) ||
      !ReadNumberLine(f, "la back length", &a.backTrackLength, &a.backTrackLengthValid))
    return false;
  // A negative length from a file is treated as missing, so KV_SeatDefValidateRecords later
  // reports it as 1033 in relative mode.
  if (a.frontTrackLengthValid && a.frontTrackLength < 0) a.frontTrackLengthValid = 0;
  if (a.backTrackLengthValid && a.backTrackLength < 0) a.backTrackLengthValid = 0;
  if (!ReadRangeLine(f, "height adjustment mm", &a.heightMM) ||
      !ReadRangeLine(f, "height adjustment degree", &a.heightDegree))
    return false;
  if (!ReadTextLine(f, "height unit", word, sizeof word)) return false;
  // Anything but "mm" counts as degrees, including an absent text.
  a.heightUnit = std::strcmp(word, "mm") == 0 ? 0 : 1;
  return ReadRangeLine(f, "back angle", &a.backAngle) &&
         ReadRangeLine(f, "seat cushion angle", &a.cushionAngle);
}

bool ReadTravelField(std::FILE* f, SeatDefRecords* r) {
  char line[256];
  if (!SectionLine(f, line)) return false;
  int use = 0;
  if (std::sscanf(line, "use h-point to create seat travel field = %d", &use) != 1) return false;
  r->travelField.useDesignHPoint = use ? 1 : 0;
  bool valid = false;
  if (!ReadPointLine(f, "design h-point", &r->travelField.designHPoint,
                     &r->travelField.designHPointDefined, &valid))
    return false;
  // Stricter than other sections: the design point must be [] or three numbers, otherwise the
  // whole file is refused.
  return valid;
}

// Reads the cushion block and then the back block, in the order they are written. spring selects
// the cushion model and comes from the section header. Identifiers are copied into the stiffness
// choice because KV_SeatDefWriteText takes them from there.
bool ReadStiffness(std::FILE* f, SeatDefRecords* r, int spring) {
  SeatDefStiffnessChoice& s = r->stiffness;
  s.springModel = spring;
  char key[256];
  if (spring) {
    if (KV_ReadSeatPartStiffness(f, "cushion", &r->cushionModel, key) != 0) return false;
    Copy(s.cushionIdentifier, sizeof s.cushionIdentifier, r->cushionModel.identifier.c_str());
  } else {
    if (KV_ReadCushionOriginBlock(f, &r->cushionOriginModel, key) != 0) return false;
    Copy(s.cushionIdentifier, sizeof s.cushionIdentifier, r->cushionOriginModel.identifier.c_str());
  }
  // Must be kept before the back block is read, which reuses the same key buffer.
  Copy(s.cushionKey, sizeof s.cushionKey, key);
  s.cushionKeyKind = KV_SeatStiffnessNameKind(key);
  if (KV_ReadSeatPartStiffness(f, "back", &r->backModel, key) != 0) return false;
  Copy(s.backKey, sizeof s.backKey, key);
  s.backKeyKind = KV_SeatStiffnessNameKind(key);
  Copy(s.backIdentifier, sizeof s.backIdentifier, r->backModel.identifier.c_str());
  return true;
}

bool ReadList(std::FILE* f, SeatDefRecords* r) {
  char line[256];
  if (!SectionLine(f, line)) return false;
  int n = 0;
  if (std::sscanf(line, "nr sets = %d", &n) != 1 || n < 0) return false;
  r->list.clear();
  for (int i = 1; i <= n; ++i) {
    int number = 0;
    char rest;
    // The item after %d has to be the closing bracket, and the sets must be numbered 1, 2, 3
    // without gaps; otherwise the file is refused.
    if (!SectionLine(f, line) ||
        std::sscanf(line, "[adjustment parameter set %d%c", &number, &rest) != 2 || rest != ']' ||
        number != i)
      return false;
    // Starts from zero for each set, so values missing in one set are not inherited from the one
    // before.
    SeatDefAdjustmentSet s{};
    if (!ReadSet(f, "  ", &s)) return false;
    r->list.push_back(s);
  }
  return true;
}

bool ReadPreferences(std::FILE* f, SeatDefRecords* r, int major, int minor) {
  char line[256];
  SeatDefPreferences& p = r->preferences;
  // Format 1.0 holds a colour index and a layer per line under different keys, and has no travel
  // field entry.
  if (major == 1 && minor == 0) {
    const char* keys[3] = {"color layer seat kinematic", "color layer seat back",
                           "color layer seat cushion"};
    for (int i = 0; i < 3; ++i) {
      int index = 0;
      long layer = 0;
      if (!SectionLine(f, line)) return false;
      const char* v = Value(line, keys[i]);
      if (!v || std::sscanf(v, "%d %ld", &index, &layer) != 2) return false;
      // The index of the old colour table is not kept: the colour stays.
      p.layer[i] = layer;
    }
    return true;
  }
  // Format 1.1 has colours but no travel field line; the fourth entry then keeps what the records
  // held before.
  const int count = (major == 1 && minor == 1) ? 3 : 4;
  for (int i = 0; i < count; ++i) {
    if (!SectionLine(f, line)) return false;
    const char* v = Value(line, kPreferenceKeys[i]);
    if (!v) return false;
    char* end = nullptr;
    const long layer = std::strtol(v, &end, 10);
    if (end == v) return false;
    // Sixteen numbers in four groups: ambient, diffuse, specular, emission. They are collected
    // first, so an incomplete line stores nothing of its entry.
    float values[16];
    const char* at = end;
    for (int j = 0; j < 16; ++j) {
      char* e = nullptr;
      values[j] = std::strtof(at, &e);
      if (e == at) return false;
      at = e;
    }
    p.layer[i] = layer;
    std::memcpy(p.color[i].ambient, values, 4 * sizeof(float));
    std::memcpy(p.color[i].diffuse, values + 4, 4 * sizeof(float));
    std::memcpy(p.color[i].specular, values + 8, 4 * sizeof(float));
    std::memcpy(p.color[i].emission, values + 12, 4 * sizeof(float));
  }
  return true;
}

}  // namespace

// Writes the sections that KV_SeatDefReadFile recognises. Headers and keys must match the reader
// character for character, and the format number in the first line decides how the preferences are
// read.
int KV_SeatDefWriteText(std::FILE* f, const SeatDefRecords& r) {
  std::fprintf(f, "Korvel V%d.%d.%d Seat Definition V1.2\n\n", 3, 9, 17);
  const char* user = std::getenv("USER");
  char author[51];
  Copy(author, sizeof author, user && *user ? user : "[unknown]");
  std::fprintf(f, "author: %s\n", author);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::fprintf(f, "creation date: %d/%d/%d, %d:%02d\n\n", tm.tm_mon + 1, tm.tm_mday,
               tm.tm_year + 1900, tm.tm_hour, tm.tm_min);

  const SeatDefKinematics& k = r.kinematics;
  std::fprintf(f, "[definition -> seat kinematic]\n");
  WritePoint(f, "s1", k.s1, k.s1Defined);
  WritePoint(f, "s2", k.s2, k.s2Defined);
  WritePoint(f, "w1", k.w1, k.w1Defined);
  WritePoint(f, "w2", k.w2, k.w2Defined);
  WritePoint(f, "k", k.k, k.kDefined);
  WritePoint(f, "l", k.l, k.lDefined);
  std::fprintf(f, "back coupling = \"%s\"\n", k.backCoupling == 1 ? "pan" : "track");
  // A kind outside the table is written as "none" instead of indexing past its end.
  const int kind =
      k.heightAdjustmentKind >= 0 && k.heightAdjustmentKind < 4 ? k.heightAdjustmentKind : 0;
  std::fprintf(f, "height adjustment = \"%s\"\n\n", kHeightWords[kind]);

  const SeatDefAdjustmentParameters& a = r.parameters;
  std::fprintf(f, "[definition -> adjustment parameter]\n");
  std::fprintf(f, "longitudinalAdjustment = %s\n",
               a.longitudinalMode == 1 ? "relative" : "absolute");
  WritePoint(f, "la front point", a.frontPoint, a.frontPointDefined);
  WritePoint(f, "la back point", a.backPoint, a.backPointDefined);
  WriteNumber(f, "la front length", a.frontTrackLength, a.frontTrackLengthValid);
  WriteNumber(f, "la back length", a.backTrackLength, a.backTrackLengthValid);
  WriteRange(f, "height adjustment mm", a.heightMM);
  WriteRange(f, "height adjustment degree", a.heightDegree);
  std::fprintf(f, "height unit = \"%s\"\n", a.heightUnit == 0 ? "mm" : "degree");
  WriteRange(f, "back angle", a.backAngle);
  WriteRange(f, "seat cushion angle", a.cushionAngle);
  std::fprintf(f, "\n");

  std::fprintf(f, "[definition -> seat geometry]\n");
  std::fprintf(f, "seat cushion surface = \"%s\"\n", r.names.cushionName);
  std::fprintf(f, "back = \"%s\"\n\n", r.names.backName);

  std::fprintf(f, "[definition -> seat travel field]\n");
  std::fprintf(f, "use h-point to create seat travel field = %d\n",
               r.travelField.useDesignHPoint ? 1 : 0);
  WritePoint(f, "design h-point", r.travelField.designHPoint, r.travelField.designHPointDefined);
  std::fprintf(f, "\n");

  const SeatDefStiffnessChoice& s = r.stiffness;
  // The header tells the reader which cushion model follows: v1.1 for the spring model, the plain
  // one for the origin model.
  if (s.springModel) {
    std::fprintf(f, "[definition -> seat stiffness v1.1]\n");
    // The model is copied because the records are const and the identifier from the stiffness
    // choice has to replace the model's own.
    SeatPartStiffness cushion = r.cushionModel;
    cushion.identifier = s.cushionIdentifier;
    KV_WriteSeatPartStiffnessBlock(f, "cushion", cushion, s.cushionKey);
  } else {
    std::fprintf(f, "[definition -> seat stiffness]\n");
    SeatCushionOriginStiffness cushion = r.cushionOriginModel;
    cushion.identifier = s.cushionIdentifier;
    KV_WriteCushionOriginBlock(f, cushion, s.cushionKey);
  }
  SeatPartStiffness back = r.backModel;
  back.identifier = s.backIdentifier;
  KV_WriteSeatPartStiffnessBlock(f, "back", back, s.backKey);
  std::fprintf(f, "\n");

  std::fprintf(f, "[position -> current adjustment parameter set]\n");
  WriteSet(f, "", r.current);
  std::fprintf(f, "\n");

  std::fprintf(f, "[position -> list of adjustment parameter sets]\n");
  std::fprintf(f, "nr sets = %d\n", static_cast<int>(r.list.size()));
  for (size_t i = 0; i < r.list.size(); ++i) {
    std::fprintf(f, "  [adjustment parameter set %d]\n", static_cast<int>(i + 1));
    WriteSet(f, "  ", r.list[i]);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "\n");

  std::fprintf(f, "[preferences]\n");
  for (int i = 0; i < 4; ++i) {
    const tFullMaterial& m = r.preferences.color[i];
    std::fprintf(f, "%s = %ld", kPreferenceKeys[i], r.preferences.layer[i]);
    const float* parts[4] = {m.ambient, m.diffuse, m.specular, m.emission};
    for (const float* p : parts)
      for (int j = 0; j < 4; ++j) std::fprintf(f, " %f", static_cast<double>(p[j]));
    std::fprintf(f, "\n");
  }
  // The error flag of the stream persists, so one test covers all the writes above. Data still in
  // the buffer can fail later, which is why callers also check fclose.
  return std::ferror(f) ? 24 : 0;
}

extern "C" int KV_SeatDefWriteFile(const char* path, const SeatDefRecords* records) {
  if (!path || !*path || !records) return 24;
  // Written beside and renamed, so that a failed write keeps the old file.
  const std::string temp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return 24;
  int rc = KV_SeatDefWriteText(f, *records);
  // fclose flushes the remaining data, so a full disk may show only here. It must succeed before
  // the rename replaces the old file.
  if (std::fclose(f) != 0) rc = 24;
  if (rc == 0 && std::rename(temp.c_str(), path) != 0) rc = 24;
  if (rc != 0) std::remove(temp.c_str());
  return rc;
}

// Returns 293 when the file cannot be opened or an argument is null, 1032 when its content is not
// accepted, and 0 on success. Sections may come in any order.
extern "C" int KV_SeatDefReadFile(const char* path, SeatDefRecords* records) {
  if (!path || !records) return 293;
  std::FILE* f = std::fopen(path, "r");
  if (!f) return 293;
  char line[256];
  int v[5];
  if (!NextLine(f, line) || std::sscanf(line, "Korvel V%d.%d.%d Seat Definition V%d.%d", &v[0],
                                        &v[1], &v[2], &v[3], &v[4]) != 5) {
    std::fclose(f);
    return 1032;
  }
  // Everything is read into a copy (which keeps the current preferences for
  // lines an older file lacks); the caller's records change only on success.
  SeatDefRecords r = *records;
  // Cleared so that a file without these sections does not keep the caller's list or stiffness
  // models. Other records absent from the file keep the caller's values.
  r.list.clear();
  r.backModel = SeatPartStiffness();
  r.cushionModel = SeatPartStiffness();
  r.cushionOriginModel = SeatCushionOriginStiffness();
  bool ok = true, lastSkipped = false;
  while (ok && NextLine(f, line)) {
    if (line[0] == '\0') continue;
    if (std::strncmp(line, "author", 6) == 0 || std::strncmp(line, "creation date", 13) == 0) {
      lastSkipped = true;
      continue;
    }
    lastSkipped = false;
    // Headers are compared without trimming, so an indented header counts as an unknown line.
    if (std::strcmp(line, "[definition -> seat kinematic]") == 0)
      ok = ReadKinematic(f, &r);
    else if (std::strcmp(line, "[definition -> adjustment parameter]") == 0)
      ok = ReadAdjustment(f, &r);
    else if (std::strcmp(line, "[definition -> seat geometry]") == 0)
      ok = ReadTextLine(f, "seat cushion surface", r.names.cushionName,
                        sizeof r.names.cushionName) &&
           ReadTextLine(f, "back", r.names.backName, sizeof r.names.backName);
    else if (std::strcmp(line, "[definition -> seat travel field]") == 0)
      ok = ReadTravelField(f, &r);
    else if (std::strcmp(line, "[definition -> seat stiffness]") == 0)
      ok = ReadStiffness(f, &r, 0);
    else if (std::strcmp(line, "[definition -> seat stiffness v1.1]") == 0)
      ok = ReadStiffness(f, &r, 1);
    else if (std::strcmp(line, "[position -> current adjustment parameter set]") == 0)
      ok = ReadSet(f, "", &r.current);
    else if (std::strcmp(line, "[position -> list of adjustment parameter sets]") == 0)
      ok = ReadList(f, &r);
    else if (std::strcmp(line, "[preferences]") == 0)
      ok = ReadPreferences(f, &r, v[3], v[4]);
    else
      lastSkipped = true;  // unknown line
  }
  std::fclose(f);
  // Unknown lines in the middle are passed over, but a file whose last non-empty line was skipped
  // is refused.
  if (!ok || lastSkipped) return 1032;
  *records = std::move(r);
  return 0;
}

// ---- The archive ----

namespace {

// KV_SeatDefReadArchive compares this text exactly, so changing it makes existing archives
// unreadable.
const char* kArchiveType = "Korvel Seat Definition Archive V1.0";

bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  // The error code overload reports failure as a return value instead of throwing. An existing
  // target is overwritten.
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

}  // namespace

// Packs the definition text and, if satFile is given, a copy of the geometry file. Returns 23 when
// the temporary directory or a file name in it cannot be had and 24 when writing fails.
int KV_SeatDefWriteArchive(const char* path, const SeatDefRecords& records, const char* satFile,
                           std::string* written) {
  if (!path || !*path) return 24;
  std::string target(path);
  // The ending is compared by case: "seat" becomes "seat.ksd" and "seat.KSD" becomes
  // "seat.KSD.ksd". The length test comes first because size() - 4 would wrap round for shorter
  // names.
  if (target.size() < 4 || target.compare(target.size() - 4, 4, ".ksd") != 0) target += ".ksd";
  // Set before anything is written, so the caller knows the final name even on failure.
  if (written) *written = target;
  const PrivateTempDir dir("seat");
  if (dir.path().empty()) return 23;
  const std::string text = dir.newFile("def");
  if (text.empty()) return 23;
  std::FILE* f = std::fopen(text.c_str(), "w");
  if (!f) return 24;
  int rc = KV_SeatDefWriteText(f, records);
  if (std::fclose(f) != 0) rc = 24;
  if (rc != 0) return 24;
  // The text must be the first member and the geometry the second; the reader tells them apart by
  // position only.
  std::vector<std::string> names{std::filesystem::path(text).filename().string()};
  if (satFile && *satFile) {
    const std::string sat = dir.newFile("geo");
    if (sat.empty()) return 23;
    if (!CopyFile(satFile, sat)) return 24;
    names.push_back(std::filesystem::path(sat).filename().string());
  }
  // Built only once names is complete, since a later push_back could move the strings and leave
  // these pointers dangling.
  std::vector<const char*> list;
  for (const std::string& n : names) list.push_back(n.c_str());
  // Written beside the archive and renamed into place by the container.
  return WriteArchiveFile(target.c_str(), dir.path().c_str(), static_cast<int>(list.size()),
                          list.data(), kArchiveType) == 0
             ? 0
             : 24;
}

int KV_SeatDefReadArchive(const char* path, SeatDefRecords* records, int* members,
                          const char* satCopy) {
  if (members) *members = 0;
  if (!path || !records) return 293;
  const PrivateTempDir dir("seat");
  if (dir.path().empty()) return 23;
  ArchiveInfo info{};
  const int unpacked = UnpackArchiveFile(path, dir.path().c_str(), nullptr, &info);
  // Whatever cannot be unpacked is tried as a plain definition text, so the error codes are then
  // those of KV_SeatDefReadFile and members stays 0.
  if (unpacked != 0) {
    FreeArchiveInfo(&info);
    return KV_SeatDefReadFile(path, records);  // a plain definition text
  }
  int rc = 1032;
  const bool ours = info.archiveType && std::strcmp(info.archiveType, kArchiveType) == 0;
  const int n = info.nrFiles;
  // Accepts one or two members, each actually extracted, and only with the matching archive type;
  // otherwise the result is 1032.
  if (ours && (n == 1 || n == 2) && info.extracted[0] && (n == 1 || info.extracted[1])) {
    rc = KV_SeatDefReadFile(info.filenames[0], records);
    if (rc == 0) {
      if (members) *members = n;
      // The records are already replaced and members is set at this point, so a result of 24 means
      // only that the geometry copy failed.
      if (n == 2 && satCopy && !CopyFile(info.filenames[1], satCopy)) rc = 24;
    } else if (rc == 293) {
      // The archive itself could be opened, so a member that cannot be is reported as bad content
      // and not as a missing file.
      rc = 1032;
    }
  }
  // Released only here, because the file names in info are used up to the copy above.
  FreeArchiveInfo(&info);
  return rc;
}

// The force model of acceptable hand forces and moments.
#include "misc/tools/force_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/CSVFileReader.h"
#include "base/fname.h"
#include "base/matfunc.h"
#include "misc/tools/force_model_internal.h"
#include "misc/tools/posture_snapshot.h"

namespace NSKorvelMisc {
namespace ForceModel {
namespace {

const double kPi = 3.141592653589793;
double deg(double r) { return r * 180.0 / kPi; }

// Body points of the snapshot.
enum {
  // These values index BodyData::points, with the eye last at 11. heightLevels relies on shoulder,
  // elbow, wrist and finger being consecutive on each side, so a change of order alters which
  // point shoulder + j reaches.
  kHip = 0,
  kBladeR,
  kShoulderR,
  kElbowR,
  kWristR,
  kFingerR,
  kBladeL,
  kShoulderL,
  kElbowL,
  kWristL,
  kFingerL,
  kEye
};
enum { kUpperBody = 0, kForearmR, kForearmL };

struct BodyData {
  double frames[3][16];
  double points[12][3];
};

// The tables: T1[height][elbow][rotation][shoulder][direction] (N) and
// T2[height][elbow][rotation][sense][shoulder] (N m).
struct Tables {
  // readTable fills each array as one flat block, so the order of the dimensions must match the
  // index columns of the table file, with the innermost dimension holding the values of a row.
  double t1[6][3][3][3][6];
  double t2[6][3][3][2][3];
};

// Work data, process-wide.
struct WorkData {
  // The reference body and the tables are filled by InitialisiereKraftmodul and belong to that
  // manikin only; BerechneKraft computes the levels and the current body anew from them on each
  // call that passes its checks.
  long manikin = 0;
  bool initialised = false;
  int sex = 0;
  double age = 0.0;
  int fitness = 0;
  int hand = 1;
  BodyData reference{};
  BodyData current{};
  Tables tables{};
  double levels[6] = {};
};
WorkData work;

double t1(const Tables& t, int h, int e, int r, int s, int d) {
  // An index outside the table gives -1 instead of a read past the array. The classes and
  // direction codes formed below stay in range.
  if (h < 0 || h > 5 || e < 0 || e > 2 || r < 0 || r > 2 || s < 0 || s > 2 || d < 0 || d > 5)
    return -1.0;
  return t.t1[h][e][r][s][d];
}
double t2(const Tables& t, int h, int e, int r, int sense, int s) {
  if (h < 0 || h > 5 || e < 0 || e > 2 || r < 0 || r > 2 || sense < 0 || sense > 1 || s < 0 ||
      s > 2)
    return -1.0;
  return t.t2[h][e][r][sense][s];
}

// One table file: a heading row, then one row per cell group with its
// indices first and then `values` numbers.  Every group exactly once.
bool readTable(const std::string& path, int groups, const int bounds[4], int values, double* out) {
  CSVFileReader csv(path);
  // The exact row count and the duplicate test below together prove that no group is absent,
  // because groups is the product of the bounds: 6 * 3 * 3 * 3 = 162 for T1 and 6 * 3 * 3 * 2 =
  // 108 for T2.
  if (csv.getFilename().empty() || csv.getNrRows() != groups + 1) return false;
  std::vector<bool> seen(static_cast<size_t>(groups), false);
  for (int row = 1; row <= groups; ++row) {
    if (csv.getNrColumns(row) != 4 + values) return false;
    int index = 0;
    for (int k = 0; k < 4; ++k) {
      if (!csv.isANumber(row, k)) return false;
      const int i = csv.getAsInt(row, k);
      // Comparing the cell as a double too refuses a fraction such as 1.5 as an index.
      if (i < 0 || i >= bounds[k] || csv.getAsDouble(row, k) != i) return false;
      // The last index runs fastest, as in the C array. Indices 2, 1, 0, 2 with bounds 6, 3, 3, 3
      // give ((2 * 3 + 1) * 3 + 0) * 3 + 2 = 65, so the six values of T1 go to out[390] to
      // out[395].
      index = index * bounds[k] + i;
    }
    if (seen[static_cast<size_t>(index)]) return false;
    seen[static_cast<size_t>(index)] = true;
    for (int v = 0; v < values; ++v) {
      if (!csv.isANumber(row, 4 + v)) return false;
      out[index * values + v] = csv.getAsDouble(row, 4 + v);
    }
  }
  return true;
}

bool readTables(Tables& tables) {
  char dir[500];
  std::strcpy(dir, "%KORVEL_RT%/data/forcemodel/");
  if (FlnEvaluatePath(dir, sizeof dir) != 0) return false;
  static const int kT1Bounds[4] = {6, 3, 3, 3};
  static const int kT2Bounds[4] = {6, 3, 3, 2};
  // Both files go into a local copy first, so a bad second file leaves the caller's tables as they
  // were.
  Tables read{};
  if (!readTable(std::string(dir) + "T1.csv", 162, kT1Bounds, 6, &read.t1[0][0][0][0][0]) ||
      !readTable(std::string(dir) + "T2.csv", 108, kT2Bounds, 3, &read.t2[0][0][0][0][0]))
    return false;
  tables = read;
  return true;
}

bool readBody(long manikin, bool reference, BodyData& data) {
  BodyData read{};
  const int rc = reference ? HoleAnthropometrie(manikin, &read.frames[0][0], &read.points[0][0])
                           : HoleAktuelleHaltung(manikin, &read.frames[0][0], &read.points[0][0]);
  if (rc != 0) return false;
  data = read;
  return true;
}

double dot(const double* a, const double* b) { return MAT_ScalarProduct(a, b); }
void sub(double* r, const double* a, const double* b) { MAT_VecSub(r, a, b); }
void unit(double* v) { MAT_NormalizeVector(v); }
void column(const double* m, int i, double* v) { MAT_GetColumn(m, i, v); }

// Height levels along the upper body's first axis from the hip.
void heightLevels(const BodyData& ref, int hand, double levels[6]) {
  const int blade = hand == 1 ? kBladeR : kBladeL;
  const int shoulder = hand == 1 ? kShoulderR : kShoulderL;
  const double* hip = ref.points[kHip];
  double axis[3];
  column(ref.frames[kUpperBody], 0, axis);
  auto level = [&](const double* p) {
    double d[3];
    sub(d, p, hip);
    return dot(d, axis);
  };
  double top[3];
  // The top level is the finger point (shoulder + 3) mirrored through the blade point. With the
  // blade at 150 and the finger at 70 along the axis it lies at 230.
  for (int k = 0; k < 3; ++k) top[k] = 2.0 * ref.points[blade][k] - ref.points[shoulder + 3][k];
  levels[0] = level(top);
  levels[1] = level(ref.points[kEye]);
  for (int j = 0; j < 4; ++j) levels[2 + j] = level(ref.points[shoulder + j]);
}

// The current data in the upper body's frame with the hip at the origin,
// and the gravity and force directions turned likewise.
void toUpperBody(BodyData& data, double* gravity, double* force) {
  double r[16], t[16], inverse[16], r_inverse[16];
  // The rotation is copied first because the frame loop below overwrites data.frames[kUpperBody]
  // along with the others.
  MAT_CopyMatrix(r, data.frames[kUpperBody]);
  MAT_MakeTranslation(t, data.points[kHip]);
  // The product first turns and then shifts to the hip, so its inverse brings world points into
  // the upper body's frame. Directions and frames use the inverse rotation alone, since a moved
  // origin must not change a direction.
  MAT_MulMat(t, r);
  MAT_InvertTransRotMatrix(inverse, t);
  MAT_InvertTransRotMatrix(r_inverse, r);
  for (auto& p : data.points) {
    double q[3];
    MAT_MulMV(q, inverse, p);
    std::memcpy(p, q, sizeof q);
  }
  for (auto& f : data.frames) {
    double m[16];
    MAT_CopyMatrix(m, r_inverse);
    MAT_MulMat(m, f);
    MAT_CopyMatrix(f, m);
  }
  double d[3];
  MAT_MulMDirV(d, r_inverse, gravity);
  std::memcpy(gravity, d, sizeof d);
  MAT_MulMDirV(d, r_inverse, force);
  std::memcpy(force, d, sizeof d);
}

// Sum over the 16 class combinations of entry(h, e, r, s) times the four
// weights; with `limit` each weight is kept at most 1 where its entry
// exceeds the other class's of the same dimension and at least 0 elsewhere.
template <typename Entry>
double blend(const ClassPair& height, const ClassPair& elbow, const ClassPair& rotation,
             const ClassPair& shoulder, bool limit, Entry entry) {
  double sum = 0.0;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int c = 0; c < 2; ++c)
        for (int d = 0; d < 2; ++d) {
          const int h = height.cls[a], e = elbow.cls[b], r = rotation.cls[c], s = shoulder.cls[d];
          const double value = entry(h, e, r, s);
          double wh = height.weight[a], we = elbow.weight[b], wr = rotation.weight[c],
                 ws = shoulder.weight[d];
          // Example for shoulder weights 1.5 and -0.5: with entries 100 and 80 plain blending
          // gives 110, while the limit makes the weights 1 and 0 and gives 100. With entries 80
          // and 100 both weights stay and the result is 70.
          if (limit) {
            auto bound = [&](double w, double other) {
              return value > other ? std::min(w, 1.0) : std::max(w, 0.0);
            };
            wh = bound(wh, entry(height.cls[1 - a], e, r, s));
            we = bound(we, entry(h, elbow.cls[1 - b], r, s));
            wr = bound(wr, entry(h, e, rotation.cls[1 - c], s));
            ws = bound(ws, entry(h, e, r, shoulder.cls[1 - d]));
          }
          sum += value * wh * we * wr * ws;
        }
  return sum;
}

// The force ellipsoid's value in direction d from the capacities along
// three axes; an axis whose radicand is not positive keeps its capacity.
double ellipsoid(double f[3], double axes[3][3], const double* d) {
  int order[3] = {0, 1, 2};
  // With positive capacities and unit axes, taking the largest first keeps F2 / F1 at most 1 and
  // so den2 from going negative. The stable sort keeps the given order for equal capacities.
  std::stable_sort(order, order + 3, [&](int x, int y) { return f[x] > f[y]; });
  const double F1 = f[order[0]], F2 = f[order[1]], F3 = f[order[2]];
  const double *e1 = axes[order[0]], *e2 = axes[order[1]], *e3 = axes[order[2]];
  double a[3], c[3];
  // The given axes need not be at right angles, so a is the part of e2 perpendicular to e1, and c
  // the part of e3 perpendicular to both.
  for (int k = 0; k < 3; ++k) a[k] = e2[k] - dot(e1, e2) * e1[k];
  unit(a);
  for (int k = 0; k < 3; ++k) c[k] = e3[k] - dot(e1, e3) * e1[k] - dot(a, e3) * a[k];
  unit(c);
  const double A1 = F1;
  double A2 = F2, A3 = F3;
  const double den2 = 1.0 - std::pow(F2 / F1 * dot(e1, e2), 2);
  // A2 is the half-axis along a for which the ellipse with A1 along e1 passes through the point F2
  // * e2. For perpendicular axes it is simply F2.
  if (den2 > 0.0) A2 = std::sqrt(std::pow(F2 * dot(a, e2), 2) / den2);
  const double den3 = 1.0 - std::pow(F3 / F1 * dot(e1, e3), 2) - std::pow(F3 / F2 * dot(a, e3), 2);
  if (den3 > 0.0) A3 = std::sqrt(std::pow(F3 * dot(c, e3), 2) / den3);
  // With perpendicular axes, capacities 300, 200 and 100 and a unit d halfway between the first
  // two, this gives sqrt(0.5 * 300^2 + 0.5 * 200^2), about 255.
  return std::sqrt(std::pow(A1 * dot(e1, d), 2) + std::pow(A2 * dot(a, d), 2) +
                   std::pow(A3 * dot(c, d), 2));
}

}  // namespace

// The levels must descend strictly, since their differences are divisors. With L[2] = 140 and L[3]
// = 110, M[2] is 125, and a hand at 130 gets 1 - 0.5 * 10 / 15 = 0.67 for class 2 and 0.33 for
// class 3. Above L[0] or below L[5] the blend extrapolates, with one weight above 1 and the other
// negative.
ClassPair heightClasses(const double L[6], double h) {
  const double M[5] = {L[1] + (L[1] - L[2]) / 2.0, (L[1] + L[2]) / 2.0, (L[2] + L[3]) / 2.0,
                       (L[3] + L[4]) / 2.0, (L[4] + L[5]) / 2.0};
  auto pair = [](int upper, double w_upper) {
    return ClassPair{{upper, upper + 1}, {w_upper, 1.0 - w_upper}};
  };
  if (h > M[0]) return pair(0, 1.0 - 0.5 * (L[0] - h) / (L[0] - M[0]));
  // From the top: between L(j+1) and M(j) the upper class j weighs in from
  // the middle; between M(j) and L(j) the lower class j+1 does.
  for (int j = 0; j < 5; ++j) {
    if (j > 0 && h > M[j]) return pair(j, 1.0 - 0.5 * (L[j] - h) / (L[j] - M[j]));
    if (h > L[j + 1] || j == 4) return pair(j, 0.5 * (h - L[j + 1]) / (M[j] - L[j + 1]));
  }
  return pair(4, 0.0);  // not reached
}

// Classes 0, 1 and 2 hold alone at 90, 45 and 0 degrees. The lines run on past the outer classes,
// so 112.5 degrees gives 1.5 and -0.5, and the weights stay constant from 135 degrees up and below
// -22.5.
ClassPair shoulderClasses(double alpha) {
  if (alpha < -22.5) return {{2, 1}, {1.5, -0.5}};
  if (alpha < 45.0) return {{1, 2}, {alpha / 45.0, 1.0 - alpha / 45.0}};
  if (alpha < 135.0) return {{0, 1}, {(alpha - 45.0) / 45.0, 1.0 - (alpha - 45.0) / 45.0}};
  return {{0, 1}, {2.0, -1.0}};
}

// Classes 0, 1 and 2 hold alone at 0, -45 and -90 degrees. There is no stop beyond -90: -135
// degrees gives weight 2 to class 2 and -1 to class 1.
ClassPair elbowClasses(double beta) {
  if (beta >= -45.0) return {{1, 0}, {beta / -45.0, 1.0 - beta / -45.0}};
  return {{2, 1}, {(beta + 45.0) / -45.0, 1.0 - (beta + 45.0) / -45.0}};
}

// Classes 0, 1 and 2 hold alone at -90, 0 and 90 degrees. Beyond these the outer class keeps
// weight 1, so rotation does not extrapolate.
ClassPair rotationClasses(double gamma) {
  if (gamma < -90.0) return {{0, 1}, {1.0, 0.0}};
  if (gamma < 0.0) return {{0, 1}, {gamma / -90.0, 1.0 - gamma / -90.0}};
  if (gamma < 90.0) return {{2, 1}, {gamma / 90.0, 1.0 - gamma / 90.0}};
  return {{2, 1}, {1.0, 0.0}};
}

double staticJobFactor(double v, double w) {
  // BerechneKraft refuses w above v, so r is at least 1 and r - base stays positive for the
  // fractional power.
  double r = v / w;
  const double base = 0.942936666, scale = 8.31012356;
  double e;
  if (w > 7.0) {
    e = std::pow(r - base, 0.1) / scale;
  } else {
    r = std::min(std::max(r, 1.1), 10.0);
    static const double kR[5] = {1.1, 1.5, 2.0, 5.0, 10.0};
    static const double kY[5] = {0.049, 0.124, 0.215, 0.341, 0.55};
    double y = kY[4];
    for (int i = 3; i >= 0; --i) {
      if (kR[i] <= r) {
        y = kY[i] + (kY[i + 1] - kY[i]) * (r - kR[i]) / (kR[i + 1] - kR[i]);
        break;
      }
    }
    if (r >= kR[4]) y = kY[4];
    // The second term vanishes at w = 7, where both branches agree for ratios from 1.1 to 10. For
    // v = 2 and w = 1, y is 0.215 and e is about 0.121 + 0.622 * 0.215 = 0.255.
    e = std::pow(r - base, 0.1) / scale + (std::sqrt(1.0 / w) - std::sqrt(1.0 / 7.0)) * y;
  }
  return std::max(e, 0.1);
}

double repeatedJobFactor(double v, double w, int complexity) {
  const double t = v / 60.0, n = w;
  if (complexity == 1) {
    // Under one hour the frequency is scaled up: v = 30 and w = 100 count as 200.
    const double n1 = t < 1.0 ? n / t : n;
    const double e = (-8.4 * t * t + 280.0 * t + 8894.4) / 7056.0 - 0.35 * std::log10(n1);
    return std::max(e, 0.2);
  }
  // The frequency is scaled to eight hours: v = 240 and w = 2500 give 5000, and the factor is 0.35
  // * log10(5) + 0.1, about 0.345.
  const double n2 = n * 8.0 / t;
  return std::max(0.35 * (std::log10(25000.0) - std::log10(n2)) + 0.1, 0.1);
}

// Both lines meet at 0.80 for age 30; the limit is 0.75 at 20 and 0.65 at 60.
double ageLimit(double age) { return age <= 30.0 ? 0.65 + 0.005 * age : 0.95 - 0.005 * age; }

double armWeightTerm(double phi_upper, double phi_fore, int sex) {
  const bool woman = sex == 1;
  auto steep = [](double phi) {
    const double a = std::fabs(phi);
    return a > kPi / 4.0 && a <= 3.0 * kPi / 4.0;
  };
  const bool upper = steep(phi_upper), fore = steep(phi_fore);
  if (upper && fore) return 0.0;
  if (fore) return woman ? 15.0 : 18.0;
  if (upper) return woman ? 10.0 : 12.0;
  // Both within 45 degrees of the horizontal: from the horizontal forearm's
  // value to the steeper one's as the forearm tilts to 45 degrees.
  const double x = std::fabs(phi_fore) / (kPi / 4.0);
  // A man's forearm at 22.5 degrees gives x = 0.5 and 21. At 45 degrees the value reaches 18, the
  // same as for a steep forearm alone, so there is no jump.
  return woman ? (1.0 - x) * 20.0 + x * 15.0 : (1.0 - x) * 24.0 + x * 18.0;
}

}  // namespace ForceModel
}  // namespace NSKorvelMisc

using namespace NSKorvelMisc::ForceModel;

extern "C" int InitialisiereKraftmodul(long manikin) {
  // Cleared first, so that after a failed reading BerechneKraft refuses to work with partly
  // replaced data.
  work.initialised = false;
  work.manikin = manikin;
  if (!readTables(work.tables) || !readBody(manikin, true, work.reference))
    return KRAFT_ERR_BODY_DATA;
  work.initialised = true;
  return 0;
}

extern "C" int BerechneKraft(long manikin, int sex, double age, int fitness, int hand,
                             const double* gravity, long type, const double* force_direction,
                             int moment_sense, int job_mode, double v, double w, int complexity,
                             tKraftErgebnis* result) {
  std::memset(result, 0, sizeof *result);
  result->type = type;
  // 1. Checks before anything is computed.
  if (!(age >= 20.0 && age <= 60.0)) return KRAFT_ERR_AGE;
  const bool static_job = job_mode == KRAFT_JOB_STATIC;
  if (static_job) {
    if (!(w >= 0.1 && w <= 10.0) || w > v) return KRAFT_ERR_HOLDING_TIME;
  } else {
    if (!(v >= 1.0 && v <= 480.0)) return KRAFT_ERR_DURATION;
    if (!(w >= 10.0 && w <= 25000.0)) return KRAFT_ERR_FREQUENCY;
  }
  if (hand != 0 && hand != 1) return KRAFT_ERR_HAND;
  if (!static_job && complexity != 1 && complexity != 2) return KRAFT_ERR_COMPLEXITY;
  if (!work.initialised || work.manikin != manikin) return KRAFT_ERR_BODY_DATA;
  work.sex = sex;
  work.age = age;
  work.fitness = std::min(std::max(fitness, -2), 2);
  work.hand = hand;
  double g[3] = {gravity[0], gravity[1], gravity[2]};
  double d[3] = {1.0, 0.0, 0.0};
  // A moment keeps the placeholder axis, so normalising and turning d stay defined without reading
  // force_direction.
  if (type == KRAFT_TYPE_FORCE) std::memcpy(d, force_direction, sizeof d);
  MAT_NormalizeVector(g);
  MAT_NormalizeVector(d);

  // 2. Height levels of the reference posture.
  heightLevels(work.reference, hand, work.levels);

  // 3. The current posture in the upper body's frame.
  if (!readBody(manikin, false, work.current)) return KRAFT_ERR_BODY_DATA;
  BodyData& cur = work.current;
  toUpperBody(cur, g, d);

  const bool right = hand == 1;
  const double* shoulder = cur.points[right ? kShoulderR : kShoulderL];
  const double* elbow = cur.points[right ? kElbowR : kElbowL];
  const double* wrist = cur.points[right ? kWristR : kWristL];
  // After toUpperBody a point's first coordinate is its distance from the hip along the upper
  // body's first axis, the same measure as work.levels, so finger[0] can be compared with them.
  const double* finger = cur.points[right ? kFingerR : kFingerL];
  const double* eye = cur.points[kEye];
  const double* forearm = cur.frames[right ? kForearmR : kForearmL];

  // 4. Height classes of the finger base.
  const ClassPair height = heightClasses(work.levels, finger[0]);

  // 5. Arm angles.
  double f[3], u[3], vv[3];
  sub(f, finger, shoulder);
  // The sign of the third component is swapped for the right hand, so that mirrored postures give
  // the same alpha.
  const double alpha = deg(std::atan2(f[1], (right ? -1.0 : 1.0) * f[2]));
  sub(u, elbow, shoulder);
  sub(vv, wrist, elbow);
  // The lengths are taken before unit() overwrites the vectors; the arm-weight term divides by
  // them later.
  const double upper_length = MAT_VectorLen(u), fore_length = MAT_VectorLen(vv);
  unit(u);
  unit(vv);
  const double uv = dot(u, vv);
  // A straight arm gives 0 and a right angle -90. The bounds keep rounding from pushing the cosine
  // outside the domain of acos.
  const double beta = uv >= 1.0 ? 0.0 : -deg(std::acos(std::max(uv, -1.0)));
  double to_elbow[3], to_wrist[3], n[3];
  sub(to_elbow, elbow, eye);
  sub(to_wrist, wrist, eye);
  MAT_CrossProduct(n, to_elbow, to_wrist);
  // With eye, elbow and wrist on one line the cross product has no direction, so the wrist is
  // shifted before a second attempt.
  if (MAT_VectorLen(n) == 0.0) {
    to_wrist[1] += 10.0;
    MAT_CrossProduct(n, to_wrist, to_elbow);
  }
  unit(n);
  double fx[3], fy[3], fz[3];
  column(forearm, 0, fx);
  column(forearm, 1, fy);
  column(forearm, 2, fz);
  double gamma = deg(std::atan2(dot(n, fy), dot(n, fz)));
  if (!right) gamma = -gamma;

  // 6. Class weights.
  const ClassPair sh = shoulderClasses(alpha), el = elbowClasses(beta), ro = rotationClasses(gamma);

  // 7./8. Static capacity B.
  const Tables& tables = work.tables;
  double B = 0.0;
  if (type == KRAFT_TYPE_FORCE) {
    double axes[3][3];
    int codes[3];
    double h[3];
    sub(h, finger, wrist);
    unit(h);
    double* e1 = axes[0];
    double* e2 = axes[1];
    double* e3 = axes[2];
    std::memcpy(e1, fx, sizeof fx);
    codes[0] = dot(e1, d) > 0.0 ? 0 : 5;
    if (codes[0] == 5) MAT_VecNeg(e1);
    std::memcpy(e2, fz, sizeof fz);
    const double wd = dot(e2, d);
    // Codes 1 and 4 change places for the left hand, whose side directions are mirrored. The third
    // axis is built from fz, not e2, so flipping e2 does not affect it.
    codes[1] = (right ? wd > 0.0 : wd < 0.0) ? 1 : 4;
    if (wd < 0.0) MAT_VecNeg(e2);
    MAT_CrossProduct(e3, fz, h);
    codes[2] = dot(e3, d) > 0.0 ? 3 : 2;
    if (codes[2] == 2) MAT_VecNeg(e3);
    double F[3];
    for (int k = 0; k < 3; ++k)
      F[k] = blend(height, el, ro, sh, true, [&](int hc, int ec, int rc, int sc) {
        return t1(tables, hc, ec, rc, sc, codes[k]);
      });
    B = ellipsoid(F, axes, d);
  } else {
    const int sense = right ? moment_sense : !moment_sense;
    B = blend(height, el, ro, sh, false,
              [&](int hc, int ec, int rc, int sc) { return t2(tables, hc, ec, rc, sense, sc); });
  }

  // 9. Arm-weight term of static force jobs.
  double C = 0.0;
  if (type == KRAFT_TYPE_FORCE && static_job) {
    double upper[3], fore[3];
    sub(upper, elbow, shoulder);
    sub(fore, wrist, elbow);
    // g has unit length, so this quotient is the sine of the segment's angle against the
    // horizontal.
    const double phi_u = std::asin(std::max(-1.0, std::min(1.0, dot(upper, g) / upper_length)));
    const double phi_f = std::asin(std::max(-1.0, std::min(1.0, dot(fore, g) / fore_length)));
    C = armWeightTerm(phi_u, phi_f, sex);
  }

  // 10./11. Time factor and result.
  const double e = static_job ? staticJobFactor(v, w) : repeatedJobFactor(v, w, complexity);
  static const double kFitness[5] = {0.8, 0.9, 1.0, 1.2, 1.4};
  result->sexFactor = sex == 1 ? 0.65 : 1.0;
  result->fitnessFactor = kFitness[work.fitness + 2];
  result->timeFactor = std::min(e, ageLimit(age));
  result->armTerm = C;
  result->capacity = B + C;
  // The factors scale hand force and arm weight together, then the arm's share is taken off. With
  // B = 200, C = 24, a time factor of 0.5 and the other factors 1, this gives 224 * 0.5 - 24 = 88.
  result->acceptable =
      result->fitnessFactor * result->sexFactor * result->capacity * result->timeFactor - C;
  return 0;
}

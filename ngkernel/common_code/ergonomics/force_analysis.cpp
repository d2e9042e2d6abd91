#include "ngkernel/common_code/ergonomics/force_analysis.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>

#include <sys/stat.h>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/mass/body_part_volume.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace NSKorvel {

using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFMatrixMap;
using NSModelFoundation::DOFPointMap;
using NSModelFoundation::DOFSet;
using NSModelFoundation::Joint;
using NSModelFoundation::SimpleBodyPart;

namespace {

constexpr const char* kModule = "ForceAnalysis";
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kGravity = 9.81;
constexpr double kTiny = 1e-7;

[[noreturn]] void fail(int line, int error, const std::string& info = "") {
  throw KorvelException(kModule, line, error, info);
}

// The rotation part of a coordinate system, or of a 4 × 4 derivative.
Matrix3d rotationOf(const Matrix3x4& m) { return Matrix3d(m.getCol(0), m.getCol(1), m.getCol(2)); }
Matrix3d rotationOf(const Matrix4d& m) { return Matrix3d(m.getCol(0), m.getCol(1), m.getCol(2)); }
Matrix3d transposed(Matrix3d m) { return m.transpose(); }

// Partial derivatives of atan2(p, q) by q and by p; the cases of a vanishing
// argument keep the quotients finite.
void atan2Derivatives(double p, double q, double& byQ, double& byP) {
  const bool bigP = std::fabs(p) > kTiny, bigQ = std::fabs(q) > kTiny;
  if (bigP && bigQ) {
    const double n = p * p + q * q;
    byQ = -p / n;
    byP = q / n;
  } else if (bigP) {
    byQ = -1.0 / p;
    byP = 0.0;
  } else if (bigQ) {
    byQ = 0.0;
    byP = 1.0 / q;
  } else {
    byQ = 0.0;
    byP = 0.0;
  }
}

// (n / L)² with its derivatives by n and by L; a term whose numerator is 0
// contributes 0, also when L is 0.
struct Term {
  double value = 0.0, byN = 0.0, byL = 0.0;
};
Term squareRatio(double n, double limit) {
  Term t;
  if (n == 0.0) return t;
  const double r = n / limit;
  t.value = r * r;
  t.byN = 2.0 * r / limit;
  t.byL = -2.0 * r * r / limit;
  return t;
}

// 1 / √(a(angle)/B² + b(angle)/A²) for a = sin, b = cos: the radius of the
// ellipse with the semi-axes A (at angle 0) and B (at angle π/2), with its
// derivatives by the angle, A and B.
struct Radius {
  double value = 0.0, byAngle = 0.0, byA = 0.0, byB = 0.0;
};
Radius ellipseRadius(double angle, double a, double b) {
  const double s = std::sin(angle), c = std::cos(angle);
  const Term ts = squareRatio(s, b), tc = squareRatio(c, a);
  const double sum = ts.value + tc.value;
  Radius r;
  r.value = 1.0 / std::sqrt(sum);
  if (!(r.value > 0.0) || !std::isfinite(r.value)) return r;  // derivatives unused then
  const double k = -0.5 * r.value * r.value * r.value;
  r.byAngle = k * (ts.byN * c - tc.byN * s);
  r.byA = k * tc.byL;
  r.byB = k * ts.byL;
  return r;
}

void clearDerivatives(double* dU, double* dV) {
  if (!dU) return;
  std::fill(dU, dU + 3, 0.0);
  std::fill(dV, dV + 7, 0.0);
}

// The radius of the elliptic quadrant of the plane direction (a, b) from
// the four limits q[0..3] (along +a, +b, -a, -b), with derivatives by a, b
// and the four limits (by position in q).
struct PlaneRadius {
  double value = 0.0;
  double byA = 0.0, byB = 0.0;
  int first = 0, second = 1;  // quadrant limits
  double byFirst = 0.0, bySecond = 0.0;
};
PlaneRadius planeRadius(double a, double b, const double* q) {
  double phi = std::atan2(b, a);
  if (phi < 0.0) phi += 2.0 * kPi;
  PlaneRadius p;
  p.first = static_cast<int>(phi / (kPi / 2.0)) % 4;
  p.second = (p.first + 1) % 4;
  const double alpha = std::fmod(phi, kPi / 2.0);
  const Radius r = ellipseRadius(alpha, q[p.first], q[p.second]);
  p.value = r.value;
  double byA, byB;
  atan2Derivatives(b, a, byA, byB);
  p.byA = r.byAngle * byA;
  p.byB = r.byAngle * byB;
  p.byFirst = r.byA;
  p.bySecond = r.byB;
  return p;
}

// θ = atan2(h, √(a² + b²)) with its derivatives by a, b and h.
struct Elevation {
  double value, byA, byB, byH;
};
Elevation elevation(double a, double b, double h) {
  const double r = std::sqrt(a * a + b * b);
  Elevation e;
  e.value = std::atan2(h, r);
  double byR, byH;
  atan2Derivatives(h, r, byR, byH);
  e.byH = byH;
  e.byA = r > kTiny ? byR * a / r : 0.0;
  e.byB = r > kTiny ? byR * b / r : 0.0;
  return e;
}

// ρ / cos θ for the planar limit functions: the value and its derivatives.
double overCosine(const PlaneRadius& p, const Elevation& e, const int* limitIndex, int axisA,
                  int axisB, int axisH, double* dU, double* dV) {
  const double c = std::cos(e.value);
  if (std::fabs(c) <= kTiny) {
    clearDerivatives(dU, dV);
    return ForceAnalysis::kUnbounded;
  }
  const double value = p.value / c;
  if (dU) {
    clearDerivatives(dU, dV);
    const double byRho = 1.0 / c, byTheta = p.value * std::sin(e.value) / (c * c);
    dU[axisA] = byRho * p.byA + byTheta * e.byA;
    dU[axisB] = byRho * p.byB + byTheta * e.byB;
    dU[axisH] = byTheta * e.byH;
    dV[limitIndex[p.first]] += byRho * p.byFirst;
    dV[limitIndex[p.second]] += byRho * p.bySecond;
  }
  return value;
}

// A file read token by token; every token a white-space-free word.
}  // namespace

namespace {

// The tokens of the strength files by path, so that the many analyses of
// one calculation read each file once.  Dropped with the numerical
// parameters (NumericalParamFile::resetCache), which the callers reset
// before every calculation.
struct ParseCache {
  // A file's tokens with the identity of the file they were read from: a
  // file changed on disk since (other size, time or inode) is read again.
  struct Entry {
    std::shared_ptr<const std::vector<std::string>> words;
    struct stat identity;
  };
  std::map<std::string, Entry> files;
  bool enabled = true;
  long reads = 0;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void DropParseCache();

ParseCache& Cache() {
  static ParseCache* cache = [] {
    NSModelFoundation::NumericalParamFile::addResetHook(&DropParseCache);
    return new ParseCache;
  }();
  return *cache;
}

void DropParseCache() { Cache().files.clear(); }

}  // namespace

void ForceAnalysis::setParseCacheEnabled(bool on) {
  Cache().enabled = on;
  if (!on) Cache().files.clear();
}

bool ForceAnalysis::isParseCacheEnabled() { return Cache().enabled; }

long ForceAnalysis::getFileReadCount() { return Cache().reads; }

class ForceAnalysis::Tokens {
 public:
  Tokens(const std::string& path) : path_(path), holder_(Words(path)), words_(*holder_) {}
  const std::string& path() const { return path_; }
  std::size_t remaining() const { return words_.size() - next_; }
  std::string word() {
    if (next_ >= words_.size()) fail(__LINE__, 107);
    return words_[next_++];
  }
  // Whether the next token is an integer (not consumed).
  bool nextIsInteger() const { return next_ < words_.size() && parseInt(words_[next_], nullptr); }
  int integer() {
    int value;
    if (!parseInt(word(), &value)) fail(__LINE__, 107);
    return value;
  }
  double number() {
    const std::string w = word();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(w.c_str(), &end);
    if (end == w.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
      fail(__LINE__, 107);
    }
    return value;
  }
  // A moment in newton metres, returned in newton millimetres.
  double moment() {
    const double value = number() * 1000.0;
    if (!std::isfinite(value)) fail(__LINE__, 107);
    return value;
  }
  // The count of a file: a non-negative integer no larger than the tokens
  // that follow (each entry takes at least one).  107 with the path.
  int count() {
    int value;
    if (next_ >= words_.size() || !parseInt(words_[next_++], &value) || value < 0 ||
        static_cast<std::size_t>(value) > remaining()) {
      fail(__LINE__, 107, path_);
    }
    return value;
  }

 private:
  static bool parseInt(const std::string& w, int* out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(w.c_str(), &end, 10);
    if (end == w.c_str() || *end != '\0' || errno == ERANGE ||
        value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      return false;
    }
    if (out) *out = static_cast<int>(value);
    return true;
  }
  // The tokens of the file, from the parse cache when it is on.
  static std::shared_ptr<const std::vector<std::string>> Words(const std::string& path) {
    ParseCache& cache = Cache();
    struct stat identity {};
    const bool known = ::stat(path.c_str(), &identity) == 0;
    if (cache.enabled && known) {
      auto it = cache.files.find(path);
      if (it != cache.files.end() && SameFile(it->second.identity, identity))
        return it->second.words;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(__LINE__, 108, path);
    auto words = std::make_shared<std::vector<std::string>>();
    std::string word;
    while (in >> word) words->push_back(word);
    ++cache.reads;
    if (cache.enabled && known) cache.files[path] = {words, identity};
    return words;
  }
  std::string path_;
  std::shared_ptr<const std::vector<std::string>> holder_;
  const std::vector<std::string>& words_;
  std::size_t next_ = 0;
};

// ------------------------------------------------------------- construction

ForceAnalysis::ForceAnalysis(KorvelManikin& manikin_, int verbosity_)
    : manikin(manikin_), verbosity(verbosity_) {
  init();
}

ForceAnalysis::ForceAnalysis(const ForceAnalysis& other)
    : manikin(other.manikin), verbosity(other.verbosity) {
  init();
}

ForceAnalysis::~ForceAnalysis() = default;

void ForceAnalysis::init() {
  readMaxMoments();
  readRecMoments();
  initScaleFactor();
  derivativeWork.reset(MAT_AllocMatrixNxM(3, 7));
  if (!derivativeWork) fail(__LINE__, 109);
  axisLetters = {{0, 'x'}, {1, 'y'}, {2, 'z'}};
}

const Joint& ForceAnalysis::lookUpJoint(const std::string& name) const {
  const Joint* joint = nullptr;
  try {
    joint = manikin.find<Joint>(name);
  } catch (const std::exception&) {
    // A qualified name whose owner the manikin does not know.
  }
  if (!joint) fail(__LINE__, 107);
  return *joint;
}

void ForceAnalysis::readMaxMoments() {
  std::string path = NSModelFoundation::PathMap::getFile("FORCE_DIR", "MaxMoments");
  const std::string group = groupMaxMomentsFile();
  if (!group.empty()) {
    const std::string own = NSModelFoundation::PathMap::getFile("FORCE_DIR", group);
    struct stat identity {};
    if (::stat(own.c_str(), &identity) == 0) {
      path = own;
      scaledByBodySize = true;
    }
  }
  {
    Tokens in(path);
    const int blocks = in.count();
    for (int k = 0; k < blocks; ++k) initMaxMomInterpolForJoint(in);
  }
  Tokens in(NSModelFoundation::PathMap::getFile("FORCE_DIR", "PermInfo"));
  const int lines = in.count();
  for (int k = 0; k < lines; ++k) readPermInfoEntry(in);
}

void ForceAnalysis::initMaxMomInterpolForJoint(Tokens& in) {
  const std::string name = in.word();
  MaxMomentDescr descr;
  if (in.nextIsInteger()) {
    readMaxMomInterpolData(in, descr, in.integer());
  } else {
    readMirroredMaxMoments(in, descr);
  }
  const Joint& joint = lookUpJoint(name);  // the interpolation goes with descr
  descr.joint = &joint;
  std::fill(descr.lastInputs, descr.lastInputs + 3, 999.0);
  maxMoments[&joint] = std::move(descr);
}

void ForceAnalysis::readMaxMomInterpolData(Tokens& in, MaxMomentDescr& descr, int samples) {
  for (int axis = 0; axis < 3; ++axis) {
    if (in.integer() != 0) descr.inputIndex[axis] = descr.nInputs++;
  }
  bool present[6];
  for (int limit = 0; limit < 6; ++limit) {
    present[limit] = in.integer() != 0;
    if (present[limit]) descr.outputIndex[limit] = descr.nOutputs++;
  }
  // Limits +y +z -y -z +x -x.
  auto is = [&](bool py, bool pz, bool my, bool mz, bool px, bool mx) {
    return present[0] == py && present[1] == pz && present[2] == my && present[3] == mz &&
           present[4] == px && present[5] == mx;
  };
  if (is(true, true, true, true, true, true)) {
    descr.limitFunction = &maxMomentFromLimitsYZX;
  } else if (is(true, true, true, true, false, false)) {
    descr.limitFunction = &maxMomentFromLimitsYZ;
  } else if (is(true, false, true, false, true, true)) {
    descr.limitFunction = &maxMomentFromLimitsXY;
  } else if (is(true, false, true, false, false, false)) {
    descr.limitFunction = &maxMomentFromLimitsY;
  } else {
    fail(__LINE__, 107);
  }
  if (in.integer() == 1) descr.angleIndex = descr.nOutputs++;
  descr.maxValue = 0.0;

  if (descr.nInputs == 0) {
    // The sleeve angle is an interpolated output: a constant model has none.
    if (descr.angleIndex >= 0) fail(__LINE__, 107);
    for (int o = 0; o < descr.nOutputs; ++o) {
      descr.constants[o] = in.moment();
      descr.maxValue = std::max(descr.maxValue, descr.constants[o]);
    }
    return;
  }
  const std::size_t perSample = static_cast<std::size_t>(descr.nInputs + descr.nOutputs);
  if (samples < 1 || static_cast<std::size_t>(samples) > in.remaining() / perSample) {
    fail(__LINE__, 107);
  }
  MatrixPtr points(MAT_AllocMatrixNxM(descr.nInputs, samples));
  MatrixPtr values(MAT_AllocMatrixNxM(descr.nOutputs, samples));
  MatrixPtr ranges(MAT_AllocMatrixNxM(2, descr.nInputs));
  if (!points || !values || !ranges) fail(__LINE__, 109);
  for (int i = 0; i < descr.nInputs; ++i) {
    ranges->a[0][i] = HUGE_VAL;
    ranges->a[1][i] = -HUGE_VAL;
  }
  for (int s = 0; s < samples; ++s) {
    for (int i = 0; i < descr.nInputs; ++i) {
      const double angle = in.number() * kDegToRad;
      points->a[i][s] = angle;
      ranges->a[0][i] = std::min(ranges->a[0][i], angle);
      ranges->a[1][i] = std::max(ranges->a[1][i], angle);
    }
    for (int o = 0; o < descr.nOutputs; ++o) {
      if (o == descr.angleIndex) {
        values->a[o][s] = in.number() * kDegToRad;
      } else {
        values->a[o][s] = in.moment();
        descr.maxValue = std::max(descr.maxValue, values->a[o][s]);
      }
    }
  }
  const tInterpolationSetup setup{descr.nInputs, descr.nOutputs, samples,
                                  points.get(),  values.get(),   ranges.get()};
  tInterpolation* ip = nullptr;
  if (MAT_InitInterpolation(&setup, &ip) != INTERPOL_OK) fail(__LINE__, 70);
  descr.interpolation.reset(ip);
}

void ForceAnalysis::readMirroredMaxMoments(Tokens& in, MaxMomentDescr& descr) {
  const Joint& reference = lookUpJoint(in.word());
  // The reference block must come first: the mirrored one takes its inputs.
  const auto found = maxMoments.find(&reference);
  if (found == maxMoments.end() || found->second.referenceJoint) fail(__LINE__, 107);
  for (int axis = 0; axis < 3; ++axis) descr.mirror[axis] = in.integer();
  descr.referenceJoint = &reference;
  std::copy(found->second.inputIndex, found->second.inputIndex + 3, descr.inputIndex);
  descr.nInputs = found->second.nInputs;
  descr.maxValue = found->second.maxValue;
}

void ForceAnalysis::readPermInfoEntry(Tokens& in) {
  const Joint& joint = lookUpJoint(in.word());
  const int a = in.integer(), b = in.integer();
  const auto found = maxMoments.find(&joint);
  if (found == maxMoments.end()) return;
  auto unit = [](int axis) {
    if (axis == 0 || axis < -3 || axis > 3) fail(__LINE__, 107);
    const double sign = axis < 0 ? -1.0 : 1.0;
    const int k = std::abs(axis);
    return Vector3d(k == 1 ? sign : 0.0, k == 2 ? sign : 0.0, k == 3 ? sign : 0.0);
  };
  const Vector3d ea = unit(a), eb = unit(b);
  found->second.sleeveMatrix = Matrix3d(ea, eb, ea ^ eb);
}

void ForceAnalysis::readRecMoments() {
  Tokens in(NSModelFoundation::PathMap::getFile("FORCE_DIR", "RecMoments"));
  const int records = in.count();
  for (int k = 0; k < records; ++k) readRecMomentDescr(in);
}

void ForceAnalysis::readRecMomentDescr(Tokens& in) {
  RecMomentDescr descr;
  const std::string name = in.word();
  const int samples = in.integer();
  for (int axis = 0; axis < 3; ++axis) {
    if (in.integer() != 0) descr.inputIndex[axis] = descr.nInputs++;
  }
  const Joint& joint = lookUpJoint(name);
  for (int c = 0; c < 3; ++c) {
    if (in.integer() != 0) descr.outputIndex[c] = descr.nOutputs++;
  }
  const double factor = in.number();
  // A record gives one component over one or two angles.
  if (descr.nOutputs != 1 || descr.nInputs < 1 || descr.nInputs > 2) fail(__LINE__, 107);
  for (int c = 0; c < 3; ++c) {
    if (descr.outputIndex[c] >= 0) {
      descr.factor[c] = factor;
      break;
    }
  }
  const std::size_t perSample = static_cast<std::size_t>(descr.nInputs + 1);
  if (samples < 1 || static_cast<std::size_t>(samples) > in.remaining() / perSample) {
    fail(__LINE__, 107);
  }
  const int degree = std::min(samples - 1, descr.nInputs == 1 ? 3 : 2);
  std::vector<double> x(samples), y(samples), value(samples);
  for (int i = 0; i < descr.nInputs; ++i) {
    descr.lowerBound[i] = 1e5;
    descr.upperBound[i] = -1e5;
  }
  for (int s = 0; s < samples; ++s) {
    for (int i = 0; i < descr.nInputs; ++i) {
      const double angle = in.number() * kDegToRad;
      (i == 0 ? x : y)[s] = angle;
      descr.lowerBound[i] = std::min(descr.lowerBound[i], angle);
      descr.upperBound[i] = std::max(descr.upperBound[i], angle);
    }
    value[s] = in.moment();
  }
  const int columns = descr.nInputs == 1 ? degree + 1 : 9;
  if (samples < columns) fail(__LINE__, 70);
  MatrixPtr a(MAT_AllocMatrixNxM(samples, columns));
  MatrixPtr b(MAT_AllocMatrixNxM(samples, 1));
  MatrixPtr solution(MAT_AllocMatrixNxM(1, columns));
  descr.coefficients.reset(descr.nInputs == 1 ? MAT_AllocMatrixNxM(1, 4)
                                              : MAT_AllocMatrixNxM(3, 3));
  if (!a || !b || !solution || !descr.coefficients) fail(__LINE__, 109);
  for (int s = 0; s < samples; ++s) {
    b->a[s][0] = value[s];
    for (int col = 0; col < columns; ++col) {
      const int i = descr.nInputs == 1 ? col : col / 3, j = descr.nInputs == 1 ? 0 : col % 3;
      a->a[s][col] = std::pow(x[s], i) * std::pow(y[s], j);
    }
  }
  if (MAT_LeastSquares(a.get(), b.get(), solution.get()) != 0) fail(__LINE__, 70);
  for (int col = 0; col < columns; ++col) {
    if (!std::isfinite(solution->a[0][col])) fail(__LINE__, 70);
    if (descr.nInputs == 1) {
      descr.coefficients->a[0][col] = solution->a[0][col];
    } else {
      descr.coefficients->a[col / 3][col % 3] = solution->a[0][col];
    }
  }
  descr.joint = &joint;
  recMoments.emplace(&joint, std::move(descr));
}

void ForceAnalysis::initScaleFactor() {
  const std::string gender = manikin.getGender();
  int sex;
  if (gender == "Man") {
    sex = 0;
  } else if (gender == "Woman") {
    sex = 1;
  } else {
    fail(__LINE__, 1, gender);
  }
  const auto* attribute = dynamic_cast<const NSModelFoundation::AddManikinInfoAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrTypologyInfo));
  const auto* info =
      attribute ? dynamic_cast<const Typology::TypologyInfo*>(attribute->get()) : nullptr;
  if (!info) fail(__LINE__, 70);
  if (scaledByBodySize) {
    scaleFactor = bodyWeightTimesStature();
    return;
  }
  struct AgeClass {
    const char* groups[4];
    double factor[2];
  };
  static const AgeClass kTable[] = {
      {{"18-55", "18-60", "18-70", "18-80"}, {1.98, 0.97}},
      {{"18-25", "18-29", nullptr, nullptr}, {2.05, 0.98}},
      {{"26-35", "30-49", nullptr, nullptr}, {2.05, 0.97}},
      {{"36-55", "36-60", "50-70", nullptr}, {1.7, 0.93}},
  };
  for (const AgeClass& row : kTable) {
    for (const char* group : row.groups) {
      if (group && info->getAgeGroup() == group) {
        scaleFactor = row.factor[sex];
        return;
      }
    }
  }
  fail(__LINE__, 70);
}

std::string ForceAnalysis::strengthAgeGroup(const std::string& ageGroup) {
  const std::size_t dash = ageGroup.find('-');
  auto years = [](const std::string& text, int& out) {
    if (text.empty() || text.size() > 3) return false;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
    }
    out = std::stoi(text);
    return true;
  };
  int from = 0, to = 0;
  if (dash == std::string::npos || !years(ageGroup.substr(0, dash), from) ||
      !years(ageGroup.substr(dash + 1), to) || from > to) {
    return "";
  }
  const double middle = (from + to) / 2.0;
  if (middle < 18.0) return "";
  // Distance of the middle to each group's years: 18-25, 55-65, above 65.
  const struct {
    const char* name;
    double distance;
  } groups[] = {
      {"18-25", std::max(0.0, middle - 25.0)},
      {"55-65", std::max({0.0, 55.0 - middle, middle - 65.0})},
      {"over65", std::max(0.0, 65.0 - middle)},
  };
  const auto* nearest = &groups[0];
  for (const auto& g : groups) {
    if (g.distance < nearest->distance) nearest = &g;
  }
  return nearest->name;
}

std::string ForceAnalysis::groupMaxMomentsFile() const {
  std::string gender;
  try {
    gender = manikin.getGender();
  } catch (const std::exception&) {
    return "";  // initScaleFactor reports it
  }
  if (gender != "Man" && gender != "Woman") return "";
  const auto* attribute = dynamic_cast<const NSModelFoundation::AddManikinInfoAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrTypologyInfo));
  const auto* info =
      attribute ? dynamic_cast<const Typology::TypologyInfo*>(attribute->get()) : nullptr;
  if (!info) return "";
  const std::string age = strengthAgeGroup(info->getAgeGroup());
  return age.empty() ? "" : "MaxMoments_" + gender + "_" + age;
}

double ForceAnalysis::bodyWeightTimesStature() const {
  double mass = 0.0, stature = 0.0;
  try {
    for (auto it = manikin.begin<NSCommonCode::BodyPartCOG>(),
              stop = manikin.end<NSCommonCode::BodyPartCOG>();
         it != stop; ++it) {
      mass += it->getMass();
    }
    stature = manikin.getBMAdmin().getBodyMeasureValue("KPH", true) / 1000.0;
  } catch (const std::exception&) {
    fail(__LINE__, 70);
  }
  if (!(mass > 0.0) || !(stature > 0.0) || !std::isfinite(mass * stature)) fail(__LINE__, 70);
  return mass * kGravity * stature;
}

// ------------------------------------------------------------------ access

const ForceAnalysis::MaxMomentDescr* ForceAnalysis::findMaxMoments(const Joint& joint) const {
  const auto found = maxMoments.find(&joint);
  return found == maxMoments.end() ? nullptr : &found->second;
}

std::vector<const ForceAnalysis::RecMomentDescr*> ForceAnalysis::findRecMoments(
    const Joint& joint) const {
  std::vector<const RecMomentDescr*> result;
  const auto range = recMoments.equal_range(&joint);
  for (auto it = range.first; it != range.second; ++it) result.push_back(&it->second);
  return result;
}

namespace {
// The first degree of freedom of the joint whose name ends in `letter`.
const DegreeOfFreedom* axisDOF(const Joint& joint, char letter) {
  for (const DegreeOfFreedom& dof : joint.getDOFs()) {
    const std::string& name = dof.getName();
    if (!name.empty() && name.back() == letter) return &dof;
  }
  return nullptr;
}
}  // namespace

double ForceAnalysis::getJointAngle(const Joint& joint, int axis) const {
  const auto letter = axisLetters.find(axis);
  if (letter == axisLetters.end()) fail(__LINE__, 70);
  const DegreeOfFreedom* dof = axisDOF(joint, letter->second);
  return dof ? dof->getCurrentValue() : 0.0;
}

const DegreeOfFreedom& ForceAnalysis::getJointDOF(const Joint& joint, int axis) const {
  const auto letter = axisLetters.find(axis);
  if (letter == axisLetters.end()) fail(__LINE__, 70);
  const DegreeOfFreedom* dof = axisDOF(joint, letter->second);
  if (!dof) fail(__LINE__, 70);
  return *dof;
}

// ----------------------------------------------------------- limit functions

double ForceAnalysis::maxMomentFromLimitsYZX(const double* v, const int* index, const Vector3d& u,
                                             double* dU, double* dV) {
  const double q[4] = {v[index[0]], v[index[1]], v[index[2]], v[index[3]]};
  const PlaneRadius rho = planeRadius(u.y(), u.z(), q);
  const Elevation e = elevation(u.y(), u.z(), u.x());
  const int xLimit = e.value >= 0.0 ? index[4] : index[5];
  const double limitX = v[xLimit];
  clearDerivatives(dU, dV);
  if (std::fabs(kPi / 2.0 - std::fabs(e.value)) < kTiny) {
    if (dU) dV[xLimit] = 1.0;
    return limitX;
  }
  const double s = std::sin(e.value), c = std::cos(e.value);
  const Term ts = squareRatio(s, limitX), tc = squareRatio(c, rho.value);
  const double value = 1.0 / std::sqrt(ts.value + tc.value);
  if (dU && value > 0.0 && std::isfinite(value)) {
    const double k = -0.5 * value * value * value;
    const double byTheta = k * (ts.byN * c - tc.byN * s);
    const double byRho = k * tc.byL;
    dU[0] = byTheta * e.byH;
    dU[1] = byTheta * e.byA + byRho * rho.byA;
    dU[2] = byTheta * e.byB + byRho * rho.byB;
    dV[xLimit] += k * ts.byL;
    dV[index[rho.first]] += byRho * rho.byFirst;
    dV[index[rho.second]] += byRho * rho.bySecond;
  }
  return value;
}

double ForceAnalysis::maxMomentFromLimitsYZ(const double* v, const int* index, const Vector3d& u,
                                            double* dU, double* dV) {
  const double q[4] = {v[index[0]], v[index[1]], v[index[2]], v[index[3]]};
  const PlaneRadius rho = planeRadius(u.y(), u.z(), q);
  const Elevation e = elevation(u.y(), u.z(), u.x());
  return overCosine(rho, e, index, 1, 2, 0, dU, dV);
}

double ForceAnalysis::maxMomentFromLimitsXY(const double* v, const int* index, const Vector3d& u,
                                            double* dU, double* dV) {
  // Quadrants +y, +x, -y, -x.
  const int planeIndex[4] = {index[0], index[4], index[2], index[5]};
  const double q[4] = {v[planeIndex[0]], v[planeIndex[1]], v[planeIndex[2]], v[planeIndex[3]]};
  const PlaneRadius rho = planeRadius(u.y(), u.x(), q);
  const Elevation e = elevation(u.y(), u.x(), u.z());
  return overCosine(rho, e, planeIndex, 1, 0, 2, dU, dV);
}

double ForceAnalysis::maxMomentFromLimitsY(const double* v, const int* index, const Vector3d& u,
                                           double* dU, double* dV) {
  clearDerivatives(dU, dV);
  const double y = u.y();
  if (y == 0.0) return kUnbounded;
  const double length = u.length();
  const int limit = y > 0.0 ? index[0] : index[2];
  const double sign = y > 0.0 ? 1.0 : -1.0;
  const double value = sign * length / y * v[limit];
  if (dU) {
    const double k = sign * v[limit] / (length * y);
    dU[0] = k * u.x();
    dU[1] = k * u.y() - sign * length / (y * y) * v[limit];
    dU[2] = k * u.z();
    dV[limit] = sign * length / y;
  }
  return value;
}

// ---------------------------------------------------------- maximum moments

double ForceAnalysis::getMaximumMoment(const Joint& joint, const Vector3d& m) {
  return getMaximumMomentInternal(joint, m, nullptr, nullptr);
}

double ForceAnalysis::getMaximumMoment(const Joint& joint, const Vector3d& m,
                                       const DOFVectorMap& directionDerivatives,
                                       DOFValueMap& result) {
  return getMaximumMomentInternal(joint, m, &directionDerivatives, &result);
}

double ForceAnalysis::getMaximumMomentInternal(const Joint& joint, const Vector3d& m,
                                               const DOFVectorMap* directionDerivatives,
                                               DOFValueMap* result) {
  const bool derivatives = result != nullptr;
  const auto own = maxMoments.find(&joint);
  if (own == maxMoments.end()) fail(__LINE__, 129, joint.getName());
  MaxMomentDescr& block = own->second;
  const MaxMomentDescr* model = &block;
  if (block.referenceJoint) {
    const auto reference = maxMoments.find(block.referenceJoint);
    if (reference == maxMoments.end()) fail(__LINE__, 70);
    model = &reference->second;
    // The reference was replaced by a mirrored block after this one was read.
    if (model->referenceJoint || !model->limitFunction) fail(__LINE__, 70);
  }
  const bool mirrored = block.referenceJoint != nullptr;
  auto sign = [&](int axis) { return mirrored && block.mirror[axis] ? -1.0 : 1.0; };

  double outputs[7] = {0, 0, 0, 0, 0, 0, 0};
  // d output / d angle of axis i (own joint), moments scaled.
  double byAngle[3][7] = {};
  if (model->nInputs == 0) {
    for (int o = 0; o < model->nOutputs; ++o) outputs[o] = model->constants[o] * scaleFactor;
  } else {
    double inputs[3] = {0, 0, 0};
    bool changed = false;
    for (int axis = 0; axis < 3; ++axis) {
      if (model->inputIndex[axis] < 0) continue;
      const double angle = getJointAngle(joint, axis);
      if (angle != block.lastInputs[axis]) changed = true;
      block.lastInputs[axis] = angle;
      inputs[model->inputIndex[axis]] = sign(axis) * angle;
    }
    if (!derivatives && !changed) {
      std::copy(block.lastOutputs, block.lastOutputs + 7, outputs);
    } else {
      ++interpolationCount;
      MAT_EvalInterpolation(model->interpolation.get(), inputs, derivatives ? 3u : 1u, nullptr,
                            outputs, derivatives ? derivativeWork.get() : nullptr);
      for (int o = 0; o < model->nOutputs; ++o) {
        const bool angleOutput = o == model->angleIndex;
        const double factor =
            angleOutput ? (mirrored && block.mirror[0] ? -1.0 : 1.0) : scaleFactor;
        outputs[o] *= factor;
        if (!derivatives) continue;
        for (int axis = 0; axis < 3; ++axis) {
          if (model->inputIndex[axis] < 0) continue;
          byAngle[axis][o] = derivativeWork->a[model->inputIndex[axis]][o] * factor * sign(axis);
        }
      }
      std::copy(outputs, outputs + 7, block.lastOutputs);
    }
  }

  // The sleeve angle a = h·q − h·s, s the (sign-corrected) angle output.
  const double h = mirrored && block.mirror[0] ? -1.0 : 1.0;
  double q = 0.0;
  try {
    q = getJointAngle(joint, 0);
  } catch (const KorvelException&) {
  }
  double angle = h * q;
  if (model->angleIndex >= 0) angle -= h * outputs[model->angleIndex];
  double angleDerivatives[3] = {0, 0, 0};
  if (derivatives) {
    angleDerivatives[0] = h;
    if (model->angleIndex >= 0) {
      for (int axis = 0; axis < 3; ++axis) {
        angleDerivatives[axis] -= h * byAngle[axis][model->angleIndex];
      }
    }
  }

  std::map<DegreeOfFreedom, Vector3d> du;
  const Vector3d u = calcMomentDirInSleeveCoords(block, m, directionDerivatives, angle,
                                                 derivatives ? angleDerivatives : nullptr,
                                                 derivatives ? &du : nullptr);
  double dU[3], dV[7];
  double value = model->limitFunction(outputs, model->outputIndex, u, derivatives ? dU : nullptr,
                                      derivatives ? dV : nullptr);
  const bool floored = !(value >= 0.01);
  if (floored) value = 0.01;
  if (!derivatives) return value;

  // A floored or unbounded value is constant: its derivatives are 0.
  const bool constant = floored || value >= kUnbounded;
  for (const auto& entry : du) {
    (*result)[entry.first] =
        constant ? 0.0
                 : dU[0] * entry.second.x() + dU[1] * entry.second.y() + dU[2] * entry.second.z();
  }
  for (int axis = 0; axis < 3; ++axis) {
    if (model->inputIndex[axis] < 0) continue;
    const DegreeOfFreedom& dof = getJointDOF(joint, axis);
    double sum = 0.0;
    for (int o = 0; o < model->nOutputs; ++o) {
      if (o != model->angleIndex) sum += dV[o] * byAngle[axis][o];
    }
    (*result)[dof] += constant ? 0.0 : sum;
  }
  return value;
}

Vector3d ForceAnalysis::calcMomentDirInSleeveCoords(
    const MaxMomentDescr& own, const Vector3d& m, const DOFVectorMap* directionDerivatives,
    double angle, const double* angleDerivatives, std::map<DegreeOfFreedom, Vector3d>* out) const {
  const SimpleBodyPart& part = own.joint->getSuccessorBodyPart();
  const Matrix3d c = rotationOf(part.getCoordSys());
  const Matrix3d pT = transposed(own.sleeveMatrix);
  const Matrix3d r = Matrix3d::rotX(angle);
  const Vector3d local = pT * (transposed(c) * m);
  const Vector3d u = r * local;
  if (!out) return u;

  // Every degree of freedom of the direction, and the joint's own ones: the
  // sleeve angle follows the joint's x axis and the frame all its axes.
  DOFSet dofs;
  if (directionDerivatives) {
    for (const auto& entry : *directionDerivatives) dofs.insert(entry.first);
  }
  for (const DegreeOfFreedom& dof : own.joint->getDOFs()) {
    if (dof.getType() == DegreeOfFreedom::kPosture) dofs.insert(dof);
  }
  const DOFMatrixMap frame = part.getCoordSysDerivatives(dofs);
  for (const DegreeOfFreedom& dof : dofs) {
    Vector3d d;
    if (directionDerivatives) {
      const auto dm = directionDerivatives->find(dof);
      if (dm != directionDerivatives->end()) d += r * (pT * (transposed(c) * dm->second));
    }
    const auto dc = frame.find(dof);
    if (dc != frame.end()) d += r * (pT * (transposed(rotationOf(dc->second)) * m));
    (*out)[dof] = d;
  }
  // dR/da · da/dq for the joint's own axes.
  const double s = std::sin(angle), co = std::cos(angle);
  const Vector3d dRlocal(0.0, -s * local.y() - co * local.z(), co * local.y() - s * local.z());
  for (int axis = 0; axis < 3; ++axis) {
    if (angleDerivatives[axis] == 0.0) continue;
    const DegreeOfFreedom* dof = axisDOF(*own.joint, axisLetters.at(axis));
    if (!dof) continue;
    (*out)[*dof] += dRlocal * angleDerivatives[axis];
  }
  return u;
}

double ForceAnalysis::getMaxMaxMoment(const Joint& joint) const {
  const MaxMomentDescr* block = findMaxMoments(joint);
  if (!block) fail(__LINE__, 17);
  return block->maxValue * scaleFactor;
}

void ForceAnalysis::getMaxMomentsOverGrid(const Joint& joint, int rows, int columns,
                                          std::vector<std::vector<double>>& grid) {
  const MaxMomentDescr* block = findMaxMoments(joint);
  if (!block || rows <= 0 || columns <= 0) fail(__LINE__, 17);
  const double cap = block->maxValue * scaleFactor;
  grid.assign(rows, std::vector<double>(columns, 0.0));
  for (int i = 0; i < rows; ++i) {
    const double phi = rows > 1 ? static_cast<double>(i) / (rows - 1) * 2.0 * kPi : 0.0;
    for (int j = 0; j < columns; ++j) {
      const double theta =
          columns > 1 ? static_cast<double>(j) / (columns - 1) * kPi - kPi / 2.0 : 0.0;
      const Vector3d d(std::cos(phi) * std::cos(theta), std::sin(phi) * std::cos(theta),
                       std::sin(theta));
      try {
        grid[i][j] = std::min(getMaximumMoment(joint, d), cap);
      } catch (const KorvelException&) {
        grid[i][j] = 0.0;
      }
    }
  }
}

// ------------------------------------------------- weight and receding moments

Vector3d ForceAnalysis::weightMoment(double mass, const Vector3d& lever) {
  return Vector3d(0.0, 0.0, -kGravity * mass) ^ lever;
}

namespace {
// The centres of gravity of the body parts beyond the joint, in the
// manikin's order.
template <class F>
void forEachCOGBeyond(KorvelManikin& manikin, const Joint& joint, F f) {
  const SimpleBodyPart& successor = joint.getSuccessorBodyPart();
  // Only looked up, never walked: the order is the manikin's.
  const std::set<const SimpleBodyPart*> beyond = successor.getSuccessors();
  for (auto it = manikin.begin<NSCommonCode::BodyPartCOG>(),
            stop = manikin.end<NSCommonCode::BodyPartCOG>();
       it != stop; ++it) {
    const SimpleBodyPart* part = &it->getVolume().getParent();
    if (part == &successor || beyond.count(part)) f(*it);
  }
}
}  // namespace

void ForceAnalysis::holdStructure(bool on) {
  structureHeld = on;
  cogCache.clear();
  allCogs.clear();
  allCogsGathered = false;
}

const ForceAnalysis::COGList& ForceAnalysis::cogsBeyond(const Joint& joint) const {
  auto found = cogCache.find(&joint);
  if (found != cogCache.end()) return found->second;
  // The manikin's iteration looks at every one of his points: it runs once,
  // and each joint's list takes the centres of gravity of its parts from it
  // in the same order.
  if (!allCogsGathered) {
    for (auto it = manikin.begin<NSCommonCode::BodyPartCOG>(),
              stop = manikin.end<NSCommonCode::BodyPartCOG>();
         it != stop; ++it) {
      allCogs.push_back(&*it);
    }
    allCogsGathered = true;
  }
  const SimpleBodyPart& successor = joint.getSuccessorBodyPart();
  // Only looked up, never walked: the list keeps the manikin's order.
  const std::set<const SimpleBodyPart*> beyond = successor.getSuccessors();
  COGList list;
  for (const NSCommonCode::BodyPartCOG* cog : allCogs) {
    const SimpleBodyPart* part = &cog->getVolume().getParent();
    if (part == &successor || beyond.count(part)) list.push_back(cog);
  }
  return cogCache.emplace(&joint, std::move(list)).first->second;
}

Vector3d ForceAnalysis::getForceBasedMoment(const Joint& joint) const {
  Vector3d result;
  const Point3d j = joint.getWorldCoordinates();
  auto add = [&](const NSCommonCode::BodyPartCOG& cog) {
    result += weightMoment(cog.getMass(), cog.getWorldCoordinates() - j);
  };
  if (structureHeld) {
    for (const NSCommonCode::BodyPartCOG* cog : cogsBeyond(joint)) add(*cog);
  } else {
    forEachCOGBeyond(manikin, joint, add);
  }
  return result;
}

ForceAnalysis::DOFVectorMap ForceAnalysis::getForceBasedMomentDerivatives(
    const Joint& joint, const DOFSet& dofs) const {
  DOFVectorMap result;
  const DOFPointMap dj = joint.getDerivatives(dofs);
  auto add = [&](const NSCommonCode::BodyPartCOG& cog) {
    const double mass = cog.getMass();
    const DOFPointMap dg = cog.getDerivatives(dofs);
    for (const DegreeOfFreedom& dof : dofs) {
      const auto g = dg.find(dof);
      const auto p = dj.find(dof);
      const Vector3d lever =
          (g == dg.end() ? Vector3d() : Vector3d(g->second.x(), g->second.y(), g->second.z())) -
          (p == dj.end() ? Vector3d() : Vector3d(p->second.x(), p->second.y(), p->second.z()));
      result[dof] += weightMoment(mass, lever);
    }
  };
  if (structureHeld) {
    for (const NSCommonCode::BodyPartCOG* cog : cogsBeyond(joint)) add(*cog);
  } else {
    forEachCOGBeyond(manikin, joint, add);
  }
  return result;
}

Vector3d ForceAnalysis::getRecedingMoment(const Joint& joint,
                                          bool useIndividualScaleFactors) const {
  Vector3d moment;
  getRecedingMoment(joint, moment, nullptr, useIndividualScaleFactors);
  return moment;
}

void ForceAnalysis::getRecedingMoment(const Joint& joint, Vector3d& moment,
                                      DOFVectorMap* derivatives,
                                      bool useIndividualScaleFactors) const {
  double local[3] = {0, 0, 0};
  const auto range = recMoments.equal_range(&joint);
  for (auto it = range.first; it != range.second; ++it) {
    const RecMomentDescr& record = it->second;
    double x[2] = {0, 0};
    double slopeFactor[2] = {1.0, 1.0};  // 0 where the angle lies beyond the samples
    int axisOfInput[2] = {-1, -1};
    for (int axis = 0; axis < 3; ++axis) {
      const int i = record.inputIndex[axis];
      if (i < 0) continue;
      axisOfInput[i] = axis;
      const double angle = getJointAngle(joint, axis);
      x[i] = std::clamp(angle, record.lowerBound[i], record.upperBound[i]);
      if (angle < record.lowerBound[i] || angle > record.upperBound[i]) slopeFactor[i] = 0.0;
    }
    double value = 0.0, slope[2] = {0, 0};
    const double* const* c = record.coefficients->a;
    if (record.nInputs == 1) {
      const double t = x[0];
      value = c[0][0] + t * (c[0][1] + t * (c[0][2] + t * c[0][3]));
      slope[0] = c[0][1] + t * (2.0 * c[0][2] + 3.0 * t * c[0][3]);
    } else {
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          const double k = c[i][j];
          value += k * std::pow(x[0], i) * std::pow(x[1], j);
          if (i > 0) slope[0] += k * i * std::pow(x[0], i - 1) * std::pow(x[1], j);
          if (j > 0) slope[1] += k * j * std::pow(x[0], i) * std::pow(x[1], j - 1);
        }
      }
    }
    if (useIndividualScaleFactors) {
      for (int comp = 0; comp < 3; ++comp) {
        if (record.outputIndex[comp] < 0) continue;
        if (record.factor[comp] != 1.0) {
          value *= record.factor[comp];
          slope[0] *= record.factor[comp];
          slope[1] *= record.factor[comp];
        }
        break;
      }
    }
    for (int comp = 0; comp < 3; ++comp) {
      if (record.outputIndex[comp] >= 0) local[comp] += value;
    }
    if (!derivatives) continue;
    for (int i = 0; i < record.nInputs; ++i) {
      const double d = slope[i] * slopeFactor[i];
      const Vector3d entry(record.outputIndex[0] >= 0 ? d : 0.0,
                           record.outputIndex[1] >= 0 ? d : 0.0,
                           record.outputIndex[2] >= 0 ? d : 0.0);
      (*derivatives)[getJointDOF(joint, axisOfInput[i])] += entry;
    }
  }
  const SimpleBodyPart& part = joint.getSuccessorBodyPart();
  const Matrix3d c = rotationOf(part.getCoordSys());
  const Vector3d m(local[0], local[1], local[2]);
  moment = c * m;
  if (!derivatives || derivatives->empty()) return;
  DOFSet dofs;
  for (const auto& entry : *derivatives) dofs.insert(entry.first);
  const DOFMatrixMap frame = part.getCoordSysDerivatives(dofs);
  for (auto& entry : *derivatives) {
    Vector3d d = c * entry.second;
    const auto dc = frame.find(entry.first);
    if (dc != frame.end()) d += rotationOf(dc->second) * m;
    entry.second = d;
  }
}

// ----------------------------------------------------------- maximum force

double ForceAnalysis::getMomentRatio(const Joint& joint, const Vector3d& outside, Vector3d& total,
                                     double& maxMoment) {
  total = getForceBasedMoment(joint) + outside;
  maxMoment = getMaximumMoment(joint, total);
  return total.length() / maxMoment;
}

double ForceAnalysis::findMaxForce(const Joint& joint, const Point3d& position, const Vector3d& u,
                                   double& force) {
  double lower = 0.0, upper = force, ratio = 0.0;
  const Point3d j = joint.getWorldCoordinates();
  const Vector3d lever = position - j;
  for (int evaluation = 0; evaluation < 1001; ++evaluation) {
    Vector3d total;
    double maxMoment;
    try {
      ratio = getMomentRatio(joint, (u * force) ^ lever, total, maxMoment);
    } catch (const KorvelException&) {
      return ratio;
    }
    if (ratio == 0.0) break;
    if (ratio > 1.0) {
      upper = force;
      force = (force + lower) / 2.0;
    } else if (ratio < 0.995) {
      if (upper == force) break;
      lower = force;
      force = (upper + force) / 2.0;
    } else {
      break;
    }
  }
  return ratio;
}

std::vector<Vector3d> ForceAnalysis::getDOFDirections(const Joint& joint, const BodyPoint& point) {
  struct State {
    DegreeOfFreedom dof;
    bool atLower, atUpper;
    double upper;
  };
  std::vector<State> states;
  DOFSet dofs;
  for (const DegreeOfFreedom& dof : joint.getDOFs()) {
    if (dof.getType() != DegreeOfFreedom::kPosture) continue;
    double lower, upper;
    dof.getLimits(lower, upper);
    const double value = dof.getCurrentValue();
    State state{dof, value == lower, value == upper, upper};
    if (state.atUpper) dof.setCurrentValue(upper - (upper - lower) / 1000.0);
    states.push_back(state);
    dofs.insert(dof);
  }
  const DOFPointMap derivatives = point.getDerivatives(dofs);
  std::vector<Vector3d> directions;
  for (const auto& entry : derivatives) {
    const Vector3d v(entry.second.x(), entry.second.y(), entry.second.z());
    if (v.length() < 0.0001) continue;
    const Vector3d n = v / v.length();
    const auto state = std::find_if(states.begin(), states.end(),
                                    [&](const State& s) { return s.dof == entry.first; });
    if (state == states.end()) continue;
    if (!state->atLower) directions.push_back(n);
    if (!state->atUpper) directions.push_back(-n);
  }
  for (const State& state : states) {
    if (state.atUpper) state.dof.setCurrentValue(state.upper);
  }
  return directions;
}

Vector3d ForceAnalysis::getActiveForce(const Vector3d& s, const std::vector<Vector3d>& directions,
                                       const Vector3d& lever) {
  std::vector<Vector3d> within;
  for (const Vector3d& w : directions) {
    if (s.angle(w) < kPi / 2.0) within.push_back(w);
  }
  if (within.empty()) return Vector3d();
  if (within.size() == 1) return within[0] * (s * within[0]);
  Vector3d n = within.size() == 2 ? (within[0] ^ within[1]) : lever;
  n.normalize();
  return s - n * (s * n);
}

void ForceAnalysis::computeMaxForce(const Joint& joint0, const BodyPoint& point,
                                    const Vector3d& direction, double& maxPassiveForce,
                                    double& maxActiveForce, Vector3d& difference,
                                    std::list<PerJointMoments>& rows) {
  if (direction.length() < 1e-7) fail(__LINE__, 12);
  NSModelFoundation::Posture guard(manikin, true);

  const Vector3d u = direction / direction.length();
  double passive = 10000.0, active = 0.0;
  std::vector<const Joint*> chain;
  const SimpleBodyPart* ownPart = &joint0.getParent();
  for (const SimpleBodyPart* part :
       manikin.getInnerModel().getChainBetweenBodyPoints(joint0, point)) {
    if (part == ownPart) continue;
    if (const Joint* start = part->getStartJoint()) chain.push_back(start);
  }

  const Point3d p = point.getWorldCoordinates();
  const Point3d p0 = joint0.getWorldCoordinates();
  Vector3d s;
  char line[512];
  auto trace = [&](const char* text) {
    if (verbosity > 0) std::fputs(text, stdout);
  };
  for (const Joint* joint : chain) {
    double r = 10000.0;
    findMaxForce(*joint, p, u, r);
    Vector3d h;
    if (findMaxMoments(*joint)) {
      s = u * r;
      h = getActiveForce(s, getDOFDirections(*joint, point), p - p0);
      h = u * (h * u);
    }
    double o = h.length();
    std::snprintf(line, sizeof line,
                  "%-4.4s: orig. : maxPassForce = %.1f %.1f %.1f, maxActForce = %.1f %.1f %.1f "
                  "(%.1f)\n",
                  joint->getName().c_str(), s.x(), s.y(), s.z(), h.x(), h.y(), h.z(), o);
    trace(line);
    passive = std::min(passive, r);
    o = std::min(o, passive);
    Vector3d e = h;
    e.normalize();
    // A zero active force has no direction to cut along.
    if (o > 0.0) {
      for (const Joint* other : chain) {
        double r2 = 10000.0;
        findMaxForce(*other, p, e, r2);
        if (o > r2) {
          std::snprintf(line, sizeof line, "          actForce will be cut of joint %s to %.1f\n",
                        other->getName().c_str(), r2);
          trace(line);
          o = r2;
        }
      }
    }
    active = std::max(active, o);
    const Vector3d cut = e * o;
    std::snprintf(line, sizeof line,
                  "      cutted: maxPassForce = %.1f %.1f %.1f, maxActForce = %.1f %.1f %.1f "
                  "(%.1f)\n\n",
                  s.x(), s.y(), s.z(), cut.x(), cut.y(), cut.z(), o);
    trace(line);
  }

  rows.clear();
  for (const Joint* joint : chain) {
    const Vector3d outside = (u * passive) ^ (p - joint->getWorldCoordinates());
    Vector3d total;
    double maxMoment;
    getMomentRatio(*joint, outside, total, maxMoment);
    rows.push_back({joint, total * 0.001, maxMoment * 0.001});
  }
  if (passive < 0.1) passive = 0.0;
  if (active < 0.1) active = 0.0;
  const Vector3d fp = u * passive, fa = u * active;
  std::snprintf(line, sizeof line, "maxPassForce = %.1f %.1f %.1f\n", fp.x(), fp.y(), fp.z());
  trace(line);
  std::snprintf(line, sizeof line, "maxActForce  = %.1f %.1f %.1f\n\n", fa.x(), fa.y(), fa.z());
  trace(line);
  trace((std::string(84, '-') + "\n\n").c_str());
  if (verbosity > 0) std::fflush(stdout);

  if (rows.empty()) fail(__LINE__, 54);
  maxPassiveForce = passive;
  maxActiveForce = active;
  difference = fp - fa;
}

}  // namespace NSKorvel

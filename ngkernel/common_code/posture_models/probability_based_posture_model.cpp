/*
 * Prices a manikin's posture: each covered degree of freedom's value is turned into a relative
 * deviation, the entry's cubic gives a probability for it, and the squared logarithmic costs are
 * summed, with the leans of body lines added in the same way. Evaluation first maps the entries to
 * the manikin's degrees of freedom, kept per thread under the model's serial and the manikin's id,
 * and then runs the same chain of steps for the value and for both forms of the gradient. Changes
 * that can make those lookups stale must therefore draw a new serial. Functions are checked before
 * their coefficients are computed, because the later steps divide by the interval widths.
 */
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <iostream>
#include <iterator>
#include <typeinfo>

#include "ngkernel/common_code/posture_models/posture_model_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {

using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::IModelNode;

namespace {

const char kSource[] = "ProbabilityBasedPostureModel";

// A number of an entry of the file; one that is not finite is refused with
// the entry's name (4), as the points' own check refuses it.
double Number(const NSModelFoundation::IModelNode& node, const char* attribute,
              const std::string& name) {
  // Only error number 71 is translated; any other exception goes on unchanged through the bare
  // throw, which keeps its dynamic type.
  try {
    return node.getDoubleAttribute(attribute);
  } catch (const NSModelFoundation::ModelBaseException& e) {
    if (e.getErrorNum() == 71) throw PostureModelException(kSource, __LINE__, 4, name);
    throw;
  }
}
const char kFile[] = "probability_based_posture_model.cpp";

// Both registrations are namespace-scope objects, so they take effect during static
// initialisation. They name the same C++ type; the creator behind the name decides whether
// "LineLean" children are accepted.
const NSModelFoundation::RegisterStorable kRegister(ProbabilityBasedPostureModel::getClassName(),
                                                    &ProbabilityBasedPostureModel::create,
                                                    typeid(ProbabilityBasedPostureModel));
const NSModelFoundation::RegisterStorable kRegisterWithLeans(
    ProbabilityBasedPostureModel::getClassNameWithLeans(),
    &ProbabilityBasedPostureModel::createWithLeans, typeid(ProbabilityBasedPostureModel));

constexpr double kPi = 3.14159265358979323846;

// A degree of freedom's value and limits asked of its owner directly (what
// DegreeOfFreedom's accessors forward to): the model reads every entry's at
// each evaluation.
inline double ValueOf(const DegreeOfFreedom& dof) {
  return dof.getOwner()->getCurrentValue(dof.getIndex());
}
inline void LimitsOf(const DegreeOfFreedom& dof, double& lower, double& upper) {
  dof.getOwner()->getLimits(dof.getIndex(), lower, upper);
}

// The end slope from the end interval's slope `delta` and the neighbouring
// point's slope `inner`: 2 delta - inner, zero when its sign opposes delta,
// at most three times delta.
double endSlope(double delta, double inner) {
  // This return also keeps the division by delta further down from meeting zero. With delta 1, a
  // neighbour slope of 0.5 gives 1.5, one of 3 gives -1 and so 0, and one of -2 gives 4, cut to 3.
  if (delta == 0.0) return 0.0;
  double m = 2.0 * delta - inner;
  if ((delta > 0.0 && m < 0.0) || (delta < 0.0 && m > 0.0)) m = 0.0;
  if (m / delta > 3.0) m = 3.0 * delta;
  return m;
}

void unsupported(const char* operation, int line) {
  std::cout << "Method " << kSource << "::" << operation << " not yet implemented in file " << kFile
            << ", line " << line << std::endl;
}

// The lookups of this thread of one kind, for a model's entries (its
// serial) in a manikin (its id): neither number is ever given again, so a
// kept lookup can only be met by the model and manikin it was made for.
// `build` makes a lookup that is not kept; when it throws, nothing is kept.
template <typename T, typename Build>
const std::vector<T>& KeptLookup(std::uint64_t serial, long manikin, Build build) {
  // A default Kept has model 0, which matches no real serial because nextSerial starts at 1, so
  // places not yet filled are passed over.
  struct Kept {
    std::uint64_t model = 0;
    long manikin = 0;
    std::vector<T> items;
  };
  // Each instantiation of the template has its own four places, so building lean lookups does not
  // push out those of the degrees of freedom. Places are reused in turn: a returned reference
  // holds until this thread has built four more lookups of the same kind.
  thread_local std::array<Kept, 4> kept;
  thread_local std::size_t replace = 0;
  for (const Kept& k : kept) {
    if (k.model == serial && k.manikin == manikin) return k.items;
  }
  // The build comes before a place is chosen or touched, so an exception leaves both the old
  // lookup there and the turn counter as they were.
  std::vector<T> items = build();
  Kept& k = kept[replace];
  replace = (replace + 1) % kept.size();
  k.items = std::move(items);
  k.model = serial;
  k.manikin = manikin;
  return k.items;
}

}  // namespace

ProbabilityBasedPostureModel::ProbabilityBasedPostureModel(const std::string& name)
    : PostureModel(name) {}

// Delegates with leans off, so a "LineLean" child falls through to the refusal of unknown kinds.
ProbabilityBasedPostureModel::ProbabilityBasedPostureModel(const IModelNode& node,
                                                           const std::string& context)
    : ProbabilityBasedPostureModel(node, context, false) {}

// serial_ has its initial value before this body runs, so addLineLean can be called from here and
// simply moves it on.
ProbabilityBasedPostureModel::ProbabilityBasedPostureModel(const IModelNode& node,
                                                           const std::string& context, bool leans)
    : PostureModel(node.getBaseClassNode("PostureModel"), context) {
  for (const IModelNode& info : node.getMemberNodes()) {
    const std::string kind = info.getNodeName();
    if (kind == "LineLean" && leans) {
      LineLean lean;
      lean.name = info.getStringAttribute("Name");
      lean.from = info.getStringAttribute("From");
      lean.to = info.getStringAttribute("To");
      const std::string view = info.getStringAttribute("View");
      if (view != "front" && view != "side")
        throw PostureModelException(kSource, __LINE__, 8, lean.name + ": view " + view);
      lean.view = view == "front" ? View::kFront : View::kSide;
      lean.lower = Number(info, "Lower", lean.name) * kPi / 180.0;
      lean.upper = Number(info, "Upper", lean.name) * kPi / 180.0;
      lean.function.optAngle = Number(info, "OptAngle", lean.name) * kPi / 180.0;
      for (const IModelNode& item : info.getMemberNodes("Item")) {
        lean.function.points.push_back(
            {Number(item, "RelDofVal", lean.name), Number(item, "FuncVal", lean.name)});
      }
      // The local lean carries no coefficients yet; addLineLean checks it, computes them on its
      // own copy and stores that.
      addLineLean(lean);
      continue;
    }
    // A kind this reader does not price (or a lean in a file whose class
    // does not announce them) is refused rather than left out.
    if (kind != "DOFInfo") throw PostureModelException(kSource, __LINE__, 8, kind);
    const std::string name = info.getStringAttribute("Name");
    // A repeated name is still read and checked in full, so a bad duplicate refuses the file
    // although its function would have been dropped.
    _dummy2 entry;
    entry.optAngle = Number(info, "OptAngle", name) * kPi / 180.0;
    // A non-finite optimum would put NaN into a neutral posture.
    if (!std::isfinite(entry.optAngle)) throw PostureModelException(kSource, __LINE__, 4, name);
    for (const IModelNode& item : info.getMemberNodes("Item")) {
      entry.points.push_back({Number(item, "RelDofVal", name), Number(item, "FuncVal", name)});
    }
    // Has to come before computeCoefficients, which takes for granted at least two points and
    // interval widths above zero.
    checkPoints(entry.points, name);
    entry.coefficients = computeCoefficients(entry.points);
    entries_.emplace(name, std::move(entry));  // the first of a name wins
  }
}

// serial_ is not copied: its default initialiser draws a fresh one, so the new model does not meet
// lookups whose pointers lead into the other model's entries.
ProbabilityBasedPostureModel::ProbabilityBasedPostureModel(
    const std::string& name, const ProbabilityBasedPostureModel& other)
    : PostureModel(name), entries_(other.entries_), leans_(other.leans_) {}

ProbabilityBasedPostureModel& ProbabilityBasedPostureModel::operator=(
    const ProbabilityBasedPostureModel& other) {
  if (this == &other) return *this;
  entries_ = other.entries_;
  leans_ = other.leans_;
  // Kept lookups point at nodes of the old map and hold costs from its tables. The new serial
  // makes them miss; self-assignment returns earlier and can keep its own.
  serial_ = nextSerial();
  return *this;
}

// The object is made with new and its raw pointer goes to the caller.
NSModelFoundation::Storable* ProbabilityBasedPostureModel::create(const IModelNode& node,
                                                                  const std::string& context) {
  return new ProbabilityBasedPostureModel(node, context);
}

NSModelFoundation::Storable* ProbabilityBasedPostureModel::createWithLeans(
    const IModelNode& node, const std::string& context) {
  return new ProbabilityBasedPostureModel(node, context, true);
}

void ProbabilityBasedPostureModel::addLineLean(const LineLean& lean) {
  // The slack of 1e-12 lets through limits of 180 degrees whose conversion to radians rounds
  // slightly past kPi. The strict comparisons around the optimum guarantee that o - lower and
  // upper - o are above zero, and addLeans divides by both.
  const double o = lean.function.optAngle;
  // The negations catch NaN as well.
  if (lean.from.empty() || lean.to.empty() || lean.from == lean.to ||
      !(lean.lower >= -kPi - 1e-12 && lean.lower < o && o < lean.upper &&
        lean.upper <= kPi + 1e-12))
    throw PostureModelException(kSource, __LINE__, 8, lean.name);
  // Every check that can refuse the lean runs before leans_ is touched.
  checkPoints(lean.function.points, lean.name);
  LineLean kept = lean;
  kept.function.coefficients = computeCoefficients(kept.function.points);
  leans_.push_back(std::move(kept));
  // Kept lean lookups hold one item per lean and are read by the lean's index, so a list made
  // before this addition would be too short.
  serial_ = nextSerial();
}

void ProbabilityBasedPostureModel::save(NSModelFoundation::OModelNode&,
                                        NSModelFoundation::OModelNode::SaveType, bool) const {
  unsupported("save", __LINE__);
}

void ProbabilityBasedPostureModel::restore(const IModelNode&) { unsupported("restore", __LINE__); }

// ------------------------------------------------------------ functions

void ProbabilityBasedPostureModel::checkPoints(const Points& points, const std::string& dof_name) {
  // The loop stops at the first bad point. Two equal relative values are refused because they
  // would make an interval of width zero. The function values are tested for being finite, not for
  // lying in 0 to 1; that shows only at evaluation, in clampProbability.
  bool valid = points.size() >= 2;
  for (std::size_t k = 0; valid && k < points.size(); ++k) {
    valid = std::isfinite(points[k].relDofVal) && std::isfinite(points[k].funcVal) &&
            (k == 0 || points[k].relDofVal > points[k - 1].relDofVal);
  }
  if (!valid) throw PostureModelException(kSource, __LINE__, 4, dof_name);
}

// Finds a slope for each point, then writes each interval as a cubic Hermite piece. For the points
// (-1, 1), (0, 0), (1, 1) the chords' slopes are -1 and 1 and the points' slopes become -2, 0, 2.
// The first piece is then 1 - 2t + t², the second t², which together are r².
std::vector<Vector4d> ProbabilityBasedPostureModel::computeCoefficients(const Points& points) {
  const std::size_t n = points.size();
  std::vector<double> h(n - 1), delta(n - 1), m(n, 0.0);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    h[k] = points[k + 1].relDofVal - points[k].relDofVal;
    delta[k] = (points[k + 1].funcVal - points[k].funcVal) / h[k];
  }
  for (std::size_t k = 1; k + 1 < n; ++k) {
    // Where the chords on both sides differ in sign, or one is flat, the slope stays 0, so the
    // curve turns at the point itself and does not overshoot it. A positive product also keeps the
    // denominator below from being zero.
    if (delta[k - 1] * delta[k] > 0.0) {
      // A weighted harmonic mean, which stays between the two chord slopes. With equal widths w is
      // 0.5, and slopes 1 and 3 give 3 / (0.5 + 1.5) = 1.5.
      const double w = (h[k - 1] + 2.0 * h[k]) / (3.0 * (h[k - 1] + h[k]));
      m[k] = delta[k - 1] * delta[k] / ((1.0 - w) * delta[k - 1] + w * delta[k]);
    }
  }
  // With two points the inner neighbour of each end is the other end,
  // whose slope is not known yet: the line's own slope stands for it.
  m[0] = endSlope(delta[0], n > 2 ? m[1] : delta[0]);
  // For two points both end slopes come out as the chord's, since 2 delta - delta = delta. The
  // square and cubic coefficients then vanish and the function is a straight line.
  m[n - 1] = endSlope(delta[n - 2], n > 2 ? m[n - 2] : delta[n - 2]);
  std::vector<Vector4d> coefficients;
  coefficients.reserve(n - 1);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    // The slopes are by r while the cubic runs in t, hence the factor h. At t = 1 the last three
    // coefficients add up to delta h, which lands the piece exactly on the next point's value.
    coefficients.emplace_back(points[k].funcVal, m[k] * h[k],
                              (3.0 * delta[k] - 2.0 * m[k] - m[k + 1]) * h[k],
                              (m[k] + m[k + 1] - 2.0 * delta[k]) * h[k]);
  }
  return coefficients;
}

void ProbabilityBasedPostureModel::interpolate(const _dummy2& entry, double r, double* p,
                                               double* dp) {
  const Points& points = entry.points;
  // The index names the interval's right end and stops at the last one, so values outside the
  // points use the outermost cubics. A value equal to an inner point belongs to the interval on
  // its left: with points at -1, 0, 1, r = 0 gives i = 1 and t = 1, r = 0.5 gives i = 2 and t =
  // 0.5.
  std::size_t i = 1;
  while (i + 1 < points.size() && r > points[i].relDofVal) ++i;
  const double x0 = points[i - 1].relDofVal;
  const double h = points[i].relDofVal - x0;
  // Below the first point t is negative and above the last it exceeds 1; it is not clamped here.
  // As t changes by 1/h per unit of r, the derivative in t is divided by h at the end.
  const double t = (r - x0) / h;
  const Vector4d& a = entry.coefficients[i - 1];
  *p = a.x() + t * (a.y() + t * (a.z() + t * a.w()));
  *dp = (a.y() + t * (2.0 * a.z() + t * 3.0 * a.w())) / h;
}

double ProbabilityBasedPostureModel::epsilon() {
  // The parameter object is built once, at the first call, and converted to a double at each call.
  static const NSModelFoundation::NumericalParamFile::Double value(
      "bw:ProbabilityBasedPostureModel.Epsilon");
  return value;
}

// The same eps serves as the tolerance for rounding and for interpolated overshoot. Were it 0.001,
// p = -0.0005 would become 0 and p = 1.002 would throw. NaN fails both comparisons and so gets as
// far as the isnan test.
double ProbabilityBasedPostureModel::clampProbability(double p) {
  const double eps = epsilon();
  if (p < 0.0) {
    if (p < -eps) throw PostureModelException(kSource, __LINE__, 4, "");
    return 0.0;
  }
  if (p > 1.0) {
    if (p > 1.0 + eps) throw PostureModelException(kSource, __LINE__, 4, "");
    return 1.0;
  }
  if (std::isnan(p)) throw PostureModelException(kSource, __LINE__, 4, "");
  return p;
}

// With q = 1 - (1 - eps) p the cost is c = -ln q and dc/dp = (1 - eps) / q; the chain rule for c²
// gives the product returned. At p = 1, q is eps itself, so a positive eps is what keeps both the
// logarithm and the division finite.
double ProbabilityBasedPostureModel::costDerivative(double p, double dp, double eps, double dr_dv) {
  const double q = 1.0 - (1.0 - eps) * clampProbability(p);
  const double cost = -std::log(q);
  return 2.0 * cost * (1.0 - eps) * dp / q * dr_dv;
}

// For a degree of freedom rated by its own value the function returns at once and leaves dv
// unwritten, so callers may read dv only when shoulderAxis is 0 or more.
double ProbabilityBasedPostureModel::ratedValue(const Resolved& entry, double dv[3]) {
  if (entry.shoulderAxis < 0) return ValueOf(*entry.dof);
  const double x = ValueOf(entry.shoulder[0]);
  const double y = ValueOf(entry.shoulder[1]);
  const double z = ValueOf(entry.shoulder[2]);
  // Example: an arm raised straight forward has y = 0 and z = 90 degrees, so the swing is 90.
  // Flexion is then 90 sin 90 = 90, and case 1 gives 90 - 90 cos 90 = 90, the value of an arm that
  // is not abducted. With x = 90 the rotation is 0.
  const double swing = kPi / 2.0 - y;
  double unused[3];
  // The cases below write dv unconditionally; callers that want just the value pass null and the
  // derivatives land in this scratch array.
  if (dv == nullptr) dv = unused;
  switch (entry.shoulderAxis) {
    case 0:  // rotation
      dv[0] = 1.0, dv[1] = 0.0, dv[2] = -1.0;
      return x - z;
    case 1:  // 90 degrees less the abduction
      dv[0] = 0.0, dv[1] = std::cos(z), dv[2] = swing * std::sin(z);
      return kPi / 2.0 - swing * std::cos(z);
    default:  // flexion
      dv[0] = 0.0, dv[1] = -std::sin(z), dv[2] = swing * std::cos(z);
      return swing * std::sin(z);
  }
}

// Reads value and limits from the manikin and hands them on. evaluate calls the other overload
// itself, because it needs the same numbers as the key of its memo.
double ProbabilityBasedPostureModel::relativeValue(const _dummy2& entry, const Resolved& resolved,
                                                   double* dr_dv) {
  const double v = ratedValue(resolved, nullptr);
  double lower = 0.0, upper = 0.0;
  LimitsOf(*resolved.dof, lower, upper);
  return relativeValue(entry, resolved, v, lower, upper, dr_dv);
}

double ProbabilityBasedPostureModel::relativeValue(const _dummy2& entry, const Resolved& resolved,
                                                   double v, double lower, double upper,
                                                   double* dr_dv) {
  // Each side of the optimum is scaled by its own room, so dr/dv jumps there. With limits -1 and 2
  // and optimum 0, v = 1 gives r = 0.5 with scale 0.5, while v = -0.5 gives r = -0.5 with scale 1.
  const double o = entry.optAngle;
  // Only shoulder movements are held at their limits. Another degree of freedom past its limit
  // gets an r beyond -1 or 1 and keeps a gradient that grows from the extended cubic.
  if (resolved.shoulderAxis >= 0 && (v <= lower || v >= upper)) {
    // A shoulder's movement beyond its limit counts as at the limit.
    *dr_dv = 0.0;
    // When the optimum lies on the limit, or outside it, that side has no room to deviate into,
    // and the value counts as being at the optimum.
    return v <= lower ? (lower < o ? -1.0 : 0.0) : (upper > o ? 1.0 : 0.0);
  }
  if (v < o) {
    *dr_dv = 1.0 / (o - lower);
    return (v - o) / (o - lower);
  }
  if (v > o) {
    *dr_dv = 1.0 / (upper - o);
    return (v - o) / (upper - o);
  }
  *dr_dv = 0.0;
  return 0.0;
}

void ProbabilityBasedPostureModel::setProbFunction(const std::string& dof_name,
                                                   const Points& points, double opt_angle) {
  checkPoints(points, dof_name);
  if (!std::isfinite(opt_angle)) throw PostureModelException(kSource, __LINE__, 4, dof_name);
  _dummy2 entry;
  entry.points = points;
  entry.optAngle = opt_angle;
  entry.coefficients = computeCoefficients(points);
  // Unlike reading from a file, where the first function of a name stays, this replaces an
  // existing one.
  entries_[dof_name] = std::move(entry);
  // An entry that was replaced keeps its address, and the memo's key does not include the table,
  // so old costs would still match. An entry that was added shifts the slots after it. The new
  // serial drops both kinds of leftovers.
  serial_ = nextSerial();
}

void ProbabilityBasedPostureModel::setOptimalAngle(const std::string& dof_name, double angle) {
  auto it = entries_.find(dof_name);
  if (it == entries_.end()) throw PostureModelException(kSource, __LINE__, 3, dof_name);
  // The serial can stay: lookups read the optimum through their pointer to the entry, and evaluate
  // compares it with the one in its memo.
  it->second.optAngle = angle;
}

double ProbabilityBasedPostureModel::getOptimalAngle(const std::string& dof_name) const {
  auto it = entries_.find(dof_name);
  if (it == entries_.end()) throw PostureModelException(kSource, __LINE__, 3, "");
  return it->second.optAngle;
}

// ------------------------------------------------------------ manikin

std::uint64_t ProbabilityBasedPostureModel::nextSerial() {
  // Starts at 1 because 0 marks an empty or half-built place in the kept lists. It is atomic since
  // models may be made or changed on several threads.
  static std::atomic<std::uint64_t> counter{1};
  return counter++;
}

const std::vector<ProbabilityBasedPostureModel::Resolved>&
ProbabilityBasedPostureModel::resolveDegreesOfFreedom(const BasicManikin& manikin) const {
  return KeptLookup<Resolved>(serial_, manikin.getManikinId(), [&]() {
    // Every entry gets a slot, even one whose degree of freedom the manikin lacks.
    // evaluateGradient and evalProbabilityFunction find slots by the entry's position in the map
    // and would read the wrong ones if any were left out.
    std::vector<Resolved> slots;
    const NSModelFoundation::InnerModel& model = manikin.getInnerModel();
    for (const auto& entry : entries_) {
      Resolved r;
      r.entry = &entry.second;
      const DegreeOfFreedom* dof = model.find<DegreeOfFreedom>(entry.first);
      if (dof) r.dof = *dof;
      const std::string& name = entry.first;
      const std::string joint = name.substr(0, 3);
      // "GSR-x" gives 0 and "GSR-z" gives 2; a name of another shape gives -1, and another last
      // letter falls outside 0 to 2, which the next test excludes.
      const int axis = name.size() == 5 && name[3] == '-' ? name[4] - 'x' : -1;
      if (dof && (joint == "GSR" || joint == "GSL") && axis >= 0 && axis <= 2) {
        std::vector<DegreeOfFreedom> three;
        // The order x, y, z matters: shoulder[k] is later paired with dv[k] of ratedValue and with
        // the k-th gradient slot.
        for (const char* suffix : {"-x", "-y", "-z"}) {
          if (const DegreeOfFreedom* d = model.find<DegreeOfFreedom>(joint + suffix))
            three.push_back(*d);
        }
        // If one of the three is missing, shoulderAxis stays -1 and the entry is rated by its own
        // angle alone.
        if (three.size() == 3) {
          r.shoulderAxis = axis;
          r.shoulder = std::move(three);
        }
      }
      slots.push_back(std::move(r));
    }
    return slots;
  });
}

double ProbabilityBasedPostureModel::leanAngle(View view, const Vector3d& line,
                                               Vector3d* derivative) {
  // phi = atan2(a, z), a = -y (front) or x (side).
  const double a = view == View::kFront ? -line.y() : line.x();
  const double z = line.z();
  const double q = a * a + z * z;
  // Written as a negation so that NaN components end here too, with a lean and derivatives of
  // zero.
  if (!(q > 0.0)) {
    if (derivative) *derivative = Vector3d(0.0, 0.0, 0.0);
    return 0.0;
  }
  if (derivative) {
    // The derivatives of atan2(a, z); in the front view a is -y, so the sign flips for y. The line
    // (0, -1, 1) seen from the front has a = 1 and q = 2: a lean of 45 degrees with derivatives
    // (0, -0.5, -0.5).
    const double da = z / q;  // dphi/da
    const double dz = -a / q;
    *derivative = view == View::kFront ? Vector3d(0.0, -da, dz) : Vector3d(da, 0.0, dz);
  }
  return std::atan2(a, z);
}

const std::vector<ProbabilityBasedPostureModel::ResolvedLean>&
ProbabilityBasedPostureModel::resolveLeans(const BasicManikin& manikin) const {
  return KeptLookup<ResolvedLean>(serial_, manikin.getManikinId(), [&]() {
    std::vector<ResolvedLean> points;
    points.reserve(leans_.size());
    for (const LineLean& lean : leans_) {
      ResolvedLean r;
      r.from = manikin.find<NSModelFoundation::BodyPoint>(lean.from);
      r.to = manikin.find<NSModelFoundation::BodyPoint>(lean.to);
      // Throwing inside the build keeps nothing, so a later evaluation looks the points up again.
      // When both are missing, the message names "From".
      if (!r.from || !r.to) {
        throw PostureModelException(kSource, __LINE__, 3,
                                    lean.name + ": point " + (r.from ? lean.to : lean.from));
      }
      points.push_back(r);
    }
    return points;
  });
}

// A null dofs asks for the sum alone. Otherwise set must be given as well, and gradient must have
// room for one number per element of dofs, in the same order.
double ProbabilityBasedPostureModel::addLeans(const BasicManikin& manikin,
                                              const std::vector<DegreeOfFreedom>* dofs,
                                              const DOFSet* set, double* gradient) const {
  if (leans_.empty()) return 0.0;
  const std::vector<ResolvedLean>& points = resolveLeans(manikin);
  const double eps = epsilon();
  // The points' derivatives, kept to spare an allocation per call.
  thread_local std::vector<Point3d> from_d, to_d;
  // The points whose derivatives from_d and to_d hold in this call, and
  // the last lean's end points: leans that share a point (the heels' lines
  // to the one centre of gravity, whose position and derivatives sum those
  // of every body part) take them once.
  const NSModelFoundation::BodyPoint* from_of = nullptr;
  const NSModelFoundation::BodyPoint* to_of = nullptr;
  const NSModelFoundation::BodyPoint* last_from = nullptr;
  const NSModelFoundation::BodyPoint* last_to = nullptr;
  Point3d from, to;
  double sum = 0.0;
  for (std::size_t i = 0; i < leans_.size(); ++i) {
    const LineLean& lean = leans_[i];
    // Points are compared by address. The first lean differs from the initial null because
    // resolveLeans lets no null point through.
    if (points[i].from != last_from) {
      from = points[i].from->getWorldCoordinates();
      last_from = points[i].from;
    }
    if (points[i].to != last_to) {
      to = points[i].to->getWorldCoordinates();
      last_to = points[i].to;
    }
    const Vector3d line(to.x() - from.x(), to.y() - from.y(), to.z() - from.z());
    Vector3d dphi;
    const double phi = leanAngle(lean.view, line, &dphi);
    const double o = lean.function.optAngle;
    // Beyond its limits a lean counts as at the limit.
    double r = 0.0, dr_dphi = 0.0;
    // At or beyond a limit dr_dphi stays 0, so the lean still adds its cost but no gradient.
    // Inside, with lower -0.5 and optimum 0.1, phi = -0.2 gives r = -0.3 / 0.6 = -0.5. Exactly at
    // the optimum both numbers remain 0.
    if (phi <= lean.lower) {
      r = -1.0;
    } else if (phi >= lean.upper) {
      r = 1.0;
    } else if (phi < o) {
      r = (phi - o) / (o - lean.lower), dr_dphi = 1.0 / (o - lean.lower);
    } else if (phi > o) {
      r = (phi - o) / (lean.upper - o), dr_dphi = 1.0 / (lean.upper - o);
    }
    double p = 0.0, dp = 0.0;
    interpolate(lean.function, r, &p, &dp);
    const double cost = -std::log(1.0 - (1.0 - eps) * clampProbability(p));
    sum += cost * cost;
    // The cost has been added by now; what is skipped is the costly fetching of derivatives that
    // would be multiplied by zero.
    if (!dofs || dr_dphi == 0.0 || dofs->empty()) continue;
    const double dcost = costDerivative(p, dp, eps, dr_dphi);
    // After the first lean of a call the size no longer changes, so resize leaves the elements
    // alone, and derivatives taken for an earlier lean can be used again.
    from_d.resize(dofs->size());
    to_d.resize(dofs->size());
    if (points[i].from != from_of) {
      points[i].from->getDenseDerivatives(*dofs, *set, from_d.data());
      from_of = points[i].from;
    }
    if (points[i].to != to_of) {
      points[i].to->getDenseDerivatives(*dofs, *set, to_d.data());
      to_of = points[i].to;
    }
    for (std::size_t k = 0; k < dofs->size(); ++k) {
      // The lean depends on the difference of the two points, so a movement that shifts both
      // equally contributes nothing.
      const double d = dphi.x() * (to_d[k].x() - from_d[k].x()) +
                       dphi.y() * (to_d[k].y() - from_d[k].y()) +
                       dphi.z() * (to_d[k].z() - from_d[k].z());
      if (d != 0.0) gradient[k] += dcost * d;
    }
  }
  return sum;
}

double ProbabilityBasedPostureModel::evaluate(const BasicManikin& manikin) {
  const std::vector<Resolved>& resolved = resolveDegreesOfFreedom(manikin);
  const double eps = epsilon();
  double sum = 0.0;
  // The entries in their order, through the lookups.
  for (const Resolved& r : resolved) {
    if (!r.dof) continue;
    const _dummy2& entry = *r.entry;
    // Most degrees of freedom keep their values from one evaluation to the
    // next (an optimisation moves a few): their cost is the one found
    // before, from the same numbers.
    const double v = r.shoulderAxis < 0 ? ValueOf(*r.dof) : ratedValue(r, nullptr);
    double lower = 0.0, upper = 0.0;
    LimitsOf(*r.dof, lower, upper);
    CostMemo& memo = r.memo;
    // The comparisons are exact on purpose: a hit returns the cost computed from identical
    // numbers, so results do not depend on what was evaluated before.
    if (!(memo.valid && memo.value == v && memo.lower == lower && memo.upper == upper &&
          memo.optAngle == entry.optAngle && memo.epsilon == eps)) {
      double dr_dv = 0.0, p = 0.0, dp = 0.0;
      interpolate(entry, relativeValue(entry, r, v, lower, upper, &dr_dv), &p, &dp);
      const double cost = -std::log(1.0 - (1.0 - eps) * clampProbability(p));
      // Written only after the cost has been found. If clampProbability throws, the memo still
      // holds its earlier key together with the cost that belongs to it.
      memo = {true, v, lower, upper, entry.optAngle, eps, cost};
    }
    sum += memo.cost * memo.cost;
  }
  return sum + addLeans(manikin, nullptr, nullptr, nullptr);
}

PostureModel::Gradient ProbabilityBasedPostureModel::evaluateGradient(const BasicManikin& manikin,
                                                                      const DOFSet& dofs) {
  const std::vector<Resolved>& resolved = resolveDegreesOfFreedom(manikin);
  const double eps = epsilon();
  Gradient gradient;
  std::size_t slot = 0;
  for (const auto& entry : entries_) {
    // The slots follow the map's order, so the counter must advance for every entry, including
    // those skipped right after.
    const Resolved& r = resolved[slot++];
    if (!r.dof) continue;
    const bool shoulder = r.shoulderAxis >= 0;
    if (shoulder) {
      // A shoulder's movement depends on all three of its angles.
      bool wanted = false;
      for (const DegreeOfFreedom& dof : r.shoulder) {
        if (!dofs.count(dof)) continue;
        // emplace leaves an existing number alone, which matters because up to three entries of
        // one shoulder add to the same angles.
        gradient.emplace(dof, 0.0);
        wanted = true;
      }
      if (!wanted) continue;
    } else if (!dofs.count(*r.dof)) {
      continue;
    }
    double dr_dv = 0.0, p = 0.0, dp = 0.0;
    const double relative = relativeValue(entry.second, r, &dr_dv);
    if (dr_dv == 0.0) {
      // A covered degree of freedom at its optimum still appears in the result, with 0.
      if (!shoulder) gradient[*r.dof] = 0.0;
      continue;
    }
    interpolate(entry.second, relative, &p, &dp);
    const double dcost = costDerivative(p, dp, eps, dr_dv);
    if (!shoulder) {
      // Assignment is enough here, as one entry alone rates such a degree of freedom; shoulder
      // shares have to be added up.
      gradient[*r.dof] = dcost;
      continue;
    }
    double dv[3];
    ratedValue(r, dv);
    for (int k = 0; k < 3; ++k) {
      const DegreeOfFreedom& dof = r.shoulder[k];
      if (dofs.count(dof)) gradient[dof] += dcost * dv[k];
    }
  }
  if (!leans_.empty()) {
    // The leans' share, as addDenseGradient adds it.
    const std::vector<DegreeOfFreedom> list(dofs.begin(), dofs.end());
    std::vector<double> extra(list.size(), 0.0);
    addLeans(manikin, &list, &dofs, extra.data());
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (extra[k] != 0.0) gradient[list[k]] += extra[k];
    }
  }
  return gradient;
}

const std::vector<std::array<int, 3>>& ProbabilityBasedPostureModel::gradientSlots(
    const std::vector<Resolved>& resolved, long manikin,
    const std::vector<DegreeOfFreedom>& dofs) const {
  // Like the lookups, the slots name a model by its serial and a manikin by
  // its id, neither of which is given again; the list is compared entry by
  // entry.  A prediction's stages alternate between two lists (a part of
  // the body, the whole of it): two are kept.
  struct Kept {
    std::uint64_t model = 0;
    long manikin = 0;
    std::vector<DegreeOfFreedom> dofs;
    std::vector<std::array<int, 3>> slots;
  };
  thread_local std::array<Kept, 2> lists;
  thread_local std::size_t replace = 0;
  for (const Kept& k : lists) {
    // The cheap numbers are compared first and the whole list last, so a mismatch usually ends
    // early.
    if (k.model == serial_ && k.manikin == manikin && k.slots.size() == resolved.size() &&
        k.dofs == dofs) {
      return k.slots;
    }
  }
  Kept& kept = lists[replace];
  replace = (replace + 1) % lists.size();
  // Marks the place as empty while it is refilled: should an allocation throw below, the
  // half-built slots match no serial. The real one is written back at the end.
  kept.model = 0;
  kept.dofs = dofs;
  kept.slots.assign(resolved.size(), {-1, -1, -1});
  const auto slot_of = [&dofs](const DegreeOfFreedom& dof) {
    // The binary search needs dofs in ascending order. In a list A, C, D, asking for C gives 1,
    // while B lands on C, is not equal and gives -1.
    auto it = std::lower_bound(dofs.begin(), dofs.end(), dof);
    return it != dofs.end() && *it == dof ? static_cast<int>(it - dofs.begin()) : -1;
  };
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    const Resolved& r = resolved[i];
    if (!r.dof) continue;
    if (r.shoulderAxis < 0) {
      kept.slots[i][0] = slot_of(*r.dof);
      continue;
    }
    for (std::size_t k = 0; k < 3 && k < r.shoulder.size(); ++k) {
      kept.slots[i][k] = slot_of(r.shoulder[k]);
    }
  }
  kept.model = serial_;
  kept.manikin = manikin;
  return kept.slots;
}

void ProbabilityBasedPostureModel::addDenseGradient(const BasicManikin& manikin,
                                                    const std::vector<DegreeOfFreedom>& dofs,
                                                    const DOFSet& set, double* out) {
  // evaluateGradient step for step, each map entry in a slot of `gradient`
  // (0 where the map has none), then added as the map's entries would be.
  const std::vector<Resolved>& resolved = resolveDegreesOfFreedom(manikin);
  const std::vector<std::array<int, 3>>& slots =
      gradientSlots(resolved, manikin.getManikinId(), dofs);
  const double eps = epsilon();
  thread_local std::vector<double> gradient;
  // The buffer outlives the call and is shared by all models on this thread, so it is cleared and
  // sized afresh each time.
  gradient.assign(dofs.size(), 0.0);
  for (std::size_t at = 0; at < resolved.size(); ++at) {
    const Resolved& r = resolved[at];
    if (!r.dof) continue;
    const _dummy2& entry = *r.entry;
    const std::array<int, 3>& in = slots[at];
    const bool shoulder = r.shoulderAxis >= 0;
    double* own = nullptr;
    if (shoulder) {
      // One wanted angle is enough to need the movement's derivative; the angles not wanted are
      // left out when the shares are added.
      if (in[0] < 0 && in[1] < 0 && in[2] < 0) continue;
    } else {
      if (in[0] < 0) continue;
      own = &gradient[static_cast<std::size_t>(in[0])];
    }
    double dr_dv = 0.0, p = 0.0, dp = 0.0;
    const double relative = relativeValue(entry, r, &dr_dv);
    if (dr_dv == 0.0) {
      if (!shoulder) *own = 0.0;
      continue;
    }
    interpolate(entry, relative, &p, &dp);
    const double dcost = costDerivative(p, dp, eps, dr_dv);
    if (!shoulder) {
      *own = dcost;
      continue;
    }
    double dv[3];
    ratedValue(r, dv);
    for (int k = 0; k < 3; ++k) {
      if (in[k] >= 0) gradient[static_cast<std::size_t>(in[k])] += dcost * dv[k];
    }
  }
  if (!leans_.empty()) {
    thread_local std::vector<double> extra;
    extra.assign(dofs.size(), 0.0);
    addLeans(manikin, &dofs, &set, extra.data());
    for (std::size_t i = 0; i < dofs.size(); ++i) {
      if (extra[i] != 0.0) gradient[i] += extra[i];
    }
  }
  // out is written only here, so an exception from a probability out of range or a missing lean
  // point leaves the caller's numbers as they were.
  for (std::size_t i = 0; i < dofs.size(); ++i) out[i] += gradient[i];
}

double ProbabilityBasedPostureModel::evalProbabilityFunction(const BasicManikin& manikin,
                                                             const std::string& dof_name) {
  const std::vector<Resolved>& resolved = resolveDegreesOfFreedom(manikin);
  auto it = entries_.find(dof_name);
  if (it == entries_.end()) throw PostureModelException(kSource, __LINE__, 3, "");
  // The entry's position in the map is its slot's index, since resolveDegreesOfFreedom makes one
  // slot per entry in that order.
  const Resolved& r = resolved[static_cast<std::size_t>(std::distance(entries_.begin(), it))];
  if (!r.dof) throw PostureModelException(kSource, __LINE__, 3, "");
  double dr_dv = 0.0, p = 0.0, dp = 0.0;
  interpolate(it->second, relativeValue(it->second, r, &dr_dv), &p, &dp);
  return clampProbability(p);
}

void ProbabilityBasedPostureModel::setNeutralPosture(BasicManikin& manikin, const DOFSet& dofs) {
  // Degrees of freedom without an entry keep their current values.
  for (const DegreeOfFreedom& dof : dofs) {
    auto it = entries_.find(dof.getName());
    if (it != entries_.end()) dof.setCurrentValue(it->second.optAngle);
  }
  // Comes after the loop, so the default length prevails even if the model has an entry named
  // "LFIX".
  const DegreeOfFreedom* lfix = manikin.getInnerModel().find<DegreeOfFreedom>("LFIX");
  if (lfix && dofs.count(*lfix)) lfix->setCurrentValue(getDefaultLengthLFIX());
}

void ProbabilityBasedPostureModel::setNeutralPosture(BasicManikin& manikin) {
  NSModelFoundation::InnerModel& model = manikin.getInnerModel();
  // Walks the manikin's degrees of freedom rather than the entries, so entries that this manikin
  // lacks are passed over without an error.
  for (auto it = model.begin<DegreeOfFreedom>(), end = model.end<DegreeOfFreedom>(); it != end;
       ++it) {
    auto entry = entries_.find(it->getName());
    if (entry != entries_.end()) it->setCurrentValue(entry->second.optAngle);
  }
  if (const DegreeOfFreedom* lfix = model.find<DegreeOfFreedom>("LFIX"))
    lfix->setCurrentValue(getDefaultLengthLFIX());
}

}  // namespace NSCommonCode

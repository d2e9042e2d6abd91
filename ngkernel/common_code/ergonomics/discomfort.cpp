#include "ngkernel/common_code/ergonomics/discomfort.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <typeinfo>

#include "ngkernel/common_code/ergonomics/discomfort_exception.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSKorvel {

using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::IModelNode;
using NSModelFoundation::NumericalParamFile;

namespace {

const char kSource[] = "discomfort.cpp";
constexpr double kPi = 3.14159265358979323846;

const NSModelFoundation::RegisterStorable kRegister(Discomfort::getClassName(), &Discomfort::create,
                                                    typeid(Discomfort));
const NSModelFoundation::RegisterStorable kRegisterBodyPart(
    Discomfort::BodyPartFunc::getClassName(), &Discomfort::BodyPartFunc::create,
    typeid(Discomfort::BodyPartFunc));
const NSModelFoundation::RegisterStorable kRegisterHealth(Discomfort::HealthFunc::getClassName(),
                                                          &Discomfort::HealthFunc::create,
                                                          typeid(Discomfort::HealthFunc));
const NSModelFoundation::RegisterStorable kRegisterClass(Discomfort::ClassFunc::getClassName(),
                                                         &Discomfort::ClassFunc::create,
                                                         typeid(Discomfort::ClassFunc));

// The discomfort kept by the library.
std::unique_ptr<Discomfort>& Kept() {
  static std::unique_ptr<Discomfort> kept;
  return kept;
}

double Bounded(double value, double lower, double upper) {
  if (value < lower) return lower;
  if (value > upper) return upper;
  return value;
}

}  // namespace

// ------------------------------------------------------------------ Func

Discomfort::Func::Func(const IModelNode& node)
    : Storable(node.getBaseClassNode("Discomfort::Func").getStringAttribute("Name"), "") {}

void Discomfort::Func::save(OModelNode&, OModelNode::SaveType, bool) const {
  throw DiscomfortException(kSource, __LINE__, 3, "");
}

void Discomfort::Func::restore(const IModelNode&) {
  throw DiscomfortException(kSource, __LINE__, 4, "");
}

// ------------------------------------------------------------ BodyPartFunc

Discomfort::BodyPartFunc::BodyPartFunc(const IModelNode& node, const std::string&)
    : Func(node), constPart(node.getDoubleAttribute("ConstPart")) {
  for (const IModelNode& child : node.getMemberNodes()) {
    dofs[child.getStringAttribute("Name")] = {
        child.getDoubleAttribute("RegrCoeff"), child.getDoubleAttribute("PosExpFactor"),
        child.getDoubleAttribute("PosExponent"), child.getDoubleAttribute("NegExpFactor"),
        child.getDoubleAttribute("NegExponent")};
  }
}

NSModelFoundation::Storable* Discomfort::BodyPartFunc::create(const IModelNode& node,
                                                              const std::string& context) {
  return new BodyPartFunc(node, context);
}

double Discomfort::BodyPartFunc::term(const _dummy& f, double v, double o, double lower,
                                      double upper) {
  const double d = v - o;
  // At the optimum nothing is added, also when the optimum is a limit
  // (the relative deviation would be 0/0 there).
  if (d == 0.0) return 0.0;
  const double reference = d < 0.0 ? lower - o : upper - o;
  // A deviation towards a side of zero width lies at that side's limit.
  const double q = reference != 0.0 ? d / reference : 1.0;
  if (q < 0.1) return std::fabs(d) * f.regrCoeff;
  if (d > 0.0) return std::pow(q, f.posExponent) * f.posExpFactor + f.regrCoeff * d;
  return std::pow(q, f.negExponent) * f.negExpFactor - f.regrCoeff * d;
}

double Discomfort::BodyPartFunc::eval(const BasicManikin& manikin) const {
  static const NumericalParamFile::Double scale("discomfort:BodyPartFunc.Scale");
  static const NumericalParamFile::Double minResult("discomfort:BodyPartFunc.MinResult");
  static const NumericalParamFile::Double maxResult("discomfort:BodyPartFunc.MaxResult");
  double sum = constPart;
  for (const auto& [name, factors] : dofs) {
    const DegreeOfFreedom* dof = manikin.getInnerModel().find<DegreeOfFreedom>(name);
    if (dof == nullptr) throw DiscomfortException(kSource, __LINE__, 5, name);
    double lower = 0.0, upper = 0.0;
    dof->getLimits(lower, upper);
    const double optimum = getOwner()->getPostureModel()->getOptimalAngle(name);
    sum += term(factors, dof->getCurrentValue(), optimum, lower, upper);
  }
  return Bounded(sum * scale, minResult, maxResult);
}

// -------------------------------------------------------------- HealthFunc

Discomfort::HealthFunc::HealthFunc(const IModelNode& node, const std::string&) : Func(node) {
  for (const IModelNode& child : node.getMemberNodes()) {
    const std::string name = child.getStringAttribute("Name");
    _t2 joint;
    joint.weight = child.getDoubleAttribute("Weight");
    joint.offset = child.getDoubleAttribute("OffsetDegrees") * kPi / 180.0;
    for (const IModelNode& range : child.getMemberNodes()) {
      _t1 piece;
      piece.lower = range.getDoubleAttribute("Lower");
      piece.upper = range.getDoubleAttribute("Upper");
      piece.coeffs = {
          range.getDoubleAttribute("CoeffConst"), range.getDoubleAttribute("CoeffLinear"),
          range.getDoubleAttribute("CoeffSquare"), range.getDoubleAttribute("CoeffCube")};
      joint.ranges.push_back(piece);
    }
    if (joint.ranges.size() != 2) throw DiscomfortException(kSource, __LINE__, 6, name);
    // Two pieces that cover one interval: each ordered and finite, and the
    // later-starting one begins no later than the other one ends.
    const _t1& a =
        joint.ranges[0].lower <= joint.ranges[1].lower ? joint.ranges[0] : joint.ranges[1];
    const _t1& b = &a == &joint.ranges[0] ? joint.ranges[1] : joint.ranges[0];
    bool valid = std::isfinite(joint.weight) && std::isfinite(joint.offset);
    for (const _t1& piece : joint.ranges) {
      valid = valid && std::isfinite(piece.lower) && std::isfinite(piece.upper) &&
              piece.lower <= piece.upper;
      for (double c : piece.coeffs) valid = valid && std::isfinite(c);
    }
    if (!valid || b.lower > a.upper) throw DiscomfortException(kSource, __LINE__, 6, name);
    joint.lowestLower = a.lower;
    joint.highestUpper = std::max(a.upper, b.upper);
    joints[name] = joint;
  }
}

NSModelFoundation::Storable* Discomfort::HealthFunc::create(const IModelNode& node,
                                                            const std::string& context) {
  return new HealthFunc(node, context);
}

double Discomfort::HealthFunc::polynomial(const _t2& joint, double c) {
  c = Bounded(c, joint.lowestLower, joint.highestUpper);
  for (const _t1& piece : joint.ranges) {
    if (piece.lower <= c && c <= piece.upper) {
      double value = 0.0;
      for (auto it = piece.coeffs.rbegin(); it != piece.coeffs.rend(); ++it)
        value = value * c + *it;
      return value;
    }
  }
  return 0.0;  // not reached: the pieces cover the interval
}

double Discomfort::HealthFunc::eval(const BasicManikin& manikin) const {
  static const NumericalParamFile::Double scale("discomfort:HealthFunc.Scale");
  static const NumericalParamFile::Double minResult("discomfort:HealthFunc.MinResult");
  static const NumericalParamFile::Double maxResult("discomfort:HealthFunc.MaxResult");
  double sum = 0.0;
  for (const auto& [name, joint] : joints) {
    const DegreeOfFreedom* y = manikin.getInnerModel().find<DegreeOfFreedom>(name + "-y");
    const DegreeOfFreedom* z = manikin.getInnerModel().find<DegreeOfFreedom>(name + "-z");
    if (y == nullptr || z == nullptr) throw DiscomfortException(kSource, __LINE__, 5, "");
    const double c = std::cos(z->getCurrentValue() - joint.offset) * std::cos(y->getCurrentValue());
    sum += polynomial(joint, c) * joint.weight;
  }
  return Bounded(sum * scale, minResult, maxResult);
}

// --------------------------------------------------------------- ClassFunc

Discomfort::ClassFunc::ClassFunc(const IModelNode& node, const std::string&) : Func(node) {
  const std::list<IModelNode> members = node.getMemberNodes();
  if (members.size() != 1) throw DiscomfortException(kSource, __LINE__, 6, getName());
  const IModelNode& child = members.front();
  dof = child.getStringAttribute("Name");
  neutralDegrees = child.getDoubleAttribute("NeutralDegrees");
  bool valid = std::isfinite(neutralDegrees);
  for (const IModelNode& entry : child.getMemberNodes()) {
    const std::string side = entry.getStringAttribute("Side");
    Class c;
    c.from = entry.getDoubleAttribute("From");
    c.to = entry.attributeExists("To") ? entry.getDoubleAttribute("To") : HUGE_VAL;
    c.score = entry.getDoubleAttribute("Score");
    std::vector<Class>* classes = side == "+" ? &positive : side == "-" ? &negative : nullptr;
    // Each class begins where the one before it ends (the first at the
    // neutral position), and only the last is open.
    const double start = classes && !classes->empty() ? classes->back().to : 0.0;
    valid = valid && classes && std::isfinite(c.from) && std::isfinite(c.score) &&
            c.from == start && c.to > c.from;
    if (!valid) break;
    classes->push_back(c);
  }
  if (!valid || (positive.empty() && negative.empty()))
    throw DiscomfortException(kSource, __LINE__, 6, getName());
}

NSModelFoundation::Storable* Discomfort::ClassFunc::create(const IModelNode& node,
                                                           const std::string& context) {
  return new ClassFunc(node, context);
}

double Discomfort::ClassFunc::score(double degrees) const {
  const std::vector<Class>& own = degrees >= 0.0 ? positive : negative;
  const std::vector<Class>& classes = own.empty() ? (degrees >= 0.0 ? negative : positive) : own;
  // A side without classes: the class at the neutral position.
  const double deviation = own.empty() ? 0.0 : std::fabs(degrees);
  for (const Class& c : classes)
    if (deviation <= c.to) return c.score;
  // Beyond the last closed class: its score.
  return classes.back().score;
}

double Discomfort::ClassFunc::eval(const BasicManikin& manikin) const {
  const DegreeOfFreedom* found = manikin.getInnerModel().find<DegreeOfFreedom>(dof);
  if (found == nullptr) throw DiscomfortException(kSource, __LINE__, 5, dof);
  return score(found->getCurrentValue() * 180.0 / kPi - neutralDegrees);
}

// -------------------------------------------------------------- Discomfort

Discomfort::Discomfort(const IModelNode& node, const std::string&) : Storable("", "") {
  NSModelFoundation::SaveRestoreRegistry& registry =
      NSModelFoundation::SaveRestoreRegistry::getInstance();
  for (const IModelNode& child : node.getMemberNodes()) {
    std::unique_ptr<Storable> object(registry.create(child.getNodeName(), child, ""));
    auto* func = dynamic_cast<Func*>(object.get());
    if (func == nullptr) throw DiscomfortException(kSource, __LINE__, 1, "");
    object.release();
    func->owner = this;
    functions.emplace_back(func);
  }
}

Discomfort::~Discomfort() = default;

NSModelFoundation::Storable* Discomfort::create(const IModelNode& node,
                                                const std::string& context) {
  return new Discomfort(node, context);
}

void Discomfort::save(OModelNode&, OModelNode::SaveType, bool) const {
  throw DiscomfortException(kSource, __LINE__, 3, "");
}

void Discomfort::restore(const IModelNode&) { throw DiscomfortException(kSource, __LINE__, 4, ""); }

Discomfort* Discomfort::getInstance(NSCommonCode::ProbabilityBasedPostureModel& model) {
  std::unique_ptr<Discomfort>& kept = Kept();
  if (kept && kept->postureModel == &model) return kept.get();
  kept.reset();
  const std::string path =
      NSModelFoundation::PathMap::getFile("DISCOMFORT", model.getName()) + ".comf";
  NSModelFoundation::ModelFile file(path);
  IModelNode top = file.getTopNode();
  std::unique_ptr<Storable> object;
  {
    NSModelFoundation::SaveRestoreRegistry::CreationGuard creation(nullptr, false);
    object.reset(
        NSModelFoundation::SaveRestoreRegistry::getInstance().create(top.getNodeName(), top, ""));
  }
  auto* discomfort = dynamic_cast<Discomfort*>(object.get());
  if (discomfort == nullptr) throw DiscomfortException(kSource, __LINE__, 2, path);
  object.release();
  kept.reset(discomfort);
  kept->postureModel = &model;
  return kept.get();
}

void Discomfort::resetInstance() { Kept().reset(); }

const Discomfort::Func* Discomfort::find(const std::string& name) const {
  for (const auto& f : functions) {
    if (f->getName() == name) return f.get();
  }
  return nullptr;
}

}  // namespace NSKorvel

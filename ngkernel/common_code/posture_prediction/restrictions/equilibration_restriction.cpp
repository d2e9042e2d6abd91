#include "ngkernel/common_code/posture_prediction/restrictions/equilibration_restriction.h"

#include <array>
#include <cmath>
#include <iostream>
#include <map>
#include <vector>

#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DOFPointMap;
using NSModelFoundation::IModelNode;
using NSModelFoundation::NumericalParamFile;
using NSModelFoundation::OModelNode;

bool EquilibrationRestriction::use_variable_moments_ = true;
bool EquilibrationRestriction::use_external_moments_ = true;
bool EquilibrationRestriction::use_weight_moments_ = true;

namespace {
const char* const kSource = "EquilibrationRestriction";
const char* const kToleranceKey = "bw:EquilibrationRestriction.Tolerance";
const char* const kScaleKey = "bw:EquilibrationRestriction.Scale";
const char* const kPrefix = "bw:EquilibrationRestriction.";
const char* const kReferencePoint = "GHZ";
const char* const kMainCOG = "STE-COG";

const NSModelFoundation::RegisterStorable kRegister(EquilibrationRestriction::getClassName(),
                                                    &EquilibrationRestriction::create,
                                                    typeid(EquilibrationRestriction));

bool IntParam(const std::string& name) {
  return NumericalParamFile::getIntParam(kPrefix + name) != 0;
}

double DoubleParam(const std::string& name) {
  return NumericalParamFile::getDoubleParam(kPrefix + name);
}

Vector3d AsVector(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }

// The entry of `dof` in a point derivative map; zero when missing.
Vector3d At(const DOFPointMap& map, const DegreeOfFreedom& dof) {
  const auto it = map.find(dof);
  return it == map.end() ? Vector3d() : AsVector(it->second);
}

// Adds `v` to the three elements of entry `dof`, creating it as zeros.
void Add(DerivativeMap& map, const DegreeOfFreedom& dof, const Vector3d& v) {
  DerivativeVector& entry = map[dof];
  if (entry.empty()) entry.assign(3, 0.0);
  entry[0] += v.x();
  entry[1] += v.y();
  entry[2] += v.z();
}

void AddMap(DerivativeMap& sum, const DerivativeMap& part) {
  for (const auto& entry : part) {
    Add(sum, entry.first, Vector3d(entry.second[0], entry.second[1], entry.second[2]));
  }
}

void ScaleMap(DerivativeMap& map, double factor) {
  for (auto& entry : map) {
    for (double& element : entry.second) element *= factor;
  }
}

bool IsVariable(const ForceCouplingRestriction& c) {
  const int type = c.getDefinition().getForceCouplingType();
  return type == 1 || type == 2;
}

Vector3d VariableForce(const ForceCouplingRestriction& c) {
  return IsVariable(c) ? c.calcVariableForce() : Vector3d();
}

Vector3d ExternalForce(const ForceCouplingRestriction& c) {
  return c.getDefinition().getForceCouplingType() == 0 ? c.getConstantForce() : Vector3d();
}

// The position of the coupling's body point; PosturePredictionException 1
// when the coupling is not bound to one.
Point3d CouplingPoint(const ForceCouplingRestriction& c) {
  if (!c.getBodyPoint()) throw PosturePredictionException(kSource, __LINE__, 1, "");
  return c.getBodyPointPosition();
}

// The body-part centres of gravity of the manikin by name; of two with one
// name the one met last.
std::map<std::string, const BodyPartCOG*> BodyPartCentres(BasicManikin& manikin) {
  std::map<std::string, const BodyPartCOG*> centres;
  for (auto it = manikin.begin<BodyPartCOG>(), stop = manikin.end<BodyPartCOG>(); it != stop;
       ++it) {
    centres[it->getName()] = &*it;
  }
  return centres;
}

// The number of force coefficients of a coupling.
int CoefficientCount(const ForceCouplingRestriction& c) {
  const ForceCouplingDefinition& definition = c.getDefinition();
  switch (definition.getForceCouplingType()) {
    case 1:
      return definition.getForceDirectionType() == 1 ? 3 : 1;
    case 2:
      return 3;
    default:
      return 0;
  }
}
}  // namespace

EquilibrationRestriction::EquilibrationRestriction(const std::vector<Restriction*>& restrictions)
    : Restriction(kToleranceKey, kScaleKey), Modifiable(0) {
  readParameters();
  addCouplings(restrictions);
  use_variable_moments_ = IntParam("UseVariableMoments");
  use_external_moments_ = IntParam("UseExternalMoments");
  use_weight_moments_ = IntParam("UseWeightMoments");
}

EquilibrationRestriction::EquilibrationRestriction(const std::list<Restriction*>& restrictions)
    : EquilibrationRestriction(
          std::vector<Restriction*>(restrictions.begin(), restrictions.end())) {}

EquilibrationRestriction::EquilibrationRestriction(
    const std::set<Restriction*, Restriction::LessRestrPointer>& restrictions)
    : EquilibrationRestriction(
          std::vector<Restriction*>(restrictions.begin(), restrictions.end())) {}

EquilibrationRestriction::EquilibrationRestriction(const IModelNode& node, const std::string&)
    : Restriction(node.getBaseClassNode("Restriction"), kToleranceKey, kScaleKey), Modifiable(0) {
  readParameters();
}

EquilibrationRestriction::~EquilibrationRestriction() {
  for (ForceCouplingRestriction* coupling : force_couplings_) coupling->storeForceValues();
}

NSModelFoundation::Storable* EquilibrationRestriction::create(const IModelNode& node,
                                                              const std::string& name) {
  return new EquilibrationRestriction(node, name);
}

void EquilibrationRestriction::save(OModelNode&, OModelNode::SaveType, bool) const {}

void EquilibrationRestriction::restore(const IModelNode&) {}

void EquilibrationRestriction::readParameters() {
  without_moment_ = IntParam("WithoutMoment");
  check_derivatives_ = IntParam("CheckDerivatives");
  force_factor_ = DoubleParam("ConstraintForceFactor");
  moment_factor_ = DoubleParam("ConstraintMomentFactor");
}

void EquilibrationRestriction::addCouplings(const std::vector<Restriction*>& restrictions) {
  int total = 0;
  for (Restriction* restriction : restrictions) {
    auto* coupling = dynamic_cast<ForceCouplingRestriction*>(restriction);
    if (!coupling) continue;
    // A coupling listed twice is taken once.
    bool known = false;
    for (const ForceCouplingRestriction* c : force_couplings_) known = known || c == coupling;
    if (known) continue;
    force_couplings_.push_back(coupling);
    total += CoefficientCount(*coupling);
  }
  setNumDOFs(total);

  int index = 0;
  for (ForceCouplingRestriction* coupling : force_couplings_) {
    const int n = CoefficientCount(*coupling);
    if (n == 0) continue;
    const bool pushing = coupling->getDefinition().getForceDirectionType() != 1;
    std::string stem = "VarForceCoeff-" + coupling->getBodyPointName() + "-";
    const std::string geometry = coupling->getGeomObjName();
    if (!geometry.empty()) stem += geometry + "-";
    for (int k = 0; k < n; ++k) {
      const int i = index + k;
      setDOFName(i, stem + "f" + std::to_string(n == 1 ? 3 : k + 1));
      setDOFType(i, DegreeOfFreedom::kEquilibration);
      const bool normal = k == n - 1;
      setLimits(i, pushing && normal ? 0.0 : -1000.0, 1000.0);
    }
    const std::array<double, 3> stored = coupling->getForceValues();
    if (n == 1) {
      coupling->setForceDOFs(getDOF(index));
      setCurrentValue(index, stored[2]);
    } else {
      coupling->setForceDOFs(getDOF(index), getDOF(index + 1), getDOF(index + 2));
      for (int k = 0; k < 3; ++k) setCurrentValue(index + k, stored[static_cast<std::size_t>(k)]);
    }
    index += n;
  }
}

// ---------------------------------------------------------------- binding

void EquilibrationRestriction::updateManRef(BasicManikin* manikin) {
  if (!manikin) throw PosturePredictionException(kSource, __LINE__, 52, "");
  Restriction::updateManRef(manikin);
  manikin_ = manikin;
  reference_point_ = nullptr;
  main_cog_ = nullptr;
  try {
    reference_point_ = manikin->find<BodyPoint>(kReferencePoint);
    main_cog_ = dynamic_cast<const CenterOfGravity*>(manikin->find<BodyPoint>(kMainCOG));
  } catch (const BasicManikinException&) {
    // A name that the manikin cannot resolve counts as missing.
  }
  if (!reference_point_ || !main_cog_) {
    setManConsistent(false);
    return;
  }
  setManConsistent(true);

  double bound = kGravity * main_cog_->getMass();
  for (const ForceCouplingRestriction* coupling : force_couplings_) {
    bound += coupling->getForce().length();
  }
  for (int i = 0; i < getNumDOFs(); ++i) {
    double lower = 0.0, upper = 0.0;
    getLimits(i, lower, upper);
    setLimits(i, lower < -0.01 ? -bound : 0.0, bound);
  }
}

void EquilibrationRestriction::requireBound() const {
  if (!manikin_ || !reference_point_ || !main_cog_) {
    throw PosturePredictionException(kSource, __LINE__, 1, "");
  }
}

Point3d EquilibrationRestriction::referencePosition() const {
  return reference_point_->getWorldCoordinates();
}

DOFSet EquilibrationRestriction::getInfluencingDOFs() const {
  if (!manikin_) throw PosturePredictionException(kSource, __LINE__, 1, "");
  // The hands' degrees of freedom: those of "HAL", "HAR" and every part
  // below them.
  DOFSet hands;
  for (const char* name : {"HAL", "HAR"}) {
    NSModelFoundation::SimpleBodyPart* hand = nullptr;
    try {
      hand = manikin_->find<NSModelFoundation::SimpleBodyPart>(name);
    } catch (const BasicManikinException&) {
      hand = nullptr;
    }
    if (!hand) continue;
    std::set<NSModelFoundation::SimpleBodyPart*> parts = hand->getSuccessors();
    parts.insert(hand);
    for (NSModelFoundation::SimpleBodyPart* part : parts) {
      for (auto it = part->begin<DegreeOfFreedom>(); it != part->end<DegreeOfFreedom>(); ++it) {
        if (it->getType() == DegreeOfFreedom::kPosture) hands.insert(*it);
      }
    }
  }
  DOFSet dofs;
  for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>(); ++it) {
    if (it->getType() != DegreeOfFreedom::kPosture || hands.count(*it)) continue;
    const std::string name = it->getName();
    if (name == "GHZ-x" || name == "GHZ-y" || name == "GHZ-z") continue;
    dofs.insert(*it);
  }
  for (const ForceCouplingRestriction* coupling : force_couplings_) {
    const DOFSet own = coupling->getInfluencingDOFs();
    dofs.insert(own.begin(), own.end());
  }
  for (const DegreeOfFreedom& dof : getDOFs()) dofs.insert(dof);
  return dofs;
}

Restriction* EquilibrationRestriction::clone() const {
  std::cout << "Method EquilibrationRestriction::clone not yet implemented in file "
               "EquilibrationRestriction, line 1136"
            << std::endl;
  return nullptr;
}

bool EquilibrationRestriction::lessThan(const Restriction& other) const {
  if (!dynamic_cast<const EquilibrationRestriction*>(&other)) {
    return lessRestrOfDifferentTypes(other);
  }
  return lessBySerial(other);
}

BoundVector EquilibrationRestriction::getBounds() const {
  return BoundVector(static_cast<std::size_t>(getNumOfValues()), {0.0, 0.0});
}

EquilibrationRestriction::CouplingReport EquilibrationRestriction::getCouplingForcesAndMoments()
    const {
  requireBound();
  const Point3d r = referencePosition();
  CouplingReport report;
  for (ForceCouplingRestriction* coupling : force_couplings_) {
    const Vector3d force = coupling->getForce();
    report.push_back({coupling, force, force ^ (CouplingPoint(*coupling) - r)});
  }
  return report;
}

// ------------------------------------------------------------------ values

Vector3d EquilibrationRestriction::calcConstraintFuncVariableForces() const {
  Vector3d sum;
  for (const ForceCouplingRestriction* c : force_couplings_) sum += VariableForce(*c);
  return sum;
}

Vector3d EquilibrationRestriction::calcConstraintFuncExternalForces() const {
  Vector3d sum;
  for (const ForceCouplingRestriction* c : force_couplings_) sum += ExternalForce(*c);
  return sum;
}

Vector3d EquilibrationRestriction::calcConstraintFuncWeightForce() const {
  requireBound();
  return Vector3d(0.0, 0.0, -kGravity * main_cog_->getMass());
}

Vector3d EquilibrationRestriction::calcConstraintFuncForces() const {
  resulting_force_ = calcConstraintFuncVariableForces() + calcConstraintFuncExternalForces() +
                     calcConstraintFuncWeightForce();
  return resulting_force_;
}

Vector3d EquilibrationRestriction::calcConstraintFuncVariableMoments() const {
  requireBound();
  const Point3d r = referencePosition();
  Vector3d sum;
  for (const ForceCouplingRestriction* c : force_couplings_) {
    sum += VariableForce(*c) ^ (CouplingPoint(*c) - r);
  }
  return sum;
}

Vector3d EquilibrationRestriction::calcConstraintFuncExternalMoments() const {
  requireBound();
  const Point3d r = referencePosition();
  Vector3d sum;
  for (const ForceCouplingRestriction* c : force_couplings_) {
    sum += ExternalForce(*c) ^ (CouplingPoint(*c) - r);
  }
  return sum;
}

Vector3d EquilibrationRestriction::calcConstraintFuncWeightMoments() const {
  requireBound();
  const Point3d r = referencePosition();
  Vector3d sum;
  for (const auto& entry : BodyPartCentres(*manikin_)) {
    const Vector3d weight(0.0, 0.0, -kGravity * entry.second->getMass());
    sum += weight ^ (entry.second->getWorldCoordinates() - r);
  }
  return sum;
}

Vector3d EquilibrationRestriction::calcConstraintFuncMoments() const {
  Vector3d sum;
  if (use_variable_moments_) sum += calcConstraintFuncVariableMoments();
  if (use_external_moments_) sum += calcConstraintFuncExternalMoments();
  if (use_weight_moments_) sum += calcConstraintFuncWeightMoments();
  resulting_moment_ = sum;
  return sum;
}

ValueVector EquilibrationRestriction::getValues() const {
  requireBound();
  ValueVector values(static_cast<std::size_t>(getNumOfValues()), 0.0);
  const Vector3d force = calcConstraintFuncForces() * force_factor_;
  values[0] = force.x();
  values[1] = force.y();
  values[2] = force.z();
  if (!without_moment_) {
    const Vector3d moment = calcConstraintFuncMoments() * moment_factor_;
    values[3] = moment.x();
    values[4] = moment.y();
    values[5] = moment.z();
  }
  return values;
}

// ------------------------------------------------------------- derivatives

void EquilibrationRestriction::checkForceDerivative(const ForceCouplingRestriction& coupling,
                                                    const DegreeOfFreedom& dof,
                                                    const Vector3d& a) const {
  const Vector3d b = coupling.calcForceDerivativeNumerically(dof);
  auto differs = [](double x, double y) {
    return std::fabs((x - y) / x) > 0.02 && (std::fabs(x) > 0.01 || std::fabs(y) > 0.01);
  };
  if (!differs(a.x(), b.x()) && !differs(a.y(), b.y()) && !differs(a.z(), b.z())) return;
  std::cout << "*** ERROR in derivative checker (calcConstraintFuncDerivativeVariableForces)"
            << coupling.getBodyPointName();
  if (!coupling.getGeomObjName().empty()) std::cout << " -> " << coupling.getGeomObjName();
  std::cout << " (" << coupling.getDefinition().getForceCouplingTypeName() << "):\n"
            << "  with " << dof.getName() << "\n"
            << "  value = " << a << ", checker = " << b << "\n"
            << "  difference = " << (a - b) << " (" << (a - b).length() << ")" << std::endl;
}

DerivativeMap EquilibrationRestriction::calcConstraintFuncDerivativeVariableForces(
    const DOFSet& dofs) const {
  DerivativeMap result;
  for (const ForceCouplingRestriction* c : force_couplings_) {
    for (const DegreeOfFreedom& dof : dofs) {
      const Vector3d d = c->calcForceDerivative(dof);
      if (check_derivatives_) checkForceDerivative(*c, dof, d);
      if (d.length() > 0.0) Add(result, dof, d);
    }
  }
  return result;
}

DerivativeMap EquilibrationRestriction::calcConstraintFuncDerivativeExternalForces(
    const DOFSet&) const {
  return {};
}

DerivativeMap EquilibrationRestriction::calcConstraintFuncDerivativeWeightForce(
    const DOFSet&) const {
  return {};
}

DerivativeMap EquilibrationRestriction::calcConstraintFuncDerivativeForces(
    const DOFSet& dofs) const {
  DerivativeMap result = calcConstraintFuncDerivativeVariableForces(dofs);
  AddMap(result, calcConstraintFuncDerivativeExternalForces(dofs));
  AddMap(result, calcConstraintFuncDerivativeWeightForce(dofs));
  return result;
}

DerivativeMap EquilibrationRestriction::calcConstraintFuncDerivativeVariableMoments(
    const DOFSet& dofs) const {
  requireBound();
  const Point3d r = referencePosition();
  const DOFPointMap dr = reference_point_->getDerivatives(dofs);
  DerivativeMap result;
  for (const ForceCouplingRestriction* c : force_couplings_) {
    const Vector3d force = VariableForce(*c);
    const Vector3d arm = CouplingPoint(*c) - r;
    const DOFPointMap dp = c->getBodyPoint()->getDerivatives(dofs);
    for (const DegreeOfFreedom& dof : dofs) {
      Vector3d t;
      const DegreeOfFreedom::Type type = dof.getType();
      if (type == DegreeOfFreedom::kPosture) {
        t += force ^ (At(dp, dof) - At(dr, dof));
      } else if (type == DegreeOfFreedom::kGeometry || type == DegreeOfFreedom::kEquilibration) {
        t += c->calcForceDerivative(dof) ^ arm;
      }
      Add(result, dof, t);
    }
  }
  return result;
}

DerivativeMap EquilibrationRestriction::calcConstraintFuncDerivativeExternalMoments(
    const DOFSet& dofs) const {
  requireBound();
  const DOFPointMap dr = reference_point_->getDerivatives(dofs);
  DerivativeMap result;
  for (const ForceCouplingRestriction* c : force_couplings_) {
    const Vector3d force = ExternalForce(*c);
    CouplingPoint(*c);
    const DOFPointMap dp = c->getBodyPoint()->getDerivatives(dofs);
    for (const DegreeOfFreedom& dof : dofs) Add(result, dof, force ^ (At(dp, dof) - At(dr, dof)));
  }
  return result;
}

DerivativeMap EquilibrationRestriction::calcConstraintFuncDerivativeWeightMoments(
    const DOFSet& dofs) const {
  requireBound();
  const DOFPointMap dr = reference_point_->getDerivatives(dofs);
  // The reference point's derivatives and the sums by degree of freedom, in
  // the set's order: each centre of gravity adds to them without looking
  // them up again, and its own derivatives, ordered alike, are read in one
  // pass beside the set.
  std::vector<Vector3d> reference;
  reference.reserve(dofs.size());
  for (const DegreeOfFreedom& dof : dofs) reference.push_back(At(dr, dof));
  std::vector<std::array<double, 3>> sums(dofs.size(), {0.0, 0.0, 0.0});
  bool any = false;
  for (const auto& entry : BodyPartCentres(*manikin_)) {
    any = true;
    const Vector3d weight(0.0, 0.0, -kGravity * entry.second->getMass());
    const DOFPointMap dc = entry.second->getDerivatives(dofs);
    std::size_t k = 0;
    auto next = dc.begin();
    for (const DegreeOfFreedom& dof : dofs) {
      while (next != dc.end() && next->first < dof) ++next;
      const Vector3d own =
          next != dc.end() && !(dof < next->first) ? AsVector(next->second) : Vector3d();
      const Vector3d v = weight ^ (own - reference[k]);
      sums[k][0] += v.x();
      sums[k][1] += v.y();
      sums[k][2] += v.z();
      ++k;
    }
  }
  DerivativeMap result;
  if (!any) return result;
  std::size_t k = 0;
  for (const DegreeOfFreedom& dof : dofs) {
    result[dof].assign(sums[k].begin(), sums[k].end());
    ++k;
  }
  return result;
}

DerivativeMap EquilibrationRestriction::calcConstraintFuncDerivativeMoments(
    const DOFSet& dofs) const {
  DerivativeMap result;
  if (use_variable_moments_) AddMap(result, calcConstraintFuncDerivativeVariableMoments(dofs));
  if (use_external_moments_) AddMap(result, calcConstraintFuncDerivativeExternalMoments(dofs));
  if (use_weight_moments_) AddMap(result, calcConstraintFuncDerivativeWeightMoments(dofs));
  return result;
}

DerivativeMap EquilibrationRestriction::getDerivatives(const DOFSet& dofs) const {
  requireBound();
  DerivativeMap forces = calcConstraintFuncDerivativeForces(dofs);
  ScaleMap(forces, force_factor_);
  DerivativeMap moments;
  if (!without_moment_) {
    moments = calcConstraintFuncDerivativeMoments(dofs);
    ScaleMap(moments, moment_factor_);
  }
  const std::size_t n = static_cast<std::size_t>(getNumOfValues());
  DerivativeMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    DerivativeVector entry(n, 0.0);
    const auto f = forces.find(dof);
    if (f != forces.end()) {
      for (std::size_t k = 0; k < 3; ++k) entry[k] = f->second[k];
    }
    if (!without_moment_) {
      const auto m = moments.find(dof);
      if (m != moments.end()) {
        for (std::size_t k = 0; k < 3; ++k) entry[3 + k] = m->second[k];
      }
    }
    result.emplace_hint(result.end(), dof, std::move(entry));
  }
  return result;
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

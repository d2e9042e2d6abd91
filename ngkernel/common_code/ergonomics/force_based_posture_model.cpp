#include "ngkernel/common_code/ergonomics/force_based_posture_model.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <typeinfo>

#include "ngkernel/common_code/ergonomics/force_analysis.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_models/posture_model_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace NSCommonCode {

using NSKorvel::ForceAnalysis;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::IModelNode;
using NSModelFoundation::NumericalParamFile;
using NSPosturePrediction::ForceCouplingRestriction;

namespace {

const char kSource[] = "force_based_posture_model.cpp";
const char kKey[] = "bw:ForceBasedPostureModel.";
constexpr double kPi = 3.14159265358979323846;

const NSModelFoundation::RegisterStorable kRegister(ForceBasedPostureModel::getClassName(),
                                                    &ForceBasedPostureModel::create,
                                                    typeid(ForceBasedPostureModel));

void Unsupported(const char* operation, int line) {
  std::cout << "Method " << ForceBasedPostureModel::getClassName() << "::" << operation
            << " not yet implemented in file " << kSource << ", line " << line << std::endl;
}

NSKorvel::KorvelManikin& SystemManikin(const NSModelFoundation::BasicManikin& manikin) {
  const auto* korvel = dynamic_cast<const NSKorvel::KorvelManikin*>(&manikin);
  if (korvel == nullptr) throw PostureModelException(kSource, __LINE__, 4, "");
  // The force analysis reads the manikin only.
  return const_cast<NSKorvel::KorvelManikin&>(*korvel);
}

// The joints of the inner model by name.
std::map<std::string, const NSModelFoundation::Joint*> JointsByName(
    const NSModelFoundation::BasicManikin& manikin) {
  std::map<std::string, const NSModelFoundation::Joint*> joints;
  const NSModelFoundation::InnerModel& model = manikin.getInnerModel();
  for (auto it = model.begin<NSModelFoundation::Joint>();
       it != model.end<NSModelFoundation::Joint>(); ++it) {
    joints[it->getName()] = &*it;
  }
  return joints;
}

std::string PreadjustmentPostureName(const NSModelFoundation::BasicManikin& manikin) {
  const auto* attr = dynamic_cast<const NSModelFoundation::StringAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrPreadjustmentPosture));
  const std::string name = attr != nullptr ? attr->get() : std::string();
  return name.empty() ? "0g" : name;
}

NSModelFoundation::Posture& FindPosture(const std::string& name) {
  NSModelFoundation::Posture* posture = PostureModel::findPreAdjustmentPosture(name);
  if (posture == nullptr) throw PostureModelException(kSource, __LINE__, 4, "");
  return *posture;
}

// |v|' from v and dv: 0 for a negligible v.
double LengthDerivative(const Vector3d& v, const Vector3d& dv) {
  const double length = v.length();
  return length >= 1e-6 ? (v * dv) / length : 0.0;
}

template <class Map>
typename Map::mapped_type Entry(const Map& map, const DegreeOfFreedom& dof) {
  const auto it = map.find(dof);
  return it != map.end() ? it->second : typename Map::mapped_type();
}

// Drops zero entries: a degree of freedom that moves nothing is absent.
void DropZeros(ForceBasedPostureModel::DOFVectorMap& map) {
  for (auto it = map.begin(); it != map.end();) {
    it = it->second.sqrlen() == 0.0 ? map.erase(it) : std::next(it);
  }
}

}  // namespace

// ---------------------------------------------------------------- life

ForceBasedPostureModel::ForceBasedPostureModel(const std::string& name) : PostureModel(name) {
  readSettings();
}

ForceBasedPostureModel::ForceBasedPostureModel(const std::string& name,
                                               const ForceBasedPostureModel&)
    : PostureModel(name) {
  readSettings();
}

ForceBasedPostureModel::ForceBasedPostureModel(const IModelNode& node, const std::string&)
    : PostureModel(node.getBaseClassNode("PostureModel"), "") {
  readSettings();
}

ForceBasedPostureModel::~ForceBasedPostureModel() = default;

ForceBasedPostureModel& ForceBasedPostureModel::operator=(const ForceBasedPostureModel& other) {
  if (this != &other) lastManikinId = 0;
  return *this;
}

NSModelFoundation::Storable* ForceBasedPostureModel::create(const IModelNode& node,
                                                            const std::string& context) {
  return new ForceBasedPostureModel(node, context);
}

void ForceBasedPostureModel::save(NSModelFoundation::OModelNode&,
                                  NSModelFoundation::OModelNode::SaveType, bool) const {
  Unsupported("save", __LINE__);
}

void ForceBasedPostureModel::restore(const IModelNode&) { Unsupported("restore", __LINE__); }

void ForceBasedPostureModel::readSettings() {
  const std::string k = kKey;
  assessFunction = NumericalParamFile::getIntParam(k + "AssessFunction");
  derivativeCheckerEpsRelError =
      NumericalParamFile::getDoubleParam(k + "DerivativeCheckerEpsRelError");
  scaleFactorAbsValues = NumericalParamFile::getDoubleParam(k + "ScaleFactorAbsValues");
  scaleFactorRelValues = NumericalParamFile::getDoubleParam(k + "ScaleFactorRelValues");
  scaleFactorRecedingMoments = NumericalParamFile::getDoubleParam(k + "ScaleFactorRecedingMoments");
  dampingFactor = NumericalParamFile::getDoubleParam(k + "DampingFactor");
  useIndividualScaleFactorRecedingMoments =
      NumericalParamFile::getDoubleParam(k + "UseIndividualScaleFactorRecedingMoments") != 0.0;
  useRecedingMoments = NumericalParamFile::getIntParam(k + "UseRecedingMoments") != 0;
  useForcesMoments = NumericalParamFile::getIntParam(k + "UseForcesMoments") != 0;
  useWeightMoments = NumericalParamFile::getIntParam(k + "UseWeightMoments") != 0;
  useMaximalRecedingMoments = NumericalParamFile::getIntParam(k + "UseMaximalRecedingMoments") != 0;
}

void ForceBasedPostureModel::readParameters() {
  NumericalParamFile::resetCache();
  readSettings();
}

int ForceBasedPostureModel::collectForceCouplings(const NSPosturePrediction::RestrSet& task) {
  forceCouplings.clear();
  for (const auto& r : task) {
    auto* coupling =
        dynamic_cast<ForceCouplingRestriction*>(const_cast<NSPosturePrediction::Restriction*>(&r));
    if (coupling != nullptr &&
        std::find(forceCouplings.begin(), forceCouplings.end(), coupling) == forceCouplings.end()) {
      forceCouplings.push_back(coupling);
    }
  }
  return static_cast<int>(forceCouplings.size());
}

// ------------------------------------------------------------ computation

void ForceBasedPostureModel::beginComputation(const BasicManikin& manikin) {
  endComputation();
  const auto* korvel = dynamic_cast<const NSKorvel::KorvelManikin*>(&manikin);
  if (korvel == nullptr) return;
  try {
    computation = std::make_unique<ForceAnalysis>(const_cast<NSKorvel::KorvelManikin&>(*korvel), 0);
  } catch (...) {
    return;  // each evaluation builds its own and reports the error
  }
  computation->holdStructure(true);
  computationManikin = &manikin;
  computationManikinId = manikin.getManikinId();
}

void ForceBasedPostureModel::endComputation() {
  computation.reset();
  computationManikin = nullptr;
  computationManikinId = 0;
}

ForceAnalysis* ForceBasedPostureModel::computationAnalysis(const BasicManikin& manikin) const {
  if (!computation || computationManikin != &manikin ||
      computationManikinId != manikin.getManikinId()) {
    return nullptr;
  }
  return computation.get();
}

ForceBasedPostureModel::ComputationScope::ComputationScope(PostureModel& model,
                                                           const BasicManikin& manikin)
    : model(dynamic_cast<ForceBasedPostureModel*>(&model)) {
  if (this->model != nullptr) this->model->beginComputation(manikin);
}

ForceBasedPostureModel::ComputationScope::~ComputationScope() {
  if (model != nullptr) model->endComputation();
}

// ------------------------------------------------------ filter and factors

void ForceBasedPostureModel::handleManikinChange(const BasicManikin& manikin) {
  if (manikin.getManikinId() == lastManikinId) return;
  updateJointsToIgnore(manikin);
  lastManikinId = manikin.getManikinId();
  readAssessFactors(manikin.getInnerModel());
}

void ForceBasedPostureModel::updateJointsToIgnore(const BasicManikin& manikin) {
  jointsToIgnore = {"GHZ", "GBRK"};
  for (const char* hand : {"HAL", "HAR"}) {
    const auto* part = manikin.getInnerModel().find<NSModelFoundation::SimpleBodyPart>(hand);
    if (part == nullptr) continue;
    for (const NSModelFoundation::SimpleBodyPart* successor : part->getSuccessors()) {
      if (const Joint* start = successor->getStartJoint()) jointsToIgnore.insert(start->getName());
    }
  }
}

void ForceBasedPostureModel::readAssessFactors(const NSModelFoundation::InnerModel& model) {
  recedingFactors.clear();
  loadFactors.clear();
  const std::string k = kKey;
  auto optional = [](const std::string& key, double& value) {
    try {
      value = NumericalParamFile::getDoubleParam(key);
      return true;
    } catch (...) {
      return false;
    }
  };
  double recedingDefault = 1.0, loadDefault = 1.0;
  if (optional(k + "AllJoints.RecedingFactor", recedingDefault)) {
    std::cout << "Using Receding Factor " << recedingDefault << " for all Joints." << std::endl;
  }
  if (optional(k + "AllJoints.LoadFactor", loadDefault)) {
    std::cout << "Using Load Factor " << loadDefault << " for all Joints." << std::endl;
  }
  for (auto it = model.begin<Joint>(); it != model.end<Joint>(); ++it) {
    const std::string& name = it->getName();
    recedingFactors[name] = recedingDefault;
    loadFactors[name] = loadDefault;
    double value = 0.0;
    if (optional(k + name + ".RecedingFactor", value)) {
      recedingFactors[name] = value;
      std::cout << "Using Receding Factor " << value << " for '" << name << "'." << std::endl;
    }
    if (optional(k + name + ".LoadFactor", value)) {
      loadFactors[name] = value;
      std::cout << "Using Load Factor " << value << " for '" << name << "'." << std::endl;
    }
  }
}

double ForceBasedPostureModel::factorOf(const std::map<std::string, double>& factors,
                                        const std::string& joint) const {
  const auto it = factors.find(joint);
  return it != factors.end() ? it->second : 1.0;
}

// ------------------------------------------------------------ load moment

Vector3d ForceBasedPostureModel::calcLoadMoment(const BasicManikin& manikin,
                                                ForceAnalysis& analysis, const Joint& joint) const {
  if (joint.getName() == "GAUM") return Vector3d(0, 0, 0);
  Vector3d m(0, 0, 0);
  if (useForcesMoments) {
    const Point3d at = joint.getWorldCoordinates();
    for (const ForceCouplingRestriction* coupling : forceCouplings) {
      const NSModelFoundation::BodyPoint* point = coupling->getBodyPoint();
      if (point == nullptr || !manikin.getInnerModel().isPartOfMoveableChain(joint, *point))
        continue;
      m += coupling->getForce() ^ (coupling->getBodyPointPosition() - at);
    }
  }
  if (useWeightMoments) m += analysis.getForceBasedMoment(joint);
  return m;
}

ForceBasedPostureModel::DOFVectorMap ForceBasedPostureModel::calcLoadMomentDerivatives(
    const BasicManikin& manikin, ForceAnalysis& analysis, const Joint& joint,
    const DOFSet& dofs) const {
  DOFVectorMap result;
  if (joint.getName() == "GAUM") return result;
  if (useForcesMoments) {
    const Point3d at = joint.getWorldCoordinates();
    const NSModelFoundation::DOFPointMap dJ = joint.getDerivatives(dofs);
    for (const ForceCouplingRestriction* coupling : forceCouplings) {
      const NSModelFoundation::BodyPoint* point = coupling->getBodyPoint();
      if (point == nullptr || !manikin.getInnerModel().isPartOfMoveableChain(joint, *point))
        continue;
      const Vector3d f = coupling->getForce();
      const Vector3d r = coupling->getBodyPointPosition() - at;
      const NSModelFoundation::DOFPointMap dP = point->getDerivatives(dofs);
      for (const DegreeOfFreedom& d : dofs) {
        Vector3d t(0, 0, 0);
        if (d.getType() == DegreeOfFreedom::kPosture) {
          t += f ^ (Entry(dP, d) - Entry(dJ, d));
        } else if (d.getType() == DegreeOfFreedom::kGeometry ||
                   d.getType() == DegreeOfFreedom::kEquilibration) {
          t += coupling->calcForceDerivative(d) ^ r;
        }
        result[d] += t;
      }
    }
  }
  if (useWeightMoments) {
    for (const auto& [d, dw] : analysis.getForceBasedMomentDerivatives(joint, dofs)) {
      if (dofs.count(d) != 0 && dw.length() != 0.0) result[d] += dw;
    }
  }
  return result;
}

// ------------------------------------------------------------- objective

double ForceBasedPostureModel::evaluate(const BasicManikin& manikin) {
  NSKorvel::KorvelManikin& korvel = SystemManikin(manikin);
  ++evaluationCount;
  handleManikinChange(manikin);
  std::unique_ptr<ForceAnalysis> own;
  ForceAnalysis* held = computationAnalysis(manikin);
  if (held == nullptr) {
    own = std::make_unique<ForceAnalysis>(korvel, 0);
    own->holdStructure(true);  // for this evaluation
  }
  ForceAnalysis& analysis = held != nullptr ? *held : *own;
  double total = 0.0;
  for (const auto& [name, joint] : JointsByName(manikin)) {
    if (jointsToIgnore.count(name) != 0) continue;
    try {
      const double rf = factorOf(recedingFactors, name);
      const double lf = factorOf(loadFactors, name);
      Vector3d r = useRecedingMoments
                       ? analysis.getRecedingMoment(*joint, useIndividualScaleFactorRecedingMoments)
                       : Vector3d(0, 0, 0);
      r *= scaleFactorRecedingMoments;
      const Vector3d l = calcLoadMoment(manikin, analysis, *joint);
      const Vector3d s = r + l;
      double mR = 1.0, mL = 0.0, mS = 0.0;
      if (assessFunction >= 2) {
        if (useMaximalRecedingMoments) {
          mR = r.length() < 1e-5 ? 0.0 : analysis.getMaximumMoment(*joint, r);
        }
        mL = l.length() < 1e-5 ? 0.0 : analysis.getMaximumMoment(*joint, l);
        mS = s.length() < 1e-5 ? 0.0 : analysis.getMaximumMoment(*joint, s);
      }
      double v = 0.0;
      switch (assessFunction) {
        case 0:
          v = scaleFactorAbsValues * (rf * r.sqrlen() + lf * l.sqrlen());
          break;
        case 1:
          v = scaleFactorAbsValues * s.sqrlen();
          break;
        case 2: {
          double sum = 0.0;
          if (mR > 1e-5) sum += rf * std::pow(r.length() / mR, 2);
          if (mL > 1e-5) sum += lf * std::pow(l.length() / mL, 2);
          v = scaleFactorRelValues * sum;
          break;
        }
        case 3:
          v = mS > 1e-5 ? scaleFactorRelValues * std::pow(s.length() / mS, 2) : 0.0;
          break;
        default:
          std::cout << "*** Unknown assess function '" << assessFunction
                    << "' for force based posture model" << std::endl;
      }
      total += v;
    } catch (...) {
      std::cout << "*** ERROR calculating rel. joint load for '" << name << " -> ignoring load"
                << std::endl;
    }
  }
  if (dampingFactor > 0.0) {
    double sum = 0.0;
    for (const ForceCouplingRestriction* coupling : forceCouplings) {
      sum += coupling->calcVariableForce().sqrlen();
    }
    total += dampingFactor * sum;
  }
  return total;
}

// ----------------------------------------------------------- derivatives

PostureModel::Gradient ForceBasedPostureModel::evaluateGradient(const BasicManikin& manikin,
                                                                const DOFSet& dofs) {
  NSKorvel::KorvelManikin& korvel = SystemManikin(manikin);
  Gradient result;
  {
    std::unique_ptr<ForceAnalysis> own;
    ForceAnalysis* held = computationAnalysis(manikin);
    if (held == nullptr) {
      own = std::make_unique<ForceAnalysis>(korvel, 0);
      own->holdStructure(true);  // for this evaluation
    }
    ForceAnalysis& analysis = held != nullptr ? *held : *own;
    handleManikinChange(manikin);
    const double a = scaleFactorAbsValues, b = scaleFactorRelValues;
    for (const auto& [name, joint] : JointsByName(manikin)) {
      if (jointsToIgnore.count(name) != 0) continue;
      try {
        const double rf = factorOf(recedingFactors, name);
        const double lf = factorOf(loadFactors, name);
        // Receding part.  For a joint with receding data the map is filled
        // with the set beforehand, so that the turning of the joint's frame
        // is in the derivatives too.
        Vector3d r(0, 0, 0);
        DOFVectorMap dR;
        if (useRecedingMoments) {
          if (!analysis.findRecMoments(*joint).empty()) {
            for (const DegreeOfFreedom& d : dofs) dR[d] = Vector3d(0, 0, 0);
          }
          analysis.getRecedingMoment(*joint, r, &dR, useIndividualScaleFactorRecedingMoments);
          r *= scaleFactorRecedingMoments;
          for (auto& entry : dR) entry.second *= scaleFactorRecedingMoments;
          DropZeros(dR);
        }
        double mR = 0.0;
        ForceAnalysis::DOFValueMap dmR;
        if (assessFunction >= 2 && useRecedingMoments) {
          if (useMaximalRecedingMoments) {
            if (r.length() >= 1e-5) mR = analysis.getMaximumMoment(*joint, r, dR, dmR);
          } else {
            mR = 1.0;
          }
        }
        // Load part.
        const Vector3d l = calcLoadMoment(manikin, analysis, *joint);
        const DOFVectorMap dL = calcLoadMomentDerivatives(manikin, analysis, *joint, dofs);
        double mL = 0.0;
        ForceAnalysis::DOFValueMap dmL;
        if (assessFunction >= 2 && (useForcesMoments || useWeightMoments) && l.length() >= 1e-5) {
          mL = analysis.getMaximumMoment(*joint, l, dL, dmL);
        }
        // Combined part.
        Vector3d s(0, 0, 0);
        double mS = 0.0;
        DOFVectorMap dS;
        ForceAnalysis::DOFValueMap dmS;
        if (assessFunction == 1 || assessFunction == 3) {
          s = r + l;
          dS = dR;
          for (const auto& [d, v] : dL) dS[d] += v;
          if (assessFunction == 3 && s.length() >= 1e-5) {
            mS = analysis.getMaximumMoment(*joint, s, dS, dmS);
          }
        }
        DOFSet touched;
        for (const auto& entry : dR) touched.insert(entry.first);
        for (const auto& entry : dL) touched.insert(entry.first);
        for (const DegreeOfFreedom& d : touched) {
          if (dofs.count(d) == 0) continue;
          const double lenR = r.length(), lenL = l.length(), lenS = s.length();
          const double dLenR = LengthDerivative(r, Entry(dR, d));
          const double dLenL = LengthDerivative(l, Entry(dL, d));
          const double dLenS = LengthDerivative(s, Entry(dS, d));
          const double dmr = useMaximalRecedingMoments ? Entry(dmR, d) : 0.0;
          const double dml = Entry(dmL, d), dms = Entry(dmS, d);
          double g = 0.0;
          switch (assessFunction) {
            case 0:
              g = 2.0 * a * (rf * lenR * dLenR + lf * lenL * dLenL);
              break;
            case 1:
              g = 2.0 * a * (s * Entry(dS, d));
              break;
            case 2:
              if (mR > 1e-6) g += 2.0 * rf * (lenR / mR) * (dLenR * mR - dmr * lenR) / (mR * mR);
              if (mL > 1e-6) g += 2.0 * lf * (lenL / mL) * (dLenL * mL - dml * lenL) / (mL * mL);
              g *= b;
              break;
            case 3:
              if (mS > 1e-6) g = b * 2.0 * (lenS / mS) * (dLenS * mS - dms * lenS) / (mS * mS);
              break;
            default:
              break;
          }
          result[d] += g;
        }
      } catch (...) {
        std::cout << "*** ERROR calculatin rel. joint load derivation for '" << name
                  << " -> ignoring load" << std::endl;
      }
    }
    if (dampingFactor > 0.0) {
      for (const DegreeOfFreedom& d : dofs) {
        double sum = 0.0;
        for (const ForceCouplingRestriction* coupling : forceCouplings) {
          sum += coupling->calcVariableForce() * coupling->calcForceDerivative(d);
        }
        result[d] += 2.0 * dampingFactor * sum;
      }
    }
  }
  if (derivativeCheckerEpsRelError >= 0.0) checkDerivatives(manikin, result);
  return result;
}

void ForceBasedPostureModel::checkDerivatives(const BasicManikin& manikin, const Gradient& result) {
  for (const auto& [d, a] : result) {
    const double x0 = d.getCurrentValue();
    double lo = 0.0, hi = 0.0;
    d.getLimits(lo, hi);
    const double h = (hi - lo) * 1e-7;
    d.setCurrentValue(x0 + h);
    const double xp = d.getCurrentValue();
    const double fp = evaluate(manikin);
    d.setCurrentValue(x0 - h);
    const double xm = d.getCurrentValue();
    const double fm = evaluate(manikin);
    d.setCurrentValue(x0);
    const double n = (fp - fm) / (xp - xm);
    const double relDiff = std::fabs(a) > 1e-5 ? std::fabs((a - n) / a) : 0.0;
    if (relDiff > derivativeCheckerEpsRelError && std::fabs(a) > 1e-5) {
      std::cout << "*** ERROR in derivative checker (assess posture)"
                << "  with " << d.getName() << ", currentValue = " << x0 * 180.0 / kPi << "\n"
                << "  value = " << a << ", checker = " << n << "\n"
                << "  difference = " << (a - n) << ", relDiff = " << relDiff << std::endl;
    }
  }
}

// ----------------------------------------------------- relative joint loads

ForceBasedPostureModel::RelativeJointLoads ForceBasedPostureModel::getRelativeJointLoads(
    const BasicManikin& manikin) {
  NSKorvel::KorvelManikin& korvel = SystemManikin(manikin);
  ForceAnalysis analysis(korvel, 0);
  RelativeJointLoads loads;
  const NSModelFoundation::InnerModel& model = manikin.getInnerModel();
  for (auto it = model.begin<Joint>(); it != model.end<Joint>(); ++it) {
    try {
      const Vector3d l = calcLoadMoment(manikin, analysis, *it);
      double value = 0.0;
      if (l.length() >= 1e-5) {
        const double m = analysis.getMaximumMoment(*it, l);
        value = m > 0.0 ? l.length() / m : 0.0;
      }
      loads[&*it] = value;
    } catch (...) {
      // A joint whose load cannot be computed has no entry.
    }
  }
  return loads;
}

// -------------------------------------------------------- neutral posture

void ForceBasedPostureModel::setNeutralPosture(BasicManikin& manikin, const DOFSet& dofs) {
  FindPosture(PreadjustmentPostureName(manikin)).reset(manikin, dofs);
}

void ForceBasedPostureModel::setNeutralPosture(BasicManikin& manikin) {
  FindPosture(PreadjustmentPostureName(manikin)).reset(manikin);
}

double ForceBasedPostureModel::getOptimalAngle(const std::string& dof_name) const {
  const NSModelFoundation::Posture& posture = FindPosture("0g");
  const auto& values = posture.getValuesByName();
  const auto it = values.find(dof_name);
  if (it == values.end()) throw PostureModelException(kSource, __LINE__, 3, dof_name);
  return it->second;
}

}  // namespace NSCommonCode

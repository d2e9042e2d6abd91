#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"

#include <atomic>
#include <cstring>
#include <list>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

namespace {

DegreeOfFreedom::Type ReadType(const IModelNode& dof) {
  const std::string type = dof.getStringAttribute("Type");
  if (type == "Anthro") return DegreeOfFreedom::kAnthropometry;
  if (type == "Posture") return DegreeOfFreedom::kPosture;
  throw ModelBaseException(__FILE__, __LINE__, 37, "");
}

}  // namespace

std::uint64_t Modifiable::nextSerial() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

void Modifiable::store(double& slot, double value) {
  if (std::memcmp(&slot, &value, sizeof value) != 0) {
    slot = value;
    ++value_epoch_;
  }
}

Modifiable::Modifiable(int n) { setNumDOFs(n); }

Modifiable::Modifiable(const IModelNode& node) {
  for (const IModelNode& dof : node.getMemberNodes("DOF")) {
    DOFInfo r;
    r.lower = dof.getDoubleAttribute("Lower");
    r.upper = dof.getDoubleAttribute("Upper");
    r.current = dof.getDoubleAttribute("Current");
    r.name = dof.getStringAttribute("Name");
    r.type = ReadType(dof);
    records_.push_back(r);
  }
  rebuildHandles();
}

Modifiable::Modifiable(const Modifiable& other) : records_(other.records_) { rebuildHandles(); }

Modifiable& Modifiable::operator=(const Modifiable& other) {
  if (this != &other) {
    records_ = other.records_;
    ++value_epoch_;
    rebuildHandles();
  }
  return *this;
}

Modifiable::~Modifiable() = default;

void Modifiable::rebuildHandles() {
  handles_.clear();
  handles_.reserve(records_.size());
  for (int i = 0; i < static_cast<int>(records_.size()); ++i) handles_.emplace_back(this, i);
}

void Modifiable::setLimits(int index, double lower, double upper) {
  DOFInfo& r = records_[index];
  store(r.lower, lower);
  store(r.upper, upper);
  if (upper < r.current) {
    setCurrentValue(index, upper);
  } else if (lower > r.current) {
    setCurrentValue(index, lower);
  }
}

void Modifiable::setCurrentValue(int index, double value) {
  DOFInfo& r = records_[index];
  if (value > r.upper) {
    store(r.current, r.upper);
  } else if (value < r.lower) {
    store(r.current, r.lower);
  } else {
    store(r.current, value);
  }
}

void Modifiable::getLimits(int index, double& lower, double& upper) const {
  lower = records_[index].lower;
  upper = records_[index].upper;
}

double Modifiable::getCurrentValue(int index) const { return records_[index].current; }

void Modifiable::convertToRadians(int index) {
  DOFInfo& r = records_[index];
  store(r.lower, r.lower * kDegToRad);
  store(r.upper, r.upper * kDegToRad);
  store(r.current, r.current * kDegToRad);
}

void Modifiable::convertToDegrees(int index) {
  DOFInfo& r = records_[index];
  store(r.lower, r.lower * kRadToDeg);
  store(r.upper, r.upper * kRadToDeg);
  store(r.current, r.current * kRadToDeg);
}

void Modifiable::setNumDOFs(int n) {
  if (n < 0) n = 0;
  const int m = static_cast<int>(records_.size());
  if (n != m) ++value_epoch_;
  records_.resize(n);
  handles_.resize(n < m ? n : m);
  for (int i = m; i < n; ++i) handles_.emplace_back(this, i);
}

void Modifiable::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode self = node.createChild("Modifiable", type);
  for (const DegreeOfFreedom& handle : handles_) {
    const int i = handle.getIndex();
    const DOFInfo& r = records_[i];
    OModelNode dof = self.createChild("DOF", OModelNode::Member);
    double lower = 0.0, upper = 0.0;
    getLimits(i, lower, upper);
    double current = getCurrentValue(i);
    if (r.convert) {
      lower *= kRadToDeg;
      upper *= kRadToDeg;
      current *= kRadToDeg;
    }
    dof.setAttribute("Lower", lower);
    dof.setAttribute("Upper", upper);
    dof.setAttribute("Current", current);
    dof.setAttribute("Name", r.name);
    if (r.type == DegreeOfFreedom::kPosture) {
      dof.setAttribute("Type", "Posture");
    } else if (r.type == DegreeOfFreedom::kAnthropometry) {
      dof.setAttribute("Type", "Anthro");
    } else {
      throw ModelBaseException(__FILE__, __LINE__, 37, "");
    }
  }
}

void Modifiable::restore(const IModelNode& node) {
  const std::list<IModelNode> dofs = node.getMemberNodes("DOF");
  for (DOFInfo& r : records_) {
    for (const IModelNode& dof : dofs) {
      if (dof.getStringAttribute("Name") != r.name) continue;
      ++value_epoch_;
      r.lower = dof.getDoubleAttribute("Lower");
      r.upper = dof.getDoubleAttribute("Upper");
      r.current = dof.getDoubleAttribute("Current");
      if (r.convert) {
        r.lower *= kDegToRad;
        r.upper *= kDegToRad;
        r.current *= kDegToRad;
      }
      r.name = dof.getStringAttribute("Name");
      r.type = ReadType(dof);
      break;
    }
  }
}

const DegreeOfFreedom* Modifiable::findDOF(const std::string& name) const {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].name == name) return &handles_[i];
  }
  return nullptr;
}

}  // namespace NSModelFoundation

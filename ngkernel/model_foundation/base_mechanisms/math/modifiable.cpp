#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"

namespace NSModelFoundation {

Modifiable::Modifiable(int n) { setNumDOFs(n); }

Modifiable::Modifiable(const Modifiable& other)
    : num_dofs_(other.num_dofs_), records_(other.records_) {
  rebuildHandles();
}

Modifiable& Modifiable::operator=(const Modifiable& other) {
  if (this != &other) {
    num_dofs_ = other.num_dofs_;
    records_ = other.records_;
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
  r.lower = lower;
  r.upper = upper;
  if (upper < r.current) {
    setCurrentValue(index, upper);
  } else if (lower > r.current) {
    setCurrentValue(index, lower);
  }
}

void Modifiable::setCurrentValue(int index, double value) {
  DOFInfo& r = records_[index];
  if (value > r.upper) {
    r.current = r.upper;
  } else if (value < r.lower) {
    r.current = r.lower;
  } else {
    r.current = value;
  }
}

void Modifiable::getLimits(int index, double& lower, double& upper) const {
  lower = records_[index].lower;
  upper = records_[index].upper;
}

double Modifiable::getCurrentValue(int index) const { return records_[index].current; }

void Modifiable::convertToRadians(int index) {
  DOFInfo& r = records_[index];
  r.lower *= kDegToRad;
  r.upper *= kDegToRad;
  r.current *= kDegToRad;
}

void Modifiable::convertToDegrees(int index) {
  DOFInfo& r = records_[index];
  r.lower *= kRadToDeg;
  r.upper *= kRadToDeg;
  r.current *= kRadToDeg;
}

void Modifiable::setNumDOFs(int n) {
  if (n < 0) n = 0;
  const int m = static_cast<int>(records_.size());
  records_.resize(n);
  handles_.resize(n < m ? n : m);
  for (int i = m; i < n; ++i) handles_.emplace_back(this, i);
  num_dofs_ = n;
}

const DegreeOfFreedom* Modifiable::findDOF(const std::string& name) const {
  for (int i = 0; i < num_dofs_; ++i) {
    if (records_[i].name == name) return &handles_[i];
  }
  return nullptr;
}

}  // namespace NSModelFoundation

// Base of every kernel object whose shape or pose is given by a fixed number of
// scalar degrees of freedom (joint angles, segment lengths and scalings, ...).
//
// Per degree of freedom it keeps the limits, a current value kept inside them,
// a name, a type and whether the values are converted on save and restore
// (radians in memory, degrees in model files).  It hands out one
// DegreeOfFreedom handle per index.  Derived classes override setLimits and
// setCurrentValue to send their change messages after calling the base, and
// save/restore to wrap their own node around the base's.
//
// No operation checks its index: callers pass 0 <= index < getNumDOFs().
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_MODIFIABLE_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_MODIFIABLE_H

#include <cstdint>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/o_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"

namespace NSModelFoundation {

class Modifiable {
 public:
  // π/180 and 180/π as the conversions use them.
  static constexpr double kDegToRad = 0.017453292519943295;
  static constexpr double kRadToDeg = 57.29577951308232;

  virtual ~Modifiable() = 0;

  // Stores the limits; a current value outside them is moved to the nearer
  // one through the virtual setCurrentValue (upper tested first).
  virtual void setLimits(int index, double lower, double upper);
  // Stores `value` clamped to the limits (upper tested first, so with
  // lower > upper a value above upper becomes upper).
  virtual void setCurrentValue(int index, double value);
  virtual void getLimits(int index, double& lower, double& upper) const;
  virtual double getCurrentValue(int index) const;

  // Adds a child "Modifiable" (save type `type`) with one member "DOF" per
  // degree of freedom in index order: "Lower", "Upper", "Current" (through
  // the virtual getters; times 180/π when converted), "Name" and "Type"
  // ("Posture" or "Anthro"; any other type throws ModelBaseException 37).
  // Derived classes save their own node around this.
  virtual void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const = 0;
  // Reads, for each degree of freedom, the first "DOF" member of `node` (the
  // Modifiable element) with its name: limits and current value as they stand
  // (times π/180 when converted), no clamping, no change messages.  Degrees
  // of freedom without a node keep their values; the number stays.
  virtual void restore(const IModelNode& node) = 0;

  int getNumDOFs() const { return static_cast<int>(records_.size()); }
  // The handle (this, index).
  const DegreeOfFreedom& getDOF(int index) const { return handles_[index]; }
  const std::vector<DegreeOfFreedom>& getDOFs() const { return handles_; }

  void setDOFName(int index, const std::string& name) { records_[index].name = name; }
  const std::string& getDOFName(int index) const { return records_[index].name; }
  void setDOFType(int index, DegreeOfFreedom::Type type) { records_[index].type = type; }
  DegreeOfFreedom::Type getDOFType(int index) const { return records_[index].type; }
  void setConvertUponSaveAndRestore(int index, bool convert) { records_[index].convert = convert; }
  bool getConvertUponSaveAndRestore(int index) const { return records_[index].convert; }

  // Multiply lower, upper and current by π/180 (resp. 180/π); no clamping.
  void convertToRadians(int index);
  void convertToDegrees(int index);

  // Grows (default records) or shrinks (drops the last) to n.
  void setNumDOFs(int n);

  // The handle of the lowest index with that name, or null.
  const DegreeOfFreedom* findDOF(const std::string& name) const;

  // A number taken from a process-wide counter when the object is made
  // (copies take a new one): containers keyed by degree of freedom order by
  // it, so that their order does not depend on where objects lie in memory.
  std::uint64_t getOwnerSerial() const { return serial_; }

  // A process-wide count of changes to stored values and limits: every write
  // that changes a stored current value or limit of any Modifiable (bitwise)
  // raises it.  Whoever keeps numbers computed from the posture can tell by
  // it whether they may still hold.
  static std::uint64_t getValueEpoch() { return value_epoch_; }

 protected:
  // n degrees of freedom with default records.
  explicit Modifiable(int n = 0);
  // One record per member "DOF" of `node` (the Modifiable element), in
  // document order, values as they stand and not converted: a derived class
  // that converts sets the flag and calls convertToRadians itself.
  // ModelBaseException 37 for a type other than "Posture" or "Anthro".
  explicit Modifiable(const IModelNode& node);
  // Copies the records; the copy's handles name the copy.
  Modifiable(const Modifiable& other);
  Modifiable& operator=(const Modifiable& other);

 private:
  // One degree of freedom.
  struct DOFInfo {
    double lower = 0.0;
    double upper = 0.0;
    double current = 0.0;
    std::string name;
    bool convert = false;
    DegreeOfFreedom::Type type = DegreeOfFreedom::kNone;
  };

  void rebuildHandles();
  static std::uint64_t nextSerial();
  // Stores `value` into `slot`, raising the epoch when the bits differ.
  static void store(double& slot, double value);

  // Per thread: a thread changes the values of its own models only.
  inline static thread_local std::uint64_t value_epoch_ = 0;

  const std::uint64_t serial_ = nextSerial();
  std::vector<DOFInfo> records_;
  std::vector<DegreeOfFreedom> handles_;
};

// Orders pointers to owners of degrees of freedom (joints, body parts, any
// Modifiable) by their creation serial, so that containers keyed by them do
// not depend on where the objects lie in memory.
struct ByOwnerSerial {
  template <class T>
  bool operator()(const T* a, const T* b) const {
    return a->getOwnerSerial() < b->getOwnerSerial();
  }
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_MODIFIABLE_H

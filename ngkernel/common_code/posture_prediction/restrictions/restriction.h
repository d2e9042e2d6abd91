// The base of every restriction of a manikin's task.  A restriction is one
// condition on the posture: a vector of values with a (lower, upper) bound
// each, fulfilled when every value lies within its bounds widened by the
// tolerance.  The posture prediction reads values, bounds and derivatives in
// every solver callback and uses only restrictions of status 0 (active,
// consistent with manikin and target geometry, condition fulfilled).
//
// The base keeps the persisted settings (active flag, tolerance, scale,
// condition, dispersion), the consistency flags that derived classes set
// when they resolve their references, the ordering of sorted restriction
// sets and the change "A restriction has been modified".
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_RESTRICTION_H

#include <list>
#include <string>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "ngkernel/common_code/posture_prediction/restrictions/restriction_condition.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "ngkernel/model_foundation/inner_model/dof_containers.h"

namespace NSModelFoundation {
class AbstractBodyPart;
class BasicManikin;
class BodyPoint;
}  // namespace NSModelFoundation

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;

// One value per equation of a restriction.
using ValueVector = std::vector<double>;
// The derivatives of all values by one degree of freedom.  Most restrictions
// have at most three values, which then need no allocation.
using DerivativeVector = boost::container::small_vector<double, 3>;
// Derivatives by degree of freedom; a missing degree of freedom counts as
// zero.
using DerivativeMap = NSModelFoundation::DOFMap<DerivativeVector>;
// The gradient of the sum of squares.
using GradientMap = NSModelFoundation::DOFMap<double>;
// One (lower, upper) interval per value.
using BoundVector = std::vector<std::pair<double, double>>;

class Restriction : public NSModelFoundation::Storable, public NSModelFoundation::ChangeSender {
 public:
  // "A restriction has been modified".
  static const NSModelFoundation::ChangeId kRestrictionModified;

  // Bits of the flags word.
  static constexpr int kActive = 1;
  static constexpr int kGeomConsistent = 2;
  static constexpr int kManConsistent = 4;

  // The ordering of sorted sets of restriction pointers.
  struct LessRestrPointer {
    bool operator()(const Restriction* a, const Restriction* b) const { return a->lessThan(*b); }
  };

  ~Restriction() override = 0;

  // The base part: child "Restriction" (save type `type`) with "State",
  // "Tolerance" and "Scale" (each only when not the default), "Condition"
  // and "Dispersion".  Derived classes write their own element around it.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override = 0;
  // Reads the "Restriction" element `node` back (the same attributes; the
  // flags become "State" with both consistency bits set), then sends
  // kRestrictionModified.  A missing "State" or an unusable tolerance or
  // scale leaves the restriction unchanged.
  void restore(const NSModelFoundation::IModelNode& node) override = 0;
  std::string getClassNameForObject() const override { return "Restriction"; }

  // The sum of the squared values.
  virtual double getSqrError() const;
  // Its gradient for the degrees of freedom that getDerivatives returns.
  virtual GradientMap getSqrErrorDer(const DOFSet& dofs) const;
  // The same gradient densely: out[i] for dofs[i] (the degrees of freedom
  // of `set` in ascending order), every entry written (0 for one that
  // getSqrErrorDer leaves out); false (here) when the restriction has no
  // dense form and the caller takes the map.
  virtual bool getDenseSqrErrorDer(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                                   double* out) const {
    (void)dofs;
    (void)set;
    (void)out;
    return false;
  }
  virtual ValueVector getValues() const = 0;
  virtual DerivativeMap getDerivatives(const DOFSet& dofs) const = 0;
  // The same derivatives into a dense column-major block: for dofs[i] (the
  // degrees of freedom of `set` in ascending order) and value j (below
  // getNumOfValues), out[j + ld * i] += derivative / divisor.  Here taken
  // from getDerivatives; restrictions that can fill the block without a
  // map override it with the same numbers.
  virtual void addDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                                   double divisor, double* out, std::size_t ld) const;
  virtual BoundVector getBounds() const = 0;
  // 0 for restrictions that only hold degrees of freedom.
  virtual int getNumOfValues() const = 0;
  virtual DOFSet getInfluencingDOFs() const = 0;
  // The degrees of freedom held at fixed values; empty here.
  virtual DOFSet getFixedDOFs() const;
  // Sets the held degrees of freedom to their values; nothing here.  May be
  // called more than once.
  virtual void applyFixedDOFs();
  virtual Restriction* clone() const = 0;
  // Strict order: by class name across classes, by the class's own keys
  // within a class, by creation serial on equal keys.
  virtual bool lessThan(const Restriction& other) const = 0;
  // Auxiliary restrictions the driver adds for one computation; none here.
  virtual std::list<Restriction*> getSubRestrictions();
  virtual void deleteSubRestrictions();
  // Forgets the cached condition result; derived classes then bind their
  // body objects in `manikin` (null unbinds).
  virtual void updateManRef(NSModelFoundation::BasicManikin* manikin);
  // Looks the target geometry up again; nothing here.
  virtual void updateGeomRef();
  // Every value within its bounds widened by the tolerance.
  virtual bool isFulfilled() const;
  virtual bool isRelevantForLowerHalf() const = 0;
  virtual void setActive(bool active);

  // 1 inactive, 5 condition false for the manikin, else 0 consistent, 2
  // manikin references unresolved, 3 target unresolved, 4 both.
  int getStatus(NSModelFoundation::BasicManikin* manikin) const;
  int getStateFlags() const { return flags_; }
  bool isActive() const { return (flags_ & kActive) != 0; }

  // Tolerance and scale must be finite and greater than 0
  // (PosturePredictionException 43 otherwise, nothing changed).
  void setTolerance(double tolerance);
  double getTolerance() const { return tolerance_; }
  void setDefaultTolerance();
  bool isToleranceDefault() const { return tolerance_is_default_; }
  void setScale(double scale);
  double getScale() const { return scale_; }
  void setDefaultScale();
  bool isScaleDefault() const { return scale_is_default_; }
  void setDispersion(double dispersion) { dispersion_ = dispersion; }
  double getDispersion() const { return dispersion_; }
  void setConditionString(const std::string& condition) { condition_.setExpression(condition); }
  std::string getConditionString() const { return condition_.getExpression(); }
  // See RestrictionCondition::evaluate.
  bool evaluateCondition(NSModelFoundation::BasicManikin* manikin, bool& result,
                         std::string& error_text) const;

  // A number taken from a process-wide counter at construction (copies take
  // a new one): the last key of the ordering, and the number by which
  // derived classes name their own degrees of freedom.
  unsigned long getSerial() const { return serial_; }

 protected:
  // Defaults read under the two numerical parameter keys (1.0 for an empty
  // key); flags 7, empty condition, dispersion 0.
  Restriction(const std::string& tolerance_key, const std::string& scale_key);
  // From the "Restriction" element `node`.
  Restriction(const NSModelFoundation::IModelNode& node, const std::string& tolerance_key,
              const std::string& scale_key);
  // Copies the settings; no listeners, an unevaluated condition.
  Restriction(const Restriction& other);
  Restriction& operator=(const Restriction& other);

  void setGeomConsistent(bool consistent);
  void setManConsistent(bool consistent);
  // Whether the part, or a compound around it, is "STE", "BEC", "C_LLEG" or
  // "C_RLEG"; for a point the part that carries it.
  static bool isPartOfLowerHalf(const NSModelFoundation::AbstractBodyPart& part);
  static bool isPartOfLowerHalf(const NSModelFoundation::BodyPoint& point);
  // Class names in byte order.
  bool lessRestrOfDifferentTypes(const Restriction& other) const;
  // The last key of every ordering.
  bool lessBySerial(const Restriction& other) const { return serial_ < other.serial_; }
  // Sends kRestrictionModified when someone listens.
  void notifyModified() const { notifyListeners(kRestrictionModified); }
  // Adds the first k values of each entry of `d` to the dense block as
  // addDenseDerivatives does; degrees of freedom not in `dofs` are passed.
  static void addMapToDense(const DerivativeMap& d, std::size_t k,
                            const std::vector<DegreeOfFreedom>& dofs, double divisor, double* out,
                            std::size_t ld);

 private:
  // The settings read from a "Restriction" element, checked before any is
  // stored.
  struct Settings;
  Settings readSettings(const NSModelFoundation::IModelNode& node) const;
  void applySettings(const Settings& settings);
  static double readDefault(const std::string& key);
  static unsigned long nextSerial();

  int flags_ = kActive | kGeomConsistent | kManConsistent;
  double tolerance_ = 1.0;
  double default_tolerance_ = 1.0;
  bool tolerance_is_default_ = true;
  double scale_ = 1.0;
  double default_scale_ = 1.0;
  bool scale_is_default_ = true;
  mutable RestrictionCondition condition_;
  double dispersion_ = 0.0;
  unsigned long serial_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_RESTRICTION_H

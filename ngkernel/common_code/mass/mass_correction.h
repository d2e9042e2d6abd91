// The correction of the reference densities of the mass definition files
// for one manikin: one factor from three of its body measures,
//
//   factor = waist coeff. × TU + height coeff. × KPH
//            + sitting-height-ratio coeff. × STL / KPH + constant,
//
// with the two length coefficients given per 1000 length units in the file.
// The factor is computed on the first corrected density and kept until the
// manikin's anthropometry changes or the manikin holds another body measure
// administration than the one it was computed from.  Kept in the manikin attribute
// "MassCorrection" (not persistent), installed by the centre-of-gravity
// container.
//
// Errors are MassCalculationException: 1 save, restore and clone; 30 no
// manikin, no body measure administration, a measure that cannot be read,
// or a body height of 0.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_MASS_MASS_CORRECTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_MASS_MASS_CORRECTION_H

#include <cstdint>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace NSModelFoundation {
class BasicManikin;
}

namespace NSCommonCode {

class BodyMeasureAdmin;

class MassCorrection : public NSModelFoundation::Storable,
                       public NSModelFoundation::ChangeListener {
 public:
  // Reads "BodyHeightCoeff", "WaistCircumferenceCoeff", "SH2BHRatioCoeff"
  // and "ConstantCoeff" (the name is not used).
  MassCorrection(const NSModelFoundation::IModelNode& node, const std::string& name);
  // Removes its registration at the bound manikin.
  ~MassCorrection() override;
  MassCorrection(const MassCorrection&) = delete;
  MassCorrection& operator=(const MassCorrection&) = delete;

  static std::string getClassName() { return "MassCorrection"; }
  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  std::string getClassNameForObject() const override { return getClassName(); }

  // Not supported: error 1.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  void restore(const NSModelFoundation::IModelNode& node) override;
  MassCorrection* clone() const;

  // Binds to `manikin` (leaving an earlier one) and listens for "The
  // anthropometry has changed".
  void setManikin(NSModelFoundation::BasicManikin& manikin);
  void receiveMsg(const NSModelFoundation::ChangeSender& sender,
                  const NSModelFoundation::Change& change) override;

  // The density times the manikin's correction factor.
  double getCorrectedDensity(double density) const;

 private:
  // The administration the manikin holds now; error 30 without one.
  const BodyMeasureAdmin& currentAdmin() const;
  double getCorrectionFactor(const BodyMeasureAdmin& admin) const;

  double height_coeff_;
  double waist_coeff_;
  double ratio_coeff_;
  double constant_coeff_;
  mutable double factor_ = 0.0;
  mutable bool factor_valid_ = false;
  // The identity of the administration the factor was computed from.
  mutable std::uint64_t factor_admin_ = 0;
  NSModelFoundation::BasicManikin* manikin_ = nullptr;
};

using MassCorrectionAttr = NSModelFoundation::Attribute<MassCorrection*>;

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_MASS_MASS_CORRECTION_H

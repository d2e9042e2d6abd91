/*
 * Scales reference densities by one factor derived from three body measures of the bound manikin.
 * Loading a node only stores the coefficients; setManikin() has to follow before a density can be
 * corrected. Each correction looks up the manikin's current administration and reuses the cached
 * factor only if no anthropometry change was reported and the administration is still the one it
 * came from.
 */
#include "ngkernel/common_code/mass/mass_correction.h"

#include <typeinfo>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin_identity.h"
#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/mass/mass_calculation_exception.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::RegisterStorable;

namespace {
// These namespace-scope objects register both classes during static initialisation, tying each
// class name to its create function and its type.
const RegisterStorable kRegisterMassCorrection(MassCorrection::getClassName(),
                                               &MassCorrection::create, typeid(MassCorrection));
const RegisterStorable kRegisterMassCorrectionAttr(MassCorrectionAttr::getClassName(),
                                                   &MassCorrectionAttr::create,
                                                   typeid(MassCorrectionAttr));
}  // namespace

// Only the two coefficients multiplied by a length are divided by 1000; the ratio and the constant
// are used as given. A "BodyHeightCoeff" of 2 is stored as 0.002 and adds 3.2 for a height of
// 1600.
MassCorrection::MassCorrection(const NSModelFoundation::IModelNode& node,
                               const std::string& /*name*/)
    : Storable("", ""),
      height_coeff_(node.getDoubleAttribute("BodyHeightCoeff") / 1000.0),
      waist_coeff_(node.getDoubleAttribute("WaistCircumferenceCoeff") / 1000.0),
      ratio_coeff_(node.getDoubleAttribute("SH2BHRatioCoeff")),
      constant_coeff_(node.getDoubleAttribute("ConstantCoeff")) {}

MassCorrection::~MassCorrection() {
  // The manikin holds a pointer to this listener, which must not outlast the object. The bound
  // manikin therefore has to be alive here.
  if (manikin_) manikin_->removeListener(this);
}

NSModelFoundation::Storable* MassCorrection::create(const NSModelFoundation::IModelNode& node,
                                                    const std::string& name) {
  return new MassCorrection(node, name);
}

void MassCorrection::save(NSModelFoundation::OModelNode&, NSModelFoundation::OModelNode::SaveType,
                          bool) const {
  throw MassCalculationException("MassCorrection", __LINE__, 1, "");
}

void MassCorrection::restore(const NSModelFoundation::IModelNode&) {
  throw MassCalculationException("MassCorrection", __LINE__, 1, "");
}

MassCorrection* MassCorrection::clone() const {
  throw MassCalculationException("MassCorrection", __LINE__, 1, "");
}

void MassCorrection::setManikin(BasicManikin& manikin) {
  // Leaving the earlier manikin first keeps its messages from reaching this object, and binding
  // the same manikin twice does not add a second registration. The factor is dropped as well,
  // since it belongs to the earlier binding.
  if (manikin_) manikin_->removeListener(this);
  manikin_ = &manikin;
  factor_valid_ = false;
  manikin.addListener(this, BasicManikin::kAnthropometryChanged);
}

void MassCorrection::receiveMsg(const NSModelFoundation::ChangeSender&,
                                const NSModelFoundation::Change& change) {
  // Only marks the factor as stale. The measures are read again at the next corrected density, so
  // several changes in a row cost one computation.
  if (change.getId() == BasicManikin::kAnthropometryChanged) factor_valid_ = false;
}

double MassCorrection::getCorrectedDensity(double density) const {
  // The administration may have been replaced without a notification: a
  // factor of another one is stale.
  const BodyMeasureAdmin& admin = currentAdmin();
  if (!factor_valid_ || factor_admin_ != GetBodyMeasureAdminIdentity(admin)) {
    // Cleared before the computation because that may throw: a later call then tries again instead
    // of returning the factor of an earlier administration.
    factor_valid_ = false;
    factor_ = getCorrectionFactor(admin);
    factor_admin_ = GetBodyMeasureAdminIdentity(admin);
    factor_valid_ = true;
  }
  return factor_ * density;
}

const BodyMeasureAdmin& MassCorrection::currentAdmin() const {
  if (!manikin_) throw MassCalculationException("MassCorrection", __LINE__, 30, "");
  // The system's manikin creates its administration on first use; other
  // manikins only have one when it was given to them.
  // A failed creation (its error is in the log) counts as a missing one.
  const BodyMeasureAdmin* admin = nullptr;
  if (const auto* korvel = dynamic_cast<const NSKorvel::KorvelManikin*>(manikin_)) {
    try {
      admin = &korvel->getBMAdmin();
    } catch (const NSModelFoundation::BaseException&) {
      admin = nullptr;
    }
  } else {
    admin = findBMAdmin(*manikin_);
  }
  // The text "BMAdmin" tells this case from a missing manikin, which raises the same number with
  // an empty text.
  if (!admin) throw MassCalculationException("MassCorrection", __LINE__, 30, "BMAdmin");
  return *admin;
}

double MassCorrection::getCorrectionFactor(const BodyMeasureAdmin& admin) const {
  double kph = 0, stl = 0, tu = 0;
  try {
    kph = admin.getBodyMeasureValue("KPH", true);
    stl = admin.getBodyMeasureValue("STL", true);
    tu = admin.getBodyMeasureValue("TU", true);
  } catch (...) {
    // Whatever the look-up throws becomes error 30, so callers see one number for any unreadable
    // measure.
    throw MassCalculationException("MassCorrection", __LINE__, 30, "");
  }
  // The ratio term divides by the body height.
  if (kph == 0.0) throw MassCalculationException("MassCorrection", __LINE__, 30, "KPH");
  // With stored coefficients 0.003 for TU, 0.002 for KPH, 5 for the ratio and constant 7, the
  // measures TU 800, KPH 1600 and STL 880 give 2.4 + 3.2 + 2.75 + 7 = 15.35.
  return waist_coeff_ * tu + height_coeff_ * kph + ratio_coeff_ * (stl / kph) + constant_coeff_;
}

}  // namespace NSCommonCode

/*
 * Holds the solids of one body part and answers volume, centroid and corrected density by looping
 * over them at each call; no result is kept here. A volume read from a model node takes its
 * manikin from a per-thread slot, which a scope object fills before the read and puts back
 * afterwards. That manikin is stored in the volume, so later queries no longer depend on the slot.
 * Density goes through the mass correction attribute of the stored manikin, which must therefore
 * be installed before a density is asked for.
 */
#include "ngkernel/common_code/mass/body_part_volume.h"

#include "ngkernel/common_code/mass/mass_calculation_exception.h"
#include "ngkernel/common_code/mass/mass_correction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::SimpleBodyPart;

// Returns a reference to the slot itself, so the setter and the scope class assign through the
// same call that the readers use.
BasicManikin*& BodyPartVolume::startManikin() {
  // Per thread: each thread loads its own manikins.
  thread_local BasicManikin* manikin = nullptr;
  return manikin;
}

void BodyPartVolume::setStartBasicManikinForAllInstances(BasicManikin* manikin) {
  startManikin() = manikin;
}

BasicManikin* BodyPartVolume::getStartBasicManikin() { return startManikin(); }

// The old value is saved in the initialiser, before the body overwrites it, so an inner scope
// gives the outer scope its manikin back.
BodyPartVolume::StartManikinScope::StartManikinScope(BasicManikin& manikin)
    : previous_(startManikin()) {
  startManikin() = &manikin;
}

BodyPartVolume::StartManikinScope::~StartManikinScope() { startManikin() = previous_; }

// A null start manikin is accepted here, unlike in the node constructor. getMassDensity then fails
// with error 30, and getManikin must not be called.
BodyPartVolume::BodyPartVolume(SimpleBodyPart& parent, const std::string& name)
    : Storable(name, ""), parent_(&parent), manikin_(startManikin()) {}

BodyPartVolume::BodyPartVolume(const NSModelFoundation::IModelNode& node,
                               const std::string& /*name*/)
    : Storable(node.getStringAttribute("Name"), "") {
  manikin_ = startManikin();
  if (!manikin_) throw MassCalculationException("BodyPartVolume", __LINE__, 27, "");
  const std::string part = node.getStringAttribute("BodyPart");
  if (part.empty()) throw MassCalculationException("BodyPartVolume", __LINE__, 8, "");
  parent_ = manikin_->find<SimpleBodyPart>(part);
  if (!parent_) throw MassCalculationException("BodyPartVolume", __LINE__, 9, part);
  // Zero passes this test, while -0.5 raises error 10.
  density_ = node.getDoubleAttribute("Density");
  // "!(x >= 0)" also refuses a density that is not a number.
  if (!(density_ >= 0)) throw MassCalculationException("BodyPartVolume", __LINE__, 10, "");
  volume_name_ = node.getStringAttribute("Name");
}

BodyPartVolume::~BodyPartVolume() {
  for (ISimplex3* simplex : simplices_) delete simplex;
}

// The destructor deletes each stored pointer, so the same simplex must not be added twice.
void BodyPartVolume::addSimplex(ISimplex3* simplex) {
  if (simplex) simplices_.push_back(simplex);
}

double BodyPartVolume::getVolume() const {
  if (simplices_.empty()) throw MassCalculationException("BodyPartVolume", __LINE__, 11, "");
  double volume = 0.0;
  for (const ISimplex3* simplex : simplices_) volume += simplex->getVolume();
  return volume;
}

Point3d BodyPartVolume::getCenterOfGravity() const {
  if (simplices_.empty()) throw MassCalculationException("BodyPartVolume", __LINE__, 11, "");
  Point3d sum;
  double volume = 0.0;
  for (const ISimplex3* simplex : simplices_) {
    const double v = simplex->getVolume();
    sum += simplex->getCenterOfGravity() * v;
    volume += v;
  }
  // Volumes 1 and 3 with centroids at x = 0 and x = 4 give sum 12 and volume 4, so x = 3. The test
  // keeps a zero total from being divided by.
  return volume > 0 ? sum * (1.0 / volume) : sum;
}

double BodyPartVolume::getMassDensity() const {
  // A missing manikin, a missing attribute and one of another type all give null here and end in
  // the same error.
  const auto* attribute = dynamic_cast<const MassCorrectionAttr*>(
      manikin_ ? manikin_->getAttrList().findAttribute(NSModelFoundation::kAttrMassCorrection)
               : nullptr);
  if (!attribute || !attribute->get()) {
    throw MassCalculationException("BodyPartVolume", __LINE__, 30, "MassCorrection");
  }
  return attribute->get()->getCorrectedDensity(density_);
}

}  // namespace NSCommonCode

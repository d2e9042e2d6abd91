/*
 * Combines the body-part centres of a manikin into one whole-body centre, each weighted by its
 * mass. The position and both derivative queries first fetch the divisor, which computes the mass
 * if it is not cached and raises the error for 0, then walk the shared part list and divide the
 * weighted sums. The mass is kept behind mass_valid_, the part list behind the manikin's structure
 * generation.
 */
#include "ngkernel/common_code/mass/main_body_cog.h"

#include <vector>

#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/mass/mass_calculation_exception.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace NSCommonCode {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFPointMap;
using NSModelFoundation::DOFSet;

MainBodyCOG::MainBodyCOG(BasicManikin& manikin, NSModelFoundation::SimpleBodyPart& root,
                         const std::string& name, const std::string& measure_posture_file)
    : CenterOfGravity(root, name), manikin_(manikin), posture_file_(measure_posture_file) {}

double MainBodyCOG::getMass() const {
  if (mass_valid_) return mass_;
  double mass = 0.0;
  {
    // The guard gives the working posture back when this block ends, also when a part throws. In
    // that case mass_valid_ stays false and the next call starts again.
    NSModelFoundation::Posture guard(manikin_, true);
    loadMeasurePosture(manikin_, posture_file_);
    for (auto it = manikin_.begin<BodyPartCOG>(), stop = manikin_.end<BodyPartCOG>(); it != stop;
         ++it) {
      // Tells the part that the measure posture is already in place. Its getMass() clears the
      // flag, so it is set anew for each part; without it a part with no cached mass would read
      // the file itself.
      it->setMeasurePostureLoaded();
      mass += it->getMass();
    }
  }
  mass_ = mass;
  mass_valid_ = true;
  return mass_;
}

double MainBodyCOG::getDivisor() const {
  const double mass = getMass();
  if (mass == 0.0) throw MassCalculationException("MainBodyCOG", __LINE__, 31, getName());
  return mass;
}

const std::vector<const BodyPartCOG*>& MainBodyCOG::parts() const {
  const unsigned long generation = manikin_.getStructureGeneration();
  if (parts_valid_ && parts_generation_ == generation) return parts_;
  parts_.clear();
  const NSModelFoundation::BasicManikin& manikin = manikin_;
  for (auto it = manikin.begin<BodyPartCOG>(), stop = manikin.end<BodyPartCOG>(); it != stop; ++it)
    parts_.push_back(&*it);
  // Stamped only after the list is full: if gathering throws, the old generation remains and the
  // next call gathers again.
  parts_generation_ = generation;
  parts_valid_ = true;
  return parts_;
}

Point3d MainBodyCOG::getWorldCoordinates() const {
  const double mass = getDivisor();
  Point3d sum;
  // Masses 2 and 6 with centres at x = 1 and x = 5 give the sum 32, and 32 / 8 puts the body
  // centre at x = 4.
  for (const BodyPartCOG* part : parts()) sum += part->getWorldCoordinates() * part->getMass();
  cacheWorldCoordinates(sum / mass);
  return cachedWorldCoordinates();
}

DOFSet MainBodyCOG::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  DOFSet result;
  for (const BodyPartCOG* centre : parts()) {
    const DOFSet part = centre->getInfluencingDOFs(type);
    result.insert(part.begin(), part.end());
  }
  return result;
}

DOFPointMap MainBodyCOG::getDerivatives(const DOFSet& dofs) const {
  const double mass = getDivisor();
  // Sums by position in `dofs`: every part answers with exactly these keys
  // in this order.
  std::vector<Point3d> sums(dofs.size());
  for (const BodyPartCOG* centre : parts()) {
    const double part_mass = centre->getMass();
    const DOFPointMap part = centre->getDerivatives(dofs);
    std::size_t k = 0;
    for (const auto& entry : part) sums[k++] += entry.second * part_mass;
  }
  DOFPointMap result;
  std::size_t k = 0;
  for (const DegreeOfFreedom& dof : dofs) result.emplace_hint(result.end(), dof, sums[k++] / mass);
  return result;
}

void MainBodyCOG::getDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                                      Point3d* out) const {
  const double mass = getDivisor();
  sums_.assign(dofs.size(), Point3d());
  // Unlike the sums, this buffer is not cleared, so each part has to write all dofs.size() entries
  // before they are added.
  part_.resize(dofs.size());
  for (const BodyPartCOG* centre : parts()) {
    const double part_mass = centre->getMass();
    centre->getDenseDerivatives(dofs, set, part_.data());
    for (std::size_t k = 0; k < dofs.size(); ++k) sums_[k] += part_[k] * part_mass;
  }
  for (std::size_t k = 0; k < dofs.size(); ++k) out[k] = sums_[k] / mass;
}

}  // namespace NSCommonCode

#include "ngkernel/common_code/posture_prediction/restrictions/body_object_dep_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::BasicManikin;

using NSModelFoundation::BodyPoint;
using NSModelFoundation::SimpleBodyPart;

// A body point of the name wins over a simple body part of the name; a part
// binds through a new adapter when it has an end point.  Missing objects, a
// name with an unknown owner and a failing adapter leave it unbound.
template <>
void BodyObjectDepRestriction<BodyPoint>::updateManRef(BasicManikin* manikin) {
  Restriction::updateManRef(manikin);
  deleteAdapters();
  body_object_ = nullptr;
  if (manikin) {
    try {
      body_object_ = manikin->find<BodyPoint>(body_object_name_);
      if (!body_object_) {
        if (SimpleBodyPart* part = manikin->find<SimpleBodyPart>(body_object_name_)) {
          if (part->getEndPoint()) {
            try {
              body_part_adapter_ = std::make_unique<BodyPart2BodyPointAdapter>(*part);
              body_object_ = body_part_adapter_.get();
            } catch (const NSModelFoundation::BaseException&) {
              deleteAdapters();
              body_object_ = nullptr;
            }
          }
        }
      }
    } catch (const BasicManikinException&) {
      deleteAdapters();
      body_object_ = nullptr;
    }
  }
  updateStatus();
}

template class BodyObjectDepRestriction<BodyPoint>;
template class BodyObjectDepRestriction<NSModelFoundation::Joint>;
template class BodyObjectDepRestriction<NSModelFoundation::AbstractBodyPart>;
template class BodyObjectDepRestriction<NSModelFoundation::CompoundBodyPart>;

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

// The objects of a manikin that a stored node can be restored into, in one
// fixed order, for the fuzz target of `restore` and the writer of its seeds:
// the manikin, its inner model, its attributes, its task (when it has one),
// its attached objects (skin, point containers, ...), its surfaces, its simple
// body parts, their start joints and its first body points.
#ifndef KORVEL_FUZZ_RESTORE_TARGETS_H
#define KORVEL_FUZZ_RESTORE_TARGETS_H

#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attr_list.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"

namespace fuzz_support {

// The restriction set of the manikin's attribute "Task", or null.
inline NSCommonCode::NSPosturePrediction::RestrSet* TaskOf(
    NSModelFoundation::BasicManikin& manikin) {
  using TaskAttr = NSModelFoundation::Attribute<NSCommonCode::NSPosturePrediction::RestrSet*>;
  auto* attribute =
      dynamic_cast<TaskAttr*>(manikin.getAttrList().findAttribute(NSModelFoundation::kAttrTask));
  return attribute ? attribute->get() : nullptr;
}

inline std::vector<NSModelFoundation::Storable*> RestoreTargets(
    NSModelFoundation::BasicManikin& manikin) {
  using namespace NSModelFoundation;
  std::vector<Storable*> targets{&manikin, &manikin.getInnerModel(), &manikin.getAttrList()};
  if (auto* task = TaskOf(manikin)) targets.push_back(task);
  for (AttachedObject* object : manikin.getAttachedObjects()) targets.push_back(object);
  for (auto it = manikin.begin<SurfDescr>(); it != manikin.end<SurfDescr>(); ++it)
    targets.push_back(&*it);
  std::vector<Storable*> joints;
  for (auto it = manikin.begin<SimpleBodyPart>(); it != manikin.end<SimpleBodyPart>(); ++it) {
    targets.push_back(&*it);
    if (Joint* joint = it->getStartJoint()) joints.push_back(joint);
  }
  targets.insert(targets.end(), joints.begin(), joints.end());
  int points = 0;
  for (auto it = manikin.begin<BodyPoint>(); it != manikin.end<BodyPoint>() && points < 8;
       ++it, ++points)
    targets.push_back(&*it);
  return targets;
}

}  // namespace fuzz_support

#endif  // KORVEL_FUZZ_RESTORE_TARGETS_H

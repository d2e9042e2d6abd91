// One row of a skin surface given by a whole skin slice: its points in the
// order of their numbers, starting at a chosen point and running up or
// down.  Read only while a body-point based surface reads its iso lines
// (the name mapper of the surface is in force then).
//
// Element "SlicedSkinSurfIsoLine": "Name" (a slice of the manikin's first
// sliced skin), "Ascending" (0: descending), the optional "FirstPoint"
// (1-based, default 1; n + 1 means 1).  SlicedSkinException 17 without a
// skin or slice, for a FirstPoint outside 1..n+1, and for point numbers that
// are not exactly 1..n.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_SLICED_SKIN_SURF_ISO_LINE_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_SLICED_SKIN_SURF_ISO_LINE_H

#include <string>

#include "ngkernel/model_foundation/manikin/bp_based_surf_descr.h"

namespace NSCommonCode {
namespace NSSkin {

class SlicedSkinSurfIsoLine : public NSModelFoundation::BPBasedSurfDescr::GenericIsoLine {
 public:
  SlicedSkinSurfIsoLine(const NSModelFoundation::IModelNode& node, const std::string& prefix);
  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& prefix);
  static std::string getClassName() { return "SlicedSkinSurfIsoLine"; }
  std::string getClassNameForObject() const override { return getClassName(); }
};

}  // namespace NSSkin
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_SLICED_SKIN_SURF_ISO_LINE_H

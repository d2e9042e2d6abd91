// An explicitly defined collision-detection approximation: one
// "KorvelCDApprox" element of a manikin's approximation definition file,
// evaluated at the manikin's current posture.  Its radii are half the
// distances between named points (times a factor), its end points a
// weighted mean of two named points or the centroid of the six radius
// points of that end; point names are body points of the manikin or
// "Center" followed by a skin slice name (the slice's centre).  The
// geometry is captured in the parent's local frame at creation and then
// follows the parent.
//
// Element attributes (factors are doubles; the Factor and Point attributes
// are optional, everything else is required):
//   StartRadiusX1/X2/XFactor, ...Y..., ...Z...  start radii
//   EndRadiusX1/X2/XFactor, ...Y..., ...Z...    end radii
//   StartPoint1, StartPoint2, StartFactor (0.5)  start point
//   EndPoint1, EndPoint2, EndFactor (0.5)        end point
//   Parent                                       the simple body part
//   Description                                  the approximation's name
//
// The names resolve against the reading context (setContext, or a
// ContextGuard), which the factory sets while it reads the file.  Errors:
// KorvelException 72 without context manikin, or for a "Center" name
// without context skin; 111 for a slice the skin does not hold;
// BasicManikinException 1 for an unknown body point or parent.  The class
// is registered as "KorvelCDApprox" but cannot be saved or restored
// (KorvelException 70).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_COLLISION_KORVEL_CD_APPROX_H
#define KORVEL_NGKERNEL_COMMON_CODE_COLLISION_KORVEL_CD_APPROX_H

#include <string>

#include "base/vector.h"
#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/o_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace NSModelFoundation {
class BasicManikin;
class SimpleBodyPart;
}  // namespace NSModelFoundation

namespace NSCommonCode {
namespace NSSkin {
class SlicedSkin;
}
}  // namespace NSCommonCode

namespace NSKorvel {

class KorvelCDApprox : public NSModelFoundation::Storable,
                       public NSCommonCode::CollisionDetectApproximation {
 public:
  // The evaluated element: local end points, radii, parent and name.
  struct CDInfo {
    Point3d start;
    Point3d end;
    double start_rx = 0, start_ry = 0, start_rz = 0;
    double end_rx = 0, end_ry = 0, end_rz = 0;
    const NSModelFoundation::SimpleBodyPart* parent = nullptr;
    std::string description;
  };

  // Sets the reading context for its lifetime and clears it on leaving,
  // also when an element fails.
  class ContextGuard {
   public:
    ContextGuard(const NSModelFoundation::BasicManikin* manikin,
                 const NSCommonCode::NSSkin::SlicedSkin* skin);
    ~ContextGuard();
    ContextGuard(const ContextGuard&) = delete;
    ContextGuard& operator=(const ContextGuard&) = delete;
  };

  // From the element, at the context manikin's current posture; the text
  // argument is not used.
  KorvelCDApprox(const NSModelFoundation::IModelNode& node, const std::string& prefix);
  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& prefix);
  static std::string getClassName() { return "KorvelCDApprox"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Not supported: KorvelException 70.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  void restore(const NSModelFoundation::IModelNode& node) override;

  // The approximation's name (its description); the storable part has none.
  using NSCommonCode::CollisionDetectApproximation::getName;

  static CDInfo getInfo(const NSModelFoundation::IModelNode& node);
  // The world position of a named point (see above).
  static Point3d resolvePoint(const std::string& name);

  // The process-wide reading context; null clears it.
  static void setContext(const NSModelFoundation::BasicManikin* manikin,
                         const NSCommonCode::NSSkin::SlicedSkin* skin);
  static const NSModelFoundation::BasicManikin* getContextManikin();
  static const NSCommonCode::NSSkin::SlicedSkin* getContextSkin();

 private:
  explicit KorvelCDApprox(const CDInfo& info);
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_COLLISION_KORVEL_CD_APPROX_H

// The producer of a manikin's collision-detection approximations, held by
// the manikin in its attribute "CDApproxFactory" and asked by everyone who
// needs the approximations (posture prediction, grasping, collision
// avoidance, the collision facade, the display).  The system's factory is
// KorvelCDApproxFactory; this is its interface, plus the display mesh of one
// approximation.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_COLLISION_CD_APPROX_FACTORY_H
#define KORVEL_NGKERNEL_COMMON_CODE_COLLISION_CD_APPROX_FACTORY_H

#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/render/render_geometry.h"

namespace NSModelFoundation {
class BasicManikin;
}

namespace NSCommonCode {

class CollisionDetectApproximation;

class CDApproxFactory {
 public:
  using ApproxList = std::vector<CollisionDetectApproximation*>;

  virtual ~CDApproxFactory() = default;
  // New approximations of the manikin; the caller owns them.  With
  // `unmerged` approximations that line up are not merged.
  virtual ApproxList createApproximations(const NSModelFoundation::BasicManikin& manikin,
                                          bool unmerged) const = 0;
  // A new copy of the factory.
  virtual CDApproxFactory* clone() const = 0;

  // The surface of `a` as a new triangle mesh in its parent's local
  // coordinates: 4·(resolution / 4) meridians, each of 2·(resolution / 4) + 2
  // points from the start cap's pole over both rims to the end cap's pole;
  // each point's normal is its offset from its end point (not normalised).
  // Fewer than 4 gives an empty mesh.
  static NSModelFoundation::TriangleMesh* createTriangleMesh(const CollisionDetectApproximation& a,
                                                             int resolution);
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_COLLISION_CD_APPROX_FACTORY_H

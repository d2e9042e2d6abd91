/*
 * Defines the pelvis in the kernel at the stored placement and prints that placement as text.
 * applyToManikin borrows the manikin's start element for this: it saves the element's position and
 * angles, moves it, sets the degrees of freedom and moves it back.
 */
#include "dbbmotsim/PelvisRestriction.h"

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSAnimCore {

PelvisRestriction::PelvisRestriction(const std::array<bool, 6>& fixed, const tVector3& origin,
                                     const tVector3& rotationAngles,
                                     const std::string& keyFrameName)
    : Restriction(keyFrameName, true),
      fixed_(fixed),
      origin_(origin),
      rotationAngles_(rotationAngles) {}

PelvisRestriction* PelvisRestriction::clone() const { return new PelvisRestriction(*this); }

int PelvisRestriction::applyToManikin(int manikin) const {
  tPelvisDOFs flags{};
  for (int i = 0; i < 3; ++i) {
    // One loop fills both halves: fixed_[1] sets rotation[1] and fixed_[4] sets translation[1].
    flags.rotation[i] = fixed_[i] ? JF_FIXED : JF_FREE;
    flags.translation[i] = fixed_[3 + i] ? JF_FIXED : JF_FREE;
  }
  t3DPoint savedPosition{};
  t3DVector savedAngles{};
  int rc = AC_GetStartElementCoordSys(manikin, savedPosition, savedAngles);
  // Nothing has been moved yet, so this return needs no restoring.
  if (rc != 0) return rc;
  rc = AC_SetStartElementCoordSys(
      manikin, t3DPoint{origin_[0], origin_[1], origin_[2]},
      t3DVector{rotationAngles_[0], rotationAngles_[1], rotationAngles_[2]});
  // The call takes no placement, so it must run while the start element stands at the target.
  if (rc == 0) {
    long ids[2] = {-1, -1};
    rc = static_cast<int>(KVS_SetPelvisDOFs(manikin, &flags, "", ids));
  }
  // The placement is restored whether or not the pelvis could be defined.
  const int restored = AC_SetStartElementCoordSys(manikin, savedPosition, savedAngles);
  // An earlier error takes precedence over one from restoring.
  return rc != 0 ? rc : restored;
}

std::ostream& PelvisRestriction::print(std::ostream& out) const {
  out << "PelvisRestriction: "
      << "DOFs=>";
  for (int i = 0; i < 6; ++i) out << (fixed_[i] ? 1 : 0) << (i < 5 ? " " : "");
  out << "<, "
      << "Origin=> ";
  AC_PrintVector3(out, origin_) << "<, "
                                << "RotationAngles=> ";
  AC_PrintVector3(out, rotationAngles_) << "<, ";
  return Restriction::print(out);
}

}  // namespace NSAnimCore

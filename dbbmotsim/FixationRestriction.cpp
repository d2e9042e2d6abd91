/*
 * Pins a named body point of a manikin to stored coordinates through a kernel fixation. The
 * position is read when applyToManikin runs, so a later setPosition has no effect on a fixation
 * already defined.
 */
#include "dbbmotsim/FixationRestriction.h"

#include "dbbmotsim/BaseException.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSAnimCore {

FixationRestriction::FixationRestriction(const std::string& bodyPointName, const tVector3& position,
                                         const std::string& keyFrameName, bool active)
    : Restriction(keyFrameName, active), bodyPointName_(bodyPointName), position_(position) {}

FixationRestriction* FixationRestriction::clone() const { return new FixationRestriction(*this); }

// The kernel's id for the new restriction stays in a local and is dropped, so a caller learns only
// success (0) or the exception.
int FixationRestriction::applyToManikin(int manikin) const {
  long id = -1;
  if (KVS_DefineFixRestri(manikin, bodyPointName_.c_str(), position_[0], position_[1], position_[2],
                          0.0, "", 0.0, &id) != KVSERR_OK)
    throw BaseException("FixationRestriction", __LINE__, 60, bodyPointName_);
  return 0;
}

std::ostream& FixationRestriction::print(std::ostream& out) const {
  out << "FixationRestriction: "
      << "BodyPointName=>" << bodyPointName_ << "<,"
      << "Position=>";
  AC_PrintVector3(out, position_) << "<, ";
  return Restriction::print(out);
}

}  // namespace NSAnimCore

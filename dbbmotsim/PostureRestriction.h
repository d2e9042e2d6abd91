// A snapshot of the active manikin's posture (the position of "GHZ" and
// every joint's angles), from which a POSTURE_RESTRICTION element becomes a
// pelvis restriction and one joint restriction per joint.
#ifndef KORVEL_DBBMOTSIM_POSTURERESTRICTION_H
#define KORVEL_DBBMOTSIM_POSTURERESTRICTION_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbbmotsim/Restriction.h"

namespace NS_XMLInputOutput {
class IModelNode;
}

namespace NSAnimCore {

class PostureRestriction {
 public:
  using tJointAngleMap = std::map<std::string, tVector3>;

  // Reads KeyFrameName and takes the snapshot; a failing lookup ends the
  // snapshot quietly with what was gathered (position (0, 0, 0) when "GHZ"
  // cannot be read or no manikin is active).
  explicit PostureRestriction(const NS_XMLInputOutput::IModelNode& node);
  PostureRestriction(const PostureRestriction&) = default;
  virtual ~PostureRestriction();
  virtual PostureRestriction* clone() const;

  const std::string& getKeyFrameName() const { return keyFrameName_; }
  const tVector3& getPosition() const { return position_; }
  const tJointAngleMap& getJointAngles() const { return jointAngles_; }

  // The pelvis restriction (all fixed, at the position and the angles of
  // "GHZ") and, in joint-name order, an active joint restriction for every
  // other joint.
  std::vector<std::unique_ptr<Restriction>> expand() const;

 private:
  std::string keyFrameName_;
  tVector3 position_{0.0, 0.0, 0.0};
  tJointAngleMap jointAngles_;
};

}  // namespace NSAnimCore

// The position of "GHZ" and the angles of every joint of the manikin:
// 0 success, 1 the position could not be read, 2 a joint name could not be
// mapped (what was gathered before stays).  A failing joint list is taken
// as empty.
int AC_ReadPostureSnapshot(long manikin, NSAnimCore::tVector3& position,
                           NSAnimCore::PostureRestriction::tJointAngleMap& angles);

#endif  // KORVEL_DBBMOTSIM_POSTURERESTRICTION_H

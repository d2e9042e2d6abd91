// One pose of an autonomous manikin's motion at a time index: anchored to a
// named link or placed by a base position and orientation, with the angles
// of the joints that the motion moves.
//
// The joint records are not the key frame's: whoever made them (the caller
// of setJointDataVec, or the caller of loadKeyFrame for the records read
// from a file) frees them.
#ifndef KORVEL_MISC_AUTONOM_KEYFRAME_H
#define KORVEL_MISC_AUTONOM_KEYFRAME_H

#include <string>
#include <vector>

#include "misc/autonom/Angle3D.h"
#include "misc/autonom/Base3D.h"
#include "misc/autonom/ErrorData.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/Vector3D.h"

// One joint of a key frame: link name, angles in degrees, priority.
struct CKeyFrameJointData {
  std::string name;
  CAngle3D angles;
  CPriority priority = static_cast<EPriority>(0);
};

class CKeyFrame : public CKey {
 public:
  // ED_FALSE and nothing changed for an empty identifier; otherwise stores
  // it and zeroes the base.
  ErrorData setAnchorLinkID(const std::string& identifier);
  // Stores both and empties the anchor identifier.  ED_TRUE.
  ErrorData setBase(const CVector3D& position, const CAngle3D& orientation);
  // A new, empty list; ED_FALSE for an empty given list, otherwise the
  // given records (the same pointers) appended and ED_TRUE.
  ErrorData setJointDataVec(const std::vector<CKeyFrameJointData*>& records);

  const std::string& getAnchorLinkID() const { return anchor_; }
  const CVector3D& getBasePosition() const { return position_; }
  const CAngle3D& getBaseOrientation() const { return orientation_; }
  const std::vector<CKeyFrameJointData*>& getJointDataVec() const { return joints_; }

  // Reads a key frame file: "!VHMOT" and a version, "TIME_INDEX" and the
  // time, one word, then "ANCHOR" and the link, or "POSITION" x y z and
  // "ORIENTATION" x y z (in degrees), then records of "LINK_ID" name,
  // "ANGLE" x y z and "PRIORITY" keyword up to the first other token.
  // ED_TRUE on success; ED_FALSE otherwise, keeping what was set before the
  // failure (the records read so far included).
  ErrorData loadKeyFrame(const std::string& path);

 private:
  ErrorData readFile(FILE* file);

  std::string anchor_;
  CVector3D position_;
  CAngle3D orientation_;
  std::vector<CKeyFrameJointData*> joints_;
};

#endif  // KORVEL_MISC_AUTONOM_KEYFRAME_H

// The reference finger postures of the grip modes, one list of the 15
// finger joint angles per body side and grip, kept for the whole process
// once the kernel's grasp function has produced it.
#ifndef KORVEL_MISC_PROCESS_MIRTH_MIRTHFINGERPOS_H
#define KORVEL_MISC_PROCESS_MIRTH_MIRTHFINGERPOS_H

#include <array>
#include <map>
#include <vector>

#include "misc/process/mirth/MirthManName.h"

// A joint's angles x, y, z in degrees, as the kernel reports them.
typedef std::array<double, 3> tMirthAngles;
typedef std::vector<tMirthAngles> tMirthAngleList;

class MirthFingerPos {
 public:
  static MirthFingerPos& getInstance();

  // Side 1 is the right hand, 0 the left; any other side is MirthError 7.
  bool postureExists(tMirthBodySide side, long gripMode) const;
  // MirthError 6 when no posture is stored for the grip.
  const tMirthAngleList& getPosture(tMirthBodySide side, long gripMode) const;
  // Stores a copy, replacing an earlier one.
  void savePosture(tMirthBodySide side, long gripMode, const tMirthAngleList& angles);
  // Forgets every stored posture (a fresh start for the next check).
  void clear();

 private:
  MirthFingerPos() = default;
  ~MirthFingerPos() = default;
  MirthFingerPos(const MirthFingerPos&) = delete;
  MirthFingerPos& operator=(const MirthFingerPos&) = delete;

  const std::map<long, tMirthAngleList>& postures(tMirthBodySide side) const;

  std::map<long, tMirthAngleList> right_;
  std::map<long, tMirthAngleList> left_;
};

#endif  // KORVEL_MISC_PROCESS_MIRTH_MIRTHFINGERPOS_H

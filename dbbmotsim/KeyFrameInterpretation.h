// The key-frame table: the process-wide map from key-frame name to the
// 0-based frame index of the current reference motion (-1 stands for every
// frame), filled from a trial's key-frame table and the key-frame
// definitions of the calculation process settings before a reference motion
// is adapted.  One motion simulation at a time.
#ifndef KORVEL_DBBMOTSIM_KEYFRAMEINTERPRETATION_H
#define KORVEL_DBBMOTSIM_KEYFRAMEINTERPRETATION_H

#include <map>
#include <string>

namespace NSAnimCore {

// How a key-frame definition's number is read.
enum KeyFrameInterpretationType { KFI_RELATIVE = 0, KFI_ABSOLUTE = 1, KFI_ALL = 2 };

struct KeyFrameDefinition {
  double number = 0.0;
  KeyFrameInterpretationType interpretation = KFI_RELATIVE;
};

// The key-frame identification of the calculation process settings: its import
// function ("TRIAL_KEY_FRAME_TABLE" reads the trial's table) and its
// KEY_FRAME definitions by name.
struct KeyFrameIdentification {
  std::string importFunction;
  std::map<std::string, KeyFrameDefinition> keyFrames;
};

}  // namespace NSAnimCore

// Reads a trial key-frame table (columns "KeyFrameName", "KeyFrameNumber"
// counted from 1) into table (name -> number - 1; a later row of a name
// wins).  A table without rows throws BaseException 63 with the path.
void AC_ReadKeyFrameTable(const std::string& path, std::map<std::string, int>& table);

// Refills the key-frame table for a reference motion of n frames: the trial
// table of keyFrameTablePath first (when the import function asks for it),
// then every definition in name order (RELATIVE (n - 1) x number, ABSOLUTE
// number - 0.5, both truncated toward zero; ALL -1), except "START" and "END"
// when the trial table holds them.  A failure leaves the table empty.
void AC_InterpretKeyFrames(const NSAnimCore::KeyFrameIdentification& identification, int n,
                           const std::string& keyFrameTablePath);

// The key-frame table as the last interpretation left it.
const std::map<std::string, int>& AC_GetKeyFrameTable();

#endif  // KORVEL_DBBMOTSIM_KEYFRAMEINTERPRETATION_H

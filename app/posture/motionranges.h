// Ranges of motion: the user's list of joint ranges (one record per joint in
// the kernel's joint order), its editing in the flexibility appearance of
// the move-joint window, the range-of-motion file (versions
// "RANGE_OF_MOTION_1_0" and "RANGE_OF_MOTION_1_1"), the configuration
// section "USER_RANGE_OF_MOTION", the reset to a flexibility percentile and
// the widening of all ranges to a posture data set.  GUI thread only.
//
// Range-of-motion file (CR LF line ends, written beside the target and
// renamed into place):
//   RANGE_OF_MOTION_1_1
//   <generic joint> = <lx>, <ux>, <ly>, <uy>, <lz>, <uz>
//   ...
//   EOF
// An absent X or Y is ", , ", an absent Z ",".  Version 1.0 files (and
// configuration files older than 3.9) hold the Z limits of "GSPL" and "GSPR"
// 90 degrees higher; they are lowered on reading.
//
// Ranges of motion: the user's list of joint ranges, the range-of-motion file
// (versions 1.0 and 1.1, CR LF, written beside and renamed; a refused file
// leaves the list), the section "USER_RANGE_OF_MOTION" (written for expert
// users only), limit edits of the move-joint window (348, 349, information 36,
// the mirrored joint when keep-symmetrical is on), the reset to a flexibility
// and the widening to a posture data set.
#ifndef KORVEL_APP_POSTURE_MOTIONRANGES_H
#define KORVEL_APP_POSTURE_MOTIONRANGES_H

#include <cstdio>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"

// One joint's range record.
struct JointRange {
  long id = -1;            // -1: not yet mapped
  std::string individual;  // empty: none
  std::string generic;     // empty: none
  int valid = 0;           // filled from the kernel or a file
  t3DDof limits{};         // present, movable, lower/upper per X, Y, Z (degrees)
};

// What the move-joint window lends this module: setting the shown joint
// again (without an undo entry), redrawing its arcs, ending the mode.
struct tMotionRangesHooks {
  int (*reselect)(const char* generic) = nullptr;
  int (*redrawArcs)() = nullptr;
  int (*endMode)() = nullptr;
};
void KV_MotionRangesSetHooks(const tMotionRangesHooks& hooks);

// The user's list (empty until first filled) and whether it exists.
const std::vector<JointRange>& KV_MotionRangesList();
bool KV_MotionRangesListExists();
// Empties and forgets the list, the current record and the status (tests).
void KV_MotionRangesReset();

// The record of the joint the window shows (null when none).
JointRange* KV_MotionRangesCurrent();
// Makes the current record that of `name` filled from the kernel and shows
// it (reselect: the joint is set again through the hook).  0 or the fill's
// error; an empty name clears the current record.
int KV_MotionRangesSetCurrent(const char* name, int reselect);

// Record parsing shared by the file and the section, on the configuration
// tokenizer's open input: 0, 83 syntax error, 913 empty section.
int KV_MotionRangesParseRecords(std::vector<JointRange>* list, int correction);
// The record lines of the file format (no version line, no "EOF"), each
// ended by `lineEnd`.
std::string KV_MotionRangesRecordLines(const std::vector<JointRange>& list, const char* lineEnd);

// A limit entry edited to `text`: code 11 to 13 lower, 21 to 23 upper limit
// of X, Y, Z.  0, 3 no current record, 43 not a number, 348 outside
// [-180, 180], 1 the record was refused (349 shown) and restored, or the
// kernel's failure.
int KV_MotionRangesSetLimitText(int code, const char* text);
// The keep-symmetrical flag (the window's check box sets it through button 3).
void KV_MotionRangesSetKeepSymmetrical(int on);
// Resets the list to a flexibility percentile (the kernel's), then frees the
// limits again (FLEX_FREE).  0, 10, 23.
int KV_MotionRangesResetToFlexibility(long flexibility);

extern "C" {

// The lower/upper limit entry of the move-joint window changed (11..13,
// 21..23): reads the entry and runs KV_MotionRangesSetLimitText.
int KV_MotionRangesLimitChanged(int code);
// The window's range buttons: 0 save, 1 open, 2 close, 3 keep symmetrical,
// 5 reset, 11..13/21..23 copy the angle into a limit.
int KV_MotionRangesButtonPressed(int code);
// Stores the range status (0 not modified, 1 modified, 2 loaded, 3 saved)
// and shows its text.  0.
int KV_MotionRangesSetStatus(int status);
int KV_MotionRangesGetStatus();
// Applies the list to the active manikin: 1 without a list, 10 without a
// manikin, else 0.
int KV_MotionRangeSetUserDefined();
// Registers "USER_RANGE_OF_MOTION".  0 or 23.
int KV_MotionRangesSetupInit();
// The section's writer and reader.
int KV_MotionRangesWriteSection(std::FILE* file);
int KV_MotionRangesReadSection(int early);
// The file's writer and reader (the file selections' callbacks): 0, 292
// overwrite refused, 347 cannot be written, 1 no ranges; 0, 13 cannot be
// opened, 83 not a range file or malformed (the list unchanged), 10.
int KV_MotionRangesSaveFile(const char* path);
int KV_MotionRangesLoadFile(const char* path);
// Widens every range of `manikin` so that the posture data set at `path`
// fits; *result (if given) 1 when widened.  0, 8, 13.
int KV_AdjustJointsRangesToPostureDataSet(long manikin, const char* path, int* result);

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_MOTIONRANGES_H

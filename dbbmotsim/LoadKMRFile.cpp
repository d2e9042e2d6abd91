/*
 * Loads a recorded motion into the in-betweening module and, on request, plays it frame by frame
 * to sample joint angles and the "GHZ" point into trajectories. The progress callback and its
 * range sit in static state and are set before the load. Trimming is a separate step that works on
 * the key frames currently loaded for the manikin and returns a time computed from what is left.
 */
#include "dbbmotsim/LoadKMRFile.h"

#include <map>
#include <vector>

#include "base/str.h"
#include "dbbmotsim/AnimSequence.h"
#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "dbbmotsim/MotionSelectionKern.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/keyframe_files.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

struct LoaderProgress {
  tACProgressCallback callback = nullptr;
  int start = 0;
  int end = 0;
};

LoaderProgress& Progress() {
  static LoaderProgress progress;
  return progress;
}

// The joint list of one frame, released with the holder.
struct JointList {
  // A new holder is made for each frame, so its list is freed on every way out of the loop body.
  tListObject object{};
  ~JointList() { DestroyListObjectCont(&object, LT_JOINTS); }
};

}  // namespace

void AC_SetMotionRecorderProgressCallback(tACProgressCallback callback) {
  Progress().callback = callback;
}

// The motion recorder callback is not touched here or by AC_ClearProgressCallback; it has its own
// setter.
void AC_SetProgressCallback(tACProgressCallback callback) {
  AC_SetMotionSelectionProgressCallback(callback);
  AC_SetAnimSequenceProgressCallback(callback);
}

void AC_ClearProgressCallback() { AC_SetProgressCallback(nullptr); }

// A range outside 0 to 100 or in the wrong order is ignored, and the previous one stays in force.
void AC_SetMotionRecorderProgressRange(int start, int end) {
  if (0 <= start && start <= end && end <= 100) {
    Progress().start = start;
    Progress().end = end;
  }
}

int AC_LoadKorvelMotionRecorderFile(long manikin, const std::string& path, double frameDuration,
                                    const t3DVector& rotation,
                                    NSAnimCore::tMovementTrajectories& result, bool record) {
  // Working on a copy keeps the callback and range constant for this load, even if the callback
  // sets new ones.
  const LoaderProgress progress = Progress();
  result.duration = 0.0;
  long rc = TW_InitInBetweening(manikin);
  if (rc != 0) return static_cast<int>(rc);
  if ((rc = TW_DeleteAllKeyFrames(manikin)) != 0) return static_cast<int>(rc);
  // The callback's answer is ignored here; a request to abort counts only inside the frame loop.
  if (progress.callback) progress.callback(progress.start);
  if ((rc = TW_LoadKeyFramesModelCheck(manikin, path.c_str(), -2, 0)) != 0)
    return static_cast<int>(rc);
  if (TW_GetNumOfFrames(manikin) <= 0) return 23;

  // A placement failure does not stop the load.
  AC_PlaceKeyFrameMotion(manikin, t3DVector{0, 0, 0}, rotation);

  const long n = TW_GetNumOfFrames(manikin);
  // There is one interval fewer than frames: 51 frames of 0.04 last 2.0.
  result.duration = static_cast<double>(n - 1) * frameDuration;
  TW_SetTimeInformation(manikin, 0.0, frameDuration, 0);
  // Without recording, the key frames stay loaded and in-betweening stays initialised; the
  // recording path deletes and closes them at its end.
  if (!record) return 0;

  long ghz = 0;
  if (KVS_MapName2Id(manikin, MPM_JOINT, "GHZ", &ghz) != KVSERR_OK) return 23;

  // A one-frame motion reports the end of the range once.
  const double step =
      n > 1 ? static_cast<double>(progress.end - progress.start) / static_cast<double>(n - 1)
            : static_cast<double>(progress.end - progress.start);
  double percentage = progress.start + step;
  double t = 0.0;
  bool first = true;
  std::map<long, tTrajectory*> byJoint;  // lookups only; the order is the list's
  tTrajectory* ghzTrajectory = nullptr;
  for (long i = 1; i <= TW_GetNumOfFrames(manikin); ++i) {
    // A non-zero answer aborts. The key frames and in-betweening are cleaned up before the throw,
    // since nothing after it would run.
    if (progress.callback && progress.callback(static_cast<int>(percentage + 0.5)) != 0) {
      TW_DeleteAllKeyFrames(manikin);
      TW_DeInitInBetweening(manikin);
      throw NSAnimCore::BaseException("LoadKMRFile", 156, 55,
                                      "user abort in AC_LoadKorvelMotionRecorderFile()");
    }
    // The posture must be computed before the angles and the point are read, because both queries
    // ask the manikin for its present state.
    TW_CalcPosture(manikin, i);
    JointList joints;
    tJointAngleList& list = joints.object.joints;
    if (KVS_GetJointAngleList(manikin, &list) == KVSERR_OK) {
      // Trajectories are created from the first frame whose joint list can be read, and they are
      // appended to whatever result already holds.
      if (first) {
        first = false;
        for (int j = 0; j < list.count; ++j) {
          char* name = nullptr;
          if (KVS_MapId2Name(manikin, MPM_JOINT, list.ids[j], OF_GENERIC, &name) == KVSERR_OK &&
              name) {
            result.jointTrajectories.emplace_back(name);
            // The map stores addresses of elements in jointTrajectories, so these must stay put
            // while further ones are added.
            byJoint[list.ids[j]] = &result.jointTrajectories.back();
          }
          StrFreeF2(&name, __FILE__, __LINE__);
        }
        result.bodyPointTrajectories.emplace_back("GHZ");
        ghzTrajectory = &result.bodyPointTrajectories.back();
      }
      for (int j = 0; j < list.count; ++j) {
        // Joints that had no name, or were not in that first list, have no trajectory and are
        // skipped.
        const auto it = byJoint.find(list.ids[j]);
        if (it != byJoint.end())
          it->second->addSample(t, {list.angles[j][0], list.angles[j][1], list.angles[j][2]});
      }
      t3DPoint c{};
      if (ghzTrajectory && KVS_GetBodyPointCoords(manikin, ghz, &c) == KVSERR_OK)
        ghzTrajectory->addSample(t, {c.x, c.y, c.z});
    }
    // Time advances even when a frame gave no samples, so later samples keep their proper times.
    t += frameDuration;
    percentage += step;
  }
  if ((rc = TW_DeleteAllKeyFrames(manikin)) != 0) return static_cast<int>(rc);
  return static_cast<int>(TW_DeInitInBetweening(manikin));
}

// Deletes from the back first so that the numbers of the front key frames do not shift. With 10
// key frames, start 3 and end 8, it removes 10 and 9, then the first one twice, which leaves the
// former 3 to 8.
double AC_TrimReferenceKeyFrames(int startKeyFrame, int endKeyFrame, long manikin) {
  for (long k = TW_GetNumOfKeyFrames(manikin); k > endKeyFrame && k >= 1; --k)
    TW_DeleteKeyFrame(manikin, k);
  for (int i = 1; i < startKeyFrame; ++i)
    if (TW_GetNumOfKeyFrames(manikin) <= 0 || TW_DeleteKeyFrame(manikin, 1) != 0) break;
  double startTime = 0.0, step = 0.0;
  long mode = -1;
  // Queried after the deletions; mode 0 counts the remaining key frames and mode 1 the frames.
  TW_GetTimeInformation(manikin, &startTime, &step, &mode);
  long count = 0;
  if (mode == 0)
    count = TW_GetNumOfKeyFrames(manikin);
  else if (mode == 1)
    count = TW_GetNumOfFrames(manikin);
  return static_cast<double>(count - 1) * step - startTime;
}

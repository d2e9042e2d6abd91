// The in-between animation's hands on their way past the body.
//
// Blending a key posture into the next one turns each joint on its own
// shortest way; the hand then follows whatever arc the arm's joints make
// together, and between a reach in front of the body and an arm hanging at
// the side that arc can run through the thighs, the pelvis or the trunk,
// or across the body's middle.  For every section between two key frames
// the hands are checked at the section's frames (at most 24 of them,
// evenly spread) against the manikin's own sliced skin: the wrist, the
// grasp point and the middle fingertip of each hand against the trunk
// (pelvis to chest, one skin) and both thighs.  A hand may come no closer
// to them than the clearance (the wrist skin's radius and 10 mm), or than
// it is at the closer key frame; a hand on its own side of the body's
// middle at both key frames stays on it.  Where a frame breaks that, the
// elbow is bent further on the way, by an angle that grows from nothing at
// the first key frame to its largest (half way, or a quarter of the way
// from either end) and falls back to nothing at the next: the key frames
// stay as they are.  The smallest bend, in steps of 10 degrees up to 90
// and within the elbow's limits, that clears every frame without making
// the wrist jump is taken; when none does, the one that comes nearest.
// The upper arm keeps its straight course: the shoulder is not moved.
#ifndef KORVEL_MISC_MOTION_INBETWEEN_PATH_H
#define KORVEL_MISC_MOTION_INBETWEEN_PATH_H

#include <functional>
#include <vector>

#include "base/geomtypes.h"
#include "misc/motion/inbetween_store.h"

namespace NSKorvelMisc {

// A point's distance from the skin of one body part (millimetres; negative
// inside).  The part's skin is its rings (each a closed polygon of points,
// in order along the part) joined ring to ring by straight lines between
// points of the same index; beyond the first and the last ring it ends in a
// flat cap.  Infinity for a part of fewer than two rings.
double TwSkinDistance(const std::vector<std::vector<t3DPoint>>& rings, const t3DPoint& p);

// The clearance the hands keep from the body: the mean radius of the
// manikin's wrist ring (its first hand ring) and 10 mm; 0 when the manikin
// has no wrist ring.
double TwArmClearance(long manikin);

// Plans the bends of the section from `a` to `b` with `frames` frames
// between them; `blend(u, out)` gives the straight blend at the fraction u
// of the way (0 on success).  The manikin's posture is changed on the way;
// nothing is planned (no bend) where a step fails.
std::vector<TwArmLift> TwPlanArmLifts(long manikin, const TwKeyFrame& a, const TwKeyFrame& b,
                                      long frames,
                                      const std::function<long(double, TwKeyFrame&)>& blend);

// Bends the elbows of `posture` (the straight blend at u) by their bends
// at u.  False for a bend of a joint the posture lacks.
bool TwApplyArmLifts(long manikin, const std::vector<TwArmLift>& lifts, double u,
                     TwKeyFrame& posture);

// Sets the manikin's joint angles and root position to `posture`.
bool TwApplyPosture(long manikin, const TwKeyFrame& posture);

}  // namespace NSKorvelMisc

#endif  // KORVEL_MISC_MOTION_INBETWEEN_PATH_H

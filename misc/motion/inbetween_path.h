// The in-between animation's arms on their way past the body.
//
// Blending a key posture into the next one turns each joint on its own
// short way; the arm then follows whatever arc its joints make together,
// and between a reach in front of or across the body and an arm hanging
// at the side that arc can run through the thighs, the pelvis or the
// trunk, or across the body's middle.  For every section between two key
// frames each arm is checked at the section's frames (at most 24 of them,
// evenly spread) against the manikin's own sliced skin: the elbow, three
// points along the forearm, the wrist, the grasp point and the middle
// fingertip against the trunk (pelvis to chest, one skin) and both thighs.
// None may come closer to them than the clearance (the wrist skin's mean
// radius and 10 mm), or than it is at the closer key frame; a hand on its
// own side of the body's middle at both key frames stays on it.  A
// straight blend none of whose points comes nearer to a part than that and
// than the whole arm comes to it at either key frame stays the straight
// blend (a hand turning beside the thigh it hangs by may come a few
// millimetres nearer between the keys than at either).  Where a frame
// breaks that, the arm takes a way round: the elbow bent further and
// the shoulder's and the shoulder girdle's angles changed, each on an early
// and a late course that grows from nothing at the first key frame to its
// largest and falls back to nothing at the next, starting and ending with
// no speed; the key frames stay as they are, and every angle within its
// limits.  The frames of such a section are spread along the way so that
// the hand and the elbow both take even steps between them, as nearly as
// one spread can where they do not move in proportion (where the frames
// keep as clear there): the frames take even steps of the hand's and the
// elbow's shares of their whole ways, weighted from the hand alone to the
// elbow alone by tenths, the weighting that keeps each hand step within a
// quarter of its mean step and the elbow's nearest its own mean.  The way is searched from the straight blend on, a step of each
// change at a time (20 degrees, halved down to 5 where none gains), taking
// the one that lessens the shortfall most without a hand step longer than
// 1.5 times its mean step (or the straight blend's own unevenness), until
// every frame clears; where none does, the way that comes nearest.  That
// way is then shortened the same way, a step at a time taking the change
// that shortens the hand's way most and keeps as clear, without a jump.
// Where the frames paced along that way would keep less clear of the body
// than evenly spread (an angle held at its limit over part of its course
// bends the way between the frames searched), the way is searched on at
// the paced frames as well as the even ones, its jumps judged at the paced
// ones, and paced again (at most three times; then the first way stays,
// its frames evenly spread).  The ways are searched twice: for the hand
// alone, and again keeping the elbow and the wrist from rushing where the
// frames are paced for the hand (a step between frames longer than 1.5
// times its mean step, or than the straight blend's own unevenness): the
// shortening then takes no change that makes them rush more.  Both ways
// end in a last search (after each search at the paced frames too) that
// follows the way at four points between each two frames checked, paces
// the frames there as they will be paced, and lessens the step of the
// hand, the elbow or the wrist that strays farthest from its mean, until
// none strays more than 0.15 of it (short of a quarter by a margin: the
// frames are paced along a finer track still), while the hand's way grows
// by at most a tenth and to at most 1.45 times the straight line between
// the key frames' hands.  Besides the angles' changes it may let the
// shoulder or the elbow lead or lag the rest of the arm: that joint's own
// blend taken up to a quarter of the section ahead of the frame's place or
// behind it, on an early and a late course.  (An elbow that swings through
// a fast turn of the upper arm while the forearm turns back about it, the
// hand moving on slowly, steps evenly with the hand only where the
// shoulder's turn is spread along the way.)
// The second search leaves the shoulder girdle's protraction as the blend
// has it (drawn forward on a way round, the girdle carried the whole
// shoulder ahead within a few frames while the hand moved on slowly, and
// far beyond a person's range).  The second ways are taken where their
// frames keep clearer of the body, or as clear and move the elbow and the
// wrist more evenly, and are paced wherever the first ones are.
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

// The clearance the arms keep from the body: the mean radius of the
// manikin's wrist ring (its first hand ring) and 10 mm; 0 when the manikin
// has no wrist ring.
double TwArmClearance(long manikin);

// Plans the ways round the body of the section from `a` to `b` with
// `frames` frames between them; `blend(u, out)` gives the straight blend at
// the fraction u of the way (0 on success).  Where an arm takes a way
// round, `pace` (when given) gets the fraction of the way of each frame,
// from 0 at `a` to 1 at `b` (frames + 2 of them), spread so that the hand
// and the elbow take even steps along their ways; it stays empty where the frames keep their even spread in
// u.  The manikin's posture is changed on the way; nothing is planned where
// a step fails.
std::vector<TwArmLift> TwPlanArmLifts(long manikin, const TwKeyFrame& a, const TwKeyFrame& b,
                                      long frames,
                                      const std::function<long(double, TwKeyFrame&)>& blend,
                                      std::vector<double>* pace = nullptr);

// Changes the arms' joints of `posture` (the straight blend at u) by their
// ways round at u.  False for a joint the posture lacks.
bool TwApplyArmLifts(long manikin, const std::vector<TwArmLift>& lifts, double u,
                     TwKeyFrame& posture);

// Sets the manikin's joint angles and root position to `posture`.
bool TwApplyPosture(long manikin, const TwKeyFrame& posture);

}  // namespace NSKorvelMisc

#endif  // KORVEL_MISC_MOTION_INBETWEEN_PATH_H

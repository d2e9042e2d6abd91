// Key-frame in-betweening: the store registry, the key-frame operations, the
// frame tables and the blend of two key frames.
#include "misc/motion/inbetween.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <utility>

#include "base/memory.h"
#include "base/str.h"
#include "misc/motion/inbetween_path.h"
#include "misc/motion/inbetween_store.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSKorvelMisc {
namespace {

// Keeps one store of key frames per manikin and turns it into postures for single frames.
// TW_DefineKeyFrame and TW_ReplaceKeyFrame read the manikin's posture into the store,
// TwInterpolate finds the key frames around a frame number and blends them, and TW_CalcPosture
// puts the result on the manikin. Frame numbers come from tables that EnsureTables builds on
// demand, so a change to the number, order or frame counts of the key frames has to go with a call
// of Invalidate. Until TW_InitInBetweening has run for a manikin, TwFindStore finds no store for
// it. Positions and frame numbers count from 1 at the interface, the vectors behind them from 0.
constexpr long kOk = 0;
constexpr long kInvalid = 2;
// Some functions also give this code for a null out pointer, TW_GetNumFramesForKeyFrame and
// TW_GetTimeForAllFrames among them.
constexpr long kNoStore = 3;
constexpr long kNoMemory = 8;
constexpr long kInconsistent = 23;
constexpr long kPostureNotRead = 175;
constexpr long kPostureNotApplied = 180;
constexpr long kNotInitialised = 182;
// Serves both for angles in TW_InterpolateJointAngle and for the blend weights in TwInterpolate.
constexpr double kTolerance = 1e-6;

// Registry of the stores, ordered by manikin identifier; it exists from the
// first TW_InitInBetweening on.
bool g_registryExists = false;
std::map<long, TwStore>& Registry() {
  // Allocated once and not deleted, so the map stays usable while other static objects are
  // destroyed at exit.
  static auto* registry = new std::map<long, TwStore>;
  return *registry;
}

// Joint-index maps by manikin: generic joint name to list index.
std::map<long, std::map<std::string, long>>& JointMaps() {
  static auto* maps = new std::map<long, std::map<std::string, long>>;
  return *maps;
}

long KeyFrameCount(const TwStore& s) { return static_cast<long>(s.keyFrames.size()); }
bool IsKeyFrame(const TwStore& s, long k) { return k >= 1 && k <= KeyFrameCount(s); }

// Marks the frame tables as out of date; the next EnsureTables builds them anew and resets
// lastSection.
void Invalidate(TwStore& s) { s.initialized = false; }

// Bit for bit: a key frame saved or opened is kept as a copy, not read back.
bool SameKeyFrame(const TwKeyFrame& a, const TwKeyFrame& b) {
  return a.numOfFrames == b.numOfFrames && a.jointIds == b.jointIds && a.angles == b.angles &&
         a.location.x == b.location.x && a.location.y == b.location.y &&
         a.location.z == b.location.z && a.dynamics.jointIds == b.dynamics.jointIds &&
         a.dynamics.forces == b.dynamics.forces && a.dynamics.torques == b.dynamics.torques &&
         a.lengthLOV == b.lengthLOV && a.name == b.name;
}
bool SameAsFiled(const TwStore& s) {
  const TwStore::Filed& f = s.filed;
  // With nothing filed yet, an empty store counts as unchanged and the first key frame makes it
  // changed.
  if (!f.set) return s.keyFrames.empty();
  if (f.keyFrames.size() != s.keyFrames.size() || f.timeInfoSet != s.timeInfoSet) return false;
  // The three time values count only when time information is set; the flags themselves were found
  // equal above.
  if (s.timeInfoSet && (f.startTime != s.startTime || f.frameRate != s.frameRate ||
                        f.frameRateContext != s.frameRateContext))
    return false;
  for (size_t k = 0; k < s.keyFrames.size(); ++k)
    if (!SameKeyFrame(f.keyFrames[k], s.keyFrames[k])) return false;
  return true;
}

// The frame tables: frame number of each key frame and of the last frame of
// its section.
long EnsureTables(TwStore& s) {
  // The size check catches tables that no longer fit the key frames even though the flag is still
  // set.
  if (s.initialized && s.timeCode.size() == s.keyFrames.size()) return kOk;
  s.lastSection = 0;
  std::vector<long> timeCode, accum;
  try {
    timeCode.resize(s.keyFrames.size());
    accum.resize(s.keyFrames.size());
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  // Each section is its key frame plus the numOfFrames frames after it. Key frames with 4, 2 and 0
  // frames get timeCode 1, 6, 9 and accumFrames 5, 8, 9.
  long frame = 1;
  for (size_t k = 0; k < s.keyFrames.size(); ++k) {
    timeCode[k] = frame;
    accum[k] = frame + s.keyFrames[k].numOfFrames;
    frame = accum[k] + 1;
  }
  // Both tables are swapped in only when complete, so a failed allocation above leaves the old
  // ones and the flag untouched.
  s.timeCode.swap(timeCode);
  s.accumFrames.swap(accum);
  s.initialized = true;
  return kOk;
}

// Body point "GHZ", the manikin's root.
long RootPoint(long manikin, long* id) { return KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", id); }

// The manikin's current posture into `frame` (joints in map order, root
// position, line-of-sight length); false when a step fails.
bool ReadPosture(long manikin, TwKeyFrame& frame) {
  // Everything is gathered in locals and handed to `frame` at the very end, so a failed step
  // leaves it as it was. The frame count, name and dynamics of `frame` are not touched, which
  // TW_ReplaceKeyFrame relies on.
  long eye = 0;
  t3DAngle sightAngles{};
  double length = 0.0;
  if (KVS_GetSightInfo(manikin, &eye, &sightAngles, &length) != KVSERR_OK) return false;
  tJointAngleList list{};
  if (KVS_GetJointAngleList(manikin, &list) != KVSERR_OK) return false;
  bool ok = true;
  std::vector<long> ids(static_cast<size_t>(list.count), 0);
  std::vector<TwVector> angles(static_cast<size_t>(list.count), TwVector{0, 0, 0});
  for (int i = 0; ok && i < list.count; ++i) {
    long index = -1;
    // The place in the vectors comes from the cached joint map, not from the loop counter, so that
    // equal indices mean the same joint in two key frames. The range check catches a map built
    // from a longer joint list than the present one.
    if (TW_FindIndexByJointID(manikin, list.ids[i], &index) != kOk || index < 0 ||
        index >= list.count) {
      ok = false;
      break;
    }
    ids[static_cast<size_t>(index)] = list.ids[i];
    angles[static_cast<size_t>(index)] = {list.angles[i][0], list.angles[i][1], list.angles[i][2]};
  }
  // The joint list belongs to this function and is released through a list object before either
  // outcome is returned.
  tListObject object{};
  object.joints = list;
  DestroyListObjectCont(&object, LT_JOINTS);
  if (!ok) return false;
  long root = -1;
  t3DPoint location{};
  if (RootPoint(manikin, &root) != KVSERR_OK ||
      KVS_GetBodyPointCoords(manikin, root, &location) != KVSERR_OK)
    return false;
  frame.jointIds.swap(ids);
  frame.angles.swap(angles);
  frame.location = location;
  frame.lengthLOV = length;
  return true;
}

TwVector Blend(const TwVector& a, const TwVector& b, double wA, double wB) {
  return {wA * a[0] + wB * b[0], wA * a[1] + wB * b[1], wA * a[2] + wB * b[2]};
}

// Inserts copies of `entries` from 0-based index `at` on; the key frames
// stay as they were when memory runs out.
long InsertCopies(TwStore& s, size_t at, const std::vector<TwKeyFrame>& entries) {
  // The new sequence is built aside and swapped in. With key frames A, B, an entry X and `at` = 1
  // the result is A, X, B. `entries` is only copied, so a buffer can be pasted again.
  try {
    std::vector<TwKeyFrame> next;
    next.reserve(s.keyFrames.size() + entries.size());
    next.insert(next.end(), s.keyFrames.begin(), s.keyFrames.begin() + static_cast<long>(at));
    next.insert(next.end(), entries.begin(), entries.end());
    next.insert(next.end(), s.keyFrames.begin() + static_cast<long>(at), s.keyFrames.end());
    s.keyFrames.swap(next);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  Invalidate(s);
  return kOk;
}

void PrintKeyFrame(const TwKeyFrame& k) {
  std::printf("TWL_DumpKeyFrame: Begin\n");
  std::printf("TWL_DumpKeyFrame: numOfFrames=%ld\n", k.numOfFrames);
  std::printf("TWL_DumpKeyFrame: location=%f %f %f\n", k.location.x, k.location.y, k.location.z);
  std::printf("TWL_DumpKeyFrame: lengthLOV=%f\n", k.lengthLOV);
  for (size_t i = 0; i < k.jointIds.size(); ++i)
    std::printf("TWL_DumpKeyFrame: angles[%ld]=%f %f %f jointIds[%ld]=%ld\n", static_cast<long>(i),
                k.angles[i][0], k.angles[i][1], k.angles[i][2], static_cast<long>(i),
                k.jointIds[i]);
  std::printf("TWL_DumpKeyFrame: End\n");
}

}  // namespace

// The pointer refers to a map node: it stays valid when other manikins' stores are added or
// removed, and ends with TW_DeInitInBetweening for this manikin.
TwStore* TwFindStore(long manikin) {
  if (!g_registryExists) return nullptr;
  auto it = Registry().find(manikin);
  return it == Registry().end() ? nullptr : &it->second;
}

void TwSetTime(TwStore& s, double startTime, double frameRate, long frameRateContext) {
  s.startTime = startTime;
  s.frameRate = frameRate;
  s.frameRateContext = frameRateContext;
  // The values 0, 1 and 1 count as "no time information", even when a caller sets them on purpose.
  // TwMergeImport therefore overrides the flag with the one it read.
  s.timeInfoSet = !(startTime == 0.0 && frameRate == 1.0 && frameRateContext == 1);
}

// Brings s.importList into the key frames: position -2 replaces them all, -1 appends, and 1 to
// count + 1 inserts before that position. With three key frames, 4 appends as well and 5 is
// refused before anything changes.
long TwMergeImport(TwStore& s, long position) {
  size_t at = 0;
  if (position == -2) {
    at = 0;
  } else if (position == -1) {
    at = s.keyFrames.size();
  } else if (position >= 1 && position <= KeyFrameCount(s) + 1) {
    at = static_cast<size_t>(position - 1);
  } else {
    return kInvalid;
  }
  if (position == -2) {
    // Replace all key frames: build the new list first so that a failure
    // keeps the old one.
    try {
      std::vector<TwKeyFrame> next(s.importList);
      s.keyFrames.swap(next);
    } catch (const std::bad_alloc&) {
      return kNoMemory;
    }
    s.lastSection = 0;
    Invalidate(s);
  } else {
    const long code = InsertCopies(s, at, s.importList);
    if (code != kOk) return code;
  }
  // Reached only after the key frames went in, so a failed merge keeps the old time information
  // too. An import without time data leaves the store's own.
  if (s.importTime.read) {
    TwSetTime(s, s.importTime.startTime, s.importTime.frameRate, s.importTime.frameRateContext);
    s.timeInfoSet = s.importTime.infoSet;
  }
  return kOk;
}

namespace {

// The joints and the root of the posture at the fraction u of the way from
// key frame a to key frame b.
void BlendPosture(const TwStore& s, const TwKeyFrame& a, const TwKeyFrame& b, double u,
                  TwKeyFrame& r) {
  // u = 0 gives key frame a and u = 1 gives b; for u = 0.25 the weights are 0.75 and 0.25.
  const double wA = 1.0 - u, wB = u;
  // Joints are paired by index alone, so both key frames need equally many angles; TwInterpolate
  // checks this before it calls.
  r.jointIds = a.jointIds;
  r.angles.resize(a.angles.size());
  for (size_t i = 0; i < a.angles.size(); ++i) {
    // The plain blend stands for axes the joint does not have, and for the whole joint when its
    // limits cannot be read.
    r.angles[i] = Blend(a.angles[i], b.angles[i], wA, wB);
    t3DDof dof{};
    if (KVS_GetJointAngleLimits(s.manikin, a.jointIds[i], &dof) != KVSERR_OK) continue;
    if (dof.dofExists[0] && dof.dofExists[1] && dof.dofExists[2]) {
      // A joint that turns about three axes goes the shortest way from
      // one key rotation to the next: blending its three angles one by
      // one would swing a limb on a detour (through the trunk, say).
      t3DAngle from, to, blended;
      for (size_t d = 0; d < 3; ++d) {
        from[d] = a.angles[i][d];
        to[d] = b.angles[i][d];
      }
      if (KVS_BlendJointRotation(s.manikin, a.jointIds[i], &from, &to, wB, &blended) == KVSERR_OK) {
        for (size_t d = 0; d < 3; ++d) r.angles[i][d] = blended[d];
        continue;
      }
    }
    // Joints with fewer than three axes, and those whose rotation blend failed, are blended axis
    // by axis, with the limits deciding whether -180 and 180 are the same angle.
    for (int d = 0; d < 3; ++d)
      if (dof.dofExists[d])
        r.angles[i][static_cast<size_t>(d)] = TW_InterpolateJointAngle(
            a.angles[i][static_cast<size_t>(d)], b.angles[i][static_cast<size_t>(d)], wA, wB,
            dof.dofLimits[d][0], dof.dofLimits[d][1]);
  }
  r.location = {wA * a.location.x + wB * b.location.x, wA * a.location.y + wB * b.location.y,
                wA * a.location.z + wB * b.location.z};
  r.lengthLOV = wA * a.lengthLOV + wB * b.lengthLOV;
}

// The arms' lifts of section `sec` (from key frame a to b) and its frames'
// pace, planned once for the key frames as they are.
const TwSectionPlan& SectionPlan(TwStore& s, long sec, const TwKeyFrame& a, const TwKeyFrame& b) {
  TwSectionPlan& plan = s.plans[sec];
  // The plan keeps copies of what it was made from and is reused only while these are equal. That
  // is how a posture changed by TW_ReplaceKeyFrame, or a key frame moved to another section, leads
  // to a new plan without any call to drop the old one. An empty `from` marks a plan not made yet.
  const bool same = !plan.from.empty() && plan.frames == a.numOfFrames && plan.from == a.angles &&
                    plan.to == b.angles && plan.fromLocation.x == a.location.x &&
                    plan.fromLocation.y == a.location.y && plan.fromLocation.z == a.location.z &&
                    plan.toLocation.x == b.location.x && plan.toLocation.y == b.location.y &&
                    plan.toLocation.z == b.location.z;
  if (same) return plan;
  plan.from = a.angles;
  plan.to = b.angles;
  plan.fromLocation = a.location;
  plan.toLocation = b.location;
  plan.frames = a.numOfFrames;
  // The plan tries postures on the manikin: its own comes back afterwards.
  TwKeyFrame held;
  // The posture is restored below only if it could be read here; otherwise `held` is empty and
  // must not be applied.
  const bool read = ReadPosture(s.manikin, held);
  plan.lifts = TwPlanArmLifts(
      s.manikin, a, b, a.numOfFrames,
      [&](double u, TwKeyFrame& r) {
        BlendPosture(s, a, b, u, r);
        return 0L;
      },
      &plan.pace);
  if (read) TwApplyPosture(s.manikin, held);
  return plan;
}

}  // namespace

// Computes frame f into `out`, which is assigned only on success. `arms` chooses the planned way
// with arm lifts instead of the plain blend; planning tries postures on the manikin, so it needs
// one that can be moved.
long TwInterpolate(TwStore& s, long f, TwKeyFrame& out, bool arms) {
  const long code = EnsureTables(s);
  if (code != kOk) return code;
  const long n = KeyFrameCount(s);
  // The upper bound includes the frames behind the last key frame, which TW_GetNumOfFrames does
  // not count.
  if (n == 0 || f < 1 || f > s.accumFrames[static_cast<size_t>(n - 1)]) return kInvalid;
  // The search starts at the section used last, so stepping through neighbouring frames needs few
  // steps. With accumFrames 5, 8, 9 and frame 7 it moves from section 0 to section 1.
  long sec = s.lastSection < n ? s.lastSection : 0;
  bool forward = false;
  while (f > s.accumFrames[static_cast<size_t>(sec)] && sec < n - 1) {
    ++sec;
    forward = true;
  }
  // Going back is needed only if the first loop did not advance: after an advance f is already
  // past the end of the previous section.
  if (!forward)
    while (sec > 0 && f <= s.accumFrames[static_cast<size_t>(sec - 1)]) --sec;
  s.lastSection = sec;
  const TwKeyFrame& a = s.keyFrames[static_cast<size_t>(sec)];
  // Behind the last key frame the blend runs towards the first one. With a single key frame a and
  // b are the same object.
  const TwKeyFrame& b = s.keyFrames[sec + 1 < n ? static_cast<size_t>(sec + 1) : 0];
  if (a.angles.size() != b.angles.size() || a.jointIds.size() != a.angles.size())
    return kInconsistent;
  // A key frame b without forces is accepted and handled below; one that has them must have as
  // many as a.
  if (!b.dynamics.jointIds.empty() && b.dynamics.size() != a.dynamics.size()) return kInconsistent;
  const long into = f - s.timeCode[static_cast<size_t>(sec)];
  // The divisor is one more than the frames between, because the next key frame is a step of its
  // own. With 3 frames between, `into` runs from 0 to 3 and u is 0, 0.25, 0.5 or 0.75; u = 1 is
  // the next section's first frame.
  const double u = static_cast<double>(into) / static_cast<double>(a.numOfFrames + 1);
  const double wA = 1.0 - u, wB = u;
  try {
    TwKeyFrame r;
    // On a key frame itself, and between a key frame and itself, there is no way to plan, so the
    // posture is taken without lifts.
    if (arms && u > 0 && &a != &b) {
      // The posture on the way round, at the frame's place along it (the
      // forces and torques keep to the frame's time).
      const TwSectionPlan& plan = SectionPlan(s, sec, a, b);
      // A full pace table has an entry for both key frames and each frame between, 5 entries for 3
      // frames. When the table has another size, the frame's even share u is used.
      const double at = plan.pace.size() == static_cast<size_t>(a.numOfFrames) + 2 && into >= 0 &&
                                into <= a.numOfFrames + 1
                            ? plan.pace[static_cast<size_t>(into)]
                            : u;
      BlendPosture(s, a, b, at, r);
      if (!TwApplyArmLifts(s.manikin, plan.lifts, at, r)) return kInconsistent;
    } else {
      BlendPosture(s, a, b, u, r);
    }
    const size_t m = a.dynamics.size();
    r.dynamics.jointIds = a.dynamics.jointIds;
    // Forces and torques start at zero and stay so between key frames when b has none: they then
    // act only on key frame a itself, not faded out.
    r.dynamics.forces.assign(m, TwVector{0, 0, 0});
    r.dynamics.torques.assign(m, TwVector{0, 0, 0});
    const bool atKey = std::fabs(wA - 1.0) < kTolerance && std::fabs(wB) < kTolerance;
    for (size_t i = 0; i < m; ++i) {
      if (b.dynamics.size() > 0) {
        r.dynamics.forces[i] = Blend(a.dynamics.forces[i], b.dynamics.forces[i], wA, wB);
        r.dynamics.torques[i] = Blend(a.dynamics.torques[i], b.dynamics.torques[i], wA, wB);
      } else if (atKey) {
        r.dynamics.forces[i] = a.dynamics.forces[i];
        r.dynamics.torques[i] = a.dynamics.torques[i];
      }
    }
    out = std::move(r);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  return kOk;
}

}  // namespace NSKorvelMisc

using namespace NSKorvelMisc;

extern "C" {

// Calling it again for the same manikin keeps the existing store with its key frames.
long TW_InitInBetweening(long manikin) {
  try {
    g_registryExists = true;
    auto& registry = Registry();
    if (registry.find(manikin) == registry.end()) registry[manikin].manikin = manikin;
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  return kOk;
}

// Drops the buffer and the record of the filed state along with the key frames; the joint map
// stays until TW_ClearMapContainer. An unknown manikin is no error.
long TW_DeInitInBetweening(long manikin) {
  if (g_registryExists) Registry().erase(manikin);
  return kOk;
}

long TW_InBetweeningIsInitialized(long manikin) { return TwFindStore(manikin) ? 1 : 0; }

// Takes the present key frames and time information as the state that TW_GetKeyFramesFileState
// compares with. A null path keeps the path recorded earlier. The copy is completed before it
// replaces the old one, so a memory failure leaves that in place.
long TW_MarkKeyFramesFiled(long manikin, const char* path) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNoStore;
  try {
    TwStore::Filed f;
    f.set = true;
    f.path = path ? std::string(path) : s->filed.path;
    f.keyFrames = s->keyFrames;
    f.startTime = s->startTime;
    f.frameRate = s->frameRate;
    f.frameRateContext = s->frameRateContext;
    f.timeInfoSet = s->timeInfoSet;
    s->filed = std::move(f);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  return kOk;
}

long TW_GetKeyFramesFileState(long manikin, long* changed, char** path) {
  // The outputs get defined values before the store is looked up, so they can be read after an
  // error. Either pointer may be null.
  if (changed) *changed = 0;
  if (path) *path = nullptr;
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  if (changed) *changed = SameAsFiled(*s) ? 0 : 1;
  if (path && !s->filed.path.empty()) {
    *path = StrNewF2(s->filed.path.c_str(), __FILE__, __LINE__);
    if (!*path) return kNoMemory;
  }
  return kOk;
}

long TW_DefineKeyFrame(long manikin, long position, long numOfFrames) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  const long n = KeyFrameCount(*s);
  if (numOfFrames < 0) return kInvalid;
  // An empty store accepts positions 1 and 2, and both mean the first place: min(2, 0 + 1) - 1 =
  // 0. With three key frames 1 to 4 are valid, and -1 appends in either case.
  if (position != -1 && (position < 1 || position > std::max(n, 1L) + 1)) return kInvalid;
  TwKeyFrame frame;
  frame.numOfFrames = numOfFrames;
  try {
    // The posture is read before the store is touched, so a failed reading adds no key frame.
    if (!ReadPosture(manikin, frame)) return kPostureNotRead;
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  const size_t at =
      position == -1 ? static_cast<size_t>(n) : static_cast<size_t>(std::min(position, n + 1) - 1);
  try {
    s->keyFrames.insert(s->keyFrames.begin() + static_cast<long>(at), std::move(frame));
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  Invalidate(*s);
  return kOk;
}

long TW_ReplaceKeyFrame(long manikin, long position) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  if (!IsKeyFrame(*s, position)) return kInvalid;
  TwKeyFrame fresh;
  try {
    if (!ReadPosture(manikin, fresh)) return kPostureNotRead;
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  // Only the posture is exchanged: frame count, name and forces stay. The frame tables depend on
  // the frame counts alone and remain valid, hence no Invalidate.
  TwKeyFrame& k = s->keyFrames[static_cast<size_t>(position - 1)];
  k.jointIds.swap(fresh.jointIds);
  k.angles.swap(fresh.angles);
  k.location = fresh.location;
  k.lengthLOV = fresh.lengthLOV;
  return kOk;
}

long TW_DeleteKeyFrame(long manikin, long position) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  if (!IsKeyFrame(*s, position)) return kInvalid;
  // Later key frames move down one position: after deleting 2, the former 3 is the new 2.
  s->keyFrames.erase(s->keyFrames.begin() + (position - 1));
  s->lastSection = 0;
  Invalidate(*s);
  return kOk;
}

long TW_DeleteAllKeyFrames(long manikin) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  s->keyFrames.clear();
  s->lastSection = 0;
  Invalidate(*s);
  return kOk;
}

long TW_ExchangeKeyFrames(long manikin, long a, long b) {
  if (a == b) return kOk;
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNoStore;
  // A position out of range is not reported: nothing is swapped and the call succeeds.
  if (!IsKeyFrame(*s, a) || !IsKeyFrame(*s, b)) return kOk;
  Invalidate(*s);
  // Whole entries change places, frame counts included, so the key frames in between can get new
  // frame numbers too.
  std::swap(s->keyFrames[static_cast<size_t>(a - 1)], s->keyFrames[static_cast<size_t>(b - 1)]);
  return kOk;
}

long TW_AppendKeyFrameToBuffer(long manikin, long position) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNoStore;
  // A position out of range adds nothing and still gives 0; TW_GetBufferSize shows whether the key
  // frame went in.
  if (IsKeyFrame(*s, position)) {
    try {
      s->buffer.push_back(s->keyFrames[static_cast<size_t>(position - 1)]);
    } catch (const std::bad_alloc&) {
      return 1;
    }
  }
  Invalidate(*s);
  return kOk;
}

long TW_PasteKeyFrames(long manikin, long position) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNoStore;
  if (s->buffer.empty()) return kOk;
  const long n = KeyFrameCount(*s);
  if (position < 1 || position > std::max(n, 1L) + 1) return kInvalid;
  // The buffer keeps its contents, so the same key frames can be pasted several times. Positions
  // follow the rule of TW_DefineKeyFrame, but without -1.
  return InsertCopies(*s, static_cast<size_t>(std::min(position, n + 1) - 1), s->buffer);
}

long TW_ClearBuffer(long manikin) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNoStore;
  s->buffer.clear();
  return kOk;
}

long TW_GetBufferSize(long manikin) {
  TwStore* s = TwFindStore(manikin);
  return s ? static_cast<long>(s->buffer.size()) : -1;
}

long TW_GetNumOfFramesBuffer(long manikin, long bufferPosition) {
  TwStore* s = TwFindStore(manikin);
  if (!s || bufferPosition < 1 || bufferPosition > static_cast<long>(s->buffer.size())) return -1;
  return s->buffer[static_cast<size_t>(bufferPosition - 1)].numOfFrames;
}

long TW_GetNumOfKeyFrames(long manikin) {
  TwStore* s = TwFindStore(manikin);
  return s ? KeyFrameCount(*s) : -1;
}

long TW_GetNumOfFrames(long manikin) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return -1;
  if (s->keyFrames.empty()) return 0;
  // Counts up to the last key frame, whose own numOfFrames is left out. Key frames with 4, 2 and 0
  // frames give 1 + 5 + 3 = 9.
  long frames = 1;
  for (size_t k = 0; k + 1 < s->keyFrames.size(); ++k) frames += s->keyFrames[k].numOfFrames + 1;
  return frames;
}

long TW_SetNumFramesForKeyFrame(long manikin, long position, long numOfFrames) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNoStore;
  if (numOfFrames < 0 || !IsKeyFrame(*s, position)) return kInvalid;
  TwKeyFrame& k = s->keyFrames[static_cast<size_t>(position - 1)];
  if (k.numOfFrames != numOfFrames) {
    k.numOfFrames = numOfFrames;
    Invalidate(*s);
  }
  return kOk;
}

long TW_GetNumFramesForKeyFrame(long manikin, long position, long* numOfFrames) {
  TwStore* s = TwFindStore(manikin);
  if (!s || !numOfFrames) return kNoStore;
  if (!IsKeyFrame(*s, position)) return kInvalid;
  *numOfFrames = s->keyFrames[static_cast<size_t>(position - 1)].numOfFrames;
  return kOk;
}

long TW_MapKeyFrameNumToFrameNum(long manikin, long position) {
  TwStore* s = TwFindStore(manikin);
  if (!s || EnsureTables(*s) != kOk) return -1;
  // Without key frames the answer is 0 for whatever position; -1 stands for a missing store,
  // failed tables or a bad position.
  if (s->keyFrames.empty()) return 0;
  if (!IsKeyFrame(*s, position)) return -1;
  return s->timeCode[static_cast<size_t>(position - 1)];
}

long TW_SetTimeInformation(long manikin, double startTime, double frameRate,
                           long frameRateContext) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  TwSetTime(*s, startTime, frameRate, frameRateContext);
  return kOk;
}

long TW_GetTimeInformation(long manikin, double* startTime, double* frameRate,
                           long* frameRateContext) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  if (startTime) *startTime = s->startTime;
  if (frameRate) *frameRate = s->frameRate;
  if (frameRateContext) *frameRateContext = s->frameRateContext;
  return kOk;
}

long TW_GetTimeForAllFrames(long manikin, long* count, double** times) {
  TwStore* s = TwFindStore(manikin);
  if (!s || !count || !times) return kNoStore;
  long code = EnsureTables(*s);
  if (code != kOk) return code;
  // An array from an earlier call is released here, so *times must be null or come from this
  // allocator, not be uninitialised.
  if (*times) MemFreeF2(times, __FILE__, __LINE__);
  *count = TW_GetNumOfFrames(manikin);
  if (*count == 0) return kOk;
  // Context 1 takes frameRate as the time from frame to frame, context 0 as the time from key
  // frame to key frame.
  if (s->frameRateContext != 0 && s->frameRateContext != 1) {
    *count = 0;
    return kInvalid;
  }
  auto* t = static_cast<double*>(
      MemAlloc0F2(static_cast<size_t>(*count) * sizeof(double), __FILE__, __LINE__));
  if (!t) {
    *count = 0;
    return kNoMemory;
  }
  if (s->frameRateContext == 1) {
    for (long i = 0; i < *count; ++i) t[i] = s->startTime + s->frameRate * static_cast<double>(i);
  } else {
    const long n = KeyFrameCount(*s);
    // Key frames are evenly spaced in time and the frames between share the gap. With start 0,
    // rate 2 and 3 frames between, the times are 0, 0.5, 1, 1.5 and 2. The frames behind the last
    // key frame are skipped, since the array has no room for them.
    for (long k = 0; k < n; ++k) {
      const double at = s->startTime + static_cast<double>(k) * s->frameRate;
      const long frame = s->timeCode[static_cast<size_t>(k)];  // 1-based
      t[frame - 1] = at;
      if (k + 1 < n) {
        const long c = s->keyFrames[static_cast<size_t>(k)].numOfFrames;
        for (long j = 1; j <= c; ++j)
          t[frame - 1 + j] =
              at + static_cast<double>(j) * s->frameRate / static_cast<double>(c + 1);
      }
    }
  }
  *times = t;
  return kOk;
}

long TW_SetKeyFrameName(long manikin, long position, const char* name) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  if (!IsKeyFrame(*s, position)) return kInvalid;
  try {
    auto& slot = s->keyFrames[static_cast<size_t>(position - 1)].name;
    // A null name removes the name, whereas an empty string is kept as a name.
    if (name)
      slot = std::string(name);
    else
      slot.reset();
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  return kOk;
}

long TW_GetKeyFrameName(long manikin, long position, char** name) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  if (!name) return kNoStore;
  *name = nullptr;
  if (!IsKeyFrame(*s, position)) return kInvalid;
  const auto& slot = s->keyFrames[static_cast<size_t>(position - 1)].name;
  // A key frame without a name gives 0 and a null *name; the string returned otherwise is a new
  // one that the caller frees.
  if (slot) {
    *name = StrNewF2(slot->c_str(), __FILE__, __LINE__);
    if (!*name) return kNoMemory;
  }
  return kOk;
}

long TW_CalcPosture(long manikin, long frame) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNoStore;
  TwKeyFrame r;
  const long code = TwInterpolate(*s, frame, r, true);
  if (code != kOk) return code;
  if (!TwApplyPosture(manikin, r)) return kPostureNotApplied;
  t3DAngle zero{};
  // The length of the line of sight is set outright while its direction gets an increment of zero,
  // so the direction stays as the joints applied before have left it.
  if (KVS_MoveLineOfSight(manikin, r.lengthLOV, AM_ABSOLUTE, &zero, AM_INCREMENTAL) != KVSERR_OK)
    return kPostureNotApplied;
  return kOk;
}

long TW_GetDynamicParameter(long manikin, long frame, tTWDynamicParameter* out) {
  if (!out) return kNoStore;
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNoStore;
  TwKeyFrame r;
  const long code = TwInterpolate(*s, frame, r);
  if (code != kOk) return code;
  // Clears the structure without freeing, so one that was filled earlier must go through
  // TW_DeleteDynamicParameter first. Up to this point an error leaves it unchanged.
  TW_InitDynamicParameter(out);
  const size_t m = r.dynamics.size();
  if (m == 0) return kOk;
  out->jointIds = static_cast<long*>(MemAllocF2(m * sizeof(long), __FILE__, __LINE__));
  out->forces = static_cast<double(*)[3]>(MemAllocF2(m * sizeof(double[3]), __FILE__, __LINE__));
  out->torques = static_cast<double(*)[3]>(MemAllocF2(m * sizeof(double[3]), __FILE__, __LINE__));
  if (!out->jointIds || !out->forces || !out->torques) {
    MemFreeF2(&out->jointIds, __FILE__, __LINE__);
    MemFreeF2(&out->forces, __FILE__, __LINE__);
    MemFreeF2(&out->torques, __FILE__, __LINE__);
    return kNoMemory;
  }
  // The count is set only once all three arrays exist, because TW_DeleteDynamicParameter takes a
  // count of 0 to mean that there is nothing to free.
  out->count = static_cast<long>(m);
  for (size_t i = 0; i < m; ++i) {
    out->jointIds[i] = r.dynamics.jointIds[i];
    for (size_t d = 0; d < 3; ++d) {
      out->forces[i][d] = r.dynamics.forces[i][d];
      out->torques[i][d] = r.dynamics.torques[i][d];
    }
  }
  return kOk;
}

tTWDynamicParameter* TW_InitDynamicParameter(tTWDynamicParameter* p) {
  if (p) *p = tTWDynamicParameter{0, nullptr, nullptr, nullptr};
  return p;
}

void TW_DeleteDynamicParameter(tTWDynamicParameter* p) {
  if (!p) return;
  if (p->count != 0) {
    MemFreeF2(&p->jointIds, __FILE__, __LINE__);
    MemFreeF2(&p->forces, __FILE__, __LINE__);
    MemFreeF2(&p->torques, __FILE__, __LINE__);
  }
  p->count = 0;
}

double TW_InterpolateJointAngle(double a, double b, double wA, double wB, double lower,
                                double upper) {
  const auto same = [](double x, double y) { return std::fabs(x - y) < kTolerance; };
  // On an axis with the full range -180 and 180 are the same angle, so an end at the border takes
  // the sign of the other end. From -180 to 170 the halfway value is 0.5 * 180 + 0.5 * 170 = 175,
  // where the plain blend would give -5 and swing almost all the way round.
  if (same(lower, -180.0) && same(upper, 180.0)) {
    if (same(a, -180.0)) {
      if (b > 0) return wA * 180.0 + wB * b;
    } else if (same(a, 180.0)) {
      if (b < 0) return -wA * 180.0 + wB * b;
    } else if (same(b, -180.0)) {
      if (a > 0) return wA * a + wB * 180.0;
    } else if (same(b, 180.0) && a < 0) {
      return wA * a - wB * 180.0;
    }
  }
  return wA * a + wB * b;
}

long TW_FindIndexByName(long manikin, const char* genericName, long* index) {
  if (!genericName || !index) return 4;
  *index = -1;
  auto& maps = JointMaps();
  auto it = maps.find(manikin);
  // The map is built at the first question for a manikin and then kept, so a later change of its
  // joint list shows only after TW_ClearMapContainer.
  if (it == maps.end()) {
    tJointAngleList list{};
    if (KVS_GetJointAngleList(manikin, &list) != KVSERR_OK) return kInvalid;
    std::map<std::string, long> m;
    for (int i = 0; i < list.count; ++i) {
      char* name = nullptr;
      // A joint whose name cannot be read is left out but still uses up its index, so the others
      // keep their place in the joint list. Of two joints with the same name the first one counts.
      if (KVS_MapId2Name(manikin, MPM_JOINT, list.ids[i], OF_GENERIC, &name) == KVSERR_OK && name)
        m.emplace(name, i);
      StrFreeF2(&name, __FILE__, __LINE__);
    }
    tListObject object{};
    object.joints = list;
    DestroyListObjectCont(&object, LT_JOINTS);
    it = maps.emplace(manikin, std::move(m)).first;
  }
  auto found = it->second.find(genericName);
  if (found == it->second.end()) return kInvalid;
  *index = found->second;
  return kOk;
}

// Goes through the generic name, so the index is a place in the joint list the map was built from,
// not in the present one.
long TW_FindIndexByJointID(long manikin, long jointId, long* index) {
  if (!index) return 4;
  char* name = nullptr;
  if (KVS_MapId2Name(manikin, MPM_JOINT, jointId, OF_GENERIC, &name) != KVSERR_OK || !name) {
    StrFreeF2(&name, __FILE__, __LINE__);
    *index = -1;
    return 1;
  }
  const long code = TW_FindIndexByName(manikin, name, index);
  StrFreeF2(&name, __FILE__, __LINE__);
  return code;
}

long TW_ClearMapContainer(long manikin) {
  JointMaps().erase(manikin);
  return kOk;
}

long TW_DumpKeyFrame(long manikin, long position) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  if (s->keyFrames.empty() || position < 1) return kInvalid;
  // A position past the end prints nothing and succeeds, unlike one below 1.
  if (position > KeyFrameCount(*s)) return kOk;
  PrintKeyFrame(s->keyFrames[static_cast<size_t>(position - 1)]);
  return kOk;
}

long TW_DumpList(long manikin) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  std::printf("TWL_DumpList: Begin\n");
  std::printf("TWL_DumpList: initialized=%ld\n", s->initialized ? 1L : 0L);
  std::printf("TWL_DumpList: lastSection=%ld\n", s->lastSection);
  // The tables are printed only while they are valid; the dump does not build them, so it shows
  // the store as it stands.
  if (s->initialized)
    for (size_t i = 0; i < s->timeCode.size(); ++i)
      std::printf("TWL_DumpList: i=%ld timeCode=%ld accumFrames=%ld\n", static_cast<long>(i + 1),
                  s->timeCode[i], s->accumFrames[i]);
  for (const TwKeyFrame& k : s->keyFrames) PrintKeyFrame(k);
  std::printf("TWL_DumpList: newLocation=%f %f %f\n", s->workLocation.x, s->workLocation.y,
              s->workLocation.z);
  std::printf("TWL_DumpList: newLengthLOV=%f\n", s->workLengthLOV);
  for (size_t i = 0; i < s->workJointIds.size(); ++i)
    std::printf("TWL_DumpList: angles[%ld]=%f %f %f jointIds[%ld]=%ld\n", static_cast<long>(i),
                s->workAngles[i][0], s->workAngles[i][1], s->workAngles[i][2], static_cast<long>(i),
                s->workJointIds[i]);
  std::printf("TWL_DumpList: End\n");
  return kOk;
}

}  // extern "C"

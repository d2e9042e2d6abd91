// Drag by guide: a guide manikin of another build dragged by its reference
// points, its posture copied onto the real manikin.  Works only through the
// exported functions.
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_dragguide.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/if_util.h"

using NSKorvel::NSInterface::IfUtil;

namespace {

// Result codes of this family.
constexpr long kBodyMeasNotLoaded = 3036;
// These codes name the step that failed, not the cause. The inner KVS call's own error is mostly
// replaced by one of them, so a caller can tell how far the drag got.
constexpr long kRefPointsNotLoaded = 3037;
constexpr long kAnchorOnGuide = 3038;
constexpr long kAnchorOnReal = 3039;
constexpr long kChainNotMade = 3040;
constexpr long kChainNotMoved = 3041;
constexpr long kChainNotEnded = 3042;
constexpr long kNoJointList = 3043;
constexpr long kAnglesNotSet = 3044;
constexpr long kGuideNotMade = 3045;

// Positions in a joint list start at 0, so -1 can never be mistaken for a real joint's position.
constexpr long kNoNamesake = -1;

// The one drag by guide of the process.  `pairs` has one entry per joint
// of the guide's joint list: the position of the real manikin's joint of
// the same generic name, or kNoNamesake.
struct GuideState {
  bool guide_created = false;
  long created_id = 0;  // the guide made here while guide_created
  bool chain_initialised = false;
  std::vector<long> pairs;

  // The static is initialised on the first call only, so the cleanup hook is registered exactly
  // once. The hook keeps the raw pointer `s`, which is why the state must never be deleted or
  // replaced by a second object.
  static GuideState& instance() {
    static GuideState* state = [] {
      auto* s = new GuideState;  // lives to the end of the process, as the registry does
      // A guide made here that goes by other means (KVS_DeleteManikin,
      // KVS_End) is made anew by the next CreateGuide.
      KvsInterf::getInstance().addCleanupHook([s](long id) {
        // An id of 0 resets the state whatever guide is recorded; any other id counts only if it
        // is the guide made here. `pairs` is left as it is, because the next CreateGuide that
        // reaches the pairing assigns it afresh.
        if (id == 0 || (s->guide_created && id == s->created_id)) {
          s->guide_created = false;
          s->created_id = 0;
          s->chain_initialised = false;
        }
      });
      return s;
    }();
    return *state;
  }
};

// A joint or identifier list handed out by the interface, freed on scope exit.
class OwnedList {
 public:
  // The type must match the accessor used later: LT_JOINTS with joints(), LT_IDS with ids(), since
  // the destructor frees by this type. The count starts at 0 so that a list that was never filled
  // is destroyed as an empty one.
  explicit OwnedList(int type) : type_(type) { list_.count = 0; }
  ~OwnedList() { DestroyListObjectCont(&list_, type_); }
  // A copy would hold the same list contents, and both destructors would free them.
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;
  tJointAngleList* joints() { return &list_.joints; }
  tIDList* ids() { return &list_.ids; }

 private:
  tListObject list_{};
  int type_;
};

// Deletes a guide made here; a guide the caller gave is kept.
void dropGuide(tDragGuide& guide) {
  // Both tests are needed: a guide must have been made here, and this struct must still refer to
  // it. A caller's own guide therefore survives each error path that ends in this function.
  GuideState& state = GuideState::instance();
  if (!state.guide_created || guide.guideManikinId != state.created_id) return;
  const long id = guide.guideManikinId;
  // The struct and the state forget the guide before it is deleted. If the deletion runs the
  // cleanup hook, the hook finds guide_created false and has nothing left to do for this id.
  guide.guideManikinId = 0;
  state.guide_created = false;
  state.created_id = 0;
  KVS_DeleteManikin(id);
}

// Releases the array with std::free, which pairs with the calloc in KVS_DragByGuideCreateGuide.
// The pointer must be null or come from there, so a caller has to clear the struct before its
// first use. Resetting pointer and count together makes a second call harmless.
void freeElements(tDragGuide& guide) {
  std::free(guide.elements);
  guide.elements = nullptr;
  guide.numElements = 0;
}

// Makes a guide of medium typology from the struct's gender and nation, and records it as made
// here. The struct keeps the new id and the state is marked only after the shoes are attached, so
// a failure leaves neither pointing to a guide.
long createGuideManikin(tDragGuide& guide) {
  const tManDefinition definition{guide.gender, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = guide.nation;
  params.childAge = -1;
  params.accelerationYear = 1984;
  long id = 0;
  long result = KVS_CreateManikin("KVGUIDE", &definition, &params, &id);
  // Only a refused year is worth a second attempt; any other error falls through to kGuideNotMade.
  if (result == KVSERR_INVALID_ACCELERATION_YEAR) {
    // The nation's tables do not reach 1984: its reference year, which
    // always counts.  The guide's build comes from the body measures loaded
    // next, whatever year the typology was made for.
    int first = 0, last = 0, reference = 0;
    // The nation is a plain number from the caller, so it is checked to be a NATION_ constant
    // before it is cast to the enum. If this check or the range lookup fails, `result` keeps the
    // first error and no second attempt is made.
    if (KvsEnum::getInstance().isConstantOf(guide.nation, "NATION_") &&
        IfUtil::getNationAccelerationRange(IfUtil::mapNation(static_cast<tNation>(guide.nation)),
                                           static_cast<tSex>(guide.gender), first, last,
                                           reference)) {
      params.accelerationYear = reference;
      result = KVS_CreateManikin("KVGUIDE", &definition, &params, &id);
    }
  }
  if (result != KVSERR_OK) return kGuideNotMade;
  guide.guideManikinId = id;
  // Shoes are optional: a null name skips the call. On failure the guide is deleted directly,
  // because dropGuide would ignore a guide that is not yet recorded in the state.
  if (guide.shoeName && KVS_AttachShoes(id, guide.shoeName) != KVSERR_OK) {
    KVS_DeleteManikin(id);
    guide.guideManikinId = 0;
    return kGuideNotMade;
  }
  GuideState::instance().guide_created = true;
  GuideState::instance().created_id = id;
  return KVSERR_OK;
}

// The generic names of the listed joints, in list order.
long genericNames(long manikin, const tJointAngleList& list, std::vector<std::string>& names) {
  // The output has one entry per listed joint in the same order, so an index into `names` is also
  // an index into list.ids. pairJoints relies on this when it turns matching names into positions.
  names.clear();
  names.reserve(static_cast<std::size_t>(list.count));
  for (int i = 0; i < list.count; ++i) {
    char* name = nullptr;
    const long result = KVS_MapId2Name(manikin, MPM_JOINT, list.ids[i], OF_GENERIC, &name);
    if (result != KVSERR_OK || !name) {
      // The text is released on this path too, since the call may have succeeded in part.
      kvsFreeString(&name);
      return KVSERR_INVALID_JOINT_ID;
    }
    // The vector takes its own copy, so the interface's text can be freed straight away.
    names.emplace_back(name);
    kvsFreeString(&name);
  }
  return KVSERR_OK;
}

// Pairs the joints by generic name (the first real joint of the same name)
// and gives each paired guide joint the real joint's limits.
long pairJoints(long real, tDragGuide& guide, const tJointAngleList& guide_joints,
                const tJointAngleList& real_joints) {
  // All names are collected before anything is changed, so a joint without a readable name fails
  // the call while the old pairs and the guide's limits are still untouched.
  std::vector<std::string> guide_names, real_names;
  if (genericNames(guide.guideManikinId, guide_joints, guide_names) != KVSERR_OK ||
      genericNames(real, real_joints, real_names) != KVSERR_OK) {
    dropGuide(guide);
    return KVSERR_INVALID_JOINT_ID;
  }
  std::vector<long>& pairs = GuideState::instance().pairs;
  // Each guide joint starts unpaired. With guide joints A, B, C and real joints C, A the result is
  // {1, -1, 0}: A is at real position 1, B has no namesake and C is at position 0.
  pairs.assign(guide_names.size(), kNoNamesake);
  // The order must follow the index `d` of dofExists and dofLimits, which the loop below uses to
  // pick the constant.
  const long dofs[3] = {DOF_X, DOF_Y, DOF_Z};
  for (std::size_t g = 0; g < guide_names.size(); ++g) {
    for (std::size_t r = 0; r < real_names.size(); ++r) {
      if (guide_names[g] != real_names[r]) continue;
      pairs[g] = static_cast<long>(r);
      t3DDof limits{};
      long result = KVS_GetJointAngleLimits(real, real_joints.ids[r], &limits);
      // The condition on `result` ends the loop at the first failed call, including a failed query
      // of the limits, so the error is still there for the test after the loop.
      for (int d = 0; result == KVSERR_OK && d < 3; ++d) {
        if (!limits.dofExists[d]) continue;
        long outside = 0;
        result = KVS_SetJointAngleLimits(guide.guideManikinId, guide_joints.ids[g], dofs[d],
                                         limits.dofLimits[d][0], limits.dofLimits[d][1], &outside);
      }
      // A guide with only some of the limits would move differently from the real manikin, so the
      // whole pairing is given up and a guide made here is deleted.
      if (result != KVSERR_OK) {
        dropGuide(guide);
        return result;
      }
      // Leaving after the first match keeps a later real joint of the same name from replacing the
      // pair.
      break;
    }
  }
  return KVSERR_OK;
}

// Looks up the anchor by name for one manikin. Guide and real manikin are asked separately,
// because an id found for one is not used for the other.
long anchorId(long manikin, const tDragGuide& guide, long* id) {
  if (!guide.anchorPointName) return KVSERR_NULL_POINTER;
  return KVS_MapName2Id(manikin, MPM_BODYPOINT, guide.anchorPointName, id);
}

}  // namespace

// Prepares everything the later calls need: the guide with its measures and reference points, the
// chain elements and the joint pairs. The measures are loaded before the anchor is read, since
// they change where the anchor lies. Pairing comes last and needs the finished guide.
extern "C" long KVS_DragByGuideCreateGuide(long realManikinId, tDragGuide* guide) {
  return kvsFrame("KVS_DragByGuideCreateGuide", [&]() -> long {
    kvsCheckPointers(guide);
    tDragGuide& g = *guide;
    // With createGuide other than 1, guideManikinId must already name the caller's guide. The same
    // holds for a repeated call while a guide made here still lives: it is reused through the id
    // in the struct and no second one is made.
    if (g.createGuide == 1 && !GuideState::instance().guide_created) {
      const long result = createGuideManikin(g);
      if (result != KVSERR_OK) return result;
      // Done only after a new guide was created, so that the real manikin is the active one and
      // not the guide.
      KVS_SetActiveManikin(realManikinId);
    }
    // A missing data set name is handled like a failed load. The null test comes first, so the
    // load is never called with a null name.
    if (!g.bodyMeasDataSet ||
        KVS_LoadDataSet(g.guideManikinId, g.bodyMeasDataSet, DST_BODYMEAS) != KVSERR_OK) {
      dropGuide(g);
      return kBodyMeasNotLoaded;
    }
    if (!g.refPointDataSet ||
        KVS_LoadDataSet(g.guideManikinId, g.refPointDataSet, DST_REFPOINTS) != KVSERR_OK) {
      dropGuide(g);
      return kRefPointsNotLoaded;
    }
    // Moves the real manikin so that its anchor point lies where the guide's anchor is. With
    // followGuideAnchor 0 the real manikin stays where it stands.
    if (g.followGuideAnchor != 0) {
      long id = 0;
      t3DPoint where{};
      if (anchorId(g.guideManikinId, g, &id) != KVSERR_OK ||
          KVS_GetBodyPointCoords(g.guideManikinId, id, &where) != KVSERR_OK) {
        dropGuide(g);
        return kAnchorOnGuide;
      }
      if (anchorId(realManikinId, g, &id) != KVSERR_OK ||
          KVS_TranslateManikin(realManikinId, AM_ABSOLUTE, &where, id) != KVSERR_OK) {
        dropGuide(g);
        return kAnchorOnReal;
      }
    }

    // One element per reference point; a second call replaces the first
    // call's elements.
    OwnedList points(LT_IDS);
    // A failed query counts as no reference points: the call goes on, and the struct ends with
    // null elements and a count of 0.
    if (KVS_GetRefPoints(g.guideManikinId, points.ids()) != KVSERR_OK) points.ids()->count = 0;
    const int count = points.ids()->count;
    // The old array goes before the new one is allocated. If the allocation fails, the struct is
    // left empty and does not point to freed memory.
    freeElements(g);
    if (count > 0) {
      auto* elements = static_cast<tDragLinkChainElement*>(
          std::calloc(static_cast<std::size_t>(count), sizeof(tDragLinkChainElement)));
      if (!elements) throw std::bad_alloc();
      for (int i = 0; i < count; ++i)
        elements[i] = tDragLinkChainElement{points.ids()->ids[i], 1, 0, 1, 0.0, 1.0};
      g.elements = elements;
      g.numElements = count;
    }

    // Both lists must outlive the pairing, which reads them by reference; they are freed when the
    // lambda returns.
    OwnedList guide_joints(LT_JOINTS), real_joints(LT_JOINTS);
    if (KVS_GetJointAngleList(g.guideManikinId, guide_joints.joints()) != KVSERR_OK ||
        KVS_GetJointAngleList(realManikinId, real_joints.joints()) != KVSERR_OK)
      return kNoJointList;
    return pairJoints(realManikinId, g, *guide_joints.joints(), *real_joints.joints());
  });
}

// Starts the link chain on the guide alone, using the elements built by
// KVS_DragByGuideCreateGuide, which therefore has to run first. The real manikin takes no part
// until KVS_DragByGuideCalc.
extern "C" long KVS_DragByGuideInit(long /*realManikinId*/, long jointId, long usePostureModel,
                                    long useSecondModel, tDragGuide* guide) {
  return kvsFrame("KVS_DragByGuideInit", [&]() -> long {
    kvsCheckPointers(guide);
    if (KVS_DragLinkChainInit(guide->guideManikinId, jointId, guide->elements, guide->numElements,
                              usePostureModel, useSecondModel) == KVSERR_OK) {
      GuideState::instance().chain_initialised = true;
      return KVSERR_OK;
    }
    // Without a chain the guide is of no use, so the elements are freed and a guide made here is
    // deleted. A caller's guide stays.
    dropGuide(*guide);
    freeElements(*guide);
    return kChainNotMade;
  });
}

// One drag step: the chain moves the guide to the targets, the joint angles of paired joints and
// the line of sight are copied to the real manikin, and the real manikin is then shifted to put
// its anchor in place.
extern "C" long KVS_DragByGuideCalc(long realManikinId, const tDragLinkChainTarget* targets,
                                    long count, tDragGuide* guide) {
  return kvsFrame("KVS_DragByGuideCalc", [&]() -> long {
    kvsCheckPointers(guide);
    const tDragGuide& g = *guide;
    t3DPoint anchor{};
    long id = 0;
    // With followGuideAnchor 0 the anchor must stay put, so its position is read before the
    // posture changes. For example, an anchor at (0, 0, 1000) that the new angles carry to (20, 0,
    // 980) is brought back to (0, 0, 1000) by the final translation.
    if (g.followGuideAnchor == 0) {
      if (anchorId(realManikinId, g, &id) != KVSERR_OK) return kAnchorOnGuide;
      KVS_GetBodyPointCoords(realManikinId, id, &anchor);
    }
    if (KVS_DragLinkChainCalc(g.guideManikinId, targets, count) != KVSERR_OK) return kChainNotMoved;

    // Both lists are fetched after the chain has moved. The real manikin's list holds its current
    // angles, so entries not overwritten below are written back unchanged.
    OwnedList guide_joints(LT_JOINTS), real_joints(LT_JOINTS);
    if (KVS_GetJointAngleList(g.guideManikinId, guide_joints.joints()) != KVSERR_OK ||
        KVS_GetJointAngleList(realManikinId, real_joints.joints()) != KVSERR_OK)
      return kNoJointList;
    const tJointAngleList& from = *guide_joints.joints();
    tJointAngleList& to = *real_joints.joints();
    // Joints without a namesake, and joints the pairing has not seen (the
    // lists changed since CreateGuide), are left alone.
    const std::vector<long>& pairs = GuideState::instance().pairs;
    for (int i = 0; i < from.count && static_cast<std::size_t>(i) < pairs.size(); ++i) {
      // `i` is a position in the guide's list and `r` one in the real manikin's list; the two
      // lists may be ordered differently.
      const long r = pairs[static_cast<std::size_t>(i)];
      if (r == kNoNamesake || r >= to.count) continue;
      for (int k = 0; k < 3; ++k) to.angles[r][k] = from.angles[i][k];
    }
    if (KVS_SetJointAngles(realManikinId, &to, 0, nullptr) != KVSERR_OK) return kAnglesNotSet;

    // The line of sight is copied by separate calls after the joint angles, taking both angles and
    // length from the guide.
    long eye = 0;
    t3DAngle angles{};
    double length = 0.0;
    long result = KVS_GetSightInfo(g.guideManikinId, &eye, &angles, &length);
    if (result != KVSERR_OK) return result;
    result = KVS_MoveLineOfSight(realManikinId, length, AM_ABSOLUTE, &angles, AM_ABSOLUTE);
    if (result != KVSERR_OK) return result;

    // Here the anchor is read after the drag, so the real manikin follows the guide's anchor to
    // its new place.
    if (g.followGuideAnchor == 1) {
      if (anchorId(g.guideManikinId, g, &id) != KVSERR_OK) return kAnchorOnGuide;
      KVS_GetBodyPointCoords(g.guideManikinId, id, &anchor);
    }
    if (anchorId(realManikinId, g, &id) != KVSERR_OK) return kAnchorOnReal;
    // The translation has to come last, because setting the joint angles can move the anchor point
    // relative to the manikin.
    KVS_TranslateManikin(realManikinId, AM_ABSOLUTE, &anchor, id);
    return KVSERR_OK;
  });
}

extern "C" long KVS_DragByGuideSetDOFParameter(long /*realManikinId*/, long jointId, long dof,
                                               long type, double value, tDragGuide* guide) {
  return kvsFrame("KVS_DragByGuideSetDOFParameter", [&]() -> long {
    kvsCheckPointers(guide);
    return KVS_DragLinkChainSetDOFParameter(guide->guideManikinId, jointId, dof, type, value);
  });
}

extern "C" long KVS_DragByGuideResetDOFParameters(long /*realManikinId*/, long type,
                                                  tDragGuide* guide) {
  return kvsFrame("KVS_DragByGuideResetDOFParameters", [&]() -> long {
    kvsCheckPointers(guide);
    return KVS_DragLinkChainResetDOFParameters(guide->guideManikinId, type);
  });
}

// Ends the chain, then deletes the guide if asked, then frees the elements. The chain has to end
// first because that call still needs the guide's id.
extern "C" long KVS_DragByGuideDeInit(long /*realManikinId*/, long mode, tDragGuide* guide) {
  return kvsFrame("KVS_DragByGuideDeInit", [&]() -> long {
    kvsCheckPointers(guide);
    GuideState& state = GuideState::instance();
    if (state.chain_initialised) {
      // Cleared before the call, so a chain end that fails is not tried again by the next DeInit.
      // A call without a started chain goes straight to the cleanup.
      state.chain_initialised = false;
      if (KVS_DragLinkChainDeInit(guide->guideManikinId, mode) != KVSERR_OK) {
        dropGuide(*guide);
        return kChainNotEnded;
      }
    }
    // Unlike dropGuide, this flag deletes the guide whether it was made here or given by the
    // caller.
    if (guide->deleteGuideAtEnd != 0) {
      KVS_DeleteManikin(guide->guideManikinId);
      guide->guideManikinId = 0;
      state.guide_created = false;
      state.created_id = 0;
    }
    freeElements(*guide);
    return KVSERR_OK;
  });
}

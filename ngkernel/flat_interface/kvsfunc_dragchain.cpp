// Drag-link chains and their per-degree-of-freedom parameters.
#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_dragchain.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_dragchain.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_perf.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/inverse_kinematics.h"

using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IInverseKinematics;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsfunc";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

constexpr double kPi = 3.141592653589793;

using DofTable = std::map<long, std::map<std::string, double>>;

// The chains by manikin identifier.  A chain ends with its manikin (before
// the manikin goes) and at KVS_End: it holds the manikin's points and a
// restriction set on its inner model.
class ChainTable {
 public:
  // The table is built on first use, and its constructor registers the cleanup hook at that
  // moment, hence exactly once.
  static ChainTable& instance() {
    static ChainTable table;
    return table;
  }
  // The table keeps ownership. The pointer is valid until the chain is removed by
  // KVS_DragLinkChainDeInit or by the cleanup hook.
  IInverseKinematics* find(long id) {
    const auto it = chains_.find(id);
    return it == chains_.end() ? nullptr : it->second.get();
  }
  void add(long id, std::unique_ptr<IInverseKinematics> chain) {
    // emplace keeps an existing entry and drops the new chain, so callers check find() first, as
    // KVS_DragLinkChainInit does.
    chains_.emplace(id, std::move(chain));
  }
  // Erasing an absent identifier does nothing, so the hook may call this for a manikin that has no
  // chain.
  void remove(long id) { chains_.erase(id); }

  // Type 0 dispersions, type 1 weights; they outlive chains and sessions.
  DofTable& parameters(long type) { return type == 0 ? dispersions_ : weights_; }

 private:
  ChainTable() {
    KvsInterf::getInstance().addCleanupHook([this](long id) {
      // Identifier 0 stands for all manikins. Both branches leave the parameter tables alone.
      if (id == 0) {
        chains_.clear();
      } else {
        remove(id);
      }
    });
  }
  // Owns the solvers, at most one for each manikin.
  std::map<long, std::unique_ptr<IInverseKinematics>> chains_;
  // Both tables are keyed by manikin identifier, then by joint name plus axis suffix, such as
  // "-x".
  DofTable dispersions_;
  DofTable weights_;
};

// May be null, so callers test the result at each use.
PerfMeasure* watch() { return kvsPerfMeasure(KVS_PERF_DLC); }

// Returns a copy, and an empty map for an unknown manikin. Using find instead of operator[] avoids
// adding an empty row to the table.
std::map<std::string, double> entriesOf(const DofTable& table, long id) {
  const auto it = table.find(id);
  return it == table.end() ? std::map<std::string, double>() : it->second;
}

// The joint of the identifier among the joints of every manikin; 90014
// when it names none.
IJoint anyJoint(long joint_id) {
  KvsInterf& registry = KvsInterf::getInstance();
  const std::vector<long> ids = registry.getAllManikinIds();
  // Must precede front(), which is undefined on an empty vector. The joint is then looked up on
  // the first listed manikin, whichever one the caller wants to parametrise.
  if (ids.empty()) RAISE(INVALID_JOINT_ID);
  return kvs_joint(registry.getKvsManikin(ids.front()), joint_id, false);
}

void checkCount(long count) {
  // Zero is accepted and leads to an empty list; the callers then skip their pointer checks too.
  if (count < 0) RAISE(INVALID_PARAMETER);
}

Point3d pointOf(const t3DPoint& p) { return Point3d(p.x, p.y, p.z); }
Vector3d vectorOf(const t3DVector& v) { return Vector3d(v.x, v.y, v.z); }

}  // namespace

IInverseKinematics* kvsDragLinkChain(long manikinId) {
  return ChainTable::instance().find(manikinId);
}

const std::map<std::string, double>* kvsDragLinkChainParameters(long type, long manikinId) {
  // Needed because parameters() treats any type other than 0 as weights.
  if (type != 0 && type != 1) return nullptr;
  const DofTable& table = ChainTable::instance().parameters(type);
  const auto it = table.find(manikinId);
  // Points into the table itself: later inserts keep it valid, but
  // KVS_DragLinkChainResetDOFParameters for this type ends it.
  return it == table.end() ? nullptr : &it->second;
}

extern "C" long KVS_DragLinkChainInit(long manikinId, long jointId,
                                      const tDragLinkChainElement* elements, long count,
                                      long usePostureModel, long useSecondModel) {
  return kvsFrame("KVS_DragLinkChainInit", [&] {
    if (PerfMeasure* w = watch()) w->start("KVS_DragLinkChainInit");
    ChainTable& table = ChainTable::instance();
    // A manikin has one chain at a time; a second call fails until the first chain is removed.
    if (table.find(manikinId)) RAISE(CHAIN_ALREADY_INIT);
    checkCount(count);
    if (count > 0) kvsCheckPointers(elements);
    KvsMan& record = KvsInterf::getInstance().getKvsManikin(manikinId);
    std::list<IInverseKinematics::DragLinkChainElement> chain;
    for (long i = 0; i < count; ++i) {
      const tDragLinkChainElement& e = elements[i];
      IInverseKinematics::DragLinkChainElement element;
      element.bodyPoint = KvsId::getBodyPoint(record, e.bodyPointId);
      // Raising here drops only the local list. Nothing has entered the table yet, so the call can
      // be repeated.
      if (!element.bodyPoint.isValid()) RAISE(INVALID_BODYPOINT);
      element.directionMask = static_cast<std::int32_t>(e.orientationAxes);
      element.fixPoint = e.usePosition != 0;
      element.secondFlag = e.reserved != 0;
      // Degrees become radians: 5.0 gives 5 * kPi / 180, about 0.087. The distance tolerance is
      // passed on unchanged.
      element.angleTolerance = e.orientationTolerance * kPi / 180;
      element.distanceTolerance = e.positionTolerance;
      chain.push_back(element);
    }
    // Joint identifier 0 means no joint, and an empty handle is passed instead of a lookup result.
    const IJoint joint = jointId != 0 ? KvsId::getJoint(record, jointId) : IJoint(nullptr, false);
    Manikin manikin = record.getManikin();
    // Weights go first, then dispersions. Both are copies taken now, so values set later do not
    // reach this chain through these arguments. usePostureModel yields two flags: 0 gives false
    // and false, 1 gives true and false, 2 gives false and true.
    auto solver = std::make_unique<IInverseKinematics>(
        manikin, joint, chain, entriesOf(table.parameters(1), manikinId),
        entriesOf(table.parameters(0), manikinId), usePostureModel != 0 && usePostureModel != 2,
        useSecondModel != 0, usePostureModel == 2);
    // Added only once the constructor has succeeded, so a failed set-up leaves no entry behind.
    table.add(manikinId, std::move(solver));
    if (PerfMeasure* w = watch()) {
      w->end(true);
      w->reset();
    }
  });
}

extern "C" long KVS_DragLinkChainCalc(long manikinId, const tDragLinkChainTarget* targets,
                                      long count) {
  return kvsFrame("KVS_DragLinkChainCalc", [&] {
    if (PerfMeasure* w = watch()) w->start("KVS_DragLinkChainCalc");
    IInverseKinematics* chain = ChainTable::instance().find(manikinId);
    // Calculation requires an earlier successful KVS_DragLinkChainInit for the same manikin.
    if (!chain) RAISE(CHAIN_NOT_INIT);
    checkCount(count);
    if (count > 0) kvsCheckPointers(targets);
    std::list<IInverseKinematics::DragLinkChainTarget> list;
    // The targets keep the caller's order, as the elements did in KVS_DragLinkChainInit.
    for (long i = 0; i < count; ++i) {
      const tDragLinkChainTarget& t = targets[i];
      list.push_back(
          {pointOf(t.position), vectorOf(t.axis1), vectorOf(t.axis2), vectorOf(t.axis3)});
    }
    chain->computeCompletePosture(list);
    // No reset here, unlike after set-up, so the measurement is still there for
    // KVS_DragLinkChainDeInit to print.
    if (PerfMeasure* w = watch()) w->end(false);
  });
}

extern "C" long KVS_DragLinkChainDeInit(long manikinId, long /*mode*/) {
  return kvsFrame("KVS_DragLinkChainDeInit", [&] {
    if (PerfMeasure* w = watch()) {
      // The average is printed and reset before the watch starts again, which keeps the removal
      // out of the printed figure.
      w->printAverageTime();
      w->reset();
      w->start("KVS_DragLinkChainDeInit");
    }
    ChainTable& table = ChainTable::instance();
    // remove() would silently ignore a missing chain, so the error has to be raised here.
    if (!table.find(manikinId)) RAISE(CHAIN_NOT_INIT);
    table.remove(manikinId);
    if (PerfMeasure* w = watch()) {
      w->end(true);
      w->reset();
    }
  });
}

// The mode is passed on but has no effect, since KVS_DragLinkChainDeInit ignores it.
extern "C" long KVS_EndDragLinkChain(long manikinId, long mode) {
  return KVS_DragLinkChainDeInit(manikinId, mode);
}

extern "C" long KVS_EndMultiDragLinkChain(long manikinId, long mode) {
  return KVS_DragLinkChainDeInit(manikinId, mode);
}

extern "C" long KVS_DragLinkChainSetDOFParameter(long manikinId, long jointId, long dof, long type,
                                                 double value) {
  return kvsFrame("KVS_DragLinkChainSetDOFParameter", [&] {
    const IJoint joint = anyJoint(jointId);
    // The suffix completes the key: a joint named "a" with DOF_Y is stored under "a-y".
    const char* suffix = dof == DOF_X ? "-x" : dof == DOF_Y ? "-y" : dof == DOF_Z ? "-z" : nullptr;
    if (!suffix) RAISE(INVALID_DOF);
    if (type != 0 && type != 1) RAISE(INVALID_JOINT_PARAM_TYPE);
    // operator[] creates the manikin's row when needed and overwrites an earlier value, so the
    // checks come first. Values must be set before KVS_DragLinkChainInit to be handed to the new
    // chain.
    ChainTable::instance().parameters(type)[manikinId][joint.getName() + suffix] = value;
  });
}

extern "C" long KVS_DragLinkChainResetDOFParameters(long /*manikinId*/, long type) {
  return kvsFrame("KVS_DragLinkChainResetDOFParameters", [&] {
    if (type != 0 && type != 1) RAISE(INVALID_JOINT_PARAM_TYPE);
    // Clears this type for all manikins, as the identifier is ignored. Existing chains were built
    // from copies.
    ChainTable::instance().parameters(type).clear();
  });
}

extern "C" long KVS_InitDragLinkChain(long manikinId, long jointId, long bodyPointId,
                                      long useOrientation) {
  // One element that uses the position, with tolerances of 5 degrees for orientation and 1.0 for
  // position. The local may be passed by address because KVS_DragLinkChainInit copies its fields.
  const tDragLinkChainElement element{bodyPointId, 1, useOrientation != 0 ? 5 : 0, 1, 5.0, 1.0};
  return KVS_DragLinkChainInit(manikinId, jointId, &element, 1, 1, 1);
}

extern "C" long KVS_CalcDragLinkChain(long manikinId, const t3DPoint* position,
                                      const t3DVector* axis1, const t3DVector* axis3) {
  const t3DPoint zero{0, 0, 0};
  // A null argument becomes a zero vector, and the second axis is zero in every case.
  const tDragLinkChainTarget target{position ? *position : zero, axis1 ? *axis1 : zero, zero,
                                    axis3 ? *axis3 : zero};
  return KVS_DragLinkChainCalc(manikinId, &target, 1);
}

extern "C" long KVS_DefineMultiDragLinkChain(long manikinId, long jointId, const long* bodyPointIds,
                                             const long* useOrientation, const long* usePosition,
                                             const long* reserved,
                                             const double* orientationTolerances,
                                             const double* positionTolerances, long usePostureModel,
                                             long useSecondModel, long count) {
  return kvsFrame("KVS_DefineMultiDragLinkChain", [&]() -> long {
    checkCount(count);
    if (count > 0) {
      kvsCheckPointers(bodyPointIds, useOrientation, usePosition, reserved, orientationTolerances,
                       positionTolerances);
    }
    // Sized only after checkCount, since a negative count would turn into a huge size in the cast.
    std::vector<tDragLinkChainElement> elements(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
      // The orientation tolerance arrives as 1 minus the cosine of the angle and is turned into
      // degrees: 0.5 gives acos(0.5), that is 60, which KVS_DragLinkChainInit then converts to
      // radians. Inputs from 0 to 2 cover 0 to 180 degrees.
      elements[i] = {bodyPointIds[i],
                     usePosition[i],
                     useOrientation[i] != 0 ? 5 : 0,
                     reserved[i],
                     std::acos(1 - orientationTolerances[i]) * 180 / kPi,
                     positionTolerances[i]};
    }
    return KVS_DragLinkChainInit(manikinId, jointId, elements.data(), count, usePostureModel,
                                 useSecondModel);
  });
}

extern "C" long KVS_CalcMultiDragLinkChain(long manikinId, const t3DPoint* positions,
                                           const t3DVector* axis1s, const t3DVector* axis3s,
                                           long count) {
  return kvsFrame("KVS_CalcMultiDragLinkChain", [&]() -> long {
    checkCount(count);
    // All three arrays are required here, whereas KVS_CalcDragLinkChain replaces null arguments
    // with zeros.
    if (count > 0) kvsCheckPointers(positions, axis1s, axis3s);
    const t3DVector zero{0, 0, 0};
    std::vector<tDragLinkChainTarget> targets(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) targets[i] = {positions[i], axis1s[i], zero, axis3s[i]};
    return KVS_DragLinkChainCalc(manikinId, targets.data(), count);
  });
}

extern "C" long KVS_InitMultiDragLinkChain(long manikinId, long mode, long jointId,
                                           const t3DVector* values) {
  // There is no kvsFrame around this function, so it clears the last failure itself.
  KvsError::clearLastFailure();
  // Modes 0 and 2 only reset, weights and dispersions respectively, so jointId and values are
  // unused and values may be null.
  if (mode == 0) return KVS_DragLinkChainResetDOFParameters(manikinId, 1);
  if (mode == 2) return KVS_DragLinkChainResetDOFParameters(manikinId, 0);
  if (!values) return KVSERR_NULL_POINTER;
  // Mode 1 sets weights; any other mode that gets this far, such as 3, sets dispersions.
  const long type = mode == 1 ? 1 : 0;
  long result = KVS_DragLinkChainSetDOFParameter(manikinId, jointId, DOF_X, type, values->x);
  // The first failure ends the sequence and is returned; axes already written keep their new
  // values.
  if (result == KVSERR_OK)
    result = KVS_DragLinkChainSetDOFParameter(manikinId, jointId, DOF_Y, type, values->y);
  if (result == KVSERR_OK)
    result = KVS_DragLinkChainSetDOFParameter(manikinId, jointId, DOF_Z, type, values->z);
  return result;
}

// Target lines and target vectors of a manikin's restrictions.
#include <functional>
#include <vector>

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_targetlines.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/kvs_res.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/kernel_misc.h"
#include "ngkernel/interface/task.h"

using namespace NSKorvel::NSInterface;

namespace {

const char* const kModule = "kvsfunc";
constexpr long kForceCouplingType = 20858;  // unnamed among the constants
constexpr long kForceCouplingLine = 20767;

[[noreturn]] void raise(InterfaceException::Errorcode code) { KVS_RAISE(kModule, code); }

KvsMan& take(long manikinId) {
  KvsInterf::getInstance().checkInitFlag(true);
  return KvsInterf::getInstance().getKvsManikin(manikinId);
}

void checkStartPointFlag(long flag) {
  if (flag != SPF_GRID_SEARCH && flag != SPF_LAST_STARTPOINT)
    raise(InterfaceException::INVALID_STARTPOINT_FLAG);
}

// A posture prediction that only reads distance points: its optimisation,
// pre-adjustment and self-penetration test are off, and it is freed however
// the call ends.
class DistancePoints {
 public:
  explicit DistancePoints(const Manikin& manikin) : prediction_(manikin.createPosturePrediction()) {
    prediction_.enablePostureModelOptimization(false);
    prediction_.enablePreadjustment(false);
    prediction_.enableSelfPenetrationTest(false);
  }
  ~DistancePoints() { prediction_.destroy(); }
  DistancePoints(const DistancePoints&) = delete;
  DistancePoints& operator=(const DistancePoints&) = delete;

  template <class R>
  KvsRes::Pair of(const R& restriction) {
    return prediction_.getDistPoints(restriction);
  }
  // False when the kernel cannot give the points of this surface.
  bool of(const ILimitSurfaceRestriction& restriction, KvsRes::Pair& pair) {
    try {
      pair = prediction_.getDistPoints(restriction);
      return true;
    } catch (const InterfaceException& e) {
      if (e.getErrorcode() == 50003 || e.getErrorcode() == 50061) return false;
      throw;
    }
  }

 private:
  IPosturePrediction prediction_;
};

tTargetLine limitLine(DistancePoints& points, ILimitSurfaceRestriction& restriction, long type) {
  KvsRes::Pair pair;
  if (!points.of(restriction, pair)) return KvsRes::getInstance().calcTargetLine(restriction, type);
  return KvsRes::getInstance().calcTargetLine(restriction, pair, type);
}

tTargetLine couplingLine(const Manikin& manikin, DistancePoints* shared,
                         const IForceCouplingRestriction& restriction) {
  KvsRes::Pair pair;
  if (!restriction.getGeomObjName().empty()) {
    if (shared) {
      pair = shared->of(restriction);
    } else {
      DistancePoints own(manikin);
      pair = own.of(restriction);
    }
  }
  return KvsRes::getInstance().calcTargetLine(restriction, pair);
}

// The restriction must name one of the kind and be active and consistent.
template <class R>
R require(R restriction, const Manikin& manikin) {
  if (!restriction.isValid()) raise(InterfaceException::INVALID_RESTRICTION_TYPE);
  if (restriction.getStatus(&manikin) != IRestriction::ACTIVE) {
    raise(InterfaceException::INVALID_RESTRICTION_STATE);
  }
  return restriction;
}

// One group of KVS_CalcTargetLines: its line type and how many entries it
// gives, and how to fill them from the shared distance points.
struct Group {
  long line_type;
  std::size_t count;
  std::function<void(DistancePoints&, tTargetLine*)> fill;
};

template <class R, class Line>
Group group(long line_type, std::vector<R> restrictions, Line line) {
  const std::size_t n = restrictions.size();
  return Group{line_type, n,
               [restrictions = std::move(restrictions), line](DistancePoints& points,
                                                              tTargetLine* out) mutable {
                 for (std::size_t i = 0; i < restrictions.size(); ++i) {
                   out[i] = line(points, restrictions[i]);
                 }
               }};
}

BodyPart bodyPartOf(Manikin& manikin, const IDirectionRestriction& restriction) {
  BodyPart part = manikin.findBodyPart(restriction.getBodyObjectName());
  if (!part.isValid()) raise(InterfaceException::INVALID_RESTRICTION_TYPE);
  return part;
}

}  // namespace

extern "C" long KVS_CalcTargetLine(long manikinId, long restrictionId, long restrictionType,
                                   long startPointFlag, tTargetLine* line) {
  return kvsFrame("KVS_CalcTargetLine", [&] {
    kvsCheckPointers(line);
    KvsMan& record = take(manikinId);
    Manikin manikin = record.getManikin();
    checkStartPointFlag(startPointFlag);
    rereadNumericalParams();
    const KvsRes& res = KvsRes::getInstance();
    tTargetLine result{};
    switch (restrictionType) {
      case RT_POINT_FIXATION: {
        auto r = require(KvsId::getFixedPointRestriction(record, restrictionId), manikin);
        DistancePoints points(manikin);
        result = res.calcTargetLine(r, points.of(r));
        break;
      }
      case RT_LIMIT_SURF_POINT:
      case RT_LIMIT_SURF_SKIN_SURF:
      case RT_LIMIT_SURF_LIN_BODYPART: {
        auto r = require(KvsId::getLimitSurfaceRestriction(record, restrictionId), manikin);
        DistancePoints points(manikin);
        result = limitLine(points, r, restrictionType);
        break;
      }
      case RT_TARGET_POINT:
      case RT_TARGET_SKIN_SURF:
      case RT_TARGET_LIN_BODYPART: {
        auto r = require(KvsId::getTargetRestriction(record, restrictionId), manikin);
        DistancePoints points(manikin);
        result = res.calcTargetLine(r, points.of(r), restrictionType);
        break;
      }
      case kForceCouplingType: {
        auto r = require(KvsId::getForceCouplingRestriction(record, restrictionId), manikin);
        result = couplingLine(manikin, nullptr, r);
        break;
      }
      default:
        raise(InterfaceException::INVALID_RESTRICTION_TYPE);
    }
    *line = result;
  });
}

extern "C" long KVS_CalcTargetLines(long manikinId, long animationType, long lineType,
                                    long startPointFlag, tTargetLineList* lines) {
  return kvsFrame("KVS_CalcTargetLines", [&] {
    kvsCheckPointers(lines);
    if (!KvsList::isEmptyList(lines)) raise(InterfaceException::INVALID_PARAMETER);
    KvsList::allocTargetLineListContent(*lines, 0);
    KvsMan& record = take(manikinId);
    Manikin manikin = record.getManikin();
    if (animationType < AT_LINK_CHAIN || animationType > AT_SIGHT) {
      raise(InterfaceException::INVALID_ANIMATION_TYPE);
    }
    if (lineType < TLT_ALL || lineType > TLT_TARGET_LIN_BODYPART) {
      raise(InterfaceException::INVALID_TARGETLINE_TYPE);
    }
    checkStartPointFlag(startPointFlag);
    const KvsRes& res = KvsRes::getInstance();

    if (animationType != AT_LINK_CHAIN) {
      if (record.getLinkChainJointId() == -1) return;
      IJoint joint = KvsId::getJoint(record, record.getLinkChainJointId());
      if (!joint.isValid()) raise(InterfaceException::INVALID_JOINT_ID);
      IBodyPoint point = KvsId::getBodyPoint(record, record.getLinkChainBodyPointId());
      if (!point.isValid()) raise(InterfaceException::INVALID_BODYPOINT);
      KvsList::allocTargetLineListContent(*lines, 1);
      KvsRes::Pair pair;
      const bool fulfilled = IPosturePrediction::isPartialPostureFulfilled(
          manikin, joint, point, record.getLinkChainName(), pair);
      static_cast<tTargetLine*>(lines->lines)[0] = res.calcTargetLine(pair, fulfilled);
      return;
    }

    Task task = manikin.getTask();
    auto target = [&res](long type) {
      return [&res, type](DistancePoints& points, const ITargetRestriction& r) {
        return res.calcTargetLine(r, points.of(r), type);
      };
    };
    auto limit = [](long type) {
      return [type](DistancePoints& points, ILimitSurfaceRestriction& r) {
        return limitLine(points, r, type);
      };
    };
    const std::vector<Group> groups = {
        group(TLT_TARGET_POINT, task.getListOfTargetRestriction(Task::CONSISTENT_BODY_POINTS),
              target(RT_TARGET_POINT)),
        group(TLT_FIXATION, task.getListOfFixedPointRestriction(Task::CONSISTENT_BODY_POINTS),
              [&res](DistancePoints& points, const IFixedPointRestriction& r) {
                return res.calcTargetLine(r, points.of(r));
              }),
        group(TLT_LIMIT_SURF_POINT,
              task.getListOfLimitSurfaceRestriction(Task::CONSISTENT_BODY_POINTS),
              limit(RT_LIMIT_SURF_POINT)),
        group(TLT_TARGET_SKIN_SURF, task.getListOfTargetRestriction(Task::CONSISTENT_SKIN_SURFACES),
              target(RT_TARGET_SKIN_SURF)),
        group(TLT_LIMIT_SURF_SKIN_SURF,
              task.getListOfLimitSurfaceRestriction(Task::CONSISTENT_SKIN_SURFACES),
              limit(RT_LIMIT_SURF_SKIN_SURF)),
        group(kForceCouplingLine,
              task.getListOfForceCouplingRestriction(Task::CONSISTENT_BODY_PARTS),
              [&manikin](DistancePoints& points, const IForceCouplingRestriction& r) {
                return couplingLine(manikin, &points, r);
              }),
        group(TLT_TARGET_LIN_BODYPART, task.getListOfTargetRestriction(Task::CONSISTENT_BODY_PARTS),
              target(RT_TARGET_LIN_BODYPART)),
        group(TLT_LIMIT_SURF_LIN_BODYPART,
              task.getListOfLimitSurfaceRestriction(Task::CONSISTENT_BODY_PARTS),
              limit(RT_LIMIT_SURF_LIN_BODYPART)),
    };
    std::size_t n = 0;
    for (const Group& g : groups) {
      if (lineType == TLT_ALL || lineType == g.line_type) n += g.count;
    }
    if (n == 0) return;
    rereadNumericalParams();
    KvsList::allocTargetLineListContent(*lines, static_cast<long>(n));
    DistancePoints points(manikin);
    tTargetLine* out = static_cast<tTargetLine*>(lines->lines);
    for (const Group& g : groups) {
      if (lineType != TLT_ALL && lineType != g.line_type) continue;
      g.fill(points, out);
      out += g.count;
    }
  });
}

extern "C" long KVS_DelTargetLine(long manikinId, long restrictionId, long restrictionType) {
  (void)manikinId;
  (void)restrictionId;
  (void)restrictionType;
  return kvsFrame("KVS_DelTargetLine", [&] { KvsInterf::getInstance().checkInitFlag(true); });
}

extern "C" long KVS_CalcObjOrientRestriVector(long manikinId, long restrictionId,
                                              tTargetVector* vector) {
  return kvsFrame("KVS_CalcObjOrientRestriVector", [&] {
    kvsCheckPointers(vector);
    KvsMan& record = take(manikinId);
    Manikin manikin = record.getManikin();
    IDirectionRestriction r =
        require(KvsId::getDirectionRestriction(record, restrictionId), manikin);
    BodyPart part = bodyPartOf(manikin, r);
    *vector = KvsRes::getInstance().calcTargetVector(r, part);
  });
}

extern "C" long KVS_CalcObjOrientRestriVectors(long manikinId, tTargetVectorList* vectors) {
  return kvsFrame("KVS_CalcObjOrientRestriVectors", [&] {
    kvsCheckPointers(vectors);
    if (!KvsList::isEmptyList(vectors)) raise(InterfaceException::INVALID_PARAMETER);
    KvsList::allocTargetVectorListContent(*vectors, 0);
    Manikin manikin = take(manikinId).getManikin();
    std::vector<IDirectionRestriction> restrictions =
        manikin.getTask().getListOfDirectionRestriction(Task::CONSISTENT_BODY_PARTS);
    if (restrictions.empty()) return;
    KvsList::allocTargetVectorListContent(*vectors, static_cast<long>(restrictions.size()));
    tTargetVector* out = static_cast<tTargetVector*>(vectors->vectors);
    for (IDirectionRestriction& r : restrictions) {
      BodyPart part = bodyPartOf(manikin, r);
      *out++ = KvsRes::getInstance().calcTargetVector(r, part);
    }
  });
}

extern "C" long KVS_CalcOrDistRestriNormal(long manikinId, long restrictionId, t3DVector* normal) {
  return kvsFrame("KVS_CalcOrDistRestriNormal", [&] {
    kvsCheckPointers(normal);
    KvsMan& record = take(manikinId);
    ILimitSurfaceRestriction r = KvsId::getLimitSurfaceRestriction(record, restrictionId);
    if (!r.isValid()) raise(InterfaceException::INVALID_RESTRICTION_TYPE);
    const Vector3d d = r.calcDir();
    *normal = t3DVector{d.x(), d.y(), d.z()};
  });
}

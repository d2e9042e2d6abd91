// Reach chains and reach surfaces.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/memory.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_reach.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_point_lookup.h"
#include "ngkernel/flat_interface/kvs_reach.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/flat_interface/kvs_types.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/manikin.h"

using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IReachSurface;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsreach";

struct Chain {
  long type;
  const char* joint;
  const char* point;
  const char* fallback;
};
const Chain kChains[] = {{REACH_LEFT_HAND, "GSBL", "PMSL", "PHSL"},
                         {REACH_LEFT_FOOT, "GHUL", "PFSL", nullptr},
                         {REACH_RIGHT_HAND, "GSBR", "PMSR", "PHSR"},
                         {REACH_RIGHT_FOOT, "GHUR", "PFSR", nullptr}};

template <class T>
T* allocArray(std::size_t count) {
  void* block = MemAllocF2(sizeof(T) * (count ? count : 1), __FILE__, __LINE__);
  if (!block) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  return static_cast<T*>(block);
}

double* copyKnots(const std::vector<double>& knots) {
  double* copy = allocArray<double>(knots.size());
  for (std::size_t i = 0; i < knots.size(); ++i) copy[i] = knots[i];
  return copy;
}

t3DPoint toPoint(const Point3d& p) { return t3DPoint{p.x(), p.y(), p.z()}; }

// A rational curve through `points` of that order and knots.
void curveRecord(int order, const std::vector<double>& knots, const std::vector<Point3d>& points,
                 kvs_geometry_object& result) {
  result.type = GT_BSPLINE_CURVE;
  tBSplineCurve& curve = result.data.bsplineCurve;
  curve = tBSplineCurve{};
  curve.bspType = BT_RATIONAL;
  curve.order = order;
  curve.tmin = knots.front();
  curve.tmax = knots.back();
  curve.numOfKnots = static_cast<int>(knots.size());
  curve.knots = copyKnots(knots);
  curve.numOfControlPts = static_cast<int>(points.size());
  curve.controlPts = allocArray<t3DPoint>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) curve.controlPts[i] = toPoint(points[i]);
  curve.weights = allocArray<double>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) curve.weights[i] = 1.0;
}

}  // namespace

bool kvs_reach_record(int kind, int order_u, int order_v, const std::vector<double>& knots_u,
                      const std::vector<double>& knots_v,
                      const std::vector<std::vector<Point3d>>& rows, kvs_geometry_object& result) {
  if (kind < 0 || kind > 3 || rows.empty() || rows.front().empty()) return false;
  if ((kind == 1 || kind == 3) && knots_v.empty()) return false;
  if ((kind == 2 || kind == 3) && knots_u.empty()) return false;
  for (const std::vector<Point3d>& row : rows) {
    if (kind == 2 && row.empty()) return false;
    if (kind == 3 && row.size() < rows.front().size()) return false;
  }
  result.name = nullptr;
  switch (kind) {
    case 0:
      result.type = GT_POINT;
      result.data.point = toPoint(rows.front().front());
      return true;
    case 2: {
      std::vector<Point3d> firsts;
      for (const std::vector<Point3d>& row : rows) firsts.push_back(row.front());
      curveRecord(order_u, knots_u, firsts, result);
      return true;
    }
    case 1:
      curveRecord(order_v, knots_v, rows.front(), result);
      return true;
    default:
      break;
  }
  const std::size_t columns = rows.front().size();
  result.type = GT_BSPLINE_SURFACE;
  tBSplineSurface& surface = result.data.bsplineSurface;
  surface = tBSplineSurface{};
  surface.bspType = BT_RATIONAL;
  surface.ordU = order_u;
  surface.ordV = order_v;
  surface.umin = knots_u.front();
  surface.umax = knots_u.back();
  surface.vmin = knots_v.front();
  surface.vmax = knots_v.back();
  surface.numOfKnotsU = static_cast<int>(knots_u.size());
  surface.knotsU = copyKnots(knots_u);
  surface.numOfKnotsV = static_cast<int>(knots_v.size());
  surface.knotsV = copyKnots(knots_v);
  surface.controlPts = allocArray<t3DPoint*>(rows.size());
  surface.weights = allocArray<double*>(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    surface.controlPts[i] = nullptr;
    surface.weights[i] = nullptr;
  }
  surface.numOfControlPtsU = static_cast<int>(rows.size());
  surface.numOfControlPtsV = static_cast<int>(columns);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    surface.controlPts[i] = allocArray<t3DPoint>(columns);
    surface.weights[i] = allocArray<double>(columns);
    for (std::size_t j = 0; j < columns; ++j) {
      surface.controlPts[i][j] = toPoint(rows[i][j]);
      surface.weights[i][j] = 1.0;
    }
  }
  return true;
}

extern "C" long KVS_GetReachChain(long manikinId, long reachType, long* jointId,
                                  long* bodyPointId) {
  return kvsFrame("KVS_GetReachChain", [&] {
    kvsCheckPointers(jointId, bodyPointId);
    *jointId = -1;
    *bodyPointId = -1;
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    const Chain* chain = nullptr;
    for (const Chain& c : kChains) {
      if (c.type == reachType) chain = &c;
    }
    if (!chain) KVS_RAISE(kModule, InterfaceException::INVALID_REACH_TYPE);
    const IJoint joint = manikin.findJoint(chain->joint);
    if (!joint.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_JOINT_ID);
    *jointId = KvsId::getId(joint);
    IBodyPoint point = manikin.findBodyPoint(chain->point);
    if (!point.isValid() && chain->fallback) point = manikin.findBodyPoint(chain->fallback);
    if (!point.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_BODYPOINT);
    *bodyPointId = KvsId::getId(point);
  });
}

extern "C" long KVS_CalcReachSurface(long manikinId, long jointId, long bodyPointId,
                                     kvs_geometry_object* result) {
  return KVS_CalcReachSurfaceProgress(manikinId, jointId, bodyPointId, result, nullptr, nullptr);
}

extern "C" long KVS_CalcReachSurfaceProgress(long manikinId, long jointId, long bodyPointId,
                                             kvs_geometry_object* result,
                                             KVS_ReachProgressFunc progress, void* user) {
  return kvsFrame("KVS_CalcReachSurface", [&]() -> long {
    kvsCheckPointers(result);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    const IJoint joint = kvs_joint(kvs_manikin, jointId, true);
    const IBodyPoint point =
        kvs_own_body_point(kvs_manikin, bodyPointId, InterfaceException::INVALID_BODYPOINT);
    IReachSurface::ReachSurfaceType kind = IReachSurface::RS_SURFACE;
    // The kernel only hears "stop"; the flag tells that stop from a failure.
    bool stopped = false;
    std::function<bool(int, int)> ask;
    if (progress) {
      ask = [&](int done, int total) {
        stopped = progress(done, total, user) != 0;
        return !stopped;
      };
    }
    IReachSurface surface(nullptr, false);
    try {
      surface = kvs_manikin.getManikin().calcReachSurface(joint, point, std::set<std::string>(),
                                                          kind, ask);
    } catch (const InterfaceException&) {
      if (stopped) return KVSERR_CALCULATION_STOPPED;
      throw;
    }
    // The kernel's surface is ours to delete, whatever happens below.
    struct Release {
      IReachSurface& s;
      ~Release() { s.destroy(); }
    } release{surface};
    kvs_reach_record(static_cast<int>(kind), surface.getUOrder(), surface.getVOrder(),
                     surface.getUKnots(), surface.getVKnots(), surface.getCtrlPoints(), *result);
    return KVSERR_OK;
  });
}

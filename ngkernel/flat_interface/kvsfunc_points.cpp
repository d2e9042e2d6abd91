// Body points and reference points of a manikin.
#include <map>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_points.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/kvs_point_lookup.h"
#include "ngkernel/flat_interface/kvs_types.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IRefPoint;
using NSKorvel::NSInterface::ITamberPoint;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsfunc";
// The kernel's number for a name that none of a manikin's tables knows.
constexpr int kUnknownName = InterfaceException::BM_UNKNOWN_NAME;

KvsMan& take(long manikinId) {
  KvsInterf::getInstance().checkInitFlag(true);
  return KvsInterf::getInstance().getKvsManikin(manikinId);
}

char* newText(const std::string& text) {
  char* copy = StrNewF2(text.c_str(), __FILE__, __LINE__);
  if (!copy) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  return copy;
}

t3DPoint toPoint(const Point3d& p) { return t3DPoint{p.x(), p.y(), p.z()}; }

template <class Facade>
void fillIds(tIDList& list, const std::vector<Facade>& points) {
  if (points.empty()) return;
  tIDList filled{};
  KvsList::allocContent(filled, static_cast<long>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) filled.ids[i] = KvsId::getId(points[i]);
  list = filled;
}

// The first individual name of the point, "" when it has none.
std::string individualName(const Manikin& manikin, const std::string& generic) {
  try {
    const std::vector<std::string> names = manikin.getAllNames(generic);
    return names.empty() ? std::string() : names.front();
  } catch (const InterfaceException& e) {
    if (e.getErrorcode() != kUnknownName) throw;
  }
  return std::string();
}

// A new name must not be a body point's (the facade refuses a reference
// point's name itself).
void refuseBodyPointName(Manikin& manikin, const char* name) {
  if (manikin.findBodyPoint(name).isValid()) {
    KVS_RAISE(kModule, InterfaceException::REFPOINT_OPERATION_FAILED);
  }
}

}  // namespace

extern "C" long KVS_GetBodyPointCoords(long manikinId, long bodyPointId, t3DPoint* coords) {
  return kvsFrame("KVS_GetBodyPointCoords", [&] {
    kvsCheckPointers(coords);
    KvsMan& manikin = take(manikinId);
    IBodyPoint point =
        kvs_own_body_point(manikin, bodyPointId, InterfaceException::INVALID_BODYPOINT);
    *coords = toPoint(point.getWorldCoordinates());
  });
}

extern "C" long KVS_GetBodyPoints(long manikinId, tPointNameList* points) {
  return kvsFrame("KVS_GetBodyPoints", [&] {
    kvsCheckPointers(points);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsList::allocNamePairListContent(*points, 0);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    Manikin manikin = kvs_manikin.getManikin();
    std::vector<IBodyPoint> skeleton;
    manikin.getListOfSkeletonPoints(kvs_manikin.getElementNames(KvsMan::EC_INNER_MODEL), skeleton);
    if (skeleton.empty()) return;
    tPointNameList filled{};
    KvsList::allocNamePairListContent(filled, static_cast<long>(skeleton.size()));
    try {
      for (std::size_t i = 0; i < skeleton.size(); ++i) {
        const std::string& generic = skeleton[i].getName();
        filled.genericNames[i] = newText(generic);
        filled.individualNames[i] = newText(individualName(manikin, generic));
      }
    } catch (...) {
      tListObject object{};
      object.pointNames = filled;
      DestroyListObjectCont(&object, LT_POINT_NAMES);
      throw;
    }
    *points = filled;
  });
}

extern "C" long KVS_GetActiveBodyPoints(long manikinId, tIDList* points) {
  return kvsFrame("KVS_GetActiveBodyPoints", [&] {
    kvsCheckPointers(points);
    KvsList::allocContent(*points, 0);
    std::vector<IBodyPoint> active;
    take(manikinId).getManikin().getActiveBodyPoints(active);
    fillIds(*points, active);
  });
}

extern "C" long KVS_GetNamedBodyPoints(long manikinId, tIDList* points) {
  return kvsFrame("KVS_GetNamedBodyPoints", [&] {
    kvsCheckPointers(points);
    KvsList::allocContent(*points, 0);
    Manikin manikin = take(manikinId).getManikin();
    std::map<std::string, std::string> names;
    manikin.getUserDefNames(names);
    // User-defined names of objects that are no body points (elements)
    // are passed over.
    std::vector<IBodyPoint> named;
    for (const auto& entry : names) {
      IBodyPoint point = manikin.findBodyPoint(entry.first);
      if (point.isValid()) named.push_back(point);
    }
    fillIds(*points, named);
  });
}

extern "C" long KVS_GetNumBodyPoints(long manikinId, long* numActive, long* numNamed) {
  return kvsFrame("KVS_GetNumBodyPoints", [&] {
    kvsCheckPointers(numActive, numNamed);
    *numActive = 0;
    *numNamed = 0;
    KvsMan& kvs_manikin = take(manikinId);
    const std::vector<std::string> skin = kvs_manikin.getElementNames(KvsMan::EC_SLICED_SKIN);
    Manikin manikin = kvs_manikin.getManikin();
    *numActive = manikin.getNumOfBodyPoints(skin, Manikin::ACTIVE_POINTS);
    *numNamed = manikin.getNumOfBodyPoints(skin, Manikin::NAMED_POINTS);
  });
}

extern "C" long KVS_CreateRefPoint(long manikinId, long /*forceMode*/, long objType, long elementId,
                                   t3DPoint* coords, char* name, long rigid, long* refPointId,
                                   long* state) {
  return kvsFrame("KVS_CreateRefPoint", [&] {
    kvsCheckPointers(coords, name, refPointId, state);
    *state = RPS_ELEMENT_MISMATCH;
    KvsInterf::getInstance().checkInitFlag(true);
    if (objType != MPM_ELEMENT) KVS_RAISE(kModule, InterfaceException::INVALID_MAN_PART);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    BodyPart part = KvsId::getBodyPart(kvs_manikin, elementId);
    if (!part.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_MAN_PART);
    Manikin manikin = kvs_manikin.getManikin();
    refuseBodyPointName(manikin, name);
    const Point3d at(coords->x, coords->y, coords->z);
    *refPointId = KvsId::getId(manikin.createRefPoint(part, at, name, rigid != 0));
    *state = RPS_OK;
  });
}

extern "C" long KVS_CreateBPRefPoint(long manikinId, const char* bodyPointName, char* name,
                                     long* refPointId, long* state) {
  return kvsFrame("KVS_CreateBPRefPoint", [&] {
    kvsCheckPointers(bodyPointName, name, refPointId, state);
    *state = RPS_ELEMENT_MISMATCH;
    Manikin manikin = take(manikinId).getManikin();
    IBodyPoint point = manikin.findBodyPoint(bodyPointName);
    if (!point.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_BODYPOINT);
    refuseBodyPointName(manikin, name);
    *refPointId = KvsId::getId(manikin.createRefPoint(point, name));
    *state = RPS_OK;
  });
}

extern "C" long KVS_SetRefPointCoords(long manikinId, long /*forceMode*/, long objType,
                                      long refPointId, t3DPoint* coords, long* state) {
  return kvsFrame("KVS_SetRefPointCoords", [&] {
    kvsCheckPointers(state);
    *state = RPS_ELEMENT_MISMATCH;
    kvsCheckPointers(coords);
    KvsInterf::getInstance().checkInitFlag(true);
    if (objType != MPM_ELEMENT) KVS_RAISE(kModule, InterfaceException::INVALID_MAN_PART);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    // Another manikin's point is refused, not moved.
    IRefPoint point =
        kvs_own_ref_point(kvs_manikin, refPointId, InterfaceException::INVALID_SKINPOINT);
    kvs_manikin.getManikin().setRefPointsCoords(point, Point3d(coords->x, coords->y, coords->z));
    *state = RPS_OK;
  });
}

extern "C" long KVS_DelRefPoint(long manikinId, long refPointId) {
  return kvsFrame("KVS_DelRefPoint", [&] {
    KvsMan& kvs_manikin = take(manikinId);
    IRefPoint point =
        kvs_own_ref_point(kvs_manikin, refPointId, InterfaceException::INVALID_SKINPOINT);
    kvs_manikin.getManikin().delRefPoint(point);
  });
}

extern "C" long KVS_DelAllRefPoints(long manikinId) {
  tIDList points{};
  const long listed = KVS_GetRefPoints(manikinId, &points);
  if (listed != KVSERR_OK) return listed;
  long result = KVSERR_OK;
  for (int i = 0; i < points.count; ++i) {
    const long deleted = KVS_DelRefPoint(manikinId, points.ids[i]);
    if (deleted != KVSERR_OK) result = deleted;
  }
  tListObject object{};
  object.ids = points;
  DestroyListObjectCont(&object, LT_IDS);
  return result;
}

extern "C" long KVS_GetRefPoints(long manikinId, tIDList* points) {
  return kvsFrame("KVS_GetRefPoints", [&] {
    kvsCheckPointers(points);
    const std::vector<IRefPoint> refs = take(manikinId).getManikin().getRefPoints();
    tIDList filled{};
    fillIds(filled, refs);
    *points = filled;
  });
}

extern "C" long KVS_GetNumRefPoints(long manikinId, long* count) {
  return kvsFrame("KVS_GetNumRefPoints", [&] {
    kvsCheckPointers(count);
    *count = 0;
    *count = static_cast<long>(take(manikinId).getManikin().getRefPoints().size());
  });
}

extern "C" long KVS_CalcTamberReferencePoints(long manikinId, tTamberRefPointList* points) {
  return kvsFrame("KVS_CalcTamberReferencePoints", [&] {
    kvsCheckPointers(points);
    *points = tTamberRefPointList{};
    std::vector<ITamberPoint> tamber;
    take(manikinId).getManikin().getListOfTamberPoints(tamber);
    if (tamber.empty()) return;
    tTamberRefPointList filled{};
    filled.points = static_cast<tTamberRefPoint*>(
        MemAllocF2(tamber.size() * sizeof(tTamberRefPoint), __FILE__, __LINE__));
    if (!filled.points) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
    filled.count = static_cast<int>(tamber.size());
    for (std::size_t i = 0; i < tamber.size(); ++i) filled.points[i] = tTamberRefPoint{};
    try {
      for (std::size_t i = 0; i < tamber.size(); ++i) {
        tTamberRefPoint& entry = filled.points[i];
        entry.elementId = KvsId::getId(tamber[i].getParent());
        entry.name = newText(tamber[i].getName());
        entry.coords = toPoint(tamber[i].getWorldCoordinates());
      }
    } catch (...) {
      tListObject object{};
      object.tamberRefPoints = filled;
      DestroyListObjectCont(&object, LT_TAMBER_REFPOINTS);
      throw;
    }
    *points = filled;
  });
}

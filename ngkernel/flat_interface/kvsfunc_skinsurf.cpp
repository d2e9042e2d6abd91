// Skin surfaces: the surface descriptions of the manikin's sliced skin and
// shoes handed out as B-spline surface records, singly or in a walk over a
// fixed sequence of region names.
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_skinsurf.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/kvs_reach.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/surfaces.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IManSurf;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsskinsurf";

// The regions of the walk, in its order.
const char* const kRegions[] = {
    "FUSSL",         "FUSSR",        "HAND5R",       "HAND5L",   "KOPF",    "BEINL_TRIMMED",
    "BEINR_TRIMMED", "ARML_TRIMMED", "ARMR_TRIMMED", "DAUMENL",  "DAUMENR", "ZEIGFGL",
    "ZEIGFGR",       "MITTELFGL",    "MITTELFGR",    "RINGFGL",  "RINGFGR", "KLEINFGL",
    "KLEINFGR",      "SCHULTER",     "RUMPF",        "ARMSCHL",  "ARMSCHR", "SCHRUMV",
    "SCHRUMH",       "RUMBEINL",     "RUMBEINRH",    "RUMBEINRV"};
// The shoe parts, per shoe.
const char* const kShoeParts[] = {".SCHUH", ".ABSATZ", ".SOHLE"};

// The sequence of the last walk that began with index 0, for every manikin.
std::vector<std::string>& sequence() {
  static std::vector<std::string> names;
  return names;
}

Manikin take(long manikinId) {
  KvsInterf::getInstance().checkInitFlag(true);
  return KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
}

// The surface of that name; 90021 when the manikin has none (also for a
// name whose owner it does not know).
IManSurf findSurface(Manikin& manikin, const std::string& name) {
  IManSurf surface(nullptr, false);
  try {
    surface = manikin.findManSurf(name);
  } catch (const InterfaceException& e) {
    if (e.getErrorcode() != InterfaceException::BM_UNKNOWN_NAME &&
        e.getErrorcode() != InterfaceException::UNCREATEABLE_OBJECT) {
      throw;
    }
  }
  if (!surface.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_SKIN_SURF_NAME);
  return surface;
}

void fillRecord(const IManSurf& surface, kvs_geometry_object& record) {
  kvs_reach_record(3, surface.getUOrder(), surface.getVOrder(), surface.getUKnots(),
                   surface.getVKnots(), surface.getCtrlPoints(), record);
}

}  // namespace

extern "C" long KVS_GetSkinSurfaces(long manikinId, const char* bodyPartName, tNameList* surfaces) {
  return kvsFrame("KVS_GetSkinSurfaces", [&] {
    kvsCheckPointers(bodyPartName, surfaces);
    KvsList::allocNameListContent(*surfaces, 0);
    Manikin manikin = take(manikinId);
    BodyPart part = manikin.findBodyPart(bodyPartName);
    if (!part.isValid()) KVS_RAISE(kModule, InterfaceException::UNKNOWN_ELEMENT_NAME);
    if (!manikin.belongsToManikin(part)) {
      KVS_RAISE(kModule, InterfaceException::NOT_THAT_MANIKIN);
    }
    const std::vector<IManSurf> found = manikin.getManSurfs(part);
    if (found.empty()) return;
    tNameList list{};
    KvsList::allocNameListContent(list, static_cast<long>(found.size()));
    for (std::size_t i = 0; i < found.size(); ++i) {
      list.names[i] = StrNewF2(found[i].getName().c_str(), __FILE__, __LINE__);
      if (!list.names[i]) {
        KvsList::freeNameListContent(list);
        KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
      }
    }
    *surfaces = list;
  });
}

extern "C" long KVS_CalcSkinSurf(long manikinId, const char* surfaceName,
                                 kvs_geometry_object* surface) {
  return kvsFrame("KVS_CalcSkinSurf", [&] {
    kvsCheckPointers(surfaceName, surface);
    Manikin manikin = take(manikinId);
    fillRecord(findSurface(manikin, surfaceName), *surface);
  });
}

extern "C" long KVS_CalcSurfaces(long manikinId, long index, kvs_geometry_object* surface,
                                 long* more) {
  return kvsFrame("KVS_CalcSurfaces", [&] {
    if (index >= 0) {
      kvsCheckPointers(surface, more);
      *more = 0;
    }
    if (index < -1) KVS_RAISE(kModule, InterfaceException::INQUIRE_LIST);
    std::vector<std::string>& names = sequence();
    if (index == -1) {
      names.clear();
      return;
    }
    Manikin manikin = take(manikinId);
    if (index == 0) {
      names.assign(std::begin(kRegions), std::end(kRegions));
      const std::string model = manikin.getShoeModel();
      if (!model.empty()) {
        const std::string gender = manikin.getGender();
        for (const char* side : {"LeftShoe", "RightShoe"}) {
          for (const char* part : kShoeParts) names.push_back(gender + side + model + part);
        }
      }
    }
    const long length = static_cast<long>(names.size());
    if (index >= length) KVS_RAISE(kModule, InterfaceException::INQUIRE_LIST);
    *more = index < length - 1 ? 1 : 0;
    fillRecord(findSurface(manikin, names[index]), *surface);
    surface->name = StrNewF2(names[index].c_str(), __FILE__, __LINE__);
    if (!surface->name) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  });
}

extern "C" long KVS_DelAllSkinSurf(void) {
  return kvsFrame("KVS_DelAllSkinSurf", [] { KvsInterf::getInstance().checkInitFlag(true); });
}

// Skin points of the flat interface: lists, counts, states, individual
// names, cross sections and the nearest skin point.
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_skinpoints.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/facade.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::ISkinPoint;
using NSKorvel::NSInterface::ISkinSlice;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsfunc";

char* newText(const std::string& text) {
  char* copy = StrNewF2(text.c_str(), __FILE__, __LINE__);
  if (!copy) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  return copy;
}

std::vector<std::string> skinElements(KvsMan& manikin) {
  return manikin.getElementNames(KvsMan::EC_SLICED_SKIN);
}

// A list of the points' identifiers and world coordinates.
tIDPointList pointList(std::vector<ISkinPoint>& points) {
  tIDPointList list{};
  KvsList::allocContent(list, static_cast<long>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) {
    list.ids[i] = KvsId::getId(points[i]);
    const Point3d at = points[i].getWorldCoordinates();
    list.points[i] = t3DPoint{at.x(), at.y(), at.z()};
  }
  return list;
}

// The slice of a cross-section name: 90017 for an empty name, 90111 for an
// unknown one.
ISkinSlice findCrossSection(Manikin& manikin, const char* name) {
  if (*name == '\0') KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
  ISkinSlice slice = manikin.findSkinSlice(name);
  if (!slice.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_SKIN_SLICE);
  return slice;
}

IBodyPoint namedPoint(Manikin& manikin, const std::string& name) {
  IBodyPoint point = manikin.findBodyPoint(name);
  if (!point.isValid()) KVS_RAISE(kModule, InterfaceException::NO_SUCH_SKINPOINT);
  return point;
}

void removeIndividualNames(Manikin& manikin, const std::string& generic) {
  for (const std::string& name : manikin.getAllNames(generic)) manikin.removeUserdefName(name);
}

}  // namespace

extern "C" long KVS_GetSkinPoints(long manikinId, tIDPointList* points) {
  return kvsFrame("KVS_GetSkinPoints", [&] {
    kvsCheckPointers(points);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsList::allocContent(*points, 0);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    Manikin manikin = kvs_manikin.getManikin();
    std::vector<ISkinPoint> found;
    manikin.getListOfSkinPoints(skinElements(kvs_manikin), found, Manikin::ALL_POINTS);
    *points = pointList(found);
  });
}

extern "C" long KVS_GetNumSkinPoints(long manikinId, long* numActive, long* numNamed) {
  return kvsFrame("KVS_GetNumSkinPoints", [&] {
    kvsCheckPointers(numActive, numNamed);
    *numActive = 0;
    *numNamed = 0;
    KvsInterf::getInstance().checkInitFlag(true);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    Manikin manikin = kvs_manikin.getManikin();
    const std::vector<std::string> elements = skinElements(kvs_manikin);
    *numActive = manikin.getNumOfSkinPoints(elements, Manikin::ACTIVE_POINTS);
    *numNamed = manikin.getNumOfSkinPoints(elements, Manikin::NAMED_POINTS);
  });
}

extern "C" long KVS_GetSkinPointState(long manikinId, const char* name, long* state,
                                      long* nameState, char** individualName) {
  return kvsFrame("KVS_GetSkinPointState", [&] {
    kvsCheckPointers(name, state, nameState, individualName);
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    IBodyPoint point = namedPoint(manikin, name);
    const long activity = KvsEnum::getInstance().mapSkinPointState(point.getActivity());
    const std::vector<std::string> names = manikin.getAllNames(manikin.getGenName(point));
    char* text = newText(names.empty() ? std::string() : names.front());
    *state = activity;
    *nameState = names.empty() ? SP_NO_IND_NAME : SP_IND_NAME_EXISTS;
    *individualName = text;
  });
}

extern "C" long KVS_SetSkinPointState(long manikinId, long mode, const char* name, long state) {
  return kvsFrame("KVS_SetSkinPointState", [&] {
    if (mode == SPAM_SPECIFIED) kvsCheckPointers(name);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    Manikin manikin = kvs_manikin.getManikin();
    if (mode != SPAM_SPECIFIED && mode != SPAM_ALL) {
      KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    }
    if (state != SPS_ACTIVE && state != SPS_INACTIVE) {
      KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    }
    if (mode == SPAM_SPECIFIED) {
      IBodyPoint point = namedPoint(manikin, name);
      point.setActivity(KvsEnum::getInstance().mapSkinPointState(state));
    } else if (state == SPS_INACTIVE) {
      kvs_deactivate_skin_points(kvs_manikin);
    } else {
      KVS_RAISE(kModule, InterfaceException::NOT_YET_IMPLEMENTED);
    }
  });
}

extern "C" long KVS_ChgSkinPointNames(long manikinId, long mode, long operation, char* name,
                                      char* newName) {
  return kvsFrame("KVS_ChgSkinPointNames", [&] {
    if (mode == SPAM_SPECIFIED) kvsCheckPointers(name);
    if (operation == SPO_SET) kvsCheckPointers(newName);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    Manikin manikin = kvs_manikin.getManikin();
    if (mode != SPAM_SPECIFIED && mode != SPAM_ALL) {
      KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    }
    if (operation != SPO_DELETE && operation != SPO_SET) {
      KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    }
    if (mode == SPAM_ALL) {
      if (operation == SPO_SET) KVS_RAISE(kModule, InterfaceException::NOT_YET_IMPLEMENTED);
      kvs_remove_userdef_skin_point_names(kvs_manikin);
      return;
    }
    const std::string generic = manikin.mapNameToGenName(name);
    namedPoint(manikin, generic);
    if (operation == SPO_SET) {
      const std::string wanted = newName;
      if (manikin.findBodyPoint(wanted).isValid()) {
        KVS_RAISE(kModule, InterfaceException::REFPOINT_OPERATION_FAILED);
      }
      removeIndividualNames(manikin, generic);
      if (!wanted.empty()) manikin.setUserdefName(generic, wanted);
    } else {
      removeIndividualNames(manikin, generic);
    }
  });
}

extern "C" long KVS_GetSkinPointsOnCrossSection(long manikinId, const char* crossSection,
                                                tIDList* points) {
  return kvsFrame("KVS_GetSkinPointsOnCrossSection", [&] {
    kvsCheckPointers(crossSection, points);
    KvsList::allocContent(*points, 0);
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    std::vector<ISkinPoint> found;
    findCrossSection(manikin, crossSection).getListOfSkinPoints(found);
    tIDList list{};
    KvsList::allocContent(list, static_cast<long>(found.size()));
    for (std::size_t i = 0; i < found.size(); ++i) list.ids[i] = KvsId::getId(found[i]);
    *points = list;
  });
}

extern "C" long KVS_MapCrossSection2SkinPoints(long manikinId, const char* crossSection,
                                               tIDPointList* points) {
  return kvsFrame("KVS_MapCrossSection2SkinPoints", [&] {
    kvsCheckPointers(crossSection, points);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsList::allocContent(*points, 0);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    std::vector<ISkinPoint> found;
    findCrossSection(manikin, crossSection).getListOfSkinPoints(found);
    *points = pointList(found);
  });
}

extern "C" long KVS_MapSkinPoint2CrossSection(long manikinId, long skinPointId,
                                              char** crossSection) {
  return kvsFrame("KVS_MapSkinPoint2CrossSection", [&] {
    kvsCheckPointers(crossSection);
    KvsInterf& registry = KvsInterf::getInstance();
    registry.checkInitFlag(true);
    KvsMan& kvs_manikin = registry.getKvsManikin(manikinId);
    Manikin manikin = kvs_manikin.getManikin();
    const ISkinPoint point = KvsId::getSkinPoint(kvs_manikin, skinPointId);
    if (!point.isValid()) {
      for (long other : registry.getAllManikinIds()) {
        if (other != manikinId &&
            KvsId::getSkinPoint(registry.getKvsManikin(other), skinPointId).isValid()) {
          KVS_RAISE(kModule, InterfaceException::NOT_THAT_MANIKIN);
        }
      }
      KVS_RAISE(kModule, InterfaceException::INVALID_SKINPOINT);
    }
    const std::string name = point.getName();
    const std::size_t cut = name.rfind('_');
    if (cut == std::string::npos) KVS_RAISE(kModule, InterfaceException::NAME_NOT_INTERPRETED);
    const ISkinSlice slice = manikin.findSkinSlice(name.substr(0, cut));
    if (!slice.isValid()) KVS_RAISE(kModule, InterfaceException::NAME_NOT_INTERPRETED);
    *crossSection = newText(slice.getName());
  });
}

extern "C" long KVS_FindBestMatchingSkinPoint(long manikinId, t3DPoint* position,
                                              const char* element, char** name) {
  return kvsFrame("KVS_FindBestMatchingSkinPoint", [&] {
    kvsCheckPointers(position, name);
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    BodyPart part(nullptr, false);
    if (element) part = manikin.findBodyPart(element);
    const Point3d at(position->x, position->y, position->z);
    const std::string nearest = NSKorvel::NSInterface::guarded(
        [&] { return manikin.findBestMatchingSkinPoint(at, part.isValid() ? &part : nullptr); });
    *name = newText(nearest);
  });
}

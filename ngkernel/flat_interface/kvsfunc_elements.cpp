// The body parts of a manikin, and what a name denotes.
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_elements.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsfunc";

Manikin take(long manikinId) {
  KvsInterf::getInstance().checkInitFlag(true);
  return KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
}

}  // namespace

extern "C" long KVS_GetElementNames(long manikinId, tNameList* names) {
  return kvsFrame("KVS_GetElementNames", [&] {
    kvsCheckPointers(names);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsList::allocNameListContent(*names, 0);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    std::vector<BodyPart> parts;
    manikin.getListOfSimpleBodyParts(parts);
    tNameList filled{};
    KvsList::allocNameListContent(filled, static_cast<long>(parts.size()));
    for (std::size_t i = 0; i < parts.size(); ++i) {
      filled.names[i] = StrNewF2(parts[i].getName().c_str(), __FILE__, __LINE__);
      if (!filled.names[i]) {
        KvsList::freeNameListContent(filled);
        KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
      }
    }
    *names = filled;
  });
}

extern "C" long KVS_GetStartJoint(long manikinId, const char* element, long* jointId) {
  return kvsFrame("KVS_GetStartJoint", [&] {
    kvsCheckPointers(element, jointId);
    KvsInterf::getInstance().checkInitFlag(true);
    *jointId = -1;
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    BodyPart part = manikin.findBodyPart(element);
    if (!part.isValid()) KVS_RAISE(kModule, InterfaceException::UNKNOWN_ELEMENT_NAME);
    *jointId = KvsId::getId(part.getStartJoint());
  });
}

extern "C" long KVS_IsJoint(long manikinId, const char* name, long* flag) {
  return kvsFrame("KVS_IsJoint", [&] {
    kvsCheckPointers(name, flag);
    *flag = take(manikinId).findJoint(name).isValid() ? 1 : 0;
  });
}

extern "C" long KVS_IsReferencePoint(long manikinId, const char* name, long* flag) {
  return kvsFrame("KVS_IsReferencePoint", [&] {
    kvsCheckPointers(name, flag);
    *flag = take(manikinId).findRefPoint(name).isValid() ? 1 : 0;
  });
}

extern "C" long KVS_IsSkinPoint(long manikinId, const char* name, long* flag) {
  return kvsFrame("KVS_IsSkinPoint", [&] {
    kvsCheckPointers(name, flag);
    *flag = take(manikinId).findSkinPoint(name).isValid() ? 1 : 0;
  });
}

extern "C" long KVS_IsModelStart(long manikinId, const char* name, long* flag) {
  return kvsFrame("KVS_IsModelStart", [&] {
    kvsCheckPointers(name, flag);
    NSKorvel::NSInterface::IBodyPoint point = take(manikinId).getInnerModel().findBodyPoint(name);
    *flag = point.isValid() && point.getParent().getName() == "STE" ? 1 : 0;
  });
}

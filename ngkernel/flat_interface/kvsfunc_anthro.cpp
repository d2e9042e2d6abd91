// Body measures and anthropometry of a manikin.
#include <map>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_body_meas.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_anthro.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/interface/anthropometry.h"

using NSKorvel::NSInterface::IBodyMeasureAdmin;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsanthro";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

KvsInterf& registry() { return KvsInterf::getInstance(); }

// The manikin's body-measure administration; 90070 without kernel object.
IBodyMeasureAdmin adminOf(const Manikin& manikin) {
  IBodyMeasureAdmin admin = const_cast<Manikin&>(manikin).getBMAdmin();
  if (!admin.isValid()) RAISE(NO_MAPPING);
  return admin;
}

}  // namespace

extern "C" long KVS_CalcBodyMeasures(long id, long group, tAnthroIDList* measures) {
  return kvsFrame("KVS_CalcBodyMeasures", [&] {
    kvsCheckPointers(measures);
    registry().checkInitFlag(true);
    KvsList::allocContent(*measures, 0);
    const Manikin manikin = registry().getKvsManikin(id).getManikin();
    const IBodyMeasureAdmin admin = adminOf(manikin);
    const KvsBodyMeas table(admin);
    const std::vector<std::string> names = table.getListOfBodyMeas(group);
    if (names.empty()) return;
    const std::vector<double> values = admin.getBodyMeasureValues(names);
    tAnthroIDList filled{};
    KvsList::allocContent(filled, static_cast<long>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
      filled.ids[i] = table.getBodyMeasId(names[i]);
      filled.values[i] = i < values.size() ? values[i] : -1.0;
    }
    *measures = filled;
  });
}

extern "C" long KVS_GetLeadMeasIds(long id, tIDList* ids) {
  return kvsFrame("KVS_GetLeadMeasIds", [&] {
    kvsCheckPointers(ids);
    KvsList::allocContent(*ids, 0);
    registry().checkInitFlag(true);
    const Manikin manikin = registry().getKvsManikin(id).getManikin();
    const KvsBodyMeas table(adminOf(manikin));
    tIDList filled{};
    KvsList::allocContent(filled, 3);
    const char* const lead[3] = {"KPH", "TU", "STL"};
    for (int i = 0; i < 3; ++i) filled.ids[i] = table.getBodyMeasId(lead[i]);
    *ids = filled;
  });
}

extern "C" long KVS_SetMeasures(long id, const tAnthroIDList* measures) {
  return kvsFrame("KVS_SetMeasures", [&] {
    kvsCheckPointers(measures);
    registry().checkInitFlag(true);
    const Manikin manikin = registry().getKvsManikin(id).getManikin();
    registry().checkNotComputing(id);
    IBodyMeasureAdmin admin = adminOf(manikin);
    if (measures->count < 0 || (measures->count > 0 && (!measures->ids || !measures->values))) {
      RAISE(NULL_POINTER);
    }
    const KvsBodyMeas table(admin);
    std::map<std::string, double> fixed;
    for (int i = 0; i < measures->count; ++i) {
      fixed[table.getBodyMeasName(measures->ids[i])] = measures->values[i];
    }
    const std::vector<double> lead = admin.getBodyMeasureValues({"KPH", "TU", "STL"});
    admin.adjustManikin(manikin, lead[0], lead[1], lead[2], fixed);
  });
}

// The values of a manikin's discomfort evaluation that a comfort record
// has no place for, and their reference copy.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_comfort_values.h"
#include "ngkernel/flat_interface/kvs_discomf.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_comfort_values.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/enum_mapping.h"

using NSKorvel::NSInterface::IDiscomfort;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvscomfortvalues";

using Values = std::vector<std::pair<std::string, double>>;

// The reference values per manikin identifier (identifiers are never given
// twice); an entry goes with its manikin.
struct ReferenceStore {
  std::map<long, std::map<std::string, double>> values;
  bool hooked = false;
};
ReferenceStore& store() {
  static ReferenceStore s;
  return s;
}

bool heldByRecord(const std::string& name) {
  const KvsDiscomf& d = KvsDiscomf::getInstance();
  const auto& criteria = d.getCriteria();
  const auto& regions = d.getRegions();
  return std::find(criteria.begin(), criteria.end(), name) != criteria.end() ||
         std::find(regions.begin(), regions.end(), name) != regions.end();
}

Values valuesOf(long manikinId) {
  KvsInterf& registry = KvsInterf::getInstance();
  registry.checkInitFlag(true);
  return kvsFurtherComfortValues(registry.getKvsManikin(manikinId).getManikin());
}

}  // namespace

Values kvsFurtherComfortValues(const Manikin& manikin) {
  const std::string model = manikin.getPostureModel();
  if (model.empty()) KVS_RAISE(kModule, InterfaceException::INVALID_POSTURE_MODEL);
  // The force-based evaluation names the regions only.
  if (model == NSKorvel::NSInterface::EnumMapping::instance().mapPostureModel(PM_FORCE)) return {};
  const IDiscomfort discomfort(model);
  if (!discomfort.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_POSTURE_MODEL);
  std::vector<std::string> names;
  for (const std::string& name : discomfort.getListOfValueNames())
    if (!heldByRecord(name)) names.push_back(name);
  // The evaluation keeps its functions in no order of its own.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  Values values;
  values.reserve(names.size());
  for (const std::string& name : names)
    values.emplace_back(name, discomfort.getValue(name, manikin));
  return values;
}

void kvsStoreReferenceComfortValues(long manikinId, Values values) {
  ReferenceStore& s = store();
  if (!s.hooked) {
    KvsInterf::getInstance().addCleanupHook([](long id) { store().values.erase(id); });
    s.hooked = true;
  }
  std::map<std::string, double>& stored = s.values[manikinId];
  stored.clear();
  for (auto& [name, value] : values) stored.emplace(std::move(name), value);
}

extern "C" long KVS_GetComfortValueCount(long manikinId, long* count) {
  return kvsFrame("KVS_GetComfortValueCount", [&] {
    kvsCheckPointers(count);
    *count = 0;
    *count = static_cast<long>(valuesOf(manikinId).size());
  });
}

extern "C" long KVS_CalcComfortValue(long manikinId, long index, char** name, double* value) {
  return kvsFrame("KVS_CalcComfortValue", [&] {
    kvsCheckPointers(name, value);
    *name = nullptr;
    *value = 0.0;
    const Values values = valuesOf(manikinId);
    if (index < 0 || index >= static_cast<long>(values.size()))
      KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    const auto& [text, number] = values[static_cast<std::size_t>(index)];
    char* copy = StrNewF2(text.c_str(), __FILE__, __LINE__);
    if (copy == nullptr) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
    *name = copy;
    *value = number;
  });
}

extern "C" long KVS_GetReferenceComfortValue(long manikinId, const char* name, long* available,
                                             double* value) {
  return kvsFrame("KVS_GetReferenceComfortValue", [&] {
    kvsCheckPointers(name, available, value);
    *available = 0;
    *value = 0.0;
    KvsInterf& registry = KvsInterf::getInstance();
    registry.checkInitFlag(true);
    registry.getKvsManikin(manikinId);
    const auto it = store().values.find(manikinId);
    if (it == store().values.end()) return;
    const auto found = it->second.find(name);
    if (found == it->second.end()) return;
    *available = 1;
    *value = found->second;
  });
}

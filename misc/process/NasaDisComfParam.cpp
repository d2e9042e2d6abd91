/*
 * Holds the settings of an assessment and converts them to and from the plain C record. The
 * constructor checks a whole record and brings it into a normal form, while the add and set
 * methods check one value at a time, so the lists they build keep the order of the calls. Both
 * ways leave at most one entry per load part and per region, which the lookups and the sum rely
 * on. A record from getParam owns its arrays until clearParam releases them.
 */
#include "misc/process/NasaDisComfParam.h"

#include <map>
#include <set>

#include "base/memory.h"
#include "misc/process/errors.h"

namespace {
const char kModule[] = "NasaDisComfParam";

// Guards the index into the six flags, so it has to run before suppPart_ is touched.
bool ValidSuppPart(int part) { return part >= NDS_PELVIS && part <= NDS_RIGHT_LEG; }
}  // namespace

NasaDisComfParam::NasaDisComfParam() = default;

// A negative count passes this check and is treated as an empty list, because the loops below then
// never run.
NasaDisComfParam::NasaDisComfParam(const tNasaDiscomfParam& param) {
  // A count that promises entries behind a null array is refused before
  // anything is read.
  if ((param.numAddLoads > 0 && param.addLoads == nullptr) ||
      (param.numBodyRegions > 0 && param.bodyRegions == nullptr)) {
    throw ProcessError(PROCERR_NULL_POINTER, kModule, __LINE__);
  }
  // Any non-zero number counts as set; getParam writes it back as 1.
  for (int i = 0; i < 6; ++i) suppPart_[i] = param.suppPart[i] != 0;
  // A number past the analyses is no value of the enumeration (0 is the
  // cleared record's).
  if (param.analysis < 0 || param.analysis > NDA_NORMAL_FORCE)
    throw ProcessError(PROCERR_INVALID_VALUE, kModule, __LINE__);
  analysis_ = static_cast<tNasaDiscomfAnalysis>(param.analysis);
  // The map is keyed by part, so a repeated part overwrites its earlier load and the list comes
  // out in ascending part order.
  std::map<int, double> loads;
  for (int i = 0; i < param.numAddLoads; ++i) {
    const tNasaDiscomfAddLoad& entry = param.addLoads[i];
    // A number outside the parts is no value of the enumeration.
    if (entry.part < NDL_HEAD || entry.part > NDL_RIGHT_FOOT)
      throw ProcessError(PROCERR_INVALID_VALUE, kModule, __LINE__);
    const double maximum = getMaxAddLoad(static_cast<tNasaDiscomfAddLoadPart>(entry.part));
    // Written as a negated range so that a NaN load, for which both comparisons are false, is
    // refused as well.
    if (!(entry.load >= 0.0 && entry.load <= maximum)) {
      throw NasaError(NASAERR_ADD_LOAD, kModule, __LINE__);
    }
    // A zero does not cancel an earlier load: head 10 followed by head 0 leaves head at 10.
    if (entry.load == 0.0) continue;
    loads[entry.part] = entry.load;
  }
  for (const auto& [part, load] : loads) {
    addLoads_.push_back({part, load});
  }
  std::set<int> regions;
  for (int i = 0; i < param.numBodyRegions; ++i) {
    // A number outside the regions is no value of the enumeration.
    const int32_t region = param.bodyRegions[i];
    if (region < NDB_SPINE || region > NDB_WHOLE_BODY)
      throw ProcessError(PROCERR_INVALID_VALUE, kModule, __LINE__);
    regions.insert(region);
  }
  // The whole body listed with the spine, for example, shrinks to the whole body alone.
  if (regions.size() > 1 && regions.count(NDB_WHOLE_BODY) != 0) regions = {NDB_WHOLE_BODY};
  for (int region : regions) bodyRegions_.push_back(static_cast<tNasaDiscomfBodyRegion>(region));
}

// The record starts zeroed, and each count is set only after its array is filled, so an empty list
// stays a null pointer with count 0.
tNasaDiscomfParam NasaDisComfParam::getParam() const {
  tNasaDiscomfParam param{};
  for (int i = 0; i < 6; ++i) param.suppPart[i] = suppPart_[i] ? 1 : 0;
  param.analysis = analysis_;
  if (!addLoads_.empty()) {
    param.addLoads = static_cast<tNasaDiscomfAddLoad*>(
        MemAllocF2(addLoads_.size() * sizeof(tNasaDiscomfAddLoad), __FILE__, __LINE__));
    if (param.addLoads == nullptr) throw ProcessError(PROCERR_OUT_OF_MEMORY, kModule, __LINE__);
    for (std::size_t i = 0; i < addLoads_.size(); ++i) param.addLoads[i] = addLoads_[i];
    param.numAddLoads = static_cast<int32_t>(addLoads_.size());
  }
  if (!bodyRegions_.empty()) {
    param.bodyRegions = static_cast<int32_t*>(
        MemAllocF2(bodyRegions_.size() * sizeof(int32_t), __FILE__, __LINE__));
    if (param.bodyRegions == nullptr) {
      // The loads were already allocated and the caller never receives this record, so they must
      // be released before the throw.
      MemFreeF2(reinterpret_cast<void**>(&param.addLoads), __FILE__, __LINE__);
      throw ProcessError(PROCERR_OUT_OF_MEMORY, kModule, __LINE__);
    }
    for (std::size_t i = 0; i < bodyRegions_.size(); ++i) param.bodyRegions[i] = bodyRegions_[i];
    param.numBodyRegions = static_cast<int32_t>(bodyRegions_.size());
  }
  return param;
}

// Meant for records filled by getParam: the arrays must come from the same tracked allocator.
void NasaDisComfParam::clearParam(tNasaDiscomfParam& param) {
  MemFreeF2(reinterpret_cast<void**>(&param.addLoads), __FILE__, __LINE__);
  MemFreeF2(reinterpret_cast<void**>(&param.bodyRegions), __FILE__, __LINE__);
  for (int32_t& flag : param.suppPart) flag = 0;
  param.numAddLoads = 0;
  param.numBodyRegions = 0;
  param.analysis = 0;
}

std::string NasaDisComfParam::getUnitStr(tNasaDiscomfAnalysis analysis) {
  switch (analysis) {
    case NDA_DISCOMFORT:
    case NDA_POSTURE:
    case NDA_RESISTANCE:
    case NDA_NASA:
      return "[%]";
    case NDA_TORQUE:
      return "[Nm]";
    case NDA_NORMAL_FORCE_X:
    case NDA_NORMAL_FORCE_Y:
    case NDA_NORMAL_FORCE_Z:
    case NDA_NORMAL_FORCE:
      return "[N]";
  }
  throw ProcessError(PROCERR_INVALID_VALUE, kModule, __LINE__);
}

double NasaDisComfParam::getMaxAddLoad(tNasaDiscomfAddLoadPart part) {
  switch (part) {
    case NDL_HEAD:
      return 30.0;
    case NDL_LEFT_HAND:
    case NDL_RIGHT_HAND:
      return 55.0;
    case NDL_LEFT_FOOT:
    case NDL_RIGHT_FOOT:
      return 100.0;
  }
  throw ProcessError(PROCERR_INVALID_VALUE, kModule, __LINE__);
}

// With one entry per part, the sum cannot pass 30 + 55 + 55 + 100 + 100 = 340.
double NasaDisComfParam::getSumAddLoads() const {
  double sum = 0.0;
  for (const tNasaDiscomfAddLoad& entry : addLoads_) sum += entry.load;
  return sum;
}

bool NasaDisComfParam::getAddLoad(tNasaDiscomfAddLoadPart part, double& load) const {
  for (const tNasaDiscomfAddLoad& entry : addLoads_) {
    if (entry.part == part) {
      load = entry.load;
      return true;
    }
  }
  load = 0.0;
  return false;
}

// Unlike the constructor, this keeps the order in which parts were first added.
void NasaDisComfParam::addAddLoad(tNasaDiscomfAddLoadPart part, double load) {
  if (!(load >= 0.0 && load <= getMaxAddLoad(part))) {
    throw NasaError(NASAERR_ADD_LOAD, kModule, __LINE__);
  }
  // Returns before the search, so an existing entry of the part keeps its load.
  if (load == 0.0) return;
  for (tNasaDiscomfAddLoad& entry : addLoads_) {
    if (entry.part == part) {
      entry.load = load;
      return;
    }
  }
  addLoads_.push_back({part, load});
}

tNasaDiscomfBodyRegion NasaDisComfParam::getBodyRegion(int index) const {
  if (index < 0 || index >= static_cast<int>(bodyRegions_.size())) {
    return static_cast<tNasaDiscomfBodyRegion>(0);
  }
  return bodyRegions_[index];
}

// Neither sorts nor lets the whole body replace other regions, as the constructor does.
void NasaDisComfParam::addBodyRegion(tNasaDiscomfBodyRegion region) {
  for (tNasaDiscomfBodyRegion listed : bodyRegions_) {
    if (listed == region) return;
  }
  bodyRegions_.push_back(region);
}

bool NasaDisComfParam::getSuppPartFlag(tNasaDiscomfSuppPart part) const {
  if (!ValidSuppPart(part)) throw ProcessError(PROCERR_INVALID_VALUE, kModule, __LINE__);
  return suppPart_[part];
}

void NasaDisComfParam::setSuppPartFlag(tNasaDiscomfSuppPart part, bool flag) {
  if (!ValidSuppPart(part)) throw ProcessError(PROCERR_INVALID_VALUE, kModule, __LINE__);
  suppPart_[part] = flag;
}

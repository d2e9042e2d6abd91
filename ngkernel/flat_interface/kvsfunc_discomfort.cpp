// Comfort values of a manikin's posture and its stored reference comfort.
#include <string>
#include <utility>

#include "ngkernel/flat_interface/kvs_comfort_values.h"
#include "ngkernel/flat_interface/kvs_discomf.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_discomfort.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/enum_mapping.h"

using NSKorvel::NSInterface::IDiscomfort;
using NSKorvel::NSInterface::IForceBasedDiscomfort;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsdiscomfort";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

KvsDiscomf& discomf() { return KvsDiscomf::getInstance(); }

// Frees a private record's regions on every path.
struct ComfortGuard {
  // The reference means the guard has to be declared after the record it frees, so that it is
  // destroyed first.
  tComfort& comfort;
  ~ComfortGuard() { discomf().freeDiscomfort(comfort); }
};

// Fills the record (its regions allocated) from the discomfort model of
// the manikin's posture model: the force-based one for "kraft", else that
// model's own.  90018 for a manikin without posture model and a model
// without discomfort evaluation.
void kvs_fill_comfort(tComfort& comfort, const Manikin& manikin, long* known = nullptr) {
  const std::string model = manikin.getPostureModel();
  if (model.empty()) RAISE(INVALID_POSTURE_MODEL);
  if (model == NSKorvel::NSInterface::EnumMapping::instance().mapPostureModel(PM_FORCE)) {
    // The force-based evaluator takes no model name and has no validity check, unlike the named
    // one below.
    const IForceBasedDiscomfort discomfort;
    discomf().fillDiscomfort(comfort, discomfort, manikin, known);
    return;
  }
  const IDiscomfort discomfort(model);
  // Raised before anything is filled, so the record still holds the values it was initialised
  // with.
  if (!discomfort.isValid()) RAISE(INVALID_POSTURE_MODEL);
  discomf().fillDiscomfort(comfort, discomfort, manikin, known);
}

}  // namespace

extern "C" long KVS_CalcComfort(long manikinId, tComfort* comfort) {
  return kvsFrame("KVS_CalcComfort", [&] {
    kvsCheckPointers(comfort);
    // Runs ahead of the registry checks, so a failure in them still leaves the caller's record
    // with default values. The regions stay with that record, as no guard frees them here.
    discomf().initDiscomfort(*comfort, true, KvsDiscomf::getDiscomfortDefaultValue());
    KvsInterf& registry = KvsInterf::getInstance();
    registry.checkInitFlag(true);
    kvs_fill_comfort(*comfort, registry.getKvsManikin(manikinId).getManikin());
  });
}

extern "C" long KVS_CalcComfortKnown(long manikinId, tComfort* comfort, long* known) {
  return kvsFrame("KVS_CalcComfortKnown", [&] {
    kvsCheckPointers(comfort, known);
    *known = 0;
    discomf().initDiscomfort(*comfort, true, KvsDiscomf::getDiscomfortDefaultValue());
    KvsInterf& registry = KvsInterf::getInstance();
    registry.checkInitFlag(true);
    // Collected in a local, so that *known keeps its 0 if the fill throws part way.
    long computed = 0;
    kvs_fill_comfort(*comfort, registry.getKvsManikin(manikinId).getManikin(), &computed);
    *known = computed;
  });
}

extern "C" long KVS_SetReferenceComfort(long manikinId) {
  return kvsFrame("KVS_SetReferenceComfort", [&] {
    tComfort comfort;
    discomf().initDiscomfort(comfort, true, KvsDiscomf::getDiscomfortDefaultValue());
    // Placed right after the record is set up, so an exception in any later step frees the regions
    // just as the normal end does.
    const ComfortGuard guard{comfort};
    KvsInterf& registry = KvsInterf::getInstance();
    registry.checkInitFlag(true);
    KvsMan& record = registry.getKvsManikin(manikinId);
    long known = 0;
    kvs_fill_comfort(comfort, record.getManikin(), &known);
    // Both sets of values are computed before either is stored, so an exception here leaves the
    // earlier reference untouched.
    auto further = kvsFurtherComfortValues(record.getManikin());
    // The guard frees the local regions when this lambda ends, so the stored reference must not
    // point into them.
    record.setReferenceComfort(comfort, known);
    kvsStoreReferenceComfortValues(manikinId, std::move(further));
  });
}

namespace {

// The stored reference into the record; with `known`, which of its values
// were computed.
long getReference(const char* name, long manikinId, long* available, tComfort* comfort,
                  long* known) {
  return kvsFrame(name, [&] {
    kvsCheckPointers(available, comfort);
    // Null when the caller is KVS_GetReferenceComfort. The outputs are cleared first, so they read
    // 0 if a later check fails.
    if (known != nullptr) *known = 0;
    *available = 0;
    discomf().initDiscomfort(*comfort, false, 0.0);
    KvsInterf& registry = KvsInterf::getInstance();
    registry.checkInitFlag(true);
    const KvsMan& record = registry.getKvsManikin(manikinId);
    // Having no reference is not an error: the lambda ends with *available at 0 and the record as
    // initialised above.
    if (!record.hasReferenceComfort()) return;
    tComfort copy;
    discomf().initDiscomfort(copy, true, 0.0);
    // ComfortGuard does not fit here, because it would also free on success, when the assignment
    // below hands the copy's regions to the caller's record.
    try {
      record.getReferenceComfort(copy);
    } catch (...) {
      discomf().freeDiscomfort(copy);
      throw;
    }
    *comfort = copy;
    *available = 1;
    if (known != nullptr) *known = record.getReferenceComfortKnown();
  });
}

}  // namespace

extern "C" long KVS_GetReferenceComfort(long manikinId, long* available, tComfort* comfort) {
  return getReference("KVS_GetReferenceComfort", manikinId, available, comfort, nullptr);
}

extern "C" long KVS_GetReferenceComfortKnown(long manikinId, long* available, tComfort* comfort,
                                             long* known) {
  // Tested here because getReference takes a null known as "not wanted" and would not reject it.
  if (known == nullptr) return KVSERR_NULL_POINTER;
  return getReference("KVS_GetReferenceComfortKnown", manikinId, available, comfort, known);
}

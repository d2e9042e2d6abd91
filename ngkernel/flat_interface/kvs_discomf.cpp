#include "ngkernel/flat_interface/kvs_discomf.h"

#include <algorithm>
#include <memory>

#include "base/memory.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_discomfort.h"
#include "ngkernel/flat_interface/kvs_man.h"

using NSKorvel::NSInterface::IDiscomfort;
using NSKorvel::NSInterface::IForceBasedDiscomfort;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {
const char* const kModule = "KvsDiscomf";
// The force analysis has no maximum-moment data for a joint.
constexpr long kNoMaximumMomentData = 90129;
}  // namespace

KvsDiscomf& KvsDiscomf::getInstance() {
  static KvsDiscomf instance;
  return instance;
}

KvsDiscomf::KvsDiscomf()
    : criteria_{"Ermuedung", "Bequemlichkeit", "Gesundheit"},
      regions_{"Nacken",      "Schultern",    "Ruecken",    "Gesaesz",
               "Linkes Bein", "Rechtes Bein", "Linker Arm", "Rechter Arm"} {}

void KvsDiscomf::initDiscomfort(tComfort& comfort, bool allocate, double value) const {
  comfort.health = value;
  comfort.comfort = value;
  comfort.fatigue = value;
  comfort.count = 0;
  comfort.regions = nullptr;
  if (!allocate) return;
  auto* regions =
      static_cast<double*>(MemAllocF2(regions_.size() * sizeof(double), __FILE__, __LINE__));
  if (regions == nullptr) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  std::fill(regions, regions + regions_.size(), value);
  comfort.regions = regions;
  comfort.count = static_cast<long>(regions_.size());
}

void KvsDiscomf::freeDiscomfort(tComfort& comfort) const {
  if (comfort.regions != nullptr) MemFreeF2(&comfort.regions, __FILE__, __LINE__);
  comfort.regions = nullptr;
}

double* KvsDiscomf::destination(tComfort& comfort, const std::string& name) const {
  if (name == criteria_[0]) return &comfort.fatigue;
  if (name == criteria_[1]) return &comfort.comfort;
  if (name == criteria_[2]) return &comfort.health;
  const auto it = std::find(regions_.begin(), regions_.end(), name);
  if (it == regions_.end()) return nullptr;
  return &comfort.regions[it - regions_.begin()];
}

long KvsDiscomf::knownBit(const tComfort& comfort, const double* value) {
  if (value == &comfort.health) return KVS_COMFORT_KNOWN_HEALTH;
  if (value == &comfort.comfort) return KVS_COMFORT_KNOWN_COMFORT;
  if (value == &comfort.fatigue) return KVS_COMFORT_KNOWN_FATIGUE;
  return KVS_COMFORT_KNOWN_REGION(value - comfort.regions);
}

void KvsDiscomf::checkRegions(const tComfort& comfort) {
  if (comfort.regions == nullptr ||
      comfort.count != static_cast<long>(getInstance().regions_.size())) {
    KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
  }
}

void KvsDiscomf::fillDiscomfort(tComfort& comfort, const IDiscomfort& discomfort,
                                const Manikin& manikin, long* known) const {
  checkRegions(comfort);
  for (const std::string& name : discomfort.getListOfValueNames()) {
    double* value = destination(comfort, name);
    if (value == nullptr) continue;
    *value = discomfort.getValue(name, manikin);
    if (known != nullptr) *known |= knownBit(comfort, value);
  }
}

void KvsDiscomf::fillDiscomfort(tComfort& comfort, const IForceBasedDiscomfort& discomfort,
                                const Manikin& manikin, long* known) const {
  checkRegions(comfort);
  // Computed first, so that a failing region leaves the record as it was.
  // A region with a joint that the installation's strength data do not
  // cover cannot be rated: it keeps its value, as every value the model
  // does not compute.
  std::vector<std::pair<double*, double>> values;
  for (const std::string& name : discomfort.getListOfValueNames()) {
    double* value = destination(comfort, name);
    if (value == nullptr) continue;
    try {
      values.emplace_back(value, 8.0 * discomfort.getValue(name, manikin));
    } catch (const InterfaceException& e) {
      if (e.getErrorcode() != kNoMaximumMomentData) throw;
    }
  }
  comfort.health = 0.0;
  comfort.comfort = 0.0;
  comfort.fatigue = 0.0;
  for (const auto& [value, scaled] : values) {
    *value = scaled;
    comfort.comfort = std::max(comfort.comfort, *value);
    if (known != nullptr) *known |= knownBit(comfort, value) | KVS_COMFORT_KNOWN_COMFORT;
  }
}

void KvsDiscomf::copyDiscomfort(const tComfort& from, tComfort& to) {
  if (from.count != to.count) KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
  to.health = from.health;
  to.comfort = from.comfort;
  to.fatigue = from.fatigue;
  if (from.count > 0) std::copy(from.regions, from.regions + from.count, to.regions);
}

// ---- the reference comfort of a manikin record

void KvsMan::ComfortRelease::operator()(tComfort* comfort) const {
  KvsDiscomf::getInstance().freeDiscomfort(*comfort);
  delete comfort;
}

void KvsMan::getReferenceComfort(tComfort& out) const {
  if (!reference_comfort_) KVS_RAISE("KvsMan", InterfaceException::NULL_POINTER);
  KvsDiscomf::copyDiscomfort(*reference_comfort_, out);
}

void KvsMan::setReferenceComfort(const tComfort& comfort, long known) {
  if (!reference_comfort_) {
    std::unique_ptr<tComfort, ComfortRelease> stored(new tComfort);
    stored->regions = nullptr;
    KvsDiscomf::getInstance().initDiscomfort(*stored, true, 0.0);
    reference_comfort_ = std::move(stored);
  }
  KvsDiscomf::copyDiscomfort(comfort, *reference_comfort_);
  reference_comfort_known_ = known;
}

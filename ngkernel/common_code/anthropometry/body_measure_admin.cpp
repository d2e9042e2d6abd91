/*
 * Measures dimensions on a manikin by putting it into a named measuring posture first. A measure
 * asks its administration for the posture, which is written through handles found once while a
 * resolution scope is open, and otherwise copied by name. Influence on a measure is found by
 * doubling candidate values one at a time and measuring again. A measurement run shares one
 * posture guard among several measurements: it registers itself in the administration while a
 * measurement is taken, so that the posture write can record the old values and put back what the
 * next posture leaves alone. The posture list and the identity table are shared by all
 * administrations of the process.
 */
#include "ngkernel/common_code/anthropometry/body_measure_admin.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "ngkernel/common_code/anthropometry/body_measure_admin_exception.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin_identity.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace NSCommonCode {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::IModelNode;
using NSModelFoundation::MasterList;
using NSModelFoundation::ModelFile;
using NSModelFoundation::OModelNode;
using NSModelFoundation::Posture;
using NSModelFoundation::SaveRestoreRegistry;

namespace {

// The smallest change of a measure that counts as an influence.
constexpr double kInfluenceThreshold = 0.0001;

// Hands out the pointer itself by reference, so that measurePosture can fill it on first use and
// resetMeasurePostureList can empty it again.
std::unique_ptr<MasterList<Posture>>& measurePostureList() {
  static std::unique_ptr<MasterList<Posture>> list;
  return list;
}

// Raised whenever the list is forgotten, so that a resolution never takes
// a posture read afterwards at a freed one's address for the old one.
std::uint64_t& measurePostureListGeneration() {
  static std::uint64_t generation = 0;
  return generation;
}

// The reference points into the shared list and is good until resetMeasurePostureList frees that
// list; the next call then builds a new one.
Posture& measurePosture(const std::string& name) {
  std::unique_ptr<MasterList<Posture>>& list = measurePostureList();
  if (!list) list = std::make_unique<MasterList<Posture>>("ANTHROPOMETRY", "postures.master", "");
  Posture* posture = list->get(name);
  if (!posture) throw CommonCodeException("BodyMeasureAdmin", __LINE__, 4, name);
  return *posture;
}

// Whether copying `posture` onto `manikin` writes its values by name and
// nothing else: it is not armed, not taken from this manikin, and holds no
// copy of a watched attribute to give back.
bool writesValuesByNameOnly(const Posture& posture, const BasicManikin& manikin) {
  if (posture.getResetOnDestroy()) return false;
  // The manikin is compared as its ChangeSender base, because a pointer to a base part may differ
  // from the pointer to the whole object.
  if (posture.getBoundSender() == static_cast<const NSModelFoundation::ChangeSender*>(&manikin)) {
    return false;
  }
  for (const auto& watched : posture.getWatchedAttributes()) {
    // A watched attribute without a stored copy, or with a copy of another type, gives null here
    // and does not stand in the way.
    if (dynamic_cast<const NSModelFoundation::AddManikinInfoAttr*>(
            posture.getAttributeCopies().findAttribute(watched.first))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------ BodyMeasure

BodyMeasureAdmin::BodyMeasure::BodyMeasure(const IModelNode& node, const std::string& /*prefix*/)
    : Storable(node.getStringAttribute("Name"), ""),
      posture_name_(node.getStringAttribute("Posture")) {}

// The manikin, the administration and the cached set keep their defaults. A copied measure
// therefore throws error 6 from getManikin until an administration's reading constructor has given
// it a manikin.
BodyMeasureAdmin::BodyMeasure::BodyMeasure(const BodyMeasure& other)
    : Storable(other), posture_name_(other.posture_name_) {}

BodyMeasureAdmin::BodyMeasure::~BodyMeasure() = default;

void BodyMeasureAdmin::BodyMeasure::save(OModelNode&, OModelNode::SaveType, bool) const {
  throw BodyMeasureAdminException("BodyMeasureAdmin", __LINE__, 2, "");
}

void BodyMeasureAdmin::BodyMeasure::restore(const IModelNode&) {
  throw BodyMeasureAdminException("BodyMeasureAdmin", __LINE__, 3, "");
}

void BodyMeasureAdmin::BodyMeasure::applyMeasurePosture() const {
  BasicManikin& manikin = getManikin();
  // A measure that belongs to no administration has no resolution or run to go through and takes
  // the static route, which copies by name.
  if (admin_) {
    admin_->applyResolvedPosture(posture_name_, manikin);
  } else {
    BodyMeasureAdmin::applyMeasurePosture(posture_name_, manikin);
  }
}

BasicManikin& BodyMeasureAdmin::BodyMeasure::getManikin() const {
  if (!manikin_) throw BodyMeasureAdminException("BodyMeasureAdmin", __LINE__, 6, "BodyMeasure");
  return *manikin_;
}

DOFSet BodyMeasureAdmin::BodyMeasure::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  // An empty set stands for "not computed yet", so a measure that nothing influences is computed
  // again on the next call. A filled set is returned without touching the manikin and whatever
  // `type` is.
  if (!influencing_.empty()) return influencing_;
  BasicManikin& manikin = getManikin();
  // Puts the posture back however the computation ends.
  Posture guard(manikin, true);
  // Keeps the posture's handles over the repeated measurements below. Being declared after the
  // guard, it ends first, so the handles are forgotten before the posture is put back. A measure
  // without an administration goes without it.
  std::optional<PostureResolution> resolution;
  if (admin_) resolution.emplace(*admin_);
  return computeInfluencingDOFs(type);
}

// Relies on the caller to hold a posture guard, either getInfluencingDOFs or the run, since it
// leaves the manikin in the measuring posture.
DOFSet BodyMeasureAdmin::BodyMeasure::computeInfluencingDOFs(DegreeOfFreedom::Type type) const {
  // The posture comes first so that the candidates, too, are determined with the manikin in it.
  applyMeasurePosture();
  const DOFSet candidates = determineInfluencingDOFs(type);
  const double base = getValue(false);
  DOFSet found;
  for (const DegreeOfFreedom& dof : candidates) {
    // Read before the write and put back on both ways out, so that candidates are tried one at a
    // time against the same `base` and their effects do not add up.
    const double x = dof.getCurrentValue();
    double changed = base;
    dof.setCurrentValue(2 * x);
    try {
      changed = getValue(false);
    } catch (...) {
      // The posture guard covers posture values only: put this one back.
      dof.setCurrentValue(x);
      throw;
    }
    dof.setCurrentValue(x);
    // With a base of 820.0, a changed value of 820.00005 differs by 0.00005 and is left out, while
    // 820.5 differs by 0.5 and counts. A drop counts like a rise.
    if (std::fabs(changed - base) > kInfluenceThreshold) found.insert(dof);
  }
  // Stored after the whole loop, so a measurement that throws leaves the cache empty and a later
  // call starts afresh.
  influencing_ = found;
  return influencing_;
}

// ------------------------------------------------------- BodyMeasureAdmin

namespace {
// The identities of the living administrations, by address; an identity is
// never given twice, so an administration that takes a freed one's address
// is still told apart from it.
struct Identities {
  std::mutex mutex;
  std::map<const BodyMeasureAdmin*, std::uint64_t> byAddress;
  std::uint64_t last = 0;
};
Identities& AdminIdentities() {
  static Identities identities;
  return identities;
}
void AddIdentity(const BodyMeasureAdmin* admin) {
  Identities& ids = AdminIdentities();
  const std::lock_guard<std::mutex> lock(ids.mutex);
  // Incremented before use, so the first administration gets 1 and 0 stays free to mean "none".
  ids.byAddress[admin] = ++ids.last;
}
void RemoveIdentity(const BodyMeasureAdmin* admin) {
  Identities& ids = AdminIdentities();
  const std::lock_guard<std::mutex> lock(ids.mutex);
  ids.byAddress.erase(admin);
}
}  // namespace

// Gives 0 for an address that is not registered, which includes an administration whose
// constructor has not finished.
std::uint64_t GetBodyMeasureAdminIdentity(const BodyMeasureAdmin& admin) {
  Identities& ids = AdminIdentities();
  const std::lock_guard<std::mutex> lock(ids.mutex);
  const auto found = ids.byAddress.find(&admin);
  return found == ids.byAddress.end() ? 0 : found->second;
}

BodyMeasureAdmin::BodyMeasureAdmin(BasicManikin& manikin, const std::string& path)
    : manikin_(&manikin) {
  // The measures are held by owning pointers until the whole file is read, so an error at a later
  // member frees those already created.
  std::vector<std::unique_ptr<BodyMeasure>> read;
  {
    ModelFile file(path, ModelFile::SharedRead);
    const IModelNode top = file.getTopNode();
    SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
    SaveRestoreRegistry::CreationGuard creation(nullptr, false);
    for (const IModelNode& member : top.getMemberNodes()) {
      std::unique_ptr<NSModelFoundation::Storable> object(
          registry.create(member.getNodeName(), member, ""));
      // Null both for an object of another class and for no object at all; either is error 1.
      // Ownership leaves `object` after this check, so a rejected object is still destroyed by the
      // throw.
      auto* measure = dynamic_cast<BodyMeasure*>(object.get());
      if (!measure) throw BodyMeasureAdminException("BodyMeasureAdmin", __LINE__, 1, "");
      object.release();
      measure->manikin_ = &manikin;
      measure->admin_ = this;
      read.emplace_back(measure);
    }
  }
  for (std::unique_ptr<BodyMeasure>& measure : read) measures_.push_back(measure.release());
  // Comes last because the destructor does not run for a constructor that throws; an earlier entry
  // would then stay in the table with no one to remove it.
  AddIdentity(this);
}

// Takes over neither the manikin nor the open scopes, resolved handles or run of `other`: those
// belong to the original's manikin. The clones are pointed at the new administration.
BodyMeasureAdmin::BodyMeasureAdmin(const BodyMeasureAdmin& other) {
  std::vector<std::unique_ptr<BodyMeasure>> copies;
  for (const BodyMeasure* measure : other.measures_) {
    std::unique_ptr<BodyMeasure> copy(measure->clone());
    if (!copy) throw BodyMeasureAdminException("BodyMeasureAdmin", __LINE__, 8, "BodyMeasure");
    copy->admin_ = this;
    copies.push_back(std::move(copy));
  }
  for (std::unique_ptr<BodyMeasure>& copy : copies) measures_.push_back(copy.release());
  AddIdentity(this);
}

// `measures_` holds plain pointers but owns them, so pointers from findBodyMeasure or the
// iterators end with the administration.
BodyMeasureAdmin::~BodyMeasureAdmin() {
  RemoveIdentity(this);
  for (BodyMeasure* measure : measures_) delete measure;
}

BodyMeasureAdmin* BodyMeasureAdmin::clone() const { return new BodyMeasureAdmin(*this); }

BasicManikin& BodyMeasureAdmin::getManikin() const {
  if (!manikin_) {
    throw BodyMeasureAdminException("BodyMeasureAdmin", __LINE__, 6, "BodyMeasureAdmin");
  }
  return *manikin_;
}

// Searches in file order, so of two measures with the same name the later one is not reachable by
// name, though iteration still yields it.
BodyMeasureAdmin::BodyMeasure* BodyMeasureAdmin::findBodyMeasure(const std::string& name) const {
  for (BodyMeasure* measure : measures_) {
    if (measure->getName() == name) return measure;
  }
  return nullptr;
}

double BodyMeasureAdmin::getBodyMeasureValue(const std::string& name, bool restorePosture) const {
  const BodyMeasure* measure = findBodyMeasure(name);
  if (!measure) throw BodyMeasureAdminException("BodyMeasureAdmin", __LINE__, 9, "");
  return measure->getValue(restorePosture);
}

// Goes by the type of the degrees of freedom alone; no measure is consulted or taken.
std::vector<std::string> BodyMeasureAdmin::getInfluencingAnthroDOFs() const {
  std::vector<std::string> names;
  const BasicManikin& manikin = getManikin();
  for (auto it = manikin.begin<DegreeOfFreedom>(), stop = manikin.end<DegreeOfFreedom>();
       it != stop; ++it) {
    if (it->getType() == DegreeOfFreedom::kAnthropometry) names.push_back(it->getName());
  }
  return names;
}

std::vector<std::string> BodyMeasureAdmin::getInfluencingDOFsForMeasure(
    const std::string& name, DegreeOfFreedom::Type type) const {
  std::vector<std::string> names;
  const BodyMeasure* measure = findBodyMeasure(name);
  // An unknown name gives an empty answer here, where getBodyMeasureValue throws error 9.
  if (!measure) return names;
  const DOFSet influencing = measure->getInfluencingDOFs(type);
  // The set is ordered by address; the answer follows the manikin's order.
  const BasicManikin& manikin = getManikin();
  for (auto it = manikin.begin<DegreeOfFreedom>(), stop = manikin.end<DegreeOfFreedom>();
       it != stop; ++it) {
    if (influencing.count(*it)) names.push_back(it->getName());
  }
  return names;
}

const DegreeOfFreedom& BodyMeasureAdmin::findDOF(const std::string& dof_name) const {
  const DegreeOfFreedom* dof = getManikin().find<DegreeOfFreedom>(dof_name);
  if (!dof) throw BodyMeasureAdminException("BodyMeasureAdmin", __LINE__, 10, "");
  return *dof;
}

void BodyMeasureAdmin::adjustAnthroDOF(const std::string& dof_name, double value) {
  findDOF(dof_name).setCurrentValue(value);
}

void BodyMeasureAdmin::getAnthroDOFData(const std::string& dof_name, double& value, double& lower,
                                        double& upper) const {
  const DegreeOfFreedom& dof = findDOF(dof_name);
  value = dof.getCurrentValue();
  dof.getLimits(lower, upper);
}

const Posture& BodyMeasureAdmin::getMeasurePosture(const std::string& name) {
  return measurePosture(name);
}

// Goes past the handles and the run: what it writes is not recorded in a run's `written_`.
void BodyMeasureAdmin::applyMeasurePosture(const std::string& name, BasicManikin& manikin) {
  measurePosture(name).copyTo(manikin);
}

void BodyMeasureAdmin::resetMeasurePostureList() {
  measurePostureList().reset();
  // A posture resolved under generation 0 no longer matches once this is 1, and is resolved again
  // even if the new posture has the old address.
  ++measurePostureListGeneration();
}

BodyMeasureAdmin::PostureResolution::PostureResolution(const BodyMeasureAdmin& admin)
    : admin_(admin) {
  ++admin_.resolution_scopes_;
}

BodyMeasureAdmin::PostureResolution::~PostureResolution() {
  // Scopes are counted, not owned. With a run open and a measure's own scope inside it the count
  // is 2; the inner end brings it to 1 and keeps the handles, the outer one to 0 and clears them.
  if (--admin_.resolution_scopes_ == 0) admin_.resolved_.clear();
}

// Works in three steps: fall back to a plain copy where handles cannot be used, find or renew the
// handles for `name`, then bring an open run's record up to date and write the values.
void BodyMeasureAdmin::applyResolvedPosture(const std::string& name, BasicManikin& manikin) const {
  Posture& posture = measurePosture(name);
  if (resolution_scopes_ == 0 || &manikin != manikin_ ||
      !writesValuesByNameOnly(posture, manikin)) {
    copyUntracked(posture, manikin);
    return;
  }
  const std::uint64_t generation = measurePostureListGeneration();
  auto found = resolved_.find(name);
  // An entry is used again only if it was made from this same posture object and under the current
  // list generation.
  if (found == resolved_.end() || found->second.posture != &posture ||
      found->second.list_generation != generation) {
    // Built apart from the map, so that a failed lookup leaves no half-filled entry behind.
    ResolvedPosture resolved{&posture, generation, {}, {}};
    try {
      // The names in the order copyTo writes them; names the manikin does
      // not know are skipped as there.
      for (const auto& [dof_name, value] : posture.getValuesByName()) {
        if (const DegreeOfFreedom* dof = manikin.find<DegreeOfFreedom>(dof_name)) {
          resolved.values.emplace_back(*dof, value);
          resolved.dofs.insert(*dof);
        }
      }
    } catch (...) {
      // A name that cannot be looked up: the plain copy writes what comes
      // before it and fails the same way.
      if (found != resolved_.end()) resolved_.erase(found);
      copyUntracked(posture, manikin);
      return;
    }
    found = resolved_.insert_or_assign(name, std::move(resolved)).first;
  }
  // Suppose the run began with A = 10 and B = 20. A first posture writes A = 30, and A is recorded
  // with 10. A second posture writes only B: A is set back to 10 and dropped from the record, and
  // B is recorded with 20 before it is written.
  if (run_) {
    // The run's measurement starts from the values the run began with:
    // those an earlier measuring posture wrote and this one does not write
    // are put back; the values before the first write of this one's are
    // kept.  Only posture values count, as for the guard of a measurement
    // of its own.
    MeasurementRun& run = *run_;
    // Closes the gaps in place: `kept` never passes `i`, so no entry is overwritten before it is
    // looked at, and the order of first writing is kept.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < run.written_.size(); ++i) {
      const auto& entry = run.written_[i];
      if (found->second.dofs.count(entry.first)) {
        run.written_[kept++] = entry;
      } else {
        entry.first.setCurrentValue(entry.second);
        run.written_set_.erase(entry.first);
      }
    }
    run.written_.resize(kept);
    for (const auto& entry : found->second.values) {
      const DegreeOfFreedom& dof = entry.first;
      // The insert succeeds just for a degree of freedom not yet recorded. One kept from an
      // earlier posture retains its value from the run's start instead of taking that posture's
      // value.
      if (dof.getType() == DegreeOfFreedom::kPosture && run.written_set_.insert(dof).second) {
        run.written_.emplace_back(dof, dof.getCurrentValue());
      }
    }
  }
  // Must follow the recording above, which reads the values this line overwrites.
  for (const auto& [dof, value] : found->second.values) dof.setCurrentValue(value);
}

void BodyMeasureAdmin::copyUntracked(Posture& posture, BasicManikin& manikin) const {
  if (run_) {
    // Written from the run's first values; what the copy writes is not
    // followed, so the run's guard ends with this measurement.
    for (const auto& entry : run_->written_) entry.first.setCurrentValue(entry.second);
    run_->written_.clear();
    run_->written_set_.clear();
    // Makes the run close after this measurement, as its record no longer tells what was written.
    run_->untracked_ = true;
  }
  posture.copyTo(manikin);
}

// ------------------------------------------------------------ measurement run

BodyMeasureAdmin::MeasurementRun::MeasurementRun(const BodyMeasureAdmin& admin)
    : admin_(admin), resolution_(admin) {}

BodyMeasureAdmin::MeasurementRun::~MeasurementRun() {
  // Unregisters the run before it goes, so the administration is not left with a pointer to it.
  if (admin_.run_ == this) admin_.run_ = nullptr;
  close();
}

// May be called with no guard held, and leaves the run usable: the next accepted measure takes a
// new guard.
void BodyMeasureAdmin::MeasurementRun::close() {
  written_.clear();
  written_set_.clear();
  untracked_ = false;
  guard_.reset();  // puts the posture back
}

bool BodyMeasureAdmin::MeasurementRun::enter(const BodyMeasure& measure) {
  // Not within another run's measurement, and the measure writes only its
  // measuring posture, by name, through this administration.
  bool inside = !admin_.run_ && measure.admin_ == &admin_ && measure.manikin_ &&
                measure.manikin_ == admin_.manikin_ && measure.changesOnlyMeasurePosture();
  try {
    // The posture is looked up only when the other conditions hold, so a measure taken alone does
    // not fail here over its posture name.
    inside = inside &&
             writesValuesByNameOnly(measurePosture(measure.getPostureName()), *admin_.manikin_);
  } catch (...) {
    // An unknown posture: the measurement fails from the run's first values.
    close();
    throw;
  }
  if (!inside) {
    close();
    return false;
  }
  // Taken at the first accepted measure, before anything is written, and kept for those that
  // follow; this is what fixes the values the run goes back to.
  if (!guard_) guard_ = std::make_unique<Posture>(*admin_.manikin_, true);
  // From here until the measurement ends, posture writes through the administration are recorded
  // in this run.
  admin_.run_ = this;
  return true;
}

double BodyMeasureAdmin::MeasurementRun::getValue(const BodyMeasure& measure) {
  // enter has already put the posture back, so the measure starts from the run's first values and
  // restores them itself.
  if (!enter(measure)) return measure.getValue(true);
  double value = 0;
  try {
    // Asks for no restoring, since the run's guard does that once at the end and the next posture
    // write puts back what it must.
    value = measure.getValue(false);
  } catch (...) {
    admin_.run_ = nullptr;
    close();
    throw;
  }
  // Cleared between measurements, so that posture writes outside the run are not taken for its
  // own, and so that enter accepts the next measure.
  admin_.run_ = nullptr;
  if (untracked_) close();
  return value;
}

DOFSet BodyMeasureAdmin::MeasurementRun::getInfluencingDOFs(const BodyMeasure& measure,
                                                            DegreeOfFreedom::Type type) {
  // A cached set needs no measurement, so neither the guard nor the posture is touched.
  if (!measure.influencing_.empty()) return measure.influencing_;
  if (!enter(measure)) return measure.getInfluencingDOFs(type);
  DOFSet found;
  try {
    // Called directly instead of through getInfluencingDOFs, which would take a second posture
    // guard; it fills the measure's cache all the same.
    found = measure.computeInfluencingDOFs(type);
  } catch (...) {
    admin_.run_ = nullptr;
    close();
    throw;
  }
  admin_.run_ = nullptr;
  if (untracked_) close();
  return found;
}

BodyMeasureAdmin* findBMAdmin(BasicManikin& manikin) {
  // The cast gives null for a missing attribute as well as for one of another type. The
  // administration returned stays owned by the attribute, so the caller must not delete it.
  const auto* attribute = dynamic_cast<const BMAdminAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrBMAdmin));
  return attribute ? attribute->get() : nullptr;
}

}  // namespace NSCommonCode

/*
 * Changes a manikin's anthropometric degrees of freedom until its body measures reach wanted
 * values. Construction reads the base dimensions and the prioritised rules from files chosen by
 * the manikin's gender. An adjustment walks the rules in ascending priority; each measure scales
 * the degrees of freedom still free and then withdraws them, so later measures cannot change them.
 * Smoothing and symmetrizing follow once all measures are done. Shoe sizes are left to
 * ShoeSizeTables, and geometry scaling is read from its own table file.
 */
#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"

#include <cmath>

#include "ngkernel/common_code/anthropometry/body_measure_admin_exception.h"
#include "ngkernel/common_code/anthropometry/body_measures.h"
#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/inner_model/symmetry_info.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace NSKorvel {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyDimensions;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;
using NSModelFoundation::PathMap;
using NSModelFoundation::Posture;

namespace {

const char kSource[] = "KorvelBodyMeasureAdmin";

std::string anthroFile(const std::string& name) { return PathMap::getFile("ANTHROPOMETRY", name); }

}  // namespace

// ---------------------------------------------------------------- rules

KorvelBodyMeasureAdmin::AdjustMeasure::AdjustMeasure(const IModelNode& node)
    : priority(node.getIntAttribute("Priority")), name(node.getStringAttribute("Name")) {
  // Names are not checked here; adjustOne compares them with the degrees of freedom that influence
  // the measure. A name given twice keeps its last weight.
  for (const IModelNode& weight : node.getMemberNodes("DOFWeight")) {
    dofWeights[weight.getStringAttribute("Name")] = weight.getDoubleAttribute("Weight");
  }
}

KorvelBodyMeasureAdmin::AdditionalRule::AdditionalRule(const IModelNode& node) {
  const IModelNode condition = node.getMemberNode("Condition");
  const IModelNode action = node.getMemberNode("Action");
  for (const IModelNode& measure : condition.getMemberNodes("Measure")) {
    conditionMeasures.insert(measure.getStringAttribute("Name"));
  }
  for (const IModelNode& change : action.getMemberNodes("NewPriority")) {
    newPriorities.emplace(change.getStringAttribute("Name"), change.getIntAttribute("Priority"));
  }
  for (const IModelNode& ignore : action.getMemberNodes("Ignore")) {
    ignoredMeasures.insert(ignore.getStringAttribute("Name"));
  }
}

// -------------------------------------------------------- construction

std::string KorvelBodyMeasureAdmin::genderOf(const BasicManikin& manikin) {
  // The cast yields null for a null pointer as well as for an attribute of another type, and both
  // are refused below. The explicit length 3 keeps the NUL character in the search set; without it
  // the set would end after the backslash.
  const auto* attribute = dynamic_cast<const NSModelFoundation::StringAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrGender));
  // The gender becomes part of file names: a name that could lead out of
  // the folder is refused like a missing one.
  if (!attribute || attribute->get().find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
    throw KorvelException(kSource, __LINE__, 1, NSModelFoundation::kAttrGender);
  }
  return attribute->get();
}

std::string KorvelBodyMeasureAdmin::getGender() const { return genderOf(getManikin()); }

KorvelManikin& KorvelBodyMeasureAdmin::getKorvelManikin() const {
  auto* manikin = dynamic_cast<KorvelManikin*>(&getManikin());
  if (!manikin) {
    throw BodyMeasureAdminException(kSource, __LINE__, 6,
                                    "KorvelBodyMeasureAdmin::getKorvelManikin");
  }
  return *manikin;
}

// genderOf is first called before the base class is constructed, so it must work from its argument
// and not from getManikin. readRules does use getManikin and therefore has to wait for the body.
KorvelBodyMeasureAdmin::KorvelBodyMeasureAdmin(BasicManikin& manikin)
    : BodyMeasureAdmin(manikin, anthroFile(genderOf(manikin) + ".bmrules")),
      baseDimensions(readBaseDimensions(genderOf(manikin))) {
  readRules();
}

// The rules are copied, but the base dimensions are read from their files again, so copying needs
// those files and can fail on them.
KorvelBodyMeasureAdmin::KorvelBodyMeasureAdmin(const KorvelBodyMeasureAdmin& other)
    : BodyMeasureAdmin(other),
      baseDimensions(readBaseDimensions(genderOf(other.getManikin()))),
      adjustMeasures(other.adjustMeasures),
      additionalRules(other.additionalRules) {
  try {
    for (const auto& entry : other.smoothings) {
      Smoothing* copy = entry.second->clone();
      if (!copy) throw KorvelAnthropometryException(kSource, __LINE__, 25, "Smoothing");
      smoothings.emplace(entry.first, copy);
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the clones made so
    // far have to be released here.
    clearSmoothingInfo();
    throw;
  }
}

KorvelBodyMeasureAdmin::~KorvelBodyMeasureAdmin() { clearSmoothingInfo(); }

KorvelBodyMeasureAdmin* KorvelBodyMeasureAdmin::clone() const {
  return new KorvelBodyMeasureAdmin(*this);
}

// Takes two steps: the rules file of the gender names the dimensions file, which is then read. The
// inner block ends the use of the first file before the second is opened.
BodyDimensions KorvelBodyMeasureAdmin::readBaseDimensions(const std::string& gender) {
  std::string name;
  {
    ModelFile rules(anthroFile(gender + ".bodydimrules"), ModelFile::SharedRead);
    name = rules.getTopNode().getStringAttribute("Name");
  }
  ModelFile file(anthroFile(name), ModelFile::SharedRead);
  return BodyDimensions(file.getTopNode(), "");
}

void KorvelBodyMeasureAdmin::readRules() {
  ModelFile file(anthroFile(getGender() + ".bodydimrules"), ModelFile::SharedRead);
  const IModelNode top = file.getTopNode();
  for (const IModelNode& node : top.getMemberNodes("AdjustMeasure")) {
    AdjustMeasure rule(node);
    // emplace keeps the first entry of a priority, so priorities have to be unique within the
    // file.
    adjustMeasures.emplace(rule.priority, rule);
  }
  // The running number as key makes the additional rules apply in file order.
  int order = 0;
  for (const IModelNode& node : top.getMemberNodes("AdditionalRule")) {
    additionalRules.emplace(++order, AdditionalRule(node));
  }
}

// ------------------------------------------------------- the adjustment

std::map<int, KorvelBodyMeasureAdmin::AdjustMeasure>
KorvelBodyMeasureAdmin::getEffectiveAdjustMeasures(const MeasureMap& measures) const {
  // Starts from a copy, so the rules as read stay intact for the next adjustment, which may
  // involve other measures.
  std::map<int, AdjustMeasure> result = adjustMeasures;
  auto removeFirst = [&result](const std::string& name) {
    for (auto it = result.begin(); it != result.end(); ++it) {
      if (it->second.name == name) {
        result.erase(it);
        return;
      }
    }
  };
  for (const auto& entry : additionalRules) {
    const AdditionalRule& rule = entry.second;
    // All condition measures must be among the wanted ones; a rule without conditions applies
    // every time.
    bool applies = true;
    for (const std::string& name : rule.conditionMeasures) {
      if (!measures.count(name)) applies = false;
    }
    if (!applies) continue;
    for (const std::string& name : rule.ignoredMeasures) removeFirst(name);
    // All renumbered measures are taken out before the first is put back, which lets two of them
    // swap. With A at 1 and B at 2, moving A straight to 2 would find the place still held by B,
    // and emplace would insert nothing.
    for (const auto& change : rule.newPriorities) removeFirst(change.first);
    for (const auto& change : rule.newPriorities) {
      // The entry comes from adjustMeasures because removeFirst has just erased it from the
      // result. This keeps its weights; only the priority changes.
      for (const auto& original : adjustMeasures) {
        if (original.second.name != change.first) continue;
        AdjustMeasure moved = original.second;
        moved.priority = change.second;
        result.emplace(change.second, moved);
        break;
      }
    }
  }
  return result;
}

void KorvelBodyMeasureAdmin::adjustManikin(const MeasureMap& typologyMeasures,
                                           const MeasureMap& userMeasures) {
  // The order matters: the first call resets the manikin to the base dimensions, and the second
  // builds on its outcome. Swapped, the reset would discard the user's measures.
  adjustBodyMeasures(typologyMeasures, true);
  adjustBodyMeasures(userMeasures, false);
}

void KorvelBodyMeasureAdmin::adjustManikin(const MeasureMap& measures) {
  adjustBodyMeasures(measures, true);
}

void KorvelBodyMeasureAdmin::adjustBodyMeasures(const MeasureMap& measures, bool resetToBase) {
  BasicManikin& manikin = getManikin();
  // The adjustment changes values only: the measuring postures are looked
  // up once for all its measurements.
  const PostureResolution resolution(*this);
  // Taken before the reset to base, so that an exception anywhere below brings back the dimensions
  // the manikin had on entry. The last statement of this method switches that off.
  BodyDimensions dimensions(manikin, true);
  if (resetToBase) baseDimensions.reset(manikin);
  // One guard for the whole adjustment: adjustOne measures with getValue(false), which does not
  // restore the posture itself.
  Posture posture(manikin, true);

  std::map<std::string, double> oldValues;
  DOFMap freeDOFs;
  for (auto it = manikin.begin<DegreeOfFreedom>(), stop = manikin.end<DegreeOfFreedom>();
       it != stop; ++it) {
    if (it->getType() != DegreeOfFreedom::kAnthropometry) continue;
    oldValues[it->getName()] = it->getCurrentValue();
    freeDOFs.emplace(it->getName(), *it);
  }

  const std::map<int, AdjustMeasure> effective = getEffectiveAdjustMeasures(measures);
  // Collected for all wanted measures before any value changes. adjustOne needs the full set to
  // see whether a mirrored degree of freedom is influenced by a wanted measure.
  DOFMap influenced;
  {
    // Every measure's influences from the same values, under one posture
    // guard.
    MeasurementRun run(*this);
    for (const auto& entry : effective) {
      if (!measures.count(entry.second.name)) continue;
      const BodyMeasure* measure = findBodyMeasure(entry.second.name);
      if (!measure) throw KorvelAnthropometryException(kSource, __LINE__, 3, entry.second.name);
      for (const DegreeOfFreedom& dof :
           run.getInfluencingDOFs(*measure, DegreeOfFreedom::kAnthropometry)) {
        influenced.emplace(dof.getName(), dof);
      }
    }
  }
  // The map order puts the lowest priority number first, and that measure gets first choice of the
  // free degrees of freedom. Rules without a wanted value are passed over.
  for (const auto& entry : effective) {
    auto wanted = measures.find(entry.second.name);
    if (wanted == measures.end()) continue;
    adjustOne(entry.second, wanted->second, freeDOFs, influenced);
  }

  NameSet smoothed;
  // Smoothing has to come first, since the set handed to it is then passed on to symmetrizing.
  smoothBodyDimensions(oldValues, freeDOFs, smoothed, false);
  symmetrizeSmoothedDOFs(freeDOFs, smoothed, false);
  dimensions.resetOnDestroy(false);
}

// Scales the free degrees of freedom by the ratio of wanted to current value, measures again and
// repeats, because a measure need not follow the scaling in proportion. Afterwards it withdraws
// what it used from freeDOFs.
void KorvelBodyMeasureAdmin::adjustOne(const AdjustMeasure& rule, double target, DOFMap& freeDOFs,
                                       const DOFMap& influenced) {
  const BodyMeasure* measure = findBodyMeasure(rule.name);
  if (!measure) throw KorvelAnthropometryException(kSource, __LINE__, 3, rule.name);
  double current = measure->getValue(false);
  const auto* length = dynamic_cast<const NSCommonCode::LengthBodyMeasure*>(measure);
  // Scaling does not affect the constant addend, so it is taken off both sides of the ratio. For
  // target 52, current 42 and addend 2 the factor is 50 / 40 = 1.25.
  const double addend = length ? length->getCorrectionAddend() : 0.0;

  std::map<std::string, double> weights;
  for (const DegreeOfFreedom& dof : measure->getInfluencingDOFs(DegreeOfFreedom::kAnthropometry)) {
    if (freeDOFs.count(dof.getName())) weights[dof.getName()] = 1.0;
  }
  // Rule weights replace the default of 1. A name already withdrawn by an earlier measure is
  // skipped, but a free one that does not influence this measure is an error.
  for (const auto& weight : rule.dofWeights) {
    if (!freeDOFs.count(weight.first)) continue;
    auto it = weights.find(weight.first);
    if (it == weights.end())
      throw KorvelAnthropometryException(kSource, __LINE__, 32, weight.first);
    it->second = weight.second;
  }
  // Empty when nothing influences the measure or earlier measures have withdrawn everything that
  // does.
  if (weights.empty()) throw KorvelAnthropometryException(kSource, __LINE__, 6, rule.name);

  // Bounds for the factor that tighten towards 1 and damp overshooting. If an earlier pass set hi
  // to 1.25 and the ratio is now 1.4, the factor becomes (1.25 + 1) * 0.5 = 1.125. In the same
  // way, lo = 0.8 and a ratio of 0.7 give 0.9.
  double lo = 0.00001;
  double hi = 100;
  for (int pass = 0;; ++pass) {
    // The rule alone ends only when the measure stops moving or is reached;
    // a measure that keeps moving without reaching its value is an error,
    // not an endless loop.
    if (pass == kMaxPasses) throw KorvelAnthropometryException(kSource, __LINE__, 36, rule.name);
    const double prev = current;
    // Keeps the division below from a zero or negative divisor.
    if (current - addend <= 0) throw KorvelAnthropometryException(kSource, __LINE__, 4, rule.name);
    const double r = (target - addend) / (current - addend);
    double s = 1;
    if (r > 1) {
      if (r < hi) {
        hi = r;
        s = r;
      } else {
        s = (hi + 1) * 0.5;
      }
    } else {
      if (r > lo) {
        lo = r;
        s = r;
      } else {
        s = (1 + lo) * 0.5;
      }
    }
    for (const auto& weight : weights) {
      // A negative weight leaves the value alone and the degree of freedom free for later
      // measures. A weight of 0 also leaves the value alone, but the degree of freedom is
      // withdrawn below.
      if (weight.second < 0) continue;
      auto free = freeDOFs.find(weight.first);
      if (free == freeDOFs.end()) {
        throw KorvelAnthropometryException(kSource, __LINE__, 5, weight.first);
      }
      const double v = free->second.getCurrentValue();
      const double w = weight.second;
      // The weight sets how much of the factor takes effect: v = 10, w = 0.5 and s = 1.2 give 6 +
      // 5 = 11.
      free->second.setCurrentValue(v * (w * s) + v * (1 - w));
    }
    current = measure->getValue(false);
    // Stops when either the last change or the remaining gap is at most 0.0001, so a measure that
    // stalls short of its target ends without an error. The negated form also stops on NaN.
    if (!(std::fabs(prev - current) > 0.0001 && std::fabs(target - current) > 0.0001)) break;
  }

  BasicManikin& manikin = getManikin();
  for (const auto& weight : weights) {
    if (weight.second < 0) continue;
    auto free = freeDOFs.find(weight.first);
    if (free == freeDOFs.end())
      throw KorvelAnthropometryException(kSource, __LINE__, 5, weight.first);
    // Copied because erase invalidates the iterator, while the symmetry lookup below still needs
    // the item.
    const DegreeOfFreedom dof = free->second;
    const double v = dof.getCurrentValue();
    freeDOFs.erase(free);
    const NSModelFoundation::SymmetryInfo<DegreeOfFreedom>* info =
        manikin.findSymmetryInfo<DegreeOfFreedom>(weight.first);
    if (!info) continue;
    const DegreeOfFreedom* counterpart = info->findSymmetricItem(dof);
    if (!counterpart) continue;
    auto other = freeDOFs.find(counterpart->getName());
    // The mirrored side takes over the value only if it is still free and no wanted measure
    // influences it; then it is withdrawn too.
    if (other == freeDOFs.end() || influenced.count(counterpart->getName())) continue;
    other->second.setCurrentValue(v);
    freeDOFs.erase(other);
  }
}

// ------------------------------------------------------ shoes, geometry

double KorvelBodyMeasureAdmin::getShoeSize(const std::string& table_name, double addition) const {
  return shoeSizeTables.getShoeSize(getKorvelManikin(), table_name, addition);
}

std::list<ShoeSizeTables::TSizeMapping> KorvelBodyMeasureAdmin::getAllShoeSizesForTable(
    const std::string& gender, const std::string& table_name) {
  // Uses a fresh ShoeSizeTables for the query, not the member that getShoeSize works with.
  return ShoeSizeTables().getAllShoeSizesForTable(gender, table_name);
}

std::list<std::string> KorvelBodyMeasureAdmin::getShoeSizeTableNames() {
  return ShoeSizeTables().getShoeSizeTableNames();
}

std::vector<KorvelBodyMeasureAdmin::TGeometryScaling>
KorvelBodyMeasureAdmin::getGeometryScalingTable() {
  std::vector<TGeometryScaling> table;
  ModelFile file(anthroFile("GeometryScalingTable.xml"));
  for (const IModelNode& node : file.getTopNode().getMemberNodes("GeometryScalingEntry")) {
    TGeometryScaling row;
    row.bodyPartLength = node.getDoubleAttribute("Bodypartlength");
    row.fy = node.getDoubleAttribute("Fy");
    row.fz = node.getDoubleAttribute("Fz");
    table.push_back(row);
  }
  return table;
}

KorvelBodyMeasureAdmin::TGeometryScaling KorvelBodyMeasureAdmin::getGeometryScalingForLength(
    double length) {
  // Picks the nearest row without interpolating. With rows 40 and 50, length 47 takes 50, and
  // length 45 takes whichever comes first in the file, because only a smaller distance replaces
  // the choice. An empty table returns the default-constructed entry.
  TGeometryScaling best;
  double distance = 0;
  bool found = false;
  for (const TGeometryScaling& row : getGeometryScalingTable()) {
    const double d = std::fabs(row.bodyPartLength - length);
    if (!found || d < distance) {
      best = row;
      distance = d;
      found = true;
    }
  }
  return best;
}

}  // namespace NSKorvel

// Evaluation of the remaining shadows: the test circle's per sector against
// the width alternatives of the selected vehicle type, the boundary's by the
// boundary's own rules.
#include <map>
#include <set>

#include "misc/iso5006/Iso5006Kern.h"

namespace {
// The last return takes any value the switch does not name and treats it as sector A.
Iso5006SectorParam::Sector Translate(ISO_5006::VTCSector s) {
  switch (s) {
    case ISO_5006::SECTOR_A:
      return Iso5006SectorParam::SEC_A;
    case ISO_5006::SECTOR_B:
      return Iso5006SectorParam::SEC_B;
    case ISO_5006::SECTOR_C:
      return Iso5006SectorParam::SEC_C;
    case ISO_5006::SECTOR_D:
      return Iso5006SectorParam::SEC_D;
    case ISO_5006::SECTOR_E:
      return Iso5006SectorParam::SEC_E;
    case ISO_5006::SECTOR_F:
      return Iso5006SectorParam::SEC_F;
  }
  return Iso5006SectorParam::SEC_A;
}
}  // namespace

// Sets criterion k on the ranked shadows for the k-th alternative. The widest shadow is held
// against the largest limit, the next against the next largest. With limits 700 and 300, widths
// 650 and 200 both pass; with 650 and 400 the 400 fails. A third shadow finds no limit left and
// fails too.
void NSIso5006Kern::judgeSectorShadows(
    std::vector<VisibilityTestCircle::Shadow>& shadows, const Iso5006SectorParam& sp,
    const std::map<Iso5006ValueMMSpec::SpecialValue, double>& specials) {
  // Ranked by width; a later shadow of the same width takes the place of
  // the earlier one.
  std::map<double, VisibilityTestCircle::Shadow*> ranked;
  for (auto& s : shadows) {
    const auto type = s.getShadowType();
    if (type == VisibilityTestCircle::Shadow::SHADOW_NORMAL ||
        type == VisibilityTestCircle::Shadow::SHADOW_FILLED)
      ranked[s.getShadowWidth()] = &s;
  }
  int k = 0;
  for (const Iso5006SectorParam::Alternative& alt : sp.shadows()) {
    // A multiset, so that two equal limits allow two shadows.
    std::multiset<double> limits;
    for (const Iso5006ValueMMSpec& v : alt) {
      if (v.special() != Iso5006ValueMMSpec::SV_NONE) {
        auto it = specials.find(v.special());
        // A special value without an entry in specials adds no limit, so the alternative then
        // admits one shadow fewer.
        if (it != specials.end()) limits.insert(it->second);
      } else {
        limits.insert(v.getValueMM());
      }
    }
    auto limit = limits.rbegin();
    for (auto it = ranked.rbegin(); it != ranked.rend(); ++it) {
      const bool ok = limit != limits.rend() && it->first <= *limit;
      it->second->setCriteriaSatisfied(k, ok);
      if (limit != limits.rend()) ++limit;
    }
    ++k;
  }
}

Iso5006Kern::SectorRanges Iso5006Kern::toVector(
    const VisibilityTestCircle::SectorShadows& s) const {
  SectorRanges out;
  for (const auto& e : s) out[e.first].assign(e.second.begin(), e.second.end());
  return out;
}

Iso5006Kern::RBRanges Iso5006Kern::toVector(const RectangularBoundary::ShadowList& s) {
  return RBRanges(s.begin(), s.end());
}

Iso5006Kern::tResult Iso5006Kern::evaluateShadows(const Iso5006ConfigParam& config,
                                                  double combineWidth,
                                                  const SpecialValues& specials) const {
  tResult result;
  if (visibilityTestCircle && vtcRaster) {
    result.shadowsVTC = toVector(visibilityTestCircle->calcShadows(
        activeSectors, *vtcRaster, 0, false, config.minShadowWidthVTC().getValueMM(),
        config.minWidthBetwShadowsVTC().getValueMM(), combineWidth));
    // The shadows are already measured, so this crop changes what is left in plane 0 but not the
    // result. The raster is altered although the method is const, so a second call would start
    // from the cropped plane.
    vtcRaster->cropRaster(VTCIgnorePointRadius(*visibilityTestCircle, *vtcRaster), 0);
    const Iso5006VehicleParam& vp = config.vehicleParam();
    for (auto& entry : result.shadowsVTC) {
      // entry.second is the vector inside result, so the verdicts are written into what the caller
      // receives.
      NSIso5006Kern::judgeSectorShadows(entry.second, vp.sectorParam(Translate(entry.first)),
                                        specials);
    }
  }
  if (rectangularBoundary) {
    result.shadowsRB = rectangularBoundary->calcShadows(
        fpcp, rbRasters, 0, config.minVertHeightVisFieldOnTestObj().getValueMM(),
        config.maxShadowWidthRB().getValueMM(), config.minShadowWidthRB().getValueMM());
  }
  return result;
}

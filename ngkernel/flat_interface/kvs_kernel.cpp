#include "ngkernel/flat_interface/kvs_kernel.h"

#include <map>
#include <memory>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/shoe.h"
#include "ngkernel/common_code/anthropometry/typology.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/facade.h"
#include "ngkernel/interface/if_util.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"

namespace kvs_kernel {

using NSKorvel::NSInterface::guarded;

std::vector<std::string> listOfGenders() {
  return guarded([] { return NSKorvel::KorvelManikin::getListOfGenders(); });
}

std::vector<std::string> listOfShoeModels(const std::string& gender) {
  return guarded([&] { return NSKorvel::Shoe::getListOfShoeModels(gender); });
}

void attachShoes(NSKorvel::NSInterface::Manikin& manikin, const std::string& model, bool offsets) {
  guarded([&] { manikin.getObject()->attachShoes(model, offsets, nullptr); });
}

namespace {

using NSKorvel::Typology;
using MeasureMap = std::map<std::string, double>;

// Stores a copy of `info` as the manikin's typology information, emptied
// by the next change of its anthropometry; the body-measure record says
// "made without a file".
void attachTypologyInfo(NSModelFoundation::BasicManikin& manikin,
                        const Typology::TypologyInfo& info) {
  auto copy = std::make_unique<Typology::TypologyInfo>(info);
  Typology::TypologyInfo* raw = copy.get();
  auto attribute = std::make_unique<NSModelFoundation::AddManikinInfoAttr>(
      NSModelFoundation::kAttrTypologyInfo, copy.release());
  manikin.getAttrList().addAttribute(attribute.get(), true);
  attribute.release();
  raw->addAsListener(manikin, NSModelFoundation::BasicManikin::kAnthropometryChanged);
  NSKorvel::NSInterface::IfUtil::setStringInfo(
      manikin, NSModelFoundation::kAttrBodyMeasureFileName,
      NSModelFoundation::BasicManikin::kAnthropometryChanged, "-");
}

double valueOr(const MeasureMap& measures, const std::string& key) {
  const auto it = measures.find(key);
  return it == measures.end() ? -1.0 : it->second;
}

}  // namespace

void setTypology(NSKorvel::NSInterface::Manikin& facade,
                 NSKorvel::NSInterface::Manikin::TypologyHeight height,
                 NSKorvel::NSInterface::Manikin::TypologyCorpulence corpulence,
                 NSKorvel::NSInterface::Manikin::TypologyProportion proportion,
                 const std::string& nation, const std::string& age_group, int year) {
  guarded([&] {
    NSKorvel::KorvelManikin& manikin = *facade.getObject();
    Typology typology(manikin.getGender());
    typology.setNationAndAgeGroup(nation, age_group, 0);
    // The medium type is what the measures are adjusted from.
    Typology::TypologyInfo reference_info;
    const MeasureMap reference = typology.getBodyMeasures("322", year, reference_info);
    Typology::TypologyInfo info;
    const MeasureMap computed =
        typology.getBodyMeasures(Typology::LeadingMeasure(0, height + 1, -1.0),
                                 Typology::LeadingMeasure(1, corpulence + 1, -1.0),
                                 Typology::LeadingMeasure(2, proportion + 1, -1.0), year, info);
    typology.checkSTL2KPH(reference, true);
    typology.checkSTL2KPH(computed, true);
    info.setType(Typology::makeClassKey(height + 1, corpulence + 1, proportion + 1),
                 valueOr(computed, "KPH"), valueOr(computed, "TU"), valueOr(computed, "STL"));
    manikin.getBMAdmin().adjustManikin(reference, computed);
    attachTypologyInfo(manikin, info);
  });
}

void setChildAge(NSKorvel::NSInterface::Manikin& facade, int months, const std::string& nation,
                 const std::string& age_group, int /*year*/) {
  guarded([&] {
    NSKorvel::KorvelManikin& manikin = *facade.getObject();
    Typology typology(manikin.getGender());
    typology.setNationAndAgeGroup(nation, age_group, 1);
    NSModelFoundation::BodyDimensions dimensions;
    typology.restoreFromAnthroFile(std::to_string(months), dimensions);
    dimensions.reset(manikin);
  });
}

}  // namespace kvs_kernel

// The body measure administration's measures, anthropometric degrees of
// freedom, shoe sizes, geometry scaling and typology adjustment; the free
// typology and the shoe library handles.
#include <memory>

#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/anthropometry/shoe.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/roles.h"
#include "ngkernel/interface/typology_text.h"

namespace NSKorvel {
namespace NSInterface {

namespace {

// The leading measure `measure` (0 body height, 1 waist, 2 sitting height)
// of an adult's type code: its class digit (1 to 5 for body height, 1 to 3
// for the others) selects the class, "-" takes `value`.  Any other letter,
// a child's code or a code too short: 90078.
Typology::LeadingMeasure leadingMeasureOf(const std::string& type, int measure, double value) {
  static const char* const kWhat[] = {"height", "corpulence", "proportion"};
  static const char kHighest[] = {'5', '3', '3'};
  const char letter = type.size() > static_cast<std::size_t>(measure) ? type[measure] : '\0';
  if (letter == '-') return Typology::LeadingMeasure(measure, value);
  if (letter < '1' || letter > kHighest[measure]) {
    throw InterfaceException(InterfaceException::TYPOLOGY_NOT_VALID,
                             std::string("Unknown typology ") + kWhat[measure]);
  }
  return Typology::LeadingMeasure(measure, letter - '0', 0.0);
}

}  // namespace

// ---- IBodyMeasureAdmin ----

std::vector<std::string> IBodyMeasureAdmin::getBodyMeasureNames() const {
  return guarded([&] {
    const KorvelBodyMeasureAdmin& admin = *admin_.get();
    std::vector<std::string> names;
    names.reserve(admin.size());
    for (const auto* measure : admin) names.push_back(measure->getName());
    return names;
  });
}

std::vector<double> IBodyMeasureAdmin::getBodyMeasureValues(
    const std::vector<std::string>& names) const {
  return guarded([&] {
    std::vector<double> values;
    values.reserve(names.size());
    NSCommonCode::BodyMeasureAdmin::MeasurementRun run(*admin_.get());
    for (const std::string& name : names) {
      const auto* measure = admin_.get()->findBodyMeasure(name);
      values.push_back(measure && measure->isValid() ? run.getValue(*measure) : -1.0);
    }
    return values;
  });
}

std::vector<std::string> IBodyMeasureAdmin::getInfluencingDOFsForMeasure(const std::string& name,
                                                                         int type) const {
  if (type < 0 || type > 3) {
    throw InterfaceException(InterfaceException::INVALID_PARAMETER, "Unknown DegreeOfFreedom Type");
  }
  return admin_.get()->getInfluencingDOFsForMeasure(
      name, static_cast<NSModelFoundation::DegreeOfFreedom::Type>(type));
}

std::vector<std::string> IBodyMeasureAdmin::getInfluencingAnthroDOFs() const {
  return guarded([&] { return admin_.get()->getInfluencingAnthroDOFs(); });
}

void IBodyMeasureAdmin::adjustAnthroDOF(const std::string& dof_name, double value) {
  guarded([&] { admin_.get()->adjustAnthroDOF(dof_name, value); });
}

void IBodyMeasureAdmin::getAnthroDOFData(const std::string& dof_name, double& value, double& lower,
                                         double& upper) {
  guarded([&] { admin_.get()->getAnthroDOFData(dof_name, value, lower, upper); });
}

double IBodyMeasureAdmin::getShoeSize(const std::string& table_name, double addition) const {
  return guarded([&] { return admin_.get()->getShoeSize(table_name, addition); });
}

void IBodyMeasureAdmin::adjustManikin(const Manikin& manikin, double body_height,
                                      double waist_circumference, double sitting_height,
                                      const std::map<std::string, double>& fixed) {
  guarded([&] {
    const KorvelManikin& kernel_manikin = *manikin.getObject();
    const Typology::TypologyInfo& recorded = typologyInfoOf(kernel_manikin);
    Typology typology(kernel_manikin.getGender());
    typology.setNationAndAgeGroup(recorded.getNation(), recorded.getAgeGroup(), 0);

    const std::string& type = recorded.getType();
    Typology::TypologyInfo info;
    const MeasureMap measures = typology.getBodyMeasures(
        leadingMeasureOf(type, 0, body_height), leadingMeasureOf(type, 1, waist_circumference),
        leadingMeasureOf(type, 2, sitting_height), recorded.getAccelerationYear(), info);
    typology.checkSTL2KPH(measures, true);
    try {
      typology.checkSTL2KPH(fixed, true);
    } catch (const KorvelAnthropometryException& e) {
      // Fixed measures without "KPH" or "STL" are not checked.
      if (e.getErrorNum() != KorvelAnthropometryException::kNumberOffset + 3) throw;
    }
    admin_.get()->adjustManikin(measures, fixed);
  });
}

std::list<std::string> IBodyMeasureAdmin::getShoeSizeTableNames() {
  return guarded([] { return KorvelBodyMeasureAdmin::getShoeSizeTableNames(); });
}

std::list<IBodyMeasureAdmin::TShoeSizeMapping> IBodyMeasureAdmin::getAllShoeSizesForTable(
    const std::string& gender, const std::string& table_name) {
  return guarded([&] {
    std::list<TShoeSizeMapping> sizes;
    for (const auto& entry : KorvelBodyMeasureAdmin::getAllShoeSizesForTable(gender, table_name)) {
      sizes.push_back({entry.dimension, entry.size});
    }
    return sizes;
  });
}

std::vector<IBodyMeasureAdmin::TGeometryScaling> IBodyMeasureAdmin::getGeometryScalingTable() {
  return guarded([] {
    std::vector<TGeometryScaling> rows;
    for (const auto& row : KorvelBodyMeasureAdmin::getGeometryScalingTable()) {
      rows.push_back({row.bodyPartLength, row.fy, row.fz});
    }
    return rows;
  });
}

IBodyMeasureAdmin::TGeometryScaling IBodyMeasureAdmin::getGeometryScalingForLength(double length) {
  return guarded([&] {
    const auto row = KorvelBodyMeasureAdmin::getGeometryScalingForLength(length);
    return TGeometryScaling{row.bodyPartLength, row.fy, row.fz};
  });
}

// ---- ITypology ----

ITypology::ITypology(const std::string& gender) : typology_(new Typology(gender), true) {}

void ITypology::setNationAndAgeGroup(const std::string& nation, const std::string& age_group,
                                     TypologyLoadMode mode) {
  guarded([&] { typology_.get()->setNationAndAgeGroup(nation, age_group, mode); });
}

// ---- IShoeLibrary ----

IShoeLibrary IShoeLibrary::create() { return IShoeLibrary(new ShoeLibrary(), false); }

void IShoeLibrary::destroy(IShoeLibrary& library) {
  ShoeLibrary* held = library.shoe_library_.get();
  const bool owned = library.shoe_library_.owns();
  library.shoe_library_ = OwningFacadeRef<ShoeLibrary>(nullptr, false);  // frees an owned one
  if (!owned) delete held;
}

void IShoeLibrary::setShoeLibrary(const std::string& file_name) {
  guarded([&] { Shoe::setShoeLibrary(file_name); });
}

void IShoeLibrary::load(const std::string& file_name) {
  guarded([&] { shoe_library_.get()->load(file_name); });
}

void IShoeLibrary::merge(const std::string& file_name) {
  guarded([&] { shoe_library_.get()->merge(file_name); });
}

void IShoeLibrary::save(const std::string& file_name) {
  guarded([&] { shoe_library_.get()->save(file_name); });
}

std::string IShoeLibrary::getFilename() const { return shoe_library_.get()->getFileName(); }

void IShoeLibrary::attachShoesToManikin(Manikin& manikin, const std::string& model_name) {
  guarded([&] { shoe_library_.get()->attachShoesToManikin(*manikin.getObject(), model_name); });
}

void IShoeLibrary::removeShoeModel(const std::string& name,
                                   const std::vector<std::string>& genders) {
  shoe_library_.get()->removeShoeModel(name, genders);
}

std::vector<std::string> IShoeLibrary::getShoeModelNamesForGender(const std::string& gender) const {
  return guarded([&] { return shoe_library_.get()->getShoeModelNamesForGender(gender); });
}

void IShoeLibrary::setShoeModel(const TShoeModel& model) {
  ShoeLibrary::TShoeModel kernel_model;
  kernel_model.name = model.name;
  kernel_model.genders = model.genders;
  kernel_model.iconFile = model.iconFile;
  kernel_model.directory = model.directory;
  kernel_model.leftFileName = model.leftFileName;
  kernel_model.rightFileName = model.rightFileName;
  kernel_model.leftGeomFileName = model.leftGeomFileName;
  kernel_model.rightGeomFileName = model.rightGeomFileName;
  kernel_model.leftNiceGeomFileName = model.leftNiceGeomFileName;
  kernel_model.rightNiceGeomFileName = model.rightNiceGeomFileName;
  shoe_library_.get()->setShoeModel(kernel_model);
}

}  // namespace NSInterface
}  // namespace NSKorvel

#include "ngkernel/common_code/anthropometry/shoe_size_tables.h"

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSKorvel {

using NSModelFoundation::IModelNode;

std::map<std::string, ShoeSizeTables::TSizeTable>& ShoeSizeTables::tables() {
  static std::map<std::string, TSizeTable> map;
  return map;
}

bool& ShoeSizeTables::loaded() {
  static bool flag = false;
  return flag;
}

ShoeSizeTables::ShoeSizeTables() { loadSizeTables(); }

void ShoeSizeTables::resetSizeTables() {
  tables().clear();
  loaded() = false;
}

void ShoeSizeTables::loadSizeTables() {
  if (loaded()) return;
  loaded() = true;
  tables().clear();
  try {
    NSModelFoundation::ModelFile file(
        NSModelFoundation::PathMap::getFile("ANTHROPOMETRY", "ShoeSizeTable.xml"));
    const IModelNode top = file.getTopNode();
    for (const IModelNode& child : top.getMemberNodes("SizeTable")) loadSizeTable(child);
  } catch (const NSModelFoundation::ModelBaseException&) {
    // No (further) tables; those read completely stay.
  }
}

void ShoeSizeTables::loadSizeTable(const IModelNode& node) {
  TSizeTable table;
  table.name = node.getStringAttribute("name");
  for (const IModelNode& child : node.getMemberNodes("GenderRelatedTable")) {
    loadGenderRelatedTable(child, table);
  }
  if (!table.genderTables.empty()) tables().emplace(table.name, table);
}

void ShoeSizeTables::loadGenderRelatedTable(const IModelNode& node, TSizeTable& table) {
  TGenderRelatedTable gender_table;
  gender_table.gender = node.getStringAttribute("gender");
  for (const IModelNode& child : node.getMemberNodes("SizeMapping")) {
    TSizeMapping mapping;
    mapping.dimension = child.getDoubleAttribute("dimension");
    mapping.size = child.getDoubleAttribute("size");
    if (mapping.dimension != 0 && mapping.size != 0) gender_table.mappings.push_back(mapping);
  }
  if (!gender_table.mappings.empty()) table.genderTables.push_back(gender_table);
}

const ShoeSizeTables::TGenderRelatedTable* ShoeSizeTables::findGenderRelatedTable(
    const TSizeTable& table, const std::string& gender) const {
  std::list<std::string> candidates{gender};
  if (gender == "Man" || gender == "Woman") candidates.push_back("Adult");
  candidates.push_back("Unisex");
  for (const std::string& candidate : candidates) {
    for (const TGenderRelatedTable& gender_table : table.genderTables) {
      if (gender_table.gender == candidate) return &gender_table;
    }
  }
  return nullptr;
}

const ShoeSizeTables::TSizeTable& ShoeSizeTables::findTable(const std::string& table_name) const {
  auto it = tables().find(table_name);
  if (it == tables().end()) {
    throw KorvelAnthropometryException("ShoeSizeTables", __LINE__, 10,
                                       "Size Table not found: " + table_name);
  }
  return it->second;
}

double ShoeSizeTables::getShoeSize(const NSModelFoundation::BasicManikin& manikin,
                                   const std::string& table_name, double addition) const {
  const TSizeTable& table = findTable(table_name);
  const auto* gender_attr = dynamic_cast<const NSModelFoundation::StringAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrGender));
  const std::string gender = gender_attr ? gender_attr->get() : std::string();
  const TGenderRelatedTable* gender_table = findGenderRelatedTable(table, gender);
  if (!gender_table) {
    throw KorvelAnthropometryException("ShoeSizeTables", __LINE__, 7,
                                       "Size Table for gender not found: " + gender);
  }
  // The system's manikin makes its administration on first use.
  const auto* korvel = dynamic_cast<const KorvelManikin*>(&manikin);
  const NSCommonCode::BodyMeasureAdmin* admin =
      korvel ? &korvel->getBMAdmin()
             : NSCommonCode::findBMAdmin(const_cast<NSModelFoundation::BasicManikin&>(manikin));
  const NSCommonCode::BodyMeasureAdmin::BodyMeasure* foot =
      admin ? admin->findBodyMeasure("LFUL") : nullptr;
  if (!foot || !foot->isValid()) {
    throw KorvelAnthropometryException("ShoeSizeTables", __LINE__, 3, "Foot Length LFUL not found");
  }
  const double f = foot->getValue(true) + addition;
  const TSizeMapping* best = nullptr;
  for (const TSizeMapping& mapping : gender_table->mappings) {
    if (mapping.dimension >= f && (!best || mapping.dimension < best->dimension)) best = &mapping;
  }
  if (!best) {
    throw KorvelAnthropometryException("ShoeSizeTables", __LINE__, 14,
                                       "No matching shoe size found");
  }
  return best->size;
}

std::list<std::string> ShoeSizeTables::getShoeSizeTableNames() const {
  loadSizeTables();
  std::list<std::string> names;
  for (const auto& entry : tables()) names.push_back(entry.first);
  return names;
}

std::list<ShoeSizeTables::TSizeMapping> ShoeSizeTables::getAllShoeSizesForTable(
    const std::string& gender, const std::string& table_name) const {
  loadSizeTables();
  const TSizeTable& table = findTable(table_name);
  const TGenderRelatedTable* gender_table = findGenderRelatedTable(table, gender);
  if (!gender_table) {
    throw KorvelAnthropometryException("ShoeSizeTables", __LINE__, 7,
                                       "Size Table for gender not found: " + gender);
  }
  return gender_table->mappings;
}

}  // namespace NSKorvel

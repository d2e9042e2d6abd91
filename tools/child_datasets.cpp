// Writes the children's stored body-dimension data sets of the
// installation: for every nation and age group of the children's typology,
// one data set per row of its measure table, and the index of those sets.
//
// Each data set is the body of a new standard Child given the row's age
// through the measure tables (at the nation's reference year) and saved as
// the manikin's body measures, so a child read from the data set of an age
// has the body the tables give for that age.  Ages between the rows are not
// written.
//
// Usage: korvel_child_datasets --runtime DIR
// DIR is an installation folder holding korvelng.ini.  The program writes,
// below DIR/data/anthropometry/typology/<nation>/,
//   Child<age group>-<months>.anthro  one data set per table row (plain XML)
//   Child<age group>.anthromaster     the index of the ages written
// Exit 0 on success, 2 on a usage error, 1 on any other failure (the reason
// on standard error).
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/typology.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/o_model_node.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"
#include "tools/installation.h"

namespace {

namespace fs = std::filesystem;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;
using NSModelFoundation::OModelNode;

const char kGender[] = "Child";

// The index of a nation's data sets: one "Anthro" member per type.
class AnthroIndex : public NSModelFoundation::Storable {
 public:
  explicit AnthroIndex(std::vector<std::string> types)
      : Storable("", ""), types_(std::move(types)) {}
  void save(OModelNode& node, OModelNode::SaveType type, bool) const override {
    OModelNode self = node.createChild(getClassNameForObject(), type);
    for (const std::string& t : types_) {
      self.createChild("Anthro", OModelNode::Member).setAttribute("Type", t);
    }
  }
  void restore(const IModelNode&) override {
    throw std::logic_error("the data-set index is only written");
  }
  std::string getClassNameForObject() const override { return "AnthroIndex"; }

 private:
  std::vector<std::string> types_;
};

// The type codes of a measure table in file order; each must be an age in
// months written plainly in decimal.
std::vector<std::string> TableAges(const fs::path& table) {
  std::vector<std::string> codes;
  ModelFile file(table.string());
  for (const IModelNode& row : file.getTopNode().getMemberNodes()) {
    const std::string code = row.getStringAttribute("Code");
    std::size_t used = 0;
    int months = -1;
    try {
      months = std::stoi(code, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != code.size() || months < 0 || std::to_string(months) != code) {
      throw std::runtime_error(table.string() + ": row " + code + " is no age in months");
    }
    codes.push_back(code);
  }
  return codes;
}

// The data set of one age: a new standard Child given that age through the
// measure tables.
void WriteDataSet(const std::string& nation, const std::string& age_group, int year,
                  const std::string& months, const fs::path& path) {
  NSKorvel::KorvelManikin child(kGender, kGender);
  NSKorvel::NSInterface::Manikin facade(&child, false);
  facade.setChildAge(std::stoi(months), nation, age_group, year,
                     NSKorvel::NSInterface::ITypology::TABLES);
  ModelFile(path.string()).save(NSModelFoundation::BodyDimensions(child, false), ModelFile::Plain);
}

void WriteNation(const fs::path& typology_dir, const NSKorvel::Typology& typology,
                 const std::string& nation) {
  int start = 0, end = 0, reference = 0;
  typology.getAccelerationRange(nation, start, end, reference);
  const fs::path dir = typology_dir / nation;
  for (const std::string& age_group : typology.getListOfAgeGroups(nation)) {
    const std::string base = std::string(kGender) + age_group;
    const std::vector<std::string> ages = TableAges(dir / (base + ".typology"));
    for (const std::string& months : ages) {
      try {
        WriteDataSet(nation, age_group, reference, months, dir / (base + "-" + months + ".anthro"));
      } catch (const std::exception& e) {
        throw std::runtime_error(nation + " " + age_group + " " + months + ": " + e.what());
      }
    }
    ModelFile((dir / (base + ".anthromaster")).string()).save(AnthroIndex(ages), ModelFile::Plain);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return korvel_tools::RunOnInstallation(
      argc, argv, "korvel_child_datasets", [](const fs::path& runtime) {
        const NSKorvel::Typology typology(kGender);
        for (const std::string& nation : typology.getListOfNations()) {
          WriteNation(runtime / "data/anthropometry/typology", typology, nation);
        }
      });
}

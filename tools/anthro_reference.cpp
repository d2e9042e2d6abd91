// Writes the body-dimension list files of the anthropometric reference
// library: for every line on standard input
//   <file below DIR> <gender> <KPH> <STL> <TU>
// a new standard manikin of the gender gets the typology of those lead
// values (USA, "18-70", 2012) and its body measures are saved to the file,
// with their typology information, in the plain form of the model files.
//
// Usage: korvel_anthro_reference --runtime DIR < list
// Exit 0 on success, 2 on a usage error, 1 on any other failure (the reason
// on standard error).
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"
#include "tools/installation.h"

namespace {

namespace fs = std::filesystem;
using NSKorvel::NSInterface::Manikin;

void WriteSelection(const fs::path& file, const std::string& gender, double kph, double stl,
                    double tu) {
  NSKorvel::KorvelManikin manikin(gender, gender);
  Manikin facade(&manikin, false);
  Manikin::tLeadingMeasures lead{};
  const double values[3] = {kph, tu, stl};  // body height, waist, sitting height
  for (int i = 0; i < 3; ++i) {
    lead.measures[i].mode = 1;
    lead.measures[i].value = values[i];
  }
  facade.setTypology(lead, "USA", "18-70", 2012, nullptr);
  fs::create_directories(file.parent_path());
  // What saveBodyMeasure writes, in the plain form: installation data must
  // not depend on the installation's cipher key.
  NSModelFoundation::ModelFile(file.string())
      .save(NSModelFoundation::BodyDimensions(manikin, false), NSModelFoundation::ModelFile::Plain);
}

}  // namespace

int main(int argc, char** argv) {
  return korvel_tools::RunOnInstallation(argc, argv, "korvel_anthro_reference",
                                         [](const fs::path& runtime) {
                                           std::string line;
                                           while (std::getline(std::cin, line)) {
                                             if (line.empty()) continue;
                                             std::istringstream fields(line);
                                             std::string file, gender;
                                             double kph = 0, stl = 0, tu = 0;
                                             if (!(fields >> file >> gender >> kph >> stl >> tu)) {
                                               throw std::runtime_error("malformed line: " + line);
                                             }
                                             try {
                                               WriteSelection(runtime / file, gender, kph, stl, tu);
                                             } catch (const std::exception& e) {
                                               throw std::runtime_error(file + ": " + e.what());
                                             }
                                           }
                                         });
}

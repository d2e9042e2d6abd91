// Writes the reference posture of the force model's body proportions: the
// standard Man in his measuring posture, saved as a posture data set.
//
// Usage: korvel_reference_posture --runtime DIR
// DIR is an installation folder holding korvelng.ini.  The program reads
// DIR/data/measure_postures/ManMeasurePosture.pos and writes
// DIR/tovrak/TOVRAKDEF.posture.  Exit 0 on success, 2 on a usage error, 1 on
// any other failure (the reason on standard error).
#include <filesystem>
#include <string>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "tools/installation.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  return korvel_tools::RunOnInstallation(
      argc, argv, "korvel_reference_posture", [](const fs::path& runtime) {
        NSKorvel::KorvelManikin man("Man", "Man");
        NSKorvel::NSInterface::Manikin facade(&man, false);
        facade.loadPosture((runtime / "data/measure_postures/ManMeasurePosture.pos").string(), {},
                           false);
        fs::create_directories(runtime / "tovrak");
        // A plain model file, as the other installation files.
        NSModelFoundation::ModelFile((runtime / "tovrak/TOVRAKDEF.posture").string())
            .save(NSModelFoundation::Posture(man, false), NSModelFoundation::ModelFile::Plain);
      });
}

// Arbitrary bytes as a seat definition file (read through the master list
// of seats, its H-point computed with the corpulence adjustment on, then
// saved) or, when the first byte is odd, as the corpulence adjustment file
// (used by a fixed seat that regresses its tangent on "TU").
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/inner_model/tests/skeleton_test_support.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/mass_test_doubles.h"

namespace {

using namespace NSModelFoundation;
using NSKorvel::SeatDefinition;

// Set once in LLVMFuzzerInitialize and then read by each helper and input, so all files of the
// target share one flat directory.
std::string g_dir;
BasicManikin* g_manikin = nullptr;
// Built on *g_manikin, which therefore has to outlive it; both stay allocated for the whole
// process.
NSCommonCode::BodyMeasureAdmin* g_admin = nullptr;

// Replaces the whole file. The stream is a temporary, so the content is flushed and closed when
// the statement ends, before a reader opens the file.
void Write(const std::string& name, const std::string& content) {
  std::ofstream(g_dir + "/" + name, std::ios::binary) << content;
}

std::string Measure(const std::string& name, const std::string& a, const std::string& b) {
  return "<MDistanceBodyMeasure Point1='" + a + "' Point2='" + b +
         "'><BBodyMeasureAdmin::BodyMeasure Name='" + name +
         "' Posture='standing'/></MDistanceBodyMeasure>";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz_support::UseQuietTempDir("seatdef-fuzz");
  // Both keys name g_dir, so the measure files and the seat files can lie side by side.
  fuzz_support::WriteConfiguration(g_dir,
                                   "ANTHROPOMETRY \"" + g_dir + "\"\nSEATS \"" + g_dir + "\"\n");
  g_manikin = new BasicManikin("Fuzz", "Body", manikin_testing::MakeSkeleton());
  // The file name has to match the line in postures.master and the Posture attribute that
  // Measure() writes.
  ModelFile(g_dir + "/standing").save(Posture(*g_manikin, false), ModelFile::Plain);
  Write("postures.master", "standing\n");
  Write("measures.def",
        "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/>"
        "<BBodyMeasureAdmin>" +
            Measure("KPH", "LAnkle", "Head") + Measure("STL", "LWS", "Head") +
            Measure("TU", "HipL", "HipR") + "</BBodyMeasureAdmin></KORVELModelNode>");
  g_admin = new NSCommonCode::BodyMeasureAdmin(*g_manikin, g_dir + "/measures.def");
  // Fuzz is listed here, but its Fuzz.seat is written only by inputs with an even first byte.
  Write("Master", "Fuzz\nFixed\n");
  Write("Fixed.seat",
        "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/>"
        "<BSeatDefinition Name='Fixed'><MParams Gender='Man' TangentFixed='0' NormalFixed='1' "
        "BodyMeasure='TU' TangentFixedCoeff='3' TangentLinearCoeff='0.5' NormalLocation='7'/>"
        "</BSeatDefinition></KORVELModelNode>");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Only the lowest bit counts: '1' (0x31) selects the adjustment file, '0' (0x30) the seat file.
  const bool corpulence = data[0] & 1;
  const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The seat definitions are static state that outlasts an input, so they are reset before this
  // input's files are read.
  SeatDefinition::resetSeatDefinitions();
  SeatDefinition::doCorpulenceAdjustment(true);
  try {
    if (corpulence) {
      Write("CorpulenceAdjParams", content);
      SeatDefinition::findRef("Fixed").calcLocalCoords(*g_admin, "Man", 75);
      fuzz_floor::Reached();
    } else {
      // An earlier odd input may have left this file behind; removing it keeps the result
      // independent of input order. A missing file is fine, so the return value is ignored.
      unlink((g_dir + "/CorpulenceAdjParams").c_str());
      Write("Fuzz.seat", content);
      if (SeatDefinition* seat = SeatDefinition::find("Fuzz")) {
        for (const char* gender : {"Man", "Woman"}) {
          // Caught per gender, so that a refusal for "Man" still lets "Woman", the save and the
          // copy run.
          try {
            seat->calcLocalCoords(*g_admin, gender, 75);
          } catch (const BaseException&) {
          }
        }
        std::string text;
        ModelFile(text, ModelFile::StringIO).save(*seat, ModelFile::Plain);
        NSKorvel::UserDefinedSeat copy("Copy", *seat);
        fuzz_floor::Reached();
      }
    }
  } catch (const BaseException&) {
  }
  return 0;
}

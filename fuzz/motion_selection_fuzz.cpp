// Bytes as the objective and the linked table of a fixed motion selection
// (split at the first NUL byte), then the selection itself: a result map
// with its error code, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "dbbmotsim/MotionSelectionKern.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace NSAnimCore;

// The names here must agree with the files the target writes: base directory, "db", table name and
// "csv" correspond to dir/db/trials.csv, and the prefix "N_" to N_trials.csv.
MotionSelectionParameters Parameters(const std::string& dir) {
  MotionSelectionParameters p;
  p.database.path = "db";
  p.database.fileExtension = "csv";
  p.baseDirectory = dir + "/";
  p.objectiveTable = "trials";
  p.neutralPrefix = "N_";
  p.selections = {{"trials", "Gender", -1, 0, "MALE", MotionSelection::MANIKIN, false},
                  {"trials", "X", 0.5, 10, "10", MotionSelection::DESIGN, true},
                  {"subjects", "Height", 100, 1750, "1750", MotionSelection::MANIKIN, false}};
  p.similarities = {{"trials", "X", 0.5, 2, 10, false},
                    {"subjects", "Height", 0, 1, 1750, false},
                    {"trials", "Y", 10, 0, 3, true}};
  // Ties the Subject column of trials to the Id column of subjects, the table that the Height
  // entries and the last result refer to.
  p.links = {{"trials", "Subject", "subjects", "Id"}};
  p.results = {{"trials", "Trial", MotionSelection::TRIAL},
               {"trials", "Path", MotionSelection::PATH},
               {"subjects", "Id", MotionSelection::SUBJECT}};
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::UseQuietTempDir("motion_selection");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find('\0');
  const std::string objective = bytes.substr(0, split);
  // Without a NUL the whole input is the objective and the linked table is empty. The case needs
  // its own branch because npos + 1 wraps to 0 and would return the whole input again. With "ab",
  // NUL, "cd" the parts are "ab" and "cd"; further NULs stay in the linked part.
  const std::string linked = split == std::string::npos ? std::string() : bytes.substr(split + 1);
  std::filesystem::create_directories(dir + "/db");
  fuzz_support::WriteFile(dir + "/db/trials.csv", objective);
  fuzz_support::WriteFile(dir + "/db/N_trials.csv", objective);
  fuzz_support::WriteFile(dir + "/db/subjects.csv", linked);
  // Built once, from the directory of the first input, so dir has to stay the same for all later
  // ones.
  static const MotionSelectionParameters parameters = Parameters(dir);
  // Both modes run on the same bytes, since the objective was written under its plain and its
  // prefixed name.
  for (bool neutral : {false, true}) {
    std::ostringstream report;
    const tSelectionResult map = AC_CreateReferenceMotionSelection(&parameters, neutral, report);
    if (map.count("ERROR CODE") != 1) std::abort();
    if (map.count("DESIGN")) fuzz_floor::Reached();  // the rows were read
  }
  return 0;
}

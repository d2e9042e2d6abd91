// Feeds arbitrary bytes as a seat definition text file through the reader:
// every read gives 0, 293 or 1032, a failed read leaves the records and the
// stiffness models as they were, and a successful one writes a file that
// reads back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/vehicle/seatdefinition.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {

SeatDefRecords Kept() {
  SeatDefRecords r;
  r.kinematics.s1 = {1, 2, 3};
  r.kinematics.s1Defined = 1;
  r.preferences.layer[3] = 42;
  std::strcpy(r.current.identifier, "kept");
  r.list.resize(2);
  return r;
}

bool Same(const SeatDefRecords& a, const SeatDefRecords& b) {
  return std::memcmp(&a.kinematics, &b.kinematics, sizeof a.kinematics) == 0 &&
         a.preferences.layer[3] == b.preferences.layer[3] &&
         std::strcmp(a.current.identifier, b.current.identifier) == 0 &&
         a.list.size() == b.list.size() && a.backModel.defined == b.backModel.defined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = fuzz_support::TempDir("seatdef");
  const std::string file = dir + "/in.txt";
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  const SeatDefRecords before = Kept();
  SeatDefRecords r = before;
  KV_SeatStiffnessState().back.identifier = "running";
  const int rc = KV_SeatDefReadFile(file.c_str(), &r);
  if (rc != 0 && rc != 293 && rc != 1032) std::abort();
  if (KV_SeatStiffnessState().back.identifier != "running") std::abort();
  if (rc != 0) {
    if (!Same(r, before)) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  const std::string out = dir + "/out.txt";
  if (KV_SeatDefWriteFile(out.c_str(), &r) != 0) std::abort();
  SeatDefRecords again;
  if (KV_SeatDefReadFile(out.c_str(), &again) != 0) std::abort();
  if (again.list.size() != r.list.size()) std::abort();
  return 0;
}

// Arbitrary bytes as a motion solver result: what comes before the first
// "@@XML@@" is the mesh file ".msh", what follows it the muscle results
// ".xml" beside it; loaded by PAMMotion::load and written back as the muscle
// table.  Every load answers 0 to 3, nothing crashes or leaks, a refused
// mesh leaves no model, no index of a loaded one lies beyond its vertices,
// the frames hold no more points than the input has bytes for, and the
// table is written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/autonomy/pammotionvis.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"

namespace {

void Put(const std::string& path, const uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    fuzz_support::UseRepositoryInstallation("pam_mesh");
    return fuzz_support::TempDirPath();
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find("@@XML@@");
  const std::size_t meshSize = split == std::string::npos ? size : split;
  const std::string mesh = dir + "/result.msh";
  Put(mesh, data, meshSize);
  const std::string xml = PAMMotion::resultsPath(mesh);
  if (split == std::string::npos)
    std::remove(xml.c_str());
  else
    Put(xml, data + split + 7, size - split - 7);
  PAMMotion& m = PAMMotion::instance();
  const int rc = m.load(mesh);
  if (rc < 0 || rc > 3) std::abort();
  if (rc == 1 && (!m.bones.empty() || !m.muscles.empty() || !m.frames.empty())) std::abort();
  std::size_t points = 0;
  for (const PAMMotion::Frame& f : m.frames) points += f.size();
  if (points * 12 > meshSize) std::abort();
  if (rc != 1) {
    fuzz_floor::Reached();
    const std::size_t vertices = m.frames.empty() ? ~std::size_t{0} : m.frames[0].size();
    for (const auto& bone : m.bones)
      for (const PAMMotion::Face& f : bone.second)
        if (!m.frames.empty() &&
            (f.a >= vertices || f.b >= vertices || f.c >= vertices || f.d >= vertices))
          std::abort();
    if (!m.writeMuscleResults(dir + "/table.csv")) std::abort();
  }
  m.clear();
  return 0;
}

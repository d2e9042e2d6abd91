// Writes the default posture library from the standard bodies' measuring
// postures: one group per body, holding that body's measuring posture.
//
// Usage: korvel_posture_library --runtime DIR --author NAME --system NAME
//                               --date YEAR MONTH DAY HOUR MINUTE
// Reads DIR/data/measure_postures/<Body>MeasurePosture.pos (joint angles in
// radians, "LFIX" and the translation in millimetres) and writes
// DIR/posture_library/DefaultPostureLibrary.plb with the angles in degrees
// and the given header values, so that a regeneration is byte-identical.
// Exit 0 on success, 2 on a usage error, 1 when a file cannot be read or
// written (the reason on standard error).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "misc/XMLIO_Wrapper.h"
#include "misc/tools/posture_library.h"

namespace fs = std::filesystem;

namespace {

const char* const kBodies[] = {"Man", "Woman", "Child"};

bool IsLength(const std::string& name) {
  return name == "LFIX" || name.rfind("Translation-", 0) == 0;
}

// The values of a posture data set; false when it cannot be read.
bool ReadMeasurePosture(const std::string& path, NSKorvelMisc::PostureValues* values) {
  try {
    XMLIO_Node* posture = XMLIO_openFile(path.c_str(), 1);
    XMLIO_Node* backup = XMLIO_getNode(posture, "BDOFBackup-double-");
    int count = 0;
    XMLIO_Node** dofs = XMLIO_getNodes(backup, "MDOFInfo", &count);
    for (int i = 0; i < count; ++i) {
      const std::string name = XMLIO_getStringAttribute(dofs[i], "Name");
      const double value = XMLIO_getDoubleAttribute(dofs[i], "Value");
      (*values)[name] = IsLength(name) ? value : value * 180.0 / M_PI;
    }
    XMLIO_deleteNodes(dofs, count);
    XMLIO_deleteNode(backup);
    XMLIO_deleteNode(posture);
    XMLIO_closeFile(path.c_str());
    return count > 0;
  } catch (...) {
    XMLIO_closeFile(path.c_str());
    return false;
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: korvel_posture_library --runtime DIR --author NAME --system NAME "
               "--date YEAR MONTH DAY HOUR MINUTE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string runtime;
  NSKorvelMisc::PostureLibraryHeader header;
  bool dated = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runtime" && i + 1 < argc) {
      runtime = argv[++i];
    } else if (a == "--author" && i + 1 < argc) {
      header.author = argv[++i];
    } else if (a == "--system" && i + 1 < argc) {
      header.system = argv[++i];
    } else if (a == "--date" && i + 5 < argc) {
      int* fields[] = {&header.year, &header.month, &header.day, &header.hour, &header.minute};
      for (int* f : fields) *f = std::atoi(argv[++i]);
      dated = true;
    } else {
      return Usage();
    }
  }
  if (runtime.empty() || header.author.empty() || header.system.empty() || !dated) return Usage();
  NSKorvelMisc::PostureLibrary library;
  for (const char* body : kBodies) {
    const std::string path =
        (fs::path(runtime) / "data/measure_postures" / (std::string(body) + "MeasurePosture.pos"))
            .string();
    const int group = library.insert(1, body);
    const int entry = library.insert(group, "Measuring posture");
    if (!ReadMeasurePosture(path, &library.entries[entry].posture)) {
      std::fprintf(stderr, "korvel_posture_library: cannot read %s\n", path.c_str());
      return 1;
    }
  }
  const fs::path folder = fs::path(runtime) / "posture_library";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string target = (folder / "DefaultPostureLibrary.plb").string();
  if (!NSKorvelMisc::WritePostureLibrary(target, library, header)) {
    std::fprintf(stderr, "korvel_posture_library: cannot write %s\n", target.c_str());
    return 1;
  }
  return 0;
}

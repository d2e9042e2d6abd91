// Bytes as the master key-frame file of a squatting activity over a fixture
// key-frame directory (two key-frame files): the frames are loaded and the
// interpolator built, or the activity refuses; nothing leaks.
#include <sys/stat.h>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/autonom/AcvSquatDown.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectTimeManager.h"

namespace {

// Makes initialize() callable directly; the managers are supplied later through init(), before
// load().
class Probe : public CAcvSquatDown {
 public:
  Probe() : CAcvSquatDown(nullptr) {}
  ErrorData load() { return initialize(CVHTime()); }
};

// Built once per process; the path ends in a slash because callers append to it directly.
const std::string& Directory() {
  static const std::string dir = [] {
    std::string root = fuzz_support::TempDir("keyframe_master") + "/";
    std::string d = root + "Keys";
    // mkdir makes one level at a time, so parents come first; d ends as the deepest directory,
    // where the frame files go.
    for (const char* part : {"", "/Squating", "/Squating/Down"}) {
      d = root + "Keys" + part;
      ::mkdir(d.c_str(), 0755);
    }
    for (int i = 0; i < 2; ++i) {
      std::ofstream f(d + "/Frame" + std::to_string(i) + ".key");
      // Frame0 gets time 0.5 and angles 20 and 0, Frame1 time 1 and angles 40 and 5.
      f << "!VHMOT 1\nTIME_INDEX " << 0.5 * (i + 1) << " P\nANCHOR GHZ\n"
        << "LINK_ID GKNL\nANGLE 0 " << 20 * (i + 1) << " 0\nPRIORITY HIGH\n"
        << "LINK_ID GSPL\nANGLE 0 0 " << 5 * i << "\nPRIORITY HIGH\n";
    }
    return root;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = Directory();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // load() runs.
  std::ofstream(root + "Keys/Squating/Down/MasterSquatDownFile.vhs",
                std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CAutonomObjectManager objects;
  objects.setPathName(root);
  auto* ani = new CObjectAnimationManager;  // the object manager's
  ani->init(&objects, "", "", "");
  objects.setObjAniManager(ani);
  CObjectTimeManager time;
  // Declared last and so destroyed first, while the managers it was given still exist.
  Probe p;
  p.init(ani, &time);
  if (p.load() == ED_TRUE) fuzz_floor::Reached();
  return 0;
}

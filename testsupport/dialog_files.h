// The shipped dialog as text: the main file runtime/dialog/korvel.dlg and
// every file of that folder it includes, one after the other, for tests that
// search the description itself (callback names, object names).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvel_source_dir.h"

namespace korvel_test {

inline std::string ShippedDialogDir() { return std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog"; }

inline std::string ShippedDialogText() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(ShippedDialogDir()))
    if (e.is_regular_file() && e.path().extension() == ".dlg") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::string all;
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    all += text.str();
  }
  return all;
}

}  // namespace korvel_test

// A VDA-FS translation in a private environment: a TMP_DIR of its own, the
// shipped message file or a numbered one, input written from statement lines
// (numbered in columns 73 to 80), and the report read back.
#ifndef KORVEL_GEOM_TESTS_VDAFS_FIXTURE_H
#define KORVEL_GEOM_TESTS_VDAFS_FIXTURE_H

#include <dirent.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "geom/vda/vft.h"
#include "geom/vdafs_import.h"
#include "korvel_source_dir.h"
#include "platform/modeller/entity.h"
#include "testsupport/scoped_env.h"

namespace vdafs_test {

// Statement lines, numbered 10, 20, ... in columns 73 to 80.
inline std::string Numbered(const std::vector<std::string>& lines, int step = 10) {
  std::string out;
  int n = 0;
  for (const std::string& l : lines) {
    n += step;
    std::string text = l.substr(0, 72);
    text.resize(72, ' ');
    char id[16];
    std::snprintf(id, sizeof id, "%08d", n);
    out += text + id + "\n";
  }
  return out;
}

// A message file whose message n is the text "#n" (no values), with
// headings "K<kind>" and a statistics block of four integers.
inline std::string NumberedMessageFile() {
  std::string out;
  auto rec = [&](const std::string& s) {
    std::string r = s;
    r.resize(80, ' ');
    out += r + "\n";
  };
  for (int k = 1; k <= 9; ++k) rec("K" + std::to_string(k));
  for (int n = 10; n <= 99; ++n) rec("#" + std::to_string(n));
  for (int i = 1; i <= 15; ++i) rec("H" + std::to_string(i));
  for (int i = 1; i <= 21; ++i) {
    if ((i >= 5 && i <= 16) || i == 18)
      rec("('S" + std::to_string(i) + "',4I6)");
    else if (i == 20)
      rec("('R',I6)");
    else
      rec("S" + std::to_string(i));
  }
  return out;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

inline int CountEntries(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
    closedir(d);
  }
  return n;
}

// The list a conversion fills: what the conversion made goes with it.
struct ConversionList {
  ENTITY_LIST list;
  ConversionList() { initVFSImport(&list); }
  ~ConversionList() {
    ENTITY_LIST made;
    for (const auto& m : VfsMadeEntities()) made.add(m.first);
    api_del_entity_list(made);
    endVFSImport();
  }
  ConversionList(const ConversionList&) = delete;
  ConversionList& operator=(const ConversionList&) = delete;
};

// The lists an import hands back, their arrays freed with them.
struct ImportLists {
  tGeoIDList geo{};
  tIDList ids{};
  ~ImportLists() {
    MemFreeF2(&geo.types, __FILE__, __LINE__);
    MemFreeF2(&geo.localIDs, __FILE__, __LINE__);
    MemFreeF2(&geo.globalIDs, __FILE__, __LINE__);
    MemFreeF2(&ids.ids, __FILE__, __LINE__);
  }
};

class Translation {
 public:
  // shipped: the installation's message file; otherwise the numbered one.
  explicit Translation(bool shipped = false)
      : tmp_env_("TMP_DIR", tmp_.path()),
        header_env_("HEADER",
                    shipped ? std::string(KORVEL_SOURCE_DIR) + "/runtime/vda" : dir_.path()),
        mld_env_("VFTMLD", shipped ? std::string("meldung.vdafs") : std::string("test.msg")) {
    if (!shipped) dir_.write("test.msg", NumberedMessageFile());
    for (const char* v :
         {"VFTTMP", "VFTPSE", "VFTMDI", "VFTCUR", "VFTSUR", "VFTCON", "VFTFAC", "VFTGRO"})
      vars_.emplace_back(new korvel_test::ScopedEnv(v, std::string("t_") + v));
    vars_.emplace_back(new korvel_test::ScopedEnv("VFTREP", report()));
  }
  std::string input(const std::string& text) const { return dir_.write("in.vda", text); }
  std::string report() const { return dir_.file("report.txt"); }
  std::string readReport() const { return korvel_test::TempDir::read(report()); }
  const korvel_test::TempDir& tmp() const { return tmp_; }
  const korvel_test::TempDir& dir() const { return dir_; }

  // Runs a whole translation of the text; the translator's code.
  int run(const std::string& text) {
    const std::string name = input(text);
    int read = 0, converted = 0, code = 0;
    vftmain(name.c_str(), static_cast<int>(name.size()), &read, &converted, &code);
    read_ = read;
    return code;
  }
  int readCount() const { return read_; }

  // The message numbers of the report ("#n" lines) in order.
  std::vector<int> messages() const {
    std::vector<int> out;
    for (const std::string& l : Lines(readReport()))
      if (!l.empty() && l[0] == '#') out.push_back(std::stoi(l.substr(1)));
    return out;
  }
  // The heading lines of the messages (the line before each "#n").
  std::vector<std::string> headings() const {
    std::vector<std::string> out;
    const std::vector<std::string> lines = Lines(readReport());
    for (std::size_t i = 1; i < lines.size(); ++i)
      if (!lines[i].empty() && lines[i][0] == '#') out.push_back(lines[i - 1]);
    return out;
  }

 private:
  korvel_test::TempDir tmp_, dir_;
  korvel_test::ScopedEnv tmp_env_, header_env_, mld_env_;
  std::vector<std::unique_ptr<korvel_test::ScopedEnv>> vars_;
  int read_ = 0;
};

}  // namespace vdafs_test

#endif  // KORVEL_GEOM_TESTS_VDAFS_FIXTURE_H

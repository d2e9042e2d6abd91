// The dialog texts of the analysis reports: every text name that the report
// writers, the automatic analysis and the enumeration texts they show ask
// for is a text of the shipped dialog (runtime/dialog/korvel.dlg), and none
// is empty.  A missing text does not fail at run time: the report shows an
// empty label.  The names are gathered from the sources themselves, so a
// new lookup without its dialog text fails here.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "korvel_source_dir.h"

#include <gtest/gtest.h>

#include "app/core/kvdlgutil.h"
#include "misc/tools/enum_texts.h"
#include "platform/dialog/dm.h"

namespace KORVEL_UNITY_ID {

namespace fs = std::filesystem;

// The files whose text lookups reach the reports: the report writers and
// the automatic analysis, the enumeration and nation texts they print, and
// the GUI's driver of the automatic analysis.
std::vector<fs::path> ReportSources() {
  const fs::path root = KORVEL_SOURCE_DIR;
  std::vector<fs::path> files;
  for (const char* dir : {"misc/report", "misc/tools", "misc/anthro"})
    for (const fs::directory_entry& e : fs::directory_iterator(root / dir)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(e.path());
    }
  files.push_back(root / "app/shell/autoanalysis.cpp");
  std::sort(files.begin(), files.end());
  return files;
}

// The string literals of C++ source text, comments skipped (escapes kept as
// written; text names hold none).
std::vector<std::string> StringLiterals(const std::string& src) {
  std::vector<std::string> literals;
  std::size_t i = 0;
  while (i < src.size()) {
    if (src.compare(i, 2, "//") == 0) {
      i = src.find('\n', i);
      if (i == std::string::npos) break;
    } else if (src.compare(i, 2, "/*") == 0) {
      i = src.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (src[i] == '\'') {
      // A character literal ('"' must not open a string).
      for (++i; i < src.size() && src[i] != '\''; ++i)
        if (src[i] == '\\') ++i;
      ++i;
    } else if (src[i] == '"') {
      std::string text;
      for (++i; i < src.size() && src[i] != '"'; ++i) {
        if (src[i] == '\\' && i + 1 < src.size()) text += src[i++];
        text += src[i];
      }
      ++i;
      literals.push_back(text);
    } else {
      ++i;
    }
  }
  return literals;
}

bool IsTextName(const std::string& s) {
  return s.size() > 3 && s.back() != '_' && std::all_of(s.begin(), s.end(), [](unsigned char c) {
           return std::isalnum(c) || c == '_';
         });
}

struct Scan {
  std::set<std::string> names;
  // Literals that begin like a text name but are none (a name put
  // together at run time, which this scan cannot follow).
  std::vector<std::string> partial;
};

Scan ScanSources() {
  Scan scan;
  for (const fs::path& file : ReportSources()) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& s : StringLiterals(text.str())) {
      if (s.compare(0, 3, "TX_") != 0) continue;
      if (IsTextName(s))
        scan.names.insert(s);
      else
        scan.partial.push_back(file.filename().string() + ": \"" + s + "\"");
    }
  }
  return scan;
}

TEST(DialogTextScan, FindsLiteralsOutsideComments) {
  const std::vector<std::string> found = StringLiterals(
      "// \"TX_InComment\"\n"
      "const char* a = \"TX_A\"; /* \"TX_Block\" */ char q = '\"';\n"
      "f(\"TX_B\", \"say \\\"hi\\\"\"); // \"TX_Tail\"");
  EXPECT_EQ(found, (std::vector<std::string>{"TX_A", "TX_B", "say \\\"hi\\\""}));
  EXPECT_TRUE(IsTextName("TX_KV_Fatigue"));
  EXPECT_FALSE(IsTextName("TX_KV_"));
  EXPECT_FALSE(IsTextName("TX_KV_%d"));
}

class ReportDialogTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    ASSERT_NE(DM_LoadDialog(path.c_str(), 0), 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
    // The lookup the program registers at start-up.
    KV_SetGetStringFunc(KV_GetStringFromISA);
  }
  void TearDown() override {
    KV_SetGetStringFunc(nullptr);  // as loaded: no lookup
    DM_ShutDown();
  }
};

TEST_F(ReportDialogTexts, EveryNameTheReportsLookUpIsAShippedText) {
  const Scan scan = ScanSources();
  EXPECT_TRUE(scan.partial.empty()) << "text names built at run time: " << scan.partial.front();
  // The scan reaches the report writers, the enumeration and nation texts.
  for (const char* known : {"TX_KV_Fatigue", "TX_KV_PrintHeader", "TX_KV_TiltForBack",
                            "TX_KV_GripFree", "TX_KV_Germany", "TX_KV_AgeGroup_Total"})
    EXPECT_EQ(scan.names.count(known), 1u) << known;
  std::string missing, blank;
  for (const std::string& name : scan.names) {
    const char* text = KV_GetString(name.c_str());
    if (text == nullptr)
      missing += " " + name;
    else if (std::all_of(text, text + std::strlen(text),
                         [](unsigned char c) { return std::isspace(c); }))
      blank += " " + name;
  }
  EXPECT_EQ(missing, "") << "not in korvel.dlg";
  EXPECT_EQ(blank, "") << "empty in korvel.dlg";
}

}  // namespace KORVEL_UNITY_ID

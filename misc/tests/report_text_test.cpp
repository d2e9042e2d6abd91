#include "misc/report/report_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

tTextList* List(const std::vector<const char*>& texts) {
  tTextList* head = nullptr;
  tTextList** tail = &head;
  for (const char* t : texts) {
    auto* node = static_cast<tTextList*>(MemAlloc0F2(sizeof(tTextList), __FILE__, __LINE__));
    node->text = t != nullptr ? StrNew(t) : nullptr;
    *tail = node;
    tail = &node->next;
  }
  return head;
}

std::string Join(const tTextList* list) {
  std::string out;
  for (; list != nullptr; list = list->next)
    out += (list->text ? list->text : "<null>") + std::string("|");
  return out;
}

TEST(ReportText, ListLengthsAndCopies) {
  tTextList* values = List({"a", nullptr, "ccc"});
  tTextList* labels = List({"L1:", "L2:", "L3:"});
  int32_t count = 0, length = 0;
  GetTextListLength(values, &count, &length);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(length, 1 + 2 + 2 + 3 + 2);
  char buffer[64] = "";
  CopyTextListsToString(labels, values, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "L1:a\n\nL3:ccc\n");
  char small[6] = "";
  CopyTextListsToString(nullptr, values, small, sizeof small);
  EXPECT_STREQ(small, "a\n\ncc");
  FreeTextList(&values);
  FreeTextList(&labels);
  EXPECT_EQ(values, nullptr);
}

TEST(ReportText, InitFromInfo) {
  tReportInfo info;
  InitReportInfo(&info);
  EXPECT_EQ(info.decimalPoint, 1);
  info.outputFile = StrNew("out/study");
  info.user = StrNew("tester");
  info.newFile = 1;
  tReport report;
  InitReport(&report, &info);
  EXPECT_STREQ(report.fileName, "out/study");
  EXPECT_EQ(report.newFile, 1);
  EXPECT_EQ(report.decimalPoint, 1);
  FreeReport(&report);
  FreeReportInfo(&info);
  EXPECT_EQ(info.outputFile, nullptr);
  EXPECT_EQ(info.user, nullptr);
}

TEST(ReportText, AppendReportMovesLinesLabelsAndTables) {
  tReport merged;
  InitReport(&merged, nullptr);
  merged.content = RCF_MERGED;
  tTextList* merged_labels = nullptr;
  int32_t merged_length = 0;

  // A text report, then a report with one titled table.
  tReport a;
  InitReport(&a, nullptr);
  a.content = RCF_TEXT;
  a.title = StrNew("Header");
  a.lines = List({"v1", "v2"});
  tTextList* a_labels = List({"l1", "l2"});
  int32_t a_length = 2;
  ASSERT_EQ(KV_AppendReport(&merged, &a, &merged_labels, &merged_length, &a_labels, &a_length, 0),
            0);
  EXPECT_EQ(a_labels, nullptr);
  EXPECT_EQ(a_length, 0);
  EXPECT_EQ(merged_length, 2);
  EXPECT_EQ(a.lines, nullptr);

  tReport b;
  InitReport(&b, nullptr);
  b.content = RCF_TABLES | RCF_TEXT;
  b.title = StrNew("Masses");
  b.lines = List({"v3"});
  b.table.title = StrNew("Segments");
  b.table.rows = b.table.columns = 1;
  b.table.cells = static_cast<tReportCell*>(MemAlloc0F2(sizeof(tReportCell), __FILE__, __LINE__));
  tTextList* b_labels = List({"l3"});
  int32_t b_length = 1;
  ASSERT_EQ(KV_AppendReport(&merged, &b, &merged_labels, &merged_length, &b_labels, &b_length, 0),
            0);
  EXPECT_EQ(Join(merged.lines), "v1|v2|v3|");
  EXPECT_EQ(Join(merged_labels), "l1|l2|l3|");
  EXPECT_EQ(merged_length, 3);
  EXPECT_STREQ(merged.table.title, "Masses - Segments");
  EXPECT_EQ(b.table.cells, nullptr);

  // A second table report goes into a new table after the first; without
  // its own table title it takes the report title.
  tReport c;
  InitReport(&c, nullptr);
  c.content = RCF_TABLES;
  c.title = StrNew("Joints");
  c.table.rows = c.table.columns = 1;
  c.table.cells = static_cast<tReportCell*>(MemAlloc0F2(sizeof(tReportCell), __FILE__, __LINE__));
  ASSERT_EQ(KV_AppendReport(&merged, &c, &merged_labels, &merged_length, nullptr, nullptr, 0), 0);
  ASSERT_NE(merged.table.next, nullptr);
  EXPECT_STREQ(merged.table.next->title, "Joints");
  EXPECT_EQ(merged.table.next->rows, 1);

  EXPECT_EQ(KV_AppendReport(nullptr, &c, &merged_labels, nullptr, nullptr, nullptr, 0), 3);
  EXPECT_EQ(KV_AppendReport(&merged, nullptr, &merged_labels, nullptr, nullptr, nullptr, 0), 3);
  EXPECT_EQ(KV_AppendReport(&merged, &c, nullptr, nullptr, nullptr, nullptr, 0), 3);
  EXPECT_EQ(KV_AppendTextLabels(nullptr, nullptr, nullptr, nullptr), 3);

  // The sources keep their titles only; all of them free cleanly.
  FreeReport(&a);
  FreeReport(&b);
  FreeReport(&c);
  FreeReport(&merged);
  FreeTextList(&merged_labels);
}

TEST(ReportText, FileNames) {
  TempDir dir;
  char* name = StrNew("test");
  EXPECT_EQ(KV_CreateReportFileName(&name, 2, 6), 0);
  EXPECT_STREQ(name, "test_meas.csv");
  StrFree(&name);

  const std::string merged = dir.file("test_merged.tex");
  name = StrNew(merged.c_str());
  EXPECT_EQ(KV_CreateReportFileName(&name, 1, 12), 0);
  EXPECT_EQ(std::string(name), dir.file("test_wsp_0.bmp"));
  StrFree(&name);
  name = StrNew(merged.c_str());
  EXPECT_EQ(KV_CreateReportFileName(&name, 1, 12), 0);
  EXPECT_EQ(std::string(name), dir.file("test_wsp_1.bmp"));
  StrFree(&name);
  dir.write("test_wsp_2.bmp", "x");
  name = StrNew(merged.c_str());
  EXPECT_EQ(KV_CreateReportFileName(&name, 1, 12), 1);  // that file exists
  StrFree(&name);
  name = StrNew("plain.tex");
  EXPECT_EQ(KV_CreateReportFileName(&name, 1, 12), 0);
  EXPECT_STREQ(name, "plain.tex_wsp_3.bmp");
  StrFree(&name);

  name = StrNew("run");
  EXPECT_EQ(KV_CreateFrameFileName(&name, 7, 11), 0);
  EXPECT_STREQ(name, "run_wsp_7.tif");
  StrFree(&name);
  name = StrNew("");
  EXPECT_EQ(KV_CreateReportFileName(&name, 2, 6), 0);
  EXPECT_STREQ(name, "");
  StrFree(&name);
  EXPECT_EQ(KV_CreateReportFileName(nullptr, 2, 6), 0);

  EXPECT_STREQ(getFileSuffixFromExportFormat(4), "tex");
  EXPECT_STREQ(getFileSuffixFromExportFormat(13), "eps");
  EXPECT_STREQ(getFileSuffixFromExportFormat(0), "");
  EXPECT_STREQ(getFileSuffixFromExportFormat(14), "gif");
  EXPECT_STREQ(getFileSuffixFromExportFormat(20), "ppm");
  EXPECT_STREQ(getFileSuffixFromExportFormat(24), "iv");
  EXPECT_STREQ(getFileSuffixFromExportFormat(31), "pic");
  EXPECT_STREQ(getFileSuffixFromExportFormat(32), "");
}

TEST(ReportText, MergeFileNames) {
  char* names[KV_REPORT_KINDS] = {};
  int32_t values[KV_REPORT_KINDS] = {};
  AddMergeFilename(names, values, "a.tex", 3, 5);
  AddMergeFilename(names, values, "b.tex", 14, 1);
  AddMergeFilename(names, nullptr, "c.tex", 2, 1);
  EXPECT_STREQ(names[3], "a.tex");
  EXPECT_EQ(values[3], 5);
  EXPECT_EQ(names[2], nullptr);
  StrFree(&names[3]);
}

TEST(ReportText, LanguageIsCaseSensitive) {
  struct Case {
    const char* value;  // null: unset
    int german, english;
  };
  const Case cases[] = {{"deutsch", 1, 0}, {"Deutsch", 0, 0}, {"englisch", 0, 1},
                        {"english", 0, 0}, {"", 0, 0},        {nullptr, 0, 0}};
  for (const Case& c : cases) {
    ScopedEnv env("KMSLANG", c.value ? std::optional<std::string>(c.value) : std::nullopt);
    EXPECT_EQ(KV_IsLanguageGerman(), c.german) << (c.value ? c.value : "unset");
    EXPECT_EQ(KV_IsLanguageEnglish(), c.english) << (c.value ? c.value : "unset");
    const char* value = KV_GetLanguageValue(nullptr, 0);
    if (c.value == nullptr || c.value[0] == '\0')
      EXPECT_EQ(value, nullptr);
    else
      EXPECT_STREQ(value, c.value);
  }
  ScopedEnv env("KMSLANG", std::string(60, 'x'));
  EXPECT_EQ(std::string(KV_GetLanguageValue(nullptr, 0)).size(), 39u);
}

}  // namespace KORVEL_UNITY_ID

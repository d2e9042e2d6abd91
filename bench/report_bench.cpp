// Exporting reports: a header report (25 labelled lines) and a table report
// the size of a coordinate report (three tables of 60 rows and 6 columns,
// one a continuation) in each of the four formats, and a body-dimension
// file of 120 measures written and read; on the installation's standard
// Man the header, body-dimension, coordinate and joint-angle reports built
// and exported in each format, and the model data export of seven sections.
// Time per report.
// Run with KORVEL_ROOT set to the repository (the library reads korvel.ini
// at load).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/memory.h"
#include "base/str.h"
#include "misc/anthro/adf_file.h"
#include "misc/report/analysis_reports.h"
#include "misc/report/report_export.h"
#include "misc/tools/enum_texts.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

std::string TempDirectory() {
  static std::string dir = [] {
    char templ[] = "/tmp/korvel-report-bench-XXXXXX";
    return std::string(mkdtemp(templ) ? templ : "/tmp");
  }();
  return dir;
}

tTextList* Lines(int n, const char* prefix) {
  tTextList* head = nullptr;
  tTextList** tail = &head;
  for (int i = 0; i < n; ++i) {
    auto* node = static_cast<tTextList*>(MemAlloc0F2(sizeof(tTextList), __FILE__, __LINE__));
    node->text = StrNew((std::string(prefix) + std::to_string(i)).c_str());
    *tail = node;
    tail = &node->next;
  }
  return head;
}

void Fill(tReportTable* t, int rows, int columns) {
  t->title = StrNew("Body points_global");
  t->rows = rows;
  t->columns = columns;
  t->rowLabels = Lines(rows, "point_");
  t->headings = Lines(columns + 1, "col ");
  t->cells = static_cast<tReportCell*>(
      MemAlloc0F2(sizeof(tReportCell) * rows * columns, __FILE__, __LINE__));
  for (int i = 0; i < rows * columns; ++i) {
    if (i % columns == 0) {
      t->cells[i] = {RCT_TEXT, StrNew("element & <name>"), 0, 0};
    } else {
      t->cells[i] = {RCT_NUMBER_1, nullptr, 1234.5678 * i, 0};
    }
  }
}

void Export(benchmark::State& state, bool tables) {
  const int format = static_cast<int>(state.range(0));
  const std::string file = TempDirectory() + "/bench." + getFileSuffixFromExportFormat(format);
  tReport r{};
  InitReport(&r, nullptr);
  r.title = StrNew("KORVEL report_1");
  r.fileName = StrNew(file.c_str());
  r.format = format;
  r.newFile = 1;
  r.decimalPoint = 0;
  tTextList* labels = nullptr;
  if (tables) {
    r.content = RCF_TABLES;
    Fill(&r.table, 60, 6);
    r.table.next =
        static_cast<tReportTable*>(MemAlloc0F2(sizeof(tReportTable), __FILE__, __LINE__));
    Fill(r.table.next, 60, 6);
    r.table.next->noTitle = 1;
    r.table.next->next =
        static_cast<tReportTable*>(MemAlloc0F2(sizeof(tReportTable), __FILE__, __LINE__));
    Fill(r.table.next->next, 60, 6);
  } else {
    r.content = RCF_TEXT;
    r.lines = Lines(25, "value_");
    labels = Lines(25, "label ");
  }
  for (auto _ : state) {
    if (KV_ExportReport(&r, labels) != 0) state.SkipWithError("export failed");
  }
  FreeReport(&r);
  FreeTextList(&labels);
  unlink(file.c_str());
}

void BM_ExportHeader(benchmark::State& state) { Export(state, false); }
void BM_ExportTables(benchmark::State& state) { Export(state, true); }
BENCHMARK(BM_ExportHeader)
    ->Arg(RF_TEXT)
    ->Arg(RF_LATEX)
    ->Arg(RF_HTML)
    ->Arg(RF_CSV)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExportTables)
    ->Arg(RF_TEXT)
    ->Arg(RF_LATEX)
    ->Arg(RF_HTML)
    ->Arg(RF_CSV)
    ->Unit(benchmark::kMicrosecond);

void BM_AdfWriteRead(benchmark::State& state) {
  const std::string file = TempDirectory() + "/bench.ADF";
  tADFMeasure measures[120] = {};
  for (int i = 0; i < 120; ++i) {
    std::snprintf(measures[i].name, sizeof measures[i].name, "M%03d", i);
    measures[i].value = 100.0 + i;
    measures[i].percentile = 50;
    measures[i].shown = 1;
  }
  tADFFileData d{};
  d.measureCount = 120;
  d.measures = measures;
  d.ageGroup = 21041;
  for (auto _ : state) {
    KV_ADFFileWrite(file.c_str(), &d);
    d.measures = measures;
    tADFFileData in{};
    if (KV_ADFFileRead(file.c_str(), &in) != 0) state.SkipWithError("read failed");
    MemFreeF2(&in.measures, __FILE__, __LINE__);
    MemFreeF2(&in.list, __FILE__, __LINE__);
  }
  unlink(file.c_str());
}
BENCHMARK(BM_AdfWriteRead)->Unit(benchmark::kMicrosecond);

// The standard Man, active, with the dialog answering by name.
struct ManSetup {
  ManSetup() {
    KV_SetGetStringFunc([](const char* name) { return name; });
    if (KVS_Init() != KVSERR_OK) return;
    if (korvel_test::CreateTypologyManikin("Bench", &id) != KVSERR_OK) id = 0;
    if (id != 0) KVS_SetActiveManikin(id);
  }
  korvel_test::StandardBodyInstallation installation;
  long id = 0;
};

ManSetup& Man() {
  static ManSetup* setup = new ManSetup;
  return *setup;
}

void BuildAndExport(benchmark::State& state, int kind) {
  if (Man().id == 0) {
    state.SkipWithError("no manikin");
    return;
  }
  const int format = static_cast<int>(state.range(0));
  const std::string file = TempDirectory() + "/man." + getFileSuffixFromExportFormat(format);
  for (auto _ : state) {
    tReport r{};
    InitReport(&r, nullptr);
    r.fileName = StrNew(file.c_str());
    r.format = format;
    r.newFile = 1;
    r.decimalPoint = 1;
    int result = 0;
    tTextList* labels = nullptr;
    if (kind == RK_HEADER) {
      tReportInfo info{};
      InitReportInfo(&info);
      result = KV_ReportHeaderInit(&info);
      int32_t length = 0;
      if (result == 0) result = PrepareHeaderReport(&info, &r, 1);
      if (result == 0) result = KV_CreateHeaderReport(&info, &r);
      if (result == 0) result = GetTextListLabel(RK_HEADER, &labels, "", &length);
      FreeReportInfo(&info);
    } else if (kind == RK_BODYMEAS) {
      result = KV_CreateBodymeasReport(&r);
      if (result == 0) result = PrepareBodymeasReport(nullptr, &r, 1);
    } else if (kind == RK_COORDS) {
      result = KV_CreateCoordsReport(&r, nullptr, nullptr, nullptr);
      if (result == 0) result = PrepareCoordsReport(nullptr, &r, 1);
    } else {
      result = PrepareJointAnglesReport(nullptr, &r, 1);
      if (result == 0) result = KV_CreateJointAnglesReport(&r, nullptr);
    }
    if (result != 0 || KV_ExportReport(&r, labels) != 0) state.SkipWithError("report failed");
    FreeTextList(&labels);
    FreeReport(&r);
  }
  unlink(file.c_str());
}

void BM_HeaderReportOfTheMan(benchmark::State& state) { BuildAndExport(state, RK_HEADER); }
void BM_BodymeasReportOfTheMan(benchmark::State& state) { BuildAndExport(state, RK_BODYMEAS); }
BENCHMARK(BM_HeaderReportOfTheMan)
    ->Arg(RF_TEXT)
    ->Arg(RF_LATEX)
    ->Arg(RF_HTML)
    ->Arg(RF_CSV)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodymeasReportOfTheMan)
    ->Arg(RF_TEXT)
    ->Arg(RF_LATEX)
    ->Arg(RF_HTML)
    ->Arg(RF_CSV)
    ->Unit(benchmark::kMillisecond);
void BM_CoordsReportOfTheMan(benchmark::State& state) { BuildAndExport(state, RK_COORDS); }
void BM_JointAnglesReportOfTheMan(benchmark::State& state) {
  BuildAndExport(state, RK_JOINTANGLES);
}
BENCHMARK(BM_CoordsReportOfTheMan)
    ->Arg(RF_TEXT)
    ->Arg(RF_LATEX)
    ->Arg(RF_HTML)
    ->Arg(RF_CSV)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JointAnglesReportOfTheMan)
    ->Arg(RF_TEXT)
    ->Arg(RF_LATEX)
    ->Arg(RF_HTML)
    ->Arg(RF_CSV)
    ->Unit(benchmark::kMillisecond);

void BM_ModelDataExportOfTheMan(benchmark::State& state) {
  if (Man().id == 0) {
    state.SkipWithError("no manikin");
    return;
  }
  const int flags = KV_EXP_SKELETON_POINTS | KV_EXP_JOINTS | KV_EXP_JOINTS_COORDINATE_SYSTEMS |
                    KV_EXP_BODY_ELEMENT_COORDINATE_SYSTEMS | KV_EXP_SKIN_POINTS | KV_EXP_MARKER |
                    KV_EXP_BODY_DIMENSIONS;
  for (auto _ : state) {
    if (KVutils_WriteKorvelModelData(Man().id, TempDirectory().c_str(), "man", flags) != 0)
      state.SkipWithError("export failed");
  }
  unlink((TempDirectory() + "/man.exp").c_str());
}
BENCHMARK(BM_ModelDataExportOfTheMan)->Unit(benchmark::kMillisecond);

}  // namespace

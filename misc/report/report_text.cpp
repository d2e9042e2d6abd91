#include "misc/report/report_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/filestat.h"
#include "base/memory.h"
#include "base/str.h"

namespace {

// Part names of the report kinds in file names.
constexpr const char* kPartNames[KV_REPORT_KINDS] = {
    "header",  "wsp",           "meas", "mass",    "restri",     "coords", "joints",
    "comfort", "jointcapacity", "dist", "comment", "geomcoords", "angles", "merged"};

// By export format; 23 and 25 have none (23 names a program, not a file).
constexpr const char* kSuffixes[32] = {"",    "",    "txt", "ps",  "tex", "html", "csv", "hpg",
                                       "xwd", "rtf", "dxf", "tif", "bmp", "eps",  "gif", "jpg",
                                       "pcx", "pdf", "pgm", "pnm", "ppm", "ps",   "tga", "",
                                       "iv",  "",    "xpm", "xbm", "sun", "sgi",  "psd", "pic"};

long g_workspace_counter = 0;
char g_language[40];

char* NewText(const char* s) { return StrNewF2(s, __FILE__, __LINE__); }
void FreeText(char** s) { StrFreeF2(s, __FILE__, __LINE__); }

void FreeTable(tReportTable* table) {
  FreeText(&table->title);
  FreeTextList(&table->rowLabels);
  FreeTextList(&table->headings);
  if (table->cells != nullptr) {
    const long n = static_cast<long>(table->rows) * table->columns;
    for (long i = 0; i < n; ++i) FreeText(&table->cells[i].text);
    MemFreeF2(&table->cells, __FILE__, __LINE__);
  }
}

tTextList* LastNode(tTextList* list) {
  while (list != nullptr && list->next != nullptr) list = list->next;
  return list;
}

// Replaces *name by "<name>_<part>.<suffix>"; whether that file exists.
int ReplaceName(char** name, const std::string& part, int format) {
  std::string text = *name;
  text += "_" + part + "." + getFileSuffixFromExportFormat(format);
  char* copy = NewText(text.c_str());
  if (copy == nullptr) return 0;
  FreeText(name);
  *name = copy;
  return FileExists(*name) ? 1 : 0;
}

const char* ReadLanguage() {
  const char* value = std::getenv("KMSLANG");
  if (value == nullptr || value[0] == '\0') return nullptr;
  std::snprintf(g_language, sizeof g_language, "%s", value);
  return g_language;
}

}  // namespace

extern "C" {

void InitReportInfo(tReportInfo* info) {
  if (info == nullptr) return;
  std::memset(info, 0, sizeof *info);
  info->decimalPoint = 1;
}

void FreeReportInfo(tReportInfo* info) {
  if (info == nullptr) return;
  char** texts[] = {&info->user,         &info->date,         &info->task,     &info->comment,
                    &info->version,      &info->postureModel, &info->language, &info->project,
                    &info->geometryFile, &info->outputFile};
  for (char** text : texts) FreeText(text);
}

void InitReport(tReport* report, const tReportInfo* info) {
  if (report == nullptr) return;
  std::memset(report, 0, sizeof *report);
  if (info == nullptr) return;
  if (info->outputFile != nullptr && info->outputFile[0] != '\0')
    report->fileName = NewText(info->outputFile);
  report->newFile = info->newFile;
  report->decimalPoint = info->decimalPoint;
}

void FreeReport(tReport* report) {
  if (report == nullptr) return;
  if (report->content & RCF_TEXT) FreeTextList(&report->lines);
  if (report->content & RCF_TABLES) {
    tReportTable* next = report->table.next;
    FreeTable(&report->table);
    while (next != nullptr) {
      tReportTable* table = next;
      next = table->next;
      FreeTable(table);
      MemFreeF2(&table, __FILE__, __LINE__);
    }
    std::memset(&report->table, 0, sizeof report->table);
  }
  FreeText(&report->title);
  FreeText(&report->fileName);
}

void FreeTextList(tTextList** list) {
  if (list == nullptr) return;
  tTextList* node = *list;
  while (node != nullptr) {
    tTextList* next = node->next;
    FreeText(&node->text);
    MemFreeF2(&node, __FILE__, __LINE__);
    node = next;
  }
  *list = nullptr;
}

void PrintTextList(const tTextList* list) {
  for (; list != nullptr; list = list->next) std::fputs(list->text ? list->text : "\n", stdout);
}

void GetTextListLength(const tTextList* list, int32_t* count, int32_t* length) {
  int32_t n = 0, total = 0;
  for (; list != nullptr; list = list->next) {
    ++n;
    total += static_cast<int32_t>((list->text ? std::strlen(list->text) : 0) + 2);
  }
  if (count != nullptr) *count = n;
  if (length != nullptr) *length = total;
}

void CopyTextListsToString(const tTextList* labels, const tTextList* values, char* buffer,
                           int32_t size) {
  if (buffer == nullptr || size <= 0) return;
  std::string out = buffer;
  for (; values != nullptr; values = values->next) {
    if (labels != nullptr) {
      if (labels->text != nullptr && values->text != nullptr) out += labels->text;
      labels = labels->next;
    }
    if (values->text != nullptr) out += values->text;
    out += "\n";
  }
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", out.c_str());
}

int KV_AppendTextLabels(tTextList** merged, int32_t* merged_length, tTextList** labels,
                        int32_t* length) {
  if (merged == nullptr) return 3;
  if (labels == nullptr || *labels == nullptr) return 0;
  const int32_t given = length != nullptr ? *length : 0;
  if (*merged == nullptr) {
    *merged = *labels;
    if (merged_length != nullptr) *merged_length = given;
  } else {
    LastNode(*merged)->next = *labels;
    if (merged_length != nullptr) *merged_length += given;
  }
  *labels = nullptr;
  if (length != nullptr) *length = 0;
  return 0;
}

int KV_AppendReport(tReport* merged, tReport* report, tTextList** merged_labels,
                    int32_t* merged_length, tTextList** labels, int32_t* length, int title_switch) {
  if (merged == nullptr || report == nullptr || merged_labels == nullptr) return 3;
  KV_AppendTextLabels(merged_labels, merged_length, labels, length);
  if (report->lines != nullptr) {
    if (merged->lines == nullptr)
      merged->lines = report->lines;
    else
      LastNode(merged->lines)->next = report->lines;
    report->lines = nullptr;
  }
  tReportTable* slot = &merged->table;
  if (merged->table.cells != nullptr || merged->table.title != nullptr) {
    tReportTable* last = &merged->table;
    while (last->next != nullptr) last = last->next;
    auto* table = static_cast<tReportTable*>(MemAlloc0F2(sizeof(tReportTable), __FILE__, __LINE__));
    if (table == nullptr) return 8;
    last->next = table;
    slot = table;
  }
  const tReportTable& first = report->table;
  const bool has_cells = first.cells != nullptr && first.rows > 0 && first.columns > 0;
  if ((has_cells || first.next != nullptr || title_switch) && report->title != nullptr) {
    for (tReportTable* t = &report->table; t != nullptr; t = t->next) {
      std::string title = report->title;
      if (t->title != nullptr) title += std::string(" - ") + t->title;
      char* copy = NewText(title.c_str());
      if (copy == nullptr) continue;
      FreeText(&t->title);
      t->title = copy;
    }
  }
  *slot = report->table;
  std::memset(&report->table, 0, sizeof report->table);
  return 0;
}

int KV_CreateReportFileName(char** name, int kind, int format) {
  if (name == nullptr || *name == nullptr || (*name)[0] == '\0') return 0;
  std::string part;
  if (kind == 1) {
    // A merged report's name gives the base of its workspace pictures.
    std::string base = *name;
    const std::size_t slash = base.find_last_of("/\\");
    const std::size_t stem_start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot < stem_start) dot = base.size();
    const std::string stem = base.substr(stem_start, dot - stem_start);
    const std::string ending = "_merged";
    if (stem.size() >= ending.size() &&
        stem.compare(stem.size() - ending.size(), ending.size(), ending) == 0) {
      char* copy = NewText(base.substr(0, dot - ending.size()).c_str());
      if (copy == nullptr) return 0;
      FreeText(name);
      *name = copy;
    }
    part = "wsp_" + std::to_string(g_workspace_counter++);
  } else if (kind >= 0 && kind < KV_REPORT_KINDS) {
    part = kPartNames[kind];
  }
  return ReplaceName(name, part, format);
}

int KV_CreateFrameFileName(char** name, int frame, int format) {
  if (name == nullptr || *name == nullptr || (*name)[0] == '\0') return 0;
  return ReplaceName(name, "wsp_" + std::to_string(frame), format);
}

void AddMergeFilename(char** names, int32_t* values, const char* name, int kind, int value) {
  if (names == nullptr || values == nullptr || name == nullptr) return;
  if (kind < 0 || kind >= KV_REPORT_KINDS) return;
  char* copy = NewText(name);
  if (copy == nullptr) return;
  FreeText(&names[kind]);
  names[kind] = copy;
  values[kind] = value;
}

const char* getFileSuffixFromExportFormat(int format) {
  return format >= 0 && format < 32 ? kSuffixes[format] : "";
}

const char* KV_GetLanguageValue(const char* /*source_file*/, int /*line*/) {
  return ReadLanguage();
}

int KV_IsLanguageGerman(void) {
  const char* value = ReadLanguage();
  return value != nullptr && std::strcmp(value, "deutsch") == 0 ? 1 : 0;
}

int KV_IsLanguageEnglish(void) {
  const char* value = ReadLanguage();
  return value != nullptr && std::strcmp(value, "englisch") == 0 ? 1 : 0;
}

}  // extern "C"

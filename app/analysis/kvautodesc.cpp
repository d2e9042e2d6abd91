// Automatic-analysis description files and the window's data-set callbacks.
#include "app/analysis/kvautodesc.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/analysis/kvautoresult.h"
#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/typology.h"
#include "app/geometry/testsample.h"
#include "app/posture/kvdelman.h"
#include "app/posture/shoes.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/cfg_scanner.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
// Installed by KV_AutoDescSetModelBase (the header says by whom).
int (*g_getModelBase)(long* code) = nullptr;
}  // namespace

extern "C" void KV_AutoDescSetModelBase(int (*getModelBase)(long* code)) {
  g_getModelBase = getModelBase;
}

namespace {

constexpr const char* kWindow = "W_KV_AutoAnalysis";
constexpr const char* kMagic = "AUTOMATICANALYSISDESCRIPTION_MSW32_V2";
constexpr const char* kOld = "AUTOMATICANALYSISDESCRIPTION";

struct Context {
  long sex = GENDER_MAN;
  std::string shoes;
  std::string skinPoints;
  bool valid = false;
  bool registered = false;
};
Context& Ctx() {
  static Context c;
  return c;
}

int Msg(int severity, long number, const char* text = nullptr) {
  if (text)
    KV_Message(kWindow, severity, KV_MB_OK, number, nullptr, MSG_PAR_STRING, text, MSG_PAR_END);
  else
    KV_Message(kWindow, severity, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

bool Ask(long number, const char* text = nullptr) {
  int answer = 0;
  if (text)
    KV_Message(kWindow, KV_SEV_QUERY, KV_MB_YESNO, number, &answer, MSG_PAR_STRING, text,
               MSG_PAR_END);
  else
    KV_Message(kWindow, KV_SEV_QUERY, KV_MB_YESNO, number, &answer, MSG_PAR_END);
  return answer == KV_ANS_YES;
}

std::string Text(const char* name) {
  const char* t = KV_GetStringFromISA(name);
  return t ? t : "";
}

long Active() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// The tokens of a description, one token of look-ahead.  A word or string
// longer than the scanner keeps ends the input: its line is kept, and the
// description is refused.
struct Scanner {
  char value[CFG_TOKEN_BUFFER_SIZE] = "";
  int kind = 0;
  bool pending = false;
  int longLine = 0;
  int Next() {
    if (pending) {
      pending = false;
      return kind;
    }
    if (longLine) return kind = CFG_TOKEN_EOF;
    kind = CFG_GetToken(value);
    if ((kind == CFG_TOKEN_WORD || kind == CFG_TOKEN_STRING) &&
        CFG_TokenLength() >= CFG_TOKEN_BUFFER_SIZE) {
      longLine = CFG_TokenLine();
      kind = CFG_TOKEN_EOF;
    }
    return kind;
  }
  // The next keyword: the word itself, "DUMMY_EOF" or "DUMMY_INVALID"; all
  // but the header words must be followed by "=".
  std::string Keyword() {
    static const char* words[] = {
        kMagic,      "VERSION",           "REVISION",       "SEXMODEL",          "FOOTMODEL",
        "SHOEMODEL", "SKINPOINTSDATASET", "MANIKINDATASET", "TESTSAMPLEDATASET", "TASKDATASET",
        kOld};
    const int k = Next();
    if (k == CFG_TOKEN_EOF) return "DUMMY_EOF";
    if (k != CFG_TOKEN_WORD) return "DUMMY_INVALID";
    std::string word(value, strnlen(value, 50));
    bool known = false;
    for (const char* w : words) known = known || word == w;
    if (!known) return "DUMMY_INVALID";
    if (word == kMagic || word == kOld) return word;
    if (Next() != CFG_TOKEN_EQUALS) return "DUMMY_INVALID";
    return word;
  }
  bool String(std::string* out) {
    if (Next() != CFG_TOKEN_STRING) return false;
    *out = value;
    return true;
  }
  bool Word(std::string* out) {
    if (Next() != CFG_TOKEN_WORD) return false;
    *out = value;
    return true;
  }
};

// The absolute name a description's name stands for.  An absolute name (a
// leading "/" or "\\") is rebuilt from the root as a relative one is from
// the file's folder (separators "/", no "." or ".." levels, no empty ones),
// so that what the writer makes of it reads back the same.
std::string Absolute(const std::string& base, const std::string& name) {
  const bool rooted = !name.empty() && (name[0] == '/' || name[0] == '\\');
  const std::size_t from = rooted ? name.find_first_not_of("/\\") : 0;
  if (from == std::string::npos) return "/";
  char* abs = rooted ? getAbsoluteFilename("/", name.c_str() + from)
                     : getAbsoluteFilename(base.c_str(), name.c_str());
  std::string out = abs ? abs : name;
  StrFreeF2(&abs, __FILE__, __LINE__);
  return out;
}
std::string Relative(const std::string& file, const std::string& base) {
  char* rel = getRelativeFilename(file.c_str(), base.c_str());
  std::string out = rel ? rel : file;
  StrFreeF2(&rel, __FILE__, __LINE__);
  return out;
}

int ReadBody(Scanner& s, const std::string& path, AutoAnaDescription* d) {
  for (;;) {
    const std::string k = s.Keyword();
    std::string v;
    if (k == "DUMMY_EOF") return 0;
    if (k == "DUMMY_INVALID") return 83;
    if (k == "VERSION" || k == "REVISION" || k == kOld || k == kMagic) continue;
    if (k == "SEXMODEL") {
      if (!s.Word(&v)) return 83;
      if (v == "MALE")
        d->sex = GENDER_MAN;
      else if (v == "FEMALE")
        d->sex = GENDER_WOMAN;
      else if (v == "CHILD")
        d->sex = GENDER_CHILD;
      else
        return 83;
    } else if (k == "FOOTMODEL") {
      if (!s.Word(&v)) return 83;
      if (v == "NAKED")
        d->shoeModel.clear();
      else if (v == "PELKO")
        d->shoeModel = "Pelko";
      else if (v == "DIN")
        d->shoeModel = "DIN";
      else
        return 83;
    } else if (k == "SHOEMODEL") {
      if (!s.String(&d->shoeModel)) return 83;
    } else if (k == "SKINPOINTSDATASET") {
      if (!s.String(&v)) return 83;
      d->skinPoints = Absolute(path, v);
    } else if (k == "MANIKINDATASET" || k == "TESTSAMPLEDATASET") {
      if (!s.String(&v)) return 83;
      d->order.emplace_back(k == "TESTSAMPLEDATASET", Absolute(path, v));
    } else if (k == "TASKDATASET") {
      AutoAnaTaskRow t;
      if (!s.String(&v)) return 83;
      t.file = Absolute(path, v);
      const int defaults[5] = {0, 1, 0, 1, 1};
      for (int n = 0; n < 5; ++n) t.switches[n] = defaults[n];
      if (s.Next() != CFG_TOKEN_COMMA || !s.String(&v)) return 83;
      t.switches[0] = std::atof(v.c_str()) != 0;
      for (int n = 1; n < 5; ++n) {
        if (s.Next() != CFG_TOKEN_COMMA) {
          // The short form: this token begins the next entry.
          s.pending = true;
          break;
        }
        if (!s.String(&v)) return 83;
        t.switches[n] = std::atof(v.c_str()) != 0;
      }
      d->tasks.push_back(t);
    } else {
      return 83;
    }
  }
}

// A value the reader cannot take back whole: a quote ends it, and the
// scanner keeps no more than its token buffer holds.
bool Unwritable(const std::string& s) {
  return s.find('"') != std::string::npos || s.size() >= CFG_TOKEN_BUFFER_SIZE;
}

// Empties both tables and calls the window's rule.  0; 1 when it fails.
int EmptyTables() {
  KV_AutoAnaDelTFActiveOrAllRows(2, 1);
  return DM_CallRule(KV_GetDialogID(), "AutoAnalysisClearSTs", 0, nullptr, nullptr) ? 0 : 1;
}

void ShowSex(long sex) {
  const char* name = sex == GENDER_MAN     ? "TX_KV_Male"
                     : sex == GENDER_WOMAN ? "TX_KV_Female"
                     : sex == GENDER_CHILD ? "TX_KV_Child"
                     : sex == 20564        ? "TX_KV_Unisex"
                     : sex == 20565        ? "TX_KV_unknown"
                                           : "TX_KV_Blank";
  if (DM_ID f = KV_FindObject("W_KV_AutoAnalysis.GB_BodyMeasures.ET_CurrentGender"))
    BdmSetString(f, DMA_content, 0, Text(name).c_str());
}

// The context from the active manikin: its sex, skin points and shoes.
int ReadContext() {
  const long id = Active();
  tManState state{};
  if (!id || KVS_GetManState(id, &state) != KVSERR_OK) return 1;
  Context& c = Ctx();
  c.sex = state.gender;
  const std::string shoes = state.shoeModel ? state.shoeModel : "";
  kvsFreeString(&state.shoeModel);
  ShowSex(c.sex);
  long saved = 0;
  char* file = nullptr;
  if (KVS_GetDataSetSaveState(id, DST_SKINPOINTS, &saved, &file) != KVSERR_OK) return 1;
  c.skinPoints = file ? file : "";
  StrFreeF2(&file, __FILE__, __LINE__);
  if (saved == DSS_UNSAVED) {
    Msg(KV_SEV_WARNING, 20);
    return 1;
  }
  if (DM_ID f = KV_FindObject("W_KV_AutoAnalysis.GB_BodyMeasures.ET_CurrentSkinPoints"))
    BdmSetString(f, DMA_content, 0,
                 c.skinPoints.empty() ? Text("TX_KV_Blank").c_str() : c.skinPoints.c_str());
  if (const int rc = KV_AutoAnalysisChangeShoes(shoes.c_str(), 1)) {
    Msg(KV_SEV_WARNING, rc);
    return 1;
  }
  c.valid = true;
  return 0;
}

// The manikin "Manni" for a description or a test sample.
int CreateFor(long sex, long nation, long year) {
  long base = 0;
  KV_CallHook(g_getModelBase, &base);
  tManDefinition state{sex, base};
  auto item = [](const char* path, long fallback) {
    const DM_ID m = KV_FindObject(path);
    const int k = m ? static_cast<int>(BdmGetInteger(m, DMA_activeitem, 0)) : 0;
    return k > 0 ? static_cast<long>(BdmGetInteger(m, DMA_userdata, static_cast<DM_UInt>(k)))
                 : fallback;
  };
  tManCreationParams t =
      KV_MediumTypology(sex,
                        nation != NATION_UNKNOWN && nation != 0
                            ? nation
                            : item("W_KV_CreateManikin.GB_Nation.MT_Nation", NATION_USA),
                        year > 0 ? year : item("W_KV_CreateManikin.GB_Year.MT_Year", 2012));
  long id = 0;
  return KV_CallHook(KV_GetManikinDataOps()->createManikin, "Manni", &state, &t, "", &id);
}

// Deletes the active manikin keeping its nation and year for the next.
int ReplaceActive(long* nation, long* year) {
  tManState state{};
  const long id = Active();
  if (!id || KVS_GetManState(id, &state) != KVSERR_OK) return 1;
  *nation = state.nation;
  *year = state.accelerationYear;
  kvsFreeString(&state.shoeModel);
  return KV_DeleteManikin(id);
}

int SampleRow(const char* path, bool ask) {
  tTestSampleInfo info;
  KV_TestSampleInfoInit(&info);
  if (const int rc = KV_LoadTestSample(path, &info)) {
    KV_TestSampleInfoFree(&info);
    return Msg(KV_SEV_ERROR, rc, path);
  }
  Context& c = Ctx();
  if (c.valid && info.sex != c.sex) {
    KV_TestSampleInfoFree(&info);
    return Msg(KV_SEV_ERROR, 281, path);
  }
  if (!c.valid) {
    long nation = 0, year = 0;
    if (Active()) {
      if (ask && !Ask(11)) {
        KV_TestSampleInfoFree(&info);
        return 0;
      }
      if (const int rc = ReplaceActive(&nation, &year)) {
        KV_TestSampleInfoFree(&info);
        return rc;
      }
    }
    if (!Active())
      if (const int rc = CreateFor(info.sex, nation, year)) {
        KV_TestSampleInfoFree(&info);
        return rc;
      }
  }
  std::vector<std::string> members;
  for (int k = 0; k < info.subjectCount; ++k)
    members.emplace_back(info.subjectNames[k] ? info.subjectNames[k] : "");
  KV_TestSampleInfoFree(&info);
  KV_AutoAddTestSampleRow(path, members);
  return ReadContext();
}

}  // namespace

int KV_AutoDescriptionRead(const char* path, AutoAnaDescription* out, int* longLine) {
  *out = AutoAnaDescription{};
  if (longLine) *longLine = 0;
  if (!path || CFG_OpenFile(path) != 0) return 13;
  Scanner s;
  int rc = 0;
  const std::string first = s.Keyword();
  std::string v;
  if (first == "DUMMY_EOF")
    rc = 83;
  else if (first == kOld)
    rc = 602;
  else if (first != kMagic)
    rc = 580;
  else if (s.Keyword() != "VERSION" || !s.String(&v))
    rc = 581;
  else if (s.Keyword() != "REVISION" || !s.String(&v))
    rc = 582;
  else
    rc = ReadBody(s, path, out);
  if (rc == 0 && CFG_ScanFailed()) rc = 83;
  if (s.longLine) {
    rc = 83;
    if (longLine) *longLine = s.longLine;
  }
  CFG_CloseFile();
  if (rc) *out = AutoAnaDescription{};
  return rc;
}

int KV_AutoDescriptionText(const AutoAnaDescription& d, const std::string& path,
                           std::string* text) {
  std::string& t = *text;
  t.clear();
  char line[4096];
  auto add = [&](const char* format, const char* key, const std::string& value) {
    std::snprintf(line, sizeof line, format, key, value.c_str());
    t += line;
  };
  const std::string skin = d.skinPoints.empty() ? "" : Relative(d.skinPoints, path);
  if (Unwritable(d.shoeModel) || Unwritable(skin)) return 24;
  t += std::string(kMagic) + "\n\n";
  add("%s= \"%s\"\n", "VERSION", "3");
  add("%s= \"%s\"\n", "REVISION", "9");
  if (d.sex == GENDER_MAN || d.sex == GENDER_WOMAN || d.sex == GENDER_CHILD)
    add("%s= %s\n\n", "SEXMODEL",
        d.sex == GENDER_MAN     ? "MALE"
        : d.sex == GENDER_WOMAN ? "FEMALE"
                                : "CHILD");
  add("%s= \"%s\"\n\n", "SHOEMODEL", d.shoeModel);
  if (!d.skinPoints.empty()) add("%s= \"%s\"\n\n", "SKINPOINTSDATASET", skin);
  for (const auto& row : d.order) {
    const std::string rel = Relative(row.second, path);
    if (Unwritable(rel)) return 24;
    add("%s= \"%s\"\n\n", row.first ? "TESTSAMPLEDATASET" : "MANIKINDATASET", rel);
  }
  for (const AutoAnaTaskRow& task : d.tasks) {
    const std::string rel = Relative(task.file, path);
    if (Unwritable(rel)) return 24;
    std::snprintf(line, sizeof line, "%s= \"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\"\n\n",
                  "TASKDATASET", rel.c_str(), task.switches[0] ? "1" : "0",
                  task.switches[1] ? "1" : "0", task.switches[2] ? "1" : "0",
                  task.switches[3] ? "1" : "0", task.switches[4] ? "1" : "0");
    t += line;
  }
  return 0;
}

long KV_AutoDescriptionSex() { return Ctx().sex; }
bool KV_AutoContextValid() { return Ctx().valid; }

extern "C" {

int KV_AutoAnalysisUpdateManikin() {
  Context& c = Ctx();
  if (!c.registered) {
    c.registered = true;
    KV_AddUpdateFunction(kWindow, 32, [](int) { KV_AutoAnalysisUpdateManikin(); });
  }
  const long id = Active();
  tManState state{};
  bool differs = false;
  if (id && KVS_GetManState(id, &state) == KVSERR_OK) {
    differs = state.gender != c.sex;
    kvsFreeString(&state.shoeModel);
  }
  if (!id || differs) {
    c.valid = false;
    return EmptyTables();
  }
  return 0;
}

int KV_AutoAddCurrentDataset(int kind) {
  const long id = Active();
  if (!id) return Msg(KV_SEV_ERROR, 10);
  const long type = kind == 1 ? DST_BODYMEAS : DST_TASK;
  long state = 0;
  char* file = nullptr;
  if (KVS_GetDataSetSaveState(id, type, &state, &file) != KVSERR_OK) {
    Msg(KV_SEV_ERROR, 23, "KVS_GetDataSetSaveState");
    return 1;
  }
  const std::string name = file ? file : "";
  StrFreeF2(&file, __FILE__, __LINE__);
  if (state == DSS_UNSAVED || state == 20463 || name.empty()) {
    Msg(KV_SEV_WARNING, kind == 1 ? 22 : 21);
    return 1;
  }
  KV_AutoAddRow(kind == 1 ? 1 : 0, name.c_str());
  return kind == 1 ? ReadContext() : 0;
}

int KV_AutoLoadTestSample(const char* path) { return path ? SampleRow(path, true) : 3; }

int KV_AutoFileselInit(int type) {
  static const char* titles[3] = {"TX_KV_AnalysisReportFile", "TX_KV_MacroOutputFile",
                                  "TX_KV_TestSample"};
  if (type < 0 || type > 2) return 1;
  static char dir[256] = "";
  if (!*dir) KV_UserProfileDir(dir, sizeof dir);
  tFileSelectCallback done = nullptr;
  if (type == 0)
    done = [](const char* p) {
      BdmSetString(KV_FindObject("W_KV_AutoAnalysis.GB_Analysis.ET_PrintToFile"), DMA_content, 0,
                   p);
      return 0;
    };
  else if (type == 1)
    done = [](const char* p) {
      BdmSetString(KV_FindObject("W_KV_AutoAnalysis.GB_Analysis.ET_MacroFile"), DMA_content, 0, p);
      return 0;
    };
  else
    done = KV_AutoLoadTestSample;
  return KV_FileSelect(Text("TX_OK").c_str(), Text(titles[type]).c_str(), 0, 0, done, dir,
                       sizeof dir, type == 2 ? "*.DSC" : nullptr);
}

int KV_AutoAnalysisChangeShoes(const char* name, int update) {
  if (!name) return 3;
  Context& c = Ctx();
  if (c.shoes.compare(0, 100, name, 0, 100) != 0) c.shoes = name;
  if (update) {
    const DM_ID menu = KV_FindObject("W_KV_AutoAnalysis.GB_BodyMeasures.MT_CurrentShoeModel");
    const int n = menu ? static_cast<int>(BdmGetInteger(menu, DMA_itemcount, 0)) : 0;
    for (int k = 1; k <= n; ++k) {
      const char* t = BdmGetStringEx(menu, DMA_content, static_cast<DM_UInt>(k), 0);
      if (t && std::strncmp(t, name, 100) == 0) {
        BdmSetInteger(menu, DMA_activeitem, 0, k);
        break;
      }
    }
  }
  return Active() ? KV_ChangeShoes(name) : 0;
}

int KV_AutoAnalysisWriteDescription(const char* path) {
  if (!Ctx().valid) return Msg(KV_SEV_ERROR, 43);
  if (!path || !*path) return 38;
  if (access(path, F_OK) == 0) {
    if (access(path, W_OK) != 0) return Msg(KV_SEV_ERROR, 359, path);
    if (!Ask(2, path)) return 292;
  }
  AutoAnaDescription d;
  d.sex = Ctx().sex;
  d.shoeModel = Ctx().shoes;
  d.skinPoints = Ctx().skinPoints;
  std::vector<AutoAnaDataSetRow> sets;
  KV_AutoReadTables(&sets, &d.tasks);
  for (const AutoAnaDataSetRow& r : sets) d.order.emplace_back(r.testSample, r.file);
  std::string text;
  if (KV_AutoDescriptionText(d, path, &text) != 0) return Msg(KV_SEV_ERROR, 24, path);
  // Written beside and renamed: a failure keeps the previous file.
  const std::string temp = std::string(path) + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wx");
  if (!f) return Msg(KV_SEV_ERROR, access(path, F_OK) == 0 ? 24 : 359, path);
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), path) != 0) {
    std::remove(temp.c_str());
    return Msg(KV_SEV_ERROR, 24, path);
  }
  return 0;
}

int KV_AutoAnalysisReadDescription(const char* path) {
  if (!path) return 3;
  AutoAnaDescription d;
  int rc = 0;
  if (access(path, F_OK) != 0) {
    rc = 221;
  } else if (access(path, R_OK) != 0) {
    rc = 359;
  }
  if (rc) {
    Msg(KV_SEV_ERROR, rc, path);
    return 13;
  }
  Context& c = Ctx();
  int longLine = 0;
  if ((rc = KV_AutoDescriptionRead(path, &d, &longLine)) != 0) {
    c.valid = false;
    EmptyTables();
    if (longLine) {
      KV_MessageModule(kWindow, "AUTODESC", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_STRING,
                       path, MSG_PAR_INT, longLine, MSG_PAR_END);
      return rc;
    }
    return Msg(KV_SEV_ERROR, rc, path);
  }
  c.valid = true;
  c.sex = d.sex;
  c.skinPoints = d.skinPoints;
  if (const int e = EmptyTables()) return Msg(KV_SEV_ERROR, e);
  long nation = 0, year = 0;
  if (const long id = Active()) {
    tManState state{};
    if (KVS_GetManState(id, &state) != KVSERR_OK) {
      Msg(KV_SEV_ERROR, 23, "KV_GetManState");
      return 1;
    }
    const bool differs = state.gender != d.sex;
    kvsFreeString(&state.shoeModel);
    if (differs) {
      if (!Ask(11)) return 0;
      if (const int e = ReplaceActive(&nation, &year)) return Msg(KV_SEV_ERROR, 52);
    }
  }
  if (!Active())
    if (const int e = CreateFor(d.sex, nation, year)) return e;
  KV_AutoAnalysisChangeShoes(d.shoeModel.c_str(), 1);
  if (!d.skinPoints.empty())
    if (const int e =
            KV_CallHook(KV_GetManikinDataOps()->loadDataSet, DST_SKINPOINTS, d.skinPoints.c_str()))
      return Msg(KV_SEV_ERROR, e, d.skinPoints.c_str());
  for (const auto& row : d.order) {
    if (!row.first) {
      KV_AutoAddRow(1, row.second.c_str());
    } else if (const int e = SampleRow(row.second.c_str(), false)) {
      return e;
    }
  }
  for (const AutoAnaTaskRow& t : d.tasks) KV_AutoAddTaskRow(t);
  if (const int e = ReadContext()) return e;
  KV_AutoSetDescriptionFile(path);
  return 0;
}

int KV_AutoAnalysisFileSave() {
  static char dir[256] = "";
  if (!*dir) KV_UserProfileDir(dir, sizeof dir);
  return KV_FileSelect(Text("TX_KV_Save").c_str(), Text("TX_KV_AutoAnalysisSave").c_str(), 0, 0,
                       KV_AutoAnalysisWriteDescription, dir, sizeof dir, nullptr);
}

int KV_AutoAnalysisFileOpen() {
  const DM_ID results = KV_FindObject("W_KV_AutoAnalysisResult");
  if (results && BdmGetBoolean(results, DMA_visible, 0)) {
    if (!Ask(47)) return 0;
    KV_AutoSetRunState(0);
    if (const int rc = KV_AutoAnalysisResultClose()) return rc;
  }
  static char dir[256] = "";
  if (!*dir) KV_UserProfileDir(dir, sizeof dir);
  return KV_FileSelect(Text("TX_KV_Open").c_str(), Text("TX_KV_AutoAnalysisOpen").c_str(), 0, 0,
                       KV_AutoAnalysisReadDescription, dir, sizeof dir, nullptr);
}

}  // extern "C"

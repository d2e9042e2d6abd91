// The motion assessment configuration window: its definition, the
// threshold selection, the considered degrees of freedom and ".map" files.
#include "app/autonomy/dbbmotionassessmentconfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvutil.h"
#include "app/motion/dbbmotionsimulation.h"
#include "base/CSVFileReader.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "misc/process/mirth/KvsUtilFct.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Lets the user choose which degrees of freedom the motion assessment considers. The analysis puts
// mean and variance per degree of freedom into the parameter table, the threshold activates the
// rows with a low enough mean, and "Set" copies the active rows to the considered table, from
// which the motion simulation takes its names. The tables themselves hold the state: the visible
// name is for the user, while the key in column 1's user data is what the code reads back. The
// whole definition can be saved to and loaded from a ".map" text file.
constexpr const char* kWindow = "W_KV_DBBMotionAssessConfig";
constexpr const char* kModule = "DMA";
const char* const kAxis[3] = {"-x", "-y", "-z"};

// Makes the window's first-time setup run once, until KV_DBBMSAssessConfigReset clears it.
bool g_initialised = false;
// The statistics of the last analysis in full precision, whereas the table keeps just two
// decimals. Loading a configuration does not change them.
std::map<std::string, DBBMSAssessParameter> g_lastStatistics;

DM_ID Obj(const std::string& path) {
  return KV_FindObject((std::string(kWindow) + "." + path).c_str());
}
DM_ID Def(const std::string& path) { return Obj("GB_Definition." + path); }
DM_ID ParameterTable() { return Def("TF_Parameter"); }
DM_ID ConsideredTable() { return Obj("GB_Parameter.TF_ConsideredParameter"); }

std::string Content(DM_ID o) {
  const char* s = o ? BdmGetStringEx(o, DMA_content, 0, 0) : nullptr;
  return s ? s : "";
}
std::string Cell(DM_ID table, int row, int col, DM_Attribute attr = DMA_content) {
  const char* s =
      table ? BdmGetStringIdx(table, attr, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col))
            : nullptr;
  return s ? s : "";
}
int Rows(DM_ID table) { return table ? BdmGetInteger(table, DMA_rowcount, 0) : 0; }
std::string Item(DM_ID menu, int item) {
  const char* s =
      menu && item > 0 ? BdmGetStringEx(menu, DMA_content, static_cast<DM_UInt>(item), 0) : nullptr;
  return s ? s : "";
}
void SetItems(DM_ID menu, const std::vector<std::string>& items) {
  if (!menu) return;
  BdmSetInteger(menu, DMA_itemcount, 0, static_cast<DM_Int>(items.size()));
  for (std::size_t k = 0; k < items.size(); ++k)
    BdmSetString(menu, DMA_content, static_cast<DM_UInt>(k + 1), items[k].c_str());
  KV_SetIntegerNoRule(menu, DMA_activeitem, 0, 1);
}

std::string TwoDecimals(double v) {
  char s[64];
  std::snprintf(s, sizeof s, "%.2f", v);
  return s;
}

DM_Attribute Slider(const char* label) { return KV_GetUserAttribute(label); }
int ScrollValue() {
  const DM_ID bar = Def("SB_ThresholdRating");
  // The slider's value is a user attribute looked up by its label. If the label gives none,
  // reading yields 0 and writing does nothing.
  const DM_Attribute a = Slider(".curvalue");
  return bar && a ? BdmGetInteger(bar, a, 0) : 0;
}
void SetScrollValue(int v) {
  const DM_ID bar = Def("SB_ThresholdRating");
  const DM_Attribute a = Slider(".curvalue");
  if (bar && a) KV_SetIntegerNoRule(bar, a, 0, v);
}
void SetThresholdText(double t) {
  if (const DM_ID e = Def("ET_ThresholdRating"))
    KV_SetStringNoRule(e, DMA_content, 0, TwoDecimals(t).c_str());
}

int Msg(long number, const std::string& p1 = std::string(), const char* owner = kWindow) {
  const bool shared = number == 24;
  KV_MessageModule(owner, shared ? nullptr : kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr,
                   MSG_PAR_STRING, p1.c_str(), MSG_PAR_END);
  return static_cast<int>(number);
}

std::string Text(const char* name, const char* fallback) {
  const char* s = KV_GetStringFromISA(name);
  return s && *s ? s : fallback;
}

// Fills a table of degrees of freedom from row 2 on: display name, key as
// user data, and (when given) mean and variance.
void FillKeys(DM_ID table, const std::vector<std::string>& keys,
              const std::map<std::string, DBBMSAssessParameter>* values = nullptr) {
  if (!table) return;
  // Sets the count to the title row plus one row per key, which also drops surplus rows of an
  // earlier, longer list.
  BdmSetInteger(table, DMA_rowcount, 0, static_cast<DM_Int>(keys.size() + 1));
  DM_UInt row = 2;
  for (const std::string& key : keys) {
    BdmSetStringIdx(table, DMA_content, row, 1, dofDisplayName(key).c_str());
    // The display name may be an individual one, so it cannot be turned back into the key. The key
    // is therefore kept beside it as user data.
    BdmSetStringIdx(table, DMA_userdata, row, 1, key.c_str());
    if (values) {
      // at() throws for a key that is not in the map, so the keys must come from the same map as
      // the values, as both callers see to.
      const DBBMSAssessParameter& p = values->at(key);
      BdmSetStringIdx(table, DMA_content, row, 2, TwoDecimals(p.mean).c_str());
      BdmSetStringIdx(table, DMA_content, row, 3, TwoDecimals(p.variance).c_str());
    }
    ++row;
  }
}

bool Number(const std::string& s, double* v) {
  // NaN must be refused here: it compares false with everything and would slip through range
  // checks such as "v < 0 || v > 1".
  return !s.empty() && StrToDouble(s.c_str(), v) == 0 && std::isfinite(*v);
}

// Sorts the analysed table by its mean, lowest first (the shared sort
// toggles the order of a column that is already sorted).
void SortByMean() {
  const DM_ID table = ParameterTable();
  // Equal means count as ascending. A cell that is not a number makes the check fail, so the table
  // is then sorted.
  auto ascending = [&] {
    double prev = -HUGE_VAL, v = 0;
    for (int r = 2, n = Rows(table); r <= n; ++r) {
      if (!Number(Cell(table, r, 2), &v)) return false;
      if (v < prev) return false;
      prev = v;
    }
    return true;
  };
  // Fewer than 3 rows means the titles and at most one entry, so there is nothing to sort.
  if (Rows(table) < 3 || ascending()) return;
  KV_SortTFColumn(table, 2);
  // If the column was already marked as ascending, the first sort turned it to descending; the
  // second one turns it back.
  if (!ascending()) KV_SortTFColumn(table, 2);
}

// The column titles of the picked list file into both column menus; the
// other field starts in this file's folder.
int ReadColumnNames(DM_ID group, const char* path) {
  const CSVFileReader csv(path ? path : "");
  std::vector<std::string> items;
  const int columns = csv.getNrColumns(0);
  // An unreadable or empty file still yields one item, "-", so item 1 that SetItems activates
  // exists.
  if (csv.getNrRows() == 0 || columns == 0) {
    items.push_back("-");
  } else {
    for (int c = 0; c < columns; ++c) items.push_back(csv.getAsString(0, c));
  }
  SetItems(Def("MT_MotionFileColumn"), items);
  SetItems(Def("MT_KeyFrameFileColumn"), items);
  const DM_ID regular = Def("GB_RegularMotions");
  const DM_ID other = group == regular ? Def("GB_NeutralMotions") : regular;
  if (other && path) KV_SetETFilenamePath(other, path);
  return 0;
}

void SelectItem(DM_ID menu, const std::string& text) {
  if (!menu) return;
  // The first match wins when titles repeat. Without a match the menu keeps the item it had, which
  // after SetItems is the first.
  for (int k = 1, n = BdmGetInteger(menu, DMA_itemcount, 0); k <= n; ++k)
    if (Item(menu, k) == text) {
      KV_SetIntegerNoRule(menu, DMA_activeitem, 0, k);
      return;
    }
}

std::set<std::string> ConsideredKeys() {
  // A set, so the keys come out sorted and a key that stands in two rows counts once.
  std::set<std::string> keys;
  const DM_ID table = ConsideredTable();
  for (int r = 2, n = Rows(table); r <= n; ++r) {
    const std::string key = Cell(table, r, 1, DMA_userdata);
    if (!key.empty()) keys.insert(key);
  }
  return keys;
}

// Writes the text beside the file and renames it into place.
bool WriteBeside(const std::string& path, const std::string& text) {
  // The temporary file lies in the target's own folder because rename cannot cross file systems.
  // Until the rename succeeds, an existing file keeps its old contents.
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(&temp[0]);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    // write may take fewer bytes than asked for, so the loop goes on from where it stopped. A
    // signal before any byte was written just repeats the call.
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  struct stat st {};
  // mkstemp creates the file readable by its owner alone. An existing target passes on its
  // permissions; a new one gets 0644.
  fchmod(fd, stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  // close stands first so that the descriptor is released after a failed write too, and so that an
  // error reported on closing prevents the rename.
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

int SaveChosen(const char* path) { return saveAssessConfig(path); }
int LoadChosen(const char* path) { return loadAssessConfig(path); }

int MapFileSelect(const char* button, const char* buttonFallback, const char* title,
                  const char* titleFallback, tFileSelectCallback chosen) {
  // The project folder of the motion simulation: the selection leaves the
  // folder the user went to in it.
  char* folder = KV_DBBMSGetProjectPath();
  FlnEvaluatePath(folder, 256);
  return KV_FileSelect(Text(button, buttonFallback).c_str(), Text(title, titleFallback).c_str(), 0,
                       0, chosen, folder, 256, "*.map");
}

}  // namespace

std::string dofDisplayName(const std::string& key) {
  // A shorter key would make size() - 2 wrap round. Otherwise the last two characters are the
  // axis: "ABC-x" gives the joint "ABC", and the result is its individual name, or "ABC" without
  // one, followed by "-x".
  if (key.size() < 2) return key;
  const std::string joint = key.substr(0, key.size() - 2);
  const char* individual = GetIndividualJointName(joint.c_str());
  return std::string(individual ? individual : joint.c_str()) + "-" + key.back();
}

long createTemporaryManikin() {
  long before = 0;
  if (KVS_GetActiveManikin(&before) != KVSERR_OK) before = 0;
  const long temporary = KV_CallHook(KV_GetManikinDataOps()->createTemporaryManikin, "TMP-Manikin");
  // Makes the manikin that was active before active again, so the temporary one does not take its
  // place for the rest of the program.
  if (before > 0) KVS_SetActiveManikin(before);
  return temporary;
}

std::set<std::string> collectManikinDofs() {
  std::set<std::string> keys;
  long man = 0;
  long temporary = 0;
  // Without an active manikin the joints are read from a temporary one. Its number is kept
  // separately, so that the end of the function deletes this one and not the user's manikin.
  if (KVS_GetActiveManikin(&man) != KVSERR_OK || man <= 0)
    man = temporary = createTemporaryManikin();
  if (man <= 0) return keys;
  tJointAngleList list{};
  if (KVS_GetJointAngleList(man, &list) == KVSERR_OK) {
    for (int i = 0; i < list.count; ++i) {
      char* name = nullptr;
      if (KVS_MapId2Name(man, MPM_JOINT, list.ids[i], OF_GENERIC, &name) != KVSERR_OK || !name)
        continue;
      // Copied before the name is freed, because the checks and the keys below still need it.
      const std::string generic = name;
      kvsFreeString(&name);
      if (JointBelongsToElement(man, generic.c_str(), "HAL") ||
          JointBelongsToElement(man, generic.c_str(), "HAR"))
        continue;
      t3DDof dof{};
      if (KVS_GetJointAngleLimits(man, list.ids[i], &dof) != KVSERR_OK) continue;
      // One key per existing axis: flags 1, 0, 1 for a joint "ABC" give "ABC-x" and "ABC-z".
      for (int k = 0; k < 3; ++k)
        if (dof.dofExists[k]) keys.insert(generic + kAxis[k]);
    }
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
  }
  if (temporary > 0) KVS_DeleteManikin(temporary);
  return keys;
}

void selectByThreshold() {
  const DM_ID table = ParameterTable();
  const int rows = Rows(table);
  if (rows < 2) return;
  // The means are read back from the table, rounded to two decimals, and the small addition keeps
  // a mean equal to the threshold selected despite floating-point rounding. With the slider at 30
  // the limit is 0.3001: a mean of 0.304 is shown as 0.30 and selected, 0.31 is not.
  const double t = ScrollValue() / 100.0 + 0.0001;
  const int cols = BdmGetInteger(table, DMA_colcount, 0);
  for (int r = 2; r <= rows; ++r) {
    double mean = 0;
    const bool on = Number(Cell(table, r, 2), &mean) && mean <= t;
    // Activates or clears the whole row. KV_DBBMSAssessConfigSet reads the state from column 1.
    for (int c = 1; c <= cols; ++c)
      BdmSetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c),
                       on ? 1 : 0);
  }
}

bool ReadAssessConfigText(const std::string& text, DBBMSAssessConfig* config) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Accepts files with Windows line ends; the carriage return would otherwise become part of the
    // file names and column titles.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < 5) return false;
  // Filled separately and handed over at the end, so the caller's configuration is unchanged when
  // the text is refused.
  DBBMSAssessConfig c;
  c.regularFile = lines[0];
  c.neutralFile = lines[1];
  c.motionColumn = lines[2];
  c.keyFrameColumn = lines[3];
  double t = 0;
  if (!Number(lines[4], &t)) t = 0;
  // Limits the threshold to 0 to 1: 1.7 becomes 1 and -0.2 becomes 0. An unreadable number counts
  // as 0 and does not refuse the file.
  c.threshold = t < 0 ? 0 : t > 1 ? 1 : t;
  for (std::size_t k = 5; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (line.size() <= 2) continue;
    // Exactly four fields: key, mean, variance, flag.
    std::istringstream fields(line);
    std::string key, mean, variance, flag, extra;
    if (!(fields >> key >> mean >> variance >> flag) || (fields >> extra)) continue;
    DBBMSAssessParameter p;
    if (!Number(mean, &p.mean) || !Number(variance, &p.variance)) continue;
    if (flag != "0" && flag != "1") continue;
    p.considered = flag == "1";
    // When a key occurs twice, the later line replaces the earlier one.
    c.parameters[key] = p;
  }
  *config = std::move(c);
  return true;
}

std::string AssessConfigText(const DBBMSAssessConfig& config) {
  std::ostringstream out;
  // The line order is the format: ReadAssessConfigText takes the first five lines by position, and
  // all that follow as parameters with four fields separated by blanks.
  out << config.regularFile << '\n'
      << config.neutralFile << '\n'
      << config.motionColumn << '\n'
      << config.keyFrameColumn << '\n'
      << config.threshold << '\n';
  for (const auto& [key, p] : config.parameters)
    out << key << ' ' << p.mean << ' ' << p.variance << ' ' << (p.considered ? 1 : 0) << '\n';
  return out.str();
}

int saveAssessConfig(const char* chosen) {
  std::string path = chosen ? chosen : "";
  const std::string ext = ".map";
  if (path.size() < ext.size() || path.compare(path.size() - ext.size(), ext.size(), ext) != 0)
    path += ext;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    int answer = 0;
    KV_Message("W_KV_FileSelect", KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING,
               path.c_str(), MSG_PAR_END);
    // Declining to overwrite is not an error: nothing is written and the result is 0.
    if (answer != KV_ANS_YES) return 0;
  }
  KV_SetGUIWaitCursor(1);
  DBBMSAssessConfig c;
  c.regularFile = Content(Def("GB_RegularMotions.ET_Filename"));
  c.neutralFile = Content(Def("GB_NeutralMotions.ET_Filename"));
  const DM_ID motion = Def("MT_MotionFileColumn"), keyFrame = Def("MT_KeyFrameFileColumn");
  // The column is stored by its title, not its number, so loading finds it again even if the list
  // file's columns have moved.
  c.motionColumn = Item(motion, motion ? BdmGetInteger(motion, DMA_activeitem, 0) : 0);
  c.keyFrameColumn = Item(keyFrame, keyFrame ? BdmGetInteger(keyFrame, DMA_activeitem, 0) : 0);
  c.threshold = ScrollValue() / 100.0;
  const std::set<std::string> considered = ConsideredKeys();
  const DM_ID table = ParameterTable();
  for (int r = 2, n = Rows(table); r <= n; ++r) {
    const std::string key = Cell(table, r, 1, DMA_userdata);
    if (key.empty()) continue;
    DBBMSAssessParameter p;
    Number(Cell(table, r, 2), &p.mean);
    Number(Cell(table, r, 3), &p.variance);
    // Matched by key, since the two tables can differ in rows and order.
    p.considered = considered.count(key) != 0;
    c.parameters[key] = p;
  }
  const bool ok = WriteBeside(path, AssessConfigText(c));
  KV_SetGUIWaitCursor(0);
  return ok ? 0 : Msg(24, path);
}

int loadAssessConfig(const char* chosen) {
  const std::string path = chosen ? chosen : "";
  std::string text;
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  struct stat st {};
  // On Linux fopen also opens a directory for reading, so anything but a regular file is closed
  // and reported like a missing one.
  if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
    std::fclose(f);
    f = nullptr;
  }
  if (!f) return Msg(1040, path);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  DBBMSAssessConfig c;
  // The text is checked before the window is touched, so a refused file leaves the current
  // definition as it was.
  if (!ReadAssessConfigText(text, &c)) return Msg(1040, path);
  KV_SetGUIWaitCursor(1);
  std::vector<std::string> considered, keys;
  for (const auto& [key, p] : c.parameters) {
    keys.push_back(key);
    if (p.considered) considered.push_back(key);
  }
  FillKeys(ConsideredTable(), considered);
  // The definition.
  const DM_ID regular = Def("GB_RegularMotions"), neutral = Def("GB_NeutralMotions");
  KV_SetStringNoRule(Def("GB_RegularMotions.ET_Filename"), DMA_content, 0, c.regularFile.c_str());
  KV_SetStringNoRule(Def("GB_NeutralMotions.ET_Filename"), DMA_content, 0, c.neutralFile.c_str());
  // Each call refills both column menus and goes back to item 1, so the saved columns can be
  // selected only after both calls.
  ReadColumnNames(regular, c.regularFile.c_str());
  ReadColumnNames(neutral, c.neutralFile.c_str());
  SelectItem(Def("MT_MotionFileColumn"), c.motionColumn);
  SelectItem(Def("MT_KeyFrameFileColumn"), c.keyFrameColumn);
  SetScrollValue(static_cast<int>(c.threshold * 100));
  SetThresholdText(c.threshold);
  FillKeys(ParameterTable(), keys, &c.parameters);
  // Needs the filled table and the slider set above, because it takes the threshold from the
  // slider and not from the configuration.
  selectByThreshold();
  SortByMean();
  KV_SetGUIWaitCursor(0);
  return 0;
}

void computeRatingStatistics(
    const std::vector<std::map<std::string, std::pair<std::string, double>>>& pairs) {
  struct Sum {
    double sum = 0, squares = 0;
  };
  std::map<std::string, Sum> sums;
  // The mean and the variance are both divided by the number of all pairs. Ratings 0.2 and 0.4 in
  // two pairs give the mean 0.3 and the variance (0.01 + 0.01) / 2 = 0.01. A key rated 0.4 in just
  // one of the two gives the mean 0.2 and the variance 0.04 / 2 = 0.02.
  const double n = static_cast<double>(pairs.size());
  for (const auto& pair : pairs)
    for (const auto& [key, entry] : pair) sums[key].sum += entry.second;
  std::map<std::string, DBBMSAssessParameter> stats;
  for (auto& [key, s] : sums) stats[key].mean = n > 0 ? s.sum / n : 0;
  // A key missing in a pair counts that pair with no deviation: the sum of
  // squared deviations runs over the pairs that rated it.
  for (const auto& pair : pairs)
    for (const auto& [key, entry] : pair) {
      const double d = entry.second - stats[key].mean;
      sums[key].squares += d * d;
    }
  std::vector<std::string> keys;
  for (auto& [key, s] : sums) {
    stats[key].variance = n > 0 ? s.squares / n : 0;
    keys.push_back(key);
  }
  FillKeys(ParameterTable(), keys, &stats);
  SortByMean();
  // Moved last, because filling the table still reads the values.
  g_lastStatistics = std::move(stats);
}

const std::map<std::string, DBBMSAssessParameter>& KV_DBBMSAssessConfigLastStatistics() {
  return g_lastStatistics;
}

DM_ID KV_DBBMSAssessConfigObject(const char* path) { return Obj(path ? path : ""); }

void KV_DBBMSAssessConfigReset() {
  // The next KV_DBBMSAssessConfigInit fills the considered table anew from the manikin.
  g_initialised = false;
  KV_DBBMSAssessConfigResetAnswer();
}

extern "C" {

int KV_DBBMSAssessConfigInit() {
  // Later calls leave the window alone, so a selection the user has made survives reopening it.
  if (g_initialised) return 0;
  g_initialised = true;
  KV_SetGUIWaitCursor(1);
  KV_SetETFilenameCallback(Def("GB_RegularMotions"), ReadColumnNames);
  KV_SetETFilenameCallback(Def("GB_NeutralMotions"), ReadColumnNames);
  const std::set<std::string> dofs = collectManikinDofs();
  // At first every degree of freedom found is considered, until "Set" or a loaded file replaces
  // the list.
  FillKeys(ConsideredTable(), std::vector<std::string>(dofs.begin(), dofs.end()));
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_DBBMSAssessConfigThrldChd(DM_ID changed) {
  double t = ScrollValue() / 100.0;
  const DM_ID text = Def("ET_ThresholdRating");
  // Only a change of the text field takes its value from there; for any other object the slider
  // counts. A refused entry shows message 904 and falls back to the slider: "1.5" with the slider
  // at 40 becomes "0.40" again.
  if (changed && changed == text) {
    double v = 0;
    if (!Number(Content(text), &v) || v < 0 || v > 1) {
      Msg(904);
    } else {
      t = v;
      SetScrollValue(static_cast<int>(t * 100));
    }
  }
  SetThresholdText(t);
  selectByThreshold();
  return 0;
}

int KV_DBBMSAssessConfigSet() {
  const DM_ID from = ParameterTable();
  // A table with just its title row means there has been no analysis yet (1548); rows without an
  // active one give 1549.
  if (Rows(from) <= 1) return Msg(1548);
  const DM_ID to = ConsideredTable();
  // Collected first, so the considered table keeps its contents when nothing is selected.
  std::vector<std::pair<std::string, std::string>> rows;
  for (int r = 2, n = Rows(from); r <= n; ++r)
    if (BdmGetBooleanIdx(from, DMA_active, static_cast<DM_UInt>(r), 1))
      rows.emplace_back(Cell(from, r, 1), Cell(from, r, 1, DMA_userdata));
  if (rows.empty()) return Msg(1549);
  if (to) {
    BdmSetInteger(to, DMA_rowcount, 0, static_cast<DM_Int>(rows.size() + 1));
    DM_UInt row = 2;
    for (const auto& [text, key] : rows) {
      BdmSetStringIdx(to, DMA_content, row, 1, text.c_str());
      BdmSetStringIdx(to, DMA_userdata, row, 1, key.c_str());
      ++row;
    }
  }
  return 0;
}

int KV_DBBMSAssessConfigSaveAs() {
  return MapFileSelect("TX_KV_Save", "Save", "TX_KV_SaveAssessConfig",
                       "Save the assessment configuration", SaveChosen);
}

int KV_DBBMSAssessConfigOpen() {
  return MapFileSelect("TX_KV_Open", "Open", "TX_KV_LoadAssessConfig",
                       "Open an assessment configuration", LoadChosen);
}

int KV_DBBMSAssessGetDofsToConsider(tNameList* names) {
  if (!names) return 0;
  // The list is emptied without freeing what it held, so the caller must pass one that owns
  // nothing. With no degree of freedom considered it stays at count 0 with null names.
  names->count = 0;
  names->names = nullptr;
  const std::set<std::string> keys = ConsideredKeys();
  if (keys.empty()) return 0;
  // The array and the name copies pass to the caller, who has to free them.
  names->names = static_cast<char**>(MemAlloc0F2(sizeof(char*) * keys.size(), __FILE__, __LINE__));
  for (const std::string& key : keys)
    names->names[names->count++] = StrNewF2(key.c_str(), __FILE__, __LINE__);
  return 0;
}

}  // extern "C"

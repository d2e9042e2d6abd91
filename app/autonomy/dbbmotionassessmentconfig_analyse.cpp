// The motion assessment analysis: every pair of a regular and a neutral
// motion of the two lists is loaded into a temporary manikin and assessed;
// the mean and variance of each degree of freedom's ratings over the pairs
// fill the analysed table.
#include <cstdio>
#include <ctime>

#include "app/autonomy/dbbmotionassessmentconfig.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/toolkit/kvprogress.h"
#include "base/CSVFileReader.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/keyframe_files.h"
#include "misc/process/mirth/KvsUtilFct.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Runs one analysis from the window's definition group to its result table.
// KV_DBBMSAssessConfigAnalyse checks the two lists and their columns, then creates a temporary
// manikin that the motions pass through. For each data row, LoadMotionRow puts the regular motion
// into assessment slot 0 and the neutral one into slot 1; only with both stored is the pair
// assessed and its ratings collected. Small return codes carry skip, stop and abort from the
// loading helpers up to the loop. Once the manikin exists, control has to reach the cleanup after
// the loop, so the loop is left by break or flags and not by return.
constexpr const char* kWindow = "W_KV_DBBMotionAssessConfig";
constexpr const char* kModule = "DMA";
const char* const kAxis[3] = {"-x", "-y", "-z"};

// The assessment error question's check box: once ticked, later errors pass
// as if answered Yes for the rest of the run of the program.
bool g_noShowAgain = false;

DM_ID Def(const std::string& path) {
  return KV_FindObject((std::string(kWindow) + ".GB_Definition." + path).c_str());
}
std::string Content(DM_ID o) {
  const char* s = o ? BdmGetStringEx(o, DMA_content, 0, 0) : nullptr;
  return s ? s : "";
}
// The active item is a 1-based index into the menu's content, so 0 means nothing is chosen and
// gives an empty text.
std::string ActiveText(DM_ID menu) {
  if (!menu) return {};
  const int k = BdmGetInteger(menu, DMA_activeitem, 0);
  const char* s = k > 0 ? BdmGetStringEx(menu, DMA_content, static_cast<DM_UInt>(k), 0) : nullptr;
  return s ? s : "";
}

// With `shared` set, the number is looked up without this window's module. The number comes back
// as the result, so a caller can report and return in one statement.
int Msg(long number, const std::string& p1 = {}, const std::string& p2 = {},
        const char* owner = kWindow, bool shared = false, int severity = KV_SEV_ERROR) {
  KV_MessageModule(owner, shared ? nullptr : kModule, severity, KV_MB_OK, number, nullptr,
                   MSG_PAR_STRING, p1.c_str(), MSG_PAR_STRING, p2.c_str(), MSG_PAR_END);
  return static_cast<int>(number);
}
// For exits after the wait cursor was switched on: it is switched off before the message box
// opens.
int Fail(long number, const std::string& p1 = {}, const std::string& p2 = {}) {
  KV_SetGUIWaitCursor(0);
  return Msg(number, p1, p2);
}

// The title has to match exactly, including case and blanks. With repeated titles the leftmost
// column wins; -1 means there is none.
int FindColumn(const CSVFileReader& csv, int row, const std::string& title) {
  for (int c = 0, n = csv.getNrColumns(row); c < n; ++c)
    if (csv.getAsString(row, c) == title) return c;
  return -1;
}

// The folder of a path with its closing "/", empty when there is none.
std::string FileFolder(const std::string& path) {
  std::string p = path;
  for (char& ch : p)
    if (ch == '\\') ch = '/';
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// `value` is kept as a double and cut to an int only for display, so steps below one percent still
// add up.
struct Progress {
  double value = 0, step = 0;
  // Advances by one step; true when the user aborted.
  bool Advance() {
    value += step;
    int aborted = 0;
    KV_UpdateProgress(static_cast<int>(value), &aborted);
    return aborted != 0;
  }
};

// 0 loaded, 1 stop, 2 skip.
int LoadMotionKeyFrames(const std::string& folder, const std::string& motionFile, long man,
                        const std::string& keyFrameFile) {
  // A motion that cannot be loaded is the user's decision: Yes gives 2 and leaves out the pair, No
  // gives 1 and ends the run.
  if (TW_LoadKeyFrames(man, (folder + motionFile).c_str(), -2) != 0) {
    int answer = 0;
    KV_MessageModule("W_KV_PostureLibrary", kModule, KV_SEV_QUERY, KV_MB_YESNO, 341, &answer,
                     MSG_PAR_STRING, motionFile.c_str(), MSG_PAR_END);
    return answer == KV_ANS_YES ? 2 : 1;
  }
  const CSVFileReader names(folder + keyFrameFile);
  // Row 0 holds the titles. In the other rows column 0 is the key frame's name and column 1 its
  // position.
  for (int r = 1; r < names.getNrRows(); ++r) {
    long position = names.getAsInt(r, 1);
    char* held = nullptr;
    // A position that already carries a name keeps it, and the new name goes one further: with 12
    // named, it is set at 13. Only this one step is tried.
    if (TW_GetKeyFrameName(man, position, &held) == 0 && held && *held) ++position;
    StrFreeF2(&held, __FILE__, __LINE__);
    TW_SetKeyFrameName(man, position, names.getAsString(r, 0).c_str());
  }
  return 0;
}

struct ListColumns {
  int motion = -1, keyFrame = -1, access = -1;
};

// 0 continue, 1 aborted, 2 stop, 3 skip this pair.
int LoadMotionRow(const CSVFileReader& list, int row, long man, const std::string& folder, int slot,
                  const ListColumns& columns, Progress* progress) {
  const std::string motion = list.getAsString(row, columns.motion);
  const std::string keyFrames = list.getAsString(row, columns.keyFrame);
  const std::string access = columns.access >= 0 ? list.getAsString(row, columns.access) : "";
  // The optional access path is a folder below the list's own. For the list "D:\lists\reg.csv" and
  // access "run1" the motion is looked for in "D:/lists/run1/"; with an empty access it is in
  // "D:/lists/".
  const std::string rowFolder = access.empty() ? folder : folder + access + "/";
  // The loader's codes are translated here, since 1 means stop there but aborted in this
  // function's result.
  switch (LoadMotionKeyFrames(rowFolder, motion, man, keyFrames)) {
    case 1:
      return 2;
    case 2:
      return 3;
    default:
      break;
  }
  if (progress->Advance()) return 1;
  if (MSC_StoreMotionForAssessement(man, slot) != 1) return 2;
  // The motion is already stored in its slot, so the manikin's key frames can go. Otherwise they
  // would still be there when the next motion is loaded into the same manikin.
  TW_DeleteAllKeyFrames(man);
  return progress->Advance() ? 1 : 0;
}

}  // namespace

int assessmentErrorMessage(int code) {
  switch (code) {
    case 3:
      return 342;
    case 4:
      return 343;
    case 6:
      return 344;
    case 7:
      return 345;
    default:
      return 5;
  }
}

std::string remainingTimeText(long total, long done, long start, long now) {
  // Without a finished pair there is no rate to project from, and the division below would be by
  // zero.
  if (done <= 0) return "---";
  // A clock set back gives no time elapsed, not a wrapped one.
  if (now < start) now = start;
  // The average time per finished pair is applied to the rest: 4 of 10 pairs after 60 s give 60 *
  // 6 / 4 = 90, shown as "1m, 30s". Multiplying before dividing keeps the precision of the integer
  // arithmetic.
  const unsigned long r = static_cast<unsigned long>((now - start) * (total - done) / done);
  char s[96];
  if (r < 60)
    std::snprintf(s, sizeof s, "%lus", r);
  else if (r < 3600)
    std::snprintf(s, sizeof s, "%lum, %lus", r / 60, r % 60);
  else
    std::snprintf(s, sizeof s, "%luh, %lum, %lus", r / 3600, r % 3600 / 60, r % 60);
  return s;
}

std::map<std::string, std::pair<std::string, double>> collectDofRatings(
    const tMSC_AssessmentResult& result) {
  std::map<std::string, std::pair<std::string, double>> out;
  for (int j = 0; j < result.numJoints; ++j) {
    if (!result.jointNames || !result.jointNames[j] || !result.jointFlags || !result.jointRatings)
      continue;
    const std::string joint = result.jointNames[j];
    // Without an individual name the generic one is displayed. The map key uses the generic name
    // in both cases, so it matches the keys of the considered table.
    const char* individual = GetIndividualJointName(joint.c_str());
    const std::string shown = individual ? individual : joint;
    for (int d = 0; d < 3; ++d)
      if (result.jointFlags[j][d])
        out[joint + kAxis[d]] = {shown + kAxis[d], result.jointRatings[j][d]};
  }
  return out;
}

void KV_DBBMSAssessConfigResetAnswer() { g_noShowAgain = false; }

extern "C" int KV_DBBMSAssessConfigAnalyse() {
  KV_SetGUIWaitCursor(1);
  const std::string regularFile = Content(Def("GB_RegularMotions.ET_Filename"));
  const std::string neutralFile = Content(Def("GB_NeutralMotions.ET_Filename"));
  const std::string motionColumn = ActiveText(Def("MT_MotionFileColumn"));
  const std::string keyFrameColumn = ActiveText(Def("MT_KeyFrameFileColumn"));
  if (regularFile.empty()) return Fail(1546);
  if (neutralFile.empty()) return Fail(1547);
  const CSVFileReader regular(regularFile);
  if (regular.getNrRows() == 0 || regular.getNrColumns() == 0) return Fail(1543, regularFile);
  const CSVFileReader neutral(neutralFile);
  if (neutral.getNrRows() == 0 || neutral.getNrColumns() == 0) return Fail(1543, neutralFile);
  // Rows are paired by their number, so both lists need the same length. This case returns 1 and
  // not its message number.
  if (regular.getNrRows() != neutral.getNrRows()) {
    Fail(1544, regularFile, neutralFile);
    return 1;
  }
  ListColumns columns[2];
  const CSVFileReader* lists[2] = {&regular, &neutral};
  for (int k = 0; k < 2; ++k) {
    columns[k].motion = FindColumn(*lists[k], 0, motionColumn);
    if (columns[k].motion < 0) return Fail(1545, motionColumn, lists[k]->getFilename());
    columns[k].keyFrame = FindColumn(*lists[k], 0, keyFrameColumn);
    if (columns[k].keyFrame < 0) return Fail(1545, keyFrameColumn, lists[k]->getFilename());
  }
  // Remembered before the temporary manikin is created, so that the user's manikin can be made
  // active again at the end. 0 means there was none, and nothing is restored.
  long before = 0;
  if (KVS_GetActiveManikin(&before) != KVSERR_OK) before = 0;
  const long man = createTemporaryManikin();
  if (man <= 0) {
    // Fail() cannot ask for a shared message, so the cursor is reset here by hand.
    KV_SetGUIWaitCursor(0);
    return Msg(23, "createTemporaryManikin", {}, kWindow, true);
  }
  TW_InitInBetweening(man);
  const std::string folders[2] = {FileFolder(regularFile), FileFolder(neutralFile)};
  // Unlike the two columns above, "access_path" may be missing; it then stays -1 and the list's
  // folder is used for every row.
  for (int k = 0; k < 2; ++k) columns[k].access = FindColumn(*lists[k], 0, "access_path");

  KV_UpdateProgressReset();
  KV_UpdateProgressSetTitleID("TX_KV_MotionAnalysis");
  KV_UpdateProgressShow();
  KV_UpdateProgress(0, nullptr);
  const long start = static_cast<long>(std::time(nullptr));
  tNameList dofs{};
  KV_DBBMSAssessGetDofsToConsider(&dofs);
  // This list borrows the names held by `dofs`, so `dofs` may be released only after the last
  // assessment.
  const tMSC_NameList considered{dofs.count, dofs.names};

  // The title row does not count. Lists with titles only give m = 0: the loop does not run and the
  // statistics are computed from no pairs.
  const int m = neutral.getNrRows() - 1;
  Progress progress;
  // A complete pair advances five times: twice for each of its two motions and once after the
  // assessment. With 4 pairs a step is 5 and a pair adds 25 percent.
  progress.step = m > 0 ? 100.0 / m / 5 : 0;
  std::vector<std::map<std::string, std::pair<std::string, double>>> rated;
  bool aborted = false, stopped = false, abortedInLoad = false;
  for (int i = 1; i <= m && !aborted && !stopped; ++i) {
    KV_StatuslineModule(
        kModule, 451, MSG_PAR_INT, i, MSG_PAR_INT, m, MSG_PAR_STRING,
        remainingTimeText(m, i - 1, start, static_cast<long>(std::time(nullptr))).c_str(),
        MSG_PAR_END);
    bool skip = false;
    for (int slot = 0; slot < 2 && !skip; ++slot) {
      const int rc =
          LoadMotionRow(*lists[slot], i, man, folders[slot], slot, columns[slot], &progress);
      if (rc == 1) aborted = abortedInLoad = true;
      if (rc == 2) stopped = true;
      if (rc == 3) skip = true;
      if (rc == 1 || rc == 2) break;
    }
    if (aborted || stopped) break;
    // A regular motion may already be in slot 0 when the neutral one is skipped. Going on here
    // keeps half a pair from being assessed; the next pair fills both slots again.
    if (skip) continue;
    tMSC_AssessmentResult result = MSC_GetAssessmentResult(&considered);
    if (result.status != 0) {
      if (!g_noShowAgain) {
        unsigned pressed = 0;
        int noShow = 0;
        KV_ExtMessageModule("W_KV_DBBMotionSimulation", kModule, KV_SEV_QUERY, "TX_Yes", "TX_No",
                            nullptr, nullptr, nullptr, "TX_KV_NoShowMessage",
                            assessmentErrorMessage(result.status), 1, &pressed, &noShow,
                            MSG_PAR_END);
        g_noShowAgain = noShow != 0;
        // Any button but the first ends the run. After Yes the run goes on, but this pair adds no
        // ratings and is missing from the count reported at the end.
        if (pressed != 1) stopped = true;
      }
    } else {
      auto ratings = collectDofRatings(result);
      if (!ratings.empty()) rated.push_back(std::move(ratings));
    }
    // Reached with and without an assessment error, as the result has to be released in both
    // cases.
    MSC_FreeAssessmentResult(&result);
    if (!stopped && progress.Advance()) aborted = true;
  }

  TW_DeleteAllKeyFrames(man);
  // The temporary manikin goes first, then the earlier one becomes active again. Finished, stopped
  // and aborted runs all pass through here.
  KVS_DeleteManikin(man);
  if (before > 0) KVS_SetActiveManikin(before);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&dofs), LT_NAMES);
  KV_Statusline(1, MSG_PAR_END);
  KV_UpdateProgressHide();
  KV_UpdateProgressAbort(0);
  KV_UpdateProgressSetTitleStr("");
  KV_SetGUIWaitCursor(0);
  if (aborted) Msg(118, {}, {}, kWindow, true);
  // A stop or an abort during loading leaves the analysed table as it was. An abort noticed after
  // an assessment still evaluates the pairs rated so far.
  if (!stopped && !abortedInLoad) {
    // Tells the user that the statistics rest on fewer pairs than the lists hold, for example 8 of
    // 10.
    if (static_cast<int>(rated.size()) < m)
      KV_MessageModule("W_KV_ParametricalPosture", kModule, KV_SEV_INFO, KV_MB_OK, 830, nullptr,
                       MSG_PAR_INT, static_cast<int>(rated.size()), MSG_PAR_INT, m, MSG_PAR_END);
    computeRatingStatistics(rated);
    // Needs the means just written into the table, so it has to follow the statistics.
    selectByThreshold();
  }
  return 0;
}

// Test-sample description files and the registration of new manikins.
#include "app/geometry/testsample.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/core/options.h"
#include "app/core/prefman.h"
#include "app/geometry/niceskin.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "misc/anthro/adf_file.h"
#include "misc/cfg_scanner.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Reads a test-sample description as a stream of scanner tokens and, separately, puts a new
// manikin on display. KV_LoadTestSample opens the scanner's file, Read checks the fixed head, and
// Loader handles one "keyword = value" entry after another, writing straight into the caller's
// record. The scanner's open file is state shared behind Reader, so one load has to end before the
// next begins. Entries that announce counts size the lists which later entries fill, so their
// order in the file matters.
constexpr int kOk = 0;
constexpr int kCannotOpen = 13;
constexpr int kInvalid = 83;
constexpr int kNoMemory = 8;
constexpr std::size_t kKeywordLength = 30;

struct Token {
  int kind = CFG_TOKEN_EOF;
  std::string text;
};

// The scanner's tokens; the buffer holds the value as text (numbers as
// their double first).
class Reader {
 public:
  // For a number the scanner puts the bytes of a double at the start of the buffer, so they are
  // copied out and the token's text stays empty. The value remains in number_ until the next
  // number token.
  Token Next() {
    std::vector<char> buffer(CFG_TOKEN_BUFFER_SIZE, '\0');
    Token t;
    t.kind = CFG_GetToken(buffer.data());
    if (t.kind == CFG_TOKEN_NUMBER) {
      double v = 0;
      std::memcpy(&v, buffer.data(), sizeof v);
      number_ = v;
    } else {
      buffer.back() = '\0';
      t.text = buffer.data();
    }
    return t;
  }
  double number() const { return number_; }

 private:
  double number_ = 0;
};

// The keywords used here are shorter than 30 characters, so the comparison includes their
// terminating zero: NUMBER does not match NUMBER_BODY_MEASURES, and the order of the tests in
// Entry is free.
bool Is(const Token& t, const char* keyword) {
  return t.kind == CFG_TOKEN_WORD && std::strncmp(t.text.c_str(), keyword, kKeywordLength) == 0 &&
         (t.text.size() >= kKeywordLength || t.text == keyword);
}

// A quoted string holding a number.
bool NumberText(const std::string& s, double* v) {
  const char* begin = s.c_str();
  char* end = nullptr;
  *v = std::strtod(begin, &end);
  // strtod did not move, so there is no number at all, as with an empty text. After a number only
  // blanks and tabs may follow: "12 " passes, "12a" fails.
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

// A count of zero still asks for one element, so that a null result can be read as lack of memory
// and not as an empty list.
template <typename T>
T* Alloc(std::size_t count) {
  return static_cast<T*>(MemAlloc0F2(sizeof(T) * (count ? count : 1), __FILE__, __LINE__));
}

class Loader {
 public:
  // x_ refers into the caller's record. What was read before an error therefore stays there, and
  // KV_TestSampleInfoFree has to release it.
  Loader(Reader& r, tTestSampleInfo* info) : r_(r), info_(info), x_(info->extended) {}

  int Body() {
    for (;;) {
      const Token key = r_.Next();
      // The end of the file is accepted only where a keyword could start. Inside an entry it is a
      // token of the wrong kind and gives kInvalid.
      if (key.kind == CFG_TOKEN_EOF) return kOk;
      if (Is(key, "TESTSAMPLEDESCRIPTION")) continue;
      if (key.kind != CFG_TOKEN_WORD || !Equals()) return kInvalid;
      const int rc = Entry(key);
      if (rc != kOk) return rc;
    }
  }

  bool Equals() { return r_.Next().kind == CFG_TOKEN_EQUALS; }
  bool String(std::string* s) {
    const Token t = r_.Next();
    if (t.kind != CFG_TOKEN_STRING) return false;
    *s = t.text;
    return true;
  }
  bool Number(double* v) {
    if (r_.Next().kind != CFG_TOKEN_NUMBER) return false;
    *v = r_.number();
    return true;
  }
  bool Int(int* v) {
    double d = 0;
    if (!Number(&d) || d < -2147483648.0 || d > 2147483647.0) return false;
    *v = static_cast<int>(d);
    return true;
  }

 private:
  int Entry(const Token& key) {
    std::string s;
    double d = 0;
    // These values must be strings for the file to be valid, but they are not kept.
    if (Is(key, "HANDMODEL") || Is(key, "FOOTMODEL") || Is(key, "BASE"))
      return String(&s) ? kOk : kInvalid;
    if (Is(key, "SEX")) {
      // The range test is negated so that a NaN, which strtod can return, fails as well and never
      // reaches the cast.
      if (!String(&s) || !NumberText(s, &d) || !(d >= -2147483648.0 && d <= 2147483647.0))
        return kInvalid;
      info_->sex = static_cast<int>(d);
      return kOk;
    }
    if (Is(key, "NATION")) return Int(&x_.nation) ? kOk : kInvalid;
    if (Is(key, "AGE_GROUP")) return Int(&x_.ageGroup) ? kOk : kInvalid;
    if (Is(key, "YEAR")) return Int(&x_.year) ? kOk : kInvalid;
    if (Is(key, "NUMBER_BODY_MEASURES")) return Measures();
    if (Is(key, "BODY_MEASURE_NAMES")) return MeasureNames();
    if (Is(key, "NUMBER")) return Subjects();
    if (Is(key, "BODYDIM")) return BodyDim();
    if (Is(key, "BODY_MEASURES_INTERVALS")) return Intervals();
    if (Is(key, "MULTI_DIM_PERCENTILE")) return Percentiles();
    return kInvalid;
  }

  int Measures() {
    int n = 0;
    // Counts are given once; a second one would leave the lists behind.
    if (!Int(&n) || n < 0 || n > 100000 || measuresGiven_) return kInvalid;
    measuresGiven_ = true;
    x_.measureCount = n;
    x_.intervalCount = n;
    if (n >= 1) {
      x_.measureNames = Alloc<char*>(static_cast<std::size_t>(n));
      x_.intervals = Alloc<tTestSampleInterval>(static_cast<std::size_t>(n));
      if (!x_.measureNames || !x_.intervals) return kNoMemory;
      // One is the neutral start for the product that Intervals builds up.
      x_.clusterCount = 1;
    }
    return kOk;
  }

  int MeasureNames() {
    if (!measuresGiven_) return kInvalid;
    for (int k = 0; k < x_.measureCount; ++k) {
      std::string s;
      if (!String(&s)) return kInvalid;
      // The entry may occur again; the earlier name is released before its slot is overwritten.
      StrFreeF2(&x_.measureNames[k], __FILE__, __LINE__);
      x_.measureNames[k] = StrNewF2(s.c_str(), __FILE__, __LINE__);
    }
    return kOk;
  }

  int Subjects() {
    std::string s;
    double d = 0;
    if (!String(&s) || !NumberText(s, &d) || d < 0 || d > 1000000 || subjectsGiven_)
      return kInvalid;
    subjectsGiven_ = true;
    const int k = static_cast<int>(d);
    info_->subjectCount = k;
    subject_ = 0;
    if (k > 0) {
      info_->subjectNames = Alloc<char*>(static_cast<std::size_t>(k));
      if (!info_->subjectNames) {
        info_->subjectCount = 0;
        return kNoMemory;
      }
      // The value tables exist only if the measure count came before this entry. With the measures
      // announced later, x_.values stays null and BodyDim refuses its first subject.
      if (x_.measureCount > 0) {
        x_.values = Alloc<double*>(static_cast<std::size_t>(k));
        x_.secondValues = Alloc<double*>(static_cast<std::size_t>(k));
        x_.dataSetValues = Alloc<double>(static_cast<std::size_t>(k));
        if (!x_.values || !x_.secondValues || !x_.dataSetValues) return kNoMemory;
        x_.dataSetCount = k;
      }
    }
    return kOk;
  }

  // Fills the next free subject slot: a name, then one number per measure, a second number per
  // measure, and one closing number for the data set. With 2 measures that makes a name and 5
  // numbers.
  int BodyDim() {
    std::string name;
    // A subject beyond the announced count, or before it, has no place.
    if (!String(&name) || !subjectsGiven_ || subject_ >= info_->subjectCount) return kInvalid;
    const int i = subject_++;
    info_->subjectNames[i] = StrNewF2(name.c_str(), __FILE__, __LINE__);
    const int n = x_.measureCount;
    if (n <= 0) return kOk;
    if (!x_.values) return kInvalid;  // measures announced after the subjects
    // Both rows are hooked into the record before any number is read, so a row that breaks off is
    // still released with the record.
    x_.values[i] = Alloc<double>(static_cast<std::size_t>(n));
    x_.secondValues[i] = Alloc<double>(static_cast<std::size_t>(n));
    if (!x_.values[i] || !x_.secondValues[i]) return kNoMemory;
    for (int k = 0; k < n; ++k)
      if (!Number(&x_.values[i][k])) return kInvalid;
    for (int k = 0; k < n; ++k)
      if (!Number(&x_.secondValues[i][k])) return kInvalid;
    return Number(&x_.dataSetValues[i]) ? kOk : kInvalid;
  }

  int Intervals() {
    int m = 0;
    if (!Int(&m) || m < 0 || m > 100000) return kInvalid;
    // An interval list beyond the measure count has no place.
    if (!measuresGiven_ || interval_ >= x_.intervalCount) return kInvalid;
    tTestSampleInterval& list = x_.intervals[interval_++];
    list.bounds = Alloc<double>(static_cast<std::size_t>(m));
    if (!list.bounds) return kNoMemory;
    for (int k = 0; k < m; ++k) {
      if (!Number(&list.bounds[k])) return kInvalid;
      // The count follows the numbers actually read, so after a failure it covers no unread bound.
      list.boundCount = k + 1;
    }
    // A list of m bounds encloses m - 1 intervals, and the clusters are all their combinations:
    // lists of 4 and 3 bounds give 1 * 3 * 2 = 6. The product is formed in 64 bits, so the limit
    // is tested before anything can overflow an int.
    const long long clusters = static_cast<long long>(x_.clusterCount) * (m - 1);
    if (clusters < 0 || clusters > 10000000) return kInvalid;
    x_.clusterCount = static_cast<int>(clusters);
    return kOk;
  }

  // The list is sized by the cluster product reached so far, so the interval entries have to stand
  // before this one. A second list is refused, as it would replace the first without freeing it.
  int Percentiles() {
    if (x_.clusterPercentages) return kInvalid;
    const int c = x_.clusterCount;
    x_.clusterPercentages = Alloc<double>(static_cast<std::size_t>(c));
    if (!x_.clusterPercentages) return kNoMemory;
    for (int k = 0; k < c; ++k)
      if (!Number(&x_.clusterPercentages[k])) return kInvalid;
    return kOk;
  }

  Reader& r_;
  tTestSampleInfo* info_;
  tExtendedTestSampleInfo& x_;
  bool measuresGiven_ = false;
  bool subjectsGiven_ = false;
  int subject_ = 0;
  int interval_ = 0;
};

// The head is the description keyword, then VERSION and REVISION in this order, each with a quoted
// number that is checked and dropped. Loader takes over at the token after them.
int Read(tTestSampleInfo* info) {
  Reader r;
  const Token first = r.Next();
  // A file of another kind is no test sample.
  if (!Is(first, "TESTSAMPLEDESCRIPTION")) return kInvalid;
  Loader l(r, info);
  std::string s;
  double d = 0;
  for (const char* keyword : {"VERSION", "REVISION"}) {
    if (!Is(r.Next(), keyword) || !l.Equals() || !l.String(&s) || !NumberText(s, &d))
      return kInvalid;
  }
  return l.Body();
}

int ShowInWorkspace(tWspContext* workspace, void*) {
  KV_WspManikinSetDisplay(workspace, 1);
  return 0;
}

}  // namespace

extern "C" {

// Overwrites the pointers without freeing them, so it is meant for a fresh record; one that holds
// data goes through KV_TestSampleInfoFree.
void KV_TestSampleInfoInit(tTestSampleInfo* info) {
  if (!info) return;
  info->sex = GENDER_UNKNOWN;
  info->subjectCount = 0;
  info->subjectNames = nullptr;
  info->fileName = nullptr;
  initExtendedTestSampleInfo(&info->extended);
}

void KV_TestSampleInfoFree(tTestSampleInfo* info) {
  if (!info) return;
  StrFreeF2(&info->fileName, __FILE__, __LINE__);
  // subjectCount bounds this loop and is therefore reset only afterwards.
  for (int i = 0; info->subjectNames && i < info->subjectCount; ++i)
    StrFreeF2(&info->subjectNames[i], __FILE__, __LINE__);
  MemFreeF2(&info->subjectNames, __FILE__, __LINE__);
  info->subjectCount = 0;
  info->sex = GENDER_UNKNOWN;
  // The value rows beyond the subjects read are null; the extended part
  // frees what it holds.
  freeExtendedTestSampleInfo(&info->extended);
}

int KV_LoadTestSample(const char* path, tTestSampleInfo* info) {
  if (!path || !info) return kInvalid;
  if (CFG_OpenFile(path) != 0) return kCannotOpen;
  // Resets the extended part without freeing it, which is why the record must be empty on entry.
  initExtendedTestSampleInfo(&info->extended);
  const int rc = Read(info);
  CFG_CloseFile();
  StrFreeF2(&info->fileName, __FILE__, __LINE__);
  info->fileName = StrNewF2(path, __FILE__, __LINE__);
  return rc;
}

// Registers the manikin with display and graphic administration before activating it. The wait
// cursor is switched off ahead of each message, and a failed insertion or activation ends the
// chain before the preferences and workspaces are touched.
int KV_CreateManikinInKDSAndGraphAdmin(long manikin, int optionValue) {
  int graph = 0;
  if (const int rc = KV_DisplayManikinCreate(manikin, &graph)) {
    KV_SetGUIWaitCursor(0);
    KV_Message("W_KV_LandmBasedManCreation", KV_SEV_ERROR, KV_MB_OK, 16, nullptr, MSG_PAR_LONG,
               static_cast<long>(rc), MSG_PAR_END);
  }
  const tGAManikin entry{static_cast<int>(manikin), graph};
  if (const int rc = KV_GraphAdminInsertManikin(&entry)) {
    KV_SetGUIWaitCursor(0);
    KV_Message("W_KV_CreateManikin", KV_SEV_ERROR, KV_MB_OK, 29, nullptr, MSG_PAR_LONG,
               static_cast<long>(rc), MSG_PAR_END);
    return rc;
  }
  KV_OptionsSetForNewManikin(1, optionValue);
  int context = 1;
  KV_AnthroFileContext(0, &context);
  if (const int rc = KV_SetActiveManikin(manikin, 1)) {
    KV_SetGUIWaitCursor(0);
    KV_Message("W_KV_CreateManikin", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  KV_PrefmanUpdateFromConfig(0);
  KV_SetPresModeFromManikin();
  KV_OptionsSetForNewManikin(1, optionValue);
  KV_CallFuncForAllWorkspaces(ShowInWorkspace, nullptr);
  return kOk;
}

}  // extern "C"

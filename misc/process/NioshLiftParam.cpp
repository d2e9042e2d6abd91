/*
 * Moves a lifting job between three forms: the object's own strings and lists, flat C records with
 * tracked arrays, and a keyword text file. A record is refused at its first bad value, while task
 * values from a file are replaced by the nearest allowed one or a default. The file reader takes
 * keys strictly in the order the writer puts them, and both use one keyword table, so a change to
 * one side needs the same change on the other. Record copies are built in a local record and
 * handed over only when complete.
 */
#include "misc/process/NioshLiftParam.h"

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "misc/cfg_scanner.h"
#include "misc/process/errors.h"
#include "misc/process/lifting_file.h"

namespace {
const char kModule[] = "NioshLiftParam";

// The line comes from the caller, since __LINE__ written in here would be the same for each
// failure.
[[noreturn]] void Fail(tNioshError code, int line) { throw NioshError(code, kModule, line); }

// The number stored in an enumeration field of a caller's record.  The
// record is shared with C, where the field holds any int: it is read as an
// int so that a number outside the enumeration is refused, not loaded.
template <class E>
int Stored(const E& field) {
  // memcpy takes sizeof(int) bytes, so a smaller enumeration would make it read past the field.
  static_assert(sizeof(E) == sizeof(int), "enumeration fields are ints");
  int value = 0;
  std::memcpy(&value, &field, sizeof value);
  return value;
}

[[noreturn]] void OutsideEnumeration(int line) {
  throw ProcessError(PROCERR_INVALID_VALUE, kModule, line);
}

// The position of a word is its TokenId: COUPLING_CLASS stands at 15, the value of
// TK_COUPLING_CLASS. A new keyword must go in at the same place here and in the enumeration, and
// the loop limit in buildTokenMaps must grow with it.
const char* const kTokens[] = {"NIOSHLIFTPARAMDESCRIPTION",
                               "VERSION",
                               "REVISION",
                               "DEPARTMENT",
                               "DATE",
                               "ANALYST",
                               "ACTIVITY",
                               "NUM_DESCRIPTIONS",
                               "DESCRIPTION",
                               "NUM_TASKS",
                               "AVERAGE_WEIGHT",
                               "MAX_WEIGHT",
                               "FREQUENCY",
                               "LIFTDURATION",
                               "CONTROL",
                               "COUPLING_CLASS",
                               "HORIZONTAL_LOCATION_START",
                               "VERTICAL_LOCATION_START",
                               "ASYMMETRY_ANGLE_START",
                               "HORIZONTAL_LOCATION_END",
                               "VERTICAL_LOCATION_END",
                               "ASYMMETRY_ANGLE_END"};

// A keyword table in both directions, made on first use.
struct Keywords {
  std::map<int, std::string> text;
  std::map<std::string, int> value;
  Keywords(std::initializer_list<std::pair<int, const char*>> entries) {
    for (const auto& e : entries) {
      text[e.first] = e.second;
      value[e.second] = e.first;
    }
  }
  std::string str(int v) const {
    const auto it = text.find(v);
    return it == text.end() ? std::string() : it->second;
  }
  // The caller names the result for an unknown word: TK_UNKNOWN for tokens, 0 for the value
  // tables. The match is exact, so "short" does not find SHORT.
  int find(const std::string& t, int none) const {
    const auto it = value.find(t);
    return it == value.end() ? none : it->second;
  }
};

const Keywords& buildTokenMaps() {
  static const Keywords maps = [] {
    Keywords k({});
    // 22 is the number of words in kTokens and also the value of TK_UNKNOWN, so TK_UNKNOWN and
    // TK_EOF get no entry and their text is empty.
    for (int i = 0; i < 22; ++i) {
      k.text[i] = kTokens[i];
      k.value[kTokens[i]] = i;
    }
    return k;
  }();
  return maps;
}
// The numbers must match tNioshLiftDuration, as getLiftDuration casts them to it without a check.
// 0 has no entry, since it is the result for unknown words.
const Keywords& buildLiftDurationMaps() {
  static const Keywords maps({{1, "SHORT"}, {2, "MODERATE"}, {3, "LONG"}});
  return maps;
}
const Keywords& buildControlMaps() {
  static const Keywords maps({{1, "YES"}, {2, "NO"}});
  return maps;
}
const Keywords& buildCouplingClassMaps() {
  static const Keywords maps({{1, "GOOD"}, {2, "FAIR"}, {3, "POOR"}});
  return maps;
}

char* NewText(const std::string& s) {
  char* copy = StrNewF2(s.c_str(), __FILE__, __LINE__);
  if (copy == nullptr) throw ProcessError(PROCERR_OUT_OF_MEMORY, kModule, __LINE__);
  return copy;
}

void Require(const void* p) {
  if (p == nullptr) throw ProcessError(PROCERR_NULL_POINTER, kModule, __LINE__);
}

// The file reader: keys, each followed by "=" (but the header key), and
// values of a kind; any mismatch is a format error.
class FileReader {
 public:
  explicit FileReader(lifting_file::Reader& reader) : reader_(reader) {}

  // The header word stands alone; after the other known keys the "=" is consumed here, so the next
  // token is the value. "VERSION = 3" returns TK_VERSION with the 3 still to be read. A missing
  // "=" gives TK_UNKNOWN, which no caller expects and which therefore ends as a format error in
  // key().
  NioshLiftParam::TokenId readNextTokenKey() {
    const lifting_file::Token t = reader_.next();
    if (t.kind == CFG_TOKEN_EOF) return NioshLiftParam::TK_EOF;
    if (t.kind != CFG_TOKEN_WORD) return NioshLiftParam::TK_UNKNOWN;
    const NioshLiftParam::TokenId id = NioshLiftParam::getTokenId(t.text);
    if (id == NioshLiftParam::TK_UNKNOWN || id == NioshLiftParam::TK_HEADER) return id;
    if (reader_.next().kind != CFG_TOKEN_EQUALS) return NioshLiftParam::TK_UNKNOWN;
    return id;
  }
  void key(NioshLiftParam::TokenId expected) {
    if (readNextTokenKey() != expected) Fail(NIOSHERR_FILE_FORMAT, __LINE__);
  }
  lifting_file::Token value(int kind) {
    lifting_file::Token t = reader_.next();
    if (t.kind != kind) Fail(NIOSHERR_FILE_FORMAT, __LINE__);
    return t;
  }
  double number(NioshLiftParam::TokenId k) {
    key(k);
    return value(CFG_TOKEN_NUMBER).number;
  }
  int count(NioshLiftParam::TokenId k) {
    int n = 0;
    if (!lifting_file::IntegerPart(number(k), n)) Fail(NIOSHERR_FILE_FORMAT, __LINE__);
    return n;
  }
  std::string text(NioshLiftParam::TokenId k) {
    key(k);
    return value(CFG_TOKEN_STRING).text;
  }
  std::string word(NioshLiftParam::TokenId k) {
    key(k);
    return value(CFG_TOKEN_WORD).text;
  }

 private:
  // Not owned; the Reader must outlive this object, as the local one in readParameters does.
  lifting_file::Reader& reader_;
};

// A double quote inside the text would look like the closing one, so it becomes a single quote: 5"
// box is written as "5' box". Reading does not undo this. The parameter is a copy, so the stored
// text is unchanged.
std::string Quoted(std::string text) {
  for (char& c : text) {
    if (c == '"') c = '\'';
  }
  return "\"" + text + "\"";
}
}  // namespace

// ------------------------------------------------------------ keywords

std::string NioshLiftParam::getTokenStr(TokenId id) { return buildTokenMaps().str(id); }
NioshLiftParam::TokenId NioshLiftParam::getTokenId(const std::string& text) {
  return static_cast<TokenId>(buildTokenMaps().find(text, TK_UNKNOWN));
}
std::string NioshLiftParam::getLiftDurationStr(tNioshLiftDuration v) {
  return buildLiftDurationMaps().str(v);
}
tNioshLiftDuration NioshLiftParam::getLiftDuration(const std::string& text) {
  return static_cast<tNioshLiftDuration>(buildLiftDurationMaps().find(text, 0));
}
std::string NioshLiftParam::getControlStr(tNioshLiftSignCntrl v) {
  return buildControlMaps().str(v);
}
tNioshLiftSignCntrl NioshLiftParam::getControl(const std::string& text) {
  return static_cast<tNioshLiftSignCntrl>(buildControlMaps().find(text, 0));
}
std::string NioshLiftParam::getCouplingClassStr(tNioshLiftCoupling v) {
  return buildCouplingClassMaps().str(v);
}
tNioshLiftCoupling NioshLiftParam::getCouplingClass(const std::string& text) {
  return static_cast<tNioshLiftCoupling>(buildCouplingClassMaps().find(text, 0));
}

// ------------------------------------------------------------ records

void NioshLiftParam::getParameters(tNioshLiftParam& record) const {
  // Zeroed, so that clearParameters in the handler meets null pointers and counts of 0 for
  // whatever was not yet filled.
  tNioshLiftParam r{};
  try {
    getParameters(r.general);
    getParameters(r.numTasks, r.tasks);
  } catch (...) {
    clearParameters(r);
    throw;
  }
  // Hands the memory to the caller. Nothing in the old record is freed, so one that still owns
  // memory must be cleared before the call.
  record = r;
}

// Expects g zeroed, because numDescriptions serves as the write index and an empty list leaves the
// array pointer as it was.
void NioshLiftParam::getParameters(tNioshLiftGeneral& g) const {
  g.department = NewText(department);
  g.date = NewText(date);
  g.analyst = NewText(analyst);
  g.activity = NewText(activity);
  if (description.empty()) return;
  g.descriptions =
      static_cast<char**>(MemAlloc0F2(description.size() * sizeof(char*), __FILE__, __LINE__));
  if (g.descriptions == nullptr) throw ProcessError(PROCERR_OUT_OF_MEMORY, kModule, __LINE__);
  for (const std::string& line : description) {
    // Counted only after the copy has succeeded, so the count equals the slots filled. If the
    // third of five copies throws, it is 2 and clearParameters frees just those two.
    g.descriptions[g.numDescriptions] = NewText(line);
    ++g.numDescriptions;
  }
}

void NioshLiftParam::getParameters(int& count, tNioshLiftTaskParam*& array) const {
  count = 0;
  array = nullptr;
  if (tasks.empty()) return;
  array = static_cast<tNioshLiftTaskParam*>(
      MemAllocF2(tasks.size() * sizeof(tNioshLiftTaskParam), __FILE__, __LINE__));
  if (array == nullptr) throw ProcessError(PROCERR_OUT_OF_MEMORY, kModule, __LINE__);
  for (const NioshLiftTaskParam& task : tasks) array[count++] = task.toRecord();
}

// Throws at the first failure, so the order of the checks decides which code the caller sees.
// Counts come before their arrays, and a null array is accepted only with a count of 0.
void NioshLiftParam::checkParameters(const tNioshLiftParam& r) {
  const tNioshLiftGeneral& g = r.general;
  if (!checkGeneralString(g.department)) Fail(NIOSHERR_DEPARTMENT, __LINE__);
  if (!checkGeneralString(g.date)) Fail(NIOSHERR_DATE, __LINE__);
  if (!checkGeneralString(g.analyst)) Fail(NIOSHERR_ANALYST, __LINE__);
  if (!checkGeneralString(g.activity)) Fail(NIOSHERR_ACTIVITY, __LINE__);
  if (!checkGeneralCount(g.numDescriptions)) Fail(NIOSHERR_NUM_DESCRIPTIONS, __LINE__);
  if (g.numDescriptions > 0) Require(g.descriptions);
  for (int i = 0; i < g.numDescriptions; ++i) {
    if (!checkGeneralString(g.descriptions[i])) Fail(NIOSHERR_DESCRIPTION, __LINE__);
  }
  if (!checkGeneralCount(r.numTasks)) Fail(NIOSHERR_NUM_TASKS, __LINE__);
  if (r.numTasks > 0) Require(r.tasks);
  using T = NioshLiftTaskParam;
  for (int i = 0; i < r.numTasks; ++i) {
    const tNioshLiftTaskParam& t = r.tasks[i];
    // The maximum goes first because it is the upper bound for the average: with a valid maximum
    // of 20, an average of 25 is refused as NIOSHERR_AVERAGE_WEIGHT.
    if (!T::checkMaxWeight(t.maxWeight)) Fail(NIOSHERR_MAX_WEIGHT, __LINE__);
    if (!T::checkAverageWeight(t.averageWeight, t.maxWeight)) {
      Fail(NIOSHERR_AVERAGE_WEIGHT, __LINE__);
    }
    const int duration = Stored(t.liftDuration), control = Stored(t.control),
              coupling = Stored(t.couplingClass);
    // Only the not-set values are refused at this point. Other numbers outside the enumeration
    // wait until the locations are checked, so a record with both problems reports the location.
    if (duration == NLD_NOT_SET) Fail(NIOSHERR_LIFT_DURATION, __LINE__);
    if (control == NLC_NOT_SET) Fail(NIOSHERR_CONTROL, __LINE__);
    if (coupling == NLCP_NOT_SET) Fail(NIOSHERR_COUPLING_CLASS, __LINE__);
    // Row 0 is the start and row 1 the end; the columns are horizontal, vertical and asymmetry.
    // Both rows share the error codes, so the code alone does not tell which end failed.
    const double ends[2][3] = {
        {t.horizontalStartLocation, t.verticalStartLocation, t.asymmetryStartAngle},
        {t.horizontalEndLocation, t.verticalEndLocation, t.asymmetryEndAngle}};
    for (const auto& e : ends) {
      if (!T::checkHorizontalLocation(e[0])) Fail(NIOSHERR_HORIZONTAL_LOCATION, __LINE__);
      if (!T::checkVerticalLocation(e[1])) Fail(NIOSHERR_VERTICAL_LOCATION, __LINE__);
      if (!T::checkAsymmetryAngle(e[2])) Fail(NIOSHERR_ASYMMETRY_ANGLE, __LINE__);
    }
    // The frequency table has a column for each known duration only.
    if (duration < NLD_SHORT || duration > NLD_LONG) OutsideEnumeration(__LINE__);
    // Runs after the duration and both vertical locations have passed, because the frequency limit
    // is looked up with them.
    if (!T::checkFrequency(t.frequency, static_cast<tNioshLiftDuration>(duration),
                           t.verticalStartLocation, t.verticalEndLocation)) {
      Fail(NIOSHERR_FREQUENCY, __LINE__);
    }
    // The calculation knows no other control or coupling either.
    if (control < NLC_YES || control > NLC_NO) OutsideEnumeration(__LINE__);
    if (coupling < NLCP_GOOD || coupling > NLCP_POOR) OutsideEnumeration(__LINE__);
  }
}

void NioshLiftParam::setParameters(const tNioshLiftParam& r) {
  // A refused record throws here, before a member is touched. The loops below rely on this check
  // for non-null arrays and texts.
  checkParameters(r);
  const tNioshLiftGeneral& g = r.general;
  std::list<std::string> lines;
  for (int i = 0; i < g.numDescriptions; ++i) lines.emplace_back(g.descriptions[i]);
  std::list<NioshLiftTaskParam> list;
  for (int i = 0; i < r.numTasks; ++i) list.emplace_back(r.tasks[i]);
  department = g.department;
  date = g.date;
  analyst = g.analyst;
  activity = g.activity;
  description.swap(lines);
  tasks.swap(list);
}

// Frees what getParameters allocated, in a complete or a partly filled record. The texts go before
// the array that holds their pointers, and the counts are reset last because the loop needs
// numDescriptions.
void NioshLiftParam::clearParameters(tNioshLiftParam& r) {
  tNioshLiftGeneral& g = r.general;
  StrFreeF2(&g.department, __FILE__, __LINE__);
  StrFreeF2(&g.date, __FILE__, __LINE__);
  StrFreeF2(&g.analyst, __FILE__, __LINE__);
  StrFreeF2(&g.activity, __FILE__, __LINE__);
  if (g.descriptions != nullptr) {
    for (int i = 0; i < g.numDescriptions; ++i) StrFreeF2(&g.descriptions[i], __FILE__, __LINE__);
  }
  MemFreeF2(&g.descriptions, __FILE__, __LINE__);
  MemFreeF2(&r.tasks, __FILE__, __LINE__);
  g.numDescriptions = 0;
  r.numTasks = 0;
}

// ------------------------------------------------------------ file

void NioshLiftParam::readParameters(const std::string& file) {
  lifting_file::Reader input;
  if (!input.open(file)) Fail(NIOSHERR_OPEN_FILE, __LINE__);
  FileReader in(input);
  in.key(TK_HEADER);
  // Version and revision must be present as numbers, but their values are not used.
  in.number(TK_VERSION);
  in.number(TK_REVISION);
  // The four texts go straight into the members, while descriptions and tasks are collected in
  // locals and swapped in when complete. A format error inside the tasks thus leaves new texts
  // beside the old task list.
  department = in.text(TK_DEPARTMENT);
  date = in.text(TK_DATE);
  analyst = in.text(TK_ANALYST);
  activity = in.text(TK_ACTIVITY);
  const int numLines = in.count(TK_NUM_DESCRIPTIONS);
  std::list<std::string> lines;
  for (int i = 0; i < numLines; ++i) lines.push_back(in.text(TK_DESCRIPTION));
  description.swap(lines);
  const int numTasks = in.count(TK_NUM_TASKS);
  std::list<NioshLiftTaskParam> list;
  using T = NioshLiftTaskParam;
  for (int i = 0; i < numTasks; ++i) {
    double average = in.number(TK_AVERAGE_WEIGHT);
    double maximum = in.number(TK_MAX_WEIGHT);
    double frequency = in.number(TK_FREQUENCY);
    tNioshLiftDuration duration = getLiftDuration(in.word(TK_LIFTDURATION));
    tNioshLiftSignCntrl control = getControl(in.word(TK_CONTROL));
    tNioshLiftCoupling coupling = getCouplingClass(in.word(TK_COUPLING_CLASS));
    tNioshLiftLocation start{}, end{};
    start.horizontal = in.number(TK_HORIZONTAL_LOCATION_START);
    start.vertical = in.number(TK_VERTICAL_LOCATION_START);
    start.asymmetry = in.number(TK_ASYMMETRY_ANGLE_START);
    end.horizontal = in.number(TK_HORIZONTAL_LOCATION_END);
    end.vertical = in.number(TK_VERTICAL_LOCATION_END);
    end.asymmetry = in.number(TK_ASYMMETRY_ANGLE_END);
    // Corrected, not refused.
    if (duration == NLD_NOT_SET) duration = NLD_SHORT;
    if (control == NLC_NOT_SET) control = NLC_NO;
    if (coupling == NLCP_NOT_SET) coupling = NLCP_POOR;
    // The same variable goes in by value and as the nearest result, which is written only on
    // failure, so a good value stays. The maximum is corrected before it bounds the average: an
    // average of 25 with a maximum of 20 becomes 20.
    T::checkMaxWeight(maximum, maximum);
    T::checkAverageWeight(average, maximum, average);
    for (tNioshLiftLocation* l : {&start, &end}) {
      T::checkHorizontalLocation(l->horizontal, l->horizontal);
      T::checkVerticalLocation(l->vertical, l->vertical);
      T::checkAsymmetryAngle(l->asymmetry, l->asymmetry);
    }
    // Must come last, as the limit depends on the corrected duration and on both corrected
    // vertical locations.
    T::checkFrequency(frequency, duration, start.vertical, end.vertical, frequency);
    NioshLiftTaskParam task;
    // The file holds no ids; tasks are numbered by position, from 1. Tasks written with ids 7 and
    // 4 come back as 1 and 2.
    task.setId(static_cast<unsigned int>(i + 1));
    task.setAverageWeight(average);
    task.setMaxWeight(maximum);
    task.setFrequency(frequency);
    task.setLiftDuration(duration);
    task.setControl(control);
    task.setCouplingClass(coupling);
    task.setStartLocation(start);
    task.setEndLocation(end);
    list.push_back(task);
  }
  tasks.swap(list);
}

void NioshLiftParam::writeParameters(const std::string& file) const {
  using lifting_file::Number;
  // The whole text is composed in memory first, so the target file is not touched until every
  // value is formatted.
  std::ostringstream out;
  const auto line = [&](TokenId key, const std::string& value) {
    out << getTokenStr(key) << " = " << value << "\n";
  };
  out << getTokenStr(TK_HEADER) << "\n\n";
  line(TK_VERSION, "3");
  line(TK_REVISION, "9");
  out << "\n";
  line(TK_DEPARTMENT, Quoted(department));
  line(TK_DATE, Quoted(date));
  line(TK_ANALYST, Quoted(analyst));
  line(TK_ACTIVITY, Quoted(activity));
  out << "\n";
  line(TK_NUM_DESCRIPTIONS, std::to_string(description.size()));
  for (const std::string& d : description) line(TK_DESCRIPTION, Quoted(d));
  out << "\n";
  line(TK_NUM_TASKS, std::to_string(tasks.size()));
  for (const NioshLiftTaskParam& t : tasks) {
    out << "\n";
    // These twelve keys must stay in the order in which readParameters asks for them.
    line(TK_AVERAGE_WEIGHT, Number(t.getAverageWeight()));
    line(TK_MAX_WEIGHT, Number(t.getMaxWeight()));
    line(TK_FREQUENCY, Number(t.getFrequency()));
    line(TK_LIFTDURATION, getLiftDurationStr(t.getLiftDuration()));
    line(TK_CONTROL, getControlStr(t.getControl()));
    line(TK_COUPLING_CLASS, getCouplingClassStr(t.getCouplingClass()));
    line(TK_HORIZONTAL_LOCATION_START, Number(t.getHorizontalStartLocation()));
    line(TK_VERTICAL_LOCATION_START, Number(t.getVerticalStartLocation()));
    line(TK_ASYMMETRY_ANGLE_START, Number(t.getAsymmetryStartAngle()));
    line(TK_HORIZONTAL_LOCATION_END, Number(t.getHorizontalEndLocation()));
    line(TK_VERTICAL_LOCATION_END, Number(t.getVerticalEndLocation()));
    line(TK_ASYMMETRY_ANGLE_END, Number(t.getAsymmetryEndAngle()));
  }
  // 1 stands for a failed open; other non-zero results are reported as a write failure.
  const int written = lifting_file::WriteReplacing(file, out.str());
  if (written == 1) Fail(NIOSHERR_OPEN_FILE, __LINE__);
  if (written != 0) Fail(NIOSHERR_WRITE_FILE, __LINE__);
}

// SAT text: the record calls, saving and restoring entity lists.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "platform/modeller/kinds.h"
#include "platform/modeller/sat_internal.h"
#include "platform/modeller/savres.h"

namespace {

// A version is major * 100 + minor, so 1600 is 16.0. ParseLong and ReadHeader read the same number
// back as the first word of the header.
const int kCurrentVersion = 1600;
int g_save_version = kCurrentVersion;
// Shared by saves and restores. Each successful restore replaces all four fields, so a later save
// carries the product and units of the text read last unless api_set_file_info changes them. Saves
// write their own version text and date instead of the stored ones.
FileInfo g_file_info{"Unknown", 1.0, "", ""};

const char* VersionText(int version) { return version == 700 ? "ACIS 7.0 NT" : "ACIS 16.0 NT"; }

// ------------------------------------------------------------ writing

struct Writer {
  int version = kCurrentVersion;
  std::string out;
  // Name and data are collected apart and joined by save_end, so the levels of the name and the
  // field values do not depend on the order in which they are written.
  std::string name;
  std::string data;
  // Counts every "{" written in this save. The Tokenizer numbers them in the same order when
  // reading, and the "ref" numbers are right only while both counts agree.
  int subtypes = 0;
  // Keys are compared by address, so an object used as a key has to stay alive until the save is
  // over.
  std::unordered_map<const void*, int> subtype_keys;
};
// Set only while api_save_entity_list_text runs its records; at other times the write calls raise
// SAT_WRITE_ERROR through W().
Writer* g_writer = nullptr;

Writer& W() {
  if (g_writer == nullptr) sys_error(SAT_WRITE_ERROR);
  return *g_writer;
}

// The blank goes before the word, which also separates the first field from the record name when
// save_end joins them.
void Word(const std::string& w) {
  std::string& d = W().data;
  d += ' ';
  d += w;
}

// ------------------------------------------------------------ reading

struct Token {
  std::string text;
  // Needed after parsing too: a counted string whose bytes are "#" or "{" must not be taken for
  // the end of a record or the start of a subtype.
  bool is_string;
  int subtype;  // the file-wide number of a "{", else -1
};
struct Record {
  std::string name;
  std::vector<Token> tokens;
};

// The state of one restore. `records` bounds the pointers that read_ptr accepts, `record` and
// `pos` are the read position, and `subtypes` gets one slot for each "{" while the text is split,
// before any entity reads its fields.
struct Reader {
  int version = 0;
  long records = 0;
  const Record* record = nullptr;
  std::size_t pos = 0;
  std::vector<Handle(Standard_Transient)> subtypes;
};
Reader* g_reader = nullptr;

Reader& R() {
  if (g_reader == nullptr || g_reader->record == nullptr) sys_error(SAT_READ_ERROR);
  return *g_reader;
}

// The tokens of a record do not include its closing "#", so an entity that asks for more fields
// than it has raises here and cannot run on into the next record.
const Token& Next() {
  Reader& r = R();
  if (r.pos >= r.record->tokens.size()) sys_error(SAT_READ_ERROR);
  return r.record->tokens[r.pos++];
}

const Token& NextWord() {
  const Token& t = Next();
  if (t.is_string) sys_error(SAT_READ_ERROR);
  return t;
}

long ParseLong(const std::string& s) {
  if (s.empty()) sys_error(SAT_READ_ERROR);
  // strtol reports an overflow through errno and does not clear it on success, so an old value
  // would make a good number fail.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // strtol stops at the first character it cannot use; requiring the end of the string there
  // refuses words such as "12x".
  if (errno != 0 || end == nullptr || *end != '\0') sys_error(SAT_READ_ERROR);
  return v;
}

double ParseReal(const std::string& s) {
  if (s.empty()) sys_error(SAT_READ_ERROR);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // No coordinate, parameter or tolerance is infinite or NaN (an infinite
  // interval end is written "I"): such a number is damage.
  if (end == nullptr || *end != '\0' || !std::isfinite(v)) sys_error(SAT_READ_ERROR);
  return v;
}

// Splits the text into tokens: words separated by white space, and counted
// strings "@n" followed by one blank and n bytes.
class Tokenizer {
 public:
  explicit Tokenizer(const std::string& text) : s_(text) {}
  bool next(Token& t) {
    while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
    if (pos_ >= s_.size()) return false;
    std::size_t start = pos_;
    while (pos_ < s_.size() && !IsSpace(s_[pos_])) ++pos_;
    t.text.assign(s_, start, pos_ - start);
    // A bare word cannot carry a NUL byte: it could not be written back.
    if (t.text.find('\0') != std::string::npos) sys_error(SAT_READ_ERROR);
    t.is_string = false;
    t.subtype = -1;
    if (t.text.size() > 1 && t.text[0] == '@' && AllDigits(t.text, 1)) {
      // At most "@" and nine digits pass, so the length is at most 999999999 and the conversion
      // below cannot overflow.
      if (t.text.size() > 10) sys_error(SAT_READ_ERROR);
      const std::size_t n = static_cast<std::size_t>(std::strtoul(t.text.c_str() + 1, nullptr, 10));
      // One separating blank, then the bytes.
      if (pos_ >= s_.size() || n > s_.size() - pos_ - 1) sys_error(SAT_READ_ERROR);
      // For "@3 a#b x", pos_ stands on the blank after "@3". The three bytes after it, "a#b",
      // become the text, and pos_ moves on by 1 + 3 to the blank before "x". The bytes are not
      // examined, so they may hold blanks, line breaks or "#".
      t.text.assign(s_, pos_ + 1, n);
      pos_ += 1 + n;
      t.is_string = true;
    } else if (t.text == "{") {
      t.subtype = subtypes_++;
    }
    return true;
  }

 private:
  static bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v';
  }
  static bool AllDigits(const std::string& s, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i)
      if (s[i] < '0' || s[i] > '9') return false;
    return true;
  }
  // Held by reference: the text must outlive the tokenizer.
  const std::string& s_;
  std::size_t pos_ = 0;
  int subtypes_ = 0;
};

}  // namespace

// ------------------------------------------------------------ record calls

void save_begin() {
  W().name.clear();
  W().data.clear();
}

// Does not clear the name or the data, so each record has to start with save_begin or it would
// repeat the one before.
void save_end() {
  Writer& w = W();
  w.out += w.name;
  w.out += w.data;
  w.out += " #\n";
}

// Levels are joined in call order: "plane" and then "surface" give "plane-surface". The last level
// must be the most general one, because MakeOpaque picks the kind of an unknown record by its
// ending.
void write_id_level(const char* id, int) {
  std::string& n = W().name;
  if (!n.empty()) n += '-';
  n += id;
}

void write_int(int value) { Word(std::to_string(value)); }
void write_long(long value) { Word(std::to_string(value)); }

void write_real(double value) {
  char buf[40];
  // Seventeen significant digits bring a finite double back unchanged. The longest such text has
  // 24 characters, which fits the buffer.
  std::snprintf(buf, sizeof buf, "%.17g", value);
  Word(buf);
}

void write_string(const char* value) { write_string(std::string(value ? value : "")); }

void write_string(const std::string& value) {
  std::string& d = W().data;
  d += " @";
  // The length counts bytes, not characters, and the bytes follow unescaped.
  d += std::to_string(value.size());
  d += ' ';
  d += value;
}

void write_logical(bool value, const char* false_word, const char* true_word) {
  Word(value ? true_word : false_word);
}

void write_position(const SPAposition& p) {
  write_real(p.x());
  write_real(p.y());
  write_real(p.z());
}

void write_vector(const SPAvector& v) {
  write_real(v.x());
  write_real(v.y());
  write_real(v.z());
}

void write_interval(const SPAinterval& i) {
  // An infinite end is "I" without a sign; its place tells which one is meant. From 0 to plus
  // infinity is written "F 0 I", and read_interval fills in the missing end by position.
  for (double v : {i.start_pt(), i.end_pt()}) {
    if (std::isfinite(v)) {
      Word("F");
      write_real(v);
    } else {
      Word("I");
    }
  }
}

// Adding the entity to the list is what gets it saved: the loop in api_save_entity_list_text goes
// on until it has passed every entity added on the way. Null is written "$-1".
void write_ptr(const ENTITY* e, ENTITY_LIST& list) {
  const int i = e == nullptr ? -1 : list.add(const_cast<ENTITY*>(e));
  Word("$" + std::to_string(i));
}

void write_word(const char* word) {
  // A "{" written as a plain word must be counted as well, or the numbers of all later subtypes
  // would be too low.
  if (std::strcmp(word, "{") == 0) ++W().subtypes;
  Word(word);
}

int get_save_version() { return g_writer ? g_writer->version : g_save_version; }

int read_int() {
  const long v = ParseLong(NextWord().text);
  // long may be wider than int, so values outside 32 bits are refused instead of cut. The lower
  // limit is written as a difference because 2147483648 need not fit a long.
  if (v < -2147483647L - 1 || v > 2147483647L) sys_error(SAT_READ_ERROR);
  return static_cast<int>(v);
}

long read_long() { return ParseLong(NextWord().text); }
double read_real() { return ParseReal(NextWord().text); }

std::string read_string() {
  const Token& t = Next();
  if (!t.is_string) sys_error(SAT_READ_ERROR);
  return t.text;
}

// The false word comes first, as in write_logical; any third word raises.
bool read_logical(const char* false_word, const char* true_word) {
  const Token& t = NextWord();
  if (t.text == true_word) return true;
  if (t.text == false_word) return false;
  sys_error(SAT_READ_ERROR);
}

SPAposition read_position() {
  // Read into locals because C++ does not fix the order in which constructor arguments are
  // evaluated; reading inside the call could swap coordinates. The same holds for read_vector.
  const double x = read_real();
  const double y = read_real();
  const double z = read_real();
  return SPAposition(x, y, z);
}

SPAvector read_vector() {
  const double x = read_real();
  const double y = read_real();
  const double z = read_real();
  return SPAvector(x, y, z);
}

SPAinterval read_interval() {
  // An "I" leaves the preset end in place, minus infinity for the first and plus infinity for the
  // second.
  double ends[2] = {-HUGE_VAL, HUGE_VAL};
  for (double& v : ends) {
    const Token& t = NextWord();
    if (t.text == "F")
      v = read_real();
    else if (t.text != "I")
      sys_error(SAT_READ_ERROR);
  }
  return SPAinterval(ends[0], ends[1]);
}

ENTITY* read_ptr() {
  const Token& t = NextWord();
  if (t.text.size() < 2 || t.text[0] != '$') sys_error(SAT_READ_ERROR);
  const long i = ParseLong(t.text.substr(1));
  if (i == -1) return nullptr;
  // Records may point forward, so the limit is the number of all records in the text, not of those
  // read so far. The pointers are resolved later by fix_pointers.
  if (i < 0 || i >= R().records) sys_error(SAT_BAD_POINTER);
  return ref_of_index(i);
}

std::string read_word() { return NextWord().text; }

// To be called with a count from the text before anything is sized by it. With 10 tokens left and
// 3 for each item, 3 items pass and 4 raise SAT_BAD_COUNT. Dividing what is left avoids the
// overflow that multiplying a huge count could cause.
void check_count(long count, int tokens_each) {
  Reader& r = R();
  const std::size_t left = r.record->tokens.size() - r.pos;
  if (count < 0 || tokens_each <= 0 ||
      static_cast<unsigned long>(count) > left / static_cast<std::size_t>(tokens_each))
    sys_error(SAT_BAD_COUNT);
}

bool read_more() {
  Reader& r = R();
  return r.pos < r.record->tokens.size();
}

int get_restore_version() { return g_reader ? g_reader->version : 0; }

// ------------------------------------------------------------ subtypes

int sat_subtype_written(const void* key) {
  // A result of -1 means the object has not been written in this save and needs sat_subtype_begin;
  // any other number can go to sat_subtype_ref.
  auto it = W().subtype_keys.find(key);
  return it == W().subtype_keys.end() ? -1 : it->second;
}

void sat_subtype_begin(const void* key) {
  Writer& w = W();
  // The number is taken before the count goes up, so the first "{" of a save is 0 and one nested
  // in it is 1. A null key takes a number too but cannot be found again.
  if (key != nullptr) w.subtype_keys.emplace(key, w.subtypes);
  ++w.subtypes;
  // Uses Word and not write_word, which would count the "{" a second time.
  Word("{");
}

void sat_subtype_end() { Word("}"); }

void sat_subtype_ref(int number) { Word("ref " + std::to_string(number)); }

// True means that the body follows: the caller reads it, stores the object under `number` with
// sat_set_subtype_object and closes with sat_read_subtype_end. False means that `number` names an
// object stored earlier, and there is no body or "}" to read.
bool sat_read_subtype_begin(int& number) {
  const Token& t = NextWord();
  if (t.text == "{") {
    number = t.subtype;
    return true;
  }
  if (t.text != "ref") sys_error(SAT_READ_ERROR);
  const long n = read_long();
  // The slot exists for every "{" in the text but stays null until its object is stored, so a
  // reference to a later subtype, or to one still being read, is refused.
  if (n < 0 || n >= static_cast<long>(R().subtypes.size()) || R().subtypes[n].IsNull())
    sys_error(SAT_BAD_SUBTYPE);
  number = static_cast<int>(n);
  return false;
}

void sat_read_subtype_end() {
  if (NextWord().text != "}") sys_error(SAT_READ_ERROR);
}

Handle(Standard_Transient) sat_subtype_object(int number) {
  Reader& r = R();
  if (number < 0 || number >= static_cast<int>(r.subtypes.size())) sys_error(SAT_BAD_SUBTYPE);
  return r.subtypes[number];
}

void sat_set_subtype_object(int number, const Handle(Standard_Transient) & object) {
  Reader& r = R();
  if (number >= 0 && number < static_cast<int>(r.subtypes.size())) r.subtypes[number] = object;
}

// Takes the next token of either kind and returns false at the end of the record where Next would
// raise, so a record of unknown layout can be copied token by token.
bool sat_read_raw(std::string& text, bool& is_string) {
  Reader& r = R();
  if (r.pos >= r.record->tokens.size()) return false;
  const Token& t = r.record->tokens[r.pos++];
  text = t.text;
  is_string = t.is_string;
  return true;
}

// ------------------------------------------------------------ file information

outcome api_set_file_info(unsigned mask, const FileInfo& info) {
  // Only the fields named in the mask change; the version text and the date cannot be set here.
  if (mask & FileIdent) g_file_info.product_id = info.product_id;
  if (mask & FileUnits) g_file_info.units = info.units;
  return outcome();
}

outcome api_get_file_info(FileInfo& info) {
  info = g_file_info;
  return outcome();
}

outcome api_save_version(int major, int minor) {
  if (major == -1 && minor == -1) {
    g_save_version = kCurrentVersion;
    return outcome();
  }
  const int tag = major * 100 + minor;
  // The limits on `minor` keep other pairs from giving an accepted sum: 15 and 100 would also make
  // 1600.
  if ((tag != 700 && tag != 1600) || minor < 0 || minor > 99) return outcome(BAD_VERSION);
  g_save_version = tag;
  return outcome();
}

outcome api_get_version_tag(int& tag) {
  tag = g_save_version;
  return outcome();
}

// ------------------------------------------------------------ save

namespace {

std::string DateText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm_now{};
  localtime_r(&now, &tm_now);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tm_now);
  return buf;
}

// The same counted form as write_string, but with the blank after the string, since the header has
// no record name before it.
void CountedHeaderString(std::string& out, const std::string& s) {
  out += '@';
  out += std::to_string(s.size());
  out += ' ';
  out += s;
  out += ' ';
}

}  // namespace

outcome api_save_entity_list_text(std::string& text, const ENTITY_LIST& list) {
  Writer w;
  w.version = g_save_version;
  ENTITY_LIST records;
  for (ENTITY* e = list.first(); e != nullptr; e = list.next()) records.add(e);
  // Taken before the loop, because saving adds the entities that the top level points to. The
  // header count covers only the caller's own entities, which come first.
  const int top = records.count();
  // Put back on both ways out, so a save started inside another one returns the outer writer to
  // its place.
  Writer* previous = g_writer;
  g_writer = &w;
  std::string body;
  try {
    // The count is read again on every pass since save() can make `records` grow through
    // write_ptr.
    for (int i = 0; i < records.count(); ++i) {
      w.out.clear();
      records[i]->save(records);
      body += w.out;
    }
  } catch (const modeller_error& e) {
    g_writer = previous;
    return outcome(e.number);
  }
  g_writer = previous;
  // Version, 0, number of top-level entities, 0. ReadHeader uses only the first and the third
  // number.
  std::string out = std::to_string(w.version) + " 0 " + std::to_string(top) + " 0 \n";
  CountedHeaderString(out, g_file_info.product_id);
  CountedHeaderString(out, VersionText(w.version));
  CountedHeaderString(out, DateText());
  out.back() = ' ';
  out += '\n';
  char units[64];
  std::snprintf(units, sizeof units, "%.17g 9.9999999999999995e-07 1e-10 \n", g_file_info.units);
  out += units;
  out += body;
  out += "End-of-ACIS-data \n";
  // The caller's text is replaced only now, so a failed save leaves it as it was.
  text.swap(out);
  return outcome();
}

outcome api_save_entity_list(FILE* fp, bool, const ENTITY_LIST& list) {
  if (fp == nullptr) return outcome(SAT_WRITE_ERROR);
  std::string text;
  outcome result = api_save_entity_list_text(text, list);
  if (!result.ok()) return result;
  // The whole text exists before the first byte is written, so an entity that cannot be saved
  // leaves the file untouched.
  if (std::fwrite(text.data(), 1, text.size(), fp) != text.size()) return outcome(SAT_WRITE_ERROR);
  return outcome();
}

// ------------------------------------------------------------ restore

namespace {

// Drops the uses an entity holds without freeing what it uses.
class UseDropper : public ref_visitor {
 public:
  void ptr(ENTITY*& slot, ref_role role, bool (*)(const ENTITY*)) override {
    if (slot && role == REF_USE) slot->remove(false);
  }
};

// Every successor chain must end or come back to its start; attribute
// chains must end.
template <class Next>
void CheckChains(const std::vector<ENTITY*>& all, bool (*is_member)(const ENTITY*), Next next,
                 bool ring_allowed) {
  enum { kEnds = 1, kRing = 2 };
  // Keeps the verdict of every entity already walked, so that later starts stop there and each
  // entity is followed only once.
  std::unordered_map<const ENTITY*, int> state;
  for (ENTITY* start : all) {
    if (!is_member(start) || state.count(start)) continue;
    std::unordered_map<const ENTITY*, std::size_t> path;
    std::vector<ENTITY*> order;
    ENTITY* e = start;
    int verdict = 0;
    while (true) {
      if (e == nullptr) {
        verdict = kEnds;
        break;
      }
      auto known = state.find(e);
      if (known != state.end()) {
        // Reaching a known ring from outside means that two entities have the same successor, one
        // of them not on the ring. Joining a chain that is known to end is accepted.
        if (known->second == kRing) sys_error(SAT_OPEN_CHAIN);
        verdict = kEnds;
        break;
      }
      if (path.count(e)) {
        // A to B to C and back to A is a ring. A to B to C and back to B never returns to A and is
        // refused, even where rings are allowed.
        if (e != start || !ring_allowed) sys_error(SAT_OPEN_CHAIN);
        verdict = kRing;
        break;
      }
      path.emplace(e, order.size());
      order.push_back(e);
      e = next(e);
    }
    for (ENTITY* p : order) state[p] = verdict;
  }
}

template <class T>
bool IsA(const ENTITY* e) {
  return dynamic_cast<const T*>(e) != nullptr;
}

// Collects the exclusive parts of an entity.
class OwnCollector : public ref_visitor {
 public:
  explicit OwnCollector(std::unordered_set<const ENTITY*>& seen) : seen_(seen) {}
  // The set is shared by all entities visited, so a second REF_OWN slot holding the same part
  // raises, whether it lies in the same entity or in another.
  void ptr(ENTITY*& slot, ref_role role, bool (*)(const ENTITY*)) override {
    if (slot != nullptr && role == REF_OWN && !seen_.insert(slot).second)
      sys_error(SAT_SHARED_PART);
  }

 private:
  std::unordered_set<const ENTITY*>& seen_;
};

// Runs once fix_pointers has turned the pointers into entities. The chain checks must stay first:
// the loops over attributes further down would not end on a chain that runs in a circle.
void CheckStructure(const std::vector<ENTITY*>& all) {
  std::unordered_set<const ENTITY*> owned;
  OwnCollector own(owned);
  for (ENTITY* e : all) e->all_fields(own);
  CheckChains(
      all, IsA<COEDGE>, [](ENTITY* e) -> ENTITY* { return static_cast<COEDGE*>(e)->next(); }, true);
  CheckChains(
      all, IsA<LOOP>, [](ENTITY* e) -> ENTITY* { return static_cast<LOOP*>(e)->next(); }, true);
  CheckChains(
      all, IsA<FACE>, [](ENTITY* e) -> ENTITY* { return static_cast<FACE*>(e)->next(); }, true);
  CheckChains(
      all, IsA<WIRE>, [](ENTITY* e) -> ENTITY* { return static_cast<WIRE*>(e)->next(); }, true);
  CheckChains(
      all, IsA<LUMP>, [](ENTITY* e) -> ENTITY* { return static_cast<LUMP*>(e)->next(); }, true);
  CheckChains(
      all, IsA<SHELL>, [](ENTITY* e) -> ENTITY* { return static_cast<SHELL*>(e)->next(); }, true);
  CheckChains(
      all, IsA<SUBSHELL>, [](ENTITY* e) -> ENTITY* { return static_cast<SUBSHELL*>(e)->sibling(); },
      true);
  CheckChains(
      all, IsA<SUBSHELL>, [](ENTITY* e) -> ENTITY* { return static_cast<SUBSHELL*>(e)->child(); },
      false);
  CheckChains(
      all, IsA<ATTRIB>, [](ENTITY* e) -> ENTITY* { return static_cast<ATTRIB*>(e)->next(); },
      false);
  // An attribute chain belongs to its owner alone: every attribute on the
  // chain of e names e as its owner, and the chain links back.
  std::unordered_set<const ENTITY*> chained;
  for (ENTITY* e : all) {
    const ATTRIB* prev = nullptr;
    for (ATTRIB* a = e->attrib(); a != nullptr; a = a->next()) {
      // `prev` starts as null, so the first attribute on a chain must have no predecessor.
      if (a->entity() != e || a->previous() != prev) sys_error(SAT_WRONG_KIND);
      chained.insert(a);
      prev = a;
    }
  }
  // Attributes that name an owner must be on its chain.
  for (ENTITY* e : all) {
    ATTRIB* a = dynamic_cast<ATTRIB*>(e);
    if (a != nullptr && a->entity() != nullptr && !chained.count(a)) sys_error(SAT_WRONG_KIND);
  }
  // Groups and memberships agree (each side is completed from the other).
  for (ENTITY* e : all) {
    SPAGROUP* g = dynamic_cast<SPAGROUP*>(e);
    if (g == nullptr) continue;
    ENTITY_LIST members;
    g->get_members(members);
    for (ENTITY* m = members.first(); m != nullptr; m = members.next()) {
      // A group cannot contain itself, and attributes cannot be members.
      if (m == g || IsA<ATTRIB>(m)) sys_error(SAT_WRONG_KIND);
      bool has = false;
      for (ATTRIB* a = m->attrib(); a != nullptr && !has; a = a->next()) {
        auto* c = dynamic_cast<ATTRIB_SPACOLLECTION*>(a);
        has = c != nullptr && c->get_group() == g;
      }
      if (!has) new ATTRIB_SPACOLLECTION(m, g);
    }
  }
  for (ENTITY* e : all) {
    // The other direction: an attribute may name a group that does not list its owner, and the
    // owner is then added to the group.
    auto* c = dynamic_cast<ATTRIB_SPACOLLECTION*>(e);
    if (c != nullptr && c->get_group() != nullptr && c->entity() != nullptr &&
        !c->get_group()->is_member(c->entity()))
      c->get_group()->add_member_entry(c->entity());
  }
}

ENTITY* MakeOpaque(const std::string& name) {
  auto ends = [&](const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
  };
  // Only the end of the name counts, so unknown levels in front do not matter. A bare "attrib" is
  // accepted too, while a bare "curve" or "surface" becomes an OPAQUE_ENTITY.
  if (ends("-attrib") || name == "attrib") {
    auto* o = new OPAQUE_ATTRIB;
    o->set_record_name(name);
    return o;
  }
  if (ends("-curve")) {
    auto* o = new OPAQUE_CURVE;
    o->set_record_name(name);
    return o;
  }
  if (ends("-surface")) {
    auto* o = new OPAQUE_SURFACE;
    o->set_record_name(name);
    return o;
  }
  auto* o = new OPAQUE_ENTITY;
  o->set_record_name(name);
  return o;
}

// The start of a history section ends the reading as well; nothing after it is looked at.
bool IsEndMarker(const std::string& w) {
  return w == "End-of-ACIS-data" || w == "End-of-ASM-data" || w == "Begin-of-ACIS-History-Data";
}

}  // namespace

namespace {

// The header: version, counts, the three strings and the three reals.
// Raises on text that is no header; `version` and `top` (the number of
// top-level records) as it says.
void ReadHeader(Tokenizer& tok, FileInfo& info, int& version, long& top) {
  Token t;
  long header[4] = {0, 0, 0, 0};
  for (long& h : header) {
    if (!tok.next(t) || t.is_string) sys_error(SAT_READ_ERROR);
    h = ParseLong(t.text);
  }
  version = static_cast<int>(header[0]);
  if (header[0] < 700 || header[0] > 100000) sys_error(BAD_VERSION);
  top = header[2];
  std::string strings[3];
  for (std::string& s : strings) {
    if (!tok.next(t) || !t.is_string) sys_error(SAT_READ_ERROR);
    s = t.text;
  }
  double reals[3];
  for (double& r : reals) {
    if (!tok.next(t) || t.is_string) sys_error(SAT_READ_ERROR);
    r = ParseReal(t.text);
  }
  // Filled in only after the whole header has been read. Of the three reals just the first, the
  // units, is kept.
  info.product_id = strings[0];
  info.acis_version = strings[1];
  info.date = strings[2];
  info.units = reals[0];
}

}  // namespace

outcome api_read_file_info_text(const std::string& text, FileInfo& info) {
  try {
    // Only the header is split into tokens, so damage in the records after it goes unnoticed here.
    Tokenizer tok(text);
    FileInfo read;
    int version = 0;
    long top = 0;
    ReadHeader(tok, read, version, top);
    info = read;
  } catch (const modeller_error& e) {
    return outcome(e.number);
  }
  return outcome();
}

// Splits the text into records, makes one entity for each, reads their fields, resolves the
// pointers and checks the structure; then it keeps what the top level reaches. `list` and the
// stored file information change only on success.
outcome api_restore_entity_list_text(const std::string& text, ENTITY_LIST& list) {
  Reader reader;
  std::vector<Record> records;
  FileInfo info;
  long top = 0;
  try {
    Tokenizer tok(text);
    Token t;
    ReadHeader(tok, info, reader.version, top);
    bool ended = false;
    while (tok.next(t)) {
      if (t.is_string) sys_error(SAT_READ_ERROR);
      if (IsEndMarker(t.text)) {
        ended = true;
        break;
      }
      if (t.text.size() > 1 && t.text[0] == '-' && t.text[1] >= '0' && t.text[1] <= '9') {
        // A record number of later versions.
        if (!tok.next(t) || t.is_string) sys_error(SAT_NO_END);
      }
      Record rec;
      rec.name = t.text;
      bool closed = false;
      while (tok.next(t)) {
        if (!t.is_string && t.text == "#") {
          closed = true;
          break;
        }
        rec.tokens.push_back(t);
        // Numbers rise by one, so after subtype 4 there are 5 slots.
        if (t.subtype >= 0) reader.subtypes.resize(t.subtype + 1);
      }
      if (!closed) sys_error(SAT_NO_END);
      records.push_back(std::move(rec));
    }
    if (!ended) sys_error(SAT_NO_END);
  } catch (const modeller_error& e) {
    // No entity has been made yet, so there is nothing to free.
    return outcome(e.number);
  }

  reader.records = static_cast<long>(records.size());
  std::vector<ENTITY*> made;
  made.reserve(records.size());
  Reader* previous = g_reader;
  g_reader = &reader;
  err_mess_type failure = 0;
  try {
    // All entities are made before any field is read, so that made[i] belongs to records[i] and a
    // "$i" pointing forward has an entity to resolve to.
    for (const Record& rec : records) {
      const entity_class* cls = find_entity_class(rec.name);
      made.push_back(cls != nullptr && cls->make != nullptr ? cls->make() : MakeOpaque(rec.name));
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      reader.record = &records[i];
      reader.pos = 0;
      made[i]->restore_common();
    }
    // From here on a read call raises SAT_READ_ERROR instead of taking tokens of the last record.
    reader.record = nullptr;
    for (ENTITY* e : made) e->fix_pointers(made.data(), SCAN_SAVE);
    CheckStructure(made);
    // The header counts the records that stand on their own at the start.
    // A count beyond them takes in the parts the top level holds, among
    // them attributes, which belong to their owners alone: the file is
    // damaged, and it is refused rather than read with parts torn off.
    if (top > static_cast<long>(made.size())) sys_error(SAT_TOP_COUNT);
    for (long i = 0; i < top; ++i) {
      const ATTRIB* a = dynamic_cast<const ATTRIB*>(made[i]);
      if (a != nullptr && a->entity() != nullptr) sys_error(SAT_TOP_LEVEL_PART);
    }
  } catch (const modeller_error& e) {
    failure = e.number;
  } catch (const std::bad_alloc&) {
    // Running out of memory here is reported as a bad count.
    failure = SAT_BAD_COUNT;
  }
  g_reader = previous;
  if (failure != 0) {
    // The failure may have come before fix_pointers, so the pointer slots can still hold what
    // read_ptr put there and must not be followed.
    for (ENTITY* e : made) sat_delete_unlinked(e);
    return outcome(failure);
  }

  // The top-level entities: the first records as the header counts them,
  // else the bodies.
  std::vector<ENTITY*> result;
  if (top > 0) {
    for (long i = 0; i < top; ++i) result.push_back(made[i]);
  } else {
    // A header count of zero or less names no top-level records, so every body in the text is
    // returned.
    for (ENTITY* e : made)
      if (IsA<BODY>(e)) result.push_back(e);
  }
  // What the top level does not reach is not kept.
  ENTITY_LIST roots;
  for (ENTITY* e : result) roots.add(e);
  const std::vector<ENTITY*> kept = reached_entities(roots);
  const std::unordered_set<const ENTITY*> reached(kept.begin(), kept.end());
  for (ENTITY* e : made) {
    if (reached.count(e)) continue;
    // Uses are dropped in a pass of their own before anything is deleted: an unreached entity may
    // use another unreached one, which has to exist while its use is removed.
    UseDropper d;
    e->all_fields(d);
  }
  for (ENTITY* e : made)
    if (!reached.count(e)) sat_delete_unlinked(e);
  for (ENTITY* e : result) list.add(e);
  g_file_info.product_id = info.product_id;
  g_file_info.units = info.units;
  g_file_info.acis_version = info.acis_version;
  g_file_info.date = info.date;
  return outcome();
}

outcome api_restore_entity_list(FILE* fp, bool, ENTITY_LIST& list) {
  if (fp == nullptr) return outcome(SAT_READ_ERROR);
  std::string text;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
  // Reading starts at the current file position and goes to the end. A read that fails looks like
  // the end of the file, and text cut off before its end marker is refused.
  return api_restore_entity_list_text(text, list);
}

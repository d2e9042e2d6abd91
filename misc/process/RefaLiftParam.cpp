/*
 * Keeps the parameters of one REFA lifting task and moves them between three forms: this object, a
 * C record that owns its strings, and a text file of keys and values. Values from a record are
 * checked together before any is stored, while values from a file pass through the setters one by
 * one. Reader and writer go through the keys in the same fixed order. The token table ties that
 * order to the TokenId values, so these parts have to change together.
 */
#include "misc/process/RefaLiftParam.h"

#include <map>
#include <sstream>

#include "base/memory.h"
#include "base/str.h"
#include "misc/cfg_scanner.h"
#include "misc/process/errors.h"
#include "misc/process/lifting_file.h"

namespace {
const char kModule[] = "RefaLiftParam";

// Being noreturn, it lets a failed check end a function that has a result.
[[noreturn]] void Fail(tRefaError code, int line) { throw RefaError(code, kModule, line); }

// The position of a word is its TokenId, used directly as index by the writer. Depth I, depth II
// and height of a position must stay next to each other, since position handling counts on from
// the first one.
const char* const kTokens[] = {"REFALIFTPARAMDESCRIPTION",
                               "VERSION",
                               "REVISION",
                               "ORIGINATOR",
                               "DATE",
                               "COST_CENTER",
                               "COST_OBJECT",
                               "ARTICLE",
                               "OPERATION",
                               "ARTICLE_LENGTH",
                               "ARTICLE_WIDTH",
                               "ARTICLE_HEIGHT",
                               "ARTICLE_WEIGHT",
                               "NUM_PERSONS",
                               "TRAINING_STATE",
                               "AGE_OF_PERSON",
                               "NUM_HANDS",
                               "EXTRA_WORK",
                               "FREQUENCY",
                               "PERIOD",
                               "CONST_DISTANCE",
                               "INITPOS_FIRST_DEPTH_I",
                               "INITPOS_FIRST_DEPTH_II",
                               "INITPOS_FIRST_HEIGHT",
                               "ENDPOS_FIRST_DEPTH_I",
                               "ENDPOS_FIRST_DEPTH_II",
                               "ENDPOS_FIRST_HEIGHT",
                               "INITPOS_SECOND_DEPTH_I",
                               "INITPOS_SECOND_DEPTH_II",
                               "INITPOS_SECOND_HEIGHT",
                               "ENDPOS_SECOND_DEPTH_I",
                               "ENDPOS_SECOND_DEPTH_II",
                               "ENDPOS_SECOND_HEIGHT",
                               "PEAK",
                               "PEAKPOS_I",
                               "PEAKPOS_II"};
// The position is the numeric training state, which RefaLiftCalc also uses to pick its factor.
const char* const kTraining[] = {"WELL_TRAINED", "MEDIUM_TRAINED", "WEAK_TRAINED"};

struct Maps {
  std::map<std::string, int> tokens;
  std::map<std::string, int> training;
};
const Maps& TheMaps() {
  // Built once, at first use, to turn words back into positions. The loop bounds 36 and 3 must
  // match the lengths of the arrays above.
  static const Maps maps = [] {
    Maps m;
    for (int i = 0; i < 36; ++i) m.tokens[kTokens[i]] = i;
    for (int i = 0; i < 3; ++i) m.training[kTraining[i]] = i;
    return m;
  }();
  return maps;
}

char* NewText(const std::string& s) {
  // The copy belongs to the record that receives it and is released by clearParameters with
  // StrFreeF2, the counterpart of this call.
  char* copy = StrNewF2(s.c_str(), __FILE__, __LINE__);
  if (copy == nullptr) throw ProcessError(PROCERR_OUT_OF_MEMORY, kModule, __LINE__);
  return copy;
}

// A null pointer in a record counts as an empty text; building a std::string from null would be
// undefined.
std::string Text(const char* p) { return p ? std::string(p) : std::string(); }

// A text the reader gets back: a double quote becomes an apostrophe, a
// line break a blank.
std::string Quoted(std::string text) {
  // For example, 12" box is written as "12' box", so such a text comes back slightly changed.
  for (char& c : text) {
    if (c == '"') c = '\'';
    if (c == '\n' || c == '\r') c = ' ';
  }
  return "\"" + text + "\"";
}

class FileReader {
 public:
  // Keeps a reference only, so the reader must outlive this object.
  explicit FileReader(lifting_file::Reader& reader) : reader_(reader) {}
  RefaLiftParam::TokenId readKey() {
    const lifting_file::Token t = reader_.next();
    if (t.kind == CFG_TOKEN_EOF) return RefaLiftParam::TK_EOF;
    if (t.kind != CFG_TOKEN_WORD) return RefaLiftParam::TK_UNKNOWN;
    const RefaLiftParam::TokenId id = RefaLiftParam::getTokenId(t.text);
    // The header word stands alone in the file; the other known keys must be followed by an equals
    // sign, which is consumed here.
    if (id == RefaLiftParam::TK_UNKNOWN || id == RefaLiftParam::TK_HEADER) return id;
    if (reader_.next().kind != CFG_TOKEN_EQUALS) return RefaLiftParam::TK_UNKNOWN;
    return id;
  }
  void key(RefaLiftParam::TokenId expected) {
    // Keys have a fixed place, so a missing, repeated or misplaced key ends reading with a format
    // error. The end of the file does too, as TK_EOF is not the expected key.
    if (readKey() != expected) Fail(REFAERR_FILE_FORMAT, __LINE__);
  }
  lifting_file::Token value(RefaLiftParam::TokenId k, int kind) {
    key(k);
    lifting_file::Token t = reader_.next();
    // The kind must match exactly: a number where a quoted text belongs is refused, not converted.
    if (t.kind != kind) Fail(REFAERR_FILE_FORMAT, __LINE__);
    return t;
  }
  double number(RefaLiftParam::TokenId k) { return value(k, CFG_TOKEN_NUMBER).number; }
  int integer(RefaLiftParam::TokenId k) {
    int n = 0;
    // The file has one kind of number, so whole numbers are read as double and then converted; a
    // value IntegerPart refuses is a format error.
    if (!lifting_file::IntegerPart(number(k), n)) Fail(REFAERR_FILE_FORMAT, __LINE__);
    return n;
  }
  std::string text(RefaLiftParam::TokenId k) { return value(k, CFG_TOKEN_STRING).text; }
  std::string word(RefaLiftParam::TokenId k) { return value(k, CFG_TOKEN_WORD).text; }
  // Reads three entries in a row and derives the second and third key from the first.
  // INITPOS_FIRST_DEPTH_I thus leads on to INITPOS_FIRST_DEPTH_II and INITPOS_FIRST_HEIGHT.
  tRefaLiftingDistance position(RefaLiftParam::TokenId first) {
    tRefaLiftingDistance d{};
    d.depthI = number(first);
    d.depthII = number(static_cast<RefaLiftParam::TokenId>(first + 1));
    d.height = number(static_cast<RefaLiftParam::TokenId>(first + 2));
    return d;
  }

 private:
  lifting_file::Reader& reader_;
};
}  // namespace

// ------------------------------------------------------------ values

#define KORVEL_REFA_SETTER(Name, Type, Member, Check, Code) \
  void RefaLiftParam::Name(Type v) {                        \
    if (!Check(v)) Fail(Code, __LINE__);                    \
    Member = v;                                             \
  }
// Each generated setter tests before it assigns, so after an error the old value is still there.
// The error code tells which value was refused, even where several setters share one check.
KORVEL_REFA_SETTER(setArticleLength, double, articleLength, checkArticleDimension,
                   REFAERR_ARTICLE_LENGTH)
KORVEL_REFA_SETTER(setArticleWidth, double, articleWidth, checkArticleDimension,
                   REFAERR_ARTICLE_WIDTH)
KORVEL_REFA_SETTER(setArticleHeight, double, articleHeight, checkArticleDimension,
                   REFAERR_ARTICLE_HEIGHT)
KORVEL_REFA_SETTER(setArticleWeight, double, articleWeight, checkArticleDimension,
                   REFAERR_ARTICLE_WEIGHT)
KORVEL_REFA_SETTER(setAge, double, age, checkAgeOfPersons, REFAERR_AGE)
KORVEL_REFA_SETTER(setNumPersons, int, numPersons, checkNumPersons, REFAERR_NUM_PERSONS)
KORVEL_REFA_SETTER(setNumHands, int, numHands, checkNumHands, REFAERR_NUM_HANDS)
KORVEL_REFA_SETTER(setFrequency, double, frequency, checkLiftFrequency, REFAERR_FREQUENCY)
KORVEL_REFA_SETTER(setPeriod, double, period, checkLiftPeriod, REFAERR_PERIOD)
KORVEL_REFA_SETTER(setFirstInitPos, const tRefaLiftingDistance&, firstInitPos, checkLiftDistance,
                   REFAERR_LIFT_POSITION)
KORVEL_REFA_SETTER(setFirstEndPos, const tRefaLiftingDistance&, firstEndPos, checkLiftDistance,
                   REFAERR_LIFT_POSITION)
KORVEL_REFA_SETTER(setSecondInitPos, const tRefaLiftingDistance&, secondInitPos, checkLiftDistance,
                   REFAERR_LIFT_POSITION)
KORVEL_REFA_SETTER(setSecondEndPos, const tRefaLiftingDistance&, secondEndPos, checkLiftDistance,
                   REFAERR_LIFT_POSITION)
KORVEL_REFA_SETTER(setPeakPos, const tRefaPeakPosition&, peakPos, checkLiftPosition,
                   REFAERR_PEAK_POSITION)
#undef KORVEL_REFA_SETTER

bool RefaLiftParam::checkLiftDistance(const tRefaLiftingDistance& d) {
  // Comparisons with not-a-number are false, so such a coordinate is refused along with negative
  // ones. Zero is allowed.
  return d.depthI >= 0.0 && d.depthII >= 0.0 && d.height >= 0.0;
}

bool RefaLiftParam::checkLiftPosition(const tRefaPeakPosition& p) {
  return p.depth >= 0.0 && p.height >= 0.0;
}

RefaLiftParam::AgeGroup RefaLiftParam::getAgeGroup() const {
  if (!checkAgeOfPersons(age)) Fail(REFAERR_AGE, __LINE__);
  // The tests rely on their ascending order, and each limit belongs to the older group: 18.9 is
  // still AGE_15_18, 19.0 is AGE_19_35 and 56.0 is AGE_56.
  if (age < 19.0) return AGE_15_18;
  if (age < 36.0) return AGE_19_35;
  if (age < 46.0) return AGE_36_45;
  if (age < 56.0) return AGE_46_55;
  return AGE_56;
}

// ------------------------------------------------------------ records

void RefaLiftParam::setParameters(const tRefaParam& r) {
  const tRefaArticleParams& a = r.articleParams;
  const tRefaLiftingDist& d = r.liftingDist;
  // All checks come before the first assignment, so a refused record leaves the object as it was.
  // New checks belong in this block, not between the assignments below.
  if (!checkArticleDimension(a.length)) Fail(REFAERR_ARTICLE_LENGTH, __LINE__);
  if (!checkArticleDimension(a.width)) Fail(REFAERR_ARTICLE_WIDTH, __LINE__);
  if (!checkArticleDimension(a.height)) Fail(REFAERR_ARTICLE_HEIGHT, __LINE__);
  if (!checkArticleDimension(a.weight)) Fail(REFAERR_ARTICLE_WEIGHT, __LINE__);
  if (!checkAgeOfPersons(r.personParams.age)) Fail(REFAERR_AGE, __LINE__);
  if (!checkLiftFrequency(r.liftingParams.frequency)) Fail(REFAERR_FREQUENCY, __LINE__);
  if (!checkLiftPeriod(r.liftingParams.period)) Fail(REFAERR_PERIOD, __LINE__);
  if (!checkLiftDistance(d.firstInitPos) || !checkLiftDistance(d.firstEndPos)) {
    Fail(REFAERR_LIFT_POSITION, __LINE__);
  }
  // The second positions matter only when the distance is not constant. Otherwise they may hold
  // anything, as they are not copied either.
  if (d.constDistance == 0 &&
      (!checkLiftDistance(d.secondInitPos) || !checkLiftDistance(d.secondEndPos))) {
    Fail(REFAERR_LIFT_POSITION, __LINE__);
  }
  // The peak position follows the same pattern: it is checked and copied only with the peak flag
  // set.
  if (d.peak != 0 && !checkLiftPosition(d.peakPos)) Fail(REFAERR_PEAK_POSITION, __LINE__);
  const tRefaGeneralParams& g = r.generalParams;
  // The texts are copied, so the record keeps its own strings and may be cleared afterwards.
  originator = Text(g.originator);
  date = Text(g.date);
  costCenter = Text(g.costCenter);
  costObject = Text(g.costObject);
  article = Text(g.article);
  operation = Text(g.operation);
  articleLength = a.length;
  articleWidth = a.width;
  articleHeight = a.height;
  articleWeight = a.weight;
  numPersons = r.personParams.numPersons;
  trainingState = r.personParams.trainingState;
  age = r.personParams.age;
  numHands = r.liftingParams.numHands;
  extraWork = r.liftingParams.extraWork != 0;
  frequency = r.liftingParams.frequency;
  period = r.liftingParams.period;
  constDistance = d.constDistance != 0;
  firstInitPos = d.firstInitPos;
  firstEndPos = d.firstEndPos;
  // With a constant distance, the second positions stored earlier stay unchanged.
  if (!constDistance) {
    secondInitPos = d.secondInitPos;
    secondEndPos = d.secondEndPos;
  }
  peak = d.peak != 0;
  if (peak) peakPos = d.peakPos;
}

void RefaLiftParam::getParameters(tRefaParam& record) const {
  tRefaParam r{};
  // Sets the string pointers to null first, so that the cleanup below can tell copied texts from
  // those not reached yet.
  initParameters(r);
  try {
    r.generalParams.originator = NewText(originator);
    r.generalParams.date = NewText(date);
    r.generalParams.costCenter = NewText(costCenter);
    r.generalParams.costObject = NewText(costObject);
    r.generalParams.article = NewText(article);
    r.generalParams.operation = NewText(operation);
  } catch (...) {
    // If the fourth copy fails, the first three are freed here and the caller's record has not
    // been touched.
    clearParameters(r);
    throw;
  }
  r.articleParams = {articleLength, articleWidth, articleHeight, articleWeight};
  r.personParams.numPersons = numPersons;
  r.personParams.trainingState = trainingState;
  r.personParams.age = age;
  r.liftingParams.numHands = numHands;
  r.liftingParams.extraWork = extraWork ? 1 : 0;
  r.liftingParams.frequency = frequency;
  r.liftingParams.period = period;
  r.liftingDist.constDistance = constDistance ? 1 : 0;
  r.liftingDist.firstInitPos = firstInitPos;
  r.liftingDist.firstEndPos = firstEndPos;
  r.liftingDist.secondInitPos = secondInitPos;
  r.liftingDist.secondEndPos = secondEndPos;
  r.liftingDist.peak = peak ? 1 : 0;
  r.liftingDist.peakPos = peakPos;
  // Hands the six strings over to the caller, who releases them with clearParameters. Strings the
  // record held before are not freed here, so a used record has to be cleared first.
  record = r;
}

void RefaLiftParam::initParameters(tRefaParam& r) {
  // Takes the defaults from a default-built object, so they are defined in one place. Fields not
  // listed below, such as frequency and period, become zero.
  const RefaLiftParam defaults;
  // Overwrites string pointers without freeing them. A record that owns texts goes through
  // clearParameters instead.
  r = tRefaParam{};
  r.personParams.numPersons = defaults.numPersons;
  r.personParams.trainingState = defaults.trainingState;
  r.personParams.age = defaults.age;
  r.liftingParams.numHands = defaults.numHands;
  r.liftingParams.extraWork = defaults.extraWork ? 1 : 0;
  r.liftingDist.constDistance = defaults.constDistance ? 1 : 0;
  r.liftingDist.peak = defaults.peak ? 1 : 0;
}

void RefaLiftParam::clearParameters(tRefaParam& r) {
  tRefaGeneralParams& g = r.generalParams;
  for (char** p :
       {&g.originator, &g.date, &g.costCenter, &g.costObject, &g.article, &g.operation}) {
    if (*p != nullptr) StrFreeF2(p, __FILE__, __LINE__);
  }
  // Also sets the freed pointers to null, so clearing the same record twice does no harm.
  initParameters(r);
}

// ------------------------------------------------------------ file

std::string RefaLiftParam::getTokenStr(TokenId id) {
  // An id outside the table gives an empty text instead of an access past the array.
  return id >= 0 && id < 36 ? kTokens[id] : std::string();
}

RefaLiftParam::TokenId RefaLiftParam::getTokenId(const std::string& text) {
  const auto& tokens = TheMaps().tokens;
  const auto it = tokens.find(text);
  return it == tokens.end() ? TK_UNKNOWN : static_cast<TokenId>(it->second);
}

std::string RefaLiftParam::getTrainingStateStr(tRefaTrainingState v) {
  return v >= 0 && v < 3 ? kTraining[v] : std::string();
}

tRefaTrainingState RefaLiftParam::getTrainingState(const std::string& text) {
  const auto& training = TheMaps().training;
  const auto it = training.find(text);
  // A word that is not in the table is no error; it counts as RTS_WELL_TRAINED.
  return it == training.end() ? RTS_WELL_TRAINED : static_cast<tRefaTrainingState>(it->second);
}

void RefaLiftParam::readParameters(const std::string& file) {
  lifting_file::Reader input;
  if (!input.open(file)) Fail(REFAERR_OPEN_FILE, __LINE__);
  FileReader in(input);
  in.key(TK_HEADER);
  // Version and revision must be present and numeric, but their values are not used.
  in.number(TK_VERSION);
  in.number(TK_REVISION);
  // From here on, each value is stored as soon as it is read. After an error further down, the
  // values before it remain set, so a caller who needs the old ones reads into a separate object.
  setOriginator(in.text(TK_ORIGINATOR));
  setDate(in.text(TK_DATE));
  setCostCenter(in.text(TK_COST_CENTER));
  setCostObject(in.text(TK_COST_OBJECT));
  setArticle(in.text(TK_ARTICLE));
  setOperation(in.text(TK_OPERATION));
  setArticleLength(in.number(TK_ARTICLE_LENGTH));
  setArticleWidth(in.number(TK_ARTICLE_WIDTH));
  setArticleHeight(in.number(TK_ARTICLE_HEIGHT));
  setArticleWeight(in.number(TK_ARTICLE_WEIGHT));
  setNumPersons(in.integer(TK_NUM_PERSONS));
  setTrainingState(getTrainingState(in.word(TK_TRAINING_STATE)));
  setAge(in.number(TK_AGE_OF_PERSON));
  setNumHands(in.integer(TK_NUM_HANDS));
  setExtraWork(in.integer(TK_EXTRA_WORK) != 0);
  setFrequency(in.number(TK_FREQUENCY));
  setPeriod(in.number(TK_PERIOD));
  setConstDistance(in.integer(TK_CONST_DISTANCE) != 0);
  setFirstInitPos(in.position(TK_INITPOS_FIRST_DEPTH_I));
  setFirstEndPos(in.position(TK_ENDPOS_FIRST_DEPTH_I));
  // Uses the flag read just before: with a constant distance, the file has no second positions and
  // the next key is PEAK. The writer leaves them out under the same condition.
  if (!constDistance) {
    setSecondInitPos(in.position(TK_INITPOS_SECOND_DEPTH_I));
    setSecondEndPos(in.position(TK_ENDPOS_SECOND_DEPTH_I));
  }
  setPeak(in.integer(TK_PEAK) != 0);
  // The two peak keys are expected only after a PEAK value other than 0.
  if (peak) {
    tRefaPeakPosition p{};
    p.depth = in.number(TK_PEAKPOS_I);
    p.height = in.number(TK_PEAKPOS_II);
    setPeakPos(p);
  }
}

void RefaLiftParam::writeParameters(const std::string& file) const {
  using lifting_file::Number;
  // The whole text is composed in memory first, so the file is touched by the single call at the
  // end.
  std::ostringstream out;
  const auto line = [&](TokenId key, const std::string& value) {
    // Gives lines such as NUM_HANDS = 2, the key, equals sign and value that the reader expects.
    out << kTokens[key] << " = " << value << "\n";
  };
  const auto position = [&](TokenId first, const tRefaLiftingDistance& d) {
    line(first, Number(d.depthI));
    line(static_cast<TokenId>(first + 1), Number(d.depthII));
    line(static_cast<TokenId>(first + 2), Number(d.height));
  };
  out << kTokens[TK_HEADER] << "\n\n";
  // Fixed numbers, written whatever file the values were read from.
  line(TK_VERSION, "3");
  line(TK_REVISION, "9");
  out << "\n";
  // The texts have to be quoted because the reader accepts only string tokens for these six keys.
  line(TK_ORIGINATOR, Quoted(originator));
  line(TK_DATE, Quoted(date));
  line(TK_COST_CENTER, Quoted(costCenter));
  line(TK_COST_OBJECT, Quoted(costObject));
  line(TK_ARTICLE, Quoted(article));
  line(TK_OPERATION, Quoted(operation));
  out << "\n";
  line(TK_ARTICLE_LENGTH, Number(articleLength));
  line(TK_ARTICLE_WIDTH, Number(articleWidth));
  line(TK_ARTICLE_HEIGHT, Number(articleHeight));
  line(TK_ARTICLE_WEIGHT, Number(articleWeight));
  out << "\n";
  line(TK_NUM_PERSONS, std::to_string(numPersons));
  line(TK_TRAINING_STATE, getTrainingStateStr(trainingState));
  line(TK_AGE_OF_PERSON, Number(age));
  out << "\n";
  line(TK_NUM_HANDS, std::to_string(numHands));
  // Flags are written as 1 or 0; the reader takes any whole number other than 0 as set.
  line(TK_EXTRA_WORK, extraWork ? "1" : "0");
  line(TK_FREQUENCY, Number(frequency));
  line(TK_PERIOD, Number(period));
  out << "\n";
  line(TK_CONST_DISTANCE, constDistance ? "1" : "0");
  position(TK_INITPOS_FIRST_DEPTH_I, firstInitPos);
  position(TK_ENDPOS_FIRST_DEPTH_I, firstEndPos);
  if (!constDistance) {
    position(TK_INITPOS_SECOND_DEPTH_I, secondInitPos);
    position(TK_ENDPOS_SECOND_DEPTH_I, secondEndPos);
  }
  line(TK_PEAK, peak ? "1" : "0");
  // Without a peak, both lines are left out, matching the condition in readParameters.
  if (peak) {
    line(TK_PEAKPOS_I, Number(peakPos.depth));
    line(TK_PEAKPOS_II, Number(peakPos.height));
  }
  out << "\n";
  const int written = lifting_file::WriteReplacing(file, out.str());
  // A result of 1 is reported as a failure to open, any other nonzero result as a failure to
  // write.
  if (written == 1) Fail(REFAERR_OPEN_FILE, __LINE__);
  if (written != 0) Fail(REFAERR_WRITE_FILE, __LINE__);
}

// Formula interpreter.
#include "base/fit.h"

#include "base/memory.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <string>

namespace {

// Memory of this module comes from the tracked allocator under its name.
constexpr const char* kSource = "fit";
// Raises a size of 0 to 1. The argument is expanded twice, so it must have no side effects.
#define NUM_ALLOC0(size) MemAlloc0F2((size) == 0 ? 1 : (size), kSource, __LINE__)
// Passes the address of the pointer, so the argument must be a variable and not a computed value.
#define NUM_FREE(p) MemFreeF2(&(p), kSource, __LINE__)

enum Token {
  kEnd,
  kPlus,
  kMinus,
  kTimes,
  kDivide,
  kOpen,
  kClose,
  kComma,
  kIdent,
  kString,
  kInt,
  kDouble
};

constexpr int kMaxDepth = 256;

// Scanner and evaluation state; one evaluation at a time.
struct State {
  const char* text = "";
  const char* pos = "";          // next character to read
  const char* token_start = "";  // start of the current token
  Token token = kEnd;
  std::int32_t int_value = 0;
  double double_value = 0.0;
  std::string token_text;  // identifier, number or string literal
  std::string error_name;  // name handed to the callback
  const tFitFunction* table = nullptr;
  tFitErrorCallback callback = nullptr;
  int depth = 0;
};
// Scanner, parser and error reporting share this object. A table function that called FitCompute
// would overwrite the position, token and table of the evaluation it was called from.
State g_state;

// Thrown inside the module only; FitCompute reports it.
struct FitError {
  int number;
  const char* where;
};

// Reports the start of the current token as the place of the error. FailAt is for errors that pass
// something else, such as a name, so the callback's last argument isn't always a pointer into the
// formula.
[[noreturn]] void Fail(int number) { throw FitError{number, g_state.token_start}; }
[[noreturn]] void FailAt(int number, const char* where) { throw FitError{number, where}; }

void IgnoreError(int, const char*, const char*) {}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Expects a valid digit in lower case; ScanNumber has already lowered and checked it.
int HexDigit(char c) { return IsDigit(c) ? c - '0' : c - 'a' + 10; }

void ScanString() {
  State& s = g_state;
  s.token_text.clear();
  ++s.pos;  // opening quote
  for (;;) {
    char c = *s.pos;
    if (c == '\0') Fail(1);
    if (c == '\\') {
      const char e = s.pos[1];
      if (e == '\0') Fail(1);
      ++s.pos;
      if (e == '0' || e == 'n' || e == 't') {
        s.token_text.push_back(e == '0' ? '\0' : (e == 'n' ? '\n' : '\t'));
        ++s.pos;
        continue;
      }
      c = e;  // any other escaped character stands for itself, a quote included
    }
    if (c == '"') {
      // A doubled quote stands for one quote inside the literal: "a""b" yields a"b.
      if (s.pos[1] == '"') {
        s.token_text.push_back('"');
        s.pos += 2;
        continue;
      }
      ++s.pos;
      break;
    }
    s.token_text.push_back(c);
    ++s.pos;
  }
  s.token = kString;
}

void ScanNumber() {
  State& s = g_state;
  s.token_text.assign(1, *s.pos++);
  const bool leading_zero = s.token_text[0] == '0';
  bool hex = false, dot = false, exp = false;
  for (;;) {
    // Lowering the character lets 0X and 1E5 take the same paths as 0x and 1e5.
    const char c = Lower(*s.pos);
    if (leading_zero && s.token_text.size() == 1 && c == 'x') {
      hex = true;
    } else if (c == '.' && !dot) {
      dot = true;
    } else if (c == 'e' && !exp) {
      exp = true;
    } else if (dot || exp) {
      if (!IsDigit(c)) break;
    } else if (hex) {
      if (!IsDigit(c) && !(c >= 'a' && c <= 'f')) break;
    } else if (leading_zero) {
      if (!(c >= '0' && c <= '7')) break;
    } else if (!IsDigit(c)) {
      break;
    }
    s.token_text.push_back(c);
    ++s.pos;
  }
  const std::string& t = s.token_text;
  if (dot || exp) {
    if (hex) Fail(21);
    double v = 0.0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be used up: for "1e5.2" the conversion stops after 1e5, and the rest
    // makes it an error.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) Fail(15);
    s.double_value = v;
    s.token = kDouble;
    return;
  }
  if (hex || leading_zero) {
    // Checked before each further digit, these limits keep the value below 2^31: in hex, v is at
    // most 2^27 - 1, so v * 16 + 15 is at most 2^31 - 1. Thus 0x7FFFFFFF passes, while 0x80000000
    // fails at its last digit.
    const std::uint32_t limit = hex ? (1u << 27) : (1u << 28);
    const unsigned base = hex ? 16 : 8;
    std::uint32_t v = 0;
    for (std::size_t i = hex ? 2 : 1; i < t.size(); ++i) {
      if (v >= limit) Fail(19);
      v = v * base + static_cast<unsigned>(HexDigit(t[i]));
    }
    s.int_value = static_cast<std::int32_t>(v);
  } else {
    std::int32_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) Fail(20);
    s.int_value = v;
  }
  s.token = kInt;
}

// Reads one token ahead of the parser: each parsing function starts with its first token already
// loaded and leaves the one after it in the state. At the end of the text the position doesn't
// move, so further calls give kEnd again.
void NextToken() {
  State& s = g_state;
  for (;;) {
    while (*s.pos == ' ' || *s.pos == '\t' || *s.pos == '\n') ++s.pos;
    if (s.pos[0] == '/' && s.pos[1] == '*') {
      s.token_start = s.pos;
      const char* close = std::strstr(s.pos + 2, "*/");
      if (close == nullptr) Fail(0);
      s.pos = close + 2;
      continue;
    }
    break;
  }
  s.token_start = s.pos;
  const char c = *s.pos;
  switch (c) {
    case '\0':
      s.token = kEnd;
      return;
    case '+':
      s.token = kPlus;
      break;
    case '-':
      s.token = kMinus;
      break;
    case '*':
      s.token = kTimes;
      break;
    case '/':
      s.token = kDivide;
      break;
    case '(':
      s.token = kOpen;
      break;
    case ')':
      s.token = kClose;
      break;
    case ',':
      s.token = kComma;
      break;
    case '"':
      ScanString();
      return;
    default:
      if (IsLetter(c)) {
        s.token_text.clear();
        scan_ident();
        s.token = kIdent;
        return;
      }
      if (IsDigit(c)) {
        ScanNumber();
        return;
      }
      Fail(18);
  }
  ++s.pos;
}

bool IsNumber(const tFitValue& v) { return v.type == FIT_INT || v.type == FIT_DOUBLE; }
double AsDouble(const tFitValue& v) { return v.type == FIT_INT ? v.value.i : v.value.d; }
tFitValue Int(std::int32_t i) {
  tFitValue v{};
  v.type = FIT_INT;
  v.value.i = i;
  return v;
}
tFitValue Double(double d) {
  tFitValue v{};
  v.type = FIT_DOUBLE;
  v.value.d = d;
  return v;
}
// Integer arithmetic wraps, done on unsigned values.
std::int32_t Wrap(std::uint32_t u) { return static_cast<std::int32_t>(u); }

// Two integers stay integers, and one double makes the result a double: 7 / 2 is 3, but 7 / 2.0 is
// 3.5. The operator is plus, times or divide, since Expression turns subtraction into addition.
tFitValue Combine(Token op, const tFitValue& a, const tFitValue& b) {
  if (!IsNumber(a) || !IsNumber(b)) Fail(8);
  // Tested for both types, because integer division by zero is undefined and the double one would
  // pass on an infinity.
  if (op == kDivide &&
      ((b.type == FIT_INT && b.value.i == 0) || (b.type == FIT_DOUBLE && b.value.d == 0.0)))
    Fail(11);
  if (a.type == FIT_INT && b.type == FIT_INT) {
    // Signed overflow would be undefined; on unsigned values 2147483647 + 1 wraps to -2147483648.
    const auto x = static_cast<std::uint32_t>(a.value.i);
    const auto y = static_cast<std::uint32_t>(b.value.i);
    switch (op) {
      case kPlus:
        return Int(Wrap(x + y));
      case kTimes:
        return Int(Wrap(x * y));
      default:  // division truncates; INT_MIN / −1 wraps to INT_MIN
        if (a.value.i == INT32_MIN && b.value.i == -1) return Int(INT32_MIN);
        return Int(a.value.i / b.value.i);
    }
  }
  const double x = AsDouble(a), y = AsDouble(b);
  switch (op) {
    case kPlus:
      return Double(x + y);
    case kTimes:
      return Double(x * y);
    default:
      return Double(x / y);
  }
}

tFitValue Negate(const tFitValue& v) {
  if (!IsNumber(v)) Fail(8);
  if (v.type == FIT_INT) return Int(Wrap(0u - static_cast<std::uint32_t>(v.value.i)));
  return Double(-v.value.d);
}

tFitValue Expression();

// String arguments of one call, freed on every way out.
struct StringArgs {
  char* p[8] = {};
  // Runs during the unwinding of a FitError too, so an error in a later argument doesn't leak the
  // earlier strings.
  ~StringArgs() {
    for (char*& s : p) NUM_FREE(s);
  }
};

// Starts on the identifier, whose text must be looked up before further tokens overwrite it.
// Arguments are checked against the parameter list of the table entry, and nested calls are
// handled by Expression. The entry is held in a local pointer, so an inner call doesn't disturb
// it.
tFitValue Call() {
  State& s = g_state;
  const tFitFunction* f = s.table;
  while (f != nullptr && f->name != nullptr && std::strcmp(f->name, s.token_text.c_str()) != 0) ++f;
  if (f == nullptr || f->name == nullptr) {
    // The copy lives in the global state, so the pointer in the FitError is still valid when
    // FitCompute hands it to the callback.
    s.error_name = s.token_text;
    FailAt(3, s.error_name.c_str());
  }
  NextToken();
  if (s.token != kOpen) Fail(4);
  NextToken();
  tFitValue args[8] = {};
  StringArgs strings;
  // A list shorter than eight ends with 0. Arguments beyond it stay zeroed, yet all eight
  // addresses are passed to the function.
  for (int p = 0; p < 8 && f->params[p] != 0; ++p) {
    if (p > 0) {
      if (s.token != kComma) Fail(6);
      NextToken();
    }
    switch (f->params[p]) {
      case FIT_INT: {
        const tFitValue v = Expression();
        if (v.type != FIT_INT) Fail(8);
        args[p] = v;
        break;
      }
      case FIT_DOUBLE: {
        const tFitValue v = Expression();
        if (!IsNumber(v)) Fail(8);
        // An integer is widened for a double parameter; the reverse isn't done, and an integer
        // parameter refuses a double.
        args[p] = Double(AsDouble(v));
        break;
      }
      case FIT_STRING: {
        // Only a literal is accepted, so a string returned by another function can't be passed on.
        if (s.token != kString) Fail(2);
        const std::size_t len = s.token_text.size();
        // Only len bytes are copied, so the terminator relies on the block arriving zeroed. The
        // copy is freed when Call returns; the called function must not keep or return its
        // pointer.
        strings.p[p] = static_cast<char*>(NUM_ALLOC0(len + 2));
        if (strings.p[p] == nullptr) Fail(2);
        std::memcpy(strings.p[p], s.token_text.data(), len);
        args[p].type = FIT_STRING;
        args[p].value.s = strings.p[p];
        NextToken();
        break;
      }
      default:  // a parameter type the interpreter does not know
        Fail(8);
    }
  }
  if (s.token == kEnd) Fail(5);
  // A comma here means more arguments than the entry has parameters.
  if (s.token == kComma) Fail(6);
  if (s.token != kClose) Fail(7);
  NextToken();
  tFitValue result{};
  const int rc = f->func(&result, &args[0], &args[1], &args[2], &args[3], &args[4], &args[5],
                         &args[6], &args[7]);
  if (rc != 0 || (result.type != FIT_INT && result.type != FIT_DOUBLE && result.type != FIT_STRING))
    FailAt(9, f->name);
  return result;
}

struct DepthGuard {
  DepthGuard() {
    // If this throws, the destructor doesn't run and the count stays one too high, which is
    // harmless because FitCompute resets it.
    if (++g_state.depth > kMaxDepth) Fail(17);
  }
  ~DepthGuard() { --g_state.depth; }
};

tFitValue Factor() {
  State& s = g_state;
  // Nested parentheses, signs and call arguments all recurse through Factor, so counting here
  // bounds the stack. "((1))" reaches depth 3; the 257th level fails.
  DepthGuard guard;
  switch (s.token) {
    case kMinus:
      NextToken();
      // The sign takes just the next factor, so -2 * 3 is computed as (-2) * 3.
      return Negate(Factor());
    case kOpen: {
      NextToken();
      const tFitValue v = Expression();
      if (s.token != kClose) Fail(10);
      NextToken();
      return v;
    }
    case kInt: {
      const tFitValue v = Int(s.int_value);
      NextToken();
      return v;
    }
    case kDouble: {
      const tFitValue v = Double(s.double_value);
      NextToken();
      return v;
    }
    case kIdent:
      return Call();
    case kString:
      Fail(16);
    default:
      Fail(12);
  }
}

tFitValue Term() {
  State& s = g_state;
  tFitValue v = Factor();
  // The loop groups from the left: 8 / 4 * 2 is (8 / 4) * 2 = 4.
  while (s.token == kTimes || s.token == kDivide) {
    const Token op = s.token;
    NextToken();
    const tFitValue rhs = Factor();
    v = Combine(op, v, rhs);
  }
  return v;
}

tFitValue Expression() {
  State& s = g_state;
  tFitValue v = Term();
  // Each operand is a complete Term, which gives times and divide their precedence: 2 + 3 * 4 is
  // 14.
  while (s.token == kPlus || s.token == kMinus) {
    const Token op = s.token;
    NextToken();
    tFitValue rhs = Term();
    // a - b becomes a + (-b). Wrapping keeps this exact for integers: 5 - 7 adds 5 and -7.
    if (op == kMinus) rhs = Negate(rhs);
    v = Combine(kPlus, v, rhs);
  }
  return v;
}

}  // namespace

// Appends without clearing, so the caller must empty token_text first. It doesn't check the first
// character either; NextToken calls it only at a letter.
void scan_ident() {
  State& s = g_state;
  while (IsLetter(*s.pos) || IsDigit(*s.pos) || *s.pos == '_' || *s.pos == '$')
    s.token_text.push_back(*s.pos++);
}

int FitCompute(tFitValue* result, const char* text, const tFitFunction* table,
               tFitErrorCallback callback) {
  State& s = g_state;
  // The text isn't copied, so it must stay valid until the call returns.
  s.text = text != nullptr ? text : "";
  s.pos = s.text;
  s.token_start = s.text;
  s.token = kEnd;
  s.table = table;
  s.callback = callback != nullptr ? callback : IgnoreError;
  s.depth = 0;
  try {
    NextToken();
    if (s.token == kEnd) FailAt(14, s.text);
    const tFitValue v = Expression();
    // A complete expression may still have something behind it. In "2 x" the name x is passed to
    // the callback; in "2 3" it's the position of the 3.
    if (s.token != kEnd) {
      if (s.token == kIdent) {
        s.error_name = s.token_text;
        FailAt(13, s.error_name.c_str());
      }
      Fail(13);
    }
    *result = v;
  } catch (const FitError& e) {
    // The result is left unwritten on this path. The code is set after the callback, so whatever
    // the callback does to it is overwritten.
    s.callback(e.number, s.text, e.where);
    SetBSXresult(FIT_E_FAILED);
    return -1;
  }
  SetBSXresult(BSX_NORMAL);
  return 0;
}

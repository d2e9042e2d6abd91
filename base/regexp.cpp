// StrMatchRE compiles the expression into a small node program, runs a
// backtracking matcher over it and releases the program again.
//
// Program: a marker byte, then nodes.  A node is a one-byte kind, a two-byte
// offset to the next node (high byte first, 0 = none; counted backwards for
// BACK) and, for some kinds, a zero-terminated operand.
#include "base/regexp.h"

#include <cstdlib>
#include <cstring>

#include "base/bsxresult.h"
#include "base/dbg.h"
#include "base/memory.h"
#include "base/str.h"

namespace {
void DebugReport(int line, const char* subject, const char* expr, const char* text) {
  DbgPrintMessage(10, "StrMatchRE%%%d(%s,%s): %s", line, subject ? subject : "(null)",
                  expr ? expr : "(null)", text);
}
}  // namespace

namespace {

// Node kinds.
enum : unsigned char {
  END = 0,
  BOL = 1,
  EOL = 2,
  ANY = 3,
  ANYOF = 4,
  ANYBUT = 5,
  BRANCH = 6,
  BACK = 7,
  EXACTLY = 8,
  NOTHING = 9,
  STAR = 10,
  PLUS = 11,
  OPEN = 20,   // OPEN + n, n = 1 .. 9
  CLOSE = 30,  // CLOSE + n
};

constexpr unsigned char kMagic = 0234;
constexpr int kGroups = 10;  // group 0 is the whole match
constexpr long kMaxProgram = 32767;
// Bounds on the backtracking matcher, so that pathological expressions end
// with an error instead of exhausting the stack or running for hours.
constexpr long kMaxSteps = 5000000;
constexpr int kMaxDepth = 4000;

// Flags of a parsed piece.
enum { WORST = 0, HASWIDTH = 1, SIMPLE = 2, SPSTART = 4 };

const char kMeta[] = "^$.[()|?+*\\";
bool IsMult(char c) { return c == '*' || c == '+' || c == '?'; }

struct Program {
  char regstart;        // char every match starts with, or 0
  char reganch;         // anchored at the start of the subject
  const char* regmust;  // text every match contains, or null
  size_t regmlen;
  const char* startp[kGroups];
  const char* endp[kGroups];
  unsigned char* code;  // marker and nodes, right behind the header
};

inline unsigned char Op(const unsigned char* code, long p) { return code[p]; }
inline long Operand(long p) { return p + 3; }

long Next(const unsigned char* code, long p) {
  const long off = (long(code[p + 1]) << 8) | code[p + 2];
  if (off == 0) return -1;
  return Op(code, p) == BACK ? p - off : p + off;
}

// Two passes: with code == null only the size is measured.
class Compiler {
 public:
  Compiler(const char* exp, unsigned char* code) : parse_(exp), code_(code) {}

  // Returns false with error() set.
  bool Run(int* flags) {
    Emit(kMagic);
    return Reg(false, flags) >= 0;
  }
  long size() const { return pos_; }
  const char* error() const { return err_; }

 private:
  long Fail(const char* text) {
    err_ = text;
    return -1;
  }

  void Emit(unsigned char b) {
    if (code_) code_[pos_] = b;
    ++pos_;
  }

  long Node(unsigned char op) {
    const long at = pos_;
    Emit(op);
    Emit(0);
    Emit(0);
    return at;
  }

  // Inserts a node of kind op in front of the operand at `at`.
  void Insert(unsigned char op, long at) {
    if (code_) {
      std::memmove(code_ + at + 3, code_ + at, size_t(pos_ - at));
      code_[at] = op;
      code_[at + 1] = 0;
      code_[at + 2] = 0;
    }
    pos_ += 3;
  }

  // Sets the next offset of the last node of the chain at p to val.
  void Tail(long p, long val) {
    if (!code_ || p < 0) return;
    long scan = p;
    for (long t; (t = Next(code_, scan)) >= 0;) scan = t;
    const long off = Op(code_, scan) == BACK ? scan - val : val - scan;
    code_[scan + 1] = static_cast<unsigned char>((off >> 8) & 0xFF);
    code_[scan + 2] = static_cast<unsigned char>(off & 0xFF);
  }

  // Tail on the operand of a branch node.
  void OpTail(long p, long val) {
    if (!code_ || p < 0 || Op(code_, p) != BRANCH) return;
    Tail(Operand(p), val);
  }

  // Expression: branches separated by "|", in parentheses when paren.
  long Reg(bool paren, int* flagp) {
    *flagp = HASWIDTH;
    long ret = -1;
    int parno = 0;
    if (paren) {
      if (npar_ >= kGroups) return Fail("too many ()");
      parno = npar_++;
      ret = Node(static_cast<unsigned char>(OPEN + parno));
    }
    int flags;
    long br = Branch(&flags);
    if (br < 0) return -1;
    if (ret >= 0) {
      Tail(ret, br);
    } else {
      ret = br;
    }
    if (!(flags & HASWIDTH)) *flagp &= ~HASWIDTH;
    *flagp |= flags & SPSTART;
    while (*parse_ == '|') {
      ++parse_;
      br = Branch(&flags);
      if (br < 0) return -1;
      Tail(ret, br);
      if (!(flags & HASWIDTH)) *flagp &= ~HASWIDTH;
      *flagp |= flags & SPSTART;
    }
    const long ender = Node(static_cast<unsigned char>(paren ? CLOSE + parno : int(END)));
    Tail(ret, ender);
    if (code_) {
      for (long b = ret; b >= 0; b = Next(code_, b)) OpTail(b, ender);
    }
    if (paren) {
      if (*parse_++ != ')') return Fail("unmatched ()");
    } else if (*parse_ != '\0') {
      return Fail(*parse_ == ')' ? "unmatched ()" : "junk on end");
    }
    return ret;
  }

  // One alternative: a sequence of pieces.
  long Branch(int* flagp) {
    *flagp = WORST;
    const long ret = Node(BRANCH);
    long chain = -1;
    while (*parse_ != '\0' && *parse_ != '|' && *parse_ != ')') {
      int flags;
      const long latest = Piece(&flags);
      if (latest < 0) return -1;
      *flagp |= flags & HASWIDTH;
      if (chain < 0) {
        *flagp |= flags & SPSTART;
      } else {
        Tail(chain, latest);
      }
      chain = latest;
    }
    if (chain < 0) Node(NOTHING);
    return ret;
  }

  // An atom with an optional repetition.
  long Piece(int* flagp) {
    int flags;
    const long ret = Atom(&flags);
    if (ret < 0) return -1;
    const char op = *parse_;
    if (!IsMult(op)) {
      *flagp = flags;
      return ret;
    }
    if (!(flags & HASWIDTH) && op != '?') return Fail("*+ operand could be empty");
    *flagp = op != '+' ? (WORST | SPSTART) : (WORST | HASWIDTH);
    if (op == '*' && (flags & SIMPLE)) {
      Insert(STAR, ret);
    } else if (op == '*') {
      // x* as (x BACK | NOTHING)
      Insert(BRANCH, ret);
      OpTail(ret, Node(BACK));
      OpTail(ret, ret);
      Tail(ret, Node(BRANCH));
      Tail(ret, Node(NOTHING));
    } else if (op == '+' && (flags & SIMPLE)) {
      Insert(PLUS, ret);
    } else if (op == '+') {
      // x+ as x (BACK | NOTHING)
      const long next = Node(BRANCH);
      Tail(ret, next);
      Tail(Node(BACK), ret);
      Tail(next, Node(BRANCH));
      Tail(ret, Node(NOTHING));
    } else {
      // x? as (x | NOTHING)
      Insert(BRANCH, ret);
      Tail(ret, Node(BRANCH));
      const long next = Node(NOTHING);
      Tail(ret, next);
      OpTail(ret, next);
    }
    ++parse_;
    if (IsMult(*parse_)) return Fail("nested *?+");
    return ret;
  }

  long Atom(int* flagp) {
    *flagp = WORST;
    long ret;
    const char c = *parse_++;
    switch (c) {
      case '^':
        ret = Node(BOL);
        break;
      case '$':
        ret = Node(EOL);
        break;
      case '.':
        ret = Node(ANY);
        *flagp |= HASWIDTH | SIMPLE;
        break;
      case '[': {
        if (*parse_ == '^') {
          ret = Node(ANYBUT);
          ++parse_;
        } else {
          ret = Node(ANYOF);
        }
        if (*parse_ == ']' || *parse_ == '-') Emit(static_cast<unsigned char>(*parse_++));
        while (*parse_ != '\0' && *parse_ != ']') {
          if (*parse_ == '-') {
            ++parse_;
            if (*parse_ == ']' || *parse_ == '\0') {
              Emit('-');
            } else {
              int from = static_cast<unsigned char>(parse_[-2]) + 1;
              const int to = static_cast<unsigned char>(*parse_);
              if (from > to + 1) return Fail("invalid [] range");
              for (; from <= to; ++from) Emit(static_cast<unsigned char>(from));
              ++parse_;
            }
          } else {
            Emit(static_cast<unsigned char>(*parse_++));
          }
        }
        Emit('\0');
        if (*parse_ != ']') return Fail("unmatched []");
        ++parse_;
        *flagp |= HASWIDTH | SIMPLE;
        break;
      }
      case '(': {
        int flags;
        ret = Reg(true, &flags);
        if (ret < 0) return -1;
        *flagp |= flags & (HASWIDTH | SPSTART);
        break;
      }
      case '\0':
      case '|':
      case ')':
        return Fail("internal urp");  // the callers stop before these
      case '?':
      case '+':
      case '*':
        return Fail("?+* follows nothing");
      case '\\':
        if (*parse_ == '\0') return Fail("trailing \\");
        ret = Node(EXACTLY);
        Emit(static_cast<unsigned char>(*parse_++));
        Emit('\0');
        *flagp |= HASWIDTH | SIMPLE;
        break;
      default: {
        --parse_;
        size_t len = std::strcspn(parse_, kMeta);
        if (len == 0) return Fail("internal disaster");
        // A repetition applies to the last character of a run only.
        if (len > 1 && IsMult(parse_[len])) --len;
        *flagp |= HASWIDTH;
        if (len == 1) *flagp |= SIMPLE;
        ret = Node(EXACTLY);
        while (len-- > 0) Emit(static_cast<unsigned char>(*parse_++));
        Emit('\0');
        break;
      }
    }
    return ret;
  }

  const char* parse_;
  unsigned char* code_;
  long pos_ = 0;
  int npar_ = 1;
  const char* err_ = nullptr;
};

class Matcher {
 public:
  Matcher(Program* prog, const char* bol) : prog_(prog), code_(prog->code), bol_(bol) {}

  bool Try(const char* at) {
    input_ = at;
    for (int i = 0; i < kGroups; ++i) prog_->startp[i] = prog_->endp[i] = nullptr;
    if (!Match(1)) return false;
    prog_->startp[0] = at;
    prog_->endp[0] = input_;
    return true;
  }
  const char* error() const { return err_; }

 private:
  bool Fail(const char* text) {
    if (!err_) err_ = text;
    return false;
  }

  size_t Repeat(long p) {
    const char* opnd = reinterpret_cast<const char*>(code_ + Operand(p));
    const char* s = input_;
    switch (Op(code_, p)) {
      case ANY:
        return std::strlen(s);
      case EXACTLY:
        while (*s && *opnd == *s) ++s;
        break;
      case ANYOF:
        while (*s && std::strchr(opnd, *s)) ++s;
        break;
      case ANYBUT:
        while (*s && !std::strchr(opnd, *s)) ++s;
        break;
      default:
        Fail("internal foulup");
        return 0;
    }
    return size_t(s - input_);
  }

  bool Match(long scan) {
    if (err_) return false;
    if (++depth_ > kMaxDepth) return Fail("match too complex");
    const bool r = MatchBody(scan);
    --depth_;
    return r;
  }

  bool MatchBody(long scan) {
    while (scan >= 0) {
      if (++steps_ > kMaxSteps) return Fail("match too complex");
      long next = Next(code_, scan);
      const unsigned char op = Op(code_, scan);
      const char* opnd = reinterpret_cast<const char*>(code_ + Operand(scan));
      switch (op) {
        case BOL:
          if (input_ != bol_) return false;
          break;
        case EOL:
          if (*input_ != '\0') return false;
          break;
        case ANY:
          if (*input_ == '\0') return false;
          ++input_;
          break;
        case EXACTLY: {
          const size_t len = std::strlen(opnd);
          if (*opnd != *input_ || std::strncmp(opnd, input_, len) != 0) return false;
          input_ += len;
          break;
        }
        case ANYOF:
          if (*input_ == '\0' || !std::strchr(opnd, *input_)) return false;
          ++input_;
          break;
        case ANYBUT:
          if (*input_ == '\0' || std::strchr(opnd, *input_)) return false;
          ++input_;
          break;
        case NOTHING:
        case BACK:
          break;
        case BRANCH:
          if (next < 0 || Op(code_, next) != BRANCH) {
            next = Operand(scan);  // only one choice: no need to recurse
          } else {
            do {
              const char* save = input_;
              if (Match(Operand(scan))) return true;
              if (err_) return false;
              input_ = save;
              scan = Next(code_, scan);
            } while (scan >= 0 && Op(code_, scan) == BRANCH);
            return false;
          }
          break;
        case STAR:
        case PLUS: {
          const char nextch =
              (next >= 0 && Op(code_, next) == EXACTLY) ? char(code_[Operand(next)]) : '\0';
          const size_t min = op == STAR ? 0 : 1;
          const char* save = input_;
          size_t no = Repeat(Operand(scan));
          if (err_) return false;
          while (no >= min) {
            input_ = save + no;
            if (nextch == '\0' || *input_ == nextch) {
              if (Match(next)) return true;
              if (err_) return false;
            }
            if (no == 0) break;
            --no;
          }
          return false;
        }
        case END:
          return true;
        default:
          if (op > OPEN && op < OPEN + kGroups) {
            const char* save = input_;
            if (!Match(next)) return false;
            if (!prog_->startp[op - OPEN]) prog_->startp[op - OPEN] = save;
            return true;
          }
          if (op > CLOSE && op < CLOSE + kGroups) {
            const char* save = input_;
            if (!Match(next)) return false;
            if (!prog_->endp[op - CLOSE]) prog_->endp[op - CLOSE] = save;
            return true;
          }
          return Fail("memory corruption");
      }
      scan = next;
    }
    return Fail("corrupted pointers");
  }

  Program* prog_;
  const unsigned char* code_;
  const char* bol_;
  const char* input_ = nullptr;
  const char* err_ = nullptr;
  long steps_ = 0;
  int depth_ = 0;
};

const char* g_lastError = "";

// Compiles exp; null with *err set on failure.
Program* Compile(const char* exp, const char** err) {
  if (!exp) {
    *err = "NULL argument";
    return nullptr;
  }
  int flags;
  Compiler sizing(exp, nullptr);
  if (!sizing.Run(&flags)) {
    *err = sizing.error();
    return nullptr;
  }
  if (sizing.size() >= kMaxProgram) {
    *err = "regexp too big";
    return nullptr;
  }
  auto* prog = static_cast<Program*>(
      MemAllocF2(sizeof(Program) + size_t(sizing.size()), __FILE__, __LINE__));
  if (!prog) {
    *err = "out of space";
    return nullptr;
  }
  std::memset(prog, 0, sizeof(Program));
  prog->code = reinterpret_cast<unsigned char*>(prog + 1);
  Compiler emit(exp, prog->code);
  if (!emit.Run(&flags)) {
    *err = emit.error();
    MemFreeF2(&prog, __FILE__, __LINE__);
    return nullptr;
  }
  // Hints from a program with a single top-level alternative.
  long scan = 1;
  const long second = Next(prog->code, scan);
  if (second >= 0 && Op(prog->code, second) == END) {
    scan = Operand(scan);
    if (Op(prog->code, scan) == EXACTLY) {
      prog->regstart = char(prog->code[Operand(scan)]);
    } else if (Op(prog->code, scan) == BOL) {
      prog->reganch = 1;
    }
    if (flags & SPSTART) {
      const char* longest = nullptr;
      size_t len = 0;
      for (; scan >= 0; scan = Next(prog->code, scan)) {
        if (Op(prog->code, scan) != EXACTLY) continue;
        const char* text = reinterpret_cast<const char*>(prog->code + Operand(scan));
        if (std::strlen(text) >= len) {
          longest = text;
          len = std::strlen(text);
        }
      }
      prog->regmust = longest;
      prog->regmlen = len;
    }
  }
  return prog;
}

// 1 match, 0 none, -1 error (*err set).
int Execute(Program* prog, const char* subject, const char** err) {
  if (!prog || !subject) {
    *err = "NULL parameter";
    return -1;
  }
  if (prog->code[0] != kMagic) {
    *err = "corrupted program";
    return -1;
  }
  if (prog->regmust) {
    const char* s = subject;
    while ((s = std::strchr(s, prog->regmust[0])) != nullptr) {
      if (std::strncmp(s, prog->regmust, prog->regmlen) == 0) break;
      ++s;
    }
    if (!s) return 0;
  }
  Matcher m(prog, subject);
  int result = 0;
  if (prog->reganch) {
    result = m.Try(subject);
  } else if (prog->regstart != '\0') {
    for (const char* s = subject; (s = std::strchr(s, prog->regstart)) != nullptr; ++s) {
      if (m.Try(s) || m.error()) {
        result = !m.error();
        break;
      }
    }
  } else {
    const char* s = subject;
    do {
      if (m.Try(s) || m.error()) {
        result = !m.error();
        break;
      }
    } while (*s++ != '\0');
  }
  if (m.error()) {
    *err = m.error();
    return -1;
  }
  return result;
}

}  // namespace

extern "C" int StrMatchRE(const char* subject, const char* expression) {
  const char* err = nullptr;
  g_lastError = "";
  int result = -1;
  Program* prog = Compile(expression, &err);
  if (prog) {
    result = Execute(prog, subject, &err);
    MemFreeF2(&prog, __FILE__, __LINE__);
  }
  if (result < 0) {
    g_lastError = err ? err : "<unknown>";
    DebugReport(__LINE__, subject, expression, g_lastError);
    SetBSXresult(STR_E_PARAM);
    return 0;
  }
  SetBSXresult(result ? BSX_NORMAL : STR_W_NOMATCH);
  return result;
}

const char* StrMatchREError() { return g_lastError; }

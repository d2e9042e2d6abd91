#include "base/c4tran.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/dbg.h"
#include "base/memory.h"

namespace {

constexpr long kMaxTextLength = 63000;
constexpr const char* kModule = "c4tran";

using Word = std::intptr_t;

// Calls the routine with exactly N argument words.
template <std::size_t... I>
void CallWithWords(void* routine, const Word* words, std::index_sequence<I...>) {
  using Routine = void (*)(decltype(static_cast<void>(I), Word())...);
  reinterpret_cast<Routine>(routine)(words[I]...);
}

template <std::size_t N>
void CallN(void* routine, const Word* words) {
  CallWithWords(routine, words, std::make_index_sequence<N>());
}

using Caller = void (*)(void*, const Word*);

template <std::size_t... N>
constexpr auto MakeCallers(std::index_sequence<N...>) {
  return std::array<Caller, sizeof...(N)>{&CallN<N>...};
}

struct Group {
  int code;
  char* text;   // text groups: the caller's text
  long length;  // text groups: the length the routine gets
  Word word;    // one-word groups
  char* copy;   // CTOF_STRING_IN: the padded copy, if one was made
};

void PadWithBlanks(char* text, long n) {
  void* zero = std::memchr(text, '\0', static_cast<std::size_t>(n));
  if (zero) {
    auto* p = static_cast<char*>(zero);
    std::memset(p, ' ', static_cast<std::size_t>(text + n - p));
  }
}

// Drops trailing blanks within the first n characters and ends the text with
// a zero (position n is the last byte of the caller's buffer).
void CutBack(char* text, long n) {
  long i = n;
  while (i > 0 && text[i - 1] == ' ') --i;
  if (text[i] != '\0') text[i] = '\0';
}

}  // namespace

void CallFortran(void* routine, ...) {
  Group groups[kCtofMaxWords];
  int group_count = 0;
  int words = 0;

  // Collect and check the whole list before anything is changed.
  va_list ap;
  va_start(ap, routine);
  for (;;) {
    int code = va_arg(ap, int);
    if (code == CTOF_END) break;
    Group g{code, nullptr, 0, 0, nullptr};
    int need = 1;
    if (code >= -5 && code <= -2) {
      g.word = reinterpret_cast<Word>(va_arg(ap, void*));
    } else if (code == CTOF_STRING_INOUT || code == CTOF_STRING_IN) {
      g.text = va_arg(ap, char*);
      int declared = va_arg(ap, int);
      g.length = declared == -1 ? (g.text ? static_cast<long>(std::strlen(g.text)) : 0)
                                : static_cast<long>(declared) - 1;
      need = 2;
      if (g.length < 0 || g.length > kMaxTextLength || !g.text) {
        va_end(ap);
        DbgPrintMessage(0, "CallFortran(): s_len (%ld) out of range", g.length);
        return;
      }
    } else if (code == CTOF_STRING_RAW) {
      g.text = va_arg(ap, char*);
      g.length = va_arg(ap, int);
      need = 2;
      if (g.length < 0 || g.length > kMaxTextLength) {
        va_end(ap);
        DbgPrintMessage(0, "CallFortran(): s_len (%ld) out of range", g.length);
        return;
      }
    } else {
      va_end(ap);
      DbgPrintMessage(0, "CallFortran(): missing CTOF_END");
      return;
    }
    if (words + need > kCtofMaxWords) {
      va_end(ap);
      DbgPrintMessage(0, "CallFortran(): too many params (more than %d)", kCtofMaxWords);
      return;
    }
    words += need;
    groups[group_count++] = g;
  }
  va_end(ap);

  // Texts into the routines' form.
  Word argv[kCtofMaxWords] = {};
  int w = 0;
  for (int i = 0; i < group_count; ++i) {
    Group& g = groups[i];
    if (g.code >= -5 && g.code <= -2) {
      argv[w++] = g.word;
      continue;
    }
    char* passed = g.text;
    if (g.code == CTOF_STRING_IN) {
      g.copy =
          static_cast<char*>(MemAllocF2(static_cast<std::size_t>(g.length) + 1, kModule, __LINE__));
      if (g.copy) {
        std::memcpy(g.copy, g.text, static_cast<std::size_t>(g.length));
        g.copy[g.length] = '\0';
        passed = g.copy;
      }
    }
    if (g.code != CTOF_STRING_RAW) PadWithBlanks(passed, g.length);
    argv[w++] = reinterpret_cast<Word>(passed);
    argv[w++] = static_cast<Word>(g.length);
  }

  static constexpr auto kCallers = MakeCallers(std::make_index_sequence<kCtofMaxWords + 1>());
  kCallers[static_cast<std::size_t>(w)](routine, argv);

  // Texts back into the caller's form.
  for (int i = 0; i < group_count; ++i) {
    Group& g = groups[i];
    if (g.code == CTOF_STRING_IN) {
      if (g.copy) {
        MemFreeF2(&g.copy, kModule, __LINE__);
      } else {
        // No copy could be made: the caller's own text was padded.
        CutBack(g.text, g.length);
      }
    } else if (g.code == CTOF_STRING_INOUT) {
      CutBack(g.text, g.length);
    }
  }
}

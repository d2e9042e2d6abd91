// The callback registry and the argument adapters of its rows.  Every folder
// of the program has one registration unit (`app/<folder>/callbacks.cpp`)
// that adds its rows here: each row is {name, adapter}, the name the dialog
// calls (`dm::call KV_AngleAnaButtonPressed 0`), the adapter turning the
// dialog's typed arguments into the function's own and its result into the
// dialog's.  The program's binding (app/shell/kvbinding.cpp) binds the rows
// of each table into the dialog.  `KV_ROW(f)` makes the row of a function of
// plain arguments (integers, handles, texts, pointers); a function whose
// arguments need more (a text that the dialog made an integer of) has an
// adapter of its own beside its rows, built from `ArgOf`, `TextArg` and
// `SetResult`.  GUI thread only.
#ifndef KORVEL_APP_CORE_KVCALLBACKS_H
#define KORVEL_APP_CORE_KVCALLBACKS_H

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/dialog/dm.h"

extern "C" {

// The three tables: the callbacks (functions the dialog's rules, timers and
// windows call), the model functions (of the dialog's reusable models:
// selection windows, table fields, workspaces) and the rule functions.
enum { KV_CALLBACK_ROWS = 0, KV_MODEL_ROWS = 1, KV_RULE_ROWS = 2 };

// Adds `count` rows to a table, after the rows added before.  A table of
// rows already added (the same `rows`) is not added again; an unknown table
// adds nothing.  The rows must live as long as the program.
void KV_AddCallbackRows(int table, const DM_FuncMap* rows, DM_UInt count);
// The rows of a table in the order they were added, `*count` of them; null
// (and 0) for an unknown table.  Valid until the next KV_AddCallbackRows.
const DM_FuncMap* KV_CallbackRows(int table, DM_UInt* count);

}  // extern "C"

template <std::size_t N>
inline void KV_AddCallbackRows(int table, const DM_FuncMap (&rows)[N]) {
  KV_AddCallbackRows(table, rows, static_cast<DM_UInt>(N));
}

namespace kv_callbacks {

// One argument of the dialog as the function's parameter type.
template <typename T>
struct ArgOf {
  static T Get(const DM_Value* v) {
    if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
      return v && v->type == DT_string ? v->value.string : nullptr;
    } else if constexpr (std::is_pointer_v<T>) {
      return v && v->type == DT_pointer ? static_cast<T>(v->value.pointer) : nullptr;
    } else {
      static_assert(std::is_integral_v<T>, "argument type");
      if (!v) return T{};
      switch (v->type) {
        case DT_boolean:
          return static_cast<T>(v->value.boolean);
        case DT_object:
        case DT_color:
        case DT_cursor:
        case DT_font:
        case DT_function:
          return static_cast<T>(v->value.object);
        case DT_integer:
        case DT_enum:
          return static_cast<T>(v->value.integer);
        default:
          return T{};
      }
    }
  }
};

template <typename R>
void SetResult(DM_Value* retval, R r) {
  if (!retval) return;
  if constexpr (std::is_pointer_v<R>) {
    retval->type = DT_pointer;
    retval->value.pointer = const_cast<void*>(static_cast<const void*>(r));
  } else {
    retval->type = DT_integer;
    retval->value.integer = static_cast<DM_Int>(r);
  }
}

template <typename F>
struct Adapter;

// A function of plain arguments: each taken from the dialog's argument of
// its position (missing ones are zero), the result handed back as an
// integer.
template <typename R, typename... A>
struct Adapter<R (*)(A...)> {
  template <R (*F)(A...), std::size_t... I>
  static DM_Boolean Call(DM_UInt argc, const DM_Value* argv, DM_Value* retval,
                         std::index_sequence<I...>) {
    auto arg = [&](std::size_t i) { return i < argc ? &argv[i] : nullptr; };
    if constexpr (std::is_void_v<R>) {
      F(ArgOf<A>::Get(arg(I))...);
      if (retval) retval->type = DT_void;
    } else {
      SetResult(retval, F(ArgOf<A>::Get(arg(I))...));
    }
    return DM_TRUE;
  }
  template <R (*F)(A...)>
  static DM_Boolean Proc(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
    return Call<F>(argc, argv, retval, std::index_sequence_for<A...>{});
  }
};

template <auto F>
constexpr DM_FuncProc Fn() {
  return &Adapter<decltype(F)>::template Proc<F>;
}

// A text argument whichever type the dialog made of it: a text that reads
// as an integer ("7" typed as a key or a name, a shoe model named by a
// number) arrives as one and is handed on as the text it was. Null when the
// argument is neither.
inline const char* TextArg(const DM_Value* v, std::string& keep) {
  if (!v) return nullptr;
  if (v->type == DT_string) return v->value.string;
  if (v->type == DT_integer) {
    keep = std::to_string(v->value.integer);
    return keep.c_str();
  }
  return nullptr;
}

}  // namespace kv_callbacks

// The row of a function of plain arguments.
#define KV_ROW(f) \
  { #f, kv_callbacks::Fn < &f>(), nullptr }

#endif  // KORVEL_APP_CORE_KVCALLBACKS_H

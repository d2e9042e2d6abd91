/*
 * Three growing tables live in one function-local static; registration copies a caller's array
 * onto the end of one of them, and a lookup hands that table back as one contiguous block.
 */
#include "app/core/kvcallbacks.h"

#include <vector>

namespace {

struct Table {
  std::vector<const DM_FuncMap*> added;
  std::vector<DM_FuncMap> rows;
};

Table* Tables() {
  static Table tables[3];
  return tables;
}

}  // namespace

extern "C" {

void KV_AddCallbackRows(int table, const DM_FuncMap* rows, DM_UInt count) {
  if (table < KV_CALLBACK_ROWS || table > KV_RULE_ROWS || !rows) return;
  Table& t = Tables()[table];
  // A repeat is recognised by the array's address alone, so equal rows in another array are
  // appended again.
  for (const DM_FuncMap* a : t.added)
    if (a == rows) return;
  t.added.push_back(rows);
  t.rows.insert(t.rows.end(), rows, rows + count);
}

const DM_FuncMap* KV_CallbackRows(int table, DM_UInt* count) {
  if (table < KV_CALLBACK_ROWS || table > KV_RULE_ROWS) {
    if (count) *count = 0;
    return nullptr;
  }
  const Table& t = Tables()[table];
  if (count) *count = static_cast<DM_UInt>(t.rows.size());
  return t.rows.data();
}

}  // extern "C"

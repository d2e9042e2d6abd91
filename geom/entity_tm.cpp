/*
 * Implements the behaviour of the entity class saved as "tm" and the stepping of the list
 * iterator. The class adds its own identity level and method table, and hands saving, restoring,
 * copying and pointer fixing on to ENTITY. A method call looks in the class's own table first and
 * goes to ENTITY only when nothing is found there.
 */
#include "geom/entity_tm.h"

#include "platform/modeller/savres.h"

namespace {
// The table is built on first use, so a method registered during static initialisation elsewhere
// still finds it constructed.
tm_method_table& Methods() {
  static tm_method_table table;
  return table;
}
}  // namespace

// Differing argument types leave found true, so the caller returns 0 without asking its parent.
// Only a missing or null entry clears it.
int tm_call_method(ENTITY* self, const tm_method_table& table, const METHOD_ID& id,
                   const METHOD_ARGS& args, bool& found) {
  found = true;
  if (id.arg_type != args.id()) return 0;
  auto it = table.find(id.name);
  if (it != table.end() && it->second != nullptr) return it->second(self, args);
  found = false;
  return 0;
}

SPA_ENTITY_CLASS_DEF(ENTITY_TM, "tm", 1, ENTITY::class_info(), nullptr)

int ENTITY_TM::identity(int level) const {
  return tm_identity(level, 1, type_number(),
                     [](int l) { return entity_class_identity(ENTITY::class_info(), l); });
}

void ENTITY_TM::debug_ent(FILE* fp) const { ENTITY::debug_ent(fp); }

void ENTITY_TM::save_common(ENTITY_LIST& list) const {
  write_id_level("tm", 1);
  ENTITY::save_common(list);
}

void ENTITY_TM::restore_common() { ENTITY::restore_common(); }

void ENTITY_TM::copy_common(ENTITY_LIST& list, const ENTITY_TM* from) {
  ENTITY::copy_common(list, from);
}

ENTITY* ENTITY_TM::copy_data(ENTITY_LIST& list, SCAN_TYPE) const {
  ENTITY_TM* c = new ENTITY_TM();
  c->copy_common(list, this);
  return c;
}

void ENTITY_TM::fix_common(ENTITY* array[], SCAN_TYPE reason) { ENTITY::fix_common(array, reason); }

void ENTITY_TM::fix_pointers(ENTITY* array[], SCAN_TYPE reason) { fix_common(array, reason); }

int ENTITY_TM::call_method(const METHOD_ID& id, const METHOD_ARGS& args) {
  bool found = false;
  const int r = tm_call_method(this, Methods(), id, args, found);
  return found ? r : ENTITY::call_method(id, args);
}

void ENTITY_TM::add_method(const METHOD_ID& id, METHOD_FUNCTION fn) { Methods()[id.name] = fn; }

int ENTITY_TM::lookup(bool create) const {
  return entity_debug_lookup(this, type_number(), "tm", create);
}

ENTITY_TM* ENTITY_TM::make_copy() const {
  ENTITY_TM* c = new ENTITY_TM();
  fixup_copy(c);
  return c;
}

ENTITY* EntityListIter::entry(int index) const {
  if (modifiable_ != nullptr) return (*modifiable_)[index];
  if (unmodifiable_ != nullptr) return (*unmodifiable_)[index];
  return nullptr;
}

ENTITY* EntityListIter::next() {
  while (true) {
    const int count = modifiable_ != nullptr ? modifiable_->count() : count_;
    if (index_ + 1 >= count) {
      // Parking the index at the count keeps further calls returning null while the list does not
      // grow.
      index_ = count;
      return nullptr;
    }
    ++index_;
    ENTITY* e = entry(index_);
    if (e != nullptr && e != LIST_ENTRY_DELETED) return e;
  }
}

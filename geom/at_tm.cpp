#include "geom/at_tm.h"

#include "platform/modeller/savres.h"

namespace {
tm_method_table& Methods() {
  static tm_method_table table;
  return table;
}
}  // namespace

SPA_ENTITY_CLASS_DEF(ATTRIB_TM, "tm", 2, ATTRIB::class_info(), nullptr)

int ATTRIB_TM::identity(int level) const {
  return tm_identity(level, 2, type_number(),
                     [](int l) { return entity_class_identity(ATTRIB::class_info(), l); });
}

void ATTRIB_TM::debug_ent(FILE* fp) const { ATTRIB::debug_ent(fp); }

void ATTRIB_TM::save_common(ENTITY_LIST& list) const {
  write_id_level("tm", 2);
  ATTRIB::save_common(list);
}

void ATTRIB_TM::restore_common() { ATTRIB::restore_common(); }

void ATTRIB_TM::copy_common(ENTITY_LIST& list, const ATTRIB_TM* from) {
  ATTRIB::copy_common(list, from);
}

ENTITY* ATTRIB_TM::copy_data(ENTITY_LIST& list, SCAN_TYPE) const {
  ATTRIB_TM* c = new ATTRIB_TM();
  c->copy_common(list, this);
  return c;
}

void ATTRIB_TM::fix_common(ENTITY* array[], SCAN_TYPE reason) { ATTRIB::fix_common(array, reason); }

void ATTRIB_TM::fix_pointers(ENTITY* array[], SCAN_TYPE reason) { fix_common(array, reason); }

int ATTRIB_TM::call_method(const METHOD_ID& id, const METHOD_ARGS& args) {
  bool found = false;
  const int r = tm_call_method(this, Methods(), id, args, found);
  return found ? r : ATTRIB::call_method(id, args);
}

void ATTRIB_TM::add_method(const METHOD_ID& id, METHOD_FUNCTION fn) { Methods()[id.name] = fn; }

int ATTRIB_TM::lookup(bool create) const {
  return entity_debug_lookup(this, type_number(), "tm", create);
}

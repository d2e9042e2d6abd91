// The organisation base of the store's own attribute classes ("tm" below
// the modeller's attribute).
#ifndef KORVEL_GEOM_AT_TM_H
#define KORVEL_GEOM_AT_TM_H

#include "geom/entity_tm.h"

class ATTRIB_TM : public ATTRIB {
  SPA_ENTITY_CLASS_DECL(ATTRIB_TM)
 public:
  explicit ATTRIB_TM(ENTITY* owner = nullptr) : ATTRIB(owner) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "tm"; }
  int size() const override { return static_cast<int>(sizeof(ATTRIB_TM)); }
  void debug_ent(FILE* fp) const override;
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason) const override;
  void fix_pointers(ENTITY* array[], SCAN_TYPE reason) override;
  int call_method(const METHOD_ID& id, const METHOD_ARGS& args) override;
  static void add_method(const METHOD_ID& id, METHOD_FUNCTION fn);
  int lookup(bool create) const override;

 protected:
  ~ATTRIB_TM() override = default;
  ATTRIB_TM(const ATTRIB_TM& other) = default;
  void copy_common(ENTITY_LIST& list, const ATTRIB_TM* from);
  void fix_common(ENTITY* array[], SCAN_TYPE reason);
};

#endif  // KORVEL_GEOM_AT_TM_H

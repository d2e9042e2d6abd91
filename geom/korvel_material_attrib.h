// The material of a store object as an attribute of its modeller entity:
// colour and lighting factors travel with the entity into SAT files.
#ifndef KORVEL_GEOM_KORVEL_MATERIAL_ATTRIB_H
#define KORVEL_GEOM_KORVEL_MATERIAL_ATTRIB_H

#include "base/ColorMaterial.h"
#include "geom/at_tm.h"
#include "platform/modeller/kinds.h"

class ATTRIB_KORVEL_MATERIAL : public ATTRIB_TM {
  SPA_ENTITY_CLASS_DECL(ATTRIB_KORVEL_MATERIAL)
 public:
  // The material left unset (zeros).
  explicit ATTRIB_KORVEL_MATERIAL(ENTITY* owner = nullptr);
  ATTRIB_KORVEL_MATERIAL(ENTITY* owner, const tKorvelMaterial& material);

  const tKorvelMaterial& material() const { return material_; }
  void set_material(const tKorvelMaterial& material);
  rgb_color color() const;
  static int get_material_type() { return type_number(); }

  void merge_owner(ENTITY* other, bool delete_owner) override;
  void replace_owner(ENTITY*, bool) override {}
  ATTRIB_KORVEL_MATERIAL& operator=(const ATTRIB_KORVEL_MATERIAL& other);

  int identity(int level = 0) const override;
  const char* type_name() const override { return "korvel_material"; }
  int size() const override { return static_cast<int>(sizeof(ATTRIB_KORVEL_MATERIAL)); }
  void debug_ent(FILE* fp) const override;
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason) const override;
  void fix_pointers(ENTITY* array[], SCAN_TYPE reason) override;
  bool is_deepcopyable() const override { return false; }
  int call_method(const METHOD_ID& id, const METHOD_ARGS& args) override;
  static void add_method(const METHOD_ID& id, METHOD_FUNCTION fn);
  int lookup(bool create) const override;
  ATTRIB_KORVEL_MATERIAL* make_copy() const;

 protected:
  ~ATTRIB_KORVEL_MATERIAL() override = default;
  void copy_common(ENTITY_LIST& list, const ATTRIB_KORVEL_MATERIAL* from);

 private:
  tKorvelMaterial material_{0, 0, 0, 0, 0, 0, 0};
};

bool is_ATTRIB_KORVEL_MATERIAL(const ENTITY* e);

#endif  // KORVEL_GEOM_KORVEL_MATERIAL_ATTRIB_H

#include "geom/korvel_material_attrib.h"

#include <cstdio>

#include "platform/modeller/savres.h"

namespace {
tm_method_table& Methods() {
  static tm_method_table table;
  return table;
}
const char kVersion[] = "V1.0";
}  // namespace

SPA_ENTITY_CLASS_DEF(ATTRIB_KORVEL_MATERIAL, "korvel_material", 3, ATTRIB_TM::class_info(),
                     []() -> ENTITY* { return new ATTRIB_KORVEL_MATERIAL(); })

ATTRIB_KORVEL_MATERIAL::ATTRIB_KORVEL_MATERIAL(ENTITY* owner) : ATTRIB_TM(owner) {
  set_split_owner_action(SplitCopy);
  set_copy_owner_action(CopyCopy);
}

ATTRIB_KORVEL_MATERIAL::ATTRIB_KORVEL_MATERIAL(ENTITY* owner, const tKorvelMaterial& material)
    : ATTRIB_KORVEL_MATERIAL(owner) {
  material_ = material;
}

void ATTRIB_KORVEL_MATERIAL::set_material(const tKorvelMaterial& material) {
  backup();
  material_ = material;
}

rgb_color ATTRIB_KORVEL_MATERIAL::color() const {
  return rgb_color{static_cast<double>(material_.r), static_cast<double>(material_.g),
                   static_cast<double>(material_.b)};
}

void ATTRIB_KORVEL_MATERIAL::merge_owner(ENTITY* other, bool delete_owner) {
  if (!delete_owner || other == nullptr) return;
  if (find_leaf_attrib(other, type_number()) != nullptr) return;
  unhook();
  other->add_attrib(this);
}

ATTRIB_KORVEL_MATERIAL& ATTRIB_KORVEL_MATERIAL::operator=(const ATTRIB_KORVEL_MATERIAL& other) {
  if (this != &other) {
    set_split_owner_action(other.get_split_owner_action());
    set_merge_owner_action(other.get_merge_owner_action());
    set_trans_owner_action(other.get_trans_owner_action());
    set_copy_owner_action(other.get_copy_owner_action());
    material_ = other.material_;
  }
  return *this;
}

int ATTRIB_KORVEL_MATERIAL::identity(int level) const {
  return tm_identity(level, 3, type_number(), [this](int l) { return ATTRIB_TM::identity(l); });
}

void ATTRIB_KORVEL_MATERIAL::debug_ent(FILE* fp) const {
  ATTRIB_TM::debug_ent(fp);
  debug_string("Version", kVersion, fp);
  debug_real("base-red", material_.r, fp);
  debug_real("base-green", material_.g, fp);
  debug_real("base-blue", material_.b, fp);
  debug_real("ambient_factor", material_.am, fp);
  debug_real("diffuse_factor", material_.di, fp);
  debug_real("specular_factor", material_.sp, fp);
  debug_real("alpha", material_.al, fp);
}

void ATTRIB_KORVEL_MATERIAL::save_common(ENTITY_LIST& list) const {
  write_id_level("korvel_material", 3);
  ATTRIB_TM::save_common(list);
  write_string(kVersion);
  for (float v : {material_.r, material_.g, material_.b, material_.am, material_.di, material_.sp,
                  material_.al})
    write_real(v);
}

void ATTRIB_KORVEL_MATERIAL::restore_common() {
  ATTRIB_TM::restore_common();
  // The version is parsed but not evaluated: every version reads alike.
  const std::string version = read_string();
  int major = 0, minor = 0;
  std::sscanf(version.c_str(), "V%d.%d", &major, &minor);
  float* values[] = {&material_.r,  &material_.g,  &material_.b, &material_.am,
                     &material_.di, &material_.sp, &material_.al};
  for (float* v : values) *v = static_cast<float>(read_real());
}

void ATTRIB_KORVEL_MATERIAL::copy_common(ENTITY_LIST& list, const ATTRIB_KORVEL_MATERIAL* from) {
  ATTRIB_TM::copy_common(list, from);
  backup();
  material_ = from->material_;
}

ENTITY* ATTRIB_KORVEL_MATERIAL::copy_data(ENTITY_LIST& list, SCAN_TYPE) const {
  auto* c = new ATTRIB_KORVEL_MATERIAL();
  c->copy_common(list, this);
  return c;
}

void ATTRIB_KORVEL_MATERIAL::fix_pointers(ENTITY* array[], SCAN_TYPE reason) {
  ATTRIB_TM::fix_common(array, reason);
}

int ATTRIB_KORVEL_MATERIAL::call_method(const METHOD_ID& id, const METHOD_ARGS& args) {
  bool found = false;
  const int r = tm_call_method(this, Methods(), id, args, found);
  return found ? r : ATTRIB_TM::call_method(id, args);
}

void ATTRIB_KORVEL_MATERIAL::add_method(const METHOD_ID& id, METHOD_FUNCTION fn) {
  Methods()[id.name] = fn;
}

int ATTRIB_KORVEL_MATERIAL::lookup(bool create) const {
  return entity_debug_lookup(this, type_number(), "korvel_material", create);
}

ATTRIB_KORVEL_MATERIAL* ATTRIB_KORVEL_MATERIAL::make_copy() const {
  auto* c = new ATTRIB_KORVEL_MATERIAL();
  *c = *this;
  return c;
}

bool is_ATTRIB_KORVEL_MATERIAL(const ENTITY* e) {
  return e != nullptr && e->identity(3) == ATTRIB_KORVEL_MATERIAL::type_number();
}

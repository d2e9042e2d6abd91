#include "geom/triangle.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/modeller/savres.h"

namespace {
tm_method_table& Methods() {
  static tm_method_table table;
  return table;
}
const char kVersion[] = "V1.0";
}  // namespace

SPA_ENTITY_CLASS_DEF(TRIANGLE, "triangle", 2, ENTITY_TM::class_info(),
                     []() -> ENTITY* { return new TRIANGLE(); })

void TRIANGLE::get_vertex_indices(long& i1, long& i2, long& i3) const {
  i1 = vertex_[0];
  i2 = vertex_[1];
  i3 = vertex_[2];
}
void TRIANGLE::get_normal_indices(long& i1, long& i2, long& i3) const {
  i1 = normal_[0];
  i2 = normal_[1];
  i3 = normal_[2];
}
void TRIANGLE::get_texture_indices(long& i1, long& i2, long& i3) const {
  i1 = texture_[0];
  i2 = texture_[1];
  i3 = texture_[2];
}

void TRIANGLE::Set(std::int32_t* slots, long i1, long i2, long i3) {
  for (long i : {i1, i2, i3})
    if (i < 0 || i > INT32_MAX) sys_error(INDEX_OUT_OF_RANGE);
  slots[0] = static_cast<std::int32_t>(i1);
  slots[1] = static_cast<std::int32_t>(i2);
  slots[2] = static_cast<std::int32_t>(i3);
}

void TRIANGLE::set_vertex_indices(long i1, long i2, long i3) { Set(vertex_, i1, i2, i3); }
void TRIANGLE::set_normal_indices(long i1, long i2, long i3) { Set(normal_, i1, i2, i3); }
void TRIANGLE::set_texture_indices(long i1, long i2, long i3) { Set(texture_, i1, i2, i3); }

TRIANGLE& TRIANGLE::operator=(const TRIANGLE& other) {
  std::memcpy(vertex_, other.vertex_, sizeof vertex_);
  std::memcpy(normal_, other.normal_, sizeof normal_);
  std::memcpy(texture_, other.texture_, sizeof texture_);
  return *this;
}

int TRIANGLE::identity(int level) const {
  return tm_identity(level, 2, type_number(), [this](int l) { return ENTITY_TM::identity(l); });
}

void TRIANGLE::debug_ent(FILE* fp) const {
  ENTITY_TM::debug_ent(fp);
  debug_string("Version", kVersion, fp);
  const char* labels[] = {"vertex-index 1",  "vertex-index 2",  "vertex-index 3",
                          "normal-index 1",  "normal-index 2",  "normal-index 3",
                          "texture-index 1", "texture-index 2", "texture-index 3"};
  const std::int32_t* values[] = {vertex_, normal_, texture_};
  for (int i = 0; i < 9; ++i) debug_long(labels[i], values[i / 3][i % 3], fp);
}

void TRIANGLE::save_common(ENTITY_LIST& list) const {
  write_id_level("triangle", 2);
  ENTITY_TM::save_common(list);
  write_string(kVersion);
  for (const std::int32_t* slots : {vertex_, normal_, texture_})
    for (int i = 0; i < 3; ++i) write_long(slots[i]);
}

void TRIANGLE::restore_common() {
  ENTITY_TM::restore_common();
  const std::string version = read_string();
  int major = 0, minor = 0;
  if (std::sscanf(version.c_str(), "V%d.%d", &major, &minor) != 2) return;
  try {
    std::int32_t values[9];
    for (std::int32_t& v : values) {
      const long l = read_long();
      if (l < INT32_MIN || l > INT32_MAX) sys_error(SAT_READ_ERROR);
      v = static_cast<std::int32_t>(l);
    }
    std::memcpy(vertex_, values, sizeof vertex_);
    std::memcpy(normal_, values + 3, sizeof normal_);
    std::memcpy(texture_, values + 6, sizeof texture_);
  } catch (const modeller_error&) {
    // Unreadable values: the vertex indices say "not set"; the file goes on.
    vertex_[0] = vertex_[1] = vertex_[2] = -1;
  }
}

void TRIANGLE::copy_common(ENTITY_LIST& list, const TRIANGLE* from) {
  ENTITY_TM::copy_common(list, from);
  *this = *from;
}

ENTITY* TRIANGLE::copy_data(ENTITY_LIST& list, SCAN_TYPE) const {
  auto* c = new TRIANGLE();
  c->copy_common(list, this);
  return c;
}

void TRIANGLE::fix_pointers(ENTITY* array[], SCAN_TYPE reason) { fix_common(array, reason); }

int TRIANGLE::call_method(const METHOD_ID& id, const METHOD_ARGS& args) {
  bool found = false;
  const int r = tm_call_method(this, Methods(), id, args, found);
  return found ? r : ENTITY_TM::call_method(id, args);
}

void TRIANGLE::add_method(const METHOD_ID& id, METHOD_FUNCTION fn) { Methods()[id.name] = fn; }

int TRIANGLE::lookup(bool create) const {
  return entity_debug_lookup(this, type_number(), "triangle", create);
}

TRIANGLE* TRIANGLE::make_copy() const {
  auto* c = new TRIANGLE();
  *c = *this;
  return c;
}

bool is_TRIANGLE(const ENTITY* e) {
  return e != nullptr && e->identity(2) == TRIANGLE::type_number();
}

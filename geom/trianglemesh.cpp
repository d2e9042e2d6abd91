#include "geom/trianglemesh.h"

#include <cstdio>
#include <unordered_set>

#include "platform/modeller/savres.h"

namespace {
tm_method_table& Methods() {
  static tm_method_table table;
  return table;
}
const char kVersion[] = "V1.2";

// Texture coordinates and the texture name come after V1.0.
bool AfterV10(const std::string& version) {
  int major = 0, minor = 0;
  if (std::sscanf(version.c_str(), "V%d.%d", &major, &minor) != 2) return false;
  return major > 1 || (major == 1 && minor > 0);
}

// The file name and extension, without the directory.
std::string WithoutDirectory(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

SPA_ENTITY_CLASS_DEF(TRIANGLEMESH, "trianglemesh", 2, ENTITY_TM::class_info(),
                     []() -> ENTITY* { return new TRIANGLEMESH(); })

void TRIANGLEMESH::check_index(long i, std::size_t n) const {
  if (i < 0 || static_cast<unsigned long>(i) >= n) sys_error(INDEX_OUT_OF_RANGE);
}

void TRIANGLEMESH::set_num_of_vertices(long n) {
  if (n < 0) sys_error(NEGATIVE_COUNT);
  vertices_.assign(static_cast<std::size_t>(n), SPAposition());
}
void TRIANGLEMESH::set_num_of_normals(long n) {
  if (n < 0) sys_error(NEGATIVE_COUNT);
  normals_.assign(static_cast<std::size_t>(n), SPAvector());
}
void TRIANGLEMESH::set_num_of_textures(long n) {
  if (n < 0) sys_error(NEGATIVE_COUNT);
  textures_.assign(static_cast<std::size_t>(n), SPApar_pos());
}
void TRIANGLEMESH::set_num_of_triangles(long n) {
  if (n < 0) sys_error(NEGATIVE_COUNT);
  clear_trianglemesh();
  triangles_.assign(static_cast<std::size_t>(n), nullptr);
}

SPAposition TRIANGLEMESH::get_vertex(long i) const {
  check_index(i, vertices_.size());
  return vertices_[i];
}
SPAvector TRIANGLEMESH::get_normal(long i) const {
  check_index(i, normals_.size());
  return normals_[i];
}
SPApar_pos TRIANGLEMESH::get_texture(long i) const {
  check_index(i, textures_.size());
  return textures_[i];
}
void TRIANGLEMESH::set_vertex(long i, const SPAposition& p) {
  check_index(i, vertices_.size());
  vertices_[i] = p;
}
void TRIANGLEMESH::set_normal(long i, const SPAvector& n) {
  check_index(i, normals_.size());
  normals_[i] = n;
}
void TRIANGLEMESH::set_texture(long i, const SPApar_pos& t) {
  check_index(i, textures_.size());
  textures_[i] = t;
}
TRIANGLE* TRIANGLEMESH::get_triangle(long i) const {
  check_index(i, triangles_.size());
  return triangles_[i];
}
void TRIANGLEMESH::set_triangle(long i, TRIANGLE* t) {
  check_index(i, triangles_.size());
  if (triangles_[i] == t) return;
  // A triangle held at another slot would be lost twice.
  for (TRIANGLE* other : triangles_)
    if (t != nullptr && other == t) sys_error(INDEX_OUT_OF_RANGE);
  if (triangles_[i] != nullptr) triangles_[i]->lose();
  triangles_[i] = t;
}

void TRIANGLEMESH::set_triangles(const std::vector<TRIANGLE*>& triangles) {
  std::unordered_set<const TRIANGLE*> seen;
  seen.reserve(triangles.size());
  for (const TRIANGLE* t : triangles)
    if (t == nullptr || !seen.insert(t).second) sys_error(INDEX_OUT_OF_RANGE);
  clear_trianglemesh();
  triangles_ = triangles;
}

void TRIANGLEMESH::get_triangle_vertices(long i, SPAposition& p1, SPAposition& p2,
                                         SPAposition& p3) const {
  const TRIANGLE* t = get_triangle(i);
  if (t == nullptr) sys_error(NULL_ENTITY);
  long a, b, c;
  t->get_vertex_indices(a, b, c);
  p1 = get_vertex(a);
  p2 = get_vertex(b);
  p3 = get_vertex(c);
}

bool TRIANGLEMESH::is_invalid() const {
  if (triangles_.empty() || vertices_.empty()) return true;
  const long n = get_num_of_vertices();
  for (const TRIANGLE* t : triangles_) {
    if (t == nullptr) return true;
    for (std::int32_t v : t->vertex_)
      if (v < 0 || v >= n) return true;
  }
  return false;
}

bool TRIANGLEMESH::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  trans_attrib(this, t);
  for (SPAposition& p : vertices_) p = p * t;
  for (SPAvector& n : normals_) n = SPAunit_vector(n) * t;
  return true;
}

TRIANGLEMESH& TRIANGLEMESH::operator=(const TRIANGLEMESH& other) {
  if (this == &other) return *this;
  clear_trianglemesh();
  vertices_ = other.vertices_;
  normals_ = other.normals_;
  textures_ = other.textures_;
  texture_file_ = other.texture_file_;
  triangles_.assign(other.triangles_.size(), nullptr);
  for (std::size_t i = 0; i < triangles_.size(); ++i)
    if (other.triangles_[i] != nullptr) triangles_[i] = other.triangles_[i]->make_copy();
  return *this;
}

void TRIANGLEMESH::clear_trianglemesh() {
  std::unordered_set<TRIANGLE*> lost;
  for (TRIANGLE*& t : triangles_) {
    if (t != nullptr && lost.insert(t).second) t->lose();
    t = nullptr;
  }
}

void TRIANGLEMESH::lose() {
  if (use_count() > 1) {
    ENTITY_TM::lose();
    return;
  }
  clear_trianglemesh();
  triangles_.clear();
  ENTITY_TM::lose();
}

int TRIANGLEMESH::identity(int level) const {
  return tm_identity(level, 2, type_number(), [this](int l) { return ENTITY_TM::identity(l); });
}

void TRIANGLEMESH::debug_ent(FILE* fp) const {
  ENTITY_TM::debug_ent(fp);
  debug_string("Version", kVersion, fp);
  debug_long("Nr of vertices", get_num_of_vertices(), fp);
  debug_long("Nr of normals", get_num_of_normals(), fp);
  debug_long("Nr of textures", get_num_of_textures(), fp);
  debug_long("Nr of triangles", get_num_of_triangles(), fp);
  debug_string("Texture Filename", texture_file_.c_str(), fp);
}

void TRIANGLEMESH::save_common(ENTITY_LIST& list) const {
  write_id_level("trianglemesh", 2);
  ENTITY_TM::save_common(list);
  write_string(kVersion);
  write_long(get_num_of_vertices());
  for (const SPAposition& p : vertices_) write_position(p);
  write_long(get_num_of_normals());
  for (const SPAvector& n : normals_) write_vector(n);
  write_long(get_num_of_textures());
  for (const SPApar_pos& t : textures_) write_position(SPAposition(t.u, t.v, 0.0));
  write_long(get_num_of_triangles());
  for (const TRIANGLE* t : triangles_) write_ptr(t, list);
  write_string(WithoutDirectory(texture_file_));
}

void TRIANGLEMESH::restore_common() {
  ENTITY_TM::restore_common();
  const std::string version = read_string();
  const bool textured = AfterV10(version);
  // Every count is checked against what the record still holds before
  // anything is allocated.
  const long nv = read_long();
  check_count(nv, 3);
  vertices_.resize(static_cast<std::size_t>(nv));
  for (SPAposition& p : vertices_) p = read_position();
  const long nn = read_long();
  check_count(nn, 3);
  normals_.resize(static_cast<std::size_t>(nn));
  for (SPAvector& n : normals_) n = read_vector();
  textures_.clear();
  texture_file_.clear();
  if (textured) {
    const long nt = read_long();
    check_count(nt, 3);
    textures_.resize(static_cast<std::size_t>(nt));
    for (SPApar_pos& t : textures_) {
      const SPAposition p = read_position();
      t = SPApar_pos(p.x(), p.y());
    }
  }
  const long ntri = read_long();
  check_count(ntri, 1);
  triangles_.resize(static_cast<std::size_t>(ntri));
  for (TRIANGLE*& t : triangles_) t = reinterpret_cast<TRIANGLE*>(read_ptr());
  if (textured) texture_file_ = read_string();
}

void TRIANGLEMESH::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason) const {
  ENTITY_TM::copy_scan(list, reason);
  for (TRIANGLE* t : triangles_)
    if (t != nullptr) list.add(t);
}

void TRIANGLEMESH::copy_common(ENTITY_LIST& list, const TRIANGLEMESH* from) {
  ENTITY_TM::copy_common(list, from);
  vertices_ = from->vertices_;
  normals_ = from->normals_;
  textures_ = from->textures_;
  texture_file_ = from->texture_file_;
  triangles_.clear();
  for (TRIANGLE* t : from->triangles_)
    triangles_.push_back(reinterpret_cast<TRIANGLE*>(copy_ref(list, t)));
}

ENTITY* TRIANGLEMESH::copy_data(ENTITY_LIST& list, SCAN_TYPE) const {
  auto* c = new TRIANGLEMESH();
  c->copy_common(list, this);
  return c;
}

void TRIANGLEMESH::fix_common(ENTITY* array[], SCAN_TYPE reason) {
  ENTITY_TM::fix_common(array, reason);
  for (TRIANGLE*& t : triangles_) t = fix_ref<TRIANGLE>(t, array);
  if (reason != SCAN_SAVE) return;
  // A restored triangle's normal and texture indices past their lists
  // would be read out of bounds later: they become "not set".
  for (TRIANGLE* t : triangles_) {
    if (t == nullptr) continue;
    for (int k = 0; k < 3; ++k) {
      if (t->normal_[k] < -1 || t->normal_[k] >= get_num_of_normals()) t->normal_[k] = -1;
      if (t->texture_[k] < -1 || t->texture_[k] >= get_num_of_textures()) t->texture_[k] = -1;
    }
  }
}

void TRIANGLEMESH::fix_pointers(ENTITY* array[], SCAN_TYPE reason) { fix_common(array, reason); }

void TRIANGLEMESH::all_fields(field_visitor& v) {
  ENTITY_TM::all_fields(v);
  for (TRIANGLE*& t : triangles_) v.p(t, REF_OWN);
}

int TRIANGLEMESH::call_method(const METHOD_ID& id, const METHOD_ARGS& args) {
  bool found = false;
  const int r = tm_call_method(this, Methods(), id, args, found);
  return found ? r : ENTITY_TM::call_method(id, args);
}

void TRIANGLEMESH::add_method(const METHOD_ID& id, METHOD_FUNCTION fn) { Methods()[id.name] = fn; }

int TRIANGLEMESH::lookup(bool create) const {
  return entity_debug_lookup(this, type_number(), "trianglemesh", create);
}

TRIANGLEMESH* TRIANGLEMESH::make_copy() const {
  auto* c = new TRIANGLEMESH();
  *c = *this;
  return c;
}

bool is_TRIANGLEMESH(const ENTITY* e) {
  return e != nullptr && e->identity(2) == TRIANGLEMESH::type_number();
}

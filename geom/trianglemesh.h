// A triangle mesh as a modeller entity: vertices, normals, texture
// coordinates, the triangles (owned) and the name of a texture file.
#ifndef KORVEL_GEOM_TRIANGLEMESH_H
#define KORVEL_GEOM_TRIANGLEMESH_H

#include <string>
#include <vector>

#include "geom/triangle.h"

class TRIANGLEMESH : public ENTITY_TM {
  SPA_ENTITY_CLASS_DECL(TRIANGLEMESH)
 public:
  TRIANGLEMESH() = default;

  long get_num_of_vertices() const { return static_cast<long>(vertices_.size()); }
  long get_num_of_normals() const { return static_cast<long>(normals_.size()); }
  long get_num_of_textures() const { return static_cast<long>(textures_.size()); }
  long get_num_of_triangles() const { return static_cast<long>(triangles_.size()); }
  // A negative count is refused; the list becomes n zero entries.
  void set_num_of_vertices(long n);
  void set_num_of_normals(long n);
  void set_num_of_textures(long n);
  // A negative count is refused; every triangle is lost, n empty slots.
  void set_num_of_triangles(long n);

  // Indices out of the list are refused (error INDEX_OUT_OF_RANGE).
  SPAposition get_vertex(long i) const;
  SPAvector get_normal(long i) const;
  SPApar_pos get_texture(long i) const;
  void set_vertex(long i, const SPAposition& p);
  void set_normal(long i, const SPAvector& n);
  void set_texture(long i, const SPApar_pos& t);
  TRIANGLE* get_triangle(long i) const;
  // Loses the triangle at i and keeps the given one (the mesh owns it).
  void set_triangle(long i, TRIANGLE* t);
  // Loses every triangle and keeps the given ones in their order (the mesh
  // owns them).  A null or repeated triangle is refused (INDEX_OUT_OF_RANGE)
  // before anything changes.  Linear in the count, where filling the slots
  // one by one with set_triangle is quadratic.
  void set_triangles(const std::vector<TRIANGLE*>& triangles);
  void get_triangle_vertices(long i, SPAposition& p1, SPAposition& p2, SPAposition& p3) const;
  const std::string& get_texture_filename() const { return texture_file_; }
  void set_texture_filename(const std::string& name) { texture_file_ = name; }

  // True without triangles or vertices, or when a triangle is missing or has
  // a vertex index that is not in the vertex list.
  bool is_invalid() const;

  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  // Copies the lists; the copy gets triangles of its own.
  TRIANGLEMESH& operator=(const TRIANGLEMESH& other);

  int identity(int level = 0) const override;
  const char* type_name() const override { return "trianglemesh"; }
  int size() const override { return static_cast<int>(sizeof(TRIANGLEMESH)); }
  void debug_ent(FILE* fp) const override;
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason) const override;
  ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason) const override;
  void fix_pointers(ENTITY* array[], SCAN_TYPE reason) override;
  void all_fields(field_visitor& v) override;
  bool is_deepcopyable() const override { return false; }
  int call_method(const METHOD_ID& id, const METHOD_ARGS& args) override;
  static void add_method(const METHOD_ID& id, METHOD_FUNCTION fn);
  int lookup(bool create) const override;
  TRIANGLEMESH* make_copy() const override;
  void lose() override;

 protected:
  ~TRIANGLEMESH() override = default;
  void copy_common(ENTITY_LIST& list, const TRIANGLEMESH* from);
  void fix_common(ENTITY* array[], SCAN_TYPE reason);

 private:
  void clear_trianglemesh();
  void check_index(long i, std::size_t n) const;
  std::vector<SPAposition> vertices_;
  std::vector<SPAvector> normals_;
  std::vector<SPApar_pos> textures_;
  std::vector<TRIANGLE*> triangles_;
  std::string texture_file_;
};

bool is_TRIANGLEMESH(const ENTITY* e);

#endif  // KORVEL_GEOM_TRIANGLEMESH_H

// One triangle of a triangle mesh: indices into the mesh's vertex, normal and
// texture-coordinate lists (-1: not set).
#ifndef KORVEL_GEOM_TRIANGLE_H
#define KORVEL_GEOM_TRIANGLE_H

#include <cstdint>

#include "geom/entity_tm.h"

class TRIANGLE : public ENTITY_TM {
  SPA_ENTITY_CLASS_DECL(TRIANGLE)
 public:
  TRIANGLE() = default;
  void get_vertex_indices(long& i1, long& i2, long& i3) const;
  void get_normal_indices(long& i1, long& i2, long& i3) const;
  void get_texture_indices(long& i1, long& i2, long& i3) const;
  // A negative index is refused (error INDEX_OUT_OF_RANGE); the triangle
  // keeps its values.
  void set_vertex_indices(long i1, long i2, long i3);
  void set_normal_indices(long i1, long i2, long i3);
  void set_texture_indices(long i1, long i2, long i3);
  TRIANGLE& operator=(const TRIANGLE& other);

  int identity(int level = 0) const override;
  const char* type_name() const override { return "triangle"; }
  int size() const override { return static_cast<int>(sizeof(TRIANGLE)); }
  void debug_ent(FILE* fp) const override;
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason) const override;
  void fix_pointers(ENTITY* array[], SCAN_TYPE reason) override;
  bool is_deepcopyable() const override { return false; }
  int call_method(const METHOD_ID& id, const METHOD_ARGS& args) override;
  static void add_method(const METHOD_ID& id, METHOD_FUNCTION fn);
  int lookup(bool create) const override;
  TRIANGLE* make_copy() const override;

 protected:
  ~TRIANGLE() override = default;
  void copy_common(ENTITY_LIST& list, const TRIANGLE* from);

 private:
  friend class TRIANGLEMESH;
  static void Set(std::int32_t* slots, long i1, long i2, long i3);
  std::int32_t vertex_[3] = {-1, -1, -1};
  std::int32_t normal_[3] = {-1, -1, -1};
  std::int32_t texture_[3] = {-1, -1, -1};
};

bool is_TRIANGLE(const ENTITY* e);

#endif  // KORVEL_GEOM_TRIANGLE_H

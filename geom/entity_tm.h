// The organisation bases of the store's own modeller classes (entities under
// "tm"), the family operations they share, and the iterator over entity
// lists.
#ifndef KORVEL_GEOM_ENTITY_TM_H
#define KORVEL_GEOM_ENTITY_TM_H

#include <cstdio>
#include <map>
#include <string>

#include "platform/modeller/entity.h"

// The table of named methods of one class.
typedef std::map<std::string, METHOD_FUNCTION> tm_method_table;
// Calls a method of the table: 0 when the argument types differ, the
// registered function when there is one, else the parent's answer (-1 for
// "not found here").
int tm_call_method(ENTITY* self, const tm_method_table& table, const METHOD_ID& id,
                   const METHOD_ARGS& args, bool& found);

// Type identity by level for a class at `own_level`: 0 and the own level
// give `type`, a negative level asks the parent one level up, a level above
// the class's gives -1, and the parent answers the rest.
template <class AskParent>
int tm_identity(int level, int own_level, int type, AskParent parent) {
  if (level == 0 || level == own_level) return type;
  if (level < 0) return parent(level + 1);
  if (level > own_level) return -1;
  return parent(level);
}

class ENTITY_TM : public ENTITY {
  SPA_ENTITY_CLASS_DECL(ENTITY_TM)
 public:
  ENTITY_TM() = default;
  int identity(int level = 0) const override;
  const char* type_name() const override { return "tm"; }
  int size() const override { return static_cast<int>(sizeof(ENTITY_TM)); }
  void debug_ent(FILE* fp) const override;
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason) const override;
  void fix_pointers(ENTITY* array[], SCAN_TYPE reason) override;
  int call_method(const METHOD_ID& id, const METHOD_ARGS& args) override;
  static void add_method(const METHOD_ID& id, METHOD_FUNCTION fn);
  int lookup(bool create) const override;
  virtual ENTITY_TM* make_copy() const;

 protected:
  ~ENTITY_TM() override = default;
  ENTITY_TM(const ENTITY_TM& other) : ENTITY(other) {}
  void copy_common(ENTITY_LIST& list, const ENTITY_TM* from);
  void fix_common(ENTITY* array[], SCAN_TYPE reason);
  void fixup_copy(ENTITY_TM*) const {}
};

// Walks a modeller entity list, skipping empty and deleted slots.  On a
// modifiable list the count is read at every step, so entries appended
// while walking are visited.
class EntityListIter {
 public:
  explicit EntityListIter(ENTITY_LIST& list) : modifiable_(&list) {}
  explicit EntityListIter(const ENTITY_LIST* list)
      : unmodifiable_(list), count_(list ? list->count() : 0) {}
  void init() { index_ = -1; }
  ENTITY* first() {
    init();
    return next();
  }
  ENTITY* next();

 private:
  ENTITY* entry(int index) const;
  ENTITY_LIST* modifiable_ = nullptr;
  const ENTITY_LIST* unmodifiable_ = nullptr;
  int index_ = -1;
  int count_ = -1;
};

#endif  // KORVEL_GEOM_ENTITY_TM_H

// Every entity that the fields of a visited entity name, group members
// too: what a store's entities still use before any of them is freed.
#ifndef KORVEL_GEOM_ENTITY_REFS_H
#define KORVEL_GEOM_ENTITY_REFS_H

#include <unordered_set>
#include <vector>

#include "platform/modeller/entity.h"

class AllEntityRefs : public ref_visitor {
 public:
  explicit AllEntityRefs(std::unordered_set<const ENTITY*>& out) : out_(out) {}
  void ptr(ENTITY*& slot, ref_role, bool (*)(const ENTITY*)) override {
    if (slot != nullptr) out_.insert(slot);
  }
  void members(std::vector<ENTITY*>& list) override {
    for (ENTITY* e : list)
      if (e != nullptr) out_.insert(e);
  }

 private:
  std::unordered_set<const ENTITY*>& out_;
};

#endif  // KORVEL_GEOM_ENTITY_REFS_H

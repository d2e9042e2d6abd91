// SAT text through the modeller's restore (with the store's own classes
// registered).  A restored list is saved and restored again: the second
// save must give the same records.  Everything restored is deleted, so a
// leak shows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "geom/korvel_material_attrib.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/savres.h"

namespace {

std::string WithoutDate(const std::string& text) {
  const std::size_t a = text.find('\n');
  const std::size_t b = a == std::string::npos ? a : text.find('\n', a + 1);
  return b == std::string::npos ? text : text.substr(0, a) + text.substr(b);
}

// Everything the list reaches, so that owners above the top level go too.
void DeleteReached(ENTITY_LIST& list) {
  ENTITY_LIST all;
  for (ENTITY* e : reached_entities(list)) all.add(e);
  api_del_entity_list(all);
  list.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Keeps the store's classes registered.
  static const int registered =
      TRIANGLEMESH::type_number() + TRIANGLE::type_number() + ATTRIB_KORVEL_MATERIAL::type_number();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  ENTITY_LIST list;
  if (!api_restore_entity_list_text(text, list).ok()) return 0;
  fuzz_floor::Reached();
  std::string first;
  if (!api_save_entity_list_text(first, list).ok()) std::abort();
  ENTITY_LIST again;
  if (!api_restore_entity_list_text(first, again).ok()) std::abort();
  std::string second;
  if (!api_save_entity_list_text(second, again).ok()) std::abort();
  if (WithoutDate(first) != WithoutDate(second)) std::abort();
  DeleteReached(list);
  DeleteReached(again);
  return 0;
}

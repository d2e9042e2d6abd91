#include "misc/autonom/ActivityPrecalc.h"

CActivityPrecalc::~CActivityPrecalc() {
  for (size_t i = 0; i < sets_.size(); ++i) {
    if (sets_[i] == nullptr) continue;
    if (i >= cursor_)
      for (CMovement* m : *sets_[i]) delete m;
    delete sets_[i];
  }
}

bool CActivityPrecalc::activate(const CVHTime&, std::vector<CMovement*>& movements) {
  if (!precalculated_) {
    preCalculate();
    precalculated_ = true;
    cursor_ = 0;
  }
  if (cursor_ >= sets_.size()) return true;
  if (sets_[cursor_] != nullptr)
    movements.insert(movements.end(), sets_[cursor_]->begin(), sets_[cursor_]->end());
  ++cursor_;
  return true;
}

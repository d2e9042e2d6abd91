#include "app/core/typology.h"

tManCreationParams KV_MediumTypology(long gender, long nation, long year) {
  tManCreationParams t{};
  t.mode = MDT_TYPOLOGY;
  t.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  t.typologyCorpulence = TC_MEDIUM_WAIST;
  t.typologyProportion = TP_MEDIUM_TORSO;
  t.ageGroup = gender == GENDER_CHILD ? AGE_CHILD : AGE_ALL;
  t.childAge = gender == GENDER_CHILD ? 120 : -1;
  t.nation = nation;
  t.accelerationYear = year;
  return t;
}

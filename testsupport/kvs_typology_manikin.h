// Test and benchmark helper: a typology manikin of the shipped installation
// (medium height, waist and torso; USA unless told, all ages, 2012) made
// through the kernel's C interface.
#ifndef KORVEL_TESTSUPPORT_KVS_TYPOLOGY_MANIKIN_H
#define KORVEL_TESTSUPPORT_KVS_TYPOLOGY_MANIKIN_H

#include "ngkernel/flat_interface/kvs.h"

namespace korvel_test {

// KVS_CreateManikin's result; *id receives the new manikin.
inline long CreateTypologyManikin(const char* name, long* id, long gender = GENDER_MAN,
                                  long height = TH_MEDIUM_BODY_HEIGHT, long age_group = AGE_ALL,
                                  long year = 2012, long child_age = 0, long nation = NATION_USA) {
  tManDefinition definition{gender, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = height;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = age_group;
  params.nation = nation;
  params.childAge = child_age;
  params.accelerationYear = year;
  return KVS_CreateManikin(name, &definition, &params, id);
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_KVS_TYPOLOGY_MANIKIN_H

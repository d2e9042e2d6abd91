// Test helper of the flat interface's tests: the shipped installation with
// the interface opened, and closed again (every manikin deleted) at the
// end.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_TESTS_KVS_SESSION_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_TESTS_KVS_SESSION_H

#include <gtest/gtest.h>

#include <string>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "testsupport/standard_body_installation.h"

namespace kvs_test {

class KvsSession : public ::testing::Test {
 protected:
  KvsSession() { EXPECT_EQ(KVS_Init(), KVSERR_OK); }
  ~KvsSession() override { EXPECT_EQ(KVS_End(), KVSERR_OK); }

  // A typology manikin of the shipped data (USA, all ages, 2012), or a
  // child of `child_age` months; its
  // identifier, or the result code when creation failed.
  static long Create(const char* name, long gender = GENDER_MAN,
                     long height = TH_MEDIUM_BODY_HEIGHT, long age_group = AGE_ALL,
                     long year = 2012, long* code = nullptr, long child_age = 72) {
    tManDefinition definition{gender, MODEL_M0597};
    tManCreationParams params{};
    params.mode = MDT_TYPOLOGY;
    params.height.typologyHeight = height;
    params.typologyCorpulence = TC_MEDIUM_WAIST;
    params.typologyProportion = TP_MEDIUM_TORSO;
    params.ageGroup = age_group;
    params.nation = NATION_USA;
    params.childAge = child_age;
    params.accelerationYear = year;
    long id = 0;
    const long result = KVS_CreateManikin(name, &definition, &params, &id);
    if (code) *code = result;
    return result == KVSERR_OK ? id : -1;
  }

  korvel_test::StandardBodyInstallation installation_;
  korvel_test::TempDir temp_;
};

}  // namespace kvs_test

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_TESTS_KVS_SESSION_H

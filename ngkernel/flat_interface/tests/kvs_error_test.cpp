// The call frame and the result codes: every exception code of the table
// becomes its result code inside a frame, the diagnostics print exactly
// their lines, and the names of the codes stay readable.
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_interf.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::InterfaceException;

// The exception table as published (exception code, result code), written
// out independently of the library's list.
const std::map<long, long> kPublishedExceptionTable = {
    {2, 3015},      {17, 3001},     {22, 3016},     {10002, 136},  {20001, 136},   {50054, 1411},
    {60004, 3003},  {70003, 3003},  {90006, 2601},  {90007, 909},  {90008, 1808},  {90009, 207},
    {90010, 1302},  {90011, 1104},  {90012, 1813},  {90013, 144},  {90014, 702},   {90015, 1301},
    {90016, 2105},  {90017, 3002},  {90018, 2121},  {90019, 204},  {90020, 1814},  {90021, 813},
    {90022, 1920},  {90023, 2612},  {90024, 1902},  {90025, 1801}, {90027, 904},   {90028, 3014},
    {90029, 3000},  {90030, 1507},  {90031, 1913},  {90032, 110},  {90033, 402},   {90034, 1403},
    {90035, 136},   {90036, 708},   {90037, 2104},  {90038, 2615}, {90039, 510},   {90040, 1206},
    {90041, 802},   {90042, 2114},  {90050, 0},     {90051, 3001}, {90052, 3003},  {90054, 505},
    {90055, 403},   {90056, 3017},  {90057, 3022},  {90058, 3015}, {90059, 3035},  {90060, 3021},
    {90061, 1308},  {90062, 1616},  {90068, 114},   {90069, 803},  {90072, 3018},  {90073, 3019},
    {90074, 3020},  {90076, 1815},  {90077, 1501},  {90079, 3023}, {90080, 3024},  {90081, 3025},
    {90082, 3026},  {90083, 3027},  {90091, 602},   {90096, 3031}, {90097, 1621},  {90098, 1623},
    {90099, 1624},  {90100, 1617},  {90101, 1618},  {90102, 1619}, {90104, 2616},  {90105, 3032},
    {90106, 1410},  {90109, 3001},  {90111, 2103},  {90113, 608},  {90114, 3033},  {90115, 2126},
    {90118, 2007},  {90119, 2203},  {90120, 2204},  {90122, 706},  {90123, 2013},  {90124, 2303},
    {90125, 3046},  {90126, 3047},  {90127, 3048},  {90130, 3050}, {120010, 2113}, {120012, 143},
    {120019, 2205}, {130001, 3028}, {130002, 3029},
};

// The published names of the result codes.
const std::map<long, std::string> kPublishedNames = {
    {-2120, "KVSERR_REF_POINTS_INCOMPATIBLE_MODEL"},
    {0, "KVSERR_OK"},
    {101, "KVSERR_NO_SUCH_OBJECT"},
    {109, "KVSERR_GET_COORDINATES"},
    {110, "KVSERR_SIGHT_PARAMETER"},
    {114, "KVSERR_INQUIRE_LIST"},
    {136, "KVSERR_UNKNOWN_NAME"},
    {143, "KVSERR_INVALID_AGEGROUP"},
    {144, "KVSERR_INVALID_INQMODE"},
    {204, "KVSERR_INVALID_REACH_TYPE"},
    {207, "KVSERR_INVALID_ANIMATION_TYPE"},
    {402, "KVSERR_UNKNOWN_DATASET_TYPE"},
    {403, "KVSERR_UNKNOWN_DIR_TYPE"},
    {407, "KVSERR_DATASET_NO_SAVE_PERMISSION"},
    {415, "KVSERR_DATASET_PARTIALLY_READ"},
    {505, "KVSERR_INVALID_ELEMENT_CHAIN_TYPE"},
    {510, "KVSERR_INVALID_ELEMENT_AXIS"},
    {511, "KVSERR_INVALID_ELEMENT_ID"},
    {514, "KVSERR_EXT_GRIP_TOO_MANY_RESTR"},
    {601, "KVSERR_UNDEFINED_STD_CHAIN_TASK"},
    {602, "KVSERR_INVALID_DEGREE_OF_FREEDOM"},
    {604, "KVSERR_INVALID_BODYHEIGHT"},
    {605, "KVSERR_INVALID_SITTINGHEIGHT"},
    {606, "KVSERR_INVALID_WAISTCIRCUMFERENCE"},
    {607, "KVSERR_FILE_NOT_FOUND"},
    {702, "KVSERR_INVALID_JOINT_ID"},
    {706, "KVSERR_INVALID_GENDER"},
    {708, "KVSERR_UNKNOWN_OBJECTNAME"},
    {712, "KVSERR_INVALID_GRASP_MODE"},
    {802, "KVSERR_INVALID_SKINPOINT"},
    {803, "KVSERR_NO_SUCH_SKINPOINT"},
    {809, "KVSERR_INVALID_SKINPOINT_NAME"},
    {812, "KVSERR_SKINPOINT_NAME_ALREADY_USED"},
    {813, "KVSERR_INVALID_SKIN_SURF_NAME"},
    {814, "KVSERR_INVALID_HAND"},
    {815, "KVSERR_NO_SUCH_SKIN_SURF"},
    {901, "KVSERR_INVALID_STRING"},
    {904, "KVSERR_NOT_INITIALIZED"},
    {905, "KVSERR_INITIALIZING_MODEL"},
    {909, "KVSERR_NAME_NOT_INTERPRETED"},
    {1101, "KVSERR_ERR_READ_BODYMEAS_FILE"},
    {1104, "KVSERR_INVALID_BODYPOINT"},
    {1201, "KVSERR_VECTOR_TOO_SHORT"},
    {1206, "KVSERR_INVALID_ERASE_MODE"},
    {1301, "KVSERR_INVALID_MAN_PART"},
    {1302, "KVSERR_INVALID_APPL_MODE"},
    {1304, "KVSERR_MAX_TARGET_RESTR_REACHED"},
    {1305, "KVSERR_MAX_LIMIT_SURF_RESTR_REACHED"},
    {1308, "KVSERR_INVALID_MODELSEL_FLAG"},
    {1315, "KVSERR_MAX_OBJ_ORIENT_RESTR_REACHED"},
    {1401, "KVSERR_MAX_FIX_RESTR_REACHED"},
    {1403, "KVSERR_UNKNOWN_ELEMENT_NAME"},
    {1404, "KVSERR_SIMILAR_RESTR_EXISTS"},
    {1407, "KVSERR_NO_MORE_REFPOINTS_FOR_MODEL"},
    {1408, "KVSERR_NO_MORE_REFPOINTS_FOR_ELEMENT"},
    {1410, "KVSERR_INDIVIDUAL_NAME_NOT_FOUND"},
    {1411, "KVSERR_PREPOSITION_IMPOSSIBLE"},
    {1501, "KVSERR_INVALID_SURFACE_MODEL"},
    {1507, "KVSERR_OBJECTNAME_NOT_EXIST"},
    {1616, "KVSERR_POSTURE_OUT_OF_RANGE"},
    {1617, "KVSERR_READ_VORDAX_INFO_FILE_FAILED"},
    {1618, "KVSERR_READ_VORDAX_LENGTH_FILE_FAILED"},
    {1619, "KVSERR_READ_VORDAX_CIRCUMF_FILE_FAILED"},
    {1621, "KVSERR_VORDAX_GENDER_DIFFER"},
    {1623, "KVSERR_VORDAX_MODEL_LENGTH_DIFFER"},
    {1624, "KVSERR_VORDAX_MODEL_CIRCUMF_DIFFER"},
    {1801, "KVSERR_NO_ACTIVE_MANIKIN"},
    {1808, "KVSERR_INQUIRE_RESTRICTION"},
    {1813, "KVSERR_INVALID_DIRECTION_VECTOR"},
    {1814, "KVSERR_INVALID_RESTRICTION_TYPE"},
    {1815, "KVSERR_INVALID_RESTRICTION_STATE"},
    {1902, "KVSERR_LINE_OF_SIGHT_NOT_FOUND"},
    {1913, "KVSERR_SEAT_ERROR"},
    {1920, "KVSERR_INVALID_STARTPOINT_FLAG"},
    {2007, "KVSERR_INVALID_ACCELERATION_YEAR"},
    {2013, "KVSERR_TARGET_OBJECT_HEALED"},
    {2103, "KVSERR_INVALID_SKIN_SLICE"},
    {2104, "KVSERR_UNKNOWN_OBJECT_TYPE"},
    {2105, "KVSERR_INVALID_NAME_TYPE"},
    {2113, "KVSERR_INVALID_NATION"},
    {2114, "KVSERR_INVALID_MAP_MODE"},
    {2116, "KVSERR_READING_REFPOINT_FILE"},
    {2117, "KVSERR_INVALID_REFPOINT_NAME"},
    {2121, "KVSERR_INVALID_POSTURE_MODEL"},
    {2126, "KVSERR_UNDEF_RESTRICTION_FOUND"},
    {2303, "KVSERR_VALUE_MODIFIED_TO_LIMIT"},
    {2401, "KVSERR_UNSPECIFIED_ERROR"},
    {2601, "KVSERR_DEFINE_TARGET_OBJECT"},
    {2602, "KVSERR_INVALID_OBJECT_DATA"},
    {2605, "KVSERR_ADD_CONSTRAINT_FOR_TARGET_RESTR_EXISTS"},
    {2612, "KVSERR_INVALID_TARGETLINE_TYPE"},
    {2615, "KVSERR_UNKNOWN_TARGET_OBJECT"},
    {2616, "KVSERR_INVALID_TEMPARCHIVE_CONTENT"},
    {3000, "KVSERR_NULL_POINTER"},
    {3001, "KVSERR_OUT_OF_MEM"},
    {3002, "KVSERR_INVALID_PARAMETER"},
    {3003, "KVSERR_NOT_YET_IMPLEMENTED"},
    {3004, "KVSERR_F2C_STRING_CONV_FAILED"},
    {3005, "KVSERR_C2F_GEOM_CONV_FAILED"},
    {3006, "KVSERR_UNKNOWN_GEOM_TYPE"},
    {3007, "KVSERR_NOT_ENOUGH_SPACE"},
    {3008, "KVSERR_F2C_GEOM_CONV_FAILED"},
    {3009, "KVSERR_DETERMINING_FORT_UNITS"},
    {3010, "KVSERR_CLOSING_FORT_UNITS"},
    {3011, "KVSERR_NO_ACTIVE_MANIKIN2"},
    {3012, "KVSERR_ELEMENT_NOT_FOUND"},
    {3014, "KVSERR_NOT_THAT_MANIKIN"},
    {3015, "KVSERR_OPEN_FILE_FAILED"},
    {3016, "KVSERR_UNKNOWN_FILE_FORMAT"},
    {3017, "KVSERR_OBSOLETE_FUNCTION"},
    {3018, "KVSERR_INVALID_MANIKIN_ID"},
    {3019, "KVSERR_GENDER_IS_DIFFERENT"},
    {3020, "KVSERR_NO_TYPOLOGY_INFO"},
    {3021, "KVSERR_NOT_KVS_38_FORMAT"},
    {3022, "KVSERR_ENVIRONMENT_NOT_FOUND"},
    {3023, "KVSERR_BODYDIM_OUT_OF_RANGE"},
    {3024, "KVSERR_CHAIN_NOT_INIT"},
    {3025, "KVSERR_CHAIN_ALREADY_INIT"},
    {3026, "KVSERR_INVALID_JOINT_PARAM_TYPE"},
    {3027, "KVSERR_INVALID_DOF"},
    {3028, "KVSERR_NO_RELEVANT_RESTRICTIONS_FOUND"},
    {3029, "KVSERR_NO_INFLUENCING_DOFS_FOUND"},
    {3031, "KVSERR_NOT_VORDAX_FORMAT"},
    {3032, "KVSERR_CREATING_MANIKIN"},
    {3033, "KVSERR_NO_SYMMETRICAL_OBJECT"},
    {3035, "KVSERR_READ_FILE_FAILED"},
    {3046, "KVSERR_UNKNOWN_PRESENTATION_SKIN"},
    {3047, "KVSERR_INVALID_PRESENTATION_SKIN_GENDER"},
    {3048, "KVSERR_NO_PRESENTATION_SKIN"},
    {3050, "KVSERR_OBSOLETE_KVS_FUNCTION"},
    {3051, "KVSERR_CALCULATION_STOPPED"},
};

// The body always throws, so the returned number is what the frame made of the exception. The
// function name and the text "info" come back in the diagnostic lines that some codes print.
long RaiseInFrame(long code, const char* function = "KVS_Test") {
  return kvsFrame(function, [&] {
    throw InterfaceException(static_cast<InterfaceException::Errorcode>(code), "info");
  });
}

TEST(KvsFrameTest, EveryTableRowGivesItsResultAndOthersUnspecified) {
  // A key written twice in the initialiser list would be dropped silently by the map; the count
  // catches such a slip.
  ASSERT_EQ(kPublishedExceptionTable.size(), 99u);
  // Comparing whole maps also fails on a row that exists on one side only, which the loop below
  // could not notice for an extra row in the library's table.
  EXPECT_EQ(KvsError::exceptionMap(), kPublishedExceptionTable);
  // Some rows print diagnostic lines, for example 90050 and 90052. They are swallowed here and
  // checked word for word in the next test.
  testing::internal::CaptureStdout();
  for (const auto& [exception_code, result] : kPublishedExceptionTable) {
    // Drives each row through a real throw and catch, so the frame's own use of the table is
    // tested as well as its content. Code 2 must come back as 3015, and 90050 as 0, which means
    // that an exception can end as success.
    EXPECT_EQ(RaiseInFrame(exception_code), result) << exception_code;
  }
  // The capture has to be closed before the next one starts, because googletest allows one stdout
  // capture at a time.
  testing::internal::GetCapturedStdout();
  // Codes without a row, among them the enumeration's "no mapping" and
  // kernel numbers of other classes.
  testing::internal::CaptureStdout();
  // Several of these sit in gaps or at the edges of the table: 90026 between 90025 and 90027,
  // 120011 between 120010 and 120012, 130003 just after the last row. A lookup that took the
  // nearest row would fail here. A thrown code 0 must not pass for success either.
  for (long code : {90070L, 90001L, 12345L, 20002L, 0L, 1L, 90026L, 120011L, 130003L}) {
    EXPECT_EQ(RaiseInFrame(code), KVSERR_UNSPECIFIED_ERROR) << code;
  }
  // Unspecified failures stay silent; a caller gets the number and no lines.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(KvsFrameTest, NotImplementedAndEmptyFunctionalityPrintTheirLines) {
  // These are the three exception codes whose result is 3003. The result no longer tells them
  // apart, so the Code line has to show the number that was thrown.
  for (long code : {90052L, 60004L, 70003L}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(RaiseInFrame(code, "KVS_Something"), KVSERR_NOT_YET_IMPLEMENTED);
    // The whole output is compared, including the two leading blanks, the order of the four lines
    // and the final line break. Any additional output from the frame would fail too.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  Func : KVS_Something\n  Code : " + std::to_string(code) +
                  "\n  Info : info\n  Comm : KVSERR_NOT_YET_IMPLEMENTED\n");
  }
  testing::internal::CaptureStdout();
  // The result is KVSERR_OK, so the printed lines are the one sign that the function did nothing.
  // The Comm line holds a phrase here and not the name of the result code.
  EXPECT_EQ(RaiseInFrame(90050, "KVS_Other"), KVSERR_OK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  Func : KVS_Other\n  Code : 90050\n  Info : info\n  Comm : empty functionality\n");
}

TEST(KvsFrameTest, ForeignExceptionsAndOwnResults) {
  testing::internal::CaptureStdout();
  // bad_alloc has its own result, the same 3001 that the exception codes 17, 90051 and 90109 give.
  EXPECT_EQ(kvsFrame("KVS_A", [] { throw std::bad_alloc(); }), KVSERR_OUT_OF_MEM);
  EXPECT_EQ(kvsFrame("KVS_A", [] { throw std::runtime_error("x"); }), KVSERR_UNSPECIFIED_ERROR);
  // An int is not derived from std::exception, so this needs a catch-all handler. Without one the
  // exception would leave the frame and reach the caller.
  EXPECT_EQ(kvsFrame("KVS_A", [] { throw 7; }), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // A body without a return value counts as success, while a body that returns a number has it
  // passed on unchanged, as 415 shows on the next line.
  EXPECT_EQ(kvsFrame("KVS_A", [] {}), KVSERR_OK);
  EXPECT_EQ(kvsFrame("KVS_A", [] { return 415L; }), 415);
  // An own failure carries the module, the line and the code.
  std::string text;
  // Raised outside a frame on purpose: a frame would turn the exception into a number and the text
  // would be lost. If nothing were thrown, text would stay empty and both checks below would fail.
  try {
    KVS_RAISE("kvsfunc", 90017);
  } catch (const InterfaceException& e) {
    text = e.getAdditionalInfo();
  }
  // Position 0 anchors the search to the start of the text. The line number that follows is left
  // out of the comparison, since it changes whenever code above it is edited.
  EXPECT_EQ(text.rfind("file : kvsfunc, line : ", 0), 0u) << text;
  EXPECT_NE(text.find(", code : 90017"), std::string::npos) << text;
}

TEST(KvsFrameTest, NullPointersInArgumentOrderBeforeTheInitCheck) {
  // The order of checks shows only while the interface is uninitialised, because the second check
  // must fail as well. A test that initialises the singleton earlier in the same process would
  // break this one, so it stops here at once.
  ASSERT_FALSE(KvsInterf::getInstance().isInitialized());
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  // 5 is a marker that differs from the preset -1, so the checks below can tell an untouched
  // output from a preset one.
  long id = 5;
  EXPECT_EQ(KVS_GetActiveManikin(nullptr), KVSERR_NULL_POINTER);
  // With a valid pointer the call gets as far as the initialisation check, which proves that the
  // null check comes first.
  EXPECT_EQ(KVS_GetActiveManikin(&id), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(KVS_CreateManikin(nullptr, nullptr, &params, nullptr), KVSERR_NULL_POINTER);
  // A single null in the middle is enough, although the name, the definition and the output are
  // valid.
  EXPECT_EQ(KVS_CreateManikin("a", &definition, nullptr, &id), KVSERR_NULL_POINTER);
  EXPECT_EQ(id, 5);  // the output is preset only after the pointer checks
  EXPECT_EQ(KVS_CreateManikin("a", &definition, &params, &id), KVSERR_NOT_INITIALIZED);
  // The preset happens before the initialisation check: the call failed, yet id went from 5 to -1.
  // Callers therefore lose the old value of the output even on this failure.
  EXPECT_EQ(id, -1);
  EXPECT_EQ(KVS_GetAllManikins(nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetStringAttribute(1, "a", nullptr), KVSERR_NULL_POINTER);
  // Both pointers are null here, and the result is the same as for one.
  EXPECT_EQ(KVS_SetStringAttribute(1, nullptr, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_MapManId(1, 0, 0, 0, nullptr), KVSERR_NULL_POINTER);
}

TEST(KvsNamesTest, EveryCodeHasItsPublishedNameAndOthersTheirDigits) {
  // Guards the list above against a code entered twice, which the map would drop without a word.
  ASSERT_EQ(kPublishedNames.size(), 131u);
  EXPECT_EQ(KvsError::errorNameMap(), kPublishedNames);
  // The sign belongs to the code: -2120 has a name, 2120 prints as digits. 608 is a result the
  // exception table can give (from 90113), but it has no name and so prints as digits too.
  const struct {
    long code;
    const char* text;
  } cases[] = {{0, "KVSERR_OK"},
               {-2120, "KVSERR_REF_POINTS_INCOMPATIBLE_MODEL"},
               {2117, "KVSERR_INVALID_REFPOINT_NAME"},
               {2120, "2120"},
               {608, "608"},
               {12345, "12345"},
               {-7, "-7"},
               {3006, "KVSERR_UNKNOWN_GEOM_TYPE"}};
  for (const auto& c : cases) EXPECT_STREQ(kvsErrorString(c.code), c.text) << c.code;
  // The C header offers the same values under the same names.
  EXPECT_EQ(KVSERR_REF_POINTS_INCOMPATIBLE_MODEL, -2120);
  EXPECT_EQ(KVSERR_OBSOLETE_KVS_FUNCTION, 3050);
}

TEST(KvsNamesTest, TextsStayValidAcrossLaterCalls) {
  // Texts handed out earlier still read their own value after many calls
  // of both functions with named and unnamed numbers.
  std::vector<std::pair<const char*, std::string>> seen;
  for (long i = 0; i < 1000; ++i) {
    // Spreads the numbers over -5000 to 34999, so that negative, named and unnamed ones are mixed:
    // i = 0 gives -5000, i = 1 gives 2919. 7919 shares no factor with 40000, so the 1000 numbers
    // are all different.
    const long number = (i * 7919) % 40000 - 5000;
    // Alternating the two functions would also reveal a buffer shared between them.
    const char* text = (i % 2) ? kvsErrorString(number) : kvsParamString(number);
    // The copy is taken at once, while the text is certainly fresh; the bare pointer is kept for
    // the comparison after the loop.
    seen.emplace_back(text, std::string(text));
  }
  // Runs after all calls are done. With one reused buffer every pointer would read the last text,
  // and with storage that moves as it grows the early pointers would dangle.
  for (const auto& [pointer, copy] : seen) ASSERT_EQ(std::string(pointer), copy);
  // Both texts are fetched before either is compared. If the second call overwrote the first text,
  // a would read 12345 instead of 608.
  const char* a = kvsErrorString(608);
  const char* b = kvsErrorString(12345);
  EXPECT_STREQ(a, "608");
  EXPECT_STREQ(b, "12345");
}

}  // namespace KORVEL_UNITY_ID

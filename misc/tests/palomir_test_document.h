// A user-model document for the user-model tests: the general section with
// gender and age group, and the anthropometric, motor and vision sections
// with the given contents ("-" leaves a section out).
#ifndef KORVEL_MISC_TESTS_PALOMIR_TEST_DOCUMENT_H
#define KORVEL_MISC_TESTS_PALOMIR_TEST_DOCUMENT_H

#include <string>

namespace korvel_test {

inline std::string UserModelDocument(const std::string& anthropometric, const std::string& motor,
                                     const std::string& vision, const std::string& gender,
                                     const std::string& age) {
  std::string text =
      "<?xml version=\"1.0\"?>\n<userModel><head><version/><authorName/></head>"
      "<capabilityModel><general><gender>" +
      gender + "</gender><ageGroup>" + age + "</ageGroup></general>";
  if (anthropometric != "-") text += "<anthropometric>" + anthropometric + "</anthropometric>";
  if (motor != "-") text += "<motor>" + motor + "</motor>";
  if (vision != "-") text += "<vision>" + vision + "</vision>";
  return text + "</capabilityModel></userModel>\n";
}

}  // namespace korvel_test

#endif

#include "geom/iges/igesrun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/fname.h"
#include "base/host.h"
#include "base/timefunc.h"
#include "geom/cad_import.h"
#include "geom/export_prepare.h"
#include "geom/modeller_services.h"
#include "platform/modeller/interop.h"
#include "platform/modeller/savres.h"

namespace {

std::string Expand(const char* pattern) {
  char buf[500];
  std::snprintf(buf, sizeof buf, "%s", pattern);
  if (FlnEvaluatePath(buf, sizeof buf) != 0) std::snprintf(buf, sizeof buf, "%s", pattern);
  return buf;
}

// The user's name in a buffer of `size`; the fallback when it cannot be
// read (a name cut to the buffer is kept).
std::string UserName(int size, const char* fallback) {
  std::vector<char> buf(static_cast<std::size_t>(size), '\0');
  const int rc = BaseGetUserName(buf.data(), size);
  if (rc != 0 && buf[0] == '\0') return fallback;
  return buf.data();
}

void WriteNoEntities(const char* logPath) {
  FILE* log = std::fopen(logPath, "w");
  if (log == nullptr) {
    std::printf("error opening report '%s' file for writing\n", logPath);
    return;
  }
  std::fputs("ERROR: no entities to export!\n", log);
  std::fclose(log);
}

}  // namespace

std::string igesStartSection(const char* user, int month, int day, int year,
                             const char* outputPath) {
  std::string file = outputPath != nullptr ? outputPath : "";
  if (file.size() > 51) file = "..." + file.substr(file.size() - 47);
  char buf[4096];
  std::snprintf(buf, sizeof buf,
                "************************************************************************\n"
                "-------- INFORMATION ABOUT THE SENDER ----------------------------------\n"
                "COMPANY            : \n"
                "NAME               : %s\n"
                "PHONE              : --------\n"
                "ADDRESS            : --------\n"
                "CREATING SYSTEM    : KORVEL V%d.%d.%d\n"
                "CREATION DATE      : %02d/%02d/%04d\n"
                "FILENAME           : %s\n"
                "-------- INFORMATION ABOUT THE PART ------------------------------------\n"
                "PROJECT            : KORVEL\n"
                "PROJECT ID         : \n"
                "VARIANT            : \n"
                "SECURITY           : \n"
                "EXPIRATION DATE    : \n"
                "-------- INFORMATION ABOUT THE RECEIVER --------------------------------\n"
                "COMPANY            : ---------\n"
                "NAME/DIVISION      :\n"
                "************************************************************************\n",
                user, 3, 9, 17, month, day, year, file.c_str());
  return buf;
}

int igeswriterRun(int argc, char** argv, bool redirectLogs) {
  if (redirectLogs) {
    if (std::freopen(Expand("%TEMP%/igeswriter_stdout_%KORVEL_PID%.log").c_str(), "w", stdout) ==
        nullptr) {
    }
    if (std::freopen(Expand("%TEMP%/igeswriter_stderr_%KORVEL_PID%.log").c_str(), "w", stderr) ==
        nullptr) {
    }
  }
  if (argc != 4) {
    std::printf("\n\tusage: %s <input file> <output file> <log file>\n\n",
                argc > 0 ? argv[0] : "igeswriter");
    return 2;
  }
  outcome o = api_start_modeller(0);
  if (!o.ok()) {
    std::printf("\napi_start_modeller() failed.\n");
    printAcisErrorMessage(o.error_number());
    return o.error_number();
  }
  SPAIOptions options;
  const bool loaded = readAcisOptions("acisOptionsConnect_IgesExport.txt", options) == 1;
  FILE* in = std::fopen(argv[1], "r");
  if (in == nullptr) {
    std::printf("\ncann't open input file \n\n");
    api_stop_modeller();
    return -1;
  }
  ENTITY_LIST input, exported;
  o = api_restore_entity_list(in, true, input);
  std::fclose(in);
  if (!o.ok()) {
    std::printf("\napi_restore_entity_list failed:\n");
    printAcisErrorMessage(o.error_number());
    api_stop_modeller();
    return o.error_number();
  }
  int status = 0;
  bool empty = input.count() == 0;
  if (empty) {
    std::printf("no entities to write\n");
  } else {
    TimeTV tv{};
    TimeStruct(TimeNow(), &tv);
    const std::string user51 = UserName(51, "[UNKNOWN]");
    options.Add(SPAIOptionName::StartSection,
                igesStartSection(user51.c_str(), tv.mon + 1, tv.mday, tv.year, argv[2]));
    options.Add(SPAIOptionName::AuthorName, UserName(50, "UNKNOWN"));
    char sending[32];
    std::snprintf(sending, sizeof sending, "KORVEL V%d.%d.%d", 3, 9, 17);
    options.Add(SPAIOptionName::SendingSystemName, sending);
    options.Add(SPAIOptionName::MaxLineWeightGradations, "1");
    options.Add(SPAIOptionName::MaxLineWeightWidth, "1.0");
    const int prep = exportPrepareEntityList(input, exported);
    if (prep != 0) {
      std::printf("\npreparing entities failed. error %d \n\n", prep);
      api_del_entity_list(exported);
      api_del_entity_list(input);
      api_stop_modeller();
      return prep;
    }
    empty = exported.count() == 0;
    if (empty) {
      std::printf("no entities to write\n");
    } else {
      SPAIDocument target(argv[2], nullptr);
      target.SetType("iges");
      SPAIAcisDocument source(&exported);
      if (source.GetUnit() == 0) source.SetUnit(4);
      FILE* log = std::fopen(argv[3], "w");
      SPAIConverter converter;
      SPAIResult result;
      if (loaded) result &= converter.SetOptions(options);
      if (log != nullptr) result &= converter.StartLog(SPAIFile(log, argv[3]));
      result &= converter.Convert(source, target);
      if (log != nullptr) result &= converter.StopLog();
      if (!result.IsCompleteSuccess()) {
        std::printf("\nACIS - IGES Convert Result %d\n", result.GetReturnCode());
        std::printf("\nACIS - IGES Convert Result 0x%x\n",
                    static_cast<unsigned>(result.GetReturnCode()));
        status = 3;
      }
      if (log != nullptr) std::fclose(log);
    }
  }
  if (empty) {
    WriteNoEntities(argv[3]);
    status = 4;
  }
  api_del_entity_list(exported);
  api_del_entity_list(input);
  o = api_stop_modeller();
  if (!o.ok()) printAcisErrorMessage(o.error_number());
  std::fflush(stdout);
  return status;
}

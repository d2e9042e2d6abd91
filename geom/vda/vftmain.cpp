// The translator's main routine, its environment, files and messages.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/fname.h"
#include "base/ftnfile.h"
#include "base/str.h"
#include "geom/vda/vfs_store.h"
#include "geom/vda/vft.h"
#include "geom/vda/vftio.h"

VftWork vft;

namespace {

constexpr std::size_t kRecord = 80;

// The temporary files: their variable and their place in the handle table.
struct TempFile {
  const char* variable;
  const char* prefix;
  int file;
  int code;  // SetVdaEnvironment's code when the variable cannot be set
};
const TempFile kTempFiles[] = {
    {"VFTTMP", "vfttmp", VFT_TMP, 14}, {"VFTPSE", "vftpse", VFT_PSE, 15},
    {"VFTMDI", "vftmdi", VFT_MDI, 16}, {"VFTCUR", "vftcrv", VFT_CUR, 17},
    {"VFTSUR", "vftsur", VFT_SUR, 18}, {"VFTCON", "vftcon", VFT_CON, 19},
    {"VFTFAC", "vftfac", VFT_FAC, 20}, {"VFTGRO", "vftgro", VFT_GRO, 21},
};

bool IsSet(const char* name) {
  char buffer[260];
  return EnvGet(name, buffer, sizeof buffer) == 0;
}

// The value of an environment variable (up to 256 characters), false when
// it is not set or empty.
bool Value(const char* name, std::string& out) {
  char buffer[257];
  if (EnvGet(name, buffer, sizeof buffer) != 0 || buffer[0] == '\0') return false;
  out = buffer;
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return !out.empty();
}

// A file name that stays in its directory.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

std::string Copy80(const char* text) {
  std::string s(text);
  s.resize(kRecord, ' ');
  return s;
}

void SetLine(char line[81], const std::string& text) {
  std::string s = text.substr(0, kRecord);
  s.resize(kRecord, ' ');
  std::memcpy(line, s.data(), kRecord);
  line[kRecord] = '\0';
}

void Put(char line[81], int column, const std::string& text) {
  for (std::size_t i = 0; i < text.size() && column - 1 + static_cast<int>(i) < 80; ++i)
    line[column - 1 + static_cast<int>(i)] = text[i];
}

// Opens a file of the table on a free unit from 30 + its place.
int OpenFile(int file, const std::string& name, int formsel, int mode, int statsel) {
  int unit = 30 + file, err = 0;
  trfrun(&unit, &err);
  if (err != 0) return 10;
  int recl = 0, unused = 0;
  txopen(&unit, name.c_str(), static_cast<ftnlen>(name.size()), &recl, &formsel, &mode, &statsel,
         &unused, &err);
  if (err != 0) return 10;
  vft.unit[file] = unit;
  vft.open[file] = true;
  return 0;
}

void CloseFile(int file, int disposition, int* status) {
  if (!vft.open[file]) return;
  int err = 0;
  txclos(&vft.unit[file], &disposition, &err);
  vft.open[file] = false;
  if (err != 0) *status = 2;
}

// Removes the run's private directory and what is left in it.
void RemoveTempDir() {
  if (vft.tmpDir.empty()) return;
  for (const TempFile& t : kTempFiles) {
    std::string name;
    if (Value(t.variable, name) && PlainName(name)) unlink((vft.tmpDir + "/" + name).c_str());
  }
  rmdir(vft.tmpDir.c_str());
  vft.tmpDir.clear();
}

int OpenFiles(const char* name, int nameLength) {
  // The report, written beside its place and moved there at close.
  if (!Value("VFTREP", vft.reportName)) return 11;
  std::string part = vft.reportName + ".XXXXXX";
  std::vector<char> buffer(part.begin(), part.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) return 10;
  fchmod(fd, 0644);
  close(fd);
  vft.reportPart = buffer.data();
  if (OpenFile(VFT_REP, vft.reportPart, 1, 0, 0) != 0) {
    unlink(vft.reportPart.c_str());
    vft.reportPart.clear();
    return 10;
  }

  // The temporary files live in a directory of this run only.
  std::string tmp;
  if (!Value("TMP_DIR", tmp)) return 12;
  while (tmp.size() > 1 && (tmp.back() == '/' || tmp.back() == '\\')) tmp.pop_back();
  std::string pattern = tmp + "/vdafsXXXXXX";
  std::vector<char> dir(pattern.begin(), pattern.end());
  dir.push_back('\0');
  if (mkdtemp(dir.data()) == nullptr) return 10;
  vft.tmpDir = dir.data();
  auto openTemp = [](const TempFile& t) {
    std::string file;
    if (!Value(t.variable, file) || !PlainName(file)) return 12;
    return OpenFile(t.file, vft.tmpDir + "/" + file, 2, 0, 2);
  };
  if (int s = openTemp(kTempFiles[0])) return s;

  // The message file: the directory HEADER names and the name in VFTMLD.
  int dirMode = 2, nameMode = 2, extMode = 0, err = 0;
  char path[1025];
  tcrfnx(&dirMode, "HEADER", 6, &nameMode, "VFTMLD", 6, &extMode, " ", 1, path, 1024, &err);
  if (err != 0) return 12;
  path[1024] = '\0';
  std::string messages(path);
  while (!messages.empty() && messages.back() == ' ') messages.pop_back();
  if (OpenFile(VFT_MSG, messages, 1, 4, 1) != 0) return 10;

  for (std::size_t i = 1; i < sizeof kTempFiles / sizeof kTempFiles[0]; ++i)
    if (int s = openTemp(kTempFiles[i])) return s;

  if (name == nullptr || nameLength <= 0) return 10;
  std::string input(name, static_cast<std::size_t>(nameLength));
  while (!input.empty() && input.back() == ' ') input.pop_back();
  if (OpenFile(VFT_IN, input, 1, 4, 1) != 0) return 10;
  return 0;
}

}  // namespace

int SetVdaEnvironment(const char* inputPath, const char* reportPath) {
  if (inputPath == nullptr || reportPath == nullptr) return 1;
  if (StrIsEmpty(inputPath) || StrIsEmpty(reportPath)) return 2;
  if (EnvSet("DATNAM", inputPath) != 0) return 3;
  if (EnvSet("VFTREP", reportPath) != 0) return 4;
  std::string pid;
  if (!Value("KORVEL_PID", pid)) {
    if (EnvSet("PID_FATHER", "0815") != 0) return 5;
    if (EnvSet("KORVEL_PID", "0190") != 0) return 6;
  } else if (EnvSet("PID_FATHER", pid.c_str()) != 0) {
    return 7;
  }
  if (!Value("KORVEL_PID", pid)) return 8;
  if (!IsSet("HEADER")) {
    char header[1024] = "%KORVEL_RT%/vda";
    if (FlnEvaluatePath(header, sizeof header) != 0 || EnvSet("HEADER", header) != 0) return 11;
  }
  if (!IsSet("VFTMLD") && EnvSet("VFTMLD", "meldung.vdafs") != 0) return 13;
  for (const TempFile& t : kTempFiles)
    if (!IsSet(t.variable) && EnvSet(t.variable, (t.prefix + pid).c_str()) != 0) return t.code;
  return 0;
}

void vftmsg(const char* text, int textLength, int kind, int* status) {
  *status = 0;
  std::string body(text != nullptr && textLength > 0 ? text : "",
                   text != nullptr && textLength > 0 ? static_cast<std::size_t>(textLength) : 0);
  body.resize(kRecord, ' ');
  if (kind < 1 || kind > 9) {
    *status = 1;
    return;
  }
  if (kind >= 7) {
    ++vft.errorMessages;
    auto trim = [](std::string t) {
      const std::size_t b = t.find_first_not_of(' ');
      if (b == std::string::npos) return std::string();
      return t.substr(b, t.find_last_not_of(' ') - b + 1);
    };
    // The names of the texts are padded to 8 columns: one blank between
    // words, none before a colon or comma.
    std::string text;
    for (char c : trim(body)) {
      if ((c == ':' || c == ',') && !text.empty() && text.back() == ' ') text.pop_back();
      if (c != ' ' || text.empty() || text.back() != ' ') text += c;
    }
    if (kind == 7) {
      vft.errorNotes.push_back(text);
    } else {
      // A statement's messages make one note.
      const std::string element = trim(std::string(vft.ENAMEZ, 8));
      const std::string head = (element.empty() ? std::string() : element + ", ") + "line " +
                               trim(std::string(vft.LINEID, 8)) + ": ";
      std::vector<std::string>& notes = vft.errorNotes;
      if (!notes.empty() && notes.back().compare(0, head.size(), head) == 0)
        notes.back() += "; " + text;
      else
        notes.push_back(head + text);
    }
  }
  std::string heading;
  const std::string format = vft.MSGTXT[kind];
  const std::string lineid(vft.LINEID, 8);
  if (kind == 1 || kind == 4 || kind == 7) {
    heading = Copy80(vft.MSGTXT[kind]);
  } else if (kind == 2 || kind == 5 || kind == 8) {
    VftFormat(format, {lineid}, heading);
  } else {
    const int itok = vft.ITOK >= 1 && vft.ITOK <= kVftMaxTokens + 1 ? vft.ITOK : 1;
    VftFormat(format, {lineid, vft.TBEG[itok]}, heading);
  }
  if (!vft.open[VFT_REP] || VftWriteLine(vft.unit[VFT_REP], heading, kRecord) != 0 ||
      VftWriteLine(vft.unit[VFT_REP], body, kRecord) != 0)
    *status = 2;
}

int VftMessage(int number, int kind, const std::vector<VftValue>& values) {
  std::string text;
  if (number >= 1 && number <= 99) VftFormat(vft.MSGTXT[number], values, text);
  int status = 0;
  vftmsg(text.c_str(), static_cast<int>(text.size()), kind, &status);
  return status;
}

extern "C" void vftcmsg(const char* name1, ftnlen len1, const char* name2, ftnlen len2,
                        int* number) {
  auto eight = [](const char* s, ftnlen n) {
    std::string t(s != nullptr && n > 0 ? s : "", s != nullptr && n > 0 ? (n < 8 ? n : 8) : 0);
    t.resize(8, ' ');
    return t;
  };
  if (*number < 1 || *number > 99) return;
  if (VftMessage(*number, 7, {eight(name2, len2), eight(name1, len1)}) != 0) vft.errorFlag = 1;
}

void vftopen(const char* name, int nameLength, int* status) {
  for (int f = 0; f < VFT_FILES; ++f) vft.open[f] = false;
  vft.tmpDir.clear();
  vft.reportPart.clear();
  vft.errorFlag = 0;
  vft.errorMessages = 0;
  vft.errorNotes.clear();
  vft.cutShort = false;
  vft.recordsRead = -1;
  *status = OpenFiles(name, nameLength);
  if (*status != 0) {
    for (int i = 1; i <= 21; ++i) SetLine(vft.STATPL[i], "");
    return;
  }
  // The message file: the messages, the heading and the statistics block.
  bool complete = true;
  for (int r = 1; r <= 135; ++r) {
    std::string line;
    const int got = VftReadLine(vft.unit[VFT_MSG], kRecord, line);
    if (got == VFTIO_END) {
      complete = false;
      break;
    }
    if (got != VFTIO_OK) {
      *status = 20;
      for (int i = 1; i <= 21; ++i) SetLine(vft.STATPL[i], "");
      return;
    }
    if (r <= 99)
      SetLine(vft.MSGTXT[r], line);
    else if (r <= 114)
      SetLine(vft.HDRTPL[r - 99], line);
    else
      SetLine(vft.STATPL[r - 114], line);
  }
  if (complete) {
    // The input's name, the date and the time into the heading.
    std::string input(name, static_cast<std::size_t>(nameLength));
    while (!input.empty() && input.back() == ' ') input.pop_back();
    const std::size_t slash = input.find_last_of('/');
    if (slash != std::string::npos) input = input.substr(slash + 1);
    input = input.substr(0, 29);
    Put(vft.HDRTPL[13], 18, std::string(29, ' '));
    Put(vft.HDRTPL[14], 18, input);
    char date[9] = {}, time[9] = {};
    trdate(date, 8);
    trtime(time, 8);
    const std::string d(date, 8), t(time, 8);
    Put(vft.HDRTPL[13], 60, d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 4));
    Put(vft.HDRTPL[14], 60, t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2) + "  ");
    for (int i = 1; i <= 15; ++i)
      if (VftWriteLine(vft.unit[VFT_REP], vft.HDRTPL[i], kRecord) != 0) {
        *status = 21;
        return;
      }
  }
  VftResetReader();
  for (int k = 0; k <= 12; ++k) vft.RDCNT[k] = vft.CVCNT[k] = vft.ERCNT[k] = 0;
  ResetVfsStore();
}

void vftclose(int* status) {
  *status = 0;
  if (vft.open[VFT_REP]) {
    std::string out[22];
    for (int i = 1; i <= 21; ++i) out[i] = Copy80(vft.STATPL[i]);
    bool write = true;
    auto empty = [&](int line) {
      char text[81];
      std::snprintf(text, sizeof text, "Ausgabeformat in Zeile %3d ist leer", line);
      if (VftWriteLine(vft.unit[VFT_REP], text, kRecord) != 0) *status = 2;
      write = false;
    };
    auto fill = [&](int line, const std::vector<VftValue>& values) {
      if (StrIsEmpty(vft.STATPL[line])) {
        empty(line);
        return false;
      }
      std::string text;
      if (VftFormat(vft.STATPL[line], values, text) != 0) {
        char message[81];
        std::snprintf(message, sizeof message, "IOSTAT-Code %6d beim Erzeugen des Ausgabeformats",
                      1);
        VftWriteLine(vft.unit[VFT_REP], message, kRecord);
        *status = 2;
        write = false;
        return false;
      }
      out[line] = text;
      return true;
    };
    long long rd = 0, cv = 0, er = 0;
    bool ok = true;
    for (int k = 1; k <= 12 && ok; ++k) {
      ok = fill(k + 4, {vft.RDCNT[k], vft.CVCNT[k], vft.ERCNT[k],
                        vft.RDCNT[k] - vft.CVCNT[k] - vft.ERCNT[k]});
      rd += vft.RDCNT[k];
      cv += vft.CVCNT[k];
      er += vft.ERCNT[k];
    }
    if (ok) ok = fill(18, {rd, cv, er, rd - cv - er});
    if (ok) fill(20, {vft.recordsRead >= 0 ? vft.recordsRead : vft.records});
    if (write)
      for (int i = 1; i <= 21; ++i)
        if (VftWriteLine(vft.unit[VFT_REP], out[i], kRecord) != 0) {
          *status = 2;
          break;
        }
  }
  CloseFile(VFT_IN, 1, status);
  CloseFile(VFT_MSG, 1, status);
  CloseFile(VFT_REP, 1, status);
  for (const TempFile& t : kTempFiles) CloseFile(t.file, 2, status);
  RemoveTempDir();
  if (!vft.reportPart.empty()) {
    if (std::rename(vft.reportPart.c_str(), vft.reportName.c_str()) != 0) {
      unlink(vft.reportPart.c_str());
      *status = 2;
    }
    vft.reportPart.clear();
  }
}

void vftmain(const char* name, int nameLength, int* readCount, int* convertedCount, int* code) {
  *readCount = 0;
  *convertedCount = 0;
  *code = 0;
  int status = 0;
  vftopen(name, nameLength, &status);
  if (status != 0) {
    *code = 5;
  } else {
    vftread(readCount, &status);
    if (status != 0) {
      *code = 1;
    } else {
      vftprep(&status);
      if (status != 0) {
        *code = 3;
      } else {
        // A failing stage of the conversion leaves the code as it is; what
        // the stages before it converted stays counted.
        int stage = 0;
        vftconv(convertedCount, &stage);
      }
    }
  }
  vftclose(&status);
  if (status != 0) *code = 6;
  vft.mainCode = *code;
  vft.readCount = *readCount;
}

extern "C" void vda2sat() {
  char name[257];
  int length = 0, err = 0;
  trgets("DATNAM", 6, name, 256, &length, &err);
  vft.mainCode = 5;
  vft.readCount = 0;
  vft.errorMessages = 0;
  vft.errorNotes.clear();
  vft.cutShort = false;
  if (err != 0) return;
  int read = 0, converted = 0, code = 0;
  vftmain(name, length, &read, &converted, &code);
}

// The connection file: translational and rotational connections with their
// DOF blocks, as text read by the configuration tokenizer.
//
//   CONN_VER_1_1
//   TRANS_DOF = index, three times: used, point x y z, direction x y z,
//               range, value
//   ROT_DOF = index, three times: used, axis point, axis direction, range,
//             angle, reference angle (not in version 1.0)
//   TRANS_CONN = "geometry", "target", "body point", block index
//   ROT_CONN = ...
//
// Blocks come before the connections that name them; one block shared by
// several connections is written once.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/macroplay.h"
#include "app/geometry/geoconn.h"
#include "app/toolkit/geostat.h"
#include "base/file_detail.h"
#include "base/filestat.h"
#include "base/matfunc.h"
#include "base/msgfile.h"
#include "misc/cfg_scanner.h"
#include "ngkernel/flat_interface/kvs_func_dataset.h"

namespace {

constexpr const char* kWindow = "W_KV_GeoConnect";
constexpr int kSyntax = 83;

int Show(int number, const char* path = nullptr) {
  if (path)
    KV_MessageModule(kWindow, "GC", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, path,
                     MSG_PAR_END);
  else
    KV_MessageModule(kWindow, "GC", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return number;
}

// A connection file that was not loaded: the message names it and why
// ("%1% cannot be opened: %2%."); the result is `number`.
int ShowNotLoaded(int number, const char* path, const std::string& why) {
  KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 4105, nullptr, MSG_PAR_STRING, path,
             MSG_PAR_STRING, why.c_str(), MSG_PAR_END);
  return number;
}

void WriteTransBlock(FILE* f, const tTransDofBlock* b) {
  std::fprintf(f, "TRANS_DOF = %d", b->fileIndex);
  for (const tTransDof& d : b->dof) {
    if (d.used)
      std::fprintf(f, ",\n\t1, %f, %f, %f,\n\t%f, %f, %f,\n\t %f, %f", d.point[0], d.point[1],
                   d.point[2], d.direction[0], d.direction[1], d.direction[2], d.range, d.value);
    else
      std::fprintf(f, ",\n\t0, 0, 0, 0,\n\t0, 0, 0,\n\t0, 0");
  }
  std::fprintf(f, "\n");
}

void WriteRotBlock(FILE* f, const tRotDofBlock* b) {
  std::fprintf(f, "ROT_DOF = %d", b->fileIndex);
  for (const tRotDof& d : b->dof) {
    if (d.used)
      std::fprintf(f, ",\n\t1, %f, %f, %f,\n\t%f, %f, %f,\n\t%f, %f, %f", d.point[0], d.point[1],
                   d.point[2], d.direction[0], d.direction[1], d.direction[2], d.range, d.angle,
                   d.reference);
    else
      std::fprintf(f, ",\n\t0, 0, 0, 0,\n\t0, 0, 0,\n\t0, 0, 0");
  }
  std::fprintf(f, "\n");
}

int Write(FILE* f) {
  std::fprintf(f, "CONN_VER_1_1\n");
  for (GeoConnection* c = GeoConnFirst(); c; c = c->next) {
    if (c->trans) c->trans->fileIndex = 0;
    if (c->rot) c->rot->fileIndex = 0;
  }
  int counter = 1;
  for (GeoConnection* c = GeoConnFirst(); c; c = c->next) {
    if (c->kind == KV_CONN_TRANS && c->trans && c->trans->fileIndex == 0) {
      c->trans->fileIndex = counter++;
      WriteTransBlock(f, c->trans);
    } else if (c->kind == KV_CONN_ROT && c->rot && c->rot->fileIndex == 0) {
      c->rot->fileIndex = counter++;
      WriteRotBlock(f, c->rot);
    }
  }
  for (GeoConnection* c = GeoConnFirst(); c; c = c->next) {
    if (c->kind == KV_CONN_TRANS && c->trans)
      std::fprintf(f, "TRANS_CONN = \"%s\", \"%s\", \"%s\", %d\n", c->geoName.c_str(),
                   c->targetName.c_str(), c->bodyPointName.c_str(), c->trans->fileIndex);
    else if (c->kind == KV_CONN_ROT && c->rot)
      std::fprintf(f, "ROT_CONN = \"%s\", \"%s\", \"%s\", %d\n", c->geoName.c_str(),
                   c->targetName.c_str(), c->bodyPointName.c_str(), c->rot->fileIndex);
  }
  return std::ferror(f) ? 1 : 0;
}

// The reader over the tokenizer's input.
struct Reader {
  char token[CFG_TOKEN_BUFFER_SIZE];
  int kind = CFG_TOKEN_EOF;
  bool version10 = false;
  int rc = 0;
  struct Entry {
    tTransDofBlock* trans = nullptr;
    tRotDofBlock* rot = nullptr;
  };
  std::vector<Entry> table;
  std::vector<tTransDofBlock*> transBlocks;  // every block read, for freeing
  std::vector<tRotDofBlock*> rotBlocks;

  int Next() { return kind = CFG_GetToken(token); }
  double Number() {
    double v = 0;
    std::memcpy(&v, token, sizeof v);
    return v;
  }
  // `,` then a number; false (result 83) otherwise.
  bool CommaNumber(double* v) {
    if (Next() != CFG_TOKEN_COMMA || Next() != CFG_TOKEN_NUMBER) {
      rc = kSyntax;
      return false;
    }
    *v = Number();
    return true;
  }
  // A block index: within the table, else 83.
  bool Index(long* index) {
    if (Next() != CFG_TOKEN_NUMBER) {
      rc = kSyntax;
      return false;
    }
    const double v = Number() + 0.5;
    if (!(v >= 0) || v >= static_cast<double>(table.size())) {
      rc = kSyntax;
      return false;
    }
    *index = static_cast<long>(v);
    return true;
  }

  void TransBlock() {
    auto* b = new tTransDofBlock();
    transBlocks.push_back(b);
    long index = 0;
    if (!Index(&index)) return;
    for (tTransDof& d : b->dof) {
      double used = 0;
      if (!CommaNumber(&used)) return;
      // Rounded to the nearest whole number, which is not 0 (without
      // converting a number too large for an integer).
      d.used = used >= 0.5 || used <= -1.5;
      double* values[8] = {&d.point[0],     &d.point[1],     &d.point[2], &d.direction[0],
                           &d.direction[1], &d.direction[2], &d.range,    &d.value};
      for (double* v : values)
        if (!CommaNumber(v)) return;
    }
    table[static_cast<std::size_t>(index)] = Entry{b, nullptr};
  }

  void RotBlock() {
    auto* b = new tRotDofBlock();
    rotBlocks.push_back(b);
    long index = 0;
    if (!Index(&index)) return;
    for (tRotDof& d : b->dof) {
      double used = 0;
      if (!CommaNumber(&used)) return;
      // Rounded to the nearest whole number, which is not 0 (without
      // converting a number too large for an integer).
      d.used = used >= 0.5 || used <= -1.5;
      double* values[8] = {&d.point[0],     &d.point[1],     &d.point[2], &d.direction[0],
                           &d.direction[1], &d.direction[2], &d.range,    &d.angle};
      for (double* v : values)
        if (!CommaNumber(v)) return;
      if (!version10 && !CommaNumber(&d.reference)) return;
      if (version10) d.reference = 0;
      if (d.used) GeoConnSetupAxisFrame(&d);
    }
    double t[16];
    GeoConnComposeRotation(b, t);
    bool finite = true;
    for (double v : t) finite = finite && std::isfinite(v);
    if (!finite || !MAT_InvertTransRotMatrix(b->inverse, t)) {
      rc = kSyntax;
      return;
    }
    table[static_cast<std::size_t>(index)] = Entry{nullptr, b};
  }

  // A connection statement; the connection is appended when it reads whole.
  void Connection(int kindOfConnection) {
    GeoConnection* c = GeoConnNew(kindOfConnection);
    std::string* names[3] = {&c->geoName, &c->targetName, &c->bodyPointName};
    for (int k = 0; k < 3 && rc == 0; ++k) {
      if (k > 0 && Next() != CFG_TOKEN_COMMA) rc = kSyntax;
      if (rc == 0 && Next() != CFG_TOKEN_STRING) rc = kSyntax;
      if (rc == 0) *names[k] = token;
    }
    long index = 0;
    if (rc == 0 && Next() != CFG_TOKEN_COMMA) rc = kSyntax;
    if (rc == 0) Index(&index);
    if (rc == 0) {
      // A connection naming a block of the other kind, or none read before
      // it, is refused.
      Entry& e = table[static_cast<std::size_t>(index)];
      if (kindOfConnection == KV_CONN_TRANS && e.trans) {
        c->trans = e.trans;
        ++c->trans->refCount;
      } else if (kindOfConnection == KV_CONN_ROT && e.rot) {
        c->rot = e.rot;
        ++c->rot->refCount;
      } else {
        rc = kSyntax;
      }
    }
    if (rc == 0 && GeoConnResolveState(c) != 0) rc = 23;
    if (rc != 0) {
      GeoConnFree(c);
      return;
    }
    GeoConnAppend(c);
  }

  void Run() {
    if (Next() != CFG_TOKEN_WORD || std::strlen(token) > 30) {
      rc = kSyntax;
      return;
    }
    if (strcasecmp(token, "CONN_VER_1_1") == 0)
      version10 = false;
    else if (strcasecmp(token, "CONN_VER_1_0") == 0)
      version10 = true;
    else {
      rc = kSyntax;
      return;
    }
    while (rc == 0 && Next() == CFG_TOKEN_WORD) {
      const std::string word = token;
      if (Next() != CFG_TOKEN_EQUALS) {
        rc = kSyntax;
        break;
      }
      if (strcasecmp(word.c_str(), "TRANS_DOF") == 0)
        TransBlock();
      else if (strcasecmp(word.c_str(), "ROT_DOF") == 0)
        RotBlock();
      else if (strcasecmp(word.c_str(), "TRANS_CONN") == 0)
        Connection(KV_CONN_TRANS);
      else if (strcasecmp(word.c_str(), "ROT_CONN") == 0)
        Connection(KV_CONN_ROT);
      else
        rc = kSyntax;
    }
  }

  ~Reader() {
    // Blocks that no connection took are the reader's to free.
    for (tTransDofBlock* b : transBlocks)
      if (b->refCount == 0) delete b;
    for (tRotDofBlock* b : rotBlocks)
      if (b->refCount == 0) delete b;
  }
};

// The macro command OpenGeoConnDataSet.
bool Command(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name != "OpenGeoConnDataSet") return false;
  if (rc) *rc = KV_GeoConnectLoadFile(argv[1]);
  return true;
}

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(Command); }
} g_installCommands;

}  // namespace

extern "C" {

int KV_GeoConnectSaveFile(const char* path) {
  if (!path || !*path) {
    Show(24, "");
    return 1;
  }
  if (FileAccess(path, FILE_ACC_ABSENT) == 0) {
    int answer = 0;
    KV_MessageModule(kWindow, "GC", KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path,
                     MSG_PAR_END);
    if (answer == KV_ANS_NO) return 0;
  }
  // Written beside the file and moved over it once complete: a failed
  // write keeps the previous file.
  const std::string temporary = std::string(path) + ".tmp";
  FILE* f = std::fopen(temporary.c_str(), "w");
  if (!f) {
    Show(24, path);
    return 1;
  }
  int rc = Write(f);
  if (std::fclose(f) != 0) rc = 1;
  if (rc == 0 && std::rename(temporary.c_str(), path) != 0) rc = 1;
  if (rc != 0) {
    std::remove(temporary.c_str());
    Show(24, path);
    return 1;
  }
  return 0;
}

int KV_GeoConnectLoadFile(const char* path) {
  if (GeoConnFirst()) {
    unsigned pressed = 0;
    KV_ExtMessageModule(kWindow, "GC", KV_SEV_QUERY, "TX_Replace", "TX_Merge", "TX_Cancel", nullptr,
                        nullptr, nullptr, 18, 1, &pressed, nullptr, MSG_PAR_END);
    if (pressed != 1 && pressed != 2) return 0;
    if (pressed == 1) GeoConnClearAll();
  }
  if (path && *path)
    if (const std::string why = file_detail::ReadProblem(path); !why.empty())
      return ShowNotLoaded(13, path, why);
  FileStatus status{};
  if (!path || FileGetStatus(path, &status) != 0) return Show(13, path ? path : "");
  Reader r;
  try {
    r.table.resize(static_cast<std::size_t>(status.fst_size / 50) + 1);
  } catch (const std::bad_alloc&) {
    return Show(8);
  }
  if (CFG_OpenFile(path) != 0) {
    CFG_CloseFile();
    return Show(13, path);
  }
  r.Run();
  const int rc = r.rc;
  const int line = CFG_TokenLine();
  CFG_CloseFile();
  KV_GeoConnectInit();
  if (rc == kSyntax)
    ShowNotLoaded(rc, path,
                  "it is not a valid connection file (reading stopped on line " +
                      std::to_string(line) + ")");
  else if (rc)
    Show(rc);
  return rc;
}

int KV_GeoConnectSave(void) {
  int status = 0;
  if (KV_GetGeoStat(&status) == 0 && status == DSS_UNSAVED)
    KV_MessageModule(kWindow, "GC", KV_SEV_WARNING, KV_MB_OK, 15, nullptr, MSG_PAR_END);
  char dir[1024];
  KV_UserProfileDir(dir, sizeof dir);
  if (KV_FileSelect("TX_KV_Save", "TX_KV_SaveConnections", 0, 0, KV_GeoConnectSaveFile, dir,
                    sizeof dir, nullptr) == 3) {
    Show(24, "");
    return 1;
  }
  return 0;
}

int KV_GeoConnectLoad(void) {
  char dir[1024];
  KV_UserProfileDir(dir, sizeof dir);
  if (KV_FileSelect("TX_KV_Open", "TX_KV_LoadConnections", 0, 0, KV_GeoConnectLoadFile, dir,
                    sizeof dir, nullptr) == 3) {
    Show(13, "");
    return 1;
  }
  return 0;
}

}  // extern "C"

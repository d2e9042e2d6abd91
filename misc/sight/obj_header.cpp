#include "misc/sight/obj_header.h"

#include <unistd.h>

#include <fstream>
#include <iomanip>

#include "base/file_detail.h"
#include "base/host.h"

void writeOBJHeader(std::ostream& out, const std::string& title) {
  char user[51];
  if (BaseGetUserName(user, sizeof user) != 0) user[0] = '\0';
  time_value now{};
  TimeStruct(TimeNow(), &now);
  out << "#\n";
  out << "# Korvel V" << 3 << "." << 9 << "." << 17 << " " << title << "\n";
  out << "#\n";
  out << "# author: " << (user[0] ? user : "[unknown]") << "\n";
  out << "# creation date: " << now << "\n";
  out << "#\n";
}

std::ostream& operator<<(std::ostream& out, const time_value& time) {
  out << time.mon + 1 << "/" << time.mday << "/" << time.year << ", " << time.hour << ":"
      << std::setfill('0') << std::setw(2) << time.min;
  out << std::setfill(' ') << std::setw(0);
  return out;
}

std::vector<std::list<t3DPoint>> convertPolygons(const std::list<std::list<t3DPoint>>& polygons) {
  return std::vector<std::list<t3DPoint>>(polygons.begin(), polygons.end());
}

std::vector<std::vector<t3DPoint>> convertPolygons(
    const std::vector<std::list<t3DPoint>>& polygons) {
  std::vector<std::vector<t3DPoint>> result;
  result.reserve(polygons.size());
  for (const std::list<t3DPoint>& polygon : polygons)
    result.emplace_back(polygon.begin(), polygon.end());
  return result;
}

bool writeTextFileReplacing(const std::string& path,
                            const std::function<void(std::ostream&)>& write) {
  std::string temp;
  const int fd = file_detail::CreateBeside(path, &temp);
  if (fd < 0) return false;
  close(fd);
  bool ok;
  {
    std::ofstream out(temp, std::ios::out | std::ios::trunc);
    ok = out.is_open();
    if (ok) {
      write(out);
      out.flush();
      ok = out.good();
      out.close();
      ok = ok && !out.fail();
    }
  }
  return file_detail::CommitBeside(temp, path, ok);
}

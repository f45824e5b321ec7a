#include "platform/dirsearch.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>

std::vector<std::string> findmatchingfiles(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dirpart = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  std::vector<std::string> names;
  if (pattern.empty()) return names;
  DIR* dir = ::opendir(dirpart.empty() ? "." : dirpart.c_str());
  if (dir == nullptr) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    // Lists are distributed as NODELIST.nnn and named in lower case as
    // often: the name matches without regard to case, as an archive's
    // members do.
    if (::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD | FNM_CASEFOLD) != 0) continue;
    struct stat st {};
    if (::stat((dirpart + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  paths.reserve(names.size());
  for (const auto& name : names) paths.push_back(dirpart + name);
  return paths;
}

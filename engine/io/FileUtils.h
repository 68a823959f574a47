#pragma once
// Finds the game's data files. Names are relative ("csb/Title.csb"); they are looked up in every
// search path in the order added, then in the root. A name that is absolute, holds a ".." part, or
// resolves (through links) outside the root and the search paths is refused with one log line:
// data files name other data files, and none of them may reach the rest of the disk.
#include <functional>
#include <string>
#include <vector>

#include "engine/io/Data.h"

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();

    // The root is the folder that holds res/: $MAHJONG_RES_ROOT when set, else the source folder the
    // engine was compiled from (when it still holds res/), else the executable's folder.
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const { return root_; }

    void addSearchPath(const std::string& path);            // appended; relative paths are under the root
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    std::string fullPathForFilename(const std::string& name) const;  // "" when missing or refused
    Data getDataFromFile(const std::string& name) const;              // null when missing or refused
    std::string getStringFromFile(const std::string& name) const;     // "" when missing or refused
    bool isFileExist(const std::string& name) const;

    // "a/b/c.plist" -> "a/b/"; "c.plist" -> "". For names relative to another data file.
    static std::string directoryOf(const std::string& name);
    // True for a name the lookup accepts: relative, non-empty, no "." or ".." parts.
    static bool isSafeRelativeName(const std::string& name);

    // Files that may arrive after start (the web page fetches part of the data after the first
    // frame): asked with a safe relative name found in no folder; true when it has just been put
    // in place, and the lookup is made again.
    void setLateFileSource(std::function<bool(const std::string& name)> source) { lateSource_ = std::move(source); }

    void reset();                                           // tests: default root, no search paths

private:
    FileUtils();
    std::string resolve(const std::string& name, bool logRefusal) const;

    std::string root_;                                      // absolute, canonical, with a trailing '/'
    std::vector<std::string> searchPaths_;                  // as given
    std::vector<std::string> searchDirs_;                   // absolute, canonical, with a trailing '/'
    std::function<bool(const std::string&)> lateSource_;
};

}  // namespace eng

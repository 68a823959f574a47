// Lookup of data files. Every search path and the root are kept in canonical form (links resolved),
// and a found file is accepted only when its own canonical path lies under one of them, so neither
// a ".." in a name nor a link planted in res/ can lead a read anywhere else.
#include "engine/io/FileUtils.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace eng {

namespace {

bool isDirectory(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string withSlash(std::string p) {
    if (p.empty() || p.back() != '/') p.push_back('/');
    return p;
}

// Canonical form of a folder; a folder that does not exist (yet) keeps its given form.
std::string canonicalDir(const std::string& p) {
    char buf[PATH_MAX];
    if (::realpath(p.c_str(), buf)) return withSlash(buf);
    return withSlash(p);
}

std::string absolute(const std::string& p) {
    if (!p.empty() && p[0] == '/') return p;
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) return withSlash(cwd) + p;
    return p;
}

std::string executableDir() {
#if defined(__EMSCRIPTEN__)
    return "/";
#else
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return absolute(".");
    std::string p(buf, static_cast<size_t>(n));
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? absolute(".") : p.substr(0, slash + 1);
#endif
}

std::string defaultRoot() {
    if (const char* env = std::getenv("MAHJONG_RES_ROOT"); env && *env) return absolute(env);
#if !defined(__EMSCRIPTEN__)
    // An installed program: PREFIX/bin/mahjong with its data in PREFIX/share/mahjong/res, found
    // from where the program is rather than from a prefix compiled in, so a moved prefix works.
    const std::string installed = executableDir() + "../share/mahjong/";
    if (isDirectory(installed + "res")) return installed;
#endif
    // The source folder this file was compiled from (the build passes absolute paths), so that
    // a program run from its build folder finds the checkout's res/.
    std::string self = __FILE__;
    const std::string tail = "engine/io/FileUtils.cpp";
    if (self.size() > tail.size() && self[0] == '/' && self.compare(self.size() - tail.size(), tail.size(), tail) == 0) {
        std::string source = self.substr(0, self.size() - tail.size());
        if (isDirectory(source + "res")) return source;
    }
    return executableDir();
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() { setDefaultResourceRootPath(defaultRoot()); }

void FileUtils::reset() {
    searchPaths_.clear();
    searchDirs_.clear();
    lateSource_ = nullptr;
    setDefaultResourceRootPath(defaultRoot());
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    root_ = canonicalDir(absolute(path));
    setSearchPaths(std::vector<std::string>(searchPaths_));
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    searchDirs_.clear();
    for (const auto& p : paths) addSearchPath(p);
}

void FileUtils::addSearchPath(const std::string& path) {
    if (path.empty()) return;
    std::string dir = canonicalDir(path[0] == '/' ? path : root_ + path);
    for (const auto& d : searchDirs_)
        if (d == dir) return;
    searchPaths_.push_back(path);
    searchDirs_.push_back(dir);
}

bool FileUtils::isSafeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    for (;;) {
        size_t slash = name.find('/', start);
        std::string_view part(name.data() + start, (slash == std::string::npos ? name.size() : slash) - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::string FileUtils::directoryOf(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string FileUtils::resolve(const std::string& name, bool logRefusal) const {
    if (!isSafeRelativeName(name)) {
        if (logRefusal) log("FileUtils: refused \"%s\": not a plain relative name", name.c_str());
        return "";
    }
    // A name found in one folder is never looked for further: a refusal there is final.
    enum class Found { No, Yes, Refused };
    std::string path;
    auto tryIn = [&](const std::string& dir) {
        std::string candidate = dir + name;
        if (!isRegularFile(candidate)) return Found::No;
        char buf[PATH_MAX];
        if (!::realpath(candidate.c_str(), buf)) return Found::No;
        std::string real(buf);
        auto under = [&](const std::string& d) { return real.compare(0, d.size(), d) == 0; };
        bool inside = under(root_);
        for (const auto& d : searchDirs_) inside = inside || under(d);
        if (!inside) {
            if (logRefusal) log("FileUtils: refused \"%s\": it leads outside the resource folders", name.c_str());
            return Found::Refused;
        }
        path = candidate;
        return Found::Yes;
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const auto& d : searchDirs_) {
            Found f = tryIn(d);
            if (f == Found::Yes) return path;
            if (f == Found::Refused) return "";
        }
        const Found f = tryIn(root_);
        if (f == Found::Yes) return path;
        if (f == Found::Refused) return "";
        if (attempt == 0 && !(lateSource_ && lateSource_(name))) break;
    }
    return "";
}

std::string FileUtils::fullPathForFilename(const std::string& name) const { return resolve(name, true); }

bool FileUtils::isFileExist(const std::string& name) const { return !resolve(name, true).empty(); }

Data FileUtils::getDataFromFile(const std::string& name) const {
    std::string path = resolve(name, true);
    if (path.empty()) return Data();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Data();
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        log("FileUtils: cannot read \"%s\"", name.c_str());
        return Data();
    }
    return Data(std::move(bytes));
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    Data d = getDataFromFile(name);
    return d.isNull() ? std::string() : d.toString();
}

}  // namespace eng

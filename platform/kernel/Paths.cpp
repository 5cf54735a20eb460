#include "kernel/Paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include "win32_kernel.h"

namespace platform::kernel {
namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The entry of a folder whose name equals the wanted one without regard to ASCII case; when several do
// (possible on this file system, not on Windows), the first in byte order, so the choice is repeatable.
bool FindCaseless(const std::string& folder, const std::string& wanted, std::string& found)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!EqualsIgnoringAsciiCase(name, wanted)) continue;
        if (!any || name < found) found = name;
        any = true;
    }
    closedir(dir);
    return any;
}

} // namespace

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

std::string ResolvePath(const char* path)
{
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || Exists(p)) return p;

    std::string out;
    size_t i = 0;
    if (p[0] == '/') {
        out = "/";
        while (i < p.size() && p[i] == '/')
            ++i;
    }
    bool lost = false; // once a component matches nothing, the rest cannot exist either
    while (i < p.size()) {
        size_t end = p.find('/', i);
        if (end == std::string::npos) end = p.size();
        std::string component = p.substr(i, end - i);
        i = end;
        while (i < p.size() && p[i] == '/')
            ++i;
        if (component.empty()) continue;
        std::string candidate = Join(out, component);
        if (!lost && component != "." && component != ".." && !Exists(candidate)) {
            std::string found;
            if (FindCaseless(out, component, found))
                candidate = Join(out, found);
            else
                lost = true;
        }
        out = candidate;
    }
    if (p.back() == '/' && !out.empty() && out.back() != '/') out += '/';
    return out;
}

unsigned long MissingPathError(const std::string& resolved)
{
    std::string folder = resolved;
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND; // the current directory exists
    folder = slash == 0 ? "/" : folder.substr(0, slash);
    struct stat st;
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

bool MatchesPattern(const std::string& name, const std::string& pattern)
{
    // Backtracking over the most recent "*" is enough for these patterns. Windows gives three characters a
    // special sense: a "*" followed by "." never swallows the name's last dot, a "?" matches nothing at the
    // end of the name or before a dot, and a "." followed only by "*"s also matches the end of the name.
    const size_t lastDot = name.rfind('.');
    size_t n = 0, p = 0;
    size_t starP = std::string::npos, starN = 0;
    while (true) {
        if (p < pattern.size()) {
            char pc = pattern[p];
            if (pc == '*') {
                starP = p++;
                starN = n;
                continue;
            }
            if (pc == '?') {
                if (n < name.size() && name[n] != '.') ++n;
                ++p;
                continue;
            }
            if (pc == '.' && n == name.size() && pattern.find_first_not_of('*', p + 1) == std::string::npos)
                return true;
            if (n < name.size() && AsciiUpper(pc) == AsciiUpper(name[n])) {
                ++n;
                ++p;
                continue;
            }
        } else if (n == name.size()) {
            return true;
        }
        if (starP == std::string::npos || starN >= name.size()) return false;
        const bool stopsAtLastDot = starP + 1 < pattern.size() && pattern[starP + 1] == '.';
        if (stopsAtLastDot && starN == lastDot) return false;
        p = starP + 1;
        n = ++starN;
    }
}

bool ListsBefore(const std::string& a, const std::string& b)
{
    size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        unsigned char ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        unsigned char cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

} // namespace platform::kernel

/*
 * Works out where the program writes its files (the home folder) and where a shipped file is read
 * from. The command line is searched first, then the TOBIRA_HOME environment variable, then the
 * executable's folder. An unwritable executable folder is swapped for a per-user data folder.
 * ProgramPaths carries both folders; its accessors join a fixed name onto the home folder, and
 * shipped() prefers the home copy over the one beside the executable.
 */
#include "foundation/home.h"

#include "foundation/files.h"
#include "foundation/settings.h"

#include <cstdlib>
#include <unistd.h>
#include <string>

namespace tobira {

std::filesystem::path ProgramPaths::shipped(std::string_view name) const {
    const std::filesystem::path own = home / std::filesystem::path(std::string(name));
    std::error_code ec;
    // Checking with an error_code keeps exists from throwing: a path it cannot inspect counts as
    // absent, and the search moves on.
    if (std::filesystem::exists(own, ec)) return own;
    const std::filesystem::path beside = executableFolder / std::filesystem::path(std::string(name));
    if (std::filesystem::exists(beside, ec)) return beside;
    // The home path is returned even when absent, so a caller that writes the file creates it in
    // the home folder.
    return own;
}

std::filesystem::path ProgramPaths::zuzadIni() const { return home / std::string(kZuzadIni); }
std::filesystem::path ProgramPaths::formIni() const { return home / std::string(kFormIni); }
std::filesystem::path ProgramPaths::gridSizeFile() const { return home / std::string(kGridSizeFile); }

ProgramPaths resolveProgramPaths(int argc, const char* const* argv) {
    std::filesystem::path home;
    // Each --home overwrites the last one, so the final one given wins. A trailing "--home" with
    // no value after it is ignored.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--home" && i + 1 < argc) home = argv[++i];
        else if (arg.rfind("--home=", 0) == 0) home = arg.substr(7);
    }
    ProgramPaths paths = programPaths(home);
    // Only this entry point creates the folder; programPaths itself leaves the disk untouched.
    makeFolders(paths.home);
    return paths;
}

ProgramPaths programPaths(const std::filesystem::path& homeOption) {
    ProgramPaths paths;
    paths.executableFolder = programFolder();
    std::filesystem::path home = homeOption;
    if (home.empty()) {
        if (const char* env = std::getenv("TOBIRA_HOME"); env != nullptr && *env != '\0') home = env;
    }
    if (home.empty()) home = paths.executableFolder;
    // A copy installed where its folder is not writable (a package in /opt) keeps its home in
    // the user's data folder; the shipped files are still found beside the executable.
    if (homeOption.empty() && home == paths.executableFolder && ::access(home.c_str(), W_OK) != 0) {
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        const char* userHome = std::getenv("HOME");
        if (dataHome != nullptr && *dataHome == '/') home = std::filesystem::path(dataHome) / "tobira";
        else if (userHome != nullptr && *userHome != '\0') home = std::filesystem::path(userHome) / ".local/share/tobira";
    }
    // A relative home resolves against the working directory and is normalised; "./a/../b" from /x
    // becomes /x/b.
    paths.home = std::filesystem::absolute(home).lexically_normal();
    return paths;
}

} // namespace tobira

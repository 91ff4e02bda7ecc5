// Where the program keeps what it writes (the home folder) and where it finds what it ships.
#pragma once

#include <filesystem>
#include <string_view>

namespace tobira {

struct ProgramPaths {
    // Everything the program writes lives here: settings files, "sinkokudat", backups.
    std::filesystem::path home;
    // The folder of the executable, where the shipped files of an installed copy lie.
    std::filesystem::path executableFolder;

    // A shipped file ("kamokudat.txt", "tango.txt" …): the user's copy in the home folder wins
    // over the one beside the executable. The home path is returned when neither exists.
    std::filesystem::path shipped(std::string_view name) const;
    std::filesystem::path dataRoot() const { return home / "sinkokudat"; }
    std::filesystem::path zuzadIni() const;
    std::filesystem::path formIni() const;
    std::filesystem::path gridSizeFile() const;
};

// --home DIR (or --home=DIR) wins over the environment variable TOBIRA_HOME, which wins over the
// executable's folder; an executable folder that is not writable gives $XDG_DATA_HOME/tobira
// (~/.local/share/tobira). The home folder is created when missing.
ProgramPaths resolveProgramPaths(int argc, const char* const* argv);
// The same choice for a home given apart (empty: none given); nothing is created.
ProgramPaths programPaths(const std::filesystem::path& homeOption);

} // namespace tobira

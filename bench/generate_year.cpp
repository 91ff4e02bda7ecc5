// generate_year ENTRIES FOLDER: writes FOLDER/home (a home folder with one generated year) and
// FOLDER/journal.ledger (the same books as a ledger journal); a complete folder of the same
// recipe is kept as it is.
#include "year_generator.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: generate_year ENTRIES FOLDER\n");
        return 2;
    }
    try {
        const int entries = std::stoi(argv[1]);
        if (entries < 0) throw std::invalid_argument("ENTRIES");
        tobira::bench::ensureGeneratedYear({entries}, argv[2], TOBIRA_SOURCE_DIR "/data");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "generate_year: %s\n", error.what());
        return 1;
    }
    return 0;
}

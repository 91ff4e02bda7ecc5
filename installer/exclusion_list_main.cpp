// tobira-exclusion-list: enciphers a plain list of names into "setupteigi.dat" (or deciphers one
// with --decipher) under the list key, default "qoturnb", given with --key.
#include "foundation/files.h"
#include "installer/exclusion_list.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string key(tobira::installer::kDefaultListKey);
    bool decipher = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        // --key takes the next argument as the key; when --key is the last argument there is
        // nothing after it, so it is counted as a file name.
        if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) key = argv[++i];
        else if (std::strcmp(argv[i], "--decipher") == 0) decipher = true;
        else files.emplace_back(argv[i]);
    }
    // Exactly an input and an output must remain. Anything else prints the usage and exits with 2,
    // while a read or write failure exits with 1.
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: tobira-exclusion-list [--key KEY] [--decipher] IN OUT\n"
                             "IN: names separated by commas or lines (CP932, UTF-8 with BOM or UTF-16)\n");
        return 2;
    }
    try {
        const std::string in = tobira::readFileBytes(files[0]);
        // Deciphering writes the raw deciphered bytes; they are not parsed into names here.
        tobira::atomicWriteFile(files[1], decipher ? tobira::installer::blowfishDecipher(key, in)
                                                   : tobira::installer::blowfishEncipher(key, in));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tobira-exclusion-list: %s\n", error.what());
        return 1;
    }
    return 0;
}

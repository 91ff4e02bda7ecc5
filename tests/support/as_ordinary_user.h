// File modes as a user meets them, also when the tests run as root.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace tobira::testing {

// Runs the scope with the effective ids of "nobody" when the tests run as root, so that file
// modes hold for the process as they do for a user (root may write any file).
class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (::geteuid() != 0) return;
        if (::setegid(65534) != 0 || ::seteuid(65534) != 0)
            throw std::runtime_error(std::string("seteuid: ") + std::strerror(errno));
        switched_ = true;
    }
    ~AsOrdinaryUser() {
        if (!switched_) return;
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool switched_ = false;
};

} // namespace tobira::testing

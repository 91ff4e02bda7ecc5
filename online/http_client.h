// Requests to the maker's web site over libcurl: a short probe, a text, a file. Only http and
// https, certificate checks always on, a time limit from the settings, and a flag another thread
// sets to cancel.
#pragma once

#include "online/online_settings.h"

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tobira {

class NetworkError : public std::runtime_error {
  public:
    enum class Kind { Failed, TimedOut, Cancelled, NotFound };
    NetworkError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

class HttpClient {
  public:
    // cancel, when given, is watched while a request runs; setting it ends the request with
    // NetworkError::Kind::Cancelled.
    explicit HttpClient(NetworkSettings settings, const std::atomic<bool>* cancel = nullptr);

    // True when the server answers at all (any HTTP status); false when it cannot be reached or
    // does not answer in time. Cancelling still throws.
    bool probe(const std::string& url) const;
    // The body of a successful (2xx) answer.
    std::string fetchText(const std::string& url) const;
    // The body of a successful answer into file (replaced); on any failure no file is left.
    void download(const std::string& url, const std::filesystem::path& file) const;

  private:
    NetworkSettings settings_;
    const std::atomic<bool>* cancel_;
};

// The folder address with a "/" at its end, so file names can follow it.
std::string folderAddress(std::string address);

} // namespace tobira

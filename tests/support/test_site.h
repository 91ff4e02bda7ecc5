// The maker's web site for tests: a real HTTP(S) server on 127.0.0.1 serving a temporary folder
// (tests/tools/site_server.py), and an Ed25519 key that signs what the tests publish there.
#pragma once

#include "online/update_signature.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace tobira::testing {

inline std::string siteServerScript() {
    return std::string(TOBIRA_SOURCE_DIR) + "/tests/tools/site_server.py";
}

class TestSite {
  public:
    enum class Mode { Serve, Silent };
    explicit TestSite(Mode mode = Mode::Serve, const std::string& cert = {},
                      const std::string& key = {}) {
        // The server serves the root folder, so published files sit below root.
        std::vector<std::string> argv{"/usr/bin/python3", siteServerScript(), "--folder",
                                      root.path().string()};
        if (mode == Mode::Silent) argv.push_back("--silent");
        // The key is passed only together with the certificate; an empty certificate means plain
        // HTTP.
        if (!cert.empty()) argv.insert(argv.end(), {"--cert", cert, "--key", key});
        server_ = std::make_unique<ChildProcess>(argv);
        // The server's first output line is its port; with no line in time the constructor throws.
        const auto port = server_->readLine(20000);
        if (!port) throw std::runtime_error("the test site did not start");
        port_ = *port;
        std::filesystem::create_directories(folder());
    }

    // The update base address's folder on disk and its address.
    std::filesystem::path folder() const { return root.path() / "soft" / "seihin"; }
    std::string address(const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + port_ + "/soft/seihin/";
    }
    void publish(const std::string& name, const std::string& bytes) const {
        // Overwrites any file of that name; the folder exists once the constructor has run.
        std::ofstream(folder() / name, std::ios::binary) << bytes;
    }

    // Declared before server_, so the folder exists before the server starts and is destroyed
    // after server_.
    TempFolder root;

  private:
    std::unique_ptr<ChildProcess> server_;
    std::string port_;
};

// An Ed25519 key pair made for one test.
class SigningKey {
  public:
    SigningKey() {
        // Only the generated key outlives this; the context is freed right after key generation.
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &key_);
        EVP_PKEY_CTX_free(context);
    }
    ~SigningKey() { EVP_PKEY_free(key_); }
    // Not copyable, so the key is freed once.
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // The public key as the setting holds it.
    std::string publicBase64() const {
        // An Ed25519 public key is 32 raw bytes.
        unsigned char raw[32];
        size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(key_, raw, &size);
        return encodeBase64(std::string(reinterpret_cast<char*>(raw), size));
    }
    std::string sign(const std::string& bytes) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        unsigned char signature[64];
        size_t size = sizeof signature;
        // Ed25519 takes no digest: the whole message is signed in one EVP_DigestSign call, giving
        // a 64-byte signature.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_);
        EVP_DigestSign(context, signature, &size,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        EVP_MD_CTX_free(context);
        return std::string(reinterpret_cast<char*>(signature), size);
    }

  private:
    EVP_PKEY* key_ = nullptr;
};

} // namespace tobira::testing

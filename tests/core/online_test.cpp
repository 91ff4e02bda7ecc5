// The on-line services against a real web server on 127.0.0.1: the version information, the
// update program that is kept only with a good signature, the help archive that can place one
// file and nothing else, and requests that time out, are cancelled or meet a certificate that
// is not trusted.
#include "foundation/files.h"
#include "foundation/text.h"
#include "online/cabinet.h"
#include "online/online_services.h"
#include "online/update_signature.h"
#include "support/test_site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <thread>

namespace tobira {
namespace {

using testing::SigningKey;
using testing::TempFolder;
using testing::TestSite;

// A short timeout keeps a hung request from stalling the test; every other setting keeps its
// default.
NetworkSettings quickSettings(long seconds = 5) {
    NetworkSettings settings;
    settings.timeoutSeconds = seconds;
    return settings;
}

// Ver and HELP are read only from the section whose header equals the title. The second case shows
// the same text also read after conversion to CP932. A missing or non-numeric value reads 0, and
// another section's values are ignored.
TEST(SiteInfo, VersionAndHelpDateComeFromTheProductSection) {
    const std::string title = "とびらの白色申告";
    struct Case {
        std::string text;
        int version;
        int helpDate;
    } cases[] = {
        {"[とびらの白色申告]\r\nVer=1037\r\nHELP=20080901\r\n", 1037, 20080901},
        {toCp932("[とびらの白色申告]\r\nVer=1036\r\nHELP=20080901\r\n"), 1036, 20080901},
        {"[他の製品]\r\nVer=2000\r\nHELP=20090101\r\n", 0, 0},
        {"[とびらの白色申告]\r\nVer=1037\r\n", 1037, 0},
        {"[とびらの白色申告]\r\nVer=abc\r\nHELP=\r\n", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const SiteInfo info = readSiteInfo(c.text, title);
        EXPECT_EQ(info.version, c.version) << c.text;
        EXPECT_EQ(info.helpDate, c.helpDate) << c.text;
    }
}

// Only a signature made with this key over these exact bytes verifies. A signature from another
// key, over other bytes, cut to 63 characters or left empty returns false. A malformed public key
// throws SigningKeyError instead, even when it is a valid key with bytes added.
TEST(UpdateSignature, OnlyTheKeysOwnSignatureOverTheWholeFileVerifies) {
    TempFolder folder;
    const SigningKey key, otherKey;
    const std::string program = "#!/bin/sh\necho update\n";
    std::ofstream(folder / "p", std::ios::binary) << program;
    const std::string good = key.sign(program);
    EXPECT_TRUE(signatureVerifies(folder / "p", good, key.publicBase64()));
    EXPECT_FALSE(signatureVerifies(folder / "p", good, otherKey.publicBase64()));
    EXPECT_FALSE(signatureVerifies(folder / "p", key.sign(program + " "), key.publicBase64()));
    EXPECT_FALSE(signatureVerifies(folder / "p", good.substr(0, 63), key.publicBase64()));
    EXPECT_FALSE(signatureVerifies(folder / "p", "", key.publicBase64()));
    for (const std::string& badKey :
         std::vector<std::string>{"", "AAAA", "not base64!", key.publicBase64() + "AAAA"})
        EXPECT_THROW(signatureVerifies(folder / "p", good, badKey), SigningKeyError) << badKey;
}

// Lengths 0 to 4 cover every padding case, and the last string holds a NUL and a high byte.
// Decoding skips the CR and LF in "TW\r\nE=".
TEST(Base64, RoundTripsEveryLength) {
    for (const std::string& bytes :
         std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)})
        EXPECT_EQ(decodeBase64(encodeBase64(bytes)), bytes);
    EXPECT_EQ(encodeBase64("Man"), "TWFu");
    EXPECT_EQ(decodeBase64("TW\r\nE="), "Ma");
}

// A name is plain only if it is not empty, ".", or "..". It must have no slash or backslash, no
// drive colon and no newline.
TEST(HelpArchive, OnlyPlainNamesAreTaken) {
    const std::pair<std::string, bool> cases[] = {
        {"sinkokuhelp_w.txt", true},
        {"readme", true},
        {"..", false},
        {".", false},
        {"../x", false},
        {"..\\x", false},
        {"/etc/x", false},
        {"\\x", false},
        {"C:x", false},
        {"sub\\sinkokuhelp_w.txt", false},
        {"sub/x", false},
        {"", false},
        {"a\nb", false},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(plainArchiveName(name), plain) << name;
}

// Only the requested entry is written, over the old file, and the other entry in the archive is
// not extracted, so the folder holds just the archive and the help file.
TEST(HelpArchive, TheHelpFileReplacesTheOldOneAndNothingElseIsWritten) {
    TempFolder home;
    std::ofstream(home / "sinkokuhelp_w.txt") << "old";
    writeCabinet(home / "a.cab", {{"other.txt", "x"}, {"sinkokuhelp_w.txt", "new help"}});
    extractOneFile(home / "a.cab", "sinkokuhelp_w.txt", home / "sinkokuhelp_w.txt");
    EXPECT_EQ(readFileBytes(home / "sinkokuhelp_w.txt"), "new help");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(home.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.cab", "sinkokuhelp_w.txt"}));
}

// When any name in an archive could leave the folder, or the wanted file is missing, extraction
// throws ArchiveError. The good entry in the first three archives is not taken either, so the old
// help stays. Nothing appears outside home, at the absolute path or in a subfolder.
TEST(HelpArchive, AHostileOrDamagedArchiveIsRefusedWholeAndTheOldHelpStays) {
    TempFolder outer;
    const std::filesystem::path home = outer / "home";
    std::filesystem::create_directories(home);
    std::ofstream(home / "sinkokuhelp_w.txt") << "old";
    const std::string absolute = (outer / "abs.txt").string();
    const std::vector<std::vector<std::pair<std::string, std::string>>> archives = {
        {{"../x", "escaped"}, {"sinkokuhelp_w.txt", "new"}},
        {{"..\\x", "escaped"}, {"sinkokuhelp_w.txt", "new"}},
        {{absolute, "escaped"}, {"sinkokuhelp_w.txt", "new"}},
        {{"sub\\sinkokuhelp_w.txt", "new"}},
        {{"other.txt", "no help here"}},
    };
    for (const auto& files : archives) {
        writeCabinet(home / "a.cab", files);
        EXPECT_THROW(
            extractOneFile(home / "a.cab", "sinkokuhelp_w.txt", home / "sinkokuhelp_w.txt"),
            ArchiveError)
            << files.front().first;
        EXPECT_EQ(readFileBytes(home / "sinkokuhelp_w.txt"), "old");
        EXPECT_FALSE(std::filesystem::exists(outer / "x"));
        EXPECT_FALSE(std::filesystem::exists(absolute));
        EXPECT_FALSE(std::filesystem::exists(home / "sub"));
    }
    // Cut short, and not a cabinet at all.
    writeCabinet(home / "a.cab", {{"sinkokuhelp_w.txt", std::string(5000, 'h')}});
    // Half of a valid cabinet, and bytes that are no cabinet at all, are refused the same way.
    const std::string whole = readFileBytes(home / "a.cab");
    for (const std::string& bytes :
         {whole.substr(0, whole.size() / 2), std::string("MZ not a cab")}) {
        std::ofstream(home / "a.cab", std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_THROW(
            extractOneFile(home / "a.cab", "sinkokuhelp_w.txt", home / "sinkokuhelp_w.txt"),
            ArchiveError);
        EXPECT_EQ(readFileBytes(home / "sinkokuhelp_w.txt"), "old");
    }
    // Refusals leave no partial or temporary file in home.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(home))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.cab", "sinkokuhelp_w.txt"}));
}

// Files go in under their bare names, without the folder. The 70000-byte file is larger than one
// 32 KiB data block of the cabinet format, so it spans several blocks on its way back out.
TEST(Cabinet, AFolderGoesInWithPlainNamesAndComesBackTheSame) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "year");
    std::ofstream(folder / "year" / "SiwakeTable.dat", std::ios::binary) << std::string(70000, 's');
    std::ofstream(folder / "year" / "KamokuTable.dat", std::ios::binary) << "k";
    makeCabinet(folder / "year", folder / "teat.cab");
    auto names = cabinetNames(folder / "teat.cab");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"KamokuTable.dat", "SiwakeTable.dat"}));
    extractOneFile(folder / "teat.cab", "SiwakeTable.dat", folder / "back.dat");
    EXPECT_EQ(readFileBytes(folder / "back.dat"), std::string(70000, 's'));
}

// fetchText returns the body unchanged, and a missing file throws NetworkError of kind NotFound. A
// failed download leaves no file behind.
TEST(HttpClient, TextsFilesAndMissingFilesFromARealServer) {
    TestSite site;
    site.publish("set.ini", "[とびらの白色申告]\r\nVer=1037\r\n");
    HttpClient client(quickSettings());
    EXPECT_TRUE(client.probe(site.address()));
    EXPECT_EQ(client.fetchText(site.address() + "set.ini"), "[とびらの白色申告]\r\nVer=1037\r\n");
    try {
        client.fetchText(site.address() + "missing.ini");
        ADD_FAILURE() << "a missing file read as text";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::NotFound);
    }
    TempFolder folder;
    EXPECT_THROW(client.download(site.address() + "missing.exe", folder / "m"), NetworkError);
    EXPECT_FALSE(std::filesystem::exists(folder / "m"));
    // Addresses of other schemes are never fetched.
    EXPECT_THROW(client.fetchText("file:///etc/hostname"), NetworkError);
}

// Against a server that never answers, probe returns false at the timeout, while fetchText throws
// TimedOut. With a 60 second timeout, setting the cancel flag after 200 ms makes probe throw
// Cancelled long before the timeout. The thread is joined, so the flag outlives its use.
TEST(HttpClient, AServerThatNeverAnswersTimesOutAndACancelStopsTheWait) {
    TestSite silent(TestSite::Mode::Silent);
    EXPECT_FALSE(HttpClient(quickSettings(1)).probe(silent.address()));
    try {
        HttpClient(quickSettings(1)).fetchText(silent.address() + "set.ini");
        ADD_FAILURE() << "no answer read as text";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::TimedOut);
    }
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    try {
        HttpClient(quickSettings(60), &cancel).probe(silent.address());
        ADD_FAILURE() << "a cancelled request went on";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::Cancelled);
    }
    canceller.join();
}

TEST(HttpClient, HttpsAcceptsOnlyATrustedCertificate) {
    TempFolder keys;
    const std::string cert = (keys / "cert.pem").string(), key = (keys / "key.pem").string();
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " 2>/dev/null";
    // The test stops here if the certificate could not be made.
    ASSERT_EQ(std::system(command.c_str()), 0);
    TestSite site(TestSite::Mode::Serve, cert, key);
    site.publish("set.ini", "Ver=1\r\n");
    // An unknown authority is never taken; the settings' certificate file makes it known.
    EXPECT_THROW(HttpClient(quickSettings()).fetchText(site.address("https") + "set.ini"),
                 NetworkError);
    NetworkSettings trusting = quickSettings();
    trusting.certificateFile = cert;
    EXPECT_EQ(HttpClient(trusting).fetchText(site.address("https") + "set.ini"), "Ver=1\r\n");
}

// fetchVerifiedUpdate downloads the program and the file with the .sig suffix beside it. It throws
// OnlineRefusal when the signature is missing, made by another key or made over other bytes, and
// leaves home empty. With a good signature, the program is saved in home under its own name, byte
// for byte, with the owner's execute permission.
TEST(VersionUp, OnlyAProgramWithAGoodSignatureIsKept) {
    TestSite site;
    const SigningKey key, otherKey;
    const std::string program = "#!/bin/sh\ntouch \"$0.ran\"\n";
    site.publish("qtzverup_ext.exe", program);
    HttpClient client(quickSettings());
    struct Case {
        const char* name;
        std::optional<std::string> signature;
    } refused[] = {{"missing signature", std::nullopt},
                   {"another key's signature", otherKey.sign(program)},
                   {"signature of other bytes", key.sign(program + "x")}};
    for (const Case& c : refused) {
        TempFolder home;
        // The previous case's signature is removed, so each case sees only the signature it
        // publishes.
        std::filesystem::remove(site.folder() / "qtzverup_ext.exe.sig");
        if (c.signature) site.publish("qtzverup_ext.exe.sig", *c.signature);
        EXPECT_THROW(fetchVerifiedUpdate(client, site.address(), home.path(), key.publicBase64()),
                     OnlineRefusal)
            << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(home.path())) << c.name;
    }
    TempFolder home;
    site.publish("qtzverup_ext.exe.sig", key.sign(program));
    const auto updater =
        fetchVerifiedUpdate(client, site.address(), home.path(), key.publicBase64());
    EXPECT_EQ(updater, home / "qtzverup_ext.exe");
    EXPECT_EQ(readFileBytes(updater), program);
    EXPECT_NE(std::filesystem::status(updater).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
    // updateArguments joins its four values with commas, in the order given.
    EXPECT_EQ(updateArguments("とびらの白色申告", "Tobirano_vediradi_w", "sinkoku_w_arc.cab",
                              site.address()),
              "とびらの白色申告,Tobirano_vediradi_w,sinkoku_w_arc.cab," + site.address());
}

// installHelpUpdate downloads the name plus .cab into home and extracts the name plus .txt to the
// destination. The archive is deleted both when it is taken and when it is refused. A refused
// archive keeps the earlier help and writes nothing above home.
TEST(HelpUpdate, TheArchiveIsDeletedWhetherItWasTakenOrRefused) {
    TestSite site;
    HttpClient client(quickSettings());
    TempFolder home;
    writeCabinet(site.folder() / "sinkokuhelp_w.cab", {{"sinkokuhelp_w.txt", "new help"}});
    installHelpUpdate(client, site.address(), "sinkokuhelp_w", home.path(),
                      home / "sinkokuhelp_w.txt");
    EXPECT_EQ(readFileBytes(home / "sinkokuhelp_w.txt"), "new help");
    EXPECT_FALSE(std::filesystem::exists(home / "sinkokuhelp_w.cab"));

    writeCabinet(site.folder() / "sinkokuhelp_w.cab",
                 {{"../x", "bad"}, {"sinkokuhelp_w.txt", "bad"}});
    EXPECT_THROW(installHelpUpdate(client, site.address(), "sinkokuhelp_w", home.path(),
                                   home / "sinkokuhelp_w.txt"),
                 ArchiveError);
    EXPECT_EQ(readFileBytes(home / "sinkokuhelp_w.txt"), "new help");
    EXPECT_FALSE(std::filesystem::exists(home / "sinkokuhelp_w.cab"));
    EXPECT_FALSE(std::filesystem::exists(home.path().parent_path() / "x"));
}

} // namespace
} // namespace tobira

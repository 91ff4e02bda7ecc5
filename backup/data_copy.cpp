/*
 * Copies the books on disk in three ways: a plain copy of a tree, a snapshot of a data root or of
 * one year folder, and one single file. copyInto sizes the whole job with totalBytes, then walks
 * the source through copyFolder and copyFile, and hands each year folder to snapshotYear. A
 * snapshot takes the folder's YearFolderLock. snapshotTables then attaches every table file to one
 * SQLCipher connection and holds a read transaction over all of them, while copySealedTable copies
 * each file's raw enciphered pages through the engine's own handle and checks every page's HMAC
 * with PageSeals. One Progress object is shared by the whole copy; it throws Cancelled when the
 * caller declines, and copyInto turns that into removing the target and returning false.
 * checkTables later opens each copied table with the password and checks it to the depth asked
 * for.
 */
#include "backup/data_copy.h"

#include "backup/backup_folders.h"
#include "foundation/text.h"
#include "store/sqlite.h"
#include "store/store_errors.h"
#include "store/table_key.h"
#include "store/year_database.h"
#include "store/year_folder_lock.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tobira {

namespace fs = std::filesystem;

namespace {

// The order matters: the index of a file here also names its attach schema ("t0" to "t3" in
// snapshotTables, "c0" to "c3" in checkTables).
constexpr std::array<const char*, 4> kTableFiles{kClassTableFile, kItemTableFile, kEntryTableFile,
                                                 kRecordTableFile};
// Entry i is the table that checkTables expects inside the file at index i of kTableFiles.
constexpr std::array<const char*, 4> kTableNames{"KamokuBunTable", "KamokuTable", "SiwakeTable",
                                                 "EtcSetTable"};
// Busy wait for ordinary statements; snapshotTables sets it again once it holds the read locks of
// all tables.
constexpr int kBusyTimeoutMs = 1500;
// How long one attempt at the read locks of a year's tables waits for a writer.
constexpr int kLockAttemptMs = 100;
// copySealedTable rounds this down to whole pages. For example, with 4096-byte pages the block
// stays 1048576 bytes, which is 256 pages.
constexpr size_t kBlockBytes = 1 << 20;

// Guards copyHook, which setCopyHookForTesting writes and runHook reads.
std::mutex hookMutex;
std::function<void(const fs::path&)> copyHook;

// Thrown only by Progress when the report returns false; copyInto catches it, removes the target
// and returns false.
struct Cancelled {};

// The hook is copied under the lock and called after it is released, so a hook that itself calls
// setCopyHookForTesting cannot deadlock.
void runHook(const fs::path& source) {
    std::function<void(const fs::path&)> hook;
    {
        const std::lock_guard lock(hookMutex);
        hook = copyHook;
    }
    if (hook) hook(source);
}

bool isTableFile(const std::string& name) {
    return std::find_if(kTableFiles.begin(), kTableFiles.end(),
                        [&](const char* file) { return name == file; }) != kTableFiles.end();
}

// Suffix test, e.g. "a-wal" with "-wal" is true, while "-wa" with "-wal" is false because the text
// is shorter than the suffix.
bool endsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What the engine and the program leave beside the tables while they work: a snapshot needs
// none of it, and a journal beside a snapshot would undo part of it when opened.
bool leftBehind(const std::string& name) {
    // Matches the engine's journal, WAL and shared-memory files, the year lock file, and dotted
    // names containing ".new-"; a bare "." is not matched, because the size must be above 1.
    return name == kYearLockFileName || endsWith(name, "-journal") || endsWith(name, "-wal") ||
           endsWith(name, "-shm") ||
           (name.size() > 1 && name[0] == '.' && name.find(".new-") != std::string::npos);
}

// Entries directly in the data root that are not the books.
bool notTheBooks(const std::string& name) {
    // rfind from position 0 is a starts-with test, so any name that begins with the work-folder
    // prefix matches.
    return name.rfind(kWorkFolderPrefix, 0) == 0 || name == kBackupWordList;
}

bool writable(const fs::path& path) {
    // Checks write access with the effective user and group ids; a missing path also gives false.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Used to flush directories, so that newly made entries reach the disk; an open that fails skips
// the flush silently, and the fsync result is not checked.
void syncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Takes the error number as an argument because callers save errno before close can overwrite it.
[[noreturn]] void fileFailure(const char* what, const fs::path& path, int error) {
    throw FileError(std::string(what) + ": " + path.string() + " (" + std::strerror(error) + ")");
}

// Counts bytes across the whole copy and asks the caller whether to go on.
class Progress {
  public:
    // Keeps a reference to the report, so the CopyProgress must outlive this object.
    Progress(const CopyProgress& report, std::uintmax_t total) : report_(report), total_(total) {}
    void add(std::uintmax_t bytes) {
        // Clamped to the total, so the report never sees more done than planned. For example, with
        // a total of 100, adds of 60 and 60 give 100, not 120.
        done_ = std::min(total_, done_ + bytes);
        tell();
    }
    void tell() const {
        // An empty report never cancels.
        if (report_ && !report_(done_, total_)) throw Cancelled{};
    }

  private:
    const CopyProgress& report_;
    std::uintmax_t total_;
    std::uintmax_t done_ = 0;
};

// What a copy reads in all. dataRoot: the source is a data root, whose entries that are not the
// books stay behind.
std::uintmax_t totalBytes(const fs::path& source, bool snapshot, bool dataRoot) {
    std::uintmax_t total = 0;
    std::error_code ec;
    // Any error ends the walk quietly, so the total is only as complete as the walk got.
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // At the top of a data root, work folders and the word list are skipped, and recursion is
        // turned off so that nothing inside them is counted.
        if (dataRoot && it.depth() == 0 && notTheBooks(name)) {
            it.disable_recursion_pending();
            continue;
        }
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        // Counts the same files that a snapshot actually copies, so leftovers are left out here
        // too.
        if (snapshot && leftBehind(name)) continue;
        total += it->file_size(typeError);
    }
    return total;
}

// One file as it is, in blocks, so that a large file can be cancelled part way.
void copyFile(const fs::path& source, const fs::path& target, Progress& progress) {
    // Called before anything is opened, so a throwing hook fails the copy before the target
    // exists.
    runHook(source);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) fileFailure("ファイルを読めません", source, errno);
    struct stat status {};
    ::fstat(in, &status);
    // O_EXCL makes an existing target an error. The file is made 0600 and gets the source's
    // permission bits (07777 also keeps the setuid, setgid and sticky bits) only after every byte
    // is written.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        fileFailure("ファイルを作成できません", target, saved);
    }
    // Closes both descriptors before throwing; the partly written target stays in place and is
    // removed by copyInto along with the rest.
    auto fail = [&](const char* what, const fs::path& path) {
        const int saved = errno;
        ::close(in);
        ::close(out);
        fileFailure(what, path, saved);
    };
    std::vector<char> buffer(kBlockBytes);
    while (true) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        // A read of 0 bytes is the end of the file; an interrupted read or write is simply
        // retried.
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("ファイルを読めません", source);
        }
        ssize_t written = 0;
        // write may take fewer bytes than asked, so the loop goes on until the whole block is out.
        while (written < n) {
            const ssize_t w =
                ::write(out, buffer.data() + written, static_cast<size_t>(n - written));
            if (w < 0) {
                if (errno == EINTR) continue;
                fail("ファイルを書き込めません", target);
            }
            written += w;
        }
        // progress.add can throw Cancelled, so both descriptors are closed here before the throw
        // goes on.
        try {
            progress.add(static_cast<std::uintmax_t>(n));
        } catch (...) {
            ::close(in);
            ::close(out);
            throw;
        }
    }
    ::fchmod(out, status.st_mode & 07777);
    // The data is flushed before close; a failed fsync or close fails the copy rather than leaving
    // a file that only looks complete.
    if (::fsync(out) != 0) fail("ファイルを書き込めません", target);
    ::close(in);
    if (::close(out) != 0) fileFailure("ファイルを書き込めません", target, errno);
}

// Declared ahead because snapshotYear and copyFolder call each other.
void copyFolder(const fs::path& source, const fs::path& target, Progress& progress,
                const std::string* snapshotPassword);

// Messages about the source books; checkMessage below is used for the copies.
std::string yearFileMessage(const fs::path& file, const std::string& why) {
    return "帳簿のファイル「" + file.string() + "」を読めません。\r\n" + why;
}

std::string engineWhy(const DatabaseError& error) {
    if (error.isBusy())
        return "他のプログラムで使用中です。しばらく待ってから、もう一度操作してください。";
    // Masks an extended result code down to its primary code. For example, SQLITE_CORRUPT_VTAB
    // (267) & 0xFF gives 11, SQLITE_CORRUPT. A wrong key and a damaged file give the same message.
    const int code = error.code() & 0xFF;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
        return "テーブルパスワードが違うか、ファイルが壊れています。";
    return error.what();
}

std::string checkMessage(const fs::path& file, const std::string& why) {
    return "コピーした帳簿のファイル「" + file.string() + "」を開けません。\r\n" + why;
}

// The enciphered pages as SQLCipher 3 writes them: each page ends in 48 reserved bytes, a 16-byte
// IV and then the HMAC-SHA1 (20 bytes) of the page's enciphered bytes and IV followed by its
// number (4 bytes, little-endian); the first page's 16-byte salt lies outside both. The seal key
// comes from the table key by two rounds of PBKDF2-HMAC-SHA1 over the salt XOR 0x3A.
constexpr size_t kSaltBytes = 16;
// Page layout sizes from the comment above; the IV and the 20-byte seal fill 36 of the 48 reserved
// bytes.
constexpr size_t kReservedBytes = 48;
constexpr size_t kIvBytes = 16;
constexpr size_t kSealBytes = 20;
constexpr size_t kKeyBytes = 32;

// Holds the seal key derived once per table key and one HMAC context that is reset for each page;
// it cannot be copied because it owns the OpenSSL objects that the destructor frees.
class PageSeals {
  public:
    // rawKey: "x'" + 64 hex digits of the key + 32 of the salt + "'", as rawTableKey makes it.
    explicit PageSeals(const std::string& rawKey) {
        std::uint8_t key[kKeyBytes], salt[kSaltBytes];
        // Lower-cases letters with | 0x20, so hex digits of either case decode; the characters are
        // not otherwise validated.
        auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        // 2 + 2 × 48 + 1 = 99 characters: the two-character opening, 96 hex digits and the closing
        // quote.
        if (rawKey.size() != 2 + 2 * (kKeyBytes + kSaltBytes) + 1)
            throw std::logic_error("raw key");
        // The first 32 decoded bytes are the key and the next 16 are the salt, which is XORed as
        // it is decoded.
        for (size_t i = 0; i < kKeyBytes + kSaltBytes; ++i) {
            const auto byte = static_cast<std::uint8_t>(nibble(rawKey[2 + 2 * i]) << 4 |
                                                        nibble(rawKey[3 + 2 * i]));
            if (i < kKeyBytes)
                key[i] = byte;
            else
                salt[i - kKeyBytes] = byte ^ 0x3A;
        }
        // Two PBKDF2 iterations, giving a 32-byte seal key.
        if (PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(key), kKeyBytes, salt, kSaltBytes,
                                   2, kKeyBytes, sealKey_) != 1)
            throw std::runtime_error("鍵を作れません");
        mac_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        context_ = mac_ != nullptr ? EVP_MAC_CTX_new(mac_) : nullptr;
        char digest[] = "SHA1";
        const OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_end()};
        // Sets the key and the SHA1 digest once; if fetching HMAC failed, the context is null and
        // this throws.
        if (context_ == nullptr || EVP_MAC_init(context_, sealKey_, kKeyBytes, params) != 1)
            throw std::runtime_error("HMAC を使えません");
    }
    ~PageSeals() {
        EVP_MAC_CTX_free(context_);
        EVP_MAC_free(mac_);
    }
    PageSeals(const PageSeals&) = delete;
    PageSeals& operator=(const PageSeals&) = delete;

    // True when the page (pageSize bytes, numbered from 1) carries its own seal.
    bool intact(const std::uint8_t* page, size_t pageSize, std::uint32_t number) {
        // Page 1 leaves out its salt. For example, with pageSize 1024 the seal covers bytes 16 to
        // 991 of page 1 (0 to 991 of any other page), then the page number, and is compared with
        // bytes 992 to 1011.
        const size_t start = number == 1 ? kSaltBytes : 0;
        const size_t sealed = pageSize - kReservedBytes + kIvBytes;
        // The page number is fed in little-endian order, as the seal format requires.
        const std::uint8_t little[4] = {
            static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
            static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
        std::uint8_t seal[EVP_MAX_MD_SIZE];
        size_t length = 0;
        // An init with a null key restarts the MAC with the key given in the constructor; any
        // OpenSSL failure counts as a broken seal.
        if (EVP_MAC_init(context_, nullptr, 0, nullptr) != 1 ||
            EVP_MAC_update(context_, page + start, sealed - start) != 1 ||
            EVP_MAC_update(context_, little, sizeof little) != 1 ||
            EVP_MAC_final(context_, seal, &length, sizeof seal) != 1 || length < kSealBytes)
            return false;
        // Only the first 20 bytes are compared, the length of an HMAC-SHA1.
        return std::memcmp(seal, page + sealed, kSealBytes) == 0;
    }

  private:
    std::uint8_t sealKey_[kKeyBytes];
    EVP_MAC* mac_ = nullptr;
    EVP_MAC_CTX* context_ = nullptr;
};

// A table file copied as it is, through the engine's own handle of it while the read transaction
// holds every writer off: a file opened and closed beside it would drop the engine's locks. Each
// page's seal is checked on the way, so a damaged page stops the copy as the engine would, without
// deciphering anything; the copy's last page is read back and compared.
void copySealedTable(Connection& source, const std::string& schema, const fs::path& file,
                     const fs::path& copy, size_t pageSize, const std::string& key,
                     Progress& progress) {
    auto damaged = [&] { return BackupError(yearFileMessage(file, "ファイルが壊れています。")); };
    sqlite3_file* handle = nullptr;
    // Takes the file that the connection already holds open for this schema; reading through it
    // keeps the engine's locks. A null pMethods means the file is not open.
    if (sqlite3_file_control(source.handle(), schema.c_str(), SQLITE_FCNTL_FILE_POINTER, &handle) !=
            SQLITE_OK ||
        handle == nullptr || handle->pMethods == nullptr)
        throw BackupError(yearFileMessage(file, sqlite3_errmsg(source.handle())));
    sqlite3_int64 size = 0;
    if (handle->pMethods->xFileSize(handle, &size) != SQLITE_OK) throw damaged();
    // A page must be larger than 64 bytes so that page 1 holds the salt and the reserved area, and
    // the file must be whole pages, which also makes every block below whole pages.
    if (pageSize <= kReservedBytes + kSaltBytes || size % static_cast<sqlite3_int64>(pageSize) != 0)
        throw damaged();
    // Built for each table, since each table's raw key carries that file's own salt.
    PageSeals seals(key);
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) fileFailure("ファイルを作成できません", copy, errno);
    // Closes the copy if anything below throws; fd is set to -1 before the explicit close so the
    // descriptor is not closed twice.
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{out};
    // For example, with 4096-byte pages this is 1048576 - 0 = 1048576; if the page size does not
    // divide 1 MiB, the remainder is dropped.
    const size_t block = kBlockBytes - kBlockBytes % pageSize;
    std::vector<std::uint8_t> buffer(block);
    std::vector<std::uint8_t> lastPage(pageSize);
    for (sqlite3_int64 offset = 0; offset < size;) {
        const size_t n = static_cast<size_t>(
            std::min<sqlite3_int64>(static_cast<sqlite3_int64>(block), size - offset));
        // Any result other than SQLITE_OK, including a short read, stops the copy.
        if (handle->pMethods->xRead(handle, buffer.data(), static_cast<int>(n), offset) !=
            SQLITE_OK)
            throw BackupError(yearFileMessage(file, "ファイルを読めません。"));
        for (size_t at = 0; at < n; at += pageSize) {
            // Page numbers start at 1. For example, a block at offset 1048576 with at = 8192 and
            // 4096-byte pages gives 1056768 / 4096 + 1 = 259.
            const auto number = static_cast<std::uint32_t>(
                (offset + static_cast<sqlite3_int64>(at)) / static_cast<sqlite3_int64>(pageSize) +
                1);
            // Every page of a block is checked before any of it is written, so a damaged page
            // never reaches the copy.
            if (!seals.intact(buffer.data() + at, pageSize, number)) throw damaged();
        }
        for (size_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer.data() + written, n - written);
            if (w < 0) {
                if (errno == EINTR) continue;
                fileFailure("ファイルを書き込めません", copy, errno);
            }
            written += static_cast<size_t>(w);
        }
        offset += static_cast<sqlite3_int64>(n);
        // Keeps the file's last page as read, for the read-back check after close.
        if (offset == size) std::memcpy(lastPage.data(), buffer.data() + n - pageSize, pageSize);
        // May throw Cancelled; Closer closes the copy, and copyInto removes it.
        progress.add(n);
    }
    struct stat status {};
    // Copies the source file's permission bits; if stat fails, the copy stays 0600.
    if (::stat(file.c_str(), &status) == 0) ::fchmod(out, status.st_mode & 07777);
    if (::fsync(out) != 0) fileFailure("ファイルを書き込めません", copy, errno);
    closer.fd = -1;
    if (::close(out) != 0) fileFailure("ファイルを書き込めません", copy, errno);
    // An empty table file has no last page to compare.
    if (size == 0) return;
    std::vector<std::uint8_t> readBack(pageSize);
    const int in = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    // Reads the last page back from the closed copy through a new descriptor and compares it byte
    // for byte with what was written.
    const bool same =
        in >= 0 &&
        ::pread(in, readBack.data(), pageSize, size - static_cast<sqlite3_int64>(pageSize)) ==
            static_cast<ssize_t>(pageSize) &&
        readBack == lastPage;
    if (in >= 0) ::close(in);
    if (!same) throw BackupError(checkMessage(copy, "コピーが元のファイルと合いません。"));
}

// The year's tables through one connection: a read transaction over all of them holds every
// writer off, and the engine's online backup copies each as of that moment.
void snapshotTables(const fs::path& folder, const fs::path& target, const std::string& password,
                    Progress& progress) {
    // schema is the attach name, and key is the raw key built from the password and this file's
    // salt.
    struct Table {
        std::string schema;
        fs::path file;
        std::string key;
    };
    std::vector<Table> tables;
    // One connection, so that one transaction covers every attached file.
    Connection source;
    sqlite3_busy_timeout(source.handle(), kBusyTimeoutMs);
    source.exec("PRAGMA temp_store = MEMORY");
    // When the folder or the file cannot be written, the file is attached through a read-only URI.
    const bool readOnly = !writable(folder);
    for (size_t i = 0; i < kTableFiles.size(); ++i) {
        const fs::path file = folder / kTableFiles[i];
        std::error_code ec;
        // A year may hold fewer than four table files; missing ones are skipped.
        if (!fs::exists(file, ec)) continue;
        const std::optional<TableSalt> salt = readTableSalt(file);
        // A file without a readable salt is reported as damaged.
        if (!salt) throw BackupError(yearFileMessage(file, "ファイルが壊れています。"));
        Table table{concat({"t", std::to_string(i)}), file, rawTableKey(password, *salt)};
        try {
            // Read and written as the program would: a hot journal of a crashed write is undone.
            source.run("ATTACH DATABASE ? AS " + table.schema + " KEY ?",
                       {readOnly || !writable(file) ? fileUri(file, "mode=ro") : file.string(),
                        table.key});
        } catch (const DatabaseError& error) {
            throw BackupError(yearFileMessage(file, engineWhy(error)));
        }
        tables.push_back(std::move(table));
    }
    // No tables to copy; snapshotYear still copies the folder's other files.
    if (tables.empty()) return;
    // The read locks of all tables, taken together. One that has to wait for a writer gives back
    // those it holds and tries again: a writer committing to several tables at once would
    // otherwise wait for the lock held here while this waits for the writer.
    sqlite3_busy_timeout(source.handle(), kLockAttemptMs);
    // Seeded from the process id, so copies of the program running at once draw different pauses.
    std::minstd_rand pause(static_cast<unsigned>(::getpid()));
    // The retries give up once kYearLockWait has passed.
    const auto deadline = std::chrono::steady_clock::now() + kYearLockWait;
    for (bool held = false; !held;) {
        // A deferred BEGIN takes each file's read lock at its first read, here the sqlite_master
        // query; the locks are held until the ROLLBACK at the end.
        source.exec("BEGIN");
        size_t i = 0;
        try {
            for (; i < tables.size(); ++i) {
                Statement check = source.prepare("SELECT count(*) FROM " + tables[i].schema +
                                                 ".sqlite_master WHERE type='table' AND name=?");
                const std::string name = tables[i].file.filename().string();
                // The expected table name is the file name without its last four characters.
                check.bind(1, name.substr(0, name.size() - 4));
                check.step();
                // Exactly one table of that name must be present.
                if (check.integer(0) != 1)
                    throw BackupError(yearFileMessage(tables[i].file, "ファイルが壊れています。"));
            }
            held = true;
        } catch (const DatabaseError& error) {
            // Gives back the read locks taken so far; i names the file whose lock could not be
            // taken.
            source.exec("ROLLBACK");
            if (!error.isBusy() || std::chrono::steady_clock::now() >= deadline)
                throw BackupError(yearFileMessage(tables[i].file, engineWhy(error)));
            // Waits between 10 and 49 milliseconds before the next attempt.
            std::this_thread::sleep_for(std::chrono::milliseconds(10 + pause() % 40));
        }
    }
    sqlite3_busy_timeout(source.handle(), kBusyTimeoutMs);
    for (const Table& table : tables) {
        runHook(table.file);
        // The page size of this schema, which copySealedTable needs to split the file into pages.
        Statement size = source.prepare("PRAGMA " + table.schema + ".page_size");
        size.step();
        copySealedTable(source, table.schema, table.file, target / table.file.filename(),
                        static_cast<size_t>(size.integer(0)), table.key, progress);
    }
    // Ends the read transaction; nothing was written, so this only releases the locks.
    source.exec("ROLLBACK");
}

void snapshotYear(const fs::path& folder, const fs::path& target, const std::string& password,
                  Progress& progress) {
    // No other copy of the program creates tables here meanwhile. A folder that cannot be
    // written has no lock file to take, and nobody can create tables in it either.
    std::unique_ptr<YearFolderLock> lock;
    // A busy year becomes a BackupError with its message; a FileError is ignored only when the
    // folder cannot be written.
    try {
        lock = std::make_unique<YearFolderLock>(folder, kYearLockWait);
    } catch (const YearBusyError& busy) {
        throw BackupError(busy.what());
    } catch (const FileError&) {
        if (writable(folder)) throw;
    }
    makeFolders(target);
    snapshotTables(folder, target, password, progress);
    std::error_code ec;
    // Subfolders are copied plainly and regular files as they are; table files and leftovers are
    // skipped, and other entry types are ignored.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (isTableFile(name) || leftBehind(name)) continue;
        std::error_code typeError;
        if (it->is_directory(typeError))
            copyFolder(it->path(), target / name, progress, nullptr);
        else if (it->is_regular_file(typeError))
            copyFile(it->path(), target / name, progress);
    }
    // An error while listing the folder is reported once the listing has stopped.
    if (ec) throw FileError("フォルダを読めません: " + folder.string() + " (" + ec.message() + ")");
}

// snapshotPassword: the year folders directly inside are copied as snapshots with it; null for
// a copy of everything as it is.
void copyFolder(const fs::path& source, const fs::path& target, Progress& progress,
                const std::string* snapshotPassword) {
    makeFolders(target);
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    // The entries are gathered first and sorted by path, so the copy runs in a fixed order.
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    if (ec) throw FileError("フォルダを読めません: " + source.string() + " (" + ec.message() + ")");
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                  return a.path() < b.path();
              });
    for (const fs::directory_entry& entry : entries) {
        const fs::path destination = target / entry.path().filename();
        // Only reached with a password, which callers pass at the top level only, so work folders
        // are skipped there alone.
        if (snapshotPassword != nullptr && notTheBooks(entry.path().filename().string())) continue;
        std::error_code typeError;
        if (entry.is_directory(typeError)) {
            // Year folders directly inside are snapshotted; a year folder deeper down is copied
            // plainly.
            if (snapshotPassword != nullptr && isYearFolder(entry.path()))
                snapshotYear(entry.path(), destination, *snapshotPassword, progress);
            else
                copyFolder(entry.path(), destination, progress, nullptr);
        } else if (entry.is_regular_file(typeError)) {
            copyFile(entry.path(), destination, progress);
        }
    }
    // Flushes the folder itself, so its new entries reach the disk.
    syncPath(target, O_RDONLY | O_DIRECTORY);
}

// Picks what copyInto does: Year runs snapshotYear on the source, while the other two go through
// copyFolder, with the password only for DataRoot.
enum class CopyKind {
    Plain,    // everything as it is
    DataRoot, // the books of a data root, each year as a snapshot
    Year,     // one year folder as a snapshot
};

// Runs one whole copy into target: removed again on cancel or failure.
bool copyInto(const fs::path& source, const fs::path& target, const CopyProgress& report,
              CopyKind kind, const std::string& password = {}) {
    std::error_code ec;
    // The target may be missing or empty; errors from these checks count as missing.
    if (fs::exists(target, ec) && !fs::is_empty(target, ec))
        throw FileError("コピー先のフォルダが空ではありません: " + target.string());
    // Removes the whole target, including one that already existed empty.
    auto abandon = [&] {
        std::error_code ignored;
        fs::remove_all(target, ignored);
    };
    try {
        Progress progress(report,
                          totalBytes(source, kind != CopyKind::Plain, kind == CopyKind::DataRoot));
        makeFolders(target);
        // Reports 0 of the total before anything is copied, which already lets the caller cancel.
        progress.tell();
        if (kind == CopyKind::Year)
            snapshotYear(source, target, password, progress);
        else if (fs::is_directory(source, ec))
            copyFolder(source, target, progress, kind == CopyKind::DataRoot ? &password : nullptr);
        // Flushes the parent, so the target's own entry reaches the disk.
        syncPath(target.parent_path(), O_RDONLY | O_DIRECTORY);
        // A cancel at this last report still removes the finished copy.
        progress.tell();
    } catch (const Cancelled&) {
        abandon();
        return false;
    } catch (const fs::filesystem_error& error) {
        abandon();
        throw FileError(std::string("コピーできません: ") + error.path1().string() + " (" +
                        error.code().message() + ")");
    } catch (...) {
        abandon();
        throw;
    }
    return true;
}

} // namespace

// An error while checking counts as the file being absent.
bool isYearFolder(const fs::path& folder) {
    std::error_code ec;
    for (const char* file : kTableFiles)
        if (fs::exists(folder / file, ec)) return true;
    return false;
}

bool snapshotDataRoot(const fs::path& dataRoot, const fs::path& target, const std::string& password,
                      const CopyProgress& progress) {
    return copyInto(dataRoot, target, progress, CopyKind::DataRoot, password);
}

bool snapshotYearFolder(const fs::path& yearFolder, const fs::path& target,
                        const std::string& password, const CopyProgress& progress) {
    return copyInto(yearFolder, target, progress, CopyKind::Year, password);
}

bool copyTree(const fs::path& source, const fs::path& target, const CopyProgress& progress) {
    return copyInto(source, target, progress, CopyKind::Plain);
}

// An empty report with a total of 0 never cancels; unlike copyInto, a failed copy is not removed
// here.
void copyOneFile(const fs::path& source, const fs::path& target) {
    const CopyProgress none;
    Progress progress(none, 0);
    copyFile(source, target, progress);
    syncPath(target.parent_path(), O_RDONLY | O_DIRECTORY);
}

void checkTables(const fs::path& root, const std::string& password, TableCheck check) {
    std::vector<fs::path> folders;
    std::error_code ec;
    // Only year folders directly under root are checked, sorted, so the first file that fails in
    // name order is the one reported.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && isYearFolder(it->path())) folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        // A fresh connection for each folder, with the same busy wait and temp store as a
        // snapshot.
        Connection db;
        sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
        db.exec("PRAGMA temp_store = MEMORY");
        for (size_t i = 0; i < kTableFiles.size(); ++i) {
            const fs::path file = folder / kTableFiles[i];
            if (!fs::exists(file, ec)) continue;
            const std::optional<TableSalt> salt = readTableSalt(file);
            if (!salt) throw BackupError(checkMessage(file, "ファイルが壊れています。"));
            const std::string schema = concat({"c", std::to_string(i)});
            try {
                db.run("ATTACH DATABASE ? AS " + schema + " KEY ?",
                       {file.string(), rawTableKey(password, *salt)});
                Statement table = db.prepare("SELECT count(*) FROM " + schema +
                                             ".sqlite_master WHERE type='table' AND name=?");
                table.bind(1, kTableNames[i]);
                table.step();
                Statement pages = db.prepare("PRAGMA " + schema + ".page_count");
                pages.step();
                Statement size = db.prepare("PRAGMA " + schema + ".page_size");
                size.step();
                // The pages the engine expects must fit in the file. For example, 10 pages of 4096
                // bytes need at least 40960 bytes; a shorter file is missing pages.
                const bool whole = static_cast<std::uintmax_t>(
                                       pages.integer(0) * size.integer(0)) <= fs::file_size(file);
                bool readable = true;
                // quick_check runs for Whole and WholeAndTotals only; its first row reads "ok"
                // when it finds nothing wrong.
                if (check != TableCheck::Opens) {
                    Statement quick = db.prepare("PRAGMA " + schema + ".quick_check");
                    quick.step();
                    readable = quick.text(0) == "ok";
                }
                if (table.integer(0) != 1 || !whole || !readable)
                    throw BackupError(checkMessage(file, "ファイルが壊れています。"));
                // Only the entries table has its monthly totals checked; any mismatch counts as
                // damage.
                if (check == TableCheck::WholeAndTotals && file.filename() == kEntryTableFile &&
                    monthTotalMismatches(db, schema) != 0)
                    throw BackupError(checkMessage(
                        file, "月ごとの合計が仕訳と合いません（ファイルが壊れています）。"));
            } catch (const DatabaseError& error) {
                throw BackupError(checkMessage(file, engineWhy(error)));
            }
        }
    }
}

// Replaced under the mutex; runHook takes a copy of it before each file.
void setCopyHookForTesting(std::function<void(const fs::path& source)> hook) {
    const std::lock_guard lock(hookMutex);
    copyHook = std::move(hook);
}

} // namespace tobira

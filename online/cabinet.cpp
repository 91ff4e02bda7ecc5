/*
 * Reads, extracts from and writes Microsoft cabinet archives through libgcab and GIO. Each public
 * call loads or builds a GCabCabinet held by GPtr, which unrefs GObjects when they leave scope,
 * and turns every failure into ArchiveError with the GError message kept in an ErrorHolder.
 * Extraction checks every name in the archive first, then extracts the one wanted file under a
 * fixed name into a fresh staging folder beside the target and renames it into place. Writing puts
 * all files into one MSZIP folder, writes them to "<archive>.part" and renames that over the
 * archive only once the stream has closed without error.
 */
#include "online/cabinet.h"

#include "foundation/files.h"

#include <libgcab.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace tobira {

namespace {

// Null is tolerated, so a GPtr holding the result of a failed creation can be destroyed
// harmlessly.
template <typename T> struct GObjectDeleter {
    void operator()(T* object) const {
        if (object != nullptr) g_object_unref(object);
    }
};
template <typename T> using GPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error != nullptr) g_error_free(error);
    }
    // With no GError set, the text falls back to a fixed message, so every ArchiveError has a
    // reason.
    std::string text() const { return error != nullptr ? error->message : "不明な理由"; }
};

GPtr<GCabCabinet> loadCabinet(const std::filesystem::path& archive) {
    GPtr<GFile> file(g_file_new_for_path(archive.c_str()));
    ErrorHolder error;
    GPtr<GFileInputStream> stream(g_file_read(file.get(), nullptr, &error.error));
    if (!stream) throw ArchiveError("書庫を開けません: " + error.text());
    GPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    if (!gcab_cabinet_load(cabinet.get(), G_INPUT_STREAM(stream.get()), nullptr, &error.error))
        throw ArchiveError("書庫が壊れています: " + error.text());
    return cabinet;
}

// Only the list cells are freed here; the files stay owned by their folders, so these pointers are
// valid only while the cabinet lives.
std::vector<GCabFile*> filesOf(GCabCabinet* cabinet) {
    std::vector<GCabFile*> files;
    GPtrArray* folders = gcab_cabinet_get_folders(cabinet);
    for (guint i = 0; folders != nullptr && i < folders->len; ++i) {
        auto* folder = static_cast<GCabFolder*>(g_ptr_array_index(folders, i));
        GSList* list = gcab_folder_get_files(folder);
        for (GSList* item = list; item != nullptr; item = item->next)
            files.push_back(static_cast<GCabFile*>(item->data));
        g_slist_free(list);
    }
    return files;
}

// Only ASCII letters fold, and byte lengths must match, so "README.TXT" matches "readme.txt" while
// non-ASCII names must match byte for byte.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return g_ascii_tolower(x) == g_ascii_tolower(y);
           });
}

struct ExtractChoice {
    std::string wanted;
    std::string stagedName;
    int chosen = 0;
};

// Called for each file during extraction. Only the first name match returns TRUE; chosen counts
// it, and any later duplicate is skipped.
gboolean chooseFile(GCabFile* file, gpointer data) {
    auto* choice = static_cast<ExtractChoice*>(data);
    if (!sameNameIgnoringCase(gcab_file_get_name(file), choice->wanted) || choice->chosen > 0)
        return FALSE;
    ++choice->chosen;
    // The name written is ours, never the archive's.
    gcab_file_set_extract_name(file, choice->stagedName.c_str());
    return TRUE;
}

void writeCabinetFile(GCabCabinet* cabinet, const std::filesystem::path& archive);

} // namespace

std::vector<std::string> cabinetNames(const std::filesystem::path& archive) {
    GPtr<GCabCabinet> cabinet = loadCabinet(archive);
    std::vector<std::string> names;
    for (GCabFile* file : filesOf(cabinet.get()))
        names.emplace_back(gcab_file_get_name(file));
    return names;
}

// Rejects names that could leave the staging folder or hold control bytes, such as "..",
// "a/b.txt", "a\\b" or "c:x".
bool plainArchiveName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

void extractOneFile(const std::filesystem::path& archive, const std::string& fileName,
                    const std::filesystem::path& target) {
    GPtr<GCabCabinet> cabinet = loadCabinet(archive);
    bool present = false;
    // Every entry is checked, not only the wanted one, so a single unusable name fails the whole
    // archive before anything is written.
    for (GCabFile* file : filesOf(cabinet.get())) {
        const std::string name = gcab_file_get_name(file);
        if (!plainArchiveName(name)) throw ArchiveError("書庫に使えない名前があります: " + name);
        if (sameNameIgnoringCase(name, fileName)) present = true;
    }
    if (!present) throw ArchiveError("書庫に " + fileName + " がありません");

    // Staged in a folder of its own beside the target, so the final rename stays on one disk.
    const std::filesystem::path staging =
        target.parent_path() /
        (".extract-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(staging);
    try {
        ExtractChoice choice{fileName, "staged"};
        GPtr<GFile> folder(g_file_new_for_path(staging.c_str()));
        ErrorHolder error;
        if (!gcab_cabinet_extract_simple(cabinet.get(), folder.get(), chooseFile, &choice, nullptr,
                                         &error.error))
            throw ArchiveError("書庫が壊れています: " + error.text());
        const std::filesystem::path staged = staging / choice.stagedName;
        // Exactly one file must have been chosen and must now exist as a regular file under the
        // staged name.
        if (choice.chosen != 1 || !std::filesystem::is_regular_file(staged))
            throw ArchiveError("書庫から " + fileName + " を取り出せません");
        // The rename replaces any existing target and stays on one file system because staging
        // sits in the target's folder.
        std::filesystem::rename(staged, target);
    } catch (...) {
        // The staging folder is removed on every failure path before the error is passed on.
        std::error_code ignored;
        std::filesystem::remove_all(staging, ignored);
        throw;
    }
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
}

void makeCabinet(const std::filesystem::path& folder, const std::filesystem::path& archive) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Sorting by path gives a stable order in the archive; each entry is stored under its bare
    // file name.
    std::sort(files.begin(), files.end());

    GPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    // A folder belongs to its cabinet once added; the cabinet frees it.
    GCabFolder* cabFolder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    ErrorHolder error;
    for (const auto& path : files) {
        GPtr<GFile> source(g_file_new_for_path(path.c_str()));
        GPtr<GCabFile> file(gcab_file_new_with_file(path.filename().c_str(), source.get()));
        // The modification time is moved to the system clock, taken as Unix seconds and stored as
        // a local date and time.
        const auto modified = std::filesystem::last_write_time(path);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::file_clock::to_sys(modified).time_since_epoch())
                                 .count();
        GDateTime* when = g_date_time_new_from_unix_local(seconds);
        gcab_file_set_date_time(file.get(), when);
        g_date_time_unref(when);
        // FALSE asks for no recursion into sub-folders.
        if (!gcab_folder_add_file(cabFolder, file.get(), FALSE, nullptr, &error.error)) {
            g_object_unref(cabFolder);
            throw ArchiveError("書庫を作れません: " + error.text());
        }
    }
    if (!gcab_cabinet_add_folder(cabinet.get(), cabFolder, &error.error)) {
        g_object_unref(cabFolder);
        throw ArchiveError("書庫を作れません: " + error.text());
    }
    g_object_unref(cabFolder);

    writeCabinetFile(cabinet.get(), archive);
}

void writeCabinet(const std::filesystem::path& archive,
                  const std::vector<std::pair<std::string, std::string>>& files) {
    GPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    GCabFolder* cabFolder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    ErrorHolder error;
    for (const auto& [name, bytes] : files) {
        // Entries are built from in-memory bytes and get no date, unlike those made by
        // makeCabinet.
        GBytes* data = g_bytes_new(bytes.data(), bytes.size());
        GPtr<GCabFile> file(gcab_file_new_with_bytes(name.c_str(), data));
        g_bytes_unref(data);
        if (!gcab_folder_add_file(cabFolder, file.get(), FALSE, nullptr, &error.error)) {
            g_object_unref(cabFolder);
            throw ArchiveError("書庫を作れません: " + error.text());
        }
    }
    const bool added = gcab_cabinet_add_folder(cabinet.get(), cabFolder, &error.error);
    g_object_unref(cabFolder);
    if (!added) throw ArchiveError("書庫を作れません: " + error.text());
    writeCabinetFile(cabinet.get(), archive);
}

namespace {

void writeCabinetFile(GCabCabinet* cabinet, const std::filesystem::path& archive) {
    ErrorHolder error;
    // Writing goes to a ".part" file beside the archive, so an existing archive stays whole until
    // the final rename.
    const std::filesystem::path partial = archive.string() + ".part";
    GPtr<GFile> out(g_file_new_for_path(partial.c_str()));
    GPtr<GFileOutputStream> stream(
        g_file_replace(out.get(), nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &error.error));
    if (!stream) throw ArchiveError("書庫を作れません: " + error.text());
    const bool written = gcab_cabinet_write_simple(cabinet, G_OUTPUT_STREAM(stream.get()), nullptr,
                                                   nullptr, nullptr, &error.error);
    // The close result is checked too, because a write error may only appear when the stream is
    // closed.
    const bool closed =
        written && g_output_stream_close(G_OUTPUT_STREAM(stream.get()), nullptr, &error.error);
    if (!closed) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw ArchiveError("書庫を作れません: " + error.text());
    }
    // Reached only after a clean write and close; the rename replaces any existing archive.
    std::filesystem::rename(partial, archive);
}

} // namespace

} // namespace tobira

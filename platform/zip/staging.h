#pragma once
// Writing files so that a reader never sees a half-written one: the content
// goes to a temporary sibling of the final path and is renamed over it only
// once complete and flushed to disk. A failed write leaves the old file (or
// no file) in place.
#include <filesystem>
#include <string>

namespace platform::zip {

// Creates a new, uniquely named sibling of `target` in target's folder
// ("<folder>/.<name>.<tag>-<random>"): an empty file, or an empty folder when
// `folder` is true. Permissions follow the umask like any newly made file.
// Returns the empty path when it cannot be created.
std::filesystem::path create_sibling(const std::filesystem::path& target, const char* tag,
                                     bool folder);

// Flushes a file's or a folder's data to disk.
bool sync_to_disk(const std::filesystem::path& path);

// Puts the complete folder `staging` (a sibling made by create_sibling) in
// the place of `target`. The old target is moved aside first and moved back
// if the second rename fails, so at every moment one complete copy exists;
// the old one is removed once the swap is done. False with a reason in
// `error` when the swap could not be made (staging is then left in place).
bool replace_folder(const std::filesystem::path& staging, const std::filesystem::path& target,
                    std::string* error);

// A temporary file next to `target`; commit() puts it in target's place.
// Dropped without a commit, it removes the temporary file.
class StagedFile {
public:
    explicit StagedFile(std::filesystem::path target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // True when the temporary file exists; else false with a reason.
    bool ready(std::string* error) const;
    // Where to write the content.
    const std::filesystem::path& path() const { return temp_; }
    // Flushes the written file, renames it over the target and flushes the
    // folder. False (with a reason in `error`) when any step failed.
    bool commit(std::string* error);

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int create_errno_ = 0;
};

}  // namespace platform::zip

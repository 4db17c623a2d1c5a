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
// the place of `target`. Both folders trade places in one step
// (renameat2 with RENAME_EXCHANGE), so `target` always names one complete
// copy, old or new; the old content then lies under the staging name, is
// renamed to a "discard" sibling and removed. A target that does not exist
// yet is made by one rename that never replaces anything. Where the file
// system cannot exchange, the old target is moved to an "old" sibling first
// and moved back if the second rename fails. False with a reason in `error`
// when the swap could not be made (staging is then left in place).
//
// Every sibling is named ".<target name>.<tag>-<12 hex digits>", so a
// process that was killed half way leaves names that tell what they hold
// (see shell/interrupted_work.h for how the next start finishes the work).
bool replace_folder(const std::filesystem::path& staging, const std::filesystem::path& target,
                    std::string* error);

// Removes a folder that is no longer wanted: it is first renamed to a
// sibling tagged `tag` (one step), then its content is removed, so a kill
// part way never leaves a half-emptied folder under its own name. False with
// a reason when it could not be moved aside (it is then untouched); true
// once moved, even when some of the content could not be removed.
bool discard_folder(const std::filesystem::path& folder, const char* tag, std::string* error);

// For tests of interrupted work: called with the name of each step of a
// folder swap or discard ("staged", "exchanged", "discarding", "discarded")
// as it is reached. Null (the default) calls nothing.
using StepHook = void (*)(const char* step);
void set_step_hook(StepHook hook);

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

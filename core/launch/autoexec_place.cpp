/*
 * Decides which autoexec.cfg along an engine's search gets the q2config.cfg hook, and writes a
 * hooked copy when the file found cannot be changed where it lies. place_autoexec_hook stops at
 * the first name that exists. It then chooses between hooking that file in place and copying it
 * into the first folder. copy_autoexec_hooked reads that source and writes its rewrite into the
 * target folder.
 */
#include "core/launch/autoexec_place.h"

#include "core/common/file_read.h"
#include "core/engines/engine.h"
#include "core/listings/listing.h"
#include "core/settings/file_replace.h"

#include <algorithm>
#include <filesystem>

namespace corvane {

namespace fs = std::filesystem;

namespace {

// `path` lies below `folder`, compared as written.
bool inside_folder(const std::string &path, const std::string &folder)
{
    const fs::path p = fs::path(path).lexically_normal(), f = fs::path(folder).lexically_normal();
    // Both paths are normalised, then every component of the folder must match the path's leading
    // components and the path must have at least one more: "/opt/q2" holds "/opt/q2/baseq2" but
    // neither itself nor "/opt/q2x".
    const auto [end, rest] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return end == f.end() && rest != p.end();
}

} // namespace

AutoexecPlace place_autoexec_hook(const std::vector<std::string> &search, const std::string &shared_data)
{
    const auto shared = [&](const std::string &folder) {
        return package_folder(folder) || (!shared_data.empty() && (same_directory(folder, shared_data) ||
                                                                   inside_folder(folder, shared_data)));
    };
    AutoexecPlace place;
    if (search.empty())
        return place;
    // With no file anywhere the hook goes into the first folder; a hit in a shared folder also
    // keeps this value, so the copy lands in front of the file it hides.
    place.folder = search.front();
    for (const std::string &folder : search) {
        const std::string file = join_path(folder, "autoexec.cfg");
        std::error_code ec;
        // Anything by that name counts, as the engine would try to run it.
        if (fs::symlink_status(file, ec).type() == fs::file_type::not_found || ec)
            continue;
        // A file in the first folder is hooked in place even when that folder is shared, because a
        // copy would be written over the very same file.
        if (folder == search.front() || !shared(folder))
            place.folder = folder;
        else
            place.copy_from = file;
        break;
    }
    return place;
}

AutoexecResult copy_autoexec_hooked(const std::string &folder, const std::string &source)
{
    AutoexecResult result;
    result.path = join_path(folder, "autoexec.cfg");
    // 16 << 20 is 16 MiB, the most read_whole_file is allowed to read here.
    constexpr std::uint64_t Limit = 16 << 20; // a start-up script is a few lines
    std::string text;
    if (read_whole_file(source, text, result.error, Limit) != FileRead::Read) {
        result.outcome = AutoexecResult::Outcome::Unreadable;
        // The result names the source, since the target was never touched.
        result.path = source;
        // A failed read that left no message is still given one, so Unreadable always carries a
        // reason.
        if (result.error.empty())
            result.error = "it is gone";
        return result;
    }
    result.error = replace_file(result.path, rewrite_autoexec_text(text));
    result.outcome =
        result.error.empty() ? AutoexecResult::Outcome::Written : AutoexecResult::Outcome::NotWritten;
    return result;
}

} // namespace corvane

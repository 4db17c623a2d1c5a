#pragma once
// Translation of the program's SQL text (the Jet dialect the books were
// written in) into SQLite text. The translator rewrites only what SQLite reads
// differently and never repairs broken text: what Jet would refuse fails here
// or in SQLite, with the text left as the program built it.
#include <memory>
#include <string>
#include <string_view>

namespace platform::db {

struct Translation {
    bool ok = false;
    std::string sql;    // SQLite text (when ok)
    std::string error;  // why the text was refused (when !ok)
    // Recordset translations only: the query reads one base table without
    // join, DISTINCT, grouping, aggregate or UNION, so its rows can be changed.
    // The first result column is then the table's rowid under kRowidColumn.
    bool updatable = false;
    std::string table;  // that base table
};

// Hidden first column of updatable recordsets.
inline constexpr std::string_view kRowidColumn = "__rowid__";

enum class TranslationMode { Statement, Recordset };

// Translates one statement. Texts met again are served from a cache (per
// thread; the same statements run thousands of times in loops);
// `repeated` (optional) tells whether the text was met before, so callers
// keep their prepared statements only for those.
std::shared_ptr<const Translation> translate_jet(std::string_view jet, TranslationMode mode,
                                                 bool* repeated = nullptr);

// The uncached translation (tests and the cache use it).
Translation translate_jet_uncached(std::string_view jet, TranslationMode mode);

}  // namespace platform::db

// The SQL translator: whatever the text, translation ends, the cached
// translation equals the uncached one, and a translated text never holds what
// would change the statement's meaning in SQLite: a comment, a statement
// separator or an unterminated quote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/db/jet_translator.h"

using platform::db::Translation;
using platform::db::TranslationMode;

namespace {

// What SQLite's reading of a text finds outside literals and quoted names.
struct Shape {
    int comments = 0;
    int separators = 0;
    bool unterminated = false;
};

Shape sqlite_shape(std::string_view s) {
    Shape shape;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const char c = s[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            size_t e = i + 1;
            for (;;) {
                e = s.find(close, e);
                if (e == std::string_view::npos) {
                    shape.unterminated = true;
                    return shape;
                }
                // a doubled quote stands for one (not inside [ ])
                if (c != '[' && e + 1 < n && s[e + 1] == close) {
                    e += 2;
                    continue;
                }
                break;
            }
            i = e + 1;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            ++shape.comments;
            const size_t e = s.find('\n', i);
            i = e == std::string_view::npos ? n : e + 1;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            ++shape.comments;
            const size_t e = s.find("*/", i + 2);
            i = e == std::string_view::npos ? n : e + 2;
        } else {
            if (c == ';') ++shape.separators;
            ++i;
        }
    }
    return shape;
}

std::string describe(std::string_view jet, const Translation& t) {
    return "input:  " + std::string(jet) + "\noutput: " + (t.ok ? t.sql : "(refused) " + t.error);
}

void check_translation(std::string_view jet, const Translation& t) {
    if (!t.ok) {
        if (t.error.empty()) fuzz::fail("a refused text without a reason", describe(jet, t));
        return;
    }
    // The program's dialect has no comments, and the translator takes a
    // trailing ";" off and refuses any other: the output has none of them.
    const Shape out = sqlite_shape(t.sql);
    if (out.comments) fuzz::fail("the translation holds a comment", describe(jet, t));
    if (out.separators) fuzz::fail("the translation holds a statement separator", describe(jet, t));
    if (out.unterminated) fuzz::fail("the translation holds an unterminated quote", describe(jet, t));
    if (t.updatable && t.table.empty()) fuzz::fail("an updatable recordset without its table", describe(jet, t));
}

bool same(const Translation& a, const Translation& b) {
    return a.ok == b.ok && a.sql == b.sql && a.error == b.error && a.updatable == b.updatable && a.table == b.table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view jet(reinterpret_cast<const char*>(data), size);
    for (const TranslationMode mode : {TranslationMode::Statement, TranslationMode::Recordset}) {
        const Translation plain = platform::db::translate_jet_uncached(jet, mode);
        check_translation(jet, plain);
        // The cache keeps a text from its second meeting on: the third call
        // is served from it.
        for (int k = 0; k < 3; ++k) {
            bool repeated = false;
            const auto cached = platform::db::translate_jet(jet, mode, &repeated);
            if (!cached || !same(*cached, plain))
                fuzz::fail("the cached translation differs from the uncached one",
                           describe(jet, plain) + "\ncached: " + (cached ? cached->sql + cached->error : "(none)"));
            if (k == 2 && !repeated) fuzz::fail("a text met three times is not served from the cache", describe(jet, plain));
        }
    }
    return 0;
}

#include "platform/db/jet_translator.h"

#include <array>
#include <forward_list>
#include <functional>
#include <unordered_map>
#include <vector>

namespace platform::db {
namespace {

enum class K { Space, Str, Ident, QIdent, Number, Op };

struct Tok {
    K kind;
    std::string_view src;
    std::string_view out = {};  // replacement text; empty: the source text
    bool drop = false;
    int depth = 0;  // parenthesis depth
    std::string_view text() const { return out.empty() ? src : out; }
};

// Replacement texts made during a translation, at stable addresses.
class Arena {
public:
    std::string_view keep(std::string s) { return texts_.emplace_front(std::move(s)); }

private:
    std::forward_list<std::string> texts_;
};

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_ident_start(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool is_ident_char(unsigned char c) { return is_ident_start(c) || is_digit(c); }

bool ieq(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

bool is_kw(const Tok& t, std::string_view kw) { return t.kind == K::Ident && ieq(t.src, kw); }
bool is_op(const Tok& t, std::string_view op) { return t.kind == K::Op && t.src == op; }
bool is_name(const Tok& t) { return t.kind == K::Ident || t.kind == K::QIdent; }

// "#Y-M-D#" body: a four-digit year, one- or two-digit month and day, a real
// calendar day. Written back in the stored form 'YYYY-MM-DD'.
bool date_literal(std::string_view body, std::string& out) {
    int part[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int p = 0;
    for (char ch : body) {
        if (ch == '-') {
            if (++p > 2) return false;
        } else if (is_digit(ch)) {
            // no part has more than four digits: the count is checked before
            // the part grows, so a long run of digits cannot overflow it
            if (++digits[p] > 4) return false;
            part[p] = part[p] * 10 + (ch - '0');
        } else {
            return false;
        }
    }
    if (p != 2 || digits[0] != 4 || digits[1] < 1 || digits[1] > 2 || digits[2] < 1 || digits[2] > 2)
        return false;
    const int y = part[0], m = part[1], d = part[2];
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] + (m == 2 && leap)) return false;
    out = "'0000-00-00'";
    for (int k = 4, v = y; k >= 1; --k, v /= 10) out[k] = static_cast<char>('0' + v % 10);
    out[6] = static_cast<char>('0' + m / 10), out[7] = static_cast<char>('0' + m % 10);
    out[9] = static_cast<char>('0' + d / 10), out[10] = static_cast<char>('0' + d % 10);
    return true;
}

// Splits the text into tokens, rewriting the literals Jet reads differently:
// "…" strings, #…# dates, […] names and names that begin with digits (1月内).
bool lex(std::string_view s, std::vector<Tok>& toks, Arena& arena, std::string& err) {
    const size_t n = s.size();
    size_t i = 0;
    auto push = [&](K kind, size_t b, std::string_view out = {}) { toks.push_back({kind, s.substr(b, i - b), out}); };
    while (i < n) {
        const unsigned char c = s[i];
        const size_t b = i;
        if (is_space(c)) {
            while (i < n && is_space(s[i])) ++i;
            push(K::Space, b);
        } else if (c == '\'' || c == '"') {
            // the string ends at a quote that is not doubled
            size_t e = i + 1;
            for (;; e += 2) {
                e = s.find(static_cast<char>(c), e);
                if (e == std::string_view::npos) {
                    err = "Syntax error in string in query expression.";
                    return false;
                }
                if (e + 1 >= n || s[e + 1] != static_cast<char>(c)) break;
            }
            i = e + 1;
            std::string_view out;
            if (c == '"') {  // Jet's "…" is a text: written as '…'
                std::string text = "'";
                for (size_t k = b + 1; k < e; ++k) {
                    if (s[k] == '"') ++k;  // "" stands for one "
                    else if (s[k] == '\'') text += '\'';
                    text += s[k];
                }
                out = arena.keep(std::move(text) + "'");
            }
            push(K::Str, b, out);
        } else if (c == '#') {
            const size_t e = s.find('#', i + 1);
            std::string out;
            if (e == std::string_view::npos || !date_literal(s.substr(i + 1, e - i - 1), out)) {
                err = "Syntax error in date in query expression.";
                return false;
            }
            i = e + 1;
            push(K::Str, b, arena.keep(std::move(out)));
        } else if (c == '[') {
            const size_t e = s.find(']', i + 1);
            if (e == std::string_view::npos || e == i + 1) {
                err = "Invalid bracketing of name.";
                return false;
            }
            std::string out = "\"";
            for (char ch : s.substr(i + 1, e - i - 1)) {
                if (ch == '"') out += '"';
                out += ch;
            }
            out += '"';
            i = e + 1;
            push(K::QIdent, b, arena.keep(std::move(out)));
        } else if (is_digit(c) || (c == '.' && i + 1 < n && is_digit(s[i + 1]) &&
                                   (toks.empty() || !is_name(toks.back())))) {
            auto exponent_follows = [&] {
                return i < n && (s[i] == 'e' || s[i] == 'E') &&
                       ((i + 1 < n && is_digit(s[i + 1])) ||
                        (i + 2 < n && (s[i + 1] == '+' || s[i + 1] == '-') && is_digit(s[i + 2])));
            };
            while (i < n && is_digit(s[i])) ++i;
            if (c != '.' && i < n && is_ident_start(s[i]) && !exponent_follows()) {
                // A name that begins with digits, such as 1月内: SQLite needs it quoted.
                while (i < n && is_ident_char(s[i])) ++i;
                push(K::QIdent, b, arena.keep("\"" + std::string(s.substr(b, i - b)) + "\""));
                continue;
            }
            if (i < n && s[i] == '.') {
                ++i;
                while (i < n && is_digit(s[i])) ++i;
            }
            if (exponent_follows()) {
                i += (s[i + 1] == '+' || s[i + 1] == '-') ? 2 : 1;
                while (i < n && is_digit(s[i])) ++i;
            }
            push(K::Number, b);
        } else if (is_ident_start(c)) {
            while (i < n && is_ident_char(s[i])) ++i;
            push(K::Ident, b);
        } else {
            static constexpr std::string_view kOps = "=<>+-*/&(),.;?";
            if (kOps.find(static_cast<char>(c)) == std::string_view::npos) {
                err = "Invalid character in query expression: '" + std::string(1, static_cast<char>(c)) + "'.";
                return false;
            }
            ++i;
            if ((c == '<' && i < n && (s[i] == '>' || s[i] == '=')) || (c == '>' && i < n && s[i] == '='))
                ++i;
            // "--" and "/*" would begin SQLite comments: Jet reads two operators
            const bool fused = !toks.empty() && toks.back().src.data() + toks.back().src.size() == s.data() + b &&
                               ((c == '-' && is_op(toks.back(), "-")) || (c == '*' && is_op(toks.back(), "/")));
            push(K::Op, b, fused ? (c == '-' ? " -" : " *") : std::string_view());
        }
    }
    return true;
}

struct Rename {
    std::string_view jet, sqlite;
    bool no_args;  // only when called with no arguments (date(), now())
};
constexpr std::array<Rename, 14> kRenames{{
    {"year", "jet_year", false},
    {"month", "jet_month", false},
    {"day", "jet_day", false},
    {"datediff", "jet_datediff", false},
    {"date", "jet_date", true},
    {"now", "jet_now", true},
    {"left", "jet_left", false},
    {"right", "jet_right", false},
    {"mid", "jet_mid", false},
    {"instr", "jet_instr", false},
    {"len", "length", false},
    {"int", "jet_int", false},
    {"val", "jet_val", false},
    {"nz", "coalesce", false},
}};

bool is_aggregate(const Tok& t) {
    return is_kw(t, "count") || is_kw(t, "sum") || is_kw(t, "max") || is_kw(t, "min") || is_kw(t, "avg");
}

class Translator {
public:
    Translator(std::vector<Tok>& toks, Arena& arena) : toks_(toks), arena_(arena) {
        sig_.reserve(toks_.size());
        int depth = 0;
        for (size_t i = 0; i < toks_.size(); ++i) {
            Tok& t = toks_[i];
            if (t.kind == K::Space) continue;
            if (is_op(t, ")")) --depth;
            t.depth = depth;
            sig_.push_back(i);
            if (is_op(t, "(")) ++depth;
        }
    }

    bool run(TranslationMode mode, Translation& t) {
        if (!end_of_statement(t.error)) return false;
        token_rewrites();
        if (sig_.empty()) {
            t.sql = emit(0, toks_.size());
            return true;
        }
        if (is_kw(S(0), "update") && rewrite_multi_table_update(t.sql)) return true;
        std::string tail = select_rewrites(mode, t);
        t.sql = emit(0, toks_.size()) + tail;
        return true;
    }

private:
    Tok& S(size_t k) { return toks_[sig_[k]]; }
    bool sig_is(size_t k, std::string_view op) { return k < sig_.size() && is_op(S(k), op); }

    // Jet refuses any text after the end of the statement; a lone trailing
    // ";" is allowed and dropped.
    bool end_of_statement(std::string& err) {
        for (size_t k = 0; k < sig_.size(); ++k) {
            if (!is_op(S(k), ";")) continue;
            if (k + 1 != sig_.size()) {
                err = "Characters found after end of SQL statement.";
                return false;
            }
            S(k).drop = true;
            sig_.pop_back();
        }
        return true;
    }

    void token_rewrites() {
        for (size_t k = 0; k < sig_.size(); ++k) {
            Tok& t = S(k);
            if (t.kind == K::Ident && t.src.size() <= 8 && sig_is(k + 1, "(") && !(k > 0 && is_op(S(k - 1), "."))) {
                for (const Rename& r : kRenames) {
                    if (ieq(t.src, r.jet) && (!r.no_args || sig_is(k + 2, ")"))) {
                        t.out = r.sqlite;
                        break;
                    }
                }
            } else if (is_kw(t, "delete")) {
                if (sig_is(k + 1, "*")) {
                    S(k + 1).out = " ";
                } else if (k + 3 < sig_.size() && is_name(S(k + 1)) && sig_is(k + 2, ".") && sig_is(k + 3, "*")) {
                    S(k + 1).drop = S(k + 2).drop = true;
                    S(k + 3).out = " ";
                    // DELETE FROM T a: SQLite names the alias with AS
                    if (k + 6 < sig_.size() && is_kw(S(k + 4), "from") && is_name(S(k + 5)) && is_name(S(k + 6)) &&
                        !is_kw(S(k + 6), "where"))
                        S(k + 6).out = arena_.keep("AS " + std::string(S(k + 6).text()));
                }
            } else if (is_op(t, "/")) {
                // Jet divides in floating point, even two integers. Spaced, so
                // that no neighbouring "/", "*" or "-" can glue to it into a
                // comment.
                t.out = " * 1.0 / ";
            } else if (is_op(t, "&")) {
                t.out = "||";
            }
        }
    }

    // Index (in sig_) of the first depth-0 keyword kw in [from, to), or to.
    size_t find_kw(size_t from, size_t to, std::string_view kw, int depth = 0) {
        for (size_t k = from; k < to; ++k)
            if (S(k).depth == depth && is_kw(S(k), kw)) return k;
        return to;
    }

    // Token range [from, to) as text: unchanged runs are copied from the
    // source at once (tokens lie side by side in it).
    std::string emit(size_t from, size_t to) {
        std::string out;
        if (from >= to) return out;
        out.reserve(toks_[to - 1].src.data() + toks_[to - 1].src.size() - toks_[from].src.data() + 32);
        const char* run = toks_[from].src.data();
        for (size_t i = from; i < to; ++i) {
            const Tok& t = toks_[i];
            if (!t.drop && t.out.empty()) continue;
            out.append(run, t.src.data());
            if (!t.drop) out += t.out;
            run = t.src.data() + t.src.size();
        }
        out.append(run, toks_[to - 1].src.data() + toks_[to - 1].src.size());
        return out;
    }
    size_t tok_at(size_t k) { return k < sig_.size() ? sig_[k] : toks_.size(); }

    // UPDATE T [AS] a, U|(subquery) [AS] b SET a.x=… WHERE …
    //   → UPDATE T AS a SET x=… FROM U|(subquery) [AS] b WHERE …
    bool rewrite_multi_table_update(std::string& sql) {
        const size_t n = sig_.size();
        const size_t set = find_kw(1, n, "set");
        // Without a SET at the top level the text is not this form: it goes
        // on unchanged and fails in the engine like any broken statement.
        if (set >= n) return false;
        size_t comma = 1;
        while (comma < set && !(S(comma).depth == 0 && is_op(S(comma), ","))) ++comma;
        if (comma >= set) return false;
        // target: name, name alias, or name AS alias
        const size_t parts = comma - 1;
        if (parts < 1 || parts > 3 || !is_name(S(1))) return false;
        if (parts == 2) {
            if (!is_name(S(2))) return false;
            S(2).out = arena_.keep("AS " + std::string(S(2).text()));
        } else if (parts == 3 && !(is_kw(S(2), "as") && is_name(S(3)))) {
            return false;
        }
        const size_t where = find_kw(set, n, "where");
        // Targets of the SET list lose their qualifier: SQLite names the column
        // alone. Only the first table's can: a target in the other table keeps
        // its qualifier and fails, instead of quietly changing the first one.
        const std::string_view target = S(parts).src;
        bool item_start = true;
        for (size_t k = set + 1; k < where; ++k) {
            if (item_start && k + 3 < where && is_name(S(k)) && ieq(S(k).src, target) && sig_is(k + 1, ".") &&
                is_name(S(k + 2)) && sig_is(k + 3, "="))
                S(k).drop = S(k + 1).drop = true;
            item_start = S(k).depth == 0 && is_op(S(k), ",");
        }
        sql = emit(0, sig_[comma]) + " " + emit(sig_[set], tok_at(where)) + " FROM " +
              emit(sig_[comma] + 1, sig_[set]) + " " + emit(tok_at(where), toks_.size());
        return true;
    }

    // Jet returns rows in table order when no order is asked for and its
    // grouped and distinct rows sorted; SQLite gives no such promise (an index
    // would change the order), so the order is made explicit. Returns the text
    // to append. For recordsets on one base table, the rowid is selected too.
    std::string select_rewrites(TranslationMode mode, Translation& t) {
        const size_t n = sig_.size();
        size_t s = 0;
        if (is_kw(S(0), "insert")) s = find_kw(1, n, "select");
        else if (!is_kw(S(0), "select")) return {};
        if (s >= n) return {};
        const size_t from = find_kw(s + 1, n, "from");
        bool aggregate = false, star = false;
        int items = 1;
        const bool distinct = s + 1 < n && is_kw(S(s + 1), "distinct");
        for (size_t k = s + 1; k < from; ++k) {
            if (S(k).depth != 0) continue;
            if (is_aggregate(S(k)) && sig_is(k + 1, "(")) aggregate = true;
            if (is_op(S(k), ",")) ++items;
            if (is_op(S(k), "*") && (k == s + 1 || is_op(S(k - 1), ",") || is_op(S(k - 1), ".") ||
                                     is_kw(S(k - 1), "distinct")))
                star = true;
        }
        size_t from_end = from + 1;
        bool group = false, other = false, having = false;
        size_t group_by = n, group_end = n, order = n;
        for (size_t k = from + 1; k < n; ++k) {
            if (S(k).depth != 0) continue;
            const Tok& x = S(k);
            const bool clause = is_kw(x, "where") || is_kw(x, "group") || is_kw(x, "order") ||
                                is_kw(x, "having") || is_kw(x, "union");
            if (clause && from_end == from + 1) from_end = k;
            if (is_kw(x, "group") && !group) {
                group = true;
                group_by = k + 2;
            } else if (group && group_end == n && (is_kw(x, "having") || is_kw(x, "order") || is_kw(x, "union"))) {
                group_end = k;
            }
            if (is_kw(x, "order")) order = k;
            if (is_kw(x, "having")) having = true;
            if (is_kw(x, "union") || is_kw(x, "join")) other = true;
        }
        if (from_end == from + 1) from_end = n;
        // one base table: name, name alias or name AS alias
        const size_t fparts = from < n ? from_end - from - 1 : 0;
        bool single = fparts >= 1 && fparts <= 3 && is_name(S(from + 1));
        if (fparts == 2) single = single && is_name(S(from + 2));
        if (fparts == 3) single = single && is_kw(S(from + 2), "as") && is_name(S(from + 3));
        single = single && !other && !having;

        std::string tail;
        if (order == n && !other) {
            if (group && group_by < group_end) {
                tail = " ORDER BY " + emit(sig_[group_by], tok_at(group_end));
            } else if (distinct && !star && !group) {
                tail = " ORDER BY 1";
                for (int i = 2; i <= items; ++i) tail += "," + std::to_string(i);
            } else if (single && !distinct && !group && !aggregate) {
                tail = " ORDER BY rowid";
            }
        }
        if (mode == TranslationMode::Recordset && s == 0 && single && !distinct && !group && !aggregate) {
            Tok& sel = S(0);
            sel.out = arena_.keep(std::string(sel.src) + " rowid AS \"" + std::string(kRowidColumn) + "\",");
            t.updatable = true;
            // ORDER BY 2 names the second column the program selected: now the third
            for (size_t k = order + 2; k < n; ++k) {
                Tok& x = S(k);
                if (x.depth == 0 && x.kind == K::Number && (is_kw(S(k - 1), "by") || sig_is(k - 1, ",")) &&
                    x.src.size() <= 9 && x.src.find_first_not_of("0123456789") == std::string_view::npos &&
                    (k + 1 == n || sig_is(k + 1, ",") || is_kw(S(k + 1), "asc") || is_kw(S(k + 1), "desc")))
                    x.out = arena_.keep(std::to_string(std::stoll(std::string(x.src)) + 1));
            }
            const Tok& tbl = S(from + 1);
            if (tbl.kind == K::QIdent) {
                std::string_view q = tbl.text();
                q = q.substr(1, q.size() - 2);
                for (size_t i = 0; i < q.size(); ++i) {
                    t.table += q[i];
                    if (q[i] == '"') ++i;
                }
            } else {
                t.table = std::string(tbl.src);
            }
        }
        return tail;
    }

    std::vector<Tok>& toks_;
    Arena& arena_;
    std::vector<size_t> sig_;  // indices of the non-blank tokens
};

// Cached translations by the hash of their text (the text is kept to tell
// collisions apart).
struct Cached {
    std::string text;
    std::shared_ptr<const Translation> translation;
};
using Cache = std::unordered_map<size_t, Cached>;

// The SQLite text must say what the program's text said: it may hold no
// comment ("--", "/*") and no statement separator, and every quoted text or
// name closes. The program's own never come through (the lexer reads "--"
// and "/*" as two operators and refuses a ";" before the end), so any found
// here would be the translation's doing.
bool keeps_structure(std::string_view sql) {
    const size_t n = sql.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // skip to the quote that closes it (a doubled one does not)
            for (++i;; i += 2) {
                i = sql.find(c, i);
                if (i == std::string_view::npos) return false;
                if (i + 1 >= n || sql[i + 1] != c) break;
            }
        } else if (c == ';' || c == '[' || c == '`' || (c == '-' && i + 1 < n && sql[i + 1] == '-') ||
                   (c == '/' && i + 1 < n && sql[i + 1] == '*')) {
            return false;
        }
    }
    return true;
}

}  // namespace

Translation translate_jet_uncached(std::string_view jet, TranslationMode mode) {
    Translation t;
    std::vector<Tok> toks;
    toks.reserve(jet.size() / 3 + 4);
    Arena arena;
    if (!lex(jet, toks, arena, t.error)) return t;
    t.ok = Translator(toks, arena).run(mode, t);
    if (t.ok && !keeps_structure(t.sql)) {
        t.ok = false;
        t.sql.clear();
        t.error = "Syntax error in query expression.";
    }
    return t;
}

std::shared_ptr<const Translation> translate_jet(std::string_view jet, TranslationMode mode, bool* repeated) {
    // Only texts met a second time are kept: texts with values written into
    // them are mostly met once, and keeping those would only cost. A small
    // table of recent text hashes tells the two apart.
    // One cache per thread: the windows run on one thread, and no lock is
    // needed.
    static constexpr size_t kMaxEntries = 4096;
    thread_local Cache caches[2];
    static constexpr size_t kSeen = 4096;
    thread_local std::array<size_t, kSeen> seen[2]{};
    Cache& cache = caches[mode == TranslationMode::Recordset];
    const size_t hash = std::hash<std::string_view>{}(jet);
    if (auto it = cache.find(hash); it != cache.end() && it->second.text == jet) {
        if (repeated) *repeated = true;
        return it->second.translation;
    }
    size_t& slot = seen[mode == TranslationMode::Recordset][hash % kSeen];
    const bool admit = slot == hash;
    slot = hash;
    if (repeated) *repeated = admit;
    auto t = std::make_shared<const Translation>(translate_jet_uncached(jet, mode));
    if (admit) {
        if (cache.size() >= kMaxEntries) cache.clear();
        cache[hash] = {std::string(jet), t};
    }
    return t;
}

}  // namespace platform::db

// Fuzzes the report formula language: any input, read as UTF-8 (invalid
// sequences included), goes through the keyword test, the formula and term
// evaluators, 求和 and the two-decimal writer over a fixed statement and a
// table of figures. Every result must be a number text, a cell text of the
// statement or the error text, and each input must take under 1 ms of CPU
// plus 20 us a character: every pass over the input is linear, and under the
// fuzzer's instrumentation a long input costs some microseconds a character
// on a slow machine, while a pass that turned quadratic costs far more
// (VARNEL_FUZZ_MAX_US overrides the 1 ms; the first inputs warm up and are
// not timed).
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "statements/plain_cell_table.h"
#include "statements/report_formula.h"

using namespace statements;

namespace {

struct World {
    QHash<QString, TrialBalanceFigures> rows;
    PlainCellTable cells{40, 6};
    LostLineCells lost;
    FormulaContext ctx;
    QSet<QString> cell_texts;
    long max_us = 1000;
    static constexpr long kUsPerCharacter = 20;

    World() {
        rows[QStringLiteral("库存现金")].closing_debit = 100;
        rows[QStringLiteral("银行存款")].closing_debit = 250.5;
        rows[QStringLiteral("应收账款")].closing_credit = 300;
        rows[QStringLiteral("应交税费\\未交增值税")].closing_credit = 1e-5;
        rows[QStringLiteral("主营业务收入")].year_credit = 1.5e13;
        rows[QStringLiteral("O'Neil")].month_debit = -0.004;
        for (int r = 1; r <= 40; ++r)
            for (int c = 1; c <= 6; ++c) {
                const QString t = (r * c) % 7 == 0 ? QStringLiteral("合计") : QString::number(r * 1.25 * c);
                cells.set_text(r, c, r % 5 == 0 ? QString() : t);
                cell_texts.insert(cells.text(r, c));
            }
        ctx.year_text = QStringLiteral("2016");
        ctx.month_text = QStringLiteral("2");
        ctx.company = QStringLiteral("测试");
        ctx.figures = [this](const QString& a) -> std::optional<TrialBalanceFigures> {
            auto it = rows.constFind(a);
            if (it == rows.constEnd()) return std::nullopt;
            return *it;
        };
        ctx.cells = &cells;
        lost.add(7, 3);  // a cell whose lines were deleted: a 求和 over it is an error
        ctx.lost_cells = &lost;
        if (const char* v = std::getenv("VARNEL_FUZZ_MAX_US")) max_us = std::atol(v);
    }

    // "-12.5", "1.5E-05", "INF": the forms number_to_text writes.
    static bool number_text(const QString& t) {
        if (t == u"INF" || t == u"-INF" || t == u"NAN") return true;
        qsizetype i = t.startsWith(u'-') ? 1 : 0;
        const auto digits = [&] {
            const qsizetype from = i;
            while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
            return i > from;
        };
        if (!digits()) return false;
        if (i < t.size() && t[i] == u'.' && (++i, !digits())) return false;
        if (i < t.size() && t[i] == u'E') {
            if (++i >= t.size() || (t[i] != u'+' && t[i] != u'-')) return false;
            ++i;
            if (!digits()) return false;
        }
        return i == t.size();
    }
    void expect(bool ok, const char* what, const QString& input, const QString& result) const {
        if (ok) return;
        std::fprintf(stderr, "%s: input [%s] gave [%s]\n", what, input.toUtf8().constData(), result.toUtf8().constData());
        std::abort();
    }
};

long cpu_us() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000000L + ts.tv_nsec / 1000;
}

void run_one(World& w, const QString& input) {

    if (auto k = formula_keyword_text(input, w.ctx)) w.expect(!k->isEmpty(), "keyword", input, *k);
    const QString sum = evaluate_report_formula(input, w.ctx);
    w.expect(sum == kFormulaError || w.number_text(sum) || w.cell_texts.contains(sum), "formula", input, sum);
    const QString term = evaluate_formula_term(input, w.ctx);
    w.expect(term == kFormulaError || w.number_text(term) || w.cell_texts.contains(term), "term", input, term);
    const qsizetype cut = input.indexOf(u'\n');
    const QString cells = formula_sum_cells(input.left(cut < 0 ? input.size() : cut), cut < 0 ? QString() : input.mid(cut + 1),
                                            &w.cells);
    w.expect(w.number_text(cells) || w.cell_texts.contains(cells), "sum", input, cells);
    const QString shown = format_two_decimals(sum);
    w.expect(shown.size() <= sum.size() + 800, "two decimals", input, shown);
    format_two_decimals(input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World w;
    static long runs = 0;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The best of up to 25 runs, so that a page fault or the sanitizers' own
    // housekeeping during one run is not taken for a slow input.
    const long limit = w.max_us + World::kUsPerCharacter * long(input.size());
    long best = -1;
    for (int attempt = 0; attempt < 25 && (best < 0 || best > limit); ++attempt) {
        const long start = cpu_us();
        run_one(w, input);
        const long spent = cpu_us() - start;
        if (best < 0 || spent < best) best = spent;
    }
    if (++runs > 100 && best > limit) {
        std::fprintf(stderr, "slow input: %ld us (limit %ld): [%s]\n", best, limit, input.toUtf8().constData());
        std::abort();
    }
    return 0;
}

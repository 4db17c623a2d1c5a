// The .grd template format: see GRD_FORMAT.md beside this file.
#include <QFile>
#include <charconv>
#include <string_view>

#include "platform/grid/data_source.h"
#include "platform/zip/regular_file.h"
#include "platform/zip/staging.h"

namespace platform::grid {

namespace {

constexpr std::string_view kMagic = "VARNEL-GRD";
constexpr int kVersion = 1;
// What a template may declare. The shipped templates need at most 96 rows,
// 14 columns and 252 cells, and a book page of 50,000 rows by 9 columns
// saves and loads too; loading costs well under a microsecond and about 60
// bytes a cell, so the bounds keep any file under a second and a few dozen
// megabytes (merges included: each cell is looked at once). Runs let a short
// row line stand for hundreds of cells, so the cells are bounded by the
// file's size as well (a row of 256 equal cells takes 12 bytes: well-formed
// files stay under 22 cells a byte).
constexpr int kMaxRows = 65'536;
constexpr int kMaxColumns = 256;
constexpr qint64 kMaxCells = 1'000'000;
constexpr qint64 kMaxCellsPerByte = 32;
// The whole file, pictures included (the largest shipped template takes
// a few kilobytes, a book page of 50,000 rows a few megabytes).
constexpr qint64 kMaxFileBytes = 64 << 20;

// Row heights and column widths: at most DataSource::kMaxCellSize, the
// longest side of the largest paper. Without a bound a template of a few
// hundred bytes could declare a cell whose picture costs gigabytes to paint.
bool sizable(int size) { return size >= 0 && size <= DataSource::kMaxCellSize; }

bool declarable(qint64 rows, qint64 columns) {
    return rows >= 0 && columns >= 0 && rows <= kMaxRows && columns <= kMaxColumns && rows * columns <= kMaxCells;
}
constexpr int kReadOnlyFlag = 1, kPasswordFlag = 2;

class Writer {
public:
    explicit Writer(qsizetype reserve) { out_.reserve(reserve); }

    Writer& key(std::string_view k) {
        out_.append(k.data(), k.size());
        return *this;
    }
    Writer& number(int64_t v) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        out_.append('\t').append(buf, end - buf);
        return *this;
    }
    // A text with \, TAB, LF and CR escaped so that it stays one field.
    Writer& text(const QString& t) {
        out_.append('\t');
        const QByteArray utf8 = t.toUtf8();
        for (const char ch : utf8) {
            switch (ch) {
            case '\\': out_.append("\\\\", 2); break;
            case '\t': out_.append("\\t", 2); break;
            case '\n': out_.append("\\n", 2); break;
            case '\r': out_.append("\\r", 2); break;
            default: out_.append(ch);
            }
        }
        return *this;
    }
    // Values as runs: "v" or "v*n", separated by blanks.
    template <class Range, class Value>
    Writer& runs(const Range& range, Value value) {
        out_.append('\t');
        const auto end = std::end(range);
        for (auto it = std::begin(range); it != end;) {
            const auto v = value(*it);
            int64_t n = 0;
            for (; it != end && value(*it) == v; ++it) ++n;
            if (out_.back() != '\t') out_.append(' ');
            char buf[48];
            char* p = std::to_chars(buf, buf + 24, int64_t(v)).ptr;
            if (n > 1) *p++ = '*', p = std::to_chars(p, buf + sizeof buf, n).ptr;
            out_.append(buf, p - buf);
        }
        return *this;
    }
    void end_line() { out_.append('\n'); }
    const QByteArray& bytes() const { return out_; }

private:
    QByteArray out_;
};

bool to_int(std::string_view s, int& out) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Expands "v*n v …" into exactly `count` values.
template <class Sink>
bool expand_runs(std::string_view s, int count, Sink sink) {
    int total = 0;
    while (!s.empty()) {
        const size_t blank = s.find(' ');
        const std::string_view run = s.substr(0, blank);
        s = blank == std::string_view::npos ? std::string_view() : s.substr(blank + 1);
        const size_t star = run.find('*');
        int value = 0, n = 1;
        if (!to_int(run.substr(0, star), value)) return false;
        if (star != std::string_view::npos && (!to_int(run.substr(star + 1), n) || n < 2)) return false;
        if (n > count - total) return false;
        for (int i = 0; i < n; ++i) sink(value);
        total += n;
    }
    return total == count;
}

bool unescape(std::string_view s, QString& out) {
    if (s.find('\\') == std::string_view::npos) {
        out = QString::fromUtf8(s.data(), qsizetype(s.size()));
        return true;
    }
    std::string raw;
    raw.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            raw += s[i];
            continue;
        }
        if (++i == s.size()) return false;
        switch (s[i]) {
        case '\\': raw += '\\'; break;
        case 't': raw += '\t'; break;
        case 'n': raw += '\n'; break;
        case 'r': raw += '\r'; break;
        default: return false;
        }
    }
    out = QString::fromStdString(raw);
    return true;
}

// Splits the file into lines and each line into TAB-separated fields.
class Lines {
public:
    explicit Lines(std::string_view data) : data_(data) {}

    // Reads the next line; false at the end of the data.
    bool next() {
        if (pos_ >= data_.size()) return false;
        size_t end = data_.find('\n', pos_);
        if (end == std::string_view::npos) end = data_.size();
        const std::string_view line = data_.substr(pos_, end - pos_);
        pos_ = end + 1;
        fields_.clear();
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            fields_.push_back(line.substr(start, tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        return true;
    }
    // The line read starts with `key` and has `count` fields after it.
    bool is(std::string_view key, size_t count) const {
        return fields_[0] == key && fields_.size() == count + 1;
    }
    bool starts(std::string_view key) const { return fields_[0] == key; }
    std::string_view operator[](size_t i) const { return fields_[i]; }
    size_t size() const { return fields_.size(); }
    // Reads fields from..from+n-1 as integers.
    bool ints(size_t from, std::initializer_list<int*> out) const {
        for (int* p : out)
            if (!to_int(fields_[from++], *p)) return false;
        return true;
    }

private:
    std::string_view data_;
    size_t pos_ = 0;
    std::vector<std::string_view> fields_;
};

bool valid_format(const CellFormat& f) {
    return f.font_style >= 0 && f.font_style <= 15 && f.alignment >= 1 &&
           f.alignment <= alignment::kScaleTilePicture &&
           (f.lines & ~(lines::kEdges | lines::kDiagonals)) == 0 &&
           (f.cell_type == cell_type::kText || f.cell_type == cell_type::kPictureFile ||
            f.cell_type == cell_type::kPictureData) &&
           f.input_type >= input_type::kAny && f.input_type <= input_type::kDateTime;
}

}  // namespace

bool DataSource::save_file(const QString& path) const {
    // Never a file that loading would refuse.
    if (!declarable(row_count(), column_count()) || !std::all_of(widths_.begin(), widths_.end(), sizable) ||
        !std::all_of(rows_.begin(), rows_.end(), [](const Row& r) { return sizable(r.height); }))
        return false;
    // Formats are numbered in the order cells first use them, so a template
    // that is loaded and saved again comes out byte for byte the same.
    std::vector<int64_t> file_index(formats_.size(), -1);
    std::vector<uint32_t> used;
    for (const Row& row : rows_)
        for (const Cell& c : row.cells)
            if (file_index[c.format] < 0) {
                file_index[c.format] = int64_t(used.size());
                used.push_back(c.format);
            }

    Writer w(qsizetype(rows_.size()) * (32 + 12 * qsizetype(widths_.size())) + 4096);
    w.key(kMagic).number(kVersion).end_line();
    w.key("size").number(row_count()).number(column_count()).end_line();
    w.key("headings").number(heading_rows_).number(heading_columns_).end_line();
    const PageSetup& p = page_setup_;
    w.key("page").number(p.paper).number(p.paper_width_mm).number(p.paper_height_mm)
        .number(p.orientation).number(p.margin_left).number(p.margin_top).number(p.margin_right)
        .number(p.margin_bottom).number(p.scale).number(p.page_number).end_line();
    w.key("widths").runs(widths_, [](int v) { return v; }).end_line();
    for (const uint32_t index : used) {
        const CellFormat& f = formats_[index];
        w.key("format").text(f.font_name).number(f.font_size).number(f.font_style)
            .number(f.text_colour).number(f.back_colour).number(f.alignment).number(f.lines)
            .number(f.cell_type).number(f.input_type)
            .number((f.read_only ? kReadOnlyFlag : 0) | (f.password ? kPasswordFlag : 0))
            .number(f.margin).end_line();
    }
    for (const Block& m : merges_)
        w.key("merge").number(m.row).number(m.column).number(m.rows).number(m.columns).end_line();
    for (const Row& row : rows_) {
        w.key("row").number(row.height).runs(row.cells, [&](const Cell& c) {
            return file_index[c.format];
        });
        size_t texts = row.cells.size();
        while (texts > 0 && row.cells[texts - 1].text.isEmpty()) --texts;
        for (size_t c = 0; c < texts; ++c) w.text(row.cells[c].text);
        w.end_line();
    }
    for (size_t r = 0; r < rows_.size(); ++r)
        for (size_t c = 0; c < rows_[r].cells.size(); ++c)
            if (const QByteArray& bytes = rows_[r].cells[c].picture; !bytes.isEmpty())
                w.key("picture").number(int64_t(r + 1)).number(int64_t(c + 1))
                    .text(QString::fromLatin1(bytes.toBase64())).end_line();
    w.key("end").end_line();

    const QByteArray& bytes = w.bytes();
    return platform::zip::write_file(QFile::encodeName(path).toStdString(),
                                     std::string_view(bytes.constData(), size_t(bytes.size())), nullptr);
}

bool DataSource::load_file(const QString& path) {
    // Templates come from anywhere: only a regular file is read, without
    // waiting on a FIFO or a terminal in its place, and only up to a size.
    const std::optional<QByteArray> read = platform::zip::read_regular_file(path, kMaxFileBytes);
    if (!read) return false;
    const QByteArray& bytes = *read;
    Lines in(std::string_view(bytes.constData(), size_t(bytes.size())));

    int version = 0, rows = 0, columns = 0;
    if (!in.next() || !in.is(kMagic, 1) || !in.ints(1, {&version}) || version != kVersion) return false;
    if (!in.next() || !in.is("size", 2) || !in.ints(1, {&rows, &columns}) || !declarable(rows, columns) ||
        rows > bytes.size() || qint64(rows) * columns > kMaxCellsPerByte * bytes.size())
        return false;

    DataSource t(0, columns);
    if (!in.next() || !in.is("headings", 2) ||
        !in.ints(1, {&t.heading_rows_, &t.heading_columns_}) || t.heading_rows_ < 0 ||
        t.heading_columns_ < 0)
        return false;
    PageSetup& p = t.page_setup_;
    if (!in.next() || !in.is("page", 10) ||
        !in.ints(1, {&p.paper, &p.paper_width_mm, &p.paper_height_mm, &p.orientation,
                     &p.margin_left, &p.margin_top, &p.margin_right, &p.margin_bottom, &p.scale,
                     &p.page_number}))
        return false;
    auto width = t.widths_.begin();
    if (!in.next() || !in.is("widths", 1) ||
        !expand_runs(in[1], columns, [&](int v) { *width++ = v; }) ||
        !std::all_of(t.widths_.begin(), t.widths_.end(), sizable))
        return false;

    std::vector<uint32_t> formats;  // file index -> index in t
    bool more = in.next();
    for (; more && in.starts("format"); more = in.next()) {
        CellFormat f;
        int flags = 0;
        if (!in.is("format", 11) || !unescape(in[1], f.font_name) ||
            !in.ints(2, {&f.font_size, &f.font_style, &f.text_colour, &f.back_colour, &f.alignment,
                         &f.lines, &f.cell_type, &f.input_type, &flags, &f.margin}) ||
            flags < 0 || flags > (kReadOnlyFlag | kPasswordFlag))
            return false;
        f.read_only = flags & kReadOnlyFlag;
        f.password = flags & kPasswordFlag;
        if (!valid_format(f)) return false;
        formats.push_back(t.intern(f));
    }
    // The cells earlier merges cover: a merge overlaps one of them exactly
    // when one of its cells is covered already, so each cell of the table is
    // looked at about once however many merges there are.
    std::vector<unsigned char> covered;
    for (; more && in.starts("merge"); more = in.next()) {
        Block m;
        if (!in.is("merge", 4) || !in.ints(1, {&m.row, &m.column, &m.rows, &m.columns}) ||
            m.row < 1 || m.column < 1 || m.rows < 1 || m.columns < 1 ||
            int64_t(m.row) + m.rows - 1 > rows || int64_t(m.column) + m.columns - 1 > columns ||
            (m.rows == 1 && m.columns == 1))
            return false;
        if (covered.empty()) covered.assign(size_t(rows) * size_t(columns), 0);
        for (int r = m.row - 1; r < m.last_row(); ++r) {
            unsigned char* cell = covered.data() + size_t(r) * size_t(columns) + size_t(m.column - 1);
            for (int c = 0; c < m.columns; ++c, ++cell) {
                if (*cell) return false;
                *cell = 1;
            }
        }
        t.merges_.push_back(m);
    }
    t.rows_.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r, more = in.next()) {
        Row row = t.new_row();
        auto cell = row.cells.begin();
        bool known = true;
        if (!more || !in.starts("row") || in.size() < 3 || in.size() > size_t(columns) + 3 ||
            !in.ints(1, {&row.height}) || !sizable(row.height) ||
            !expand_runs(in[2], columns, [&](int v) {
                known = known && v >= 0 && size_t(v) < formats.size();
                (cell++)->format = known ? formats[size_t(v)] : 0;
            }) ||
            !known)
            return false;
        for (size_t c = 3; c < in.size(); ++c)
            if (!unescape(in[c], row.cells[c - 3].text)) return false;
        t.rows_.push_back(std::move(row));
    }
    for (; more && in.starts("picture"); more = in.next()) {
        int r = 0, c = 0;
        if (!in.is("picture", 3) || !in.ints(1, {&r, &c}) || !t.contains(r, c)) return false;
        auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromRawData(in[3].data(), qsizetype(in[3].size())),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty()) return false;
        t.rows_[size_t(r - 1)].cells[size_t(c - 1)].picture = *decoded;
    }
    if (!more || !in.is("end", 0) || in.next()) return false;

    rows_.swap(t.rows_);
    widths_.swap(t.widths_);
    formats_.swap(t.formats_);
    format_index_.swap(t.format_index_);
    merges_.swap(t.merges_);
    heading_rows_ = t.heading_rows_;
    heading_columns_ = t.heading_columns_;
    page_setup_ = t.page_setup_;
    emit changed(true);
    return true;
}

}  // namespace platform::grid

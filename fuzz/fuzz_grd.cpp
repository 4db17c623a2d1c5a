// The .grd template reader: whatever the file, loading ends without a crash;
// a refused file leaves the table as it was; a loaded template saves, loads
// again and saves to the same bytes.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/grid/data_source.h"

using platform::grid::DataSource;

namespace {

QString in_scratch(const char* name) { return QString::fromStdString((fuzz::scratch_dir() / name).string()); }

QByteArray saved(const DataSource& t, const QString& path) {
    if (!t.save_file(path)) fuzz::fail("a template could not be saved");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fuzz::fail("a saved template could not be read back");
    return f.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString input = in_scratch("input.grd"), first = in_scratch("first.grd"),
                         second = in_scratch("second.grd");
    static const QByteArray untouched = saved(DataSource(3, 2), first);
    fuzz::write_file(input.toStdString(), data, size);

    DataSource t(3, 2);
    if (!t.load_file(input)) {
        if (saved(t, first) != untouched) fuzz::fail("a refused template changed the table");
        return 0;
    }
    // Every cell can be read.
    for (int r = 1; r <= t.row_count(); ++r)
        for (int c = 1; c <= t.column_count(); ++c) {
            (void)t.text(r, c).size();
            (void)t.format(r, c).font_size;
            (void)t.picture(r, c).size();
        }
    const QByteArray once = saved(t, first);
    DataSource again;
    if (!again.load_file(first)) fuzz::fail("a saved template is refused when loaded", once.toStdString());
    const QByteArray twice = saved(again, second);
    if (once != twice)
        fuzz::fail("a template saved, loaded and saved again changed",
                   once.toStdString() + "\n---\n" + twice.toStdString());
    return 0;
}

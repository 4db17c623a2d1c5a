// Shows a grid template in the table control and saves a picture of it
// (and, when asked, prints it to a PDF file): a developer's check that
// templates, fonts and ruling look right on screen and on paper.
//   grid_shot <template.grd> <picture.png> [<print.pdf>]
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "platform/grid/data_source.h"
#include "platform/grid/grid_print.h"
#include "platform/grid/grid_view.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: grid_shot <template.grd> <picture.png> [<print.pdf>]\n");
        return 2;
    }
    platform::grid::DataSource ds;
    if (!ds.load_file(args[1])) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(args[1]));
        return 1;
    }
    platform::grid::GridView view;
    view.set_data_source(&ds);
    view.set_grid_line_colour(0xC0C0C0);
    view.resize(900, 560);
    view.show();
    app.processEvents();
    view.set_cursor(4, 2);
    app.processEvents();
    if (!view.grab().save(args[2])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    if (args.size() > 3) {
        const QString error = platform::grid::print_to_pdf(ds, args[3]);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}

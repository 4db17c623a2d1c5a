// The accounting program.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Varnel V2015.12.02");
    w.resize(800, 600);
    w.show();
    return app.exec();
}

// The least a Qt program does from its launch to a window painted on the
// screen: Qt's libraries loaded, the application and its connection to the
// display made, one window of a given size and colour shown and painted.
// bench_start times it beside the program, on the same display, as the part
// of a start that no program built on Qt Widgets saves.
//
//   bench_bare_window <title> <colour #rrggbb> <width>x<height>
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) return 2;
    QWidget window;
    window.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(QString::fromLatin1(argv[2])));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    const QStringList size = QString::fromLatin1(argv[3]).split(QLatin1Char('x'));
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    window.show();
    return QApplication::exec();
}

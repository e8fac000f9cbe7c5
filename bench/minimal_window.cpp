// The start-up benchmark's references: the least a Qt Widgets program does to show a main window
// and, with "text", the same window showing one line of text, which first loads the fonts.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal Qt Widgets window"));
    if (argc > 1 && qstrcmp(argv[1], "text") == 0)
        window.setCentralWidget(new QLabel(QStringLiteral("Documento pendentes para impressão")));
    window.resize(978, 527);
    window.show();
    return app.exec();
}

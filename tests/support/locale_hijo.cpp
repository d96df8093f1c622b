// A child process for the tests of the locale Qt's dialogs are given: it
// starts as the program does (the locale prepared before the application
// object, then Qt's translations), opens Qt's file dialog on the folder it is
// given and reports what the dialog shows for the file there, with the
// environment it leaves to the programs it would start.
#include "app/traducciones.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTreeView>

#include <cstdio>

int main(int argc, char** argv) {
    app::preparaLocaleQt();
    QApplication app(argc, argv);
    app::instalaTraduccionesQt();
    if (argc < 2)
        return 2;
    QFileDialog d(nullptr, QString(), QString::fromLocal8Bit(argv[1]));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setViewMode(QFileDialog::Detail);
    d.show();
    auto* vista = d.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!vista)
        return 3;
    QAbstractItemModel* modelo = vista->model();
    // The folder is read in the background: wait for its entries.
    QElapsedTimer reloj;
    reloj.start();
    while (modelo->rowCount(vista->rootIndex()) < 2 && reloj.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int r = 0; r < modelo->rowCount(vista->rootIndex()); ++r) {
        const QModelIndex fila = modelo->index(r, 0, vista->rootIndex());
        std::printf("ENTRADA=%s|%s|%s\n", fila.data().toString().toUtf8().constData(),
                    fila.siblingAtColumn(2).data().toString().toUtf8().constData(),
                    fila.siblingAtColumn(3).data().toString().toUtf8().constData());
    }
    std::printf("LC_ALL=%s\n", qgetenv("LC_ALL").constData());
    return 0;
}

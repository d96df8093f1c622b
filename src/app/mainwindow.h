#pragma once
// The program's main window. Until the count-sheet window stands, it is the
// empty shell that carries the status bar and closes cleanly.
#include <QMainWindow>

namespace app {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace app

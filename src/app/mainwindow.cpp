#include "app/mainwindow.h"

#include "platform/ui/uiport.h"

#include <QLabel>
#include <QStatusBar>

namespace app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Frm_Pl_Contarios"));
    setWindowTitle(ui::appTitle());
    // Design size 13665 x 8190 twips at 15 twips a pixel.
    resize(911, 546);
    auto* placeholder = new QLabel(QStringLiteral("Planillas de inventario"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    statusBar()->setSizeGripEnabled(true);
}

} // namespace app

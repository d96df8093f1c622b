/*
 * Keeps the caller waiting in a loop while it tries to reach the server again, showing progress in
 * a small window. reconectaServidor knows only the ReconnectView interface and the hooks, so the
 * loop can run against another view. The window's buttons merely set Cancelar and Reintentar; the
 * loop reads them between attempts, after the event hook has had its turn. reconnectView supplies
 * the installed view or, failing that, one shared FrmReconectar.
 */
#include "db/reconnect.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace db {

namespace {
constexpr int twips(int t) { return t / 15; }   // 15 twips a pixel at 96 dpi
} // namespace

int attemptPercent(int i, int n) {
    if (n <= 0)
        return 0;
    const double exact = static_cast<double>(i) * 100.0 / n;
    // Halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38.
    return static_cast<int>(std::nearbyint(exact));   // default rounding mode: half to even
}

bool reconectaServidor(ReconnectView& view, int cantidadIntentos, const QString& mensaje, const ReconnectHooks& h) {
    bool result = false;
    int n = cantidadIntentos;
    auto turn = [&] {
        if (h.processEvents)
            h.processEvents();
    };
    for (;;) {
        // Both flags are cleared for each round; a Reintentar left over from the previous one
        // would end this round before its first attempt.
        view.Cancelar = false;
        view.Reintentar = false;
        view.setMessage(QStringLiteral("Intentando reconectar con el servidor...\r\n") + mensaje);
        view.setProgress(0);
        view.showModeless();
        turn();
        // A count of 0 or less skips the attempts, and the round goes straight to the checks
        // below.
        for (int i = 1; i <= n; ++i) {
            if (view.Cancelar || view.Reintentar)
                break;
            view.setProgress(attemptPercent(i, n));
            view.setRetryEnabled(i == n);
            turn();
            bool back = false;
            try {
                back = h.reintentaConectar && h.reintentaConectar();
            } catch (...) {
                back = false;   // every error of the loop is passed over
            }
            if (back) {
                result = true;
                break;
            }
            if (h.sleep)
                h.sleep(500);
            turn();
        }
        // Cancelling is tested before the open flag, so it wins when both hold.
        if (view.Cancelar) {
            view.unload();
            return result;
        }
        // The open flag, not the attempt's own answer, ends the wait with success; otherwise a new
        // round begins.
        if (h.openFlag && h.openFlag()) {
            view.unload();
            return true;
        }
        // Later rounds make ten attempts, whatever count the caller asked for.
        n = 10;
    }
}

FrmReconectar::FrmReconectar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReconectar"));
    // Fixed single border, no control box: the only ways out are the buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Intentando reconectar con el servidor\u2026"));
    setFixedSize(twips(4560), twips(1905));

    lblMensaje = new QLabel(this);
    lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    lblMensaje->setAlignment(Qt::AlignCenter);
    lblMensaje->setWordWrap(true);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSizeF(9.75);
    lblMensaje->setFont(f);
    lblMensaje->setGeometry(twips(120), twips(120), twips(4215), twips(615));

    prgIntentos = new QProgressBar(this);
    prgIntentos->setObjectName(QStringLiteral("prgIntentos"));
    prgIntentos->setRange(0, 100);
    prgIntentos->setTextVisible(false);
    prgIntentos->setGeometry(twips(120), twips(840), twips(4335), twips(255));

    CmdReintentar = new QPushButton(QStringLiteral("Reintentar"), this);
    CmdReintentar->setObjectName(QStringLiteral("CmdReintentar"));
    CmdReintentar->setEnabled(false);
    CmdReintentar->setGeometry(twips(600), twips(1440), twips(1455), twips(375));

    cmdCancelar = new QPushButton(QStringLiteral("Cerrar Sistema"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setGeometry(twips(2400), twips(1440), twips(1455), twips(375));

    connect(cmdCancelar, &QPushButton::clicked, this, [this] { Cancelar = true; });
    connect(CmdReintentar, &QPushButton::clicked, this, [this] { Reintentar = true; });
    setTabOrder(CmdReintentar, cmdCancelar);

    // Load: centred on the screen, not cancelled, progress at 0.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    Cancelar = false;
    prgIntentos->setValue(0);
}

void FrmReconectar::setMessage(const QString& text) { lblMensaje->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))); }
void FrmReconectar::setProgress(int percent) { prgIntentos->setValue(percent); }
void FrmReconectar::setRetryEnabled(bool enabled) { CmdReintentar->setEnabled(enabled); }
// repaint draws at once, without waiting for the event loop, which an attempt to connect may hold
// up.
void FrmReconectar::showModeless() {
    setModal(false);
    show();
    raise();
    repaint();
}
// Only hidden, because the shared window is shown again at the next loss of connection.
void FrmReconectar::unload() { hide(); }

namespace {
ReconnectViewFactory& factory() {
    static ReconnectViewFactory f;
    return f;
}
} // namespace

void setReconnectViewFactory(ReconnectViewFactory f) { factory() = std::move(f); }

ReconnectView& reconnectView() {
    if (factory())
        return factory()();
    // Built on first use, since a widget needs the QApplication to exist already.
    static FrmReconectar* window = new FrmReconectar();   // lives until the process ends
    return *window;
}

} // namespace db

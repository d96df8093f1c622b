/*
 * Shows a progress notice with three lines of text, an animated ring and an optional cancel
 * button. Dll_Display keeps the notice's state and talks to ui::port(), while Lbf_CtrlDisplay is
 * the window that instalaVentanaCartel connects to the Qt port. A caller opens with CartelInicio,
 * calls CartelMostrar as its work advances and ends with CartelCerrar. Pressing cancel only
 * changes the button's caption; muestra reports it, and CartelMostrar hands it to the caller,
 * which has to stop by itself.
 */
#include "app/display.h"

#include "platform/controls/units.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <exception>
#include <numbers>

namespace app {

namespace {

// The window that instalaVentanaCartel put behind the Qt port, and that port.
Lbf_CtrlDisplay* ventanaInstalada = nullptr;
// Neither pointer owns its object. The installed window clears both in its destructor, so they do
// not outlive it.
ui::QtPort* puertoInstalado = nullptr;

// A line's text: Null and values with no text form give an empty line.
QString textoDeLinea(const vb::Value& v) {
    if (v.isNull())
        return {};
    try {
        return v.text();
    } catch (const core::VbError&) {
        return {};
    }
}

// Runs one step whose failure must not stop the next one.
template <typename F>
void ignorandoErrores(F&& paso) {
    // Only exceptions derived from std::exception are swallowed; others still reach the caller.
    try {
        paso();
    } catch (const std::exception&) {
    }
}

// Holds the single notice: gCartel fills it on first use and liberaCartel empties it.
std::unique_ptr<Dll_Display>& cartel() {
    static std::unique_ptr<Dll_Display> c;
    return c;
}

} // namespace

// ---- Dll_Display --------------------------------------------------------------

void Dll_Display::carga() {
    // Each public method calls this first, so the notice can be used without CartelInicio, and a
    // repeated call keeps the lines and the cancel mark.
    if (cargado_)
        return;
    // A freshly loaded window: empty lines, nothing cancelled, not shown.
    cargado_ = true;
    mostrado_ = false;
    permiteCancelar_ = false;
    abortado_ = false;
    lineas_ = {};
}

void Dll_Display::CartelInicio(const QString& Titulo, bool PermiteCancelar) {
    carga();
    // The state is set before the port is called, so a failing port still leaves the notice
    // counted as shown.
    mostrado_ = true;
    permiteCancelar_ = PermiteCancelar;
    ignorandoErrores([&] { ui::port().progressStart(Titulo, PermiteCancelar); });
}

bool Dll_Display::CartelMostrar(bool& Cancelado, const std::optional<vb::Value>& L1,
                                const std::optional<vb::Value>& l2, const std::optional<vb::Value>& l3) {
    carga();
    const std::optional<vb::Value>* dadas[3] = {&L1, &l2, &l3};
    // An argument not given keeps the line's previous text, while one given as Null clears it.
    for (size_t i = 0; i < lineas_.size(); ++i)
        if (*dadas[i])
            lineas_[i] = textoDeLinea(**dadas[i]);
    // Unlike the calls in CartelInicio and CartelCerrar, an error from the port reaches the caller
    // here.
    const bool pidio = ui::port().progressShow(lineas_[0], lineas_[1], lineas_[2]);
    // Only a visible cancel button can be pressed; once pressed it stays
    // pressed until the notice is closed.
    if (pidio && mostrado_ && permiteCancelar_)
        abortado_ = true;
    // Read before the events are processed, so a click handled by processEvents below is reported
    // by the next CartelMostrar, not this one.
    Cancelado = abortado_;
    ui::port().processEvents();
    return Cancelado;
}

void Dll_Display::CartelCerrar() {
    carga();
    // A port error is ignored so that the state below is reset all the same and the next notice
    // starts without an old cancel.
    ignorandoErrores([] { ui::port().progressClose(); });
    cargado_ = false;
    mostrado_ = false;
    permiteCancelar_ = false;
    abortado_ = false;
    lineas_ = {};
}

void Dll_Display::Siempre_Visible(bool vNewValue) {
    carga();
    // Without an installed window the request has no effect and is not remembered for a later one.
    if (ventanaInstalada)
        ventanaInstalada->setSiempreVisible(vNewValue);
}

// The reference is valid until liberaCartel; a later call builds a new notice, so callers should
// not keep it across that.
Dll_Display& gCartel() {
    if (!cartel())
        cartel() = std::make_unique<Dll_Display>();
    return *cartel();
}

void liberaCartel() { cartel().reset(); }

// ---- Lbf_CtrlDisplay ------------------------------------------------------------

namespace {

// These measures go through ctl::toPixels wherever they are used; the code below does its centring
// in pixels.
constexpr int kAnchoTw = 7845;
constexpr int kAltoTw = 2790;
constexpr int kAnchoLineaTw = 7815;
constexpr int kAltoLineaTw = 290;
constexpr int kTopLineasTw[3] = {120, 480, 840};
constexpr int kAnchoImagenTw = 1095;
constexpr int kAltoImagenTw = 975;
constexpr int kTopImagenTw = 1200;
constexpr int kAnchoBotonTw = 1455;
constexpr int kAltoBotonTw = 375;
constexpr int kTopBotonTw = 2265;

// Frame n of the animation: a ring of twelve dots with the lit one at
// position n and a fading tail behind it.
QPixmap dibujaCuadro(int n, QSize tam) {
    QPixmap p(tam);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    const QPointF centro(tam.width() / 2.0, tam.height() / 2.0);
    // The margin of 8 leaves room for the dots, whose own radius is 4.5, inside the image.
    const double radio = std::min(tam.width(), tam.height()) / 2.0 - 8;
    for (int i = 0; i < Lbf_CtrlDisplay::kCuadros; ++i) {
        // The quarter turn taken off puts dot 0 at the top; as y grows downwards, the dots follow
        // clockwise.
        const double angulo = 2 * std::numbers::pi * i / Lbf_CtrlDisplay::kCuadros - std::numbers::pi / 2;
        // How many places dot i lies behind the lit one; adding kCuadros keeps it from going
        // negative. For n = 1, dot 0 gives 0 and the last dot gives 1.
        const int atras = ((n - 1) - i + Lbf_CtrlDisplay::kCuadros) % Lbf_CtrlDisplay::kCuadros;
        // The lit dot is darkest at 40, the four behind it go 80, 120, 160 and 200, and the rest
        // stay at 225.
        const int tono = atras < 5 ? 40 + atras * 40 : 225;
        g.setBrush(QColor(tono, tono, std::min(255, tono + 30)));
        const QPointF punto = centro + QPointF(std::cos(angulo) * radio, std::sin(angulo) * radio);
        g.drawEllipse(punto, 4.5, 4.5);
    }
    return p;
}

} // namespace

Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Lbf_CtrlDisplay"));
    setWindowTitle(QStringLiteral("Procesando Datos"));
    setFixedSize(ctl::toPixels(kAnchoTw), ctl::toPixels(kAltoTw));
    QPalette blanco = palette();
    blanco.setColor(QPalette::Window, Qt::white);
    blanco.setColor(QPalette::Button, Qt::white);
    setPalette(blanco);
    setAutoFillBackground(true);

    QFont letra(QStringLiteral("MS Sans Serif"), 12, QFont::Bold);
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("LblCtrol_%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        l->setFont(letra);
        l->setGeometry(0, ctl::toPixels(kTopLineasTw[i]), ctl::toPixels(kAnchoLineaTw), ctl::toPixels(kAltoLineaTw));
        lineas_[static_cast<size_t>(i)] = l;
    }

    imagen_ = new QLabel(this);
    imagen_->setObjectName(QStringLiteral("Image1"));
    const QSize tamImagen(ctl::toPixels(kAnchoImagenTw), ctl::toPixels(kAltoImagenTw));
    imagen_->setGeometry((width() - tamImagen.width()) / 2, ctl::toPixels(kTopImagenTw), tamImagen.width(),
                         tamImagen.height());
    // Drawn once and reused on each tick. They must exist before cargaInicial, which shows the
    // first one.
    for (int n = 1; n <= kCuadros; ++n)
        cuadros_.push_back(dibujaCuadro(n, tamImagen));

    // The caption doubles as the cancel state: muestra compares it with kAbortado and cargaInicial
    // resets it, so any other change to the text affects cancelling.
    cancelar_ = new QPushButton(QStringLiteral("&Cancelar "), this);
    cancelar_->setObjectName(QStringLiteral("CmdDisplayCancelar"));
    cancelar_->setGeometry((width() - ctl::toPixels(kAnchoBotonTw)) / 2, ctl::toPixels(kTopBotonTw),
                           ctl::toPixels(kAnchoBotonTw), ctl::toPixels(kAltoBotonTw));
    cancelar_->setAutoFillBackground(true);
    // Pressing only marks the cancel; the running operation sees it at its
    // next CartelMostrar and stops there.
    connect(cancelar_, &QPushButton::clicked, this, [this] { cancelar_->setText(kAbortado); });

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    connect(timer_, &QTimer::timeout, this, &Lbf_CtrlDisplay::avanzaCuadro);

    // Comes last because it uses the button, the image label and the frames.
    cargaInicial();
}

Lbf_CtrlDisplay::~Lbf_CtrlDisplay() {
    // A window that is no longer the installed one leaves the port alone. Otherwise the port must
    // still exist here, since it is told to drop its view.
    if (ventanaInstalada == this) {
        if (puertoInstalado)
            puertoInstalado->setProgressView(nullptr);
        ventanaInstalada = nullptr;
        puertoInstalado = nullptr;
    }
}

// Runs at construction and after each close, so it also centres the window again and clears a
// pressed cancel.
void Lbf_CtrlDisplay::cargaInicial() {
    if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
        const QRect r = pantalla->geometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    cancelar_->setText(kCancelar);
    contador_ = 0;
    muestraCuadro(1);
    // Seen through, so the work behind it stays readable.
    setWindowOpacity(kOpacidad / 255.0);
}

void Lbf_CtrlDisplay::muestraCuadro(int n) {
    // Frames are numbered from 1 to kCuadros, hence the index n - 1.
    cuadro_ = n;
    imagen_->setPixmap(cuadros_[static_cast<size_t>(n - 1)]);
}

// The counter goes back to 0 after the last frame, so the next tick shows frame 1 and
// muestraCuadro never gets a number out of range.
void Lbf_CtrlDisplay::avanzaCuadro() {
    ++contador_;
    muestraCuadro(contador_);
    if (contador_ == kCuadros)
        contador_ = 0;
}

void Lbf_CtrlDisplay::inicia(const QString& titulo, bool permiteCancelar) {
    timer_->setInterval(kIntervaloMs);
    timer_->start();
    setWindowTitle(titulo);
    cancelar_->setVisible(permiteCancelar);
    // The timer, title and button are already set by now, so apartaPorDialogo only has to show the
    // window later.
    if (QApplication::activeModalWidget()) {
        apartada_ = true;   // a dialog is waiting: shown once it is gone
        return;
    }
    QWidget::show();
    raise();
}

void Lbf_CtrlDisplay::apartaPorDialogo(bool dialogoArriba) {
    if (dialogoArriba) {
        // Only a visible notice is marked as set aside, so the end of a dialog does not bring up
        // one that was not showing.
        if (isVisible()) {
            apartada_ = true;
            hide();
        }
    } else if (apartada_) {
        apartada_ = false;
        QWidget::show();
        raise();
    }
}

bool Lbf_CtrlDisplay::muestra(const QString& l1, const QString& l2, const QString& l3) {
    lineas_[0]->setText(l1);
    lineas_[1]->setText(l2);
    lineas_[2]->setText(l3);
    // Paints at once, because the running operation may not return to the event loop for a while.
    repaint();
    return cancelar_->text() == kAbortado;
}

void Lbf_CtrlDisplay::cierra() {
    timer_->setInterval(0);
    timer_->stop();
    // Without this, a dialog ending later would make apartaPorDialogo show a notice already
    // closed.
    apartada_ = false;
    hide();
    // The next notice starts as a freshly loaded window.
    for (QLabel* l : lineas_)
        l->clear();
    setWindowTitle(QStringLiteral("Procesando Datos"));
    cancelar_->setVisible(true);
    cargaInicial();
}

void Lbf_CtrlDisplay::setSiempreVisible(bool arriba) {
    // Visibility and position are read before the flag changes, as they are needed to put the
    // window back afterwards.
    const bool visible = isVisible();
    const QRect lugar = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, arriba);   // hides the window
    setGeometry(lugar);
    if (visible)
        QWidget::show();
}

std::unique_ptr<Lbf_CtrlDisplay> instalaVentanaCartel() {
    auto* qt = dynamic_cast<ui::QtPort*>(&ui::port());
    // With a port of another kind no window is made, and callers must accept a null result.
    if (!qt)
        return nullptr;
    auto ventana = std::make_unique<Lbf_CtrlDisplay>();
    qt->setProgressView(&ventana->vista());
    // The caller owns the window and has to keep it for as long as the notice is wanted;
    // destroying it disconnects it from the port.
    ventanaInstalada = ventana.get();
    puertoInstalado = qt;
    return ventana;
}

} // namespace app

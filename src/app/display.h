#pragma once
// The progress notice that long operations show while they run: three
// centred lines, a looping animation and, when the operation allows it, a
// cancel button.
//
// Dll_Display drives it through the UI port, so the program shows the
// window below and tests see the lines on the scripted port. Once the user
// has cancelled, every CartelMostrar reports it until CartelCerrar, also
// across a new CartelInicio; a notice started without cancel never reports
// one.
#include "platform/ui/qtport.h"
#include "platform/vb/value.h"

#include <QString>
#include <QWidget>

#include <QPixmap>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

namespace app {

class Lbf_CtrlDisplay;

class Dll_Display {
public:
    // Starts (or re-titles) the notice: animation running, `Titulo` as its
    // title, the cancel button only when `PermiteCancelar`. Lines and the
    // cancel state stay as they were. Errors are ignored.
    void CartelInicio(const QString& Titulo, bool PermiteCancelar);
    // Sets each line given (Null gives an empty line, a number or a date its
    // text; a line not given keeps its text), repaints, sets `Cancelado` to
    // whether the user has cancelled, and gives the message loop one turn:
    // other windows' handlers may run meanwhile. Returns `Cancelado`.
    bool CartelMostrar(bool& Cancelado, const std::optional<vb::Value>& L1 = std::nullopt,
                       const std::optional<vb::Value>& l2 = std::nullopt,
                       const std::optional<vb::Value>& l3 = std::nullopt);
    // Closes the notice; the next CartelInicio starts with a fresh one (empty
    // lines, nothing cancelled). Errors are ignored.
    void CartelCerrar();
    // True keeps the window above every other window, false returns it to
    // the normal order. Only the program's own window is affected.
    void Siempre_Visible(bool vNewValue);

    // What the notice holds now.
    QString linea(int i) const { return lineas_.at(static_cast<size_t>(i)); }
    bool cancelado() const { return abortado_; }

private:
    void carga();

    bool cargado_ = false;
    bool mostrado_ = false;
    bool permiteCancelar_ = false;
    bool abortado_ = false;
    std::array<QString, 3> lineas_;
};

// The program's notice, created on first use.
Dll_Display& gCartel();
// Releases it at shutdown; a later use creates a new one.
void liberaCartel();

// The window. It works hidden too, so its behaviour can be driven without a
// display; inicia() shows it. Closing it brings it back to its state when
// freshly loaded.
class Lbf_CtrlDisplay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCuadros = 12;
    static constexpr int kIntervaloMs = 100;
    static constexpr int kOpacidad = 200;   // of 255
    static inline const QString kCancelar = QStringLiteral("&Cancelar");
    static inline const QString kAbortado = QStringLiteral("Abortado");

    explicit Lbf_CtrlDisplay(QWidget* parent = nullptr);
    ~Lbf_CtrlDisplay() override;

    // The three steps the progress display asks of its window.
    void inicia(const QString& titulo, bool permiteCancelar);
    bool muestra(const QString& l1, const QString& l2, const QString& l3);   // true once cancelled
    void cierra();
    void setSiempreVisible(bool arriba);
    // While a dialog waits for the user the notice steps off the screen, so
    // it never covers the dialog's fields; it comes back when the dialog is
    // gone, unless it was closed meanwhile.
    void apartaPorDialogo(bool dialogoArriba);

    // The window as the Qt port's progress display.
    ui::QtPort::ProgressView& vista() { return vista_; }

    QLabel* LblCtrol(int i) const { return lineas_.at(static_cast<size_t>(i)); }
    QPushButton* CmdDisplayCancelar() const { return cancelar_; }
    QTimer* Timer1() const { return timer_; }
    QLabel* Image1() const { return imagen_; }
    // Frame on show (1..12) and the tick counter (0..11).
    int cuadroActual() const { return cuadro_; }
    int contador() const { return contador_; }
    // One tick of the animation, as the timer runs it.
    void avanzaCuadro();

private:
    class Vista : public ui::QtPort::ProgressView {
    public:
        explicit Vista(Lbf_CtrlDisplay& w) : w_(w) {}
        void start(const QString& title, bool cancellable) override { w_.inicia(title, cancellable); }
        bool show(const QString& l1, const QString& l2, const QString& l3) override { return w_.muestra(l1, l2, l3); }
        void close() override { w_.cierra(); }
        void dialogShown(bool up) override { w_.apartaPorDialogo(up); }

    private:
        Lbf_CtrlDisplay& w_;
    };

    void cargaInicial();
    void muestraCuadro(int n);

    std::array<QLabel*, 3> lineas_{};
    QLabel* imagen_ = nullptr;
    QPushButton* cancelar_ = nullptr;
    QTimer* timer_ = nullptr;
    std::vector<QPixmap> cuadros_;
    int contador_ = 0;
    int cuadro_ = 1;
    bool apartada_ = false;   // hidden for a dialog, to be shown again
    Vista vista_{*this};
};

// Puts a notice window behind the installed Qt port's progress display and
// returns it; the caller keeps it alive while the program runs (destroying it
// takes it off the port). Returns nullptr when the installed port is not the
// Qt one.
std::unique_ptr<Lbf_CtrlDisplay> instalaVentanaCartel();

} // namespace app

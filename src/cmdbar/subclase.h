#pragma once
// Window subclassing for the program's own windows: a registry of message
// filters, one per window, each with a "before" and an "after" table of up
// to 32 message numbers (or all messages). A watched message reaches a
// handler method of an owner object before the window's own handling and/or
// after it; the handler can mark it handled (the window then never sees it)
// and set the result. Built on Qt event filters: no code is generated.
//
// Messages carry the window system's numbers (WM_MOUSEWHEEL 0x020A, ...);
// Qt events are given theirs by numeroMensaje(), events without one get
// 0x8000 plus their Qt type. SendMessage delivers a numbered message to a
// window through its filters, and the window's own handling of such a
// message is procedimientoPredeterminado().
//
// Errors are reported as the class always did: a line in the application's
// log and a message box "<message>." titled "Error in <class>.<routine>".
#include <QEvent>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cmdbar {

constexpr int WM_NULL = 0x0000, WM_DESTROY = 0x0002, WM_VSCROLL = 0x0115, WM_HSCROLL = 0x0114,
              WM_MOUSEWHEEL = 0x020A, WM_MOUSEHWHEEL = 0x020E;
constexpr int SB_LINEUP = 0, SB_LINEDOWN = 1;
constexpr int ALL_MESSAGES = -1;
constexpr int MSG_ENTRIES = 32;
// Where a message is watched (bit values).
constexpr int MSG_BEFORE = 1, MSG_AFTER = 2;
// Thunk kinds.
constexpr int KIND_WINDOW = 0, KIND_HOOK = 1, KIND_CALLBACK = 2;

// A window's handle as the registry keys it.
quintptr handleVentana(const QWidget* w);

// The message number, wParam and lParam of a Qt event.
struct Numerado {
    int mensaje;
    qintptr wParam = 0;
    qintptr lParam = 0;
};
Numerado numeroMensaje(const QEvent* e);

// A numbered message sent to a window by SendMessage.
class MensajeEvento : public QEvent {
public:
    MensajeEvento(int mensaje, qintptr wParam, qintptr lParam);
    static QEvent::Type tipo();
    int mensaje;
    qintptr wParam, lParam;
    qintptr resultado = 0;
    bool atendido = false;   // the window's own handling has run (or a handler took it)
};

// The window's own handling of a numbered message: WM_VSCROLL and WM_HSCROLL
// move the scroll bar lParam (or the window's own bar) one line up (SB_LINEUP)
// or down (SB_LINEDOWN); anything else is ignored. Gives 0.
qintptr procedimientoPredeterminado(QWidget* ventana, int mensaje, qintptr wParam, qintptr lParam);
// Sends a numbered message to a window through its filters; its result.
qintptr SendMessage(QWidget* ventana, int mensaje, qintptr wParam, qintptr lParam);

// The handler protocol: before (true before the window's handling, false
// after), handled (in/out), result (in/out), window, message, wParam, lParam,
// the window's user value (in/out).
using Manejador = std::function<void(bool before, bool& handled, qintptr& result, QWidget* window, int message,
                                     qintptr wParam, qintptr lParam, qintptr& user)>;

// A method that a callback calls: its arguments; its result.
using MetodoRetrollamada = std::function<qintptr(const std::vector<qintptr>& args)>;

// One entry of an owner's method table: a message handler, a callback
// method, or both.
struct Metodo {
    Manejador handler;
    MetodoRetrollamada callback;
};

// An object whose methods handlers and callbacks are: its method table, and
// its type name for reports.
class Propietario {
public:
    virtual ~Propietario() = default;
    virtual QString nombreClase() const = 0;
    // The methods that can be named by ordinal: ordinal 1 is the last one.
    virtual std::vector<Metodo> tablaMetodos() = 0;
};

// One message table: count 0 (nothing), -1 (all) or 1..32 entries in use;
// a removed entry holds 0 and stays counted.
struct TablaMensajes {
    int count = 0;
    std::array<int, MSG_ENTRIES + 1> entries{};   // entries[1..32]
    bool selecciona(int mensaje) const;
};

class Subclase;

// The filter of one subclassed window.
class FiltroVentana : public QObject {
public:
    FiltroVentana(Subclase& dueno, QWidget* ventana, Manejador h, qintptr user);
    ~FiltroVentana() override;
    bool eventFilter(QObject* o, QEvent* e) override;

    int nesting = 0;
    int releaseState = 0;   // 0 active, 1 release requested, 2 window destroyed
    QPointer<QWidget> ventana;
    Manejador handler;
    TablaMensajes before, after;
    qintptr user = 0;

private:
    void terminaSiToca();
    Subclase& dueno_;
};

// The subclassing mechanism; the class using it is its own default owner.
class Subclase : public QObject, public Propietario {
public:
    Subclase();
    ~Subclase() override;   // releases every window, then every callback

    bool ssc_Subclass(QWidget* ventana, qintptr user, int ordinal, Propietario* owner = nullptr);
    void ssc_ReleaseAll();
    void ssc_Release(QWidget* ventana);
    void ssc_WatchMsg(QWidget* ventana, int mensaje, int when = MSG_BEFORE);
    void ssc_UnwatchMsg(QWidget* ventana, int mensaje, int when = MSG_BEFORE);
    qintptr ssc_CallPrevProc(QWidget* ventana, int mensaje, qintptr wParam, qintptr lParam);
    qintptr ssc_GetUserValue(QWidget* ventana, int kind = KIND_WINDOW);
    void ssc_SetUserValue(QWidget* ventana, int kind, qintptr value);

    // Callbacks: an address that calls the owner's method `ordinal` with
    // `count` arguments (llamaCallback). The same ordinal gives the same address.
    quintptr scb_SetCallbackAddr(int count, int ordinal, Propietario* owner = nullptr);
    void scb_Release(int ordinal);
    void scb_ReleaseAll();
    // Calls a callback made here; 0 for an address that is not one.
    qintptr llamaCallback(quintptr address, const std::vector<qintptr>& args) const;

    // Windows subclassed now (for windows and tests).
    int ventanasActivas() const;
    const TablaMensajes* tabla(QWidget* ventana, int when);

    // For the filters.
    void zReport(const QString& rutina, const QString& mensaje) const;
    void olvida(FiltroVentana* f);

protected:
    // The owner's method `ordinal` places before the end of its table; none
    // when there is no such method.
    std::optional<Metodo> zMethodAddress(Propietario* owner, int ordinal);

private:
    struct Retrollamada {
        int count;
        int ordinal;
        MetodoRetrollamada metodo;
    };
    FiltroVentana* zMap_VFunction(quintptr key, int kind, Retrollamada** cb = nullptr);
    void zAddMsg(int mensaje, TablaMensajes& t);
    void zDelMsg(int mensaje, TablaMensajes& t);
    void zReleaseThunk(quintptr key, int kind);
    void zReleaseKind(int kind);

    std::optional<QMap<quintptr, FiltroVentana*>> ventanas_;
    std::optional<QMap<quintptr, std::shared_ptr<Retrollamada>>> retrollamadas_;
};

} // namespace cmdbar

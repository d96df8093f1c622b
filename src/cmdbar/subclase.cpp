/*
 * Lets handlers see a window's messages before or after the window does. ssc_Subclass takes a
 * handler from an owner's method table and installs a FiltroVentana, which calls nobody until
 * ssc_WatchMsg fills one of its tables. An event is numbered by numeroMensaje and offered to the
 * before phase, the window and the after phase; for SendMessage the result travels back inside the
 * event. The registry map does not own the filters: they count nested calls and delete themselves
 * once released or once their window is gone. Callbacks live in a second map, keyed by ordinal.
 */
#include "cmdbar/subclase.h"

#include "platform/ui/uiport.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace cmdbar {

namespace {

// Packs y in the high word and x in the low one: (10, 20) gives 0x0014000A. x goes through quint16
// because a negative value would otherwise fill the high word with ones; (-1, 2) gives 0x0002FFFF.
qintptr posicion(const QPointF& p) {
    return qintptr((quint32(qint16(p.y())) << 16) | quint16(qint16(p.x())));
}

} // namespace

quintptr handleVentana(const QWidget* w) { return reinterpret_cast<quintptr>(w); }

Numerado numeroMensaje(const QEvent* e) {
    switch (e->type()) {
    case QEvent::Wheel: {
        const auto* w = static_cast<const QWheelEvent*>(e);
        const QPoint d = w->angleDelta();
        // Only a purely sideways turn counts as horizontal; with both axes set, y is used and x
        // dropped.
        const bool horizontal = d.y() == 0 && d.x() != 0;
        const int delta = horizontal ? d.x() : d.y();
        // The delta in the high word, read as a signed 32-bit number.
        const qint32 wParam = qint32(quint32(qint16(delta)) << 16);
        return {horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, qintptr(wParam), posicion(w->position())};
    }
    case QEvent::MouseMove: return {0x0200, 0, posicion(static_cast<const QMouseEvent*>(e)->position())};
    case QEvent::MouseButtonPress: return {0x0201, 0, posicion(static_cast<const QMouseEvent*>(e)->position())};
    case QEvent::MouseButtonRelease: return {0x0202, 0, posicion(static_cast<const QMouseEvent*>(e)->position())};
    case QEvent::MouseButtonDblClick: return {0x0203, 0, posicion(static_cast<const QMouseEvent*>(e)->position())};
    case QEvent::KeyPress: return {0x0100, static_cast<const QKeyEvent*>(e)->key(), 0};
    case QEvent::KeyRelease: return {0x0101, static_cast<const QKeyEvent*>(e)->key(), 0};
    case QEvent::Move: return {0x0003};
    case QEvent::Resize: return {0x0005};
    case QEvent::FocusIn: return {0x0007};
    case QEvent::FocusOut: return {0x0008};
    case QEvent::Paint: return {0x000F};
    case QEvent::Close: return {0x0010};
    case QEvent::Show: return {0x0018, 1};
    case QEvent::Hide: return {0x0018, 0};
    case QEvent::Timer: return {0x0113};
    default:
        // The type is registered at run time, so it cannot be a case label. These events already
        // carry their numbers.
        if (e->type() == MensajeEvento::tipo()) {
            const auto* m = static_cast<const MensajeEvento*>(e);
            return {m->mensaje, m->wParam, m->lParam};
        }
        return {0x8000 + int(e->type())};
    }
}

MensajeEvento::MensajeEvento(int m, qintptr w, qintptr l) : QEvent(tipo()), mensaje(m), wParam(w), lParam(l) {}

QEvent::Type MensajeEvento::tipo() {
    static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
    return t;
}

qintptr procedimientoPredeterminado(QWidget* ventana, int mensaje, qintptr wParam, qintptr lParam) {
    if (!ventana || (mensaje != WM_VSCROLL && mensaje != WM_HSCROLL))
        return 0;
    QScrollBar* barra = nullptr;
    // The handle is compared with the scroll bars that exist now, at any depth, so an unknown
    // value does nothing. The bar found moves for either message, whatever its orientation.
    if (lParam != 0) {
        // lParam names a scroll bar of the window (or the window itself).
        for (QScrollBar* b : ventana->findChildren<QScrollBar*>())
            if (handleVentana(b) == quintptr(lParam))
                barra = b;
        if (!barra && handleVentana(ventana) == quintptr(lParam))
            barra = qobject_cast<QScrollBar*>(ventana);
    } else if (auto* area = qobject_cast<QAbstractScrollArea*>(ventana)) {
        barra = mensaje == WM_VSCROLL ? area->verticalScrollBar() : area->horizontalScrollBar();
    }
    if (!barra)
        return 0;
    if (wParam == SB_LINEDOWN)
        barra->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else if (wParam == SB_LINEUP)
        barra->triggerAction(QAbstractSlider::SliderSingleStepSub);
    return 0;
}

qintptr SendMessage(QWidget* ventana, int mensaje, qintptr wParam, qintptr lParam) {
    if (!ventana)
        return 0;
    // The event can live on the stack because sendEvent returns only after delivery. With atendido
    // still false no filter took the message, and the default handling runs here.
    MensajeEvento ev(mensaje, wParam, lParam);
    QCoreApplication::sendEvent(ventana, &ev);
    if (!ev.atendido)
        ev.resultado = procedimientoPredeterminado(ventana, mensaje, wParam, lParam);
    return ev.resultado;
}

bool TablaMensajes::selecciona(int mensaje) const {
    if (count == ALL_MESSAGES)
        return true;
    for (int i = 1; i <= count && i <= MSG_ENTRIES; ++i)
        if (entries[size_t(i)] == mensaje)
            return true;
    return false;
}

// ---- The filter of one window -------------------------------------------------------------------

FiltroVentana::FiltroVentana(Subclase& dueno, QWidget* v, Manejador h, qintptr u)
    : ventana(v), handler(std::move(h)), user(u), dueno_(dueno) {
    v->installEventFilter(this);
    // The window's end ends the filter.
    connect(v, &QObject::destroyed, this, [this] {
        // While a handler is still running only the state is noted, and eventFilter finishes the
        // job when nesting is back to 0. Otherwise the filter ends here, through deleteLater
        // because its own slot is executing.
        releaseState = 2;
        if (nesting == 0) {
            handler = nullptr;
            dueno_.olvida(this);
            deleteLater();
        }
    });
}

FiltroVentana::~FiltroVentana() {
    if (ventana)
        ventana->removeEventFilter(this);
}

// Ends the filter when a release is pending and no eventFilter call is running. If a handler
// releases its own window, nesting is 1, the WM_NULL of zReleaseThunk takes it to 2 and back to 1,
// and the end waits for the outer call.
void FiltroVentana::terminaSiToca() {
    if (nesting == 0 && releaseState != 0) {
        // The window gets its own handling back; the filter goes.
        if (ventana) {
            ventana->removeEventFilter(this);
            // Otherwise the window's later destruction could call back through dueno_, which may
            // be gone by then.
            disconnect(ventana, nullptr, this, nullptr);
        }
        handler = nullptr;
        dueno_.olvida(this);
        deleteLater();
    }
}

// Runs both phases for one event. True stops Qt from delivering it to the window, either because a
// before handler took it or because the window has already had it here, between the phases.
bool FiltroVentana::eventFilter(QObject* o, QEvent* e) {
    if (o != ventana || !handler)
        return false;
    const Numerado n = numeroMensaje(e);
    auto* numerado = e->type() == MensajeEvento::tipo() ? static_cast<MensajeEvento*>(e) : nullptr;
    ++nesting;
    bool handled = false;
    qintptr result = 0;
    const Manejador h = handler;   // a handler may release the window
    if (before.selecciona(n.mensaje))
        h(true, handled, result, ventana, n.mensaje, n.wParam, n.lParam, user);
    bool consumido = handled;
    // A handled message gets no after phase. ventana is tested again because the before handler
    // may have destroyed the window.
    if (!handled && after.selecciona(n.mensaje) && ventana) {
        // The window's own handling first, then the after phase.
        if (numerado) {
            result = procedimientoPredeterminado(ventana, n.mensaje, n.wParam, n.lParam);
        } else {
            // event() is protected in QWidget but public in QObject, hence the base pointer.
            // Calling it directly skips the filters, which sendEvent would run again.
            QObject* objeto = ventana;
            result = objeto->event(e) ? 1 : 0;
        }
        h(false, handled, result, ventana, n.mensaje, n.wParam, n.lParam, user);
        consumido = true;
    }
    if (numerado && consumido) {
        numerado->atendido = true;
        numerado->resultado = result;
    }
    --nesting;
    terminaSiToca();
    return consumido;
}

// ---- The registry ---------------------------------------------------------------------------------

Subclase::Subclase() = default;

Subclase::~Subclase() {
    ssc_ReleaseAll();
    scb_ReleaseAll();
}

void Subclase::zReport(const QString& rutina, const QString& mensaje) const {
    const QString clase = const_cast<Subclase*>(this)->nombreClase();
    qCritical().noquote() << clase + QLatin1Char('.') + rutina + QStringLiteral(": ") + mensaje;
    ui::msgBox(mensaje + QLatin1Char('.'), ui::Buttons::OK, ui::Icon::Exclamation,
               QStringLiteral("Error in ") + clase + QLatin1Char('.') + rutina);
}

// Searches by filter rather than by key: after a release the window may have been subclassed
// again, and the new filter under the same key has to stay.
void Subclase::olvida(FiltroVentana* f) {
    if (!ventanas_)
        return;
    for (auto it = ventanas_->begin(); it != ventanas_->end();) {
        if (it.value() == f)
            it = ventanas_->erase(it);
        else
            ++it;
    }
}

// Counts from the end of the table: with 3 methods, ordinal 1 gives index 2 and ordinal 3 gives
// index 0. The entry is copied out, as the table is a temporary.
std::optional<Metodo> Subclase::zMethodAddress(Propietario* owner, int ordinal) {
    if (!owner || ordinal < 1)
        return std::nullopt;
    const std::vector<Metodo> tabla = owner->tablaMetodos();
    if (ordinal > int(tabla.size()) || ordinal > 256)
        return std::nullopt;
    return tabla[tabla.size() - size_t(ordinal)];
}

// Checks the window, the method and a duplicate in turn, and reports the first failure before a
// filter is made. The owner is asked for its method but not kept, so one whose handler captures
// it, as clsMW's does, has to outlive the filter.
bool Subclase::ssc_Subclass(QWidget* ventana, qintptr user, int ordinal, Propietario* owner) {
    const QString rutina = QStringLiteral("ssc_Subclass");
    if (!ventana) {
        zReport(rutina, QStringLiteral("Invalid window handle"));
        return false;
    }
    if (!owner)
        owner = this;
    const std::optional<Metodo> m = zMethodAddress(owner, ordinal);
    if (!m || !m->handler) {
        zReport(rutina, QStringLiteral("Callback method not found"));
        return false;
    }
    if (!ventanas_)
        ventanas_.emplace();
    const quintptr key = handleVentana(ventana);
    if (ventanas_->contains(key)) {
        zReport(rutina, QStringLiteral("Window handle is already subclassed"));
        return false;
    }
    ventanas_->insert(key, new FiltroVentana(*this, ventana, m->handler, user));
    return true;
}

// Reports an entry it cannot find, so callers simply stop on null. A callback comes back through
// cb, with null as the return value. KIND_HOOK is a valid kind but has no map, and ends as not
// initialized.
FiltroVentana* Subclase::zMap_VFunction(quintptr key, int kind, Retrollamada** cb) {
    if (kind != KIND_WINDOW && kind != KIND_HOOK && kind != KIND_CALLBACK) {
        zReport(QStringLiteral("zMap_Vfunction"), QStringLiteral("Invalid thunk type passed"));
        return nullptr;
    }
    const QString rutina = QStringLiteral("zMap_VFunction");
    const bool existe = kind == KIND_WINDOW ? ventanas_.has_value() : kind == KIND_CALLBACK && retrollamadas_.has_value();
    if (!existe) {
        zReport(rutina, QStringLiteral("Thunk hasn't been initialized"));
        return nullptr;
    }
    const bool hay = kind == KIND_WINDOW ? ventanas_->contains(key) : retrollamadas_->contains(key);
    if (!hay) {
        zReport(rutina, QStringLiteral("Thunk type for ID of %1 does not exist").arg(qint64(key)));
        return nullptr;
    }
    if (kind == KIND_CALLBACK) {
        if (cb)
            *cb = retrollamadas_->value(key).get();
        return nullptr;
    }
    return ventanas_->value(key);
}

void Subclase::zAddMsg(int mensaje, TablaMensajes& t) {
    if (mensaje == ALL_MESSAGES) {
        t.count = ALL_MESSAGES;
        return;
    }
    if (t.count >= MSG_ENTRIES) {
        zReport(QStringLiteral("zAddMsg"),
                QStringLiteral("Message table overflow. Either increase the value of Const MSG_ENTRIES or use "
                               "ALL_MESSAGES instead of specific message values"));
        return;
    }
    // An all-messages table has count -1; adding a single number starts it afresh with that number
    // alone.
    const int count = t.count < 0 ? 0 : t.count;
    for (int i = 1; i <= count; ++i) {
        // A freed entry is reused before the table grows: 5, 0, 7 plus 9 becomes 5, 9, 7, with
        // count still 3.
        if (t.entries[size_t(i)] == 0) {
            t.entries[size_t(i)] = mensaje;
            return;
        }
        if (t.entries[size_t(i)] == mensaje)
            return;
    }
    t.entries[size_t(count + 1)] = mensaje;
    t.count = count + 1;
}

void Subclase::zDelMsg(int mensaje, TablaMensajes& t) {
    if (mensaje == ALL_MESSAGES) {
        t.count = 0;
        return;
    }
    for (int i = 1; i <= t.count; ++i) {
        if (t.entries[size_t(i)] == mensaje) {
            // The gap stays counted so that the entries behind it are still searched; 0 marks it
            // free for zAddMsg.
            t.entries[size_t(i)] = 0;
            return;
        }
    }
    zReport(QStringLiteral("zDelMsg"),
            QStringLiteral("Message &H%1 not found in table").arg(QString::number(uint(mensaje), 16).toUpper()));
}

void Subclase::ssc_WatchMsg(QWidget* ventana, int mensaje, int when) {
    FiltroVentana* f = zMap_VFunction(handleVentana(ventana), KIND_WINDOW);
    if (!f)
        return;
    if (when & MSG_BEFORE)
        zAddMsg(mensaje, f->before);
    if (when & MSG_AFTER)
        zAddMsg(mensaje, f->after);
}

void Subclase::ssc_UnwatchMsg(QWidget* ventana, int mensaje, int when) {
    FiltroVentana* f = zMap_VFunction(handleVentana(ventana), KIND_WINDOW);
    if (!f)
        return;
    if (when & MSG_BEFORE)
        zDelMsg(mensaje, f->before);
    if (when & MSG_AFTER)
        zDelMsg(mensaje, f->after);
}

qintptr Subclase::ssc_CallPrevProc(QWidget* ventana, int mensaje, qintptr wParam, qintptr lParam) {
    FiltroVentana* f = zMap_VFunction(handleVentana(ventana), KIND_WINDOW);
    if (!f || !f->ventana)
        return 0;
    // Goes past the filters, so a handler can call this without being entered again for the same
    // message.
    return procedimientoPredeterminado(f->ventana, mensaje, wParam, lParam);
}

qintptr Subclase::ssc_GetUserValue(QWidget* ventana, int kind) {
    if (kind == KIND_CALLBACK)
        return 0;
    FiltroVentana* f = zMap_VFunction(handleVentana(ventana), kind);
    return f ? f->user : 0;
}

void Subclase::ssc_SetUserValue(QWidget* ventana, int kind, qintptr value) {
    if (kind == KIND_CALLBACK)
        return;
    if (FiltroVentana* f = zMap_VFunction(handleVentana(ventana), kind))
        f->user = value;
}

void Subclase::zReleaseThunk(quintptr key, int kind) {
    if (kind == KIND_CALLBACK) {
        Retrollamada* cb = nullptr;
        zMap_VFunction(key, kind, &cb);
        if (cb)
            retrollamadas_->remove(key);
        return;
    }
    FiltroVentana* f = zMap_VFunction(key, kind);
    if (!f)
        return;
    // The state is set and the tables emptied before the message goes out: WM_NULL then calls no
    // handler, even where all messages were watched, and eventFilter finds the release pending
    // when it finishes.
    f->releaseState = 1;
    f->before.count = 0;
    f->after.count = 0;
    // Out of the map at once, so the window can be subclassed again even while the old filter
    // waits for its calls to return.
    ventanas_->remove(key);
    if (f->ventana)
        SendMessage(f->ventana, WM_NULL, 0, 0);   // the filter runs once more and ends when not nested
    else
        f->deleteLater();
}

void Subclase::zReleaseKind(int kind) {
    if (kind == KIND_WINDOW && ventanas_) {
        // A copy of the keys, since each release takes an entry out of the map. The contains test
        // skips windows that went meanwhile, which zMap_VFunction would report.
        const QList<quintptr> claves = ventanas_->keys();
        for (auto it = claves.rbegin(); it != claves.rend(); ++it)
            if (ventanas_->contains(*it))
                zReleaseThunk(*it, kind);
    } else if (kind == KIND_CALLBACK && retrollamadas_) {
        retrollamadas_->clear();
    }
}

void Subclase::ssc_ReleaseAll() { zReleaseKind(KIND_WINDOW); }
void Subclase::ssc_Release(QWidget* ventana) { zReleaseThunk(handleVentana(ventana), KIND_WINDOW); }
void Subclase::scb_Release(int ordinal) { zReleaseThunk(quintptr(ordinal), KIND_CALLBACK); }
void Subclase::scb_ReleaseAll() { zReleaseKind(KIND_CALLBACK); }

// The address is that of a heap record kept by the map, so it stays the same until the ordinal is
// released. For an ordinal already there, count and owner are not looked at.
quintptr Subclase::scb_SetCallbackAddr(int count, int ordinal, Propietario* owner) {
    const QString rutina = QStringLiteral("scb_SetCallbackAddr");
    if (retrollamadas_) {
        if (auto it = retrollamadas_->find(quintptr(ordinal)); it != retrollamadas_->end())
            return reinterpret_cast<quintptr>(it.value().get());
    } else {
        retrollamadas_.emplace();
    }
    if (count < 0) {
        zReport(rutina, QStringLiteral("Invalid Parameter count"));
        return 0;
    }
    if (!owner)
        owner = this;
    const std::optional<Metodo> m = zMethodAddress(owner, ordinal);
    if (!m || !m->callback) {
        zReport(rutina, QStringLiteral("Callback address not found."));
        return 0;
    }
    auto cb = std::make_shared<Retrollamada>(Retrollamada{count, ordinal, m->callback});
    retrollamadas_->insert(quintptr(ordinal), cb);
    return reinterpret_cast<quintptr>(cb.get());
}

// Compares the address with the records held and follows it only on a match. Arguments are fitted
// to the stored count: with count 3, {7} becomes {7, 0, 0}; with count 1, {7, 8} becomes {7}.
qintptr Subclase::llamaCallback(quintptr address, const std::vector<qintptr>& args) const {
    if (!retrollamadas_)
        return 0;
    for (const auto& cb : *retrollamadas_) {
        if (reinterpret_cast<quintptr>(cb.get()) == address) {
            std::vector<qintptr> propios(args);
            propios.resize(size_t(cb->count), 0);
            return cb->metodo ? cb->metodo(propios) : 0;
        }
    }
    return 0;
}

int Subclase::ventanasActivas() const { return ventanas_ ? int(ventanas_->size()) : 0; }

// Null, without a report, for a window not subclassed. The pointer leads into the filter and ends
// with it.
const TablaMensajes* Subclase::tabla(QWidget* ventana, int when) {
    if (!ventanas_ || !ventanas_->contains(handleVentana(ventana)))
        return nullptr;
    FiltroVentana* f = ventanas_->value(handleVentana(ventana));
    return when == MSG_AFTER ? &f->after : &f->before;
}

} // namespace cmdbar

/*
 * Decides which fields of a personalised file layout take part, in what order and with which
 * separator, qualifier and widths, and saves the layout as a setting of its sheet. The reading
 * helpers take a counts::DisenoInterfaz and change nothing. Saving runs the check first, then
 * writes through the sheet's gate, and only after a confirmed write replaces the sheet's own copy
 * and sets its mode flags. Reading and saving meet at one key built from the sheet number. The
 * hook that switches the window's tab is shared state, held in a single static object.
 */
#include "exchange/diseno_personalizado.h"

#include "app/settings.h"
#include "counts/planilla.h"
#include "platform/companion/globales.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

namespace exchange {

namespace {

void deniegaDiseno(const QString& motivo) {
    avisoUsuario(motivo + QStringLiteral("\r\nAcción Denegada!!!\r\nVerifíquelo y vuelva a intentarlo."));
}

// The qualifier index is stored as one character; beyond these it would
// not be a plain character of the settings text.
constexpr int kCalificadorMinimo = -1;
constexpr int kCalificadorMaximo = 999;

} // namespace

void avisoUsuario(const QString& texto, bool critico) {
    ui::msgBox(texto, ui::Buttons::OK, critico ? ui::Icon::Critical : ui::Icon::Information,
               QStringLiteral("Aviso al Usuario"));
}

VentanaPersonalizada& ventanaPersonalizada() {
    static VentanaPersonalizada v;
    return v;
}

// A row's index here is the box index used across the layout: campo::Articulo is 1,
// campo::Ubicacion is 8, and d.campos and d.posiciones are read by the same index. Moving a row
// would give a box another box's caption and column. The field code is the index minus one, so
// Depósito has -1 and Ubicación 7.
const std::array<CampoDiseno, 9>& camposDiseno() {
    static const std::array<CampoDiseno, 9> campos{{
        {QStringLiteral("Depósito"), QStringLiteral("IdDeposito"), -1, QStringLiteral("IdDepositoM")},
        {QStringLiteral("Artículo"), QStringLiteral("IdArticulo"), 0, QStringLiteral("IdArticuloM")},
        {QStringLiteral("Descripción"), QStringLiteral("Descripcion"), 1, QStringLiteral("DescripcionM")},
        {QStringLiteral("Unidad de Medida"), QStringLiteral("IdUnidad"), 2, QStringLiteral("idUnidadM")},
        {QStringLiteral("Stock"), QStringLiteral("Stock"), 3, QStringLiteral("StockM")},
        {QStringLiteral("Conteo 1"), QStringLiteral("Conteo1"), 4, QStringLiteral("conteo1M")},
        {QStringLiteral("Conteo 2"), QStringLiteral("Conteo2"), 5, QStringLiteral("Conteo2M")},
        {QStringLiteral("Diferencia"), QStringLiteral("Diferencia"), 6, QStringLiteral("DiferenciaM")},
        {QStringLiteral("Ubicación"), QStringLiteral("Ubicacion"), 7, QStringLiteral("UbicacionM")},
    }};
    return campos;
}

std::vector<int> camposEnArchivo(const counts::DisenoInterfaz& d) {
    // Slots are indexed by position minus one and hold the box found there, so a later box
    // overwrites an earlier one at the same position. With Artículo (box 1) at '2' and Conteo 1
    // (box 5) at '1', lugar starts 5, 1 and the result is {5, 1}.
    std::array<int, 9> lugar;
    lugar.fill(-1);
    for (size_t i = 0; i < d.campos.size(); ++i) {
        // digitValue() gives -1 for a character that is not a digit, so an unset position fails
        // the range test just as '0' does.
        const int pos = d.posiciones[i].digitValue();
        if (d.campos[i] && pos >= 1 && pos <= 9)
            lugar[size_t(pos - 1)] = int(i);
    }
    std::vector<int> orden;
    // Stops before the ninth slot, which is how position 9 is left out; empty slots are skipped,
    // so positions 1 and 4 give two adjacent entries.
    for (int p = 0; p < 8; ++p) {
        if (lugar[size_t(p)] >= 0)
            orden.push_back(lugar[size_t(p)]);
    }
    return orden;
}

bool esDelimitado(const counts::DisenoInterfaz& d) {
    return d.tipoDatos[0];
}

QString separadorDe(const counts::DisenoInterfaz& d) {
    // "Otro" wins even when its text is empty; the options below are then not looked at, and
    // ValidaCfgInterfaz refuses the delimited layout.
    if (d.otroSeparador)
        return d.separador;
    static const char16_t opciones[] = {u'\t', u';', u','};
    for (size_t i = 0; i < d.separadores.size(); ++i) {
        if (d.separadores[i])
            return QString(QChar(opciones[i]));
    }
    return {};
}

QString calificadorDe(const counts::DisenoInterfaz& d) {
    switch (d.calificador) {
    case 0: return QStringLiteral("'");
    case 1: return QStringLiteral("''");
    default: return {};
    }
}

std::optional<QString> anchoDe(const counts::DisenoInterfaz& d, int indice,
                               const std::optional<std::array<QString, 8>>& defecto) {
    // Ubicación is index 8, one past the eight default widths, so it is answered from its own
    // field before the array indexing below.
    if (indice == campo::Ubicacion)
        return d.anchoUbicacion;
    if (indice < 0 || indice >= int(d.anchos.size()))
        return std::nullopt;
    if (d.anchos[size_t(indice)])
        return d.anchos[size_t(indice)];
    if (defecto)
        return (*defecto)[size_t(indice)];
    return std::nullopt;
}

bool ValidaCfgInterfaz(const counts::DisenoInterfaz& d) {
    if (!d.campos[campo::Articulo]) {
        deniegaDiseno(QStringLiteral(
            "La Interface de Exportación - Importación requiere el Campo Artículo Obligatoriamente."));
        return false;
    }
    if (!d.campos[campo::Conteo1] && !d.campos[campo::Conteo2]) {
        deniegaDiseno(QStringLiteral("La Interface de Exportación - Importación requiere al menos un de los dos campos "
                                     "de Conteo de forma Obligatoria."));
        return false;
    }
    if (esDelimitado(d)) {
        const QString sep = separadorDe(d);
        if (sep.isEmpty()) {
            deniegaDiseno(QStringLiteral("Un archivo delimitado requiere un separador de campos."));
            return false;
        }
        const QString decimal = vexalon2::gControles().SeparadorDecimal();
        // With both marks a comma, a count of 1,5 would read as two fields. An empty decimal mark
        // skips the comparison.
        if (!decimal.isEmpty() && sep == decimal) {
            deniegaDiseno(QStringLiteral("El separador de campos no puede ser el separador decimal (\"%1\").").arg(decimal));
            return false;
        }
    }
    if (d.calificador < kCalificadorMinimo || d.calificador > kCalificadorMaximo) {
        deniegaDiseno(QStringLiteral("El calificador de texto elegido no es válido."));
        return false;
    }
    return true;
}

QString claveDiseno(qint64 planilla) {
    return QStringLiteral("PLNV") + QString::number(planilla) + QStringLiteral("EI");
}

bool GrabaCfgInterfaz(counts::Planilla& p, const counts::DisenoInterfaz& d) {
    if (!ValidaCfgInterfaz(d))
        return false;
    // A sheet without a number has no key to save under: the result is false, with no message.
    const auto n = p.numero();
    if (!n)
        return false;
    // The layout belongs to the sheet: it is written through the gate every
    // write into the sheet goes through, in one unit with its check, so that
    // a sheet deleted, closed or taken by another workstation meanwhile gets
    // no layout (which a later sheet of its number would open with).
    const QString clave = claveDiseno(*n);
    const QString grupo = QString::fromLatin1(app::kGrupoDatos);
    const QString noGuardada = QStringLiteral("\r\nNo se guardó la configuración de Exportación - Importación.");
    bool grabada = false;
    try {
        counts::EscrituraPlanilla unidad = p.escritura(*n, p.admiteAbierta());
        if (const QString motivo = unidad.abre(); !motivo.isEmpty()) {
            p.aplicaRechazo(unidad.rechazo());
            avisoUsuario(motivo + noGuardada, true);
            return false;
        }
        // Written untrimmed: a width typed with a trailing blank reads back as typed.
        grabada = app::grabaConfiguracion(p.base(), app::sqlGrabaDfg(clave, grupo, app::tablaConfiguracion()), clave,
                                          vb::Value(counts::EscribeDisenoInterfaz(d)), QString(), false, grupo, false,
                                          false);
        // Confirmed only when the write reported success; the refusal, the exception and the false
        // result all leave without reaching this call.
        if (grabada)
            unidad.confirma();
    } catch (const core::VbError& e) {
        avisoUsuario(p.fallaAjena(e, *n).value_or(e.description()) + noGuardada, true);
        return false;
    }
    if (!grabada) {
        avisoUsuario(QStringLiteral("No se pudo guardar la configuración de Exportación - Importación.\r\n"
                                    "La configuración anterior quedó como estaba."),
                     true);
        return false;
    }
    avisoUsuario(QStringLiteral("La configuración de Exportación - Importación se guardó correctamente."));
    p.diseno = d;
    p.diseno.guardado = true;
    p.diseno.valido = true;
    p.ModoAlta = false;
    p.ModoModificacion = true;
    if (ventanaPersonalizada().muestraPestana)
        ventanaPersonalizada().muestraPestana(0);
    return true;
}

counts::DisenoInterfaz LeeCfgInterfaz(qint64 planilla) {
    return counts::LeeDisenoInterfaz(app::Cfg(claveDiseno(planilla)));
}

} // namespace exchange

// Closing a count sheet: two confirmations, the warning about articles that
// stand in other open sheets of the depot, the "AJP" number, one stock
// posting per line with a difference and the sheet marked closed, all in
// one transaction on the main connection.
#include "counts/cierre.h"

#include "app/display.h"
#include "app/globals.h"
#include "app/settings.h"
#include "counts/sentencias.h"
#include "counts/transaccion_cierre.h"
#include "db/quoting.h"
#include "db/sesiones.h"
#include "documents/clscmncptes.h"
#include "documents/posting.h"
#include "documents/posting_comun.h"
#include "numbering/numeracion.h"
#include "platform/companion/globales.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/text.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

namespace counts {

namespace {

constexpr char kTituloAtencionCierre[] = "ATENCIÓN";
constexpr char kTituloAvisoCierre[] = "Aviso al Usuario";
constexpr ctl::VbColor kRojoCierre = 255;
// Lines read and posted at a time: enough that a stretch's query costs
// little beside its posting, few enough that a large sheet's lines and
// their articles never sit in memory whole.
constexpr int kLineasPorTramo = 2000;
// Lines handed to the stock posting in one call at most.
constexpr int kLineasPorTanda = 256;
// Cells of the hidden grid's row that the stock posting writes back
// (coefficient, equivalent unit, size flag, base quantity, base confirmed).
constexpr int kCeldasQueEscribeElPosteo[] = {documents::colstk::Coeficiente, documents::colstk::UnidadEquiv,
                                             documents::colstk::PideTalle, documents::colstk::CantidadBase,
                                             documents::colstk::BaseConfirmada};

QString cierreCodigo(const QString& codigo, int ancho) {
    return vexalon2::gUtiles().CompletaCodigo(codigo.trimmed(), ancho);
}

// Guards against a second start while a closing runs (the window gives the
// message loop a turn during the posting).
bool gCerrando = false;

void avisoNoCerrable(const QString& numero) {
    ui::msgBox(QStringLiteral("IMPOSIBLE CERRAR LA PLANILLA NÚMERO: ") + numero + QStringLiteral("\r\nNO TIENE CONTENIDO!!!"),
               ui::Buttons::OK, ui::Icon::Information, QString::fromUtf8(kTituloAvisoCierre));
}

void avisoFalloCierre() {
    ui::msgBox(QStringLiteral("Se produjo un error al grabar el movimiento de stock"), ui::Buttons::OK,
               ui::Icon::Critical, QStringLiteral("Atencion"));
}

// The state of the sheet's header; false (and the user told) when it may
// not be closed.
bool cierrePermitido(ado::Connection& cn, qint64 n, const QString& numero) {
    ado::Recordset rs = cn.Execute(sqlEstadoPlanilla(n));
    if (rs.State() != ado::adStateOpen || rs.Eof()) {
        avisoNoCerrable(numero);
        return false;
    }
    const vb::Value fin = rs.Fields(QStringLiteral("FINALIZADA")).Value();
    const vb::Value estado = rs.Fields(QStringLiteral("CONSOLIDADO")).Value();
    const int consolidado = estado.isNull() ? 0 : int(estado.toDouble());
    const QString ajuste = rs.Fields(QStringLiteral("AJUSTESTOCK")).Value().text().trimmed();
    rs.Close();
    const bool finalizada = !fin.isNull() && fin.toDouble() != 0;
    if (consolidado == -2) {
        ui::msgBox(QStringLiteral("La planilla número: %1 tiene un cierre en curso o sin terminar (ajuste %2).\r\n"
                                  "No se puede cerrar de nuevo.")
                       .arg(numero, ajuste),
                   ui::Buttons::OK, ui::Icon::Exclamation, QString::fromUtf8(kTituloAvisoCierre));
        return false;
    }
    if (finalizada || consolidado > 0) {
        ui::msgBox(QStringLiteral("La planilla número: %1 ya fue %2; no se puede cerrar de nuevo.")
                       .arg(numero, consolidado > 0 ? QStringLiteral("consolidada en la planilla %1").arg(consolidado)
                                                    : QStringLiteral("cerrada")),
                   ui::Buttons::OK, ui::Icon::Exclamation, QString::fromUtf8(kTituloAvisoCierre));
        return false;
    }
    return true;
}

bool confirmaCierre(const QString& texto) {
    return ui::msgBox(texto, ui::Buttons::YesNo, ui::Icon::Question, QString::fromUtf8(kTituloAtencionCierre)) == ui::Yes;
}

// The articles of the sheet's lines that stand in other open sheets of the
// depot: the grid rows holding them are marked red and the user may stop
// to look. True when the closing goes on.
bool controlOtrasPlanillas(Planilla& p, ado::Connection& cn, qint64 n, const OpcionesCierre& o) {
    if (o.estado)
        o.estado(QStringLiteral("Validando..."));
    const QString deposito = cierreCodigo(p.IdDeposito, 4);
    {
        // Most often no other sheet of the depot is open: the pairing of
        // every line with the other sheets' lines is then not worth reading.
        ado::Recordset rs = cn.Execute(sqlHayOtrasPlanillasAbiertas(n, deposito));
        if (rs.State() == ado::adStateOpen && rs.Eof())
            return true;
    }
    QStringList lista;
    std::set<QString> articulos;
    {
        ado::Recordset rs = cn.Execute(sqlOtrasPlanillasAbiertas(n, deposito));
        qint64 lineaAnterior = -1;
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
            const qint64 linea = qint64(rs.Fields(QStringLiteral("ID")).Value().toDouble());
            if (linea == lineaAnterior)
                continue;   // an article found in several sheets lists the first one
            lineaAnterior = linea;
            articulos.insert(rs.Fields(QStringLiteral("IDARTICULO")).Value().text().toUpper());
            const QString otra = rs.Fields(QStringLiteral("IDINVENTARIO")).Value().text().trimmed();
            for (qsizetype i = lista.size() - 1; i >= 0; --i)
                if (lista.at(i).compare(otra, Qt::CaseInsensitive) == 0)
                    lista.removeAt(i);
            lista << otra;
        }
    }
    if (lista.isEmpty())
        return true;
    ctl::FlexGrid& g = p.grilla();
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        if (!articulos.count(cierreCodigo(g.TextMatrix(r, col::Articulo), 25).toUpper()))
            continue;
        g.setRow(r);
        g.setCol(col::Articulo);
        g.setCellBackColor(kRojoCierre);
    }
    const QString texto =
        QStringLiteral("Los artículos correspondientes al depósito seleccionado se encuentran en ")
        + (lista.size() == 1 ? QStringLiteral("la planilla nro: ") : QStringLiteral("las planillas nros: "))
        + lista.join(QStringLiteral(", ")) + QStringLiteral(".\r\n")
        + QStringLiteral("Se los han marcado en rojo para su control, si ajusta esta planilla no se tiene en cuenta el "
                         "conteo del mismo articulo en las otras planillas ingresada\r\n\r\n")
        + QStringLiteral("-Desea verificar los datos antes de grabar...?");
    return ui::msgBox(texto, ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Aviso al Operador")) != ui::Yes;
}

QString cierreTexto(const ado::Field& f) {
    const vb::Value v = f.Value();
    return v.isNull() || v.isEmpty() ? QString() : v.text();
}

// The line's article code for the posting's grid. The posting reads the
// cell through its stored form of 25 characters; a code stored as digits
// right-aligned to that width is that form already and goes as it stands,
// without trimming it here for the posting to align it again. Any other
// code goes trimmed.
QString articuloCierre(const QString& leido) {
    constexpr qsizetype kAncho = 25;
    if (leido.size() == kAncho) {
        qsizetype i = 0;
        while (i < kAncho && leido.at(i) == QLatin1Char(' '))
            ++i;
        bool digitos = i < kAncho;
        for (qsizetype j = i; digitos && j < kAncho; ++j)
            digitos = leido.at(j) >= QLatin1Char('0') && leido.at(j) <= QLatin1Char('9');
        if (digitos)
            return leido;
    }
    return leido.trimmed();
}

// The text of an amount for the grid, the last one kept: most lines of a
// sheet repeat their neighbour's cost.
class TextoDeImporte {
public:
    const QString& operator()(double valor) {
        if (!hay_ || valor != valor_ || std::signbit(valor) != std::signbit(valor_)) {
            texto_ = documents::posting::textoNumero(valor);
            valor_ = valor;
            hay_ = true;
        }
        return texto_;
    }

private:
    bool hay_ = false;
    double valor_ = 0;
    QString texto_;
};

// The keys a query gives, in its order.
std::vector<qint64> clavesDe(ado::Connection& cn, const QString& consulta) {
    std::vector<qint64> claves;
    ado::Recordset rs = cn.Execute(consulta);
    if (rs.State() != ado::adStateOpen)
        return claves;
    const ado::Field id = rs.Fields(0L);
    for (; !rs.Eof(); rs.MoveNext())
        claves.push_back(qint64(id.Value().toDouble()));
    return claves;
}

// How many lines there are to post (one per row the lines' query gives)
// and the first and last of their keys.
struct LineasAPostear {
    size_t cuantas = 0;
    qint64 primera = 0, ultima = -1;
};

LineasAPostear lineasDe(ado::Recordset& rs) {
    LineasAPostear l;
    if (rs.State() != ado::adStateOpen || rs.Eof())
        return l;
    const vb::Value cuantas = rs.Fields(0L).Value();
    l.cuantas = cuantas.isNull() ? 0 : size_t(cuantas.toDouble());
    if (l.cuantas) {
        l.primera = qint64(rs.Fields(1L).Value().toDouble());
        l.ultima = qint64(rs.Fields(2L).Value().toDouble());
    }
    return l;
}

LineasAPostear cuentaLineasCierre(ado::Connection& cn, qint64 n) {
    // On SQLite, when the sheet holds about as many lines as the master
    // holds articles (a sheet loaded with the whole depot), the lines are
    // counted by the sheet's index alone, and whether any of their articles
    // is missing from the master is asked by walking both indexes side by
    // side: cheaper than seeking every line's article in the master. The
    // master's key admits one row per code, so with none missing the count
    // and the keys are the same. With one missing, the lines are counted
    // with their master rows, as they are read.
    if (cn.engine() == sql::Engine::SQLite) {
        ado::Recordset rs = cn.Execute(sqlCuentaLineasHoja(n));
        const LineasAPostear todas = lineasDe(rs);
        if (todas.cuantas == 0)
            return todas;
        const vb::Value maestro = rs.Fields(3L).Value();
        rs.Close();
        if (maestro.isNull() || double(todas.cuantas) * 4 >= maestro.toDouble()) {
            ado::Recordset faltan = cn.Execute(sqlArticulosSinMaestro(n));
            if (faltan.State() == ado::adStateOpen && faltan.Eof())
                return todas;
        }
    }
    ado::Recordset rs = cn.Execute(sqlCuentaLineasCierre(n));
    return lineasDe(rs);
}

// The lines a query of the lines gives (the whole sheet, read in one
// statement on a server), read to their end and counted in `leidas`; what the posting
// reads of their articles goes to `articulos`, so that it does not read the
// master once per line. The lines are then walked in the recordset itself.
ado::Recordset leeLineasCierre(ado::Connection& cn, const QString& consulta,
                               documents::ArticulosPrecargadosStock& articulos, size_t& leidas) {
    ado::Recordset rs = cn.Execute(consulta);
    leidas = 0;
    if (rs.State() != ado::adStateOpen)
        return rs;
    const ado::Field maestro = rs.Fields(QStringLiteral("IDARTICULO_MAESTRO")),
                     cuenta = rs.Fields(QStringLiteral("CUENTAPROVEEDOR")),
                     costo = rs.Fields(QStringLiteral("COSTO_MAESTRO"));
    for (; !rs.Eof(); rs.MoveNext(), ++leidas)
        articulos.agrega(maestro.Value().text(), cuenta.Value(), costo.Value());
    if (leidas)
        rs.MoveFirst();
    return rs;
}

// The adjustment's accounting entries (and, where they were not kept
// aside, its stock rows), written under the stand-in number, take the
// number taken at the end. They go a stretch at a time by their keys.
void renumeraAjuste(ado::Connection& cn, const QString& provisional, const QString& sucNroLetra, size_t tramo,
                    bool filasStock) {
    const auto porTramos = [&](const QString& consulta, auto sentencia) {
        const std::vector<qint64> claves = clavesDe(cn, consulta);
        for (size_t desde = 0; desde < claves.size(); desde += tramo)
            cn.Execute(sentencia(sucNroLetra, claves, desde, std::min(claves.size(), desde + tramo)), nullptr,
                       ado::adExecuteNoRecords);
    };
    if (filasStock)
        porTramos(sqlFilasAjusteProvisional(provisional), sqlNumeraFilasAjuste);
    porTramos(sqlAsientosAjusteProvisional(provisional), sqlNumeraAsientosAjuste);
}

// The name of the session's table the adjustment's stock rows wait in on a
// server (one closing at a time per session: the table lives and dies with
// the closing's transaction).
const QString& filasAjusteAparte() {
    static const QString nombre = QStringLiteral("CIERRE_FILAS_AJUSTE");
    return nombre;
}

// The columns of the rows kept aside that go to V_MV_STOCK: all but the key.
QStringList columnasFilasAparte(ado::Connection& cn) {
    QStringList columnas;
    ado::Recordset rs = cn.Execute(QStringLiteral("SELECT * FROM ") + filasAjusteAparte() + QStringLiteral(" WHERE 1 = 0"));
    const ado::Fields campos = rs.Fields();
    for (long i = 0; i < campos.Count(); ++i) {
        const QString c = campos.Item(i).Name();
        if (c.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0)
            columnas << c;
    }
    rs.Close();
    return columnas;
}

// A failure inside the transaction, already told to the user or to tell.
struct FalloCierre {
    QString detalle;            // shown before the failure message when not empty
    bool sinAvisoGeneral = false;   // the detail says it all: no stock-error message after it
};

// The session's table for the rows kept aside, in the closing's
// transaction. The statement is the server's own: the program's dialect has
// no temporary tables.
void creaFilasAparte(ado::Connection& cn) {
    QSqlQuery q(cn.database());
    if (!q.exec(sqlCreaFilasAjusteAparte()))
        throw FalloCierre{q.lastError().text()};
}

bool esEsperaVencida(ado::Connection& cn) {
    return cn.Errors().Count() > 0 && cn.Errors().Item(0).NativeError() == ado::native::LockTimeout;
}

// The holders (as the sheets' lock rows name them) of the other
// workstations now in the middle of a closing or a posting.
QStringList quienesCierran(ado::Connection& cn) {
    QStringList quienes;
    const QStringList sesiones = db::sesionesEscribiendo(
        cn, {QStringLiteral("v_ta_cpte"), QStringLiteral("pl_contarioscab"), QStringLiteral("v_mv_stock")});
    for (const QString& s : sesiones) {
        try {
            ado::Recordset rs = cn.Execute(QStringLiteral("SELECT DISTINCT USUARIO FROM AUX_BLOQUEO_SESION WHERE SESION = ")
                                           + db::quoteText(s));
            for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
                const QString u = rs.Fields(0).Value().text().trimmed();
                if (!u.isEmpty() && !quienes.contains(u, Qt::CaseInsensitive))
                    quienes << u;
            }
        } catch (const core::VbError&) {
            cn.Errors().Clear();
        }
    }
    return quienes;
}

// Another workstation holds what this closing needs (the number book, the
// sheet or its stock rows) past the wait the session allows.
FalloCierre otroCierreEnCurso(ado::Connection& cn, const QString& numero, bool mismaPlanilla) {
    cn.Errors().Clear();
    // The transaction is spoilt: end it before asking the server who holds what.
    try {
        cn.RollbackTrans();
    } catch (const core::VbError&) {
        cn.Errors().Clear();
    }
    const QStringList quienes = quienesCierran(cn);
    const QString quien = quienes.isEmpty() ? QStringLiteral("otra estación de trabajo")
                                            : QStringLiteral("la estación de trabajo ") + quienes.join(QStringLiteral(", "));
    const QString que = mismaPlanilla ? QStringLiteral("La planilla número: %1 se está cerrando en este momento en %2.")
                                            .arg(numero, quien)
                                      : QStringLiteral("En este momento se está cerrando otra planilla en %1.").arg(quien);
    return FalloCierre{que + QStringLiteral("\r\nEspere a que termine y vuelva a intentar el cierre de la planilla "
                                           "número: %1; no se grabó nada.")
                                 .arg(numero),
                       true};
}

// The rows kept aside go to V_MV_STOCK under the number taken, in the order
// they were posted. The database checks them only here: a row it refuses is
// told as the posting tells a refused row, and the closing goes back whole.
void pasaFilasAjuste(ado::Connection& cn, const QString& numero, const QString& sucNroLetra,
                     const QStringList& columnas) {
    try {
        cn.Execute(sqlPasaFilasAjuste(sucNroLetra, columnas), nullptr, ado::adExecuteNoRecords);
    } catch (const core::VbError& e) {
        if (esEsperaVencida(cn))
            throw otroCierreEnCurso(cn, numero, false);
        ui::msgBox(e.description(), ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador"));
        throw FalloCierre{};
    }
}

// What stands for the adjustment's number in the rows written before the
// number is taken: no branch is "PLNV", so it is no document's number, and
// only one closing of a sheet runs at a time (the sheet's header row is
// held from the first statement on).
QString numeroProvisional(qint64 n) { return QStringLiteral("PLNV") + numeroBloqueo(n) + QStringLiteral("~"); }

// The "AJP" number, taken in the caller's transaction; its parts in
// `sucNroLetra`.
void tomaNumeroAjuste(ado::Connection& cn, const QString& numero, QString& sucNroLetra) {
    QString suc, num, letra;
    bool cambio = false;
    const numbering::Eleccion e =
        numbering::ReservaNroComprobante(QStringLiteral("AJP"), suc, num, letra, cambio, app::gUNegocio);
    if (e != numbering::Eleccion::Elegido) {
        if (esEsperaVencida(cn))
            throw otroCierreEnCurso(cn, numero, false);
        throw FalloCierre{QStringLiteral("No se pudo tomar un número de comprobante AJP.")};
    }
    sucNroLetra = suc + num + letra;
}

// The posting of every line and the closing mark, inside the caller's
// transaction. The document number in `sucNroLetra`.
//
// On a server engine the number book is touched only at the end, just
// before the commit: a workstation closing another sheet at the same time
// waits for it a moment at most, not for the whole posting. The stock rows
// wait in a table of the session and go to V_MV_STOCK under the number in
// one statement at the end; the accounting entries go under a stand-in
// number and take the real one at the end. SQLite holds
// the whole database from the transaction's first write (the mark below)
// to its commit, so the number taken first holds nothing longer there: the
// rows are written under it directly, with no second pass over them.
bool posteaPlanilla(Planilla& p, ado::Connection& cn, qint64 n, const QString& numero, const OpcionesCierre& o,
                    QString& sucNroLetra, bool& sinLineas) {
    const QString provisional = numeroProvisional(n);
    long filas = 0;
    try {
        cn.Execute(sqlMarcaPosteando(n, provisional), &filas, ado::adExecuteNoRecords);
    } catch (const core::VbError&) {
        if (esEsperaVencida(cn))
            throw otroCierreEnCurso(cn, numero, true);
        throw;
    }
    if (filas != 1)
        throw FalloCierre{QStringLiteral("La planilla número: %1 fue cerrada o consolidada por otra estación de trabajo "
                                         "mientras se preparaba este cierre; no se grabó nada.")
                              .arg(numero),
                          true};

    // SQLite reads the lines a stretch of their keys at a time, so that a
    // large sheet's lines and their articles never sit in memory whole. A
    // server would join each stretch's list of keys to the article master by
    // scanning the whole master: there the sheet is read in one statement
    // (the server, not this program, holds what it has not sent yet).
    const bool numeroAlFinal = cn.engine() != sql::Engine::SQLite;
    const bool enUnaLectura = numeroAlFinal && o.lineasPorTramo <= 0;
    LineasAPostear rango;
    std::optional<documents::ArticulosPrecargadosStock> articulosHoja;
    ado::Recordset hoja;
    size_t cuantas = 0;
    if (enUnaLectura) {
        articulosHoja.emplace();
        hoja = leeLineasCierre(cn, sqlLineasCierre(n), *articulosHoja, cuantas);
    } else {
        rango = cuentaLineasCierre(cn, n);
        cuantas = rango.cuantas;
    }
    if (cuantas == 0) {
        sinLineas = true;
        return false;
    }

    // The number is taken once there is something to post: a sheet without
    // lines is told so, whatever the number book holds.
    if (!numeroAlFinal)
        tomaNumeroAjuste(cn, numero, sucNroLetra);
    const QString documento = numeroAlFinal ? provisional : sucNroLetra;

    const QString motivo = o.motivo ? *o.motivo : app::Cfg(QStringLiteral("MotivoStockInventario"));
    const QString deposito = cierreCodigo(p.IdDeposito, 4);
    documents::ClsCmnCptes doc;
    // The stock rows go several to a statement, not one round trip each.
    doc.AgrupaFilasStock(true);
    // On PostgreSQL they are written where nothing checks or indexes them
    // (nor logs them), as nothing in the closing reads them back, and are
    // checked once, when they go to V_MV_STOCK. Another server keeps them in
    // V_MV_STOCK under the stand-in number and renumbers them at the end.
    const bool filasAparte = cn.engine() == sql::Engine::PostgreSQL;
    QStringList columnasAparte;
    if (filasAparte) {
        creaFilasAparte(cn);
        columnasAparte = columnasFilasAparte(cn);
        doc.TablaFilasStock(filasAjusteAparte());
    }
    ctl::FlexGrid g;
    g.setCols(120);
    g.setRows(2);
    app::Dll_Display& cartel = app::gCartel();
    QElapsedTimer reloj;
    reloj.start();
    qint64 ultimoTurno = -1000;
    const QString total = QString::number(cuantas);
    const size_t tramo = size_t(std::max(1, o.lineasPorTramo > 0 ? o.lineasPorTramo : kLineasPorTramo));
    // A step of the posting that failed has told the user why; a lock waited
    // for in vain is another workstation's close.
    const auto compruebaPosteo = [&](auto paso) {
        bool hayError = false;
        paso(hayError);
        if (hayError) {
            if (esEsperaVencida(cn))
                throw otroCierreEnCurso(cn, numero, false);
            throw FalloCierre{};
        }
    };
    float secuencia = 0;
    TextoDeImporte textoCosto;
    size_t i = 0;
    // On SQLite consecutive lines that each write one stock row go to the
    // posting together, one grid row each: the posting numbers them on from
    // the first one's sequence, as it numbers each line handed alone, and
    // its own set-up is done once for them all. A line that writes no row
    // ends the batch (the lines keep their sequence). Automatic lots and
    // production inputs are taken once per call of the posting: with them
    // every line goes alone.
    const auto esSi = [](const char* clave) {
        return documents::posting::igualesTexto(vb::Trim(app::Cfg(QString::fromLatin1(clave))), QLatin1String("SI"));
    };
    const bool enTandas = !numeroAlFinal && !esSi("AsignacionAutomaticaDeLoteING") && !esSi("CargaInsumosProduccion")
                          && !esSi("DescargaInsumosProduccion");
    int enTanda = 0;
    float secuenciaTanda = 0;
    const auto posteaTanda = [&] {
        if (enTanda == 0)
            return;
        g.setRows(enTanda + 1);
        compruebaPosteo([&](bool& hayError) {
            doc.ActualizaStockAjuste(g, documento, p.Fecha, deposito, motivo, p.IdInventario, secuenciaTanda, hayError);
        });
        enTanda = 0;
    };
    // The stretches go by ranges of `tramo` keys: a range holds at most that
    // many lines, whichever of its keys are the sheet's.
    qint64 clave = rango.primera;
    for (bool primera = true; enUnaLectura ? primera : clave <= rango.ultima; primera = false) {
        std::optional<documents::ArticulosPrecargadosStock> articulos;
        ado::Recordset lineas;
        if (enUnaLectura) {
            lineas = std::move(hoja);
        } else {
            const qint64 hasta = rango.ultima - clave < qint64(tramo) ? rango.ultima : clave + qint64(tramo) - 1;
            // Rows a server is still writing fail in the posting's own words,
            // not in the next stretch's reading.
            if (!primera)
                compruebaPosteo([&](bool& hayError) { doc.EsperaFilasStock(hayError); });
            // Each line's master row goes to the posting as the line comes
            // (below): the stretch is read once, as it is posted.
            articulos.emplace();
            lineas = cn.Execute(sqlLineasCierre(n, clave, hasta));
            clave = hasta + 1;
        }
        if (lineas.State() != ado::adStateOpen)
            continue;
        const ado::Field campoArticulo = lineas.Fields(QStringLiteral("IDARTICULO")),
                         campoDescripcion = lineas.Fields(QStringLiteral("DESCRIPCION")),
                         campoUnidad = lineas.Fields(QStringLiteral("IDUNIDAD")),
                         campoDiferencia = lineas.Fields(QStringLiteral("DIFERENCIA")),
                         campoCosto = lineas.Fields(QStringLiteral("COSTO"));
        std::optional<ado::Field> campoMaestro, campoCuenta, campoCostoMaestro;
        if (articulos) {
            campoMaestro = lineas.Fields(QStringLiteral("IDARTICULO_MAESTRO"));
            campoCuenta = lineas.Fields(QStringLiteral("CUENTAPROVEEDOR"));
            campoCostoMaestro = lineas.Fields(QStringLiteral("COSTO_MAESTRO"));
        }
        for (; !lineas.Eof(); ++i, lineas.MoveNext()) {
            secuencia += 1;
            // The display and the message loop get a turn a few times a second,
            // not once per line: a large sheet would spend its time drawing.
            if (reloj.elapsed() - ultimoTurno >= 100 || i + 1 == cuantas) {
                ultimoTurno = reloj.elapsed();
                if (o.estado)
                    o.estado(QStringLiteral("Actualizando de Stock... %1 de %2").arg(i + 1).arg(total));
                ui::port().processEvents();
                bool cancelado = false;
                cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Actualizando Ajuste de Stock")),
                                     vb::Value(QStringLiteral("Espere un momento.")),
                                     vb::Value(cierreTexto(campoDescripcion).trimmed()));
            }
            const vb::Value diferencia = campoDiferencia.Value();
            if (diferencia.isNull() || diferencia.isEmpty() || diferencia.toDouble() == 0) {
                posteaTanda();
                continue;
            }
            const vb::Value costo = campoCosto.Value();
            const QString articulo = articuloCierre(cierreTexto(campoArticulo));
            const QString cantidad = documents::posting::textoNumero(diferencia.toDouble());
            // A line the posting writes no row for (no code, or a difference
            // that is no amount) goes alone.
            const bool unaFila = enTandas && !articulo.isEmpty()
                                 && documents::posting::importe(cantidad) != vb::Currency();
            if (!unaFila)
                posteaTanda();
            const int fila = enTanda + 1;
            if (fila >= g.Rows())
                g.setRows(fila + 1);
            // The row starts empty; besides the five cells of the line only those
            // the posting itself fills are left over from the line before.
            for (int c : kCeldasQueEscribeElPosteo)
                g.setTextMatrix(fila, c, QString());
            g.setTextMatrix(fila, documents::colstk::Articulo, articulo);
            g.setTextMatrix(fila, documents::colstk::Descripcion, cierreTexto(campoDescripcion).trimmed());
            g.setTextMatrix(fila, documents::colstk::Unidad, cierreTexto(campoUnidad));
            g.setTextMatrix(fila, documents::colstk::Cantidad, cantidad);
            g.setTextMatrix(fila, documents::colstk::Costo,
                            costo.isNull() || costo.isEmpty() ? QString() : textoCosto(costo.toDouble()));
            if (articulos) {
                if (unaFila)
                    articulos->agrega(campoMaestro->Value().text(), campoCuenta->Value(), campoCostoMaestro->Value());
                else
                    articulos->fijaActual(campoMaestro->Value().text(), campoCuenta->Value(),
                                          campoCostoMaestro->Value());
            }
            if (enTanda == 0)
                secuenciaTanda = secuencia;
            ++enTanda;
            if (!unaFila || enTanda == kLineasPorTanda)
                posteaTanda();
        }
        // The stretch's lines are posted while its articles are at hand.
        posteaTanda();
    }
    compruebaPosteo([&](bool& hayError) { doc.GrabaFilasStock(hayError); });
    bool cancelado = false;
    cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Cerrando Planilla")),
                         vb::Value(QStringLiteral("Espere un momento.")), vb::Value(QStringLiteral("...")));

    if (numeroAlFinal)
        tomaNumeroAjuste(cn, numero, sucNroLetra);
    if (o.estado)
        o.estado(QStringLiteral("Cerrando Planilla... AJP ") + sucNroLetra.left(4) + QLatin1Char(' ')
                 + sucNroLetra.mid(4, 8) + QLatin1Char(' ') + sucNroLetra.mid(12, 1));
    if (filasAparte)
        pasaFilasAjuste(cn, numero, sucNroLetra, columnasAparte);
    if (numeroAlFinal)
        renumeraAjuste(cn, provisional, sucNroLetra, tramo, !filasAparte);
    cn.Execute(sqlCierraCabecera(n, sucNroLetra), &filas, ado::adExecuteNoRecords);
    if (filas != 1)
        throw FalloCierre{QStringLiteral("La planilla número: %1 no se pudo marcar como cerrada.").arg(n)};
    return true;
}

} // namespace

// ---- Statements ------------------------------------------------------------------

namespace {

// "k1,k2,…" of ids[desde] … ids[hasta - 1], a key repeated next to itself once.
QString listaClaves(const std::vector<qint64>& ids, size_t desde, size_t hasta) {
    QString lista;
    lista.reserve(qsizetype(hasta - desde) * 8);
    for (size_t k = desde; k < hasta; ++k) {
        if (k > desde && ids[k] == ids[k - 1])
            continue;
        if (!lista.isEmpty())
            lista += QLatin1Char(',');
        lista += QString::number(ids[k]);
    }
    return lista;
}

} // namespace

QString sqlOtrasPlanillasAbiertas(qint64 planilla, const QString& deposito4) {
    const QString n = QString::number(planilla);
    return QStringLiteral("SELECT l.ID, l.IDARTICULO, o.IDINVENTARIO FROM PL_CONTARIOS l INNER JOIN PL_CONTARIOS o "
                          "ON o.IDARTICULO = l.IDARTICULO INNER JOIN PL_CONTARIOScab c ON c.IDINVENTARIO = o.IDINVENTARIO "
                          "WHERE l.IDINVENTARIO = ")
           + n + QStringLiteral(" AND ISNULL(l.DIFERENCIA, 0) <> 0 AND o.IDINVENTARIO <> ") + n
           + QStringLiteral(" AND c.FINALIZADA = 0 AND LTRIM(RTRIM(c.IDDEPOSITO)) = ") + db::quoteText(deposito4.trimmed())
           + QStringLiteral(" ORDER BY l.ID, o.IDINVENTARIO");
}

QString sqlHayOtrasPlanillasAbiertas(qint64 planilla, const QString& deposito4) {
    return QStringLiteral("SELECT IDINVENTARIO FROM PL_CONTARIOScab WHERE IDINVENTARIO <> ") + QString::number(planilla)
           + QStringLiteral(" AND FINALIZADA = 0 AND LTRIM(RTRIM(IDDEPOSITO)) = ") + db::quoteText(deposito4.trimmed());
}

QString sqlLineasCierre(qint64 planilla) {
    return QStringLiteral("SELECT PL_CONTARIOS.ID, PL_CONTARIOS.IDARTICULO, PL_CONTARIOS.IDUNIDAD, "
                          "PL_CONTARIOS.DIFERENCIA, PL_CONTARIOS.COSTO, V_MA_ARTICULOS.DESCRIPCION, "
                          "V_MA_ARTICULOS.IDARTICULO AS IDARTICULO_MAESTRO, V_MA_ARTICULOS.CUENTAPROVEEDOR, "
                          "V_MA_ARTICULOS.COSTO AS COSTO_MAESTRO FROM PL_CONTARIOS "
                          "INNER JOIN V_MA_ARTICULOS ON PL_CONTARIOS.IDARTICULO = V_MA_ARTICULOS.IDARTICULO "
                          "WHERE PL_CONTARIOS.IDINVENTARIO = ")
           + QString::number(planilla) + QStringLiteral(" ORDER BY PL_CONTARIOS.ID");
}

QString sqlCuentaLineasCierre(qint64 planilla) {
    return QStringLiteral("SELECT COUNT(*), MIN(PL_CONTARIOS.ID), MAX(PL_CONTARIOS.ID) FROM PL_CONTARIOS "
                          "INNER JOIN V_MA_ARTICULOS ON PL_CONTARIOS.IDARTICULO = V_MA_ARTICULOS.IDARTICULO "
                          "WHERE PL_CONTARIOS.IDINVENTARIO = ")
           + QString::number(planilla);
}

QString sqlCuentaLineasHoja(qint64 planilla) {
    return QStringLiteral("SELECT COUNT(*), MIN(ID), MAX(ID), (SELECT MAX(ID) FROM V_MA_ARTICULOS) FROM PL_CONTARIOS "
                          "WHERE IDINVENTARIO = ")
           + QString::number(planilla);
}

QString sqlArticulosSinMaestro(qint64 planilla) {
    // The ORDER BY has SQLite merge the two ordered reads.
    return QStringLiteral("SELECT IDARTICULO FROM PL_CONTARIOS WHERE IDINVENTARIO = ") + QString::number(planilla)
           + QStringLiteral(" EXCEPT SELECT IDARTICULO FROM V_MA_ARTICULOS ORDER BY 1");
}

QString sqlLineasCierre(qint64 planilla, qint64 primera, qint64 ultima) {
    // The range of keys read by the table's own key. The sheet's number is
    // kept from its index (the unary plus): by it SQLite would read all of
    // the sheet's lines for every stretch.
    QString t = sqlLineasCierre(planilla);
    const qsizetype donde = t.lastIndexOf(QStringLiteral(" WHERE "));
    return t.left(donde) + QStringLiteral(" WHERE +PL_CONTARIOS.IDINVENTARIO = ") + QString::number(planilla)
           + QStringLiteral(" AND PL_CONTARIOS.ID BETWEEN ") + QString::number(primera) + QStringLiteral(" AND ")
           + QString::number(ultima) + QStringLiteral(" ORDER BY PL_CONTARIOS.ID");
}

QString sqlMarcaPosteando(qint64 planilla, const QString& sucNroLetra) {
    return QStringLiteral("UPDATE PL_CONTARIOScab SET Consolidado = -2, AjusteStock = ") + db::quoteText(sucNroLetra)
           + QStringLiteral(" WHERE IDINVENTARIO = ") + QString::number(planilla)
           + QStringLiteral(" AND FINALIZADA = 0 AND (CONSOLIDADO = 0 OR CONSOLIDADO = -1)");
}

QString sqlCreaFilasAjusteAparte() {
    return QStringLiteral("CREATE TEMPORARY TABLE ") + filasAjusteAparte()
           + QStringLiteral(" (LIKE V_MV_STOCK INCLUDING DEFAULTS INCLUDING IDENTITY) ON COMMIT DROP");
}

QString sqlPasaFilasAjuste(const QString& sucNroLetra, const QStringList& columnas) {
    QStringList valores;
    for (const QString& c : columnas)
        valores << (c.compare(QStringLiteral("IDCOMPROBANTE"), Qt::CaseInsensitive) == 0 ? db::quoteText(sucNroLetra) : c);
    // The table's key counts the rows in the order they were posted; the
    // server gives V_MV_STOCK's keys after the ORDER BY, in that order.
    return QStringLiteral("INSERT INTO V_MV_STOCK (") + columnas.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ")
           + valores.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + filasAjusteAparte()
           + QStringLiteral(" ORDER BY ID");
}

QString sqlFilasAjusteProvisional(const QString& provisional) {
    return QStringLiteral("SELECT ID FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = ") + db::quoteText(provisional)
           + QStringLiteral(" ORDER BY ID");
}

QString sqlNumeraFilasAjuste(const QString& sucNroLetra, const std::vector<qint64>& ids, size_t desde, size_t hasta) {
    return QStringLiteral("UPDATE V_MV_STOCK SET IDCOMPROBANTE = ") + db::quoteText(sucNroLetra)
           + QStringLiteral(" WHERE ID IN (") + listaClaves(ids, desde, hasta) + QLatin1Char(')');
}

QString sqlAsientosAjusteProvisional(const QString& provisional) {
    return QStringLiteral("SELECT ID FROM MV_ASIENTOS WHERE TC = 'AJP' AND SUCURSAL = ") + db::quoteText(provisional.left(4))
           + QStringLiteral(" AND NUMERO = ") + db::quoteText(provisional.mid(4, 8)) + QStringLiteral(" AND LETRA = ")
           + db::quoteText(provisional.mid(12, 1)) + QStringLiteral(" ORDER BY ID");
}

QString sqlNumeraAsientosAjuste(const QString& sucNroLetra, const std::vector<qint64>& ids, size_t desde, size_t hasta) {
    return QStringLiteral("UPDATE MV_ASIENTOS SET SUCURSAL = ") + db::quoteText(sucNroLetra.left(4))
           + QStringLiteral(", NUMERO = ") + db::quoteText(sucNroLetra.mid(4, 8)) + QStringLiteral(", LETRA = ")
           + db::quoteText(sucNroLetra.mid(12, 1)) + QStringLiteral(" WHERE ID IN (") + listaClaves(ids, desde, hasta)
           + QLatin1Char(')');
}

QString sqlCierraCabecera(qint64 planilla, const QString& sucNroLetra) {
    return QStringLiteral("UPDATE PL_CONTARIOScab SET Consolidado = -1, FINALIZADA = 1, AjusteStock = ")
           + db::quoteText(sucNroLetra) + QStringLiteral(" WHERE IDINVENTARIO = ") + QString::number(planilla)
           + QStringLiteral(" AND CONSOLIDADO = -2");
}

// ---- The closing -------------------------------------------------------------------

bool CerrarPlanilla(Planilla& p) { return CerrarPlanilla(p, OpcionesCierre{}); }

bool CerrarPlanilla(Planilla& p, const OpcionesCierre& o) {
    if (gCerrando)
        return false;
    gCerrando = true;
    struct FinCierre {
        ~FinCierre() { gCerrando = false; }
    } finCierre;

    const auto n = p.numero();
    if (!n)
        return false;
    const QString numero = p.IdInventario.trimmed();
    db::DB_Dll& base = p.base();
    ado::Connection& cn = base.gCnn;
    try {
        if (!cierrePermitido(cn, *n, numero))
            return false;
        if (!confirmaCierre(QStringLiteral("¿Está seguro que desea cerrar la Planilla número: ") + numero
                            + QStringLiteral("?\r\nATENCIÓN: Al cerrar una planilla, se genera un ajuste por la "
                                             "diferencia, no podrá volver a modificar los datos contenidos en ella.\r\n"
                                             "¿Confirma?")))
            return false;
        if (!controlOtrasPlanillas(p, cn, *n, o))
            return false;
    } catch (const core::VbError& e) {
        ui::msgBox(e.description(), ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador"));
        return false;
    }
    if (!confirmaCierre(QStringLiteral("Esto causará un ajuste del Stock del depósito: ") + p.IdDeposito
                        + QStringLiteral("\r\n¿Confirma?")))
        return false;

    app::Dll_Display& cartel = app::gCartel();
    cartel.CartelInicio(QStringLiteral("Cerrando Planilla"), false);
    QString sucNroLetra;
    bool sinLineas = false;   // the transaction was rolled back: nothing to close
    std::optional<QString> detalle;
    bool avisoGeneral = true;
    try {
        enTransaccionCierre(cn, [&] { return posteaPlanilla(p, cn, *n, numero, o, sucNroLetra, sinLineas); });
    } catch (const FalloCierre& f) {
        detalle = f.detalle;
        avisoGeneral = !f.sinAvisoGeneral;
    } catch (const core::VbError& e) {
        detalle = e.description().isEmpty() ? QStringLiteral("Error %1.").arg(e.number()) : e.description();
    }
    cartel.CartelCerrar();
    if (p.inicializaGrillaAjuste)
        p.inicializaGrillaAjuste();
    if (o.estado)
        o.estado(QString());

    if (detalle) {
        p.ErrorValidacion = true;
        if (!detalle->isEmpty())
            ui::msgBox(*detalle, ui::Buttons::OK, avisoGeneral ? ui::Icon::None : ui::Icon::Exclamation,
                       avisoGeneral ? QString() : QString::fromUtf8(kTituloAvisoCierre));
        if (avisoGeneral)
            avisoFalloCierre();
        return false;
    }
    if (sinLineas) {
        avisoNoCerrable(numero);
        return false;
    }
    p.ErrorValidacion = false;
    p.Consolidado = -1;
    p.AjusteStock = sucNroLetra;
    p.PlanillaFinalizada = true;
    ui::msgBox(QStringLiteral("LA PLANILLA NÚMERO: ") + numero + QStringLiteral(" FUE CERRADA CORRECTAMENTE.\r\n")
                   + QStringLiteral("AJUSTES DE STOCK DEL DEPÓSITO ") + p.IdDeposito + QStringLiteral(" COMPLETADO.\r\n")
                   + QStringLiteral(" Comprobante de Stock Generado: AJP ") + sucNroLetra.left(4) + QLatin1Char(' ')
                   + sucNroLetra.mid(4, 8) + QLatin1Char(' ') + sucNroLetra.mid(12, 1),
               ui::Buttons::OK, ui::Icon::Information, QString::fromUtf8(kTituloAvisoCierre));
    return true;
}

} // namespace counts

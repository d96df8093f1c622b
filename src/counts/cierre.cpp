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
#include "platform/ado/direct.h"
#include "platform/ado/engine_settings.h"
#include "platform/core/marca.h"
#include "platform/companion/globales.h"
#include "platform/core/vberror.h"
#include "platform/sql/textrules.h"
#include "platform/vb/convert.h"
#include "platform/ui/uiport.h"
#include "platform/vb/text.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <map>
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
// not be closed. The adjustment is dated and placed as the sheet is
// stored, whose lines hold that date's and depot's stock: a date or depot
// typed in the window and never accepted (which would have read the stock
// again) does not reach it.
bool cierrePermitido(ado::Connection& cn, qint64 n, const QString& numero, Planilla& p) {
    ado::Recordset rs = cn.Execute(sqlEstadoPlanilla(n));
    if (rs.State() != ado::adStateOpen || rs.Eof()) {
        avisoNoCerrable(numero);
        return false;
    }
    {
        const vb::Value fecha = rs.Fields(QStringLiteral("FECHA")).Value();
        const QDate guardada = fecha.isNull() ? QDate() : vb::CDate(fecha).date();
        const std::optional<QDate> escrita = vb::IsDate(vb::Value(p.Fecha.trimmed()))
                                                 ? std::optional(vb::CDate(vb::Value(p.Fecha.trimmed())).date())
                                                 : std::nullopt;
        if (guardada.isValid() && escrita != guardada)
            p.Fecha = guardada.toString(QStringLiteral("dd/MM/yyyy"));
        const QString deposito = rs.Fields(QStringLiteral("IDDEPOSITO")).Value().text().trimmed();
        if (cierreCodigo(deposito, 4) != cierreCodigo(p.IdDeposito, 4))
            p.IdDeposito = deposito;
    }
    const vb::Value fin = rs.Fields(QStringLiteral("FINALIZADA")).Value();
    const vb::Value estado = rs.Fields(QStringLiteral("CONSOLIDADO")).Value();
    const vb::Value ajusteLeido = rs.Fields(QStringLiteral("AJUSTESTOCK")).Value();
    const int consolidado = estado.isNull() ? 0 : int(estado.toDouble());
    const QString ajuste = ajusteLeido.text().trimmed();
    rs.Close();
    const bool finalizada = !fin.isNull() && fin.toDouble() != 0;
    // Closed, merged or being closed elsewhere since the window showed it
    // open: shown read-only from now on, as stored.
    if (consolidado == -2 || finalizada || consolidado > 0)
        p.cedeEstado(estadoDeCabecera(n, fin, estado, ajusteLeido));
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

// How many lines there are to post: those whose article the master holds
// as they store it (`cuantas`), the first and last key of all the sheet's
// lines, and whether some line's article is not in the master as stored.
struct LineasAPostear {
    size_t cuantas = 0;
    qint64 primera = 0, ultima = -1;
    bool faltan = false;
};

// A count query's row: its count, the first and last key and, in a fourth
// column when `conTotal`, how many lines the sheet holds in all.
LineasAPostear lineasDe(ado::Recordset& rs, bool conTotal) {
    LineasAPostear l;
    if (rs.State() != ado::adStateOpen || rs.Eof())
        return l;
    const auto cuenta = [&](long i) {
        const vb::Value v = rs.Fields(i).Value();
        return v.isNull() ? size_t(0) : size_t(v.toDouble());
    };
    l.cuantas = cuenta(0);
    const size_t todas = conTotal ? cuenta(3) : l.cuantas;
    l.faltan = todas > l.cuantas;
    if (todas) {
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
        const LineasAPostear todas = lineasDe(rs, false);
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
    return lineasDe(rs, true);
}

// The lines whose article code the master holds only in another form (see
// sqlLineasEnOtraForma), by key, with the description of the master row
// found for each: they are posted as the others.
using LineasEnOtraForma = QHash<qint64, QString>;

QStringView sinBlancosIniciales(QStringView codigo) {
    qsizetype i = 0;
    while (i < codigo.size() && codigo.at(i) == u' ')
        ++i;
    return codigo.mid(i);
}

struct MenorComoElServidor {
    bool operator()(const QString& a, const QString& b) const { return sql::text::compare(a, b) < 0; }
};

LineasEnOtraForma lineasEnOtraForma(ado::Connection& cn, qint64 n) {
    LineasEnOtraForma halladas;
    const auto anota = [&](qint64 linea, const vb::Value& descripcion) {
        // A code the master holds in two forms: its first row, as on a server.
        if (!halladas.contains(linea))
            halladas.insert(linea, descripcion.isNull() || descripcion.isEmpty() ? QString() : descripcion.text());
    };
    if (cn.engine() != sql::Engine::SQLite || !ado::DirectStatement::available(cn)) {
        ado::Recordset rs = cn.Execute(sqlLineasEnOtraForma(n));
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext())
            anota(qint64(rs.Fields(0L).Value().toDouble()), rs.Fields(2L).Value());
        return halladas;
    }
    // SQLite would compare every such line with every article: the master
    // is read once instead, each code looked up among the lines'.
    std::map<QString, std::vector<qint64>, MenorComoElServidor> porCodigo;
    {
        ado::Recordset rs = cn.Execute(sqlLineasSinMaestro(n));
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext())
            porCodigo[sinBlancosIniciales(rs.Fields(1L).Value().text()).toString()].push_back(
                qint64(rs.Fields(0L).Value().toDouble()));
    }
    if (porCodigo.empty())
        return halladas;
    ado::DirectStatement maestro(cn, QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS ORDER BY ID"));
    while (!porCodigo.empty() && maestro.step()) {
        if (!maestro.isText(0))
            continue;
        const std::string_view c = maestro.text(0);
        const auto it = porCodigo.find(
            sinBlancosIniciales(QString::fromUtf8(c.data(), qsizetype(c.size()))).toString());
        if (it == porCodigo.end())
            continue;
        for (qint64 linea : it->second)
            anota(linea, maestro.value(1));
        porCodigo.erase(it);
    }
    if (!porCodigo.empty())
        maestro.reset();
    return halladas;
}

// The lines of the whole sheet (read in one statement on a server), read
// to their end; those the posting reads (with their master row, or found in
// another form) are counted in `leidas`, what the posting reads of their
// articles goes to `articulos`, so that it does not read the master once
// per line, and `faltan` tells whether some line has no master row as
// stored. The lines are then walked in the recordset itself.
ado::Recordset leeLineasCierre(ado::Connection& cn, const QString& consulta,
                               documents::ArticulosPrecargadosStock& articulos, size_t& leidas, bool& faltan) {
    ado::Recordset rs = cn.Execute(consulta);
    leidas = 0;
    faltan = false;
    if (rs.State() != ado::adStateOpen)
        return rs;
    const ado::Field maestro = rs.Fields(QStringLiteral("IDARTICULO_MAESTRO")),
                     cuenta = rs.Fields(QStringLiteral("CUENTAPROVEEDOR")),
                     costo = rs.Fields(QStringLiteral("COSTO_MAESTRO")),
                     cuentaContable = rs.Fields(QStringLiteral("CUENTACONTABLEC"));
    bool alguna = false;
    for (; !rs.Eof(); rs.MoveNext()) {
        alguna = true;
        const vb::Value codigo = maestro.Value();
        if (codigo.isNull()) {
            faltan = true;
            continue;
        }
        articulos.agrega(codigo.text(), cuenta.Value(), costo.Value(), cuentaContable.Value());
        ++leidas;
    }
    if (alguna)
        rs.MoveFirst();
    return rs;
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

// What this closing needed was held by another workstation past the wait.
bool esEsperaVencida(ado::Connection& cn) {
    return cn.Errors().Count() > 0 && ado::esEsperaDeBloqueo(cn.Errors().Item(0));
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

// The file whose mark tells, on the embedded engine, that a closing runs on
// the database: the database's own file name with "-cierre". Empty on a
// server, or when the database names no file.
QString archivoMarcaCierre(ado::Connection& cn) {
    if (cn.engine() != sql::Engine::SQLite)
        return {};
    try {
        return ado::sqliteDatabasePath(cn.DefaultDatabase()) + QStringLiteral("-cierre");
    } catch (const core::VbError&) {
        return {};
    }
}

// Another workstation holds what this closing needs (the database's write
// lock, the number book, the counter of entry numbers, the sheet or its
// stock rows) past the wait the session allows. It is told as another
// closing only when one is known to run: on a server, a workstation
// writing the sheets' headers, the number books or the stock; on the
// embedded engine, one that marked the database as closing. Anything else
// (a count, a load, another program) is the database busy elsewhere.
FalloCierre otroCierreEnCurso(ado::Connection& cn, const QString& numero, bool mismaPlanilla) {
    cn.Errors().Clear();
    // The transaction is spoilt: end it before asking the server who holds what.
    try {
        cn.RollbackTrans();
    } catch (const core::VbError&) {
        cn.Errors().Clear();
    }
    const QStringList quienes = quienesCierran(cn);
    const QString marca = archivoMarcaCierre(cn);
    if (quienes.isEmpty() && (marca.isEmpty() || !core::MarcaArchivo::marcado(marca)))
        return FalloCierre{QStringLiteral("La base de datos está ocupada por otra estación de trabajo y no se pudo "
                                          "cerrar la planilla número: %1; no se grabó nada.\r\nVuelva a intentar el "
                                          "cierre en unos momentos.")
                               .arg(numero),
                           true};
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

// One of the closing's first writes, which meet what another workstation's
// closing holds: this sheet's rows on a server; on SQLite, which lets one
// writer in at a time, the whole database.
template <class Escritura>
void esperandoOtroCierre(ado::Connection& cn, const QString& numero, Escritura&& escritura) {
    try {
        escritura();
    } catch (const core::VbError&) {
        if (esEsperaVencida(cn))
            throw otroCierreEnCurso(cn, numero, cn.engine() != sql::Engine::SQLite);
        throw;
    }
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
        // A transaction undone from beside it is told once, as the closing ends.
        if (cn.TransactionUndone() != ado::Undone::No)
            throw;
        ui::msgBox(e.description(), ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador"));
        throw FalloCierre{};
    }
}

// Ends the words of a closing refused before anything was kept.
const QString kNoSeCerro = QStringLiteral("\r\nNo se cerró la planilla; no se grabó nada.");

// One line whose article the master lacks: its code and its difference.
QString lineaSinArticulo(const QString& articulo, double diferencia) {
    return QStringLiteral("%1 (diferencia %2)").arg(articulo.trimmed(), documents::posting::textoNumero(diferencia));
}

// The words of a closing refused for lines whose article the master lacks.
QString textoLineasSinArticulo(const QString& numero, const QStringList& lineas) {
    constexpr int kNombradas = 20;
    QString lista = lineas.mid(0, kNombradas).join(QStringLiteral(", "));
    if (lineas.size() > kNombradas)
        lista += QStringLiteral(" y %1 más").arg(lineas.size() - kNombradas);
    return QStringLiteral("No se puede cerrar la planilla número: %1: %2 ya no %3 en el maestro de artículos y su "
                          "diferencia no se puede ajustar: %4.")
               .arg(numero,
                    lineas.size() == 1 ? QStringLiteral("el artículo de esta línea")
                                       : QStringLiteral("los artículos de estas líneas"),
                    lineas.size() == 1 ? QStringLiteral("está") : QStringLiteral("están"), lista)
           + kNoSeCerro;
}

// Refuses the closing, naming them, when lines with a difference have an
// article the master lacks in every form (the lines found in another form,
// `otraForma`, are posted).
void rechazaLineasSinArticulo(ado::Connection& cn, qint64 n, const QString& numero, const LineasEnOtraForma& otraForma) {
    QStringList lineas;
    ado::Recordset rs = cn.Execute(sqlLineasSinMaestro(n));
    for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
        const vb::Value d = rs.Fields(2L).Value();
        if (otraForma.contains(qint64(rs.Fields(0L).Value().toDouble())) || d.isNull() || d.isEmpty() || d.toDouble() == 0)
            continue;
        lineas << lineaSinArticulo(rs.Fields(1L).Value().text(), d.toDouble());
    }
    if (!lineas.isEmpty())
        throw FalloCierre{textoLineasSinArticulo(numero, lineas), true};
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
// Every row reaches V_MV_STOCK and MV_ASIENTOS once, under the number it
// keeps: other programs read those tables, and their checks and triggers
// see each row as it is written. The accounting entries of the lines are
// gathered as the lines are posted and written after the stock rows, each
// row once, all under the adjustment's one entry number taken then: a
// sheet's lines share a handful of accounts, and asking the journal line by
// line is what made a large closing slow.
//
// SQLite holds the whole database from the transaction's first write (the
// mark below) to its commit: there the number is taken first, the stock
// rows are written under it as the lines are posted, then the entries. On
// PostgreSQL the number book and the counter of entry numbers are touched
// only at the end, just before the commit: a workstation closing another
// sheet at the same time waits for them a moment at most, not for the
// whole posting. The stock rows wait in a table of the session meanwhile;
// at the end the number is taken, they go to V_MV_STOCK under it in one
// statement, and the entries follow.
bool posteaPlanilla(Planilla& p, ado::Connection& cn, qint64 n, const QString& numero, const OpcionesCierre& o,
                    QString& sucNroLetra, bool& sinLineas) {
    long filas = 0;
    esperandoOtroCierre(cn, numero, [&] { cn.Execute(sqlMarcaPosteando(n, QString()), &filas, ado::adExecuteNoRecords); });
    if (filas != 1)
        throw FalloCierre{QStringLiteral("La planilla número: %1 fue cerrada o consolidada por otra estación de trabajo "
                                         "mientras se preparaba este cierre; no se grabó nada.")
                              .arg(numero),
                          true};

    documents::ClsCmnCptes doc;
    doc.AcumulaAsientosStock(doc.UsaAsientosXStock());
    const bool numeroAlFinal = cn.engine() == sql::Engine::PostgreSQL;
    // SQLite reads the lines a stretch of their keys at a time, so that a
    // large sheet's lines and their articles never sit in memory whole. A
    // server would join each stretch's list of keys to the article master by
    // scanning the whole master: there the sheet is read in one statement
    // (the server, not this program, holds what it has not sent yet).
    const bool enUnaLectura = cn.engine() != sql::Engine::SQLite && o.lineasPorTramo <= 0;
    LineasAPostear rango;
    std::optional<documents::ArticulosPrecargadosStock> articulosHoja;
    ado::Recordset hoja;
    size_t cuantas = 0;
    bool faltan = false;
    if (enUnaLectura) {
        articulosHoja.emplace();
        hoja = leeLineasCierre(cn, sqlLineasCierre(n), *articulosHoja, cuantas, faltan);
    } else {
        rango = cuentaLineasCierre(cn, n);
        cuantas = rango.cuantas;
        faltan = rango.faltan;
    }
    // A line whose code the master holds only in another form is posted as
    // the others are. A line whose article the master lacks in every form
    // has nothing to post it with: with a difference, the sheet is not
    // closed (its count would be lost for good); without one it is passed
    // over, as it has nothing to post.
    const LineasEnOtraForma otraForma = faltan ? lineasEnOtraForma(cn, n) : LineasEnOtraForma();
    if (faltan)
        rechazaLineasSinArticulo(cn, n, numero, otraForma);
    cuantas += size_t(otraForma.size());
    if (cuantas == 0) {
        sinLineas = true;
        return false;
    }
    // The motive every row carries, and the header account of their entries.
    const QString motivo = o.motivo ? *o.motivo : app::Cfg(QStringLiteral("MotivoStockInventario"));
    if (const QString r = documents::RechazoMotivoStock(motivo, doc.UsaAsientosXStock()); !r.isEmpty())
        throw FalloCierre{r + kNoSeCerro, true};

    // The number is taken once there is something to post: a sheet without
    // lines is told so, whatever the number book holds.
    if (!numeroAlFinal) {
        tomaNumeroAjuste(cn, numero, sucNroLetra);
        cn.Execute(sqlNumeraMarca(n, sucNroLetra), nullptr, ado::adExecuteNoRecords);
    }
    // Until then the rows kept aside stand under a number no document has.
    const QString documento = numeroAlFinal ? numeroProvisional(n) : sucNroLetra;

    const QString deposito = cierreCodigo(p.IdDeposito, 4);
    // The stock rows go several to a statement, not one round trip each.
    doc.AgrupaFilasStock(true);
    // On PostgreSQL they are written where nothing checks or indexes them
    // (nor logs them), as nothing in the closing reads them back, and are
    // checked once, when they go to V_MV_STOCK.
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
    const bool enTandas = cn.engine() == sql::Engine::SQLite && !esSi("AsignacionAutomaticaDeLoteING")
                          && !esSi("CargaInsumosProduccion") && !esSi("DescargaInsumosProduccion");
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
        const ado::Field campoId = lineas.Fields(QStringLiteral("ID")),
                         campoArticulo = lineas.Fields(QStringLiteral("IDARTICULO")),
                         campoDescripcion = lineas.Fields(QStringLiteral("DESCRIPCION")),
                         campoUnidad = lineas.Fields(QStringLiteral("IDUNIDAD")),
                         campoDiferencia = lineas.Fields(QStringLiteral("DIFERENCIA")),
                         campoCosto = lineas.Fields(QStringLiteral("COSTO")),
                         campoMaestro = lineas.Fields(QStringLiteral("IDARTICULO_MAESTRO")),
                         campoCuenta = lineas.Fields(QStringLiteral("CUENTAPROVEEDOR")),
                         campoCostoMaestro = lineas.Fields(QStringLiteral("COSTO_MAESTRO")),
                         campoCuentaContable = lineas.Fields(QStringLiteral("CUENTACONTABLEC"));
        for (; !lineas.Eof(); lineas.MoveNext()) {
            // The line's master row, or the one found in another form (whose
            // article the posting reads by the line's own code), or none:
            // the line is then not read.
            const vb::Value codigoMaestro = campoMaestro.Value();
            const QString* enOtraForma = nullptr;
            if (codigoMaestro.isNull()) {
                const auto it = otraForma.constFind(qint64(campoId.Value().toDouble()));
                if (it == otraForma.constEnd()) {
                    // An article taken out of the master since the lines were
                    // counted (on a server, by another workstation meanwhile).
                    const vb::Value d = campoDiferencia.Value();
                    if (!d.isNull() && !d.isEmpty() && d.toDouble() != 0)
                        throw FalloCierre{textoLineasSinArticulo(numero, {lineaSinArticulo(cierreTexto(campoArticulo),
                                                                                           d.toDouble())}),
                                          true};
                    continue;
                }
                enOtraForma = &*it;
            }
            const QString descripcion = enOtraForma ? *enOtraForma : cierreTexto(campoDescripcion);
            const size_t leida = i++;
            secuencia += 1;
            // The display and the message loop get a turn a few times a second,
            // not once per line: a large sheet would spend its time drawing.
            if (reloj.elapsed() - ultimoTurno >= 100 || leida + 1 == cuantas) {
                ultimoTurno = reloj.elapsed();
                if (o.estado)
                    o.estado(QStringLiteral("Actualizando de Stock... %1 de %2").arg(leida + 1).arg(total));
                ui::port().processEvents();
                bool cancelado = false;
                cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Actualizando Ajuste de Stock")),
                                     vb::Value(QStringLiteral("Espere un momento.")),
                                     vb::Value(descripcion.trimmed()));
            }
            const vb::Value diferencia = campoDiferencia.Value();
            if (diferencia.isNull() || diferencia.isEmpty() || diferencia.toDouble() == 0) {
                posteaTanda();
                continue;
            }
            const vb::Value costo = campoCosto.Value();
            const QString articulo = articuloCierre(cierreTexto(campoArticulo));
            const QString cantidad = documents::posting::textoCantidad(diferencia.toDouble());
            // A line the posting writes no row for (no code, or a quantity
            // it reads as none) goes alone.
            const bool unaFila = enTandas && !articulo.isEmpty() && documents::posting::cantidadExacta(cantidad) != 0;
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
            g.setTextMatrix(fila, documents::colstk::Descripcion, descripcion.trimmed());
            g.setTextMatrix(fila, documents::colstk::Unidad, cierreTexto(campoUnidad));
            g.setTextMatrix(fila, documents::colstk::Cantidad, cantidad);
            g.setTextMatrix(fila, documents::colstk::Costo,
                            costo.isNull() || costo.isEmpty() ? QString() : textoCosto(costo.toDouble()));
            if (articulos && !enOtraForma) {
                if (unaFila)
                    articulos->agrega(codigoMaestro.text(), campoCuenta.Value(), campoCostoMaestro.Value(),
                                      campoCuentaContable.Value());
                else
                    articulos->fijaActual(codigoMaestro.text(), campoCuenta.Value(), campoCostoMaestro.Value(),
                                          campoCuentaContable.Value());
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
    compruebaPosteo([&](bool& hayError) {
        QString rechazo;
        doc.GrabaAsientosStock(sucNroLetra, hayError, &rechazo);
        if (!rechazo.isEmpty())
            throw FalloCierre{rechazo + kNoSeCerro, true};
    });
    cn.Execute(sqlCierraCabecera(n, sucNroLetra), &filas, ado::adExecuteNoRecords);
    if (filas != 1)
        throw FalloCierre{QStringLiteral("La planilla número: %1 no se pudo marcar como cerrada.").arg(n)};
    return true;
}

} // namespace

// ---- Statements ------------------------------------------------------------------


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
                          "V_MA_ARTICULOS.COSTO AS COSTO_MAESTRO, V_MA_ARTICULOS.CUENTACONTABLEC FROM PL_CONTARIOS "
                          "LEFT JOIN V_MA_ARTICULOS ON PL_CONTARIOS.IDARTICULO = V_MA_ARTICULOS.IDARTICULO "
                          "WHERE PL_CONTARIOS.IDINVENTARIO = ")
           + QString::number(planilla) + QStringLiteral(" ORDER BY PL_CONTARIOS.ID");
}

QString sqlCuentaLineasCierre(qint64 planilla) {
    return QStringLiteral("SELECT COUNT(V_MA_ARTICULOS.IDARTICULO), MIN(PL_CONTARIOS.ID), MAX(PL_CONTARIOS.ID), "
                          "COUNT(*) FROM PL_CONTARIOS "
                          "LEFT JOIN V_MA_ARTICULOS ON PL_CONTARIOS.IDARTICULO = V_MA_ARTICULOS.IDARTICULO "
                          "WHERE PL_CONTARIOS.IDINVENTARIO = ")
           + QString::number(planilla);
}

namespace {

// The sheet's lines `l` whose code the master does not hold as they store it.
QString lineasSinMaestroComoEstan(qint64 planilla) {
    return QStringLiteral(" WHERE l.IDINVENTARIO = ") + QString::number(planilla)
           + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM V_MA_ARTICULOS x WHERE x.IDARTICULO = l.IDARTICULO) ");
}

} // namespace

QString sqlLineasSinMaestro(qint64 planilla) {
    return QStringLiteral("SELECT l.ID, l.IDARTICULO, l.DIFERENCIA FROM PL_CONTARIOS l") + lineasSinMaestroComoEstan(planilla)
           + QStringLiteral("ORDER BY l.ID");
}

QString sqlLineasEnOtraForma(qint64 planilla) {
    return QStringLiteral("SELECT l.ID, m.IDARTICULO, m.DESCRIPCION FROM PL_CONTARIOS l INNER JOIN V_MA_ARTICULOS m "
                          "ON LTRIM(m.IDARTICULO) = LTRIM(l.IDARTICULO)")
           + lineasSinMaestroComoEstan(planilla) + QStringLiteral("ORDER BY l.ID, m.ID");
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
    return QStringLiteral("UPDATE PL_CONTARIOScab SET Consolidado = -2")
           + (sucNroLetra.isEmpty() ? QString() : QStringLiteral(", AjusteStock = ") + db::quoteText(sucNroLetra))
           + QStringLiteral(" WHERE IDINVENTARIO = ") + QString::number(planilla)
           + QStringLiteral(" AND FINALIZADA = 0 AND (CONSOLIDADO = 0 OR CONSOLIDADO = -1)");
}

QString sqlNumeraMarca(qint64 planilla, const QString& sucNroLetra) {
    return QStringLiteral("UPDATE PL_CONTARIOScab SET AjusteStock = ") + db::quoteText(sucNroLetra)
           + QStringLiteral(" WHERE IDINVENTARIO = ") + QString::number(planilla) + QStringLiteral(" AND CONSOLIDADO = -2");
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
    if (rechazaDuranteTrabajo())
        return false;
    TrabajoEnCurso trabajo(TrabajoPlanilla::Cierre);

    const auto n = p.numero();
    if (!n)
        return false;
    const QString numero = p.IdInventario.trimmed();
    db::DB_Dll& base = p.base();
    ado::Connection& cn = base.gCnn;
    // The check of other sheets shows "Validando..."; a closing stopped
    // after it, before the posting writes its own texts, clears it.
    const auto detenido = [&o] {
        if (o.estado)
            o.estado(QString());
        return false;
    };
    try {
        if (!cierrePermitido(cn, *n, numero, p))
            return false;
        if (!confirmaCierre(QStringLiteral("¿Está seguro que desea cerrar la Planilla número: ") + numero
                            + QStringLiteral("?\r\nATENCIÓN: Al cerrar una planilla, se genera un ajuste por la "
                                             "diferencia, no podrá volver a modificar los datos contenidos en ella.\r\n"
                                             "¿Confirma?")))
            return false;
        if (!controlOtrasPlanillas(p, cn, *n, o))
            return detenido();
    } catch (const core::VbError& e) {
        ui::msgBox(p.fallaAjena(e, *n).value_or(e.description()), ui::Buttons::OK,
                   ui::Icon::Critical, QStringLiteral("Aviso al operador"));
        return detenido();
    }
    if (!confirmaCierre(QStringLiteral("Esto causará un ajuste del Stock del depósito: ") + p.IdDeposito
                        + QStringLiteral("\r\n¿Confirma?")))
        return detenido();

    app::Dll_Display& cartel = app::gCartel();
    cartel.CartelInicio(QStringLiteral("Cerrando Planilla"), false);
    QString sucNroLetra;
    bool sinLineas = false;   // the transaction was rolled back: nothing to close
    std::optional<QString> detalle;
    bool avisoGeneral = true;
    // On the embedded engine the database marks, while the closing holds
    // it, that a closing runs: another workstation that waited for it in
    // vain is told so.
    std::optional<core::MarcaArchivo> marcaCierre;
    try {
        enTransaccionCierre(cn, [&] {
            if (const QString marca = archivoMarcaCierre(cn); !marca.isEmpty())
                marcaCierre.emplace(marca);
            // Another workstation may have taken the sheet since it was opened
            // here. Holding its lock row is this closing's first write: on
            // SQLite it is where another workstation's closing, holding the
            // database, is met.
            QString motivo;
            esperandoOtroCierre(cn, numero, [&] { motivo = p.rechazoPorTitular(cn, *n); });
            if (!motivo.isEmpty())
                throw FalloCierre{motivo + QStringLiteral("\r\nNo se cerró la planilla; no se grabó nada."), true};
            return posteaPlanilla(p, cn, *n, numero, o, sucNroLetra, sinLineas);
        });
    } catch (const FalloCierre& f) {
        detalle = f.detalle;
        avisoGeneral = !f.sinAvisoGeneral;
        // A step that failed because something beside the closing undid its
        // transaction (a lost link, a deadlock) is told once, as that.
        if (!f.sinAvisoGeneral) {
            const QString deshecha = base.MotivoUnidadDeshecha(core::VbError(ado::hr::TransactionAborted, QString()));
            if (!deshecha.isEmpty()) {
                detalle = deshecha + QStringLiteral("\r\nNo se cerró la planilla; no se grabó nada.");
                avisoGeneral = false;
            }
        }
    } catch (const core::VbError& e) {
        detalle = e.description().isEmpty() ? QStringLiteral("Error %1.").arg(e.number()) : e.description();
        if (esEsperaVencida(cn)) {
            // Waited in vain for the database to begin the closing's transaction.
            marcaCierre.reset();
            const FalloCierre f = otroCierreEnCurso(cn, numero, false);
            detalle = f.detalle;
            avisoGeneral = !f.sinAvisoGeneral;
        } else if (const auto perdido = p.fallaAjena(e, *n)) {
            detalle = *perdido + QStringLiteral("\r\nNo se cerró la planilla; no se grabó nada.");
            avisoGeneral = false;
        }
    }
    marcaCierre.reset();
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

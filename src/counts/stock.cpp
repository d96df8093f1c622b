// Stock of a sheet's article now and at the sheet date, the shared depot's
// part read on the group company's database, and the recalculation of a
// sheet's stock after its date changed.
#include "app/display.h"
#include "app/fechas.h"
#include "app/globals.h"
#include "app/settings.h"
#include "counts/diferencia.h"
#include "counts/planilla.h"
#include "db/quoting.h"
#include "platform/ado/command.h"
#include "platform/ado/errors.h"
#include "platform/companion/globales.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"
#include "platform/companion/utiles.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace counts {

namespace {

// A stock as read: an empty or NULL figure is 0, a whole number is itself,
// anything else goes through its text as the suite reads a figure.
double valorStock(const vb::Value& v) {
    if (v.isNull() || v.type() == vb::Value::Type::Empty)
        return 0.0;
    if (v.type() == vb::Value::Type::Double) {
        const double d = v.rawDouble();
        if (d == std::trunc(d) && std::fabs(d) < 1e15)
            return d + 0.0;
    }
    return vexalon2::gUtiles().TextoADoble(vexalon2::gUtiles().ValorCampo(v).text());
}

// Opens a read of one stock figure and adds nothing when no row comes. A
// read that failed is no row when the clerk passed it over (Ignore); left
// (Abort, or a failure no box was shown for), it raises StockNoLeido for
// `articulo`: the caller's work ends there with nothing stored.
bool leeStock(db::DB_Dll& base, const QString& sql, const QString& rutina, const QString& articulo, double& valor) {
    ado::Recordset rs;
    bool hubo = false;
    bool leida = true;
    const core::StepsOutcome fin =
        core::runSteps({[&] {
                            QString texto = sql;
                            leida = base.AbrirRecordset(texto, rs, nullptr, 0, 1, -1, true);
                        },
                        [&] {
                            if (rs.State() == ado::adStateOpen && !rs.Eof()) {
                                hubo = true;
                                valor = valorStock(rs.Fields(QStringLiteral("Stock")).Value());
                            }
                        }},
                       [&](const core::VbError& e) { return base.TratamientoErrores(e, 18, rutina); });
    base.CierraRecordset(rs);
    if (!leida || fin == core::StepsOutcome::Left) {
        // A unit undone beside the read (a lost link, a deadlock) is told by
        // its owner, once, as that, as its writes tell it.
        if (base.EnUnidadDeshecha())
            throw core::VbError(ado::hr::TransactionAborted, QString());
        throw StockNoLeido(articulo);
    }
    return hubo;
}

QString codigoDeposito(const QString& deposito) { return vexalon2::gUtiles().CompletaCodigo(deposito.trimmed(), 4); }

double redondeaStock(double v) { return std::round(v * 10000.0) / 10000.0; }

// Codes as the server compares them: case and trailing blanks ignored.
QString claveStock(const QString& codigo) {
    qsizetype fin = codigo.size();
    while (fin > 0 && codigo.at(fin - 1) == QLatin1Char(' '))
        --fin;
    return codigo.left(fin).toCaseFolded();
}

// Up to this many articles go by name in the set form's statement; more
// are read in one pass over the depot's stock, which costs less than a
// long list for the engine to parse and to look up one by one.
constexpr qsizetype kArticulosEnLista = 4000;

QString enLista(const QString& columna, const QString& lista) {
    return lista.isEmpty() ? QString() : QStringLiteral(" AND ") + columna + QStringLiteral(" IN (") + lista + QStringLiteral(")");
}

// The figures of one set-form read, by key (the article's, or the
// article's and the unit's): each figure the first row's, or the sum of
// the rows of its key where the one-article form sums.
struct LecturaStock {
    struct Cifra {
        double valor = 0;
        bool hubo = false;
    };
    QHash<QString, Cifra> porClave;
    bool porUnidad = false;
    bool suma = false;
    // Every row kept, by its key (a pass over a depot for many lines,
    // which then look their keys up); else only the keys put in porClave.
    bool todas = false;

    // The key of an article's key (claveStock) and its unit.
    static QString clave(const QString& claveArticulo, const QString& unidad4, bool porUnidad) {
        return porUnidad ? claveArticulo + QChar(0x1f) + claveStock(unidad4) : claveArticulo;
    }
    // The stored codes asked, quoted, as a list for the statement, or
    // empty when they are too many to name.
    static QString lista(const QStringList& codigos) {
        if (codigos.size() > kArticulosEnLista)
            return {};
        QStringList citados;
        citados.reserve(codigos.size());
        for (const QString& c : codigos)
            citados << db::quoteText(c);
        return citados.join(QLatin1Char(','));
    }
    void lee(ado::Connection& cn, const QString& sql) {
        ado::Recordset rs = cn.Execute(sql);
        if (rs.State() != ado::adStateOpen)
            return;
        if (!rs.Eof()) {
            const ado::Field articulo = rs.Fields(0L), stock = rs.Fields(QStringLiteral("STOCK"));
            const std::optional<ado::Field> unidad = porUnidad ? std::optional<ado::Field>(rs.Fields(1L)) : std::nullopt;
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString k = clave(claveStock(articulo.Value().text()), unidad ? unidad->Value().text() : QString(),
                                        porUnidad);
                auto it = porClave.find(k);
                if (it == porClave.end()) {
                    if (!todas)
                        continue;
                    it = porClave.insert(k, {});
                }
                const double v = valorStock(stock.Value());
                if (suma)
                    it->valor += v;
                else if (!it->hubo)
                    it->valor = v;
                it->hubo = true;
            }
        }
        rs.Close();
    }
};

} // namespace

StockNoLeido::StockNoLeido(const QString& articulo)
    : core::VbError(core::err::UserObjectError,
                    QString::fromUtf8("No se pudo leer el stock del artículo %1.").arg(articulo.trimmed()),
                    QStringLiteral("ControlStock")) {}

QString sqlStocksActuales(const QString& lista, const QString& deposito4, bool todosLosDepositos, bool unidadesKg) {
    if (unidadesKg)
        return QStringLiteral("SELECT IDARTICULO, CantidadUd AS STOCK FROM STK_STOCK_UDKG WHERE IDDEPOSITO = ")
               + db::quoteText(deposito4) + enLista(QStringLiteral("IDARTICULO"), lista);
    if (todosLosDepositos)
        return QStringLiteral("SELECT IDARTICULO, EQUIVALENCIA, SUM(STOCK) AS STOCK FROM STK_SALDOS_UNIDADES")
               + (lista.isEmpty() ? QString() : QStringLiteral(" WHERE IDARTICULO IN (") + lista + QStringLiteral(")"))
               + QStringLiteral(" GROUP BY IDARTICULO, EQUIVALENCIA");
    return QStringLiteral("SELECT IDARTICULO, EQUIVALENCIA, STOCK AS STOCK FROM STK_SALDOS_UNIDADES WHERE IDDEPOSITO = ")
           + db::quoteText(deposito4) + enLista(QStringLiteral("IDARTICULO"), lista);
}

QString sqlStocksAFecha(const QString& lista, const QString& deposito4, const QDate& fecha, bool unidadesKg) {
    // By unit as the stock now keys, but in the units/kg mode.
    const QString unidad = unidadesKg ? QString() : QStringLiteral(", IDUNIDADBASE");
    return QStringLiteral("SELECT IDARTICULO") + unidad
           + QStringLiteral(", SUM(CANTIDADUD) AS STOCK FROM V_MV_STOCK  with(nolock) WHERE IDDEPOSITO=")
           + db::quoteText(deposito4) + QStringLiteral(" AND FECHA<") + db::sqlDateLiteral(vb::Date(fecha.addDays(1)))
           + QStringLiteral(" AND ANULADO=0") + enLista(QStringLiteral("IDARTICULO"), lista)
           + QStringLiteral(" GROUP BY IDARTICULO") + unidad;
}

QString sqlArticulosDeProveedorCompartido(const QString& lista) {
    // An article without an account has no shared supplier, whatever an
    // account row with a blank code says.
    return QStringLiteral("SELECT a.IDARTICULO FROM V_MA_ARTICULOS a INNER JOIN MA_CUENTASADIC c ON c.CODIGO = "
                          "a.CUENTAPROVEEDOR WHERE c.ProveedorCompartido=1 AND a.CUENTAPROVEEDOR <> ''")
           + enLista(QStringLiteral("a.IDARTICULO"), lista);
}

db::DB_Dll& Planilla::servidorGrupo() {
    if (!grupo_)
        grupo_ = std::make_unique<db::DB_Dll>();
    return *grupo_;
}

void Planilla::ConectaServidorGrupo() {
    const QString servidor = app::Cfg(QStringLiteral("GRP_Server"));
    const QString baseGrupo = app::Cfg(QStringLiteral("GRP_Base"));
    if (baseGrupo.trimmed().isEmpty())
        return;
    db::DB_Dll& g = servidorGrupo();
    if (g.gOpenFlag)
        g.gCnn.Close();
    g.gServidor = servidor;
    g.gDbName = baseGrupo;
    // The group login: the settings "GRP_User" and "GRP_Password"; either
    // missing keeps the suite's convention, the database's name.
    const QString usuario = app::Cfg(QStringLiteral("GRP_User")).trimmed();
    const QString clave = app::Cfg(QStringLiteral("GRP_Password"));
    g.gUsuario = usuario.isEmpty() ? baseGrupo : usuario;
    g.gUserPassWord = clave.trimmed().isEmpty() ? baseGrupo : clave;
    g.OpenServerADODB(false, 3, QString(), true, true);
}

void Planilla::stockCompartido(const QString& articulo, const QString& depositoComparado,
                               const std::function<QString(const QString&)>& sentencia, double& stock) {
    // Both queries compare the depot in its stored form.
    if (txtDepComp1.trimmed().isEmpty()
        || codigoDeposito(txtDepComp1).compare(codigoDeposito(depositoComparado), Qt::CaseInsensitive) != 0)
        return;
    const QString cuenta = base_.DatosTabla(QStringLiteral("V_MA_ARTICULOS"), articulo, QStringLiteral("CUENTAPROVEEDOR"),
                                            QStringLiteral("IDARTICULO"), 8, QString(), true, false)
                               .text();
    if (txtDepComp2.trimmed().isEmpty() || cuenta.trimmed().isEmpty())
        return;
    if (!base_.ExisteEnTabla(QStringLiteral("MA_CUENTASADIC"), cuenta, QStringLiteral("CODIGO"), nullptr, 8,
                             QStringLiteral("CODIGO=") + db::quoteText(cuenta) + QStringLiteral(" AND ProveedorCompartido=1"),
                             true))
        return;
    db::DB_Dll& g = servidorGrupo();
    if (!g.gOpenFlag)
        return;
    double compartido = 0;
    if (leeStock(g, sentencia(codigoDeposito(txtDepComp2)), QStringLiteral("ControlStock"), articulo, compartido))
        stock += compartido;
}

void Planilla::ControlStock(const QString& deposito, const QString& articulo, const QString& unidad, double& stock) {
    if (articulo.trimmed().isEmpty())
        return;
    const QString art = vexalon2::gUtiles().CompletaCodigo(articulo, 25);
    const QString ud = vexalon2::gUtiles().CompletaCodigo(unidad, 4);
    const bool kg = app::gUsaStockUdKg;
    const QString sql = sqlStockActual(art, ud, codigoDeposito(deposito), deposito.trimmed().isEmpty(), kg);
    double valor = 0;
    leeStock(base_, sql, QStringLiteral("ControlStock"), articulo, valor);
    stock = valor;
    stockCompartido(articulo, deposito,
                    [&](const QString& dep) { return sqlStockActual(art, ud, dep, false, kg); }, stock);
}

void Planilla::ControlStockAFecha(QString& deposito, QString& articulo, const QString& unidad, const QString& fecha,
                                  double& stock) {
    if (articulo.trimmed().isEmpty())
        return;
    deposito = vexalon2::gUtiles().CompletaCodigo(deposito, 4);
    articulo = vexalon2::gUtiles().CompletaCodigo(articulo, 25);
    const auto dia = db::readDateText(fecha.trimmed());
    if (!dia)
        return;
    const QDate d = dia->date();
    // The unit's movements, as the stock now keys by unit: an article
    // counted on a line per unit would otherwise read its whole stock on
    // each line, and the close post it away twice. The units/kg mode's
    // stock now is every unit's, and so is this one.
    const QString art = articulo;
    const QString ud = vexalon2::gUtiles().CompletaCodigo(unidad, 4);
    const bool kg = app::gUsaStockUdKg;
    const auto sentencia = [&](const QString& dep) {
        return kg ? sqlStockAFecha(art, dep, d) : sqlStockAFecha(art, ud, dep, d);
    };
    double valor = 0;
    leeStock(base_, sentencia(deposito), QStringLiteral("ControlStockAFecha"), articulo.trimmed(), valor);
    stock = valor;
    stockCompartido(articulo, deposito, sentencia, stock);
}

std::optional<QDate> Planilla::LugarStock::dia() const {
    const auto d = db::readDateText(fecha.trimmed());
    return d ? std::optional<QDate>(d->date()) : std::nullopt;
}

bool Planilla::LugarStock::alDia() const {
    const auto d = dia();
    return d && *d == hoy;
}

Planilla::LugarStock Planilla::lugarStock() const { return LugarStock{IdDeposito, Fecha, app::FechaServidor().date()}; }

double Planilla::StockDeLinea(const QString& articulo, const QString& unidad) {
    return StockDeLinea(articulo, unidad, lugarStock());
}

double Planilla::StockDeLinea(const QString& articulo, const QString& unidad, const LugarStock& donde) {
    double stock = 0;
    if (articulo.trimmed().isEmpty())
        return stock;
    if (donde.alDia()) {
        ControlStock(donde.deposito.trimmed(), articulo.trimmed(), unidad, stock);
    } else {
        QString dep = donde.deposito.trimmed(), art = articulo.trimmed();
        ControlStockAFecha(dep, art, unidad, donde.fecha, stock);
    }
    return stock;
}

std::vector<double> Planilla::StocksDeLineas(const std::vector<ArticuloDeStock>& lineas) {
    return StocksDeLineas(lineas, lugarStock());
}

std::vector<double> Planilla::StocksDeLineas(const std::vector<ArticuloDeStock>& lineas, const LugarStock& donde) {
    std::vector<double> stocks(lineas.size(), 0.0);
    const bool hoy = donde.alDia();
    const auto dia = donde.dia();
    // A day that cannot be read has no stock, as the one-article form says.
    if (!hoy && !dia)
        return stocks;
    const bool kg = app::gUsaStockUdKg;
    const QString deposito = donde.deposito.trimmed();
    const QString dep4 = codigoDeposito(deposito);
    const vexalon2::Utiles& u = vexalon2::gUtiles();

    // Each line's stored codes and key; the articles asked, once each.
    LecturaStock lectura;
    lectura.porUnidad = !kg;
    lectura.suma = !hoy || (deposito.isEmpty() && !kg);
    // Many lines (a large import asks for a hundred thousand) are read in
    // one pass over the depot's stock, whose rows the lines look up: no
    // list of their codes is made, and each key is made once.
    lectura.todas = lineas.size() > size_t(kArticulosEnLista);
    std::vector<QString> claves(lineas.size()), clavesArticulo(lineas.size()), codigosLinea(lineas.size());
    QSet<QString> articulosVistos;   // by unit, an article's key once
    QStringList codigos;             // the stored codes, once each, for a list
    bool alguna = false;
    for (size_t i = 0; i < lineas.size(); ++i) {
        const QString articulo = lineas[i].articulo.trimmed();
        if (articulo.isEmpty())
            continue;
        alguna = true;
        codigosLinea[i] = u.CompletaCodigo(articulo, 25);
        clavesArticulo[i] = claveStock(codigosLinea[i]);
        claves[i] = LecturaStock::clave(clavesArticulo[i],
                                        lectura.porUnidad ? u.CompletaCodigo(lineas[i].unidad, 4) : QString(),
                                        lectura.porUnidad);
        if (lectura.todas)
            continue;
        const qsizetype antes = lectura.porClave.size();
        lectura.porClave.insert(claves[i], {});
        // Without units a line's key is its article's: a new key is a new article.
        bool nueva = lectura.porClave.size() > antes;
        if (lectura.porUnidad) {
            const qsizetype vistos = articulosVistos.size();
            articulosVistos.insert(clavesArticulo[i]);
            nueva = articulosVistos.size() > vistos;
        }
        if (nueva)
            codigos << codigosLinea[i];
    }
    if (!alguna)
        return stocks;
    const auto sentencia = [&](const QString& lista, const QString& d4, bool todos) {
        return hoy ? sqlStocksActuales(lista, d4, todos, kg) : sqlStocksAFecha(lista, d4, *dia, kg);
    };
    lectura.lee(base_.gCnn, sentencia(lectura.lista(codigos), dep4, deposito.isEmpty()));
    for (size_t i = 0; i < lineas.size(); ++i)
        if (!claves[i].isEmpty())
            stocks[i] = lectura.porClave.value(claves[i]).valor;

    // The shared depot's part, for the articles of shared suppliers when
    // the depot is the local shared one: read on the group company's
    // server, at its shared depot, and added where it gives a row.
    if (txtDepComp1.trimmed().isEmpty() || txtDepComp2.trimmed().isEmpty()
        || codigoDeposito(txtDepComp1).compare(dep4, Qt::CaseInsensitive) != 0 || !servidorGrupo().gOpenFlag)
        return stocks;
    QHash<QString, QString> codigoDeClave;   // article key -> its stored code
    for (size_t i = 0; i < lineas.size(); ++i)
        if (!claves[i].isEmpty() && !codigoDeClave.contains(clavesArticulo[i]))
            codigoDeClave.insert(clavesArticulo[i], codigosLinea[i]);
    QSet<QString> compartidos;
    {
        ado::Recordset rs = base_.gCnn.Execute(sqlArticulosDeProveedorCompartido(lectura.lista(codigos)));
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
            const QString clave = claveStock(rs.Fields(0L).Value().text());
            if (codigoDeClave.contains(clave))
                compartidos.insert(clave);
        }
    }
    if (compartidos.isEmpty())
        return stocks;
    LecturaStock grupo;
    grupo.porUnidad = lectura.porUnidad;
    grupo.suma = !hoy;
    QStringList deGrupo;
    for (const QString& clave : std::as_const(compartidos))
        deGrupo << codigoDeClave.value(clave);
    for (size_t i = 0; i < lineas.size(); ++i)
        if (!claves[i].isEmpty() && compartidos.contains(clavesArticulo[i]))
            grupo.porClave.insert(claves[i], {});
    grupo.lee(servidorGrupo().gCnn, sentencia(grupo.lista(deGrupo), codigoDeposito(txtDepComp2), false));
    for (size_t i = 0; i < lineas.size(); ++i) {
        if (claves[i].isEmpty())
            continue;
        const auto it = grupo.porClave.constFind(claves[i]);
        if (it != grupo.porClave.cend() && it->hubo)
            stocks[i] += it->valor;
    }
    return stocks;
}

bool Planilla::RecalculaStock(bool* ajena) {
    if (ajena)
        *ajena = false;
    const auto n = numero(false);
    const auto dia = db::readDateText(Fecha.trimmed());
    if (!n || !dia)
        return false;
    // The lines are read and the display turns the message loop before they
    // are written back: a count typed meanwhile would be written over.
    TrabajoEnCurso trabajo(TrabajoPlanilla::Recalculo);
    using LineaStock = LineaRecalculada;
    std::vector<LineaStock> lineas;
    {
        ado::Recordset rs;
        QString sql = QStringLiteral("SELECT ID, IDARTICULO, IDUNIDAD, CONTEO1, CONTEO2 FROM PL_CONTARIOS WHERE IDINVENTARIO = ")
                      + QString::number(*n) + QStringLiteral(" ORDER BY ID");
        base_.AbrirRecordset(sql, rs, nullptr, 0, 1);
        if (rs.State() != ado::adStateOpen) {
            // The read was refused (and told): nothing recalculated.
            ErrorValidacion = true;
            return false;
        }
        const auto numeroCampo = [&](const char* c) {
            const vb::Value v = rs.Fields(QString::fromLatin1(c)).Value();
            return v.isNull() ? 0.0 : v.toDouble();
        };
        for (; !rs.Eof(); rs.MoveNext())
            lineas.push_back({qint64(numeroCampo("ID")), rs.Fields(QStringLiteral("IDARTICULO")).Value().text(),
                              rs.Fields(QStringLiteral("IDUNIDAD")).Value().text(), numeroCampo("CONTEO1"),
                              numeroCampo("CONTEO2")});
        base_.CierraRecordset(rs);
    }
    app::Dll_Display& cartel = app::gCartel();
    cartel.CartelInicio(QStringLiteral("Recalculando Stock"), false);
    QStringList sentencias{sqlFechaCabecera(*n, dia->date())};
    QHash<qint64, size_t> porId;
    const LugarStock donde = lugarStock();
    const auto rechaza = [&](const QString& motivo, ui::Icon icono) {
        ui::msgBox(motivo, ui::Buttons::OK, icono, QStringLiteral("Aviso al operador..."));
        ErrorValidacion = true;
        return false;
    };
    try {
        for (size_t i = 0; i < lineas.size(); ++i) {
            LineaStock& l = lineas[i];
            bool cancelado = false;
            cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Recalculando Stock")),
                                 vb::Value(QStringLiteral("Espere Por Favor")), vb::Value(l.articulo.trimmed()));
            l.stock = redondeaStock(StockDeLinea(l.articulo.trimmed(), l.unidad, donde));
            l.diferencia = diferenciaLinea(l.conteo1, l.conteo2, l.stock);
            sentencias << sqlStockLinea(db::sqlNumberText(l.stock), l.id);
            porId.insert(l.id, i);
        }
    } catch (const StockNoLeido& e) {
        // A line's stock given up: the sheet keeps its date and its stock.
        cartel.CartelCerrar();
        return rechaza(e.description() + QString::fromUtf8("\r\nNo se cambió la fecha; no se grabó ningún cambio."),
                       ui::Icon::Critical);
    }
    cartel.CartelCerrar();
    // The header's date and every line's stock and difference, in one unit:
    // all of them are written, or none, and only while the sheet is this
    // workstation's and still open.
    ado::Connection& cn = base_.gCnn;
    bool confirmando = false;
    try {
        EscrituraPlanilla unidad = escritura(*n, admiteAbierta());
        if (const QString motivo = unidad.abre(); !motivo.isEmpty()) {
            aplicaRechazo(unidad.rechazo());
            if (ajena)
                *ajena = true;
            return rechaza(motivo + QString::fromUtf8("\r\nNo se grabó ningún cambio."), ui::Icon::Exclamation);
        }
        for (const QString& s : sentencias)
            cn.Execute(s, nullptr, ado::adExecuteNoRecords);
        confirmando = true;
        unidad.confirma();
    } catch (const core::VbError& e) {
        // The link lost at the commit: the server may have committed before
        // its answer was lost. Once the link is back, the sheet's date as
        // stored says which: the date and the lines' stock went together.
        const bool enDuda = confirmando && cn.LinkLost();
        if (const auto motivo = fallaAjena(e, *n)) {
            if (enDuda) {
                switch (fechaTrasConfirmacionPerdida(*n, dia->date())) {
                case FechaGuardada::Nueva:
                    ui::msgBox(QString::fromUtf8("Se perdió la conexión con el servidor al confirmar la nueva fecha (ya se "
                                                 "volvió a conectar), pero el servidor la había grabado: la planilla quedó "
                                                 "con la fecha %1 y el stock de sus renglones a esa fecha.")
                                   .arg(dia->date().toString(QStringLiteral("dd/MM/yyyy"))),
                               ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Aviso al operador..."));
                    return muestraStockRecalculado(lineas, porId);
                case FechaGuardada::Anterior:
                    break;
                case FechaGuardada::Desconocida:
                    // Whatever was stored, the next date accepted (the box's)
                    // writes the date and its stock again, together.
                    FechaAnterior.clear();
                    if (ajena)
                        *ajena = true;
                    return rechaza(*motivo + QString::fromUtf8("\r\nNo se pudo comprobar si la nueva fecha quedó grabada: "
                                                               "acéptela otra vez para grabarla con el stock de esa fecha."),
                                   ui::Icon::Critical);
                }
            }
            if (ajena)
                *ajena = true;
            return rechaza(*motivo + QString::fromUtf8("\r\nNo se grabó ningún cambio."), ui::Icon::Critical);
        }
        return rechaza(QString::fromUtf8("No se pudo recalcular el stock de la planilla; no se grabó ningún cambio.\r\n")
                           + e.description(),
                       ui::Icon::Critical);
    }
    return muestraStockRecalculado(lineas, porId);
}

Planilla::FechaGuardada Planilla::fechaTrasConfirmacionPerdida(qint64 n, const QDate& nueva) {
    std::optional<QDate> guardada;
    try {
        leeConEnlace(base_, [&] {
            ado::Command cmd;
            cmd.setActiveConnection(base_.gCnn);
            cmd.setCommandText(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab WHERE IDINVENTARIO = ?"));
            ado::Recordset rs = cmd.Execute(nullptr, {vb::Value(n)});
            if (rs.State() == ado::adStateOpen && !rs.Eof() && !rs.Fields(0L).Value().isNull())
                guardada = vb::CDate(rs.Fields(0L).Value()).date();
        });
    } catch (const core::VbError&) {
        base_.gCnn.Errors().Clear();
        return FechaGuardada::Desconocida;
    }
    if (!guardada)
        return FechaGuardada::Desconocida;
    return *guardada == nueva ? FechaGuardada::Nueva : FechaGuardada::Anterior;
}

bool Planilla::muestraStockRecalculado(const std::vector<LineaRecalculada>& lineas, const QHash<qint64, size_t>& porId) {
    // The grid shows what was stored; rows not stored yet get their stock
    // too, and a row without an article has none.
    const auto numeroDe = [&](int r, int c) { return vexalon2::gUtiles().TextoANumero(grilla_.TextMatrix(r, c)).toDouble(); };
    for (int r = grilla_.FixedRows(); r < grilla_.Rows(); ++r) {
        bool ok = false;
        const qint64 id = grilla_.TextMatrix(r, col::Id).trimmed().toLongLong(&ok);
        double stock = 0;
        if (ok && porId.contains(id)) {
            stock = lineas[porId.value(id)].stock;
        } else {
            try {
                stock = StockDeLinea(grilla_.TextMatrix(r, col::Articulo).trimmed(), grilla_.TextMatrix(r, col::Unidad));
            } catch (const StockNoLeido&) {
                // A row not stored yet, whose stock was given up after the
                // new date was stored: it keeps what it showed.
                continue;
            }
        }
        const double conteo = numeroDe(r, col::Conteo2) != 0 ? numeroDe(r, col::Conteo2) : numeroDe(r, col::Conteo1);
        grilla_.setTextMatrix(r, col::Stock, vb::CStr(vb::Value(stock)));
        grilla_.setTextMatrix(r, col::Diferencia, textoDiferencia(diferenciaLinea(0, conteo, redondeaStock(stock))));
    }
    return true;
}

} // namespace counts

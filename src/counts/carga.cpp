#include "counts/carga.h"

#include "app/display.h"
#include "app/fechas.h"
#include "app/globals.h"
#include "app/texto.h"
#include "counts/filtros.h"
#include "counts/frmfiltroscarga.h"
#include "counts/frmplcontarios_logica.h"
#include "db/quoting.h"
#include "platform/ado/command.h"
#include "platform/companion/globales.h"
#include "platform/core/vberror.h"
#include "platform/sql/textrules.h"
#include "platform/ui/uiport.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace counts {

namespace {

// Lines written by one insert statement (five bound values each).
constexpr int kFilasPorAlta = 150;

// A code as the server compares it: case and trailing blanks ignored.
QString claveCodigoCarga(const QString& codigo) {
    qsizetype fin = codigo.size();
    while (fin > 0 && codigo.at(fin - 1) == QLatin1Char(' '))
        --fin;
    return codigo.left(fin).toCaseFolded();
}

// The same key as UTF-8 in `destino` (reused from line to line): an ASCII
// code, as almost all are, is folded here without building a string.
void claveCodigoUtf8(const QString& codigo, std::string& destino) {
    qsizetype fin = codigo.size();
    while (fin > 0 && codigo.at(fin - 1) == QLatin1Char(' '))
        --fin;
    destino.clear();
    const auto* c = reinterpret_cast<const char16_t*>(codigo.utf16());
    for (qsizetype i = 0; i < fin; ++i) {
        const char16_t u = c[i];
        if (u >= 0x80) {
            const QByteArray plegado = codigo.left(fin).toCaseFolded().toUtf8();
            destino.assign(plegado.constData(), size_t(plegado.size()));
            return;
        }
        destino.push_back(u >= u'A' && u <= u'Z' ? char(u + (u'a' - u'A')) : char(u));
    }
}

// Keys (as UTF-8) with a number each, in one byte arena and an open-address
// table of entry numbers: a million codes of a depot take tens of megabytes
// here, where a hash of strings allocates twice per code.
class TablaDeClaves {
public:
    bool contains(std::string_view clave) const { return busca(clave) != kVacio; }
    double value(std::string_view clave, double siFalta) const {
        const std::uint32_t e = busca(clave);
        return e == kVacio ? siFalta : valores_[e];
    }
    // The number of a key already there is replaced.
    void insert(std::string_view k, double valor = 0) {
        if ((entradas_.size() + 1) * 2 > tabla_.size())
            crece();
        size_t i = ranura(k);
        for (; tabla_[i] != kVacio; i = (i + 1) & (tabla_.size() - 1)) {
            if (claveDe(tabla_[i]) == k) {
                valores_[tabla_[i]] = valor;
                return;
            }
        }
        tabla_[i] = std::uint32_t(entradas_.size());
        entradas_.push_back(arena_.size());
        arena_.append(k);
        valores_.push_back(valor);
    }

private:
    static constexpr std::uint32_t kVacio = 0xffffffffu;

    std::string_view claveDe(std::uint32_t e) const {
        const size_t fin = e + 1 < entradas_.size() ? entradas_[e + 1] : arena_.size();
        return std::string_view(arena_).substr(entradas_[e], fin - entradas_[e]);
    }
    size_t ranura(std::string_view k) const { return std::hash<std::string_view>{}(k) & (tabla_.size() - 1); }
    std::uint32_t busca(std::string_view k) const {
        if (tabla_.empty())
            return kVacio;
        for (size_t i = ranura(k); tabla_[i] != kVacio; i = (i + 1) & (tabla_.size() - 1))
            if (claveDe(tabla_[i]) == k)
                return tabla_[i];
        return kVacio;
    }
    void crece() {
        tabla_.assign(std::max<size_t>(64, tabla_.size() * 2), kVacio);
        for (std::uint32_t e = 0; e < entradas_.size(); ++e) {
            size_t i = ranura(claveDe(e));
            while (tabla_[i] != kVacio)
                i = (i + 1) & (tabla_.size() - 1);
            tabla_[i] = e;
        }
    }

    std::string arena_;
    std::vector<size_t> entradas_;   // where each key starts in the arena
    std::vector<double> valores_;
    std::vector<std::uint32_t> tabla_;
};

// A numeric code as stored, right-aligned with blanks in 25, is already the
// form this gives; it is passed through without new strings.
bool numericoAlineado25(const QString& codigo) {
    if (codigo.size() != 25)
        return false;
    const auto* c = reinterpret_cast<const char16_t*>(codigo.utf16());
    qsizetype i = 0;
    while (i < 25 && c[i] == u' ')
        ++i;
    if (i == 25)
        return false;
    for (; i < 25; ++i)
        if (c[i] < u'0' || c[i] > u'9')
            return false;
    return true;
}

QString articuloCarga25(const QString& codigo) {
    if (numericoAlineado25(codigo))
        return codigo;
    return vexalon2::gUtiles().CompletaCodigo(codigo.trimmed(), 25);
}

double redondeoCarga(double v) { return std::round(v * 10000.0) / 10000.0; }

// A field's number as its text reads in the user's locale, to four
// decimals. A currency, and a whole number small enough for a currency to
// hold it exactly, are that number already: they skip the round trip
// through text (which, in a locale whose minus sign or decimal mark is not
// ASCII, read them as 0).
double numeroDeCampo(const vb::Value& v) {
    constexpr double kEnteroExacto = 1e11;   // times 10,000 still exact in a double
    switch (v.type()) {
    case vb::Value::Type::Null:
    case vb::Value::Type::Empty:
        return 0.0;
    case vb::Value::Type::Currency:
        return v.rawCurrency().toDouble();
    case vb::Value::Type::Double: {
        const double d = v.rawDouble();
        if (d == std::trunc(d) && std::fabs(d) < kEnteroExacto)
            return d + 0.0;   // no negative zero
        break;
    }
    case vb::Value::Type::Integer:
    case vb::Value::Type::Long:
    case vb::Value::Type::Byte:
        if (std::fabs(double(v.rawInteger())) < kEnteroExacto)
            return double(v.rawInteger());
        break;
    default:
        break;
    }
    return vexalon2::gUtiles().TextoANumero(v.text()).toDouble();
}

// ---- The extra filter's grammar -----------------------------------------------------

// The columns the filters window writes its code lists on.
bool columnaDeVentanaFiltros(QString columna) {
    columna.remove(QRegularExpression(QStringLiteral("\\s")));
    columna = columna.toLower();
    return columna == QLatin1String("idfamilia") || columna == QLatin1String("ltrim(idtipo)")
           || columna == QLatin1String("cuentaproveedor") || columna == QLatin1String("ltrim(idrubro)")
           || columna == QLatin1String("ltrim(idarticulo)");
}

// Where the list that opens at `desde` (just after "(") closes, literals
// respected; -1 when it does not.
qsizetype cierreDeLista(const QString& t, qsizetype desde) {
    bool enLiteral = false;
    int profundidad = 0;
    for (qsizetype i = desde; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('\'')) {
            if (enLiteral && i + 1 < t.size() && t.at(i + 1) == QLatin1Char('\''))
                ++i;
            else
                enLiteral = !enLiteral;
        } else if (!enLiteral && c == QLatin1Char('(')) {
            ++profundidad;
        } else if (!enLiteral && c == QLatin1Char(')')) {
            if (profundidad == 0)
                return i;
            --profundidad;
        }
    }
    return -1;
}

bool esListaDeLiterales(const QString& lista) {
    static const QRegularExpression literales(QStringLiteral("^\\s*'(?:[^']|'')*'(?:\\s*,\\s*'(?:[^']|'')*')*\\s*$"));
    return literales.match(lista).hasMatch();
}

} // namespace

FiltroCarga validaFiltroCarga(const QString& texto, bool esAdministrador) {
    FiltroCarga r;
    if (texto.trimmed().isEmpty())
        return r;
    const auto invalido = [&r] {
        r.error = QString::fromUtf8(kFiltroInvalido);
        r.fragmento.clear();
        return r;
    };
    static const QRegularExpression inicio(QStringLiteral("\\s*where\\s+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression union_(QStringLiteral("\\s*and\\s+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression comodato(
        QStringLiteral("(\\()?\\s*EnComodato\\s*=\\s*0\\s+or\\s+EnComodato\\s+is\\s+null\\s*(\\))?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lista(QStringLiteral("(ltrim\\s*\\(\\s*\\w+\\s*\\)|\\w+)\\s+in\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression finBlancos(QStringLiteral("\\s*$"));
    const auto enPosicion = [&texto](const QRegularExpression& re, qsizetype pos) {
        return re.match(texto, pos, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    };

    QRegularExpressionMatch m = enPosicion(inicio, 0);
    if (!m.hasMatch())
        return invalido();
    qsizetype pos = m.capturedEnd();
    int condiciones = 0;
    bool comodatoSuelto = false;
    bool especial = false;
    for (;;) {
        if (condiciones > 0) {
            m = enPosicion(union_, pos);
            if (!m.hasMatch())
                return invalido();
            pos = m.capturedEnd();
        }
        m = enPosicion(comodato, pos);
        if (m.hasMatch()) {
            const bool abre = m.capturedLength(1) > 0, cierra = m.capturedLength(2) > 0;
            if (abre != cierra)
                return invalido();
            comodatoSuelto = comodatoSuelto || !abre;
            pos = m.capturedEnd();
        } else {
            m = enPosicion(lista, pos);
            if (!m.hasMatch())
                return invalido();
            const qsizetype cierre = cierreDeLista(texto, m.capturedEnd());
            if (cierre < 0)
                return invalido();
            const QString valores = texto.mid(m.capturedEnd(), cierre - m.capturedEnd());
            if (!columnaDeVentanaFiltros(m.captured(1)) || !esListaDeLiterales(valores)) {
                if (!esExpresionSimple(valores))
                    return invalido();
                especial = true;
            }
            pos = cierre + 1;
        }
        ++condiciones;
        if (enPosicion(finBlancos, pos).hasMatch())
            break;
    }
    // The bare loan condition only stands alone, as the filters window writes it.
    if (comodatoSuelto && condiciones > 1)
        return invalido();
    if (especial && !esAdministrador) {
        r.error = QString::fromUtf8(kFiltroSoloAdministrador);
        return r;
    }
    r.fragmento = texto;
    return r;
}

// ---- Statements --------------------------------------------------------------------

namespace {

QString articulosCarga(const QString& fragmento) {
    return fragmento.trimmed().isEmpty() ? QStringLiteral("V_MA_ARTICULOS")
                                         : QStringLiteral("(SELECT * FROM V_MA_ARTICULOS ") + fragmento + QStringLiteral(")");
}

// The candidate query, with `condicion` (" AND ...", on the master's alias
// a) narrowing it to some articles.
QString sqlCandidatos(const QString& fragmento, const QString& deposito, const QString& condicion) {
    return QStringLiteral("SELECT a.IDARTICULO AS IdArticulo, COALESCE(s.IDUNIDADBASE, a.IDUNIDAD) AS Unidad, a.COSTO AS Costo "
                          "FROM ")
           + articulosCarga(fragmento)
           + QStringLiteral(" a LEFT JOIN V_MV_STOCK s ON s.IDARTICULO = a.IDARTICULO AND s.ANULADO = 0 "
                            "WHERE (s.IDDEPOSITO = ")
           + db::quoteText(vexalon2::gUtiles().CompletaCodigo(deposito, 4))
           + QStringLiteral(" OR s.IDDEPOSITO IS NULL OR s.IDDEPOSITO = '') AND a.SUSPENDIDO = 0") + condicion
           + QStringLiteral(" GROUP BY a.IDARTICULO, s.IDDEPOSITO, s.IDUNIDADBASE, a.IDUNIDAD, a.COSTO");
}

} // namespace

QString sqlCandidatosCarga(const QString& fragmento, const QString& deposito) {
    return sqlCandidatos(fragmento, deposito, QString());
}

QString sqlTramoArticulosCarga(bool desdeClave, int filas) {
    return QStringLiteral("SELECT TOP %1 a.IDARTICULO, a.IDUNIDAD, a.COSTO FROM V_MA_ARTICULOS a WHERE a.SUSPENDIDO = 0")
               .arg(filas)
           + (desdeClave ? QStringLiteral(" AND a.IDARTICULO > ?") : QString())
           + QStringLiteral(" ORDER BY a.IDARTICULO");
}

QString sqlTramoMovimientosCarga(const QString& deposito, bool desdeClave) {
    // The depot's own first, the usual case (a blank depot is the blank
    // group itself, which then stands alone).
    return QStringLiteral("SELECT IDARTICULO, CASE WHEN IDDEPOSITO IS NULL THEN 0 WHEN IDDEPOSITO = ")
           + db::quoteText(vexalon2::gUtiles().CompletaCodigo(deposito, 4))
           + QStringLiteral(" THEN 2 WHEN IDDEPOSITO = '' THEN 1 ELSE 3 END AS Clase, IDUNIDADBASE FROM V_MV_STOCK "
                            "WHERE ANULADO = 0")
           + (desdeClave ? QStringLiteral(" AND IDARTICULO > ?") : QString())
           + QStringLiteral(" AND IDARTICULO <= ? ORDER BY IDARTICULO");
}

QString sqlArticulosDePlanilla(qint64 planilla) {
    return QStringLiteral("SELECT IDARTICULO FROM PL_CONTARIOS WHERE IDINVENTARIO = ") + QString::number(planilla);
}

QString sqlStockActualDeposito(const QString& deposito4, bool todosLosDepositos, bool unidadesKg) {
    if (unidadesKg)
        return QStringLiteral("SELECT IDARTICULO, CantidadUd AS STOCK FROM STK_STOCK_UDKG WHERE IDDEPOSITO = ")
               + db::quoteText(deposito4);
    if (todosLosDepositos)
        return QStringLiteral("SELECT IDARTICULO, EQUIVALENCIA, SUM(STOCK) AS STOCK FROM STK_SALDOS_UNIDADES "
                              "GROUP BY IDARTICULO, EQUIVALENCIA");
    return QStringLiteral("SELECT IDARTICULO, EQUIVALENCIA, STOCK FROM STK_SALDOS_UNIDADES WHERE IDDEPOSITO = ")
           + db::quoteText(deposito4);
}

QString sqlStockDepositoAlDia(const QString& deposito4, const QDate& fecha) {
    return QStringLiteral("SELECT IDARTICULO, SUM(CANTIDADUD) AS STOCK FROM V_MV_STOCK WHERE IDDEPOSITO=")
           + db::quoteText(deposito4) + QStringLiteral(" AND FECHA<") + db::sqlDateLiteral(vb::Date(fecha.addDays(1)))
           + QStringLiteral(" AND ANULADO=0 GROUP BY IDARTICULO");
}

QString sqlArticulosCompartidos() {
    return QStringLiteral("SELECT a.IDARTICULO FROM V_MA_ARTICULOS a INNER JOIN MA_CUENTASADIC c ON c.CODIGO = "
                          "a.CUENTAPROVEEDOR WHERE c.ProveedorCompartido=1");
}

QString sqlAltaLineasCarga(qint64 planilla, int filas) {
    QString s = QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                               "DIFERENCIA, COSTO) VALUES ");
    const QString fila = QStringLiteral("(") + QString::number(planilla) + QStringLiteral(",?,?,?,0,0,?,?)");
    s.reserve(s.size() + filas * (fila.size() + 1));
    for (int i = 0; i < filas; ++i) {
        if (i)
            s += QLatin1Char(',');
        s += fila;
    }
    return s;
}

QString mensajeAgregados(long cantidad) {
    return QStringLiteral("Se agregaron satisfactoriamente ") + QString::number(cantidad) + QStringLiteral(" Items");
}

// ---- The load ------------------------------------------------------------------------

void Planilla::RecargaLineas() {
    const auto n = numero(false);
    if (!n)
        return;
    // Whether the sheet has lines at all: one row, not the sheet's grid query.
    ado::Recordset rs;
    QString prueba = QStringLiteral("SELECT TOP 1 ID FROM PL_CONTARIOS WHERE IDINVENTARIO = ") + QString::number(*n);
    base_.AbrirRecordset(prueba, rs, nullptr, 0, 1);
    const bool hay = rs.State() == ado::adStateOpen && !rs.Eof();
    base_.CierraRecordset(rs);
    if (!hay) {
        InicializaGrids();
        return;
    }
    const QString sql = sqlGrillaPlanilla(*n);
    if (cargaGrilla)
        cargaGrilla(sql, 2000);
    else
        cargaTodasLasFilas(sql);
}

namespace {

void avisoCarga(const QString& texto, ui::Icon icono) {
    ui::msgBox(texto, ui::Buttons::OK, icono, QString::fromUtf8(kTituloCarga));
}

// A sheet that is closed, merged or being closed takes no new lines: its
// adjustment was (or is being) posted from the lines it has.
bool planillaSinAltas(ado::Connection& cn, qint64 n) {
    ado::Recordset rs = cn.Execute(sqlEstadoPlanilla(n));
    if (rs.State() != ado::adStateOpen || rs.Eof())
        return false;
    const bool finalizada = numeroDeCampo(rs.Fields(QStringLiteral("FINALIZADA")).Value()) != 0;
    const int consolidado = int(numeroDeCampo(rs.Fields(QStringLiteral("CONSOLIDADO")).Value()));
    const QString ajuste = rs.Fields(QStringLiteral("AJUSTESTOCK")).Value().text().trimmed();
    return finalizada || consolidado > 0 || consolidado == -2 || !ajuste.isEmpty();
}

// Takes the edit lock of a new sheet; false (the user told) when another
// user holds it or the database refused the statement.
bool bloqueaPlanillaNueva(Planilla& p, qint64 n) {
    p.BloqueoTomado = false;
    if (p.EstaBloqueado())
        return false;
    QString holder;
    if (p.TomaBloqueo(n, &holder))
        return true;
    // Someone took it between the check and the insert.
    if (!holder.isEmpty())
        ui::msgBox(QStringLiteral("El usuario: ") + holder
                       + QStringLiteral(", esta modificando este comprobante!\r\nNo puede modificarlo!"),
                   ui::Buttons::OK, ui::Icon::Critical);
    return false;
}

// Where the stock of each candidate comes from, read once for the depot.
class StockDeCarga {
public:
    StockDeCarga(Planilla& p, ado::Connection& cn) : p_(p) {
        const auto dia = db::readDateText(p.Fecha.trimmed());
        hoy_ = !dia || dia->date() == app::FechaServidor().date();
        const QString deposito = p.IdDeposito.trimmed();
        const QString dep4 = vexalon2::gUtiles().CompletaCodigo(deposito, 4);
        porUnidad_ = hoy_ && !app::gUsaStockUdKg;
        const QString sql = hoy_ ? sqlStockActualDeposito(dep4, deposito.isEmpty(), app::gUsaStockUdKg)
                                 : sqlStockDepositoAlDia(dep4, dia->date());
        ado::Recordset rs = cn.Execute(sql);
        if (rs.State() == ado::adStateOpen && !rs.Eof()) {
            const ado::Field campoArticulo = rs.Fields(0L), campoStock = rs.Fields(QStringLiteral("STOCK"));
            const std::optional<ado::Field> campoUnidad =
                porUnidad_ ? std::optional<ado::Field>(rs.Fields(1L)) : std::nullopt;
            for (; !rs.Eof(); rs.MoveNext()) {
                // Article, or article and unit, each folded, as de() looks them up.
                claveCodigoUtf8(campoArticulo.Value().text(), clave_);
                if (campoUnidad) {
                    clave_.push_back('\x1f');
                    claveCodigoUtf8(campoUnidad->Value().text(), unidad_);
                    clave_ += unidad_;
                }
                stock_.insert(clave_, numeroDeCampo(campoStock.Value()));
            }
        }
        // The shared depot's part is read on the group company's server,
        // article by article, for the few articles of shared suppliers.
        const auto dep = [](const QString& d) { return vexalon2::gUtiles().CompletaCodigo(d.trimmed(), 4); };
        if (!p.txtDepComp1.trimmed().isEmpty() && !p.txtDepComp2.trimmed().isEmpty()
            && dep(p.txtDepComp1).compare(dep(deposito), Qt::CaseInsensitive) == 0 && p.servidorGrupo().gOpenFlag) {
            ado::Recordset c = cn.Execute(sqlArticulosCompartidos());
            for (; c.State() == ado::adStateOpen && !c.Eof(); c.MoveNext())
                compartidos_.insert(claveCodigoCarga(c.Fields(0L).Value().text()));
        }
    }

    double de(const QString& articulo25, const QString& unidad) {
        double stock = 0;
        if (!compartidos_.isEmpty() && compartidos_.contains(claveCodigoCarga(articulo25))) {
            if (hoy_) {
                p_.ControlStock(p_.IdDeposito.trimmed(), articulo25.trimmed(), unidad, stock);
            } else {
                QString d = p_.IdDeposito.trimmed(), a = articulo25.trimmed();
                p_.ControlStockAFecha(d, a, unidad, p_.Fecha, stock);
            }
            return redondeoCarga(stock);
        }
        // The same bytes as the keys the table was filled with.
        claveCodigoUtf8(articulo25, clave_);
        if (porUnidad_) {
            clave_.push_back('\x1f');
            claveCodigoUtf8(vexalon2::gUtiles().CompletaCodigo(unidad, 4), unidad_);
            clave_ += unidad_;
        }
        return redondeoCarga(stock_.value(clave_, 0.0));
    }

private:
    Planilla& p_;
    bool hoy_ = true;
    bool porUnidad_ = true;
    TablaDeClaves stock_;
    QSet<QString> compartidos_;
    std::string clave_, unidad_;
};

// Writes the new lines in multi-row inserts, values bound.
class AltasDeCarga {
public:
    AltasDeCarga(ado::Connection& cn, qint64 planilla) : cn_(cn), planilla_(planilla) {
        completo_.setActiveConnection(cn);
        completo_.setCommandText(sqlAltaLineasCarga(planilla, kFilasPorAlta));
        valores_.reserve(size_t(kFilasPorAlta) * 5);
    }

    void agrega(const QString& articulo25, const QString& unidad, double stock, double costo) {
        valores_.insert(valores_.end(), {vb::Value(articulo25), vb::Value(unidad), vb::Value(stock),
                                         vb::Value(redondeoCarga(0.0 - stock)), vb::Value(costo)});
        if (++filas_ == kFilasPorAlta)
            graba();
    }

    void graba() {
        if (filas_ == 0)
            return;
        if (filas_ == kFilasPorAlta) {
            completo_.Execute(nullptr, valores_, ado::adExecuteNoRecords);
        } else {
            ado::Command resto;
            resto.setActiveConnection(cn_);
            resto.setCommandText(sqlAltaLineasCarga(planilla_, filas_));
            resto.Execute(nullptr, valores_, ado::adExecuteNoRecords);
        }
        valores_.clear();
        filas_ = 0;
    }

private:
    ado::Connection& cn_;
    qint64 planilla_;
    ado::Command completo_;
    std::vector<vb::Value> valores_;
    int filas_ = 0;
};

// The candidates of a load, kept compactly: a million articles of a depot
// take their codes' bytes and a few words each.
class Candidatos {
public:
    void agrega(const QString& articulo, const QString& unidad, double costo) {
        Fila f;
        f.inicio = arena_.size();
        utf8(articulo);
        f.largoArticulo = std::uint32_t(arena_.size() - f.inicio);
        utf8(unidad);
        f.largoUnidad = std::uint32_t(arena_.size() - f.inicio - f.largoArticulo);
        f.costo = costo;
        filas_.push_back(f);
    }
    size_t size() const { return filas_.size(); }
    QString articulo(size_t i) const {
        return QString::fromUtf8(arena_.data() + filas_[i].inicio, qsizetype(filas_[i].largoArticulo));
    }
    QString unidad(size_t i) const {
        const Fila& f = filas_[i];
        return QString::fromUtf8(arena_.data() + f.inicio + f.largoArticulo, qsizetype(f.largoUnidad));
    }
    double costo(size_t i) const { return filas_[i].costo; }

private:
    struct Fila {
        size_t inicio = 0;
        std::uint32_t largoArticulo = 0;
        std::uint32_t largoUnidad = 0;
        double costo = 0;
    };
    void utf8(const QString& t) {
        const auto* c = reinterpret_cast<const char16_t*>(t.utf16());
        const size_t base = arena_.size();
        arena_.resize(base + size_t(t.size()));
        char* out = arena_.data() + base;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (c[i] >= 0x80) {
                arena_.resize(base);
                arena_ += t.toStdString();
                return;
            }
            out[i] = char(c[i]);
        }
    }
    std::string arena_;
    std::vector<Fila> filas_;
};

// The rows of the candidate query (or of a narrowing of it), as they come.
void candidatosDeConsulta(ado::Connection& cn, const QString& sql, Candidatos& out) {
    ado::Recordset rs = cn.Execute(sql);
    if (rs.State() != ado::adStateOpen)
        return;
    const ado::Field articulo = rs.Fields(0L), unidad = rs.Fields(1L), costo = rs.Fields(2L);
    for (; !rs.Eof(); rs.MoveNext())
        out.agrega(articulo.Value().text(), unidad.Value().text(), redondeoCarga(numeroDeCampo(costo.Value())));
}

// The candidate query's rows for the whole depot, on SQLite, without its
// join and its grouping. The master's articles and their valid movements
// (each with its depot told as none, blank, the depot's own or another)
// are read side by side in the code's order, a stretch at a time. An
// article gives:
// - without valid movements, one row with the master's unit;
// - with valid movements only in other depots, nothing;
// - otherwise one row per depot group (none, blank, the depot's own, in
//   that order) and unit group (none first, with the master's unit, then
//   the units in the collation's order).
// Where a unit group holds texts that differ in case or trailing blanks,
// which of them the server's grouping returns is its own affair: such
// articles are read, in their place, with the candidate query narrowed to
// them.
class CandidatosPorTramos {
public:
    CandidatosPorTramos(ado::Connection& cn, const QString& deposito, int tramo)
        : cn_(cn), deposito_(deposito), tramo_(std::max(1, tramo)) {}

    void lee(Candidatos& out) {
        ado::Command primeros, siguientes, movimientosPrimeros, movimientosSiguientes;
        const auto prepara = [this](ado::Command& c, const QString& sql) {
            c.setActiveConnection(cn_);
            c.setCommandText(sql);
        };
        prepara(primeros, sqlTramoArticulosCarga(false, tramo_));
        prepara(siguientes, sqlTramoArticulosCarga(true, tramo_));
        prepara(movimientosPrimeros, sqlTramoMovimientosCarga(deposito_, false));
        prepara(movimientosSiguientes, sqlTramoMovimientosCarga(deposito_, true));
        QString ultimo;
        for (bool primero = true;; primero = false) {
            articulos_.clear();
            {
                ado::Recordset rs = primero ? primeros.Execute() : siguientes.Execute(nullptr, {vb::Value(ultimo)});
                if (rs.State() == ado::adStateOpen) {
                    const ado::Field codigo = rs.Fields(0L), unidad = rs.Fields(1L), costo = rs.Fields(2L);
                    for (; !rs.Eof(); rs.MoveNext())
                        articulos_.push_back(
                            {codigo.Value().text(), unidad.Value().text(), redondeoCarga(numeroDeCampo(costo.Value()))});
                }
            }
            if (articulos_.empty())
                return;
            const QString hasta = articulos_.back().codigo;
            ado::Recordset mv = primero ? movimientosPrimeros.Execute(nullptr, {vb::Value(hasta)})
                                        : movimientosSiguientes.Execute(nullptr, {vb::Value(ultimo), vb::Value(hasta)});
            tramo(mv, out);
            if (articulos_.size() < size_t(tramo_))
                return;
            ultimo = hasta;
        }
    }

private:
    struct Articulo {
        QString codigo, unidad;
        double costo;
    };
    struct Movimiento {
        int clase;
        bool sinUnidad;
        QString unidad;
    };
    // What an article of the stretch gives: rows of `filas_` from `desde`, or
    // the narrowed query's rows.
    struct Salida {
        size_t articulo;
        size_t desde, hasta;
        bool porConsulta;
    };

    // The same code as written, the usual case of an article and its
    // movements, is equal without the collation's reading.
    static int compara(const QString& a, const QString& b) { return a == b ? 0 : sql::text::compare(a, b); }

    void tramo(ado::Recordset& mv, Candidatos& out) {
        filas_.clear();
        salidas_.clear();
        QStringList dudosos;
        const bool hayMovimientos = mv.State() == ado::adStateOpen;
        std::optional<ado::Field> codigo, clase, unidad;
        if (hayMovimientos) {
            codigo = mv.Fields(0L);
            clase = mv.Fields(1L);
            unidad = mv.Fields(2L);
        }
        QString codigoMovimiento;
        bool leido = false;   // codigoMovimiento holds the current movement's code
        for (size_t i = 0; i < articulos_.size(); ++i) {
            const Articulo& a = articulos_[i];
            movimientos_.clear();
            for (; hayMovimientos && !mv.Eof(); mv.MoveNext(), leido = false) {
                if (!leido) {
                    codigoMovimiento = codigo->Value().text();
                    leido = true;
                }
                // Written as the next article's code, it is that article's:
                // the collation need not order it.
                if (i + 1 < articulos_.size() && codigoMovimiento == articulos_[i + 1].codigo)
                    break;
                const int c = compara(codigoMovimiento, a.codigo);
                if (c > 0)
                    break;
                if (c < 0)
                    continue;   // a movement of an article not among the candidates
                const int k = int(numeroDeCampo(clase->Value()));
                if (k > 2) {
                    movimientos_.push_back({k, true, QString()});   // only tells that the article moved
                    continue;
                }
                const vb::Value u = unidad->Value();
                movimientos_.push_back({k, u.isNull(), u.text()});
            }
            Salida s{i, filas_.size(), 0, false};
            if (movimientos_.empty()) {
                filas_.push_back({a.unidad});
            } else if (!grupos(a)) {
                filas_.resize(s.desde);
                s.porConsulta = true;
                dudosos << db::quoteText(a.codigo);
            }
            s.hasta = filas_.size();
            salidas_.push_back(s);
        }
        Candidatos porConsulta;
        if (!dudosos.isEmpty())
            candidatosDeConsulta(cn_,
                                 sqlCandidatos(QString(), deposito_,
                                               QStringLiteral(" AND a.IDARTICULO IN (") + dudosos.join(QLatin1Char(','))
                                                   + QLatin1Char(')')),
                                 porConsulta);
        size_t k = 0;
        for (const Salida& s : salidas_) {
            const Articulo& a = articulos_[s.articulo];
            if (!s.porConsulta) {
                for (size_t f = s.desde; f < s.hasta; ++f)
                    out.agrega(a.codigo, filas_[f].unidad, a.costo);
                continue;
            }
            for (; k < porConsulta.size() && compara(porConsulta.articulo(k), a.codigo) == 0; ++k)
                out.agrega(porConsulta.articulo(k), porConsulta.unidad(k), porConsulta.costo(k));
        }
    }

    // The rows of an article with valid movements into filas_; false when a
    // unit group holds differing texts.
    bool grupos(const Articulo& a) {
        for (int clase = 0; clase < 3; ++clase) {
            unidades_.clear();
            for (const Movimiento& m : movimientos_)
                if (m.clase == clase)
                    unidades_.push_back(&m);
            if (unidades_.empty())
                continue;
            // None first, then in the collation's order.
            std::stable_sort(unidades_.begin(), unidades_.end(), [](const Movimiento* x, const Movimiento* y) {
                if (x->sinUnidad || y->sinUnidad)
                    return x->sinUnidad && !y->sinUnidad;
                return compara(x->unidad, y->unidad) < 0;
            });
            for (size_t i = 0; i < unidades_.size();) {
                const Movimiento* g = unidades_[i];
                size_t j = i + 1;
                for (; j < unidades_.size(); ++j) {
                    const Movimiento* m = unidades_[j];
                    if (g->sinUnidad) {
                        if (!m->sinUnidad)
                            break;
                        continue;
                    }
                    if (compara(g->unidad, m->unidad) != 0)
                        break;
                    if (g->unidad != m->unidad)
                        return false;
                }
                filas_.push_back({g->sinUnidad ? a.unidad : g->unidad});
                i = j;
            }
        }
        return true;
    }

    struct Fila {
        QString unidad;
    };

    ado::Connection& cn_;
    QString deposito_;
    int tramo_;
    std::vector<Articulo> articulos_;
    std::vector<Movimiento> movimientos_;
    std::vector<const Movimiento*> unidades_;
    std::vector<Fila> filas_;
    std::vector<Salida> salidas_;
};

void leeCandidatos(ado::Connection& cn, const QString& fragmento, const QString& deposito, int tramo, Candidatos& out) {
    // A filtered load takes some of the articles, scattered along the
    // codes: the query reads just their movements, where the stretches
    // would read all of them.
    if (cn.engine() == sql::Engine::SQLite && fragmento.trimmed().isEmpty())
        CandidatosPorTramos(cn, deposito, tramo).lee(out);
    else
        candidatosDeConsulta(cn, sqlCandidatosCarga(fragmento, deposito), out);
}

enum class FinCarga { Hecha, Cancelada };

struct ResultadoCarga {
    FinCarga fin = FinCarga::Hecha;
    long candidatos = 0;
    long agregados = 0;
};

// Reads the candidates and writes the lines the sheet lacks; runs inside
// the caller's transaction and raises core::VbError when a statement fails.
ResultadoCarga agregaArticulos(Planilla& p, ado::Connection& cn, qint64 n, const QString& fragmento, bool usaRango,
                               double desde, double hasta) {
    ResultadoCarga r;
    TablaDeClaves enPlanilla;
    {
        ado::Recordset rs = cn.Execute(sqlArticulosDePlanilla(n));
        std::string clave;
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
            claveCodigoUtf8(rs.Fields(0L).Value().text(), clave);
            enPlanilla.insert(clave);
        }
    }
    // The candidates are read to their end first (their number moves the
    // notice).
    Candidatos candidatos;
    leeCandidatos(cn, fragmento, p.IdDeposito, kArticulosPorTramo, candidatos);
    r.candidatos = long(candidatos.size());
    if (r.candidatos <= 0)
        return r;
    std::optional<StockDeCarga> stock;
    if (usaRango)
        stock.emplace(p, cn);

    app::Dll_Display& cartel = app::gCartel();
    AltasDeCarga altas(cn, n);
    const size_t total = candidatos.size();
    // The notice and the status bar follow the records; with many of them
    // they move by hundredths, so the loop is not spent repainting.
    const size_t paso = std::max<size_t>(1, total / 100);
    int puntos = 0;
    std::string clave;
    for (size_t i = 0; i < total; ++i) {
        const QString leido = candidatos.articulo(i);
        if (i % paso == 0 || i + 1 == total) {
            puntos = (puntos + 1) % 30;
            if (p.barraEstado)
                p.barraEstado(app::FmtMoneda(vb::Value(double(i + 1) * 100.0 / double(total)).text(),
                                             app::kDecimalesConfigurados, false)
                              + QStringLiteral(" % COMPLETADO"));
            bool cancelado = false;
            cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Asignando Datos")), vb::Value(leido.trimmed()),
                                 vb::Value(QString(puntos, QLatin1Char('.'))));
            if (cancelado) {
                cartel.CartelCerrar();
                if (ui::msgBox(QStringLiteral("Desea Cancelar el Proceso?"), ui::Buttons::YesNo, ui::Icon::Question,
                               QStringLiteral("Atención!"))
                    == ui::Yes) {
                    r.fin = FinCarga::Cancelada;
                    return r;
                }
                cartel.CartelInicio(QStringLiteral("Asignando Datos"), true);
            }
        }
        const QString articulo = articuloCarga25(leido);
        claveCodigoUtf8(articulo, clave);
        if (enPlanilla.contains(clave))
            continue;
        const QString unidad = candidatos.unidad(i);
        double existencia = 0;
        if (stock) {
            existencia = stock->de(articulo, unidad);
            if (desde > existencia || hasta < existencia)
                continue;
        }
        altas.agrega(articulo, unidad, existencia, candidatos.costo(i));
        enPlanilla.insert(clave);
        ++r.agregados;
    }
    altas.graba();
    return r;
}

} // namespace

std::vector<CandidatoCarga> candidatosCarga(ado::Connection& cn, const QString& fragmento, const QString& deposito,
                                            int articulosPorTramo) {
    Candidatos c;
    leeCandidatos(cn, fragmento, deposito, articulosPorTramo, c);
    std::vector<CandidatoCarga> out;
    out.reserve(c.size());
    for (size_t i = 0; i < c.size(); ++i)
        out.push_back({c.articulo(i), c.unidad(i), c.costo(i)});
    return out;
}

bool CargarArticulos(Planilla& p) {
    const auto n = p.numero();
    if (!n)
        return false;
    db::DB_Dll& base = p.base();
    ado::Connection& cn = base.gCnn;
    const FiltroCarga filtro = validaFiltroCarga(p.OtrosFiltros, base.gEsAdmin);
    if (!filtro.error.isEmpty()) {
        avisoCarga(filtro.error, ui::Icon::Critical);
        return false;
    }
    try {
        if (planillaSinAltas(cn, *n)) {
            avisoCarga(QString::fromUtf8(kPlanillaCerrada), ui::Icon::Critical);
            return false;
        }
    } catch (const core::VbError& e) {
        avisoCarga(e.description(), ui::Icon::Critical);
        return false;
    }
    // A new sheet's lock, before anything is saved; an existing sheet was
    // locked when it was opened.
    if (p.ModoAlta && !p.BloqueoTomado && !bloqueaPlanillaNueva(p, *n)) {
        p.ErrorValidacion = true;
        return false;
    }
    if (!p.ActualizaEncabezado(QStringLiteral("V")))
        return false;

    const QString desdeTexto = p.filtros.StockDesde.trimmed(), hastaTexto = p.filtros.StockHasta.trimmed();
    if (filtro.fragmento.trimmed().isEmpty() && desdeTexto.isEmpty() && hastaTexto.isEmpty()) {
        p.RecargaLineas();
        return true;
    }
    // An empty bound counts as 0; both read in the user's locale.
    const double desde = vexalon2::gUtiles().TextoANumero(desdeTexto).toDouble();
    const double hasta = vexalon2::gUtiles().TextoANumero(hastaTexto).toDouble();
    const bool usaRango = std::fabs(desde) + std::fabs(hasta) != 0;

    // The extra filter serves this one load.
    p.OtrosFiltros.clear();
    p.DetalleOn(true);
    app::Dll_Display& cartel = app::gCartel();
    cartel.CartelInicio(QStringLiteral("Asignando Datos!!!"), true);
    bool cancelado = false;
    cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Asignando Datos")), vb::Value(QStringLiteral("Espere Por Favor")),
                         vb::Value(QStringLiteral("...")));

    ResultadoCarga r;
    QString error;
    try {
        cn.BeginTrans();
        try {
            r = agregaArticulos(p, cn, *n, filtro.fragmento, usaRango, desde, hasta);
            if (r.fin == FinCarga::Cancelada || r.agregados == 0)
                cn.RollbackTrans();
            else
                cn.CommitTrans();
        } catch (const core::VbError& e) {
            error = e.description().isEmpty() ? QStringLiteral("Error %1.").arg(e.number()) : e.description();
            try {
                cn.RollbackTrans();
            } catch (const core::VbError&) {
                // The connection gave the transaction up itself: nothing was kept.
            }
        }
    } catch (const core::VbError& e) {
        error = e.description();
    }
    cartel.CartelCerrar();
    if (p.barraEstado)
        p.barraEstado(QString());
    p.RecargaLineas();

    if (!error.isEmpty()) {
        avisoCarga(QStringLiteral("No se pudieron agregar los artículos a la planilla; no se grabó ningún cambio.\r\n") + error,
                   ui::Icon::Critical);
        return false;
    }
    if (r.fin == FinCarga::Cancelada) {
        avisoCarga(QString::fromUtf8(kCargaCancelada), ui::Icon::Information);
        return false;
    }
    if (r.candidatos == 0) {
        avisoCarga(QString::fromUtf8(kSinArticulos), ui::Icon::Question);
        return true;
    }
    if (r.agregados > 0) {
        avisoCarga(mensajeAgregados(r.agregados), ui::Icon::Question);
        p.HabilitaFiltros(true);
    } else {
        avisoCarga(QString::fromUtf8(kNadaAgregado), ui::Icon::Critical);
    }
    return true;
}

void FiltrosCarga(Planilla& p) {
    p.OtrosFiltros = textoOtrosFiltros(PideFiltrosCarga());
}

} // namespace counts

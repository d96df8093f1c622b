#include "counts/carga.h"

#include "app/display.h"
#include "app/globals.h"
#include "app/texto.h"
#include "counts/filtros.h"
#include "counts/frmfiltroscarga.h"
#include "counts/frmplcontarios_logica.h"
#include "db/quoting.h"
#include "platform/ado/command.h"
#include "platform/ado/direct.h"
#include "platform/companion/globales.h"
#include "platform/core/vberror.h"
#include "platform/sql/textrules.h"
#include "platform/ui/uiport.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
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

void claveCodigoUtf8(std::string_view codigo, std::string& destino);

// The same key as UTF-8 in `destino` (reused from line to line), for a code
// read as text: the one folding of the codes' bytes below.
void claveCodigoUtf8(const QString& codigo, std::string& destino) {
    const QByteArray u = codigo.toUtf8();
    claveCodigoUtf8(std::string_view(u.constData(), size_t(u.size())), destino);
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

QString sqlTramoMovimientosCarga(bool desdeClave) {
    // Only a lower bound: the reader stops past the stretch's last code
    // itself, so the engine compares no bound on every movement.
    return QStringLiteral("SELECT IDARTICULO, IDDEPOSITO, IDUNIDADBASE FROM V_MV_STOCK WHERE ANULADO = 0 AND IDARTICULO ")
           + (desdeClave ? QStringLiteral("> ?") : QStringLiteral(">= ?")) + QStringLiteral(" ORDER BY IDARTICULO");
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

QString sqlStockDepositoAlDia(const QString& deposito4, const QDate& fecha, bool unidadesKg) {
    // By unit, as the stock now keys, but in the units/kg mode.
    const QString unidad = unidadesKg ? QString() : QStringLiteral(", IDUNIDADBASE");
    return QStringLiteral("SELECT IDARTICULO") + unidad + QStringLiteral(", SUM(CANTIDADUD) AS STOCK FROM V_MV_STOCK WHERE IDDEPOSITO=")
           + db::quoteText(deposito4) + QStringLiteral(" AND FECHA<") + db::sqlDateLiteral(vb::Date(fecha.addDays(1)))
           + QStringLiteral(" AND ANULADO=0 GROUP BY IDARTICULO") + unidad;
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
bool planillaSinAltas(const EstadoEscritura& e) { return e.existe && (!e.abierta || !e.ajuste.isEmpty()); }

// Where the stock of each candidate comes from: the line's reader
// (Planilla::StockDeLinea) read for the whole depot at once, in the same
// queries it runs for one article, now or at the end of the sheet's day.
// The articles of a shared supplier, whose stock adds the group company's
// depot, are read through the line's reader itself.
class StockDeCarga {
public:
    StockDeCarga(Planilla& p, ado::Connection& cn) : p_(p), donde_(p.lugarStock()) {
        const bool hoy = donde_.alDia();
        const auto dia = donde_.dia();
        const QString deposito = p.IdDeposito.trimmed();
        const QString dep4 = vexalon2::gUtiles().CompletaCodigo(deposito, 4);
        porUnidad_ = !app::gUsaStockUdKg;
        // A day that cannot be read has no stock, as the line's reader says.
        if (!hoy && !dia)
            return;
        const QString sql = hoy ? sqlStockActualDeposito(dep4, deposito.isEmpty(), app::gUsaStockUdKg)
                                : sqlStockDepositoAlDia(dep4, *dia, app::gUsaStockUdKg);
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
        if (!compartidos_.isEmpty() && compartidos_.contains(claveCodigoCarga(articulo25)))
            return redondeoCarga(p_.StockDeLinea(articulo25, unidad, donde_));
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
    const Planilla::LugarStock donde_;
    bool porUnidad_ = true;
    TablaDeClaves stock_;
    QSet<QString> compartidos_;
    std::string clave_, unidad_;
};

// A code's key (as claveCodigoCarga, in UTF-8) from its bytes: an ASCII
// code, as almost all are, is folded here without building a string.
void claveCodigoUtf8(std::string_view codigo, std::string& destino) {
    while (!codigo.empty() && codigo.back() == ' ')
        codigo.remove_suffix(1);
    destino.resize(codigo.size());
    char* out = destino.data();
    for (size_t i = 0; i < codigo.size(); ++i) {
        const char c = codigo[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const QByteArray plegado =
                QString::fromUtf8(codigo.data(), qsizetype(codigo.size())).toCaseFolded().toUtf8();
            destino.assign(plegado.constData(), size_t(plegado.size()));
            return;
        }
        out[i] = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
    }
}

// A numeric code as stored, right-aligned with blanks in 25, is already the
// form the sheet keeps; it is passed through without new strings (blanks
// and digits are one byte each).
bool numericoAlineado25(std::string_view codigo) {
    if (codigo.size() != 25)
        return false;
    size_t i = 0;
    while (i < 25 && codigo[i] == ' ')
        ++i;
    if (i == 25)
        return false;
    for (; i < 25; ++i)
        if (codigo[i] < '0' || codigo[i] > '9')
            return false;
    return true;
}

QString textoUtf8(std::string_view t) { return QString::fromUtf8(t.data(), qsizetype(t.size())); }

// Texts kept one after another, each followed by a NUL (so that the engine
// may read them in place); a text is known by where it starts and its
// length.
struct TextoEnArena {
    size_t inicio = 0;
    std::uint32_t largo = 0;
};
class Arena {
public:
    TextoEnArena agrega(std::string_view t) {
        TextoEnArena r{bytes_.size(), std::uint32_t(t.size())};
        bytes_.append(t);
        bytes_.push_back('\0');
        return r;
    }
    TextoEnArena agrega(const QString& t) {
        const auto* c = reinterpret_cast<const char16_t*>(t.utf16());
        const size_t base = bytes_.size();
        bytes_.resize(base + size_t(t.size()));
        char* out = bytes_.data() + base;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (c[i] >= 0x80) {
                bytes_.resize(base);
                return agrega(std::string_view(t.toStdString()));
            }
            out[i] = char(c[i]);
        }
        bytes_.push_back('\0');
        return {base, std::uint32_t(t.size())};
    }
    std::string_view operator[](const TextoEnArena& t) const {
        return std::string_view(bytes_.data() + t.inicio, t.largo);
    }
    void clear() { bytes_.clear(); }
    size_t size() const { return bytes_.size(); }
    void reserve(size_t bytes) { bytes_.reserve(bytes); }
    // Another arena's texts after these; returns where they now start.
    size_t anexa(const Arena& otra) {
        const size_t base = bytes_.size();
        bytes_.append(otra.bytes_);
        return base;
    }

private:
    std::string bytes_;
};

// Writes the new lines in multi-row inserts, values bound. On SQLite the
// values go straight into the statement's parameters from the candidates'
// own bytes; elsewhere through a command.
class AltasDeCarga {
public:
    AltasDeCarga(ado::Connection& cn, qint64 planilla)
        : cn_(cn), planilla_(planilla), directo_(ado::DirectStatement::available(cn)),
          porFila_(directo_ ? kFilasPorAltaDirecta : kFilasPorAlta) {
        if (directo_) {
            completoDirecto_.emplace(cn, sqlAltaLineasCarga(planilla, porFila_));
            filas_.reserve(size_t(porFila_));
        } else {
            completo_.setActiveConnection(cn);
            completo_.setCommandText(sqlAltaLineasCarga(planilla, porFila_));
            valores_.reserve(size_t(porFila_) * 5);
        }
    }

    void agrega(std::string_view articulo, std::string_view unidad, double stock, double costo) {
        if (directo_) {
            filas_.push_back({textos_.agrega(articulo), textos_.agrega(unidad), stock, costo});
        } else {
            valores_.insert(valores_.end(), {vb::Value(textoUtf8(articulo)), vb::Value(textoUtf8(unidad)),
                                             vb::Value(stock), vb::Value(redondeoCarga(0.0 - stock)),
                                             vb::Value(costo)});
        }
        if (++cuenta_ == porFila_)
            graba();
    }

    void graba() {
        if (cuenta_ == 0)
            return;
        if (directo_) {
            std::optional<ado::DirectStatement> resto;
            ado::DirectStatement& s = cuenta_ == porFila_
                                          ? *completoDirecto_
                                          : resto.emplace(cn_, sqlAltaLineasCarga(planilla_, cuenta_));
            int i = 0;
            for (const Fila& f : filas_) {
                s.bindText(++i, textos_[f.articulo], true);
                s.bindText(++i, textos_[f.unidad], true);
                s.bindDouble(++i, f.stock);
                s.bindDouble(++i, redondeoCarga(0.0 - f.stock));
                s.bindDouble(++i, f.costo);
            }
            s.step();
            filas_.clear();
            textos_.clear();
        } else if (cuenta_ == porFila_) {
            completo_.Execute(nullptr, valores_, ado::adExecuteNoRecords);
            valores_.clear();
        } else {
            ado::Command resto;
            resto.setActiveConnection(cn_);
            resto.setCommandText(sqlAltaLineasCarga(planilla_, cuenta_));
            resto.Execute(nullptr, valores_, ado::adExecuteNoRecords);
            valores_.clear();
        }
        cuenta_ = 0;
    }

private:
    // Lines written by one insert on SQLite, where binding costs little:
    // fewer runs of the statement.
    static constexpr int kFilasPorAltaDirecta = 500;
    struct Fila {
        TextoEnArena articulo, unidad;
        double stock, costo;
    };
    ado::Connection& cn_;
    qint64 planilla_;
    bool directo_;
    int porFila_;
    std::optional<ado::DirectStatement> completoDirecto_;
    std::vector<Fila> filas_;
    Arena textos_;   // the batch's texts, bound where they lie
    ado::Command completo_;
    std::vector<vb::Value> valores_;
    int cuenta_ = 0;
};

// The candidates of a load, kept compactly: a million articles of a depot
// take their codes' bytes and a few words each.
class Candidatos {
public:
    void agrega(const QString& articulo, const QString& unidad, double costo) {
        filas_.push_back({arena_.agrega(articulo), arena_.agrega(unidad), costo});
    }
    void agrega(std::string_view articulo, std::string_view unidad, double costo) {
        filas_.push_back({arena_.agrega(articulo), arena_.agrega(unidad), costo});
    }
    size_t size() const { return filas_.size(); }
    // As stored, each followed by a NUL.
    std::string_view articuloUtf8(size_t i) const { return arena_[filas_[i].articulo]; }
    std::string_view unidadUtf8(size_t i) const { return arena_[filas_[i].unidad]; }
    QString articulo(size_t i) const { return textoUtf8(articuloUtf8(i)); }
    QString unidad(size_t i) const { return textoUtf8(unidadUtf8(i)); }
    double costo(size_t i) const { return filas_[i].costo; }
    // Other parts' candidates after these, each part let go of once it is
    // copied: a million candidates are not held twice over.
    void anexa(std::vector<Candidatos>& partes) {
        size_t bytes = arena_.size(), filas = filas_.size();
        for (const Candidatos& c : partes) {
            bytes += c.arena_.size();
            filas += c.filas_.size();
        }
        arena_.reserve(bytes);
        filas_.reserve(filas);
        for (Candidatos& c : partes) {
            const size_t base = arena_.anexa(c.arena_);
            for (Fila f : c.filas_) {
                f.articulo.inicio += base;
                f.unidad.inicio += base;
                filas_.push_back(f);
            }
            c = Candidatos();
        }
    }

private:
    struct Fila {
        TextoEnArena articulo, unidad;
        double costo = 0;
    };
    Arena arena_;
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
// are read side by side in the code's order, a stretch at a time, cell by
// cell as the engine stores them. An article gives:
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
    // The articles after the code `desde` up to the code `hasta` (each when
    // given); `deposito4` is the depot's code as the movements store it.
    CandidatosPorTramos(ado::Connection& cn, const QString& deposito, std::string deposito4, int tramo,
                        std::optional<std::string> desde = {}, std::optional<std::string> hasta = {})
        : cn_(cn), deposito_(deposito), deposito4_(std::move(deposito4)), tramo_(std::max(1, tramo)),
          desde_(std::move(desde)), hastaParte_(std::move(hasta)) {}

    void lee(Candidatos& out) {
        ado::DirectStatement primeros(cn_, sqlTramoArticulosCarga(false, tramo_));
        ado::DirectStatement siguientes(cn_, sqlTramoArticulosCarga(true, tramo_));
        ado::DirectStatement movimientosPrimeros(cn_, sqlTramoMovimientosCarga(false));
        ado::DirectStatement movimientosSiguientes(cn_, sqlTramoMovimientosCarga(true));
        std::string ultimo = desde_.value_or(std::string()), hasta;
        for (bool primero = true;; primero = false) {
            articulos_.clear();
            textos_.clear();
            const bool desdeClave = !primero || desde_;
            ado::DirectStatement& a = desdeClave ? siguientes : primeros;
            if (desdeClave)
                a.bindText(1, ultimo, true);
            while (a.step())
                articulos_.push_back({texto(a, 0), texto(a, 1), redondeoCarga(numeroDeCampo(a.value(2)))});
            bool ultimoTramo = articulos_.size() < size_t(tramo_);
            if (hastaParte_ && !articulos_.empty() && compara(textos_[articulos_.back().codigo], *hastaParte_) > 0) {
                // The part ends inside the stretch: the articles past it are the next part's.
                const auto fin = std::partition_point(articulos_.begin(), articulos_.end(), [this](const Articulo& x) {
                    return compara(textos_[x.codigo], *hastaParte_) <= 0;
                });
                articulos_.erase(fin, articulos_.end());
                ultimoTramo = true;
            }
            if (articulos_.empty())
                return;
            hasta.assign(textos_[articulos_.back().codigo]);
            // Movements before the first article are of none of them.
            ado::DirectStatement& mv = primero ? movimientosPrimeros : movimientosSiguientes;
            mv.bindText(1, primero ? textos_[articulos_.front().codigo] : std::string_view(ultimo), true);
            tramo(mv, out);
            if (ultimoTramo)
                return;
            ultimo.swap(hasta);
        }
    }

private:
    struct Articulo {
        TextoEnArena codigo, unidad;
        double costo;
    };
    struct Movimiento {
        int clase;
        bool sinUnidad;
        TextoEnArena unidad;
    };
    // A row of an article: its unit, the master's or a movement's.
    struct Fila {
        bool delMovimiento;
        TextoEnArena unidad;
    };
    // What an article of the stretch gives: rows of `filas_` from `desde`, or
    // the narrowed query's rows.
    struct Salida {
        size_t articulo;
        size_t desde, hasta;
        bool porConsulta;
    };

    // A text cell as the field's text reads it (NULL as empty), kept in `textos_`.
    TextoEnArena texto(const ado::DirectStatement& s, int columna) {
        if (s.isText(columna))
            return textos_.agrega(s.text(columna));
        if (s.isNull(columna))
            return textos_.agrega(std::string_view());
        return textos_.agrega(s.value(columna).text());
    }
    // The same for a movement's unit, in `unidades_`.
    TextoEnArena unidadMovimiento(const ado::DirectStatement& s, int columna) {
        if (s.isText(columna))
            return unidades_.agrega(s.text(columna));
        return unidades_.agrega(s.value(columna).text());
    }

    // The same code as written, the usual case of an article and its
    // movements, is equal without the collation's reading.
    static int compara(std::string_view a, std::string_view b) {
        return a == b ? 0 : sql::text::compareUtf8(a.data(), qsizetype(a.size()), b.data(), qsizetype(b.size()));
    }

    void tramo(ado::DirectStatement& mv, Candidatos& out) {
        filas_.clear();
        salidas_.clear();
        unidades_.clear();
        QStringList dudosos;
        // The movement's row stays current from one article to the next; its
        // code is read where the engine keeps it.
        bool hay = mv.step();
        std::string_view codigoMovimiento;
        bool leido = false;
        for (size_t i = 0; i < articulos_.size(); ++i) {
            const Articulo& a = articulos_[i];
            const std::string_view codigo = textos_[a.codigo];
            movimientos_.clear();
            for (; hay; hay = mv.step(), leido = false) {
                if (!leido) {
                    // A code column keeps text: what sorts after every text
                    // (a blob) is no article's code, and ends the movements.
                    if (!mv.isText(0)) {
                        mv.reset();
                        hay = false;
                        break;
                    }
                    codigoMovimiento = mv.text(0);
                    leido = true;
                }
                // Written as the next article's code, it is that article's:
                // the collation need not order it.
                if (i + 1 < articulos_.size() && codigoMovimiento == textos_[articulos_[i + 1].codigo])
                    break;
                const int c = compara(codigoMovimiento, codigo);
                if (c > 0)
                    break;
                if (c < 0)
                    continue;   // a movement of an article not among the candidates
                const int k = clase(mv);
                if (k > 2) {
                    movimientos_.push_back({k, true, {}});   // only tells that the article moved
                    continue;
                }
                const bool nula = mv.isNull(2);
                movimientos_.push_back({k, nula, nula ? TextoEnArena{} : unidadMovimiento(mv, 2)});
            }
            Salida s{i, filas_.size(), 0, false};
            if (movimientos_.empty()) {
                filas_.push_back({false, a.unidad});
            } else if (!grupos(a)) {
                filas_.resize(s.desde);
                s.porConsulta = true;
                dudosos << db::quoteText(textoUtf8(codigo));
            }
            s.hasta = filas_.size();
            salidas_.push_back(s);
        }
        if (hay)
            mv.reset();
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
            const std::string_view codigo = textos_[a.codigo];
            if (!s.porConsulta) {
                for (size_t f = s.desde; f < s.hasta; ++f)
                    out.agrega(codigo, filas_[f].delMovimiento ? unidades_[filas_[f].unidad] : textos_[filas_[f].unidad],
                               a.costo);
                continue;
            }
            for (; k < porConsulta.size() && compara(porConsulta.articuloUtf8(k), codigo) == 0; ++k)
                out.agrega(porConsulta.articuloUtf8(k), porConsulta.unidadUtf8(k), porConsulta.costo(k));
        }
    }

    // A movement's depot as the candidate query groups it: none (0), blank
    // (1), the depot's own (2, first when the depot itself is blank) or
    // another (3), compared under the collation as the server compares it.
    int clase(const ado::DirectStatement& mv) const {
        if (mv.isNull(1))
            return 0;
        if (!mv.isText(1))
            return 3;   // a blob equals no text
        const std::string_view d = mv.text(1);
        if (compara(d, deposito4_) == 0)
            return 2;
        return compara(d, std::string_view("", 0)) == 0 ? 1 : 3;
    }

    // The rows of an article with valid movements into filas_; false when a
    // unit group holds differing texts.
    bool grupos(const Articulo& a) {
        for (int clase = 0; clase < 3; ++clase) {
            porClase_.clear();
            for (const Movimiento& m : movimientos_)
                if (m.clase == clase)
                    porClase_.push_back(&m);
            if (porClase_.empty())
                continue;
            // None first, then in the collation's order.
            std::stable_sort(porClase_.begin(), porClase_.end(), [this](const Movimiento* x, const Movimiento* y) {
                if (x->sinUnidad || y->sinUnidad)
                    return x->sinUnidad && !y->sinUnidad;
                return compara(unidades_[x->unidad], unidades_[y->unidad]) < 0;
            });
            for (size_t i = 0; i < porClase_.size();) {
                const Movimiento* g = porClase_[i];
                size_t j = i + 1;
                for (; j < porClase_.size(); ++j) {
                    const Movimiento* m = porClase_[j];
                    if (g->sinUnidad) {
                        if (!m->sinUnidad)
                            break;
                        continue;
                    }
                    if (compara(unidades_[g->unidad], unidades_[m->unidad]) != 0)
                        break;
                    if (unidades_[g->unidad] != unidades_[m->unidad])
                        return false;
                }
                filas_.push_back(g->sinUnidad ? Fila{false, a.unidad} : Fila{true, g->unidad});
                i = j;
            }
        }
        return true;
    }

    ado::Connection& cn_;
    QString deposito_;
    std::string deposito4_;   // the depot's code as the movements store it
    int tramo_;
    std::optional<std::string> desde_, hastaParte_;
    Arena textos_;     // the stretch's codes and master units
    Arena unidades_;   // the stretch's movement units
    std::vector<Articulo> articulos_;
    std::vector<Movimiento> movimientos_;
    std::vector<const Movimiento*> porClase_;
    std::vector<Fila> filas_;
    std::vector<Salida> salidas_;
};

// The codes that cut the master into parts of at least `porParte` articles
// (none for a master too small for two), each the last code of its part.
std::vector<std::string> cortesDelMaestro(ado::Connection& cn, long porParte) {
    constexpr long kPartesMaximas = 4;
    ado::DirectStatement cuenta(cn, QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS"));
    const long total = cuenta.step() ? long(cuenta.integer(0)) : 0;
    cuenta.reset();
    const long partes = std::min({kPartesMaximas, long(std::max(2, QThread::idealThreadCount())),
                                  total / std::max(1L, porParte)});
    std::vector<std::string> cortes;
    if (partes < 2)
        return cortes;
    ado::DirectStatement codigos(cn, QStringLiteral("SELECT IDARTICULO FROM V_MA_ARTICULOS ORDER BY IDARTICULO"));
    for (long i = 1; codigos.step(); ++i) {
        if (i < total * long(cortes.size() + 1) / partes)
            continue;
        // A code kept as something else than text has no place among the
        // texts a part is bounded by: no cut there.
        if (!codigos.isText(0))
            continue;
        cortes.emplace_back(codigos.text(0));
        if (long(cortes.size()) == partes - 1) {
            codigos.reset();
            break;
        }
    }
    return cortes;
}

// The whole depot's candidates on SQLite. A large master is read in parts,
// the first on the load's own connection and each other one on a connection
// of its own at the same time, all of them reading what was last committed:
// the caller's connection must hold no change of the master or the
// movements that is not committed. A part that could not be read so is read
// again on the load's connection, where a failure is the load's.
void candidatosPorPartes(ado::Connection& cn, const QString& deposito, int tramo, long porParte, Candidatos& out) {
    const QByteArray d = vexalon2::gUtiles().CompletaCodigo(deposito, 4).toUtf8();
    const std::string deposito4(d.constData(), size_t(d.size()));
    const std::vector<std::string> cortes = cortesDelMaestro(cn, porParte);
    const auto desde = [&](size_t parte) {
        return parte == 0 ? std::optional<std::string>() : std::optional<std::string>(cortes[parte - 1]);
    };
    const auto hasta = [&](size_t parte) {
        return parte == cortes.size() ? std::optional<std::string>() : std::optional<std::string>(cortes[parte]);
    };
    if (cortes.empty()) {
        CandidatosPorTramos(cn, deposito, deposito4, tramo).lee(out);
        return;
    }
    const QString texto = cn.ConnectionString();
    std::vector<Candidatos> partes(cortes.size() + 1);
    std::vector<char> leidas(partes.size(), 0);
    // A part on a connection of its own; one that fails is left unread.
    const auto leeAparte = [&](size_t parte) {
        try {
            ado::Connection propia;
            propia.Open(texto);
            // It reads its part once, in order: a small cache is enough,
            // where several connections of the program's size would hold a
            // large depot's pages several times over.
            QSqlQuery(propia.database()).exec(QStringLiteral("PRAGMA cache_size = -8192"));
            // It only reads: its transaction takes no write lock, which the
            // load's own transaction holds meanwhile.
            QSqlQuery(propia.database()).exec(QStringLiteral("PRAGMA query_only = ON"));
            propia.BeginTrans();   // the master and the movements as of one moment
            CandidatosPorTramos(propia, deposito, deposito4, tramo, desde(parte), hasta(parte)).lee(partes[parte]);
            propia.RollbackTrans();
            propia.Close();
            leidas[parte] = 1;
        } catch (...) {
            partes[parte] = Candidatos();
        }
    };
    std::vector<std::thread> lectores;
    for (size_t parte = 1; parte < partes.size(); ++parte) {
        try {
            lectores.emplace_back(leeAparte, parte);
        } catch (const std::system_error&) {
            break;   // the parts without a thread are read below
        }
    }
    try {
        CandidatosPorTramos(cn, deposito, deposito4, tramo, desde(0), hasta(0)).lee(partes[0]);
    } catch (...) {
        for (std::thread& t : lectores)
            t.join();
        throw;
    }
    for (std::thread& t : lectores)
        t.join();
    for (size_t parte = 1; parte < partes.size(); ++parte)
        if (!leidas[parte])
            CandidatosPorTramos(cn, deposito, deposito4, tramo, desde(parte), hasta(parte)).lee(partes[parte]);
    out.anexa(partes);
}

void leeCandidatos(ado::Connection& cn, const QString& fragmento, const QString& deposito, int tramo, long porParte,
                   Candidatos& out) {
    // A filtered load takes some of the articles, scattered along the
    // codes: the query reads just their movements, where the stretches
    // would read all of them.
    if (cn.engine() == sql::Engine::SQLite && fragmento.trimmed().isEmpty() && ado::DirectStatement::available(cn))
        candidatosPorPartes(cn, deposito, tramo, porParte, out);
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
// `porLector`: the parts the candidates may be read in (see
// candidatosPorPartes).
ResultadoCarga agregaArticulos(Planilla& p, ado::Connection& cn, qint64 n, const QString& fragmento, bool usaRango,
                               double desde, double hasta, long porLector) {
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
    leeCandidatos(cn, fragmento, p.IdDeposito, kArticulosPorTramo, porLector, candidatos);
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
    std::string completado;
    for (size_t i = 0; i < total; ++i) {
        const std::string_view leido = candidatos.articuloUtf8(i);
        if (i % paso == 0 || i + 1 == total) {
            puntos = (puntos + 1) % 30;
            if (p.barraEstado)
                p.barraEstado(app::FmtMoneda(vb::Value(double(i + 1) * 100.0 / double(total)).text(),
                                             app::kDecimalesConfigurados, false)
                              + QStringLiteral(" % COMPLETADO"));
            bool cancelado = false;
            cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Asignando Datos")),
                                 vb::Value(textoUtf8(leido).trimmed()), vb::Value(QString(puntos, QLatin1Char('.'))));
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
        // The code as the sheet stores it, from the candidate's bytes.
        std::string_view articulo = leido;
        if (!numericoAlineado25(leido)) {
            const QByteArray u = vexalon2::gUtiles().CompletaCodigo(textoUtf8(leido).trimmed(), 25).toUtf8();
            completado.assign(u.constData(), size_t(u.size()));
            articulo = completado;
        }
        claveCodigoUtf8(articulo, clave);
        if (enPlanilla.contains(clave))
            continue;
        const std::string_view unidad = candidatos.unidadUtf8(i);
        double existencia = 0;
        if (stock) {
            existencia = stock->de(textoUtf8(articulo), textoUtf8(unidad));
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
                                            int articulosPorTramo, long articulosPorLector) {
    Candidatos c;
    leeCandidatos(cn, fragmento, deposito, articulosPorTramo, articulosPorLector, c);
    std::vector<CandidatoCarga> out;
    out.reserve(c.size());
    for (size_t i = 0; i < c.size(); ++i)
        out.push_back({c.articulo(i), c.unidad(i), c.costo(i)});
    return out;
}

bool CargarArticulos(Planilla& p) {
    if (rechazaDuranteTrabajo())
        return false;
    const auto n = p.numeroParaGrabar(QString());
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
        EstadoEscritura e;
        leeConEnlace(base, [&] { e = estadoPlanilla(cn, *n); });
        if (planillaSinAltas(e)) {
            // Closed or merged elsewhere since the window showed it: shown so.
            if (!e.abierta)
                p.cedeEstado(e);
            avisoCarga(QString::fromUtf8(kPlanillaCerrada), ui::Icon::Critical);
            return false;
        }
    } catch (const core::VbError& e) {
        avisoCarga(motivoFallaAjena(base, e).value_or(e.description()), ui::Icon::Critical);
        return false;
    }
    // A new sheet's lock, before anything is saved, whatever a layout save
    // did to its mode; an existing sheet was locked when it was opened.
    if (!p.RetienePlanillaNueva())
        return false;
    if (!p.ActualizaEncabezado(QStringLiteral("V")))
        return false;
    // From here on the load writes and gives the message loop turns.
    TrabajoEnCurso trabajo(TrabajoPlanilla::Carga);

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
        EscrituraPlanilla unidad = p.escritura(*n, p.admiteAbierta());
        if (const QString motivo = unidad.abre(); !motivo.isEmpty()) {
            error = motivo;
            p.aplicaRechazo(unidad.rechazo());
        } else {
            // Inside a transaction of someone else's, what it changed is not
            // committed: the candidates are then read on this connection alone.
            r = agregaArticulos(p, cn, *n, filtro.fragmento, usaRango, desde, hasta,
                                unidad.propia() ? kArticulosPorLector : std::numeric_limits<long>::max());
            // Nothing added inside someone else's transaction leaves it to its
            // owner: a rollback there would undo the owner's work too.
            if (r.fin == FinCarga::Cancelada || (r.agregados == 0 && unidad.propia()))
                unidad.deshace();
            else
                unidad.confirma();
        }
    } catch (const StockNoLeido& e) {
        // A shared-depot article's stock given up: the load is undone.
        error = e.description();
    } catch (const core::VbError& e) {
        const auto ajena = p.fallaAjena(e, *n);
        error = ajena ? *ajena : e.description().isEmpty() ? QStringLiteral("Error %1.").arg(e.number()) : e.description();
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

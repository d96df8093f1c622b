/*
 * Turns the selection formula of a report call into SQL and supplies the default behaviour of
 * report definitions. Seleccion::lee drives a Lector over the formula and keeps a list of
 * alternatives; condicionSql writes that list as a condition, which ReporteSimple::query puts into
 * its statement and ReportDefinition::rows sends to ejecutaConsulta. The formula is not copied
 * into the SQL as typed: names must pass esNombre, operators come from a fixed list and values are
 * written by literalSql. Definitions are found through a registry shared by the process and
 * guarded by a mutex.
 */
#include "platform/companion/reportes.h"

#include "platform/core/vberror.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace vexalon2 {

namespace {

// Both texts go into a single arg call, so a "%1" or "%2" inside the formula is shown as it is and
// not taken for a placeholder.
[[noreturn]] void formulaInvalida(const QString& formula, const QString& motivo) {
    throw core::VbError(core::err::InvalidProcedureCall,
                        QStringLiteral("Fórmula de selección no válida (%1): %2").arg(motivo, formula),
                        QStringLiteral("MotorReportes"));
}

// Names reach the SQL unquoted, so blanks, quotes and operators must be kept out here: "fecha_1"
// passes, "1fecha" and "a b" do not.
bool esNombre(const QString& s) {
    if (s.isEmpty() || !(s.at(0).isLetter() || s.at(0) == QLatin1Char('_')))
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

// A small reader over the formula text.
class Lector {
public:
    explicit Lector(const QString& t) : t_(t) {}
    void blancos() {
        while (i_ < t_.size() && t_.at(i_).isSpace())
            ++i_;
    }
    // Skips blanks before testing, so a formula with trailing blanks still counts as finished.
    bool fin() {
        blancos();
        return i_ >= t_.size();
    }
    // Leaves i_ on the returned character, which comparacion relies on to find the brace. At the
    // end it gives the null character, which matches no expected mark.
    QChar mira() { return fin() ? QChar() : t_.at(i_); }
    // Takes `p` only as a whole word, case ignored. When it does not match, nothing but blanks has
    // been consumed, so lee can try "or" after "and".
    bool palabra(const QString& p) {
        blancos();
        if (t_.mid(i_, p.size()).compare(p, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype tras = i_ + p.size();
        if (tras < t_.size() && (t_.at(tras).isLetterOrNumber() || t_.at(tras) == QLatin1Char('_')))
            return false;
        i_ = tras;
        return true;
    }
    // Reads one comparison: "{ventas.total} >= 100" gives tabla "ventas", campo "total", operador
    // ">=" and valor 100.
    Seleccion::Comparacion comparacion() {
        Seleccion::Comparacion c;
        if (mira() != QLatin1Char('{'))
            formulaInvalida(t_, QStringLiteral("se esperaba un campo entre llaves"));
        const qsizetype cierre = t_.indexOf(QLatin1Char('}'), i_);
        if (cierre < 0)
            formulaInvalida(t_, QStringLiteral("falta la llave de cierre"));
        const QString nombre = t_.mid(i_ + 1, cierre - i_ - 1).trimmed();
        i_ = cierre + 1;
        // Splits at the first point; a second one stays in campo, so "{a.b.c}" fails in esNombre.
        const qsizetype punto = nombre.indexOf(QLatin1Char('.'));
        c.tabla = punto < 0 ? QString() : nombre.left(punto).trimmed();
        c.campo = punto < 0 ? nombre : nombre.mid(punto + 1).trimmed();
        // An absent table is fine, but "{.total}" has a point with nothing before it and is
        // refused.
        if (!esNombre(c.campo) || (punto >= 0 && !esNombre(c.tabla)))
            formulaInvalida(t_, QStringLiteral("nombre de campo no válido"));
        blancos();
        // The two-character operators come first; otherwise "<=" would be read as "<" and its "="
        // left for valor() to trip on.
        static const QStringList operadores = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                               QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">")};
        for (const QString& op : operadores)
            if (t_.mid(i_, op.size()) == op) {
                c.operador = op;
                i_ += op.size();
                break;
            }
        if (c.operador.isEmpty())
            formulaInvalida(t_, QStringLiteral("se esperaba una comparación"));
        c.valor = valor();
        return c;
    }

private:
    // The type returned here decides how literalSql writes the value: QString, qlonglong or
    // double.
    QVariant valor() {
        blancos();
        if (i_ >= t_.size())
            formulaInvalida(t_, QStringLiteral("falta el valor"));
        const QChar comilla = t_.at(i_);
        if (comilla == QLatin1Char('\'') || comilla == QLatin1Char('"')) {
            QString texto;
            for (qsizetype j = i_ + 1; j < t_.size(); ++j) {
                // A doubled quote stands for one and does not end the text: 'a''b' gives a'b. A
                // quote of the other kind is an ordinary character.
                if (t_.at(j) == comilla) {
                    if (j + 1 < t_.size() && t_.at(j + 1) == comilla) {
                        texto += comilla;
                        ++j;
                        continue;
                    }
                    i_ = j + 1;
                    return texto;
                }
                texto += t_.at(j);
            }
            formulaInvalida(t_, QStringLiteral("falta la comilla de cierre"));
        }
        qsizetype j = i_;
        if (j < t_.size() && (t_.at(j) == QLatin1Char('-') || t_.at(j) == QLatin1Char('+')))
            ++j;
        const qsizetype digitos = j;
        bool punto = false;
        while (j < t_.size() && (t_.at(j).isDigit() || (!punto && t_.at(j) == QLatin1Char('.')))) {
            punto = punto || t_.at(j) == QLatin1Char('.');
            ++j;
        }
        const QString numero = t_.mid(i_, j - i_);
        // Refuses a lone sign, a number ending in a point and one that runs into a name, such as
        // "12abc" or "1e5".
        if (j == digitos || numero.endsWith(QLatin1Char('.')) ||
            (j < t_.size() && (t_.at(j).isLetterOrNumber() || t_.at(j) == QLatin1Char('_'))))
            formulaInvalida(t_, QStringLiteral("valor no válido"));
        i_ = j;
        bool ok = false;
        // Whole numbers stay exact as qlonglong; one beyond 64 bits, such as 9223372036854775808,
        // falls through and is read as a double.
        if (!punto) {
            const qlonglong entero = numero.toLongLong(&ok);
            if (ok)
                return entero;
        }
        const double d = numero.toDouble(&ok);
        if (!ok)
            formulaInvalida(t_, QStringLiteral("valor no válido"));
        return d;
    }

    // A reference, so the formula must outlive the reader; lee keeps both within one call.
    const QString& t_;
    qsizetype i_ = 0;
};

// Seventeen digits let a double be read back as the same value, and QString::number writes a
// decimal point whatever the locale.
QString literalSql(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString();
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return QString::number(v.toLongLong());
}

// Hold the mutex for every access to porNombre. Its keys are trimmed and lower case, so lookups
// must shape the name the same way.
struct Registro {
    QMutex mutex;
    QHash<QString, std::shared_ptr<ReportDefinition>> porNombre;
};

// Built on first use, so a report can be registered even while other static objects are being set
// up.
Registro& registro() {
    static Registro r;
    return r;
}

} // namespace

// "{a} = 1 and {b} = 2 or {c} = 3" becomes two alternatives, [a = 1, b = 2] and [c = 3]: "and"
// extends the open group, "or" closes it and starts the next. A formula ending in either word
// fails in comparacion.
Seleccion Seleccion::lee(const QString& formula) {
    Seleccion s;
    Lector l(formula);
    if (l.fin())
        return s;
    std::vector<Comparacion> grupo{l.comparacion()};
    while (!l.fin()) {
        if (l.palabra(QStringLiteral("and"))) {
            grupo.push_back(l.comparacion());
        } else if (l.palabra(QStringLiteral("or"))) {
            s.alternativas.push_back(std::move(grupo));
            grupo = {l.comparacion()};
        } else {
            formulaInvalida(formula, QStringLiteral("se esperaba \"and\" u \"or\""));
        }
    }
    // The last group has no "or" after it to store it.
    s.alternativas.push_back(std::move(grupo));
    return s;
}

// For the formula traced in lee this gives "((a = 1 AND b = 2) OR (c = 3))". The outer brackets
// keep the alternatives together when a caller joins the condition to others with AND.
QString Seleccion::condicionSql(bool conTabla) const {
    if (alternativas.empty())
        return QStringLiteral("1=1");
    QStringList ors;
    for (const auto& grupo : alternativas) {
        QStringList ands;
        for (const Comparacion& c : grupo) {
            const QString campo = conTabla && !c.tabla.isEmpty() ? c.tabla + QLatin1Char('.') + c.campo : c.campo;
            ands << campo + QLatin1Char(' ') + c.operador + QLatin1Char(' ') + literalSql(c.valor);
        }
        ors << QLatin1Char('(') + ands.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    return ors.size() == 1 ? ors.front() : QLatin1Char('(') + ors.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The first assignment wins when a name was given twice. Blanks are trimmed from the name asked
// for, not from the stored ones.
std::optional<QString> ContextoReporte::formula(const QString& buscado) const {
    for (const auto& [n, v] : formulas)
        if (n.compare(buscado.trimmed(), Qt::CaseInsensitive) == 0)
            return v;
    return std::nullopt;
}

QString ReportDefinition::subtitle(const ContextoReporte& ctx) const {
    return ctx.formula(QStringLiteral("Parametros")).value_or(QString());
}

QString ReportDefinition::heading(const ContextoReporte& ctx) const {
    return ctx.formula(QStringLiteral("NombreEmpresa")).value_or(QString()).trimmed();
}

// A blank statement gives an empty result without using the connection.
ResultadoConsulta ReportDefinition::rows(const ContextoReporte& ctx) const {
    const QString sql = query(ctx);
    if (sql.trimmed().isEmpty())
        return {};
    return ejecutaConsulta(ctx.conexion, sql);
}

std::vector<ColumnaReporte> ReportDefinition::columns(const ResultadoConsulta& datos) const {
    std::vector<ColumnaReporte> columnas;
    for (const QString& c : datos.columnas) {
        ColumnaReporte col;
        col.titulo = c;
        col.campo = c;
        columnas.push_back(col);
    }
    return columnas;
}

ReporteSimple::ReporteSimple(QString nombre, QString titulo, QString consulta)
    : nombre_(std::move(nombre)), titulo_(std::move(titulo)), consulta_(std::move(consulta)) {}

QString ReporteSimple::query(const ContextoReporte& ctx) const {
    const QLatin1String marca("{seleccion}");
    // Tested before the empty selection, because the mark must be replaced even then; condicionSql
    // supplies "1=1" and the statement stays valid.
    if (consulta_.contains(marca, Qt::CaseInsensitive)) {
        QString sql = consulta_;
        return sql.replace(marca, ctx.seleccion.condicionSql(), Qt::CaseInsensitive);
    }
    if (ctx.seleccion.vacia())
        return consulta_;
    // Matches the whole word only, so a column called "whereabouts" does not count as a WHERE.
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"), QRegularExpression::CaseInsensitiveOption);
    const bool conWhere = consulta_.contains(where);
    return consulta_ + (conWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + ctx.seleccion.condicionSql();
}

void registraReporte(std::shared_ptr<ReportDefinition> reporte) {
    if (!reporte)
        return;
    Registro& r = registro();
    QMutexLocker lock(&r.mutex);
    r.porNombre.insert(reporte->name().trimmed().toLower(), std::move(reporte));
}

// The caller shares ownership, so a report in use outlives its replacement or quitaReportes. An
// unknown name gives a null pointer.
std::shared_ptr<ReportDefinition> buscaReporte(const QString& nombre) {
    Registro& r = registro();
    QMutexLocker lock(&r.mutex);
    return r.porNombre.value(nombre.trimmed().toLower());
}

void quitaReportes() {
    Registro& r = registro();
    QMutexLocker lock(&r.mutex);
    r.porNombre.clear();
}

} // namespace vexalon2

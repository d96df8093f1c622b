/*
 * Keeps a user's column choice for the grid in the table TA_CONFIG_FORM. A row is found by form
 * key, user and name, and the form key is made from the program name and the command line without
 * its password. Reading and saving build the key and the user through the same functions and
 * widths, and a change to either would leave the rows already saved unfound. The command line is
 * the one shared state here: a text set by hand replaces the process's own arguments.
 */
#include "grid/columnas_usuario.h"

#include "app/startup.h"

#include "db/dbdll.h"
#include "db/quoting.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace grid {

namespace {

// Empty until setLineaDeComandos is called. A blank text set there still counts as set and hides
// the real arguments.
std::optional<QString> gLinea;

QString completa(const QString& t, int largo) {
    return vexalon2::Utiles().CompletaTexto(t, largo);
}

} // namespace

QString sinClave(const QString& linea) {
    // The start-up's own reader says where the password lies; a value it
    // reads with blanks or in another case is taken out just the same. The
    // "=" stays, so keys saved before keep their form.
    QString resultado = linea;
    const auto tramos = app::tramosParametro(linea, QStringLiteral("@Password"));
    // Goes from the last span to the first, because the positions refer to `linea` and a cut in
    // `resultado` would shift whatever follows it. A negative end means the span runs to the end
    // of the line.
    for (auto t = tramos.crbegin(); t != tramos.crend(); ++t) {
        const qsizetype fin = t->fin < 0 ? linea.size() : t->fin;
        const bool conIgual = QStringView(linea).mid(t->inicio, fin - t->inicio).contains(QLatin1Char('='));
        resultado.replace(t->inicio, fin - t->inicio, conIgual ? QStringLiteral("=") : QString());
    }
    return resultado;
}

// The password is taken out before the text is brought to 100, so it does not reach the table and
// a changed password leaves the key the same.
QString claveFormulario(const QString& programa, const QString& linea) {
    return completa(programa + sinClave(linea), 100);
}

QString lineaDeComandos() {
    if (gLinea)
        return *gLinea;
    // The first argument is the program itself and is left out.
    return QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
}

void setLineaDeComandos(const QString& texto) {
    gLinea = texto;
}

QString claveFormularioActual() {
    return claveFormulario(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), lineaDeComandos());
}

QString sqlLeeColumnas(const QString& formulario, const QString& usuario, const QString& nombre) {
    return QStringLiteral("SELECT * FROM TA_CONFIG_FORM WHERE FORMULARIO = ") + db::SQLValue(vb::Value(formulario)) +
           QStringLiteral(" AND USUARIO= ") + db::SQLValue(vb::Value(usuario)) + QStringLiteral(" and Nombre = ") +
           db::SQLValue(vb::Value(nombre));
}

QString sqlBorraColumnas(const QString& formulario, const QString& usuario, const QString& nombre) {
    return QStringLiteral("DELETE TA_CONFIG_FORM WHERE FORMULARIO = ") + db::SQLValue(vb::Value(formulario)) +
           QStringLiteral(" AND USUARIO= ") + db::SQLValue(vb::Value(usuario)) + QStringLiteral(" and Nombre = ") +
           db::SQLValue(vb::Value(nombre));
}

// "[A], [B]" is stored as "[A]|[B]" and read back by leeColumnasUsuario as "[A],[B]"; the blanks
// do not return.
QString valorGuardado(const QString& camposSel) {
    return QString(camposSel).replace(QLatin1Char(','), QLatin1Char('|')).remove(QLatin1Char(' '));
}

// Form, user and name go in as given, so the caller must have brought them to their widths
// already, as grabaColumnasUsuario does.
QString sqlGrabaColumnas(const QString& formulario, const QString& usuario, const QString& nombre,
                         const QString& camposSel) {
    const QString t = completa(QStringLiteral("@QvDbGrid"), 50);
    const QString p = completa(QStringLiteral("CamposSel"), 50);
    auto q = [](const QString& v) { return db::SQLValue(vb::Value(v)); };
    return QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,PROPIEDAD,DATAFIELD,VALOR) "
                          "VALUES (") +
           q(formulario) + QStringLiteral(",") + q(usuario) + QStringLiteral(",") + q(t) + QStringLiteral(",") +
           q(nombre) + QStringLiteral(",") + q(p) + QStringLiteral(",") + q(t) + QStringLiteral(",") +
           q(valorGuardado(camposSel)) + QStringLiteral(")");
}

// Gives nothing when the recordset does not open, when there is no row or when reading the value
// fails; otherwise the first row's value. The error is swallowed so that the recordset is still
// closed below.
std::optional<QString> leeColumnasUsuario(const QString& nombre) {
    db::DB_Dll& d = db::gBaseDatos();
    QString s = sqlLeeColumnas(claveFormularioActual(), completa(d.gUsuario, 50), completa(nombre, 50));
    ado::Recordset rs;
    d.AbrirRecordset(s, rs, nullptr, 0, 1, -1, true);
    if (rs.State() != ado::adStateOpen)
        return std::nullopt;
    std::optional<QString> r;
    try {
        if (!rs.Eof())
            r = vexalon2::Utiles().ValorCampo(rs.Fields(QStringLiteral("Valor")).Value()).text().replace(
                QLatin1Char('|'), QLatin1Char(','));
    } catch (const core::VbError&) {
    }
    d.CierraRecordset(rs);
    return r;
}

// Replaces the saved choice by deleting the old row and inserting the new one in a single
// transaction, so that a failed insert does not lose the old choice.
bool grabaColumnasUsuario(const QString& camposSel) {
    db::DB_Dll& d = db::gBaseDatos();
    const QString f = claveFormularioActual();
    const QString u = completa(d.gUsuario, 50);
    const QString n = completa(QStringLiteral("@QVDBGRID"), 50);
    if (!d.AsegurarConexion())
        return false;
    try {
        d.gCnn.BeginTrans();
    } catch (const core::VbError&) {
        return false;
    }
    QString borra = sqlBorraColumnas(f, u, n);
    QString graba = sqlGrabaColumnas(f, u, n, camposSel);
    // Cleared first, so that errors left by earlier statements are not counted against these two.
    d.gCnn.Errors().Clear();
    bool bien = d.EjecutaConsultaSQL(borra) && d.gCnn.Errors().Count() == 0;
    // The insert is not run when the delete has failed.
    bien = bien && d.EjecutaConsultaSQL(graba) && d.gCnn.Errors().Count() == 0;
    try {
        if (bien)
            d.gCnn.CommitTrans();
        else
            d.gCnn.RollbackTrans();
    } catch (const core::VbError&) {
        // A commit that fails counts as not saved. The rollback is then tried once more, and its
        // own failure changes nothing in the result.
        bien = false;
        try {
            d.gCnn.RollbackTrans();
        } catch (const core::VbError&) {
        }
    }
    return bien;
}

} // namespace grid

/*
 * Holds the usage text and the two maintenance jobs of the command line: preparing a database and
 * saving the engine with its server login. Both jobs check their input, work inside a try block,
 * turn a VbError into a Spanish sentence for *informe and return one of the two kCreaBase codes.
 * CreaBase takes its engine from engineSettings and its login from usuarioLoginBase and
 * claveLoginBase, while GuardaLoginServidor writes the engine and login keys to ZT417mx.INI.
 */
#include "app/lineacomando.h"

#include "app/plataforma.h"
#include "app/startup.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/archivoini.h"
#include "platform/companion/globales.h"
#include "platform/companion/secretos.h"
#include "platform/core/vberror.h"
#include "schema/schema.h"

#include <QSqlError>

namespace app {

namespace {

// The switch has no default, so a compiler can warn when an engine is added without a name; the
// last return covers values outside the enumeration.
QString nombreMotor(sql::Engine e) {
    switch (e) {
    case sql::Engine::SQLite: return QStringLiteral("SQLite");
    case sql::Engine::PostgreSQL: return QStringLiteral("PostgreSQL");
    case sql::Engine::SqlServer: return QStringLiteral("SQL Server");
    }
    return QString();
}

} // namespace

// The text is a single literal: the key names, default values and exit codes in it must be changed
// by hand whenever the code behind them changes.
QString textoAyuda() {
    return QStringLiteral(
        "Uso: contarios [\"@Server=servidor; @DbName=base; @Usuario=USUARIO; @Password=clave;\"]\n"
        "     contarios --parametros-stdin            (la cadena, en la primera línea de la entrada)\n"
        "     contarios --crear-base \"@Server=servidor[:puerto]; @DbName=base;\"\n"
        "     contarios --login-servidor postgresql ROL      (la clave, por la entrada estándar)\n"
        "     contarios --help | --version\n"
        "\n"
        "Cadena de parámetros (la que pasa el lanzador de la suite; cada valor termina en \";\"):\n"
        "  @Server=host[:puerto]   servidor de la base (PostgreSQL o SQL Server; con la base\n"
        "                          integrada no importa)\n"
        "  @DbName=base            base de datos de la empresa\n"
        "  @Usuario=USUARIO        usuario de la aplicación (por ejemplo DEPOSITO)\n"
        "  @Password=clave         su clave; sin ella la ventana de acceso la pide\n"
        "  @Caja=n  @UsuarioLogeado=U  @ParametroAdicional=x\n"
        "La línea de comandos la ve cualquier usuario del equipo (ps): con @Password, pase\n"
        "la cadena por la entrada estándar (--parametros-stdin) o en la variable de entorno\n"
        "CONTARIOS_PARAMETROS (se borra del entorno al leerla). Una clave dada en la línea\n"
        "se borra de ella al iniciar, pero antes pudo verse.\n"
        "Sin cadena se abre la empresa de ejemplo de la base integrada y la ventana de\n"
        "acceso pide usuario y clave (DEPOSITO / deposito).\n"
        "\n"
        "--crear-base crea en una base vacía del servidor las tablas del sistema y la\n"
        "empresa de ejemplo; puede repetirse sin daño.\n"
        "--login-servidor guarda el motor y el ingreso al servidor en ZT417mx.INI, con la\n"
        "clave protegida (leída de la entrada estándar, sin mostrarla).\n"
        "\n"
        "Configuración por equipo, archivo ZT417mx.INI:\n"
        "  [Plataforma] Motor=sqlite|postgresql|sqlserver   motor (sqlite por omisión)\n"
        "               PuertoPostgres=5432                 puerto si @Server no nombra uno\n"
        "               DriverOdbc=FreeTDS                  controlador ODBC de SQL Server\n"
        "               BaseEjemplo=contalia                base integrada de ejemplo\n"
        "  [LoginBase]  Usuario=rol  Clave=clave            ingreso al servidor de base de datos\n"
        "               (vacíos: el nombre de la base, convención de la suite; la clave\n"
        "               puede guardarse protegida, \"ENC1:...\"; nunca se muestra)\n"
        "\n"
        "Archivos:\n"
        "  ~/.config/contarios/ZT417mx.INI          (CONTARIOS_CONFIG_DIR lo cambia)\n"
        "  ~/.local/share/contarios/                 datos: <base>.sqlite, .PRM, BASES.TXT,\n"
        "                                            informes (CONTARIOS_DATA_DIR lo cambia)\n"
        "  QVERR.LOG                                 errores, en TEMP/TMP o la carpeta de datos\n"
        "\n"
        "Salida: 0 bien; 2 sin conexión; 3 acceso cancelado; 4 demasiados intentos;\n"
        "5 error al iniciar; 6 carpeta de datos sin escritura; 7 base sin las tablas del sistema.\n");
}

int CreaBase(const QString& cadena, QString* informe) {
    // informe may be null, in which case only the code reports the failure. Returning that code
    // lets each check end in a single return statement.
    auto falla = [informe](const QString& texto) {
        if (informe)
            *informe = texto;
        return kCreaBaseFallo;
    };
    const ParametrosInicio p = leeParametros(cadena);
    // Trimmed before the test, so a name made only of blanks counts as missing.
    const QString base = p.dbName.trimmed();
    if (base.isEmpty())
        return falla(QStringLiteral("Falta la base de datos: indique \"@DbName=base;\"."));
    const sql::Engine motor = ado::engineSettings().engine;
    const QString servidor = servidorDeConexion(p.servidor);
    // The test is on what servidorDeConexion returned, not on the raw parameter. SQLite is exempt
    // because it works without a server.
    if (motor != sql::Engine::SQLite && servidor.isEmpty())
        return falla(QStringLiteral("Falta el servidor: indique \"@Server=host:puerto;\"."));
    // Gives "«EMP» en «SRV» (PostgreSQL)", or "«EMP» (SQLite)" without the server. Each piece
    // fills its own %1 before they are joined, so a name that itself contains "%1" is not filled a
    // second time.
    const QString donde = QStringLiteral("«%1»").arg(base)
                          + (motor == sql::Engine::SQLite ? QString() : QStringLiteral(" en «%1»").arg(servidor))
                          + QStringLiteral(" (%1)").arg(nombreMotor(motor));
    QString why;
    QString cargada;
    try {
        // Has to come before Open, which connects to this database. For the server engines nothing
        // is created at this point, so there the database must already exist.
        if (motor == sql::Engine::SQLite)
            ado::createSqliteDatabase(base);
        ado::Connection cn;
        cn.Open(textoConexion(servidor, base, usuarioLoginBase(base), claveLoginBase(base)));
        // Declared outside the inner block because the result is needed after the connection has
        // been closed.
        bool bien = false;
        {
            // This QSqlDatabase copy ends with the block, before cn.Close(). Qt expects no copies
            // of a connection to be in use when that connection is removed, so the handle should
            // not be moved out of the block.
            QSqlDatabase db = cn.database();
            bool muestra = false;
            // Tables and sample company in one transaction: a failed run leaves the
            // database as it found it.
            if ((bien = schema::prepareDatabase(db, motor, &muestra, &why)))
                cargada = muestra ? QStringLiteral("empresa de ejemplo cargada (usuarios %1 y %2).")
                                        .arg(QString::fromLatin1(schema::sample::kEncargado),
                                             QString::fromLatin1(schema::sample::kAdministrador))
                                  : QStringLiteral("ya tenía usuarios o artículos: la empresa de ejemplo no se cargó.");
        }
        // Closed before bien is tested, so a failed preparation closes the connection just as a
        // good one does.
        cn.Close();
        if (!bien)
            return falla(QStringLiteral("No se pudo preparar la base %1: %2").arg(donde, why));
    } catch (const core::VbError& e) {
        return falla(QStringLiteral("No se pudo conectar a la base %1: %2").arg(donde, e.description()));
    }
    // Reached only when the preparation succeeded, so cargada has been set to one of its two
    // sentences by now.
    if (informe)
        *informe = QStringLiteral("Base %1: tablas del sistema listas; %2").arg(donde, cargada);
    return kCreaBaseBien;
}

int GuardaLoginServidor(const QString& motor, const QString& usuario, const QString& clave, QString* informe) {
    // The comparison and the stored value both use this form, so " PostgreSQL " is accepted and
    // saved as "postgresql"; the error message shows the text as it was typed.
    const QString m = motor.trimmed().toLower();
    // Only the engine name is checked. No connection is tried, so a wrong role or password shows
    // up no earlier than the next attempt to connect.
    if (m != QLatin1String("postgresql") && m != QLatin1String("sqlserver") && m != QLatin1String("sqlite")) {
        if (informe)
            *informe = QStringLiteral("Motor desconocido «%1»: use postgresql, sqlserver o sqlite.").arg(motor);
        return kCreaBaseFallo;
    }
    const QString ini = QStringLiteral("ZT417mx.INI");
    // protegeTexto also runs inside the try, so a VbError raised there is reported like a failed
    // write. The role is trimmed but the password is not, since blanks may belong to it. An empty
    // password is stored as empty text instead of being protected, which keeps it recognisable as
    // blank.
    try {
        // The three keys in one write: all saved, or none.
        vexalon2::gArchivoIni().GrabaIni(
            ini, {{QStringLiteral("Plataforma"), QStringLiteral("Motor"), m},
                  {QStringLiteral("LoginBase"), QStringLiteral("Usuario"), usuario.trimmed()},
                  {QStringLiteral("LoginBase"), QStringLiteral("Clave"),
                   clave.isEmpty() ? QString() : vexalon2::protegeTexto(clave)}});
    } catch (const core::VbError& e) {
        if (informe)
            *informe = QStringLiteral("No se pudo guardar la configuración: %1").arg(e.description());
        return kCreaBaseFallo;
    }
    // The report names the engine and the role; of the password it says only that one was stored,
    // and nothing when it was empty.
    if (informe)
        *informe = QStringLiteral("Motor %1, ingreso al servidor como «%2» guardados en ZT417mx.INI%3.")
                       .arg(m, usuario.trimmed(), clave.isEmpty() ? QString() : QStringLiteral(" (clave protegida)"));
    return kCreaBaseBien;
}

} // namespace app

/*
 * Turns the machine's settings file into engine settings, prepares the embedded sample database
 * and gives the companion library a way to run its queries. configuraMotor has to succeed before a
 * connection is opened, since it installs what leeMotor read. Errors raised as core::VbError are
 * caught in the functions that start the engine, create the sample and run a query, and come back
 * as a reason or an error number. leeMotor and protegeBasesLocales let them through to their
 * caller.
 */
#include "app/plataforma.h"

#include "db/connection_text.h"
#include "platform/ado/connection.h"
#include "platform/ado/connection_text.h"
#include "platform/companion/archivoini.h"
#include "platform/companion/carpetas.h"
#include "platform/companion/consultas.h"
#include "platform/companion/globales.h"
#include "platform/core/privado.h"
#include "platform/core/vberror.h"
#include "schema/hints.h"
#include "schema/schema.h"

#include <QDir>
#include <QFileInfo>

namespace app {

namespace {
const QString kSeccion = QStringLiteral("Plataforma");

QString leeClave(const QString& clave, const QString& porDefecto) {
    return vexalon2::gArchivoIni().LeeIni(kArchivoIniMaquina, kSeccion, clave, porDefecto).trimmed();
}

// "DSN=base; UID=u; PWD=p" -> its three values; other texts pass unchanged.
struct Odbc {
    QString dsn, uid, pwd;
};
// False leaves *o untouched. Keys match in any case: "Dsn=ventas;Uid=ana" fills dsn and uid and
// leaves pwd empty. Other keys are passed over, and a repeated key keeps its last value.
bool leeOdbc(const QString& texto, Odbc* o) {
    if (!texto.trimmed().startsWith(QStringLiteral("DSN="), Qt::CaseInsensitive))
        return false;
    for (const ado::ConnectionPair& par : ado::connectionPairs(texto, ado::ConnectionReading::Lenient)) {
        const QString k = par.key.toUpper();
        const QString& v = par.value;
        if (k == QLatin1String("DSN"))
            o->dsn = v;
        else if (k == QLatin1String("UID"))
            o->uid = v;
        else if (k == QLatin1String("PWD"))
            o->pwd = v;
    }
    return true;
}

// The engine a name stands for; an unknown name raises, naming where it came from.
sql::Engine motorDeNombre(const QString& nombre, const QString& donde) {
    const QString n = nombre.trimmed().toLower();
    // An empty name is accepted as well; that is how a file without Motor reaches the default
    // engine instead of raising.
    if (n.isEmpty() || n == QLatin1String("sqlite") || n == QLatin1String("postgresql") || n == QLatin1String("sqlserver"))
        return sql::engineFromName(n);
    throw core::VbError(core::err::InvalidProcedureCall,
                        QStringLiteral("El motor «%1» de %2 no es conocido: use sqlite, postgresql o sqlserver.")
                            .arg(nombre.trimmed(), donde),
                        QStringLiteral("Plataforma"));
}

} // namespace

ado::EngineSettings leeMotor() {
    ado::EngineSettings s;
    // Read strictly: a file that is there but unreadable must not pass for
    // one that says nothing, which would start the embedded sample instead
    // of the configured server.
    const std::optional<QString> motor =
        vexalon2::gArchivoIni().LeeIniComprobado(kArchivoIniMaquina, kSeccion, QStringLiteral("Motor"));
    // The file's name is checked even when the environment variable will replace it, so an unknown
    // engine in the file raises in either case.
    s.engine = motorDeNombre(motor.value_or(QString()),
                             QStringLiteral("[%1] en %2").arg(kSeccion, kArchivoIniMaquina));
    // One run on another engine without touching the file (scripts/run.sh
    // opens the embedded sample this way on a machine set up for a server).
    const QString motorDeEstaVez = qEnvironmentVariable(kVariableMotor).trimmed();
    if (!motorDeEstaVez.isEmpty())
        s.engine = motorDeNombre(motorDeEstaVez, QString::fromLatin1(kVariableMotor));
    s.dataFolder = vexalon2::carpetaDatos();
    // Text that is no number gives 0 here, the same as a missing key.
    s.postgresPort = leeClave(QStringLiteral("PuertoPostgres"), QStringLiteral("0")).toInt();
    s.odbcDriver = leeClave(QStringLiteral("DriverOdbc"), QString());
    // Seconds in the file; a key that is not a whole number keeps the default.
    const auto segundos = [](const QString& clave, int& ms) {
        // A value of 15 becomes 15000 ms. The limit of one day, 86400 seconds, keeps the product
        // at 86,400,000 at most, which fits an int. Empty, negative, larger or non-numeric text
        // leaves ms as EngineSettings set it.
        bool bien = false;
        const int n = leeClave(clave, QString()).trimmed().toInt(&bien);
        if (bien && n >= 0 && n <= 24 * 3600)
            ms = n * 1000;
    };
    segundos(QStringLiteral("EsperaBloqueoSegundos"), s.lockTimeoutMs);
    segundos(QStringLiteral("TransaccionInactivaSegundos"), s.postgresIdleInTransactionMs);
    segundos(QStringLiteral("ConexionPerdidaSegundos"), s.postgresLostLinkMs);
    return s;
}

// leeMotor finishes before setEngineSettings is called, so a raise leaves the installed settings
// as they were. The catch adds to the reason that the program will not start on another engine.
bool configuraMotor(QString* porque) {
    try {
        ado::setEngineSettings(leeMotor());
    } catch (const core::VbError& e) {
        if (porque)
            *porque = e.description() +
                      QStringLiteral("\r\nEl programa no se inicia con otro motor ni otra base de datos: corrija el "
                                     "archivo y vuelva a abrirlo.");
        return false;
    }
    schema::installDialectHints();
    return true;
}

QString nombreBaseEjemplo() { return leeClave(QStringLiteral("BaseEjemplo"), QStringLiteral("contalia")); }

// The folder is narrowed before the files in it are listed. QDir::Hidden brings in databases whose
// names begin with a dot, which the plain file filter would pass over.
void protegeBasesLocales() {
    const QString carpeta = ado::sqliteFolder();
    core::makePrivate(carpeta);
    const QDir dir(carpeta);
    for (const QString& f : dir.entryList({QStringLiteral("*.sqlite")}, QDir::Files | QDir::Hidden))
        core::makeDatabasePrivate(dir.filePath(f));
}

// Narrowing comes before creation, so a new sample database is born inside a folder that is
// already private. An error raised on the way, from the narrowing included, becomes False with its
// text in *why.
bool aseguraBaseEjemplo(QString* why) {
    try {
        protegeBasesLocales();
        const QString archivo = ado::sqliteDatabasePath(nombreBaseEjemplo());
        return schema::ensureSampleDatabase(archivo, why);
    } catch (const core::VbError& e) {
        if (why)
            *why = e.description();
        return false;
    }
}

QString textoConexion(const QString& servidor, const QString& base, const QString& usuario, const QString& clave) {
    db::ServerLogin login;
    login.servidor = servidor;
    login.dbName = base;
    login.usuario = usuario;
    login.password = clave;
    return db::serverConnectionText(login);
}

void instalaConsultasCompanion(const QString& servidorPrincipal) {
    // The server name is captured by value because the runner is kept and called long after this
    // function has returned.
    vexalon2::setQueryRunner([servidorPrincipal](const QString& conexion, const QString& sql) {
        vexalon2::ResultadoConsulta r;
        QString texto = conexion;
        Odbc o;
        if (leeOdbc(conexion, &o))
            texto = textoConexion(servidorPrincipal, o.dsn, o.uid, o.pwd);
        try {
            // Each query opens its own connection and copies its rows into r, so the result stays
            // usable once the connection is closed.
            ado::Connection cn;
            cn.Open(texto);
            ado::Recordset rs = cn.Execute(sql);
            // A statement that returns no rows, such as an UPDATE, leaves the recordset closed
            // with State 0. Its fields must not be read then, and the result goes back without
            // columns or rows.
            if (rs.State() != 0) {
                for (long i = 0; i < rs.Fields().Count(); ++i)
                    r.columnas << rs.Fields().Item(i).Name();
                while (!rs.Eof()) {
                    QVariantList fila;
                    for (long i = 0; i < rs.Fields().Count(); ++i)
                        fila << rs.Fields().Item(i).Value().toVariant();
                    r.filas.push_back(std::move(fila));
                    rs.MoveNext();
                }
            }
            cn.Close();
        } catch (const core::VbError& e) {
            // An error that carries the number 0 is reported as 1, so that it cannot be taken for
            // success. Columns and rows read before the failure stay in r.
            r.numeroError = e.number() ? e.number() : 1;
            r.descripcionError = e.description();
        }
        return r;
    });
}

} // namespace app

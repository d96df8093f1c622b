#include "app/startup.h"

#include "app/actionlog.h"
#include "app/applogin.h"
#include "app/display.h"
#include "app/globals.h"
#include "app/launcher.h"
#include "app/plataforma.h"
#include "app/settingsdb.h"
#include "app/texto.h"
#include "db/connection_text.h"
#include "db/dbdll.h"
#include "platform/ado/engine_settings.h"
#include "lookup/clscons3.h"
#include "lookup/existearticulo.h"
#include "lookup/listaconsulta.h"
#include "lookup/subconsultalike.h"
#include "platform/companion/globales.h"
#include "platform/companion/secretos.h"
#include "platform/core/vberror.h"
#include "platform/report/visorreporte.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QWidget>

#include <cstdlib>
#include <exception>

namespace app {

namespace {

const QString kSeccionLogin = QStringLiteral("LoginBase");
constexpr char kPlataformaOracle = '#';

QString gArchivoAyuda;

// The suite's built-in login, the default of the configuration file's keys.
const QString kUsuarioRespaldo = QStringLiteral("Suite");
const QString kClaveRespaldo = QStringLiteral("quetzal");

bool esLoginDeRespaldo(const QString& usuario, const QString& clave) {
    return vb::Trim(usuario).compare(kUsuarioRespaldo, Qt::CaseInsensitive) == 0 && clave == kClaveRespaldo;
}

const QString kTituloAtencion = QStringLiteral("Atencion!");
const QString kTituloAtencionSimple = QStringLiteral("Atencion");
const QString kSaltoLinea = QStringLiteral("\r\n");
// What the password global holds until a stored password is read.
const QString kClaveGuardada = QStringLiteral("* *");

QString leeIni(const QString& seccion, const QString& clave, const QString& porDefecto = {}) {
    return vexalon2::gArchivoIni().LeeIni(kArchivoIniMaquina, seccion, clave, porDefecto);
}

bool igualSinCaso(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString lineaComando() {
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return args.join(QLatin1Char(' '));
}

void muestraCartel(const QString& l1, const QString& l2, const QString& l3) {
    bool cancelado = false;
    gCartel().CartelMostrar(cancelado, vb::Value(l1), vb::Value(l2), vb::Value(l3));
}

[[noreturn]] void termina(int codigo) {
    ui::port().endProcess(codigo);
    // No port returns from ending the process.
    std::abort();
}

// The folder the program keeps its files in must take them: a site that
// cannot write there is told where, instead of the program ending silently.
[[noreturn]] void carpetaNoEscribible(const QString& detalle) {
    gCartel().CartelCerrar();
    QString texto = QStringLiteral("No se puede escribir en la carpeta de datos del programa:") + kSaltoLinea
                    + QDir::toNativeSeparators(carpetaPrograma());
    if (!detalle.isEmpty())
        texto += kSaltoLinea + detalle;
    ui::msgBox(texto, ui::Buttons::OK, ui::Icon::Critical, kTituloAtencion);
    termina(kSalidaCarpetaDatos);
}

// The login of the suite's convention for `base` on the server.
void loginBase(const QString& servidorTexto, const QString& base) {
    db::DB_Dll& b = db::gBaseDatos();
    b.gDbName = base;
    b.gUsuario = usuarioLoginBase(base);
    b.gUserPassWord = claveLoginBase(base);
    b.gServidor = servidorDeConexion(servidorTexto);
}

bool embebido() { return ado::engineSettings().engine == sql::Engine::SQLite; }

// The suite's tables the start-up reads before anything else; a database
// without them is not one of the suite's (or was never prepared).
const char* const kTablasSuite[] = {"TA_CONFIGURACION", "TA_USUARIOS"};

// Ends the start-up with one message when the connected database lacks the
// suite's tables: reading the settings would only fail, table by table.
void exigeTablasSuite() {
    db::DB_Dll& b = db::gBaseDatos();
    const QStringList faltan = tablasFaltantes(b.gCnn.database());
    if (faltan.isEmpty())
        return;
    gCartel().CartelCerrar();
    ui::msgBox(textoSinTablas(b.gServidor, b.gDbName, faltan), ui::Buttons::OK, ui::Icon::Critical, kTituloAtencion);
    termina(kSalidaSinTablas);
}

// The settings database's command timeout and dirty reads on the main connection.
void ajustaConexion() {
    aseguraBaseConfiguracion();
    ConectaBaseConfiguracion();
    db::DB_Dll& b = db::gBaseDatos();
    b.gCnn.setCommandTimeout(gTimeOut);
    b.gCnn.setIsolationLevel(256);
}

// Reports, default database, lookup engine and run-time settings of the
// connected database.
void preparaBase() {
    db::DB_Dll& b = db::gBaseDatos();
    if (b.gDbName.isEmpty())
        return;
    gCadenaODBC = cadenaODBC(b.gDbName, b.gUsuario, b.gUserPassWord);
    vexalon2::gMotorReportes().CarpetaReportes(carpetaPrograma());
    report::instalaVisorReportes();
    instalaConsultasCompanion(b.gServidor);
    b.gCnn.setDefaultDatabase(b.gDbName);
    exigeTablasSuite();
    try {
        lookup::preparaConsultas(b.gConnString);
    } catch (const core::VbError& e) {
        carpetaNoEscribible(e.description());
    }
    CargaConfiguracion(carpetaPrograma());
    // The article finder and the LIKE sub-lookup read the settings just loaded.
    lookup::instalaEntornoArticulo([] {
        lookup::EntornoArticulo e;
        e.tipoEAN = lookup::gTipoEAN;
        e.decimalesEAN = lookup::gDecimalesEAN;
        e.unidadKG = gUnidadKG;
        e.uNegocio = gUNegocio;
        e.asignaLoteIng = gAsignaLoteIng;
        e.asignaLoteIngOP = gAsignaLoteIngOP;
        e.razonSocialPorUneg = gRazonSocialPorUneg;
        return e;
    });
    lookup::instalaEntornoConsultaLike([] {
        return lookup::EntornoConsultaLike{gTituloClientes, gTituloProveedores, gExigeClaveConsultaLike,
                                           gMostrarStockEnConsultas};
    });
    // The list lookup reports shortages as the logged-in user and starts the
    // maintenance programs through the launcher.
    lookup::instalaEntornoListaConsulta({[] { return gUsuarioLogeado; },
                                         [](const QString& item, QString& parametro) {
                                             long resultado = 0;
                                             MenuExes(item, parametro, resultado);
                                         }});
}

// Connects with what the caller set in the database object; ends the process
// when there is no connection afterwards.
void abreConexion(bool pideParametros, long lCursor, const QString& connString) {
    db::DB_Dll& b = db::gBaseDatos();
    if (b.gCnn.State() != 0) {
        try {
            b.gCnn.Close();
        } catch (const core::VbError&) {
        }
    }
    b.gOpenFlag = false;
    b.OpenServerADODB(pideParametros, lCursor, connString, true, true);
    // "Cancelar" in the login window ends as a cancelled login, whichever
    // window asked.
    if (!b.gOpenFlag)
        termina(b.gLoginCancelado ? kSalidaAccesoCancelado : kSalidaSinConexion);
}

// The keywords whose value has no ";" after it: the parameter string is
// malformed there and the value is lost. Only names, never values (a
// password may be among them).
QStringList clavesSinCorte(const QString& cadena) {
    QStringList sinCorte;
    for (const char* clave : {"@Server", "@DbName", "@Usuario", "@UsuarioLogeado", "@Password", "@Caja"}) {
        bool corte = false;
        valorParametro(cadena, QLatin1String(clave), &corte);
        if (corte && !sinCorte.contains(QLatin1String(clave)))
            sinCorte << QLatin1String(clave);
    }
    // "@Usuario" is also found inside "@UsuarioLogeado": one name is enough.
    if (sinCorte.contains(QLatin1String("@UsuarioLogeado")) &&
        cadena.indexOf(QLatin1String("@Usuario"), 0, Qt::CaseInsensitive) ==
            cadena.indexOf(QLatin1String("@UsuarioLogeado"), 0, Qt::CaseInsensitive))
        sinCorte.removeAll(QLatin1String("@Usuario"));
    return sinCorte;
}

// How many passwords typed in the login window may fail before the program
// ends.
constexpr int kIntentosAcceso = 3;

// A failed try: told with the login window in sight behind the message,
// holding what was typed, and recorded.
void intentoFallido() {
    if (QWidget* ventana = db::loginWindow().widget())
        ventana->show();
    ui::msgBox(QStringLiteral("Usuario o Clave incorrecta"), ui::Buttons::OK, ui::Icon::Information,
               kTituloAtencionSimple);
    GrabaBuchon(QString(), QString(), QStringLiteral("0"), true, false,
                QStringLiteral("Intento de inicio de sesion fallido"), QString(), false);
}

[[noreturn]] void demasiadosIntentos() {
    ui::msgBox(QStringLiteral("Demasiados intentos para iniciar sesión!") + kSaltoLinea
                   + QStringLiteral("Comuniquese con el administrador de sistemas"),
               ui::Buttons::OK, ui::Icon::Critical, kTituloAtencion);
    termina(kSalidaDemasiadosIntentos);
}

// One more try in the login window, filled with the connected database and
// what the previous try gave. True when the user typed there is a user of the
// connected database; the window's database and server come back in
// `servidor` and `base`. Ends the process on "Cancelar". A registration in
// the window may have taken the main object for the connection it registers
// (it leaves the object on it, closed): the user is then not checked here,
// but on the database chosen once the start-up has opened and prepared it.
bool intentoAcceso(QString& servidor, QString& base, const QString& conexionPreparada) {
    db::DB_Dll& b = db::gBaseDatos();
    db::LoginWindow& w = db::loginWindow();
    w.load();
    w.setTxtDbName(b.gDbName);
    w.setTxtServidor(b.gServidor);
    w.setTxtUserId(gUsuarioLogeado);
    // The marker of a stored password is no password to type over.
    w.setTxtUserPassword(gClaveUsuario == kClaveGuardada ? QString() : gClaveUsuario);
    w.setCboPlataformaDB(0);
    w.setAceptar(false);
    ui::port().runModal(w);
    if (!w.Aceptar())
        termina(kSalidaAccesoCancelado);
    // What "Conectar" hands over, also when the window is a plain holder.
    gUsuarioLogeado = w.TxtUserId();
    gClaveUsuario = w.TxtUserPassword();
    if (b.gConnString == conexionPreparada && !ValidaUsuario(gUsuarioLogeado, gClaveUsuario))
        return false;
    servidor = w.TxtServidor();
    base = w.TxtDbName();
    // The window stays loaded, out of sight; the password it held is not
    // kept there.
    w.setTxtUserPassword(QString());
    if (QWidget* ventana = w.widget())
        ventana->hide();
    return true;
}

void inicia(bool UsaIni, const QString& Parametros, QString& ConnString, long lCursor) {
    gCartel().CartelInicio(QStringLiteral("Conectando Base de Datos"), false);
    muestraCartel(QStringLiteral("Iniciando Aplicacion"), nombrePrograma(), QStringLiteral("Espere por favor"));

    const QString carpeta = carpetaPrograma();
    if (!QFileInfo(QDir::cleanPath(carpeta)).isWritable())
        carpetaNoEscribible(QString());
    gArchivoAyuda = carpeta + QStringLiteral("htmlhelp") + QDir::separator() + QStringLiteral("dudavizozaz.chm");

    gColorLetra = 0;
    gColorFondo = 0xFFFFFF;

    QString cadena = Parametros.isEmpty() ? lineaComando() : Parametros;
    if (vb::Trim(cadena).isEmpty() && UsaIni)
        cadena = cadenaDesdeIni();

    vexalon2::Entorno& entorno = vexalon2::gEntorno();
    gSeccionIni = seccionIni(entorno.NombreEquipo(), entorno.UsuarioWindows());
    gFlatToolbars = vb::Value(vb::Val(leeIni(gSeccionIni, QStringLiteral("FlatToolbars"), QStringLiteral("1"))));

    instalaServiciosGlobales();
    db::setLoginServidorDerivado(loginServidorDeBase);
    db::DB_Dll& b = db::gBaseDatos();
    // Where the password to check came from: the parameter string (or an
    // earlier start) or the login window the connection asked with.
    bool claveDada = true;
    bool claveTipeada = false;
    if (!b.gOpenFlag) {
        const ParametrosInicio p = leeParametros(cadena);
        // A value without its ";" cannot be cut out; the start-up goes on
        // without it and without the progress display.
        if (p.sinCorte) {
            gCartel().CartelCerrar();
            // Said once, so that a launcher or shortcut with a broken string
            // is mended instead of the clerk wondering why he is asked.
            const QStringList claves = clavesSinCorte(cadena);
            if (!claves.isEmpty())
                ui::msgBox(textoCadenaSinCorte(claves), ui::Buttons::OK, ui::Icon::Exclamation, kTituloAtencionSimple);
        }
        gParametroAdicional = p.parametroAdicional;
        if (p.usuarioLogeado)
            gUsuarioLogeado = *p.usuarioLogeado;
        if (p.caja)
            gCaja = *p.caja;
        if (vb::Trim(gUsuarioLogeado).isEmpty())
            gUsuarioLogeado = vb::Trim(p.usuario);
        // A password equal to the database name is a password like any other:
        // nobody logs in with the stored one.
        if (p.password)
            gClaveUsuario = *p.password;
        QString servidor = p.servidor;
        if (servidor.startsWith(QLatin1Char(kPlataformaOracle))) {
            servidor.remove(0, 1);
            if (ConnString.isEmpty())
                ConnString = textoOracle(p.dbName, p.usuario, p.password.value_or(QString()));
        }

        loginBase(servidor, p.dbName);
        // The embedded database is a file without a login of its own: with
        // its name given, the login window asks for the application user
        // only (below), never for a database login the clerk does not know.
        const bool sinLoginBase = embebido() && !vb::Trim(p.dbName).isEmpty();
        const bool pide = !sinLoginBase && (vb::Trim(servidor).isEmpty() || vb::Trim(p.usuario).isEmpty());
        claveDada = p.password.has_value() && !pide;
        claveTipeada = pide;
        abreConexion(pide, lCursor, ConnString);
        ajustaConexion();
    }
    preparaBase();

    // Every password typed in the login window that fails counts toward the
    // three tries, whichever road brought the window; a password that came
    // with the parameter string is no try of the clerk's and is told apart.
    int fallidos = 0;
    QString conexionPreparada = b.gConnString;
    bool valido = ValidaUsuario(gUsuarioLogeado, gClaveUsuario);
    if (!valido) {
        // The built-in login is tried once: a server that refused it does not
        // get it again, so the login window does not offer its password.
        if (esLoginDeRespaldo(gUsuarioLogeado, gClaveUsuario))
            gClaveUsuario.clear();
        if (claveTipeada) {
            intentoFallido();
            ++fallidos;
        } else if (claveDada) {
            // A user named without a password is asked for it at once,
            // without being told first that it was wrong.
            ui::msgBox(QStringLiteral("El usuario o clave en la base de datos es incorrecto!") + kSaltoLinea
                           + QStringLiteral("Intentelo nuevamente"),
                       ui::Buttons::OK, ui::Icon::Critical, kTituloAtencion);
        }
    }
    while (!valido) {
        if (fallidos >= kIntentosAcceso)
            demasiadosIntentos();
        QString servidor, base;
        if (!intentoAcceso(servidor, base, conexionPreparada)) {
            intentoFallido();
            ++fallidos;
            continue;
        }
        if (igualSinCaso(base, b.gDbName) && igualSinCaso(servidor, b.gServidor) &&
            b.gConnString == conexionPreparada)
            break;
        // Another database or server, or the main object taken by a
        // registration: its own login, connection, settings and user check,
        // where a wrong password is one more failed try.
        loginBase(servidor, base);
        abreConexion(false, lCursor, QString());
        ajustaConexion();
        preparaBase();
        conexionPreparada = b.gConnString;
        valido = ValidaUsuario(gUsuarioLogeado, gClaveUsuario);
        if (!valido) {
            intentoFallido();
            ++fallidos;
        }
    }

    RegistraIngreso(QString());
    gCartel().CartelCerrar();
}

} // namespace

std::optional<TramoParametro> tramoParametro(const QString& cadena, const QString& clave, qsizetype desde) {
    const qsizetype pos = cadena.indexOf(clave, desde, Qt::CaseInsensitive);
    if (pos < 0)
        return std::nullopt;
    return TramoParametro{pos + clave.size(), cadena.indexOf(QLatin1Char(';'), pos)};
}

QList<TramoParametro> tramosParametro(const QString& cadena, const QString& clave) {
    QList<TramoParametro> tramos;
    qsizetype desde = 0;
    while (const auto t = tramoParametro(cadena, clave, desde)) {
        tramos << *t;
        if (t->fin < 0)
            break;
        desde = t->fin;
    }
    return tramos;
}

std::optional<QString> valorParametro(const QString& cadena, const QString& clave, bool* sinCorte) {
    const auto tramo = tramoParametro(cadena, clave, 0);
    if (!tramo)
        return std::nullopt;
    const qsizetype inicio = tramo->inicio;
    const qsizetype fin = tramo->fin;
    QString valor;
    if (fin >= 0) {
        valor = cadena.mid(inicio, fin - inicio);
    } else if (igualSinCaso(clave, QLatin1String("@ParametroAdicional"))) {
        valor = cadena.mid(inicio, clave.size());
    } else {
        if (sinCorte)
            *sinCorte = true;
        return std::nullopt;
    }
    return vb::Trim(valor.remove(QLatin1Char('=')));
}

ParametrosInicio leeParametros(const QString& cadena) {
    ParametrosInicio p;
    bool sinCorte = false;
    auto lee = [&](const char* clave) {
        bool corte = false;
        auto v = valorParametro(cadena, QLatin1String(clave), &corte);
        sinCorte = sinCorte || corte;
        return std::make_pair(v, corte);
    };
    p.parametroAdicional = lee("@ParametroAdicional").first.value_or(QString());
    p.servidor = lee("@Server").first.value_or(QString());
    p.dbName = lee("@DbName").first.value_or(QString());
    p.usuario = lee("@Usuario").first.value_or(QString());
    p.usuarioLogeado = lee("@UsuarioLogeado").first;
    p.password = lee("@Password").first;
    const auto caja = lee("@Caja");
    if (caja.first)
        p.caja = caja.first;
    else if (!caja.second)
        p.caja = QStringLiteral("1");
    p.sinCorte = sinCorte;
    return p;
}

// Values enter these texts quoted where they hold ';' or a quote, like the
// server connection text, so a password can neither add keywords nor have
// its tail read as a piece of its own.
QString cadenaODBC(const QString& base, const QString& usuario, const QString& clave) {
    return QStringLiteral("DSN=") + db::quoteConnectionValue(base) + QStringLiteral("; UID=")
           + db::quoteConnectionValue(usuario) + QStringLiteral("; PWD=") + db::quoteConnectionValue(clave);
}

QString textoOracle(const QString& base, const QString& usuario, const QString& clave) {
    return QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + db::quoteConnectionValue(base)
           + QStringLiteral(";User Id=") + db::quoteConnectionValue(usuario) + QStringLiteral(";Password=")
           + db::quoteConnectionValue(clave) + QStringLiteral(";");
}

QString seccionIni(const QString& equipo, const QString& usuarioSistema) {
    QString s = equipo.toUpper() + QLatin1Char('|') + usuarioSistema.toUpper();
    if (vb::Trim(s).size() > 50)
        s = s.left(50);
    return s;
}

QString cadenaDesdeIni() {
    vexalon2::Entorno& entorno = vexalon2::gEntorno();
    const QString seccion =
        entorno.NombreEquipo().toUpper() + QLatin1Char('|') + entorno.UsuarioWindows().toUpper() + QStringLiteral("BaseDeDatos");
    auto limpio = [](QString v) { return v.remove(QLatin1Char('|')); };
    const QString servidor = limpio(leeIni(seccion, QStringLiteral("Servidor")));
    const QString base = limpio(leeIni(seccion, QStringLiteral("DbName")));
    const QString usuario = limpio(abreSiProtegido(leeIni(seccion, QStringLiteral("Usuario"), kUsuarioRespaldo)));
    const QString clave = limpio(abreSiProtegido(leeIni(seccion, QStringLiteral("UserPassWord"), kClaveRespaldo)));
    return QStringLiteral("@server=") + servidor + QStringLiteral("; @dbname= ") + base + QStringLiteral("; @usuario= ")
           + usuario + QStringLiteral("; @Password= ") + clave + QStringLiteral("; @ParametroAdicional=; @Caja=1;vexa@");
}

QString usuarioLoginBase(const QString& base) {
    const QString v = vb::Trim(leeIni(kSeccionLogin, QStringLiteral("Usuario")));
    return v.isEmpty() ? base : v;
}

QString claveLoginBase(const QString& base) {
    const QString v = vb::Trim(abreSiProtegido(leeIni(kSeccionLogin, QStringLiteral("Clave"))));
    return v.isEmpty() ? base : v;
}

db::LoginServidor loginServidorDeBase(const QString& base) {
    return db::LoginServidor{usuarioLoginBase(base), claveLoginBase(base)};
}

QString servidorDeConexion(const QString& servidorTexto) {
    // The port of "host:port" belongs to the connection on the server
    // engines (the suite's "srv:1433" of SQL Server alike); only the embedded
    // engine, which has no server, drops it.
    if (embebido())
        return ServidorSinPuerto(servidorTexto);
    QString r = vb::Trim(servidorTexto);
    const qsizetype barra = r.indexOf(QLatin1Char('/'));
    if (barra >= 0)
        r = r.mid(barra + 1);
    return r;
}

QStringList tablasFaltantes(const QSqlDatabase& db) {
    QSet<QString> hay;
    for (const QString& t : db.tables(QSql::Tables))
        hay.insert(t.toUpper());
    QStringList faltan;
    for (const char* t : kTablasSuite)
        if (!hay.contains(QString::fromLatin1(t)))
            faltan << QString::fromLatin1(t);
    return faltan;
}

QString textoSinTablas(const QString& servidor, const QString& base, const QStringList& faltan) {
    return QStringLiteral("La base de datos «%1» del servidor «%2» no tiene las tablas del sistema (faltan: %3).")
               .arg(base, servidor, faltan.join(QStringLiteral(", ")))
           + kSaltoLinea + QStringLiteral("Para crearlas con la empresa de ejemplo, ejecute:") + kSaltoLinea
           + QStringLiteral("contarios --crear-base \"@Server=%1; @DbName=%2;\"").arg(servidor, base);
}

QString textoCadenaSinCorte(const QStringList& claves) {
    return QStringLiteral("La cadena de parámetros no se pudo leer: a %1 le falta el \";\" que termina su valor, "
                          "que no se tomó.")
               .arg(claves.join(QStringLiteral(", ")))
           + kSaltoLinea + QStringLiteral("Cada valor termina en \";\", por ejemplo:") + kSaltoLinea
           + QStringLiteral("@Server=servidor; @DbName=base; @Usuario=USUARIO;");
}

QString cadenaBaseEjemplo() {
    return QStringLiteral("@Server=(local); @DbName=") + nombreBaseEjemplo() + QStringLiteral("; vexa@");
}

QString carpetaPrograma() {
    return vexalon2::gUtiles().AgregaBarra(QDir::toNativeSeparators(vexalon2::gEntorno().CarpetaSistema()));
}

QString archivoAyuda() { return gArchivoAyuda; }

void IniciaAplicacion(bool UsaIni, const QString& Parametros, QString& ConnString, long lCursor) {
    try {
        inicia(UsaIni, Parametros, ConnString, lCursor);
    } catch (const core::VbError&) {
        gCartel().CartelCerrar();
        termina(kSalidaErrorInicio);
    } catch (const std::exception&) {
        gCartel().CartelCerrar();
        termina(kSalidaErrorInicio);
    }
}

} // namespace app

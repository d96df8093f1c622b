/*
 * Holds the program-wide run-time values and fills them from the settings table and the logged-in
 * user's row. CargaConfiguracion runs an ordered list of small steps: each reads a text with Cfg,
 * turns it into a flag, number or colour with one of the regla functions and stores it in a
 * global. Later steps build on earlier ones, since the user's row supplies the business unit that
 * CargaDatosEmpresa then uses for the VAT condition. instalaServiciosGlobales connects Cfg and the
 * database object to the shared services, so it has to run before the loading, and gUsuarioLogeado
 * has to be set by then too.
 */
#include "app/globals.h"

#include "app/archivos.h"
#include "app/fechas.h"
#include "app/settings.h"
#include "app/texto.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/ado/types.h"
#include "platform/companion/globales.h"
#include "platform/core/steps.h"
#include "platform/vb/vb.h"

namespace app {

QString gUsuarioLogeado;
QString gClaveUsuario = QStringLiteral("* *");
QString gCaja;
QString gParametroAdicional;
QString gCadenaODBC;
QString gSeccionIni;
vb::Value gFlatToolbars;
qint32 gIdControlAcceso = 0;
// White background and black text (0) apply until the colour step of CargaConfiguracion has run,
// and stay if that step is skipped.
qint32 gColorFondo = 0xFFFFFF;
qint32 gColorLetra = 0;

// The values from here on are what the program works with until CargaConfiguracion replaces them;
// a skipped step leaves its own untouched.
bool gMostrarStockEnConsultas = false;
QString gTituloClientes;
QString gTituloProveedores;
bool gExigeClaveConsultaLike = false;
bool gUsaConsultaLike = false;
bool gConfidencialidad = false;
bool gUsaMultiplesMonedas = false;
bool gUsaFacturaProforma = false;
bool gUsaCCosto = false;
bool gUsaStockUdKg = false;
QString gUNegocio;
QString gClasePUsa;
QString gUnidadM3;
QString gUnidadBL;
QString gUnidadKG;
qint16 gPeriodo = 0;
bool gRazonSocialPorUneg = false;
bool gValidaCodigoBarra = false;
bool gModuloOrdenDeTrabajo = false;
bool gVModificaCPrecio = false;
bool gCModificaCPrecio = false;
bool gMaderera = false;
QString gMadTiras;
QString gMadP2;
QString gMadML;
QString gMadM2;
QString gMadHojas;
QString gMadMLP2;
QString gMadM2P2;
QString gMadMLM2;
QString gCuentaCtroDist;
vb::Currency gMaxDto;
vb::Currency gMaxDtoProforma;
bool gPideClaveStockNeg = false;
bool gPideClaveMarkUpBase = false;
bool gPideClaveLimiteCredito = false;
bool gBloqueoActivo = false;
bool gAsignaLoteIng = false;
bool gAsignaLoteIngOP = false;
QString gTopDefault;
QString gCondicionIva;
qint16 gCondicionIvaNumero = 0;
QString gArchivoTareas;

// ---- Reading rules ------------------------------------------------------------------

namespace {

// Ignores case but not spaces, so a caller that wants "SI " to match has to trim first.
bool iguales(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString texto(const vb::Value& v) { return vexalon2::gUtiles().ValorCampo(v).text(); }

// The default business unit in its stored four-character form.
const QString kUNegocioPorDefecto = QStringLiteral("   1");

} // namespace

// The text is compared as stored: "si" is true, while "SI " and the " " of a missing key are
// false.
bool reglaSI(const QString& valor) { return iguales(valor, QStringLiteral("SI")); }

bool reglaSITrim(const QString& valor) { return iguales(vb::Trim(valor), QStringLiteral("SI")); }

// For settings that count as on once they hold something: a missing key (" ") and "no" give false,
// "SI" or "1" give true.
bool reglaNoNO(const QString& valor) {
    if (vb::Trim(valor).isEmpty())
        return false;
    return !iguales(valor, QStringLiteral("NO"));
}

qint16 reglaEntero(const QString& valor) { return qint16(vb::CInt(vb::Value(vb::Val(valor)))); }

vb::Currency reglaImporte(const QString& valor) { return vexalon2::gUtiles().TextoANumero(valor); }

// The equality test comes first, so 0 on 0 becomes pale blue on black with `reparar` set, not pale
// cream. Cyan (16776960) on 0 becomes 16774118 with `reparar` false: that replacement holds for
// this run and the stored setting stays as it is.
Colores reglaColores(qint32 fondo, qint32 letra) {
    Colores c{fondo, letra, false};
    if (fondo == letra) {
        c = {kAzulPalido, 0, true};
    }
    // Also passes over a repaired pair unchanged, because pale blue is neither cyan nor 0.
    if (c.fondo == kCian)
        c.fondo = kAzulPalido;
    else if (c.fondo == 0)
        c.fondo = kCremaPalido;
    return c;
}

// The name goes through quoteText because it becomes a literal inside the statement. with(nolock)
// reads without waiting for other sessions' locks, so a row that is just being changed may be seen
// uncommitted.
QString sqlUsuarioConfiguracion(const QString& usuario) {
    return QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ") + db::quoteText(usuario);
}

// ---- Loading ------------------------------------------------------------------------

namespace {

qint32 colorDe(const QString& clave) { return vb::CLng(vb::Value(reglaImporte(Cfg(clave)))); }

} // namespace

// Builds the steps, wraps each one in a check for failed readings and runs them in order. Called
// again, it reads everything anew.
void CargaConfiguracion(const QString& carpeta) {
    using core::Step;
    // Hands over the text as Cfg gives it, for rules that do their own trimming or need none;
    // `recortado` below is for texts that are kept or compared without outer blanks.
    const auto siTexto = [](const char* clave) { return Cfg(QString::fromLatin1(clave)); };
    const auto recortado = [](const char* clave) { return vb::Trim(Cfg(QString::fromLatin1(clave))); };

    // The order matters in places: the table name comes before the first Cfg, gUsaFacturaProforma
    // before the user's row that may switch it off, and gUNegocio with its default before the VAT
    // condition.
    const std::vector<Step> pasos = {
        [] { gTablaConfiguracion = QStringLiteral("ta_configuracion"); },
        [&] { gMostrarStockEnConsultas = reglaSI(siTexto("MostrarStockenConsultas")); },
        [&] { gTituloClientes = recortado("TituloClientes"); },
        [&] { gTituloProveedores = recortado("TituloProveedores"); },
        [&] { gArchivoTareas = rutaEnCarpeta(carpeta, QStringLiteral("QVDOCTareas.kvx")); },
        [&] { gExigeClaveConsultaLike = reglaSI(siTexto("EXIGECLAVECONSULTALIKEARTICULOS")); },
        [&] { gUsaConsultaLike = reglaSI(siTexto("UsaConsultaLike")); },
        [&] { gCantidadDecimales = siTexto("CantidadDecimales"); },
        [&] { gConfidencialidad = reglaSI(siTexto("SS_CONFIDENCIALIDAD")); },
        // The sales-decimals override belongs to the suite's selling programs only.
        [&] { gUsaMultiplesMonedas = reglaSI(siTexto("UsaMultilesMonedas")); },
        [&] { gUsaFacturaProforma = reglaSI(siTexto("UsaFacturaProforma")); },
        [&] { gUsaCCosto = reglaSI(siTexto("USACCOSTO")); },
        [&] { gUsaStockUdKg = reglaSI(siTexto("USA_STK_STOCK_UDKG")); },
        [] {
            db::DB_Dll& base = db::gBaseDatos();
            QString sql = sqlUsuarioConfiguracion(gUsuarioLogeado);
            ado::Recordset rs;
            base.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
            // Without an open recordset or a matching row the three user values stay as they were,
            // and the next step supplies the default business unit if it is still blank.
            if (rs.State() == ado::adStateOpen && !rs.Eof()) {
                gUNegocio = texto(rs.Fields(QStringLiteral("UNegocio")).Value());
                // The user's flag can only narrow the setting: with the setting on and the flag
                // off the result is off, and with the setting off the flag is not read at all.
                if (gUsaFacturaProforma)
                    gUsaFacturaProforma = vb::CBool(rs.Fields(QStringLiteral("verproforma")).Value());
                // Only the commas between the classes go: "1,2,3" is kept as "123".
                gClasePUsa = vb::Trim(texto(rs.Fields(QStringLiteral("clasepusa")).Value())).remove(QLatin1Char(','));
            }
            base.CierraRecordset(rs);
        },
        [] {
            // Has to follow the user's row: it covers both a user without a unit and a user
            // without a row.
            if (vb::Trim(gUNegocio).isEmpty())
                gUNegocio = kUNegocioPorDefecto;
        },
        [&] { gUnidadM3 = recortado("UNIDADDEMEDIDA_M3"); },
        [&] { gUnidadBL = recortado("UNIDADDEMEDIDA_BL"); },
        [&] { gUnidadKG = recortado("UNIDADDEMEDIDA_KG"); },
        [&] { gPeriodo = reglaEntero(siTexto("PERIODO")); },
        [&] { gRazonSocialPorUneg = reglaSITrim(siTexto("RazonSocialPorUneg")); },
        [&] { gValidaCodigoBarra = reglaSITrim(siTexto("VALIDACODIGOBARRA")); },
        [] {
            const qint32 fondo = colorDe(QStringLiteral("CFondo"));
            const qint32 letra = colorDe(QStringLiteral("CLetra"));
            const Colores c = reglaColores(fondo, letra);
            // Only an equal pair is written back, so the next start finds two different colours
            // and has nothing to repair.
            if (c.reparar) {
                GrabaDfg(QStringLiteral("CFondo"), vb::Value(kAzulPalido));
                GrabaDfg(QStringLiteral("CLetra"), vb::Value(0));
            }
            // Taken from the adjusted colours, not from the ones read, so a replaced cyan or black
            // background takes effect here without being stored.
            gColorFondo = c.fondo;
            gColorLetra = c.letra;
        },
        [&] { gModuloOrdenDeTrabajo = !iguales(recortado("ModuloOrdenDeTrabajo"), QStringLiteral("NO")); },
        [&] { gVModificaCPrecio = reglaNoNO(siTexto("V_ModificaCPrecio")); },
        [&] { gCModificaCPrecio = reglaNoNO(siTexto("C_ModificaCPrecio")); },
        [&] { gMaderera = reglaNoNO(siTexto("MADERERA")); },
        [&] { gMadTiras = recortado("MAD_TIRAS"); },
        [&] { gMadP2 = recortado("MAD_P2"); },
        [&] { gMadML = recortado("MAD_ML"); },
        [&] { gMadM2 = recortado("MAD_M2"); },
        [&] { gMadHojas = recortado("MAD_HOJAS"); },
        [&] { gMadMLP2 = recortado("MAD_ML_P2"); },
        [&] { gMadM2P2 = recortado("MAD_M2_P2"); },
        [&] { gMadMLM2 = recortado("MAD_ML_M2"); },
        [&] { gCuentaCtroDist = recortado("CuentaCtroDist"); },
        [&] { gMaxDto = reglaImporte(recortado("MaxDto")); },
        [&] { gMaxDtoProforma = reglaImporte(recortado("MaxDtoProforma")); },
        [&] { gPideClaveStockNeg = reglaNoNO(siTexto("PideClave_StockNeg")); },
        [&] { gPideClaveMarkUpBase = reglaNoNO(siTexto("PideClave_MarkUpBase")); },
        [&] { gPideClaveLimiteCredito = reglaNoNO(siTexto("PideClave_LimiteCredito")); },
        [&] { gBloqueoActivo = reglaSI(siTexto("SS_BloqueoActivo")); },
        [&] { gUtilizarFechaDia = reglaSI(siTexto("UTILIZARFECHADIA")); },
        [&] { gAsignaLoteIng = reglaSI(siTexto("AsignacionAutomaticaDeLoteING")); },
        [&] { gAsignaLoteIngOP = reglaSI(siTexto("AsignacionAutomaticaDeLoteINGOP")); },
        [] {
            // The seven texts are thrown away; the call is made for gCondicionIva and
            // gCondicionIvaNumero, which it sets on the way.
            QString razonSocial, cuit, inicio, ingresos, condicion, puntoDeVenta, domicilio;
            CargaDatosEmpresa(gUNegocio, razonSocial, cuit, inicio, ingresos, condicion, puntoDeVenta, domicilio);
            // A blank or non-numeric condition gives 0, which becomes 1 here. CargaDatosEmpresa
            // itself leaves the 0, so a later direct call can bring it back.
            if (gCondicionIvaNumero == 0)
                gCondicionIvaNumero = 1;
        },
        [&] {
            gTopDefault = siTexto("Top_Default");
            if (vb::Trim(gTopDefault).isEmpty())
                gTopDefault = QStringLiteral("1000");
        },
    };
    // Once a setting could not be read and the user went on or left, the
    // others (the same table, the same failure) are not asked for one by
    // one: they keep their defaults.
    const long fallidasAntes = lecturasFallidas();
    // The wrapped steps hold references to the elements of `pasos`, so that list must stay alive
    // and unchanged until runSteps returns.
    std::vector<Step> guardados;
    guardados.reserve(pasos.size());
    for (const Step& paso : pasos)
        guardados.push_back([&paso, fallidasAntes] {
            // Compares with the count taken at the start, so failures from before this call do not
            // matter. With 2 at the start, a reading that fails in the fifth step makes it 3, and
            // from the sixth on each step does nothing.
            if (lecturasFallidas() == fallidasAntes)
                paso();
        });
    // Answering "ignore" to an error makes the run go on with the next step, so one that throws
    // costs only its own values.
    core::runSteps(guardados, [](const core::VbError&) { return core::AnswerIgnore; });
}

// Fills the texts in two passes: first from the business unit's row and its "_UN_" settings, then
// each one still empty from the company's settings. `uNegocio` must not be one of the output
// strings, as those are cleared before it is read.
void CargaDatosEmpresa(const QString& uNegocio, QString& razonSocial, QString& cuit, QString& inicioActividades,
                       QString& ingresosBrutos, QString& condicionIva, QString& puntoDeVenta, QString& domicilio) {
    razonSocial.clear();
    cuit.clear();
    inicioActividades.clear();
    ingresosBrutos.clear();
    condicionIva.clear();
    puntoDeVenta.clear();
    domicilio.clear();
    if (!vb::Trim(uNegocio).isEmpty()) {
        db::DB_Dll& base = db::gBaseDatos();
        // The row is searched by the code filled up to four characters, while the setting names
        // below carry it trimmed: unit "   1" reads "CUIT"-independent keys such as
        // "DOMICILIO_UN_1".
        const QString codigo = vexalon2::gUtiles().CompletaCodigo(uNegocio, 4);
        ado::Recordset rs;
        if (base.ExisteEnTabla(QStringLiteral("v_ta_unidadNegocio"), codigo, QStringLiteral("codigo"), &rs,
                               db::kKeyText, QString(), true)) {
            razonSocial = texto(rs.Fields(QStringLiteral("razon_social")).Value());
            cuit = texto(rs.Fields(QStringLiteral("Cuit")).Value());
            // The tax number decides whether the unit counts as a taxpayer of its own. Without one
            // its name is dropped as well, so that the company's number never appears beside the
            // unit's name.
            if (!cuit.isEmpty()) {
                const QString unidad = vb::Trim(codigo);
                // The trimming is what makes the fall-back work: a missing key comes as " ", which
                // would not count as empty further down and would keep the company's value out.
                inicioActividades = vb::Trim(Cfg(QStringLiteral("INICIO_ACTIVIDADES_UN_") + unidad));
                ingresosBrutos = vb::Trim(Cfg(QStringLiteral("INGRESOS_BRUTOS_UN_") + unidad));
                condicionIva = vb::Trim(Cfg(QStringLiteral("CONDICIONIVA_UN_") + unidad));
                domicilio = vb::Trim(Cfg(QStringLiteral("DOMICILIO_UN_") + unidad));
            } else {
                razonSocial.clear();
            }
            // Read for every unit found, with or without a tax number.
            puntoDeVenta = vb::Trim(texto(rs.Fields(QStringLiteral("PDV")).Value()));
        }
        base.CierraRecordset(rs);
    }
    // From here on the company fills the gaps, which is also the whole result when the unit is
    // blank or not found. Name, tax number and VAT condition are taken untrimmed, so a key missing
    // here too leaves " " and not an empty text.
    if (razonSocial.isEmpty())
        razonSocial = Cfg(QStringLiteral("NOMBRE"));
    if (cuit.isEmpty())
        cuit = Cfg(QStringLiteral("cuit"));
    if (condicionIva.isEmpty())
        condicionIva = Cfg(QStringLiteral("CONDIVAEMPRESA"));
    if (inicioActividades.isEmpty())
        inicioActividades = vb::Trim(Cfg(QStringLiteral("INICIOACTIVIDADES")));
    if (ingresosBrutos.isEmpty())
        ingresosBrutos = vb::Trim(Cfg(QStringLiteral("NROINGRESOSBRUTOS")));
    // Street, number, floor and flat are joined with fixed blanks, so the address is never empty
    // even when all four settings are.
    if (domicilio.isEmpty())
        domicilio = Cfg(QStringLiteral("CALLE")) + QLatin1Char(' ') + Cfg(QStringLiteral("NUMERO")) + QStringLiteral("  ")
            + Cfg(QStringLiteral("PISO")) + QLatin1Char(' ') + Cfg(QStringLiteral("Departamento"));
    // Each call overwrites both globals, so they describe the unit asked for last, not necessarily
    // the user's own.
    gCondicionIva = condicionIva;
    gCondicionIvaNumero = reglaEntero(condicionIva);
}

// Turning the float into a Currency first removes its binary error: 10.1f is about 10.1000004 and
// becomes 10.1000, equal to a stored 10.1. The search ends at the first match, so the remaining
// keys are then not read.
bool CargaAlicuotasIVA(float alicuota) {
    const vb::Currency tasa = vb::Currency::fromDouble(double(alicuota));
    for (const char* clave : {"PIVA", "PIVAREC", "PIVADIF", "PIVADIF1", "PIVADIF2"})
        if (reglaImporte(Cfg(QString::fromLatin1(clave))) == tasa)
            return true;
    return false;
}

void instalaServiciosGlobales() {
    instalaCfg();
    // A function and not a copy of the name: it is asked at each use, so a user who logs in after
    // this call is still the one named.
    db::setUsuarioLogeadoSource([] { return gUsuarioLogeado; });
    // The statement passed in has to name its column "fecha". A closed connection and a recordset
    // that does not open are thrown as ConnectionClosed, while an answer without rows returns no
    // value.
    instalaConsultaFechaServidor([](const QString& sql) -> std::optional<vb::Value> {
        db::DB_Dll& base = db::gBaseDatos();
        if (!base.gOpenFlag)
            throw core::VbError(core::err::ConnectionClosed, QStringLiteral("No hay conexión con la base de datos."));
        ado::Recordset rs;
        base.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
        if (rs.State() != ado::adStateOpen)
            throw core::VbError(core::err::ConnectionClosed, QStringLiteral("No se pudo leer la fecha del servidor."));
        std::optional<vb::Value> fecha;
        // The value is taken out before the recordset is closed, since the field belongs to the
        // open row.
        if (!rs.Eof())
            fecha = rs.Fields(QStringLiteral("fecha")).Value();
        base.CierraRecordset(rs);
        return fecha;
    });
}

} // namespace app

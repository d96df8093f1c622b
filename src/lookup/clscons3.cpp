#include "lookup/clscons3.h"

#include "db/dbdll.h"
#include "lookup/mascaras.h"
#include "platform/companion/globales.h"
#include "platform/core/vberror.h"

#include <QFileInfo>

#include <memory>

namespace lookup {

namespace {

LectorCfg& lectorInstalado() {
    static LectorCfg lector;
    return lector;
}

QString leeDeBaseDatos(const QString& clave) {
    QString valorAux;
    return db::gBaseDatos().Cfg(clave, valorAux);
}

vb::Value nivelStock(const QString& valor) {
    if (valor.isEmpty())
        return vb::Value::integer(0);
    return vb::Value(valor);
}

} // namespace

void instalaLectorCfg(LectorCfg lector) { lectorInstalado() = std::move(lector); }

Lib_ClsCons3::Lib_ClsCons3(const LectorCfg& lector) {
    const LectorCfg lee = lector ? lector : lectorInstalado() ? lectorInstalado() : LectorCfg(leeDeBaseDatos);
    // Each setting on its own: one that cannot be read leaves the others.
    const auto paso = [](auto&& f) {
        try {
            f();
        } catch (const core::VbError&) {
        }
    };
    paso([&] { MuestraStock = lee(QStringLiteral("MostrarStockenConsultas")); });
    paso([&] { StkNivel1 = nivelStock(lee(QStringLiteral("Stk_Nivel1"))); });
    paso([&] { StkNivel2 = nivelStock(lee(QStringLiteral("Stk_Nivel2"))); });
    paso([&] { StkNivel3 = nivelStock(lee(QStringLiteral("Stk_Nivel3"))); });
    paso([&] { StkNivel4 = nivelStock(lee(QStringLiteral("Stk_Nivel4"))); });
    paso([&] {
        usaConsultaLike_ = lee(QStringLiteral("UsaConsultaLike")).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    });
}

Lib_ClsCons3& gConsultas() {
    // Never released: windows may still hold lookups while the program shuts down.
    static Lib_ClsCons3* motor = new Lib_ClsCons3();
    return *motor;
}

QString rutaMascarasConsultas() {
    return vexalon2::gUtiles().AgregaBarra(vexalon2::gEntorno().CarpetaSistema()) + QLatin1String(kArchivoMascaras);
}

void preparaConsultas(const QString& connString) {
    Lib_ClsCons3& motor = gConsultas();
    motor.gConnString = connString;
    motor.gUsarMascarasConsultas = true;
    // The file as the site has it, whatever the case of its name.
    motor.gRutaMascaraConsultas = rutaExistente(rutaMascarasConsultas());
    // A file a site has edited is never written over.
    if (!QFileInfo::exists(motor.gRutaMascaraConsultas))
        GrabaMascarasDefault();
}

} // namespace lookup

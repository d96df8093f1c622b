#include "documents/clscmncptes.h"

#include "app/settings.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace documents {

namespace {

// A switch of the class counts only as "SI" written alone, in any case.
bool esSi(const QString& valor) { return valor.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0; }

} // namespace

int lenDescripcionDesde(const QString& texto, bool* fueraDeRango) {
    if (fueraDeRango)
        *fueraDeRango = false;
    const double leido = std::nearbyint(vb::Val(texto));   // half to even in the default rounding mode
    if (leido < std::numeric_limits<qint16>::min() || leido > std::numeric_limits<qint16>::max()) {
        if (fueraDeRango)
            *fueraDeRango = true;
        return ClsCmnCptes::kLenDescDefecto;
    }
    // A description cut to nothing (or to a negative length) makes no sense:
    // anything below 1 takes the default.
    return leido >= 1 ? int(leido) : ClsCmnCptes::kLenDescDefecto;
}

ClsCmnCptes::ClsCmnCptes() {
    const vexalon2::Utiles& u = vexalon2::gUtiles();
    tasaPIVA_ = u.TextoANumero(app::Cfg(QStringLiteral("PIVA"))).toDouble();
    tasaPIVARec_ = u.TextoANumero(app::Cfg(QStringLiteral("PIVARec"))).toDouble();
    usaAsientosXStock_ = esSi(app::Cfg(QStringLiteral("AsientosXStock")));
    usaEntregadoMostrador_ = esSi(app::Cfg(QStringLiteral("entregado_mostrador")));
    const QString lenDesc = app::Cfg(QStringLiteral("LenDescripcion"));
    bool fueraDeRango = false;
    lenDesc_ = lenDescripcionDesde(lenDesc, &fueraDeRango);
    if (fueraDeRango) {
        // A wrong setting must not leave the document window without its
        // object: the default is used and the administrator is told.
        errorConfiguracion_ = QStringLiteral("La configuración LenDescripcion (%1) está fuera de rango; se usa %2.")
                                  .arg(lenDesc.trimmed())
                                  .arg(kLenDescDefecto);
        ui::msgBox(errorConfiguracion_, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Aviso al Operador"));
    }
}

} // namespace documents

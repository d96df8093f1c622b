#include "app/totales.h"

#include "platform/vb/errors.h"
#include "platform/vb/text.h"

namespace app {

ArregloCampoValor gTotales;

int IndiceEnTotales(const QString& nombre) {
    const QString buscado = vb::Trim(nombre);
    const int ultimo = gTotales.UBound();   // unallocated: error 9 to the caller
    for (int i = gTotales.LBound(); i <= ultimo; ++i) {
        // Names copied from fixed-length fields arrive padded with NULs or
        // character 255; they must still match the group they name.
        QString campo = gTotales[i].Campo;
        campo.remove(QChar(0));
        campo.remove(QChar(0xFF));
        if (vb::Trim(campo).compare(buscado, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace app

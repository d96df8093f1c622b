#include "app/totales.h"

#include "platform/vb/errors.h"
#include "platform/vb/text.h"

namespace app {

ArregloCampoValor gTotales;

void ArregloCampoValor::ReDim(int ultimo) {
    if (ultimo < 0)
        vb::raise(core::err::SubscriptOutOfRange);
    elementos_.assign(static_cast<size_t>(ultimo) + 1, CampoValor{});
    asignado_ = true;
}

void ArregloCampoValor::ReDimPreserve(int ultimo) {
    if (ultimo < 0)
        vb::raise(core::err::SubscriptOutOfRange);
    elementos_.resize(static_cast<size_t>(ultimo) + 1);
    asignado_ = true;
}

void ArregloCampoValor::Erase() {
    elementos_.clear();
    asignado_ = false;
}

int ArregloCampoValor::UBound() const {
    if (!asignado_)
        vb::raise(core::err::SubscriptOutOfRange);
    return static_cast<int>(elementos_.size()) - 1;
}

int ArregloCampoValor::LBound() const {
    if (!asignado_)
        vb::raise(core::err::SubscriptOutOfRange);
    return 0;
}

void ArregloCampoValor::compruebaIndice(int i) const {
    if (!asignado_ || i < 0 || i >= static_cast<int>(elementos_.size()))
        vb::raise(core::err::SubscriptOutOfRange);
}

CampoValor& ArregloCampoValor::operator[](int i) {
    compruebaIndice(i);
    return elementos_[static_cast<size_t>(i)];
}

const CampoValor& ArregloCampoValor::operator[](int i) const {
    compruebaIndice(i);
    return elementos_[static_cast<size_t>(i)];
}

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

// Direct creation of a lookup row from the typed description.
//
// The new code and, for a sale or purchase motive, its eight accounting
// input rows are written in one transaction. The next number is read from
// the codes as numbers (a text maximum would put "99" above " 100"); when two
// workstations take the same number at once the table's key refuses the
// second INSERT, which then takes the following number.
#include "codebox/busquedacodigo.h"

#include "codebox/sentencias.h"
#include "db/quoting.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"

#include <QLineEdit>

namespace codebox {

namespace {

const QString kAltaError = QStringLiteral("ERROR EN EL ALTA DIRECTA, UTILICE LA OPCION DEL MENÚ CORRESPONDIENTE.");
constexpr int kAltaIntentos = 20;

void altaAviso(const QString& texto) { ui::msgBox(texto, ui::Buttons::OK, ui::Icon::None); }

QString altaCodigoEnAncho(qint64 numero, int ancho) {
    const QString digitos = QString::number(numero);
    return digitos.size() < ancho ? QString(ancho - digitos.size(), QLatin1Char(' ')) + digitos : digitos;
}

} // namespace

std::optional<qint64> BusquedaCodigo::siguienteNumero(QString* textoAlta) {
    ado::Recordset rs = cn_.Execute(sentenciaCodigosNumericos(tabla_, colCodigo_));
    qint64 mayor = 0;
    while (rs.State() == ado::adStateOpen && !rs.Eof()) {
        const vb::Value v = rs.Fields(colCodigo_).Value();
        if (!v.isNull()) {
            // The number the code begins with, blanks skipped ("9X" is 9).
            const double n = vb::Val(v.toString());
            if (n > double(mayor))
                mayor = qint64(n);
        }
        rs.MoveNext();
    }
    if (mayor >= 2147483647LL) {
        *textoAlta = QString();
        return std::nullopt;
    }
    return mayor + 1;
}

void BusquedaCodigo::crearRegistro() {
    const QString texto = txt_->text().trimmed();
    if (texto.isEmpty() || tabla_.trimmed().isEmpty())
        return;
    QString insert;
    const auto fallo = [&](const QString& detalle) {
        altaAviso(kAltaError + QStringLiteral("\r\n") + tabla_ + detalle);
    };
    bool enTransaccion = false;
    try {
        const QString descripcion = descripcionAlta(texto);
        // Stored descriptions may hold the commas and apostrophes a new one
        // loses: each is compared as it would be stored now.
        ado::Recordset dup = cn_.Execute(sentenciaDuplicado(tabla_, colDescripcion_, texto));
        while (dup.State() == ado::adStateOpen && !dup.Eof()) {
            const vb::Value v = dup.Fields(0).Value();
            if (!v.isNull() && detalleRepetido(v.toString(), texto)) {
                altaAviso(QStringLiteral("El detalle ingresado ya existe, seleccionelo de la lista"));
                return;
            }
            dup.MoveNext();
        }
        const int ancho = anchoCodigo_ > 0 ? anchoCodigo_ : anchoCodigoAlta(tabla_);
        auto numero = siguienteNumero(&insert);
        if (!numero) {
            fallo(insert);
            return;
        }
        const QString hoy = db::sqlDateLiteral(vb::Today());
        QString nuevoCodigo;
        for (int intento = 0;; ++intento) {
            nuevoCodigo = altaCodigoEnAncho(*numero, ancho);
            if (nuevoCodigo.size() > ancho) {
                altaAviso(QStringLiteral("No quedan códigos libres en %1: el código %2 no cabe en %3 caracteres.")
                              .arg(tabla_, nuevoCodigo)
                              .arg(ancho));
                return;
            }
            insert = sentenciaAlta(tabla_, colCodigo_, colDescripcion_, nuevoCodigo, descripcion, Cuenta, hoy);
            cn_.BeginTrans();
            enTransaccion = true;
            try {
                cn_.Execute(insert);
                break;
            } catch (const core::VbError&) {
                cn_.RollbackTrans();
                enTransaccion = false;
                // Taken by another workstation meanwhile: the next number.
                const QString existe = QStringLiteral("SELECT ") + colCodigo_ + QStringLiteral(" FROM ") + tabla_ +
                                       QStringLiteral(" where ") + colCodigo_ + QStringLiteral(" = ") +
                                       db::quoteText(nuevoCodigo);
                ado::Recordset ya = cn_.Execute(existe);
                if (ya.State() != ado::adStateOpen || ya.Eof() || intento + 1 >= kAltaIntentos)
                    throw;
                ++*numero;
            }
        }
        copiarInputs(nuevoCodigo);
        cn_.CommitTrans();
        enTransaccion = false;
        txt_->setText(nuevoCodigo);
        ObtieneCodigo(true);
    } catch (const core::VbError&) {
        if (enTransaccion) {
            try {
                cn_.RollbackTrans();
            } catch (const core::VbError&) {
            }
        }
        fallo(insert);
    }
}

void BusquedaCodigo::copiarInputs(const QString& nuevoCodigo) {
    const QString modelo = sentenciaModeloInputs(tabla_);
    if (modelo.isEmpty())
        return;
    ado::Recordset rs = cn_.Execute(modelo);
    if (rs.State() != ado::adStateOpen || rs.Eof())
        return;
    QStringList valores;
    for (const QString& c : columnasInputs(tabla_)) {
        const vb::Value v = rs.Fields(c).Value();
        valores << (v.isNull() ? QString() : v.toString());
    }
    rs.Close();
    QString lote;
    for (const QString& s : sentenciasInputs(tabla_, nuevoCodigo, valores))
        lote += QStringLiteral("\r\n") + s;
    cn_.Execute(lote);
}

} // namespace codebox

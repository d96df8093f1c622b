// The floating editor of the document grids: which field, length and lookup
// each column offers, and showing or hiding a column.
#include "documents/clscmncptes.h"

#include "platform/controls/flexgrid.h"
#include "platform/controls/textbox.h"
#include "platform/core/vberror.h"

namespace documents {

namespace {

struct CampoEditor {
    int columna;
    const char* dataField;
    int maxLength;
    const char* tag;
};

constexpr CampoEditor kTareas[] = {
    {0, "IdTarea", 4, "v_ta_tareas"}, {1, "Descripcion", 0, ""}, {2, "HorasEstimadas", 0, ""},
    {3, "ValorHora", 0, ""},          {4, "Total", 0, ""},
};

// Column 122 lies beyond the 120 columns of the layout; it serves grids
// that callers widen themselves.
constexpr CampoEditor kArticulos[] = {
    {0, "IdArticulo", 35, "v_ma_articulos"},
    {1, "Descripcion", 50, ""},
    {2, "IdListaPrecioArticulo", 4, "V_MA_PRECIOS"},
    {3, "Espesor", 0, ""},
    {4, "Ancho", 0, ""},
    {5, "IdUnidad", 4, "V_TA_UNIDAD"},
    {6, "IdDepositoArt", 4, "V_TA_DEPOSITO"},
    {7, "ImporteLista", 0, ""},
    {8, "Cantidad", 0, ""},
    {10, "Largo", 0, ""},
    {11, "IdUnidadEquiv", 4, "V_TA_UNIDAD"},
    {12, "CantidadEquiv", 0, ""},
    {13, "ProcDtoArticuloRenglon", 0, ""},
    {14, "PorcDtoArticulo", 0, ""},
    {15, "Ud_Pr", 4, "V_TA_UNIDAD"},
    {16, "Importe_Ud", 0, ""},
    {17, "ArtImporte", 0, ""},
    {18, "Total", 0, ""},
    {21, "TotalFinal", 0, ""},
    {36, "TasaIVA", 0, ""},
    {43, "Impuestos", 0, ""},
    {96, "ITC", 0, ""},
    {122, "porcentaje_cantidad", 0, ""},
};

constexpr CampoEditor kOtrosConceptos[] = {
    {0, "OCDescripcion", 200, "MA_CUENTAS/SOLOIMPUTABLES"},
    {1, "OCImporteSinIva", 0, ""},
    {2, "OCImporte", 0, ""},
};

template <std::size_t N>
const CampoEditor* busca(const CampoEditor (&tabla)[N], int columna) {
    for (const CampoEditor& c : tabla)
        if (c.columna == columna)
            return &c;
    return nullptr;
}

} // namespace

void ClsCmnCptes::TextPropiedades(ctl::TextBox& texto, int columna) const {
    texto.setDataField(QString());
    texto.setMaxLength(0);
    texto.setTag(QString());
    const QString nombre = texto.objectName().trimmed().toUpper();
    const CampoEditor* campo = nullptr;
    if (nombre == QLatin1String("TXTEDIT"))
        campo = busca(kTareas, columna);
    else if (nombre == QLatin1String("TXTEDIT2") || nombre == QLatin1String("TXTAUX1") ||
             nombre == QLatin1String("TXTAUX2") || nombre == QLatin1String("TXTAUX3"))
        campo = busca(kArticulos, columna);
    else if (nombre == QLatin1String("TXTEDIT3"))
        campo = busca(kOtrosConceptos, columna);
    if (!campo)
        return;
    texto.setDataField(QString::fromLatin1(campo->dataField));
    texto.setMaxLength(campo->maxLength);
    texto.setTag(QString::fromLatin1(campo->tag));
}

void ClsCmnCptes::SetColVisible(ctl::FlexGrid* grd, int colIndex, bool visible, int /*anchoChars*/,
                                const MedidorTexto* /*obj*/) const {
    if (!grd)
        return;
    // Each step goes on whatever the one before did: a column out of range
    // must not leave the grid without its redraw.
    try {
        grd->setRedraw(false);
    } catch (const core::VbError&) {
    }
    try {
        grd->setColWidth(colIndex, visible ? 1000 : 0);
    } catch (const core::VbError&) {
    }
    try {
        grd->setRedraw(true);
    } catch (const core::VbError&) {
    }
}

} // namespace documents

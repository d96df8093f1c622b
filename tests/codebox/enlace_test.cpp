// The binding catalogue: what each table name searches and shows.
#include "codebox/enlace.h"

#include <gtest/gtest.h>

namespace {

// One row of the catalogue: a name to resolve and the fields the returned Enlace must hold. The
// test reads rows only through GetParam() and calls resolverEnlace with false as its second
// argument. Rows are filled by position, so a member added in the middle shifts the values of each
// row below.
struct CasoEnlace {
    const char* nombre;
    // Can differ from nombre, since some names are aliases: TC searches TA_COMPROBANTES and MPAGO
    // searches VT_MP_PAGOS.
    const char* tabla;
    const char* descripcion;   // nullptr: the previous binding's stays
    // Null together with descripcion. It is read only when descripcion is set, and is then
    // compared with a std::string, which needs a real pointer.
    const char* codigo;
    // Compared exactly, blanks included: MA_CUENTAS expects one before and one after its
    // condition, vt_clientes expects neither. No filter is "", not nullptr.
    const char* filtro;
    bool resultado;
    const char* devuelto;      // nullptr: the caller's variable is left alone
};

class EnlaceCatalogo : public ::testing::TestWithParam<CasoEnlace> {};

TEST_P(EnlaceCatalogo, ColumnasTablaYFiltro) {
    const CasoEnlace& c = GetParam();
    const codebox::Enlace e = codebox::resolverEnlace(QString::fromLatin1(c.nombre), false);
    // The comparison is case sensitive, so vt_clientes has to come back in the lower case it was
    // given in.
    EXPECT_EQ(e.tabla.toStdString(), c.tabla);
    if (c.descripcion) {
        // ASSERT rather than EXPECT, because the next lines dereference the optional.
        ASSERT_TRUE(e.descripcion.has_value());
        EXPECT_EQ(e.descripcion->toStdString(), c.descripcion);
        EXPECT_EQ(e.codigo->toStdString(), c.codigo);
    } else {
        EXPECT_FALSE(e.descripcion.has_value());
        EXPECT_FALSE(e.codigo.has_value());
    }
    EXPECT_EQ(e.filtro.toStdString(), c.filtro);
    EXPECT_EQ(e.resultado, c.resultado);
    // value_or turns a missing name into an empty string, so the check fails with a readable
    // difference instead of reading an empty optional.
    if (c.devuelto)
        EXPECT_EQ(e.nombreDevuelto.value_or(QString()).toStdString(), c.devuelto);
    else
        EXPECT_FALSE(e.nombreDevuelto.has_value());
}

// Tests are numbered by row from 0, so a row inserted in the middle renumbers those after it. The
// last row fixes the fallback: an unlisted name comes back as its own table with resultado false.
// MV_OTROS also has no columns of its own, yet its resultado is true.
INSTANTIATE_TEST_SUITE_P(
    Tablas, EnlaceCatalogo,
    ::testing::Values(
        CasoEnlace{"vt_clientes", "vt_clientes", "Razon_Social", "Codigo", "and Dada_De_Baja = 0", true, nullptr},
        CasoEnlace{"V_TA_Cpte", "V_TA_Cpte", "Descripcion", "Codigo", "", true, "VT_TA_Cpte"},
        CasoEnlace{"V_TA_Rubros", "V_TA_Rubros", "DESCRIPCION", "IDRubro", "", true, nullptr},
        CasoEnlace{"v_ta_tareas", "v_ta_tareas", "DESCRIPCION", "IDtarea", "", true, nullptr},
        CasoEnlace{"V_TA_Unidad", "V_TA_Unidad", "DESCRIPCION", "IDUnidad", "", true, nullptr},
        CasoEnlace{"V_TA_CPRA_VTA", "V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", "", true, nullptr},
        CasoEnlace{"V_TA_Cajas", "V_TA_Cajas", "DESCRIPCION", "IDCajas", "", true, nullptr},
        CasoEnlace{"V_TA_Tecnicos", "V_TA_Tecnicos", "NOMBRE", "IDTecnico", "", true, nullptr},
        CasoEnlace{"P_TA_Grupos", "P_TA_Grupos", "Descripcion", "IDGrupo", "", true, nullptr},
        CasoEnlace{"P_TA_Areas", "P_TA_Areas", "Descripcion", "IDAreas", "", true, nullptr},
        CasoEnlace{"P_MA_Empresas", "P_MA_Empresas", "NombreEmpresa", "IDEmpresa", "", true, nullptr},
        CasoEnlace{"P_TA_Funciones", "P_TA_Funciones", "DESCRIPCION", "IDFunciones", "", true, nullptr},
        CasoEnlace{"TA_Rubros", "TA_Rubros", "DESCRIPCION", "IDRubro", "", true, nullptr},
        CasoEnlace{"TA_TipoArticulo", "TA_TipoArticulo", "DESCRIPCION", "IDTIPO", "", true, nullptr},
        CasoEnlace{"V_MA_ARTICULOS", "V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "and SUSPENDIDO = 0", true, nullptr},
        CasoEnlace{"VT_MA_ARTICULOS", "VT_MA_ARTICULOS", nullptr, nullptr, "and SUSPENDIDO = 0", true, nullptr},
        CasoEnlace{"MA_ARTICULOS", "MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "", true, nullptr},
        CasoEnlace{"MA_MODELOS", "MA_MODELOS", "NOMBRE", "NOMBRE", "", true, nullptr},
        CasoEnlace{"FIS_TA_PAISES", "TA_PAISES", "DESCRIPCION", "CODIGO", "", true, "TA_PAISES"},
        CasoEnlace{"TA_COMPROBANTES_1", "TA_COMPROBANTES", "DESCRIPCION", "CODIGO", "", true, "TA_COMPROBANTES"},
        CasoEnlace{"MA_PROVEEDORES", "MA_PROVEEDORES", "Razon_Social", "Codigo", "", true, nullptr},
        CasoEnlace{"MA_CHEQUES", "MA_CHEQUES", "Descripcion", "Codigo", "", true, nullptr},
        CasoEnlace{"[MA_CAMIONES]", "[MA_CAMIONES]", "nombre", "Codigo", "", true, nullptr},
        CasoEnlace{"MV_PROYECTOS", "MV_PROYECTOS", "ASUNTO", "ID", "", true, nullptr},
        CasoEnlace{"MV_OTROS", "MV_OTROS", nullptr, nullptr, "", true, nullptr},
        CasoEnlace{"MPAGO", "VT_MP_PAGOS", "Descripcion", "CodigoOpcional", "", true, nullptr},
        CasoEnlace{"TC", "TA_COMPROBANTES", "DESCRIPCION", "CODIGO", "", true, "TA_COMPROBANTES"},
        CasoEnlace{"MA_CUENTAS", "MA_CUENTAS", "Descripcion", "Codigo", " and Dada_De_Baja = 0 ", true, nullptr},
        CasoEnlace{"MA_CUENTAS_CAJAYBANCO", "MA_CUENTAS", "Descripcion", "Codigo",
                   "and (MEDIODEPAGO='' or MEDIODEPAGO IS NULL) and titulo = 0 AND CAJAYBANCO = 1", true, nullptr},
        CasoEnlace{"MA_CONTACTOS", "MA_CONTACTOS", "Nombre_y_Apellido", "IdContacto", "", true, nullptr},
        CasoEnlace{"V_TA_FAMILIAS", "V_TA_FAMILIAS", "DESCRIPCION", "IDFAMILIA", "", true, nullptr},
        CasoEnlace{"OTRA_COSA", "OTRA_COSA", nullptr, nullptr, "", false, nullptr}));

// Results a CasoEnlace row cannot state: the second argument set to true, and the flags for dates
// and sellers.
TEST(EnlaceEspeciales, ArticulosDeshabilitadosFechaYNombreCorto) {
    // With false this same name gives resultado true and "and SUSPENDIDO = 0". With true the
    // filter must be empty and the flag carries the difference.
    const codebox::Enlace art = codebox::resolverEnlace(QStringLiteral("V_MA_ARTICULOS"), true);
    EXPECT_FALSE(art.resultado);
    EXPECT_TRUE(art.articulosDeshabilitados);
    EXPECT_TRUE(art.filtro.isEmpty());

    const codebox::Enlace fecha = codebox::resolverEnlace(QStringLiteral("FECHA"), false);
    EXPECT_TRUE(fecha.modoFecha);
    EXPECT_TRUE(fecha.resultado);

    EXPECT_TRUE(codebox::resolverEnlace(QStringLiteral("VT_PROVEEDORES"), false).restriccionVendedor);
    // The dropped prefixes differ in length, V_TA_ and MA_, and what is left keeps its case.
    EXPECT_EQ(codebox::nombreCorto(QStringLiteral("V_TA_Rubros")), QStringLiteral("Rubros"));
    EXPECT_EQ(codebox::nombreCorto(QStringLiteral("MA_CHOFERES")), QStringLiteral("CHOFERES"));
}

} // namespace

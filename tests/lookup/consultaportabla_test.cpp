/*
 * Checks how a table name turns into a lookup: first the columns chosen for each table, then the
 * whole call with the list window replaced by a function. The fixture's window function keeps a
 * copy of the request it receives and, when told to, writes back a key and one extra value. Each
 * fixture test calls ConsultaPorTabla with its own strings, which are both input and output, and
 * then compares the captured request with what those strings hold. A test that needs masks writes
 * the mask file before the call; the others run without one.
 */
#include "lookup/consultaportabla.h"
#include "lookup/mascaras.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The caller's own columns go in as "d", "k" and "e", so a row shows at once which of them were
// replaced. MV_OTRA keeps all three, while TA_OTRA gets DESCRIPCION, CODIGO and DESCRIPCION.
TEST(DefinicionConsulta, ColumnsPerTable) {
    struct Caso {
        const char* tabla;
        const char* enTabla;
        const char* display;
        const char* clave;
        const char* extra;
    };
    // V_TA_Cpte is the one row whose table name changes, to VT_TA_Cpte. An empty last column means
    // the caller's "e" is dropped, not kept.
    const Caso casos[] = {
        {"vt_clientes", "vt_clientes", "Razon_Social", "Codigo", ""},
        {"V_TA_Cpte", "VT_TA_Cpte", "Descripcion", "Codigo", ""},
        {"V_TA_Bancos", "V_TA_Bancos", "DESCRIPCION", "IDBanco", ""},
        {"V_TA_Tareas", "V_TA_Tareas", "DESCRIPCION", "IDTarea", ""},
        {"V_ta_unidad", "V_ta_unidad", "DESCRIPCION", "IDunidad", ""},
        {"V_TA_MotivoStock", "V_TA_MotivoStock", "DESCRIPCION", "IDMotivoStock", ""},
        {"V_TA_Tecnicos", "V_TA_Tecnicos", "NOMBRE", "IDTecnico", ""},
        {"V_TA_CPRA_VTA", "V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", ""},
        {"V_TA_Cajas", "V_TA_Cajas", "DESCRIPCION", "IDCajas", ""},
        {"P_TA_TITULOs", "P_TA_TITULOs", "Descripcion", "IDTITULO", ""},
        {"P_TA_Areas", "P_TA_Areas", "Descripcion", "IDAreas", ""},
        {"P_MA_Empresas", "P_MA_Empresas", "NombreEmpresa", "IDEmpresa", ""},
        {"P_TA_Funciones", "P_TA_Funciones", "DESCRIPCION", "IDFunciones", ""},
        {"TA_Rubros", "TA_Rubros", "DESCRIPCION", "IDRubro", ""},
        {"TA_TipoArticulo", "TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
        {"V_MA_ARTICULOS", "V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
        {"MA_ARTICULOS", "MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
        {"MA_VEHICULOS", "MA_VEHICULOS", "PATENTE,TIPO_VEHICULO,MODELO,TIPO", "PATENTE", "MODELO"},
        {"ta_codigospostales", "ta_codigospostales", "LOCALIDAD", "cp", "LOCALIDAD"},
        {"TA_OTRA", "TA_OTRA", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
        {"MA_CLIENTESX", "MA_CLIENTESX", "Razon_Social", "Codigo", "Codigo_sucursal"},
        {"MA_CUENTAS", "MA_CUENTAS", "Descripcion", "Codigo", "Descripcion"},
        {"MA_CONTACTOS", "MA_CONTACTOS", "Razon_Social", "Codigo", "Razon_Social"},
        {"[MA_CAMPOS]", "[MA_CAMPOS]", "nombre", "Codigo", "nombre"},
        {"MV_PROYECTOS", "MV_PROYECTOS", "ASUNTO", "ID", "ASUNTO"},
        {"MV_OTRA", "MV_OTRA", "d", "k", "e"},
    };
    for (const Caso& c : casos) {
        const auto d = lookup::definicionConsulta(QString::fromLatin1(c.tabla), QStringLiteral("d"), QStringLiteral("k"),
                                                  QStringLiteral("e"));
        // The table name is streamed into each check because the loop goes on after a failure and
        // the line alone would not tell which row broke.
        EXPECT_EQ(d.tabla, QString::fromLatin1(c.enTabla)) << c.tabla;
        EXPECT_EQ(d.display, QString::fromLatin1(c.display)) << c.tabla;
        EXPECT_EQ(d.clave, QString::fromLatin1(c.clave)) << c.tabla;
        EXPECT_EQ(d.extra, QString::fromLatin1(c.extra)) << c.tabla;
    }
}

class PorTabla : public ::testing::Test {
protected:
    // Only the path of the mask file is set here; the file does not exist until a test writes it.
    void SetUp() override {
        motor_.gRutaMascaraConsultas = dir_.filePath(QStringLiteral("consultas.kvx"));
        motor_.gUsarMascarasConsultas = true;
        motor_.gConnString = QStringLiteral("cadena");
        // An empty column list for every table keeps these tests free of a database.
        lookup::instalaLectorColumnas([](const QString&) { return QStringList(); });
        lookup::instalaVentanaLista([this](lookup::DatosVentanaLista& v) {
            // The copy is taken before the answer is written, so vista_ holds the request as the
            // engine made it.
            vista_ = v;
            if (elige_) {
                v.ValorDevuelto = QStringLiteral("K1");
                v.Valores = QList<vb::Value>{vb::Value(QStringLiteral("Extra 1"))};
            }
        });
    }
    // The window function captures this fixture, so it must be uninstalled before the fixture is
    // destroyed.
    void TearDown() override {
        lookup::instalaVentanaLista({});
        lookup::instalaLectorColumnas({});
    }

    QTemporaryDir dir_;
    lookup::Lib_ClsCons3 motor_{[](const QString&) { return QStringLiteral(" "); }};
    // Empty as long as no window was opened, which is how a test proves that no lookup ran.
    std::optional<lookup::DatosVentanaLista> vista_;
    // False plays a window closed without choosing a row.
    bool elige_ = true;
};

TEST_F(PorTabla, MaskAwarePathReturnsKeyAndExtra) {
    lookup::grabaMascarasDefaultEn(motor_.gRutaMascaraConsultas);
    QString tabla = QStringLiteral("MA_VEHICULOS"), display, clave, extra, where;
    lookup::ConsultaPorTabla(tabla, display, clave, extra, 1, where, motor_);
    ASSERT_TRUE(vista_);
    // No mask for the table: the statement text is used as it was built.
    EXPECT_EQ(vista_->sql, QStringLiteral("select PATENTE,TIPO_VEHICULO,MODELO,TIPO,PATENTE from MA_VEHICULOS "));
    EXPECT_EQ(vista_->CmpsDevueltos, QStringList{QStringLiteral("MODELO")});
    EXPECT_EQ(vista_->CampoDevuelto, QStringLiteral("PATENTE"));
    EXPECT_EQ(clave, QStringLiteral("K1"));
    EXPECT_EQ(extra, QStringLiteral("Extra 1"));

    // The strings still hold "K1" and "Extra 1" from the first call, so finding them empty
    // afterwards proves that a lookup without a choice clears them.
    elige_ = false;
    tabla = QStringLiteral("V_TA_Cpte");
    lookup::ConsultaPorTabla(tabla, display, clave, extra, 0, where, motor_);
    EXPECT_EQ(tabla, QStringLiteral("VT_TA_Cpte"));
    EXPECT_EQ(vista_->sql, QStringLiteral("select Descripcion,Codigo from VT_TA_Cpte "));
    EXPECT_EQ(clave, QString());
    EXPECT_EQ(extra, QString());
}

// The table's own definition would give Codigo and no extra column; the upper-case CODIGO and the
// TOP 1000 statement with CONTACTO come from the mask.
TEST_F(PorTabla, CustomersUseTheirMask) {
    lookup::grabaMascarasDefaultEn(motor_.gRutaMascaraConsultas);
    QString tabla = QStringLiteral("vt_clientes"), display, clave, extra, where;
    lookup::ConsultaPorTabla(tabla, display, clave, extra, 1, where, motor_);
    ASSERT_TRUE(vista_);
    EXPECT_EQ(vista_->CampoDevuelto, QStringLiteral("CODIGO"));
    EXPECT_TRUE(vista_->sql.startsWith(QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES")));
}

// An empty display becomes " * " and the caller's key column is appended, which gives "select " +
// " * " + ",Id" and explains the double space. The chosen key then replaces "Id" in the same
// string.
TEST_F(PorTabla, PlainPathWithoutMaskFile) {
    QString tabla = QStringLiteral("MV_OTRA"), display, clave = QStringLiteral("Id"), extra, where;
    lookup::ConsultaPorTabla(tabla, display, clave, extra, 1, where, motor_);
    ASSERT_TRUE(vista_);
    EXPECT_EQ(vista_->sql, QStringLiteral("select  * ,Id from MV_OTRA "));
    EXPECT_EQ(display, QStringLiteral(" * "));
    EXPECT_EQ(clave, QStringLiteral("K1"));
}

// The flag is the 0 in the fifth argument; gUsarMascarasConsultas stays true from SetUp. With no
// window opened, clave comes back with the name of the key column, not with a row's key.
TEST_F(PorTabla, NoMaskFileAndNoFlagRunsNoLookup) {
    QString tabla = QStringLiteral("TA_Rubros"), display, clave, extra, where;
    lookup::ConsultaPorTabla(tabla, display, clave, extra, 0, where, motor_);
    EXPECT_FALSE(vista_);
    EXPECT_EQ(clave, QStringLiteral("IDRubro"));
    EXPECT_EQ(display, QStringLiteral("DESCRIPCION"));
}

} // namespace

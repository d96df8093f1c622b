/*
 * Pins the helpers that cut and bracket object names, the text that adds a column, and the
 * comparisons of names and providers. Most return a new text, but stSTF and StripOwner also write
 * into the variable they are given, so their tests look at it after the call. A cut that cannot be
 * made raises a VbError.
 */
#include "db/object_names.h"
#include "support/helpers.h"

#include "platform/core/vberror.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace db;

// StripBrackets goes by the opening bracket alone and then drops the last character whatever it
// is: "[Planillas" gives "Planilla", while "Planillas]" is left whole. StripConnect also drops the
// character before the arrow, taken to be a blank, so "A->B" leaves nothing.
TEST(ObjectNames, Cuts) {
    struct Case {
        QString result;
        const char* expected;
    } cases[] = {
        {AddBrackets("Detalle Planilla"), "[Detalle Planilla]"},
        {AddBrackets("Planillas"), "Planillas"},
        {AddBrackets("[Detalle Planilla]"), "[Detalle Planilla]"},
        {AddBrackets(""), ""},
        {StripBrackets("[Detalle Planilla]"), "Detalle Planilla"},
        {StripBrackets("[Planillas"), "Planilla"},
        {StripBrackets("Planillas]"), "Planillas]"},
        {StripBrackets("[]"), ""},
        {StripConnect("Clientes -> Base"), "Clientes"},
        {StripConnect("A->B"), ""},
        {StripConnect("Clientes"), "Clientes"},
        {StripFileName("C:\\Datos\\planilla.txt"), "C:\\Datos"},
        {StripFileName("planilla.txt"), ""},
        {StripFileName("C:\\Datos\\"), "C:\\Datos"},
        {StripFileName(""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.result, QString::fromUtf8(c.expected));
    }
}

// Part 0 asks for the owner and part 1 for the object. With two dots either part gives what
// follows the first dot, and the variable is shortened to that.
TEST(ObjectNames, OwnerPartsWriteBackWhereTheyShould) {
    struct Case {
        const char* name;
        int part;
        const char* result;
        const char* nameAfter;
    } cases[] = {
        {"dbo.TA_USUARIOS", 0, "dbo", "dbo.TA_USUARIOS"},
        {"dbo.TA_USUARIOS", 1, "TA_USUARIOS", "dbo.TA_USUARIOS"},
        {"base.dbo.TA_USUARIOS", 0, "dbo.TA_USUARIOS", "dbo.TA_USUARIOS"},
        {"base.dbo.TA_USUARIOS", 1, "dbo.TA_USUARIOS", "dbo.TA_USUARIOS"},
        {"TA_USUARIOS", 1, "TA_USUARIOS", "TA_USUARIOS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, since the call may change it.
        QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(stSTF(name, c.part), QString::fromUtf8(c.result));
        EXPECT_EQ(name, QString::fromUtf8(c.nameAfter));
    }
    QString owned = "dbo.TA_USUARIOS";
    EXPECT_EQ(StripOwner(owned), "TA_USUARIOS");
    EXPECT_EQ(owned, "TA_USUARIOS");
    QString three = "a.b.c";
    EXPECT_EQ(StripOwner(three), "b.c");
    QString plain = "T";
    EXPECT_EQ(StripOwner(plain), "T");
}

// Each cut would need a negative length: "[" has one character and loses two, and "->Base" has
// none before its arrow.
TEST(ObjectNames, ImpossibleCutsRaiseError5) {
    QString noOwner = "TA_USUARIOS";
    EXPECT_THROW(stSTF(noOwner, 0), core::VbError);
    EXPECT_THROW(StripConnect("->Base"), core::VbError);
    EXPECT_THROW(StripBrackets("["), core::VbError);
    // EXPECT_THROW checks only the type, so the call is repeated to read the number.
    try {
        StripBrackets("[");
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), core::err::InvalidProcedureCall);
    }
}

TEST(ObjectNames, AddFieldStatement) {
    EXPECT_EQ(AddFieldSql("MA_ARTICULOS", "PESO", "numeric(18,4)", false, QStringLiteral("0")),
              "ALTER TABLE dbo.MA_ARTICULOS ADD PESO numeric(18,4) Not Null  CONSTRAINT "
              "DF_MA_ARTICULOS_PESO DEFAULT (0)");
    EXPECT_EQ(AddFieldSql("MA_ARTICULOS", "OBS", "varchar(50)", true),
              "ALTER TABLE dbo.MA_ARTICULOS ADD OBS varchar(50) Null ");
    // Blanks stay in the statement but are trimmed in the constraint's name, DF_T_C.
    EXPECT_EQ(AddFieldSql(" T ", " C ", "varchar(5)", true, QStringLiteral("'x'")),
              "ALTER TABLE dbo. T  ADD  C  varchar(5) Null  CONSTRAINT DF_T_C DEFAULT ('x')");
}

TEST(ObjectNames, SchemaNameComparison) {
    EXPECT_TRUE(sameObjectName("TA_USUARIOS ", " ta_usuarios"));
    EXPECT_FALSE(sameObjectName("TA_USUARIOS2", "TA_USUARIOS"));
    EXPECT_TRUE(providerSkipsColumnCheck("OraOLEDB.Oracle.1"));
    EXPECT_FALSE(providerSkipsColumnCheck("SQLOLEDB"));
}

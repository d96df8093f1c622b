// Statements run straight on SQLite's interface: what they write and read is
// what a command and a recordset write and read, a refused value raises as
// the connection raises it, and a read a recordset left pending ends first.
#include "ado_fixture.h"

#include "platform/ado/direct.h"
#include "platform/ado/recordset.h"

#include <string>

using adotest::expectError;
using namespace ado;

namespace {

class DirectStatementTest : public adotest::AdoFixture {
protected:
    // Every column of an article but its code as stored: their types in the
    // engine and their values.
    QString stored(const QString& codigo) {
        QSqlQuery q(cn_.database());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT typeof(codigo) || typeof(descripcion) || typeof(deposito) || "
                                          "typeof(costo) || typeof(cantidad), quote(descripcion), "
                                          "quote(deposito), quote(costo), quote(cantidad) FROM articulo WHERE codigo = '")
                           + codigo + QStringLiteral("'")))
            << q.lastError().text().toStdString();
        if (!q.next())
            return QStringLiteral("(none)");
        QStringList c;
        for (int i = 0; i < 5; ++i)
            c << q.value(i).toString();
        return c.join(QLatin1Char('|'));
    }
};

TEST_P(DirectStatementTest, WritesAndReadsWhatACommandAndARecordsetWould) {
    if (!sqlite()) {
        EXPECT_FALSE(DirectStatement::available(cn_));
        return;
    }
    ASSERT_TRUE(DirectStatement::available(cn_));
    const QString insert = QStringLiteral("INSERT INTO articulo (codigo, descripcion, deposito, costo, cantidad) "
                                          "VALUES (?, ?, ?, ?, ?)");
    // The same values through a command: the reference.
    Command c;
    c.setActiveConnection(cn_);
    c.setCommandText(insert);
    c.Execute(nullptr, {vb::Value(QStringLiteral("C1")), vb::Value(QString()), vb::Value(QStringLiteral("0001")),
                        vb::Value(2.5), vb::Value(7.0)},
              adExecuteNoRecords);
    c.Execute(nullptr, {vb::Value(QStringLiteral("C2")), vb::Value(QStringLiteral("Ñandú")), vb::Value::null(),
                        vb::Value(7.0), vb::Value(-0.0001)},
              adExecuteNoRecords);
    DirectStatement d(cn_, insert);
    // Texts terminated in their buffers and not; an empty one is a text, not NULL.
    const std::string d1 = "D1", deposito = "0001";
    d.bindText(1, d1, true);
    d.bindText(2, std::string_view());
    d.bindText(3, std::string_view(deposito).substr(0, 4), true);
    d.bindDouble(4, 2.5);
    d.bindDouble(5, 7.0);
    EXPECT_FALSE(d.step());
    const std::string d2 = "D2xx", descripcion = "Ñandú";
    d.bindText(1, std::string_view(d2).substr(0, 2));
    d.bindText(2, descripcion, true);
    d.bindNull(3);
    d.bindDouble(4, 7.0);
    d.bindDouble(5, -0.0001);
    EXPECT_FALSE(d.step());
    EXPECT_EQ(stored(QStringLiteral("D1")).toStdString(), stored(QStringLiteral("C1")).toStdString());
    EXPECT_EQ(stored(QStringLiteral("D1")).toStdString(), "texttexttextrealinteger|''|'0001'|2.5|7");
    EXPECT_EQ(stored(QStringLiteral("D2")).toStdString(), stored(QStringLiteral("C2")).toStdString());

    // Read back in the program's dialect (TOP), cell by cell, beside a recordset.
    const QString select =
        QStringLiteral("SELECT TOP 10 codigo, descripcion, costo, cantidad FROM articulo WHERE codigo > ? ORDER BY codigo");
    DirectStatement r(cn_, select);
    Command rc;
    rc.setActiveConnection(cn_);
    rc.setCommandText(select);
    Recordset rs = rc.Execute(nullptr, {vb::Value(QStringLiteral("B"))});
    const std::string desde = "B";
    r.bindText(1, desde, true);
    int filas = 0;
    while (r.step()) {
        ASSERT_FALSE(rs.Eof());
        SCOPED_TRACE(rs.Fields(0).Value().text().toStdString());
        EXPECT_TRUE(r.isText(0));
        EXPECT_EQ(QString::fromUtf8(r.text(0).data(), qsizetype(r.text(0).size())), rs.Fields(0).Value().text());
        EXPECT_EQ(r.isNull(1), rs.Fields(1).Value().isNull());
        for (int i : {2, 3}) {
            const vb::Value a = r.value(i), b = rs.Fields(i).Value();
            EXPECT_EQ(a.type(), b.type()) << i;
            EXPECT_EQ(a.text(), b.text()) << i;
        }
        EXPECT_EQ(r.value(2).type(), vb::Value::Type::Currency);
        rs.MoveNext();
        ++filas;
    }
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(filas, 5);   // B1, C1, C2, D1, D2
    // Run again with another value: the statement was reset.
    r.bindText(1, std::string_view("D1"));
    ASSERT_TRUE(r.step());
    EXPECT_EQ(r.text(0), "D2");
    r.reset();
}

TEST_P(DirectStatementTest, ARefusedValueRaisesAsTheConnectionDoesAndTheStatementGoesOn) {
    if (!sqlite())
        GTEST_SKIP() << "SQLite only";
    const QString insert = QStringLiteral("INSERT INTO articulo (codigo, descripcion) VALUES (?, ?)");
    Command c;
    c.setActiveConnection(cn_);
    c.setCommandText(insert);
    const core::VbError porComando = expectError(hr::DataOverflow, [&] {
        c.Execute(nullptr, {vb::Value(QStringLiteral("LARGO")), vb::Value(QStringLiteral("x").repeated(21))},
                  adExecuteNoRecords);
    });
    const long errores = cn_.Errors().Count();
    const long nativo = cn_.Errors().Item(0).NativeError();
    DirectStatement d(cn_, insert);
    const std::string codigo = "LARGO", largo(21, 'x'), corto(20, 'x');
    d.bindText(1, codigo, true);
    d.bindText(2, largo, true);
    const core::VbError directo = expectError(hr::DataOverflow, [&] { d.step(); });
    EXPECT_EQ(directo.description(), porComando.description());
    EXPECT_EQ(cn_.Errors().Count(), errores);
    EXPECT_EQ(cn_.Errors().Item(0).NativeError(), nativo);
    EXPECT_EQ(nativo, native::Truncation);
    // The same statement takes the next values.
    d.bindText(1, codigo, true);
    d.bindText(2, corto, true);
    EXPECT_FALSE(d.step());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM articulo WHERE codigo = 'LARGO'")).toLong(), 1);
    // A statement the dialect or the engine refuses raises too.
    expectError(hr::NoTable, [&] { DirectStatement(cn_, QStringLiteral("SELECT x FROM nada")); });
}

TEST_P(DirectStatementTest, AReadARecordsetLeftPendingEndsBeforeItRuns) {
    if (!sqlite())
        GTEST_SKIP() << "SQLite only";
    for (int i = 0; i < 200; ++i)
        cn_.Execute(QStringLiteral("INSERT INTO articulo (codigo, descripcion) VALUES ('P%1', 'x')").arg(i));
    Recordset rs = cn_.Execute(QStringLiteral("SELECT codigo FROM articulo ORDER BY id"));
    DirectStatement d(cn_, QStringLiteral("DELETE FROM articulo WHERE codigo LIKE 'P%'"));
    EXPECT_FALSE(d.step());
    long n = 0;
    for (; !rs.Eof(); rs.MoveNext())
        ++n;
    EXPECT_EQ(n, 203);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM articulo")).toLong(), 3);
}

} // namespace

ADO_ON_ENGINES(DirectStatementTest);

// Inserts written as texts run with their values bound once their form is
// known: what they store, what they report and how they fail stay those of
// the text itself.
#include "ado_fixture.h"

#include "platform/sql/dialect.h"

using adotest::expectError;

namespace {

class ParameterisedTexts : public adotest::AdoFixture {
protected:
    void SetUp() override {
        sql::clearTranslationCache();
        AdoFixture::SetUp();
    }

    // An article insert of one form; the first runs as written, the third on
    // with bound values.
    QString insert(const QString& code, const QString& description = QStringLiteral("It''s ")) const {
        return QStringLiteral("INSERT INTO articulo (codigo, descripcion, deposito, costo, cantidad, peso, alta, activo) "
                              "VALUES ('%1', N'%2', '0002', 12.5, -7, 0.125, '05/03/2024', 1)")
            .arg(code, description);
    }

    long nativeError() const { return cn_.Errors().Count() ? cn_.Errors().Item(0).NativeError() : 0; }
};

TEST_P(ParameterisedTexts, ValuesReadBackAsFromTheTextItself) {
    for (int i = 1; i <= 4; ++i) {
        long affected = 0;
        cn_.Execute(insert(QStringLiteral("P%1").arg(i)), &affected, ado::adExecuteNoRecords);
        EXPECT_EQ(affected, 1);
    }
    ASSERT_TRUE(sql::translateParameterised(insert(QStringLiteral("P5")), GetParam()))
        << "the form is known by now";

    ado::Recordset rs = cn_.Execute(QStringLiteral(
        "SELECT codigo, descripcion, costo, cantidad, peso, alta, activo FROM articulo WHERE codigo LIKE 'P%' ORDER BY codigo"));
    std::vector<std::vector<std::pair<long, QString>>> rows;   // per field: ADO type and text
    for (; !rs.Eof(); rs.MoveNext()) {
        std::vector<std::pair<long, QString>> row;
        for (long f = 1; f < rs.Fields().Count(); ++f) {
            const vb::Value v = rs.Fields(f).Value();
            row.emplace_back(rs.Fields(f).Type(), QStringLiteral("%1:%2").arg(v.varType()).arg(v.text()));
        }
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 4u);
    for (size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], rows[0]) << "row " << r + 1;
    EXPECT_EQ(scalar(QStringLiteral("SELECT descripcion FROM articulo WHERE codigo = 'P4'")).text(), "It's ");
    EXPECT_EQ(scalar(QStringLiteral("SELECT cantidad FROM articulo WHERE codigo = 'P4'")).toDouble(), -7.0);
}

TEST_P(ParameterisedTexts, ErrorsAsFromTheTextItself) {
    for (int i = 1; i <= 2; ++i)
        cn_.Execute(insert(QStringLiteral("E%1").arg(i)));
    // Each failure once through a form of its own (a blank more: run as
    // written) and once through the known form: the same error.
    const struct {
        QString code;
        QString description;
    } failures[] = {
        {QStringLiteral("E1"), QStringLiteral("dup")},                                // duplicate key
        {QStringLiteral("E9"), QStringLiteral("una descripcion demasiado larga")},   // too long
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.description.toStdString());
        const QString known = insert(f.code, f.description);
        const QString asWritten = QString(known).replace(QStringLiteral("VALUES ("), QStringLiteral("VALUES  ("));
        long numberWritten = 0, nativeWritten = 0;
        try {
            cn_.Execute(asWritten);
            ADD_FAILURE() << "no error as written";
        } catch (const core::VbError& e) {
            numberWritten = e.number();
            nativeWritten = nativeError();
        }
        expectError(numberWritten, [&] { cn_.Execute(known); });
        EXPECT_EQ(nativeError(), nativeWritten);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM articulo WHERE codigo LIKE 'E%'")).toDouble(), 2.0);
}

ADO_ON_ENGINES(ParameterisedTexts);

} // namespace
